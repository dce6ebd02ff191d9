// The local time and its formatting with Windows date and time pictures:
// "d", "dd" (day), "ddd", "dddd" (abbreviated and full day name), "M", "MM",
// "MMM", "MMMM" (month number and names), "y", "yy", "yyyy" (year), "g",
// "gg" (era, written as nothing), "h", "hh", "H", "HH", "m", "mm", "s",
// "ss", "t", "tt" (the first letter or the whole morning/afternoon marker);
// text in single quotes is copied ("''" is a quote), and every other
// character stands for itself. Names and markers come from the system's
// locale data of the language (glibc locales); a language whose locale is
// not installed gets the English names.
#pragma once

#include "platform/base/systemtime.h" // GetLocalTime: the local time now
#include "platform/base/wintypes.h"

// Formats the date part of the time (time pictures are copied as text) or
// the time part (date pictures copied) in the language of the locale id.
// With size 0 the result is the length needed, terminator included;
// otherwise the characters written, terminator included, or 0 with
// ERROR_INSUFFICIENT_BUFFER when the buffer is too small. A null time is
// the local time now; a null picture or a time out of range gives 0 with
// ERROR_INVALID_PARAMETER. Flags are not used.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, const WCHAR* picture, WCHAR* buffer,
                   int size);
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, const WCHAR* picture, WCHAR* buffer,
                   int size);
