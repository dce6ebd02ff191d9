#include "shape/form/editresults.h"

#include "shape/form/form.h"
#include "shape/form/formtree.h"

namespace Qel::Shape {

namespace {

bool isEmpty(const Qel::Type::Flag& request)
{
    return request.Word(0) == 0 && request.Word(1) == 0;
}

// Exchanges the snapshot with its form, adding the area before and after.
void swap(Data& data, OptRectF& invalid)
{
    OptRectF bounds;
    data.GetBounds(bounds, nullptr);
    OptRectF::Unite(invalid, bounds);
    data.Swap();
    data.GetBounds(bounds, nullptr);
    OptRectF::Unite(invalid, bounds);
}

void appendSnapshot(DataList& list, Form& form, const Qel::Type::Flag& request)
{
    DataPtr data;
    form.CreateData(data, request);
    if (!data.IsEmpty()) list.push_back(data);
}

void swapAll(const std::unique_ptr<DataList>& list, OptRectF& invalid)
{
    if (!list) return;
    for (const DataPtr& data : *list)
        if (!data.IsEmpty()) swap(*data, invalid);
}

// The exchanges in the opposite order, so that a form snapshotted in more
// than one list gets back the state of the last swap in the forward order.
void swapAllReverse(const std::unique_ptr<DataList>& list, OptRectF& invalid)
{
    if (!list) return;
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (!it->IsEmpty()) swap(**it, invalid);
}

} // namespace

std::unique_ptr<DataList> SnapshotForms(const Qel::Type::Flag& request, const FormHandles& forms)
{
    auto list = std::make_unique<DataList>();
    for (const Memory::SharePtr<Form>& form : forms)
        if (!form.IsEmpty()) appendSnapshot(*list, *form, request);
    return list;
}

namespace Api {

FormResult::FormResult(const Qel::Type::Flag& request, const FormHandles& forms)
{
    if (!isEmpty(request)) first = SnapshotForms(request, forms);
}

FormResult::FormResult(const Qel::Type::Flag& firstRequest, const FormHandles& firstForms,
                       const Qel::Type::Flag& secondRequest, const FormHandles& secondForms)
    : FormResult(firstRequest, firstForms)
{
    if (!isEmpty(secondRequest)) second = SnapshotForms(secondRequest, secondForms);
    forms = firstForms;
    this->secondForms = secondForms;
}

void FormResult::Undo(OptRectF& invalid)
{
    swapAll(first, invalid);
    swapAll(second, invalid);
    swapAll(third, invalid);
}

void FormResult::Redo(OptRectF& invalid)
{
    swapAllReverse(third, invalid);
    swapAllReverse(second, invalid);
    swapAllReverse(first, invalid);
}

SegmentResult::SegmentResult(Form& shape, const Qel::Type::Flag& shapeRequest,
                             const Qel::Type::Flag& formsRequest, const FormHandles& forms)
{
    if (!isEmpty(shapeRequest)) shape.CreateData(shapeData, shapeRequest);
    if (!isEmpty(formsRequest)) relatedForms = SnapshotForms(formsRequest, forms);
    std::vector<Form*> owners;
    CollectOwners(owners, shape);
    // The snapshots hold plain pointers to their forms; the owners are kept
    // alive by the tree the shape belongs to.
    ownerGroups = std::make_unique<DataList>();
    for (Form* owner : owners)
        appendSnapshot(*ownerGroups, *owner, Qel::Type::Flag(4, 0));
}

void SegmentResult::Undo(OptRectF& invalid)
{
    if (!shapeData.IsEmpty()) swap(*shapeData, invalid);
    swapAll(ownerGroups, invalid);
    swapAll(relatedForms, invalid);
}

} // namespace Api
} // namespace Qel::Shape
