// GUID creation from the kernel's random source (version 4 GUIDs).
#pragma once

#include "platform/win/types.h"

HRESULT CoCreateGuid(GUID* guid);
