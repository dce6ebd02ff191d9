// The progress shown on the program's button in the desktop's task bar or
// dock. Desktops that show it listen for the launcher-entry signal on the
// session bus (the program's desktop entry names the button); without a
// session bus nothing is sent. Only changes are sent: a report that moves
// the shown percentage or the state.
#pragma once

#include "platform/base/wintypes.h"

#include <cstdint>
#include <functional>
#include <utility>

// What one update tells the desktop: whether the button shows progress, and
// how far it is (0 to 1; an indeterminate progress shows as 0).
struct QelTaskbarUpdate
{
    bool visible = false;
    double progress = 0.0;
    bool operator==(const QelTaskbarUpdate&) const = default;
};

class CQelTaskbarList
{
public:
    // Where the updates go in place of the session bus (null: the bus
    // again). The program always uses the bus; the tests watch the updates.
    using Receiver = std::function<void(const QelTaskbarUpdate&)>;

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
    void SetReceiver(Receiver receiver) { m_receiver = std::move(receiver); }

private:
    void Send();

    int m_state = kNoProgress;
    int m_percent = 0;
    Receiver m_receiver;
};

// The process's task bar list (interface thread only).
CQelTaskbarList& GetTaskbarList();
