/*
 * Converts outline and fill settings between pugixml elements and the item lists of two drawing
 * nodes. Each reader turns attribute text into numbers through the keyword tables or the CSS
 * parsers and stores them as items; each writer fetches the items and turns them back through name
 * arrays indexed by the same codes, so a table and its array have to change together. The readers
 * also use the node as working memory: later steps fetch items stored by earlier ones, such as the
 * background colour from which a second colour is derived. That makes the order of their steps
 * significant. The HSV functions serve that derivation.
 */
#include "formats/html/vml/vmlstrokefill.h"

#include "formats/html/css/cssvalues.h"
#include "formats/html/css/htmlformatcss.h"
#include "formats/html/htmltext.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "platform/base/convert.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace VmlStrokeFillImpl {

using Keyword = HtmlKeyword;

template <size_t N>
int CodeOf(const Keyword (&table)[N], std::u16string_view text, int otherwise)
{
    return HtmlKeywordCode(table, text, otherwise);
}

// Several names share a code, so reading and writing normalises them: "shortdash" and "dash" both
// become 1, which WriteVmlStroke writes as "dash". The codes 0 to 7 index kDashNames there.
constexpr Keyword kDashes[] = {
    {u"solid", 0},           {u"shortdash", 1},   {u"shortdot", 2},       {u"shortdashdot", 3},
    {u"shortdashdotdot", 4}, {u"dot", 2},         {u"dash", 1},           {u"longdash", 5},
    {u"dashdot", 3},         {u"longdashdot", 6}, {u"longdashdotdot", 7},
};
// The codes start at 1 because style 0 stands for no outline. They index kStyleNames in
// WriteVmlStroke.
constexpr Keyword kLineStyles[] = {
    {u"single", 1}, {u"thinthin", 2}, {u"thinthick", 3}, {u"thickthin", 4}, {u"thickbetweenthin", 5},
};
// The codes index kArrowNames in WriteVmlStroke; 0 is left for no arrowhead.
constexpr Keyword kArrows[] = {{u"block", 1}, {u"classic", 3}, {u"diamond", 4}, {u"oval", 5}, {u"open", 2}};
// Lengths and widths use the same scale of 0 to 2 because both end up in the one size item of an
// arrowhead.
constexpr Keyword kLengths[] = {{u"short", 0}, {u"medium", 1}, {u"long", 2}};
constexpr Keyword kWidths[] = {{u"narrow", 0}, {u"medium", 1}, {u"wide", 2}};

// pugixml gives an empty string for a missing attribute, so the result alone can't tell missing
// from empty. Callers for which that matters ask Has first.
std::u16string Attr(const pugi::xml_node& node, const char* name)
{
    return QelUtf8ToUtf16(node.attribute(name).value());
}

bool Has(const pugi::xml_node& node, const char* name)
{
    return static_cast<bool>(node.attribute(name));
}

// "#rrggbb" of a model colour (red in the low byte).
std::string HexColor(COLORREF color)
{
    char text[16];
    // The mask drops the top byte, which keeps the text at six digits: 0x000000FF, pure red, gives
    // "#ff0000".
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(SwapRedBlue(color) & 0xFFFFFF));
    return text;
}

// The value is rounded to float precision before it is printed. Even the largest float needs just
// 39 digits, a sign, the point and two decimals, so 64 characters hold the result.
std::string Fixed2(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(static_cast<float>(v)));
    return text;
}

// Appends without looking for an attribute of the same name, so a second call with that name would
// leave the element with a duplicate. The node is a pugixml handle; passing it by value still
// changes the document.
void Set(pugi::xml_node node, const char* name, const std::string& value)
{
    node.append_attribute(name).set_value(value.c_str());
}

template <HtmlKeyEnum K>
LONG Item(const CZorHtmlNode& node, K key, LONG otherwise)
{
    return HtmlGetInt(node, key, otherwise);
}

// Tells a stored item from a missing one, which Item can't do because it answers the fallback for
// a missing item.
template <HtmlKeyEnum K>
bool HasItem(const CZorHtmlNode& node, K key)
{
    return node.attributes && node.attributes->HasItem(HtmlKey(key));
}

// Drops the fraction towards zero and saturates at the int32_t limits: -1.9 gives -1 and 3e9 gives
// 2147483647. Converting a double outside the range directly would be undefined.
int32_t Truncated(double v)
{
    // NaN passes through std::clamp unchanged, so it has to be caught before the cast.
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

} // namespace VmlStrokeFillImpl

// Items whose attributes are missing are left as they are, so values the caller has already put
// into the node survive as defaults.
void ReadVmlStroke(const pugi::xml_node& element, const CZorHtmlNode& stroke)
{
    namespace impl = VmlStrokeFillImpl;
    if (!element) return;
    // Style 0 is the form in which WriteVmlStroke recognises a missing outline. The v:stroke child
    // is not looked at in this case.
    if (EqualsAsciiNoCase(impl::Attr(element, "stroked"), u"f")) {
        HtmlSetInt(stroke, HtmlStrokeKey::Style, 0);
        return;
    }
    const pugi::xml_node s = element.child("v:stroke");
    if (!s) return;
    if (impl::Has(s, "dashstyle")) {
        const std::u16string dash = impl::Attr(s, "dashstyle");
        int code = impl::CodeOf(impl::kDashes, dash, 0);
        // "1 1" has no entry in kDashes, so its code is set here: 8 with round caps, otherwise 2,
        // the code of "dot". WriteVmlStroke writes "1 1" for both and adds the round endcap for 8.
        if (dash == u"1 1") code = EqualsAsciiNoCase(impl::Attr(s, "endcap"), u"round") ? 8 : 2;
        HtmlSetInt(stroke, HtmlStrokeKey::Dash, code);
    }
    // The fallback is 1, a single line, and not 0, because 0 would remove the outline.
    if (impl::Has(s, "linestyle"))
        HtmlSetInt(stroke, HtmlStrokeKey::Style,
                   impl::CodeOf(impl::kLineStyles, impl::Attr(s, "linestyle"), 1));
    if (impl::Has(s, "startarrow"))
        HtmlSetInt(stroke, HtmlStrokeKey::StartArrow,
                   impl::CodeOf(impl::kArrows, impl::Attr(s, "startarrow"), 0));
    if (impl::Has(s, "endarrow"))
        HtmlSetInt(stroke, HtmlStrokeKey::EndArrow,
                   impl::CodeOf(impl::kArrows, impl::Attr(s, "endarrow"), 0));
    // Asks the node and not the attributes, so an arrowhead that was stored before this call also
    // lets its size be read. This has to follow the two arrow steps above.
    const bool start = impl::Item(stroke, HtmlStrokeKey::StartArrow, 0) != 0;
    const bool end = impl::Item(stroke, HtmlStrokeKey::EndArrow, 0) != 0;
    // An arrowhead has one size: its width, read after its length, wins.
    if (start && impl::Has(s, "startarrowlength"))
        HtmlSetInt(stroke, HtmlStrokeKey::StartArrowSize,
                   impl::CodeOf(impl::kLengths, impl::Attr(s, "startarrowlength"), 1), PARAM_UINT8);
    if (end && impl::Has(s, "endarrowlength"))
        HtmlSetInt(stroke, HtmlStrokeKey::EndArrowSize,
                   impl::CodeOf(impl::kLengths, impl::Attr(s, "endarrowlength"), 1), PARAM_UINT8);
    if (start && impl::Has(s, "startarrowwidth"))
        HtmlSetInt(stroke, HtmlStrokeKey::StartArrowSize,
                   impl::CodeOf(impl::kWidths, impl::Attr(s, "startarrowwidth"), 1), PARAM_UINT8);
    if (end && impl::Has(s, "endarrowwidth"))
        HtmlSetInt(stroke, HtmlStrokeKey::EndArrowSize,
                   impl::CodeOf(impl::kWidths, impl::Attr(s, "endarrowwidth"), 1), PARAM_UINT8);
    if (impl::Has(s, "weight")) {
        const int32_t weight = impl::Truncated(ParseCssLength(impl::Attr(s, "weight")));
        // Zero, negative and NaN weights, and those below 1 that truncate to 0, leave the weight
        // already in the node unchanged.
        if (weight > 0) HtmlSetInt(stroke, HtmlStrokeKey::Weight, weight);
    }
}

// A missing style item counts as 0 and is written like a stored 0: as stroked="f", without a
// child. The colour and weight go on the element itself, the remaining settings on the child.
bool WriteVmlStroke(pugi::xml_node element, const CZorHtmlNode& stroke)
{
    namespace impl = VmlStrokeFillImpl;
    if (!element) return false;
    const LONG style = impl::Item(stroke, HtmlStrokeKey::Style, 0);
    if (style == 0) {
        impl::Set(element, "stroked", "f");
        return false;
    }
    const auto color = static_cast<COLORREF>(impl::Item(stroke, HtmlStrokeKey::Colour, 0));
    // Black is not written, whether it is stored or comes from the fallback.
    if ((color & 0xFFFFFF) != 0) impl::Set(element, "strokecolor", impl::HexColor(color));
    const LONG weight = impl::Item(stroke, HtmlStrokeKey::Weight, 0);
    // The stored weight is in hundredths of a point: 75 gives "0.75pt".
    if (weight != 0) impl::Set(element, "strokeweight", impl::Fixed2(weight / 100.0) + "pt");
    pugi::xml_node s = element.append_child("v:stroke");
    if (!s) return false;
    const LONG dash = impl::Item(stroke, HtmlStrokeKey::Dash, 0);
    if (dash != 0) {
        static constexpr const char* kDashNames[] = {
            "solid",           "dash",     "1 1",         "dashdot",
            "shortdashdotdot", "longdash", "longdashdot", "longdashdotdot"};
        if (dash == 8) impl::Set(s, "endcap", "round");
        // Code 8 lies past the end of kDashNames and is handled before the array is indexed.
        // Negative codes and those above 8 become "solid".
        impl::Set(s, "dashstyle", dash == 8 ? "1 1" : (dash > 0 && dash < 8 ? kDashNames[dash] : "solid"));
    }
    if (style != 1) {
        // Style 0 has returned above and style 1 is skipped, so the first two entries just keep
        // the index equal to the style.
        static constexpr const char* kStyleNames[] = {"single",    "single",    "thinthin",
                                                      "thinthick", "thickthin", "thickbetweenthin"};
        impl::Set(s, "linestyle", style >= 0 && style <= 5 ? kStyleNames[style] : "single");
    }
    // Codes 4 and 6 share "diamond", so a stored 6 is read back as 4. Codes outside 1 to 6 write
    // no arrow attribute.
    static constexpr const char* kArrowNames[] = {"",        "block", "open",   "classic",
                                                  "diamond", "oval",  "diamond"};
    const LONG startArrow = impl::Item(stroke, HtmlStrokeKey::StartArrow, 0);
    const LONG endArrow = impl::Item(stroke, HtmlStrokeKey::EndArrow, 0);
    if (startArrow >= 1 && startArrow <= 6) impl::Set(s, "startarrow", kArrowNames[startArrow]);
    if (endArrow >= 1 && endArrow <= 6) impl::Set(s, "endarrow", kArrowNames[endArrow]);
    const LONG startSize = impl::Item(stroke, HtmlStrokeKey::StartArrowSize, 0);
    const LONG endSize = impl::Item(stroke, HtmlStrokeKey::EndArrowSize, 0);
    auto length = [](LONG size) { return size == 0 ? "short" : (size == 2 ? "long" : "medium"); };
    auto width = [](LONG size) { return size == 0 ? "narrow" : (size == 2 ? "wide" : "medium"); };
    // Size 1 is medium on both scales and writes neither attribute. Other sizes write a length and
    // a width that agree, 2 giving "long" and "wide", so ReadVmlStroke gets the same size from
    // either one.
    if (startArrow != 0 && startSize != 1) impl::Set(s, "startarrowlength", length(startSize));
    if (endArrow != 0 && endSize != 1) impl::Set(s, "endarrowlength", length(endSize));
    if (startArrow != 0 && startSize != 1) impl::Set(s, "startarrowwidth", width(startSize));
    if (endArrow != 0 && endSize != 1) impl::Set(s, "endarrowwidth", width(endSize));
    return true;
}

// Works in whole numbers, so a colour converted to HSV and back can shift slightly: a blue of 128
// beside a red of 255 and a green of 0 returns as 127.
VmlHsv RgbToHsv(COLORREF color)
{
    const int r = static_cast<int>(color & 0xFF);
    const int g = static_cast<int>(color >> 8 & 0xFF);
    const int b = static_cast<int>(color >> 16 & 0xFF);
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    VmlHsv hsv;
    hsv.value = max * 100 / 255;
    // Black has a maximum of 0, which must not become the divisor.
    hsv.saturation = max == 0 ? 0 : (max - min) * 100 / max;
    // Greys keep hue 0. Leaving here also keeps the division by d below from dividing by zero,
    // since equal channels have saturation 0.
    if (hsv.saturation == 0) return hsv;
    const auto d = static_cast<float>(max - min);
    // Each of the three is the channel's distance from the maximum, from 0 for the largest channel
    // to 1 for the smallest.
    const float rr = static_cast<float>(max - r) / d;
    const float gg = static_cast<float>(max - g) / d;
    const float bb = static_cast<float>(max - b) / d;
    int h;
    if (r == max)
        h = static_cast<int>(60.0f * (bb - gg));
    else if (g == max)
        h = 120 + static_cast<int>(60.0f * (rr - bb));
    else
        h = 240 + static_cast<int>(60.0f * (gg - rr));
    // Reds that lean towards blue come out negative: r 255, g 0, b 128 gives -30, stored as 330.
    hsv.hue = h < 0 ? h + 360 : h;
    return hsv;
}

// Out-of-range input is accepted: saturation and value are clamped to 0 to 100, and the hue is
// wrapped, so -30 counts as 330.
COLORREF HsvToRgb(const VmlHsv& hsv)
{
    const int s = std::clamp(hsv.saturation, 0, 100);
    const int v = std::clamp(hsv.value, 0, 100);
    if (s == 0) {
        const int c = v * 255 / 100;
        return static_cast<COLORREF>(c | c << 8 | c << 16);
    }
    int h = hsv.hue % 360;
    if (h < 0) h += 360;
    // i is the sixth of the colour circle and f the degrees into it. Within a sixth one channel
    // stays at the maximum w, one at the minimum p, and the third falls (q) or rises (t) with f.
    // Hue 330 at full saturation and value has i 5, f 30 and q 127, giving r 255, g 0, b 127.
    const int i = h / 60;
    const int f = h % 60;
    const int p = ((100 - s) * v / 100) * 255 / 100;
    const int q = ((100 - s * f / 60) * v / 100) * 255 / 100;
    const int t = ((100 - (60 - f) * s / 60) * v / 100) * 255 / 100;
    const int w = v * 255 / 100;
    // These starting values are the result for the last sixth, hue 300 to 359, which the switch
    // leaves to its default.
    int r = w, g = p, b = q;
    switch (i) {
    case 0:
        r = w, g = t, b = p;
        break;
    case 1:
        r = q, g = w, b = p;
        break;
    case 2:
        r = p, g = w, b = t;
        break;
    case 3:
        r = p, g = q, b = w;
        break;
    case 4:
        r = t, g = p, b = w;
        break;
    default:
        break;
    }
    return static_cast<COLORREF>(r | g << 8 | b << 16);
}

// The number becomes a percentage e: below 100 darkens, 100 keeps the colour, and 200 is white.
// "fill darken(118)" gives 47, so the value drops to 47% of itself. "fill lighten(51)" gives 510 -
// 51 = 459 and then 183, which moves the value 83% of the way to 100 and takes 83% off the
// saturation; pure red becomes r 255, g 211, b 211.
COLORREF DeriveFillColor(std::u16string_view text, COLORREF color)
{
    const size_t open = text.find(u'(');
    if (open == std::u16string_view::npos) return 0;
    int64_t n = 0;
    // Digits count only directly after the parenthesis; without one there n stays 0. The cap on
    // each step keeps a long run of digits from overflowing.
    for (size_t i = open + 1; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        n = std::min<int64_t>(n * 10 + (text[i] - u'0'), 100000);
    // Text without "darken" is treated as lightening, whatever word it holds.
    if (text.find(u"darken") == std::u16string_view::npos) n = 510 - n;
    const int e = static_cast<int>(
        std::clamp<int64_t>(static_cast<int64_t>(static_cast<double>(n) / 2.5), -100000, 200));
    VmlHsv hsv = RgbToHsv(color);
    if (e > 100) {
        const int t = std::min(e - 100, 100);
        hsv.value = static_cast<int>(hsv.value + (100.0 - hsv.value) * t / 100.0);
        hsv.saturation = static_cast<int>(hsv.saturation - hsv.saturation * t / 100.0);
    } else {
        // A large lighten number makes e negative; the lower limit of 0 then gives black.
        hsv.value = std::max(0, static_cast<int>(hsv.value * static_cast<double>(e) / 100.0));
    }
    return HsvToRgb(hsv);
}

void ReadVmlFill(const pugi::xml_node& element, const CZorHtmlNode& fill)
{
    namespace impl = VmlStrokeFillImpl;
    if (!element) return;
    if (impl::Has(element, "fillcolor")) {
        // Kind 1 holds when there is no v:fill child; with one, the kind is stored again further
        // down. The background has to be in the node before color2 is read, because a derived
        // second colour starts from it.
        HtmlSetInt(fill, HtmlShadingKey::Kind, 1, PARAM_ULONG);
        HtmlSetInt(fill, HtmlShadingKey::Background,
                   static_cast<LONG>(ParseCssColor(impl::Attr(element, "fillcolor")) & 0xFFFFFF),
                   PARAM_ULONG);
    }
    const pugi::xml_node f = element.child("v:fill");
    if (!f) return;
    if (impl::Has(f, "color2")) {
        const std::u16string text = impl::Attr(f, "color2");
        const COLORREF second =
            text.starts_with(u"fill ")
                ? DeriveFillColor(
                      text, static_cast<COLORREF>(impl::Item(fill, HtmlShadingKey::Background, 0xFFFFFF)))
                : ParseCssColor(text);
        HtmlSetInt(fill, HtmlShadingKey::PatternColour, static_cast<LONG>(second & 0xFFFFFF), PARAM_ULONG);
    }
    if (impl::Has(f, "opacity")) {
        const double opacity = std::clamp(ParseCssLength(impl::Attr(f, "opacity")), 0.0, 1.0);
        // The parsed opacity is a fraction and is stored on a scale of 0 to 255: 0.5 gives 127,
        // which WriteVmlFill writes as "0.50".
        HtmlSetInt(fill, HtmlShadingKey::Opacity, impl::Truncated(opacity * 255), PARAM_ULONG);
    }
    if (impl::Has(f, "src")) {
        std::u16string src = impl::Attr(f, "src");
        if (src.size() >= 5 && EqualsAsciiNoCase(std::u16string_view(src).substr(0, 5), u"file:")) {
            // file:///tmp/a.png names /tmp/a.png; file:///C:/a.png names C:/a.png.
            // Only the lower-case form is an address here; others stay as they are.
            if (src.compare(0, 7, u"file://") == 0) {
                src.erase(0, 7);
                if (src.size() >= 3 && src[0] == u'/' && src[2] == u':') src.erase(0, 1);
            }
        }
        HtmlSetString(fill, HtmlShadingKey::Picture, src);
    }
    // A v:fill without a type, or with one not listed below, stays at kind 1.
    int kind = 1;
    if (impl::Has(f, "type")) {
        const std::u16string type = impl::Attr(f, "type");
        if (EqualsAsciiNoCase(type, u"gradient")) {
            kind = 8;
            HtmlSetInt(fill, HtmlShadingKey::GradientKind, 1, PARAM_ULONG);
        } else if (EqualsAsciiNoCase(type, u"gradientradial")) {
            kind = 8;
            HtmlSetInt(fill, HtmlShadingKey::GradientKind, 4, PARAM_ULONG);
        } else if (EqualsAsciiNoCase(type, u"tile")) {
            kind = 16;
        } else if (EqualsAsciiNoCase(type, u"pattern")) {
            kind = 4;
        } else if (EqualsAsciiNoCase(type, u"frame")) {
            kind = 2;
            // The value has to differ from 0, because that is how WriteVmlFill tells "frame" from
            // "tile" for kind 2.
            HtmlSetInt(fill, HtmlShadingKey::PictureFrame, 5, PARAM_ULONG);
        }
    }
    // Replaces the kind stored for fillcolor. From here on the steps read details that belong to a
    // single kind.
    HtmlSetInt(fill, HtmlShadingKey::Kind, kind, PARAM_ULONG);
    if (kind == 4 && impl::Has(f, "fillhatchtype"))
        HtmlSetInt(fill, HtmlShadingKey::Pattern,
                   impl::Truncated(ParseCssLength(impl::Attr(f, "fillhatchtype"))), PARAM_LONG);
    if (kind != 8) return;
    if (impl::Has(f, "angle")) {
        // Kept in 64 bits because the absolute value of -2147483648 does not fit into 32. Dropping
        // the sign matches WriteVmlFill, which writes a stored 45 as "-45".
        const int64_t angle = impl::Truncated(ParseCssLength(impl::Attr(f, "angle")));
        HtmlSetInt(fill, HtmlShadingKey::GradientAngle,
                   static_cast<LONG>(std::min<int64_t>(std::abs(angle), 2147483647)), PARAM_ULONG);
    }
    // Both colours are fetched before either is stored, and a missing one counts as white. It must
    // run after color2 has been read, or it would exchange the wrong pair.
    auto swapColours = [&] {
        const LONG first = impl::Item(fill, HtmlShadingKey::Background, 0xFFFFFF);
        const LONG second = impl::Item(fill, HtmlShadingKey::PatternColour, 0xFFFFFF);
        HtmlSetInt(fill, HtmlShadingKey::Background, second, PARAM_ULONG);
        HtmlSetInt(fill, HtmlShadingKey::PatternColour, first, PARAM_ULONG);
    };
    if (impl::Item(fill, HtmlShadingKey::GradientKind, 0) == 1) {
        if (!impl::Has(f, "focus")) return;
        double focus = ParseCssLength(impl::Attr(f, "focus")) * 100;
        // A negative focus is expressed by exchanging the colours: a parsed -0.5 swaps them and
        // stores 50.
        if (focus < 0) {
            swapColours();
            focus = -focus;
        }
        HtmlSetInt(fill, HtmlShadingKey::FocusX, impl::Truncated(focus), PARAM_ULONG);
        return;
    }
    // Radial gradients have no angle here, so one stored a few steps above is reset.
    HtmlSetInt(fill, HtmlShadingKey::GradientAngle, 0, PARAM_ULONG);
    if (impl::Attr(f, "focus").starts_with(u"100")) swapColours();
    if (impl::Has(f, "focusposition")) {
        std::u16string text = impl::Attr(f, "focusposition");
        // Splitting drops a leading comma, which would turn y into x. With the zero in front,
        // ",0.5" gives x 0 and y 0.5, stored as 0 and 50.
        if (text.starts_with(u",")) text.insert(0, u"0");
        // Runs of commas and blanks part the two numbers ("0.5, 0.7").
        std::vector<CQelStringW> pieces;
        SplitText(text.c_str(), pieces, u", ");
        // A missing number counts as 0, so "0.5" alone gives y 0.
        auto piece = [&](size_t i) {
            return i < pieces.size() ? ParseCssLength(std::u16string_view(
                                           pieces[i].GetString(), static_cast<size_t>(pieces[i].GetLength())))
                                     : 0.0;
        };
        const double x = piece(0);
        const double y = piece(1);
        HtmlSetInt(fill, HtmlShadingKey::FocusX, impl::Truncated(x * 100), PARAM_ULONG);
        HtmlSetInt(fill, HtmlShadingKey::FocusY, impl::Truncated(y * 100), PARAM_ULONG);
    }
}

// A node without attributes leaves the element untouched, while a missing or zero kind writes
// filled="f". Both colours are written for all other kinds, white standing in for a missing one.
bool WriteVmlFill(pugi::xml_node element, const CZorHtmlNode& fill)
{
    namespace impl = VmlStrokeFillImpl;
    if (!element || !fill.HasAttributes()) return false;
    const LONG kind = impl::Item(fill, HtmlShadingKey::Kind, 0);
    if (kind == 0) {
        impl::Set(element, "filled", "f");
        return false;
    }
    impl::Set(element, "fillcolor",
              impl::HexColor(static_cast<COLORREF>(impl::Item(fill, HtmlShadingKey::Background, 0xFFFFFF))));
    pugi::xml_node f = element.append_child("v:fill");
    if (!f) return false;
    impl::Set(
        f, "color2",
        impl::HexColor(static_cast<COLORREF>(impl::Item(fill, HtmlShadingKey::PatternColour, 0xFFFFFF))));
    // Only a stored opacity is written: without one the fill is opaque.
    if (impl::HasItem(fill, HtmlShadingKey::Opacity)) {
        const LONG opacity = impl::Item(fill, HtmlShadingKey::Opacity, 255);
        if (opacity != 0) impl::Set(f, "opacity", impl::Fixed2(std::clamp(opacity, 0, 255) / 255.0));
    }
    if (const WCHAR* path = HtmlGetString(fill, HtmlShadingKey::Picture)) {
        const std::u16string p(path);
        // The title is the file name without its last extension, with either slash accepted as
        // separator: "C:\pics\a.b.png" gives "a.b". A name such as ".png" leaves nothing and gets
        // no title.
        const size_t slash = p.find_last_of(u"/\\");
        std::u16string title = slash == std::u16string::npos ? p : p.substr(slash + 1);
        const size_t dot = title.rfind(u'.');
        if (dot != std::u16string::npos) title.erase(dot);
        if (!title.empty()) impl::Set(f, "o:title", QelUtf16ToUtf8(title));
        impl::Set(f, "src", HtmlFileUrl(p));
    }
    const LONG gradient = impl::Item(fill, HtmlShadingKey::GradientKind, 0);
    switch (kind) {
    case 2:
        impl::Set(f, "type", impl::Item(fill, HtmlShadingKey::PictureFrame, 0) != 0 ? "frame" : "tile");
        break;
    case 16:
        impl::Set(f, "type", "tile");
        break;
    case 4:
        impl::Set(f, "type", "pattern");
        // A negative pattern number writes no hatch type; the fill is still marked as a pattern.
        if (impl::HasItem(fill, HtmlShadingKey::Pattern) &&
            impl::Item(fill, HtmlShadingKey::Pattern, -1) >= 0)
            impl::Set(f, "fillhatchtype", std::to_string(impl::Item(fill, HtmlShadingKey::Pattern, 0)));
        break;
    case 8: {
        // Gradient kinds other than 1 are written as radial.
        impl::Set(f, "type", gradient == 1 ? "gradient" : "gradientradial");
        const LONG angle = impl::Item(fill, HtmlShadingKey::GradientAngle, 0);
        // Widened before the sign changes, since negating the smallest 32-bit number would
        // overflow.
        if (angle != 0) impl::Set(f, "angle", std::to_string(-static_cast<int64_t>(angle)));
        if (gradient == 1) {
            impl::Set(f, "focus",
                      std::to_string(static_cast<uint32_t>(impl::Item(fill, HtmlShadingKey::FocusX, 0))) +
                          "%");
        } else {
            // The focus is stored in hundredths: 50 and 25 give "0.50,0.25", which ReadVmlFill
            // turns back into the same numbers.
            impl::Set(f, "focusposition",
                      impl::Fixed2(impl::Item(fill, HtmlShadingKey::FocusX, 0) / 100.0) + "," +
                          impl::Fixed2(impl::Item(fill, HtmlShadingKey::FocusY, 0) / 100.0));
        }
        break;
    }
    default:
        break;
    }
    return true;
}
