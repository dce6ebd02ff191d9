// The clock as the Windows time functions give it: SYSTEMTIME records of the
// local time.
#pragma once

#include "platform/base/wintypes.h"

// The current local time, to the millisecond.
void GetLocalTime(SYSTEMTIME* out);
