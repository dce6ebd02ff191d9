// Grid edits of a table, part three: sizes. The selected rows or columns
// take a height or width, are distributed evenly or grow by a step; the
// table's left and top edges move; a dragged border moves. A border segment
// that is only part of a grid line moves by giving the table a new grid line
// and re-spanning the cells beside it, so that the rest of the table keeps
// its lines. Sizes never go below the layout's minimums.
#pragma once

#include "shape/table/table.h"

#include <cstdint>

namespace Qel::Shape::Table {

// Every column (row) of the target range, widened to whole merged cells,
// takes the width (height), raised to its minimum.
void SetColumnWidths(Table& table, float width);
void SetRowHeights(Table& table, float height);
// The lines of the target range share their total size evenly (each at
// least its minimum; a row at least the height its text needs).
void DistributeLines(Table& table, bool rows);
// With a valid selection: every selected line grows by the distance, or,
// with keepSize, the border after the last selected line moves by it and the
// next line takes up the difference (nothing at the table's last line).
void ResizeSelectedLines(Table& table, bool columns, float distance, bool keepSize);

// The table's leading edge moves by the distance: column 0 (row 0) changes
// size by as much as its minimum allows and the frame follows, so the far
// edge stays where it was.
void MoveTableLeftEdge(Table& table, float distance);
void MoveTableTopEdge(Table& table, float distance);

// Moves the border after the column (below the row) at the segment holding
// the row (column) by the distance; nothing when the border there runs
// through a merged cell. The tolerance snaps the border onto a grid line.
void MoveColumnBorder(uint32_t column, Table& table, uint32_t row, float distance, float tolerance);
void MoveRowBorder(uint32_t row, Table& table, uint32_t column, float distance, float tolerance);
// Moves the segment of the border after the line over the positions first to
// last (negative distance: up or left).
void MoveBorderSegment(Table& table, uint32_t index, uint32_t first, uint32_t last, float distance,
                       float tolerance, bool rows);

} // namespace Qel::Shape::Table
