// The tooltip of a window's item: the text the window system shows while the
// pointer rests over one item drawn in the window's client area.
#pragma once

#include "platform/base/wintypes.h"

// The tooltip of the item at the client rectangle `area` (null: the whole
// client area, as QelSetWindowTooltip). The tip stands at that area and goes
// when the pointer leaves it, so that the next item's tip appears at its own
// place. Null or empty text: none.
[[nodiscard]] BOOL QelSetWindowItemTooltip(HWND window, const WCHAR* text, const RECT* area);
