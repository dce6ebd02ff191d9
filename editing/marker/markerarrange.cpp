// The marker's restyling of the shapes selected in the slide view (one undo
// step) and keeping a show's pen drawings on a slide.
#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "editing/marker/marker.h"
#include "editing/shapes/shapeopframe.h"
#include "editing/undo/formundoitem.h"
#include "editing/undo/objectundoitems.h"
#include "editing/undo/undorecorder.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izoractors.h"
#include "formats/marker/markersite.h"
#include "platform/win/resource.h"
#include "shape/core/optrect.h"
#include "shape/editor/editorselection.h"
#include "shape/editor/knobs.h"
#include "shape/editor/orderresult.h"
#include "shape/editor/rangeoperations.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"

#include <algorithm>
#include <map>

using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::FormHandles;

namespace ZorMarkerArrange {

// Numbers a form and its descendants depth first, each taking the map's size at that moment. For a
// group G holding A and B, followed by C, the numbers are G 0, A 1, B 2 and C 3. A form met twice
// keeps its first number, because emplace leaves an existing entry alone.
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

} // namespace ZorMarkerArrange

CZorBaseSlide* CZorMarker::EditedPage()
{
    return PageOfView(CurrentPageIndexOfView());
}

// False means there is no selection object. An empty selection, or one with no form on this page,
// gives true and an empty list.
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
    // Forms without a share on this page are dropped, so the range can be shorter than the
    // selection.
    for (int i = 0; i < scan->GetCount(); ++i)
        if (SharePtr<Form> share = ZorMarkerText::ShareOnPage(page, scan->GetFormAt(i)); share.Get())
            out.push_back(share);
    // With A numbered 1 and C numbered 3, a selection listed as C, A comes out as A, C.
    std::sort(out.begin(), out.end(), [&](const SharePtr<Form>& a, const SharePtr<Form>& b) {
        return order[a.Get()] < order[b.Get()];
    });
    return true;
}

// Returns 0 when the command can run, 1 when it is not available and 10 when the selection or the
// page is missing. The page and range may already be filled when the result is not 0, so callers
// must go by the code.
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
        // This tests the selection itself, not the range, so 0 can be returned with an empty
        // range.
        if (!scan || scan->GetCount() == 0) return 1;
        break;
    }
    return scan && page ? 0 : 10;
}

// Taken once before a change and once after it, so that the undo step holds both selections.
std::unique_ptr<ShapeEditForms> CZorMarker::SnapshotEditorSelection()
{
    return ShapeEditForms::Of(m_site ? m_site->GetEditorSelection() : nullptr);
}

std::unique_ptr<PointEditRef> CZorMarker::SnapshotPointEdit()
{
    Qel::Shape::Editor::EditorSelection* selection = m_site ? m_site->GetEditorSelection() : nullptr;
    Qel::Shape::Editor::PointEditState* state = selection ? selection->GetPointEdit() : nullptr;
    if (!state) return nullptr;
    auto edit = std::make_unique<PointEditRef>();
    edit->state = state;
    return edit;
}

// Runs after the forms have changed, with the bounds measured before. Joining the two refreshes
// the place a shape left as well as the one it now covers: from 0 to 10 and then 20 to 30, the
// area spans 0 to 30.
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

int CZorMarker::ApplyShapeProperties(Qel::Property::PropertyBag& properties)
{
    CZorBaseSlide* page = nullptr;
    FormHandles range;
    if (const int state = ArrangeState(page, range, 0); state != 0) return state;
    const Qel::Shape::Theme* theme = GetCurrentTheme();
    if (!theme) return 10;
    const Qel::Shape::Forms& forms = page->GetContent().GetForms();
    FormHandles connectors;
    // Connectors are sought among the page's forms, not just the selected ones, since one attached
    // to a selected shape need not be selected itself.
    Qel::Shape::Api::CollectAttachedConnectors(connectors, FormHandles(forms.begin(), forms.end()), range);
    Qel::Shape::OptRectF bounds;
    // The bounds and the selection snapshot must be taken before the properties are applied;
    // afterwards the old state can no longer be read.
    GetSelectionBounds(bounds);
    auto before = SnapshotEditorSelection();
    SharePtr<Qel::Shape::Api::FormResult> applied =
        Qel::Shape::Api::ApplyPropertiesToRange(range, properties, theme, connectors);
    // The form result is an action result at the same address: the undo
    // step shares the handle's block.
    if (applied.Get() && m_recorder)
        m_recorder->RecordShapeAction(
            52, 13054, SharePtr<Qel::Shape::Api::ActionResult>::FromBlock(applied.GetBlock()),
            std::move(before), SnapshotEditorSelection(), SnapshotPointEdit(), page);
    return FinishArrangement(bounds);
}

// Follows the same sequence as ApplyShapeProperties, but the change comes from the callback and no
// theme is needed. An empty result records no undo step, yet the views are still updated and 0 is
// returned.
int CZorMarker::EditSelectedShapes(const std::function<void(Form& form)>& edit)
{
    CZorBaseSlide* page = nullptr;
    FormHandles range;
    if (const int state = ArrangeState(page, range, 0); state != 0) return state;
    const Qel::Shape::Forms& forms = page->GetContent().GetForms();
    FormHandles connectors;
    Qel::Shape::Api::CollectAttachedConnectors(connectors, FormHandles(forms.begin(), forms.end()), range);
    Qel::Shape::OptRectF bounds;
    GetSelectionBounds(bounds);
    auto before = SnapshotEditorSelection();
    SharePtr<Qel::Shape::Api::FormResult> edited = Qel::Shape::Api::EditForms(range, edit, connectors);
    // Comes before the recording, so that the snapshots taken for the undo step see the reselected
    // knobs.
    ZorShapeFrame::ReselectPointKnobs(this);
    if (edited.Get() && m_recorder)
        m_recorder->RecordShapeAction(
            41, 13043, SharePtr<Qel::Shape::Api::ActionResult>::FromBlock(edited.GetBlock()),
            std::move(before), SnapshotEditorSelection(), SnapshotPointEdit(), page);
    if (IZorTextEditController* controller = TextEditController(); controller && controller->IsEditing())
        controller->RefreshAll(1);
    return FinishArrangement(bounds);
}

// Returns how many drawings were added. Null handles are skipped, so three handles with one null
// give 2. Without an undo manager or a slide nothing is added and the result is 0.
int CZorMarker::SaveInks(CZorSlidePage* slide, const std::vector<SharePtr<Form>>& inks)
{
    CZorUndoManager* manager = CurrentUndoManager();
    if (!manager || !slide) return 0;
    // The step keeps the slide alive through its share in the slide list.
    SharePtr<CZorSlidePage> share;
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
