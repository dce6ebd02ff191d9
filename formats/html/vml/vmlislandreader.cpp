#include "formats/html/vml/vmlislandreader.h"

#include "formats/html/css/cssdeclarations.h"
#include "formats/html/css/cssvalues.h"
#include "formats/html/html/htmlreader.h"
#include "formats/html/htmltext.h"
#include "formats/html/vml/vmldrawingio.h"
#include "formats/html/vml/vmlshapes.h"
#include "formats/html/vml/vmlstrokefill.h"
#include "platform/base/convert.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>

namespace VmlIslandReaderImpl {

struct NameRow
{
    const char16_t* name;
    int number;
};
constexpr NameRow kVmlElementTable[] = {
    {u"shape", 1},      {u"rect", 2},      {u"roundrect", 3},  {u"line", 4},       {u"polyline", 5},
    {u"oval", 6},       {u"image", 7},     {u"curve", 8},      {u"arc", 9},        {u"group", 10},
    {u"shapetype", 11}, {u"vmlframe", 12}, {u"callout", 13},   {u"extrusion", 14}, {u"fill", 15},
    {u"formulas", 16},  {u"handles", 17},  {u"imagedata", 18}, {u"locks", 19},     {u"path", 20},
    {u"shadow", 21},    {u"skew", 22},     {u"stroke", 23},    {u"textbox", 24},   {u"textpath", 25},
    {u"f", 26},         {u"h", 27},
};

std::u16string LocalName(const pugi::xml_node& element)
{
    const std::string_view name = element.name();
    const size_t colon = name.find(':');
    return QelUtf8ToUtf16(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

// The namespace URI a prefix stands for at the element.
std::string_view NamespaceOf(const pugi::xml_node& element, std::string_view prefix)
{
    const std::string attribute = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (pugi::xml_node n = element; n; n = n.parent())
        if (const pugi::xml_attribute a = n.attribute(attribute.c_str())) return a.value();
    return {};
}

bool IsWordWrap(const pugi::xml_node& e)
{
    const std::string_view name = e.name();
    const size_t colon = name.find(':');
    const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    if (local != "wrap") return false;
    return NamespaceOf(e, colon == std::string_view::npos ? std::string_view() : name.substr(0, colon)) ==
           "urn:schemas-microsoft-com:office:word";
}

// The first descendant element the test accepts, found without recursion.
template <typename Test>
pugi::xml_node FindDescendant(const pugi::xml_node& root, Test test)
{
    for (pugi::xml_node n = root.first_child(); n; n = HtmlNextInSubtree(n, root))
        if (n.type() == pugi::node_element && test(n)) return n;
    return {};
}

pugi::xml_node ChildByLocalName(const pugi::xml_node& element, std::u16string_view local)
{
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && EqualsAsciiNoCase(LocalName(c), local)) return c;
    return {};
}

// Two numbers "a,b" of a VML attribute; false unless both are there.
bool ReadPair(std::u16string_view text, double& a, double& b)
{
    const size_t comma = text.find(u',');
    if (comma == std::u16string_view::npos) return false;
    size_t p = 0;
    const std::u16string_view first = TrimHtmlSpace(text.substr(0, comma));
    const std::u16string_view second = TrimHtmlSpace(text.substr(comma + 1));
    a = ReadCssNumber(first, p);
    p = 0;
    b = ReadCssNumber(second, p);
    return std::isfinite(a) && std::isfinite(b);
}

int32_t ClampToInt(double value)
{
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

// A line's ends ("from", "to"): the box spans them and the line runs
// between them from the box's corner, a flip taken as exchanged ends. A line
// with neither keeps the box its style gives.
void ReadLineEnds(const CssDeclarationMap& map, const CZorHtmlNode& box, const CZorHtmlNode& line)
{
    const auto from = map.find(u"from");
    const auto to = map.find(u"to");
    if (from == map.end() && to == map.end()) return;
    auto [x1, y1] = from != map.end() ? ParsePointPair(from->second) : std::pair<int32_t, int32_t>{0, 0};
    auto [x2, y2] = to != map.end() ? ParsePointPair(to->second) : std::pair<int32_t, int32_t>{0, 0};
    const int32_t left = std::min(x1, x2), top = std::min(y1, y2);
    HtmlSetInt(box, HtmlShapeLayoutKey::Left, left);
    HtmlSetInt(box, HtmlShapeLayoutKey::Top, top);
    HtmlSetInt(box, HtmlShapeLayoutKey::Width, ClampToInt(std::fabs(double(x2) - x1)));
    HtmlSetInt(box, HtmlShapeLayoutKey::Height, ClampToInt(std::fabs(double(y2) - y1)));
    if (HtmlGetInt(box, HtmlShapeLayoutKey::FlipX, 0) != 0) {
        std::swap(x1, x2);
        HtmlSetInt(box, HtmlShapeLayoutKey::FlipX, 0, PARAM_UINT8);
    }
    if (HtmlGetInt(box, HtmlShapeLayoutKey::FlipY, 0) != 0) {
        std::swap(y1, y2);
        HtmlSetInt(box, HtmlShapeLayoutKey::FlipY, 0, PARAM_UINT8);
    }
    HtmlSetInt(line, HtmlLineKey::StartX, ClampToInt(double(x1) - left));
    HtmlSetInt(line, HtmlLineKey::StartY, ClampToInt(double(y1) - top));
    HtmlSetInt(line, HtmlLineKey::EndX, ClampToInt(double(x2) - left));
    HtmlSetInt(line, HtmlLineKey::EndY, ClampToInt(double(y2) - top));
}

} // namespace VmlIslandReaderImpl

int VmlElementNumberOf(std::u16string_view localName)
{
    for (const auto& row : VmlIslandReaderImpl::kVmlElementTable)
        if (EqualsAsciiNoCase(row.name, localName)) return row.number;
    return 0;
}

void ReadVmlWrap(const pugi::xml_node& element, const CZorHtmlNode& layout)
{
    const pugi::xml_node wrap = VmlIslandReaderImpl::FindDescendant(element, VmlIslandReaderImpl::IsWordWrap);
    if (!wrap) return;
    HtmlSetInt(layout, HtmlShapeLayoutKey::Inline, 0);
    if (const pugi::xml_attribute type = wrap.attribute("type")) {
        const std::u16string t = QelUtf8ToUtf16(type.value());
        if (EqualsAsciiNoCase(t, u"none")) {
            HtmlSetInt(layout, HtmlShapeLayoutKey::Inline, 1);
        } else {
            static constexpr HtmlKeyword kTypes[] = {
                {u"square", 0}, {u"tight", 0}, {u"through", 3}, {u"topAndBottom", 1}};
            HtmlSetInt(layout, HtmlShapeLayoutKey::WrapType, HtmlKeywordCode(kTypes, t, 0));
        }
    }
    static constexpr HtmlKeyword kSides[] = {{u"left", 1}, {u"right", 2}, {u"largest", 3}};
    HtmlSetInt(layout, HtmlShapeLayoutKey::WrapSide,
               HtmlKeywordCode(kSides, QelUtf8ToUtf16(wrap.attribute("side").value()), 0));
}

HtmlNodePosition AddTextboxNode(HtmlContext& context, HtmlNodePosition shape)
{
    if (shape.AtEnd()) return {};
    const int id = shape.node->value.elementId;
    if (id < kHtmlRect || id > kHtmlPresetShape) return {};
    if (CZorHtmlNode* layout = FirstChildWithId(*shape.Value(), kHtmlLayout))
        HtmlSetInt(*layout, HtmlShapeLayoutKey::HasTextBox, 1);
    return context.Tree().AppendChild(shape.node, CZorHtmlNode(kHtmlTextContainer));
}

void SetFitShapeToText(int flag, HtmlNodePosition shape)
{
    if (shape.AtEnd()) return;
    const int id = shape.node->value.elementId;
    if (id < kHtmlRect || id > kHtmlPresetShape) return;
    if (CZorHtmlNode* layout = FirstChildWithId(*shape.Value(), kHtmlLayout))
        HtmlSetInt(*layout, HtmlShapeLayoutKey::FitShapeToText, flag);
}

VmlIslandReader::VmlIslandReader(CZorHtmlReader& reader, const pugi::xml_node& shapeTypes)
    : m_reader(reader), m_shapeTypes(shapeTypes)
{}

int VmlIslandReader::ReadIsland(const pugi::xml_node& root, HtmlNodePosition parent)
{
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (!ReadElement(child, parent, nullptr)) break;
    }
    return 1;
}

int VmlIslandReader::ReadChildren(const pugi::xml_node& element, HtmlNodePosition node,
                                  const VmlGroupTransform* mapping)
{
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) ReadElement(child, node, mapping);
    return 1;
}

int VmlIslandReader::ReadElement(const pugi::xml_node& element, HtmlNodePosition parent,
                                 const VmlGroupTransform* mapping)
{
    const int number = VmlElementNumberOf(VmlIslandReaderImpl::LocalName(element));
    if (number == 0) return 0;
    // Nesting beyond the cap is skipped (and counts as read).
    if (m_depth >= kVmlMaxDepth) return 1;
    ++m_depth;
    int result = 1;
    switch (number) {
    case kVmlShape:
        ReadShape(element, parent, mapping);
        break;
    case kVmlRect:
        ReadKind(element, kHtmlRect, parent, mapping, true, true);
        break;
    case kVmlRoundRect:
        ReadKind(element, kHtmlRect, parent, mapping, true, true);
        break;
    case kVmlLine:
        ReadKind(element, kHtmlLine, parent, mapping, false, false);
        break;
    case kVmlPolyline:
        ReadKind(element, kHtmlPolyline, parent, mapping, true, true);
        break;
    case kVmlOval:
        ReadKind(element, kHtmlOval, parent, mapping, true, true);
        break;
    case kVmlImage:
        ReadKind(element, kHtmlPicture, parent, mapping, false, false);
        break;
    case kVmlGroup:
        ReadGroup(element, parent, mapping);
        break;
    case kVmlShapetype:
        ReadShapetype(element);
        break;
    case kVmlTextbox:
        result = ReadTextbox(element, parent);
        break;
    default:
        break;
    }
    --m_depth;
    return result;
}

HtmlNodePosition VmlIslandReader::MakeDrawing(const pugi::xml_node& element, int elementId,
                                              HtmlNodePosition parent, const VmlGroupTransform* mapping)
{
    if (parent.AtEnd()) return {};
    CZorHtmlNode node(elementId);
    node.text = QelUtf8ToUtf16(element.attribute("id").value());
    HtmlNodeHolder layout(kHtmlLayout);
    SetDrawingLayoutDefaults(layout);
    HtmlNodeHolder line(kHtmlStroke);
    SetDrawingLineDefaults(line, elementId);
    const bool hasFill = elementId != kHtmlLine && elementId != kHtmlPicture;
    HtmlNodeHolder fill(kHtmlShading);
    if (hasFill) SetDrawingFillDefaults(fill, elementId);
    CssDeclarationMap map;
    ReadElementDeclarations(element, map);
    VmlPropertyBundle bundle;
    bundle.box = &layout.node;
    bundle.fill = hasFill ? &fill.node : nullptr;
    bundle.stroke = &line.node;
    bundle.inGroup = mapping != nullptr;
    DispatchVmlProperties(map, bundle);
    if (elementId == kHtmlLine) VmlIslandReaderImpl::ReadLineEnds(map, layout.node, node);
    if (mapping) {
        ApplyGroupTransform(layout.node, *mapping);
        // A line's ends lie in the box, which the group's space scales.
        if (elementId == kHtmlLine && mapping->scale != 0.0f && std::isfinite(mapping->scale))
            for (HtmlLineKey key :
                 {HtmlLineKey::StartX, HtmlLineKey::StartY, HtmlLineKey::EndX, HtmlLineKey::EndY})
                if (HtmlGetInt(node, key, INT32_MIN) != INT32_MIN)
                    HtmlSetInt(
                        node, key,
                        VmlIslandReaderImpl::ClampToInt(double(HtmlGetInt(node, key, 0)) * mapping->scale));
    }
    if (EqualsAsciiNoCase(VmlIslandReaderImpl::LocalName(element), u"roundrect"))
        HtmlSetInt(node, HtmlRectKey::ArcSize, 1);
    HtmlContext& context = m_reader.Context();
    const HtmlNodePosition placed = context.Tree().AppendChild(parent.node, node);
    context.Tree().AppendChild(placed.node, layout.node);
    ReadVmlWrap(element, layout.node);
    context.Tree().AppendChild(placed.node, line.node);
    ReadVmlStroke(element, line.node);
    if (hasFill) context.Tree().AppendChild(placed.node, fill.node);
    return placed;
}

int VmlIslandReader::ReadKind(const pugi::xml_node& element, int elementId, HtmlNodePosition parent,
                              const VmlGroupTransform* mapping, bool readFill, bool readChildren)
{
    const HtmlNodePosition node = MakeDrawing(element, elementId, parent, mapping);
    if (node.AtEnd()) return 1;
    if (readFill)
        if (CZorHtmlNode* fill = FirstChildWithId(*node.Value(), kHtmlShading)) ReadVmlFill(element, *fill);
    if (readChildren) ReadChildren(element, node, mapping);
    return 1;
}

pugi::xml_node VmlIslandReader::FindShapetype(std::u16string_view id) const
{
    if (!m_shapeTypes) return {};
    for (pugi::xml_node c = m_shapeTypes.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element &&
            EqualsAsciiNoCase(QelUtf8ToUtf16(c.attribute("id").value()), id))
            return c;
    return {};
}

int VmlIslandReader::ClassifyPictureFrame(const pugi::xml_node& shapeType, const pugi::xml_node& element)
{
    bool frame = false;
    if (shapeType)
        frame = std::string_view(shapeType.attribute("o:spt").value()) == "75";
    else if (const pugi::xml_attribute type = element.attribute("type"))
        frame = EqualsAsciiNoCase(QelUtf8ToUtf16(type.value()), u"#_x0000_t75");
    if (!frame) return 0;
    return VmlIslandReaderImpl::ChildByLocalName(element, u"imagedata") ? 2 : 1;
}

int VmlIslandReader::ReadShape(const pugi::xml_node& element, HtmlNodePosition parent,
                               const VmlGroupTransform* mapping)
{
    pugi::xml_node shapeType;
    if (const pugi::xml_attribute type = element.attribute("type")) {
        const std::u16string ref = QelUtf8ToUtf16(type.value());
        if (!ref.empty()) shapeType = FindShapetype(std::u16string_view(ref).substr(1));
    }
    switch (ClassifyPictureFrame(shapeType, element)) {
    case 2:
        return ReadKind(element, kHtmlPicture, parent, mapping, false, false);
    case 1:
        return ReadEmptyFrame(element, parent, mapping);
    default:
        break;
    }
    // Other shapes go through the drawing reader, which turns the shape's own
    // path, formulas and adjust values into a preset or a freeform; what the
    // shape holds (its text box) is read below the node it makes.
    HtmlContext& context = m_reader.Context();
    const CZorHtmlNode* parentValue = parent.Value();
    if (!parentValue) return 1;
    const CZorHtmlNode* read = ReadVmlDrawingElement(element, context.Tree(), *parentValue,
                                                     mapping ? *mapping : VmlGroupTransform{}, m_shapeTypes);
    if (!read || !read->place) return 1;
    // The island keeps its own reading of w:wrap (tight as square, through
    // as 3) for shapes as for the other kinds.
    if (const CZorHtmlNode* layout = FirstChildWithId(*read, kHtmlLayout)) ReadVmlWrap(element, *layout);
    ReadChildren(element, HtmlNodePosition{read->place}, mapping);
    return 1;
}

int VmlIslandReader::ReadEmptyFrame(const pugi::xml_node& element, HtmlNodePosition parent,
                                    const VmlGroupTransform* mapping)
{
    const HtmlNodePosition node = MakeDrawing(element, kHtmlRect, parent, mapping);
    if (node.AtEnd()) return 1;
    CZorHtmlNode* fill = FirstChildWithId(*node.Value(), kHtmlShading);
    if (fill) ReadVmlFill(element, *fill);
    if (CZorHtmlNode* line = FirstChildWithId(*node.Value(), kHtmlStroke))
        HtmlSetInt(*line, HtmlStrokeKey::Style, 0);
    if (fill) HtmlSetInt(*fill, HtmlShadingKey::Kind, 0);
    return 1;
}

int VmlIslandReader::IsRealGroup(pugi::xml_node element)
{
    const pugi::xml_attribute editas = element.attribute("editas");
    if (!editas || !EqualsAsciiNoCase(QelUtf8ToUtf16(editas.value()), u"canvas")) return 1;
    int drawings = 0;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const int number = VmlElementNumberOf(VmlIslandReaderImpl::LocalName(c));
        if (number >= kVmlShape && number <= kVmlGroup && ++drawings >= 2) return 1;
    }
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::string_view(c.name()) == "v:shape") {
            element.remove_child(c);
            break;
        }
    return 0;
}

int VmlIslandReader::ReadGroup(pugi::xml_node element, HtmlNodePosition parent,
                               const VmlGroupTransform* mapping)
{
    if (!IsRealGroup(element)) return ReadEmptyFrame(element, parent, mapping);
    const HtmlNodePosition node = MakeDrawing(element, kHtmlGroup, parent, mapping);
    if (node.AtEnd()) return 1;
    if (CZorHtmlNode* fill = FirstChildWithId(*node.Value(), kHtmlShading)) ReadVmlFill(element, *fill);
    // The children's coordinates: the group's coordinate space mapped onto
    // its box.
    VmlGroupTransform inner;
    double ox = 0;
    double oy = 0;
    double cw = 0;
    double ch = 0;
    VmlIslandReaderImpl::ReadPair(QelUtf8ToUtf16(element.attribute("coordorigin").value()), ox, oy);
    if (VmlIslandReaderImpl::ReadPair(QelUtf8ToUtf16(element.attribute("coordsize").value()), cw, ch) &&
        cw > 0) {
        const CZorHtmlNode* layout = FirstChildWithId(*node.Value(), kHtmlLayout);
        const double width = layout ? HtmlGetInt(*layout, HtmlShapeLayoutKey::Width, 0) : 0;
        inner.originX = static_cast<int32_t>(std::clamp(ox, -2147483648.0, 2147483647.0));
        inner.originY = static_cast<int32_t>(std::clamp(oy, -2147483648.0, 2147483647.0));
        inner.scale = static_cast<float>(width / cw);
    }
    ReadChildren(element, node, inner.scale != 0.0f ? &inner : mapping);
    return 1;
}

int VmlIslandReader::ReadShapetype(const pugi::xml_node& element)
{
    if (m_shapeTypes) m_shapeTypes.append_copy(element);
    return 1;
}

int VmlIslandReader::ReadTextbox(const pugi::xml_node& element, HtmlNodePosition shape)
{
    HtmlNodePosition box = AddTextboxNode(m_reader.Context(), shape);
    if (box.AtEnd()) return 0;
    CssDeclarationMap map;
    ReadDeclarations(QelUtf8ToUtf16(element.attribute("style").value()), map);
    const auto flow = map.find(u"layout-flow");
    if (flow != map.end() && !flow->second.empty()) {
        int value = 0;
        if (EqualsAsciiNoCase(flow->second, u"vertical-ideographic"))
            value = 1;
        else if (EqualsAsciiNoCase(flow->second, u"horizontal-ideographic"))
            value = 4;
        else if (EqualsAsciiNoCase(flow->second, u"vertical")) {
            const auto alt = map.find(u"mso-layout-flow-alt");
            value = alt != map.end() && alt->second == u"bottom-to-top" ? 3 : 2;
        }
        HtmlSetInt(box.node->value, HtmlContainerKey::Flow, value);
    }
    const auto fit = map.find(u"mso-fit-shape-to-text");
    if (fit != map.end() && !fit->second.empty())
        SetFitShapeToText(fit->second.find(u't') != std::u16string::npos ? 1 : 0, shape);
    // A cancel or a cut shows in the reader's own walk; the text box is
    // kept with what was read.
    (void)m_reader.WalkChildren(element, box, -1);
    return 1;
}
