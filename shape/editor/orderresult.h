// The undoable result of a z-order change and the small form helpers the
// shape operations share: moving forms within a list by positions and
// offsets, reordering a group's children, the ids of a form tree, the test
// for default 3-D settings and the picture colour-mode bags.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/property/propertybag.h"
#include "shape/form/editresults.h"

#include <cstdint>
#include <vector>

namespace Qel::Shape {

class Form;
class Forms;

// Moves forms of the list: each move takes out the form at positions[i] and
// puts it at positions[i] + offsets[i] (0 for a target below 0; appended
// past the end). The moves run from the first to the last entry, or from
// the last to the first when reverse is set. Nothing unless both lists have
// the same length.
void MoveForms(Forms& forms, const std::vector<int32_t>& positions, const std::vector<int32_t>& offsets,
               bool reverse);
// The same moves over a group's children.
void ReorderGroupChildren(Form& group, const std::vector<int32_t>& positions,
                          const std::vector<int32_t>& offsets, bool reverse);

// Appends the form's id, then the ids of its descendants depth first.
void CollectFormIds(std::vector<uint32_t>& ids, Form& form);

// Whether the bag's 3-D scene (key 105) or 3-D shape properties (key 106)
// are those of a default-made value; false for other keys or a bag without
// the key.
bool Is3DDefault(LONG key, const Property::PropertyBagPtr& bag);

// The picture effect bag of a colour mode: 0 automatic, 1 greyscale, 2
// washout, 3 black and white; an empty bag for any other mode.
Property::PropertyBagPtr PictureColorModeBag(int mode);

namespace Api {

// One reordered sibling list: the moved forms' positions before the move
// and how far each moved.
struct OrderEntry
{
    bool reverse = false;
    Form* group = nullptr; // null for the page's top-level forms
    std::vector<int32_t> positions;
    std::vector<int32_t> offsets;
};

class OrderResult final : public ActionResult
{
public:
    explicit OrderResult(Forms* forms) : forms(forms) {}
    void Undo(OptRectF& invalid, const Theme* theme) override;
    void Redo(OptRectF& invalid, const Theme* theme) override;

    Forms* forms; // the page's list, not owned
    std::vector<Memory::SharePtr<OrderEntry>> entries;
};

} // namespace Api
} // namespace Qel::Shape
