// The system tick count: milliseconds of the monotonic clock (it never
// jumps with changes of the wall clock), wrapping at 2^32 like the 32-bit
// counter it stands in for.
#pragma once

#include "platform/base/wintypes.h"

DWORD GetTickCount();
