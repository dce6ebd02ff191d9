// A progress panel: a line of text, a progress bar from 0 to 100 and a
// Cancel button, modal over the window that holds the keyboard. Long
// operations on the interface thread show it and let it run by dispatching
// the waiting events now and then. Headless, no panel is made.
#pragma once

#include "platform/base/wintypes.h"

#include <chrono>

struct QelProgressPanel;

using QelProgressCancelFn = void (*)(void* data);

// A hidden panel; Cancel (or closing the window) calls onCancel with data.
// Null when headless or the window cannot be made.
QelProgressPanel* QelCreateProgressPanel(const WCHAR* title, QelProgressCancelFn onCancel, void* data);
void QelDestroyProgressPanel(QelProgressPanel* panel);
// Shows (and paints at once) or hides the panel.
void QelShowProgressPanel(QelProgressPanel* panel, bool show);
void QelSetProgressPanelText(QelProgressPanel* panel, const WCHAR* text);
// The position is clamped to 0..100.
void QelSetProgressPanelPosition(QelProgressPanel* panel, int position);

// Dispatches the events that wait for the interface; nothing headless.
void QelPumpUiEvents();

// Long work on the interface thread (a paste of a large payload, say): while
// the scope lives, the work reports how far it is with QelLongWorkStep. Once
// the work has taken longer than a moment, a modal progress panel with
// Cancel shows over the window, and the window's events are dispatched now
// and then so that it stays drawn. Cancel makes every later step answer
// false: the work stops and leaves things as they were. Scopes nest; steps
// go to the innermost one of the thread.
class QelLongWork
{
public:
    explicit QelLongWork(const WCHAR* title);
    ~QelLongWork();
    QelLongWork(const QelLongWork&) = delete;
    QelLongWork& operator=(const QelLongWork&) = delete;

    // done: the part of the work done, 0 to 1. False once cancelled.
    bool Step(double done);
    bool Cancelled() const { return m_cancelled; }
    void Cancel() { m_cancelled = true; }

    // The innermost scope of this thread; null when none lives.
    static QelLongWork* Current();

    // Watches every step (a test cancels the work this way); null: none.
    using Watcher = void (*)(QelLongWork& work, double done);
    static void SetWatcher(Watcher watcher);

private:
    using Clock = std::chrono::steady_clock;
    static void OnCancel(void* data);

    const WCHAR* m_title;
    QelLongWork* m_outer;
    Clock::time_point m_started;
    Clock::time_point m_lastPump;
    QelProgressPanel* m_panel = nullptr;
    int m_position = -1;
    bool m_cancelled = false;
};

// The innermost long work's step; true (go on) when no long work lives.
bool QelLongWorkStep(double done);
// True when the innermost long work of this thread was cancelled.
bool QelLongWorkCancelled();
