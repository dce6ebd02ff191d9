// Undoable results of the shape handler's edits: data snapshots of the forms
// an edit touches. Undo exchanges each snapshot with its form's live state
// (so the next call redoes the edit) and gathers the page area that changed.
#pragma once

#include "foundation/type/uncopyable.h"
#include "shape/core/flag.h"
#include "shape/core/optrect.h"
#include "shape/form/formdata.h"

#include <memory>
#include <vector>

namespace Qel::Shape {

using FormHandles = std::vector<Memory::SharePtr<Form>>;
using DataList = std::vector<DataPtr>;

// Each form's snapshot for the request, in the forms' order; forms that give
// none are left out. The list exists even when empty.
std::unique_ptr<DataList> SnapshotForms(const Qel::Type::Flag& request, const FormHandles& forms);

namespace Api {

class ActionResult : Qel::Type::Uncopyable
{
public:
    virtual ~ActionResult() = default;
    // Exchanges the snapshots with the live state; invalid grows by the area
    // the forms cover before and after.
    virtual void Undo(OptRectF& invalid) = 0;
    // The same exchange again.
    virtual void Redo(OptRectF& invalid) = 0;
};

class FormResult final : public ActionResult
{
public:
    // The first list holds the forms' snapshots for a non-empty request.
    FormResult(const Qel::Type::Flag& request, const FormHandles& forms);
    // Two sets: the first list holds the first forms' snapshots and the
    // second list the second forms' (each only for a non-empty request).
    // The result keeps handles on both sets, whose snapshots point at them.
    FormResult(const Qel::Type::Flag& firstRequest, const FormHandles& firstForms,
               const Qel::Type::Flag& secondRequest, const FormHandles& secondForms);
    void Undo(OptRectF& invalid) override;
    // The exchanges of Undo in the opposite order (a form snapshotted in two
    // lists would otherwise come back in its state before the edit).
    void Redo(OptRectF& invalid) override;

    std::unique_ptr<DataList> first, second, third;
    FormHandles forms, secondForms;
};

class SegmentResult final : public ActionResult
{
public:
    // The shape's own snapshot (shape request), the related forms'
    // (forms request) and the snapshots of the shape's owner groups, nearest
    // first, for the request {4, 0}.
    SegmentResult(Form& shape, const Qel::Type::Flag& shapeRequest, const Qel::Type::Flag& formsRequest,
                  const FormHandles& forms);
    void Undo(OptRectF& invalid) override;
    void Redo(OptRectF& invalid) override { Undo(invalid); }

    DataPtr shapeData;
    std::unique_ptr<DataList> relatedForms;
    std::unique_ptr<DataList> ownerGroups;
};

} // namespace Api
} // namespace Qel::Shape
