// Grid edits of a table, part one: inserting and deleting rows and columns
// with the merges kept consistent, the closing step every grid edit runs, and
// LineEdit, the working record that looks at the grid along one kind of line
// (rows or columns) so that the row and column forms of an edit share one
// walk. "Across" the line means the row span and vertical merge flag for rows,
// the column span and horizontal merge flag for columns.
//
// The grid edits record no undo step and report no error: the commands that
// call them record the undo step first, and an invalid request changes
// nothing.
#pragma once

#include "shape/table/cellcreation.h"
#include "shape/table/table.h"

#include <cstdint>
#include <vector>

namespace Qel::Shape::Table {

// Kinds of the insert command, in the table's own direction.
enum InsertLinesKind : int
{
    kInsertColumnsLeft = 0,
    kInsertRowsAbove = 1,
    kInsertColumnsRight = 2,
    kInsertRowsBelow = 3,
};

class LineEdit
{
public:
    // rows: the edited lines are rows (positions along them are columns).
    LineEdit(Table& table, uint32_t index, bool rows, bool after = false);

    uint32_t LineCount() const { return rows ? table.GetRowCount() : table.GetColumnCount(); }
    uint32_t PositionCount() const { return rows ? table.GetColumnCount() : table.GetRowCount(); }
    LineOrientation Orientation() const { return rows ? LineOrientation::Row : LineOrientation::Column; }

    // The cell at a line and a position along it.
    Cell& At(uint32_t line, uint32_t position) const;
    CellPtr ShareAt(uint32_t line, uint32_t position) const;
    // Puts a cell at the position (the one there is returned).
    CellPtr Put(uint32_t line, uint32_t position, const CellPtr& cell) const;
    // The merged area holding the position.
    CellArea Area(uint32_t line, uint32_t position) const;
    uint32_t FirstLine(const CellArea& area) const { return rows ? area.firstRow : area.firstColumn; }
    uint32_t LastLine(const CellArea& area) const { return rows ? area.lastRow : area.lastColumn; }
    uint32_t FirstPosition(const CellArea& area) const { return rows ? area.firstColumn : area.firstRow; }
    uint32_t LastPosition(const CellArea& area) const { return rows ? area.lastColumn : area.lastRow; }
    // The cell at the position in the first line of the area holding
    // (line, position): the one that carries the span across for it.
    Cell& FirstCellAt(uint32_t line, uint32_t position) const;

    uint32_t& SpanAcross(Cell& cell) const { return rows ? cell.rowSpan : cell.gridSpan; }
    bool& MergeAcross(Cell& cell) const { return rows ? cell.vMerge : cell.hMerge; }
    bool ContinuesAcross(const Cell& cell) const { return rows ? cell.vMerge : cell.hMerge; }
    void GrowSpanByOne(Cell& cell) const;
    // Changes the span across by delta, never below 1.
    void AddToSpan(Cell& cell, int64_t delta) const;
    int LeadingPen() const { return rows ? kPenTop : kPenLeft; }
    int TrailingPen() const { return rows ? kPenBottom : kPenRight; }

    // The laid-out row heights or the grid widths, copied.
    std::vector<float> Sizes() const;
    // A row's stored height with the row clamp, or a column's width through
    // the layout's minimum.
    void SetLineSize(uint32_t line, float size) const;
    // Inserts a line of cells (one per position) at the index with the size;
    // a row's height takes the row clamp, a column its minimum width.
    void InsertNewLine(uint32_t at, float size, const std::vector<CellPtr>& cells) const;
    // Inserts the prepared record after the line index.
    void InsertPrepared(float size);
    void RemoveLine(uint32_t at) const;

    Table& table;
    uint32_t index;
    bool rows;
    bool after;
    // The cells of a new row or column, collected position by position.
    std::vector<CellPtr> prepared;
};

// The stored height a row takes for a requested height: zero stays zero, any
// other height is raised to the row's minimum.
float ClampRowHeight(const Table& table, uint32_t row, float height);

// Ends every grid edit: the style grids are dropped when asked, the table is
// laid out at its frame, and the root form is told (and its group refitted).
void FinishTableEdit(Table& table, bool resetStyleGrids);

// The table insert command: kinds 0 to 3 (InsertLinesKind) next to the
// selection widened to whole merged cells, as many lines as it spans; one line
// at the table's edge without a selection. Any other kind inserts one row
// above the first.
void InsertTableLines(Table& table, int kind);
// Inserts count rows or columns at the position (before the line there, or
// after the one before it with the after flag); a position past the end
// appends.
void InsertLines(bool rows, bool after, Table& table, uint32_t position, uint32_t count);

struct DeletableRange
{
    bool valid = false;
    uint32_t first = 0;
    uint32_t last = 0;
};
// The rows or columns the delete command removes: the selection's inner
// band; not valid without a selection or when it would remove every line.
DeletableRange DeletableLineRange(const Table& table, bool rows);
// The table delete command.
void DeleteTableLines(bool rows, Table& table);
// Removes one row or column; merged cells that lose a line shrink, and one
// that starts in the removed line moves to the next with its text.
void DeleteLine(Table& table, uint32_t index, bool rows);

} // namespace Qel::Shape::Table
