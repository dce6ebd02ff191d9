/*
 * Switches the view between its editing tools and remembers which one is in use. A command checks
 * the selection or the view, then goes through Enter, which has the site change its tool, stores
 * the state code with two parameters, and either takes up formatting or drops the copy held. The
 * view can also leave a tool on its own, so GetState compares the stored code with the current
 * editor and corrects it. After forms change, RefreshEditor lets the crop and point tools catch up
 * or gives the view its previous tool back.
 */
#include "editing/shapes/shapestateeditor.h"

#include "document/shapes/shapefactory.h"
#include "editing/services/markeredits.h"
#include "editing/undo/formundoitem.h"
#include "formats/marker/markersite.h"
#include "shape/editor/cropeditor.h"
#include "shape/editor/presetshapeids.h"
#include "shape/editor/rangeoperations.h"
#include "shape/form/form.h"
#include "shape/form/holders.h"

using Qel::Memory::SharePtr;
using Qel::Shape::Form;

namespace {

// An undo step that restores a point being edited enters point editing
// through the marker's state editor first.
int EnterEditPointsOf(IZorMarker* marker)
{
    // A plain function that finds the editor through the marker, because the undo item keeps a
    // function pointer and no object. Without a state editor it gives 16, the code
    // EnterEditPointsState uses for a refusal.
    CZorShapeStateEditor* states = marker ? marker->GetShapeStateEditor() : nullptr;
    return states ? states->EnterEditPointsState() : 16;
}

} // namespace

CZorShapeStateEditor::CZorShapeStateEditor(IZorMarkerEdits* marker) : m_marker(marker)
{
    m_copy.text.Attach(CreateParameterSet(kFormatCopyTextSetId));
    // The entry is set on the undo item class, not on one item, so a further editor sets the same
    // function again without harm.
    CZorFormUndoItem::SetEditPointsEntry(&EnterEditPointsOf);
}

CZorShapeStateEditor::~CZorShapeStateEditor() = default;

HRESULT CZorShapeStateEditor::QueryInterface(REFIID, void** out)
{
    // No interface is handed out, whatever id is asked for; the out pointer is nulled first so
    // that the caller is not left with a stale one.
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

bool CZorShapeStateEditor::HasEditingView()
{
    IZorMarkerSite* site = m_marker ? m_marker->GetSite() : nullptr;
    return site && site->GetEditorInterface();
}

bool CZorShapeStateEditor::OneShapeSelected()
{
    IZorShapeScan* scan = m_marker ? m_marker->GetEditorSelection() : nullptr;
    // True also means that m_marker is not null, which the callers rely on when they use it
    // unchecked afterwards.
    return scan && scan->GetCount() == 1 && Qel::Shape::ShapeHolder(scan->GetFormAt(0)).Get();
}

bool CZorShapeStateEditor::OnePictureSelected()
{
    IZorShapeScan* scan = m_marker ? m_marker->GetEditorSelection() : nullptr;
    return scan && scan->GetCount() == 1 && Qel::Shape::PictureHolder(scan->GetFormAt(0)).Get();
}

bool CZorShapeStateEditor::OneTableSelected()
{
    IZorShapeScan* scan = m_marker ? m_marker->GetEditorSelection() : nullptr;
    return scan && scan->GetCount() == 1 && FramesTable(scan->GetFormAt(0));
}

void CZorShapeStateEditor::ResetCopy()
{
    // Kind 0 means that no formatting is held, so the frequent calls from Enter and GetState end
    // here.
    if (m_copy.kind == 0) return;
    m_copy.kind = 0;
    m_copy.shape = {};
    // An existing text set is emptied and used again; a new one is created only if there is none.
    if (m_copy.text.Get())
        m_copy.text->Reset(kFormatCopyTextSetId);
    else
        m_copy.text.Attach(CreateParameterSet(kFormatCopyTextSetId));
}

Qel::Shape::Editor::EditorHolder* CZorShapeStateEditor::Holder()
{
    IZorMarkerSite* site = m_marker ? m_marker->GetSite() : nullptr;
    return site ? site->GetEditorHolder() : nullptr;
}

// Reads from the view's current tool, so it has to run after the site has switched tools. Without
// a holder or tool the copy stays as it was.
void CZorShapeStateEditor::TakeFormatting()
{
    Qel::Shape::Editor::EditorHolder* holder = Holder();
    Qel::Shape::StateEditor* current = holder ? holder->GetCurrent() : nullptr;
    if (!current) return;
    TakeFormatCopyState(m_copy, kStateShapeFormatCopy, current);
    TakeFormatCopyState(m_copy, kStateTextFormatCopy, current);
}

// The marker and its site must exist; the callers check both. The view is told first, so that
// TakeFormatting finds the new tool. The result is 0 in every case, since the site call reports
// nothing back.
int CZorShapeStateEditor::Enter(int state, int first, int second,
                                const std::function<void(IZorMarkerSite&)>& tell, bool keepsCopy)
{
    tell(*m_marker->GetSite());
    m_state.state = state;
    m_state.first = first;
    m_state.second = second;
    if (keepsCopy)
        TakeFormatting();
    else
        ResetCopy();
    return 0;
}

// Only the code goes back to selecting; the two parameters keep their last values.
int CZorShapeStateEditor::ResetState()
{
    if (!HasEditingView()) return 6;
    return Enter(kStateSelect, m_state.first, m_state.second,
                 [](IZorMarkerSite& site) { site.OnResetState(); });
}

// The pointer must lead to two ints. With {5, 2} and value 7 the state becomes 5, the first
// parameter 2 and the second 7.
int CZorShapeStateEditor::EnterFormState(const SharePtr<Form>& form, int value, const int* codeAndValue)
{
    if (!HasEditingView() || !codeAndValue) return 6;
    return Enter(codeAndValue[0], codeAndValue[1], value,
                 [&](IZorMarkerSite& site) { site.OnEnterFormState(form, value); });
}

int CZorShapeStateEditor::EnterFormState2(const SharePtr<Form>& form, int value, const int* codeAndValue)
{
    if (!HasEditingView() || !codeAndValue) return 6;
    return Enter(codeAndValue[0], codeAndValue[1], value,
                 [&](IZorMarkerSite& site) { site.OnEnterFormState2(form, value); });
}

int CZorShapeStateEditor::EnterState15(int a, int b)
{
    if (!HasEditingView()) return 6;
    return Enter(15, a, b, [&](IZorMarkerSite& site) { site.OnEnterState15(a, b); });
}

// The site gets d whole while the state keeps its low byte: with d = 0x1ff the site sees 511 and
// the second parameter becomes 255.
int CZorShapeStateEditor::EnterKindState(int kind, bool flag1, bool flag2, int d)
{
    if (!HasEditingView()) return 6;
    const int state = Qel::Shape::LinePresetId(kind, flag1, flag2);
    return Enter(state, m_state.first, d & 0xff,
                 [&](IZorMarkerSite& site) { site.OnEnterKindState(kind, flag1, flag2, d); });
}

// Sets the second parameter only; the first is carried over from the state before, as in states 11
// and 12.
int CZorShapeStateEditor::EnterState10(int a)
{
    if (!HasEditingView()) return 6;
    return Enter(10, m_state.first, a, [&](IZorMarkerSite& site) { site.OnEnterState10(a); });
}

int CZorShapeStateEditor::EnterState11(int a)
{
    if (!HasEditingView()) return 6;
    return Enter(11, m_state.first, a, [&](IZorMarkerSite& site) { site.OnEnterState11(a); });
}

int CZorShapeStateEditor::EnterState12(int a)
{
    if (!HasEditingView()) return 6;
    return Enter(12, m_state.first, a, [&](IZorMarkerSite& site) { site.OnEnterState12(a); });
}

int CZorShapeStateEditor::EnterState32768(int a, int b)
{
    if (!HasEditingView()) return 6;
    // The two values go to the view's tool; the state's parameters stay.
    return Enter(32768, m_state.first, m_state.second,
                 [&](IZorMarkerSite& site) { site.OnEnterState32768(a, b); });
}

int CZorShapeStateEditor::EnterState32770()
{
    if (!m_marker || !m_marker->GetSite()) return 6;
    return Enter(32770, m_state.first, m_state.second,
                 [](IZorMarkerSite& site) { site.OnEnterState32770(); });
}

int CZorShapeStateEditor::EnterState32771()
{
    if (!m_marker || !m_marker->GetSite()) return 6;
    return Enter(32771, m_state.first, m_state.second,
                 [](IZorMarkerSite& site) { site.OnEnterState32771(); });
}

// Shared by the three picture tools, which differ in code and site call. Switching off goes
// through ResetState, which also needs an editor interface and can return 6, whereas switching on
// needs just the site.
int CZorShapeStateEditor::Toggle(int state, void (IZorMarkerSite::*tell)())
{
    if (!OnePictureSelected() || !m_marker->GetSite()) return 1;
    if (m_state.state == state) return ResetState();
    return Enter(state, m_state.first, m_state.second, [&](IZorMarkerSite& site) { (site.*tell)(); });
}

int CZorShapeStateEditor::ToggleState18()
{
    return Toggle(18, &IZorMarkerSite::OnEnterState18);
}

int CZorShapeStateEditor::ToggleState19()
{
    return Toggle(19, &IZorMarkerSite::OnEnterState19);
}

int CZorShapeStateEditor::ToggleState20()
{
    return Toggle(20, &IZorMarkerSite::OnEnterState20);
}

// The trailing true makes Enter take formatting up from the new tool instead of dropping the copy.
int CZorShapeStateEditor::StartCopyShapeFormat(int a)
{
    if (!OneShapeSelected() || !m_marker->GetSite()) return 1;
    if (m_marker->IsTextEditing()) return 4;
    return Enter(
        kStateShapeFormatCopy, m_state.first, a, [&](IZorMarkerSite& site) { site.OnCopyShapeFormat(a); },
        true);
}

int CZorShapeStateEditor::StartCopyTextFormat(int a)
{
    // A selected shape must have its text being edited, else 11; a selected table passes without
    // that. Anything else is refused with 1.
    if (OneShapeSelected()) {
        if (!m_marker->IsTextEditing()) return 11;
    } else if (!OneTableSelected()) {
        return 1;
    }
    if (!m_marker->GetSite()) return 1;
    return Enter(
        kStateTextFormatCopy, m_state.first, a, [&](IZorMarkerSite& site) { site.OnCopyTextFormat(a); },
        true);
}

// Also reached from undo through EnterEditPointsOf, so it checks the selection itself. A format
// copy is not dropped here, as Enter is told to keep it.
int CZorShapeStateEditor::EnterEditPointsState()
{
    if (!OneShapeSelected() || !m_marker->GetSite()) return 16;
    return Enter(
        kStateEditPoints, m_state.first, m_state.second,
        [](IZorMarkerSite& site) { site.OnEnterEditPoints(); }, true);
}

// Asks GetState, not the stored code, so a view that has already gone back to selecting is refused
// with 1. The stored code is not changed here: once the select editor is current, the next
// GetState sets it to 17.
int CZorShapeStateEditor::LeaveEditPointsState()
{
    if (GetState().state != kStateEditPoints) return 1;
    // The point knobs' area is repainted without them.
    Qel::Shape::OptRectF area;
    // The bounds are taken before the tool goes and again after it, and the union is repainted.
    // This happens even when there was no tool to restore and the result is 1.
    m_marker->GetSelectionBounds(area);
    Qel::Shape::Editor::EditorHolder* holder = Holder();
    const int result = holder && holder->GetCurrent() && holder->RestorePrevious() ? 0 : 1;
    Qel::Shape::OptRectF after;
    m_marker->GetSelectionBounds(after);
    Qel::Shape::OptRectF::Unite(area, after);
    m_marker->SiteRefresh();
    m_marker->UpdateEditingViews(&area);
    return result;
}

// Not a plain getter: it can change the stored state and drop the format copy. The reference
// returned is to the member, so a later switch shows through it.
const ZorShapeState& CZorShapeStateEditor::GetState()
{
    Qel::Shape::Editor::EditorHolder* holder = Holder();
    Qel::Shape::StateEditor* current = holder ? holder->GetCurrent() : nullptr;
    // The crop and format-copy tools are ruled out by name because they can pass the first cast as
    // kinds of select editor. Without a current tool the casts give null and the stored state
    // stands.
    if (dynamic_cast<Qel::Shape::Editor::SelectStateEditor*>(current) &&
        !dynamic_cast<Qel::Shape::Editor::CropEditor*>(current) &&
        !dynamic_cast<CZorCopyTextProperty*>(current) && !dynamic_cast<CZorShapeCopyProperty*>(current)) {
        m_state.state = kStateSelect;
        ResetCopy();
    }
    return m_state;
}

// Acts only in the crop, crop outline and edit points states; in others there is no tool that has
// to follow the page.
void CZorShapeStateEditor::RefreshEditor()
{
    if (m_state.state != kStateCrop && m_state.state != kStateCropOutline &&
        m_state.state != kStateEditPoints)
        return;
    Qel::Shape::Editor::EditorHolder* holder = Holder();
    Qel::Shape::StateEditor* current = holder ? holder->GetCurrent() : nullptr;
    if (!current) return;
    // Stays true when the current tool is none of the three below, so such a tool is left in
    // place.
    bool kept = true;
    if (auto* crop = dynamic_cast<Qel::Shape::Editor::CropEditor*>(current))
        kept = crop->Refresh();
    else if (auto* path = dynamic_cast<Qel::Shape::Editor::PathCropEditor*>(current))
        kept = path->Refresh();
    else if (auto* segment = dynamic_cast<Qel::Shape::Editor::SegmentEditor*>(current))
        kept = segment->Refresh();
    // The stored code is not touched here; GetState corrects it when next asked, if the previous
    // tool was the select editor.
    if (!kept) holder->RestorePrevious();
}
