/*
 * Writes the formats of the HTML model as CSS declaration text in UTF-8. Callers pass a format
 * node, or the number of an entry in one of the context's tables, and an output string to which
 * declarations are appended. Each writer walks the node's items in the set's order and turns the
 * keys it knows into declarations; values that need several keys at once, such as line height,
 * pagination or padding, are read separately around that walk. Shading, border and tab items hold
 * entry numbers that are looked up in the context. TablePlacementCss also removes items from the
 * node it is given.
 */
#include "formats/html/css/htmlformatcss.h"

#include "formats/html/css/cssdeclarations.h"
#include "formats/html/css/cssvalues.h"
#include "platform/base/convert.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Anything but a non-null string item gives an empty text; the null test is needed because a view
// cannot be built from a null pointer.
std::string CssItemText(const ParameterItem& item)
{
    if (item.type != PARAM_STRING || !item.value.bstrVal) return {};
    return QelUtf16ToUtf8(std::u16string_view(item.value.bstrVal));
}

// Null becomes an empty string, so the result of a name lookup can be passed in directly.
std::string CssUtf8(const char16_t* text)
{
    return text ? QelUtf16ToUtf8(std::u16string_view(text)) : std::string();
}

// "name:%.1fpt;" or, when the value is 0, "name:0pt;".
std::string CssPoints1(const char* name, double value, const char* end = ";")
{
    // The zero test is made in float, but a small value that is not zero still takes the other
    // form: 0.04 prints "0.0pt", and 12 prints "12.0pt". The end argument lets list rules close a
    // declaration with ";" and a line break.
    if (static_cast<float>(value) == 0.0f) return HtmlCssFormat("%s:0pt%s", name, end);
    return HtmlCssFormat("%s:%.1fpt%s", name, value, end);
}

// A node without attributes, a missing key and a stored 0 all answer false.
bool CssHasNonZero(const CZorHtmlNode& node, DWORD key)
{
    ParameterItem item;
    return node.attributes && node.attributes->GetItem(key, &item) && item.GetInt() != 0;
}

// Tells a key that is present with value 0 from one that is absent, which HtmlGetInt with a
// default of 0 cannot do.
bool CssHas(const CZorHtmlNode& node, DWORD key)
{
    return node.attributes && node.attributes->HasItem(key);
}

// Walks the items of a node in its set's order.
template <typename Fn>
void CssForEachItem(const CZorHtmlNode& node, Fn&& fn)
{
    if (!node.attributes) return;
    ParamPosition pos = node.attributes->GetStartPosition();
    // GetNextItem both returns the key and moves pos on; 0 marks the end. The item is declared
    // inside the loop so that no value carries over from the item before.
    while (pos != 0) {
        ParameterItem item;
        const DWORD key = node.attributes->GetNextItem(pos, &item);
        fn(key, item);
    }
}

// The declarations of one shading entry: kind 1 is a plain background, kind 4 a pattern with an
// optional background. An unknown entry or another kind gives an empty string, which callers
// append without testing.
std::string CssShadingDeclarations(HtmlContext& context, LONG number)
{
    const CZorHtmlNode* shading = context.FindEntry(HtmlTable::Shading, number);
    if (!shading) return {};
    const LONG kind = HtmlGetInt(*shading, HtmlShadingKey::Kind, 0);
    // -1 means no background. It has to be tested before formatting, because HtmlCssColor would
    // print -1 as #ffffff.
    const LONG background = HtmlGetInt(*shading, HtmlShadingKey::Background, -1);
    if (kind == 1) return background == -1 ? std::string() : "background:" + HtmlCssColor(background) + ";";
    if (kind == 4) {
        const char16_t* name = PatternName(HtmlGetInt(*shading, HtmlShadingKey::Pattern, -1));
        // Without a pattern name the entry gives nothing, not even its background.
        if (!name) return {};
        const std::string pattern =
            CssUtf8(name) + " " + HtmlCssColor(HtmlGetInt(*shading, HtmlShadingKey::PatternColour, 0));
        if (background == -1) return "mso-pattern:" + pattern + ";";
        return "mso-shading:" + HtmlCssColor(background) + ";mso-pattern:" + pattern + ";";
    }
    return {};
}

// Ties the name of a side to its three keys, so that one routine can write whichever side it is
// handed.
struct CssBorderEdge
{
    const char* name;
    HtmlBorderKey kind;
    HtmlBorderKey width;
    HtmlBorderKey color;
};
constexpr CssBorderEdge kCssTop{"top", HtmlBorderKey::KindTop, HtmlBorderKey::WidthTop,
                                HtmlBorderKey::ColourTop};
constexpr CssBorderEdge kCssLeft{"left", HtmlBorderKey::KindLeft, HtmlBorderKey::WidthLeft,
                                 HtmlBorderKey::ColourLeft};
constexpr CssBorderEdge kCssBottom{"bottom", HtmlBorderKey::KindBottom, HtmlBorderKey::WidthBottom,
                                   HtmlBorderKey::ColourBottom};
constexpr CssBorderEdge kCssRight{"right", HtmlBorderKey::KindRight, HtmlBorderKey::WidthRight,
                                  HtmlBorderKey::ColourRight};

// "<kind name> #rrggbb <width>pt" of a side whose width is a width code.
std::string CssCodedBorderValue(const CZorHtmlNode& border, const CssBorderEdge& side)
{
    // Kind 0 is no line. That and a kind without a name give an empty value, which the callers
    // take as a sign to write no declaration.
    const LONG kind = HtmlGetInt(border, side.kind, 0);
    const char16_t* name = kind ? BorderStyleName(kind) : nullptr;
    if (!name) return {};
    // The stored width is a code here and goes through BorderWidthPoints; BorderCss, in contrast,
    // reads the same keys as hundredths of a point.
    return HtmlCssFormat("%s %s %.2fpt", CssUtf8(name).c_str(),
                         HtmlCssColor(HtmlGetInt(border, side.color, 0)).c_str(),
                         BorderWidthPoints(HtmlGetInt(border, side.width, 0)));
}

// One mso-border-...-alt declaration for each side that has a line. Sides without one are left
// out, unlike in BorderCss, which writes "none" for them.
std::string CssParagraphBorderDeclarations(HtmlContext& context, LONG number)
{
    const CZorHtmlNode* border = context.FindEntry(HtmlTable::Border, number);
    if (!border) return {};
    std::string out;
    for (const CssBorderEdge* side : {&kCssTop, &kCssLeft, &kCssRight, &kCssBottom}) {
        const std::string value = CssCodedBorderValue(*border, *side);
        if (!value.empty()) out += HtmlCssFormat("mso-border-%s-alt:%s;", side->name, value.c_str());
    }
    return out;
}

std::string CssTabStopDeclaration(HtmlContext& context, LONG number)
{
    const CZorHtmlNode* tabs = context.FindEntry(HtmlTable::Tab, number);
    if (!tabs) return {};
    std::vector<HtmlTabStop> stops;
    ReadTabStops(stops, *tabs);
    // Without this return an empty list would leave a declaration with no value.
    if (stops.empty()) return {};
    std::string out = "tab-stops:";
    for (const HtmlTabStop& stop : stops) {
        const std::string alignment = CssUtf8(TabAlignmentName(stop.alignment));
        const std::string leader = CssUtf8(TabLeaderName(stop.leader));
        // Positions are hundredths of a point, so 3600 is written as 36.0; position 0 is written
        // without decimals.
        if (stop.position == 0)
            out += alignment + " " + leader + " 0fpt ";
        else
            out += HtmlCssFormat("%s %s %.1fpt ", alignment.c_str(), leader.c_str(), stop.position / 100.0);
    }
    // Each stop was written with a blank behind it, so the last one is cut before the closing ";".
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
    return out + ";";
}

std::string CssLineHeightCss(const CZorHtmlNode& format, int32_t largest)
{
    // Both keys must be present: the value means a percentage, a length or an addition depending
    // on the rule, so neither is usable alone.
    if (!CssHas(format, HtmlKey(HtmlParaFormatKey::LineSpacingRule)) ||
        !CssHas(format, HtmlKey(HtmlParaFormatKey::LineSpacing)))
        return {};
    const LONG rule = HtmlGetInt(format, HtmlParaFormatKey::LineSpacingRule, 0);
    const LONG value = HtmlGetInt(format, HtmlParaFormatKey::LineSpacing, 0);
    if (rule == 0) return HtmlCssFormat("line-height:%u%%;", unsigned(value));
    // The length is stored at twice hundredths of a point: 2400 halves to 1200 and gives 12.00pt.
    if (rule == 1)
        return HtmlCssFormat("line-height:%.2fpt;mso-line-height-rule:exactly;", (value / 2) / 100.0);
    // The extra space is added to the largest font size and expressed as a percentage of it: size
    // 1000 with value 600 gives (1000 + 300) * 100 / 1000 = 130%. A largest size of 0 is excluded
    // because it is the divisor.
    if (rule == 2 && largest != 0)
        return HtmlCssFormat("line-height:%u%%;", unsigned((largest + value / 2) * 100 / largest));
    return {};
}

std::string CssPaddingValue(const CZorHtmlNode& format, HtmlParaFormatKey key)
{
    // Padding is divided by 100 without the halving that margins get: 150 gives 1.5pt.
    const DWORD v = static_cast<DWORD>(HtmlGetInt(format, key, 0));
    if (v == 0) return "0pt";
    return HtmlCssFormat("%.1fpt", v / 100.0);
}

} // namespace

std::string HtmlCssFormat(const char* format, ...)
{
    // Short results are formatted once on the stack. Only when the reported length does not fit is
    // a string of the right size allocated and the text formatted again.
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A negative length is a formatting error and gives an empty string.
    if (length < 0) return {};
    if (size_t(length) < sizeof buffer) return std::string(buffer, size_t(length));
    // vsnprintf reports the length without the terminator but writes one, hence the extra
    // character, which the resize at the end drops.
    std::string out(size_t(length) + 1, '\0');
    // The first call used up the argument list, so it has to be started anew for the second.
    va_start(args, format);
    std::vsnprintf(out.data(), out.size(), format, args);
    va_end(args);
    out.resize(size_t(length));
    return out;
}

std::string HtmlFileUrl(std::u16string_view path)
{
    return (!path.empty() && path[0] == u'/' ? "file://" : "file:///") + QelUtf16ToUtf8(path);
}

std::string HtmlCssColor(LONG color, bool hash)
{
    // COLORREF keeps red in the low byte while CSS writes it first, hence the swap: 255 prints as
    // #ff0000. The mask keeps the output at six digits, so -1 prints as ffffff.
    return HtmlCssFormat(hash ? "#%06x" : "%06x",
                         unsigned(SwapRedBlue(static_cast<COLORREF>(color)) & 0xFFFFFF));
}

// Translates a single paragraph item. Keys not listed give an empty string, among them those that
// ParagraphFormatCss combines itself, such as line spacing, widow control and padding.
std::string ParagraphFormatDeclaration(HtmlContext& context, DWORD key, const ParameterItem& item)
{
    const LONG v = item.GetInt();
    switch (key) {
    case HtmlKey(HtmlParaFormatKey::MarginLeft):
    case HtmlKey(HtmlParaFormatKey::MarginRight):
    case HtmlKey(HtmlParaFormatKey::FirstLineIndent):
    case HtmlKey(HtmlParaFormatKey::SpaceBefore):
    case HtmlKey(HtmlParaFormatKey::SpaceAfter): {
        // Indexed by the distance from MarginLeft, so the five keys must stay consecutive and in
        // this order; reordering them would attach values to the wrong property.
        static constexpr const char* kNames[] = {"margin-left", "margin-right", "text-indent", "margin-top",
                                                 "margin-bottom"};
        // These lengths are also stored doubled: 2000 halves to 1000 and gives 10.0pt, and a
        // first-line indent of -2000 gives -10.0pt.
        return CssPoints1(kNames[key - HtmlKey(HtmlParaFormatKey::MarginLeft)], (v >> 1) / 100.0);
    }
    case HtmlKey(HtmlParaFormatKey::Alignment):
        // Kinds 4 and 5 share one form, justified with the last line spread as well; a value
        // outside 0 to 5 writes nothing.
        switch (v) {
        case 0:
            return "text-align:justify;";
        case 1:
            return "text-align:left;";
        case 2:
            return "text-align:right;";
        case 3:
            return "text-align:center;";
        case 4:
        case 5:
            return "text-align:justify;text-justify:distribute-all-lines;";
        default:
            return {};
        }
    case HtmlKey(HtmlParaFormatKey::BreakKoreanWords):
        // Both states are written out here and for the grid, whereas the page-break items below
        // appear only when they are set.
        return v ? "word-break:break-hangul;" : "word-break:keep-all;";
    case HtmlKey(HtmlParaFormatKey::SnapToGrid):
        return v ? "layout-grid-mode:both;" : "layout-grid-mode:none;";
    case HtmlKey(HtmlParaFormatKey::KeepWithNext):
        return v ? "page-break-after:avoid;" : "";
    case HtmlKey(HtmlParaFormatKey::PageBreakBefore):
        return v ? "page-break-before:always;" : "";
    case HtmlKey(HtmlParaFormatKey::VerticalAlign): {
        static constexpr const char* kNames[] = {"baseline", "top", "middle", "bottom"};
        // The range test guards the array index; other values give no declaration.
        return v >= 0 && v <= 3 ? HtmlCssFormat("vertical-align:%s;", kNames[v]) : std::string();
    }
    case HtmlKey(HtmlParaFormatKey::Shading):
        // For shading, border and tab list the item's value is the number of a table entry, not
        // the setting itself.
        return CssShadingDeclarations(context, v);
    case HtmlKey(HtmlParaFormatKey::Border):
        return CssParagraphBorderDeclarations(context, v);
    case HtmlKey(HtmlParaFormatKey::TabList):
        return CssTabStopDeclaration(context, v);
    default:
        return {};
    }
}

// Appends the whole paragraph format: line height, the single items, then the declarations built
// from several keys. Pagination, autospace and padding are written for every format, so the answer
// is true even when no item matched.
bool ParagraphFormatCss(HtmlContext& context, const CZorHtmlNode& format, std::string& out,
                        int32_t largestFontSize)
{
    out += CssLineHeightCss(format, largestFontSize);
    CssForEachItem(format, [&](DWORD key, const ParameterItem& item) {
        out += ParagraphFormatDeclaration(context, key, item);
    });
    // Both flags belong to one property, and a second mso-pagination would override the first.
    // They are therefore read together after the walk instead of item by item.
    const bool widow = CssHasNonZero(format, HtmlKey(HtmlParaFormatKey::WidowControl)),
               together = CssHasNonZero(format, HtmlKey(HtmlParaFormatKey::KeepTogether));
    out += widow && together ? "mso-pagination:widow-orphan lines-together;"
           : widow           ? "mso-pagination:widow-orphan;"
           : together        ? "mso-pagination:lines-together;"
                             : "mso-pagination:none;";
    // The two autospace flags share one property as well and are joined in the same way.
    const bool other = CssHasNonZero(format, HtmlKey(HtmlParaFormatKey::AutospaceIdeographs)),
               numeric = CssHasNonZero(format, HtmlKey(HtmlParaFormatKey::AutospaceNumbers));
    out += other && numeric ? "text-autospace:ideograph-numeric ideograph-other;"
           : other          ? "text-autospace:ideograph-other;"
           : numeric        ? "text-autospace:ideograph-numeric;"
                            : "text-autospace:none;";
    // Top, right, bottom, left is the order of the CSS padding shorthand; a missing side counts as
    // 0pt.
    out += "mso-padding-alt:" + CssPaddingValue(format, HtmlParaFormatKey::PaddingTop) + " " +
           CssPaddingValue(format, HtmlParaFormatKey::PaddingRight) + " " +
           CssPaddingValue(format, HtmlParaFormatKey::PaddingBottom) + " " +
           CssPaddingValue(format, HtmlParaFormatKey::PaddingLeft) + ";";
    if (CssHas(format, HtmlKey(HtmlParaFormatKey::InList)) &&
        CssHas(format, HtmlKey(HtmlParaFormatKey::Level))) {
        // Levels are stored from 0 and written from 1, and the lfo number is the list number plus
        // one: list 2 at level 0 gives "mso-list:l2 level1 lfo3;".
        const LONG list = HtmlGetInt(format, HtmlParaFormatKey::List, 0);
        out += HtmlCssFormat("mso-list:l%d level%d lfo%d;", int(list),
                             int(HtmlGetInt(format, HtmlParaFormatKey::Level, 0) + 1), int(list + 1));
    }
    // The Level key also serves lists, so an outline level is written only when OutlineKind is 1.
    if (HtmlGetInt(format, HtmlParaFormatKey::OutlineKind, 0) == 1 &&
        CssHas(format, HtmlKey(HtmlParaFormatKey::Level)))
        out +=
            HtmlCssFormat("mso-outline-level:%d;", int(HtmlGetInt(format, HtmlParaFormatKey::Level, 0) + 1));
    return !out.empty();
}

// Appends the declarations of a character format. With faces false the font names are left out;
// latin chooses which stored face becomes the plain font-family and which goes into one of the
// mso- properties.
bool CharacterFormatCss(HtmlContext& context, const CZorHtmlNode& format, std::string& out, bool latin,
                        bool faces)
{
    CssForEachItem(format, [&](DWORD key, const ParameterItem& item) {
        const LONG v = item.GetInt();
        switch (key) {
        case HtmlKey(HtmlCharKey::Face):
        case HtmlKey(HtmlCharKey::Face2):
        case HtmlKey(HtmlCharKey::Face3):
        case HtmlKey(HtmlCharKey::Face6):
            // Several of these keys map to the same property. If more than one is present, each
            // writes a declaration, and by the CSS rules the last one counts.
            if (faces) out += (latin ? "font-family:" : "mso-fareast-font-family:") + CssItemText(item) + ";";
            return;
        case HtmlKey(HtmlCharKey::FarEastFace):
        case HtmlKey(HtmlCharKey::Face4):
            // The roles are reversed here: the far-east face is the plain font-family when latin
            // is false, and mso-ascii-font-family when it is true.
            if (faces) out += (latin ? "mso-ascii-font-family:" : "font-family:") + CssItemText(item) + ";";
            return;
        case HtmlKey(HtmlCharKey::Face5):
            if (faces) out += (latin ? "font-family:" : "mso-hansi-font-family:") + CssItemText(item) + ";";
            return;
        case HtmlKey(HtmlCharKey::Bold):
            // A flag that is present but 0 writes nothing, so it does not cancel bold inherited
            // from an outer element; the other on/off effects below work the same way.
            if (v) out += "font-weight:bold;";
            return;
        case HtmlKey(HtmlCharKey::Italic):
            if (v) out += "font-style:italic;";
            return;
        case HtmlKey(HtmlCharKey::Emboss):
            if (v) out += "text-effect:emboss;";
            return;
        case HtmlKey(HtmlCharKey::Engrave):
            if (v) out += "text-effect:engrave;";
            return;
        case HtmlKey(HtmlCharKey::Superscript):
            if (v) out += "vertical-align:super;";
            return;
        case HtmlKey(HtmlCharKey::Subscript):
            if (v) out += "vertical-align:sub;";
            return;
        case HtmlKey(HtmlCharKey::Outline):
            if (v) out += "text-effect:outline;";
            return;
        case HtmlKey(HtmlCharKey::Shadow):
            if (v) out += "text-shadow:auto;";
            return;
        case HtmlKey(HtmlCharKey::Colour):
            out += "color:" + HtmlCssColor(v) + ";";
            return;
        case HtmlKey(HtmlCharKey::Highlight):
            out += "background:" + HtmlCssColor(v) + ";";
            return;
        case HtmlKey(HtmlCharKey::Emphasis):
            // Kind 2 has a name of its own, the remaining kinds from 1 to 12 all become dots, and
            // any other value writes nothing.
            if (v == 2)
                out += "font-emphasize:accent;";
            else if (v >= 1 && v <= 12)
                out += "font-emphasize:dot;";
            return;
        case HtmlKey(HtmlCharKey::KerningFrom):
            // The value is used as whole points, without the division by 100 that font sizes get,
            // and is taken as unsigned.
            out += CssPoints1("mso-font-kerning", double(static_cast<DWORD>(v)));
            return;
        case HtmlKey(HtmlCharKey::Size):
            // Hundredths of a point: 1050 gives 10.5pt.
            out += CssPoints1("font-size", v / 100.0);
            return;
        case HtmlKey(HtmlCharKey::Shading):
            out += CssShadingDeclarations(context, v);
            return;
        case HtmlKey(HtmlCharKey::Border):
            if (const CZorHtmlNode* border = context.FindEntry(HtmlTable::Border, v)) {
                // Text has a single border in CSS, so the top side stands for all four.
                const std::string value = CssCodedBorderValue(*border, kCssTop);
                if (!value.empty()) out += "mso-border-alt:" + value + ";";
            }
            return;
        default:
            break;
        }
        // Width, letter spacing and baseline shift are runs of keys, tested with both ends
        // included. Each key present in a run writes its own declaration. The baseline shift
        // changes sign because mso-text-raise counts upwards: 300 gives -3.0pt.
        if (key >= HtmlKey(HtmlCharKey::Width) && key <= HtmlKey(HtmlKeyAt(HtmlCharKey::Width, 6)))
            out += HtmlCssFormat("mso-font-width:%d%%;", int(v));
        else if (key >= HtmlKey(HtmlCharKey::LetterSpacing) &&
                 key <= HtmlKey(HtmlKeyAt(HtmlCharKey::LetterSpacing, 6)))
            out += CssPoints1("letter-spacing", v / 10.0);
        else if (key >= HtmlKey(HtmlCharKey::BaselineShift) &&
                 key <= HtmlKey(HtmlKeyAt(HtmlCharKey::BaselineShift, 6)))
            out += CssPoints1("mso-text-raise", -v / 100.0);
    });
    return !out.empty();
}

// The same by entry number, where -1 means no format. When no entry is found, out is cleared, so
// text gathered in it before the call is lost; ListCharacterFormatCss leaves it alone in that
// case.
bool CharacterFormatCss(HtmlContext& context, int number, std::string& out, bool latin, bool faces)
{
    const CZorHtmlNode* format =
        number == -1 ? nullptr : context.FindEntry(HtmlTable::CharacterFormat, number);
    if (!format) {
        out.clear();
        return false;
    }
    return CharacterFormatCss(context, *format, out, latin, faces);
}

const char* UnderlineKindName(LONG kind)
{
    // The index is the underline kind, so the order and the repeated names matter: 8 to 11 all
    // read "double" and 14 to 17 all "double-accounting".
    static constexpr const char* kNames[] = {"none",
                                             "single",
                                             "dash",
                                             "dotted",
                                             "dash-dot-heavy",
                                             "dash-dot-dot-heavy",
                                             "dash-long",
                                             "dotted-heavy",
                                             "double",
                                             "double",
                                             "double",
                                             "double",
                                             "wave",
                                             "wavy-double",
                                             "double-accounting",
                                             "double-accounting",
                                             "double-accounting",
                                             "double-accounting"};
    // An unknown kind gives an empty name rather than null, so the result can be appended
    // directly.
    return kind >= 0 && kind < LONG(std::size(kNames)) ? kNames[kind] : "";
}

// Appends the declarations of a list definition, each closed with a line break. The keys of a
// level property form a run up to HtmlKeyAt(..., 6), so a property can be written several times
// from one node, once for each key present.
bool ListDefinitionCss(HtmlContext& context, const CZorHtmlNode& list, std::string& out)
{
    (void)context;
    CssForEachItem(list, [&](DWORD key, const ParameterItem& item) {
        const LONG v = item.GetInt();
        if (key >= HtmlKey(HtmlListKey::LevelText) && key <= HtmlKey(HtmlKeyAt(HtmlListKey::LevelText, 6))) {
            std::string declaration;
            // The level text marks a number with "^" where CSS uses "%", and parentheses and full
            // stops get a backslash: "^1." becomes "%1\.". The loop also passes over the property
            // name and the closing ";", which contain none of these characters. Bytes of non-ASCII
            // UTF-8 characters cannot match them either.
            for (char c : "mso-level-text:" + CssItemText(item) + ";\n") {
                if (c == '^') {
                    declaration += '%';
                    continue;
                }
                if (c == '(' || c == ')' || c == '.') declaration += '\\';
                declaration += c;
            }
            out += declaration;
        } else if (key >= HtmlKey(HtmlListKey::NumberFormat) &&
                   key <= HtmlKey(HtmlKeyAt(HtmlListKey::NumberFormat, 6))) {
            const char16_t* name = ListNumberFormatName(v);
            // Both a null and an empty name mean that there is nothing to write for this number
            // format.
            if (name && *name) out += "mso-level-number-format:" + CssUtf8(name) + "; \n";
        } else if (key == HtmlKey(HtmlListKey::Type)) {
            out += v ? "mso-list-type:hybrid;\n" : "mso-list-type:numberic;\n";
        } else if (key >= HtmlKey(HtmlListKey::Start) && key <= HtmlKey(HtmlKeyAt(HtmlListKey::Start, 6))) {
            out += HtmlCssFormat("mso-level-start-at:%d;\n", int(v));
        } else if (key >= HtmlKey(HtmlListKey::TabPosition) &&
                   key <= HtmlKey(HtmlKeyAt(HtmlListKey::TabPosition, 6))) {
            // Dividing by 200 undoes the doubled hundredths of a point in one step, as for the
            // indents below: 4000 gives 20.0pt.
            out += CssPoints1("mso-level-tab-stop", v / 200.0, ";\n");
        } else if (key >= HtmlKey(HtmlListKey::NumberAlign) &&
                   key <= HtmlKey(HtmlKeyAt(HtmlListKey::NumberAlign, 6))) {
            static constexpr const char* kNames[] = {"left", "center", "right"};
            // Values outside 0 to 2 have no name in the array and are skipped.
            if (v >= 0 && v <= 2) out += HtmlCssFormat("mso-level-number-position:%s;\n", kNames[v]);
        } else if (key >= HtmlKey(HtmlListKey::LeftIndent) &&
                   key <= HtmlKey(HtmlKeyAt(HtmlListKey::LeftIndent, 6))) {
            out += CssPoints1("margin-left", v / 200.0, ";\n");
        } else if (key >= HtmlKey(HtmlListKey::FirstLineIndent) &&
                   key <= HtmlKey(HtmlKeyAt(HtmlListKey::FirstLineIndent, 6))) {
            out += CssPoints1("text-indent", v / 200.0, ";\n");
        } else if (key >= HtmlKey(HtmlListKey::NumberFormatEntry) &&
                   key <= HtmlKey(HtmlKeyAt(HtmlListKey::NumberFormatEntry, 6))) {
            std::string characters;
            // The item is the number of a character format entry. Its declarations are collected
            // separately and added only if the entry exists and produced some.
            if (ListCharacterFormatCss(context, v, characters)) out += characters;
        } else if (key >= HtmlKey(HtmlListKey::PictureBullet) &&
                   key <= HtmlKey(HtmlKeyAt(HtmlListKey::PictureBullet, 6))) {
            out += "list-style-image:url(\"file:///" + CssItemText(item) + "\");\n";
        } else if (key >= HtmlKey(HtmlListKey::Suffix) && key <= HtmlKey(HtmlKeyAt(HtmlListKey::Suffix, 6))) {
            // Only 1 and 2 have a declaration; any other suffix value leaves the property out.
            if (v == 2)
                out += "mso-level-suffix:none;\n";
            else if (v == 1)
                out += "mso-level-suffix:space;\n";
        }
    });
    return !out.empty();
}

// The character format of a list number, by entry number. It differs from CharacterFormatCss in
// reading only the first face and width keys, using mso-ansi- names for weight, style and size,
// and closing each declaration with a line break. When no entry is found, out stays as it was.
bool ListCharacterFormatCss(HtmlContext& context, int number, std::string& out)
{
    const CZorHtmlNode* format =
        number == -1 ? nullptr : context.FindEntry(HtmlTable::CharacterFormat, number);
    if (!format) return false;
    CssForEachItem(*format, [&](DWORD key, const ParameterItem& item) {
        const LONG v = item.GetInt();
        switch (key) {
        case HtmlKey(HtmlCharKey::Face):
            // The same assignment as CharacterFormatCss makes with latin false.
            out += "mso-fareast-font-family:" + CssItemText(item) + ";\n";
            return;
        case HtmlKey(HtmlCharKey::FarEastFace):
            out += "font-family:" + CssItemText(item) + ";\n";
            return;
        case HtmlKey(HtmlCharKey::Width):
            out += HtmlCssFormat("mso-font-width:%d%%;\n", int(v));
            return;
        case HtmlKey(HtmlCharKey::Bold):
            if (v) out += "mso-ansi-font-weight:bold;\n";
            return;
        case HtmlKey(HtmlCharKey::Italic):
            if (v) out += "mso-ansi-font-style:italic;\n";
            return;
        case HtmlKey(HtmlCharKey::Emboss):
            if (v) out += "text-effect:emboss;\n";
            return;
        case HtmlKey(HtmlCharKey::Engrave):
            if (v) out += "text-effect:engrave;\n";
            return;
        case HtmlKey(HtmlCharKey::Superscript):
            if (v) out += "vertical-align:super;\n";
            return;
        case HtmlKey(HtmlCharKey::Subscript):
            if (v) out += "vertical-align:sub;\n";
            return;
        case HtmlKey(HtmlCharKey::Outline):
            if (v) out += "text-effect:outline;\n";
            return;
        case HtmlKey(HtmlCharKey::Shadow):
            if (v) out += "text-shadow:auto;\n";
            return;
        case HtmlKey(HtmlCharKey::Colour):
            out += "color:" + HtmlCssColor(v) + ";\n";
            return;
        case HtmlKey(HtmlCharKey::UnderlineKind):
            // Two declarations: the plain one for any line at all, and text-underline with the
            // exact kind. Kind 0 writes only the second, as "none".
            if (v) out += "text-decoration:underline;\n";
            out += std::string("text-underline:") + UnderlineKindName(v) + ";\n";
            return;
        case HtmlKey(HtmlCharKey::UnderlineColour):
            out += "text-underline:" + HtmlCssColor(v) + ";\n";
            return;
        case HtmlKey(HtmlCharKey::Strike):
            if (v) out += "text-decoration:line-through;\n";
            return;
        case HtmlKey(HtmlCharKey::KerningFrom):
            // Zero kerning is left out here, while CharacterFormatCss writes it as 0pt.
            if (v) out += HtmlCssFormat("mso-font-kerning:%.1fpt;\n", double(static_cast<DWORD>(v)));
            return;
        case HtmlKey(HtmlCharKey::Size):
            out += CssPoints1("mso-ansi-font-size", v / 100.0, ";\n");
            return;
        default:
            break;
        }
        // Zero spacing and zero shift are left out, so these declarations appear only where they
        // change something. The shift is negated as in CharacterFormatCss.
        if (key >= HtmlKey(HtmlCharKey::LetterSpacing) &&
            key <= HtmlKey(HtmlKeyAt(HtmlCharKey::LetterSpacing, 6)) && static_cast<float>(v / 100.0) != 0.0f)
            out += HtmlCssFormat("letter-spacing:%.1fpt;\n", v / 100.0);
        else if (key >= HtmlKey(HtmlCharKey::BaselineShift) &&
                 key <= HtmlKey(HtmlKeyAt(HtmlCharKey::BaselineShift, 6)) &&
                 static_cast<float>(-v / 100.0) != 0.0f)
            out += HtmlCssFormat("mso-text-raise:%.1fpt;\n", -v / 100.0);
    });
    return !out.empty();
}

const char* TableBorderStyleWord(LONG kind)
{
    // Each word ends in a blank so that a colour can follow directly. Kind 0 gives an empty word,
    // and kinds without a case of their own, 1 among them, become "solid".
    switch (kind) {
    case 0:
        return "";
    case 2:
    case 6:
        return "dashed ";
    case 3:
    case 7:
        return "dotted ";
    case 4:
        return "dot-dash ";
    case 5:
        return "dot-dot-dash ";
    case 8:
        return "double ";
    case 9:
        return "thin-thick-small-gap ";
    case 10:
        return "thick-thin-small-gap ";
    case 11:
        return "thin-thick-thin-small-gap ";
    case 12:
        return "wave ";
    case 13:
        return "double-wave ";
    default:
        return "solid ";
    }
}

// Appends the four sides of a border and, for a table cell, a diagonal. Every side is written, so
// the answer is true even for a border without lines.
bool BorderCss(std::string& out, const CZorHtmlNode& border, int elementKind)
{
    const size_t start = out.size();
    for (const CssBorderEdge* side : {&kCssTop, &kCssLeft, &kCssBottom, &kCssRight}) {
        out += HtmlCssFormat("border-%s:", side->name);
        const LONG kind = HtmlGetInt(border, side->kind, 0);
        // An explicit "none" keeps a side from picking up a line set elsewhere for the element.
        if (kind == 0) {
            out += "none;";
            continue;
        }
        // Widths are hundredths of a point: kind 1 with colour 0 and width 50 gives "solid #000000
        // 0.50pt;". A missing colour defaults to -1, which prints as #ffffff.
        out += TableBorderStyleWord(kind) + HtmlCssColor(HtmlGetInt(border, side->color, -1)) + " " +
               HtmlCssFormat("%.2fpt;", HtmlGetInt(border, side->width, 0) / 100.0);
    }
    if (elementKind == kHtmlTableCell) {
        const LONG kind = HtmlGetInt(border, HtmlBorderKey::DiagonalKind, 0);
        if (kind != 0) {
            // The line kind's word already ends in a blank; the declaration
            // is closed so that what follows stays a declaration of its own.
            const std::string value =
                HtmlCssFormat("%.2fpt ", HtmlGetInt(border, HtmlBorderKey::DiagonalWidth, -1) / 100.0) +
                TableBorderStyleWord(kind) +
                HtmlCssColor(HtmlGetInt(border, HtmlBorderKey::DiagonalColour, -1));
            // One set of kind, width and colour serves both directions, and only one declaration
            // is written: the up flag is tested first, and the down flag counts only without it.
            if (HtmlGetInt(border, HtmlBorderKey::DiagonalUp, 0))
                out += "mso-diagonal-up:" + value + ";";
            else if (HtmlGetInt(border, HtmlBorderKey::DiagonalDown, 0))
                out += "mso-diagonal-down:" + value + ";";
        }
    }
    return out.size() > start;
}

// Appends the background of a plain shading (kind 1) or the pattern name of a patterned one (kind
// 4). Patterns are written only for tables and cells, and without the colours that
// CssShadingDeclarations adds. False means that this call added nothing, whatever out held before.
bool ShadingCss(const CZorHtmlNode& shading, std::string& out, int elementKind)
{
    const size_t start = out.size();
    // Read before the walk, because the kind decides which items count and may come after them in
    // the set.
    const LONG kind = HtmlGetInt(shading, HtmlShadingKey::Kind, 0);
    CssForEachItem(shading, [&](DWORD key, const ParameterItem& item) {
        if (key == HtmlKey(HtmlShadingKey::Background) && kind == 1) {
            out += "background:" + HtmlCssColor(item.GetInt()) + ";";
        } else if (key == HtmlKey(HtmlShadingKey::Pattern) && kind == 4 &&
                   (elementKind == kHtmlTable || elementKind == kHtmlTableCell)) {
            if (const char16_t* name = PatternName(item.GetInt()))
                out += "mso-pattern:" + CssUtf8(name) + ";";
        }
    });
    return out.size() > start;
}

// Appends the position of a floating table. The node is const, but its attribute set is reached
// through a pointer and items are removed from it, so the node is changed after the call, even
// when the answer is false.
bool TablePlacementCss(const CZorHtmlNode& placement, std::string& out)
{
    if (!placement.attributes) return false;
    const size_t start = out.size();
    IQelParameterSet* set = placement.attributes.Get();
    // Offset and alignment are written to the same property (mso-table-left, or mso-table-top
    // below), so a non-zero offset drops the alignment; otherwise the item order would decide
    // between them.
    if (CssHasNonZero(placement, HtmlKey(HtmlBoxKey::HorizontalOffset)))
        set->RemoveItem(HtmlKey(HtmlBoxKey::HorizontalAlign));
    if (CssHasNonZero(placement, HtmlKey(HtmlBoxKey::VerticalOffset)))
        set->RemoveItem(HtmlKey(HtmlBoxKey::VerticalAlign));
    if (CssHas(placement, HtmlKey(HtmlBoxKey::Placement)) &&
        HtmlGetInt(placement, HtmlBoxKey::Placement, 0) == 1) {
        // The offset has to be read here, before the loop below removes it.
        const LONG left = HtmlGetInt(placement, HtmlBoxKey::HorizontalOffset, 0);
        // Closed by ";" so that the declarations after it stay readable.
        if (left != 0 && HtmlGetInt(placement, HtmlBoxKey::HorizontalAlign, 0) == 0)
            out += HtmlCssFormat("margin-left:%.2fpt;", left / 100.0);
        // With Placement 1 the table is placed by its margin alone. Removing all six position
        // items keeps the walk below from writing any anchor, alignment or offset.
        for (DWORD key : {HtmlKey(HtmlBoxKey::HorizontalAlign), HtmlKey(HtmlBoxKey::HorizontalAnchor),
                          HtmlKey(HtmlBoxKey::HorizontalOffset), HtmlKey(HtmlBoxKey::VerticalAlign),
                          HtmlKey(HtmlBoxKey::VerticalAnchor), HtmlKey(HtmlBoxKey::VerticalOffset)})
            set->RemoveItem(key);
    }
    CssForEachItem(placement, [&](DWORD key, const ParameterItem& item) {
        // Relies on the integer types lying between PARAM_INT8 and PARAM_ULONG. Where this flag is
        // tested, an item of another type gets the default, such as "page" for the vertical
        // anchor.
        const bool integer = item.type >= PARAM_INT8 && item.type <= PARAM_ULONG;
        const LONG v = item.GetInt();
        switch (key) {
        case HtmlKey(HtmlBoxKey::VerticalAnchor):
            out += std::string("mso-table-anchor-vertical:") +
                   (!integer || v == 0 ? "page"
                    : v == 1           ? "margin"
                                       : "paragraph") +
                   ";";
            break;
        case HtmlKey(HtmlBoxKey::VerticalAlign):
            out += std::string("mso-table-top:") +
                   (integer && v == 1   ? "middle"
                    : integer && v == 2 ? "bottom"
                                        : "top") +
                   ";";
            break;
        case HtmlKey(HtmlBoxKey::VerticalOffset):
            // A zero offset is skipped because it would override the alignment word written to the
            // same property.
            if (integer && v != 0) out += HtmlCssFormat("mso-table-top:%.2fpt;", v / 100.0);
            break;
        case HtmlKey(HtmlBoxKey::HorizontalAnchor):
            out += std::string("mso-table-anchor-horizontal:") +
                   (v == 0   ? "page"
                    : v == 1 ? "margin"
                             : "column") +
                   ";";
            break;
        case HtmlKey(HtmlBoxKey::HorizontalAlign): {
            static constexpr const char* kNames[] = {"left", "center", "right", "inside", "outside"};
            // A value outside 0 to 4 falls back to "left" instead of indexing past the array.
            out += std::string("mso-table-left:") + (v >= 0 && v <= 4 ? kNames[v] : "left") + ";";
            break;
        }
        case HtmlKey(HtmlBoxKey::HorizontalOffset):
            if (integer && v != 0) out += HtmlCssFormat("mso-table-left:%.2fpt;", v / 100.0);
            break;
        case HtmlKey(HtmlBoxKey::MayOverlap):
            // Overlap is mentioned only when it is forbidden; an integer other than 0 writes
            // nothing.
            if (!integer || v == 0) out += "mso-table-overlap:never;";
            break;
        default:
            break;
        }
    });
    return out.size() > start;
}
