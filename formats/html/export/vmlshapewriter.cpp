/*
 * Turns one drawing node of the HTML tree into VML elements and, for the outermost drawing, an
 * "img" below the context's root. WriteVmlShape drives the work: it notes a new preset, takes a
 * shape number, has the element made by kind, then adds the id, text box, fallback image and
 * nested drawings. The context carries the shared state: the root, the presets noted so far and
 * the HTML writer, which supplies numbers, the picture folder and the text box's paragraphs.
 * EnsureRoot has to come before WriteVmlShape if an "img" is wanted, since the image is skipped
 * without a root.
 */
#include "formats/html/export/vmlshapewriter.h"

#include "formats/html/css/htmlformatcss.h"
#include "formats/html/export/htmlwriter.h"
#include "formats/html/vml/vmlelement.h"
#include "formats/html/vml/vmlimagedata.h"
#include "formats/html/vml/vmlpreset.h"
#include "formats/html/vml/vmlshapes.h"
#include "formats/html/vml/vmlstrokefill.h"
#include "formats/html/vml/vmlvocabulary.h"
#include "platform/base/convert.h"

#include <string>
#include <vector>

namespace {

// Gives the first direct child with this id, or null when there is none or node is null; deeper
// descendants are not searched.
CZorHtmlNode* VmlChildOf(HtmlTreeNode* node, int elementId)
{
    for (HtmlTreeNode* child = node ? node->firstChild : nullptr; child; child = child->next)
        if (child->value.elementId == elementId) {
            // Code that is handed only the value can get back to its tree node through place, so
            // it is set before the pointer leaves here.
            child->value.place = child;
            return &child->value;
        }
    return nullptr;
}

// Same search as VmlChildOf, but gives the tree node itself, for callers that go on to look at its
// children. A null node gives null, so lookups can be chained.
HtmlTreeNode* VmlChildPlace(HtmlTreeNode* node, int elementId)
{
    for (HtmlTreeNode* child = node ? node->firstChild : nullptr; child; child = child->next)
        if (child->value.elementId == elementId) return child;
    return nullptr;
}

// Appends without looking for an attribute of the same name, so each name may be set only once per
// element.
void VmlSet(pugi::xml_node element, const char* name, const std::string& value)
{
    element.append_attribute(name) = value.c_str();
}

// The element of a drawing node by the writer of its kind.
pugi::xml_node VmlWriteElement(VmlWriteContext& context, HtmlTreeNode* place, pugi::xml_node parent,
                               bool inGroup)
{
    const CZorHtmlNode& node = place->value;
    switch (node.elementId) {
    case kHtmlPicture: {
        // Its image data with crops, colour settings and title; metafiles
        // packed into the write's picture folder.
        if (!parent) return {};
        // Takes the packed copies when the context has no writer to hold them, as the call needs
        // an object either way.
        VmlPackedImages unheld;
        return WriteVmlPicture(parent, node, inGroup,
                               context.writer ? context.writer->PackedImages() : unheld,
                               context.writer ? context.writer->FileFolder() : std::u16string());
    }
    case kHtmlGroup:
        return WriteVmlGroup(parent, node, inGroup);
    case kHtmlLine: {
        // The ends carry the line's place; the style keeps the box as well,
        // which is where the clipboard's HTML reader takes the place from.
        pugi::xml_node element = WriteVmlLine(parent, node, inGroup);
        VmlStyleContext styleContext{&element, false, inGroup};
        const VmlPropertyBundle bundle{VmlChildOf(place, kHtmlLayout), nullptr,
                                       VmlChildOf(place, kHtmlStroke), inGroup};
        // The style is added after the line element exists, and only when WriteVmlStyle has a
        // value to give; otherwise the line stays without one.
        if (element)
            if (const std::optional<std::string> style = WriteVmlStyle(styleContext, bundle))
                SetVmlAttribute(element, "style", *style);
        return element;
    }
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
        // A rounded rectangle (preset 2) is a v:roundrect, any other preset a
        // v:shape of its shape type.
        return HtmlGetInt(node, HtmlPresetShapeKey::Preset, 0) == 2
                   ? WriteVmlRoundRect(parent, node, inGroup)
                   : WriteVmlPresetShape(parent, node, inGroup);
    default:
        return {};
    }
}

// A range test on the node ids: it holds only while the kinds that can carry text stay in one
// unbroken run from rectangle to preset shape.
bool VmlMayHaveTextBox(int elementId)
{
    return elementId >= kHtmlRect && elementId <= kHtmlPresetShape;
}

} // namespace

// Can be called repeatedly: an existing root is kept and nothing is added. Without a document it
// gives 0.
int VmlWriteContext::EnsureRoot()
{
    if (root) return 1;
    if (!document) return 0;
    pugi::xml_node element = document->append_child("xhtmlvml");
    if (!element) return 0;
    for (const auto& [name, value] : VmlBlockNamespaces())
        element.append_attribute(QelUtf16ToUtf8(name).c_str()) = QelUtf16ToUtf8(value).c_str();
    // document_element is the first element of the document, so the document should hold no other
    // element before this call.
    root = document->document_element();
    return root ? 1 : 0;
}

// Calls itself for the drawings of a group, passing the group's element as parent. Null nodes and
// ids outside the picture-to-preset range are skipped and still give 1.
int WriteVmlShape(VmlWriteContext& context, HtmlTreeNode* node, pugi::xml_node parent, bool inGroup)
{
    if (!node) return 1;
    const int kind = node->value.elementId;
    if (kind < kHtmlPicture || kind > kHtmlPresetShape) return 1;
    node->value.place = node;
    if (kind == kHtmlPresetShape) {
        const int32_t preset = HtmlGetInt(node->value, HtmlPresetShapeKey::Preset, 0);
        // A preset goes into the list only the first time it is met, so a shape type is noted once
        // however many shapes use it. Preset 0, also the value read when the key is absent, is not
        // noted.
        if (preset != 0 && IsPresetIdNew(preset)) {
            AddEmittedPresetId(preset);
            context.presetIds.push_back(preset);
        }
    }
    static uint32_t s_fallbackNumber = 0;
    // The number is taken before the element is made, so a drawing that yields no element still
    // uses one up. With a fresh writer the first number is 1025, as its counter starts at 1024 and
    // is raised before use.
    const uint32_t number = context.writer ? context.writer->NextShapeNumber() : ++s_fallbackNumber;
    const std::string shapeId = QelUtf16ToUtf8(VmlShapeId(number));
    pugi::xml_node element = VmlWriteElement(context, node, parent, inGroup);
    if (!element) return 1;
    // The block's own shape id replaces any id the node carried.
    element.remove_attribute("id");
    // Put in front of the attributes the kind's writer has already added, so the id comes first in
    // the markup.
    element.prepend_attribute("id") = shapeId.c_str();
    const CZorHtmlNode* layout = VmlChildOf(node, kHtmlLayout);
    if (VmlMayHaveTextBox(kind) && layout && HtmlGetInt(*layout, HtmlShapeLayoutKey::HasTextBox, 0) != 0)
        WriteVmlTextbox(context, node, element);
    // Only the outermost drawing gets a picture; the members of a group get none of their own. If
    // the kind has no path key, path stays null and WriteFallbackImage writes nothing.
    if (!inGroup) {
        const WCHAR* path = nullptr;
        WithVmlFallbackPathKey(kind, [&](auto key) { path = HtmlGetString(node->value, key); });
        WriteFallbackImage(layout, path, context, shapeId);
    }
    // Members go inside the group's element in tree order. Children that are not drawings, such as
    // the layout node, are passed over.
    if (kind == kHtmlGroup)
        for (HtmlTreeNode* child = node->firstChild; child; child = child->next)
            if (child->value.elementId >= kHtmlFirstDrawing && child->value.elementId <= kHtmlLastDrawing)
                WriteVmlShape(context, child, element, true);
    return 1;
}

int WriteVmlTextbox(VmlWriteContext& context, HtmlTreeNode* node, pugi::xml_node shape)
{
    if (!node || !VmlMayHaveTextBox(node->value.elementId)) return 0;
    HtmlTreeNode* box = VmlChildPlace(node, kHtmlTextContainer);
    // A missing text container gives a null box and so a null paragraph; the one check below
    // covers both, and box can be used freely after it.
    HtmlTreeNode* paragraph = VmlChildPlace(box, kHtmlParagraph);
    if (!paragraph) return 0;
    pugi::xml_node textbox = shape.append_child("v:textbox");
    if (!textbox) return 0;
    // Fitting and flow go into one declaration list: a second "style" would
    // replace the first.
    std::string style;
    const CZorHtmlNode* layout = VmlChildOf(node, kHtmlLayout);
    if (layout && HtmlGetInt(*layout, HtmlShapeLayoutKey::FitShapeToText, 0) != 0)
        style += "mso-fit-shape-to-text:t;";
    // Adds to whatever the fitting left: with fitting on and flow 3 the style is
    // "mso-fit-shape-to-text:t;layout-flow:vertical;mso-layout-flow-alt:bottom-to-top;". Flow 0 or
    // an unlisted value adds nothing.
    switch (HtmlGetInt(box->value, HtmlContainerKey::Flow, 0)) {
    case 1:
        style += "layout-flow:vertical-ideographic;";
        break;
    case 2:
        style += "layout-flow:vertical;";
        break;
    case 3:
        style += "layout-flow:vertical;mso-layout-flow-alt:bottom-to-top;";
        break;
    case 4:
        style += "layout-flow:horizontal-ideographic;";
        break;
    default:
        break;
    }
    if (!style.empty()) textbox.append_attribute("style") = style.c_str();
    pugi::xml_node div = textbox.append_child("div");
    if (!div) return 0;
    // Only the first paragraph is passed, because WriteParagraphs follows the siblings itself.
    if (context.writer) context.writer->WriteParagraphs(paragraph, div);
    return 1;
}

// Gives 0 and adds nothing when the path is null or empty, or when the layout, the id or the root
// is missing.
int WriteFallbackImage(const CZorHtmlNode* layout, const char16_t* path, VmlWriteContext& context,
                       const std::string& shapeId)
{
    if (!path || !*path || !layout || shapeId.empty() || !context.root) return 0;
    pugi::xml_node img = context.root.append_child("img");
    if (!img) return 0;
    const auto points = [&](HtmlShapeLayoutKey key) {
        // Layout sizes are hundredths of a point and the fraction is cut off, not rounded: 7250
        // becomes 72.5 and is written as "72pt".
        return HtmlCssFormat("%dpt", int(static_cast<float>(HtmlGetInt(*layout, key, 0)) / 100.0f));
    };
    VmlSet(img, "width", points(HtmlShapeLayoutKey::Width));
    VmlSet(img, "height", points(HtmlShapeLayoutKey::Height));
    VmlSet(img, "src", HtmlFileUrl(path));
    const WCHAR* alt = HtmlGetString(*layout, HtmlShapeLayoutKey::AltText);
    VmlSet(img, "alt", alt ? QelUtf16ToUtf8(alt) : std::string());
    // Must be the same id that was put on the VML element, since it is what ties the picture to
    // the shape it stands for.
    VmlSet(img, "v:shapes", shapeId);
    return 1;
}
