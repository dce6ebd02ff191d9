// The table side of the cell fill, table style and border commands: fills
// reach the target cells through the table's property import, the style
// settings change as a whole or one option at a time, and a border preset
// can be asked whether the target range already shows it (the border
// commands then take it off instead). None records undo: the commands that
// call them record the step first.
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "shape/render/imagesource.h"
#include "shape/style/color.h"
#include "shape/table/style/tablestylesettings.h"
#include "shape/table/table.h"

namespace Qel::Shape::Table {

// Fills of the target range (the valid selection, else every cell). An
// empty brush handle changes nothing and answers false.
bool ApplyCellFill(const Memory::UniquePtr<Brush>& brush, Table& table, const Theme* theme);
// An own fill that paints nothing: the style's fill no longer shows.
bool ClearCellFill(Table& table, const Theme* theme);
bool SetCellSolidFill(Table& table, const Color& color, const Theme* theme);
// False for an empty picture.
bool SetCellPictureFill(const Render::ImageSourcePtr& picture, Table& table, const Theme* theme);

// Default style settings (no style, first row and banded rows); with
// clearDirect the table's own fill and effects and every cell's own fill and
// pens go as well.
void ResetTableFormatting(Table& table, bool clearDirect);
// The settings replace the table's; the style grids are rebuilt.
void SetTableStyleSettings(const TableStyleSettings& settings, Table& table);
// Inverts one option bit (the corner bits follow).
void ToggleTableStyleOption(unsigned bit, Table& table);

// Whether every edge the preset mode (1 to 12) sets in the target range
// already shows the pen, read from the effective pens of the applied style
// grid. An empty pen asks whether those edges all show one common pen.
bool IsBorderPresetApplied(int mode, Memory::UniquePtr<Pen> pen, Table& table, const Theme* theme);

// The single edges and edge groups of the presets; an empty pen is filled
// with the first effective pen met and compared from then on.
bool TestRangeLeftBorder(Table& table, Memory::UniquePtr<Pen>& pen, const Theme* theme);
bool TestRangeTopBorder(Table& table, Memory::UniquePtr<Pen>& pen, const Theme* theme);
bool TestRangeRightBorder(Table& table, Memory::UniquePtr<Pen>& pen, const Theme* theme);
bool TestRangeBottomBorder(Table& table, Memory::UniquePtr<Pen>& pen, const Theme* theme);
bool TestRangeDiagonalDown(Table& table, Memory::UniquePtr<Pen>& pen, const Theme* theme);
bool TestRangeDiagonalUp(Table& table, Memory::UniquePtr<Pen>& pen, const Theme* theme);
bool TestRangeInsideHorizontal(Table& table, Memory::UniquePtr<Pen>& pen, const Theme* theme);
bool TestRangeInsideVertical(Table& table, Memory::UniquePtr<Pen>& pen, const Theme* theme);
bool TestRangeInsideBorders(Table& table, Memory::UniquePtr<Pen>& pen, const Theme* theme);
bool TestRangeOutsideBorders(Table& table, Memory::UniquePtr<Pen>& pen, const Theme* theme);

} // namespace Qel::Shape::Table
