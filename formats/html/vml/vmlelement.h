// What the VML element readers and writers of clipboard HTML share: the
// property table through which every attribute and style property of an
// element reaches the drawing's box, fill and stroke nodes, the group
// transform of a group's children, and the style writer that turns a box node
// back into a "style" attribute and a w:wrap child.
#pragma once

#include "formats/html/css/cssdeclarations.h"
#include "formats/html/htmlnode.h"

#include <optional>
#include <string>

namespace pugi {
class xml_node;
}

// The nodes the property handlers write into; fill is null for lines and
// pictures.
struct VmlPropertyBundle
{
    const CZorHtmlNode* box = nullptr;
    const CZorHtmlNode* fill = nullptr;
    const CZorHtmlNode* stroke = nullptr;
    bool inGroup = false; // writing: coordinates are plain numbers of the group's space
};

using VmlPropertyHandler = void (*)(std::u16string_view value, const VmlPropertyBundle& bundle);

struct VmlPropertyRow
{
    const char16_t* name;
    VmlPropertyHandler handler;
};
// The 241 property names of VML elements with their handlers (most accept
// the value and change nothing), ended by a row without handler.
extern const VmlPropertyRow VmlPropertyTable[];
constexpr size_t kVmlPropertyCount = 241;
// The handler of a name (exact, case-sensitive), or null.
VmlPropertyHandler FindVmlPropertyHandler(std::u16string_view name);

// Runs the handlers of the map's names in ascending order of name.
void DispatchVmlProperties(const CssDeclarationMap& attributes, const VmlPropertyBundle& bundle);

// How a group maps its children: (value - origin) x scale; scale 0 means the
// element is not in a group.
struct VmlGroupTransform
{
    int32_t originX = 0;
    int32_t originY = 0;
    float scale = 0.0f;
};
// Maps the box's left, top, width and height.
void ApplyGroupTransform(const CZorHtmlNode& box, const VmlGroupTransform& transform);

// The style writer's context: the element written (its w:wrap child is made
// there), and whether the shape is inline or inside a group.
struct VmlStyleContext
{
    pugi::xml_node* element = nullptr;
    bool inlineShape = false;
    bool inGroup = false;
};
// The "style" text of the bundle's box (its items in ascending order of
// key); nullopt when it has nothing to say.
// The box is only read: a wrap type 2 writes the z-index negative without
// storing it.
std::optional<std::string> WriteVmlStyle(VmlStyleContext& context, const VmlPropertyBundle& bundle);
// The w:wrap child of the element (made when missing), and its type and side.
pugi::xml_node FindOrCreateWrap(pugi::xml_node element);
void SetWrapType(pugi::xml_node element, LONG type);
void SetWrapSide(pugi::xml_node element, LONG side);
