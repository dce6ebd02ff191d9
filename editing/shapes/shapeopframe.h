// What the shape handler's selection operations share: the selection as a
// range of the edited page's forms, the page's connectors that lead to it,
// the recording of one undo step and the refresh after an edit.
#pragma once

#include "foundation/memory/shareptr.h"
#include "platform/base/wintypes.h"
#include "shape/form/editresults.h"

#include <memory>

class CZorBaseSlide;
class IZorMarkerEdits;
class IZorMarker;
class IZorShapeScan;
struct PointEditRef;

namespace Qel::Shape {
class Theme;
}

namespace ZorShapeFrame {

struct Target
{
    IZorMarkerEdits* marker = nullptr;
    CZorBaseSlide* page = nullptr;
    IZorShapeScan* scan = nullptr;
    Qel::Shape::FormHandles range; // the selected forms in the page's order
};

// The page's connectors with an end on a form of the range (or inside one);
// 10 when the page is missing, else 0.
int CollectConnectors(const Target& target, Qel::Shape::FormHandles& out);
// The page's theme; null without one.
Qel::Shape::Theme* PageTheme(const Target& target);
// Records the result as one undo step with the selection as it is now.
void Record(const Target& target, int kind, UINT description,
            const Qel::Memory::SharePtr<Qel::Shape::Api::ActionResult>& result,
            std::unique_ptr<PointEditRef> pointEdit = nullptr);
// The same for a form result (an action result at the same address, so the
// step shares the handle's block).
void Record(const Target& target, int kind, UINT description,
            const Qel::Memory::SharePtr<Qel::Shape::Api::FormResult>& result);

// The idle countdown of the marker's autosave starts again: an edit
// command ran, whether it changed anything or not.
void RestartIdleAutoSave(IZorMarker* marker);
// The point being edited follows a changed outline.
void ReselectPointKnobs(IZorMarker* marker);
// The view hears that the selection's outline or frame changed.
void NotifyGeometryChanged(IZorMarker* marker);

// The active in-place text editor shows its shape's new format (with its text
// laid out again for the layout variant).
void RefreshActiveTextEditor(IZorMarker* marker);
void RefreshActiveTextEditorLayout(IZorMarker* marker);

} // namespace ZorShapeFrame
