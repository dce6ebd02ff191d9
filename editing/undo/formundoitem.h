// CZorFormUndoItem: one shape edit as an undo step. It keeps the edit's
// result (which takes the edit back and makes it again), the page the edit
// was made on with its view mode, and the editor selection before and after
// the edit, which undo and redo restore. ShapeEditForms is such a selection
// snapshot; PointEditRef names the point being edited.
#pragma once

#include "editing/undo/undoitem.h"
#include "foundation/memory/shareptr.h"
#include "shape/core/optrect.h"
#include "shape/form/editresults.h"

#include <memory>
#include <vector>

class CZorBaseSlide;

namespace Qel::Shape {
struct KnobViewContext;
namespace Editor {
class EditorSelection;
class PointEditState;
} // namespace Editor
} // namespace Qel::Shape

// The forms an editor selection held: the entered group (when its form is
// set) and the selected forms with their order keys.
struct ShapeEditForms
{
    Qel::Shape::Editor::EditorSelection* selection = nullptr; // not owned
    Qel::Shape::FormWithStatus container;
    std::vector<Qel::Shape::FormWithStatus> forms;

    // The forms the editor selection holds now; null without a selection.
    [[nodiscard]] static std::unique_ptr<ShapeEditForms> Of(Qel::Shape::Editor::EditorSelection* selection);
    // Selects the snapshot's forms again (entering the group first); the
    // selection is not cleared here.
    void Restore() const;
    // The screen area of the selection the snapshot restores into.
    Qel::Shape::OptRectF GetBounds(const Qel::Shape::KnobViewContext& context) const;
};

// The point being edited when an edit was recorded.
struct PointEditRef
{
    Qel::Shape::Editor::PointEditState* state = nullptr; // not owned

    // The state takes its current pair again (dropped when gone).
    void Restore() const;
};

class CZorFormUndoItem final : public CZorUndoItem
{
public:
    // A new item with one reference.
    [[nodiscard]] static QelRefHolder<CZorFormUndoItem> Create();

    // Fills the item: the page and its index in the current collection, the
    // view mode, the kind, the description, the result and the selection
    // snapshots (taken over).
    void Init(int pageIndex, int viewMode, CZorBaseSlide* page, int kind, const CQelStringW& description,
              const Qel::Memory::SharePtr<Qel::Shape::Api::ActionResult>& result,
              std::unique_ptr<ShapeEditForms> before, std::unique_ptr<ShapeEditForms> after,
              std::unique_ptr<PointEditRef> pointEdit);

    int GetCode() override { return m_kind; }
    int GetDescription(WCHAR* buffer, int capacity) override;
    void OnRecorded(IZorMarker* marker) override;
    // Undo (1) or redo (0) of the result, with the page shown again and the
    // selection restored; 0 only when it could not run (no marker or page).
    int Apply(IZorMarker* marker, int undo) override;

    // What takes the view back into point editing before an undo step
    // restores the point being edited: the marker's shape state editor,
    // which registers it (0 when the view entered point editing). Without
    // one the point is restored where the selection allows it.
    using EditPointsEntry = int (*)(IZorMarker* marker);
    static void SetEditPointsEntry(EditPointsEntry entry);

    CZorBaseSlide* GetPage() const { return m_page; }
    int GetPageIndex() const { return m_pageIndex; }
    int GetViewMode() const { return m_viewMode; }

private:
    CZorFormUndoItem() = default;
    ~CZorFormUndoItem() override;

    CZorBaseSlide* m_page = nullptr;
    int m_pageIndex = -1;
    int m_viewMode = 0;
    int m_kind = 0;
    CQelStringW m_description;
    Qel::Memory::SharePtr<Qel::Shape::Api::ActionResult> m_result;
    std::unique_ptr<ShapeEditForms> m_before;
    std::unique_ptr<ShapeEditForms> m_after;
    std::unique_ptr<PointEditRef> m_pointEdit;
};
