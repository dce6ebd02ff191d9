// Small questions commands, menus and the shape handler ask about what the
// active view of a document selects, before they enable or run an operation.
// They read the selection through the marker and its site and change
// nothing; without a marker, a site or a selection they answer false.
#pragma once

namespace Qel::Shape {
class Form;
}
class IZorMarker;
class IZorShapeScan;

// What the selection queries need of tables and charts. The table model and
// the chart graphic answer them; SetTableSelectionServices puts other
// answers in their place (null restores the built-in ones).
class IZorTableSelectionServices
{
public:
    // The form is a table, or a graphic frame holding one.
    virtual bool IsTable(Qel::Shape::Form& form) = 0;
    virtual bool IsChart(Qel::Shape::Form& form) = 0;
    // The table's cell-range selection is valid.
    virtual bool HasCellRange(Qel::Shape::Form& table) = 0;
    // Distinct cells the range covers (a merged area counts once).
    virtual int CountCellsInRange(Qel::Shape::Form& table) = 0;
    // Every merged area touching the range's edges lies inside it.
    virtual bool IsRangeRectangular(Qel::Shape::Form& table) = 0;
    // The range covers fewer lines than the table has in the direction
    // (0 rows, 1 columns).
    virtual bool SpansPartOfTable(Qel::Shape::Form& table, int direction) = 0;

protected:
    ~IZorTableSelectionServices() = default;
};
void SetTableSelectionServices(IZorTableSelectionServices* services);

// The form an editor works on, as the shape editor services take it.
struct ZorEditorHandle
{
    Qel::Shape::Form* form = nullptr;
};
void MakeEditorHandle(ZorEditorHandle& out, int kind, Qel::Shape::Form* form);

// The active view's selection; null when there is none.
IZorShapeScan* GetSelectionScan(IZorMarker* marker);
bool HasSelection(IZorMarker* marker);
// Exactly one form is selected and it is a library shape (shape,
// connector or picture).
bool IsSingleShapeSelected(IZorMarker* marker);
bool IsSingleTableSelected(IZorMarker* marker);
bool IsSingleChartSelected(IZorMarker* marker);
// Some selected form is word art.
bool SelectionHasWordArt(IZorMarker* marker);
bool IsTableCellRangeSelected(IZorMarker* marker);
// One table whose valid cell range covers several cells and is a clean
// rectangle.
bool CanMergeTableCells(IZorMarker* marker);
bool SelectionSpansPartOfTable(IZorMarker* marker, int direction);
// In the slide view (kind 1): at least two top-level forms, none locked
// against grouping.
bool CanGroupSelection(IZorMarker* marker);
// In the slide view: a top-level selection where some form has children and
// is not locked against ungrouping; for a selection inside a group, that
// group is not locked against grouping.
bool CanUngroupSelection(IZorMarker* marker);
// The form at a selection position as an editor handle (null form past the
// end).
void ShapeAtScanPosition(IZorMarker* marker, int position, ZorEditorHandle& out);
