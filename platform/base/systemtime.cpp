/*
 * Splits the realtime clock into the fields of a SYSTEMTIME, in local time.
 */
#include "platform/base/systemtime.h"

#include <ctime>

void GetLocalTime(SYSTEMTIME* out)
{
    if (!out) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    out->wYear = static_cast<WORD>(local.tm_year + 1900);
    out->wMonth = static_cast<WORD>(local.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    out->wDay = static_cast<WORD>(local.tm_mday);
    out->wHour = static_cast<WORD>(local.tm_hour);
    out->wMinute = static_cast<WORD>(local.tm_min);
    // A leap second reads as the last second of its minute.
    out->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
    // Division cuts off the rest: 999999999 ns gives 999, never 1000.
    out->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}
