/*
 * Resolves grid positions to merged areas and answers questions about ranges on top of that.
 * GetCellSpan is the base: it reads merge flags and spans from the cells on each call, and the
 * extremes, the selection tests and the iterator go through it. The iterator steps by areas
 * instead of positions, which lets counting, bounds and coverage meet a merged cell once. It does
 * not look at a selection's valid flag, so callers check that first.
 */
#include "shape/table/cellrange.h"

#include <algorithm>
#include <stdexcept>

namespace Qel::Shape::Table {

// ---- Areas ----

CellArea Table::GetCellSpan(uint32_t row, uint32_t column) const
{
    const uint32_t rows = GetRowCount(), columns = GetColumnCount();
    if (rows == 0 || columns == 0) throw std::out_of_range("GetAt");
    // Positions past the grid count as its last row or column.
    row = std::min(row, rows - 1);
    column = std::min(column, columns - 1);
    // Goes left along the row while hMerge is set, then up the given column while vMerge is set.
    // For a 2 by 2 merge at (1, 1) asked at (2, 2), the walks stop at column 1 and row 1. Covered
    // cells must carry their flags for this to reach the origin.
    uint32_t c = column;
    while (c > 0 && CellAt(row, c).hMerge)
        --c;
    uint32_t r = row;
    while (r > 0 && CellAt(r, column).vMerge)
        --r;
    // A stored span of 0 counts as 1, so the area does not end before it starts. The end comes
    // from the origin's spans alone and is not clamped to the grid.
    const Cell& origin = CellAt(r, c);
    return CellArea{c, r, c + std::max<uint32_t>(origin.gridSpan, 1) - 1,
                    r + std::max<uint32_t>(origin.rowSpan, 1) - 1};
}

CellArea GetCellRange(const Table& table, const Cell& cell)
{
    const std::pair<int, int> at = table.GetLayout().FindCellPosition(cell);
    // A negative row is how the layout reports a cell it did not find.
    if (at.first < 0) throw std::out_of_range("GetCellRange");
    return table.GetCellSpan(uint32_t(at.first), uint32_t(at.second));
}

uint32_t MaxFirstColumn(const Table& table, uint32_t r0, uint32_t r1, uint32_t column)
{
    uint32_t result = 0;
    for (uint32_t r = r0; r <= r1; ++r)
        result = std::max(result, table.GetCellSpan(r, column).firstColumn);
    return result;
}

uint32_t MinLastColumn(const Table& table, uint32_t r0, uint32_t r1, uint32_t column)
{
    uint32_t result = UINT32_MAX;
    for (uint32_t r = r0; r <= r1; ++r)
        result = std::min(result, table.GetCellSpan(r, column).lastColumn);
    return result;
}

uint32_t MaxFirstRow(const Table& table, uint32_t c0, uint32_t c1, uint32_t row)
{
    uint32_t result = 0;
    for (uint32_t c = c0; c <= c1; ++c)
        result = std::max(result, table.GetCellSpan(row, c).firstRow);
    return result;
}

uint32_t MinLastRow(const Table& table, uint32_t c0, uint32_t c1, uint32_t row)
{
    uint32_t result = UINT32_MAX;
    for (uint32_t c = c0; c <= c1; ++c)
        result = std::min(result, table.GetCellSpan(row, c).lastRow);
    return result;
}

// ---- Range extremes ----

uint32_t CellSelection::OuterTopRow(const Table& table) const
{
    // The Outer calls take the furthest reach of the areas along the range's edge, the Inner ones
    // the nearest: if areas on first row 2 start at rows 1 and 2, the outer top is 1 and the inner
    // top 2.
    if (!valid) return 0;
    uint32_t result = UINT32_MAX;
    for (uint32_t c = FirstColumn(); c <= LastColumn(); ++c)
        result = std::min(result, table.GetCellSpan(FirstRow(), c).firstRow);
    return result;
}

uint32_t CellSelection::OuterBottomRow(const Table& table) const
{
    // A clear selection stands for the whole table, which must then have a row, or the count less
    // one wraps.
    if (!valid) return table.GetRowCount() - 1;
    uint32_t result = 0;
    for (uint32_t c = FirstColumn(); c <= LastColumn(); ++c)
        result = std::max(result, table.GetCellSpan(LastRow(), c).lastRow);
    return result;
}

uint32_t CellSelection::OuterLeftColumn(const Table& table) const
{
    if (!valid) return 0;
    uint32_t result = UINT32_MAX;
    for (uint32_t r = FirstRow(); r <= LastRow(); ++r)
        result = std::min(result, table.GetCellSpan(r, FirstColumn()).firstColumn);
    return result;
}

uint32_t CellSelection::OuterRightColumn(const Table& table) const
{
    if (!valid) return table.GetColumnCount() - 1;
    uint32_t result = 0;
    for (uint32_t r = FirstRow(); r <= LastRow(); ++r)
        result = std::max(result, table.GetCellSpan(r, LastColumn()).lastColumn);
    return result;
}

uint32_t CellSelection::InnerTopRow(const Table& table) const
{
    return valid ? MaxFirstRow(table, FirstColumn(), LastColumn(), FirstRow()) : 0;
}

uint32_t CellSelection::InnerBottomRow(const Table& table) const
{
    return valid ? MinLastRow(table, FirstColumn(), LastColumn(), LastRow()) : table.GetRowCount() - 1;
}

uint32_t CellSelection::InnerLeftColumn(const Table& table) const
{
    return valid ? MaxFirstColumn(table, FirstRow(), LastRow(), FirstColumn()) : 0;
}

uint32_t CellSelection::InnerRightColumn(const Table& table) const
{
    return valid ? MinLastColumn(table, FirstRow(), LastRow(), LastColumn()) : table.GetColumnCount() - 1;
}

// Compares the areas at the inner top and bottom rows in one column. Two plain rows 1 and 2 give 1
// < 2, so a line lies between them; a single merged cell is compared with itself and gives false.
bool CellSelection::HasInnerHorizontalLine(const Table& table) const
{
    const uint32_t left = InnerLeftColumn(table);
    return table.GetCellSpan(InnerTopRow(table), left).lastRow <
           table.GetCellSpan(InnerBottomRow(table), left).firstRow;
}

bool CellSelection::HasInnerVerticalLine(const Table& table) const
{
    const uint32_t top = InnerTopRow(table);
    return table.GetCellSpan(top, InnerLeftColumn(table)).lastColumn <
           table.GetCellSpan(top, InnerRightColumn(table)).firstColumn;
}

bool CellSelection::HasStraightEdges(const Table& table) const
{
    if (!valid) return false;
    const uint32_t r0 = FirstRow(), r1 = LastRow(), c0 = FirstColumn(), c1 = LastColumn();
    // The corner areas supply the reference edges; one area reaching further or less far than its
    // corner makes the outline stepped.
    const uint32_t top = table.GetCellSpan(r0, c0).firstRow;
    const uint32_t bottom = table.GetCellSpan(r1, c0).lastRow;
    for (uint32_t c = c0; c <= c1; ++c) {
        if (table.GetCellSpan(r0, c).firstRow != top) return false;
        if (table.GetCellSpan(r1, c).lastRow != bottom) return false;
    }
    const uint32_t left = table.GetCellSpan(r0, c0).firstColumn;
    const uint32_t right = table.GetCellSpan(r0, c1).lastColumn;
    for (uint32_t r = r0; r <= r1; ++r) {
        if (table.GetCellSpan(r, c0).firstColumn != left) return false;
        if (table.GetCellSpan(r, c1).lastColumn != right) return false;
    }
    return true;
}

// Goes by the merged areas, not the range's own limits: with a cell spanning columns 0 and 1, a
// selection of column 1 alone also covers column 0 there.
bool CellSelection::Covers(const Table& table, uint32_t row, uint32_t column) const
{
    if (!valid) return false;
    const CellRangeIterator end = CellRangeIterator::End(table, *this);
    for (CellRangeIterator it = CellRangeIterator::Begin(table, *this); it != end; it.Next()) {
        const CellArea area = table.GetCellSpan(it.Row(), it.Column());
        if (area.firstColumn <= column && column <= area.lastColumn && area.firstRow <= row &&
            row <= area.lastRow)
            return true;
    }
    return false;
}

// Moves whichever end lies on the outgrown side, so the selection keeps its direction: anchor row
// 4 and current row 2 extended to rows 1 to 5 become 5 and 1.
void CellSelection::ExtendToArea(const CellArea& area)
{
    if (area.firstRow < FirstRow()) (anchorRow <= currentRow ? anchorRow : currentRow) = area.firstRow;
    if (area.lastRow > LastRow()) (anchorRow >= currentRow ? anchorRow : currentRow) = area.lastRow;
    if (area.firstColumn < FirstColumn())
        (anchorColumn <= currentColumn ? anchorColumn : currentColumn) = area.firstColumn;
    if (area.lastColumn > LastColumn())
        (anchorColumn >= currentColumn ? anchorColumn : currentColumn) = area.lastColumn;
}

OptRectF CellSelection::GetBounds(Table& table) const
{
    OptRectF bounds{};
    if (!valid) return bounds;
    TableLayout& layout = table.GetLayout();
    const CellRangeIterator end = CellRangeIterator::End(table, *this);
    for (CellRangeIterator it = CellRangeIterator::Begin(table, *this); it != end; it.Next()) {
        const CellArea area = table.GetCellSpan(it.Row(), it.Column());
        OptRectF::Unite(bounds, layout.GetCellRect(area.firstRow, area.firstColumn).Normalized());
    }
    return bounds;
}

// Two clear selections are equal whatever positions they hold, and the marker is not compared.
// Swapping anchor and current makes a difference even though the range is the same.
bool CellSelection::operator!=(const CellSelection& o) const
{
    if (valid != o.valid) return true;
    if (!valid) return false;
    return anchorRow != o.anchorRow || anchorColumn != o.anchorColumn || currentRow != o.currentRow ||
           currentColumn != o.currentColumn;
}

// ---- Iterator ----

CellRangeIterator CellRangeIterator::Begin(const Table& table, const CellSelection& range)
{
    return CellRangeIterator(&table, &range, range.FirstRow(), range.FirstColumn());
}

// The end is one column past the range in its last row, and Next must stop on exactly this
// position for the comparison to succeed.
CellRangeIterator CellRangeIterator::End(const Table& table, const CellSelection& range)
{
    return CellRangeIterator(&table, &range, range.LastRow(), range.LastColumn() + 1);
}

void CellRangeIterator::Next()
{
    const uint32_t r0 = m_range->FirstRow(), r1 = m_range->LastRow();
    const uint32_t c0 = m_range->FirstColumn(), c1 = m_range->LastColumn();
    if (m_column > c1) return;
    for (;;) {
        const CellArea area = m_table->GetCellSpan(m_row, m_column);
        const Cell& origin = m_table->CellAt(area.firstRow, area.firstColumn);
        // Jumps past the whole area, which may overshoot the range; the end position is therefore
        // set explicitly below.
        m_column = area.firstColumn + std::max<uint32_t>(origin.gridSpan, 1);
        if (m_column > c1) {
            if (m_row >= r1) {
                m_column = c1 + 1;
                return;
            }
            ++m_row;
            m_column = c0;
        }
        const CellArea next = m_table->GetCellSpan(m_row, m_column);
        // An area begun in an earlier row was already visited, except in the range's first row,
        // where it is met for the first time. With column 0 of a 2 by 2 range merged downwards,
        // the visits are (0, 0), (0, 1) and (1, 1).
        if (next.firstRow == m_row || m_row == r0) return;
    }
}

CellPtr CellRangeIterator::GetCell() const
{
    if (!m_table) return CellPtr();
    const CellArea area = m_table->GetCellSpan(m_row, m_column);
    return m_table->GetCell(area.firstRow, area.firstColumn);
}

uint32_t CountCellsInRange(const Table& table, const CellSelection& range)
{
    if (!range.valid) return 0;
    uint32_t count = 0;
    const CellRangeIterator end = CellRangeIterator::End(table, range);
    for (CellRangeIterator it = CellRangeIterator::Begin(table, range); it != end; it.Next())
        ++count;
    return count;
}

// Each covered position carries a merge flag, so a 3 by 3 table with one 2 by 2 merge gives 9 - 3
// = 6.
uint32_t CountDistinctCells(const Table& table)
{
    uint32_t count = 0;
    for (const TableRowPtr& row : table.GetData().rows)
        for (const CellPtr& cell : row->cells)
            if (!cell->IsMergeContinuation()) ++count;
    return count;
}

// A cell with only vMerge set does not count as covered and makes the result false.
bool ColumnIsCovered(const ColumnRecord& column)
{
    return std::all_of(column.begin(), column.end(), [](const CellPtr& cell) { return cell->hMerge; });
}

} // namespace Qel::Shape::Table
