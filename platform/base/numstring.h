// The base library's number formatter.
#pragma once

#include "platform/base/wintypes.h"

// Number styles.
constexpr int QEL_NUMSTYLE_DECIMAL = 0;
// Native (CJK ideographic) numerals: 2026 is "二千二十六", 10 "十", 0 "〇".
constexpr int QEL_NUMSTYLE_NATIVE = 13;

// Writes the number in the style into the buffer (NUL-terminated, at most
// size - 1 units) and returns its length; 0 when it does not fit (the buffer
// then holds the empty text when size > 0). Styles other than 13 write
// decimal digits.
int QelMakeNumString(LONG number, int style, WCHAR* buffer, int size);
