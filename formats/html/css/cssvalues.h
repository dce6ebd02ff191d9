// The value parsers of CSS and VML text in the HTML model: lengths into
// hundredths of a point, 16.16 fixed point, and colours into 0x00BBGGRR (red
// in the low byte).
#pragma once

#include "platform/base/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Unit codes of ParseCssLength.
enum CssLengthUnit : int
{
    kCssUnitLength = 0,  // a length (hundredths of a point) or a bare number
    kCssUnitPercent = 4, // a fraction (50% gives 0.5)
    kCssUnitGuide = 5,   // a VML "gd" value, the number itself
};

// A decimal number at text[pos] (sign, digits, fraction, and an exponent
// when digits follow its "e"); pos moves past it. NaN (pos unchanged)
// without a digit.
double ReadCssNumber(std::u16string_view text, size_t& pos);

// A CSS or VML length: a number (sign, digits, fraction, exponent) and a
// unit. Lengths (pt, pc, px at 96 per inch, in, cm, mm, and VML's emu) give
// hundredths of a point, rounded to the nearest; "%" a fraction; "f" and "fd"
// a 16.16 fixed-point number read as a real number; "gd" and a bare number
// the number itself. Relative units (em, ex) and unknown units give 0. An
// empty text gives 0 and leaves *unit untouched.
double ParseCssLength(std::u16string_view text, int* unit = nullptr);
// ParseCssLength truncated to an integer (limited to the 32-bit range).
int32_t ParseCssLengthInt(std::u16string_view text);

// 16.16 fixed point of x (the fraction truncated); a negative or non-finite
// x gives 0, the integer part is taken modulo 65536.
uint32_t ToFixed16(double x);
// The upper 16 bits as an unsigned integer part plus the lower 16 bits / 65536.
double Fixed16ToDouble(uint32_t value);

// A colour: "#rgb", "#rrggbb", "rgb(r, g, b)" (numbers or percentages,
// limited to 0..255), one of the 147 CSS colour names (case ignored) or six
// hex digits without "#". White space around the value and anything after
// it that is set off by white space (a VML palette index such as "[12]") is
// ignored. False when the text is no colour.
bool TryParseCssColor(std::u16string_view text, COLORREF& color);
// The colour, or 0 (black) when the text is no colour.
COLORREF ParseCssColor(std::u16string_view text);
// The value of the first two characters read as hex digits, without
// validation: letters count from a (10) on, so that letters after f give 16
// and more, and any other character counts 0; 0 for an empty text.
int ParseHexPair(std::u16string_view text);
// Exchanges the low and the third byte (0x00BBGGRR and 0x00RRGGBB).
COLORREF SwapRedBlue(COLORREF color);
