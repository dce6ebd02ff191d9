// The display monitors.
#pragma once

#include "platform/ui/ui.h"

#include <memory>
#include <vector>

class MonitorList
{
public:
    // The monitors the display reports, in its order.
    void Refresh();
    int GetCount() const { return int(m_monitors.size()); }
    // A MONITORINFOEXW of the monitor at the index; null outside the list or
    // when the monitor gives no information.
    [[nodiscard]] std::unique_ptr<MONITORINFOEXW> GetInfoAt(int index) const;

private:
    std::vector<HMONITOR> m_monitors;
};
