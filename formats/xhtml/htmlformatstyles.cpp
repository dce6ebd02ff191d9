/*
 * Turns style and attribute text into values the formatter can apply. ParseStyleSheet fills the
 * style sheet held in the build context, and ApplyStyleAttributes later looks rules up there, so a
 * rule must be parsed before a tag can use its class. Attribute text goes through SplitAttributes
 * and CutAttribute, while declaration text goes through SplitDeclarations to
 * ApplyStyleDeclarations, which reads sizes and colours with ParseLength and ParseColor. Nothing
 * here reports an error: text that cannot be read ends a loop early, matches no name or falls back
 * to a fixed value.
 */
#include "formats/xhtml/htmlformatstyles.h"

#include "formats/html/css/cssvalues.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "formats/xhtml/htmlformatcontext.h"
#include "formats/xhtml/htmlformattokenizer.h"
#include "platform/base/convert.h"
#include "platform/base/csscolours.h"
#include "shape/core/units.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

bool IsWhite(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The value blanks of the attribute splitter.
bool IsValueBlank(char16_t c)
{
    // Unlike in IsWhite, a carriage return does not count, so it does not end an unquoted value.
    return c == u'\t' || c == u'\n' || c == u' ';
}

std::string TrimSpacesTabs(std::string_view text)
{
    size_t first = 0, last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    return std::string(text.substr(first, last - first));
}

// The grey spellings the formatter's colour table does not have: it knows
// "LightGrey" and every other grey with "Gray" only.
bool IsOtherGreySpelling(std::u16string_view name)
{
    // Compared exactly, so the name must already be in lower case, as FindNamedColor makes it.
    static constexpr std::u16string_view kOthers[] = {u"darkgrey",  u"darkslategrey",  u"dimgrey",  u"grey",
                                                      u"lightgray", u"lightslategrey", u"slategrey"};
    for (std::u16string_view other : kOthers)
        if (name == other) return true;
    return false;
}

} // namespace

std::string TrimWhite(std::string_view text)
{
    size_t first = 0, last = text.size();
    // Testing single bytes of UTF-8 is enough: the bytes of a longer character are all above 0x7F
    // and match none of the four blanks.
    while (first < last && IsWhite(char16_t(text[first])))
        ++first;
    while (last > first && IsWhite(char16_t(text[last - 1])))
        --last;
    return std::string(text.substr(first, last - first));
}

void ParseStyleSheet(HtmlBuildContext& context, std::string_view text)
{
    size_t position = 0;
    while (position < text.size()) {
        const size_t open = text.find('{', position);
        // Text behind the last rule that has no opening brace is dropped.
        if (open == std::string_view::npos) return;
        size_t close = text.find('}', open + 1);
        // A rule without its closing brace runs to the end of the text.
        const bool last = close == std::string_view::npos;
        if (last) close = text.size();
        auto rule = std::make_unique<CTextStyleObj>();
        // When "{" is the last character, open + 1 equals the text size, which substr still
        // accepts, and the rule is kept with no properties.
        ApplyStyleDeclarations(*rule, TrimWhite(text.substr(open + 1, close - open - 1)));
        rule->selector = TrimWhite(text.substr(position, open - position));
        // Order matters: FindStyleRule takes the first match, so a later rule with the same
        // selector is not found.
        context.styleSheet.push_back(std::move(rule));
        if (last) return;
        position = close + 1;
    }
}

const CTextStyleObj* FindStyleRule(const HtmlBuildContext& context, std::string_view name)
{
    for (const std::unique_ptr<CTextStyleObj>& rule : context.styleSheet)
        if (HtmlEqualsNoCase(rule->selector, name)) return rule.get();
    return nullptr;
}

void CutAttribute(const std::string& item, char separator, std::string& name, std::string& value)
{
    // Only the first separator cuts, so "a=b=c" gives the name "a" and the value "b=c".
    const size_t at = item.find(separator);
    if (at == std::string::npos) {
        name = item;
        value.clear();
        return;
    }
    name = item.substr(0, at);
    value = item.substr(at + 1);
}

void ApplyStyleAttributes(HtmlBuildContext& context, std::string_view attributes)
{
    std::vector<std::string> items;
    SplitAttributes(items, attributes, '=');
    std::string name, value;
    for (const std::string& item : items) {
        CutAttribute(item, '=', name, value);
        if (HtmlEqualsNoCase(name, "STYLE")) {
            ApplyStyleDeclarations(context.style, value);
        } else if (HtmlEqualsNoCase(name, "class")) {
            // The whole value is one name behind a dot: class "x" finds the selector ".x", but "x
            // y" looks for ".x y" and not for two classes.
            if (const CTextStyleObj* rule = FindStyleRule(context, "." + TrimWhite(value)))
                MergeStyle(context.style, *rule);
        }
    }
}

std::vector<std::pair<std::string, std::string>> SplitDeclarations(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> out;
    const std::u16string wide = QelUtf8ToUtf16(text);
    size_t from = 0;
    while (from < wide.size()) {
        size_t end = wide.find(u';', from);
        if (end == std::u16string::npos) end = wide.size();
        const std::u16string part = wide.substr(from, end - from);
        // Steps past the ";", or past the end after the last part, which ends the loop. "a:b;"
        // gives one pair; "a:b;;c:d" gives an empty pair in the middle, whose name matches no
        // property.
        from = end + 1;
        const size_t colon = part.find(u':');
        std::u16string name = colon == std::u16string::npos ? part : part.substr(0, colon);
        std::u16string value = colon == std::u16string::npos ? std::u16string() : part.substr(colon + 1);
        Unquote(name);
        // Whatever follows the closing quote is lost, so a value of "Arial", serif with the first
        // face quoted becomes Arial; an unquoted list stays whole.
        Unquote(value);
        out.emplace_back(TrimWhite(QelUtf16ToUtf8(name)), TrimWhite(QelUtf16ToUtf8(value)));
    }
    return out;
}

void ApplyStyleDeclarations(CTextStyleObj& style, std::string_view text)
{
    // Applied in the order written, so a later declaration of the same property wins. A known
    // property sets its flag even when its value is not understood; unknown names leave the style
    // alone.
    for (const auto& [name, value] : SplitDeclarations(text)) {
        if (HtmlEqualsNoCase(name, "font-family")) {
            style.family = value;
            style.flags |= HtmlStyleFlag::Family;
        } else if (HtmlEqualsNoCase(name, "mso-ascii-font-family")) {
            style.asciiFont = value;
            style.flags |= HtmlStyleFlag::AsciiFont;
        } else if (HtmlEqualsNoCase(name, "mso-fareast-font-family")) {
            style.eastAsianFont = value;
            style.flags |= HtmlStyleFlag::EastAsianFont;
        } else if (HtmlEqualsNoCase(name, "mso-hansi-font-family")) {
            style.highAnsiFont = value;
            style.flags |= HtmlStyleFlag::HighAnsiFont;
        } else if (HtmlEqualsNoCase(name, "font-size")) {
            // Kept within what an int holds; the text code clamps it further.
            const float size = std::trunc(ParseLength(value, float(style.size)));
            // A percentage counts against the size the style has so far: "150%" of 200 gives 300.
            // "12px" gives 93.75, cut to 93. The range is tested before the cast because
            // converting a float that an int cannot hold is undefined.
            style.size = std::isfinite(size) && std::fabs(size) < 1e9f ? int32_t(size) : 0;
            style.flags |= HtmlStyleFlag::Size;
        } else if (HtmlEqualsNoCase(name, "font-weight")) {
            // "bold", "bolder" or a weight of 600 and more.
            const int weight = std::atoi(value.c_str());
            // Any other word, such as "normal", makes atoi return 0 and so switches bold off
            // again.
            style.bold =
                HtmlEqualsNoCase(value, "bold") || HtmlEqualsNoCase(value, "bolder") || weight >= 600;
            style.flags |= HtmlStyleFlag::Bold;
        } else if (HtmlEqualsNoCase(name, "font-style")) {
            style.italic = HtmlEqualsNoCase(value, "italic") || HtmlEqualsNoCase(value, "oblique");
            style.flags |= HtmlStyleFlag::Italic;
        } else if (HtmlEqualsNoCase(name, "text-decoration")) {
            style.underline = HtmlEqualsNoCase(value, "underline") ? 1 : 0;
            style.flags |= HtmlStyleFlag::Underline;
        } else if (HtmlEqualsNoCase(name, "color")) {
            style.color = ParseColor(value);
            style.flags |= HtmlStyleFlag::Color;
        }
    }
}

int SplitAttributes(std::vector<std::string>& list, std::string_view text, char separator)
{
    std::u16string rest = QelUtf8ToUtf16(text);
    const char16_t sep = char16_t(separator);
    while (!rest.empty()) {
        const size_t at = rest.find(sep);
        // What is left without a separator has no value and is dropped; a separator with no name
        // before it ends the split. Otherwise each pass removes at least a name and its separator,
        // so the loop ends.
        if (at == std::u16string::npos || at == 0) break;
        size_t value = at + 1;
        while (value < rest.size() && IsValueBlank(rest[value]))
            ++value;
        std::u16string item;
        if (value < rest.size() && (rest[value] == u'"' || rest[value] == u'\'')) {
            const size_t close = rest.find(rest[value], value + 1);
            const size_t end = close == std::u16string::npos ? rest.size() : close;
            // Keeps the name and separator and drops the blanks and quotes round the value:
            // STYLE="color:red" becomes STYLE=color:red. Without a closing quote the value takes
            // all the remaining text.
            item = rest.substr(0, at + 1) + rest.substr(value + 1, end - value - 1);
            rest = close == std::u16string::npos ? std::u16string() : rest.substr(close + 1);
        } else {
            size_t end = value;
            while (end < rest.size() && !IsValueBlank(rest[end]))
                ++end;
            item = rest.substr(0, end);
            rest = end < rest.size() ? rest.substr(end + 1) : std::u16string();
        }
        // The rest may begin with blanks left after the previous item; trimming keeps them out of
        // the next name.
        list.push_back(TrimSpacesTabs(QelUtf16ToUtf8(item)));
    }
    // The list is not cleared first, so items the caller already had in it are counted too.
    return int(list.size());
}

bool Unquote(std::u16string& text)
{
    size_t first = 0;
    while (first < text.size() && IsValueBlank(text[first]))
        ++first;
    // On false the text is untouched, its leading blanks included.
    if (first >= text.size() || (text[first] != u'"' && text[first] != u'\'')) return false;
    const size_t close = text.find(text[first], first + 1);
    text = close == std::u16string::npos ? std::u16string() : text.substr(first + 1, close - first - 1);
    return true;
}

float ParseLength(std::string_view text, float base)
{
    size_t run = 0;
    while (run < text.size() && ((text[run] >= '0' && text[run] <= '9') || text[run] == '.'))
        ++run;
    std::string number;
    std::string unit;
    // A text that is all number, or does not start with a digit or point, is handed over whole and
    // taken as points: "12" gives 120, "-3" gives -30 and "medium" gives 0.
    if (run == 0 || run == text.size()) {
        number = std::string(text);
        unit = "pt";
    } else {
        number = std::string(text.substr(0, run));
        unit = TrimSpacesTabs(text.substr(run));
    }
    double value = 0;
    if (number.find('.') != std::string::npos)
        value = std::strtod(number.c_str(), nullptr);
    else
        value = double(std::strtol(number.c_str(), nullptr, 10));
    // strtod can return infinity for a number too large for a double; that counts as unreadable.
    if (!std::isfinite(value)) return 0.0f;
    if (HtmlEqualsNoCase(unit, "pt")) return float(value * 10.0);
    if (unit == "%") return float(value * double(base) / 100.0);
    // For example, "16px" gives 16 * 750 / 96 = 125, that is 12.5 points.
    return float(value * 750.0 / 96.0);
}

float ParseLengthToUnits(std::string_view text)
{
    // ParseLength gives tenths of a point, hence the division by 10. With a base of 100 tenths,
    // "50%" means 5 points.
    return Qel::Shape::PointsToUnits(ParseLength(text, 100.0f) / 10.0f);
}

uint32_t FindNamedColor(std::string_view name)
{
    std::u16string lower = QelUtf8ToUtf16(name);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (IsOtherGreySpelling(lower)) return 0;
    const QelCssColourKeyword* named = QelFindCssColourKeyword(lower);
    // Keywords marked level4 count as unknown. The result 0 is also black, so a caller cannot tell
    // an unknown name from "black".
    return named && !named->level4 ? uint32_t(SwapRedBlue(named->rgb)) : 0;
}

uint32_t ParseColor(std::string_view text)
{
    if (!text.empty() && text.front() == '#') {
        // Three pairs of hexadecimal digits behind the "#"; each pair is read
        // up to its first other character. Each byte stands for one
        // character, and a NUL for a character that is no digit, so that it
        // ends only its own pair.
        if (text.size() < 7) return 0xCCCCCC;
        // Zeroed, so the seventh element ends the string behind the six digits; characters after
        // the sixth digit are ignored.
        char16_t digits[7] = {};
        for (size_t i = 0; i < 6; ++i)
            digits[i] = text[i + 1] ? char16_t(static_cast<unsigned char>(text[i + 1])) : u'-';
        return uint32_t(ParseHexColor(digits));
    }
    // Without the "#", hexadecimal digits are looked up as a name too.
    return FindNamedColor(text);
}
