// The graphic editor of one selected table: it tells what part of the table
// lies under the pointer, picks the cursor, starts a drag on a press (cell
// selection, cell move, grid-line move), runs it once the pointer has moved
// beyond the drag threshold, keeps the cell selection in step with clicks
// and clears it on Esc. Every change goes through a table actor.
#pragma once

#include "foundation/memory/sharedcursor.h"
#include "shape/editor/editorviewsite.h"
#include "shape/editor/stateeditor.h"
#include "shape/table/tablehittest.h"
#include "shape/table/tabletrackers.h"

#include <memory>

namespace Qel::Shape::Table {

class TableEditor final : public StateEditor
{
public:
    TableEditor(Table& table, EditorViewSite& site) : m_table(table), m_site(site) {}
    TableEditor(const TableEditor&) = delete;
    TableEditor& operator=(const TableEditor&) = delete;

    // Remembers what lies under the point.
    void HitTest(PointF point);
    // The table cursor index for the current tracker or the last hit.
    int GetCursorIndex() const;
    // Over a cell's text, the cursor the application shows over the cell's
    // contents; empty elsewhere (the index above applies).
    Memory::SharedCursor GetContentsCursor() const;
    // The cursor to show: a running grid-line move's, else the table
    // engine's cursor of the last hit; over a cell's text the contents
    // cursor when the application gives one, else the I-beam.
    Memory::SharedCursor GetCursor() const;
    // Runs the tracker once dragged beyond the threshold; not handled without
    // a tracker or a button held.
    bool OnMouseMove(Render::Surface& surface, PointF point, bool buttonDown);
    bool OnLButtonDown(Render::Surface& surface, PointF point);
    bool OnLButtonUp();
    bool OnLButtonDblClk() { return false; }
    bool OnRButtonDblClk() { return OnLButtonDblClk(); }
    bool OnRButtonDown(Render::Surface& surface, PointF point) { return OnLButtonDown(surface, point); }
    bool OnRButtonUp()
    {
        ResetHitState();
        return true;
    }
    bool OnKeyDown(int key);
    bool OnKeyUp() { return false; }
    bool DrawFeedback(Render::Surface& surface, uint32_t flags);

    Table& GetGraphic() const { return m_table; }
    bool IsTracking() const { return m_tracking; }
    bool IsTextHit() const { return m_hit.kind == HitCellText; }
    // Acts as if the text of the selection's anchor cell had been pressed.
    void BeginTracking(std::shared_ptr<TableTracker> tracker);

    const TableHit& GetHit() const { return m_hit; }
    TableTracker* GetTracker() const { return m_tracker.get(); }
    // The area the editor's feedback covers, in document units.
    OptRectF GetFeedbackRect();

private:
    [[nodiscard]] TableActorPtr NewActor() const;
    void SelectByClick();
    void ResetHitState();

    Table& m_table;
    EditorViewSite& m_site;
    std::shared_ptr<TableTracker> m_tracker;
    TableHit m_hit;
    bool m_tracking = false;
    bool m_dragged = false;
};

} // namespace Qel::Shape::Table
