/*
 * Finds what part of a laid-out table lies under a point, using the column and row edges the
 * caller passes in. TableHitTest tries the table's left and top bands first, then scans the cells
 * row by row, testing for each its column border, its row border, its text and last the whole
 * cell; the first match wins. CellAtPoint has no bands and gives a cell for any point, even one
 * outside the table.
 */
#include "shape/table/tablehittest.h"

#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/table/tablelayout.h"

#include <algorithm>

namespace Qel::Shape::Table {

namespace TableHitLocal {

// Half-open on both axes, each pair of bounds taken in either order.
bool InZone(PointF p, float x0, float x1, float y0, float y1)
{
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    // The upper bound is left out, so a point on the line between two zones belongs to one of
    // them.
    return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
}

bool InRect(PointF p, const OptRectF& r)
{
    return r.valid && InZone(p, r.x, r.x + r.width, r.y, r.y + r.height);
}

} // namespace TableHitLocal

float TableHitTolerance(float zoom)
{
    if (zoom == 0) zoom = 1;
    // At 914400 units per inch this gives 95250 at zoom 1 and 47625 at zoom 2, so the band keeps
    // its width on screen.
    return ShapeEngine::Instance()->unitsPerInch * 10.0f / 96.0f / zoom;
}

OptRectF CellTextRect(const std::array<float, 4>& margins, const OptRectF& cell)
{
    OptRectF out = cell;
    out.x += margins[0];
    out.y += margins[1];
    out.width -= margins[0] + margins[2];
    out.height -= margins[1] + margins[3];
    return out;
}

TableHit CellAtPoint(const Table& table, const std::vector<float>& rowEdges, PointF point,
                     const std::vector<float>& columnEdges)
{
    TableHit hit;
    hit.kind = HitCell;
    const bool rtl = table.GetStyleSettings().GetFlag(kOptionRtl);
    uint32_t row = 0;
    // The last edge is never compared, which clamps the row: with edges 100 and 200, y = 100 gives
    // row 1 and so does y = 900.
    while (row + 1 < rowEdges.size() && !(rowEdges[row] > point.y))
        ++row;
    uint32_t column = 0;
    while (column + 1 < columnEdges.size() &&
           !(rtl ? columnEdges[column] < point.x : columnEdges[column] > point.x))
        ++column;
    hit.row = row;
    hit.column = column;
    return hit;
}

TableHit TableHitTest(Table& table, const std::vector<float>& columnEdges, const std::vector<float>& rowEdges,
                      PointF p, float tol, bool skipText)
{
    using TableHitLocal::InRect;
    using TableHitLocal::InZone;
    const uint32_t rows = std::min<uint32_t>(table.GetRowCount(), uint32_t(rowEdges.size()));
    const uint32_t columns = std::min<uint32_t>(table.GetColumnCount(), uint32_t(columnEdges.size()));
    if (rows == 0 || columns == 0) return {};
    const bool rtl = table.GetStyleSettings().GetFlag(kOptionRtl);
    // Direction of reading: +1 left to right, -1 right to left.
    const float dir = rtl ? -1.0f : 1.0f;
    const float startX = TableStartX(table, rtl);
    const float endX = columnEdges[columns - 1];
    const float top = GetWorldTransform(table).frame.y;
    const float bottom = rowEdges[rows - 1];

    if (InZone(p, startX, startX + dir * tol, top, bottom)) return {HitLeftEdge, 0, 0};
    if (InZone(p, startX, endX, top, top + tol)) return {HitTopEdge, 0, 0};

    for (uint32_t r = 0; r < rows; ++r) {
        const float rowTop = r == 0 ? top : rowEdges[r - 1];
        const float rowBottom = rowEdges[r];
        for (uint32_t c = 0; c < columns; ++c) {
            const float colStart = c == 0 ? startX : columnEdges[c - 1];
            const float colEnd = columnEdges[c];
            // The boundary after the column, unless it runs through a merged cell.
            if (c + 1 == columns || !table.CellAt(r, c + 1).hMerge) {
                const bool last = c + 1 == columns;
                // With a tolerance of 10, an inner boundary at 100 takes 95 to 105 and a last one
                // 90 to 100. The half that reaches into the next column is found here because the
                // scan has not come to that cell yet.
                const float a = last ? colEnd - dir * tol : colEnd - dir * tol / 2;
                const float b = last ? colEnd : colEnd + dir * tol / 2;
                if (InZone(p, a, b, rowTop, rowBottom)) return {HitColumnBorder, r, c};
            }
            if (r + 1 == rows || !table.CellAt(r + 1, c).vMerge) {
                const bool last = r + 1 == rows;
                const float a = last ? rowBottom - tol : rowBottom - tol / 2;
                const float b = last ? rowBottom : rowBottom + tol / 2;
                if (InZone(p, colStart, colEnd, a, b)) return {HitRowBorder, r, c};
            }
            if (!skipText) {
                // A merged area is tested through its origin cell, which holds the text. Its
                // rectangle is normalized before the margins come off, since GetCellRect gives a
                // negative width in a right-to-left table.
                const CellArea area = table.GetCellSpan(r, c);
                const Cell& origin = table.CellAt(area.firstRow, area.firstColumn);
                if (origin.HasText() &&
                    InRect(p,
                           CellTextRect(
                               origin.margins,
                               table.GetLayout().GetCellRect(area.firstRow, area.firstColumn).Normalized())))
                    return {HitCellText, r, c};
            }
            if (InZone(p, colStart, colEnd, rowTop, rowBottom)) return {HitCell, r, c};
        }
    }
    return {};
}

} // namespace Qel::Shape::Table
