/*
 * Reads preset shapes, free outlines and rounded rectangles into nodes of the HTML model and
 * writes such nodes back as VML elements. On reading, PrepareVmlGeometry converts the path and
 * leaves the coordinate size and the pieces in the context's converter; ReadVmlPresetShape takes
 * them from there, so the preparation has to come first. ReadVmlRoundRect uses only the
 * attributes. On writing, a shape without preset number gets its path rebuilt from the pieces
 * below it.
 */
#include "formats/html/vml/vmlpreset.h"

#include "formats/html/css/cssvalues.h"
#include "formats/html/htmltext.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "platform/base/convert.h"

#include <algorithm>
#include <cmath>

namespace VmlPresetImpl {

int32_t ToInt(double v)
{
    // Like its namesake in vmlpath.cpp, gives 0 for NaN and stops at the 32-bit limits, as the
    // plain cast would be undefined there.
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

const std::u16string* Attribute(const CZorVmlElementContext& context, std::u16string_view name)
{
    // The pointer leads into the context's own map and holds only as long as that entry stays;
    // null means the attribute is absent, which differs from an empty one.
    const auto it = context.attributes.find(std::u16string(name));
    return it == context.attributes.end() ? nullptr : &it->second;
}

std::vector<int32_t> AdjustValues(std::u16string_view text)
{
    // Normalised before the split so that an omitted value keeps its place as a 0 and the values
    // behind it do not move up.
    const std::u16string normal = NormalizeAdjText(text);
    std::vector<CQelStringW> pieces;
    SplitText(normal.c_str(), pieces, u", \t\r\n");
    std::vector<int32_t> values;
    for (const CQelStringW& piece : pieces)
        values.push_back(ToInt(
            ParseCssLength(std::u16string_view(piece.GetString(), static_cast<size_t>(piece.GetLength())))));
    return values;
}

bool IsPieceKind(int kind)
{
    // A range test, so ids between the two constants pass as well.
    return kind >= kHtmlLine && kind <= kHtmlFreeform;
}

void TakeName(const CZorVmlElementContext& context, CZorHtmlNode& node)
{
    // An absent or empty id leaves the node's text as it was.
    if (const std::u16string* id = Attribute(context, u"id"); id && !id->empty()) node.text = *id;
}

// The outline of a shape without preset number, from the pieces below it:
// every piece a figure of its own, in the shape's space (hundredths of a
// point from its box's corner). Empty without pieces.
std::string PiecesPath(const CZorHtmlNode& node)
{
    std::string path;
    auto xy = [](int64_t x, int64_t y) {
        return std::to_string(ToInt(static_cast<double>(x))) + "," +
               std::to_string(ToInt(static_cast<double>(y)));
    };
    for (HtmlNodePosition p = HtmlNav::FirstDrawingChild(node); !p.AtEnd();
         p = HtmlNav::NextDrawingSibling(p)) {
        const CZorHtmlNode& piece = *p.Value();
        const CZorHtmlNode* box = FindVmlBox(piece);
        // A piece stores its points relative to its own box, so the box's corner is added back.
        // This reverses the shift in BuildVmlDrawingElements: a box at 100,200 with a line from
        // 0,0 to 50,60 gives "m100,200l150,260".
        const int64_t dx = box ? HtmlGetInt(*box, HtmlShapeLayoutKey::Left, 0) : 0;
        const int64_t dy = box ? HtmlGetInt(*box, HtmlShapeLayoutKey::Top, 0) : 0;
        if (piece.elementId == kHtmlLine) {
            path += "m" +
                    xy(dx + HtmlGetInt(piece, HtmlLineKey::StartX, 0),
                       dy + HtmlGetInt(piece, HtmlLineKey::StartY, 0)) +
                    "l" +
                    xy(dx + HtmlGetInt(piece, HtmlLineKey::EndX, 0),
                       dy + HtmlGetInt(piece, HtmlLineKey::EndY, 0));
            continue;
        }
        if (piece.elementId != kHtmlPolyline && piece.elementId != kHtmlFreeform) continue;
        std::vector<VmlPoint> points;
        // Fewer than two points make no segment, so such a piece is left out of the path.
        if (ReadHtmlPointArray(piece, points) < 2) continue;
        std::vector<int32_t> commands;
        if (piece.elementId == kHtmlFreeform)
            ReadHtmlIntArray(piece, HtmlFreeformKey::SegmentKinds, commands);
        else
            commands.assign(points.size() - 1, 0);
        auto at = [&](size_t i) { return xy(dx + points[i].first, dy + points[i].second); };
        path += "m" + at(0);
        // j is the next unused point; point 0 went into the "m". A line uses one point and a curve
        // three, so the kinds 0, 1 need five points in all.
        size_t j = 1;
        for (int32_t command : commands) {
            if (command == 0 && j < points.size()) {
                path += "l" + at(j);
                j += 1;
            } else if (command == 1 && j + 2 < points.size()) {
                path += "c" + at(j) + "," + at(j + 1) + "," + at(j + 2);
                j += 3;
            } else if (command == 0 || command == 1) {
                // The points have run out, so the rest of the kinds cannot be drawn. A kind other
                // than 0 and 1 is passed over without using a point.
                break;
            }
        }
    }
    return path.empty() ? path : path + "e";
}

} // namespace VmlPresetImpl

std::u16string NormalizeAdjText(std::u16string_view text)
{
    auto isLetter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    std::u16string out;
    out.reserve(text.size() + 4);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u',') {
            out.push_back(c);
            continue;
        }
        // Example: "1,,3" becomes "1,0,3", and "1,,", whose last comma goes, becomes "1,0".
        if (i + 1 >= text.size()) break; // a final comma goes
        out.push_back(u',');
        if (text[i + 1] == u',' || isLetter(text[i + 1])) out.push_back(u'0');
    }
    return out;
}

bool PrepareVmlGeometry(CZorVmlElementContext& context, pugi::xml_node element)
{
    VmlPathConverter& converter = context.converter;
    const std::u16string* width = VmlPresetImpl::Attribute(context, u"width");
    const std::u16string* height = VmlPresetImpl::Attribute(context, u"height");
    // An absent width or height counts as 0. Both must be set before the conversion, which derives
    // its scales from them.
    converter.width = width ? VmlPresetImpl::ToInt(ParseCssLength(TrimHtmlSpace(*width))) : 0;
    converter.height = height ? VmlPresetImpl::ToInt(ParseCssLength(TrimHtmlSpace(*height))) : 0;
    pugi::xml_node geometry = element;
    // A shape with a path of its own draws that; otherwise its shapetype's
    // outline with the shape's own adjust values over the type's.
    if (context.shapetype && !element.attribute("path")) {
        // Set only on this way: a shape with a path of its own is passed on itself, and
        // ConvertVmlShapePath then reads its adj directly.
        if (const pugi::xml_attribute adj = element.attribute("adj")) {
            converter.instanceAdj = QelUtf8ToUtf16(adj.value());
            converter.hasInstanceAdj = true;
        }
        // From here coordsize, formulas and path are all taken from the shapetype, while the size
        // still comes from the shape.
        geometry = context.shapetype;
    }
    return ConvertVmlShapePath(geometry, converter);
}

CZorHtmlNode* ReadVmlPresetShape(CZorVmlElementContext& context)
{
    VmlShapeNodes n(kHtmlPresetShape);
    const CZorHtmlNode& preset = n.shape.node;
    // The key is left out for 0; WriteVmlPresetShape reads a missing key as 0 and then writes the
    // outline instead of a type.
    if (context.presetId != 0) HtmlSetInt(preset, HtmlPresetShapeKey::Preset, context.presetId, PARAM_ULONG);
    VmlPresetImpl::TakeName(context, n.shape.node);
    if (const std::u16string* adj = VmlPresetImpl::Attribute(context, u"adj"); adj && !adj->empty()) {
        const std::vector<int32_t> values = VmlPresetImpl::AdjustValues(*adj);
        if (!values.empty()) WriteHtmlIntArray(preset, HtmlPresetShapeKey::Adjustments, values);
    }
    // Filled in by ConvertVmlShapePath even when the shape has no path.
    HtmlSetInt(preset, HtmlPresetShapeKey::CoordWidth, context.converter.coordWidth);
    HtmlSetInt(preset, HtmlPresetShapeKey::CoordHeight, context.converter.coordHeight);
    DispatchVmlProperties(context.attributes, n.Bundle());

    std::vector<VmlDrawingElement>& pieces = context.converter.output;
    // A single straight line does not count here; it becomes a child of a preset node like several
    // pieces do.
    const bool single =
        context.presetId == 0 && pieces.size() == 1 &&
        (pieces[0].node.node.elementId == kHtmlPolyline || pieces[0].node.node.elementId == kHtmlFreeform);
    if (single) {
        // A plain outline of one run is that run, placed by the shape's box.
        VmlDrawingElement& piece = pieces[0];
        std::vector<VmlPoint> points;
        if (ReadHtmlPointArray(piece.node.node, points) > 0) {
            // The piece is attached without its own box, so its offset moves into the points: with
            // a box corner at 100,200 the point 0,0 becomes 100,200, now measured from the shape's
            // box.
            OffsetPoints(points, HtmlGetInt(piece.box.node, HtmlShapeLayoutKey::Left, 0),
                         HtmlGetInt(piece.box.node, HtmlShapeLayoutKey::Top, 0));
            WriteHtmlPointArray(piece.node.node, points);
        }
        CZorHtmlNode* node = AttachVmlShape(context, piece.node.node, n);
        if (node) ApplyGroupTransform(n.box.node, context.transform);
        return node;
    }
    CZorHtmlNode* node = AttachVmlShape(context, preset, n);
    if (!node) return nullptr;
    ApplyGroupTransform(n.box.node, context.transform);
    // Each piece goes below the shape with its own box and stroke, in the order in which the path
    // drew them.
    for (const VmlDrawingElement& piece : pieces) {
        const int kind = piece.node.node.elementId;
        if (!VmlPresetImpl::IsPieceKind(kind)) continue;
        CZorHtmlNode* child = context.tree->AppendChild(*node, piece.node.node).Value();
        if (!child) continue;
        context.tree->AppendChild(*child, piece.box.node);
        context.tree->AppendChild(*child, piece.stroke.node);
        // Only kinds that can be filled get a fill node.
        if (VmlKindHasFill(kind)) context.tree->AppendChild(*child, piece.fill.node);
    }
    return node;
}

CZorHtmlNode* ReadVmlRoundRect(CZorVmlElementContext& context)
{
    VmlShapeNodes n(kHtmlPresetShape);
    const CZorHtmlNode& preset = n.shape.node;
    VmlPresetImpl::TakeName(context, n.shape.node);
    HtmlSetInt(preset, HtmlPresetShapeKey::Preset, 2, PARAM_ULONG);
    // Reset first, so a value left from before does not show when this element has no arcsize.
    context.arcSize = 0;
    if (const auto it = context.attributes.find(u"arcsize"); it != context.attributes.end()) {
        if (!it->second.empty()) {
            const double fraction = ParseCssLength(TrimHtmlSpace(it->second));
            // One fraction gives two values: 0.25 becomes an arc size of 25 and an adjustment of
            // 5400. Only the arc size is limited, so 1.5 gives 100 but 32400.
            context.arcSize = std::clamp(VmlPresetImpl::ToInt(fraction * 100.0), 0, 100);
            WriteHtmlIntArray(preset, HtmlPresetShapeKey::Adjustments,
                              {VmlPresetImpl::ToInt(fraction * 21600.0)});
        }
        // Taken out because it is dealt with here; DispatchVmlProperties gets the remaining
        // attributes. The iterator is not valid after this.
        context.attributes.erase(it);
    }
    DispatchVmlProperties(context.attributes, n.Bundle());
    // The rectangle below keeps the box as read; the shape's own box is
    // mapped by the enclosing group.
    VmlShapeNodes asRead(kHtmlRect);
    // Copied after the properties are in and before ApplyGroupTransform changes n.box, so the
    // inner rectangle has the values as read.
    asRead.box.node = CloneHtmlNode(n.box.node);
    asRead.stroke.node = CloneHtmlNode(n.stroke.node);
    asRead.fill.node = CloneHtmlNode(n.fill.node);
    CZorHtmlNode* node = AttachVmlShape(context, preset, n);
    if (!node) return nullptr;
    ApplyGroupTransform(n.box.node, context.transform);
    HtmlNodeHolder rect(kHtmlRect);
    HtmlSetInt(rect.node, HtmlRectKey::ArcSize, context.arcSize, PARAM_UINT8);
    if (CZorHtmlNode* child = context.tree->AppendChild(*node, rect.node).Value())
        AttachVmlCompanions(*context.tree, *child, asRead);
    return node;
}

pugi::xml_node WriteVmlPresetShape(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup)
{
    // Without a parent, or when no child can be added, an empty node goes back and nothing is
    // written.
    pugi::xml_node element = parent ? parent.append_child("v:shape") : pugi::xml_node();
    if (!element) return {};
    // The number is appended as it stands: preset 5 gives "#_x0000_t5".
    if (const LONG preset = HtmlGetInt(node, HtmlPresetShapeKey::Preset, 0); preset != 0)
        SetVmlAttribute(element, "type", "#_x0000_t" + std::to_string(static_cast<uint32_t>(preset)));
    std::vector<int32_t> values;
    if (ReadHtmlIntArray(node, HtmlPresetShapeKey::Adjustments, values) > 0) {
        std::string adj;
        for (size_t i = 0; i < values.size(); ++i)
            adj += (i == 0 ? "" : ", ") + std::to_string(values[i]);
        SetVmlAttribute(element, "adj", adj);
    }
    const CZorHtmlNode* box = FindVmlBox(node);
    // The box is needed as well, since its size becomes the coordsize of the path.
    if (HtmlGetInt(node, HtmlPresetShapeKey::Preset, 0) == 0 && box) {
        // Without a shape type the outline is only in the pieces: written as
        // the shape's own path at scale 1, it reads back as the same pieces.
        if (const std::string path = VmlPresetImpl::PiecesPath(node); !path.empty()) {
            // With the coordinate space equal to the box, one path unit is one unit of the pieces
            // and no number changes by scaling.
            SetVmlAttribute(element, "coordsize",
                            std::to_string(HtmlGetInt(*box, HtmlShapeLayoutKey::Width, 0)) + "," +
                                std::to_string(HtmlGetInt(*box, HtmlShapeLayoutKey::Height, 0)));
            SetVmlAttribute(element, "path", path);
        }
    }
    WriteVmlId(element, box);
    return FinishVmlElement(parent, element, node, box, inGroup);
}

pugi::xml_node WriteVmlRoundRect(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup)
{
    pugi::xml_node element = parent ? parent.append_child("v:roundrect") : pugi::xml_node();
    if (!element) return {};
    std::vector<int32_t> values;
    // Only the first adjustment is used, over the same 21600 that ReadVmlRoundRect multiplies by,
    // so 5400 stands for a quarter. Without adjustments no arcsize is written.
    if (ReadHtmlIntArray(node, HtmlPresetShapeKey::Adjustments, values) > 0)
        SetVmlAttribute(element, "arcsize", VmlFixedText(values[0], 21600));
    const CZorHtmlNode* box = FindVmlBox(node);
    WriteVmlId(element, box);
    return FinishVmlElement(parent, element, node, box, inGroup);
}
