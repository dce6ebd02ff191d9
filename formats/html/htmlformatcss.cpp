/*
 * Turns the numbered items of paragraph, character, list, border, shading and table formats into
 * CSS declaration text, including the mso- properties that Microsoft Office reads. Callers pass a
 * node and a string; most functions walk the node's items in stored order and append one
 * declaration per item they know. Items that hold the number of another entry, such as a border or
 * shading, are resolved through the context's tables and written inline. Declarations that depend
 * on two items are built outside the walk, or read their second item before it. Nothing is kept
 * between calls, but the table placement writer removes items from the set it is given.
 */
#include "formats/html/htmlformatcss.h"

#include "formats/html/cssdeclarations.h"
#include "formats/html/cssvalues.h"
#include "platform/base/convert.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Gives an empty string for an item that is not a string or holds a null pointer. The view is
// built from the pointer alone, so the text has to end in a zero character and stops at the first
// one.
std::string CssItemText(const ParameterItem& item)
{
    if (item.type != PARAM_STRING || !item.value.bstrVal) return {};
    return QelUtf16ToUtf8(std::u16string_view(item.value.bstrVal));
}

std::string CssUtf8(const char16_t* text)
{
    return text ? QelUtf16ToUtf8(std::u16string_view(text)) : std::string();
}

// "name:%.1fpt;" or, when the value is 0, "name:0pt;".
std::string CssPoints1(const char* name, double value, const char* end = ";")
{
    // The test is made on the value itself, not on its rounded text, so 0.04 still goes through
    // the format below and comes out as "0.0pt".
    if (static_cast<float>(value) == 0.0f) return HtmlCssFormat("%s:0pt%s", name, end);
    return HtmlCssFormat("%s:%.1fpt%s", name, value, end);
}

// True only if the item is there and its integer is not 0, so an absent flag and a flag set to 0
// count alike. CssHas below tells those two apart.
bool CssHasNonZero(const CZorHtmlNode& node, DWORD key)
{
    ParameterItem item;
    return node.attributes && node.attributes->GetItem(key, &item) && item.GetInt() != 0;
}

bool CssHas(const CZorHtmlNode& node, DWORD key)
{
    return node.attributes && node.attributes->HasItem(key);
}

// Walks the items of a node in its set's order.
template <typename Fn>
void CssForEachItem(const CZorHtmlNode& node, Fn&& fn)
{
    // A node without attributes is treated as an empty one: the callback does not run.
    if (!node.attributes) return;
    ParamPosition pos = node.attributes->GetStartPosition();
    while (pos != 0) {
        ParameterItem item;
        // GetNextItem moves pos on as well as filling the item, so it has to be called exactly
        // once per pass; the loop ends when pos becomes 0.
        const DWORD key = node.attributes->GetNextItem(pos, &item);
        fn(key, item);
    }
}

// Resolves a shading number to declarations. Kind 1 gives a plain background, kind 4 a named
// pattern with its own colour, and other kinds or an unknown number give nothing. A background of
// -1 means none is set: kind 1 then yields an empty string, while kind 4 still writes its pattern
// as "mso-pattern:" without the "mso-shading:" part.
std::string CssShadingDeclarations(HtmlContext& context, LONG number)
{
    const CZorHtmlNode* shading = context.FindEntry(HtmlTable::Shading, number);
    if (!shading) return {};
    const LONG kind = HtmlGetInt(*shading, 0x5001, 0);
    const LONG background = HtmlGetInt(*shading, 0x5002, -1);
    if (kind == 1) return background == -1 ? std::string() : "background:" + HtmlCssColor(background) + ";";
    if (kind == 4) {
        const char16_t* name = PatternName(HtmlGetInt(*shading, 0x5014, -1));
        // Without a pattern name the whole result is dropped, even when a background colour is
        // present.
        if (!name) return {};
        const std::string pattern = CssUtf8(name) + " " + HtmlCssColor(HtmlGetInt(*shading, 0x5003, 0));
        if (background == -1) return "mso-pattern:" + pattern + ";";
        return "mso-shading:" + HtmlCssColor(background) + ";mso-pattern:" + pattern + ";";
    }
    return {};
}

// Ties one side's CSS name to the three item keys that hold its line kind, width and colour. The
// keys run left, right, top, bottom within each group, so a side's key can't be worked out from
// the order in which sides are written. How the width number is read is up to the user of the
// edge: CssCodedBorderValue takes it as a code, BorderCss as hundredths of a point.
struct CssBorderEdge
{
    const char* name;
    DWORD kind;
    DWORD width;
    DWORD color;
};
constexpr CssBorderEdge kCssTop{"top", 0x5003, 0x5007, 0x500B};
constexpr CssBorderEdge kCssLeft{"left", 0x5001, 0x5005, 0x5009};
constexpr CssBorderEdge kCssBottom{"bottom", 0x5004, 0x5008, 0x500C};
constexpr CssBorderEdge kCssRight{"right", 0x5002, 0x5006, 0x500A};

// "<kind name> #rrggbb <width>pt" of a side whose width is a width code.
std::string CssCodedBorderValue(const CZorHtmlNode& border, const CssBorderEdge& side)
{
    const LONG kind = HtmlGetInt(border, side.kind, 0);
    // Kind 0 means no line. It gives an empty value, as does a kind without a name, and callers
    // then leave out the whole declaration.
    const char16_t* name = kind ? BorderStyleName(kind) : nullptr;
    if (!name) return {};
    return HtmlCssFormat("%s %s %.2fpt", CssUtf8(name).c_str(),
                         HtmlCssColor(HtmlGetInt(border, side.color, 0)).c_str(),
                         BorderWidthPoints(HtmlGetInt(border, side.width, 0)));
}

// Only sides that have a line get a declaration, so a border entry with no lines gives an empty
// string. BorderCss differs here: it writes "none" for such sides.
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

// Writes all stops of a tab entry as one blank-separated declaration. Positions are in hundredths
// of a point, so 4000 becomes "40.0pt". An unknown number or an entry without stops gives no
// declaration at all.
std::string CssTabStopDeclaration(HtmlContext& context, LONG number)
{
    const CZorHtmlNode* tabs = context.FindEntry(HtmlTable::Tab, number);
    if (!tabs) return {};
    std::vector<HtmlTabStop> stops;
    ReadTabStops(stops, *tabs);
    if (stops.empty()) return {};
    std::string out = "tab-stops:";
    for (const HtmlTabStop& stop : stops) {
        const std::string alignment = CssUtf8(TabAlignmentName(stop.alignment));
        const std::string leader = CssUtf8(TabLeaderName(stop.leader));
        if (stop.position == 0)
            out += alignment + " " + leader + " 0fpt ";
        else
            out += HtmlCssFormat("%s %s %.1fpt ", alignment.c_str(), leader.c_str(), stop.position / 100.0);
    }
    // Each stop was added with a trailing blank; the last one has to go before the ";" is added.
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
    return out + ";";
}

// Needs both the rule (0x5005) and the value (0x5006), and writes nothing if either is absent.
// Rule 0 takes the value as a percentage. Rule 1 halves it and reads hundredths of a point: 2400
// gives 1200, so "12.00pt". Rule 2 adds half the value to the largest font size and gives the sum
// as a percentage of that size: with largest 1000 and value 600, (1000 + 300) * 100 / 1000 is
// 130%.
std::string CssLineHeightCss(const CZorHtmlNode& format, int32_t largest)
{
    if (!CssHas(format, 0x5005) || !CssHas(format, 0x5006)) return {};
    const LONG rule = HtmlGetInt(format, 0x5005, 0);
    const LONG value = HtmlGetInt(format, 0x5006, 0);
    if (rule == 0) return HtmlCssFormat("line-height:%u%%;", unsigned(value));
    if (rule == 1)
        return HtmlCssFormat("line-height:%.2fpt;mso-line-height-rule:exactly;", (value / 2) / 100.0);
    // The check on largest keeps the division below from dividing by zero; with a size of 0 this
    // rule writes nothing.
    if (rule == 2 && largest != 0)
        return HtmlCssFormat("line-height:%u%%;", unsigned((largest + value / 2) * 100 / largest));
    return {};
}

// An absent item counts as 0, so a value is always returned and the four-part padding list keeps
// its positions.
std::string CssPaddingValue(const CZorHtmlNode& format, DWORD key)
{
    const DWORD v = static_cast<DWORD>(HtmlGetInt(format, key, 0));
    if (v == 0) return "0pt";
    return HtmlCssFormat("%.1fpt", v / 100.0);
}

} // namespace

// Formats into a stack buffer first and turns to the heap only for results of 512 characters or
// more. A formatting error gives an empty string. The arguments are C varargs, so a std::string
// has to be passed through c_str().
std::string HtmlCssFormat(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) return {};
    if (size_t(length) < sizeof buffer) return std::string(buffer, size_t(length));
    // The extra character makes room for the terminating zero that vsnprintf writes; the resize
    // further down cuts it off again.
    std::string out(size_t(length) + 1, '\0');
    // The first vsnprintf used up the argument list, so it has to be started again before a second
    // pass can read it.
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
    // The mask drops the top byte, so the result has exactly six hex digits; %06x sets only a
    // minimum and would print eight for a value with high bits set.
    return HtmlCssFormat(hash ? "#%06x" : "%06x",
                         unsigned(SwapRedBlue(static_cast<COLORREF>(color)) & 0xFFFFFF));
}

// Translates one item on its own. An empty result means that the key or its value has no
// declaration here. Keys that only make sense in pairs, such as the line height rule and value,
// are left to ParagraphFormatCss.
std::string ParagraphFormatDeclaration(HtmlContext& context, DWORD key, const ParameterItem& item)
{
    const LONG v = item.GetInt();
    switch (key) {
    case 0x5000:
    case 0x5001:
    case 0x5002:
    case 0x5003:
    case 0x5004: {
        // The names are indexed by key minus 0x5000, so their order has to follow the case labels
        // above.
        static constexpr const char* kNames[] = {"margin-left", "margin-right", "text-indent", "margin-top",
                                                 "margin-bottom"};
        // The stored number is in half hundredths of a point. The shift drops the odd half before
        // the division: 2001 becomes 1000, which is "10.0pt".
        return CssPoints1(kNames[key - 0x5000], (v >> 1) / 100.0);
    }
    case 0x5007:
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
    case 0x5009:
        return v ? "word-break:break-hangul;" : "word-break:keep-all;";
    case 0x500A:
        return v ? "layout-grid-mode:both;" : "layout-grid-mode:none;";
    case 0x500D:
        return v ? "page-break-after:avoid;" : "";
    case 0x500F:
        return v ? "page-break-before:always;" : "";
    case 0x5010: {
        static constexpr const char* kNames[] = {"baseline", "top", "middle", "bottom"};
        return v >= 0 && v <= 3 ? HtmlCssFormat("vertical-align:%s;", kNames[v]) : std::string();
    }
    case 0x501D:
        return CssShadingDeclarations(context, v);
    case 0x501E:
        return CssParagraphBorderDeclarations(context, v);
    case 0x5021:
        return CssTabStopDeclaration(context, v);
    default:
        return {};
    }
}

// Appends line height first, then one declaration per item, then those that combine several items.
// Pagination, autospace and padding are written even when their items are absent, so out is not
// empty at the end and the result is true. largestFontSize matters only for line height rule 2.
bool ParagraphFormatCss(HtmlContext& context, const CZorHtmlNode& format, std::string& out,
                        int32_t largestFontSize)
{
    out += CssLineHeightCss(format, largestFontSize);
    CssForEachItem(format, [&](DWORD key, const ParameterItem& item) {
        out += ParagraphFormatDeclaration(context, key, item);
    });
    // Both flags share one property, so they are combined here; separate declarations would
    // override each other in CSS.
    const bool widow = CssHasNonZero(format, 0x500C), together = CssHasNonZero(format, 0x500E);
    out += widow && together ? "mso-pagination:widow-orphan lines-together;"
           : widow           ? "mso-pagination:widow-orphan;"
           : together        ? "mso-pagination:lines-together;"
                             : "mso-pagination:none;";
    const bool other = CssHasNonZero(format, 0x501F), numeric = CssHasNonZero(format, 0x5020);
    out += other && numeric ? "text-autospace:ideograph-numeric ideograph-other;"
           : other          ? "text-autospace:ideograph-other;"
           : numeric        ? "text-autospace:ideograph-numeric;"
                            : "text-autospace:none;";
    // The four values follow the order of the CSS padding shorthand, which is top, right, bottom,
    // left. The keys are therefore read out of numeric order and can't be sorted.
    out += "mso-padding-alt:" + CssPaddingValue(format, 0x5018) + " " + CssPaddingValue(format, 0x5017) +
           " " + CssPaddingValue(format, 0x5019) + " " + CssPaddingValue(format, 0x5016) + ";";
    if (CssHas(format, 0x5022) && CssHas(format, 0x5013)) {
        // The list number is used as it stands for "l" and plus one for "lfo", while the level is
        // stored from zero. List 3 at level 0 gives "mso-list:l3 level1 lfo4;".
        const LONG list = HtmlGetInt(format, 0x5025, 0);
        out += HtmlCssFormat("mso-list:l%d level%d lfo%d;", int(list), int(HtmlGetInt(format, 0x5013, 0) + 1),
                             int(list + 1));
    }
    if (HtmlGetInt(format, 0x5012, 0) == 1 && CssHas(format, 0x5013))
        out += HtmlCssFormat("mso-outline-level:%d;", int(HtmlGetInt(format, 0x5013, 0) + 1));
    return !out.empty();
}

// Appends the declarations of one character format. With faces false the font names are left out
// and everything else is kept. latin decides which script's font gets the plain "font-family": for
// item 0x5001 holding Arial it gives "mso-ascii-font-family:Arial;" when true and
// "font-family:Arial;" when false. The result tells whether out holds any text, including text
// that was there before the call.
bool CharacterFormatCss(HtmlContext& context, const CZorHtmlNode& format, std::string& out, bool latin,
                        bool faces)
{
    CssForEachItem(format, [&](DWORD key, const ParameterItem& item) {
        const LONG v = item.GetInt();
        switch (key) {
        case 0x5000:
        case 0x5002:
        case 0x5003:
        case 0x5006:
            if (faces) out += (latin ? "font-family:" : "mso-fareast-font-family:") + CssItemText(item) + ";";
            return;
        case 0x5001:
        case 0x5004:
            if (faces) out += (latin ? "mso-ascii-font-family:" : "font-family:") + CssItemText(item) + ";";
            return;
        case 0x5005:
            if (faces) out += (latin ? "font-family:" : "mso-hansi-font-family:") + CssItemText(item) + ";";
            return;
        case 0x502A:
            if (v) out += "font-weight:bold;";
            return;
        case 0x502B:
            if (v) out += "font-style:italic;";
            return;
        case 0x502D:
            if (v) out += "text-effect:emboss;";
            return;
        case 0x502E:
            if (v) out += "text-effect:engrave;";
            return;
        case 0x502F:
            if (v) out += "vertical-align:super;";
            return;
        case 0x5030:
            if (v) out += "vertical-align:sub;";
            return;
        case 0x5032:
            if (v) out += "text-effect:outline;";
            return;
        case 0x5033:
            if (v) out += "text-shadow:auto;";
            return;
        case 0x5034:
            out += "color:" + HtmlCssColor(v) + ";";
            return;
        case 0x5035:
            out += "background:" + HtmlCssColor(v) + ";";
            return;
        case 0x503C:
            // Value 2 has to be tested first because it also lies within the 1 to 12 range that
            // gives a dot. Values outside that range write nothing.
            if (v == 2)
                out += "font-emphasize:accent;";
            else if (v >= 1 && v <= 12)
                out += "font-emphasize:dot;";
            return;
        case 0x503E:
            out += CssPoints1("mso-font-kerning", double(static_cast<DWORD>(v)));
            return;
        case 0x503F:
            out += CssPoints1("font-size", v / 100.0);
            return;
        case 0x5040:
            out += CssShadingDeclarations(context, v);
            return;
        case 0x5041:
            // The item holds a border number, and the top side stands for the whole frame; the
            // other three sides of the entry are not looked at.
            if (const CZorHtmlNode* border = context.FindEntry(HtmlTable::Border, v)) {
                const std::string value = CssCodedBorderValue(*border, kCssTop);
                if (!value.empty()) out += "mso-border-alt:" + value + ";";
            }
            return;
        default:
            break;
        }
        // Each of these three properties covers a run of seven keys. An item from anywhere in the
        // run writes the same property, so if several are present, a CSS reader keeps the last one
        // in the set's order. The raise is stored with the opposite sign: 300 gives "-3.0pt".
        if (key >= 0x5015 && key <= 0x501B)
            out += HtmlCssFormat("mso-font-width:%d%%;", int(v));
        else if (key >= 0x501C && key <= 0x5022)
            out += CssPoints1("letter-spacing", v / 10.0);
        else if (key >= 0x5023 && key <= 0x5029)
            out += CssPoints1("mso-text-raise", -v / 100.0);
    });
    return !out.empty();
}

// Looks the format up by number and hands it to the overload above. The number -1 stands for no
// format and is not looked up.
bool CharacterFormatCss(HtmlContext& context, int number, std::string& out, bool latin, bool faces)
{
    const CZorHtmlNode* format =
        number == -1 ? nullptr : context.FindEntry(HtmlTable::CharacterFormat, number);
    if (!format) {
        // On failure the caller's string is emptied, including text it held before;
        // ListCharacterFormatCss leaves its string alone in the same case.
        out.clear();
        return false;
    }
    return CharacterFormatCss(context, *format, out, latin, faces);
}

// Several kinds share a word: 8 to 11 are all "double" and 14 to 17 all "double-accounting". A
// kind outside the table gives an empty string, not null, so the result can be joined to other
// text without a check.
const char* UnderlineKindName(LONG kind)
{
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
    return kind >= 0 && kind < LONG(std::size(kNames)) ? kNames[kind] : "";
}

// Appends one list's declarations, each on a line of its own. Most properties have a run of seven
// consecutive keys, and an item's place within its run is not written out. Unknown keys and
// out-of-range choices are skipped.
bool ListDefinitionCss(HtmlContext& context, const CZorHtmlNode& list, std::string& out)
{
    (void)context;
    CssForEachItem(list, [&](DWORD key, const ParameterItem& item) {
        const LONG v = item.GetInt();
        if (key >= 0x5000 && key <= 0x5006) {
            std::string declaration;
            // The loop runs over the finished declaration, which works because the property name
            // and the ending contain none of the characters that are changed. A caret becomes a
            // percent sign, and brackets and full stops get a backslash: "^1." comes out as
            // "mso-level-text:%1\.;".
            for (char c : "mso-level-text:" + CssItemText(item) + ";\n") {
                if (c == '^') {
                    declaration += '%';
                    continue;
                }
                if (c == '(' || c == ')' || c == '.') declaration += '\\';
                declaration += c;
            }
            out += declaration;
        } else if (key >= 0x5009 && key <= 0x500F) {
            const char16_t* name = ListNumberFormatName(v);
            if (name && *name) out += "mso-level-number-format:" + CssUtf8(name) + "; \n";
        } else if (key == 0x5012) {
            out += v ? "mso-list-type:hybrid;\n" : "mso-list-type:numberic;\n";
        } else if (key >= 0x5013 && key <= 0x5019) {
            out += HtmlCssFormat("mso-level-start-at:%d;\n", int(v));
        } else if (key >= 0x501C && key <= 0x5022) {
            // Tab stop, margin and indent values are in 200ths of a point, so 2000 gives "10.0pt".
            out += CssPoints1("mso-level-tab-stop", v / 200.0, ";\n");
        } else if (key >= 0x5025 && key <= 0x502B) {
            static constexpr const char* kNames[] = {"left", "center", "right"};
            if (v >= 0 && v <= 2) out += HtmlCssFormat("mso-level-number-position:%s;\n", kNames[v]);
        } else if (key >= 0x502E && key <= 0x5034) {
            out += CssPoints1("margin-left", v / 200.0, ";\n");
        } else if (key >= 0x5037 && key <= 0x503D) {
            out += CssPoints1("text-indent", v / 200.0, ";\n");
        } else if (key >= 0x5040 && key <= 0x5046) {
            // A fresh string is needed because ListCharacterFormatCss reports whether its string
            // holds any text; with out passed directly, earlier declarations would make that true.
            std::string characters;
            if (ListCharacterFormatCss(context, v, characters)) out += characters;
        } else if (key >= 0x5052 && key <= 0x5058) {
            out += "list-style-image:url(\"file:///" + CssItemText(item) + "\");\n";
        } else if (key >= 0x505B && key <= 0x5061) {
            if (v == 2)
                out += "mso-level-suffix:none;\n";
            else if (v == 1)
                out += "mso-level-suffix:space;\n";
        }
    });
    return !out.empty();
}

// List counterpart of CharacterFormatCss. It ends each declaration with a line break, uses the
// mso-ansi- names for weight, style and size, and reads fonts from two keys only. A number of -1
// or one without an entry returns false and leaves out as it was.
bool ListCharacterFormatCss(HtmlContext& context, int number, std::string& out)
{
    const CZorHtmlNode* format =
        number == -1 ? nullptr : context.FindEntry(HtmlTable::CharacterFormat, number);
    if (!format) return false;
    CssForEachItem(*format, [&](DWORD key, const ParameterItem& item) {
        const LONG v = item.GetInt();
        switch (key) {
        case 0x5000:
            out += "mso-fareast-font-family:" + CssItemText(item) + ";\n";
            return;
        case 0x5001:
            out += "font-family:" + CssItemText(item) + ";\n";
            return;
        case 0x5015:
            out += HtmlCssFormat("mso-font-width:%d%%;\n", int(v));
            return;
        case 0x502A:
            if (v) out += "mso-ansi-font-weight:bold;\n";
            return;
        case 0x502B:
            if (v) out += "mso-ansi-font-style:italic;\n";
            return;
        case 0x502D:
            if (v) out += "text-effect:emboss;\n";
            return;
        case 0x502E:
            if (v) out += "text-effect:engrave;\n";
            return;
        case 0x502F:
            if (v) out += "vertical-align:super;\n";
            return;
        case 0x5030:
            if (v) out += "vertical-align:sub;\n";
            return;
        case 0x5032:
            if (v) out += "text-effect:outline;\n";
            return;
        case 0x5033:
            if (v) out += "text-shadow:auto;\n";
            return;
        case 0x5034:
            out += "color:" + HtmlCssColor(v) + ";\n";
            return;
        case 0x5036:
            // The decoration is written only for a real underline, but the kind is written for 0
            // too: 0 gives "text-underline:none;" and 1 gives both "text-decoration:underline;"
            // and "text-underline:single;".
            if (v) out += "text-decoration:underline;\n";
            out += std::string("text-underline:") + UnderlineKindName(v) + ";\n";
            return;
        case 0x5037:
            out += "text-underline:" + HtmlCssColor(v) + ";\n";
            return;
        case 0x503B:
            if (v) out += "text-decoration:line-through;\n";
            return;
        case 0x503E:
            if (v) out += HtmlCssFormat("mso-font-kerning:%.1fpt;\n", double(static_cast<DWORD>(v)));
            return;
        case 0x503F:
            out += CssPoints1("mso-ansi-font-size", v / 100.0, ";\n");
            return;
        default:
            break;
        }
        // Zero spacing and zero raise are left out here, whereas CharacterFormatCss writes them as
        // "0pt".
        if (key >= 0x501C && key <= 0x5022 && static_cast<float>(v / 100.0) != 0.0f)
            out += HtmlCssFormat("letter-spacing:%.1fpt;\n", v / 100.0);
        else if (key >= 0x5023 && key <= 0x5029 && static_cast<float>(-v / 100.0) != 0.0f)
            out += HtmlCssFormat("mso-text-raise:%.1fpt;\n", -v / 100.0);
    });
    return !out.empty();
}

// Every word carries its trailing blank, so callers put the colour straight after it. Kind 0 gives
// an empty string, and a kind not listed, including 1, falls back to "solid ".
const char* TableBorderStyleWord(LONG kind)
{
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

// Appends all four sides, with "none" for those without a line, so the result is true for any
// border. For example, kind 8 with width 50 gives "double", the colour and "0.50pt". Widths are
// plain hundredths of a point here and do not pass through BorderWidthPoints.
bool BorderCss(std::string& out, const CZorHtmlNode& border, int elementKind)
{
    const size_t start = out.size();
    for (const CssBorderEdge* side : {&kCssTop, &kCssLeft, &kCssBottom, &kCssRight}) {
        out += HtmlCssFormat("border-%s:", side->name);
        const LONG kind = HtmlGetInt(border, side->kind, 0);
        if (kind == 0) {
            out += "none;";
            continue;
        }
        out += TableBorderStyleWord(kind) + HtmlCssColor(HtmlGetInt(border, side->color, -1)) + " " +
               HtmlCssFormat("%.2fpt;", HtmlGetInt(border, side->width, 0) / 100.0);
    }
    // Diagonal lines are written for table cells only. Both directions share one kind, width and
    // colour, and if both flags are set just the upward one is written.
    if (elementKind == kHtmlTableCell) {
        const LONG kind = HtmlGetInt(border, 0x500F, 0);
        if (kind != 0) {
            // The line kind's word already ends in a blank; the declaration
            // is closed so that what follows stays a declaration of its own.
            const std::string value = HtmlCssFormat("%.2fpt ", HtmlGetInt(border, 0x5010, -1) / 100.0) +
                                      TableBorderStyleWord(kind) +
                                      HtmlCssColor(HtmlGetInt(border, 0x5011, -1));
            if (HtmlGetInt(border, 0x500D, 0))
                out += "mso-diagonal-up:" + value + ";";
            else if (HtmlGetInt(border, 0x500E, 0))
                out += "mso-diagonal-down:" + value + ";";
        }
    }
    return out.size() > start;
}

bool ShadingCss(const CZorHtmlNode& shading, std::string& out, int elementKind)
{
    const size_t start = out.size();
    // Read before the walk because both branches depend on it, and the set's order does not ensure
    // that the kind comes before the colour or pattern.
    const LONG kind = HtmlGetInt(shading, 0x5001, 0);
    CssForEachItem(shading, [&](DWORD key, const ParameterItem& item) {
        if (key == 0x5002 && kind == 1) {
            out += "background:" + HtmlCssColor(item.GetInt()) + ";";
        } else if (key == 0x5014 && kind == 4 &&
                   (elementKind == kHtmlTable || elementKind == kHtmlTableCell)) {
            if (const char16_t* name = PatternName(item.GetInt()))
                out += "mso-pattern:" + CssUtf8(name) + ";";
        }
    });
    return out.size() > start;
}

// Appends the position of a table. The node is const, but its set is reached through a pointer and
// loses items here for good, so a second call on the same node sees the reduced set. The result is
// true only if this call added text.
bool TablePlacementCss(const CZorHtmlNode& placement, std::string& out)
{
    if (!placement.attributes) return false;
    const size_t start = out.size();
    IQelParameterSet* set = placement.attributes.Get();
    // An offset and an alignment write the same property, "mso-table-left" for this pair and
    // "mso-table-top" for the next. A non-zero offset wins, and the alignment is removed so that
    // the walk can't write both.
    if (CssHasNonZero(placement, 0x500B)) set->RemoveItem(0x500A);
    if (CssHasNonZero(placement, 0x5008)) set->RemoveItem(0x5007);
    if (CssHas(placement, 0x500E) && HtmlGetInt(placement, 0x500E, 0) == 1) {
        // The offset has to be read before the loop below removes it. It becomes an ordinary
        // margin, so 1500 gives "margin-left:15.00pt;". Once the six position items are gone, the
        // walk has only 0x500D left to write.
        const LONG left = HtmlGetInt(placement, 0x500B, 0);
        // Closed by ";" so that the declarations after it stay readable.
        if (left != 0 && HtmlGetInt(placement, 0x500A, 0) == 0)
            out += HtmlCssFormat("margin-left:%.2fpt;", left / 100.0);
        for (DWORD key : {0x500Au, 0x5009u, 0x500Bu, 0x5007u, 0x5006u, 0x5008u})
            set->RemoveItem(key);
    }
    CssForEachItem(placement, [&](DWORD key, const ParameterItem& item) {
        // Relies on the integer types lying next to each other in the type enumeration. Where this
        // flag is tested, an item of another type is treated like the default choice or, for an
        // offset, skipped.
        const bool integer = item.type >= PARAM_INT8 && item.type <= PARAM_ULONG;
        const LONG v = item.GetInt();
        switch (key) {
        case 0x5006:
            out += std::string("mso-table-anchor-vertical:") +
                   (!integer || v == 0 ? "page"
                    : v == 1           ? "margin"
                                       : "paragraph") +
                   ";";
            break;
        case 0x5007:
            out += std::string("mso-table-top:") +
                   (integer && v == 1   ? "middle"
                    : integer && v == 2 ? "bottom"
                                        : "top") +
                   ";";
            break;
        case 0x5008:
            if (integer && v != 0) out += HtmlCssFormat("mso-table-top:%.2fpt;", v / 100.0);
            break;
        case 0x5009:
            out += std::string("mso-table-anchor-horizontal:") +
                   (v == 0   ? "page"
                    : v == 1 ? "margin"
                             : "column") +
                   ";";
            break;
        case 0x500A: {
            static constexpr const char* kNames[] = {"left", "center", "right", "inside", "outside"};
            // The range check guards the array index; values outside 0 to 4 fall back to "left".
            out += std::string("mso-table-left:") + (v >= 0 && v <= 4 ? kNames[v] : "left") + ";";
            break;
        }
        case 0x500B:
            if (integer && v != 0) out += HtmlCssFormat("mso-table-left:%.2fpt;", v / 100.0);
            break;
        case 0x500D:
            if (!integer || v == 0) out += "mso-table-overlap:never;";
            break;
        default:
            break;
        }
    });
    return out.size() > start;
}
