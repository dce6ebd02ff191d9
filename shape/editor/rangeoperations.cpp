/*
 * Carries out edits on a page's list of forms and on the group trees below it, and keeps what is
 * needed to take each edit back. The first form of a range decides for the whole range: if it has
 * an owner, the edit works inside the group tree, otherwise on the page's list itself. State that
 * the edit would destroy, such as snapshots, fills and world transforms, is read before the forms
 * are touched. Geometry edits then refit the top-most group and update the connectors last, once
 * the forms stand at their final places. The index arithmetic counts on ranges in ascending list
 * order.
 */
#include "shape/editor/rangeoperations.h"

#include "foundation/property/propertybag.h"
#include "shape/editor/editorengine.h"
#include "shape/form/connection.h"
#include "shape/form/connectioncollector.h"
#include "shape/form/connectorrouter.h"
#include "shape/form/form.h"
#include "shape/form/formbag.h"
#include "shape/form/formdata.h"
#include "shape/form/forms.h"
#include "shape/form/formtree.h"
#include "shape/form/group.h"
#include "shape/form/handlersupport.h"
#include "shape/form/holders.h"
#include "shape/form/worldtransform.h"
#include "shape/style/brush.h"
#include "shape/style/effect.h"

#include <algorithm>

namespace Qel::Shape::Api {

using Memory::SharePtr;
using Property::PropertyBag;
using Property::PropertyBagPtr;

namespace {

// Compares by pointer and looks only at the page's own list, so a form nested in a group gives -1.
// Callers that start from a nested form look up its root instead.
int RangeIndexOfForm(const Forms& forms, const Form* form)
{
    const auto& items = forms.GetForms();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Get() == form) return int(i);
    return -1;
}

// Inserted when the position is below the count, else appended.
void RangePutAt(Forms& forms, int position, const SharePtr<Form>& form, IdPolicy policy)
{
    if (position >= 0 && position < forms.GetCount())
        forms.Insert(policy, position, form);
    else
        forms.Append(policy, form);
}

// The handle shares ownership, so a child survives being dropped by its group while a caller still
// holds it. It stays empty when the group has nothing to give at the index, which callers test
// before use.
SharePtr<Form> RangeChildAt(const Form& form, int index)
{
    SharePtr<Form> child;
    form.GetChild(child, index);
    return child;
}

bool RangeIsGroup(Form* form)
{
    return GroupHolder(form).Get() != nullptr;
}

// Some form of the range is the form or contains it.
bool RangeCovers(const FormHandles& range, const Form& form)
{
    for (const SharePtr<Form>& member : range)
        if (member.Get() && FormTreeContains(*member, form)) return true;
    return false;
}

// Id, site and target are cleared together, since this code reads the id in some places and the
// target in others, and the two must not disagree.
void RangeDetach(ConnectionEnd& end)
{
    end.Set(0, -1, SharePtr<Form>());
}

// A group's fill goes to a promoted child that is a group filled from its
// owner.
void RangeHandOverGroupFill(const Memory::UniquePtr<Brush>& fill, Form& child)
{
    // A child with a fill of another type, or one that is no group, keeps what it has. Callers
    // pass the fill of the group being dissolved, read before it is taken apart.
    const Memory::UniquePtr<Brush> own = GetFormFill(child);
    if (RangeIsGroup(&child) && !own.IsEmpty() && own->GetType() == Brush::kGroup) SetFormFill(fill, child);
}

// Takes the form out of its owner, keeping its place on the page.
void RangeFreeChild(Form& child)
{
    // The order matters: the world transform is read while the owner still counts towards it, and
    // written back once the form stands alone. Clearing the owner first would lose the group's
    // share of the placement.
    const Transformation world = GetWorldTransform(child);
    child.SetOwner(nullptr);
    SetWorldTransform(world, child);
}

// Only the tree of the first form is refitted. A root without children is left alone, so calling
// this for a plain top-level form does nothing.
void RangeFitTopForm(const FormHandles& range)
{
    if (range.empty() || range.front().IsEmpty()) return;
    Form& top = FindRootForm(*range.front());
    if (top.GetChildCount() > 0) FitGroupToChildren(top);
}

// Has to run before the edit, as the data is taken from the forms as they stand now. The third
// list stays null unless owner groups are asked for; they are needed when an edit can lead to a
// refit, which changes groups that are not in the range themselves.
std::unique_ptr<FormResult> RangeMakeFormResult(const FormHandles& range, uint32_t formsMask,
                                                uint32_t connectorsMask, bool ownerGroups,
                                                const FormHandles& connectors)
{
    auto result = std::make_unique<FormResult>(Qel::Type::Flag(formsMask, 0), range,
                                               Qel::Type::Flag(connectorsMask, 0), connectors);
    if (ownerGroups) {
        result->third = std::make_unique<DataList>();
        for (Form* group : CollectOwnerGroups(range)) {
            DataPtr data;
            group->CreateData(data, Qel::Type::Flag(4, 0));
            if (!data.IsEmpty()) result->third->push_back(data);
        }
    }
    return result;
}

// Takes out leaves only. A child with children is entered even when the range names it, and its
// leaves go because RangeCovers finds them inside a range member. The emptied group stays in the
// tree until RangeCollapseGroupTree drops it, so the two are called in that order.
void RangeRemoveFromGroupTree(Form& group, const FormHandles& range)
{
    // Running from the last child keeps the indexes still to be visited valid after a removal.
    for (int i = group.GetChildCount() - 1; i >= 0; --i) {
        const SharePtr<Form> child = RangeChildAt(group, i);
        if (child.IsEmpty()) continue;
        if (child->GetChildCount() > 0) {
            RangeRemoveFromGroupTree(*child, range);
        } else if (RangeCovers(range, *child)) {
            SharePtr<Form> removed;
            group.RemoveChild(removed, i);
        }
    }
}

// 0, 1 or 2 for none, one, or two or more children left.
int RangeCollapseGroupTree(Form& group)
{
    // Works from the bottom up: each nested group is collapsed first, then dropped if empty or
    // replaced by its only child. For a group {A, {B, C}} that lost B, the inner group returns 1,
    // C takes its place at index 1 and the outer group returns 2. Had A gone too, C would end up
    // alone at index 0 and the result would be 1, telling RemoveForms to dissolve the outer group
    // as well.
    const int start = group.GetChildCount();
    if (start == 0) return 0;
    for (int i = start - 1; i >= 0; --i) {
        const SharePtr<Form> child = RangeChildAt(group, i);
        if (child.IsEmpty()) continue;
        if (RangeIsGroup(child.Get())) {
            const int left = RangeCollapseGroupTree(*child);
            if (left == 0) {
                SharePtr<Form> removed;
                group.RemoveChild(removed, i);
            } else if (left == 1) {
                const SharePtr<Form> only = RangeChildAt(*child, 0);
                // Read while the form still hangs below the inner group and set again under the
                // outer one, so that it does not move on the page when its parent changes.
                const Transformation world = GetWorldTransform(*only);
                SharePtr<Form> removed;
                group.RemoveChild(removed, i);
                group.InsertChild(i, only);
                SetWorldTransform(world, *only);
            }
        } else if (start == 1) {
            return 1;
        }
    }
    const int left = group.GetChildCount();
    return left == 0 ? 0 : left == 1 ? 1 : 2;
}

// Turns the wanted move into one offset per form. Positions must be ascending, and the targets
// stay distinct and in the same order, so the forms keep their order among themselves. With 5
// forms and positions 1 and 3, mode 0 gives targets 3 and 4 (offsets 2 and 1), and mode 1 gives
// targets 0 and 1 (offsets -1 and -2). The reverse flag is set for moves towards the front and
// cleared for moves towards the back.
void RangeComputeNewPositions(int mode, int count, OrderEntry& entry, int step)
{
    const int n = int(entry.positions.size());
    std::vector<int32_t> target(size_t(n), 0);
    if (mode == 0) {
        for (int i = 0; i < n; ++i)
            target[size_t(i)] = count - n + i;
        entry.reverse = true;
    } else if (mode == 1) {
        for (int i = 0; i < n; ++i)
            target[size_t(i)] = i;
        entry.reverse = false;
    } else if (step < 0) {
        // Runs from the lowest form, because each target is limited by the one before it.
        // Positions 0 and 1 with step -1 both aim at 0; the second is pushed to 1, so both offsets
        // are 0 and the pair rests at the back without swapping.
        for (int i = 0; i < n; ++i) {
            const int32_t position = entry.positions[size_t(i)];
            int32_t next = position < -step ? 0 : position + step;
            if (i > 0 && next <= target[size_t(i - 1)]) next = target[size_t(i - 1)] + 1;
            target[size_t(i)] = next;
        }
        entry.reverse = false;
    } else {
        // The mirror case runs from the highest form, limited by the end of the list. With 5
        // forms, positions 3 and 4 and step 1, the last stays at 4 and the other, also aiming at
        // 4, is held at 3.
        for (int i = n - 1; i >= 0; --i) {
            int32_t next = std::min(entry.positions[size_t(i)] + step, count - 1);
            if (i < n - 1 && next >= target[size_t(i + 1)]) next = target[size_t(i + 1)] - 1;
            target[size_t(i)] = next;
        }
        entry.reverse = true;
    }
    entry.offsets.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        entry.offsets[size_t(i)] = target[size_t(i)] - entry.positions[size_t(i)];
}

} // namespace

bool CanGroup(const FormHandles& range)
{
    // Only the first form's owner is looked at; the rest of the range is taken to be at the same
    // level.
    if (range.empty() || range.front().IsEmpty() || range.front()->GetOwner()) return false;
    int walked = 0;
    for (const SharePtr<Form>& form : range) {
        if (form.IsEmpty()) continue;
        // One locked form refuses the whole range instead of being left out of the group. Empty
        // handles are skipped and do not count towards the two forms needed.
        if (form->IsLocked(LockNoGrp)) return false;
        ++walked;
    }
    return walked >= 2;
}

bool CanUngroup(const FormHandles& range)
{
    if (range.empty() || range.front().IsEmpty()) return false;
    // The range's own children do not matter here, since UngroupForms takes apart the top-most
    // group and not the form selected inside it.
    if (Form* owner = range.front()->GetOwner()) return !FindRootForm(*owner).IsLocked(LockNoGrp);
    for (const SharePtr<Form>& form : range)
        if (form.Get() && !form->IsLocked(LockNoUngrp) && form->GetChildCount() > 0) return true;
    return false;
}

bool RangeHasPicture(int kind, const FormHandles& range)
{
    if (kind != 1) return false;
    for (const SharePtr<Form>& form : range)
        if (PictureHolder(form.Get()).Get()) return true;
    return false;
}

std::vector<Form*> CollectOwnerGroups(const FormHandles& range)
{
    std::vector<Form*> owners;
    for (const SharePtr<Form>& form : range)
        if (form.Get()) CollectOwners(owners, *form);
    return owners;
}

// Matches the ends by form id against the attach range. A connector is returned only if a handle
// to it can be found, because the results need shared ownership and the collector yields bare
// pointers.
void CollectAttachedConnectors(FormHandles& out, const FormHandles& scan, const FormHandles& attach)
{
    out.clear();
    ConnectionCollector collector;
    for (const SharePtr<Form>& form : scan)
        if (form.Get()) collector.Collect(form);
    for (Connection* connection : collector) {
        const ConnectionEnds& ends = connection->GetEnds();
        const bool attached = (ends.start.IsAttached() && FormListContainsId(uint32_t(ends.start.GetFormId()),
                                                                             attach.begin(), attach.end())) ||
                              (ends.end.IsAttached() && FormListContainsId(uint32_t(ends.end.GetFormId()),
                                                                           attach.begin(), attach.end()));
        if (!attached) continue;
        // The connector's handle is the one its owner (or the scan) holds;
        // a slide's connector is held through the shape that wraps it.
        auto holds = [connection](const SharePtr<Form>& form) {
            return form.Get() == connection || ConnectionHolder(form.Get()).Get() == connection;
        };
        SharePtr<Form> handle;
        if (Form* owner = connection->GetOwner()) {
            for (int i = 0; i < owner->GetChildCount() && handle.IsEmpty(); ++i) {
                SharePtr<Form> child;
                owner->GetChild(child, i);
                if (holds(child)) handle = child;
            }
        } else {
            for (const SharePtr<Form>& form : scan)
                if (holds(form)) handle = form;
        }
        if (!handle.IsEmpty()) out.push_back(handle);
    }
}

// The target's place is tested through the tree, so an end on a child of a removed group comes
// loose as well. Ends on forms outside the removed range are kept.
void DetachConnectorsFromRange(const FormHandles& connectors, const FormHandles& removed)
{
    for (const SharePtr<Form>& form : connectors) {
        Connection* connection = ConnectionHolder(form.Get()).Get();
        if (!connection) continue;
        for (ConnectionEnd* end : {&connection->GetStart(), &connection->GetEnd()}) {
            const SharePtr<Form> target = end->GetForm();
            if (target.Get() && RangeCovers(removed, *target)) RangeDetach(*end);
        }
    }
}

// Returns null without touching the page when the range is empty or its root is not a group in the
// list. The connectors are snapshotted first, as their ends are cleared at the end.
std::unique_ptr<RemoveResult> RemoveForms(Forms& forms, const FormHandles& range,
                                          const FormHandles& connectors)
{
    if (range.empty() || range.front().IsEmpty()) return nullptr;
    auto result = std::make_unique<RemoveResult>(&forms);
    result->connectors = SnapshotForms(Qel::Type::Flag(0x80, 0), connectors);

    if (Form* owner = range.front()->GetOwner()) {
        Form& root = FindRootForm(*owner);
        if (!RangeIsGroup(&root)) return nullptr;
        const int index = RangeIndexOfForm(forms, &root);
        if (index < 0) return nullptr;
        const SharePtr<Form> group = forms.GetAt(index);
        result->group = group;
        // Taken before any child goes, so the data describes the whole group.
        group->CreateData(result->groupData, Qel::Type::Flag(0x114, 0));
        RangeRemoveFromGroupTree(*group, range);
        switch (RangeCollapseGroupTree(*group)) {
        case 0:
            forms.RemoveAt(index);
            result->removed.emplace_back(index, group);
            break;
        // One form is left, so the group gives way to it at the same index. The fill and the child
        // are fetched before the group leaves the list, and the world transform is read before the
        // child's owner is cleared.
        case 1: {
            const Memory::UniquePtr<Brush> fill = GetFormFill(*group);
            const SharePtr<Form> child = RangeChildAt(*group, 0);
            forms.RemoveAt(index);
            result->removed.emplace_back(index, group);
            result->added = FormWithStatus(index, child);
            const Transformation world = GetWorldTransform(*child);
            RangePutAt(forms, index, child, IdPolicy::Keep);
            child->SetOwner(nullptr);
            SetWorldTransform(world, *child);
            RangeHandOverGroupFill(fill, *child);
            break;
        }
        default:
            FitGroupToChildren(*group);
            break;
        }
    } else {
        // Going from the end, each index recorded is the form's original one: removing forms 1 and
        // 3 records 3, then 1. Putting them back from the last entry to the first restores the
        // list.
        for (int i = forms.GetCount() - 1; i >= 0; --i) {
            const SharePtr<Form> form = forms.GetAt(i);
            if (form.Get() && RangeCovers(range, *form)) {
                forms.RemoveAt(i);
                result->removed.emplace_back(i, form);
            }
        }
    }
    DetachConnectorsFromRange(connectors, range);
    return result;
}

std::unique_ptr<GroupingResult> GroupForms(Forms& forms, const FormHandles& range)
{
    if (!CanGroup(range)) return nullptr;
    auto result = std::make_unique<GroupingResult>(&forms);
    SharePtr<Form> made = SharePtr<Form>::Adopt(std::unique_ptr<Form>(Group::CreateGroup()));
    SharePtr<Form> group;
    EditorEngine::Instance()->GetFormFactory().Wrap(group, made);
    // Without a wrapper from the factory, the plain group itself goes into the list.
    if (group.IsEmpty()) group = made;

    std::vector<int> indices;
    for (const SharePtr<Form>& form : range) {
        if (form.IsEmpty() || form->IsLocked(LockNoGrp)) continue;
        // The form is in the group and still in the page's list at this point; its index is looked
        // up now, before the removals below shift the list.
        group->AppendChild(form);
        const int index = RangeIndexOfForm(forms, form.Get());
        indices.push_back(index);
        result->children.emplace_back(index, form);
    }
    std::stable_sort(result->children.begin(), result->children.end(),
                     [](const FormWithStatus& a, const FormWithStatus& b) { return a.status < b.status; });
    FitGroupToChildren(*group);

    // The group takes the place of the highest form. Removal runs from the back so that lower
    // indexes stay valid, and each form removed below the top lowers it by one. With indexes 1 and
    // 3 of five forms, removing 3 leaves top at 3 and removing 1 makes it 2, so the list A B C D E
    // becomes A, C, the group of B and D, E.
    int top = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        if (*it < 0 || *it >= forms.GetCount()) continue;
        forms.RemoveAt(*it);
        if (*it < top) --top;
    }
    if (forms.HasCounter()) forms.AssignId(*group, false);
    RangePutAt(forms, top, group, IdPolicy::Keep);
    result->group = FormWithStatus(top, group);
    return result;
}

// Fills the before list with the groups to dissolve and the after list with the forms that replace
// them, both with their list positions. Inside a group the only entry is the root, whatever form
// was selected.
std::unique_ptr<UngroupingResult> UngroupForms(Forms& forms, const FormHandles& range)
{
    if (!CanUngroup(range)) return nullptr;
    auto result = std::make_unique<UngroupingResult>(&forms);
    if (Form* owner = range.front()->GetOwner()) {
        Form& root = FindRootForm(*owner);
        const int index = RangeIndexOfForm(forms, &root);
        if (index < 0) return nullptr;
        result->before.emplace_back(index, forms.GetAt(index));
    } else {
        for (const SharePtr<Form>& form : range)
            if (form.Get() && form->GetChildCount() > 0 && !form->IsLocked(LockNoUngrp))
                result->before.emplace_back(RangeIndexOfForm(forms, form.Get()), form);
    }
    result->childrenData = std::make_unique<DataList>();

    // Each group replaced by n children moves everything behind it by n - 1. With groups at 1 and
    // 4 holding 3 and 2 children, the first is handled at 1 and leaves a shift of 2, so the second
    // is handled at 6. This holds only while the entries are in ascending order.
    int shift = 0;
    for (const FormWithStatus& chosen : result->before) {
        Form& group = *chosen.form;
        const int p = chosen.status + shift;
        const int n = group.GetChildCount();
        const Memory::UniquePtr<Brush> fill = GetFormFill(group);
        FormHandles freed;
        for (int i = n - 1; i >= 0; --i) {
            const SharePtr<Form> child = RangeChildAt(group, i);
            if (child.IsEmpty()) continue;
            // The snapshot has to precede the freeing, which rewrites the child's owner and
            // transform. The data is stored per group from the last child to the first.
            DataPtr data;
            child->CreateData(data, Qel::Type::Flag(0x16, 0));
            if (!data.IsEmpty()) result->childrenData->push_back(data);
            RangeFreeChild(*child);
            RangeHandOverGroupFill(fill, *child);
            freed.push_back(child);
        }
        if (p >= 0 && p < forms.GetCount()) forms.RemoveAt(p);
        // The children were gathered from the last, so inserting each at p
        // leaves child 0 at p. At the end of the list they are appended
        // from the first, so that they keep their order there too.
        if (p >= 0 && p < forms.GetCount()) {
            for (const SharePtr<Form>& child : freed)
                forms.Insert(IdPolicy::Keep, p, child);
        } else {
            for (auto it = freed.rbegin(); it != freed.rend(); ++it)
                forms.Append(IdPolicy::Keep, *it);
        }
        // The children are read back from the dissolved group, so this counts on clearing a
        // child's owner leaving the group's own child list as it was.
        for (int i = 0; i < n; ++i)
            result->after.emplace_back(p + i, RangeChildAt(group, i));
        shift += n - 1;
    }
    return result;
}

// Inside groups, forms move only among their siblings, so each distinct owner gets its own entry
// with positions counted in that owner. At the top a single entry covers the page's list. The
// entry keeps positions, offsets and direction as they were applied.
std::unique_ptr<OrderResult> ReorderForms(const FormHandles& range, int mode, int step, Forms& forms)
{
    if (range.empty() || range.front().IsEmpty() || (mode == 2 && step == 0)) return nullptr;
    auto result = std::make_unique<OrderResult>(&forms);
    if (range.front()->GetOwner()) {
        std::vector<Form*> owners;
        for (const SharePtr<Form>& form : range)
            if (Form* owner = form.Get() ? form->GetOwner() : nullptr)
                if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
        for (Form* owner : owners) {
            auto entry = std::make_unique<OrderEntry>();
            entry->group = owner;
            for (const SharePtr<Form>& form : range)
                if (form.Get() && form->GetOwner() == owner)
                    entry->positions.push_back(IndexOfChild(*owner, *form));
            RangeComputeNewPositions(mode, owner->GetChildCount(), *entry, step);
            ReorderGroupChildren(*owner, entry->positions, entry->offsets, entry->reverse);
            result->entries.push_back(SharePtr<OrderEntry>::Adopt(std::move(entry)));
        }
    } else {
        auto entry = std::make_unique<OrderEntry>();
        for (const SharePtr<Form>& form : range)
            entry->positions.push_back(RangeIndexOfForm(forms, form.Get()));
        RangeComputeNewPositions(mode, forms.GetCount(), *entry, step);
        MoveForms(forms, entry->positions, entry->offsets, entry->reverse);
        result->entries.push_back(SharePtr<OrderEntry>::Adopt(std::move(entry)));
    }
    return result;
}

// Ids are collected in the same range order before and after the append, so equal indexes in the
// two lists belong to the same form. With old ids 4 and 7 and new ids 12 and 13, an end on 7 is
// found at index 1 and goes to 13.
SharePtr<AddResult> AddForms(Forms& forms, const FormHandles& range)
{
    if (range.empty()) return {};
    std::vector<uint32_t> oldIds, newIds;
    for (const SharePtr<Form>& form : range)
        if (form.Get()) CollectFormIds(oldIds, *form);
    const int first = forms.GetCount();
    for (const SharePtr<Form>& form : range)
        if (form.Get()) forms.Append(IdPolicy::AssignTree, form);
    for (const SharePtr<Form>& form : range)
        if (form.Get()) CollectFormIds(newIds, *form);

    // Connectors among the added forms follow the new ids.
    ConnectionCollector collector;
    for (const SharePtr<Form>& form : range)
        if (form.Get()) collector.Collect(form);
    for (Connection* connection : collector) {
        for (ConnectionEnd* end : {&connection->GetStart(), &connection->GetEnd()}) {
            if (!end->IsAttached()) continue;
            const auto it = std::find(oldIds.begin(), oldIds.end(), uint32_t(end->GetFormId()));
            if (it == oldIds.end() || size_t(it - oldIds.begin()) >= newIds.size()) {
                // The old id belongs to no added form and could by chance name an unrelated one on
                // this page, so the end is not left attached to it.
                RangeDetach(*end);
                continue;
            }
            const uint32_t id = newIds[size_t(it - oldIds.begin())];
            SharePtr<Form> target;
            for (const SharePtr<Form>& form : range)
                if (form.Get() && target.IsEmpty()) target = FindFormById(form, id);
            // The site index is kept, so the connector still meets the same site of the form.
            end->Set(int32_t(id), end->GetSiteIndex(), target);
        }
    }
    return SharePtr<AddResult>::Adopt(
        std::make_unique<AddResult>(&forms, forms.GetForms().begin() + first, forms.GetForms().end()));
}

std::unique_ptr<FormResult> MakeFormResult(const FormHandles& range, uint32_t formsMask,
                                           uint32_t connectorsMask, bool ownerGroups,
                                           const FormHandles& connectors)
{
    return RangeMakeFormResult(range, formsMask, connectorsMask, ownerGroups, connectors);
}

void FitRootGroupOfRange(const FormHandles& range)
{
    RangeFitTopForm(range);
}

// Works on world transforms, so dx and dy are distances on the page even for forms inside groups.
// The snapshots come first, and the attached connectors are updated only after the refit.
SharePtr<FormResult> OffsetForms(const FormHandles& range, float dx, float dy, const FormHandles& connectors)
{
    std::unique_ptr<FormResult> result = RangeMakeFormResult(range, 0x184, 0xc, true, connectors);
    for (const SharePtr<Form>& form : range) {
        if (form.IsEmpty()) continue;
        Transformation world = GetWorldTransform(*form);
        world.frame.x += dx;
        world.frame.y += dy;
        SetWorldTransform(world, *form);
        // A connector moved without the forms it joins comes loose from them.
        if (Connection* connection = ConnectionHolder(form.Get()).Get()) {
            for (ConnectionEnd* end : {&connection->GetStart(), &connection->GetEnd()})
                if (end->IsAttached() &&
                    !FormListContainsId(uint32_t(end->GetFormId()), range.begin(), range.end()))
                    RangeDetach(*end);
        }
    }
    RangeFitTopForm(range);
    UpdateConnectorsInRange(false, connectors.begin(), connectors.end());
    return SharePtr<FormResult>::Adopt(std::move(result));
}

// A placement bag that is missing or empty counts as no placement, and then neither the connectors
// nor the groups are touched. With a placement, connectors in the range lose both ends, since an
// explicit position would conflict with being tied to other forms.
void ApplyPropertiesToForms(const FormHandles& range, PropertyBag& bag, const Theme* theme)
{
    bool placing = false;
    if (bag.HasValue(FormBagKey::Placement)) {
        const PropertyBagPtr placement = bag.GetValue<PropertyBagPtr>(FormBagKey::Placement);
        placing = !placement.IsEmpty() && placement->GetCount() > 0;
    }
    for (const SharePtr<Form>& form : range) {
        if (form.IsEmpty()) continue;
        form->ImportProperties(bag, theme);
        if (!placing) continue;
        if (Connection* connection = ConnectionHolder(form.Get()).Get()) {
            RangeDetach(connection->GetStart());
            RangeDetach(connection->GetEnd());
        }
    }
    if (placing) RangeFitTopForm(range);
}

SharePtr<FormResult> ApplyPropertiesToRange(const FormHandles& range, PropertyBag& bag, const Theme* theme,
                                            const FormHandles& connectors)
{
    std::unique_ptr<FormResult> result = RangeMakeFormResult(range, 0x3b5, 0xc, true, connectors);
    ApplyPropertiesToForms(range, bag, theme);
    // The test is repeated here because ApplyPropertiesToForms does not report it, and the
    // attached connectors need updating only when forms were placed.
    bool placing = false;
    if (bag.HasValue(FormBagKey::Placement)) {
        const PropertyBagPtr placement = bag.GetValue<PropertyBagPtr>(FormBagKey::Placement);
        placing = !placement.IsEmpty() && placement->GetCount() > 0;
    }
    if (placing) UpdateConnectorsInRange(false, connectors.begin(), connectors.end());
    return SharePtr<FormResult>::Adopt(std::move(result));
}

SharePtr<FormResult> EditForms(const FormHandles& range, const FormEdit& edit, const FormHandles& connectors)
{
    // Everything the edit may touch but the text.
    std::unique_ptr<FormResult> result = RangeMakeFormResult(range, 0x3bd, 0xc, true, connectors);
    // An empty edit function is allowed; the refit and the connector update still run.
    if (edit)
        for (const SharePtr<Form>& form : range)
            if (!form.IsEmpty()) edit(*form);
    RangeFitTopForm(range);
    UpdateConnectorsInRange(false, connectors.begin(), connectors.end());
    return SharePtr<FormResult>::Adopt(std::move(result));
}

// Removal goes through the normal property import: markers for the effects to drop are wrapped in
// an effects bag and applied to each form. No placement is in that bag, so nothing is detached or
// refitted, and neither owner groups nor connectors are recorded. An unknown kind leaves the
// markers empty.
SharePtr<FormResult> RemoveEffects(int kind, const FormHandles& range, const Theme* theme)
{
    std::unique_ptr<FormResult> result = RangeMakeFormResult(range, 0x110, 0, false, FormHandles());
    PropertyBagPtr markers = PropertyBag::CreateShared(true);
    auto mark = [&](LONG key) { markers->SetValue<bool>(key, true, Property::PropertyStateExplicit); };
    switch (kind) {
    case 0:
        mark(EffectKey::RemoveOuterShadow);
        mark(EffectKey::RemoveInnerShadow);
        break;
    case 1:
        mark(EffectKey::RemoveReflection);
        break;
    case 2:
        mark(EffectKey::RemoveGlow);
        break;
    case 3:
        mark(EffectKey::RemoveSoftEdge);
        break;
    case 4:
        mark(EffectKey::RemoveFillOverlay);
        break;
    default:
        break;
    }
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    bag->SetValue<PropertyBagPtr>(FormBagKey::Effects, markers, Property::PropertyStateAttached);
    ApplyPropertiesToForms(range, *bag, theme);
    return SharePtr<FormResult>::Adopt(std::move(result));
}

} // namespace Qel::Shape::Api
