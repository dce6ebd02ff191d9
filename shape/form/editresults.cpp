/*
 * Takes edits back and makes them again by exchanging snapshots with live forms and by moving
 * forms in and out of a list, and widens a rectangle by the areas touched on the way. Snapshots
 * have to be taken before the edit, and Undo and Redo must alternate, because each exchange leaves
 * the replaced state in the snapshot. Results that change a list put forms back by recorded
 * position but take them out by identity, so the order of the steps decides whether the positions
 * still fit. ContentsGuard stands apart: it holds a shape's text while the caller changes the
 * geometry.
 */
#include "shape/form/editresults.h"

#include "shape/form/form.h"
#include "shape/form/formtree.h"
#include "shape/form/shape.h"

namespace Qel::Shape {

namespace {

// A null form adds nothing, so callers can pass the pointer of an empty handle unchecked.
void editResultsDrawnBounds(Form* form, OptRectF& invalid, const Theme* theme)
{
    if (!form) return;
    OptRectF bounds;
    form->GetDrawnBounds(bounds, theme, Qel::Type::Flag());
    OptRectF::Unite(invalid, bounds);
}

// Puts the form back at the position (appended when the position lies past
// the end of the list).
void editResultsPutBack(Forms& list, int position, const Memory::SharePtr<Form>& form)
{
    // With three forms in the list, position 1 inserts before the second form, while 3 and the
    // "none" position -1 both append.
    if (position >= 0 && position < list.GetCount())
        list.Insert(IdPolicy::Keep, position, form);
    else
        list.Append(IdPolicy::Keep, form);
}

// Takes the very form out of the list, wherever it stands now.
void editResultsTakeOut(Forms& list, const Memory::SharePtr<Form>& form)
{
    if (!form.IsEmpty()) list.Remove(form);
}

// Needed after a form changes owner or place, since what it derived from its old surroundings no
// longer holds. A new owner must be set first, as the change is passed on to it.
void editResultsMarkChanged(Form* form)
{
    if (form) form->Changed(0, true);
}

bool isEmpty(const Qel::Type::Flag& request)
{
    return request.Word(0) == 0 && request.Word(1) == 0;
}

// Exchanges the snapshot with its form, adding the area before and after.
void swap(Data& data, OptRectF& invalid, const Theme* theme)
{
    OptRectF bounds;
    data.GetBounds(bounds, theme);
    OptRectF::Unite(invalid, bounds);
    data.Swap();
    data.GetBounds(bounds, theme);
    OptRectF::Unite(invalid, bounds);
}

void appendSnapshot(DataList& list, Form& form, const Qel::Type::Flag& request)
{
    DataPtr data;
    form.CreateData(data, request);
    if (!data.IsEmpty()) list.push_back(data);
}

void swapAll(const std::unique_ptr<DataList>& list, OptRectF& invalid, const Theme* theme)
{
    if (!list) return;
    for (const DataPtr& data : *list)
        if (!data.IsEmpty()) swap(*data, invalid, theme);
}

// The exchanges in the opposite order, so that a form snapshotted in more
// than one list gets back the state of the last swap in the forward order.
void swapAllReverse(const std::unique_ptr<DataList>& list, OptRectF& invalid, const Theme* theme)
{
    if (!list) return;
    for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (!it->IsEmpty()) swap(**it, invalid, theme);
}

} // namespace

std::unique_ptr<DataList> SnapshotForms(const Qel::Type::Flag& request, const FormHandles& forms)
{
    auto list = std::make_unique<DataList>();
    for (const Memory::SharePtr<Form>& form : forms)
        if (!form.IsEmpty()) appendSnapshot(*list, *form, request);
    return list;
}

void ContentsGuard::TakeOff(Form& form)
{
    // The form is held by plain pointer and must outlive the guard's hold on it. From a form that
    // is not a Shape nothing is taken, and PutBack then leaves it alone.
    m_form = &form;
    if (auto* shape = dynamic_cast<Shape*>(&form)) m_contents = shape->TakeContents();
}

bool ContentsGuard::PutBack()
{
    auto* shape = dynamic_cast<Shape*>(m_form);
    const bool held = !m_contents.IsEmpty();
    if (shape) {
        Memory::SharePtr<Contents> current;
        shape->GetContents(current);
        if (current.Get() != m_contents.Get()) shape->PutContents(m_contents);
        // Asked again because the shape may have just received the text. The one layout runs here,
        // with the geometry final, even when the shape already held its text.
        shape->GetContents(current);
        if (!current.IsEmpty()) current->Relayout(0);
    }
    // With both members cleared, a second PutBack finds no form, does nothing and returns false.
    m_contents.Release();
    m_form = nullptr;
    return held;
}

namespace Api {

FormResult::FormResult(const Qel::Type::Flag& request, const FormHandles& forms)
{
    // This constructor stores no handles, so the forms have to be kept alive elsewhere while the
    // snapshots are in use.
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

void FormResult::Undo(OptRectF& invalid, const Theme* theme)
{
    swapAll(first, invalid, theme);
    swapAll(second, invalid, theme);
    swapAll(third, invalid, theme);
}

// Take a form in both first and second, each snapshot holding state A while the form shows B. Undo
// swaps first (form A, snapshot B), then second (A for A). Redo swaps second, which changes
// nothing, then first, which brings B back.
void FormResult::Redo(OptRectF& invalid, const Theme* theme)
{
    swapAllReverse(third, invalid, theme);
    swapAllReverse(second, invalid, theme);
    swapAllReverse(first, invalid, theme);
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

void SegmentResult::Undo(OptRectF& invalid, const Theme* theme)
{
    if (!shapeData.IsEmpty()) swap(*shapeData, invalid, theme);
    swapAll(ownerGroups, invalid, theme);
    swapAll(relatedForms, invalid, theme);
}

// Forms are found in the list by identity, not by the position they were
// recorded at: a list that changed order since (another result, a redo of
// a group) still gives back the right form.

void RemoveResult::Undo(OptRectF& invalid, const Theme* theme)
{
    if (!groupData.IsEmpty()) swap(*groupData, invalid, theme);
    if (added.status != -1 && !added.form.IsEmpty()) {
        editResultsDrawnBounds(added.form.Get(), invalid, theme);
        editResultsTakeOut(*list, added.form);
    }
    // The last form removed goes back first, so each position meets the list it was recorded in.
    // If B and then C left the list A, B, C, both from position 1, C is appended to A and B is
    // then inserted at 1, which gives A, B, C.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        if (it->form.IsEmpty()) continue;
        editResultsDrawnBounds(it->form.Get(), invalid, theme);
        editResultsPutBack(*list, it->status, it->form);
    }
    swapAll(connectors, invalid, theme);
}

void RemoveResult::Redo(OptRectF& invalid, const Theme* theme)
{
    OptRectF bounds;
    if (!groupData.IsEmpty()) {
        groupData->GetBounds(bounds, theme);
        OptRectF::Unite(invalid, bounds);
    }
    for (const FormWithStatus& entry : removed) {
        if (entry.form.IsEmpty()) continue;
        editResultsDrawnBounds(entry.form.Get(), invalid, theme);
        editResultsTakeOut(*list, entry.form);
    }
    if (!groupData.IsEmpty()) groupData->Swap();
    if (added.status != -1 && !added.form.IsEmpty()) {
        editResultsDrawnBounds(added.form.Get(), invalid, theme);
        editResultsPutBack(*list, added.status, added.form);
        // The form now stands in the page's list itself, so it must not keep a group as its owner.
        added.form->SetOwner(nullptr);
    }
    swapAll(connectors, invalid, theme);
}

void AddResult::Undo(OptRectF& invalid, const Theme* theme)
{
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
        if (it->IsEmpty()) continue;
        editResultsDrawnBounds(it->Get(), invalid, theme);
        editResultsTakeOut(*list, *it);
    }
}

void AddResult::Redo(OptRectF& invalid, const Theme* theme)
{
    for (const Memory::SharePtr<Form>& form : added) {
        if (form.IsEmpty()) continue;
        list->Append(IdPolicy::Keep, form);
        editResultsDrawnBounds(form.Get(), invalid, theme);
    }
}

void GroupingResult::Undo(OptRectF& invalid, const Theme* theme)
{
    editResultsDrawnBounds(group.form.Get(), invalid, theme);
    editResultsTakeOut(*list, group.form);
    // Ascending positions fit once the group is out. For B (1) and D (3) grouped from A, B, C, D,
    // the list is A, C here; B goes in at 1 and D, at 3 in a list of three, is appended.
    for (const FormWithStatus& child : children) {
        if (child.form.IsEmpty()) continue;
        editResultsPutBack(*list, child.status, child.form);
        child.form->SetOwner(nullptr);
        editResultsMarkChanged(child.form.Get());
        editResultsDrawnBounds(child.form.Get(), invalid, theme);
    }
}

void GroupingResult::Redo(OptRectF& invalid, const Theme* theme)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (it->form.IsEmpty()) continue;
        editResultsTakeOut(*list, it->form);
        it->form->SetOwner(group.form.Get());
    }
    if (group.form.IsEmpty()) return;
    editResultsPutBack(*list, group.status, group.form);
    editResultsMarkChanged(group.form.Get());
    editResultsDrawnBounds(group.form.Get(), invalid, theme);
}

void UngroupingResult::Undo(OptRectF& invalid, const Theme* theme)
{
    for (auto it = after.rbegin(); it != after.rend(); ++it)
        editResultsTakeOut(*list, it->form);
    for (const FormWithStatus& entry : before) {
        if (entry.form.IsEmpty()) continue;
        editResultsPutBack(*list, entry.status, entry.form);
        editResultsMarkChanged(entry.form.Get());
    }
    // These snapshots hold the children's state inside their groups. The groups are measured in a
    // separate loop afterwards, when their children are back in that state.
    if (childrenData)
        for (const DataPtr& data : *childrenData)
            if (!data.IsEmpty()) data->Swap();
    for (const FormWithStatus& entry : before)
        editResultsDrawnBounds(entry.form.Get(), invalid, theme);
}

void UngroupingResult::Redo(OptRectF& invalid, const Theme* theme)
{
    // The children take their ungrouped state before they trade places with the groups, the steps
    // of Undo turned round. Measuring waits until state and place are both final.
    if (childrenData)
        for (const DataPtr& data : *childrenData)
            if (!data.IsEmpty()) data->Swap();
    for (auto it = before.rbegin(); it != before.rend(); ++it)
        editResultsTakeOut(*list, it->form);
    for (const FormWithStatus& entry : after) {
        if (entry.form.IsEmpty()) continue;
        editResultsPutBack(*list, entry.status, entry.form);
        editResultsMarkChanged(entry.form.Get());
    }
    for (const FormWithStatus& entry : after)
        editResultsDrawnBounds(entry.form.Get(), invalid, theme);
}

} // namespace Api
} // namespace Qel::Shape
