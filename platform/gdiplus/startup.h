// Start and end of the drawing layer for the process. Objects of the layer
// work without Startup. ReleaseCaches frees the caches of the font system and
// of cairo; it must only be called when no object of the layer is left (at
// the very end of a program or a test run).
#pragma once

#include "platform/gdiplus/types.h"

namespace Qel::Gdiplus {

// Readies the font system; Failed when it cannot be initialised.
Status Startup();
void Shutdown();
void ReleaseCaches();

} // namespace Qel::Gdiplus
