/*
 * Turns the view's selection into a Target that an operation carries through its steps, and does
 * the work around a change. TakeSelection fills the Target, CollectConnectors looks for connectors
 * attached to its range, and Record hands the finished result to the marker's undo recorder. The
 * remaining helpers bring point knobs, site and text editor up to date afterwards, and quietly do
 * nothing when an object on the way to them is null.
 */
#include "editing/shapes/shapeopframe.h"

#include "document/pages/baseslide.h"
#include "editing/services/markeredits.h"
#include "editing/shapes/shapehandler.h"
#include "editing/undo/formundoitem.h"
#include "editing/undo/undorecorder.h"
#include "formats/marker/izorautosavemanager.h"
#include "formats/marker/markersite.h"
#include "shape/editor/editorselection.h"
#include "shape/editor/rangeoperations.h"
#include "shape/form/forms.h"

namespace ZorShapeFrame {

int CollectConnectors(const Target& target, Qel::Shape::FormHandles& out)
{
    // Cleared before the page check, so a caller that gets 10 holds an empty list, not handles
    // from an earlier call.
    out.clear();
    if (!target.page) return 10;
    const Qel::Shape::Forms& forms = target.page->GetContent().GetForms();
    const Qel::Shape::FormHandles pageForms(forms.begin(), forms.end());
    Qel::Shape::Api::CollectAttachedConnectors(out, pageForms, target.range);
    return 0;
}

Qel::Shape::Theme* PageTheme(const Target& target)
{
    return target.page ? target.page->GetTheme().Get() : nullptr;
}

// Both snapshots are taken during this call, so the selection must already be in the state the
// step should hold. A caller that needs the point state from before its edit has to pass pointEdit
// itself.
void Record(const Target& target, int kind, UINT description,
            const Qel::Memory::SharePtr<Qel::Shape::Api::ActionResult>& result,
            std::unique_ptr<PointEditRef> pointEdit)
{
    CZorUndoRecorder* recorder = target.marker ? target.marker->GetUndoRecorder() : nullptr;
    // A null marker also ends here, which is what lets the lines below use target.marker
    // unchecked.
    if (!recorder || !result.Get()) return;
    // A change made while points are edited takes the view back to them.
    if (!pointEdit) pointEdit = target.marker->SnapshotPointEdit();
    recorder->RecordShapeAction(kind, description, result, target.marker->SnapshotEditorSelection(), nullptr,
                                std::move(pointEdit), target.page);
}

void Record(const Target& target, int kind, UINT description,
            const Qel::Memory::SharePtr<Qel::Shape::Api::FormResult>& result)
{
    if (result.Get())
        Record(target, kind, description,
               Qel::Memory::SharePtr<Qel::Shape::Api::ActionResult>::FromBlock(result.GetBlock()));
}

void RestartIdleAutoSave(IZorMarker* marker)
{
    if (IZorAutoSaveManager* autosave = marker ? marker->GetAutoSaveManager() : nullptr)
        autosave->RestartIdleTimer();
}

void ReselectPointKnobs(IZorMarker* marker)
{
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    Qel::Shape::Editor::EditorSelection* selection = site ? site->GetEditorSelection() : nullptr;
    Qel::Shape::Editor::PointEditState* points = selection ? selection->GetPointEdit() : nullptr;
    // The same indices go back in, so an edit that renumbers points must update them before this
    // call.
    if (points) points->Reselect(points->GetPathIndex(), points->GetPointIndex());
}

void NotifyGeometryChanged(IZorMarker* marker)
{
    if (IZorMarkerSite* site = marker ? marker->GetSite() : nullptr) site->OnShapeGeometryChanged();
}

namespace {

// Null unless a text edit is running, so both refreshes below skip an idle controller.
IZorTextEditController* ShapeFrameEditing(IZorMarker* marker)
{
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    IZorTextEditController* controller = site ? site->GetTextEditController() : nullptr;
    return controller && controller->IsEditing() ? controller : nullptr;
}

} // namespace

void RefreshActiveTextEditor(IZorMarker* marker)
{
    if (IZorTextEditController* controller = ShapeFrameEditing(marker)) controller->Refresh(0);
}

void RefreshActiveTextEditorLayout(IZorMarker* marker)
{
    if (IZorTextEditController* controller = ShapeFrameEditing(marker)) controller->RefreshAll(1);
}

} // namespace ZorShapeFrame

int CZorShapeHandler::TakeSelection(ZorShapeFrame::Target& out)
{
    // Reset first: on 1 or 10 the caller sees null pointers and an empty range.
    out = ZorShapeFrame::Target();
    IZorShapeScan* scan = Selection();
    if (!scan || scan->GetCount() <= 0) return 1;
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    out.marker = m_marker;
    out.page = page;
    out.scan = scan;
    out.range = SelectionRange(*page);
    return 0;
}
