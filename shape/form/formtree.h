// Walks of form trees (groups own children, every child knows its owner):
// roots, look-ups by id, containment, owners, default names, text relayout,
// the fill a group fill paints with and the fill and line colours of forms;
// and the exchange of a form's placement on the page with a property bag
// (keys 400 to 416), through which the property export and import and the
// editor read and set position, size, rotation and flips.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "foundation/property/propertybag.h"
#include "foundation/string/qelstring.h"
#include "shape/style/transformation.h"

#include <vector>

namespace Qel::Shape {

class Brush;
class Form;
class Picture;
class Theme;
struct OptionalColor;

// Keys of the placement bag (nested under 101 in a form's bag). Lengths are
// floats in document units; 404 a Util::Degree; 405 and 406 bools.
namespace PlacementKey {
constexpr LONG Left = 400;     // the smaller x of the frame on the page
constexpr LONG Top = 401;      // the smaller y
constexpr LONG Width = 402;    // always positive
constexpr LONG Height = 403;   // always positive
constexpr LONG Rotation = 404; // on the page
constexpr LONG FlipH = 405;    // written only
constexpr LONG FlipV = 406;    // written only
constexpr LONG ScaleX = 413;   // read by ApplyScaleProperties
constexpr LONG ScaleY = 414;
constexpr LONG MoveX = 415; // read only: a move by an offset
constexpr LONG MoveY = 416;
} // namespace PlacementKey

// The top-most form above the form (the form itself without owner).
Form& FindRootForm(Form& form);
Form& GetRootForm(Form& form);
// The form itself when it has the id, else the first match among its
// children searched the same way, depth first; empty when none.
Memory::SharePtr<Form> FindFormById(const Memory::SharePtr<Form>& form, uint32_t id);
// Depth-first searches by id and by identity; a form contains itself.
bool FormTreeContainsId(Form& form, uint32_t id);
bool FormTreeContains(Form& form, const Form& other);
// The child's position among the form's children by identity; -1 when none.
int IndexOfChild(Form& form, const Form& child);
// Every child of the form takes it as owner.
void AdoptChildren(Form& form);
// Appends the owners above the form, nearest first, stopping at the top or
// at the first owner the list already holds.
void CollectOwners(std::vector<Form*>& list, Form& form);
// The base name, a space and the form's id minus one as an unsigned number.
CQelStringW MakeDefaultFormName(const CQelStringW& base, Form& form);
// Lays the text of every shape in the tree out again, parents first.
void RelayoutTextInTree(Form& form);
// Appends every picture in the tree under the form (the form included),
// depth first in tree order; the children of a picture are not searched.
// The list is not cleared and owns nothing: the pictures stay in their trees.
void CollectPictures(std::vector<Picture*>& list, Form& form);

// A group's fill or a shape's own fill; empty for other forms.
[[nodiscard]] Memory::UniquePtr<Brush> GetFormFill(Form& form);
// A group takes the fill and reports the change; a shape through its setter.
void SetFormFill(const Memory::UniquePtr<Brush>& fill, Form& form);
// The owner whose fill a group fill of the form paints with: the nearest
// owner whose own fill is not itself a group fill; null when none.
Form* FindGroupFillSource(Form& form);
[[nodiscard]] Memory::UniquePtr<Brush> GetGroupFillSourceFill(Form& form);

// Where the fill of a group fill lies: the source's child frame and world
// transformation; without a source an empty child frame and a one-inch
// square at the origin.
struct GroupFillPlacement
{
    OptRectF childFrame;
    Transformation worldTransform;
};
GroupFillPlacement GetGroupFillPlacement(Form& form);

// The representative colour of a shape's effective fill (a group's fill);
// unset without one. The line colour: of a shape's effective line only.
void GetFormFillColor(Form& form, OptionalColor& out, const Theme* theme);
void GetFormLineColor(Form& form, OptionalColor& out, const Theme* theme);

// A new bag (not waiting for a merge) with the keys 400 to 406 of the form's
// placement on the page, each with state 1.
Property::PropertyBagPtr ExportTransformProperties(Form& form);
// Applies the keys 402, 403, 404, 400, 401, 415 and 416 that have values,
// in that order (a size before a position, so that a position refers to the
// new size); a flipped form stays flipped.
void ImportTransformProperties(const Property::PropertyBag& bag, Form& form);
// Multiplies the width and then the height on the page by the factors under
// 413 and 414 (1 where a key has no value); noChangeAspect applies to each.
void ApplyScaleProperties(const Property::PropertyBag& bag, Form& form);

} // namespace Qel::Shape
