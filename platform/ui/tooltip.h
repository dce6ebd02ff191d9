// The tooltip of a window's item: the text the window system shows while the
// pointer rests over one item drawn in the window's client area.
#pragma once

#include "platform/base/wintypes.h"

#include <string>

// The tooltip of the item at the client rectangle `area` (null: the whole
// client area, as QelSetWindowTooltip). The tip stands at `anchor` (null: at
// `area`) and goes when the pointer leaves it, so that the next item's tip
// appears at its own place; `area` is what the tip stands for, which may be
// more than the item (a bar's whole content). Null or empty text: none.
// FALSE for no window (best effort: a caller may leave it unread).
BOOL QelSetWindowItemTooltip(HWND window, const WCHAR* text, const RECT* area, const RECT* anchor = nullptr);
// The tip the window holds now, its area and where it stands (empty: the
// whole client area or none); FALSE for an unknown window.
BOOL QelGetWindowItemTooltip(HWND window, std::u16string* text, RECT* area, RECT* anchor = nullptr);
