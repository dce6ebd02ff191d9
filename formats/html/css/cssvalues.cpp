#include "formats/html/css/cssvalues.h"

#include "formats/html/htmltext.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace CssValuesImpl {

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Hundredths of a point, rounded to the nearest and kept finite.
double Hundredths(double points)
{
    const double v = std::round(points * 100.0);
    constexpr double kLimit = 1e15;
    return v > kLimit ? kLimit : (v < -kLimit ? -kLimit : v);
}

int HexDigit(char16_t c)
{
    if (IsDigit(c)) return c - u'0';
    c = LowerAscii(c);
    return c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
}

COLORREF Bgr(int r, int g, int b)
{
    return static_cast<COLORREF>((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF));
}

bool ReadHexColor(std::u16string_view h, COLORREF& color)
{
    for (char16_t c : h)
        if (HexDigit(c) < 0) return false;
    if (h.size() == 3) {
        color = Bgr(HexDigit(h[0]) * 17, HexDigit(h[1]) * 17, HexDigit(h[2]) * 17);
        return true;
    }
    if (h.size() == 6) {
        color = Bgr(ParseHexPair(h.substr(0, 2)), ParseHexPair(h.substr(2, 2)), ParseHexPair(h.substr(4, 2)));
        return true;
    }
    return false;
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
        while (pos < args.size() && (IsHtmlSpace(args[pos]) || args[pos] == u',' || args[pos] == u'/'))
            ++pos;
        double v = ReadCssNumber(args, pos);
        if (std::isnan(v)) return false;
        while (pos < args.size() && IsHtmlSpace(args[pos]))
            ++pos;
        if (pos < args.size() && args[pos] == u'%') {
            v = v * 255.0 / 100.0;
            ++pos;
        }
        channel[k] = static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0), 255.0)));
    }
    color = Bgr(channel[0], channel[1], channel[2]);
    return true;
}

} // namespace CssValuesImpl

// A decimal number from the start of t (sign, digits, fraction and an
// exponent when digits follow the "e"); pos moves past it. NaN without a
// digit.
double ReadCssNumber(std::u16string_view t, size_t& pos)
{
    std::string text;
    size_t i = pos;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) text += static_cast<char>(t[i++]);
    bool digits = false;
    for (; i < t.size() && CssValuesImpl::IsDigit(t[i]); ++i, digits = true)
        text += static_cast<char>(t[i]);
    if (i < t.size() && t[i] == u'.') {
        text += '.';
        for (++i; i < t.size() && CssValuesImpl::IsDigit(t[i]); ++i, digits = true)
            text += static_cast<char>(t[i]);
    }
    if (!digits) return std::numeric_limits<double>::quiet_NaN();
    if (i + 1 < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < t.size() && (t[j] == u'+' || t[j] == u'-')) exponent += static_cast<char>(t[j++]);
        if (j < t.size() && CssValuesImpl::IsDigit(t[j])) {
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

const CssNamedColor kCssNamedColors[] = {
    {u"aliceblue", 0xFFF8F0},
    {u"antiquewhite", 0xD7EBFA},
    {u"aqua", 0xFFFF00},
    {u"aquamarine", 0xD4FF7F},
    {u"azure", 0xFFFFF0},
    {u"beige", 0xDCF5F5},
    {u"bisque", 0xC4E4FF},
    {u"black", 0x000000},
    {u"blanchedalmond", 0xCDEBFF},
    {u"blue", 0xFF0000},
    {u"blueviolet", 0xE22B8A},
    {u"brown", 0x2A2AA5},
    {u"burlywood", 0x87B8DE},
    {u"cadetblue", 0xA09E5F},
    {u"chartreuse", 0x00FF7F},
    {u"chocolate", 0x1E69D2},
    {u"coral", 0x507FFF},
    {u"cornflowerblue", 0xED9564},
    {u"cornsilk", 0xDCF8FF},
    {u"crimson", 0x3C14DC},
    {u"cyan", 0xFFFF00},
    {u"darkblue", 0x8B0000},
    {u"darkcyan", 0x8B8B00},
    {u"darkgoldenrod", 0x0B86B8},
    {u"darkgray", 0xA9A9A9},
    {u"darkgreen", 0x006400},
    {u"darkgrey", 0xA9A9A9},
    {u"darkkhaki", 0x6BB7BD},
    {u"darkmagenta", 0x8B008B},
    {u"darkolivegreen", 0x2F6B55},
    {u"darkorange", 0x008CFF},
    {u"darkorchid", 0xCC3299},
    {u"darkred", 0x00008B},
    {u"darksalmon", 0x7A96E9},
    {u"darkseagreen", 0x8FBC8F},
    {u"darkslateblue", 0x8B3D48},
    {u"darkslategray", 0x4F4F2F},
    {u"darkslategrey", 0x4F4F2F},
    {u"darkturquoise", 0xD1CE00},
    {u"darkviolet", 0xD30094},
    {u"deeppink", 0x9314FF},
    {u"deepskyblue", 0xFFBF00},
    {u"dimgray", 0x696969},
    {u"dimgrey", 0x696969},
    {u"dodgerblue", 0xFF901E},
    {u"firebrick", 0x2222B2},
    {u"floralwhite", 0xF0FAFF},
    {u"forestgreen", 0x228B22},
    {u"fuchsia", 0xFF00FF},
    {u"gainsboro", 0xDCDCDC},
    {u"ghostwhite", 0xFFF8F8},
    {u"gold", 0x00D7FF},
    {u"goldenrod", 0x20A5DA},
    {u"gray", 0x808080},
    {u"grey", 0x808080},
    {u"green", 0x008000},
    {u"greenyellow", 0x2FFFAD},
    {u"honeydew", 0xF0FFF0},
    {u"hotpink", 0xB469FF},
    {u"indianred", 0x5C5CCD},
    {u"indigo", 0x82004B},
    {u"ivory", 0xF0FFFF},
    {u"khaki", 0x8CE6F0},
    {u"lavender", 0xFAE6E6},
    {u"lavenderblush", 0xF5F0FF},
    {u"lawngreen", 0x00FC7C},
    {u"lemonchiffon", 0xCDFAFF},
    {u"lightblue", 0xE6D8AD},
    {u"lightcoral", 0x8080F0},
    {u"lightcyan", 0xFFFFE0},
    {u"lightgoldenrodyellow", 0xD2FAFA},
    {u"lightgray", 0xD3D3D3},
    {u"lightgreen", 0x90EE90},
    {u"lightgrey", 0xD3D3D3},
    {u"lightpink", 0xC1B6FF},
    {u"lightsalmon", 0x7AA0FF},
    {u"lightseagreen", 0xAAB220},
    {u"lightskyblue", 0xFACE87},
    {u"lightslategray", 0x998877},
    {u"lightslategrey", 0x998877},
    {u"lightsteelblue", 0xDEC4B0},
    {u"lightyellow", 0xE0FFFF},
    {u"lime", 0x00FF00},
    {u"limegreen", 0x32CD32},
    {u"linen", 0xE6F0FA},
    {u"magenta", 0xFF00FF},
    {u"maroon", 0x000080},
    {u"mediumaquamarine", 0xAACD66},
    {u"mediumblue", 0xCD0000},
    {u"mediumorchid", 0xD355BA},
    {u"mediumpurple", 0xDB7093},
    {u"mediumseagreen", 0x71B33C},
    {u"mediumslateblue", 0xEE687B},
    {u"mediumspringgreen", 0x9AFA00},
    {u"mediumturquoise", 0xCCD148},
    {u"mediumvioletred", 0x8515C7},
    {u"midnightblue", 0x701919},
    {u"mintcream", 0xFAFFF5},
    {u"mistyrose", 0xE1E4FF},
    {u"moccasin", 0xB5E4FF},
    {u"navajowhite", 0xADDEFF},
    {u"navy", 0x800000},
    {u"oldlace", 0xE6F5FD},
    {u"olive", 0x008080},
    {u"olivedrab", 0x238E6B},
    {u"orange", 0x00A5FF},
    {u"orangered", 0x0045FF},
    {u"orchid", 0xD670DA},
    {u"palegoldenrod", 0xAAE8EE},
    {u"palegreen", 0x98FB98},
    {u"paleturquoise", 0xEEEEAF},
    {u"palevioletred", 0x9370DB},
    {u"papayawhip", 0xD5EFFF},
    {u"peachpuff", 0xB9DAFF},
    {u"peru", 0x3F85CD},
    {u"pink", 0xCBC0FF},
    {u"plum", 0xDDA0DD},
    {u"powderblue", 0xE6E0B0},
    {u"purple", 0x800080},
    {u"red", 0x0000FF},
    {u"rosybrown", 0x8F8FBC},
    {u"royalblue", 0xE16941},
    {u"saddlebrown", 0x13458B},
    {u"salmon", 0x7280FA},
    {u"sandybrown", 0x60A4F4},
    {u"seagreen", 0x578B2E},
    {u"seashell", 0xEEF5FF},
    {u"sienna", 0x2D52A0},
    {u"silver", 0xC0C0C0},
    {u"skyblue", 0xEBCE87},
    {u"slateblue", 0xCD5A6A},
    {u"slategray", 0x908070},
    {u"slategrey", 0x908070},
    {u"snow", 0xFAFAFF},
    {u"springgreen", 0x7FFF00},
    {u"steelblue", 0xB48246},
    {u"tan", 0x8CB4D2},
    {u"teal", 0x808000},
    {u"thistle", 0xD8BFD8},
    {u"tomato", 0x4763FF},
    {u"turquoise", 0xD0E040},
    {u"violet", 0xEE82EE},
    {u"wheat", 0xB3DEF5},
    {u"white", 0xFFFFFF},
    {u"whitesmoke", 0xF5F5F5},
    {u"yellow", 0x00FFFF},
    {u"yellowgreen", 0x32CD9A},
};
const size_t kCssNamedColorCount = sizeof kCssNamedColors / sizeof kCssNamedColors[0];

double ParseCssLength(std::u16string_view text, int* unit)
{
    if (text.empty()) return 0.0;
    if (unit) *unit = kCssUnitLength;
    const std::u16string_view t = TrimHtmlSpace(text);
    size_t pos = 0;
    double number = ReadCssNumber(t, pos);
    if (std::isnan(number)) number = 0.0;
    const std::u16string_view u = TrimHtmlSpace(t.substr(pos));
    if (u.empty()) return number;
    struct Unit
    {
        const char16_t* name;
        double points; // points per unit
    };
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
    const double v = ParseCssLength(text, nullptr);
    if (std::isnan(v)) return 0;
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v < kMin ? kMin : (v > kMax ? kMax : v));
}

uint32_t ToFixed16(double x)
{
    if (!(x >= 0.0) || !std::isfinite(x)) return 0;
    const double whole = std::floor(x);
    const auto integer = static_cast<uint32_t>(std::fmod(whole, 65536.0));
    const auto fraction = static_cast<uint32_t>(std::floor((x - whole) * 65536.0));
    return integer << 16 | (fraction & 0xFFFF);
}

double Fixed16ToDouble(uint32_t value)
{
    return static_cast<double>(value >> 16) + static_cast<double>(value & 0xFFFF) / 65536.0;
}

int ParseHexPair(std::u16string_view text)
{
    if (text.empty()) return -1;
    int value = 0;
    for (size_t i = 0; i < text.size() && i < 2; ++i) {
        const int d = CssValuesImpl::HexDigit(text[i]);
        if (d < 0) return -1;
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
    if (t.front() == u'#') return CssValuesImpl::ReadHexColor(t.substr(1), color);
    if (CssValuesImpl::ReadRgbColor(t, color)) return true;
    for (size_t i = 0; i < kCssNamedColorCount; ++i)
        if (EqualsAsciiNoCase(t, kCssNamedColors[i].name)) {
            color = kCssNamedColors[i].color;
            return true;
        }
    return t.size() == 6 && CssValuesImpl::ReadHexColor(t, color);
}

COLORREF ParseCssColor(std::u16string_view text)
{
    COLORREF color = 0;
    return TryParseCssColor(text, color) ? color : 0;
}

COLORREF SwapRedBlue(COLORREF color)
{
    return (color & 0xFF00FF00u) | (color & 0xFF) << 16 | (color >> 16 & 0xFF);
}
