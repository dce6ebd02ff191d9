// A modeless progress panel: a line of text, a progress bar from 0 to 100 and
// a Cancel button, centred on the screen. Long operations on the interface
// thread show it and let it run by dispatching the waiting events now and
// then. Headless, no panel is made.
#pragma once

#include "platform/base/wintypes.h"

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
