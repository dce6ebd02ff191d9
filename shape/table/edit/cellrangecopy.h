// Cell ranges travel between tables as whole tables: the selected cells copy
// out as a new free-standing table, and a table's cells paste into another
// table, as a block at one position (the target grows when the block does
// not fit) or repeated over a selected range. Merged cells of the target
// that cross the edge of the pasted region are cut first, so that no merge
// straddles it.
#pragma once

#include "shape/table/table.h"

#include <cstdint>
#include <memory>

namespace Qel::Shape::Table {

// The cells of the valid selection (merged cells that meet it whole; the
// positions of its bounding rectangle outside the selection's band get fresh
// cells) in a new table with the source's column widths, row heights and
// style settings; a copy of the whole table without a valid selection.
[[nodiscard]] std::unique_ptr<Table> CopyCellRangeAsTable(Table& table);

// Writes the source's cells into the target at the range (the target's own
// selection when the range is not valid): a single position takes the whole
// source block, growing the target as needed; a larger range is filled with
// the source repeated or cut to it. The pasted block becomes the selection.
void PasteTableIntoRange(const Table& source, Table& target, const CellSelection& range);

// The region a paste is about to overwrite.
struct CellRegion
{
    bool valid = false;
    uint32_t firstColumn = 0;
    uint32_t firstRow = 0;
    uint32_t columns = 0;
    uint32_t rows = 0;
};
// Cuts the merged cells crossing the region's edge: an origin outside keeps
// the part before the region, and the positions outside the region that it
// covered get cells of their own with its formatting.
void CutMergesAtRegion(Table& table, const CellRegion& region);

} // namespace Qel::Shape::Table
