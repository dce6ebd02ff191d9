/*
 * Carries VML attributes and style properties into the drawing's box, fill and stroke nodes, and
 * turns a box node back into style text. On reading, DispatchVmlProperties looks each name up in a
 * map filled from VmlPropertyTable and runs its handler, which parses the text and stores an
 * integer or string on a node of the bundle. ApplyGroupTransform works on the numbers those
 * handlers stored, so it has to run after them. On writing, WriteVmlStyle goes through the box's
 * items by key and puts wrap settings on a w:wrap child instead of in the text. Handlers and
 * writer share their number codes, so a code changed on one side must change on the other.
 */
#include "formats/html/vml/vmlelement.h"

#include "formats/html/css/cssvalues.h"
#include "formats/html/htmltext.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace VmlElementImpl {

// Cuts the parsed number towards zero and holds it in the 32-bit range: 12.9 gives 12, -12.9 gives
// -12, and 3000000000 gives 2147483647. The NaN test must come before the cast, since clamp lets
// NaN through and converting it to an integer is undefined. Callers cannot tell a bad value from a
// real 0.
int32_t Length(std::u16string_view value)
{
    const double v = ParseCssLength(TrimHtmlSpace(value));
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

using Keyword = HtmlKeyword;

// Looks up the trimmed word in a table whose size is deduced from the argument; a word not in the
// table gives otherwise, which is how the handlers below get their default codes.
template <size_t N>
LONG CodeOf(const Keyword (&table)[N], std::u16string_view value, LONG otherwise)
{
    return HtmlKeywordCode(table, TrimHtmlSpace(value), otherwise);
}

// Stands in for names that are known but not stored. A table row needs a non-null handler, because
// a null one ends the table.
void Ignore(std::u16string_view, const VmlPropertyBundle&) {}

// Only the value "f", in either case, changes anything: it sets Kind to 0. Other values leave the
// Kind the fill already has, and a bundle without a fill is passed over.
void Filled(std::u16string_view value, const VmlPropertyBundle& b)
{
    if (b.fill && EqualsAsciiNoCase(TrimHtmlSpace(value), u"f"))
        HtmlSetInt(*b.fill, HtmlShadingKey::Kind, 0, PARAM_ULONG);
}

// Looks for the letters anywhere in the value, so "x", "y", "x y" and the space-padded forms
// WriteVmlStyle produces are all understood. Both keys are stored each time: "y" sets FlipY to 1
// and also puts FlipX back to 0.
void Flip(std::u16string_view value, const VmlPropertyBundle& b)
{
    bool x = false;
    bool y = false;
    for (char16_t c : value) {
        x = x || c == u'x' || c == u'X';
        y = y || c == u'y' || c == u'Y';
    }
    HtmlSetInt(*b.box, HtmlShapeLayoutKey::FlipX, x ? 1 : 0, PARAM_UINT8);
    HtmlSetInt(*b.box, HtmlShapeLayoutKey::FlipY, y ? 1 : 0, PARAM_UINT8);
}

// A length of 0, which also stands for text that could not be parsed, is not stored, so a width
// already on the box stays. Height keeps the same rule, while Left and Top do store 0.
void Width(std::u16string_view value, const VmlPropertyBundle& b)
{
    if (const int32_t v = Length(value)) HtmlSetInt(*b.box, HtmlShapeLayoutKey::Width, v);
}

void Height(std::u16string_view value, const VmlPropertyBundle& b)
{
    if (const int32_t v = Length(value)) HtmlSetInt(*b.box, HtmlShapeLayoutKey::Height, v);
}

void Id(std::u16string_view value, const VmlPropertyBundle& b)
{
    HtmlSetString(*b.box, HtmlShapeLayoutKey::Id, value);
}

// Serves both left and margin-left. If an element has both, the one dispatched later stays; Top is
// shared by top and margin-top in the same way.
void Left(std::u16string_view value, const VmlPropertyBundle& b)
{
    HtmlSetInt(*b.box, HtmlShapeLayoutKey::Left, Length(value));
}

void Top(std::u16string_view value, const VmlPropertyBundle& b)
{
    HtmlSetInt(*b.box, HtmlShapeLayoutKey::Top, Length(value));
}

// A z-index also marks the shape as not inline. WriteVmlStyle depends on that flag: it writes
// offsets, alignment and position:absolute only for shapes that are not inline.
void ZIndex(std::u16string_view value, const VmlPropertyBundle& b)
{
    HtmlSetInt(*b.box, HtmlShapeLayoutKey::ZIndex, Length(value));
    HtmlSetInt(*b.box, HtmlShapeLayoutKey::Inline, 0, PARAM_UINT8);
}

// Brings the angle into 0 to 359 before it is stored as an unsigned 16-bit number. The remainder
// keeps the sign in C++, hence the added turn: 450 gives 90, and -90 stays -90 after the remainder
// and becomes 270.
void Rotation(std::u16string_view value, const VmlPropertyBundle& b)
{
    LONG r = Length(value) % 360;
    if (r < 0) r += 360;
    HtmlSetInt(*b.box, HtmlShapeLayoutKey::Rotation, r, PARAM_UINT16);
}

// The codes are the indexes of kNames in WriteVmlStyle, except that the writer has "absolute" at
// 0. That word is not in this table, so it falls back to 0 and the code survives a write and a
// read.
void Horizontal(std::u16string_view value, const VmlPropertyBundle& b)
{
    static constexpr Keyword kWords[] = {
        {u"left", 0}, {u"center", 1}, {u"right", 2}, {u"inside", 3}, {u"outside", 4}};
    HtmlSetInt(*b.box, HtmlShapeLayoutKey::HorizontalAlign, CodeOf(kWords, value, 0), PARAM_UINT8);
}

// Words other than margin and page give 2, the code the writer turns into "text". VerticalRelative
// does the same with "line".
void HorizontalRelative(std::u16string_view value, const VmlPropertyBundle& b)
{
    static constexpr Keyword kWords[] = {{u"margin", 1}, {u"page", 0}};
    HtmlSetInt(*b.box, HtmlShapeLayoutKey::HorizontalRelative, CodeOf(kWords, value, 2), PARAM_UINT8);
}

// "absolute", the word written for code 0, is not listed here and comes back as 0 through the
// default.
void Vertical(std::u16string_view value, const VmlPropertyBundle& b)
{
    static constexpr Keyword kWords[] = {{u"top", 0}, {u"center", 1}, {u"bottom", 2}};
    HtmlSetInt(*b.box, HtmlShapeLayoutKey::VerticalAlign, CodeOf(kWords, value, 0), PARAM_UINT8);
}

void VerticalRelative(std::u16string_view value, const VmlPropertyBundle& b)
{
    static constexpr Keyword kWords[] = {{u"margin", 1}, {u"page", 0}};
    HtmlSetInt(*b.box, HtmlShapeLayoutKey::VerticalRelative, CodeOf(kWords, value, 2), PARAM_UINT8);
}

// Only "none" gives 0; other words, an empty value included, give 1. The writer turns these back
// into "none" and "square".
void WrapStyle(std::u16string_view value, const VmlPropertyBundle& b)
{
    HtmlSetInt(*b.box, HtmlShapeLayoutKey::Wrapped, EqualsAsciiNoCase(TrimHtmlSpace(value), u"none") ? 0 : 1,
               PARAM_UINT8);
}

void FitShapeToText(std::u16string_view value, const VmlPropertyBundle& b)
{
    // "t" and "true" in either case.
    const bool on =
        value.find(u't') != std::u16string_view::npos || value.find(u'T') != std::u16string_view::npos;
    HtmlSetInt(*b.box, HtmlShapeLayoutKey::FitShapeToText, on ? 1 : 0, PARAM_UINT8);
}

// Splits one word into two codes: vertical 0, 1 or 2 for top, middle or bottom, and horizontal 3
// for the centred names, otherwise 1. "bottom-center" gives 2 and 3. The baseline names share the
// codes of their plain forms, so "top-center-baseline" is written back as "top-center".
void TextAnchor(std::u16string_view value, const VmlPropertyBundle& b)
{
    struct Anchor
    {
        const char16_t* name;
        LONG vertical;
        LONG horizontal;
    };
    static constexpr Anchor kAnchors[] = {
        {u"top", 0, 1},
        {u"middle", 1, 1},
        {u"bottom", 2, 1},
        {u"top-center", 0, 3},
        {u"middle-center", 1, 3},
        {u"bottom-center", 2, 3},
        {u"top-baseline", 0, 1},
        {u"bottom-baseline", 2, 1},
        {u"top-center-baseline", 0, 3},
        {u"bottom-center-baseline", 2, 3},
    };
    // These starting values are those of "top"; they are what an unknown word stores.
    LONG vertical = 0;
    LONG horizontal = 1;
    for (const Anchor& a : kAnchors)
        if (EqualsAsciiNoCase(a.name, TrimHtmlSpace(value))) {
            vertical = a.vertical;
            horizontal = a.horizontal;
            break;
        }
    HtmlSetInt(*b.box, HtmlShapeLayoutKey::TextAnchorVertical, vertical, PARAM_ULONG);
    HtmlSetInt(*b.box, HtmlShapeLayoutKey::TextAnchorHorizontal, horizontal, PARAM_ULONG);
}

// Keeps the low 24 bits of the parsed colour, so whatever the parser puts above them does not
// reach the node. Without a stroke node the value is dropped.
void StrokeColor(std::u16string_view value, const VmlPropertyBundle& b)
{
    if (b.stroke)
        HtmlSetInt(*b.stroke, HtmlStrokeKey::Colour, static_cast<LONG>(ParseCssColor(value) & 0xFFFFFF),
                   PARAM_ULONG);
}

void StrokeWeight(std::u16string_view value, const VmlPropertyBundle& b)
{
    if (b.stroke) HtmlSetInt(*b.stroke, HtmlStrokeKey::Weight, Length(value));
}

// The map lives inside the function, so it exists from the first call whatever the order in which
// static objects are built. It starts empty and FindVmlPropertyHandler fills it. std::less<> lets
// find take a string view without making a string first.
std::map<std::u16string, VmlPropertyHandler, std::less<>>& PropertyMap()
{
    static std::map<std::u16string, VmlPropertyHandler, std::less<>> map;
    return map;
}

// Takes hundredths of a point and writes points with two decimals: 7250 gives "72.50pt" and -5
// gives "-0.05pt".
std::string Points(LONG hundredths)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2fpt", static_cast<double>(static_cast<float>(hundredths / 100.0)));
    return text;
}

// A style item as an integer. The plain numbers of a group's space are
// written with their sign: a child reaching left of or above its group reads
// back where it was, not some four thousand million units away.
std::string Format(const char* name, LONG value)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s:%d;", name, static_cast<int>(value));
    return text;
}

} // namespace VmlElementImpl

// Filling the map stops at the first row with a null handler, so that row must stay last and rows
// in between need a real handler, Ignore at the least. The order of the other rows does not
// matter, as lookups go through the map. To support a further property, replace Ignore in its row
// with a handler; when rows are added or removed, kVmlPropertyCount in the header has to be
// changed by hand.
const VmlPropertyRow VmlPropertyTable[] = {
    {u"accentbar", VmlElementImpl::Ignore},
    {u"adj", VmlElementImpl::Ignore},
    {u"adjusthandles", VmlElementImpl::Ignore},
    {u"alignshape", VmlElementImpl::Ignore},
    {u"allowincell", VmlElementImpl::Ignore},
    {u"allowoverlap", VmlElementImpl::Ignore},
    {u"alt", VmlElementImpl::Ignore},
    {u"althref", VmlElementImpl::Ignore},
    {u"angle", VmlElementImpl::Ignore},
    {u"arcsize", VmlElementImpl::Ignore},
    {u"arrowok", VmlElementImpl::Ignore},
    {u"aspect", VmlElementImpl::Ignore},
    {u"aspectratio", VmlElementImpl::Ignore},
    {u"autorotationcenter", VmlElementImpl::Ignore},
    {u"backdepth", VmlElementImpl::Ignore},
    {u"bilevel", VmlElementImpl::Ignore},
    {u"blacklevel", VmlElementImpl::Ignore},
    {u"borderbottomcolor", VmlElementImpl::Ignore},
    {u"borderleftcolor", VmlElementImpl::Ignore},
    {u"borderrightcolor", VmlElementImpl::Ignore},
    {u"bordertopcolor", VmlElementImpl::Ignore},
    {u"brightness", VmlElementImpl::Ignore},
    {u"bullet", VmlElementImpl::Ignore},
    {u"button", VmlElementImpl::Ignore},
    {u"bwmode", VmlElementImpl::Ignore},
    {u"bwnormal", VmlElementImpl::Ignore},
    {u"bwpure", VmlElementImpl::Ignore},
    {u"chromakey", VmlElementImpl::Ignore},
    {u"class", VmlElementImpl::Ignore},
    {u"clip", VmlElementImpl::Ignore},
    {u"color", VmlElementImpl::Ignore},
    {u"color2", VmlElementImpl::Ignore},
    {u"colormode", VmlElementImpl::Ignore},
    {u"colors", VmlElementImpl::Ignore},
    {u"connectangles", VmlElementImpl::Ignore},
    {u"connectlocs", VmlElementImpl::Ignore},
    {u"connectortype", VmlElementImpl::Ignore},
    {u"connecttype", VmlElementImpl::Ignore},
    {u"control1", VmlElementImpl::Ignore},
    {u"control2", VmlElementImpl::Ignore},
    {u"coordorigin", VmlElementImpl::Ignore},
    {u"coordsize", VmlElementImpl::Ignore},
    {u"cropbottom", VmlElementImpl::Ignore},
    {u"cropleft", VmlElementImpl::Ignore},
    {u"cropping", VmlElementImpl::Ignore},
    {u"cropright", VmlElementImpl::Ignore},
    {u"croptop", VmlElementImpl::Ignore},
    {u"dashstyle", VmlElementImpl::Ignore},
    {u"detectmouseclick", VmlElementImpl::Ignore},
    {u"diffusity", VmlElementImpl::Ignore},
    {u"direction", VmlElementImpl::Ignore},
    {u"distance", VmlElementImpl::Ignore},
    {u"doubleclicknotify", VmlElementImpl::Ignore},
    {u"drop", VmlElementImpl::Ignore},
    {u"dropauto", VmlElementImpl::Ignore},
    {u"edge", VmlElementImpl::Ignore},
    {u"embosscolor", VmlElementImpl::Ignore},
    {u"endangle", VmlElementImpl::Ignore},
    {u"endarrow", VmlElementImpl::Ignore},
    {u"endarrowlength", VmlElementImpl::Ignore},
    {u"endarrowwidth", VmlElementImpl::Ignore},
    {u"endcap", VmlElementImpl::Ignore},
    {u"eqn", VmlElementImpl::Ignore},
    {u"ext", VmlElementImpl::Ignore},
    {u"extrusionok", VmlElementImpl::Ignore},
    {u"facet", VmlElementImpl::Ignore},
    {u"fillcolor", VmlElementImpl::Ignore},
    {u"filled", VmlElementImpl::Filled},
    {u"fillok", VmlElementImpl::Ignore},
    {u"filltype", VmlElementImpl::Ignore},
    {u"fitpath", VmlElementImpl::Ignore},
    {u"fitshape", VmlElementImpl::Ignore},
    {u"flip", VmlElementImpl::Flip},
    {u"focus", VmlElementImpl::Ignore},
    {u"focusposition", VmlElementImpl::Ignore},
    {u"focussize", VmlElementImpl::Ignore},
    {u"font", VmlElementImpl::Ignore},
    {u"font-family", VmlElementImpl::Ignore},
    {u"font-size", VmlElementImpl::Ignore},
    {u"font-style", VmlElementImpl::Ignore},
    {u"font-variant", VmlElementImpl::Ignore},
    {u"font-weight", VmlElementImpl::Ignore},
    {u"forcedash", VmlElementImpl::Ignore},
    {u"foredepth", VmlElementImpl::Ignore},
    {u"from", VmlElementImpl::Ignore},
    {u"gain", VmlElementImpl::Ignore},
    {u"gamma", VmlElementImpl::Ignore},
    {u"gap", VmlElementImpl::Ignore},
    {u"gradientshapeok", VmlElementImpl::Ignore},
    {u"grayscale", VmlElementImpl::Ignore},
    {u"grouping", VmlElementImpl::Ignore},
    {u"height", VmlElementImpl::Height},
    {u"hr", VmlElementImpl::Ignore},
    {u"hralign", VmlElementImpl::Ignore},
    {u"href", VmlElementImpl::Ignore},
    {u"hrheight", VmlElementImpl::Ignore},
    {u"hrnoshade", VmlElementImpl::Ignore},
    {u"hrpct", VmlElementImpl::Ignore},
    {u"hrstd", VmlElementImpl::Ignore},
    {u"hrwidth", VmlElementImpl::Ignore},
    {u"id", VmlElementImpl::Id},
    {u"imagealignshape", VmlElementImpl::Ignore},
    {u"imageaspect", VmlElementImpl::Ignore},
    {u"imagesize", VmlElementImpl::Ignore},
    {u"inset", VmlElementImpl::Ignore},
    {u"insetmode", VmlElementImpl::Ignore},
    {u"invx", VmlElementImpl::Ignore},
    {u"invy", VmlElementImpl::Ignore},
    {u"joinstyle", VmlElementImpl::Ignore},
    {u"layout-flow", VmlElementImpl::Ignore},
    {u"left", VmlElementImpl::Left},
    {u"length", VmlElementImpl::Ignore},
    {u"lengthspecified", VmlElementImpl::Ignore},
    {u"lightface", VmlElementImpl::Ignore},
    {u"lightharsh", VmlElementImpl::Ignore},
    {u"lightharsh2", VmlElementImpl::Ignore},
    {u"lightlevel", VmlElementImpl::Ignore},
    {u"lightlevel2", VmlElementImpl::Ignore},
    {u"lightposition", VmlElementImpl::Ignore},
    {u"lightposition2", VmlElementImpl::Ignore},
    {u"limo", VmlElementImpl::Ignore},
    {u"linestyle", VmlElementImpl::Ignore},
    {u"lockrotationcenter", VmlElementImpl::Ignore},
    {u"map", VmlElementImpl::Ignore},
    {u"margin-bottom", VmlElementImpl::Ignore},
    {u"margin-left", VmlElementImpl::Left},
    {u"margin-right", VmlElementImpl::Ignore},
    {u"margin-top", VmlElementImpl::Top},
    {u"master", VmlElementImpl::Ignore},
    {u"matrix", VmlElementImpl::Ignore},
    {u"metal", VmlElementImpl::Ignore},
    {u"method", VmlElementImpl::Ignore},
    {u"minusx", VmlElementImpl::Ignore},
    {u"minusy", VmlElementImpl::Ignore},
    {u"miterlimit", VmlElementImpl::Ignore},
    {u"movie", VmlElementImpl::Ignore},
    {u"mso-direction-alt", VmlElementImpl::Ignore},
    {u"mso-fit-shape-to-text", VmlElementImpl::FitShapeToText},
    {u"mso-fit-text-to-shape", VmlElementImpl::Ignore},
    {u"mso-layout-flow-alt", VmlElementImpl::Ignore},
    {u"mso-next-textbox", VmlElementImpl::Ignore},
    {u"mso-position-horizontal", VmlElementImpl::Horizontal},
    {u"mso-position-horizontal-relative", VmlElementImpl::HorizontalRelative},
    {u"mso-position-vertical", VmlElementImpl::Vertical},
    {u"mso-position-vertical-relative", VmlElementImpl::VerticalRelative},
    {u"mso-rotate", VmlElementImpl::Ignore},
    {u"mso-text-scale", VmlElementImpl::Ignore},
    {u"mso-text-shadow", VmlElementImpl::Ignore},
    {u"mso-wrap-distance-bottom", VmlElementImpl::Ignore},
    {u"mso-wrap-distance-left", VmlElementImpl::Ignore},
    {u"mso-wrap-distance-right", VmlElementImpl::Ignore},
    {u"mso-wrap-distance-top", VmlElementImpl::Ignore},
    {u"mso-wrap-edited", VmlElementImpl::Ignore},
    {u"mso-wrap-mode", VmlElementImpl::Ignore},
    {u"mso-wrap-style", VmlElementImpl::WrapStyle},
    {u"obscured", VmlElementImpl::Ignore},
    {u"offset", VmlElementImpl::Ignore},
    {u"offset2", VmlElementImpl::Ignore},
    {u"oleicon", VmlElementImpl::Ignore},
    {u"oleid", VmlElementImpl::Ignore},
    {u"on", VmlElementImpl::Ignore},
    {u"oned", VmlElementImpl::Ignore},
    {u"onmouseover", VmlElementImpl::Ignore},
    {u"opacity", VmlElementImpl::Ignore},
    {u"opacity2", VmlElementImpl::Ignore},
    {u"orientation", VmlElementImpl::Ignore},
    {u"orientationangle", VmlElementImpl::Ignore},
    {u"origin", VmlElementImpl::Ignore},
    {u"path", VmlElementImpl::Ignore},
    {u"plane", VmlElementImpl::Ignore},
    {u"points", VmlElementImpl::Ignore},
    {u"polar", VmlElementImpl::Ignore},
    {u"position", VmlElementImpl::Ignore},
    {u"preferrelative", VmlElementImpl::Ignore},
    {u"print", VmlElementImpl::Ignore},
    {u"radiusrange", VmlElementImpl::Ignore},
    {u"regroupid", VmlElementImpl::Ignore},
    {u"relativeposition", VmlElementImpl::Ignore},
    {u"render", VmlElementImpl::Ignore},
    {u"rotation", VmlElementImpl::Rotation},
    {u"rotationangle", VmlElementImpl::Ignore},
    {u"rotationcenter", VmlElementImpl::Ignore},
    {u"ruleinitiator", VmlElementImpl::Ignore},
    {u"ruleproxy", VmlElementImpl::Ignore},
    {u"selection", VmlElementImpl::Ignore},
    {u"shadowok", VmlElementImpl::Ignore},
    {u"shapetype", VmlElementImpl::Ignore},
    {u"shininess", VmlElementImpl::Ignore},
    {u"singleclick", VmlElementImpl::Ignore},
    {u"size", VmlElementImpl::Ignore},
    {u"skewamt", VmlElementImpl::Ignore},
    {u"skewangle", VmlElementImpl::Ignore},
    {u"specularity", VmlElementImpl::Ignore},
    {u"spt", VmlElementImpl::Ignore},
    {u"src", VmlElementImpl::Ignore},
    {u"startangle", VmlElementImpl::Ignore},
    {u"startarrow", VmlElementImpl::Ignore},
    {u"startarrowlength", VmlElementImpl::Ignore},
    {u"startarrowwidth", VmlElementImpl::Ignore},
    {u"string", VmlElementImpl::Ignore},
    {u"stroked", VmlElementImpl::Ignore},
    {u"strokecolor", VmlElementImpl::StrokeColor},
    {u"strokeok", VmlElementImpl::Ignore},
    {u"strokeweight", VmlElementImpl::StrokeWeight},
    {u"style", VmlElementImpl::Ignore},
    {u"switch", VmlElementImpl::Ignore},
    {u"tablelimits", VmlElementImpl::Ignore},
    {u"tableproperties", VmlElementImpl::Ignore},
    {u"target", VmlElementImpl::Ignore},
    {u"text", VmlElementImpl::Ignore},
    {u"textborder", VmlElementImpl::Ignore},
    {u"textboxrect", VmlElementImpl::Ignore},
    {u"text-decoration", VmlElementImpl::Ignore},
    {u"textpathok", VmlElementImpl::Ignore},
    {u"title", VmlElementImpl::Ignore},
    {u"to", VmlElementImpl::Ignore},
    {u"top", VmlElementImpl::Top},
    {u"trim", VmlElementImpl::Ignore},
    {u"type", VmlElementImpl::Ignore},
    {u"userdrawn", VmlElementImpl::Ignore},
    {u"userhidden", VmlElementImpl::Ignore},
    {u"v", VmlElementImpl::Ignore},
    {u"vertices", VmlElementImpl::Ignore},
    {u"viewpoint", VmlElementImpl::Ignore},
    {u"viewpointorigin", VmlElementImpl::Ignore},
    {u"visibility", VmlElementImpl::Ignore},
    {u"v-rotate-letters", VmlElementImpl::Ignore},
    {u"v-same-letter-heights", VmlElementImpl::Ignore},
    {u"v-text-align", VmlElementImpl::Ignore},
    {u"v-text-anchor", VmlElementImpl::TextAnchor},
    {u"v-text-kern", VmlElementImpl::Ignore},
    {u"v-text-reverse", VmlElementImpl::Ignore},
    {u"v-text-spacing", VmlElementImpl::Ignore},
    {u"v-text-spacing-mode", VmlElementImpl::Ignore},
    {u"weight", VmlElementImpl::Ignore},
    {u"width", VmlElementImpl::Width},
    {u"wrapcoords", VmlElementImpl::Ignore},
    {u"xrange", VmlElementImpl::Ignore},
    {u"xscale", VmlElementImpl::Ignore},
    {u"yrange", VmlElementImpl::Ignore},
    {u"z-index", VmlElementImpl::ZIndex},
    {u"", nullptr},
};

// Copies the table into the map on the first call and only searches it afterwards. If a name stood
// in the table twice, emplace would keep the first row. The closing row is not copied, so an empty
// name gives null like any unknown one.
VmlPropertyHandler FindVmlPropertyHandler(std::u16string_view name)
{
    auto& map = VmlElementImpl::PropertyMap();
    if (map.empty())
        for (const VmlPropertyRow* row = VmlPropertyTable; row->handler; ++row)
            map.emplace(row->name, row->handler);
    const auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

// Handlers use bundle.box without testing it, so a bundle without a box has to stop here. Fill and
// stroke may be null, because the handlers that use them test for it. Names without a handler are
// skipped.
void DispatchVmlProperties(const CssDeclarationMap& attributes, const VmlPropertyBundle& bundle)
{
    if (!bundle.box) return;
    for (const auto& [name, value] : attributes)
        if (VmlPropertyHandler handler = FindVmlPropertyHandler(name)) handler(value, bundle);
}

// Turns the box from the group's units into those outside it, by rewriting the values in place; a
// second call would scale them again. With origin 100 and scale 7.2, a left of 600 becomes 500 x
// 7.2 = 3600. A scale of 0, infinity or NaN leaves the box untouched.
void ApplyGroupTransform(const CZorHtmlNode& box, const VmlGroupTransform& t)
{
    if (t.scale == 0.0f || !std::isfinite(t.scale)) return;
    // A key the box does not have counts as 0 and is stored afterwards, so a child without a left
    // ends up at (0 - originX) x scale. The subtraction is done in double, where two 32-bit
    // numbers cannot overflow, and the result is clamped before it becomes an integer.
    auto map = [&](HtmlShapeLayoutKey key, int32_t origin) {
        // The product in single precision, as the scale is: 500 x 7.2 is
        // 3600, not 3599.99 truncated to 3599.
        const float product =
            static_cast<float>(static_cast<double>(HtmlGetInt(box, key, 0)) - origin) * t.scale;
        const double v = static_cast<double>(product);
        HtmlSetInt(box, key, static_cast<LONG>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)));
    };
    map(HtmlShapeLayoutKey::Left, t.originX);
    map(HtmlShapeLayoutKey::Top, t.originY);
    // Width and height are distances, not positions, so they are scaled without moving the origin.
    map(HtmlShapeLayoutKey::Width, 0);
    map(HtmlShapeLayoutKey::Height, 0);
}

// Returning an existing child lets type and side end up on the same w:wrap, whichever is set
// first. An empty element gives an empty node, on which pugixml calls do nothing.
pugi::xml_node FindOrCreateWrap(pugi::xml_node element)
{
    if (!element) return {};
    pugi::xml_node wrap = element.child("w:wrap");
    return wrap ? wrap : element.append_child("w:wrap");
}

// Types 2 and 3 have no word here, and they return before FindOrCreateWrap so that no bare w:wrap
// is left behind. WriteVmlStyle expresses type 2 through a negative z-index instead. A type
// attribute already there is overwritten, not doubled.
void SetWrapType(pugi::xml_node element, LONG type)
{
    static constexpr const char* kTypes[] = {"square", "topAndBottom", nullptr, nullptr, "tight", "through"};
    if (type < 0 || type > 5 || !kTypes[type]) return;
    pugi::xml_node wrap = FindOrCreateWrap(element);
    if (!wrap.attribute("type")) wrap.append_attribute("type");
    wrap.attribute("type").set_value(kTypes[type]);
}

// Side 0 has no word, so it adds neither attribute nor element, just like a side out of range.
void SetWrapSide(pugi::xml_node element, LONG side)
{
    static constexpr const char* kSides[] = {nullptr, "left", "right", "largest"};
    if (side < 1 || side > 3) return;
    pugi::xml_node wrap = FindOrCreateWrap(element);
    if (!wrap.attribute("side")) wrap.append_attribute("side");
    wrap.attribute("side").set_value(kSides[side]);
}

// Writes flip and text anchor first, then the box's items by key, and sets inGroup and inlineShape
// in the context, overwriting what the caller had there. Besides returning text it may add or
// change the w:wrap child of context.element, even when the result is nullopt.
std::optional<std::string> WriteVmlStyle(VmlStyleContext& context, const VmlPropertyBundle& bundle)
{
    namespace impl = VmlElementImpl;
    if (!bundle.box) return std::nullopt;
    const CZorHtmlNode& box = *bundle.box;
    context.inGroup = bundle.inGroup;
    std::string text;
    // A missing axis is padded with a space, so FlipX alone gives "flip:x  ;". Flip looks only for
    // the letters, so the padding does no harm on reading.
    if (HtmlGetInt(box, HtmlShapeLayoutKey::FlipX, 0) || HtmlGetInt(box, HtmlShapeLayoutKey::FlipY, 0))
        text += std::string("flip:") + (HtmlGetInt(box, HtmlShapeLayoutKey::FlipX, 0) ? "x" : " ") + " " +
                (HtmlGetInt(box, HtmlShapeLayoutKey::FlipY, 0) ? "y" : " ") + ";";
    // Both codes are those TextAnchor stores, 3 being the centred one. A box without a vertical
    // anchor counts as 0 and still gets "v-text-anchor:top;". A vertical code outside 0 to 2
    // writes no anchor, which also keeps the index inside kAnchors.
    const LONG vertical = HtmlGetInt(box, HtmlShapeLayoutKey::TextAnchorVertical, 0);
    const bool centred = HtmlGetInt(box, HtmlShapeLayoutKey::TextAnchorHorizontal, 0) == 3;
    static constexpr const char* kAnchors[] = {"top", "middle", "bottom"};
    if (vertical >= 0 && vertical <= 2)
        text += std::string("v-text-anchor:") + kAnchors[vertical] + (centred ? "-center" : "") + ";";
    context.inlineShape = HtmlGetInt(box, HtmlShapeLayoutKey::Inline, 0) != 0;
    const bool group = context.inGroup;
    const bool inlineShape = context.inlineShape;
    // Read ahead of the loop, because the z-index item may come before the wrap type in key order.
    const bool negate = HtmlGetInt(box, HtmlShapeLayoutKey::WrapType, 1) == 2;

    // The items in ascending order of key, so that the text does not depend
    // on how the set keeps them.
    std::vector<std::pair<DWORD, LONG>> items;
    // Position 0 means there is nothing more to read, so a box without an attribute set simply
    // gives no items.
    ParamPosition pos = box.attributes ? box.attributes->GetStartPosition() : 0;
    while (pos != 0) {
        ParameterItem item;
        const DWORD key = box.attributes->GetNextItem(pos, &item);
        items.emplace_back(key, item.GetInt());
    }
    std::sort(items.begin(), items.end());
    for (const auto& [key, v] : items) {
        switch (key) {
        case HtmlKey(HtmlShapeLayoutKey::ZIndex):
            // With wrap type 2, a z-index of 5 is written as -5, and -5 stays -5.
            text += impl::Format("z-index", negate ? -std::abs(v) : v);
            break;
        case HtmlKey(HtmlShapeLayoutKey::Width):
        case HtmlKey(HtmlShapeLayoutKey::Height):
            // Zero is left out, matching Width and Height, which ignore it on reading. In a group
            // 3600 is written as "width:3600;", a plain number in the group's space; outside one
            // it is "width:36.00pt;".
            if (v != 0) {
                const char* name = key == HtmlKey(HtmlShapeLayoutKey::Width) ? "width" : "height";
                text += group ? impl::Format(name, v) : std::string(name) + ":" + impl::Points(v) + ";";
            }
            break;
        case HtmlKey(HtmlShapeLayoutKey::VerticalRelative):
            // An inline shape flows with the text, so its alignment, reference and offset items
            // are skipped here and in the cases below.
            if (!inlineShape)
                text += std::string("mso-position-vertical-relative:") +
                        (v == 0 ? "page" : (v == 1 ? "margin" : "line")) + ";";
            break;
        case HtmlKey(HtmlShapeLayoutKey::VerticalAlign): {
            static constexpr const char* kNames[] = {"absolute", "center", "bottom"};
            // A code outside the names is written as "top", which Vertical reads as 0; the range
            // test also guards the index.
            if (!inlineShape)
                text += std::string("mso-position-vertical:") + (v >= 0 && v <= 2 ? kNames[v] : "top") + ";";
            break;
        }
        case HtmlKey(HtmlShapeLayoutKey::Top):
        case HtmlKey(HtmlShapeLayoutKey::Left):
            // A zero offset is left out. Inside a group the names are top and left, outside it
            // margin-top and margin-left; Top and Left read either form.
            if (!inlineShape && v != 0) {
                const bool top = key == HtmlKey(HtmlShapeLayoutKey::Top);
                text += group ? impl::Format(top ? "top" : "left", v)
                              : std::string(top ? "margin-top" : "margin-left") + ":" + impl::Points(v) + ";";
            }
            break;
        case HtmlKey(HtmlShapeLayoutKey::HorizontalRelative):
            if (!inlineShape)
                text += std::string("mso-position-horizontal-relative:") +
                        (v == 0 ? "page" : (v == 1 ? "margin" : "text")) + ";";
            break;
        case HtmlKey(HtmlShapeLayoutKey::HorizontalAlign): {
            static constexpr const char* kNames[] = {"absolute", "center", "right", "inside", "outside"};
            if (!inlineShape)
                text +=
                    std::string("mso-position-horizontal:") + (v >= 0 && v <= 4 ? kNames[v] : "left") + ";";
            break;
        }
        case HtmlKey(HtmlShapeLayoutKey::WrapType):
            // The wrap goes on a child element, not into the text, so it is dropped when the
            // caller gave no element.
            if (context.element) SetWrapType(*context.element, v);
            break;
        case HtmlKey(HtmlShapeLayoutKey::WrapSide):
            if (context.element) SetWrapSide(*context.element, v);
            break;
        case HtmlKey(HtmlShapeLayoutKey::Rotation):
            if (v != 0) text += impl::Format("rotation", v);
            break;
        case HtmlKey(HtmlShapeLayoutKey::Wrapped):
            text += v != 0 ? "mso-wrap-style:square;" : "mso-wrap-style:none;";
            break;
        // Keys without a case add nothing in this loop. Among them are the flip, anchor and inline
        // items already handled above it.
        default:
            break;
        }
    }
    // Since a missing anchor still writes "top", the text is empty only when the anchor code is
    // out of range and neither the flips nor the items wrote anything. The test must precede the
    // next line, which would otherwise make the text of a shape that is not inline non-empty every
    // time.
    if (text.empty()) return std::nullopt;
    if (!context.inlineShape) text += "position:absolute;";
    return text;
}
