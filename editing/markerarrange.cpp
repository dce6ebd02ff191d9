// The marker's arrangement commands on the shapes selected in the slide
// view: deleting, grouping, ungrouping, reordering and restyling them, each
// one undo step, and keeping a show's pen drawings on a slide.
#include "document/baseslide.h"
#include "document/docpages.h"
#include "document/presentation.h"
#include "document/slidepage.h"
#include "editing/marker.h"
#include "editing/markersite.h"
#include "editing/shapes/rangeoperations.h"
#include "editing/undo/formundoitem.h"
#include "editing/undo/objectundoitems.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izoractors.h"
#include "platform/win/resource.h"
#include "shape/core/optrect.h"
#include "shape/editor/editorselection.h"
#include "shape/editor/knobs.h"
#include "shape/editor/orderresult.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"

#include <algorithm>
#include <map>

using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::FormHandles;

namespace ZorMarkerArrange {

// Command of the main frame that refreshes what shows a slide's animations.
constexpr int kAnimationsChanged = 53258;

// Numbers a form and then its descendants, depth first, using the map's size before the insertion.
// A group G with members A and B, followed by a form C, gives G 0, A 1, B 2, C 3. A form already
// in the map keeps its first number.
void NumberForms(const SharePtr<Form>& form, std::map<const Form*, int>& order)
{
    if (!form.Get()) return;
    order.emplace(form.Get(), int(order.size()));
    for (int i = 0; i < form->GetChildCount(); ++i) {
        SharePtr<Form> child;
        form->GetChild(child, i);
        NumberForms(child, order);
    }
}

// Climbs the owner chain to the top-level form. A form without an owner is its own root, and null
// gives null.
Form* RootForm(Form* form)
{
    while (form && form->GetOwner())
        form = form->GetOwner();
    return form;
}

// Compares by address and looks at the list's own level only, so a form inside a group gives -1.
int IndexOfForm(const Qel::Shape::Forms& forms, const Form* form)
{
    for (int i = 0; i < forms.GetCount(); ++i)
        if (forms.GetAt(i).Get() == form) return i;
    return -1;
}

void SendAnimationsChanged()
{
    IZorEngine* engine = GetZorEngine();
    IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
    int command = kAnimationsChanged;
    if (site) site->RunFrameCommand(&command);
}

} // namespace ZorMarkerArrange

CZorBaseSlide* CZorMarker::EditedPage()
{
    return PageOfView(CurrentPageIndexOfView());
}

// Turns the editor's selection into shared handles. A selected form that yields no share on this
// page is left out, so the range can be shorter than the selection, or empty, and the result still
// be true; false means only that there is no selection object.
bool CZorMarker::EditorRange(CZorBaseSlide& page, FormHandles& out)
{
    out.clear();
    IZorShapeScan* scan = GetEditorSelection();
    if (!scan) return false;
    // The range runs in the page's order (a group's members after it).
    std::map<const Form*, int> order;
    const Qel::Shape::Forms& forms = page.GetContent().GetForms();
    for (int i = 0; i < forms.GetCount(); ++i)
        ZorMarkerArrange::NumberForms(forms.GetAt(i), order);
    for (int i = 0; i < scan->GetCount(); ++i)
        if (SharePtr<Form> share = ZorMarkerText::ShareOnPage(page, scan->GetFormAt(i)); share.Get())
            out.push_back(share);
    std::sort(out.begin(), out.end(), [&](const SharePtr<Form>& a, const SharePtr<Form>& b) {
        return order[a.Get()] < order[b.Get()];
    });
    return true;
}

// Common entry check of the arrangement commands, which also hands them the page and the sorted
// range. It returns 0 when the command may run, 1 when it does not apply (no slide view, or the
// gate refuses) and 10 when the page or the selection object is missing. Gate 1 asks whether the
// range can be grouped, gate 2 whether it can be ungrouped, and other values ask only for a
// non-empty selection.
int CZorMarker::ArrangeState(CZorBaseSlide*& page, FormHandles& range, int gate)
{
    page = nullptr;
    range.clear();
    if (!m_site || m_site->GetViewMode() != ZorViewSlide) return 1;
    IZorShapeScan* scan = GetEditorSelection();
    page = EditedPage();
    if (page) EditorRange(*page, range);
    switch (gate) {
    case 1:
        if (!Qel::Shape::Api::CanGroup(range)) return 1;
        break;
    case 2:
        if (!Qel::Shape::Api::CanUngroup(range)) return 1;
        break;
    default:
        if (!scan || scan->GetCount() == 0) return 1;
        break;
    }
    // The default gate has already answered a missing selection with 1, so after it a 10 can only
    // mean that there is no page.
    return scan && page ? 0 : 10;
}

// Copies the selection's current group and its entries as pairs of key and form. The commands take
// one snapshot before they change anything, and recording takes a second one afterwards, so the
// undo step knows both selections. Null when there is no site or no selection.
std::unique_ptr<ShapeEditForms> CZorMarker::SnapshotEditorSelection()
{
    Qel::Shape::Editor::EditorSelection* selection = m_site ? m_site->GetEditorSelection() : nullptr;
    if (!selection) return nullptr;
    auto snapshot = std::make_unique<ShapeEditForms>();
    snapshot->selection = selection;
    if (const auto& group = selection->GetCurrentGroup(); !group.IsEmpty())
        snapshot->container = Qel::Shape::FormWithStatus(group->key, group->knobs.GetForm());
    for (const auto& entry : selection->GetEntries())
        snapshot->forms.emplace_back(entry->key, entry->knobs.GetForm());
    return snapshot;
}

// Makes the undo step of a finished change. The selection after the change is captured in here, so
// a caller must select the new forms before calling, and must have taken the earlier snapshot
// before touching anything. Without a manager or a result nothing is recorded.
void CZorMarker::RecordShapeAction(int kind, UINT descriptionId, CZorBaseSlide* page,
                                   const SharePtr<Qel::Shape::Api::ActionResult>& result,
                                   std::unique_ptr<ShapeEditForms> before)
{
    CZorUndoManager* manager = CurrentUndoManager();
    if (!manager || !result.Get()) return;
    CQelStringW description;
    description.LoadString(QelGetProgramInstance(), descriptionId);
    CZorFormUndoItem* item = CZorFormUndoItem::Create();
    if (!item) return;
    item->Init(CurrentPageIndexOfView(), m_site ? m_site->GetViewMode() : 0, page, kind, description, result,
               std::move(before), SnapshotEditorSelection(), nullptr);
    manager->Add(item, this);
}

// The handle comes by value because SelectEditorForm takes its address: the call then works on
// this copy and not on a handle inside the caller's result object.
void CZorMarker::SelectEditorShare(int index, SharePtr<Form> form, int flag)
{
    SelectEditorForm(index, &form, flag);
}

// Repaints the union of the bounds measured before the change and those of the present selection,
// so both the place the shapes left and the place they now take are covered. Callers must
// therefore measure before they change anything. The 0 returned here becomes the command's own
// result.
int CZorMarker::FinishArrangement(const Qel::Shape::OptRectF& before)
{
    GetEditorObject();
    Qel::Shape::OptRectF after;
    GetSelectionBounds(after);
    Qel::Shape::OptRectF area = before;
    Qel::Shape::OptRectF::Unite(area, after);
    UpdateEditingViews(&area);
    return 0;
}

// Removes the selected forms, and from a slide with a timeline their animations too, as one undo
// step. The forms come from the page that ArrangeState finds; pageData supplies the timeline and
// must not be null.
int CZorMarker::DeleteSelection(CZorBaseSlide* pageData)
{
    if (!pageData) return 10;
    CZorBaseSlide* page = nullptr;
    FormHandles range;
    // This command reports state 1, nothing to delete, as 7; the other commands pass the state on
    // unchanged.
    if (const int state = ArrangeState(page, range, 0); state != 0) return state == 1 ? 7 : 10;
    CZorUndoManager* manager = CurrentUndoManager();
    if (!manager) return 10;
    Qel::Shape::Forms& forms = page->GetContent().GetForms();
    FormHandles pageForms(forms.begin(), forms.end());
    FormHandles connectors;
    Qel::Shape::Api::CollectAttachedConnectors(connectors, pageForms, range);
    // Opens the level that joins all steps recorded below into one. No return may be placed
    // between here and LeaveNested, or the level would stay open.
    manager->EnterNested();
    Qel::Shape::OptRectF bounds;
    GetSelectionBounds(bounds);
    auto before = SnapshotEditorSelection();

    // Forms inside a group: the top-level form above them names the
    // animations that go, and is what stays selected.
    Form* first = range.empty() ? nullptr : range.front().Get();
    // The first form in page order decides for the whole range whether the deletion counts as one
    // inside a group.
    const bool inGroup = first && first->GetOwner();
    SharePtr<Form> root;
    // The root is looked up before the removal, while the owner chain from the selected form up to
    // it is still intact.
    if (inGroup) root = ZorMarkerText::ShareOnPage(*page, ZorMarkerArrange::RootForm(first));
    std::vector<Form*> animated;
    // These plain pointers are used after the forms have left the page; they stay valid because
    // the range still holds a share of each.
    if (!inGroup)
        for (const SharePtr<Form>& form : range)
            animated.push_back(form.Get());
    std::unique_ptr<Qel::Shape::Api::RemoveResult> removed =
        Qel::Shape::Api::RemoveForms(forms, range, connectors);

    // Chooses what is selected afterwards. If a member is deleted from a group at index 3 and the
    // group is still on the page, the group is selected again with index 3. Otherwise the form
    // that the removal reports as added is taken, provided its status is not negative.
    Qel::Shape::FormWithStatus next;
    if (removed) {
        if (inGroup && root.Get() && forms.Contains(root)) {
            next = Qel::Shape::FormWithStatus(ZorMarkerArrange::IndexOfForm(forms, root.Get()), root);
        } else if (removed->added.status >= 0) {
            next = removed->added;
        }
    }
    bool animationsRemoved = false;
    auto* slide = dynamic_cast<CZorSlidePage*>(pageData);
    if (removed && slide && slide->GetTimeline()) {
        IZorShapeAnimationActor* actor = GetShapeAnimationActor();
        if (inGroup && root.Get()) animationsRemoved = actor->RemoveAnimationsOfShape(slide, root.Get()) != 0;
        // The operator |= does not short-circuit, so the call is made for each form even after one
        // has already reported a removal.
        for (Form* form : animated)
            animationsRemoved |= actor->RemoveAnimationsOfShape(slide, form) != 0;
    }
    SiteCommand(1, 1);
    if (next.status >= 0) SelectEditorShare(next.status, next.form, 1);
    // The result moves into the undo step here and the local pointer is empty from then on;
    // whatever the new selection needed was copied into next beforehand.
    if (removed)
        RecordShapeAction(106, 131, page, SharePtr<Qel::Shape::Api::ActionResult>::Adopt(std::move(removed)),
                          std::move(before));
    GetEditorObject();
    manager->LeaveNested();
    // Sent once, after the undo level is closed, however many shapes lost animations.
    if (animationsRemoved) ZorMarkerArrange::SendAnimationsChanged();
    return FinishArrangement(bounds);
}

// Replaces the selected forms by one group, which becomes the selection. When no group comes back,
// nothing is selected or recorded, but the area is still repainted.
int CZorMarker::GroupSelection()
{
    CZorBaseSlide* page = nullptr;
    FormHandles range;
    if (const int state = ArrangeState(page, range, 1); state != 0) return state;
    Qel::Shape::OptRectF bounds;
    GetSelectionBounds(bounds);
    auto before = SnapshotEditorSelection();
    // Only a slide of page type 1 is handled here. Its shapes lose their animations before
    // GroupForms makes them members of the group, while the range still lists them as they stood
    // on the page.
    if (auto* slide = dynamic_cast<CZorSlidePage*>(page); slide && page->GetPageType() == 1) {
        if (slide->GetTimeline())
            for (const SharePtr<Form>& form : range)
                GetShapeAnimationActor()->RemoveAnimationsOfShape(slide, form.Get());
        ZorMarkerArrange::SendAnimationsChanged();
    }
    Qel::Shape::Forms& forms = page->GetContent().GetForms();
    std::unique_ptr<Qel::Shape::Api::GroupingResult> grouped = Qel::Shape::Api::GroupForms(forms, range);
    if (grouped && grouped->group.form.Get()) {
        // The group is selected before recording, because recording captures the selection after
        // the change; the move on the next line also empties the result that this call reads.
        SelectEditorShare(grouped->group.status, grouped->group.form, 1);
        RecordShapeAction(44, 13046, page, SharePtr<Qel::Shape::Api::ActionResult>::Adopt(std::move(grouped)),
                          std::move(before));
    }
    return FinishArrangement(bounds);
}

// Breaks up the selected groups and selects the forms that come out of them. The recorded step
// holds the selection of the groups as the state before and that of the members as the state
// after.
int CZorMarker::UngroupSelection()
{
    CZorBaseSlide* page = nullptr;
    FormHandles range;
    if (const int state = ArrangeState(page, range, 2); state != 0) return state;
    Qel::Shape::OptRectF bounds;
    GetSelectionBounds(bounds);
    auto before = SnapshotEditorSelection();
    std::unique_ptr<Qel::Shape::Api::UngroupingResult> ungrouped =
        Qel::Shape::Api::UngroupForms(page->GetContent().GetForms(), range);
    SiteCommand(1, 1);
    if (ungrouped) {
        // The flag is 0 here, where the commands that select a single form pass 1, since the
        // members are to end up selected together. The loop must finish before the result is moved
        // into the undo step.
        for (const Qel::Shape::FormWithStatus& member : ungrouped->after)
            SelectEditorShare(member.status, member.form, 0);
        RecordShapeAction(45, 13047, page,
                          SharePtr<Qel::Shape::Api::ActionResult>::Adopt(std::move(ungrouped)),
                          std::move(before));
    }
    return FinishArrangement(bounds);
}

int CZorMarker::ReorderSelection(int mode, int step)
{
    CZorBaseSlide* page = nullptr;
    FormHandles range;
    if (const int state = ArrangeState(page, range, 0); state != 0) return state;
    Qel::Shape::OptRectF bounds;
    GetSelectionBounds(bounds);
    auto before = SnapshotEditorSelection();
    std::unique_ptr<Qel::Shape::Api::OrderResult> order =
        Qel::Shape::Api::ReorderForms(range, mode, step, page->GetContent().GetForms());
    // An empty entry list means that no form changed its place, for instance when the foremost one
    // is brought forward again, so no undo step is made.
    if (order && !order->entries.empty()) {
        // The editor is told before the result is moved away by the recording. The site needs no
        // test, since ArrangeState refuses a missing one.
        if (IZorShapeEditorInterface* editor = m_site->GetEditorInterface()) editor->TakeOrderChange(*order);
        RecordShapeAction(60, 13065, page, SharePtr<Qel::Shape::Api::ActionResult>::Adopt(std::move(order)),
                          std::move(before));
    }
    return FinishArrangement(bounds);
}

int CZorMarker::ApplyShapeProperties(Qel::Property::PropertyBag& properties)
{
    CZorBaseSlide* page = nullptr;
    FormHandles range;
    if (const int state = ArrangeState(page, range, 0); state != 0) return state;
    const Qel::Shape::Theme* theme = GetCurrentTheme();
    // Applying needs the theme, so without one the command ends with 10 before anything has
    // changed.
    if (!theme) return 10;
    const Qel::Shape::Forms& forms = page->GetContent().GetForms();
    FormHandles connectors;
    // Connectors attached to the range are gathered from the whole page and handed over too,
    // because new properties of a shape can affect the lines joined to it.
    Qel::Shape::Api::CollectAttachedConnectors(connectors, FormHandles(forms.begin(), forms.end()), range);
    Qel::Shape::OptRectF bounds;
    GetSelectionBounds(bounds);
    auto before = SnapshotEditorSelection();
    SharePtr<Qel::Shape::Api::FormResult> applied =
        Qel::Shape::Api::ApplyPropertiesToRange(range, properties, theme, connectors);
    // The form result is an action result at the same address: the undo
    // step shares the handle's block.
    if (applied.Get())
        RecordShapeAction(52, 13054, page,
                          SharePtr<Qel::Shape::Api::ActionResult>::FromBlock(applied.GetBlock()),
                          std::move(before));
    return FinishArrangement(bounds);
}

// Appends a show's pen drawings to the slide's ink and returns how many were kept. Empty handles
// are skipped and not counted; without an undo manager or a slide the result is 0.
int CZorMarker::SaveInks(CZorSlidePage* slide, const std::vector<SharePtr<Form>>& inks)
{
    CZorUndoManager* manager = CurrentUndoManager();
    if (!manager || !slide) return 0;
    // The step keeps the slide alive through its share in the slide list.
    SharePtr<CZorSlidePage> share;
    // The caller has only a plain pointer, so the share is found by comparing addresses in the
    // slide list. For a slide that is not in the list no undo step is added, though its inks are
    // still appended.
    if (PresentationModel* presentation = GetPresentation()) {
        for (const SharePtr<CZorSlidePage>& candidate : presentation->GetSlides().GetItems())
            if (candidate.Get() == slide) share = candidate;
    }
    FormHandles kept;
    for (const SharePtr<Form>& ink : inks)
        if (ink.Get()) kept.push_back(ink);
    if (!share.IsEmpty()) manager->Add(CZorUndoItemSaveInks::Create(GetPresentation(), share, kept), this);
    for (const SharePtr<Form>& ink : kept)
        slide->GetInk().Append(Qel::Shape::IdPolicy::AssignTree, ink);
    return int(kept.size());
}
