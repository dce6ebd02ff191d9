/*
 * Translates single CSS declarations into items of the document model's nodes. Each handler gets
 * the property's name, its value and a CssDeclarationTarget, which holds the nodes to write to
 * (character, paragraph, border, fill, box, list, tabs) and the context: whether a cell is being
 * read, the list level and the font size. The helpers at the top parse lengths, numbers, words and
 * colours, and the handlers pick the item and its type. Handlers return 1 even for a value they
 * ignore. Some read or overwrite what another handler wrote, so the order of declarations can
 * change the result, as with line height and its rule, font size and kerning, or text colour and
 * underline.
 */
#include "formats/html/css/cssformathandlers.h"

#include "formats/html/css/cssdeclarations.h"
#include "formats/html/css/cssvalues.h"
#include "formats/html/htmltext.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace CssFormatHandlersImpl {

using View = std::u16string_view;

// Drops the fraction towards zero, so -1.9 gives -1. The limits are applied before the cast, since
// converting a double outside the range of int32_t is undefined; infinities and NaN give 0.
int32_t Int(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// The paragraph's indents and spacings are stored as twice the measured number: 3600 becomes 7200.
// The product is formed in 64 bits and then limited, so a huge length ends at the largest value
// instead of changing its sign.
int32_t Times2(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v * 2, INT32_MIN, INT32_MAX));
}

// Gives the length as a double, for callers that still have to scale it before Int cuts the
// fraction. A caller that passes no kind treats every unit alike.
double Len(View v, int* kind = nullptr)
{
    int unit = kCssUnitLength;
    const double x = ParseCssLength(v, &unit);
    if (kind) *kind = unit;
    return x;
}

// The whole-number counterpart of Len; the kind tells the caller whether it got a length, a
// percentage or something else.
void Measure(View v, int& kind, int32_t& value)
{
    ParseCssMeasure(v, kind, value);
}

// The decimal value at the start of the text (0 without digits), limited.
int32_t Decimal(View v)
{
    v = TrimHtmlSpace(v);
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == u'-' || v[i] == u'+')) negative = v[i++] == u'-';
    int64_t n = 0;
    // The number is limited at each digit, so a long row of digits cannot overflow even the 64-bit
    // value. Reading stops at the first other character: "12pt" gives 12 and "-3.7" gives -3.
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i)
        n = std::min<int64_t>(n * 10 + (v[i] - u'0'), INT32_MAX);
    return static_cast<int32_t>(negative ? -n : n);
}

// Compares the whole trimmed value, not one word of it. A keyword of two words matches only with
// the same order and a single space between them.
bool Is(View v, View keyword)
{
    return EqualsAsciiNoCase(TrimHtmlSpace(v), keyword);
}

// The space-separated words of a value; at most count, each at most limit
// characters (longer words are cut).
std::vector<std::u16string> Words(View v, size_t count, size_t limit)
{
    std::vector<std::u16string> out;
    size_t i = 0;
    // Stops as soon as count words are found, so what follows is ignored. Callers that index a
    // fixed array by word rely on that limit.
    while (i < v.size() && out.size() < count) {
        while (i < v.size() && IsHtmlSpace(v[i]))
            ++i;
        const size_t start = i;
        while (i < v.size() && !IsHtmlSpace(v[i]))
            ++i;
        if (i > start) out.emplace_back(v.substr(start, std::min(i - start, limit)));
    }
    return out;
}

COLORREF Colour(View v)
{
    return ParseCssColor(TrimHtmlSpace(v));
}

template <HtmlKeyEnum K>
void SetString(const CZorHtmlNode& node, K key, View text)
{
    HtmlSetString(node, key, text);
}

// Border side items: 1 left, 2 right, 3 top, 4 bottom; 0 all four.
void SetSides(const CZorHtmlNode& border, int side, HtmlBorderKey first, LONG value, WORD type)
{
    // The four keys behind first must be consecutive in the order left, right, top, bottom. Side 3
    // therefore writes the key two behind first.
    if (side == 0) {
        for (DWORD s = 0; s < 4; ++s)
            HtmlSetInt(border, HtmlKeyAt(first, s), value, type);
    } else {
        HtmlSetInt(border, HtmlKeyAt(first, side - 1), value, type);
    }
}

// An empty word means that the shorthand did not name a style, and what the sides already hold
// stays.
void StyleSides(const CZorHtmlNode& border, View word, int side)
{
    if (!word.empty())
        SetSides(border, side, HtmlBorderKey::KindLeft, ParseCssBorderStyle(word), PARAM_UINT16);
}

// A missing width leaves the old one, as with the style. The kind is not looked at.
void WidthSides(const CZorHtmlNode& border, View word, int side)
{
    if (word.empty()) return;
    int kind = 0;
    int32_t value = 0;
    Measure(word, kind, value);
    SetSides(border, side, HtmlBorderKey::WidthLeft, value, PARAM_INT32);
}

// Colours are kept whole (a 16-bit item would lose the blue byte).
void ColourSides(const CZorHtmlNode& border, View word, int side)
{
    // Unlike style and width, a missing colour is written, as "windowtext". A shorthand such as
    // "1px solid" thus replaces a colour set earlier on those sides.
    SetSides(border, side, HtmlBorderKey::ColourLeft,
             static_cast<LONG>(Colour(word.empty() ? View(u"windowtext") : word)), PARAM_UINT32);
}

// Gives the side number SetSides expects. "border-top-style" gives 3, "mso-border-left-width-alt"
// gives 1, and a name without a side gives 0, which stands for all four.
int SideOfName(View name)
{
    if (name.find(u"-left") != View::npos) return 1;
    if (name.find(u"-right") != View::npos) return 2;
    if (name.find(u"-top") != View::npos) return 3;
    if (name.find(u"-bottom") != View::npos) return 4;
    return 0;
}

// Splits a border value into its three parts by position, not by what the words look like. With
// styleFirst "solid red 1pt" is read as style, colour, width; without it "1pt solid red" is read
// as width, style, colour. The wrong order would hand a colour word to the width parser.
void BorderShorthand(CssDeclarationTarget& target, View value, int side, bool styleFirst)
{
    const std::vector<std::u16string> w = Words(value, 3, 39);
    // Returns an empty view for a word that is missing, which the three functions below each treat
    // in their own way. The views point into w, so w has to outlive them.
    auto word = [&](size_t i) { return i < w.size() ? View(w[i]) : View(); };
    View width;
    View style;
    View colour;
    if (styleFirst) {
        style = word(0);
        colour = word(1);
        width = word(2);
    } else {
        width = word(0);
        style = word(1);
        colour = word(2);
    }
    StyleSides(target.border, style, side);
    ColourSides(target.border, colour, side);
    WidthSides(target.border, width, side);
}

// Both diagonals share one colour, one width and one kind and differ only in the flag, so the
// diagonal handled last sets the look of both. The words are width, style, colour, whatever the
// target's styleFirst says. The flag is set even when the value is empty.
void Diagonal(CssDeclarationTarget& target, View value, HtmlBorderKey flag)
{
    HtmlSetInt(target.border, flag, 1, PARAM_UINT16);
    const std::vector<std::u16string> w = Words(value, 3, 39);
    if (w.size() > 2)
        HtmlSetInt(target.border, HtmlBorderKey::DiagonalColour, static_cast<LONG>(Colour(w[2])),
                   PARAM_UINT32);
    if (!w.empty()) HtmlSetInt(target.border, HtmlBorderKey::DiagonalWidth, Int(Len(w[0])), PARAM_INT32);
    if (w.size() > 1)
        HtmlSetInt(target.border, HtmlBorderKey::DiagonalKind, ParseCssBorderStyle(w[1]), PARAM_UINT16);
}

// Words other than "margin" (1) and "page" (0) give 2. Overlap is switched on as well, so an
// anchor handled after CssTableOverlap undoes its "never".
void TableAnchor(CssDeclarationTarget& target, View value, HtmlBoxKey key)
{
    const CZorHtmlNode& box = target.box.node;
    HtmlSetInt(box, HtmlBoxKey::Placement, 0, PARAM_UINT8);
    HtmlSetInt(box, key, Is(value, u"margin") ? 1 : Is(value, u"page") ? 0 : 2, PARAM_UINT8);
    HtmlSetInt(box, HtmlBoxKey::MayOverlap, 1, PARAM_UINT8);
}

// The lower and the upper number of a paragraph's margin (top or bottom).
void VerticalMargin(CssDeclarationTarget& target, View value, HtmlParaFormatKey key)
{
    int kind = 0;
    double x = Len(value, &kind);
    // These two units are relative to the font size. The product is formed before Int cuts the
    // fraction, and the doubling comes last.
    if (kind == kCssUnitPercent || kind == kCssUnitGuide) x *= target.fontSize;
    HtmlSetInt(target.paragraph, key, Times2(Int(x)), PARAM_INT32);
}

} // namespace CssFormatHandlersImpl

using namespace CssFormatHandlersImpl;

int ParseCssBorderStyle(std::u16string_view word)
{
    static constexpr HtmlKeyword kStyles[] = {
        {u"", 0},
        {u"none", 0},
        {u"hidden", 1},
        {u"solid", 1},
        {u"groove", 1},
        {u"ridge", 1},
        {u"inset", 1},
        {u"outset", 1},
        {u"dash-small-gap", 2},
        {u"dotted", 3},
        {u"dot-dash", 4},
        {u"dot-dot-dash", 5},
        {u"dashed", 6},
        {u"double", 8},
        {u"dash-dot-stroked", 8},
        {u"three-d-emboss", 9},
        {u"three-d-engrave", 10},
        {u"triple", 11},
        {u"wave", 12},
        {u"double-wave", 13},
    };
    // Looks for an exact keyword first and then for the beginnings of the compound styles, whose
    // endings vary. "thick-thin-large-gap" is in no row and gives 9 through its beginning.
    word = TrimHtmlSpace(word);
    const int code = HtmlKeywordCode(kStyles, word, -1);
    if (code >= 0) return code;
    auto starts = [&](std::u16string_view p) {
        return word.size() >= p.size() && EqualsAsciiNoCase(word.substr(0, p.size()), p);
    };
    // The longest beginning has to be tested first, because "thin-thick-thin-small-gap" also
    // starts with "thin-thick-" and would otherwise give 10 instead of 11.
    if (starts(u"thin-thick-thin-")) return 11;
    if (starts(u"thin-thick-")) return 10;
    if (starts(u"thick-thin-")) return 9;
    // An unknown word still draws a line: it gets the code of "solid".
    return 1;
}

int ParseCssNumberFormat(std::u16string_view word)
{
    static constexpr HtmlKeyword kFormats[] = {
        {u"none", 0},
        {u"decimal-full-width", 2},
        {u"hangul-digital", 3},
        {u"korean-counting", 4},
        {u"korean-legal", 5},
        {u"korean-digital", 6},
        {u"ganada", 7},
        {u"chosung", 8},
        {u"decimal-enclosed-circle", 9},
        {u"roman-upper", 10},
        {u"roman-lower", 11},
        {u"alpha-upper", 12},
        {u"alpha-lower", 13},
        {u"ordinal", 14},
        {u"cardinal-text", 15},
        {u"ordinal-text", 16},
        {u"arabic-leading-zero", 17},
        {u"bullet", 18},
        {u"image", 19},
    };
    // An unknown word gives 1, a code that no row of the table has.
    return HtmlKeywordCode(kFormats, TrimHtmlSpace(word), 1);
}

// Character formatting.

int CssColor(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    HtmlSetInt(t.character, HtmlCharKey::Colour, static_cast<LONG>(Colour(v)), PARAM_UINT32);
    return 1;
}

// Resets the pattern along with the background: a pattern that CssPattern wrote before is lost,
// one written afterwards stays. "none" makes the fill white and leaves the character's highlight
// as it was.
int CssBackground(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    const CZorHtmlNode& fill = t.fill.node;
    HtmlSetInt(fill, HtmlShadingKey::Kind, 1, PARAM_ULONG);
    HtmlSetInt(fill, HtmlShadingKey::PatternColour, 0, PARAM_ULONG);
    HtmlSetInt(fill, HtmlShadingKey::Pattern, -1, PARAM_LONG);
    if (Is(v, u"none")) {
        HtmlSetInt(fill, HtmlShadingKey::Background, 0xFFFFFF, PARAM_ULONG);
        return 1;
    }
    const COLORREF c = Colour(v);
    // The fill keeps the lower 24 bits of the colour, while the highlight below gets the value as
    // it was parsed.
    HtmlSetInt(fill, HtmlShadingKey::Background, static_cast<LONG>(c & 0xFFFFFF), PARAM_ULONG);
    HtmlSetInt(t.character, HtmlCharKey::Highlight, static_cast<LONG>(c), PARAM_UINT32);
    return 1;
}

int CssFontFamily(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    const View value(v);
    const size_t quote = value.find(u'"');
    // ReadDeclarations has taken the outer quotes off, so a first quote left inside ends the first
    // font: A","B gives A. Without a quote the first comma ends it, and without either the whole
    // value is the name. The one name goes into three face items.
    const View name = quote != View::npos ? value.substr(0, quote) : value.substr(0, value.find(u','));
    SetString(t.character, HtmlCharKey::FarEastFace, name);
    SetString(t.character, HtmlCharKey::Face, name);
    SetString(t.character, HtmlCharKey::Face5, name);
    return 1;
}

int CssAsciiFontFamily(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    SetString(t.character, HtmlCharKey::FarEastFace, v);
    return 1;
}

int CssFarEastFontFamily(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    SetString(t.character, HtmlCharKey::Face, v);
    return 1;
}

int CssHAnsiFontFamily(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    SetString(t.character, HtmlCharKey::Face5, v);
    return 1;
}

int CssFontSize(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    int kind = 0;
    int32_t value = 0;
    Measure(v, kind, value);
    // Percentages and other kinds leave the size alone, since only a length can be stored here.
    // CssFontKerning reads this item.
    if (kind == kCssMeasureLength) HtmlSetInt(t.character, HtmlCharKey::Size, value, PARAM_UINT32);
    return 1;
}

// An unknown word writes nothing, so it neither sets nor clears italic; "normal" writes an
// explicit 0.
int CssFontStyle(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (Is(v, u"italic") || Is(v, u"oblique"))
        HtmlSetInt(t.character, HtmlCharKey::Italic, 1, PARAM_UINT8);
    else if (Is(v, u"normal"))
        HtmlSetInt(t.character, HtmlCharKey::Italic, 0, PARAM_UINT8);
    return 1;
}

// Reads the two words only; a numeric weight such as 700 writes nothing.
int CssFontWeight(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (Is(v, u"bold"))
        HtmlSetInt(t.character, HtmlCharKey::Bold, 1, PARAM_UINT8);
    else if (Is(v, u"normal"))
        HtmlSetInt(t.character, HtmlCharKey::Bold, 0, PARAM_UINT8);
    return 1;
}

int CssFontEmphasize(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (Is(v, u"accent"))
        HtmlSetInt(t.character, HtmlCharKey::Emphasis, 2, PARAM_UINT8);
    else if (Is(v, u"dot"))
        HtmlSetInt(t.character, HtmlCharKey::Emphasis, 1, PARAM_UINT8);
    return 1;
}

int CssLetterSpacing(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // The limits are those of the 8-bit signed item: "-3pt" gives -3 and 500 gives 127. The unit
    // is not looked at, and the same number goes into seven consecutive items.
    const int32_t value = std::clamp(Decimal(v), -128, 127);
    for (DWORD s = 0; s < 7; ++s)
        HtmlSetInt(t.character, HtmlKeyAt(HtmlCharKey::LetterSpacing, s), value, PARAM_INT8);
    return 1;
}

int CssTop(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    const int32_t value = Decimal(v);
    for (DWORD s = 0; s < 7; ++s)
        HtmlSetInt(t.character, HtmlKeyAt(HtmlCharKey::BaselineShift, s), value, PARAM_UINT8);
    return 1;
}

int CssFontWidth(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    int kind = 0;
    int32_t value = 0;
    Measure(v, kind, value);
    // A width makes sense only as a percentage, so other kinds change nothing. The range 50 to 200
    // also keeps the number within the 8-bit item: 250 becomes 200.
    if (kind != kCssMeasurePercent) return 1;
    value = std::clamp(value, 50, 200);
    for (DWORD s = 0; s < 7; ++s)
        HtmlSetInt(t.character, HtmlKeyAt(HtmlCharKey::Width, s), value, PARAM_UINT8);
    return 1;
}

int CssFontKerning(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    int kind = 0;
    int32_t value = 0;
    Measure(v, kind, value);
    if (kind < 0 || kind > 4) return 1;
    const LONG size = HtmlGetInt(t.character, HtmlCharKey::Size, 0);
    // The value is the smallest size at which kerning starts, and what is stored is just whether
    // it applies. It does when either the size item or the target's font size reaches the value:
    // 1200 with a size of 1000 needs a fontSize of at least 1200. A size declaration handled later
    // does not change the answer. Values up to 100 switch kerning off.
    const bool on = value > 100 && ((size > 0 && size >= value) || (t.fontSize > 0 && t.fontSize >= value));
    HtmlSetInt(t.character, HtmlCharKey::KerningFrom, on ? 1 : 0, PARAM_UINT8);
    return 1;
}

int CssTextDecoration(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // The whole value has to be "line-through"; other values write nothing here. Underlines with
    // their kind and colour are the work of CssTextUnderline.
    if (Is(v, u"line-through")) HtmlSetInt(t.character, HtmlCharKey::Strike, 3, PARAM_UINT8);
    return 1;
}

int CssTextEffect(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // The table's codes are the item keys themselves, so the word found tells directly which item
    // to set. The 0 for an unknown word means that there is nothing to set.
    static constexpr HtmlKeyword kEffects[] = {{u"emboss", HtmlKey(HtmlCharKey::Emboss)},
                                               {u"engrave", HtmlKey(HtmlCharKey::Engrave)},
                                               {u"outline", HtmlKey(HtmlCharKey::Outline)}};
    const int key = HtmlKeywordCode(kEffects, TrimHtmlSpace(v), 0);
    if (key) HtmlSetInt(t.character, static_cast<HtmlCharKey>(key), 1, PARAM_UINT8);
    return 1;
}

int CssTextShadow(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // With "auto" the shadow gets a fixed grey colour and fixed offsets; other values write
    // nothing.
    if (!Is(v, u"auto")) return 1;
    HtmlSetInt(t.character, HtmlCharKey::Shadow, 1, PARAM_UINT8);
    HtmlSetInt(t.character, HtmlCharKey::ShadowColour, 0xC0C0C0, PARAM_UINT32);
    HtmlSetInt(t.character, HtmlCharKey::ShadowOffsetX, 5, PARAM_UINT8);
    HtmlSetInt(t.character, HtmlCharKey::ShadowOffsetY, 5, PARAM_UINT8);
    return 1;
}

// The value is a colour, a kind, or a colour followed by a kind. "red double" gives red and kind
// 8, "red" alone gives red and kind 1, and "double" alone gives kind 8 in the text's own colour.
// An empty value gives kind 1 with colour 0.
int CssTextUnderline(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    const std::vector<std::u16string> w = Words(v, 2, 1023);
    LONG shape = 1;
    COLORREF c = 0;
    if (!w.empty()) {
        c = Colour(w[0]);
        // A parsed colour of 0 may be real black or a word that is no colour. A leading "#" or the
        // word "black" settles it as black; otherwise the word is looked up as a kind.
        if (!w[0].starts_with(u'#') && c == 0 && !EqualsAsciiNoCase(w[0], u"black")) {
            // Takes the text colour as it stands now, so a colour declaration handled later does
            // not reach the underline.
            c = static_cast<COLORREF>(HtmlGetInt(t.character, HtmlCharKey::Colour, 0));
            shape = UnderlineKindByName(w[0]);
        }
    }
    if (w.size() > 1) shape = UnderlineKindByName(w[1]);
    // Both "none" and an unknown kind end here and switch the underline off. Its kind and colour
    // items are not touched.
    if (shape == 0) {
        HtmlSetInt(t.character, HtmlCharKey::Underline, 0, PARAM_UINT8);
        return 1;
    }
    HtmlSetInt(t.character, HtmlCharKey::Underline, 1, PARAM_UINT8);
    HtmlSetInt(t.character, HtmlCharKey::UnderlineKind, shape, PARAM_UINT8);
    HtmlSetInt(t.character, HtmlCharKey::UnderlineColour, static_cast<LONG>(c), PARAM_UINT32);
    return 1;
}

// One property serves two nodes: "super" and "sub" go to the character, the four line positions to
// the paragraph. Any other value, such as a length, writes nothing.
int CssVerticalAlign(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (Is(v, u"super")) {
        HtmlSetInt(t.character, HtmlCharKey::Superscript, 1, PARAM_UINT8);
        return 1;
    }
    if (Is(v, u"sub")) {
        HtmlSetInt(t.character, HtmlCharKey::Subscript, 1, PARAM_UINT8);
        return 1;
    }
    static constexpr HtmlKeyword kAlign[] = {{u"baseline", 0}, {u"top", 1}, {u"middle", 2}, {u"bottom", 3}};
    const int code = HtmlKeywordCode(kAlign, TrimHtmlSpace(v), -1);
    if (code >= 0) HtmlSetInt(t.paragraph, HtmlParaFormatKey::VerticalAlign, code, PARAM_INT8);
    return 1;
}

// Paragraph formatting.

int CssMarginLeft(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // Inside a cell the margin goes to the box as a horizontal offset. It is stored singly there,
    // not doubled as for a paragraph, and without a test of its unit.
    if (t.inCell) {
        HtmlSetInt(t.box.node, HtmlBoxKey::HorizontalOffset, Int(Len(v)), PARAM_INT32);
        return 1;
    }
    int kind = 0;
    int32_t value = 0;
    Measure(v, kind, value);
    if (kind != kCssMeasureLength) return 1;
    // In a list level's rule the indent belongs to the level. Levels count from 1 and the keys
    // from the first level's, so level 3 writes the key two behind LeftIndent. Outside 1 to 9
    // there is no such key and the paragraph takes the value.
    if (t.listLevel > 0 && t.listLevel <= 9)
        HtmlSetInt(t.list.node, HtmlKeyAt(HtmlListKey::LeftIndent, static_cast<DWORD>(t.listLevel) - 1),
                   Times2(value), PARAM_INT32);
    else
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::MarginLeft, Times2(value), PARAM_INT32);
    return 1;
}

int CssMarginRight(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    int kind = 0;
    int32_t value = 0;
    Measure(v, kind, value);
    if (kind == kCssMeasureLength)
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::MarginRight, Times2(value), PARAM_INT32);
    return 1;
}

int CssMarginTop(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    VerticalMargin(t, v, HtmlParaFormatKey::SpaceBefore);
    return 1;
}

int CssMarginBottom(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    VerticalMargin(t, v, HtmlParaFormatKey::SpaceAfter);
    return 1;
}

// Writes the same item as CssMarginTop, so of the two the one handled last counts. Only the exact
// lower-case "auto" is taken; other values leave the space as it is.
int CssMarginTopAlt(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (View(v) == u"auto") HtmlSetInt(t.paragraph, HtmlParaFormatKey::SpaceBefore, 3000, PARAM_INT32);
    return 1;
}

int CssMarginBottomAlt(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (View(v) == u"auto") HtmlSetInt(t.paragraph, HtmlParaFormatKey::SpaceAfter, 3000, PARAM_INT32);
    return 1;
}

int CssTextIndent(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // The fraction is cut before the doubling, so 10.7 gives 20. A negative value, for a hanging
    // first line, keeps its sign. As with the left margin, levels 1 to 9 write to the list node.
    const int32_t value = Times2(Int(Len(v)));
    if (t.listLevel > 0 && t.listLevel <= 9)
        HtmlSetInt(t.list.node, HtmlKeyAt(HtmlListKey::FirstLineIndent, static_cast<DWORD>(t.listLevel) - 1),
                   value, PARAM_INT32);
    else
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::FirstLineIndent, value, PARAM_INT32);
    return 1;
}

// Chooses between two ways to store the spacing: relative units use rule 0 and a hundredfold
// number, lengths use rule 3 and a doubled one. The rule and the number must be written together,
// because the rule decides how the number is read. "normal" is treated as 100%.
int CssLineHeight(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    int kind = 0;
    const double x = Len(Is(v, u"normal") ? View(u"100%") : View(v), &kind);
    if (kind == kCssUnitPercent || kind == kCssUnitGuide) {
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::LineSpacingRule, 0, PARAM_INT8);
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::LineSpacing, Int(x * 100), PARAM_INT32);
    } else {
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::LineSpacingRule, 3, PARAM_INT8);
        // Here the doubling comes before the cut, so 10.7 gives 21, not 20 as Times2 after Int
        // would.
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::LineSpacing, Int(x * 2), PARAM_INT32);
    }
    return 1;
}

// Stores a length whatever the unit says, and replaces both the rule and the number that
// CssLineHeight wrote.
int CssLineHeightAlt(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    HtmlSetInt(t.paragraph, HtmlParaFormatKey::LineSpacingRule, 3, PARAM_INT8);
    HtmlSetInt(t.paragraph, HtmlParaFormatKey::LineSpacing, Int(Len(v) * 2), PARAM_INT32);
    return 1;
}

// Changes the rule of a spacing that is already there, so it has to follow the line height.
// Handled before it, the rule 1 would be overwritten by 0 or 3.
int CssLineHeightRule(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (!Is(v, u"exactly")) return 1;
    HtmlSetInt(t.paragraph, HtmlParaFormatKey::LineSpacingRule, 1, PARAM_INT8);
    // Writes back the spacing found on the node, or 0 when there is none, so that the rule never
    // stands without a number.
    HtmlSetInt(t.paragraph, HtmlParaFormatKey::LineSpacing,
               HtmlGetInt(t.paragraph, HtmlParaFormatKey::LineSpacing, 0), PARAM_INT32);
    return 1;
}

int CssTextAlign(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    static constexpr HtmlKeyword kAlign[] = {{u"left", 1}, {u"right", 2}, {u"center", 3}, {u"justify", 0}};
    // An unknown word gives 0, the code of "justify", and so replaces an earlier alignment.
    HtmlSetInt(t.paragraph, HtmlParaFormatKey::Alignment, HtmlKeywordCode(kAlign, TrimHtmlSpace(v), 0),
               PARAM_INT8);
    return 1;
}

int CssTextJustify(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // Refines the alignment item that CssTextAlign writes, so it must be handled after it or the 4
    // is lost.
    if (Is(v, u"distribute-all-lines")) HtmlSetInt(t.paragraph, HtmlParaFormatKey::Alignment, 4, PARAM_INT8);
    return 1;
}

// Each of the two words writes an explicit value, and any other word leaves the paragraph's
// setting alone.
int CssWordBreak(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (Is(v, u"break-hangul"))
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::BreakKoreanWords, 1, PARAM_INT8);
    else if (Is(v, u"keep-all"))
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::BreakKoreanWords, 0, PARAM_INT8);
    return 1;
}

// Snapping is switched off by "char" just as by "none"; values other than these three write
// nothing.
int CssLayoutGridMode(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (Is(v, u"both"))
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::SnapToGrid, 1, PARAM_INT8);
    else if (Is(v, u"none") || Is(v, u"char"))
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::SnapToGrid, 0, PARAM_INT8);
    return 1;
}

int CssTextAutospace(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (Is(v, u"ideograph-other")) {
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::AutospaceIdeographs, 1, PARAM_UINT8);
    } else if (Is(v, u"ideograph-numeric")) {
        // A single keyword switches on its own item and leaves the other as it was. Only the pair
        // and "none" write both.
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::AutospaceNumbers, 1, PARAM_UINT8);
    } else if (Is(v, u"ideograph-numeric ideograph-other") || Is(v, u"none")) {
        const LONG on = Is(v, u"none") ? 0 : 1;
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::AutospaceIdeographs, on, PARAM_UINT8);
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::AutospaceNumbers, on, PARAM_UINT8);
    }
    return 1;
}

int CssPagination(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // Both items are written on every call, so a value that names just one of them clears the
    // other, and "none" clears both.
    const bool both = Is(v, u"widow-orphan lines-together");
    HtmlSetInt(t.paragraph, HtmlParaFormatKey::WidowControl, both || Is(v, u"widow-orphan") ? 1 : 0,
               PARAM_INT8);
    HtmlSetInt(t.paragraph, HtmlParaFormatKey::KeepTogether, both || Is(v, u"lines-together") ? 1 : 0,
               PARAM_INT8);
    return 1;
}

int CssPageBreakAfter(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (Is(v, u"avoid")) HtmlSetInt(t.paragraph, HtmlParaFormatKey::KeepWithNext, 1, PARAM_INT8);
    return 1;
}

int CssPageBreakBefore(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (Is(v, u"always")) HtmlSetInt(t.paragraph, HtmlParaFormatKey::PageBreakBefore, 1, PARAM_INT8);
    return 1;
}

int CssMirrorIndents(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (Is(v, u"yes")) HtmlSetInt(t.paragraph, HtmlParaFormatKey::MirrorIndents, 1, PARAM_INT8);
    return 1;
}

int CssTabInterval(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    int kind = 0;
    int32_t value = 0;
    Measure(v, kind, value);
    // Stored as measured, not doubled like the paragraph's indents.
    HtmlSetInt(t.paragraph, HtmlParaFormatKey::TabInterval, value, PARAM_INT32);
    return 1;
}

int CssOutlineLevel(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // Marks the paragraph as having an outline level with kind 1, the kind CssList gives to
    // two-character heading selectors, and shares the Level item with it.
    HtmlSetInt(t.paragraph, HtmlParaFormatKey::OutlineKind, 1, PARAM_INT8);
    HtmlSetInt(t.paragraph, HtmlParaFormatKey::Level, Decimal(v), PARAM_UINT8);
    return 1;
}

// Sides that the value does not give are written as 0, so earlier paddings never survive this
// handler; CssPadding in contrast writes only the sides it is given. Words returns at most four
// entries, which keeps the index within the array.
int CssPaddingAlt(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    const std::vector<std::u16string> w = Words(v, 4, 9);
    int32_t sides[4] = {0, 0, 0, 0}; // top, right, bottom, left
    for (size_t i = 0; i < w.size(); ++i) {
        int kind = 0;
        Measure(w[i], kind, sides[i]);
    }
    if (t.inCell) {
        const CZorHtmlNode& box = t.box.node;
        HtmlSetInt(box, HtmlBoxKey::PaddingTop, sides[0], PARAM_INT32);
        HtmlSetInt(box, HtmlBoxKey::PaddingRight, sides[1], PARAM_INT32);
        HtmlSetInt(box, HtmlBoxKey::PaddingBottom, sides[2], PARAM_INT32);
        HtmlSetInt(box, HtmlBoxKey::PaddingLeft, sides[3], PARAM_INT32);
    } else {
        // A paragraph has padding items of its own, written with a different type from the box's.
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::PaddingLeft, sides[3], PARAM_LONG);
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::PaddingRight, sides[1], PARAM_LONG);
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::PaddingTop, sides[0], PARAM_LONG);
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::PaddingBottom, sides[2], PARAM_LONG);
    }
    return 1;
}

// Style nodes.

int CssStyleName(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    SetString(t.style, HtmlStyleKey::DisplayName, v);
    return 1;
}

int CssStyleParent(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    const HtmlContext* context = HtmlContext::Current();
    // The name is turned into an index at this moment, so a parent that enters the style table
    // later is not found. Without a current context the parent is -1.
    HtmlSetInt(t.style, HtmlStyleKey::Parent, context ? context->FindStyleIndexByName(TrimHtmlSpace(v)) : -1,
               PARAM_LONG);
    return 1;
}

int CssTabCount(const char16_t*, const char16_t*, CssDeclarationTarget& t)
{
    t.tabCount = 1;
    return 1;
}

// Borders.

int CssBorder(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // In cells and where the target asks for it, the style word comes first; elsewhere the width
    // does.
    BorderShorthand(t, v, 0, t.inCell || t.styleFirst);
    return 1;
}

// These values put the style first wherever they stand, so the target's setting is not asked.
int CssBorderAlt(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    BorderShorthand(t, v, 0, true);
    return 1;
}

// The side comes from the property's name, which is why this handler, unlike most, needs its first
// argument.
int CssBorderSide(const char16_t* name, const char16_t* v, CssDeclarationTarget& t)
{
    BorderShorthand(t, v, SideOfName(name), t.inCell || t.styleFirst);
    return 1;
}

int CssBorderSideAlt(const char16_t* name, const char16_t* v, CssDeclarationTarget& t)
{
    BorderShorthand(t, v, SideOfName(name), true);
    return 1;
}

int CssBorderStyle(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    StyleSides(t.border, TrimHtmlSpace(v), 0);
    return 1;
}

int CssBorderWidth(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    WidthSides(t.border, TrimHtmlSpace(v), 0);
    return 1;
}

int CssBorderColor(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    ColourSides(t.border, TrimHtmlSpace(v), 0);
    return 1;
}

// border-top-style, mso-border-left-width-alt and their sisters.
int CssBorderSidePart(const char16_t* name, const char16_t* v, CssDeclarationTarget& t)
{
    // The name carries both the side and the part. "border-top-style" writes the style of side 3;
    // a name with no known part writes nothing.
    const View n(name);
    const View value = TrimHtmlSpace(v);
    const int side = SideOfName(n);
    if (n.find(u"-style") != View::npos)
        StyleSides(t.border, value, side);
    else if (n.find(u"-width") != View::npos)
        WidthSides(t.border, value, side);
    else if (n.find(u"-color") != View::npos)
        ColourSides(t.border, value, side);
    return 1;
}

int CssDiagonalDown(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    Diagonal(t, v, HtmlBorderKey::DiagonalDown);
    return 1;
}

int CssDiagonalUp(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    Diagonal(t, v, HtmlBorderKey::DiagonalUp);
    return 1;
}

// Naming a width is enough to switch this diagonal on. The width item is shared with the other
// diagonal.
int CssDiagonalDownWidth(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    HtmlSetInt(t.border, HtmlBorderKey::DiagonalDown, 1, PARAM_UINT16);
    HtmlSetInt(t.border, HtmlBorderKey::DiagonalWidth, Int(Len(v)), PARAM_INT32);
    return 1;
}

int CssDiagonalUpWidth(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    HtmlSetInt(t.border, HtmlBorderKey::DiagonalUp, 1, PARAM_UINT16);
    HtmlSetInt(t.border, HtmlBorderKey::DiagonalWidth, Int(Len(v)), PARAM_INT32);
    return 1;
}

// Shading and columns.

int CssShading(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // Shading takes the place of a highlight, so the character's highlight is set to -1. The
    // fill's pattern items are not touched, and a pattern set by CssPattern stays.
    HtmlSetInt(t.character, HtmlCharKey::Highlight, -1, PARAM_UINT32);
    HtmlSetInt(t.fill.node, HtmlShadingKey::Kind, 1, PARAM_ULONG);
    // "windowtext" as a shading gives white instead of the text colour. The comparison is exact,
    // without trimming or change of case.
    const LONG colour = View(v) == u"windowtext" ? 0xFFFFFF : static_cast<LONG>(Colour(v) & 0xFFFFFF);
    HtmlSetInt(t.fill.node, HtmlShadingKey::Background, colour, PARAM_ULONG);
    return 1;
}

// Reads a pattern name and a colour: "gray-25 blue" stores pattern 14 with a blue pattern colour.
// An unknown name leaves the whole fill alone, and the background is never written here. Coarse
// stripes arrive as their thin forms through PatternByName.
int CssPattern(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    const std::vector<std::u16string> w = Words(v, 2, 39);
    if (w.empty()) return 1;
    const int pattern = PatternByName(w[0]);
    if (pattern == -1) return 1;
    HtmlSetInt(t.fill.node, HtmlShadingKey::Pattern, pattern, PARAM_LONG);
    HtmlSetInt(t.fill.node, HtmlShadingKey::Kind, 1, PARAM_ULONG);
    HtmlSetInt(t.fill.node, HtmlShadingKey::PatternColour,
               static_cast<LONG>(Colour(w.size() > 1 ? View(w[1]) : View()) & 0xFFFFFF), PARAM_ULONG);
    return 1;
}

int CssColumns(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // The value is cut at 259 characters before it is split. The 130 words allow for the count,
    // the evenness word and 128 numbers.
    const View value = View(v).substr(0, std::min<size_t>(View(v).size(), 259));
    const std::vector<std::u16string> w = Words(value, 130, 259);
    if (w.empty()) return 1;
    // The column items go to the target's fontFace node.
    const CZorHtmlNode& columns = t.fontFace;
    HtmlSetInt(columns, HtmlColumnsKey::Count, Decimal(w[0]), PARAM_UINT8);
    if (w.size() < 2) return 1;
    HtmlSetInt(columns, HtmlColumnsKey::Even, Is(w[1], u"even") ? 1 : 0, PARAM_UINT8);
    std::vector<int32_t> gaps;
    // The numbers behind the second word are collected in order and stored as whole points: "2
    // uneven 100.5pt 20pt" gives a count of 2, evenness 0 and the array 100, 20. With one or two
    // words no array is written.
    for (size_t i = 2; i < w.size(); ++i) {
        std::u16string word = w[i];
        for (size_t at = word.find(u"pt"); at != std::u16string::npos; at = word.find(u"pt"))
            word.erase(at, 2);
        gaps.push_back(Decimal(word));
    }
    if (!gaps.empty()) WriteHtmlIntArray(columns, HtmlColumnsKey::Gaps, gaps);
    return 1;
}

int CssColumnSeparator(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (Is(v, u"solid")) HtmlSetInt(t.fontFace, HtmlColumnsKey::Separator, 1, PARAM_UINT8);
    return 1;
}

// The position of a floating table.

int CssTableAnchorHorizontal(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    TableAnchor(t, v, HtmlBoxKey::HorizontalAnchor);
    return 1;
}

int CssTableAnchorVertical(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    TableAnchor(t, v, HtmlBoxKey::VerticalAnchor);
    return 1;
}

int CssTableLeft(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // Each code packs two items: the high byte is the wrap side and the low byte the alignment.
    // "right" is 0x0102, so it writes wrap side 1 and alignment 2.
    static constexpr HtmlKeyword kWords[] = {{u"left", 0x0200},
                                             {u"right", 0x0102},
                                             {u"center", 0x0001},
                                             {u"inside", 0x0203},
                                             {u"outside", 0x0204}};
    const CZorHtmlNode& box = t.box.node;
    int code = HtmlKeywordCode(kWords, TrimHtmlSpace(v), -1);
    bool writeAlign = true;
    if (code < 0) {
        // A value that is no keyword is taken as a length. A non-zero one is stored as the offset
        // and gets the codes of "left". A zero result writes alignment 0 and leaves both the
        // offset and the wrap side as they were.
        const int32_t offset = Int(Len(v));
        if (offset != 0) {
            HtmlSetInt(box, HtmlBoxKey::HorizontalOffset, offset, PARAM_INT32);
            code = 0x0200;
        } else {
            code = 0;
            writeAlign = false;
        }
    }
    if (writeAlign) HtmlSetInt(box, HtmlBoxKey::WrapSide, code >> 8, PARAM_UINT8);
    HtmlSetInt(box, HtmlBoxKey::Placement, 0, PARAM_UINT8);
    HtmlSetInt(box, HtmlBoxKey::HorizontalAlign, code & 0xFF, PARAM_UINT8);
    return 1;
}

int CssTableTop(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    const CZorHtmlNode& box = t.box.node;
    HtmlSetInt(box, HtmlBoxKey::Placement, 0, PARAM_UINT8);
    // "inside" and "outside" share code 0 with "top". A length gives 0 too and is stored beside it
    // as the offset, unless it is zero.
    static constexpr HtmlKeyword kWords[] = {
        {u"top", 0}, {u"middle", 1}, {u"bottom", 2}, {u"inside", 0}, {u"outside", 0}};
    int code = HtmlKeywordCode(kWords, TrimHtmlSpace(v), -1);
    if (code < 0) {
        const int32_t offset = Int(Len(v));
        if (offset != 0) HtmlSetInt(box, HtmlBoxKey::VerticalOffset, offset, PARAM_INT32);
        code = 0;
    }
    HtmlSetInt(box, HtmlBoxKey::VerticalAlign, code, PARAM_UINT8);
    return 1;
}

// Any value but "never" allows overlap. The placement is set to 0 in both cases, as in the other
// handlers for a floating table.
int CssTableOverlap(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    HtmlSetInt(t.box.node, HtmlBoxKey::Placement, 0, PARAM_UINT8);
    HtmlSetInt(t.box.node, HtmlBoxKey::MayOverlap, Is(v, u"never") ? 0 : 1, PARAM_UINT8);
    return 1;
}

int CssElementWrap(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // Only "around" makes the table float; other values leave the placement and the overlap alone.
    if (!Is(v, u"around")) return 1;
    HtmlSetInt(t.box.node, HtmlBoxKey::Placement, 0, PARAM_UINT8);
    HtmlSetInt(t.box.node, HtmlBoxKey::MayOverlap, 1, PARAM_UINT8);
    return 1;
}

// Table cells.

int CssCellWidth(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (!t.inCell) return 1;
    int kind = 0;
    // The width goes into the target itself, not into a node item, so whoever reads the cell takes
    // it from there. Only the number is kept, not its kind.
    Measure(v, kind, t.cellWidth);
    return 1;
}

int CssCellHeight(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (!t.inCell) return 1;
    int kind = 0;
    Measure(v, kind, t.cellHeight);
    return 1;
}

int CssPadding(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (!t.inCell) return 1;
    // At most four words come back, one for each key below, so the index stays in range. Sides
    // without a word keep their values.
    const std::vector<std::u16string> w = Words(v, 4, 9);
    static constexpr HtmlBoxKey kKeys[] = {HtmlBoxKey::PaddingTop, HtmlBoxKey::PaddingRight,
                                           HtmlBoxKey::PaddingBottom, HtmlBoxKey::PaddingLeft};
    for (size_t i = 0; i < w.size(); ++i) {
        int kind = 0;
        int32_t value = 0;
        Measure(w[i], kind, value);
        HtmlSetInt(t.box.node, kKeys[i], value, PARAM_INT32);
    }
    return 1;
}

int CssIgnore(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (t.inCell && Is(v, u"colspan")) HtmlSetInt(t.box.node, HtmlBoxKey::IgnoreColumnSpan, 1, PARAM_UINT8);
    return 1;
}

int CssRowSpan(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // A span has to fit the 8-bit item: 300 becomes 255, and a negative number becomes 0.
    if (t.inCell) HtmlSetInt(t.box.node, HtmlBoxKey::RowSpan, std::clamp(Decimal(v), 0, 255), PARAM_UINT8);
    return 1;
}

// Lists, list levels and tab stops.

int CssList(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // "ignore" says nothing about a list, so the handler ends here without touching the paragraph.
    if (Is(v, u"ignore")) {
        // A span's "ignore" marks its text as the list item's bullet or number.
        if (t.styleFirst || t.span) t.listTextIgnored = 1;
        return 1;
    }
    LONG kind = 2;
    // In a rule, a two-character selector ending in a digit from 1 to 9, such as "h1", gives
    // outline kind 1 instead of 2.
    if (t.rule) {
        const WCHAR* selector = HtmlGetString(t.style, HtmlStyleKey::Selector);
        const View name = selector ? View(reinterpret_cast<const char16_t*>(selector)) : View();
        if (name.size() == 2 && name[1] >= u'1' && name[1] <= u'9') kind = 1;
    }
    HtmlSetInt(t.paragraph, HtmlParaFormatKey::OutlineKind, kind, PARAM_INT8);
    // The value has three words, as in "l0 level2 lfo1". The first leads to the style entry "@list
    // l0", the second gives level 2 behind its five letters, and the third gives 1 behind its
    // three.
    const std::vector<std::u16string> w = Words(v, 3, 39);
    auto word = [&](size_t i) { return i < w.size() ? View(w[i]) : View(); };
    HtmlContext* context = HtmlContext::Current();
    int32_t list = 0;
    // "@list " and a word of at most 33 characters.
    const std::u16string name = u"@list " + std::u16string(word(0).substr(0, 33));
    const int found = context && !word(0).empty() ? context->FindStyleIndexByName(name) : -1;
    // Without such an entry the list number stays 0 and InList is not written. The later steps
    // still run, with list 0.
    if (const CZorHtmlNode* entry = context ? context->FindEntry(HtmlTable::Style, found) : nullptr) {
        list = HtmlGetInt(*entry, HtmlStyleKey::List, -1);
        HtmlSetInt(t.paragraph, HtmlParaFormatKey::InList, list, PARAM_INT32);
    }
    HtmlSetInt(t.paragraph, HtmlParaFormatKey::Level, word(1).size() > 5 ? Decimal(word(1).substr(5)) : 0,
               PARAM_UINT8);
    const int32_t override = word(2).size() > 3 ? Decimal(word(2).substr(3)) : 0;
    // The first paragraph of each list, per reading.
    if (context) {
        std::map<int32_t, int32_t>& firstUse = context->ListFirstUse();
        // The map outlives this call, so only the first paragraph met for a list gets the List
        // item. The number from the third word is remembered with it, and later paragraphs do not
        // replace it.
        if (firstUse.find(list) == firstUse.end()) {
            HtmlSetInt(t.paragraph, HtmlParaFormatKey::List, list, PARAM_UINT8);
            firstUse.emplace(list, override);
        }
    }
    return 1;
}

int CssListId(const char16_t*, const char16_t*, CssDeclarationTarget& t)
{
    HtmlSetInt(t.list.node, HtmlListKey::Type, 0, PARAM_UINT8);
    const View selector(t.style.text);
    View word;
    if (selector.starts_with(u"@list")) word = TrimHtmlSpace(selector.substr(5));
    word = word.substr(0, word.find(u' '));
    HtmlContext* context = HtmlContext::Current();
    if (Decimal(word) == 0 && context) context->ListFirstUse().clear();
    return 1;
}

int CssListType(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // "hybrid" gives 1 and everything else 0. CssListId writes 0 into the same item, so it must
    // not be handled after a "hybrid".
    HtmlSetInt(t.list.node, HtmlListKey::Type, Is(v, u"hybrid") ? 1 : 0, PARAM_UINT8);
    return 1;
}

int CssLevelText(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (t.listLevel <= 0 || t.listLevel > 9) return 1;
    std::u16string text;
    for (char16_t c : View(v)) {
        // Backslashes are dropped and the placeholder sign changes from "%" to "^": "\(%1\)"
        // becomes "(^1)".
        if (c == u'\\') continue;
        text.push_back(c == u'%' ? u'^' : c);
    }
    SetString(t.list.node, HtmlKeyAt(HtmlListKey::LevelText, static_cast<DWORD>(t.listLevel) - 1), text);
    return 1;
}

int CssLevelNumberFormat(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    // Level 1 uses the NumberFormat key itself and level 9 the one eight behind it; outside these
    // levels nothing is written, as no key belongs to them.
    if (t.listLevel > 0 && t.listLevel <= 9)
        HtmlSetInt(t.list.node, HtmlKeyAt(HtmlListKey::NumberFormat, static_cast<DWORD>(t.listLevel) - 1),
                   ParseCssNumberFormat(v), PARAM_UINT8);
    return 1;
}

int CssLevelStartAt(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (t.listLevel <= 0 || t.listLevel > 9) return 1;
    const int32_t start = Decimal(v);
    // The start numbers lie directly behind the Type key, so the level is added without taking off
    // 1: level 1 uses the key after Type. A start of 0, also the result of a value without digits,
    // is stored as 1.
    HtmlSetInt(t.list.node, HtmlKeyAt(HtmlListKey::Type, static_cast<DWORD>(t.listLevel)),
               start == 0 ? 1 : start, PARAM_UINT8);
    return 1;
}

int CssLevelNumberPosition(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    if (t.listLevel <= 0 || t.listLevel > 9) return 1;
    // Anything but "left" and "right" counts as centred.
    const LONG position = Is(v, u"left") ? 0 : Is(v, u"right") ? 2 : 1;
    HtmlSetInt(t.list.node, HtmlKeyAt(HtmlListKey::NumberAlign, static_cast<DWORD>(t.listLevel) - 1),
               position, PARAM_UINT8);
    return 1;
}

int CssLevelSuffix(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    const DWORD level = t.listLevel > 0 && t.listLevel <= 9 ? static_cast<DWORD>(t.listLevel) : 0;
    if (Is(v, u"space"))
        HtmlSetInt(t.list.node, HtmlKeyAt(HtmlListKey::Suffix, level - 1), 1, PARAM_UINT8);
    else if (Is(v, u"none"))
        HtmlSetInt(t.list.node, HtmlKeyAt(HtmlListKey::Suffix, level - 1), 2, PARAM_UINT8);
    return 1;
}

int CssListStyleImage(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    std::u16string text(v);
    for (size_t at = text.find(u"url(\"file:///"); at != std::u16string::npos;
         at = text.find(u"url(\"file:///"))
        text.erase(at, 13);
    for (size_t at = text.find(u"\")"); at != std::u16string::npos; at = text.find(u"\")"))
        text.erase(at, 2);
    const DWORD level = t.listLevel > 0 && t.listLevel <= 9 ? static_cast<DWORD>(t.listLevel) : 0;
    SetString(t.list.node, HtmlKeyAt(HtmlListKey::PictureBullet, level - 1), text);
    return 1;
}

// Reads stops as a sequence of words in which alignment and leader may be left out. State 0 waits
// for a new stop, state 1 has an alignment, state 2 has a leader; a position completes the stop.
// "right dotted 36pt 72pt" gives two stops, both right-aligned (2) and dotted (1), because a bare
// position repeats the previous settings.
int CssTabStops(const char16_t*, const char16_t* v, CssDeclarationTarget& t)
{
    static constexpr HtmlKeyword kAlign[] = {
        {u"left", 0}, {u"center", 1}, {u"right", 2}, {u"decimal", 3}, {u"bar blank", 4}};
    static constexpr HtmlKeyword kLeader[] = {{u"blank", 0}, {u"dotted", 1}, {u"dashed", 2},
                                              {u"lined", 3}, {u"middot", 4}, {u"heavy", 2}};
    const View value = View(v).substr(0, std::min<size_t>(View(v).size(), 1023));
    std::vector<HtmlTabStop> stops;
    int state = 0;
    int alignment = -1;
    int leader = -1;
    int previousAlignment = -1;
    int previousLeader = -1;
    // Remembers the settings for the stops that follow and goes back to waiting. The parameters
    // come as alignment, leader, position, while the structure takes position, leader, alignment.
    auto complete = [&](int a, int l, int32_t position) {
        stops.push_back({position, l, a});
        previousAlignment = a;
        previousLeader = l;
        state = 0;
    };
    for (std::u16string word : Words(value, 1024, 1023)) {
        if (EqualsAsciiNoCase(word, u"list")) continue;
        // Words splits at spaces, so the table's "bar blank" arrives as two words. "bar" is
        // widened to match it, and the "blank" that follows is then read as leader 0.
        if (EqualsAsciiNoCase(word, u"bar")) word = u"bar blank";
        const int a = HtmlKeywordCode(kAlign, word, -1);
        const int l = a < 0 ? HtmlKeywordCode(kLeader, word, -1) : -1;
        int kind = 0;
        int32_t position = 0;
        if (a < 0 && l < 0) Measure(word, kind, position);
        switch (state) {
        case 0:
            if (a >= 0) {
                alignment = a;
                state = 1;
            } else if (l >= 0) {
                leader = l;
                // A stop that begins with a leader keeps the alignment of the stop before it if
                // that was written out. "right 36pt dotted 72pt" makes the second stop
                // right-aligned too; otherwise the alignment is 0.
                if (!(alignment == previousAlignment && previousAlignment != -1)) alignment = 0;
                state = 2;
            } else if (previousLeader != -1) {
                complete(previousAlignment, previousLeader, position);
            } else {
                complete(0, 0, position);
            }
            break;
        case 1:
            if (l >= 0) {
                leader = l;
                state = 2;
            } else {
                // With no leader of its own the stop takes the previous one's, or 0 if it is the
                // first.
                complete(alignment, previousLeader == -1 ? 0 : previousLeader, position);
            }
            break;
        default:
            complete(alignment < 0 ? 0 : alignment, leader < 0 ? 0 : leader, position);
            break;
        }
    }
    // A value without any stop leaves the node's earlier stops in place.
    if (!stops.empty()) WriteTabStops(stops, t.tabs);
    return 1;
}
