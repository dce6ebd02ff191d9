// Moving a set of forms on a page by one offset (how pasted shapes are
// placed): connector ends that point outside the set are cut, the group that
// holds the set is refitted and the page's connectors follow their shapes.
#pragma once

#include "shape/form/forms.h"

#include <memory>

namespace Qel::Shape::Api {
class FormResult;
} // namespace Qel::Shape::Api

// Moves every form of [movedBegin, movedEnd) by (dx, dy) on the page. A moved
// connector loses each end attached to a form that is not in the moved set
// (groups searched too); the top-most form above the first moved form is
// refitted to its children; the connectors of [pageBegin, pageEnd) are
// re-routed to where their shapes now are. The result, taken before the move
// (the moved forms' placement, ends and children, the page forms' placement
// and geometry), undoes and redoes the whole change; never null.
[[nodiscard]] std::unique_ptr<Qel::Shape::Api::FormResult>
MoveFormsBy(float dx, float dy, Qel::Shape::Forms::const_iterator movedBegin,
            Qel::Shape::Forms::const_iterator movedEnd, Qel::Shape::Forms::const_iterator pageBegin,
            Qel::Shape::Forms::const_iterator pageEnd);
