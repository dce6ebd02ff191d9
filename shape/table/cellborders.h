// The border presets of cell ranges: one pen put on chosen edges of the
// selected cells (or the whole table) in one step, and the diagonal of a
// single cell. A merged cell's pens are those of its origin; setting an edge
// also sets the facing pen of the cell across it, so both agree.
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "shape/table/table.h"

namespace Qel::Shape::Table {

enum BorderPresetMode : int
{
    kBorderPresetLeft = 1,
    kBorderPresetTop = 2,
    kBorderPresetRight = 3,
    kBorderPresetBottom = 4,
    kBorderPresetDiagonalDown = 5,
    kBorderPresetDiagonalUp = 6,
    kBorderPresetInsideHorizontal = 7,
    kBorderPresetInsideVertical = 8,
    kBorderPresetInside = 9,
    kBorderPresetOutside = 10,
    kBorderPresetAll = 11,
    kBorderPresetNone = 12,
};

// A pen that draws nothing: an empty fill, two points wide, the default
// line values (the eraser and the no-border preset put it on edges).
[[nodiscard]] Memory::UniquePtr<Pen> CreateNoLinePen();

// The range the presets work on: the valid cell selection, else the whole
// table.
CellSelection BorderTargetRange(const Table& table);

// Applies a preset mode 1 to 12 to the target range (other values change
// nothing); mode 12 puts a pen that draws nothing on every edge in and
// around the range and removes the own diagonals. No notification.
void ApplyBorderPresetMode(Table& table, int mode, const Memory::UniquePtr<Pen>& pen);
// The same, then the style grid is dropped and the root form told.
void ApplyBorderPreset(const Memory::UniquePtr<Pen>& pen, int mode, Table& table);

// Sets the diagonal (downward: top left to bottom right) of the merged cell
// at the position, selects the position as given and tells the root form.
void SetCellDiagonal(Table& table, uint32_t row, uint32_t column, const Memory::UniquePtr<Pen>& pen,
                     bool downward);

} // namespace Qel::Shape::Table
