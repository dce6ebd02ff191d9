// Start and end of the drawing layer for the process. Objects of the layer
// work without Startup. ReleaseCaches frees the caches of the font system and
// of cairo; it must only be called when no object of the layer is left (at
// the very end of a program or a test run). With libraries false it frees
// only the layer's own faces and settings and leaves cairo's and
// fontconfig's static data alone: a toolkit that shares them (the window
// layer's GTK) still holds objects of theirs until the process ends, and
// both libraries assert when their data goes first.
#pragma once

#include "platform/gdiplus/types.h"

namespace Qel::Gdiplus {

// Readies the font system; Failed when it cannot be initialised.
Status Startup();
void Shutdown();
void ReleaseCaches(bool libraries = true);

} // namespace Qel::Gdiplus
