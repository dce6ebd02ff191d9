// Grid edits of a table, part two: merging the selected cells into one,
// splitting cells into rows and columns, and the lines of the pen and eraser
// tools. A line drawn through the middle of cells adds a grid line there (the
// cells it does not cross grow over it); a line drawn along a boundary cuts
// the merged cells that run across it; erasing a segment merges the cells on
// both sides when they line up and hides the border otherwise.
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "shape/table/table.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Qel::Shape {
class Pen;
}

namespace Qel::Shape::Table {

// Merges the cells of the valid selection when its outline (following merged
// cells) is a rectangle: one cell holding the texts of all in reading order;
// grid lines no cell starts on any more are removed.
void MergeCells(Table& table);

// The split command: every cell of the selection (the whole table without
// one) divided into rows x columns parts; the selection grows over the lines
// added. The tolerance is the distance within which a dividing line reuses an
// existing grid line.
void SplitTableCells(Table& table, uint32_t rows, uint32_t columns, float tolerance);
// Splits every distinct cell of the range; the range grows over the lines
// added.
void SplitCells(Table& table, CellSelection& range, uint32_t rows, uint32_t columns, float tolerance);
// Splits one cell with working copies of the column widths and row heights;
// returns the cell's grown area.
CellArea SplitCell(CellSelection& range, Table& table, const Cell& cell, uint32_t rows, uint32_t columns,
                   std::vector<float>& widths, std::vector<float>& heights, float tolerance);

// The first index from the given one on whose edge lies within the tolerance
// of the coordinate (found); the search stops, not found, at the first edge
// beyond the coordinate (below it with reverse, for right-to-left columns),
// which is then the index of the line holding the coordinate.
std::pair<uint32_t, bool> FindGridLineNear(uint32_t first, const std::vector<float>& edges, uint32_t count,
                                           float coordinate, float tolerance, bool reverse);

// Draws a line through line index across the positions first to last. Off a
// boundary a new grid line is inserted after line index, which keeps one
// part of its size (the offset from its leading edge, or the rest when the
// offset counts from its trailing edge) while the new line takes the other;
// on a boundary the line runs between line index and the next. The sizes list
// (laid-out row heights or column widths) is kept up to date. With applyPen
// the pen goes on both sides of the drawn line.
void DrawLine(bool rowLine, Table& table, uint32_t index, uint32_t first, uint32_t last, bool onBoundary,
              float offset, std::vector<float>& sizes, bool offsetFromLeadingEdge, bool applyPen,
              const Memory::UniquePtr<Pen>& pen);

// The pen tool: the positions come in either order and widen to whole merged
// cells; a leading edge (the table's top or left edge) only takes the pen.
// The position given first becomes the selection.
void DrawTableLine(Table& table, uint32_t index, uint32_t firstPosition, uint32_t secondPosition,
                   bool onBoundary, float offset, bool rowLine, bool leadingEdge,
                   const Memory::UniquePtr<Pen>& pen);

// Kinds of the eraser.
enum EraseLineKind : int
{
    kEraseBelowRow = 1,
    kEraseRightOfColumn = 2,
    kEraseDiagonalDown = 3,
    kEraseDiagonalUp = 4,
};
// The eraser: kinds 1 and 2 remove the segment after line index over the
// positions (either order), kinds 3 and 4 hide a diagonal of the merged cell
// at (line index, first position). With leadingEdge the table's top (left)
// edge is hidden.
void EraseTableLine(int kind, uint32_t firstPosition, Table& table, uint32_t index, uint32_t lastPosition,
                    bool leadingEdge);

} // namespace Qel::Shape::Table
