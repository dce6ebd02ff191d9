/*
 * Gives shape commands their common steps: finding the page and the selection, adding forms,
 * recording undo steps and repainting what changed. The handler reaches all of this through
 * m_marker; a few of its queries accept a missing marker, while the methods that change or capture
 * something need one. A typical change takes a snapshot and the selection bounds first, alters the
 * forms, then hands the old snapshot to Record and the old bounds to FinishEdit. Adding a form has
 * its own path, which appends, selects and records in one call.
 */
#include "editing/shapes/shapehandler.h"

#include "editing/shapes/shapehandling.h"

#include "document/operations/insertshapes.h"
#include "document/operations/pageoperations.h"
#include "document/operations/slidefromlayout.h"
#include "document/pages/baseslide.h"
#include "document/pages/commentauthors.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/chart.h"
#include "document/shapes/comment.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "editing/services/editservices.h"
#include "editing/services/markeredits.h"
#include "editing/services/markertext.h"
#include "editing/shapes/shapestateeditor.h"
#include "editing/undo/formundoitem.h"
#include "editing/undo/undomanager.h"
#include "editing/undo/undorecorder.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izoractors.h"
#include "formats/marker/markersite.h"
#include "foundation/property/propertybag.h"
#include "shape/core/units.h"
#include "shape/editor/editorselection.h"
#include "shape/editor/orderresult.h"
#include "shape/editor/rangeoperations.h"
#include "shape/form/connection.h"
#include "shape/form/connectorrouter.h"
#include "shape/form/form.h"
#include "shape/form/formbag.h"
#include "shape/form/forms.h"
#include "shape/form/graphicframe.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/worldtransform.h"
#include "shape/render/imagesource.h"
#include "shape/render/rendercolor.h"
#include "shape/style/imagebrush.h"
#include "shape/table/cellcreation.h"
#include "shape/table/edit/tablelines.h"
#include "shape/table/style/tablestylelist.h"
#include "shape/table/style/tablestylesettings.h"
#include "shape/table/table.h"
#include "shape/table/tableeditor.h"
#include "shape/table/tableengine.h"

#include <algorithm>
#include <map>

using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::FormHandles;
using Qel::Shape::OptRectF;
using Qel::Shape::Transformation;

namespace ZorShapeHandling {

// Searches the given forms for connectors attached to the range. The forms are copied into a
// handle list because the collecting call works on handles.
FormHandles AttachedConnectors(const Qel::Shape::Forms& forms, const FormHandles& range)
{
    FormHandles connectors;
    Qel::Shape::Api::CollectAttachedConnectors(connectors, FormHandles(forms.begin(), forms.end()), range);
    return connectors;
}

// Compares by identity, so an equal copy of a form is not found. The answer is -1 when the form is
// not directly in this list; children of groups are not searched.
int IndexOfForm(const Qel::Shape::Forms& forms, const Form* form)
{
    for (int i = 0; i < forms.GetCount(); ++i)
        if (forms.GetAt(i).Get() == form) return i;
    return -1;
}

// Gives a new form its text object. Groups, frames around tables and forms that are no Zor shapes
// are passed over, and a form that already has a text object does not get a second one.
void GiveDefaultContents(IZorMarkerEdits& marker, Form* form)
{
    if (!AsZorShape(form) || Qel::Shape::GroupHolder(form).Get() || FramesTable(form)) return;
    if (!marker.HasTextObject(form)) marker.AttachTextObject(form);
}

// Puts the default style of the style list on a table and registers it with the handler. The table
// stays as it is when there is no engine or list, or when the default id names no style in the
// list.
void ApplyDefaultTableStyle(Qel::Shape::Table::Table& table, CZorShapeHandler& handler)
{
    Qel::Shape::Table::TableEngine* engine = Qel::Shape::Table::TableEngine::Instance();
    if (!engine || engine->GetStyleList().IsEmpty()) return;
    const GUID id = engine->GetStyleList()->defaultId;
    if (engine->GetStyleList()->FindStyle(id).IsEmpty()) return;
    // Worked on as a copy and written back whole, so only the style id changes and the other
    // settings of the table survive.
    Qel::Shape::Table::TableStyleSettings settings = table.GetStyleSettings();
    settings.SetStyleId(id);
    table.GetStyleSettings() = settings;
    // Has to follow the assignment above, so that the table is finished with the new style.
    Qel::Shape::Table::FinishTableEdit(table, true);
    handler.RegisterTableStyle(id);
}

} // namespace ZorShapeHandling

using ZorShapeHandling::ActionPtr;

HRESULT CZorShapeHandler::QueryInterface(REFIID, void** out)
{
    // The out pointer is cleared before refusing, as COM expects, so a caller that ignores the
    // result does not use a stale pointer.
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

bool CZorShapeHandler::IsShapeEditing()
{
    IZorMarkerSite* site = m_marker ? m_marker->GetSite() : nullptr;
    return site && site->GetEditorInterface();
}

CZorBaseSlide* CZorShapeHandler::EditedPage()
{
    return m_marker ? m_marker->EditedPage() : nullptr;
}

IZorShapeScan* CZorShapeHandler::Selection()
{
    return m_marker ? m_marker->GetEditorSelection() : nullptr;
}

// Uses the marker without a test, as do the methods below that take snapshots or record; call them
// only with a marker set.
FormHandles CZorShapeHandler::SelectionRange(CZorBaseSlide& page)
{
    FormHandles range;
    m_marker->EditorRange(page, range);
    return range;
}

std::unique_ptr<ShapeEditForms> CZorShapeHandler::Snapshot()
{
    return m_marker->SnapshotEditorSelection();
}

void CZorShapeHandler::ClearSelection()
{
    // Goes to the selection of the site itself, because the selection call needs the editor object
    // and not the scan interface. Without a site nothing happens.
    IZorMarkerSite* site = m_marker->GetSite();
    if (Qel::Shape::Editor::EditorSelection* selection = site ? site->GetEditorSelection() : nullptr)
        selection->Clear(true, true);
}

void CZorShapeHandler::SelectForm(int index, const SharePtr<Form>& form, int single)
{
    // A local handle, since the marker takes a pointer to one that is not const.
    SharePtr<Form> share = form;
    m_marker->SelectEditorForm(index, &share, single);
}

// The area to repaint for the current selection: the union of the forms' bounds, selected table
// cells, the table editor's feedback and, if given, the extra forms. It describes the moment of
// the call, so a change needs it once before and once after.
OptRectF CZorShapeHandler::SelectionBounds(const FormHandles* extra)
{
    OptRectF area;
    m_marker->GetSelectionBounds(area);
    // The selected cells of a single selected table, whose tint repaints too.
    IZorShapeScan* scan = Selection();
    if (Qel::Shape::Table::Table* table =
            scan && scan->GetCount() == 1 ? Qel::Shape::Table::TableFromForm(scan->GetFormAt(0)) : nullptr)
        if (const Qel::Shape::Table::CellSelection& cells = table->GetCellSelection(); cells.valid)
            OptRectF::Unite(area, cells.GetBounds(*table));
    // The feedback of the editor of the graphic the selection made active
    // (a table's, with room for the frame's handles).
    IZorMarkerSite* site = m_marker->GetSite();
    if (Qel::Shape::Editor::EditorSelection* selection = site ? site->GetEditorSelection() : nullptr;
        selection && selection->GetActiveGraphic())
        if (auto* editor = dynamic_cast<Qel::Shape::Table::TableEditor*>(selection->GetGraphicEditor()))
            OptRectF::Unite(area, editor->GetFeedbackRect());
    // Forms that the selection may not cover. Their drawn bounds are used, which depend on the
    // theme; empty handles are skipped.
    if (extra) {
        const Qel::Shape::Theme* theme = m_marker->GetCurrentTheme();
        for (const SharePtr<Form>& form : *extra) {
            if (form.IsEmpty()) continue;
            OptRectF drawn;
            form->GetDrawnBounds(drawn, theme, Qel::Type::Flag());
            OptRectF::Unite(area, drawn);
        }
    }
    return area;
}

// Ends a change by repainting the old and the new place together. If a form moves from x 10 to 20
// over to 50 to 60, the area spans 10 to 60; without the part from before, the old image would
// stay on the screen.
void CZorShapeHandler::FinishEdit(const OptRectF& before, const FormHandles* extra)
{
    m_marker->GetEditorObject();
    OptRectF area = before;
    OptRectF::Unite(area, SelectionBounds(extra));
    m_marker->SiteRefresh();
    m_marker->UpdateEditingViews(&area);
}

// The selection after the change is captured in here, so call this only once the forms and the
// selection are in their final state. The snapshot from before must come from the caller, as it
// can no longer be taken.
void CZorShapeHandler::Record(int kind, UINT id, CZorBaseSlide* page, const ActionPtr& result,
                              std::unique_ptr<ShapeEditForms> before, std::unique_ptr<PointEditRef> pointEdit)
{
    // A change made while points are edited takes the view back to them.
    if (!pointEdit) pointEdit = m_marker->SnapshotPointEdit();
    if (CZorUndoRecorder* recorder = m_marker->GetUndoRecorder())
        recorder->RecordShapeAction(kind, id, result, std::move(before), Snapshot(), std::move(pointEdit),
                                    page);
}

// The pages of the view come first, then the current pages. With neither, the size is the default
// one, so callers cannot count on a real page.
Qel::Shape::SizeF CZorShapeHandler::PageSize()
{
    Qel::Shape::SizeF size;
    IZorDocPages* pages = m_marker->PagesOfView();
    if (!pages) pages = m_marker->GetCurrentPages();
    if (pages) pages->GetPageSize(size);
    return size;
}

bool CZorShapeHandler::RemoveAnimationsOfForms(CZorBaseSlide* page, const FormHandles& forms)
{
    // Only slide pages have a timeline to clean, so other pages, slides without one and an empty
    // list return false before anything is recorded.
    auto* slide = dynamic_cast<CZorSlidePage*>(page);
    if (!slide || !slide->GetTimeline() || forms.empty()) return false;
    // The timeline as it is joins the step being recorded: undoing it
    // brings back every entry that goes with the forms (their effects,
    // motion paths and the sequences they trigger), exactly as they were.
    if (CZorUndoRecorder* recorder = m_marker->GetUndoRecorder())
        recorder->RecordTimeline(slide, ZorShapeHandling::kTimelineUndoCode,
                                 ZorShapeHandling::kTimelineUndoText);
    bool removed = false;
    // The |= makes the call for each form even after one has already removed something; a
    // short-circuiting || would stop at the first hit.
    for (const SharePtr<Form>& form : forms)
        removed |= m_marker->GetShapeAnimationActor()->RemoveAnimationsOfShape(slide, form.Get()) != 0;
    return removed;
}

void CZorShapeHandler::NotifyTimelineChanged()
{
    IZorEngine* engine = GetZorEngine();
    IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
    // A local variable is enough, as its address is handed over just for this call.
    int command = ZorShapeHandling::kTimelineChanged;
    if (site) site->RunFrameCommand(&command);
}

// Shrinks a size to fit the page, keeping its proportions, and centres it; smaller sizes are not
// enlarged. For 2000 by 1000 on a page of 1000 by 400, the width step gives 1000 by 500, the
// height step 800 by 400, and the frame starts at x 100, y 0.
Transformation CZorShapeHandler::FitCenteredFrame(Qel::Shape::SizeF natural, Qel::Shape::SizeF page)
{
    float w = natural.width;
    float h = natural.height;
    if (w > page.width && w > 0.0f) {
        h = page.width * h / w;
        w = page.width;
    }
    // Tests the height the first step may have changed. This step only makes the width smaller, so
    // the width limit still holds afterwards.
    if (h > page.height && h > 0.0f) {
        w = page.height * w / h;
        h = page.height;
    }
    OptRectF frame;
    frame.valid = 1;
    frame.x = page.width / 2 - w / 2;
    frame.y = page.height / 2 - h / 2;
    frame.width = w;
    frame.height = h;
    return Transformation(frame, Qel::Util::Degree(0.0f));
}

// Appends a form to the page as one undo step. An empty result means that nothing was added: no
// page, no form, or a selection was asked for and there is none.
ActionPtr CZorShapeHandler::AddFormWithUndo(CZorBaseSlide* page, const SharePtr<Form>& form, int select,
                                            int kind, UINT descriptionId)
{
    if (!page || form.IsEmpty()) return {};
    std::unique_ptr<ShapeEditForms> before;
    if (select) {
        if (!Selection()) return {};
        // Taken before the append, so undo can go back to the earlier selection. With select 0
        // both snapshots stay null.
        before = Snapshot();
    }
    ZorShapeHandling::GiveDefaultContents(*m_marker, form.Get());
    Qel::Shape::Forms& forms = page->GetContent().GetForms();
    // The count before the append is the index of the first new form. With 4 forms on the page,
    // first is 4, and the result covers index 4 up to the end.
    const int first = forms.GetCount();
    forms.Append(Qel::Shape::IdPolicy::AssignTree, form);
    const ActionPtr result = ActionPtr::Adopt(std::make_unique<Qel::Shape::Api::AddResult>(
        &forms, forms.GetForms().begin() + first, forms.GetForms().end()));
    std::unique_ptr<ShapeEditForms> after;
    if (select) {
        // The new form was appended, so it is the last one.
        SelectForm(forms.GetCount() - 1, form, 1);
        after = Snapshot();
    }
    // Calls the recorder directly instead of using Record, which would take a snapshot of the
    // selection even when select is 0.
    if (CZorUndoRecorder* recorder = m_marker->GetUndoRecorder())
        recorder->RecordShapeAction(kind, descriptionId, result, std::move(before), std::move(after),
                                    m_marker->SnapshotPointEdit(), page);
    if (CZorShapeStateEditor* states = m_marker->GetShapeStateEditor()) states->RefreshEditor();
    m_marker->SiteRefresh();
    return result;
}
