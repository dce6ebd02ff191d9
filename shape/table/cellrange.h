// Walking a table's grid by cells instead of positions: the merged area of a
// cell object, the extremes of merged areas along a grid line, the iterator
// that visits each distinct cell of a range once, and counts of cells.
#pragma once

#include "shape/table/table.h"
#include "shape/table/tablelayout.h"

#include <cstdint>

namespace Qel::Shape::Table {

// The merged area of a cell object; a cell that is not in the table throws
// std::out_of_range "GetCellRange".
CellArea GetCellRange(const Table& table, const Cell& cell);

// Over the areas containing the positions of an inclusive interval of one
// grid line: the largest first column / smallest last column along column c
// for rows r0 to r1, the largest first row / smallest last row along row r
// for columns c0 to c1.
uint32_t MaxFirstColumn(const Table& table, uint32_t r0, uint32_t r1, uint32_t column);
uint32_t MinLastColumn(const Table& table, uint32_t r0, uint32_t r1, uint32_t column);
uint32_t MaxFirstRow(const Table& table, uint32_t c0, uint32_t c1, uint32_t row);
uint32_t MinLastRow(const Table& table, uint32_t c0, uint32_t c1, uint32_t row);

// Visits every distinct cell intersecting a range once, in row-major order:
// at its origin when the origin lies in the range, else where it first
// reaches into the range.
class CellRangeIterator
{
public:
    static CellRangeIterator Begin(const Table& table, const CellSelection& range);
    static CellRangeIterator End(const Table& table, const CellSelection& range);

    void Next();
    // The origin cell of the area at the position; empty without a table.
    CellPtr GetCell() const;
    uint32_t Row() const { return m_row; }
    uint32_t Column() const { return m_column; }

    bool operator==(const CellRangeIterator& o) const
    {
        return m_table == o.m_table && m_range == o.m_range && m_row == o.m_row && m_column == o.m_column;
    }
    bool operator!=(const CellRangeIterator& o) const { return !(*this == o); }

private:
    CellRangeIterator(const Table* table, const CellSelection* range, uint32_t row, uint32_t column)
        : m_table(table), m_range(range), m_row(row), m_column(column)
    {}

    const Table* m_table;
    const CellSelection* m_range;
    uint32_t m_row;
    uint32_t m_column;
};

// The number of distinct cells the iterator visits; 0 for a clear range.
uint32_t CountCellsInRange(const Table& table, const CellSelection& range);
// The positions whose cell carries neither merge flag.
uint32_t CountDistinctCells(const Table& table);
// Every cell of the column record continues a horizontal merge (true for an
// empty record).
bool ColumnIsCovered(const ColumnRecord& column);

} // namespace Qel::Shape::Table
