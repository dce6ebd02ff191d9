/*
 * Turns a table's grid widths, stored row heights and measured text into row heights, edges, cell
 * rectangles and the frame. LayoutAt is the full pass: it places the frame, lays out and measures
 * text row by row, grows the rows and resizes the frame. RelayoutCellArea does this for a single
 * row. The getters refill their vectors when the count, or for edges the start, no longer fits, so
 * a size change that keeps both must clear the vector. A merged area's text counts in the row
 * where the area ends.
 */
#include "shape/table/tablelayout.h"

#include "shape/form/formtree.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace Qel::Shape::Table {

namespace {

float TableLayoutInch()
{
    return ShapeEngine::Instance()->unitsPerInch;
}

bool IsRtl(const Table& table)
{
    return table.GetStyleSettings().GetFlag(kOptionRtl);
}

OptRectF OwnerChildFrame(const Form& owner, const Transformation& world)
{
    OptRectF c;
    owner.GetChildFrame(c);
    // Each zero extent is filled from the owner's world frame on its own; the position stays as
    // GetChildFrame gave it.
    if (c.width == 0) c.width = world.frame.width;
    if (c.height == 0) c.height = world.frame.height;
    return c;
}

} // namespace

TableLayout::TableLayout(Table* table) : m_table(table) {}

void TableLayout::DropCaches()
{
    // The map of cell positions is left alone, because FindCellPosition checks a kept position
    // against the table before it answers.
    m_rowHeights.clear();
    m_columnEdges.clear();
    m_rowEdges.clear();
}

float TableLayout::ColumnMinimum(bool allMerged)
{
    // At 914400 units per inch this is 208280 for an ordinary column and 116840 for one that is
    // merged in every row.
    return TableLayoutInch() * (allMerged ? 23.0f / 180.0f : 41.0f / 180.0f);
}

float TableLayout::RowMinimum(bool allMerged)
{
    // At 914400 units per inch this is 116840 for an ordinary row and 71120 for one whose cells
    // are all merged vertically.
    return TableLayoutInch() * (allMerged ? 7.0f / 90.0f : 23.0f / 180.0f);
}

bool TableLayout::ColumnAllMerged(uint32_t column) const
{
    const TableData& data = m_table->GetData();
    if (data.rows.empty() || column >= data.grid.size()) return false;
    for (const TableRowPtr& row : data.rows) {
        // A row too short to reach the column makes the answer false, as an unmerged cell does.
        if (column >= row->cells.size()) return false;
        const Cell& cell = *row->cells[column];
        if (!cell.hMerge && cell.gridSpan < 2) return false;
    }
    return true;
}

bool TableLayout::RowAllMerged(uint32_t row) const
{
    const TableData& data = m_table->GetData();
    if (row >= data.rows.size() || data.rows[row]->cells.empty()) return false;
    for (const CellPtr& cell : data.rows[row]->cells)
        if (!cell->vMerge && cell->rowSpan < 2) return false;
    return true;
}

// ---- Row heights ----

const std::vector<float>& TableLayout::GetRowHeights()
{
    const uint32_t rows = m_table->GetRowCount();
    if (m_rowHeights.size() != rows) {
        m_rowHeights.clear();
        // The scratch vector has its full length from the start, so ComputeRowHeight can store
        // each row in it for the later rows that end a merge begun above. Passing null instead
        // would send RowNeed back into GetRowHeights while the cache is still incomplete.
        std::vector<float> scratch(rows, 0.0f);
        for (uint32_t r = 0; r < rows; ++r)
            m_rowHeights.push_back(ComputeRowHeight(r, &scratch));
    }
    return m_rowHeights;
}

float TableLayout::RowNeed(uint32_t r, std::vector<float>* heights, bool clampToStored)
{
    const TableData& data = m_table->GetData();
    const uint32_t columns = m_table->GetColumnCount();
    const float areaMinimum = RowMinimum(false);
    float need = 0.0f;
    // Steps from one horizontal span to the next, so the cells a span covers are not visited.
    for (uint32_t c = 0; c < columns;) {
        const Cell& cell = m_table->CellAt(r, c);
        // An area that starts here and goes on below is skipped; its text is charged to its last
        // row, reached there through the continuation cell.
        if (cell.rowSpan == 1) {
            const CellArea area = m_table->GetCellSpan(r, c);
            if (area.lastRow == r) {
                // The rows above have already given part of the area's height. With text 300000
                // high over two rows, the first laid out at 116840, the second needs 183160.
                float above = 0.0f;
                if (area.firstRow < r) {
                    const std::vector<float>& source = heights ? *heights : GetRowHeights();
                    for (uint32_t i = area.firstRow; i < r && i < source.size(); ++i)
                        above += source[i];
                }
                const Cell& origin = m_table->CellAt(area.firstRow, area.firstColumn);
                // An area without text still asks for the ordinary row minimum. An all-merged row
                // can thus be as low as the smaller minimum when the rows above already cover that
                // amount.
                float text = areaMinimum;
                if (origin.HasText()) text = std::max(text, origin.contentSize.height);
                need = std::max(need, text - above);
            }
        }
        // A span of 0 counts as 1; without this the loop would not advance.
        c += std::max<uint32_t>(cell.gridSpan, 1);
    }
    float result = std::max(need, RowMinimum(RowAllMerged(r)));
    // Left out for RowContentHeight, which wants to know how low the row could go whatever height
    // is stored for it.
    if (clampToStored) result = std::max(result, data.rows[r]->height);
    return result;
}

float TableLayout::ComputeRowHeight(uint32_t r, std::vector<float>* heights)
{
    const float result = RowNeed(r, heights, true);
    if (heights && r < heights->size()) (*heights)[r] = result;
    return result;
}

void TableLayout::RecomputeRowHeight(uint32_t r)
{
    // Fills the cache first: ComputeRowHeight stores its result just when the vector already has
    // an entry for the row, and reads the rows above from it.
    GetRowHeights();
    ComputeRowHeight(r, &m_rowHeights);
    m_rowEdges.clear();
}

float TableLayout::RowContentHeight(uint32_t r)
{
    GetRowHeights();
    return RowNeed(r, &m_rowHeights, false);
}

// ---- Edges and rectangles ----

float TableStartX(Table& table, bool rtl)
{
    const Transformation world = GetWorldTransform(table);
    return rtl ? world.frame.x + world.frame.width : world.frame.x;
}

const std::vector<float>& TableLayout::GetColumnEdges()
{
    const bool rtl = IsRtl(*m_table);
    const float start = TableStartX(*m_table, rtl);
    // The start is compared as well as the count, so a table that moved gets new edges. In a
    // right-to-left table the edges descend: from 1000, widths 300 and 200 give 700 and 500.
    if (m_columnEdges.size() != m_table->GetColumnCount() || start != m_columnStart) {
        m_columnEdges.clear();
        m_columnStart = start;
        float x = start;
        for (float width : m_table->GetData().grid) {
            x += rtl ? -width : width;
            m_columnEdges.push_back(x);
        }
    }
    return m_columnEdges;
}

const std::vector<float>& TableLayout::GetRowEdges()
{
    const float top = GetWorldTransform(*m_table).frame.y;
    // Checks the count and the top of the table, not the heights, which is why the methods that
    // change a height clear this vector.
    if (m_rowEdges.size() != m_table->GetRowCount() || top != m_rowStart) {
        m_rowEdges.clear();
        m_rowStart = top;
        float y = top;
        for (float height : GetRowHeights()) {
            y += height;
            m_rowEdges.push_back(y);
        }
    }
    return m_rowEdges;
}

OptRectF TableLayout::GetCellRect(uint32_t row, uint32_t column)
{
    const std::vector<float>& columns = GetColumnEdges();
    const std::vector<float>& rows = GetRowEdges();
    const Cell& cell = m_table->CellAt(row, column);
    if (cell.IsMergeContinuation()) return OptRectF{};
    // A span that runs past the grid is cut at the last column, and likewise at the last row
    // below. A span of 0 is taken as 1.
    const uint32_t lastColumn =
        std::min<uint32_t>(column + std::max<uint32_t>(cell.gridSpan, 1) - 1, uint32_t(columns.size()) - 1);
    const uint32_t lastRow =
        std::min<uint32_t>(row + std::max<uint32_t>(cell.rowSpan, 1) - 1, uint32_t(rows.size()) - 1);
    const float left = column == 0 ? TableStartX(*m_table, IsRtl(*m_table)) : columns[column - 1];
    const float right = columns[lastColumn];
    const float top = row == 0 ? GetWorldTransform(*m_table).frame.y : rows[row - 1];
    const float bottom = rows[lastRow];
    // In a right-to-left table the right value is the smaller one, so the width is negative;
    // callers that need a plain rectangle normalize it.
    return OptRectF{1, left, top, right - left, bottom - top};
}

OptRectF TableLayout::GetRectOfCell(const Cell& cell)
{
    const std::pair<int, int> at = FindCellPosition(cell);
    if (at.first < 0) throw std::out_of_range("GetCellRange");
    // A merge continuation is answered with the rectangle of the whole area it belongs to, where
    // GetCellRect would return an empty one.
    const CellArea area = m_table->GetCellSpan(uint32_t(at.first), uint32_t(at.second));
    return GetCellRect(area.firstRow, area.firstColumn);
}

float TableLayout::GetAreaHeight(uint32_t row, uint32_t column)
{
    const Cell& cell = m_table->CellAt(row, column);
    // Just a vertical continuation has no height here; a horizontal one still gets that of its
    // rows.
    if (cell.vMerge) return 0.0f;
    const std::vector<float>& rows = GetRowEdges();
    const uint32_t last =
        std::min<uint32_t>(row + std::max<uint32_t>(cell.rowSpan, 1) - 1, uint32_t(rows.size()) - 1);
    const float top = row == 0 ? GetWorldTransform(*m_table).frame.y : rows[row - 1];
    return rows[last] - top;
}

std::pair<int, int> TableLayout::FindCellPosition(const Cell& cell) const
{
    const TableData& data = m_table->GetData();
    // Tests by address whether the cell still sits at the kept position. The keys of the map are
    // compared but never dereferenced, so entries for cells that are gone do no harm.
    const auto holds = [&data, &cell](std::pair<int, int> at) {
        if (at.first < 0 || size_t(at.first) >= data.rows.size() || !data.rows[size_t(at.first)].Get())
            return false;
        const std::vector<CellPtr>& cells = data.rows[size_t(at.first)]->cells;
        return at.second >= 0 && size_t(at.second) < cells.size() && cells[size_t(at.second)].Get() == &cell;
    };
    const auto kept = m_cellPositions.find(&cell);
    if (kept != m_cellPositions.end() && holds(kept->second)) return kept->second;

    // The cell is new or the cells moved: map every cell where it is now.
    m_cellPositions.clear();
    for (size_t r = 0; r < data.rows.size(); ++r) {
        if (!data.rows[r].Get()) continue;
        const std::vector<CellPtr>& cells = data.rows[r]->cells;
        for (size_t c = 0; c < cells.size(); ++c)
            if (cells[c].Get()) m_cellPositions.emplace(cells[c].Get(), std::pair<int, int>{int(r), int(c)});
    }
    // A cell that is not in the table finds no entry even now, so each lookup of such a cell costs
    // a pass over the whole table.
    const auto found = m_cellPositions.find(&cell);
    return found != m_cellPositions.end() ? found->second : std::pair<int, int>{-1, -1};
}

float TableLayout::GetTotalWidth() const
{
    float total = 0.0f;
    for (float width : m_table->GetData().grid)
        total += width;
    return total;
}

float TableLayout::GetTotalHeight()
{
    float total = 0.0f;
    for (float height : GetRowHeights())
        total += height;
    return total;
}

float TableLayout::SetColumnWidth(uint32_t column, float width)
{
    std::vector<float>& grid = m_table->GetData().grid;
    if (column >= grid.size()) throw std::out_of_range("SetAt");
    grid[column] = std::max(width, ColumnMinimum(ColumnAllMerged(column)));
    return grid[column];
}

void TableLayout::SetRowHeight(uint32_t row, float height)
{
    TableData& data = m_table->GetData();
    if (row >= data.rows.size()) throw std::out_of_range("SetAt");
    // A stored 0 puts no lower bound on the row in RowNeed, which leaves it to its text and its
    // minimum.
    data.rows[row]->height = height == 0.0f ? 0.0f : std::max(height, RowMinimum(RowAllMerged(row)));
    RecomputeRowHeight(row);
}

// ---- Rows and columns ----

TableRowPtr TableLayout::GetRow(uint32_t index) const
{
    const std::vector<TableRowPtr>& rows = m_table->GetData().rows;
    if (index >= rows.size()) throw std::out_of_range("GetAt");
    return rows[index];
}

void TableLayout::AppendRow(const TableRowPtr& row)
{
    if (!row.Get()) return;
    row->AttachTo(this);
    m_table->GetData().rows.push_back(row);
    // Empty heights make the next GetRowHeights compute every row again, whereas InsertRow keeps
    // those of the other rows.
    m_rowHeights.clear();
    m_rowEdges.clear();
}

void TableLayout::InsertRow(const TableRowPtr& row, uint32_t index)
{
    if (!row.Get()) return;
    // The heights must be complete for the old rows before one is added. The entry inserted below
    // then keeps the count in step, and GetRowHeights sees no reason to recompute.
    GetRowHeights();
    row->AttachTo(this);
    std::vector<TableRowPtr>& rows = m_table->GetData().rows;
    const size_t at = std::min<size_t>(index, rows.size());
    rows.insert(rows.begin() + ptrdiff_t(at), row);
    // The new entry is the stored height, not yet raised to the row's text or minimum;
    // RecomputeRowHeight or LayoutAt does that.
    m_rowHeights.insert(m_rowHeights.begin() + ptrdiff_t(std::min(at, m_rowHeights.size())), row->height);
    m_rowEdges.clear();
}

TableRowPtr TableLayout::RemoveRow(uint32_t index)
{
    // Fetched while the row is still there, so that erasing one entry below leaves the heights of
    // the remaining rows matched to them.
    GetRowHeights();
    std::vector<TableRowPtr>& rows = m_table->GetData().rows;
    if (index >= rows.size()) throw std::out_of_range("Remove");
    // Holds the row before the erase takes it out of the table, since it is the return value.
    TableRowPtr row = rows[index];
    rows.erase(rows.begin() + ptrdiff_t(index));
    if (index < m_rowHeights.size()) m_rowHeights.erase(m_rowHeights.begin() + ptrdiff_t(index));
    m_rowEdges.clear();
    return row;
}

ColumnRecord TableLayout::GetColumn(uint32_t column) const
{
    ColumnRecord record;
    if (column >= m_table->GetColumnCount()) return record;
    // Rows too short for the column are passed over, so the record can hold fewer cells than there
    // are rows; InsertColumn refuses such a record.
    for (const TableRowPtr& row : m_table->GetData().rows)
        if (column < row->cells.size()) record.push_back(row->cells[column]);
    return record;
}

void TableLayout::InsertColumn(uint32_t column, float width, const ColumnRecord& cells)
{
    TableData& data = m_table->GetData();
    if (cells.size() != data.rows.size()) return;
    const float stored = std::max(width, ColumnMinimum(ColumnAllMerged(column)));
    // A column past the end is appended to the grid.
    data.grid.insert(data.grid.begin() + ptrdiff_t(std::min<size_t>(column, data.grid.size())), stored);
    for (size_t r = 0; r < data.rows.size(); ++r) {
        TableRow& row = *data.rows[r];
        row.InsertCell(column, cells[r]);
        if (cells[r].Get()) cells[r]->layout = row.layout;
    }
    m_columnEdges.clear();
}

void TableLayout::RemoveColumn(uint32_t column)
{
    TableData& data = m_table->GetData();
    // Past the last column nothing happens, where SetColumnWidth throws.
    if (column >= data.grid.size()) return;
    data.grid.erase(data.grid.begin() + ptrdiff_t(column));
    for (const TableRowPtr& row : data.rows)
        if (column < row->cells.size()) row->cells.erase(row->cells.begin() + ptrdiff_t(column));
    m_columnEdges.clear();
}

void TableLayout::SetCell(uint32_t row, uint32_t column, const CellPtr& cell)
{
    ReplaceCell(row, column, cell);
}

CellPtr TableLayout::ReplaceCell(uint32_t row, uint32_t column, const CellPtr& cell)
{
    TableData& data = m_table->GetData();
    if (row >= data.rows.size() || column >= data.rows[row]->cells.size()) throw std::out_of_range("SetAt");
    if (cell.Get()) cell->layout = this;
    // Taken before the slot is overwritten, so the caller receives the cell that was there.
    CellPtr old = data.rows[row]->cells[column];
    data.rows[row]->cells[column] = cell;
    return old;
}

// ---- Laying out ----

void TableLayout::StoreTransformation(const Transformation& world)
{
    TableData& data = m_table->GetData();
    Transformation requested = world;
    // The stored transformation of a table with an owner is in the owner's child coordinates, so
    // the world value is mapped back first. Without an owner the world value is stored as it is,
    // subject to the table's locks.
    if (const Form* owner = data.owner) {
        const Transformation G = GetWorldTransform(*owner);
        requested = WorldToChildTransform(G, data.transformation, OwnerChildFrame(*owner, G), world);
    }
    ApplyTransformLocks(*m_table, data.transformation, requested);
}

OptRectF TableLayout::AreaRect(const CellArea& area, float originY) const
{
    // Reads the vectors directly instead of through the getters, because LayoutAt calls this while
    // the heights are still changing and edges cached now would be out of date. The column edges
    // and one height per row must be filled beforehand.
    const std::vector<float>& columns = m_columnEdges;
    const bool rtl = IsRtl(*m_table);
    const float left = area.firstColumn == 0 ? TableStartX(*m_table, rtl) : columns[area.firstColumn - 1];
    const float right = columns[std::min<size_t>(area.lastColumn, columns.size() - 1)];
    float top = originY;
    for (uint32_t i = 0; i < area.firstRow; ++i)
        top += m_rowHeights[i];
    float bottom = originY;
    for (uint32_t i = 0; i <= area.lastRow && i < m_rowHeights.size(); ++i)
        bottom += m_rowHeights[i];
    return OptRectF{1, left, top, right - left, bottom - top};
}

void TableLayout::LayoutRowCells(uint32_t row, float originY)
{
    const uint32_t columns = m_table->GetColumnCount();
    for (uint32_t c = 0; c < columns; ++c) {
        const CellArea area = m_table->GetCellSpan(row, c);
        // Takes each area once, at its bottom right position: an area over rows 0 and 1 and
        // columns 0 and 1 is laid out at row 1, column 1. By then the rows above have their final
        // heights.
        if (area.lastRow != row || area.lastColumn != c) continue;
        Cell& origin = *m_table->GetCell(area.firstRow, area.firstColumn);
        if (!origin.HasText()) continue;
        SetCellFrameSize(origin, AreaRect(area, originY));
        // Must follow SetCellFrameSize, which leaves the size of the whole area in contentSize.
        // Without the measuring, RowNeed would take that for the height of the text and the row
        // could not shrink.
        MeasureCellContent(origin);
    }
}

void TableLayout::LayoutAt(PointF origin)
{
    Transformation world = GetWorldTransform(*m_table);
    world.frame.x = origin.x;
    world.frame.y = origin.y;
    StoreTransformation(world);

    TableData& data = m_table->GetData();
    // Starts from the stored heights, so that AreaRect finds an entry for each row and rows that
    // grew in an earlier layout can become lower again.
    m_rowHeights.clear();
    for (const TableRowPtr& row : data.rows)
        m_rowHeights.push_back(row->height);
    m_columnEdges.clear();
    // Called for its effect: AreaRect uses the member vector and does not fill it.
    GetColumnEdges();
    for (uint32_t r = 0; r < data.rows.size(); ++r) {
        // The first pass measures the text at the column widths, the height is then computed from
        // it, and the second pass lays the text out in the rectangle with the final height.
        LayoutRowCells(r, origin.y);
        m_rowHeights[r] = ComputeRowHeight(r, &m_rowHeights);
        LayoutRowCells(r, origin.y);
    }
    m_rowEdges.clear();

    // Read again, because what StoreTransformation kept may differ from the request after the
    // locks.
    world = GetWorldTransform(*m_table);
    const float width = GetTotalWidth();
    // Keeps the right edge in place, where a right-to-left table starts: x 1000 and width 500 with
    // a grid of 400 give x 1100.
    if (IsRtl(*m_table)) world.frame.x = world.frame.x + world.frame.width - width;
    world.frame.width = width;
    world.frame.height = GetTotalHeight();
    world.frame.valid = 1;
    world.rotation = Util::Degree(0);
    StoreTransformation(world);
    m_columnEdges.clear();
}

void TableLayout::FitToFrame(const OptRectF& frame, bool useStoredHeights)
{
    TableData& data = m_table->GetData();
    // Columns keep their proportions; a column held at its minimum takes its
    // excess from the wider columns, the narrowest first.
    float total = GetTotalWidth();
    if (total > 0.0f) {
        float width = frame.width;
        float ratio = width / total;
        // The map is ordered by width, so the narrowest columns come first, and columns of equal
        // width are handled together with the same ratio.
        std::map<float, std::vector<uint32_t>> groups;
        for (uint32_t c = 0; c < data.grid.size(); ++c)
            groups[data.grid[c]].push_back(c);
        for (const auto& [size, columns] : groups) {
            float assigned = 0.0f;
            for (uint32_t c : columns) {
                // Columns of 300000 and 600000 fitted to 600000 start with a ratio of 2/3. The
                // first would get 200000 and is raised to 208280; the second then takes the
                // remaining 391720, so the total still fits.
                data.grid[c] = std::max(size * ratio, ColumnMinimum(ColumnAllMerged(c)));
                assigned += data.grid[c];
            }
            total -= size * float(columns.size());
            // Once the last group is done, what remains of the total is about 0, and dividing by
            // it would spoil the ratio.
            if (total <= 0.5f) break;
            width -= assigned;
            ratio = width / total;
        }
    }
    m_columnEdges.clear();

    float height = GetTotalHeight();
    if (height > 0.0f) {
        float target = frame.height;
        float ratio = target / height;
        std::map<float, std::vector<uint32_t>> groups;
        const std::vector<float> laidOut = GetRowHeights();
        for (uint32_t r = 0; r < data.rows.size(); ++r)
            groups[useStoredHeights ? data.rows[r]->height : laidOut[r]].push_back(r);
        for (const auto& [size, rows] : groups) {
            float assigned = 0.0f;
            for (uint32_t r : rows) {
                const float v = size * ratio;
                // A row whose stored height is 0 keeps 0 when the stored heights are scaled, so it
                // goes on following its text.
                data.rows[r]->height = v == 0.0f ? 0.0f : std::max(v, RowMinimum(RowAllMerged(r)));
                assigned += data.rows[r]->height;
            }
            height -= size * float(rows.size());
            if (height <= 0.5f) break;
            target -= assigned;
            ratio = target / height;
        }
    }
    // Lays out from the heights just stored. Rows still grow to their text, so the table can end
    // up taller than the requested frame.
    LayoutAt(PointF{frame.x, frame.y});
}

void TableLayout::FitFrameToLayout()
{
    Transformation world = GetWorldTransform(*m_table);
    const float width = GetTotalWidth();
    // TableStartX is the right edge here; it stays where it is and the table grows or shrinks to
    // the left.
    if (IsRtl(*m_table)) world.frame.x = TableStartX(*m_table, true) - width;
    world.frame.width = width;
    world.frame.height = GetTotalHeight();
    world.frame.valid = 1;
    world.rotation = Util::Degree(0);
    StoreTransformation(world);
    m_columnEdges.clear();
    m_rowEdges.clear();
}

// ---- Table-level entry points ----

namespace {

void TableLayoutNotifyRoot(Table& table, bool dropAll)
{
    if (Form* owner = table.GetOwner()) {
        // For a table inside a group the outermost form is told, and its group is fitted
        // afterwards; the table's own frame must therefore be stored before this call.
        Form& root = FindRootForm(*owner);
        root.Changed(0, dropAll);
        FitGroupToChildren(root);
    } else {
        table.Changed(0, dropAll);
    }
}

} // namespace

void UpdateTableLayout(Table& table)
{
    TableLayout& layout = table.GetLayout();
    const Transformation world = GetWorldTransform(table);
    layout.LayoutAt(PointF{world.frame.x, world.frame.y});
    layout.FitFrameToLayout();
    TableLayoutNotifyRoot(table, true);
}

void EnsureTableLaidOut(Table& table)
{
    if (table.GetRowCount() == 0 || table.GetColumnCount() == 0) return;
    const Cell& first = table.CellAt(0, 0);
    // The first cell alone decides: text with custom insets there counts as laid out. A table
    // whose first cell has no text is laid out at every call.
    if (first.HasText() && first.contents->HasCustomInsets()) return;
    const Transformation world = GetWorldTransform(table);
    table.GetLayout().LayoutAt(PointF{world.frame.x, world.frame.y});
}

void RelayoutCellArea(Cell& cell)
{
    Table* table = cell.GetTable();
    if (!table) return;
    TableLayout& layout = table->GetLayout();
    const std::pair<int, int> at = layout.FindCellPosition(cell);
    if (at.first < 0) throw std::out_of_range("GetCellRange");
    const CellArea area = table->GetCellSpan(uint32_t(at.first), uint32_t(at.second));
    // Works from the contentSize the cell has now, so the changed text must be measured before
    // this function is called.
    layout.RecomputeRowHeight(area.lastRow);
    for (uint32_t c = 0; c < table->GetColumnCount(); ++c) {
        const CellArea a = table->GetCellSpan(area.lastRow, c);
        Cell& origin = *table->GetCell(a.firstRow, a.firstColumn);
        if (!origin.HasText()) continue;
        // The row's height may have changed, so every text in an area that touches the row gets
        // its new rectangle, not just the edited cell's. GetCellRect rebuilds the row edges that
        // RecomputeRowHeight cleared.
        SetCellFrameSize(origin, layout.GetCellRect(a.firstRow, a.firstColumn));
        MeasureCellContent(origin);
    }
    layout.FitFrameToLayout();
    TableLayoutNotifyRoot(*table, true);
}

std::pair<uint32_t, uint32_t> GetLineSegmentExtent(const TableLine& line)
{
    const Table& table = *line.table;
    const uint32_t rows = table.GetRowCount(), columns = table.GetColumnCount();
    const uint32_t positions = line.horizontal ? columns : rows;
    if (positions == 0) return {0, 0};
    const bool lastBoundary = line.horizontal ? line.index + 1 >= rows : line.index + 1 >= columns;
    // No cell lies beyond the last boundary, so no merge can cross it and the segment runs the
    // full length.
    if (lastBoundary) return {0, positions - 1};
    // The cell after the line at a position continues a merge across it.
    const auto crossed = [&](uint32_t p) {
        const Cell& after =
            line.horizontal ? table.CellAt(line.index + 1, p) : table.CellAt(p, line.index + 1);
        return line.horizontal ? after.vMerge : after.hMerge;
    };
    // Grows both ways from the given position until a merge crosses the line. With four columns, a
    // row boundary at position 2 and a merge crossing at column 1, the result is (2, 3). The given
    // position itself is not tested.
    uint32_t first = line.position, last = line.position;
    while (first > 0 && !crossed(first - 1))
        --first;
    while (last + 1 < positions && !crossed(last + 1))
        ++last;
    return {first, last};
}

void SetCellFrameSize(Cell& cell, const OptRectF& rect)
{
    if (!cell.HasText()) return;
    cell.contentSize = SizeF{rect.width, rect.height};
    cell.contents->LayoutInFrame(rect);
}

void MeasureCellContent(Cell& cell)
{
    if (!cell.HasText()) return;
    const OptRectF bounds = cell.contents->GetTextBounds();
    // The margins are ordered left, top, right, bottom, so 0 and 2 widen the size and 1 and 3
    // heighten it.
    cell.contentSize = SizeF{bounds.width + cell.margins[0] + cell.margins[2],
                             bounds.height + cell.margins[1] + cell.margins[3]};
}

} // namespace Qel::Shape::Table
