/*
 * Turns the adjust list and the formula texts of a VML shape into integer values. ReadVmlAdjust
 * has to run before the formulas are parsed, because ParseVmlFormula checks "#n" against the
 * number of adjust values read. VmlFormulaEvaluator and VmlTokenValue then call each other: the
 * evaluator picks the operator and asks for its arguments, and an argument "@n" leads back to the
 * evaluator. They share one VmlGeometryContext, which also caches the results of the current
 * scale. SetNamedValues and SetScales supply what ApplyScale multiplies, so they come before it.
 */
#include "formats/html/vml/vmlguides.h"

#include "formats/html/htmltext.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "platform/base/convert.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace VmlGuidesImpl {

// The index of an entry is also its case number in VmlFormulaEvaluator and its index in kScaled,
// so the three change together. Order settles prefixes: "sum" stands before "sumangle", so the
// short word finds its own entry.
constexpr const char16_t* kOperators[] = {
    u"val",   u"sum", u"product", u"mid",      u"abs",      u"min",  u"max",      u"if",      u"mod",
    u"atan2", u"sin", u"cos",     u"cosatan2", u"sinatan2", u"sqrt", u"sumangle", u"ellipse", u"tan"};
// Whether an operator scales its constant arguments.
constexpr bool kScaled[] = {true,  true, false, true,  true,  true, true,  false, true,
                            false, true, true,  false, false, true, false, false, false};

constexpr const char16_t* kNames[] = {u"width",          u"height",     u"xcenter",     u"ycenter",
                                      u"xlimo",          u"ylimo",      u"hasstroke",   u"hasfill",
                                      u"pixellinewidth", u"pixelwidth", u"pixelheight", u"emuwidth",
                                      u"emuheight",      u"emuwidth2",  u"emuheight2"};

// How deep formulas may refer to formulas; deeper references read 0.
constexpr int kMaxDepth = 200;

// The first entry of the table whose name begins with the token (ASCII case
// ignored); -1 for none.
template <size_t N>
int Select(const char16_t* const (&table)[N], std::u16string_view token)
{
    if (token.empty()) return -1;
    for (size_t i = 0; i < N; ++i) {
        const std::u16string_view name(table[i]);
        if (token.size() <= name.size() && EqualsAsciiNoCase(name.substr(0, token.size()), token))
            return static_cast<int>(i);
    }
    return -1;
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The leading decimal number of a text (optional sign), limited to the
// 32-bit range; 0 without digits.
int64_t LeadingInteger(std::u16string_view t, bool* hadDigits = nullptr)
{
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    int64_t v = 0;
    bool digits = false;
    for (; i < t.size() && IsDigit(t[i]); ++i) {
        digits = true;
        // The cap of 2^40 keeps the next v * 10 from overflowing on long digit runs, and it lies
        // beyond the 32-bit range, so the final clamp still gives the limit.
        v = std::min<int64_t>(v * 10 + (t[i] - u'0'), int64_t{1} << 40);
    }
    if (hadDigits) *hadDigits = digits;
    v = negative ? -v : v;
    return std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

int32_t ToInt(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// The number of a "#n" or "@n" token; -1 when the rest is no number.
int64_t ReferenceNumber(std::u16string_view token)
{
    if (token.size() < 2 || !IsDigit(token[1])) return -1;
    return LeadingInteger(token.substr(1));
}

std::u16string_view View(const CQelStringW& text)
{
    return std::u16string_view(text.GetString(), static_cast<size_t>(text.GetLength()));
}

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace VmlGuidesImpl

void VmlGeometryContext::SetNamedValues(int32_t width, int32_t height, int32_t originX, int32_t originY,
                                        int32_t coordWidth, int32_t coordHeight, int32_t limitX,
                                        int32_t limitY)
{
    named[0] = width;
    named[1] = height;
    named[2] = VmlGuidesImpl::ToInt((static_cast<double>(originX) + coordWidth) / 2);
    named[3] = VmlGuidesImpl::ToInt((static_cast<double>(originY) + coordHeight) / 2);
    named[4] = limitX;
    named[5] = limitY;
    for (int i = 6; i < kNamedCount; ++i)
        named[i] = 1;
}

void VmlGeometryContext::SetScales(int32_t width, int32_t height, int32_t coordWidth, int32_t coordHeight)
{
    auto scale = [](int32_t size, int32_t coord) {
        if (coord == 0) return 1.0f;
        const float s = static_cast<float>(size) / static_cast<float>(coord);
        return std::isfinite(s) && s > 0.0f ? s : 1.0f;
    };
    scaleX = scale(width, coordWidth);
    scaleY = scale(height, coordHeight);
}

void VmlGeometryContext::ApplyScale()
{
    // These are the horizontal slots, the next loop takes the vertical ones; width, height and
    // slots 6 to 8 stay. The products replace the values, so a second call would scale twice.
    for (int i : {2, 4, 9, 11, 13})
        named[i] = VmlGuidesImpl::ToInt(std::trunc(static_cast<double>(named[i]) * scaleX));
    for (int i : {3, 5, 10, 12, 14})
        named[i] = VmlGuidesImpl::ToInt(std::trunc(static_cast<double>(named[i]) * scaleY));
    // An adjust value has no axis of its own, so the smaller scale serves: with scales 2 and 0.5
    // the value 5400 becomes 2700.
    const double smaller = std::min(scaleX, scaleY);
    for (int32_t& a : adjust)
        if (a < 65536) a = VmlGuidesImpl::ToInt(std::trunc(a * smaller));
    // Results computed from the unscaled values are stale now. The empty cache no longer has the
    // size of the formula list, which makes the evaluator rebuild it.
    cache.clear();
}

// Looks at the neighbours of each comma in the source text, not in the output: "a,,b" becomes
// "a0,0,0b" and "10,,20" becomes "10,0,20".
std::u16string NormaliseVmlCommas(std::u16string_view text)
{
    auto isLetter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    std::u16string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u',') {
            out.push_back(c);
            continue;
        }
        if (i > 0 && isLetter(text[i - 1])) out.push_back(u'0');
        if (i + 1 >= text.size()) break; // a final comma goes
        out.push_back(u',');
        if (text[i + 1] == u',' || isLetter(text[i + 1])) out.push_back(u'0');
    }
    return out;
}

void ReadVmlAdjust(std::u16string_view text, VmlGeometryContext& context, bool reset)
{
    // Only the count is reset; slots beyond the new list keep their numbers. Without reset, one
    // value read after three replaces slot 0 and the count stays 3.
    if (reset) context.adjustCount = 0;
    const std::u16string normal = NormaliseVmlCommas(text);
    std::vector<CQelStringW> pieces;
    SplitText(normal.c_str(), pieces, u", \r\n");
    const int taken = static_cast<int>(std::min<size_t>(pieces.size(), VmlGeometryContext::kAdjustSlots));
    for (int k = 0; k < taken; ++k)
        context.adjust[k] = static_cast<int32_t>(
            VmlGuidesImpl::LeadingInteger(VmlGuidesImpl::View(pieces[static_cast<size_t>(k)])));
    context.adjustCount = std::max(context.adjustCount, taken);
    context.cache.clear();
}

void ParseVmlFormula(std::u16string_view eqn, VmlGeometryContext& context)
{
    std::vector<std::u16string> current;
    std::vector<CQelStringW> pieces;
    SplitText(std::u16string(eqn).c_str(), pieces, u" \r\n\t");
    for (const CQelStringW& piece : pieces) {
        const std::u16string_view token = VmlGuidesImpl::View(piece);
        if (token[0] == u'#') {
            const int64_t n = VmlGuidesImpl::ReferenceNumber(token);
            if (n < 0 || n >= context.adjustCount) return; // the formula being built is dropped
        }
        // One text may hold several formulas, and an operator word separates them. The first token
        // is taken as it is, so a formula with an unknown operator still occupies a number and
        // evaluates to 0.
        if (VmlGuidesImpl::Select(VmlGuidesImpl::kOperators, token) >= 0 && !current.empty()) {
            if (context.formulas.size() >= VmlGeometryContext::kMaxFormulas) return;
            // Missing arguments become "0". The last formula of a text is appended without this
            // padding, which is why the evaluator checks the token count before it reads an
            // argument.
            current.resize(std::max<size_t>(current.size(), 4), u"0");
            context.formulas.push_back(std::move(current));
            current.clear();
        }
        current.emplace_back(token);
    }
    if (!current.empty() && context.formulas.size() < VmlGeometryContext::kMaxFormulas)
        context.formulas.push_back(std::move(current));
    context.cache.clear();
}

bool ReadVmlFormulas(const pugi::xml_node& element, VmlGeometryContext& context)
{
    const pugi::xml_node formulas = element.child("v:formulas");
    if (!formulas) return true;
    for (pugi::xml_node f = formulas.child("v:f"); f; f = f.next_sibling("v:f")) {
        const pugi::xml_attribute eqn = f.attribute("eqn");
        if (!eqn) return false;
        ParseVmlFormula(QelUtf8ToUtf16(eqn.value()), context);
    }
    return true;
}

int32_t VmlTokenValue(std::u16string_view token, VmlGeometryContext& context, bool scaleConstants, float s)
{
    if (token.empty()) return 0;
    if (token[0] == u'@') {
        const int64_t n = VmlGuidesImpl::ReferenceNumber(token);
        return n < 0 || n > std::numeric_limits<int32_t>::max()
                   ? 0
                   : VmlFormulaEvaluator(context, static_cast<int32_t>(n), s);
    }
    if (VmlGuidesImpl::IsDigit(token[0])) {
        const int64_t v = VmlGuidesImpl::LeadingInteger(token);
        return scaleConstants ? VmlGuidesImpl::ToInt(std::trunc(static_cast<double>(v) * s))
                              : static_cast<int32_t>(v);
    }
    if (token[0] == u'#') {
        const int64_t n = VmlGuidesImpl::ReferenceNumber(token);
        return n >= 0 && n < VmlGeometryContext::kAdjustSlots ? context.adjust[n] : 0;
    }
    const int named = VmlGuidesImpl::Select(VmlGuidesImpl::kNames, token);
    return named >= 0 ? context.named[named] : 0;
}

int32_t VmlFormulaEvaluator(VmlGeometryContext& context, int32_t n, float s)
{
    if (n < 0 || static_cast<size_t>(n) >= context.formulas.size()) return 0;
    const size_t index = static_cast<size_t>(n);
    // Results hold for one scale only, so changing between X and Y recomputes them. Nested calls
    // pass the same s, so the tables are not reset in the middle of an evaluation.
    if (context.cachedScale != s || context.cache.size() != context.formulas.size()) {
        context.cache.assign(context.formulas.size(), std::nullopt);
        context.active.assign(context.formulas.size(), false);
        context.cachedScale = s;
    }
    if (context.cache[index]) return *context.cache[index];
    // A formula that leads back to itself, or a chain too deep, reads 0.
    if (context.active[index] || context.depth >= VmlGuidesImpl::kMaxDepth) return 0;
    // Set before the arguments are read, so that a loop is noticed. With formula 0 "sum @1 1 0"
    // and formula 1 "sum @0 1 0", asking for 0 first gives formula 1 the value 1 and formula 0 the
    // value 2, and both are cached.
    context.active[index] = true;
    ++context.depth;

    const std::vector<std::u16string>& tokens = context.formulas[index];
    double a1 = 0;
    double a2 = 0;
    double a3 = 0;
    const int op = VmlGuidesImpl::Select(VmlGuidesImpl::kOperators, tokens[0]);
    if (tokens.size() >= 2) {
        bool scaled = op >= 0 && VmlGuidesImpl::kScaled[op];
        // The short spelling "prod" with a constant as first argument scales its constants,
        // although kScaled says no for the operator; the full word does not.
        if (EqualsAsciiNoCase(tokens[0], u"prod") && VmlGuidesImpl::IsDigit(tokens[1][0])) scaled = true;
        a1 = VmlTokenValue(tokens[1], context, scaled, s);
        if (tokens.size() >= 3) a2 = VmlTokenValue(tokens[2], context, scaled, s);
        if (tokens.size() >= 4) a3 = VmlTokenValue(tokens[3], context, scaled, s);
    }
    // Angles are degrees times 65536; the shift keeps whole degrees, so 5898240 gives 90.
    auto degrees = [](double v) { return static_cast<double>(static_cast<int32_t>(v) >> 16); };
    double r = 0;
    switch (op) {
    case 0:
        r = a1;
        break;
    case 1:
        r = a1 + a2 - a3;
        break;
    case 2: {
        const auto i3 = static_cast<int64_t>(a3 == 0 ? 1 : a3);
        // The arguments are 32-bit values, so the product fits 64 bits.
        const int64_t product = static_cast<int64_t>(a1) * static_cast<int64_t>(a2);
        r = static_cast<double>(product / i3);
        break;
    }
    case 3:
        // Truncated here, since the rounding at the end would turn the 3.5 of 3 and 4 into 4.
        r = std::trunc((a1 + a2) / 2);
        break;
    case 4:
        r = std::fabs(a1);
        break;
    case 5:
        r = std::min(a1, a2);
        break;
    case 6:
        r = std::max(a1, a2);
        break;
    case 7:
        r = a1 > 0 ? a2 : a3;
        break;
    case 8:
        r = std::sqrt(a1 * a1 + a2 * a2 + a3 * a3);
        break;
    case 9:
        // The first argument is the x side and the second the y side; 1 and 1 give 45 degrees,
        // returned as 2949120.
        r = std::atan2(a2, a1) * 180.0 / std::numbers::pi * 65536.0;
        break;
    case 10:
        r = a1 * std::sin(VmlGuidesImpl::Radians(degrees(a2)));
        break;
    case 11:
        r = a1 * std::cos(VmlGuidesImpl::Radians(degrees(a2)));
        break;
    case 12:
        // Equals a1 times a2 over the length of (a2, a3): 10, 3, 4 gives 6, and the sine case
        // below gives 8.
        r = a1 * std::cos(std::atan2(a3, a2));
        break;
    case 13:
        r = a1 * std::sin(std::atan2(a3, a2));
        break;
    case 14:
        r = a1 >= 0 ? std::sqrt(a1) : 0.0;
        break;
    case 15:
        r = a1 + (a2 - a3) * 65536.0;
        break;
    case 16: {
        const double q = a1 / (a2 == 0 ? 1.0 : a2);
        // The height of an ellipse at a1 with the half axes a2 and a3: 3, 5, 10 gives 8. Beyond
        // the half axis the result is 0.
        const double inside = 1.0 - q * q;
        r = inside > 0 ? a3 * std::sqrt(inside) : 0.0;
        break;
    }
    case 17:
        r = a1 * std::tan(VmlGuidesImpl::Radians(degrees(a2)));
        break;
    default:
        r = 0;
        break;
    }
    // Rounds halves upward: 2.5 gives 3 and -2.5 gives -2. ToInt then limits large results, such
    // as a steep tangent.
    const int32_t result = VmlGuidesImpl::ToInt(std::floor(r + 0.5));

    // Each case has to reach this point by break; returning from the switch would leave the
    // formula marked active and the depth raised.
    --context.depth;
    context.active[index] = false;
    context.cache[index] = result;
    return result;
}
