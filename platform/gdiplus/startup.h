// Start and end of the drawing layer for the process. Objects of the layer
// work without Startup; Shutdown releases the caches of the font system and
// of cairo and must only be called when no object of the layer is left.
#pragma once

#include "platform/gdiplus/types.h"

namespace Qel::Gdiplus {

Status Startup();
void Shutdown();

} // namespace Qel::Gdiplus
