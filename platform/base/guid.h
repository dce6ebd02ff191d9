// GUID creation from the kernel's random source (version 4 GUIDs).
#pragma once

#include "platform/base/wintypes.h"

[[nodiscard]] HRESULT CoCreateGuid(GUID* guid);
