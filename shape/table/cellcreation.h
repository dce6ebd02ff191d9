// How cells come into being: a fresh cell, a whole copy, a copy of the
// formatting only, the cell of an inserted row or column, the cell beyond a
// line drawn through a cell, the empty continuation cell where a new line
// runs through a merged cell; and a new table shape for the shape handler.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/table/table.h"

#include <memory>

namespace Qel::Shape::Table {

// The orientation of a grid line: a row line (a new or split row) or a
// column line.
enum class LineOrientation
{
    Row,
    Column,
};

// With formattingOnly clear a whole copy (text cloned, content size kept);
// with it set a new cell with the source's spans, merge flags, margins, text
// settings, six pens and fill, and an empty default text.
[[nodiscard]] std::unique_ptr<Cell> CloneCell(const Cell& cell, bool formattingOnly);

// The cell an inserted row or column gets from its template: the formatting,
// a span of 1 and no merge flag across the line, and the template's trailing
// pen on both sides across the line.
[[nodiscard]] CellPtr MakeCellForInsertedLine(LineOrientation orientation, const Cell& templateCell);

// The cell beyond a line drawn through a cell: its formatting, and the
// crossed cell's trailing pen as its leading pen. The caller sets the spans.
[[nodiscard]] CellPtr MakeCellAfterDrawnLine(LineOrientation orientation, const Cell& crossed);

// The empty cell a new row or column gets where it runs through a merged
// cell: a continuation across the line, the neighbour's span and flag along
// it; no fill, no pens, an empty default text.
[[nodiscard]] CellPtr MakeContinuationCell(LineOrientation orientation, const Cell& neighbour);

// The component-wise sum.
SizeF AddPoints(const SizeF& a, const SizeF& b);

// A new table of rows x columns cells in the frame (laid out at once), in a
// graphic frame wrapped by the editor engine's form factory; empty when no
// form results.
[[nodiscard]] Memory::SharePtr<Form> CreateTableShape(uint32_t rows, uint32_t columns,
                                                      const Transformation& frame, bool noText);

} // namespace Qel::Shape::Table
