#include "formats/html/export/vmlshapewriter.h"

#include "formats/html/css/htmlformatcss.h"
#include "formats/html/export/htmlwriter.h"
#include "formats/html/vml/vmlelement.h"
#include "formats/html/vml/vmlpreset.h"
#include "formats/html/vml/vmlstrokefill.h"
#include "formats/html/vml/vmlvocabulary.h"
#include "platform/base/convert.h"

#include <string>
#include <vector>

namespace {

CZorHtmlNode* VmlChildOf(HtmlTreeNode* node, int elementId)
{
    for (HtmlTreeNode* child = node ? node->firstChild : nullptr; child; child = child->next)
        if (child->value.elementId == elementId) {
            child->value.place = child;
            return &child->value;
        }
    return nullptr;
}

HtmlTreeNode* VmlChildPlace(HtmlTreeNode* node, int elementId)
{
    for (HtmlTreeNode* child = node ? node->firstChild : nullptr; child; child = child->next)
        if (child->value.elementId == elementId) return child;
    return nullptr;
}

void VmlSet(pugi::xml_node element, const char* name, const std::string& value)
{
    element.append_attribute(name) = value.c_str();
}

// A length in hundredths of a point as VML writes it: plain numbers inside
// a group (its coordinate space is in those units), points elsewhere.
std::string VmlCoordinate(LONG hundredths, bool inGroup)
{
    return inGroup ? std::to_string(hundredths) : HtmlCssFormat("%.2fpt", hundredths / 100.0);
}

// The path of a freeform from its points (hundredths of a point from the
// frame's corner) and its segment kinds (0 line, 1 curve of three points).
std::string VmlFreeformPath(const CZorHtmlNode& node)
{
    std::vector<std::pair<int32_t, int32_t>> points;
    std::vector<int32_t> kinds;
    ReadHtmlPointArray(node, points);
    ReadHtmlIntArray(node, HtmlFreeformKey::SegmentKinds, kinds);
    if (points.empty()) return {};
    const auto point = [&](size_t i) {
        return std::to_string(points[i].first) + "," + std::to_string(points[i].second);
    };
    std::string path = "m" + point(0);
    size_t at = 0;
    for (int32_t kind : kinds) {
        if (kind == 1 && at + 3 < points.size()) {
            path += "c" + point(at + 1) + "," + point(at + 2) + "," + point(at + 3);
            at += 3;
        } else if (kind == 0 && at + 1 < points.size()) {
            path += "l" + point(at + 1);
            at += 1;
        }
    }
    return path + "e";
}

// Makes the VML element of a drawing node with its style, its kind's
// attributes, its stroke and its fill, as the last child of parent.
pugi::xml_node VmlWriteElement(HtmlTreeNode* place, pugi::xml_node parent, bool inGroup)
{
    const CZorHtmlNode& node = place->value;
    const std::string name = QelUtf16ToUtf8(VmlElementNameOf(node));
    if (name.empty() || !parent) return {};
    pugi::xml_node element = parent.append_child(name.c_str());
    if (!element) return {};
    const CZorHtmlNode* layout = VmlChildOf(place, kHtmlLayout);
    const CZorHtmlNode* stroke = VmlChildOf(place, kHtmlStroke);
    const CZorHtmlNode* fill = VmlChildOf(place, kHtmlShading);
    VmlStyleContext styleContext;
    styleContext.element = &element;
    VmlPropertyBundle bundle;
    bundle.box = layout;
    bundle.fill = fill;
    bundle.stroke = stroke;
    bundle.inGroup = inGroup;
    std::optional<std::string> style = WriteVmlStyle(styleContext, bundle);
    if (style && !style->empty()) element.prepend_attribute("style") = style->c_str();
    const LONG width = layout ? HtmlGetInt(*layout, HtmlShapeLayoutKey::Width, 0) : 0;
    const LONG height = layout ? HtmlGetInt(*layout, HtmlShapeLayoutKey::Height, 0) : 0;
    switch (node.elementId) {
    case kHtmlPicture: {
        VmlSet(element, "type", QelUtf16ToUtf8(VmlShapetypeRef(75)));
        pugi::xml_node data = element.append_child("v:imagedata");
        if (const WCHAR* path = HtmlGetString(node, HtmlPictureKey::Path))
            VmlSet(data, "src", HtmlFileUrl(path));
        const LONG mode = HtmlGetInt(node, HtmlPictureKey::ColourMode, 0);
        if (mode == 1) VmlSet(data, "grayscale", "t");
        if (mode == 2) VmlSet(data, "bilevel", "t");
        if (const LONG brightness = HtmlGetInt(node, HtmlPictureKey::Brightness, 0))
            VmlSet(data, "blacklevel", HtmlCssFormat("%.2f", brightness / 100.0));
        if (const LONG contrast = HtmlGetInt(node, HtmlPictureKey::Contrast, 0))
            VmlSet(data, "gain", HtmlCssFormat("%.2f", 1.0 + contrast / 100.0));
        return element;
    }
    case kHtmlGroup:
        VmlSet(element, "coordorigin", "0,0");
        VmlSet(element, "coordsize",
               std::to_string(width > 0 ? width : 1) + "," + std::to_string(height > 0 ? height : 1));
        return element;
    case kHtmlLine: {
        const LONG left = layout ? HtmlGetInt(*layout, HtmlShapeLayoutKey::Left, 0) : 0;
        const LONG top = layout ? HtmlGetInt(*layout, HtmlShapeLayoutKey::Top, 0) : 0;
        VmlSet(element, "from",
               VmlCoordinate(left + HtmlGetInt(node, HtmlLineKey::StartX, 0), inGroup) + "," +
                   VmlCoordinate(top + HtmlGetInt(node, HtmlLineKey::StartY, 0), inGroup));
        VmlSet(element, "to",
               VmlCoordinate(left + HtmlGetInt(node, HtmlLineKey::EndX, 0), inGroup) + "," +
                   VmlCoordinate(top + HtmlGetInt(node, HtmlLineKey::EndY, 0), inGroup));
        break;
    }
    case kHtmlFreeform:
        VmlSet(element, "coordsize",
               std::to_string(width > 0 ? width : 1) + "," + std::to_string(height > 0 ? height : 1));
        VmlSet(element, "path", VmlFreeformPath(node));
        break;
    case kHtmlPolyline: {
        std::vector<std::pair<int32_t, int32_t>> points;
        ReadHtmlPointArray(node, points);
        std::string text;
        for (const auto& [x, y] : points)
            text += (text.empty() ? "" : ",") + VmlCoordinate(x, inGroup) + "," + VmlCoordinate(y, inGroup);
        VmlSet(element, "points", text);
        break;
    }
    default:
        break;
    }
    if (stroke) WriteVmlStroke(element, *stroke);
    if (fill) WriteVmlFill(element, *fill);
    return element;
}

bool VmlMayHaveTextBox(int elementId)
{
    return elementId >= kHtmlRect && elementId <= kHtmlPresetShape;
}

} // namespace

int VmlWriteContext::EnsureRoot()
{
    if (root) return 1;
    if (!document) return 0;
    pugi::xml_node element = document->append_child("xhtmlvml");
    if (!element) return 0;
    for (const auto& [name, value] : VmlBlockNamespaces())
        element.append_attribute(QelUtf16ToUtf8(name).c_str()) = QelUtf16ToUtf8(value).c_str();
    root = document->document_element();
    return root ? 1 : 0;
}

int WriteVmlShape(VmlWriteContext& context, HtmlTreeNode* node, pugi::xml_node parent, bool inGroup)
{
    if (!node) return 1;
    const int kind = node->value.elementId;
    if (kind < kHtmlPicture || kind > kHtmlPresetShape) return 1;
    node->value.place = node;
    if (kind == kHtmlPresetShape) {
        const int32_t preset = HtmlGetInt(node->value, HtmlPresetShapeKey::Preset, 0);
        if (preset != 0 && IsPresetIdNew(preset)) {
            AddEmittedPresetId(preset);
            context.presetIds.push_back(preset);
        }
    }
    static uint32_t s_fallbackNumber = 0;
    const uint32_t number = context.writer ? context.writer->NextShapeNumber() : ++s_fallbackNumber;
    const std::string shapeId = QelUtf16ToUtf8(VmlShapeId(number));
    // Preset shapes are written by their own element writers: a rounded
    // rectangle (preset 2) as v:roundrect, any other as a v:shape of its
    // shape type.
    pugi::xml_node element;
    if (kind == kHtmlPresetShape)
        element = HtmlGetInt(node->value, HtmlPresetShapeKey::Preset, 0) == 2
                      ? WriteVmlRoundRect(parent, node->value, inGroup)
                      : WriteVmlPresetShape(parent, node->value, inGroup);
    else
        element = VmlWriteElement(node, parent, inGroup);
    if (!element) return 1;
    // The block's own shape id replaces any id the node carried.
    element.remove_attribute("id");
    element.prepend_attribute("id") = shapeId.c_str();
    const CZorHtmlNode* layout = VmlChildOf(node, kHtmlLayout);
    if (VmlMayHaveTextBox(kind) && layout && HtmlGetInt(*layout, HtmlShapeLayoutKey::HasTextBox, 0) != 0)
        WriteVmlTextbox(context, node, element);
    if (!inGroup) {
        const WCHAR* path = nullptr;
        WithVmlFallbackPathKey(kind, [&](auto key) { path = HtmlGetString(node->value, key); });
        WriteFallbackImage(layout, path, context, shapeId);
    }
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
    if (context.writer) context.writer->WriteParagraphs(paragraph, div);
    return 1;
}

int WriteFallbackImage(const CZorHtmlNode* layout, const char16_t* path, VmlWriteContext& context,
                       const std::string& shapeId)
{
    if (!path || !*path || !layout || shapeId.empty() || !context.root) return 0;
    pugi::xml_node img = context.root.append_child("img");
    if (!img) return 0;
    const auto points = [&](HtmlShapeLayoutKey key) {
        return HtmlCssFormat("%dpt", int(static_cast<float>(HtmlGetInt(*layout, key, 0)) / 100.0f));
    };
    VmlSet(img, "width", points(HtmlShapeLayoutKey::Width));
    VmlSet(img, "height", points(HtmlShapeLayoutKey::Height));
    VmlSet(img, "src", HtmlFileUrl(path));
    const WCHAR* alt = HtmlGetString(*layout, HtmlShapeLayoutKey::AltText);
    VmlSet(img, "alt", alt ? QelUtf16ToUtf8(alt) : std::string());
    VmlSet(img, "v:shapes", shapeId);
    return 1;
}
