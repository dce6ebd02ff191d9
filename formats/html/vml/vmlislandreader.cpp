/*
 * Turns the parsed markup of a VML island into drawing nodes of the HTML model. ReadIsland walks
 * the top-level elements; ReadElement maps each local name to a number and hands the element to
 * the reader for its kind, and the node so made then gets its wrap and, depending on the kind, its
 * outline, interior and children. Children pass through ReadElement again, so drawings nest up to
 * kVmlMaxDepth, with each group handing its coordinate mapping down. Shape types are copied into
 * the list behind m_shapeTypes, so a definition has to be read before the shape that refers to it.
 */
#include "formats/html/vml/vmlislandreader.h"

#include "formats/html/css/cssdeclarations.h"
#include "formats/html/css/cssvalues.h"
#include "formats/html/html/htmlreader.h"
#include "formats/html/htmltext.h"
#include "formats/html/vml/vmldrawingio.h"
#include "formats/html/vml/vmlimagedata.h"
#include "formats/html/vml/vmlpreset.h"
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
// The numbers must agree with VmlElementNumber. Names without an enumerator there, such as curve
// or fill, still need a row: a nonzero number makes ReadElement count them as known, whereas 0
// would end the island at its top level.
constexpr NameRow kVmlElementTable[] = {
    {u"shape", 1},      {u"rect", 2},      {u"roundrect", 3},  {u"line", 4},       {u"polyline", 5},
    {u"oval", 6},       {u"image", 7},     {u"curve", 8},      {u"arc", 9},        {u"group", 10},
    {u"shapetype", 11}, {u"vmlframe", 12}, {u"callout", 13},   {u"extrusion", 14}, {u"fill", 15},
    {u"formulas", 16},  {u"handles", 17},  {u"imagedata", 18}, {u"locks", 19},     {u"path", 20},
    {u"shadow", 21},    {u"skew", 22},     {u"stroke", 23},    {u"textbox", 24},   {u"textpath", 25},
    {u"f", 26},         {u"h", 27},
};

// Drops the prefix, so v:shape gives shape. Callers that use this name alone accept an element
// under any prefix.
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
    // Goes outwards from the element, so the nearest declaration wins. The returned view points
    // into the document and is valid as long as that lives.
    for (pugi::xml_node n = element; n; n = n.parent())
        if (const pugi::xml_attribute a = n.attribute(attribute.c_str())) return a.value();
    return {};
}

// Unlike the VML elements, the wrap is recognised by its namespace URI and not by its prefix, and
// its local name must match in case.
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

// Looks at direct children only, and returns a null node if none matches.
pugi::xml_node ChildByLocalName(const pugi::xml_node& element, std::u16string_view local)
{
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && EqualsAsciiNoCase(LocalName(c), local)) return c;
    return {};
}

} // namespace VmlIslandReaderImpl

int VmlElementNumberOf(std::u16string_view localName)
{
    for (const auto& row : VmlIslandReaderImpl::kVmlElementTable)
        if (EqualsAsciiNoCase(row.name, localName)) return row.number;
    return 0;
}

// Without a wrap element the layout keeps what it has. Type "none" sets Inline to 1 and leaves
// WrapType alone; other types set Inline to 0 and store a code, with 0 for unknown names. For
// example type "through" with side "left" gives Inline 0, WrapType 3 and WrapSide 1.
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

// The range test relies on the ids of the shapes that hold text being contiguous. Each call
// appends another container, and a shape without a layout node still gets one.
HtmlNodePosition AddTextboxNode(HtmlContext& context, HtmlNodePosition shape)
{
    if (shape.AtEnd()) return {};
    const int id = shape.node->value.elementId;
    if (id < kHtmlRect || id > kHtmlPresetShape) return {};
    if (CZorHtmlNode* layout = FirstChildWithId(*shape.Value(), kHtmlLayout))
        HtmlSetInt(*layout, HtmlShapeLayoutKey::HasTextBox, 1);
    return context.Tree().AppendChild(shape.node, CZorHtmlNode(kHtmlTextContainer));
}

// Uses the same id range as AddTextboxNode; a shape without a layout node is left unchanged.
void SetFitShapeToText(int flag, HtmlNodePosition shape)
{
    if (shape.AtEnd()) return;
    const int id = shape.node->value.elementId;
    if (id < kHtmlRect || id > kHtmlPresetShape) return;
    if (CZorHtmlNode* layout = FirstChildWithId(*shape.Value(), kHtmlLayout))
        HtmlSetInt(*layout, HtmlShapeLayoutKey::FitShapeToText, flag);
}

// shapeTypes is a light handle that owns nothing, so the document behind it must outlive this
// reader. A null handle is accepted: definitions are then dropped and look-ups find nothing.
VmlIslandReader::VmlIslandReader(CZorHtmlReader& reader, const pugi::xml_node& shapeTypes)
    : m_reader(reader), m_shapeTypes(shapeTypes)
{}

// A result of 0 from ReadElement, for an unknown name or a text box whose parent cannot hold text,
// stops the walk. Top-level elements have no enclosing group and so no mapping.
int VmlIslandReader::ReadIsland(const pugi::xml_node& root, HtmlNodePosition parent)
{
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (!ReadElement(child, parent, nullptr)) break;
    }
    return 1;
}

// Unlike ReadIsland, this ignores the result of each child, so an unknown element is skipped and
// its siblings are still read.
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
    // Counts the ReadElement calls in progress. Each path below must reach the decrement at the
    // end; a return from inside the switch would use up part of the depth allowance for good.
    ++m_depth;
    int result = 1;
    switch (number) {
    case kVmlShape:
        ReadVmlShape(element, parent, mapping);
        break;
    case kVmlRect:
        ReadKind(element, ReadVmlRect, parent, mapping, true);
        break;
    case kVmlRoundRect:
        ReadKind(element, ReadVmlRoundRect, parent, mapping, true);
        break;
    case kVmlLine:
        // A line gets its wrap and outline, but no interior and no children.
        ReadKind(element, ReadVmlLine, parent, mapping, false);
        break;
    case kVmlPolyline:
        ReadKind(element, ReadVmlPolyline, parent, mapping, true);
        break;
    case kVmlOval:
        ReadKind(element, ReadVmlOval, parent, mapping, true);
        break;
    case kVmlImage:
        ReadVmlImage(element, parent, mapping);
        break;
    case kVmlGroup:
        ReadGroup(element, parent, mapping);
        break;
    case kVmlShapetype:
        ReadVmlShapetype(element);
        break;
    case kVmlTextbox:
        // The one kind whose own result is passed on; a drawing that could not be made still
        // counts as read.
        result = ReadVmlTextbox(element, parent);
        break;
    // Known names without a reader of their own, such as stroke or path, do nothing here but still
    // count as read.
    default:
        break;
    }
    --m_depth;
    return result;
}

// Without a mapping the context keeps its default transform. Callers check first that parent is
// not the end position.
CZorVmlElementContext VmlIslandReader::MakeContext(const pugi::xml_node& element, HtmlNodePosition parent,
                                                   const VmlGroupTransform* mapping)
{
    CZorVmlElementContext context;
    ReadElementDeclarations(element, context.attributes);
    context.tree = &m_reader.Context().Tree();
    context.parent = parent.Value();
    if (mapping) context.transform = *mapping;
    context.element = element;
    return context;
}

// A null node, or one without a place in the tree, is left alone and still gives 1. The place is
// needed because the children are appended below it, in the mapping given and not necessarily the
// one the node itself was read with.
int VmlIslandReader::FinishKind(const pugi::xml_node& element, CZorHtmlNode* node, bool fillAndChildren,
                                const VmlGroupTransform* mapping)
{
    if (!node || !node->place) return 1;
    if (const CZorHtmlNode* layout = FirstChildWithId(*node, kHtmlLayout)) ReadVmlWrap(element, *layout);
    if (const CZorHtmlNode* line = FirstChildWithId(*node, kHtmlStroke)) ReadVmlStroke(element, *line);
    if (!fillAndChildren) return 1;
    if (const CZorHtmlNode* fill = FirstChildWithId(*node, kHtmlShading)) ReadVmlFill(element, *fill);
    ReadChildren(element, HtmlNodePosition{node->place}, mapping);
    return 1;
}

// The reader parameter is the function that makes the node for one kind; the steps common to these
// kinds follow in FinishKind.
int VmlIslandReader::ReadKind(const pugi::xml_node& element, CZorHtmlNode* (*reader)(CZorVmlElementContext&),
                              HtmlNodePosition parent, const VmlGroupTransform* mapping, bool fillAndChildren)
{
    if (parent.AtEnd()) return 1;
    CZorVmlElementContext context = MakeContext(element, parent, mapping);
    return FinishKind(element, reader(context), fillAndChildren, mapping);
}

int VmlIslandReader::ReadVmlImage(const pugi::xml_node& element, HtmlNodePosition parent,
                                  const VmlGroupTransform* mapping)
{
    const CZorHtmlNode* parentValue = parent.Value();
    if (!parentValue) return 1;
    // The picture's image data (file, crops, colour settings) with its box
    // and outline; its file a local picture of the page's folder.
    return FinishKind(element,
                      ReadVmlPicture(element, m_reader.Context(), *parentValue,
                                     mapping ? *mapping : VmlGroupTransform{}, m_reader.Folder()),
                      false, mapping);
}

// Expects the id without the leading "#". With duplicate ids the first match wins, which is the
// earliest definition, since ReadVmlShapetype appends at the end.
pugi::xml_node VmlIslandReader::FindShapetype(std::u16string_view id) const
{
    if (!m_shapeTypes) return {};
    for (pugi::xml_node c = m_shapeTypes.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element &&
            EqualsAsciiNoCase(QelUtf8ToUtf16(c.attribute("id").value()), id))
            return c;
    return {};
}

// A definition that was found decides by its o:spt alone. The name "#_x0000_t75" counts only when
// there is no definition, so a type of that name defined with another o:spt is no picture frame.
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

// Resolves the shape's type first, because the type decides between a picture, an empty frame and
// a drawing with geometry of its own.
int VmlIslandReader::ReadVmlShape(const pugi::xml_node& element, HtmlNodePosition parent,
                                  const VmlGroupTransform* mapping)
{
    pugi::xml_node shapeType;
    if (const pugi::xml_attribute type = element.attribute("type")) {
        const std::u16string ref = QelUtf8ToUtf16(type.value());
        // Drops the "#": "#_x0000_t75" is looked up as "_x0000_t75". The test for empty is needed
        // because substr(1) throws on an empty view.
        if (!ref.empty()) shapeType = FindShapetype(std::u16string_view(ref).substr(1));
    }
    switch (ClassifyPictureFrame(shapeType, element)) {
    case 2:
        return ReadVmlImage(element, parent, mapping);
    case 1:
        return ReadVmlEmptyFrame(element, parent, mapping);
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

// Serves both picture frames without image data and canvases that IsRealGroup turns down.
int VmlIslandReader::ReadVmlEmptyFrame(const pugi::xml_node& element, HtmlNodePosition parent,
                                       const VmlGroupTransform* mapping)
{
    // Read as a rectangle with its outline and interior, then without
    // either; its content is not read.
    if (parent.AtEnd()) return 1;
    CZorVmlElementContext context = MakeContext(element, parent, mapping);
    CZorHtmlNode* node = ReadVmlRect(context);
    if (!node) return 1;
    if (const CZorHtmlNode* layout = FirstChildWithId(*node, kHtmlLayout)) ReadVmlWrap(element, *layout);
    CZorHtmlNode* line = FirstChildWithId(*node, kHtmlStroke);
    if (line) ReadVmlStroke(element, *line);
    CZorHtmlNode* fill = FirstChildWithId(*node, kHtmlShading);
    if (fill) ReadVmlFill(element, *fill);
    // Must come after the outline and interior are read, since reading them could set these two
    // values again.
    if (line) HtmlSetInt(*line, HtmlStrokeKey::Style, 0);
    if (fill) HtmlSetInt(*fill, HtmlShadingKey::Kind, 0);
    return 1;
}

// Works on the document itself: xml_node is a handle, so the removal below lasts although element
// is passed by value. Groups that are not edited as a canvas return 1 at once and are not touched.
int VmlIslandReader::IsRealGroup(pugi::xml_node element)
{
    const pugi::xml_attribute editas = element.attribute("editas");
    if (!editas || !EqualsAsciiNoCase(QelUtf8ToUtf16(editas.value()), u"canvas")) return 1;
    int drawings = 0;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const int number = VmlElementNumberOf(VmlIslandReaderImpl::LocalName(c));
        // Counts the numbers 1 to 10, the drawing kinds including nested groups, and stops at the
        // second. A canvas with one v:shape and one v:rect is therefore a group; one with a single
        // v:shape is not.
        if (number >= kVmlShape && number <= kVmlGroup && ++drawings >= 2) return 1;
    }
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::string_view(c.name()) == "v:shape") {
            // The loop has to end here, because c no longer refers to a node once it is removed.
            element.remove_child(c);
            break;
        }
    return 0;
}

// The test comes first because it may change the element. A canvas that fails it becomes an empty
// frame, and its children are not read.
int VmlIslandReader::ReadGroup(pugi::xml_node element, HtmlNodePosition parent,
                               const VmlGroupTransform* mapping)
{
    if (!IsRealGroup(element)) return ReadVmlEmptyFrame(element, parent, mapping);
    if (parent.AtEnd()) return 1;
    CZorVmlElementContext context = MakeContext(element, parent, mapping);
    CZorHtmlNode* node = ReadVmlGroup(context);
    if (!node) return 1;
    // The children in the group's coordinate space, mapped onto its box.
    return FinishKind(element, node, true, &context.childTransform);
}

int VmlIslandReader::ReadVmlShapetype(const pugi::xml_node& element)
{
    // A deep copy is needed because the island's document is freed when ReadVmlIsland returns,
    // while later shapes may still refer to the type.
    if (m_shapeTypes) m_shapeTypes.append_copy(element);
    return 1;
}

// Returns 0 when the shape cannot hold text, which ends the island at its top level but is ignored
// below a shape. The content is HTML, so it goes back to the HTML reader's walk and not through
// ReadChildren.
int VmlIslandReader::ReadVmlTextbox(const pugi::xml_node& element, HtmlNodePosition shape)
{
    HtmlNodePosition box = AddTextboxNode(m_reader.Context(), shape);
    if (box.AtEnd()) return 0;
    CssDeclarationMap map;
    ReadDeclarations(QelUtf8ToUtf16(element.attribute("style").value()), map);
    const auto flow = map.find(u"layout-flow");
    if (flow != map.end() && !flow->second.empty()) {
        // Other flow names store 0, and without layout-flow nothing is stored. "vertical" gives 2,
        // or 3 when mso-layout-flow-alt is exactly "bottom-to-top".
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
    // A lowercase t anywhere in the value means yes, so "t" and "true" give 1 while "f" and
    // "false" give 0. Without the property the layout is not changed.
    if (fit != map.end() && !fit->second.empty())
        SetFitShapeToText(fit->second.find(u't') != std::u16string::npos ? 1 : 0, shape);
    // A cancel or a cut shows in the reader's own walk; the text box is
    // kept with what was read.
    (void)m_reader.WalkChildren(element, box, -1);
    return 1;
}
