// The layout of a table: the laid-out row heights (a row is as tall as the
// tallest text that ends in it needs, and never below its minimum or stored
// height), the column and row edges that drawing, hit testing and editing
// read, the cell rectangles, and the frame, which always follows the grid.
// The three vectors are caches dropped by every change they depend on.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/core/optrect.h"
#include "shape/table/table.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Qel::Shape::Table {

// The cells of one grid column, top to bottom.
using ColumnRecord = std::vector<CellPtr>;

// A grid line through a position: a row boundary (horizontal, between rows
// index and index + 1) or a column boundary, and the position along it.
struct TableLine
{
    Table* table = nullptr;
    uint32_t index = 0;
    uint32_t position = 0;
    bool horizontal = false;
};

class TableLayout
{
public:
    explicit TableLayout(Table* table);
    TableLayout(const TableLayout&) = delete;
    TableLayout& operator=(const TableLayout&) = delete;

    Table* GetTable() const { return m_table; }

    // The laid-out height of every row, computed when empty.
    const std::vector<float>& GetRowHeights();
    // The height row r needs: the text of every merged area ending in it (less
    // what the rows above give), its minimum and its stored height. With a
    // vector, the heights of the rows above come from it and the result is
    // stored in it.
    float ComputeRowHeight(uint32_t row, std::vector<float>* heights);
    // The height the row needs for its text alone (raised to its minimum).
    float RowContentHeight(uint32_t row);
    // Recomputes the laid-out height of one row in place; the row edges go.
    void RecomputeRowHeight(uint32_t row);
    const std::vector<float>& GetColumnEdges();
    const std::vector<float>& GetRowEdges();
    // The rectangle of the area whose origin is at the position; empty for a
    // merge continuation.
    OptRectF GetCellRect(uint32_t row, uint32_t column);
    OptRectF GetRectOfCell(const Cell& cell);
    float GetAreaHeight(uint32_t row, uint32_t column);
    // (-1, -1) when the cell is not in the table. Positions are kept in a map
    // that is checked against the table on every answer and made again when
    // the table's cells moved, so a lookup costs the same for any size.
    std::pair<int, int> FindCellPosition(const Cell& cell) const;
    float GetTotalWidth() const;
    float GetTotalHeight();

    // Stores the width raised to the column's minimum and returns it.
    float SetColumnWidth(uint32_t column, float width);
    // 0 is stored as 0, any other height raised to the row's minimum.
    void SetRowHeight(uint32_t row, float height);

    // Out-of-range indexes throw std::out_of_range "GetAt", "Remove", "SetAt".
    TableRowPtr GetRow(uint32_t index) const;
    void AppendRow(const TableRowPtr& row);
    void InsertRow(const TableRowPtr& row, uint32_t index);
    TableRowPtr RemoveRow(uint32_t index);
    ColumnRecord GetColumn(uint32_t column) const;
    // Nothing unless the record holds one cell per row.
    void InsertColumn(uint32_t column, float width, const ColumnRecord& cells);
    void RemoveColumn(uint32_t column);
    void SetCell(uint32_t row, uint32_t column, const CellPtr& cell);
    CellPtr ReplaceCell(uint32_t row, uint32_t column, const CellPtr& cell);

    // The full layout with the table's frame at the origin: every cell's
    // text laid out and measured in its area, rows grown to their text, the
    // frame set to the grid's total size.
    void LayoutAt(PointF origin);
    // Distributes a requested frame size over the columns and rows (their
    // proportions kept, minimums respected), then lays out at its origin.
    void FitToFrame(const OptRectF& frame, bool useStoredHeights);
    // The frame takes the laid-out size.
    void FitFrameToLayout();

    // Empties every cache.
    void DropCaches();
    void DropRowHeights() { m_rowHeights.clear(); }
    void DropColumnEdges() { m_columnEdges.clear(); }
    void DropRowEdges() { m_rowEdges.clear(); }

    // Minimums of column widths and row heights (document units).
    static float ColumnMinimum(bool allMerged);
    static float RowMinimum(bool allMerged);
    // In every row the cell at the column continues or starts a horizontal
    // merge (false without rows or past the last column).
    bool ColumnAllMerged(uint32_t column) const;
    // Every cell of the row continues or starts a vertical merge.
    bool RowAllMerged(uint32_t row) const;

private:
    float RowNeed(uint32_t row, std::vector<float>* heights, bool clampToStored);
    // The rectangle of an area with the current row heights, from the origin y.
    OptRectF AreaRect(const CellArea& area, float originY) const;
    void StoreTransformation(const Transformation& world);
    void LayoutRowCells(uint32_t row, float originY);

    Table* m_table;
    std::vector<float> m_rowHeights;
    std::vector<float> m_columnEdges;
    std::vector<float> m_rowEdges;
    mutable std::unordered_map<const Cell*, std::pair<int, int>> m_cellPositions;
    // Where the edges were computed from (the table may have moved since).
    float m_columnStart = 0;
    float m_rowStart = 0;
};

// Lays the table out at its world origin, fits the frame and tells the root
// form (and fits the enclosing group).
void UpdateTableLayout(Table& table);
// Lays out a table that was never laid out since it was built or loaded.
void EnsureTableLaidOut(Table& table);
// The x where the first column starts: the world frame's x, or its right
// edge in a right-to-left table.
float TableStartX(Table& table, bool rtl);
// Re-measures the row where the cell's area ends and fits the frame.
void RelayoutCellArea(Cell& cell);
// The positions of a grid line's segment through its position: (first, last).
std::pair<uint32_t, uint32_t> GetLineSegmentExtent(const TableLine& line);

// Gives a cell's text its area's rectangle (the content size takes the
// rectangle's size) and lays it out.
void SetCellFrameSize(Cell& cell, const OptRectF& rect);
// The content size becomes the size the text needs plus the margins.
void MeasureCellContent(Cell& cell);

} // namespace Qel::Shape::Table
