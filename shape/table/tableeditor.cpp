/*
 * Turns pointer and key input on one table into cell selection changes and tracker runs. HitTest
 * stores what lies under the pointer in m_hit; the cursor queries, the press and the release all
 * read that stored hit, so it has to be current before they are called. A press picks a tracker
 * from the hit, a move beyond the drag threshold runs and applies it, and a release or a finished
 * run resets hit, tracker and flags together.
 */
#include "shape/table/tableeditor.h"

#include "shape/editor/editorengine.h"
#include "shape/form/contents.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/surface.h"
#include "shape/table/tableengine.h"
#include "shape/table/tablelayout.h"

namespace Qel::Shape::Table {

namespace TableEditorLocal {

OptRectF Union(const OptRectF& a, const OptRectF& b)
{
    // Unite changes its first argument, so it works on a copy and the caller's rectangle stays as
    // it was.
    OptRectF out = a;
    OptRectF::Unite(out, b);
    return out;
}

} // namespace TableEditorLocal

TableActorPtr TableEditor::NewActor() const
{
    // The factory is asked anew on each call, so a replaced factory takes effect with the next
    // actor. The result can be null.
    return TableActorPtr(TableEngine::Instance()->GetActorFactory().CreateActor(nullptr));
}

void TableEditor::HitTest(PointF point)
{
    // The edges read next come from the layout, so it must be up to date or the hit would follow
    // old row and column positions.
    EnsureTableLaidOut(m_table);
    m_hit = TableHitTest(m_table, m_table.GetLayout().GetColumnEdges(), m_table.GetLayout().GetRowEdges(),
                         point, TableHitTolerance(m_site.GetZoom()), false);
}

int TableEditor::GetCursorIndex() const
{
    // Only a tracker other than cell selection or cell move brings its own cursor. With those two
    // the choice falls through to the stored hit.
    if (m_tracker && !dynamic_cast<CellSelectionTracker*>(m_tracker.get()) &&
        !dynamic_cast<CellMoveTracker*>(m_tracker.get()))
        return m_tracker->GetCursorIndex();
    switch (m_hit.kind) {
    case HitCellText:
        return kTableCursorText;
    case HitRowBorder:
    case HitTopEdge:
        return kTableCursorRowLine;
    case HitColumnBorder:
    case HitLeftEdge:
        return kTableCursorColumnLine;
    default:
        return kTableCursorCell;
    }
}

Memory::SharedCursor TableEditor::GetContentsCursor() const
{
    // The hit was stored earlier, so its row and column are checked against the table's present
    // size before the cell is looked up.
    if (m_hit.kind != HitCellText || m_hit.row >= m_table.GetRowCount() ||
        m_hit.column >= m_table.GetColumnCount())
        return Memory::SharedCursor();
    // The text of the cell that owns the merged area the position lies in.
    const CellArea area = m_table.GetCellSpan(m_hit.row, m_hit.column);
    const auto cell = m_table.GetCell(area.firstRow, area.firstColumn);
    Memory::SharePtr<Contents> contents;
    if (cell.Get()) cell->GetContents(contents);
    const auto& manager = EditorEngine::Instance()->GetContentsCursorManager();
    return contents.Get() && manager.Get() ? manager->GetCursor(contents.Get()) : Memory::SharedCursor();
}

Memory::SharedCursor TableEditor::GetCursor() const
{
    if (m_tracker && !dynamic_cast<CellSelectionTracker*>(m_tracker.get()) &&
        !dynamic_cast<CellMoveTracker*>(m_tracker.get()))
        return m_tracker->GetCursor();
    if (m_hit.kind == HitCellText)
        if (Memory::SharedCursor contents = GetContentsCursor(); !contents.IsEmpty()) return contents;
    return TableEngine::Instance()->GetCursor(GetCursorIndex());
}

void TableEditor::ResetHitState()
{
    m_hit = TableHit{};
    m_tracker.reset();
    m_tracking = false;
    m_dragged = false;
}

void TableEditor::SelectByClick()
{
    // A copy, because the old bounds are still needed for repainting after the table has taken the
    // new selection.
    const CellSelection before = m_table.GetCellSelection();
    CellSelection after = before;
    // Without Shift the clicked cell becomes both ends of the selection. With Shift the anchor
    // stays: anchor (1,1) and a Shift-click on (3,2) select from (1,1) to (3,2).
    if (!m_site.IsKeyDown(VK_SHIFT)) {
        after.anchorRow = m_hit.row;
        after.anchorColumn = m_hit.column;
        after.valid = true;
    }
    after.currentRow = m_hit.row;
    after.currentColumn = m_hit.column;
    // Reached with Shift held but no valid selection to extend: the clicked cell then serves as
    // the anchor too.
    if (!after.valid) {
        after.anchorRow = m_hit.row;
        after.anchorColumn = m_hit.column;
        after.valid = true;
    }
    m_table.SetCellSelection(after);
    m_site.Invalidate(TableEditorLocal::Union(before.GetBounds(m_table), after.GetBounds(m_table)), 1);
}

bool TableEditor::OnLButtonDown(Render::Surface&, PointF point)
{
    // A press outside the table's frame is not the editor's.
    EnsureTableLaidOut(m_table);
    const OptRectF frame = GetWorldTransform(m_table).frame.Normalized();
    if (!frame.valid || point.x < frame.x || point.x > frame.x + frame.width || point.y < frame.y ||
        point.y > frame.y + frame.height)
        return false;
    const CellSelection& selection = m_table.GetCellSelection();
    const bool onCell = m_hit.kind == HitCell || m_hit.kind == HitCellText;
    // A press inside the selection starts a cell move and leaves the selection alone, since the
    // whole of it may be dragged. If no drag follows, OnLButtonUp reduces it to the clicked cell.
    if (onCell && selection.valid && selection.Covers(m_table, m_hit.row, m_hit.column)) {
        m_tracker = std::make_shared<CellMoveTracker>(point, m_table, m_site, NewActor());
        return true;
    }
    if (m_hit.kind == HitCell) SelectByClick();
    switch (m_hit.kind) {
    case HitCell:
    case HitCellText: {
        // Read again because SelectByClick may just have changed it. With Shift the tracker starts
        // from the kept anchor, otherwise both its ends are the hit cell.
        const CellSelection& now = m_table.GetCellSelection();
        const bool extend = m_site.IsKeyDown(VK_SHIFT) && now.valid;
        m_tracker = std::make_shared<CellSelectionTracker>(
            point, m_table, m_site, NewActor(), extend ? now.anchorRow : m_hit.row,
            extend ? now.anchorColumn : m_hit.column, m_hit.row, m_hit.column);
        break;
    }
    case HitRowBorder:
    case HitColumnBorder:
    case HitTopEdge:
    case HitLeftEdge: {
        // The two flags are independent: a left edge is both vertical and outer, a row border
        // neither.
        const bool vertical = m_hit.kind == HitColumnBorder || m_hit.kind == HitLeftEdge;
        const bool outer = m_hit.kind == HitTopEdge || m_hit.kind == HitLeftEdge;
        m_tracker = std::make_shared<BorderMoveTracker>(point, m_table, m_site, NewActor(), m_hit.row,
                                                        m_hit.column, vertical, outer);
        break;
    }
    default:
        m_tracker.reset();
        break;
    }
    return true;
}

OptRectF TableEditor::GetFeedbackRect()
{
    OptRectF bounds;
    m_table.GetDrawnBounds(bounds, nullptr, Qel::Type::Flag());
    float zoom = m_site.GetZoom();
    if (zoom == 0) zoom = 1;
    // Document units per screen pixel at 96 pixels to the inch. With 576 units per inch and zoom 2
    // this gives 3, so the margins below keep their size on screen at any zoom.
    const float px = ShapeEngine::Instance()->unitsPerInch / 96.0f / zoom;
    if (bounds.valid) {
        // Room for the selection knobs' pictures, centred on the edges; in a
        // frame also for the frame's handles and the rotation handle above.
        const EditorEngine* editor = EditorEngine::Instance();
        float grow = (editor ? float(editor->GetHandleImageWidth(0)) : 0.0f) / 2.0f;
        float above = 0.0f;
        if (m_table.GetOwner()) {
            grow += 8.0f;
            above = 23.0f;
        }
        // With an owner and a handle picture 8 pixels wide, grow is 12 and above is 23: the top
        // moves up 35 pixels and the height gains 47, which leaves 12 below the table.
        bounds.x -= grow * px;
        bounds.y -= (grow + above) * px;
        bounds.width += 2 * grow * px;
        bounds.height += (2 * grow + above) * px;
    }
    if (m_tracker) bounds = TableEditorLocal::Union(bounds, m_tracker->GetInvalidRect());
    return bounds;
}

bool TableEditor::OnMouseMove(Render::Surface& surface, PointF point, bool buttonDown)
{
    if (!m_tracker || !buttonDown) return false;
    // Set before the threshold test, so a small move with the button held already counts as
    // tracking for OnLButtonUp.
    m_tracking = true;
    float zoom = m_site.GetZoom();
    if (zoom == 0) zoom = 1;
    if (IsBeyondDragThreshold(m_tracker->GetStartPoint(), point, zoom)) {
        m_dragged = true;
        // The editor may be asked to reset while the loop runs: keep the tracker.
        const std::shared_ptr<TableTracker> tracker = m_tracker;
        const bool committed = tracker->Track(surface, point);
        OptRectF rect = tracker->GetInvalidRect();
        if (committed) {
            // The feedback area is taken both before and after Apply, because the change can move
            // or resize the table and the old place needs repainting as well.
            rect = TableEditorLocal::Union(rect, GetFeedbackRect());
            tracker->Apply();
            rect = TableEditorLocal::Union(rect, GetFeedbackRect());
        }
        ResetHitState();
        m_site.Invalidate(rect, 0);
    }
    return true;
}

bool TableEditor::OnLButtonUp()
{
    const bool onCell = m_hit.kind == HitCell || m_hit.kind == HitCellText;
    // Only a press without a tracked move counts as a click here. It narrows a selection that the
    // press kept for a possible move.
    if (onCell && !m_tracking && !m_dragged &&
        m_table.GetCellSelection().Covers(m_table, m_hit.row, m_hit.column))
        SelectByClick();
    ResetHitState();
    return true;
}

bool TableEditor::OnKeyDown(int key)
{
    if (key != VK_ESCAPE) return false;
    const CellSelection before = m_table.GetCellSelection();
    // With nothing selected Esc is reported as not handled, so the caller can use it for something
    // else.
    if (!(before != CellSelection{})) return false;
    CellSelection clear;
    clear.marker = true;
    // An application's factory may have no actor to give (no active
    // document): the selection then stays.
    const TableActorPtr actor = NewActor();
    if (!actor) return false;
    actor->SetCellSelection(m_table, clear);
    m_site.Invalidate(before.GetBounds(m_table), 1);
    return true;
}

bool TableEditor::DrawFeedback(Render::Surface& surface, uint32_t flags)
{
    // Bit 16 of the flags reports the feedback as drawn without drawing anything. Otherwise the
    // answer is the tracker's, or false without one.
    if ((flags >> 16) & 1u) return true;
    return m_tracker && m_tracker->DrawFeedback(surface);
}

void TableEditor::BeginTracking(std::shared_ptr<TableTracker> tracker)
{
    const CellSelection& selection = m_table.GetCellSelection();
    m_hit = TableHit{HitCellText, selection.anchorRow, selection.anchorColumn};
    m_tracker = std::move(tracker);
    // Marks the run as under way at once, so a release does not treat the made-up hit as a click.
    m_tracking = true;
}

std::unique_ptr<TableEditor> Table::CreateEditor(EditorViewSite& host)
{
    // The editor keeps references to the table and the host, so both must outlive it.
    return std::make_unique<TableEditor>(*this, host);
}

std::unique_ptr<StateEditor> Table::CreateGraphicEditor(EditorViewSite& host)
{
    return CreateEditor(host);
}

} // namespace Qel::Shape::Table
