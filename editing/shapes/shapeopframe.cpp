#include "editing/shapes/shapeopframe.h"

#include "document/baseslide.h"
#include "editing/marker.h"
#include "editing/markersite.h"
#include "editing/shapes/rangeoperations.h"
#include "editing/undo/formundoitem.h"
#include "shape/editor/editorselection.h"
#include "shape/form/forms.h"

namespace ZorShapeFrame {

int TakeSelection(IZorMarker* marker, Target& out)
{
    out = Target();
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    IZorShapeScan* scan = site ? site->GetSelection() : nullptr;
    if (!scan || scan->GetCount() <= 0) return 1;
    auto* own = dynamic_cast<CZorMarker*>(marker);
    CZorBaseSlide* page = own ? own->EditedPage() : nullptr;
    if (!page) return 10;
    out.marker = own;
    out.page = page;
    out.scan = scan;
    own->SelectionRange(*page, scan, out.range);
    return 0;
}

int CollectConnectors(const Target& target, Qel::Shape::FormHandles& out)
{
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

void Record(const Target& target, int kind, UINT description,
            const Qel::Memory::SharePtr<Qel::Shape::Api::ActionResult>& result,
            std::unique_ptr<PointEditRef> pointEdit)
{
    if (!target.marker || !result.Get()) return;
    target.marker->RecordShapeAction(kind, description, target.page, result,
                                     target.marker->SnapshotEditorSelection(), std::move(pointEdit));
}

void Record(const Target& target, int kind, UINT description,
            const Qel::Memory::SharePtr<Qel::Shape::Api::FormResult>& result)
{
    if (result.Get())
        Record(target, kind, description,
               Qel::Memory::SharePtr<Qel::Shape::Api::ActionResult>::FromBlock(result.GetBlock()));
}

void ReselectPointKnobs(IZorMarker* marker)
{
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    Qel::Shape::Editor::EditorSelection* selection = site ? site->GetEditorSelection() : nullptr;
    Qel::Shape::Editor::PointEditState* points = selection ? selection->GetPointEdit() : nullptr;
    if (points) points->Reselect(points->GetPathIndex(), points->GetPointIndex());
}

namespace {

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
