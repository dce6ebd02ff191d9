// Numbers read from UTF-16 text, independent of the locale.
#pragma once

#include "platform/base/wintypes.h"

namespace Qel::Util {

// Reads the number at the start of the text the way the C library's wide
// string-to-double conversion does: leading white space is skipped, then an
// optional sign, ASCII digits with an optional decimal point and an optional
// exponent. Reading stops at the first character that cannot continue the
// number; no number gives 0. Values too large for a double give 0.
// length -1 means the text is 0-terminated. consumed, when given, receives the
// number of units read (0 when there was no number).
double ParseLeadingDouble(const WCHAR* text, int length = -1, int* consumed = nullptr);

// The same, rounded to a float; a value too large for a float gives 0.
float ParseLeadingFloat(const WCHAR* text, int length = -1);

// Reads up to length hexadecimal digits at the start of the text (no sign,
// no prefix, no white space); reading stops at the first other character.
// No digit gives 0.
unsigned long ParseHexPrefix(const WCHAR* text, int length);

} // namespace Qel::Util
