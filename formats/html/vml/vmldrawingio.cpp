/*
 * Converts VML elements to drawing nodes of an HtmlNodeTree and writes such nodes back as VML. For
 * reading, Read fills a context, picks a reader by the element's local name, and then adds
 * wrapping, stroke and fill from the same element to the child nodes that hold them. A group is
 * read before its children, which get it as parent together with context.childTransform. Writing
 * chooses a writer by elementId and descends into groups in the same way.
 */
#include "formats/html/vml/vmldrawingio.h"

#include "formats/html/htmltext.h"
#include "formats/html/vml/vmlpreset.h"
#include "formats/html/vml/vmlstrokefill.h"
#include "platform/base/convert.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace VmlDrawingIoImpl {

// How deep groups may nest (outside input).
constexpr int kMaxGroupDepth = 64;

// Dropping the prefix and the case lets "v:Shape" and "shape" select the same reader in Read.
std::string LocalName(const pugi::xml_node& element)
{
    const char* name = element.name();
    const char* colon = std::strrchr(name, ':');
    std::string local(colon ? colon + 1 : name);
    for (char& c : local)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return local;
}

void ReadWrap(const pugi::xml_node& element, const CZorHtmlNode& box)
{
    const pugi::xml_node wrap = element.child("w:wrap");
    if (!wrap) return;
    static constexpr HtmlKeyword kTypes[] = {
        {u"square", 0}, {u"topAndBottom", 1}, {u"tight", 4}, {u"through", 5}};
    static constexpr HtmlKeyword kSides[] = {{u"left", 1}, {u"right", 2}, {u"largest", 3}};
    if (const pugi::xml_attribute type = wrap.attribute("type")) {
        // -1 marks an unknown keyword, as 0 is already the code of "square"; the key is then left
        // unset.
        const int code = HtmlKeywordCode(kTypes, QelUtf8ToUtf16(type.value()), -1);
        if (code >= 0) HtmlSetInt(box, HtmlShapeLayoutKey::WrapType, code, PARAM_UINT8);
    }
    if (const pugi::xml_attribute side = wrap.attribute("side")) {
        const int code = HtmlKeywordCode(kSides, QelUtf8ToUtf16(side.value()), -1);
        if (code >= 0) HtmlSetInt(box, HtmlShapeLayoutKey::WrapSide, code, PARAM_UINT8);
    }
}

CZorHtmlNode* Read(pugi::xml_node element, HtmlNodeTree& tree, const CZorHtmlNode& parent,
                   const VmlGroupTransform& transform, pugi::xml_node shapetypes, int depth)
{
    // The group loop below passes on text and comment nodes as well, and they end here.
    if (!element || element.type() != pugi::node_element) return nullptr;
    CZorVmlElementContext context;
    ReadElementDeclarations(element, context.attributes);
    context.tree = &tree;
    context.parent = &parent;
    context.transform = transform;
    context.element = element;
    const std::string name = LocalName(element);
    CZorHtmlNode* node = nullptr;
    bool plainFrame = false;
    if (name == "shape") {
        const std::u16string type = QelUtf8ToUtf16(element.attribute("type").value());
        if (!type.empty()) {
            // The leading "#" is taken off because FindVmlShapetype compares with the id attribute
            // itself.
            context.shapetype =
                FindVmlShapetype(shapetypes, type[0] == u'#' ? std::u16string_view(type).substr(1) : type);
            // A shapetype that was not found is a null node whose attribute reads as 0, so
            // presetId becomes 0, as it does for a number out of range such as 70000.
            const int64_t spt = context.shapetype.attribute("o:spt").as_llong(0);
            context.presetId = spt > 0 && spt <= 0xFFFF ? static_cast<int32_t>(spt) : 0;
        }
        // The type name is tested too, because presetId is 0 when the shapetype is not found.
        if (context.presetId == 75 || type == u"#_x0000_t75") {
            // A picture frame: pictures are read elsewhere; an empty frame is
            // a rectangle without outline or interior.
            if (element.child("v:imagedata")) return nullptr;
            node = ReadVmlRect(context);
            plainFrame = true;
        } else {
            PrepareVmlGeometry(context, element);
            node = ReadVmlPresetShape(context);
        }
    } else if (name == "rect") {
        node = ReadVmlRect(context);
    } else if (name == "roundrect") {
        node = ReadVmlRoundRect(context);
    } else if (name == "line") {
        node = ReadVmlLine(context);
    } else if (name == "polyline") {
        node = ReadVmlPolyline(context);
    } else if (name == "oval") {
        // The outermost element has depth 0, so 64 nested groups are read and the 65th is dropped
        // with all it contains.
        node = ReadVmlOval(context);
    } else if (name == "group" && depth < kMaxGroupDepth) {
        node = ReadVmlGroup(context);
    }
    if (!node) return nullptr;
    if (const CZorHtmlNode* box = FirstChildWithId(*node, kHtmlLayout)) ReadWrap(element, *box);
    const CZorHtmlNode* stroke = FirstChildWithId(*node, kHtmlStroke);
    const CZorHtmlNode* fill =
        VmlKindHasFill(node->elementId) ? FirstChildWithId(*node, kHtmlShading) : nullptr;
    if (stroke) ReadVmlStroke(element, *stroke);
    if (fill) ReadVmlFill(element, *fill);
    // This must follow ReadVmlStroke and ReadVmlFill, so that the frame stays plain whatever the
    // element declares.
    if (plainFrame) {
        if (stroke) HtmlSetInt(*stroke, HtmlStrokeKey::Style, 0);
        if (fill) HtmlSetInt(*fill, HtmlShadingKey::Kind, 0, PARAM_ULONG);
    }
    if (node->elementId == kHtmlGroup) {
        // Each child's context holds a pointer to this copy, so it has to live until the loop
        // ends. A child that yields no node does not stop its siblings.
        const CZorHtmlNode group = *node;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
            Read(child, tree, group, context.childTransform, shapetypes, depth + 1);
    }
    return node;
}

} // namespace VmlDrawingIoImpl

// The walk goes depth first below the container and stops at the first shapetype whose id matches,
// so of two with the same id the earlier one wins. The result is a null node when none matches.
pugi::xml_node FindVmlShapetype(pugi::xml_node container, std::u16string_view id)
{
    if (!container || id.empty()) return {};
    struct Finder : pugi::xml_tree_walker
    {
        std::u16string_view id;
        pugi::xml_node found;
        bool for_each(pugi::xml_node& node) override
        {
            // Returning true tells the walker to go on, false ends the walk.
            if (node.type() != pugi::node_element || VmlDrawingIoImpl::LocalName(node) != "shapetype")
                return true;
            if (!EqualsAsciiNoCase(QelUtf8ToUtf16(node.attribute("id").value()), id)) return true;
            found = node;
            return false;
        }
    } finder;
    finder.id = id;
    container.traverse(finder);
    return finder.found;
}

CZorHtmlNode* ReadVmlDrawingElement(pugi::xml_node element, HtmlNodeTree& tree, const CZorHtmlNode& parent,
                                    const VmlGroupTransform& transform, pugi::xml_node shapetypes)
{
    return VmlDrawingIoImpl::Read(element, tree, parent, transform, shapetypes, 0);
}

pugi::xml_node WriteVmlDrawingNode(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup)
{
    switch (node.elementId) {
    case kHtmlGroup: {
        pugi::xml_node group = WriteVmlGroup(parent, node, inGroup);
        if (!group) return {};
        // A child that cannot be written is skipped and the rest still follow; when the group
        // itself fails, its children are not written at all.
        for (HtmlNodePosition child = HtmlNav::FirstDrawingChild(node); !child.AtEnd();
             child = HtmlNav::NextDrawingSibling(child))
            WriteVmlDrawingNode(group, *child.Value(), true);
        return group;
    }
    case kHtmlLine:
        return WriteVmlLine(parent, node, inGroup);
    case kHtmlRect:
        return WriteVmlRect(parent, node, inGroup);
    case kHtmlOval:
        return WriteVmlOval(parent, node, inGroup);
    case kHtmlArc:
        return WriteVmlArc(parent, node, inGroup);
    case kHtmlPolyline:
        return WriteVmlPolyline(parent, node, inGroup);
    case kHtmlFreeform:
        return WriteVmlCurve(parent, node, inGroup);
    case kHtmlPresetShape:
        // Preset 2 has its own writer, the counterpart of the "roundrect" branch in Read; a node
        // without the key counts as 0 and goes to WriteVmlPresetShape.
        return HtmlGetInt(node, HtmlPresetShapeKey::Preset, 0) == 2
                   ? WriteVmlRoundRect(parent, node, inGroup)
                   : WriteVmlPresetShape(parent, node, inGroup);
    default:
        return {};
    }
}
