// The effective look of a table's cells, computed once per change of the
// table: for every grid position the style part that governs it, its fill
// and its six pens (the cell's own values, else the table style's), and the
// text style of every position. Table drawing reads fills and pens from the
// applied style grid; cell texts read their defaults from the text style grid.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "shape/table/style/tablestylesettings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qel::Shape::Table {

class Table;

struct AppliedCellStyle
{
    int anchored = 0;
    int anchorRow = 0;
    int anchorColumn = 0;
    // The primary part code of the anchor.
    LONG partCode = kPartNone;
    Memory::UniquePtr<Brush> fill;
    // Left, top, right, bottom, and the two diagonals.
    std::array<Memory::UniquePtr<Pen>, 6> pens;
};

using AppliedCellStylePtr = Memory::SharePtr<AppliedCellStyle>;

class AppliedStyleGrid
{
public:
    // Builds the grid of the table's current cells and style settings with
    // fills and pens resolved against the theme.
    [[nodiscard]] static Memory::SharePtr<AppliedStyleGrid> Create(const Table& table, uint32_t rows,
                                                                   uint32_t columns, const Theme* theme);

    uint32_t GetRowCount() const { return m_rows; }
    uint32_t GetColumnCount() const { return m_columns; }
    // The record of a position; a position outside throws std::out_of_range "GetAt".
    const AppliedCellStyle& At(uint32_t row, uint32_t column) const;
    const Memory::UniquePtr<Brush>& GetCellFill(uint32_t row, uint32_t column) const;
    // The pen of a grid-line segment.
    [[nodiscard]] Memory::UniquePtr<Pen> GetEdgePen(const GridLine& segment) const;
    // The width of the pen on one side (0 left, 1 top, 2 right, 3 bottom) of
    // a position; 0 without a pen.
    float PenWidthAt(uint32_t row, uint32_t column, int side) const;

private:
    AppliedStyleGrid(const Table& table, uint32_t rows, uint32_t columns);
    AppliedCellStyle& Record(uint32_t row, uint32_t column);
    // Stores a record; outside the grid throws std::out_of_range "SetAt".
    void Store(uint32_t row, uint32_t column, const AppliedCellStylePtr& record);

    void BuildAnchors(const PartCodes& codes);
    void ApplyCellFill(uint32_t row, uint32_t column, const StylePartResolver& resolver);
    void ApplyEdgePen(const GridLine& segment, const StylePartResolver& resolver);
    // The pen the cells set on a segment; suppressed when the segment lies
    // inside a merged cell.
    [[nodiscard]] Memory::UniquePtr<Pen> OwnEdgePen(const GridLine& segment, bool& suppressed) const;
    Memory::UniquePtr<Pen> StyleEdgePen(const GridLine& segment, const StylePartResolver& resolver) const;

    const Table* m_table;
    uint32_t m_rows;
    uint32_t m_columns;
    std::vector<AppliedCellStylePtr> m_records;
};

class CellTextStyleGrid
{
public:
    [[nodiscard]] static Memory::SharePtr<CellTextStyleGrid> Create(const Table& table, uint32_t rows,
                                                                    uint32_t columns);

    // The record of a position, null where the position continues a merged
    // cell, no part gives a text style or the position is outside.
    const TableTextStyle* At(uint32_t row, uint32_t column) const;

private:
    CellTextStyleGrid(uint32_t rows, uint32_t columns);

    uint32_t m_rows;
    uint32_t m_columns;
    std::vector<Memory::SharePtr<TableTextStyle>> m_records;
};

} // namespace Qel::Shape::Table
