/*
 * Passes progress panel calls on to the UI toolkit and runs the scopes that let long work be
 * watched and cancelled. Each scope remembers the one it replaced on its thread, so a step reaches
 * the newest. A step looks for cancellation first, then at most once per kPumpEvery makes a late
 * panel, moves its bar and pumps events.
 */
#include "platform/ui/progresspanel.h"

#include "platform/ui/toolkit.h"

#include <algorithm>
#include <cmath>

// A panel exists only where the toolkit made it.

QelProgressPanel* QelCreateProgressPanel(const WCHAR* title, QelProgressCancelFn onCancel, void* data)
{
    IQelUiToolkit* toolkit = QelUiToolkit();
    return toolkit ? toolkit->CreateProgressPanel(title, onCancel, data) : nullptr;
}

void QelDestroyProgressPanel(QelProgressPanel* panel)
{
    if (panel) QelUiWidgetToolkit()->DestroyProgressPanel(panel);
}

void QelShowProgressPanel(QelProgressPanel* panel, bool show)
{
    if (panel) QelUiWidgetToolkit()->ShowProgressPanel(panel, show);
}

void QelSetProgressPanelText(QelProgressPanel* panel, const WCHAR* text)
{
    if (panel) QelUiWidgetToolkit()->SetProgressPanelText(panel, text);
}

void QelSetProgressPanelPosition(QelProgressPanel* panel, int position)
{
    if (panel) QelUiWidgetToolkit()->SetProgressPanelPosition(panel, position);
}

void QelPumpUiEvents()
{
    if (IQelUiToolkit* toolkit = QelUiToolkit()) toolkit->PumpEvents();
}

namespace {

thread_local QelLongWork* t_current = nullptr;
QelLongWork::Watcher g_watcher = nullptr;

// Work shorter than this shows no panel; the window's events wait at most
// kPumpEvery while the work runs.
constexpr auto kPanelAfter = std::chrono::milliseconds(400);
constexpr auto kPumpEvery = std::chrono::milliseconds(50);

} // namespace

QelLongWork::QelLongWork(const WCHAR* title)
    : m_title(title), m_outer(t_current), m_started(Clock::now()), m_lastPump(m_started)
{
    t_current = this;
}

QelLongWork::~QelLongWork()
{
    // Puts the outer scope back unconditionally, so scopes must end in reverse order of their
    // creation, on the thread that made them.
    t_current = m_outer;
    QelDestroyProgressPanel(m_panel);
}

QelLongWork* QelLongWork::Current()
{
    return t_current;
}

void QelLongWork::SetWatcher(Watcher watcher)
{
    g_watcher = watcher;
}

void QelLongWork::OnCancel(void* data)
{
    static_cast<QelLongWork*>(data)->Cancel();
}

bool QelLongWork::Step(double done)
{
    if (g_watcher) g_watcher(*this, done);
    if (m_cancelled) return false;
    const Clock::time_point now = Clock::now();
    if (now - m_lastPump < kPumpEvery) return true;
    m_lastPump = now;
    if (!m_panel && now - m_started >= kPanelAfter) {
        m_panel = QelCreateProgressPanel(m_title, OnCancel, this);
        QelShowProgressPanel(m_panel, true);
    }
    if (!m_panel) return !m_cancelled;
    // The cast needs a finite value in range: 0.237 becomes 23, 1.7 becomes 100, and NaN or an
    // infinity shows as 0.
    const int position = std::isfinite(done) ? int(std::clamp(done, 0.0, 1.0) * 100.0) : 0;
    if (position != m_position) {
        m_position = position;
        QelSetProgressPanelPosition(m_panel, position);
    }
    QelPumpUiEvents();
    // Read again because a Cancel handled during the pump sets the flag after the check at the
    // top.
    return !m_cancelled;
}

bool QelLongWorkStep(double done)
{
    return t_current ? t_current->Step(done) : true;
}

bool QelLongWorkCancelled()
{
    return t_current && t_current->Cancelled();
}
