/*
 * Moves a table's locks, placement, sizes, fills, effects and style settings into a property bag
 * and applies bag values back to the table. The bag is a merge target: export merges one value per
 * line or cell of the target range, so a key with differing values ends up mixed and the readers
 * then return nothing. Both directions take effective fills from the applied style grid, which
 * combines a cell's own fill with the table style. Import therefore resets that grid after it
 * changes fills or effects, and reports the change.
 */
#include "shape/table/edit/tableproperties.h"

#include "shape/form/formbag.h"
#include "shape/form/formtree.h"
#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "shape/table/cellborders.h"
#include "shape/table/cellrange.h"
#include "shape/table/style/appliedstylegrid.h"
#include "shape/table/table.h"
#include "shape/table/tablelayout.h"

namespace Qel::Shape::Table {

using Memory::UniquePtr;
using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyStateAttached;

namespace {

// HasValue is tested first because a missing key and a mixed one both have to come back as
// nothing, never as a number.
std::optional<float> TablePropertyFloat(const PropertyBag& bag, LONG key)
{
    if (!bag.HasValue(key)) return std::nullopt;
    return bag.GetValue<float>(key);
}

// Yields an empty pointer when the bag has no single value for the key, so callers test Get()
// before they look inside.
PropertyBagPtr TablePropertyNested(const PropertyBag& bag, LONG key)
{
    if (!bag.HasValue(key)) return {};
    return bag.GetValue<PropertyBagPtr>(key);
}

// The effective fill of a merged cell: the one of its origin's position.
UniquePtr<Brush> TablePropertyCellFill(const Table& table, const AppliedStyleGrid& grid, uint32_t row,
                                       uint32_t column)
{
    // Covered positions of a merge are mapped to its first row and column, so a 2 by 2 merge at
    // (1, 1) gives the fill of (1, 1) for (2, 2) too.
    const CellArea area = table.GetCellSpan(row, column);
    return grid.At(area.firstRow, area.firstColumn).fill;
}

} // namespace

// The low 32 bits become the first word and the high 32 bits the second: 0x0000000100000002 gives
// the pair 2, 1.
Qel::Type::Flag TableOptionFlags(uint64_t flags)
{
    return Qel::Type::Flag(uint32_t(flags & 0xFFFFFFFFu), uint32_t(flags >> 32));
}

std::optional<float> ReadColumnWidthProperty(const PropertyBag& bag)
{
    return TablePropertyFloat(bag, TableBagKey::ColumnWidth);
}

std::optional<float> ReadRowHeightProperty(const PropertyBag& bag)
{
    return TablePropertyFloat(bag, TableBagKey::RowHeight);
}

// Merges into whatever the bag already holds, so exporting several forms into one bag leaves a
// single value only where they agree. The theme is needed to resolve fills and effects that come
// from the table style.
void Table::ExportProperties(PropertyBag& bag, const Theme* theme)
{
    // Has to come first, because the row heights below are read from the layout and not from the
    // stored table data.
    EnsureTableLaidOut(*this);
    bag.MergeValue(FormBagKey::Locks, ExportLocks(*this), PropertyStateAttached);
    bag.MergeValue(FormBagKey::Placement, ExportTransformProperties(*this), PropertyStateAttached);

    // A table without rows or columns has no target range to walk; its background, effects and
    // options are still exported below.
    if (GetRowCount() > 0 && GetColumnCount() > 0) {
        const CellSelection range = BorderTargetRange(*this);
        for (uint32_t c = range.OuterLeftColumn(*this); c <= range.OuterRightColumn(*this); ++c)
            MergeFloat(bag, TableBagKey::ColumnWidth, m_data->grid[c], PropertyStateAttached);
        // Laid-out heights are used since a row can be taller than its stored height when its text
        // needs the room. Both outer bounds of the range are inclusive.
        const std::vector<float> heights = m_layout->GetRowHeights();
        for (uint32_t r = range.OuterTopRow(*this); r <= range.OuterBottomRow(*this); ++r)
            MergeFloat(bag, TableBagKey::RowHeight, heights[r], PropertyStateAttached);

        const Memory::SharePtr<AppliedStyleGrid> grid = GetAppliedStyleGrid(theme);
        const CellRangeIterator end = CellRangeIterator::End(*this, range);
        for (CellRangeIterator it = CellRangeIterator::Begin(*this, range); it != end; it.Next()) {
            const UniquePtr<Brush> fill = TablePropertyCellFill(*this, *grid, it.Row(), it.Column());
            // Runs for a null fill as well, so a cell without a fill also takes part in the merge.
            ExportFillBag(bag, fill.Get());
            if (fill.Get() && fill->GetType() == Brush::kImage) MergeBool(FormBagKey::ImageFill, bag, true);
        }
    }

    // The background goes into a nested bag under its own key, which keeps it apart from the cell
    // fills merged above.
    if (const UniquePtr<Brush> background = GetBackgroundFill(theme); background.Get()) {
        PropertyBagPtr nested = PropertyBag::CreateShared(true);
        background->ExportProperties(nested);
        bag.MergeValue(TableBagKey::BackgroundFill, nested, PropertyStateAttached);
        if (background->GetType() == Brush::kImage) MergeBool(FormBagKey::ImageFill, bag, true);
    }
    if (const UniquePtr<Effects> effects = GetBackgroundEffect(theme); effects.Get()) {
        ExportEffectsBag(effects.Get(), bag);
    } else {
        // A table without effects exports an empty set, so that the effect keys are still written
        // and can be merged with those of other forms.
        const std::unique_ptr<Effects> none = Effects::Create();
        ExportEffectsBag(none.get(), bag);
    }

    bag.MergeValue(TableBagKey::Options, TableOptionFlags(m_data->styleSettings.GetFlags()));
    // The key is left out when the table has no style, so a reader has to expect it to be missing.
    if (const GUID* id = m_data->styleSettings.GetStyleId()) bag.MergeValue(TableBagKey::StyleId, id);
    MergeBool(FormBagKey::Key114, bag, true);
    MergeBool(TableBagKey::TableExport, bag, true);
    bag.SetMerged(true);
}

// Applies the parts in a fixed order: locks, placement, background, effects, then cell fills. Keys
// that are missing or mixed leave their part of the table as it is. Column widths, row heights,
// options and the style id are not read here.
void Table::ImportProperties(PropertyBag& bag, const Theme* theme)
{
    ImportLocks(bag, *this);
    if (const PropertyBagPtr placement = TablePropertyNested(bag, FormBagKey::Placement); placement.Get())
        ImportTransformProperties(*placement, *this);

    const PropertyBagPtr background = TablePropertyNested(bag, TableBagKey::BackgroundFill);
    // A nested bag counts only when it is marked as merged and names one brush type; without a
    // type there is no kind of fill to build.
    if (background.Get() && background->IsMerged() && background->HasValue(BrushKey::Type)) {
        const UniquePtr<Brush> current = GetBackgroundFill(theme);
        UniquePtr<Brush> result;
        // The import starts from a copy of the effective background, so values the bag doesn't
        // mention can carry over even when that background came from the style.
        ImportFillBag(bag, TableBagKey::BackgroundFill, current.Get() ? current->Clone() : nullptr, result);
        if (result.Get()) {
            SetOwnFill(result);
            // The cached grid still holds fills resolved before the change; the cell part below
            // asks for the grid again and must not get the old one.
            ResetAppliedStyleGrid();
            Changed(0, true);
        }
    }
    const PropertyBagPtr effectsBag = TablePropertyNested(bag, FormBagKey::Effects);
    if (effectsBag.Get() && effectsBag->IsMerged()) {
        const UniquePtr<Effects> current = GetBackgroundEffect(theme);
        UniquePtr<Effects> result;
        // With no current effects an empty set serves as the starting point, so the import has
        // something to apply the bag to.
        ImportEffectsBag(bag, current.Get() ? current->Clone() : Effects::Create(), result);
        if (result.Get()) {
            SetOwnEffects(result);
            ResetAppliedStyleGrid();
            Changed(0, true);
        }
    }

    const PropertyBagPtr fillBag = TablePropertyNested(bag, FormBagKey::Fill);
    if (fillBag.Get() && GetRowCount() > 0 && GetColumnCount() > 0) {
        const CellSelection range = BorderTargetRange(*this);
        const Memory::SharePtr<AppliedStyleGrid> grid = GetAppliedStyleGrid(theme);
        // Cells and their effective fills are collected before the first SetFill, so each new fill
        // is worked out from the state before the edit.
        std::vector<std::pair<CellPtr, UniquePtr<Brush>>> cells;
        const CellRangeIterator end = CellRangeIterator::End(*this, range);
        for (CellRangeIterator it = CellRangeIterator::Begin(*this, range); it != end; it.Next())
            cells.emplace_back(it.GetCell(), TablePropertyCellFill(*this, *grid, it.Row(), it.Column()));
        if (fillBag->HasValue(BrushKey::Type)) {
            // A new kind replaces every fill; a change within the kind keeps
            // each cell's other fill values.
            // A kind no brush has changes nothing (the cells keep their fills).
            const Brush::Type type = fillBag->GetValue<Brush::Type>(BrushKey::Type);
            const bool known = type >= Brush::kEmpty && type <= Brush::kGroup;
            for (auto& [cell, effective] : cells) {
                // The type is the same for all the cells, so an unknown one ends the loop at the
                // first cell.
                if (!known) break;
                // With the same kind, a copy of the effective fill is changed; with another kind,
                // a fresh brush is. A cell that showed a style's solid fill and gets a new colour
                // thus ends up with its own solid fill.
                std::unique_ptr<Brush> brush = effective.Get() && effective->GetType() == type
                                                   ? effective->Clone()
                                                   : Brush::CreateOfType(type);
                if (brush) brush->ImportProperties(fillBag);
                cell->SetFill(UniquePtr<Brush>::Adopt(std::move(brush)));
            }
        } else if (fillBag->HasValue(BrushKey::ImageEffects) ||
                   (fillBag->HasValue(BrushKey::ImageReset) &&
                    fillBag->GetValue<bool>(BrushKey::ImageReset))) {
            // A picture change reaches the picture fills only.
            const UniquePtr<Brush> current = GetBackgroundFill(theme);
            // The table's background is changed along with the cells here, but only when it is
            // itself an image.
            if (current.Get() && current->GetType() == Brush::kImage) {
                if (std::unique_ptr<Brush> copy = current->Clone()) {
                    copy->ImportProperties(fillBag);
                    SetOwnFill(UniquePtr<Brush>::Adopt(std::move(copy)));
                }
            }
            for (auto& [cell, effective] : cells) {
                if (!effective.Get() || effective->GetType() != Brush::kImage) continue;
                if (std::unique_ptr<Brush> copy = effective->Clone()) {
                    copy->ImportProperties(fillBag);
                    cell->SetFill(UniquePtr<Brush>::Adopt(std::move(copy)));
                }
            }
        }
    }
    // Runs even when no fill was set, so the locks and placement applied at the top are reported
    // as well.
    ResetAppliedStyleGrid();
    Changed(0, true);
}

} // namespace Qel::Shape::Table
