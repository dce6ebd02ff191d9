/*
 * Inserts and deletes rows and columns with one set of algorithms. A LineEdit maps a line and a
 * position along it to a row and column, so the same steps serve both directions. Insertion and
 * deletion first adjust the spans of merged cells crossing the affected line, then change the
 * stored rows or grid, and lastly drop caches and update the layout. Spans have to be settled
 * first, because finding a merge's first cell relies on the lines still being in their old places.
 */
#include "shape/table/edit/tablelines.h"

#include "shape/table/cellrange.h"
#include "shape/table/tablelayout.h"

#include <algorithm>

namespace Qel::Shape::Table {

// ---- LineEdit ----

LineEdit::LineEdit(Table& t, uint32_t i, bool r, bool a) : table(t), index(i), rows(r), after(a) {}

Cell& LineEdit::At(uint32_t line, uint32_t position) const
{
    return rows ? *table.GetCell(line, position) : *table.GetCell(position, line);
}

// Hands out the owning handle instead of a reference, which DeleteLine needs to place the same
// cell on another line.
CellPtr LineEdit::ShareAt(uint32_t line, uint32_t position) const
{
    return rows ? table.GetCell(line, position) : table.GetCell(position, line);
}

CellPtr LineEdit::Put(uint32_t line, uint32_t position, const CellPtr& cell) const
{
    TableLayout& layout = table.GetLayout();
    return rows ? layout.ReplaceCell(line, position, cell) : layout.ReplaceCell(position, line, cell);
}

CellArea LineEdit::Area(uint32_t line, uint32_t position) const
{
    return rows ? table.GetCellSpan(line, position) : table.GetCellSpan(position, line);
}

Cell& LineEdit::FirstCellAt(uint32_t line, uint32_t position) const
{
    while (line > 0 && ContinuesAcross(At(line, position)))
        --line;
    return At(line, position);
}

void LineEdit::GrowSpanByOne(Cell& cell) const
{
    AddToSpan(cell, 1);
}

void LineEdit::AddToSpan(Cell& cell, int64_t delta) const
{
    uint32_t& span = SpanAcross(cell);
    // A stored span of 0 counts as 1, and the result never falls below 1: 0 plus 2 gives 2 + 1 =
    // 3, and 1 minus 1 stays 1. Signed 64-bit arithmetic lets a negative delta work on the
    // unsigned field.
    span = uint32_t(std::max<int64_t>(int64_t(std::max<uint32_t>(span, 1)) + delta, 1));
}

std::vector<float> LineEdit::Sizes() const
{
    if (rows) return table.GetLayout().GetRowHeights();
    return table.GetData().grid;
}

void LineEdit::SetLineSize(uint32_t line, float size) const
{
    TableLayout& layout = table.GetLayout();
    if (rows) {
        if (line >= table.GetRowCount()) return;
        table.GetData().rows[line]->height = ClampRowHeight(table, line, size);
        layout.DropCaches();
    } else {
        if (line >= table.GetColumnCount()) return;
        layout.SetColumnWidth(line, size);
        layout.DropColumnEdges();
    }
}

void LineEdit::InsertNewLine(uint32_t at, float size, const std::vector<CellPtr>& cells) const
{
    TableData& data = table.GetData();
    TableLayout& layout = table.GetLayout();
    // Needs exactly one cell per position; any other number leaves the table untouched.
    if (cells.size() != PositionCount()) return;
    if (rows) {
        at = std::min<uint32_t>(at, table.GetRowCount());
        // Created with zero height because the minimum depends on whether all its cells are
        // merged, which ClampRowHeight asks the layout by index. The real height is set once the
        // row is in place.
        TableRowPtr row = TableRowPtr::Adopt(TableRow::Create(0.0f, cells));
        row->AttachTo(&layout);
        data.rows.insert(data.rows.begin() + ptrdiff_t(at), row);
        row->height = ClampRowHeight(table, at, size);
    } else {
        at = std::min<uint32_t>(at, table.GetColumnCount());
        data.grid.insert(data.grid.begin() + ptrdiff_t(at), size);
        // For a column, the positions are the rows, so cells[r] belongs to row r.
        for (size_t r = 0; r < data.rows.size(); ++r) {
            data.rows[r]->InsertCell(at, cells[r]);
            cells[r]->layout = &layout;
        }
        // Raised to its minimum after the cells are in, since that minimum depends on whether the
        // new column is entirely merged.
        data.grid[at] = std::max(size, TableLayout::ColumnMinimum(layout.ColumnAllMerged(at)));
    }
    layout.DropCaches();
}

void LineEdit::InsertPrepared(float size)
{
    InsertNewLine(index + 1, size, prepared);
    prepared.clear();
}

void LineEdit::RemoveLine(uint32_t at) const
{
    // Takes the line out without mending spans; DeleteLine does that first. An index past the end
    // changes nothing.
    TableData& data = table.GetData();
    if (rows) {
        if (at >= data.rows.size()) return;
        data.rows.erase(data.rows.begin() + ptrdiff_t(at));
    } else {
        if (at >= data.grid.size()) return;
        data.grid.erase(data.grid.begin() + ptrdiff_t(at));
        for (const TableRowPtr& row : data.rows)
            if (at < row->cells.size()) row->cells.erase(row->cells.begin() + ptrdiff_t(at));
    }
    table.GetLayout().DropCaches();
}

float ClampRowHeight(const Table& table, uint32_t row, float height)
{
    // Zero is kept as it is instead of being raised to the minimum; other heights below the
    // minimum are raised to it.
    if (height == 0.0f) return 0.0f;
    return std::max(height, TableLayout::RowMinimum(table.GetLayout().RowAllMerged(row)));
}

void FinishTableEdit(Table& table, bool resetStyleGrids)
{
    if (resetStyleGrids) table.ResetStyleGrids();
    table.GetLayout().DropCaches();
    // A table left without rows or columns has its caches dropped but no layout update.
    if (table.GetRowCount() == 0 || table.GetColumnCount() == 0) return;
    UpdateTableLayout(table);
}

// ---- Inserting ----

void InsertLines(bool rows, bool after, Table& table, uint32_t position, uint32_t count)
{
    LineEdit edit(table, position, rows, after);
    const uint32_t lines = edit.LineCount(), positions = edit.PositionCount();
    if (lines == 0 || positions == 0 || count == 0) return;
    // Any position at or past the end appends, and no merge can be crossed there.
    const bool pastEnd = position >= lines;
    if (pastEnd) {
        position = lines;
        after = true;
    }
    if (after && position == 0) position = 1;
    const uint32_t templateLine = pastEnd ? lines - 1 : (after ? position - 1 : position);
    const float size = edit.Sizes()[templateLine];

    const LineOrientation orientation = edit.Orientation();
    std::vector<CellPtr> record;
    record.reserve(positions);
    // Where the new lines cut no merged cell, the cell continuing across the
    // line at the position is none (the leading border moves to the copy).
    std::vector<bool> crossing(positions, false);
    for (uint32_t i = 0; i < positions; ++i) {
        if (!pastEnd && edit.ContinuesAcross(edit.At(position, i))) {
            // The new lines run through a merged cell: it grows over them.
            crossing[i] = true;
            // One extension covers all the new lines: a span of 2 with 3 lines inserted becomes 5.
            // The new positions then become continuations of it.
            edit.AddToSpan(edit.FirstCellAt(templateLine, i), int64_t(count));
            record.push_back(MakeContinuationCell(orientation, edit.At(position, i)));
        } else {
            record.push_back(MakeCellForInsertedLine(orientation, edit.FirstCellAt(templateLine, i)));
        }
    }

    // The record is just a pattern. Each new line gets its own clones, so editing a cell in one
    // does not change its twin in another.
    std::vector<std::vector<CellPtr>> copies(count);
    for (std::vector<CellPtr>& copy : copies) {
        copy.reserve(positions);
        for (const CellPtr& cell : record)
            copy.push_back(CellPtr::Adopt(CloneCell(*cell, false)));
    }
    if (!after) {
        // The first new line takes over the template's leading border (a
        // row put above the first row carries the table's top edge).
        for (uint32_t i = 0; i < positions; ++i) {
            if (crossing[i]) continue;
            Cell& templateCell = edit.At(position, i);
            // The leading pen has to be handed over before the next statement overwrites it with
            // the template's trailing pen.
            copies.front()[i]->SetBorderPen(edit.LeadingPen(), templateCell.GetBorderPen(edit.LeadingPen()));
            templateCell.SetBorderPen(edit.LeadingPen(), templateCell.GetBorderPen(edit.TrailingPen()));
        }
    }
    for (uint32_t k = 0; k < count; ++k)
        edit.InsertNewLine(position + k, size, copies[k]);
    // Line numbers have shifted, so style grids indexed by the old ones are reset.
    FinishTableEdit(table, true);
}

void InsertTableLines(Table& table, int kind)
{
    if (table.GetRowCount() == 0 || table.GetColumnCount() == 0) return;
    // Left and right are as seen on screen, while positions count in grid order, so a
    // right-to-left table swaps them.
    if (table.GetStyleSettings().GetFlag(kOptionRtl)) {
        if (kind == kInsertColumnsLeft)
            kind = kInsertColumnsRight;
        else if (kind == kInsertColumnsRight)
            kind = kInsertColumnsLeft;
    }
    const CellSelection selection = table.GetCellSelection();
    const bool valid = selection.valid;
    const uint32_t top = selection.OuterTopRow(table), bottom = selection.OuterBottomRow(table);
    const uint32_t left = selection.OuterLeftColumn(table), right = selection.OuterRightColumn(table);
    // A kind the command does not name inserts one row above the first.
    const bool rows = kind != kInsertColumnsLeft && kind != kInsertColumnsRight;
    uint32_t position = 0, count = 1;
    bool after = false;
    switch (kind) {
    case kInsertColumnsLeft:
        position = left;
        // As many lines are added as are selected: columns 1 to 3 give 3 new columns at position
        // 1.
        count = valid ? right - left + 1 : 1;
        break;
    case kInsertRowsAbove:
        position = top;
        count = valid ? bottom - top + 1 : 1;
        break;
    case kInsertColumnsRight:
        position = right + 1;
        count = valid ? right - left + 1 : 1;
        after = true;
        break;
    case kInsertRowsBelow:
        position = bottom + 1;
        count = valid ? bottom - top + 1 : 1;
        after = true;
        break;
    default:
        break;
    }
    InsertLines(rows, after, table, position, count);
    if (!valid) return;
    // Selects the new lines over their full length. The far end is read after the insertion, when
    // the counts are final.
    CellSelection inserted;
    inserted.valid = true;
    inserted.marker = selection.marker;
    if (rows) {
        inserted.anchorRow = position;
        inserted.currentRow = position + count - 1;
        inserted.currentColumn = table.GetColumnCount() - 1;
    } else {
        inserted.anchorColumn = position;
        inserted.currentColumn = position + count - 1;
        inserted.currentRow = table.GetRowCount() - 1;
    }
    table.SetCellSelection(inserted);
}

// ---- Deleting ----

DeletableRange DeletableLineRange(const Table& table, bool rows)
{
    DeletableRange range;
    const CellSelection& selection = table.GetCellSelection();
    if (!selection.valid || table.GetRowCount() == 0 || table.GetColumnCount() == 0) return range;
    range.first = rows ? selection.InnerTopRow(table) : selection.InnerLeftColumn(table);
    range.last = rows ? selection.InnerBottomRow(table) : selection.InnerRightColumn(table);
    range.last = std::max(range.last, range.first);
    const uint32_t lines = rows ? table.GetRowCount() : table.GetColumnCount();
    range.last = std::min(range.last, lines - 1);
    // Refuses a range covering the whole table, so at least one line remains: of 4 lines, 0 to 2
    // may go but 0 to 3 may not.
    range.valid = range.first <= range.last && !(range.first == 0 && range.last + 1 >= lines);
    return range;
}

void DeleteLine(Table& table, uint32_t index, bool rows)
{
    LineEdit edit(table, index, rows);
    const uint32_t lines = edit.LineCount();
    if (index >= lines) return;
    for (uint32_t p = 0; p < edit.PositionCount(); ++p) {
        Cell& cell = edit.At(index, p);
        // When the merge began on an earlier line, its first cell stays and loses one line of
        // span.
        if (edit.ContinuesAcross(cell)) {
            edit.AddToSpan(edit.FirstCellAt(index, p), -1);
        } else if (edit.SpanAcross(cell) > 1 && index + 1 < lines) {
            // A merged cell starting here continues one line further on
            // with its text, pens and fill.
            edit.AddToSpan(cell, -1);
            edit.Put(index + 1, p, edit.ShareAt(index, p));
        }
    }
    edit.RemoveLine(index);
}

void DeleteTableLines(bool rows, Table& table)
{
    const DeletableRange range = DeletableLineRange(table, rows);
    if (!range.valid) return;
    // Deletes at the same index each time, because the following lines move up into it.
    for (uint32_t i = range.first; i <= range.last; ++i)
        DeleteLine(table, range.first, rows);
    const uint32_t lines = rows ? table.GetRowCount() : table.GetColumnCount();
    const uint32_t next = std::min(range.first, lines - 1);
    CellSelection selection =
        rows ? CellSelection::Between(next, 0, next, 0) : CellSelection::Between(0, next, 0, next);
    selection.marker = table.GetCellSelection().marker;
    table.SetCellSelection(selection);
    if (table.GetOwner()) table.Changed(0, true);
    FinishTableEdit(table, true);
}

} // namespace Qel::Shape::Table
