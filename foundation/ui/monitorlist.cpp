/*
 * Keeps the monitor handles found by the last Refresh and looks up one monitor's details on
 * request.
 */
#include "foundation/ui/monitorlist.h"

#include <cstring>

void MonitorList::Refresh()
{
    m_monitors.clear();
    (void)EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
            // The callback captures nothing, so the vector comes in through the data parameter.
            reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&m_monitors));
}

std::unique_ptr<MONITORINFOEXW> MonitorList::GetInfoAt(int index) const
{
    if (index < 0 || index >= GetCount()) return nullptr;
    auto info = std::make_unique<MONITORINFOEXW>();
    std::memset(info.get(), 0, sizeof *info);
    // Must be set before the call: it tells the API which structure to fill.
    info->cbSize = sizeof(MONITORINFOEXW);
    if (!GetMonitorInfoW(m_monitors[size_t(index)], info.get())) return nullptr;
    return info;
}
