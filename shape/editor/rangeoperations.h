// The edit operations over a range of a page's forms: remove, add, group,
// ungroup, move, restyle, remove effects and reorder, with the connector
// bookkeeping each needs. Every operation changes the page's list and its
// forms at once and returns the result that takes the change back (empty
// when it did nothing); the caller records it as an undo step.
//
// A range is the forms in list order (ascending position), as the
// selection gives them; a connector range holds the page's connectors that
// the caller gathered for the edit (CollectAttachedConnectors).
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/editor/orderresult.h"
#include "shape/form/editresults.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Qel::Property {
class PropertyBag;
}

namespace Qel::Shape {

class Theme;

namespace Api {

// At least two top-level forms, the first without owner, none of those
// walked locked against grouping.
bool CanGroup(const FormHandles& range);
// Inside a group: the top-level form above it is not locked against
// grouping. At the top: some form has children and is not locked against
// ungrouping.
bool CanUngroup(const FormHandles& range);
// Kind 1: some form of the range is a picture (groups are not searched);
// false for any other kind.
bool RangeHasPicture(int kind, const FormHandles& range);

[[nodiscard]] std::unique_ptr<RemoveResult> RemoveForms(Forms& forms, const FormHandles& range,
                                                        const FormHandles& connectors);
[[nodiscard]] std::unique_ptr<GroupingResult> GroupForms(Forms& forms, const FormHandles& range);
std::unique_ptr<UngroupingResult> UngroupForms(Forms& forms, const FormHandles& range);
// Mode 0 to the front, 1 to the back, 2 by step positions (positive
// towards the front).
[[nodiscard]] std::unique_ptr<OrderResult> ReorderForms(const FormHandles& range, int mode, int step,
                                                        Forms& forms);
// Appends the forms with new ids; connectors among them are attached to the
// new ids of the forms they joined, the others come loose.
Memory::SharePtr<AddResult> AddForms(Forms& forms, const FormHandles& range);
Memory::SharePtr<FormResult> OffsetForms(const FormHandles& range, float dx, float dy,
                                         const FormHandles& connectors);
Memory::SharePtr<FormResult> ApplyPropertiesToRange(const FormHandles& range, Property::PropertyBag& bag,
                                                    const Theme* theme, const FormHandles& connectors);
// An edit of one form (its outline, frame or look), made by the caller.
using FormEdit = std::function<void(Form& form)>;
// The edit made to every form of the range; the connectors attached to
// them follow and the groups above refit.
Memory::SharePtr<FormResult> EditForms(const FormHandles& range, const FormEdit& edit,
                                       const FormHandles& connectors);
// Kind 0 both shadows, 1 the reflection, 2 the glow, 3 the soft edge, 4 the
// fill overlay.
Memory::SharePtr<FormResult> RemoveEffects(int kind, const FormHandles& range, const Theme* theme);
// The property import alone, without a result.
void ApplyPropertiesToForms(const FormHandles& range, Property::PropertyBag& bag, const Theme* theme);

// A result of the range's forms (forms mask) and of the connectors
// (connectors mask), with the snapshots of the groups above the range when
// asked; it holds the state before the edit the caller makes next.
[[nodiscard]] std::unique_ptr<FormResult> MakeFormResult(const FormHandles& range, uint32_t formsMask,
                                                         uint32_t connectorsMask, bool ownerGroups,
                                                         const FormHandles& connectors);
// Refits the top-most group above the range's first form to its children.
void FitRootGroupOfRange(const FormHandles& range);

// The distinct groups above the range's forms, nearest first, each once.
std::vector<Form*> CollectOwnerGroups(const FormHandles& range);
// The connectors in the scan range's trees with an end on a form of the
// attach range (or inside one).
void CollectAttachedConnectors(FormHandles& out, const FormHandles& scan, const FormHandles& attach);
// Ends of the connectors on a removed form (or inside one) come loose.
void DetachConnectorsFromRange(const FormHandles& connectors, const FormHandles& removed);

} // namespace Api
} // namespace Qel::Shape
