// What a double click on the viewer's slide opens: the object under the
// point, the topmost first (group members included), when it is a chart (its
// window opens over it in the view) or an embedded or linked object (its
// program runs it). Either says so when nothing on this system can.
#pragma once

#include "platform/base/wintypes.h"

class CZorDocument;

// The slide of the document shown in the view's client rectangle slideRect
// (its picture fills it); point is in the view's client pixels. True when an
// object took the double click.
bool OpenSlideObjectAt(HWND view, CZorDocument& document, int slide, const RECT& slideRect, POINT point);
