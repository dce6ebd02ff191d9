/*
 * Copies a block of cells out into a new table, and writes a table's cells over a block of another
 * one. Copying out measures the selection twice: an outer rectangle sizes the new table, and an
 * inner band decides which positions bring their cell along. Pasting fixes the destination from
 * the range, clears the target's selection, cuts merges at the block's edge, grows the target if
 * needed, writes the cells, then normalizes merges and selects the block. The destination has to
 * be worked out first, because the later steps change the selection and the grid it is read from.
 */
#include "shape/table/edit/cellrangecopy.h"

#include "shape/form/shapeengine.h"
#include "shape/table/cellcreation.h"
#include "shape/table/cellrange.h"
#include "shape/table/edit/tablelines.h"
#include "shape/table/tablelayout.h"

#include <algorithm>

namespace Qel::Shape::Table {

namespace {

// What a copied or pasted-into table drops: the layout caches and both style
// grids.
void CellRangeCopyDropCaches(Table& table)
{
    table.ResetStyleGrids();
    table.GetLayout().DropCaches();
}

// Both ends are inclusive, so bands sharing one line overlap: 2 to 4 meets 4 to 6 because 2 <= 6
// and 4 <= 4, while 2 to 3 misses it because 4 <= 3 fails.
bool CellRangeCopyOverlaps(uint32_t first, uint32_t last, uint32_t bandFirst, uint32_t bandLast)
{
    return first <= bandLast && bandFirst <= last;
}

} // namespace

std::unique_ptr<Table> CopyCellRangeAsTable(Table& table)
{
    const CellSelection& selection = table.GetCellSelection();
    if (!selection.valid || table.GetRowCount() == 0 || table.GetColumnCount() == 0) {
        auto copy = std::make_unique<Table>(table);
        CellRangeCopyDropCaches(*copy);
        copy->Changed(0, true);
        return copy;
    }
    const uint32_t top = selection.OuterTopRow(table), bottom = selection.OuterBottomRow(table);
    const uint32_t left = selection.OuterLeftColumn(table), right = selection.OuterRightColumn(table);
    const uint32_t innerTop = selection.InnerTopRow(table), innerBottom = selection.InnerBottomRow(table);
    const uint32_t innerLeft = selection.InnerLeftColumn(table),
                   innerRight = selection.InnerRightColumn(table);

    const float inch = ShapeEngine::Instance()->unitsPerInch;
    std::unique_ptr<Table> copy = Table::CreateSizedTable(
        0, right - left + 1, Transformation(0, OptRectF{1, 0, 0, inch, inch}, Util::Degree(0)), {}, {}, true,
        false);
    TableLayout& layout = copy->GetLayout();
    for (uint32_t i = 0; i + left <= right; ++i)
        layout.SetColumnWidth(i, table.GetData().grid[left + i]);
    for (uint32_t r = top; r <= bottom; ++r) {
        std::vector<CellPtr> cells;
        for (uint32_t c = left; c <= right; ++c) {
            // The whole merged area is tested, not the single position, so a position outside the
            // band is still cloned when its merged cell reaches into the band. Otherwise the merge
            // would arrive with some of its positions replaced by fresh cells.
            const CellArea area = table.GetCellSpan(r, c);
            if (CellRangeCopyOverlaps(area.firstColumn, area.lastColumn, innerLeft, innerRight) &&
                CellRangeCopyOverlaps(area.firstRow, area.lastRow, innerTop, innerBottom))
                cells.push_back(CellPtr::Adopt(CloneCell(table.CellAt(r, c), false)));
            else
                cells.push_back(CellPtr::Adopt(Cell::Create(1, false, 1, false, {}, {}, false)));
        }
        layout.AppendRow(TableRowPtr::Adopt(TableRow::Create(table.GetRow(r)->height, cells)));
    }
    // A merged cell reaching past the copied rectangle keeps what lies in it.
    NormalizeTableMerges(*copy);
    copy->GetStyleSettings() = table.GetStyleSettings();
    CellRangeCopyDropCaches(*copy);
    copy->Changed(0, true);
    return copy;
}

void CutMergesAtRegion(Table& table, const CellRegion& region)
{
    const uint32_t rows = table.GetRowCount(), columns = table.GetColumnCount();
    // A region starting past the table's end stops here, which also keeps the unsigned
    // subtractions below from wrapping. One that starts inside but runs over is clamped: 4 columns
    // from column 3 of a 5-column table become 2.
    if (!region.valid || region.firstRow >= rows || region.firstColumn >= columns) return;
    const uint32_t regionColumns = std::min(region.columns, columns - region.firstColumn);
    const uint32_t regionRows = std::min(region.rows, rows - region.firstRow);
    if (regionColumns == 0 || regionRows == 0) return;
    const uint32_t lastRow = region.firstRow + regionRows - 1;
    const uint32_t lastColumn = region.firstColumn + regionColumns - 1;
    const auto inside = [&](uint32_t r, uint32_t c) {
        return r >= region.firstRow && r <= lastRow && c >= region.firstColumn && c <= lastColumn;
    };
    for (uint32_t r = region.firstRow; r <= lastRow; ++r) {
        for (uint32_t c = region.firstColumn; c <= lastColumn; ++c) {
            const Cell& cell = table.CellAt(r, c);
            if (!cell.IsMergeContinuation() && cell.gridSpan <= 1 && cell.rowSpan <= 1) continue;
            // Read before any span shrinks, so the replacement loops below still reach the
            // positions that the merge covered before the cut.
            const CellArea area = table.GetCellSpan(r, c);
            Cell& origin = *table.GetCell(area.firstRow, area.firstColumn);
            // For a merge over columns 1 to 4 and a region starting at column 3, the origin keeps
            // a span of 3 - 1 = 2. The row cut below works the same way.
            if (area.firstColumn < region.firstColumn) {
                origin.gridSpan = std::max<uint32_t>(region.firstColumn - area.firstColumn, 1);
                NormalizeTableMerges(table);
            }
            if (area.firstRow < region.firstRow) {
                origin.rowSpan = std::max<uint32_t>(region.firstRow - area.firstRow, 1);
                NormalizeTableMerges(table);
            }
            // The origin stays, and positions inside the region are left for the caller to
            // overwrite. If the region is just column 3 of a merge over columns 1 to 4, columns 2
            // and 4 get clones.
            for (uint32_t ar = area.firstRow; ar <= area.lastRow && ar < rows; ++ar) {
                for (uint32_t ac = area.firstColumn; ac <= area.lastColumn && ac < columns; ++ac) {
                    if ((ar == area.firstRow && ac == area.firstColumn) || inside(ar, ac)) continue;
                    table.GetLayout().SetCell(ar, ac, CellPtr::Adopt(CloneCell(table.CellAt(ar, ac), true)));
                }
            }
        }
    }
}

void PasteTableIntoRange(const Table& given, Table& target, const CellSelection& range)
{
    // Pasting a table into itself reads from a copy.
    std::unique_ptr<Table> own;
    if (&given == &target) own = std::make_unique<Table>(given);
    const Table& source = own ? *own : given;
    const uint32_t sourceRows = source.GetRowCount(), sourceColumns = source.GetColumnCount();
    if (sourceRows == 0 || sourceColumns == 0 || target.GetRowCount() == 0 || target.GetColumnCount() == 0)
        return;
    // Held by value because the range may be the target's own selection, which is replaced a few
    // lines down while the corners are still needed.
    const CellSelection r = range.valid ? range : target.GetCellSelection();
    const uint32_t destRow = r.InnerTopRow(target), destColumn = r.InnerLeftColumn(target);
    const uint32_t bandRows = r.InnerBottomRow(target) - destRow + 1;
    const uint32_t bandColumns = r.InnerRightColumn(target) - destColumn + 1;

    CellSelection cleared;
    cleared.marker = true;
    target.SetCellSelection(cleared);

    TableLayout& layout = target.GetLayout();
    // Compares the raw corners, so one merged cell with both corners on the same position counts
    // as a single position and takes the whole source block.
    const bool single = r.anchorRow == r.currentRow && r.anchorColumn == r.currentColumn;
    uint32_t blockRows = bandRows, blockColumns = bandColumns;
    if (single) {
        blockRows = sourceRows;
        blockColumns = sourceColumns;
        CutMergesAtRegion(target, CellRegion{true, destColumn, destRow, blockColumns, blockRows});
        // The target grows at its end in grid order (also in a right-to-left
        // table, so that no cell moves under the pasted block).
        while (target.GetColumnCount() < destColumn + blockColumns)
            InsertLines(false, true, target, target.GetColumnCount(), 1);
        // A 3-row block at row 2 of a 4-row target needs 2 + 3 = 5 rows, so one is added. Each
        // pass rereads the count, which is what ends the loop.
        while (target.GetRowCount() < destRow + blockRows)
            InsertLines(true, true, target, target.GetRowCount(), 1);
        for (uint32_t row = 0; row < blockRows; ++row)
            for (uint32_t column = 0; column < blockColumns; ++column)
                layout.SetCell(destRow + row, destColumn + column,
                               CellPtr::Adopt(std::make_unique<Cell>(source.CellAt(row, column))));
    } else {
        CutMergesAtRegion(target, CellRegion{true, destColumn, destRow, blockColumns, blockRows});
        // The remainder repeats a smaller source and cuts a larger one: a 5-row band takes rows 0,
        // 1, 0, 1, 0 of a 2-row source, and a 2-row band takes the first two rows of a 5-row
        // source.
        for (uint32_t row = 0; row < blockRows; ++row)
            for (uint32_t column = 0; column < blockColumns; ++column)
                layout.SetCell(destRow + row, destColumn + column,
                               CellPtr::Adopt(std::make_unique<Cell>(
                                   source.CellAt(row % sourceRows, column % sourceColumns))));
    }
    NormalizeTableMerges(target);
    CellRangeCopyDropCaches(target);

    CellSelection pasted =
        CellSelection::Between(destRow, destColumn, destRow + blockRows - 1, destColumn + blockColumns - 1);
    pasted.marker = true;
    target.SetCellSelection(pasted);
    if (target.GetOwner()) target.Changed(0, true);
    // The style grids were already reset along with the caches above, so no second reset is
    // requested.
    FinishTableEdit(target, false);
}

} // namespace Qel::Shape::Table
