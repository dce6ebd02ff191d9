/*
 * Turns the text of VML attributes into lengths, frames, points, colours and opacities. A length
 * takes its digits from ReadNumber and its factor into document units from UnitSize; styles and
 * point lists are split into tokens whose values are then read as lengths. Pairs and opacities use
 * ReadNumber directly, so no length unit is applied to them. Text without a number gives 0 in a
 * length or a pair side, but nullopt in an opacity.
 */
#include "formats/ooxml/vml/vmlvalues.h"

#include "formats/ooxml/base/convertfuncs.h"
#include "shape/core/emu.h"
#include "shape/form/shapeengine.h"

#include <algorithm>
#include <cmath>

namespace Qel::Shape::Vml {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A decimal number (sign, digits, fraction) from pos, read as far as its
// digits go; pos moves past it. nullopt (pos unchanged) without a digit.
std::optional<double> ReadNumber(std::string_view text, size_t& pos)
{
    size_t i = pos;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    double value = 0.0;
    bool digits = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10.0 + (text[i] - '0');
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && IsDigit(text[i]); ++i, scale /= 10.0) {
            value += (text[i] - '0') * scale;
            digits = true;
        }
    }
    // A lone sign or point has no digit and is refused, while "-.5" gives -0.5. The finite check
    // catches a digit run too large for a double. Exponents are not read: "1e5" gives 1 and leaves
    // pos at the e.
    if (!digits || !std::isfinite(value)) return std::nullopt;
    pos = i;
    return negative ? -value : value;
}

double VmlValuesUnitsPerInch()
{
    const ShapeEngine* engine = ShapeEngine::Instance();
    // Without an engine, or with a scale that is not positive, one document unit counts as one
    // EMU. The result is therefore above 0, which UnitSize needs because its 0 means "not a unit".
    return engine && engine->unitsPerInch > 0.0f ? engine->unitsPerInch : Qel::Shape::kEmuPerInch;
}

// Document units per unit of a CSS-like unit name; 0 for a name that is not
// a unit (the number then stays a bare coordinate).
double UnitSize(std::string_view unit)
{
    const double inch = VmlValuesUnitsPerInch();
    struct Unit
    {
        const char* name;
        double perInch;
    };
    // em: the 12-point em of the default font (ink carries no font of its own).
    static constexpr Unit kUnits[] = {{"pt", 72.0}, {"in", 1.0},  {"cm", 2.54}, {"mm", 25.4},
                                      {"pc", 6.0},  {"px", 96.0}, {"em", 6.0}};
    for (const Unit& u : kUnits)
        if (unit == u.name) return inch / u.perInch;
    if (unit == "emu") return inch / Qel::Shape::kEmuPerInch;
    return 0.0;
}

float ToFloat(double value)
{
    // Just under the largest float (about 3.4e38), because casting a double outside float's range
    // is undefined.
    constexpr double kLimit = 3.0e38;
    return static_cast<float>(std::clamp(value, -kLimit, kLimit));
}

int HexDigit(char c)
{
    if (IsDigit(c)) return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsSeparator(char c, std::string_view separators)
{
    return separators.find(c) != std::string_view::npos;
}

// The tokens of a text split at any run of the separators.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators)
{
    // The tokens are views into the text, so it must outlive them. Runs of separators give no
    // empty tokens: "a:;b" split at ":;" is a and b.
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSeparator(text[i], separators))
            ++i;
        const size_t start = i;
        while (i < text.size() && !IsSeparator(text[i], separators))
            ++i;
        if (i > start) tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

} // namespace

// The unit may follow blanks and be in either case: "36 PT" is 36 x inch / 72, half an inch. At
// most three letters are gathered, enough for the longest unit, emu. An unknown or absent unit
// leaves the number unscaled, so "21600" stays 21600.
float ParseVmlLength(std::string_view text)
{
    size_t pos = 0;
    const std::optional<double> number = ReadNumber(text, pos);
    if (!number) return 0.0f;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    std::string unit;
    for (; pos < text.size() && unit.size() < 3; ++pos) {
        const char c = Lower(text[pos]);
        if (c < 'a' || c > 'z') break;
        unit += c;
    }
    const double size = UnitSize(unit);
    return ToFloat(size > 0.0 ? *number * size : *number);
}

// Only the sides the style names are written; the others keep what the caller put in the frame.
// Names must match whole tokens, so "margin-left:5pt" does not touch x. When a name is repeated
// the last value wins, and a final name without a value is ignored.
void ParseVmlStyle(std::string_view text, OptRectF& frame)
{
    const std::vector<std::string_view> tokens = Split(text, " \t\r\n:;");
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        float* target = nullptr;
        if (tokens[i] == "left")
            target = &frame.x;
        else if (tokens[i] == "top")
            target = &frame.y;
        else if (tokens[i] == "width")
            target = &frame.width;
        else if (tokens[i] == "height")
            target = &frame.height;
        if (!target) continue;
        *target = ParseVmlLength(tokens[++i]);
    }
}

// Only a missing comma gives nullopt. An empty side counts as 0, so ",200" is (0, 200), and
// anything after a second comma is dropped.
std::optional<PointF> ParseVmlPair(std::string_view text)
{
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view second = text.substr(comma + 1);
    second = second.substr(0, second.find(','));
    size_t a = 0;
    size_t b = 0;
    const double x = ReadNumber(text.substr(0, comma), a).value_or(0.0);
    const double y = ReadNumber(second, b).value_or(0.0);
    return PointF{ToFloat(x), ToFloat(y)};
}

// Blanks and commas separate alike, so "0,0 10,5" and "0 0 10 5" both give (0,0) and (10,5). An
// odd last value has no partner and is dropped.
std::vector<PointF> ParseVmlPoints(std::string_view text)
{
    const std::vector<std::string_view> tokens = Split(text, " \t\r\n,");
    std::vector<PointF> points;
    points.reserve(tokens.size() / 2);
    for (size_t i = 0; i + 1 < tokens.size(); i += 2)
        points.push_back({ParseVmlLength(tokens[i]), ParseVmlLength(tokens[i + 1])});
    return points;
}

Color ParseVmlColor(std::string_view text)
{
    struct Named
    {
        const char* name;
        BYTE r, g, b;
    };
    // Compared in this order as prefixes of the text.
    static constexpr Named kNames[] = {
        {"black", 0x00, 0x00, 0x00},  {"silver", 0xC0, 0xC0, 0xC0},  {"gray", 0x80, 0x80, 0x80},
        {"white", 0xFF, 0xFF, 0xFF},  {"maroon", 0x80, 0x00, 0x00},  {"red", 0xFF, 0x00, 0x00},
        {"purple", 0x80, 0x00, 0x80}, {"fuchsia", 0xFF, 0x00, 0xFF}, {"green", 0x00, 0x80, 0x00},
        {"lime", 0x00, 0xFF, 0x00},   {"olive", 0x80, 0x80, 0x00},   {"yellow", 0xFF, 0xFF, 0x00},
        {"navy", 0x00, 0x00, 0x80},   {"blue", 0x00, 0x00, 0xFF},    {"teal", 0x00, 0x80, 0x80},
        {"aqua", 0x00, 0xFF, 0xFF},
    };
    for (const Named& n : kNames)
        if (text.starts_with(n.name)) return Color::FromRgb(n.r, n.g, n.b);
    if (text.empty()) return Color::FromRgb(0, 0, 0);
    // Gives 0 for a position past the end or a character that is no hex digit, so short text can
    // be indexed freely.
    auto digit = [&](size_t i) { return i < text.size() ? std::max(HexDigit(text[i]), 0) : 0; };
    // #rrggbb, alone or followed by a palette index ("#bbe0e3 [3201]"); a
    // pair that does not start with a hex digit gives 0.
    const bool sixDigits = text.size() >= 7 && std::all_of(text.begin() + 1, text.begin() + 7,
                                                           [](char c) { return HexDigit(c) >= 0; });
    // text[7] is read only when it exists: a size of 7 settles the test earlier, and sixDigits
    // requires at least 7 characters. In "#bbe0e3 [3201]" it is the blank, and the first pair
    // gives 11 x 16 + 11 = 187.
    if (text[0] == '#' && (text.size() == 7 || (sixDigits && HexDigit(text[7]) < 0))) {
        auto pair = [&](size_t i) {
            return static_cast<BYTE>(HexDigit(text[i]) < 0 ? 0 : digit(i) * 16 + digit(i + 1));
        };
        return Color::FromRgb(pair(1), pair(3), pair(5));
    }
    // The short form has one digit per channel, and multiplying by 17 doubles it: "#f80" gives
    // 255, 136, 0, the same as "#ff8800".
    return Color::FromRgb(static_cast<BYTE>(digit(1) * 17), static_cast<BYTE>(digit(2) * 17),
                          static_cast<BYTE>(digit(3) * 17));
}

// "0.5", "50%" and "32768f" (in 65536ths) all give 0.5. Values outside 0 to 1 are clamped, so
// "150%" is 1; nullopt lets the caller tell a missing number from a real 0.
std::optional<float> ParseVmlOpacity(std::string_view text)
{
    size_t pos = 0;
    std::optional<double> value = ReadNumber(text, pos);
    if (!value) return std::nullopt;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    if (pos < text.size() && Lower(text[pos]) == 'f')
        *value /= 65536.0;
    else if (pos < text.size() && text[pos] == '%')
        *value /= 100.0;
    return static_cast<float>(std::clamp(*value, 0.0, 1.0));
}

} // namespace Qel::Shape::Vml
