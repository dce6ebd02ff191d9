/*
 * Merges, splits, draws and erases in a table's grid by rewriting the span counts and merge flags
 * of its cells and adding or deleting grid lines where needed. DrawLine is the shared core:
 * splitting turns each dividing line into a call of it, and the pen tool calls it once with a pen.
 * Erasing goes the other way and hands pairs of cells to MergeCells through the table's own
 * selection. DrawLine and SplitCell leave the table without its closing step, so their callers
 * must run FinishTableEdit after the last line. Callers also pass one list of sizes through
 * successive DrawLine calls, which keeps its indices matching the growing grid.
 */
#include "shape/table/edit/tablemerge.h"

#include "shape/form/formtree.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/style/pen.h"
#include "shape/table/cellborders.h"
#include "shape/table/cellcreation.h"
#include "shape/table/cellrange.h"
#include "shape/table/edit/tablelines.h"
#include "shape/table/tablelayout.h"

#include <algorithm>
#include <cmath>

namespace Qel::Shape::Table {

using Memory::UniquePtr;

namespace {

float TableMergeInch()
{
    return ShapeEngine::Instance()->unitsPerInch;
}

// The trailing edge of every line from the sizes, starting at start and
// running backwards when reverse is set.
std::vector<float> TableMergeEdges(const std::vector<float>& sizes, float start, bool reverse)
{
    std::vector<float> edges;
    edges.reserve(sizes.size());
    float at = start;
    for (float size : sizes) {
        at += reverse ? -size : size;
        edges.push_back(at);
    }
    return edges;
}

void TableMergeNotifyRoot(Table& table)
{
    // A table without an owner is its own root.
    Form* owner = table.GetOwner();
    Form& root = owner ? FindRootForm(*owner) : static_cast<Form&>(table);
    root.Changed(0, true);
}

} // namespace

// ---- Merging ----

void MergeCells(Table& table)
{
    // A copy, because the table's selection is overwritten at the end while the marker is still
    // needed from the old one.
    const CellSelection selection = table.GetCellSelection();
    if (!selection.valid || table.GetRowCount() == 0 || table.GetColumnCount() == 0) return;
    if (!selection.HasStraightEdges(table)) return;
    const uint32_t r0 = selection.FirstRow(), r1 = selection.LastRow();
    const uint32_t c0 = selection.FirstColumn(), c1 = selection.LastColumn();
    // The selection's corners may lie inside merged cells, so the rectangle is widened to the full
    // areas at its top left and bottom right.
    const CellArea topLeft = table.GetCellSpan(r0, c0), bottomRight = table.GetCellSpan(r1, c1);
    const uint32_t firstRow = topLeft.firstRow, lastRow = bottomRight.lastRow;
    const uint32_t firstColumn = topLeft.firstColumn, lastColumn = bottomRight.lastColumn;

    const CellPtr origin = table.GetCell(firstRow, firstColumn);
    // The merged cell shows its own right and bottom pens, so it takes them from the cells that
    // formed those edges. This has to happen before the loop below rewrites the flags that the
    // spans are read from.
    const CellArea topRight = table.GetCellSpan(r0, c1), bottomLeft = table.GetCellSpan(r1, c0);
    origin->SetBorderPen(kPenRight,
                         table.CellAt(topRight.firstRow, topRight.firstColumn).GetBorderPen(kPenRight));
    origin->SetBorderPen(kPenBottom,
                         table.CellAt(bottomLeft.firstRow, bottomLeft.firstColumn).GetBorderPen(kPenBottom));

    // The heights before the merge; a row merged away gives its height to
    // the row above, which may give it on again.
    std::vector<float> heights = table.GetLayout().GetRowHeights();
    Contents* text = origin->contents.Get();
    // Each cell gets flags for its place in the rectangle: in a merge of 2 rows by 3 columns the
    // first column carries gridSpan 3, the first row carries rowSpan 2, and the origin has both.
    // Going row by row appends the texts in reading order; the origin's own contents are skipped
    // so that they are not appended to themselves. If the origin has no contents, no text is
    // gathered.
    for (uint32_t r = firstRow; r <= lastRow; ++r) {
        for (uint32_t c = firstColumn; c <= lastColumn; ++c) {
            Cell& cell = *table.GetCell(r, c);
            cell.gridSpan = c == firstColumn ? lastColumn - firstColumn + 1 : 1;
            cell.hMerge = c != firstColumn;
            cell.rowSpan = r == firstRow ? lastRow - firstRow + 1 : 1;
            cell.vMerge = r != firstRow;
            if (text && cell.contents.Get() && cell.contents.Get() != text) text->AppendText(*cell.contents);
        }
    }

    TableLayout& layout = table.GetLayout();
    // Runs from the last column down so that a deletion does not shift the columns still to be
    // tested; the first column stays.
    for (uint32_t c = lastColumn; c > firstColumn; --c) {
        if (!ColumnIsCovered(layout.GetColumn(c))) continue;
        std::vector<float>& grid = table.GetData().grid;
        // The width must move left before the column goes. With widths 50, 30, 20 and both later
        // columns covered, the first step makes 50, 50 and the second makes 100, so the table
        // keeps its width unless the column minimum raises it.
        grid[c - 1] =
            std::max(grid[c - 1] + grid[c], TableLayout::ColumnMinimum(layout.ColumnAllMerged(c - 1)));
        DeleteLine(table, c, false);
    }
    for (uint32_t r = lastRow; r > firstRow; --r) {
        // A row goes when all its cells, also those outside the merged rectangle, continue a cell
        // from above; one cell starting here keeps it.
        const std::vector<CellPtr>& cells = table.GetRow(r)->cells;
        if (!std::all_of(cells.begin(), cells.end(), [](const CellPtr& cell) { return cell->vMerge; }))
            continue;
        // The sum is kept unclamped in the local list, so a row that is removed in turn passes on
        // the full height. Entries at r and below are not read again, which is why the list need
        // not shrink with the table.
        heights[r - 1] += heights[r];
        table.GetData().rows[r - 1]->height = ClampRowHeight(table, r - 1, heights[r - 1]);
        DeleteLine(table, r, true);
    }

    // The old selection may name lines that were just deleted, so it collapses to the merged
    // cell's origin.
    CellSelection merged = CellSelection::Between(firstRow, firstColumn, firstRow, firstColumn);
    merged.marker = selection.marker;
    table.GetData().selection = merged;
    if (table.GetOwner()) table.Changed(0, true);
    FinishTableEdit(table, true);
}

// ---- Splitting ----

std::pair<uint32_t, bool> FindGridLineNear(uint32_t first, const std::vector<float>& edges, uint32_t count,
                                           float coordinate, float tolerance, bool reverse)
{
    count = std::min<uint32_t>(count, uint32_t(edges.size()));
    uint32_t i = first;
    for (; i < count; ++i) {
        if (std::fabs(edges[i] - coordinate) <= tolerance) return {i, true};
        if (reverse ? edges[i] < coordinate : edges[i] > coordinate) break;
    }
    // A coordinate beyond the last edge falls back to the last line, and an empty range gives
    // index 0.
    return {std::min(i, count == 0 ? 0 : count - 1), false};
}

CellArea SplitCell(CellSelection& range, Table& table, const Cell& cell, uint32_t rows, uint32_t columns,
                   std::vector<float>& widths, std::vector<float>& heights, float tolerance)
{
    CellArea area = GetCellRange(table, cell);
    range.ExtendToArea(area);
    TableLayout& layout = table.GetLayout();
    // Parts wider than twice the tolerance keep two neighbouring dividing lines from both matching
    // the same grid line.
    const float smallest = 2.0f * tolerance + 1.0f;
    const bool rtl = table.GetStyleSettings().GetFlag(kOptionRtl);

    if (columns > 1) {
        float total = 0.0f;
        for (uint32_t c = area.firstColumn; c <= area.lastColumn; ++c)
            total += widths[c];
        const float part = std::max({total / float(columns), smallest, TableMergeInch() * 41.0f / 180.0f});
        // When the parts at their minimum need more room than the cell has, its columns are
        // widened in proportion first. A total of 60 for 3 parts of 40 gives factor 2. A zero
        // total is left alone, as it cannot be scaled.
        if (part * float(columns) > total && total > 0.0f) {
            const float factor = part * float(columns) / total;
            for (uint32_t c = area.firstColumn; c <= area.lastColumn; ++c)
                widths[c] = layout.SetColumnWidth(c, widths[c] * factor);
        }
        for (uint32_t j = 1; j < columns; ++j) {
            // The edges are rebuilt in each pass because DrawLine may have inserted a width into
            // the list.
            const std::vector<float> edges = TableMergeEdges(widths, TableStartX(table, rtl), rtl);
            // Dividing lines are counted back from the cell's trailing edge. A cell of one column
            // 90 wide in 3 parts of 30 is first cut 30 from its end into 60 and 30, then 60 from
            // its end into 30, 30 and 30.
            const float x = edges[area.lastColumn] + (rtl ? 1.0f : -1.0f) * float(j) * part;
            const auto [line, found] =
                FindGridLineNear(area.firstColumn, edges, uint32_t(edges.size()), x, tolerance, rtl);
            // The distance is taken from the line's trailing edge, which is what the false passed
            // for offsetFromLeadingEdge tells DrawLine.
            const float offset = std::fabs(edges[line] - x);
            const uint32_t before = table.GetColumnCount();
            DrawLine(false, table, line, area.firstRow, area.lastRow, found, offset, widths, false, false,
                     {});
            // The area grows only when a column was really inserted; a reused grid line leaves the
            // count as it was. Without this the next pass would measure from the wrong trailing
            // edge.
            if (table.GetColumnCount() > before) ++area.lastColumn;
        }
    }
    if (rows > 1) {
        float total = 0.0f;
        for (uint32_t r = area.firstRow; r <= area.lastRow; ++r)
            total += heights[r];
        const float part = std::max({total / float(rows), smallest, TableMergeInch() * 23.0f / 180.0f});
        if (part * float(rows) > total && total > 0.0f) {
            const float factor = part * float(rows) / total;
            for (uint32_t r = area.firstRow; r <= area.lastRow; ++r) {
                // The clamped height goes back into the working list too, so that the edges
                // computed below agree with the rows.
                TableRow& row = *table.GetData().rows[r];
                row.height = ClampRowHeight(table, r, heights[r] * factor);
                heights[r] = row.height;
            }
            // The heights were written straight into the rows, so the layout must not go on using
            // values cached before.
            layout.DropCaches();
        }
        // Same walk as for the columns, downwards from the table's top; rows have no reversed
        // direction.
        for (uint32_t j = 1; j < rows; ++j) {
            const std::vector<float> edges =
                TableMergeEdges(heights, GetWorldTransform(table).frame.y, false);
            const float y = edges[area.lastRow] - float(j) * part;
            const auto [line, found] =
                FindGridLineNear(area.firstRow, edges, uint32_t(edges.size()), y, tolerance, false);
            const float offset = std::fabs(edges[line] - y);
            const uint32_t before = table.GetRowCount();
            DrawLine(true, table, line, area.firstColumn, area.lastColumn, found, offset, heights, false,
                     false, {});
            if (table.GetRowCount() > before) ++area.lastRow;
        }
    }
    return area;
}

void SplitCells(Table& table, CellSelection& range, uint32_t rows, uint32_t columns, float tolerance)
{
    if (table.GetRowCount() == 0 || table.GetColumnCount() == 0 || !range.valid) return;
    rows = std::max<uint32_t>(rows, 1);
    columns = std::max<uint32_t>(columns, 1);
    // The cells are collected before the first split, because splitting inserts lines into the
    // grid the iterator walks.
    std::vector<CellPtr> cells;
    const CellRangeIterator end = CellRangeIterator::End(table, range);
    for (CellRangeIterator it = CellRangeIterator::Begin(table, range); it != end; it.Next())
        cells.push_back(it.GetCell());
    // One pair of size lists serves all the cells, so a later cell sees the grid lines added for
    // earlier ones and can reuse them within the tolerance.
    std::vector<float> widths = table.GetData().grid;
    std::vector<float> heights = table.GetLayout().GetRowHeights();
    for (const CellPtr& cell : cells)
        range.ExtendToArea(SplitCell(range, table, *cell, rows, columns, widths, heights, tolerance));

    // The splits change sizes one line at a time; here the columns and rows of the grown range
    // pass through their minimum once more before the layout.
    TableLayout& layout = table.GetLayout();
    for (uint32_t c = range.OuterLeftColumn(table); c <= range.OuterRightColumn(table); ++c)
        layout.SetColumnWidth(c, table.GetData().grid[c]);
    for (uint32_t r = range.OuterTopRow(table); r <= range.OuterBottomRow(table); ++r) {
        TableRow& row = *table.GetData().rows[r];
        row.height = ClampRowHeight(table, r, row.height);
    }
    FinishTableEdit(table, true);
}

void SplitTableCells(Table& table, uint32_t rows, uint32_t columns, float tolerance)
{
    if (table.GetRowCount() == 0 || table.GetColumnCount() == 0) return;
    const CellSelection& selection = table.GetCellSelection();
    if (selection.valid) {
        // SplitCells grows the range it is given, so it works on a copy, which then becomes the
        // selection covering the new parts.
        CellSelection range = selection;
        SplitCells(table, range, rows, columns, tolerance);
        table.SetCellSelection(range);
        return;
    }
    // Without a selection the whole grid is split and no selection is set afterwards.
    CellSelection whole = CellSelection::Between(0, 0, table.GetRowCount() - 1, table.GetColumnCount() - 1);
    SplitCells(table, whole, rows, columns, tolerance);
}

// ---- Drawn lines ----

void DrawLine(bool rowLine, Table& table, uint32_t index, uint32_t first, uint32_t last, bool onBoundary,
              float offset, std::vector<float>& sizes, bool offsetFromLeadingEdge, bool applyPen,
              const UniquePtr<Pen>& pen)
{
    LineEdit edit(table, index, rowLine);
    const uint32_t lines = edit.LineCount(), positions = edit.PositionCount();
    // Nothing has been changed at this point, so an index outside the table or the size list
    // leaves both as they were.
    if (index >= lines || positions == 0 || index >= sizes.size()) return;
    const float size = sizes[index];
    offset = std::clamp(offset, 0.0f, std::max(size, 0.0f));
    // For size 100 and offset 30 the two parts are 30 and 70 when counted from the leading edge,
    // and 70 and 30 when counted from the trailing edge.
    const float leading = std::max(offsetFromLeadingEdge ? offset : size - offset, 0.0f);
    const float trailing = std::max(offsetFromLeadingEdge ? size - offset : offset, 0.0f);
    const bool newLine = !onBoundary;
    const LineOrientation orientation = edit.Orientation();

    // With a new line each pass adds exactly one cell to the prepared record, either a
    // continuation or a cut-off part, so that it ends up with one cell per position.
    for (uint32_t a = 0; a < positions; ++a) {
        const CellArea area = edit.Area(index, a);
        const uint32_t start = edit.FirstLine(area);
        Cell& lead = edit.FirstCellAt(index, a);
        // Outside the drawn range the cell stays whole: its span grows over the new line and a
        // continuation cell fills the gap. On a boundary there is nothing to do.
        if (a < first || a > last) {
            if (newLine) {
                edit.GrowSpanByOne(lead);
                edit.prepared.push_back(MakeContinuationCell(orientation, lead));
            }
            continue;
        }
        // A merged cell runs across the boundary when the cell in the next line continues it; such
        // a cell has to be cut even though no grid line is added.
        const bool crossesBoundary =
            onBoundary && index + 1 < lines && edit.ContinuesAcross(edit.At(index + 1, a));
        if (newLine || crossesBoundary) {
            CellPtr next = MakeCellAfterDrawnLine(orientation, lead);
            if (applyPen) {
                lead.SetBorderPen(edit.TrailingPen(), pen);
                next->SetBorderPen(edit.LeadingPen(), pen);
            }
            const int64_t span = std::max<uint32_t>(edit.SpanAcross(*next), 1);
            edit.SpanAcross(lead) = index - start + 1;
            edit.SpanAcross(*next) = 1;
            edit.AddToSpan(*next, span + int64_t(start) - int64_t(index) - (onBoundary ? 1 : 0) - 1);
            if (newLine)
                edit.prepared.push_back(next);
            else
                edit.Put(index + 1, a, next);
            continue;
        }
        if (!onBoundary || !applyPen) continue;
        // The boundary is already a border here: only pens change, for the
        // areas wholly inside the drawn range.
        if (edit.FirstPosition(area) >= first && edit.LastPosition(area) <= last)
            lead.SetBorderPen(edit.TrailingPen(), pen);
        if (index + 1 < lines) {
            const CellArea below = edit.Area(index + 1, a);
            if (edit.FirstPosition(below) >= first && edit.LastPosition(below) <= last)
                edit.At(index + 1, a).SetBorderPen(edit.LeadingPen(), pen);
        }
    }

    if (!newLine) return;
    // Line index gets its size first, then the new line goes in behind it, so index still names
    // the leading part.
    edit.SetLineSize(index, leading);
    edit.InsertPrepared(trailing);
    if (rowLine) {
        // Sizes are read back from the table, since the row clamp or column minimum may have made
        // them larger than requested.
        sizes[index] = table.GetRow(index)->height;
        sizes.insert(sizes.begin() + ptrdiff_t(index) + 1, table.GetRow(index + 1)->height);
    } else {
        sizes[index] = table.GetData().grid[index];
        sizes.insert(sizes.begin() + ptrdiff_t(index) + 1, table.GetData().grid[index + 1]);
    }
}

void DrawTableLine(Table& table, uint32_t index, uint32_t firstPosition, uint32_t secondPosition,
                   bool onBoundary, float offset, bool rowLine, bool leadingEdge, const UniquePtr<Pen>& pen)
{
    if (table.GetRowCount() == 0 || table.GetColumnCount() == 0) return;
    const uint32_t low = std::min(firstPosition, secondPosition),
                   high = std::max(firstPosition, secondPosition);
    uint32_t first = 0, last = 0;
    if (rowLine) {
        first = table.GetCellSpan(index, low).firstColumn;
        last = table.GetCellSpan(index, high).lastColumn;
    } else {
        first = table.GetCellSpan(low, index).firstRow;
        last = table.GetCellSpan(high, index).lastRow;
    }
    if (leadingEdge) {
        for (uint32_t p = first; p <= last; ++p) {
            if (rowLine)
                table.GetCell(0, p)->SetBorderPen(kPenTop, pen);
            else
                table.GetCell(p, 0)->SetBorderPen(kPenLeft, pen);
        }
        table.ResetAppliedStyleGrid();
        TableMergeNotifyRoot(table);
    } else {
        LineEdit edit(table, index, rowLine);
        std::vector<float> sizes = edit.Sizes();
        DrawLine(rowLine, table, index, first, last, onBoundary, offset, sizes, true, true, pen);
        FinishTableEdit(table, true);
    }
    // A new line is inserted after index, so index still names the line that was drawn through.
    CellSelection selection = rowLine ? CellSelection::Between(index, firstPosition, index, firstPosition)
                                      : CellSelection::Between(firstPosition, index, firstPosition, index);
    selection.marker = table.GetCellSelection().marker;
    table.GetData().selection = selection;
    if (table.GetOwner()) table.Changed(0, true);
}

// ---- Erased lines ----

void EraseTableLine(int kind, uint32_t firstPosition, Table& table, uint32_t index, uint32_t lastPosition,
                    bool leadingEdge)
{
    if (table.GetRowCount() == 0 || table.GetColumnCount() == 0) return;
    if (kind == kEraseDiagonalDown || kind == kEraseDiagonalUp) {
        // For a diagonal, index is the row and firstPosition the column; the pen belongs to the
        // origin of the merged cell there.
        const CellArea area = table.GetCellSpan(index, firstPosition);
        table.GetCell(area.firstRow, area.firstColumn)
            ->SetBorderPen(kind == kEraseDiagonalDown ? kPenTlToBr : kPenBlToTr, CreateNoLinePen());
        FinishTableEdit(table, true);
        return;
    }
    if (kind != kEraseBelowRow && kind != kEraseRightOfColumn) return;
    const bool rows = kind == kEraseBelowRow;
    const uint32_t low = std::min(firstPosition, lastPosition), high = std::max(firstPosition, lastPosition);
    for (uint32_t p = low; p <= high; ++p) {
        // Built anew for each position, because a merge in the pass before may have removed grid
        // lines; the bounds are tested again for the same reason.
        LineEdit edit(table, index, rows);
        const uint32_t lines = edit.LineCount();
        if (index >= lines || p >= edit.PositionCount()) break;
        const bool lastLine = index + 1 >= lines;
        // At the last line there is no neighbour, so both areas are the same cell and the lookup
        // stays inside the grid.
        const uint32_t next = lastLine ? index : index + 1;
        const CellArea before = edit.Area(index, p), after = edit.Area(next, p);
        // Two cells merge when they cover the same positions along the line, for example columns 1
        // to 2 both above and below it. Otherwise the result would not be a rectangle.
        if (edit.FirstPosition(before) == edit.FirstPosition(after) &&
            edit.LastPosition(before) == edit.LastPosition(after) && !leadingEdge && !lastLine) {
            CellSelection both = CellSelection::Between(before.firstRow, before.firstColumn, after.firstRow,
                                                        after.firstColumn);
            both.marker = table.GetCellSelection().marker;
            // MergeCells takes its cells from the table's selection, so the pair is put there and
            // the selection is made invalid afterwards.
            table.GetData().selection = both;
            MergeCells(table);
            table.GetData().selection.valid = false;
            continue;
        }
        const UniquePtr<Pen> none = CreateNoLinePen();
        Cell& beforeOrigin = *table.GetCell(before.firstRow, before.firstColumn);
        Cell& afterOrigin = *table.GetCell(after.firstRow, after.firstColumn);
        // The border is hidden on the cell that starts later. With columns 0 to 3 above and 2 to 3
        // below, the lower cell's top pen is cleared, leaving the upper cell's bottom pen over
        // columns 0 and 1. On equal starts the cell before the line gives up its trailing pen, as
        // it does at the table's last line.
        if (leadingEdge)
            beforeOrigin.SetBorderPen(edit.LeadingPen(), none);
        else if (edit.FirstPosition(before) < edit.FirstPosition(after))
            afterOrigin.SetBorderPen(edit.LeadingPen(), none);
        else
            beforeOrigin.SetBorderPen(edit.TrailingPen(), none);
    }
    FinishTableEdit(table, true);
}

} // namespace Qel::Shape::Table
