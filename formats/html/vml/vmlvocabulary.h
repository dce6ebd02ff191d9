// What the VML writer and reader of clipboard HTML share: the drawing node
// kinds with the VML element that stands for each, the ids of written shapes
// and of preset shape types, the namespaces of a written VML block, and the
// preset shape-type templates with the record of which of them the HTML
// document being written already carries.
#pragma once

#include "formats/html/htmlnode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VmlDrawingKind
{
    int elementId;
    const char16_t* element; // the VML element written for the kind
    bool mayHaveTextBox;
};
// Calls use with the key of the item that holds a drawing kind's fallback
// picture path (a picture's own path); false, without calling, for kinds
// without one.
template <class Use>
bool WithVmlFallbackPathKey(int elementId, Use&& use)
{
    switch (elementId) {
    case kHtmlPicture:
        use(HtmlPictureKey::Path);
        return true;
    case kHtmlGroup:
        use(HtmlGroupKey::FallbackPath);
        return true;
    case kHtmlLine:
        use(HtmlLineKey::FallbackPath);
        return true;
    case kHtmlRect:
        use(HtmlRectKey::FallbackPath);
        return true;
    case kHtmlOval:
        use(HtmlOvalKey::FallbackPath);
        return true;
    case kHtmlArc:
        use(HtmlArcKey::FallbackPath);
        return true;
    case kHtmlPolyline:
        use(HtmlPolylineKey::FallbackPath);
        return true;
    case kHtmlFreeform:
        use(HtmlFreeformKey::FallbackPath);
        return true;
    case kHtmlPresetShape:
        use(HtmlPresetShapeKey::FallbackPath);
        return true;
    default:
        return false;
    }
}
// The kind of a drawing node id (662 to 670), or null. A rectangle with
// rounded corners (ArcSize not 0) and the preset 2 are written as
// "v:roundrect" instead (VmlElementNameOf).
const VmlDrawingKind* FindVmlDrawingKind(int elementId);
// The VML element a drawing node is written as; empty for kinds without one.
std::u16string VmlElementNameOf(const CZorHtmlNode& drawing);

// "_x" and the number with at least eight digits ("_x00000012").
std::u16string VmlShapeId(uint32_t number);
// "_x0000_t" and the preset id ("_x0000_t75"), and the reference to it
// ("#_x0000_t75").
std::u16string VmlShapetypeId(uint32_t presetId);
std::u16string VmlShapetypeRef(uint32_t presetId);

// The namespace declarations of a written VML block's root ("xhtmlvml"), in
// their order.
const std::vector<std::pair<std::u16string, std::u16string>>& VmlBlockNamespaces();

struct VmlShapetypeRow
{
    int32_t presetId;
    const char16_t* text; // null: the plain declaration of the type
};
// The 128 preset ids that have a template, ascending, ended by id 0.
extern const VmlShapetypeRow VmlShapetypeTable[];
constexpr size_t kVmlShapetypeCount = 128;

// Fills the process-wide map of templates from the table when it is empty.
void EnsureVmlShapetypeMap();
// The template text of a preset id into out; out stays empty without one.
void LookupVmlShapetype(int32_t presetId, std::u16string& out);

// The preset ids whose template the HTML document being written already
// carries; the HTML writer clears them at the start of every write.
void ClearEmittedPresetIds();
// 1 when the id is not among them.
int IsPresetIdNew(int32_t presetId);
void AddEmittedPresetId(int32_t presetId);
// The text of a VML block's conditional comment: "[if gte vml 1]>", the
// templates of the ids in order, the VML elements, "<![endif]".
std::u16string VmlConditionalBlock(const std::vector<int32_t>& presetIds, std::u16string_view elements);

// The PatternColour of a fill node: the second colour with its top byte cleared.
void SetFillColor2(const CZorHtmlNode& fill, COLORREF color);
