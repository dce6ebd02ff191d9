// The progress shown on the program's button in the desktop's task bar or
// dock. Desktops that show it listen for the launcher-entry signal on the
// session bus (the program's desktop entry names the button); without a
// session bus nothing is sent. Only changes are sent: a report that moves
// the shown percentage or the state.
#pragma once

#include "platform/base/wintypes.h"

#include <cstdint>

class CQelTaskbarList
{
public:
    enum State : int
    {
        kNoProgress = 0,
        kIndeterminate = 1,
        kNormal = 2,
    };

    // value of total in the state (a total below 1 counts as 1; the value is
    // clamped to 0..total).
    void DrawTaskbarProgress(HWND window, int64_t value, int64_t total, int state);
    void SetProgressState(HWND window, int state);

    int GetState() const { return m_state; }
    // The shown progress in percent.
    int GetPercent() const { return m_percent; }
    // How many updates went out (or would have, without a bus).
    int GetUpdateCount() const { return m_updates; }

private:
    void Send();

    int m_state = kNoProgress;
    int m_percent = 0;
    int m_updates = 0;
};

// The process's task bar list (interface thread only).
CQelTaskbarList& GetTaskbarList();
