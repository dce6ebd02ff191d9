/*
 * Answers questions about a marker's selection, mostly so that commands can tell whether they
 * apply. Each query goes from the marker to its site and on to the site's scan of selected forms,
 * and a gap on that way counts as nothing selected. Table and chart questions pass through a
 * services object that can be replaced for the whole process; without a replacement the built-in
 * one reads the table model. The queries change neither the selection nor the document.
 */
#include "editing/services/selectionqueries.h"

#include "document/shapes/chart.h"
#include "document/shapes/shapefactory.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markersite.h"
#include "shape/form/form.h"
#include "shape/form/holders.h"
#include "shape/table/cellrange.h"
#include "shape/table/table.h"
#include "text/layout/viewmode.h"

using Qel::Shape::Form;

namespace {

// The answers of the table model and the chart graphic: what every program
// asks unless something else is registered.
class SelectionQueryTableServices final : public IZorTableSelectionServices
{
public:
    bool IsTable(Form& form) override { return Qel::Shape::Table::TableFromForm(&form) != nullptr; }
    bool IsChart(Form& form) override
    {
        // Either sign is enough: the form's class, or its classification for charts held by
        // another class of form.
        return dynamic_cast<CZorChart*>(&form) || ClassifyShape(&form) == kShapeKindChart;
    }
    bool HasCellRange(Form& form) override
    {
        const Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(&form);
        return table && table->GetCellSelection().valid;
    }
    // Answers 0 for a form that is no table. The range's validity is not tested here, so ask
    // HasCellRange first, as CanMergeTableCells does.
    int CountCellsInRange(Form& form) override
    {
        const Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(&form);
        return table ? int(Qel::Shape::Table::CountCellsInRange(*table, table->GetCellSelection())) : 0;
    }
    bool IsRangeRectangular(Form& form) override
    {
        const Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(&form);
        const Qel::Shape::Table::CellSelection* range = table ? &table->GetCellSelection() : nullptr;
        return range && range->valid && range->HasStraightEdges(*table);
    }
    // Direction 0 compares rows, 1 compares columns, and other values answer false. In a table of
    // 4 rows, a range over rows 1 to 2 spans 2 - 1 + 1 = 2 and gives true; rows 0 to 3 span 4 and
    // give false, as the range then covers the full height.
    bool SpansPartOfTable(Form& form, int direction) override
    {
        const Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(&form);
        const Qel::Shape::Table::CellSelection* range = table ? &table->GetCellSelection() : nullptr;
        if (!range || !range->valid) return false;
        // Merged cells crossing the range's edges count whole.
        if (direction == 0)
            return range->OuterBottomRow(*table) - range->OuterTopRow(*table) + 1 < table->GetRowCount();
        if (direction == 1)
            return range->OuterRightColumn(*table) - range->OuterLeftColumn(*table) + 1 <
                   table->GetColumnCount();
        return false;
    }
};

// Null stands for the built-in services. The pointer is not owned, so a registered object must
// outlive its use here.
IZorTableSelectionServices*& RegisteredTableServices()
{
    static IZorTableSelectionServices* services = nullptr;
    return services;
}

// Never null, which is why the callers below may use the result without a test.
IZorTableSelectionServices* TableServices()
{
    static SelectionQueryTableServices builtIn;
    IZorTableSelectionServices* registered = RegisteredTableServices();
    return registered ? registered : &builtIn;
}

// The only selected form; null unless exactly one is selected.
Form* SingleSelected(IZorMarker* marker)
{
    IZorShapeScan* scan = GetSelectionScan(marker);
    return scan && scan->GetCount() == 1 ? scan->GetFormAt(0) : nullptr;
}

Form* SingleTable(IZorMarker* marker)
{
    Form* form = SingleSelected(marker);
    IZorTableSelectionServices* tables = TableServices();
    return form && tables && tables->IsTable(*form) ? form : nullptr;
}

bool InSlideView(IZorMarker* marker)
{
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    return site && site->GetViewMode() == ZorViewSlide;
}

} // namespace

void SetTableSelectionServices(IZorTableSelectionServices* services)
{
    // Passing null brings the built-in services back.
    RegisteredTableServices() = services;
}

// The integer is ignored; the handle receives just the form, which may be null.
void MakeEditorHandle(ZorEditorHandle& out, int, Form* form)
{
    out.form = form;
}

IZorShapeScan* GetSelectionScan(IZorMarker* marker)
{
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    return site ? site->GetSelection() : nullptr;
}

bool HasSelection(IZorMarker* marker)
{
    IZorShapeScan* scan = GetSelectionScan(marker);
    return scan && scan->GetCount() > 0;
}

bool IsSingleShapeSelected(IZorMarker* marker)
{
    Form* form = SingleSelected(marker);
    // One selected form is not enough: the holder must also yield something for it.
    return form && Qel::Shape::ShapeHolder(*form).Get();
}

bool IsSingleTableSelected(IZorMarker* marker)
{
    return SingleTable(marker) != nullptr;
}

bool IsSingleChartSelected(IZorMarker* marker)
{
    Form* form = SingleSelected(marker);
    IZorTableSelectionServices* services = TableServices();
    return form && services && services->IsChart(*form);
}

bool SelectionHasWordArt(IZorMarker* marker)
{
    IZorShapeScan* scan = GetSelectionScan(marker);
    if (!scan) return false;
    const int count = scan->GetCount();
    // The first hit ends the search, so other kinds of shapes in the selection do not matter.
    for (int i = 0; i < count; ++i)
        if (AsGlyphora(scan->GetFormAt(i))) return true;
    return false;
}

bool IsTableCellRangeSelected(IZorMarker* marker)
{
    Form* table = SingleTable(marker);
    return table && TableServices()->HasCellRange(*table);
}

bool CanMergeTableCells(IZorMarker* marker)
{
    Form* table = SingleTable(marker);
    IZorTableSelectionServices* tables = TableServices();
    // The tests run from left to right, so the count is taken only of a valid range. A single cell
    // leaves nothing to merge, and a range without straight edges is refused.
    return table && tables->HasCellRange(*table) && tables->CountCellsInRange(*table) > 1 &&
           tables->IsRangeRectangular(*table);
}

bool SelectionSpansPartOfTable(IZorMarker* marker, int direction)
{
    Form* table = SingleTable(marker);
    return table && TableServices()->SpansPartOfTable(*table, direction);
}

bool CanGroupSelection(IZorMarker* marker)
{
    if (!InSlideView(marker)) return false;
    IZorShapeScan* scan = GetSelectionScan(marker);
    if (!scan) return false;
    int topLevel = 0;
    const int count = scan->GetCount();
    for (int i = 0; i < count; ++i) {
        Form* form = scan->GetFormAt(i);
        // Members of a group are passed over, neither counted nor tested for the lock.
        if (!form || form->GetOwner()) continue;
        // One locked top-level form refuses the whole selection, however many others could be
        // grouped.
        if (form->IsLocked(Qel::Shape::LockNoGrp)) return false;
        ++topLevel;
    }
    // Two top-level forms and one group member count as 2 and can be grouped; one top-level form
    // and two members count as 1 and cannot.
    return topLevel >= 2;
}

bool CanUngroupSelection(IZorMarker* marker)
{
    if (!InSlideView(marker)) return false;
    IZorShapeScan* scan = GetSelectionScan(marker);
    if (!scan || scan->GetCount() == 0) return false;
    Form* first = scan->GetFormAt(0);
    if (!first) return false;
    // When the first form is a group member, its direct owner alone decides and the rest of the
    // selection is not looked at.
    if (Form* group = first->GetOwner()) return !group->IsLocked(Qel::Shape::LockNoGrp);
    const int count = scan->GetCount();
    for (int i = 0; i < count; ++i) {
        Form* form = scan->GetFormAt(i);
        // Otherwise a single form with children and no lock against ungrouping is enough, even
        // among plain shapes.
        if (form && form->GetChildCount() > 0 && !form->IsLocked(Qel::Shape::LockNoUngrp)) return true;
    }
    return false;
}

void ShapeAtScanPosition(IZorMarker* marker, int position, ZorEditorHandle& out)
{
    IZorShapeScan* scan = GetSelectionScan(marker);
    // With 3 forms selected, positions 0 to 2 are valid. Others give a null form, so the handle is
    // written in every case and keeps no earlier form.
    Form* form = scan && position >= 0 && position < scan->GetCount() ? scan->GetFormAt(position) : nullptr;
    MakeEditorHandle(out, 0, form);
}
