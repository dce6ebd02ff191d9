/*
 * Scans numbers, lengths and colours out of CSS and VML text and converts doubles to and from
 * 16.16 fixed point. ReadCssNumber feeds both the length parser and the rgb() channels: it
 * advances the caller's position, and what follows that position decides the unit or percent sign.
 * Colours try a "#" first, then rgb(), then a keyword, then six bare hex digits, and end as a
 * COLORREF. Nothing is shared between calls, and failure shows as NaN, 0 or false depending on the
 * function.
 */
#include "formats/html/css/cssvalues.h"

#include "formats/html/htmltext.h"
#include "platform/base/csscolours.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace CssValuesImpl {

// ASCII digits only, so the casts to char in ReadCssNumber lose nothing.
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Hundredths of a point, rounded to the nearest and kept finite.
double Hundredths(double points)
{
    // Halves round away from zero: 0.125 points gives 13, -0.125 gives -13.
    const double v = std::round(points * 100.0);
    constexpr double kLimit = 1e15;
    // An exponent such as 1e999 reads as infinity and ends here as 1e15.
    return v > kLimit ? kLimit : (v < -kLimit ? -kLimit : v);
}

// The strict counterpart of ParseHexPair: -1 marks a character that is no hex digit.
int HexDigit(char16_t c)
{
    if (IsDigit(c)) return c - u'0';
    c = LowerAscii(c);
    return c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
}

COLORREF Bgr(int r, int g, int b)
{
    // The masks matter because ParseHexPair can exceed 255: "zz" gives 595 (0x253), of which 0x53
    // is kept.
    return static_cast<COLORREF>((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF));
}

// What follows a "#": three characters are doubled (#abc reads aabbcc);
// otherwise characters 1-2, 3-4 and 5-6 are the red, green and blue pairs,
// later ones ignored and missing ones ending their pair. Every value reads
// as a colour (ParseHexPair does not validate).
COLORREF ReadHexColor(std::u16string_view h)
{
    if (h.size() == 3) {
        const char16_t doubled[] = {h[0], h[0], h[1], h[1], h[2], h[2]};
        // From here h points into the local array, so the colour has to be computed before this
        // block ends.
        h = std::u16string_view(doubled, 6);
        return Bgr(ParseHexPair(h.substr(0, 2)), ParseHexPair(h.substr(2, 2)), ParseHexPair(h.substr(4, 2)));
    }
    // An odd length leaves a one-character last pair: "abcde" gives blue 14 from the "e".
    const auto pair = [&](size_t at) { return at < h.size() ? ParseHexPair(h.substr(at, 2)) : 0; };
    return Bgr(pair(0), pair(2), pair(4));
}

// rgb(r, g, b) or rgba(r, g, b, a): numbers or percentages, limited to 0..255.
bool ReadRgbColor(std::u16string_view t, COLORREF& color)
{
    const size_t open = t.find(u'(');
    const size_t close = t.rfind(u')');
    if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open) return false;
    std::u16string_view name = TrimHtmlSpace(t.substr(0, open));
    if (!EqualsAsciiNoCase(name, u"rgb") && !EqualsAsciiNoCase(name, u"rgba")) return false;
    std::u16string_view args = t.substr(open + 1, close - open - 1);
    int channel[3] = {0, 0, 0};
    size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        // Commas and slashes are skipped like white space, so "rgb(255 0 0)" reads the same as the
        // comma form.
        while (pos < args.size() && (IsHtmlSpace(args[pos]) || args[pos] == u',' || args[pos] == u'/'))
            ++pos;
        double v = ReadCssNumber(args, pos);
        // Fewer than three numbers fail here, before color has been written.
        if (std::isnan(v)) return false;
        while (pos < args.size() && IsHtmlSpace(args[pos]))
            ++pos;
        if (pos < args.size() && args[pos] == u'%') {
            // 50% becomes 127.5, which rounds to 128 below.
            v = v * 255.0 / 100.0;
            ++pos;
        }
        channel[k] = static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0), 255.0)));
    }
    // Reading stops after the third channel, so an alpha value has no effect.
    color = Bgr(channel[0], channel[1], channel[2]);
    return true;
}

} // namespace CssValuesImpl

// A decimal number from the start of t (sign, digits, fraction and an
// exponent when digits follow the "e"); pos moves past it. NaN without a
// digit.
double ReadCssNumber(std::u16string_view t, size_t& pos)
{
    // strtod needs a terminated narrow string, which a view does not give, so the accepted
    // characters are copied.
    std::string text;
    size_t i = pos;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) text += static_cast<char>(t[i++]);
    bool digits = false;
    for (; i < t.size() && CssValuesImpl::IsDigit(t[i]); ++i, digits = true)
        text += static_cast<char>(t[i]);
    // Both "5." and ".5" are numbers; a lone "." has no digit and gives NaN.
    if (i < t.size() && t[i] == u'.') {
        text += '.';
        for (++i; i < t.size() && CssValuesImpl::IsDigit(t[i]); ++i, digits = true)
            text += static_cast<char>(t[i]);
    }
    if (!digits) return std::numeric_limits<double>::quiet_NaN();
    // Requiring a digit after the "e" keeps the unit of "1em" whole: the number is 1 and "em"
    // remains.
    if (i + 1 < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < t.size() && (t[j] == u'+' || t[j] == u'-')) exponent += static_cast<char>(t[j++]);
        if (j < t.size() && CssValuesImpl::IsDigit(t[j])) {
            // At most seven characters of exponent (sign included) are kept; the loop after it
            // skips the rest so that pos still ends behind the whole number.
            for (; j < t.size() && CssValuesImpl::IsDigit(t[j]) && exponent.size() < 8; ++j)
                exponent += static_cast<char>(t[j]);
            while (j < t.size() && CssValuesImpl::IsDigit(t[j]))
                ++j;
            text += exponent;
            i = j;
        }
    }
    pos = i;
    return std::strtod(text.c_str(), nullptr);
}

double ParseCssLength(std::u16string_view text, int* unit)
{
    if (text.empty()) return 0.0;
    if (unit) *unit = kCssUnitLength;
    const std::u16string_view t = TrimHtmlSpace(text);
    size_t pos = 0;
    double number = ReadCssNumber(t, pos);
    // Text without a number counts as 0 and its remainder is still tested as a unit.
    if (std::isnan(number)) number = 0.0;
    const std::u16string_view u = TrimHtmlSpace(t.substr(pos));
    // No scaling for a bare number: "12" gives 12, while "12pt" gives 1200.
    if (u.empty()) return number;
    struct Unit
    {
        const char16_t* name;
        double points; // points per unit
    };
    // For example 16px is 16 * 0.75 = 12 points, returned as 1200.
    static constexpr Unit kUnits[] = {
        {u"pt", 1.0},         {u"pc", 12.0},        {u"px", 0.75},           {u"in", 72.0},
        {u"cm", 72.0 / 2.54}, {u"mm", 72.0 / 25.4}, {u"emu", 1.0 / 12700.0},
    };
    for (const Unit& k : kUnits)
        if (EqualsAsciiNoCase(u, k.name)) return CssValuesImpl::Hundredths(number * k.points);
    if (u == u"%") {
        if (unit) *unit = kCssUnitPercent;
        return number / 100.0;
    }
    if (EqualsAsciiNoCase(u, u"f") || EqualsAsciiNoCase(u, u"fd")) {
        // The number is cut to a whole before scaling: "32768f" gives 0.5.
        const double whole = std::trunc(number);
        return std::fabs(whole) < 1e15 ? whole / 65536.0 : 0.0;
    }
    if (EqualsAsciiNoCase(u, u"gd")) {
        if (unit) *unit = kCssUnitGuide;
        return number;
    }
    return 0.0;
}

int32_t ParseCssLengthInt(std::u16string_view text)
{
    // The unit is dropped, so a percentage arrives as its fraction and truncates: "50%" gives 0.
    const double v = ParseCssLength(text, nullptr);
    if (std::isnan(v)) return 0;
    // Limiting comes before the cast because converting an out-of-range double to an integer is
    // undefined.
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v < kMin ? kMin : (v > kMax ? kMax : v));
}

uint32_t ToFixed16(double x)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0.
    if (!(x >= 0.0) || !std::isfinite(x)) return 0;
    const double whole = std::floor(x);
    // 65537.5 wraps to integer part 1 with fraction 0x8000, giving 0x00018000.
    const auto integer = static_cast<uint32_t>(std::fmod(whole, 65536.0));
    const auto fraction = static_cast<uint32_t>(std::floor((x - whole) * 65536.0));
    return integer << 16 | (fraction & 0xFFFF);
}

double Fixed16ToDouble(uint32_t value)
{
    // The integer part has no sign: 0x00018000 is 1.5 and 0xFFFF8000 is 65535.5.
    return static_cast<double>(value >> 16) + static_cast<double>(value & 0xFFFF) / 65536.0;
}

int ParseHexPair(std::u16string_view text)
{
    // Digits give their value, letters theirs (a or A 10, b 11 ... so that
    // letters after f give 16 and more), anything else 0.
    int value = 0;
    for (size_t i = 0; i < text.size() && i < 2; ++i) {
        const char16_t c = LowerAscii(text[i]);
        const int d = CssValuesImpl::IsDigit(c) ? c - u'0' : (c >= u'a' && c <= u'z') ? c - u'a' + 10 : 0;
        // A single character is the low digit: "a" gives 10, not 160.
        value = value * 16 + d;
    }
    return value;
}

bool TryParseCssColor(std::u16string_view text, COLORREF& color)
{
    std::u16string_view t = TrimHtmlSpace(text);
    // What follows the colour after white space (a palette index) is ignored,
    // except inside the parentheses of rgb().
    if (t.find(u'(') == std::u16string_view::npos) {
        size_t end = 0;
        while (end < t.size() && !IsHtmlSpace(t[end]))
            ++end;
        t = t.substr(0, end);
    }
    if (t.empty()) return false;
    if (const size_t hash = t.find(u'#'); hash != std::u16string_view::npos) {
        color = CssValuesImpl::ReadHexColor(t.substr(hash + 1));
        return true;
    }
    if (CssValuesImpl::ReadRgbColor(t, color)) return true;
    const QelCssColourKeyword* named = QelFindCssColourKeyword(t);
    // Keywords flagged level4 are not accepted as names and fall through to the hex test.
    if (named && !named->level4) {
        color = SwapRedBlue(named->rgb);
        return true;
    }
    if (t.size() != 6) return false;
    // ReadHexColor accepts any characters, so bare text must be checked here or six-letter words
    // would read as colours.
    for (char16_t c : t)
        if (CssValuesImpl::HexDigit(c) < 0) return false;
    color = CssValuesImpl::ReadHexColor(t);
    return true;
}

COLORREF ParseCssColor(std::u16string_view text)
{
    COLORREF color = 0;
    return TryParseCssColor(text, color) ? color : 0;
}

COLORREF SwapRedBlue(COLORREF color)
{
    // Green and the top byte stay in place, so applying it twice restores the value: 0x00112233
    // gives 0x00332211 and back.
    return (color & 0xFF00FF00u) | (color & 0xFF) << 16 | (color >> 16 & 0xFF);
}
