/*
 * Turns the busy pointer on, at once or from a GLib timeout, and links the living objects through
 * m_outer so that the previous one becomes current again. An object adds one busy count at most
 * and its destructor takes back just that one, so nested objects balance.
 */
#include "platform/ui/waitcursor.h"

#include "platform/ui/window.h"

#include <glib.h>

namespace QelWaitCursorState {
const CQelWaitCursor* g_current = nullptr;
} // namespace QelWaitCursorState

CQelWaitCursor::CQelWaitCursor(UINT delayMs, UINT cursorId)
    : m_delay(delayMs), m_cursorId(cursorId), m_outer(QelWaitCursorState::g_current)
{
    QelWaitCursorState::g_current = this;
    if (m_delay == 0)
        Show();
    else
        m_timer = g_timeout_add(m_delay, reinterpret_cast<GSourceFunc>(&CQelWaitCursor::OnDelay), this);
}

CQelWaitCursor::~CQelWaitCursor()
{
    if (m_timer) g_source_remove(m_timer);
    // The busy state is counted: it ends with the last of those shown.
    if (m_shown) QelEndBusyCursor();
    if (QelWaitCursorState::g_current == this) QelWaitCursorState::g_current = m_outer;
}

const CQelWaitCursor* CQelWaitCursor::Current()
{
    return QelWaitCursorState::g_current;
}

void CQelWaitCursor::Show()
{
    if (m_shown) return;
    m_shown = true;
    QelBeginBusyCursor(QelStandardCursor(m_cursorId));
}

int CQelWaitCursor::OnDelay(void* self)
{
    auto* cursor = static_cast<CQelWaitCursor*>(self);
    // Returning G_SOURCE_REMOVE ends the source, so the id is cleared to keep the destructor from
    // removing it again.
    cursor->m_timer = 0;
    cursor->Show();
    return G_SOURCE_REMOVE;
}
