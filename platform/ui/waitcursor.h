// CQelWaitCursor: the busy pointer over the program's windows while an
// operation runs. It shows once the delay has passed (a short operation
// shows none) and goes when the object goes. The delay is counted by the
// message loop: an operation that lets the loop run now and then (a print
// job between its pages) shows it in time, one that never does shows none.
// UI thread only; the objects nest.
#pragma once

#include "platform/base/wintypes.h"

class CQelWaitCursor
{
public:
    // The system cursor of the id after delayMs (0: at once); when it goes
    // the windows show their own shapes again.
    explicit CQelWaitCursor(UINT delayMs = 0, UINT cursorId = 32514);
    ~CQelWaitCursor();
    CQelWaitCursor(const CQelWaitCursor&) = delete;
    CQelWaitCursor& operator=(const CQelWaitCursor&) = delete;

    UINT GetDelay() const { return m_delay; }
    UINT GetCursorId() const { return m_cursorId; }
    // Whether the busy pointer shows now.
    bool IsShown() const { return m_shown; }
    // The wait cursor made last of those alive; null when none is.
    static const CQelWaitCursor* Current();

private:
    void Show();
    static int OnDelay(void* self);

    UINT m_delay;
    UINT m_cursorId;
    bool m_shown = false;
    unsigned m_timer = 0;
    const CQelWaitCursor* m_outer = nullptr;
};
