// What part of a table lies under a point: a cell's text area, a cell, a row
// or column boundary segment, or the table's left or top edge. The table
// editor chooses its cursor and its drag from it, and the cell selection
// drag follows the pointer with it.
#pragma once

#include "shape/core/optrect.h"
#include "shape/core/points.h"
#include "shape/table/table.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Qel::Shape::Table {

enum TableHitKind : int
{
    HitNone = 0,
    HitCellText = 1,
    HitCell = 2,
    HitRowBorder = 3,
    HitColumnBorder = 4,
    HitLeftEdge = 5,
    HitTopEdge = 6,
};

struct TableHit
{
    int kind = HitNone;
    uint32_t row = 0;
    uint32_t column = 0;

    bool operator==(const TableHit& o) const { return kind == o.kind && row == o.row && column == o.column; }
};

// The column edges are the laid-out right edges of the columns (their left
// edges in a right-to-left table), the row edges the bottom edges of the rows,
// in document units. Boundary bands are the tolerance wide, centred on inner
// lines and inside the table at its outer edges. With skipText no text area
// is reported.
TableHit TableHitTest(Table& table, const std::vector<float>& columnEdges, const std::vector<float>& rowEdges,
                      PointF point, float tolerance, bool skipText);

// The row and column whose cell holds the point, each clamped to the last.
TableHit CellAtPoint(const Table& table, const std::vector<float>& rowEdges, PointF point,
                     const std::vector<float>& columnEdges);

// The rectangle less the left, top, right and bottom margins.
OptRectF CellTextRect(const std::array<float, 4>& margins, const OptRectF& cell);

// The hit tolerance: 10 pixels at 96 dpi at the zoom, in document units (a
// zoom of 0 counts as 1).
float TableHitTolerance(float zoom);

} // namespace Qel::Shape::Table
