/*
 * Turns pointer and key messages of a table drag into a new cell selection, a drop of the selected
 * cells, or a moved grid line. TableTracker::Track runs the loop between the site's two modal
 * calls and hands back its result. The selection drag writes to the table as it goes, so its Apply
 * is empty; the other two keep a drop position or a feedback line up to date and change tables in
 * Apply. Edge positions are copied at construction, so the layout must be done first, and the drag
 * is measured against the edges as they were then.
 */
#include "shape/table/tabletrackers.h"

#include "shape/core/units.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/renderbrush.h"
#include "shape/render/rendercolor.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"
#include "shape/table/cellrange.h"
#include "shape/table/tableengine.h"
#include "shape/table/tablelayout.h"

#include <algorithm>
#include <cmath>

namespace Qel::Shape::Table {

namespace TableTrackersLocal {

OptRectF Union(const OptRectF& a, const OptRectF& b)
{
    OptRectF out = a;
    OptRectF::Unite(out, b);
    return out;
}

// A scale of 0 counts as 1; DrawFeedback multiplies the pen width by this value, and 0 would leave
// a line of no width.
float SurfaceZoom(Render::Surface& surface)
{
    const float zoom = surface.GetScale().width;
    return zoom == 0 ? 1.0f : zoom;
}

bool IsRtlTable(const Table& table)
{
    return table.GetStyleSettings().GetFlag(kOptionRtl);
}

} // namespace TableTrackersLocal

Memory::SharedCursor TableTracker::GetCursor()
{
    return TableEngine::Instance()->GetCursor(GetCursorIndex());
}

bool TableTracker::Track(Render::Surface& surface, PointF)
{
    m_site.BeginModalTracking();
    const bool committed = TrackingLoop(*this, surface);
    m_site.EndModalTracking();
    return committed;
}

// ---------------------------------------------------------------------------

CellSelectionTracker::CellSelectionTracker(PointF press, Table& table, EditorViewSite& site,
                                           TableActorPtr actor, uint32_t anchorRow, uint32_t anchorColumn,
                                           uint32_t currentRow, uint32_t currentColumn)
    : TableTracker(press, table, site), m_actor(std::move(actor))
{
    EnsureTableLaidOut(table);
    m_columnEdges = table.GetLayout().GetColumnEdges();
    m_rowEdges = table.GetLayout().GetRowEdges();
    CellSelection selection = CellSelection::Between(anchorRow, anchorColumn, currentRow, currentColumn);
    // Between is given only the two corners, so the marker of the selection being replaced is
    // carried over by hand.
    selection.marker = table.GetCellSelection().marker;
    table.SetCellSelection(selection);
}

OptRectF CellSelectionTracker::GetInvalidRect()
{
    return m_table.GetCellSelection().GetBounds(m_table);
}

bool CellSelectionTracker::OnMouseMove(Render::Surface& surface, PointF point)
{
    m_current = point;
    if (!m_actor) return false;
    const TableHit hit = TableHitTest(m_table, m_columnEdges, m_rowEdges, point,
                                      TableHitTolerance(TableTrackersLocal::SurfaceZoom(surface)), true);
    // Border hits count as hits on their cell, so the selection keeps following the pointer while
    // it crosses a grid line.
    if (hit.kind != HitCell && hit.kind != HitRowBorder && hit.kind != HitColumnBorder) return false;
    const CellSelection before = m_table.GetCellSelection();
    // Moves within the current corner's cell end here, without a call to the actor or a repaint.
    if (before.valid && hit.row == before.currentRow && hit.column == before.currentColumn) return false;
    CellSelection after = before;
    after.currentRow = hit.row;
    after.currentColumn = hit.column;
    // With no valid selection to extend, the cell that was hit becomes both corners, which selects
    // that one cell.
    if (!after.valid) {
        after.anchorRow = hit.row;
        after.anchorColumn = hit.column;
        after.valid = true;
    }
    // Taken before the change: the repaint must also cover cells that drop out of the selection
    // when it shrinks.
    const OptRectF old = before.GetBounds(m_table);
    m_actor->SetCellSelection(m_table, after);
    m_site.Invalidate(TableTrackersLocal::Union(old, m_table.GetCellSelection().GetBounds(m_table)), 1);
    return false;
}

// ---------------------------------------------------------------------------

int CellMoveTracker::GetCursorIndex()
{
    if (m_dropPos && m_dropPos->HasTarget())
        return m_site.IsKeyDown(VK_CONTROL) ? kTableCursorDropCopy : kTableCursorDropMove;
    return kTableCursorNoDrop;
}

OptRectF CellMoveTracker::GetInvalidRect()
{
    return m_table.GetCellSelection().GetBounds(m_table);
}

void CellMoveTracker::FindDropTarget(PointF point)
{
    m_current = point;
    const POINT screen = m_site.ToScreen(point);
    // Only drop sites registered by this program's own views are asked.
    m_dropSite = FindDropSite(screen);
    if (m_dropSite) {
        std::unique_ptr<DropPos> position = m_dropSite->GetDropPos(screen);
        // Only a CellDropPos is kept. If the cast fails, m_dropPos becomes null and the local
        // pointer deletes the position; if it succeeds, release() must follow, or both pointers
        // would delete the same object.
        m_dropPos.reset(dynamic_cast<CellDropPos*>(position.get()));
        if (m_dropPos) position.release();
    } else {
        m_dropPos.reset();
    }
}

bool CellMoveTracker::OnMouseMove(Render::Surface&, PointF point)
{
    // Must come before the cursor is set, because GetCursorIndex reads the m_dropPos found here.
    FindDropTarget(point);
    // Away from every drop site the pointer says that nothing would be
    // dropped, rather than keep the move or copy pointer of the last site.
    m_site.SetCursor(GetCursor().Get());
    return false;
}

void CellMoveTracker::Apply()
{
    if (!m_actor || !m_dropSite || !m_dropPos || !m_dropPos->HasTarget()) return;
    Table* destination = TableFromForm(m_dropPos->form);
    if (!destination) return;
    void* context = m_site.GetDropContext();
    if (!context) return;
    // The drop may change the selection, so the old bounds are saved first for the repaint below.
    const OptRectF before = m_table.GetCellSelection().GetBounds(m_table);
    const CellDragPos drag(context, &m_table);
    // The last argument is true for a move. Ctrl is read at the moment of the drop, not at the
    // press.
    m_dropSite->Drop(drag, *m_dropPos, !m_site.IsKeyDown(VK_CONTROL));
    // The data are compared, not the Table objects, so two objects over the same data count as one
    // table. The source selection is cleared only when the cells went to another table.
    if (&destination->GetData() != &m_table.GetData()) {
        CellSelection clear;
        clear.marker = true;
        m_table.SetCellSelection(clear);
    }
    m_site.Invalidate(TableTrackersLocal::Union(before, m_table.GetCellSelection().GetBounds(m_table)), 0);
}

// ---------------------------------------------------------------------------

BorderMoveTracker::BorderMoveTracker(PointF press, Table& table, EditorViewSite& site, TableActorPtr actor,
                                     uint32_t row, uint32_t column, bool vertical, bool outer)
    : TableTracker(press, table, site), m_actor(std::move(actor)), m_row(row), m_column(column),
      m_vertical(vertical), m_outer(outer), m_lineStart(press), m_lineEnd(press)
{
    EnsureTableLaidOut(table);
    m_edges = vertical ? table.GetLayout().GetColumnEdges() : table.GetLayout().GetRowEdges();
    float zoom = site.GetZoom();
    if (zoom == 0) zoom = 1;
    // Two pixels at 96 to the inch, in table units: 2/96 is 1/48 inch, divided by the zoom. At
    // zoom 2 this is 1/96 inch, which DrawFeedback turns back into 1/96 * 2 * 96 = 2 pixels.
    m_feedbackWidth = ShapeEngine::Instance()->unitsPerInch / 48.0f / zoom;
}

bool BorderMoveTracker::Track(Render::Surface& surface, PointF point)
{
    // Places the line and makes it visible before the loop starts; until then DrawFeedback draws
    // nothing and Apply returns at once.
    OnMouseMove(surface, point);
    return TableTracker::Track(surface, point);
}

bool BorderMoveTracker::DrawFeedback(Render::Surface& surface)
{
    if (!m_visible || !surface.GetImpl()) return false;
    const float zoom = TableTrackersLocal::SurfaceZoom(surface);
    const Point a = UnitsToDevicePoint(m_lineStart, surface.GetOffset(), zoom);
    const Point b = UnitsToDevicePoint(m_lineEnd, surface.GetOffset(), zoom);
    Render::LineParameters line(m_feedbackWidth * zoom * 96.0f / ShapeEngine::Instance()->unitsPerInch);
    line.dashStyle = 5;
    line.miterLimit = 10;
    const std::unique_ptr<Render::PenImplBase> pen =
        Render::CreateSolidPen(Render::ResolvedColor::FromRgb(89, 134, 207, 200), line);
    if (!pen) return false;
    const Render::Path path(
        std::vector<PointF>{PointF{float(a.x), float(a.y)}, PointF{float(b.x), float(b.y)}});
    if (!path.GetImpl()) return false;
    surface.GetImpl()->DrawPath(path.GetImpl(), pen.get());
    return true;
}

float BorderMoveTracker::Snap(float coordinate) const
{
    const Render::SnapContext* context = m_site.GetSnapContext();
    if (!context || m_site.IsKeyDown(VK_MENU)) return coordinate;
    // Snapping works on a whole point, so the pointer supplies the other coordinate; only the one
    // across the line is returned.
    PointF point = m_vertical ? PointF{coordinate, m_current.y} : PointF{m_current.x, coordinate};
    Render::SnapResult result;
    Render::SnapPoint(0, *context, result, point, TableHitTolerance(m_site.GetZoom()));
    return m_vertical ? point.x : point.y;
}

OptRectF BorderMoveTracker::GetInvalidRect()
{
    if (!m_visible) return OptRectF{};
    const float x0 = std::min(m_lineStart.x, m_lineEnd.x), x1 = std::max(m_lineStart.x, m_lineEnd.x);
    const float y0 = std::min(m_lineStart.y, m_lineEnd.y), y1 = std::max(m_lineStart.y, m_lineEnd.y);
    const float w = m_feedbackWidth;
    // A straight line has no extent across its direction, so the box is widened by w on all sides.
    // A vertical line at x = 100 with w = 2 gives a box from 98 to 102.
    return OptRectF{1, x0 - w, y0 - w, x1 - x0 + 2 * w, y1 - y0 + 2 * w};
}

void BorderMoveTracker::Recompute()
{
    // Must be read before m_visible and the line change, so that the place the line leaves is
    // repainted too. On the first call it is empty.
    const OptRectF old = GetInvalidRect();
    m_visible = true;
    if (MoveLine()) m_site.Invalidate(TableTrackersLocal::Union(old, GetInvalidRect()), 2);
}

bool BorderMoveTracker::OnMouseMove(Render::Surface&, PointF point)
{
    m_current = point;
    Recompute();
    return false;
}

bool BorderMoveTracker::OnKeyDown()
{
    // Alt switches snapping off, so a key press or release can move the line while the pointer
    // stands still.
    Recompute();
    return false;
}

bool BorderMoveTracker::OnKeyUp()
{
    Recompute();
    return false;
}

bool BorderMoveTracker::MoveLine()
{
    const bool rtl = TableTrackersLocal::IsRtlTable(m_table);
    // d is the distance in reading direction, and dir turns it back into a coordinate. In a
    // right-to-left table a pointer going from 100 to 80 gives d = 20, and a column edge at 300
    // moves to 300 - 20 = 280.
    const float dir = m_vertical && rtl ? -1.0f : 1.0f;
    const float d = m_vertical ? dir * (m_current.x - m_start.x) : m_current.y - m_start.y;
    const OptRectF frame = GetWorldTransform(m_table).frame;
    const float left = frame.x, right = frame.x + frame.width, top = frame.y, bottom = frame.y + frame.height;
    const float start = m_vertical ? TableStartX(m_table, rtl) : top;

    float x = 0;
    if (m_outer) {
        x = Snap(start + dir * d);
    } else {
        const uint32_t b = m_vertical ? m_column : m_row;
        const uint32_t lines = m_vertical ? m_table.GetColumnCount() : m_table.GetRowCount();
        const uint32_t positions = m_vertical ? m_table.GetRowCount() : m_table.GetColumnCount();
        // m_edges[i] is the far side of row or column i, so line b lies just after b. An index out
        // of range leaves the line where it was.
        if (b >= m_edges.size() || b >= lines) return false;
        x = Snap(m_edges[b] + dir * d);
        // The segment through the position, and the lines bounding it.
        const auto [first, last] =
            GetLineSegmentExtent(TableLine{&m_table, b, m_vertical ? m_row : m_column, !m_vertical});
        const uint32_t next = std::min(b + 1, lines - 1);
        const uint32_t t =
            m_vertical ? MaxFirstColumn(m_table, first, last, b) : MaxFirstRow(m_table, first, last, b);
        const uint32_t n =
            m_vertical ? MinLastColumn(m_table, first, last, next) : MinLastRow(m_table, first, last, next);
        const float m = std::max(0.0f, ShapeEngine::Instance()->unitsPerInch *
                                           (m_vertical ? 41.0f / 180.0f : 23.0f / 180.0f));
        // Keeps the line at least m beyond the near side of t; t = 0 has no edge before it, so the
        // table's start serves. With 180 units to the inch, m is 41 for columns: if m_edges[t - 1]
        // is 100, left to right, an x of 120 becomes 141. Right to left, both the sign and the
        // comparison flip.
        const float lower = (t == 0 ? start : m_edges[t - 1]) + dir * m;
        x = dir > 0 ? std::max(x, lower) : std::min(x, lower);
        const bool wholeLine = first == 0 && last + 1 >= positions;
        // The far limit applies only to a segment that covers part of the line. A line moved over
        // its whole length, or the last one, is held by the lower limit alone.
        if (b + 1 < lines && !wholeLine && n < m_edges.size()) {
            const float upper = m_edges[n] - dir * m;
            x = dir > 0 ? std::min(x, upper) : std::max(x, upper);
            const float snap = TableEngine::Instance()->GetMinimumExtent();
            // Takes the first existing edge within the minimum extent, not the nearest, and copies
            // its exact value so that the segment lines up with it.
            for (uint32_t i = t == 0 ? 0 : t - 1; i <= n && i < m_edges.size(); ++i)
                if (std::fabs(m_edges[i] - x) <= snap) {
                    x = m_edges[i];
                    break;
                }
        }
    }
    if (m_vertical) {
        // The feedback spans the whole table frame, even when only a segment of the line is being
        // moved.
        m_lineStart = PointF{x, top};
        m_lineEnd = PointF{x, bottom};
    } else {
        m_lineStart = PointF{left, x};
        m_lineEnd = PointF{right, x};
    }
    return true;
}

void BorderMoveTracker::Apply()
{
    if (!m_visible || !m_actor) return;
    const bool rtl = TableTrackersLocal::IsRtlTable(m_table);
    const float dir = m_vertical && rtl ? -1.0f : 1.0f;
    const float e = GetLinePosition();
    const float k = TableEngine::Instance()->GetMinimumExtent();
    if (m_outer) {
        // Outer edges are measured from the same start that MoveLine used, and no minimum extent
        // is passed.
        if (m_vertical)
            m_actor->MoveTableLeftEdge(m_table, dir * (e - TableStartX(m_table, rtl)));
        else
            m_actor->MoveTableTopEdge(m_table, e - GetWorldTransform(m_table).frame.y);
        return;
    }
    const uint32_t b = m_vertical ? m_column : m_row;
    if (b >= m_edges.size()) return;
    // The actor gets an offset from the edge's position at the start of the drag, positive in
    // reading direction. Right to left, an edge at 300 with the line at 280 gives -1 * (280 - 300)
    // = 20.
    if (m_vertical)
        m_actor->MoveColumnBorder(m_table, m_row, m_column, dir * (e - m_edges[b]), k);
    else
        m_actor->MoveRowBorder(m_table, m_row, m_column, e - m_edges[b], k);
}

} // namespace Qel::Shape::Table
