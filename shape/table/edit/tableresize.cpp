/*
 * Changes column widths and row heights, moves the table's outer edges and moves inner borders.
 * Callers pass a distance or size; the layout or a LineEdit applies it, and FinishTableEdit closes
 * the grid edits once all sizes are set. LineEdit treats rows and columns alike as lines, with
 * positions running across them, so one body of code serves both directions. Dragging a border
 * first finds its segment and then goes to MoveBorderSegment, which either changes sizes only or
 * rebuilds the grid around the segment. The two edge functions instead lay the table out at a
 * shifted origin and notify the root form.
 */
#include "shape/table/edit/tableresize.h"

#include "shape/form/formtree.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/table/cellborders.h"
#include "shape/table/cellcreation.h"
#include "shape/table/cellrange.h"
#include "shape/table/edit/tablelines.h"
#include "shape/table/tablelayout.h"

#include <algorithm>
#include <cmath>

namespace Qel::Shape::Table {

namespace {

// The minimum depends on whether all cells of the line are merged into others, so it has to be
// asked again after the merges change.
float TableResizeMinimum(const Table& table, bool rows, uint32_t line)
{
    if (rows) return TableLayout::RowMinimum(table.GetLayout().RowAllMerged(line));
    return TableLayout::ColumnMinimum(table.GetLayout().ColumnAllMerged(line));
}

// A table inside a group changes the bounds of the whole group, so the outermost form is told and
// refitted to its children. A table without an owner reports the change itself.
void TableResizeNotifyRoot(Table& table)
{
    if (Form* owner = table.GetOwner()) {
        Form& root = FindRootForm(*owner);
        root.Changed(0, true);
        FitGroupToChildren(root);
    } else {
        table.Changed(0, true);
    }
}

} // namespace

// The range is read once before the loop, and the edit is finished once after it, so the table
// isn't completed with half of its columns changed.
void SetColumnWidths(Table& table, float width)
{
    if (table.GetRowCount() == 0 || table.GetColumnCount() == 0) return;
    const CellSelection range = BorderTargetRange(table);
    for (uint32_t c = range.OuterLeftColumn(table); c <= range.OuterRightColumn(table); ++c)
        table.GetLayout().SetColumnWidth(c, width);
    FinishTableEdit(table, false);
}

void SetRowHeights(Table& table, float height)
{
    if (table.GetRowCount() == 0 || table.GetColumnCount() == 0) return;
    const CellSelection range = BorderTargetRange(table);
    for (uint32_t r = range.OuterTopRow(table); r <= range.OuterBottomRow(table); ++r)
        table.GetLayout().SetRowHeight(r, height);
    FinishTableEdit(table, false);
}

// Sums the sizes of the lines in the range and gives each the average, or the minimum if that is
// larger. Sizes 30, 50 and 40 with a minimum of 20 become 40 each.
void DistributeLines(Table& table, bool rows)
{
    if (table.GetRowCount() == 0 || table.GetColumnCount() == 0) return;
    const CellSelection range = BorderTargetRange(table);
    const uint32_t first = rows ? range.OuterTopRow(table) : range.OuterLeftColumn(table);
    const uint32_t last = rows ? range.OuterBottomRow(table) : range.OuterRightColumn(table);
    LineEdit edit(table, first, rows);
    const std::vector<float> sizes = edit.Sizes();
    const float inch = ShapeEngine::Instance()->unitsPerInch;
    // One minimum serves all lines of the range. For rows it rises in the loop to the tallest
    // content, since equal heights must fit the fullest row.
    float minimum = inch * (rows ? 23.0f / 180.0f : 41.0f / 180.0f);
    float total = 0.0f;
    for (uint32_t i = first; i <= last; ++i) {
        total += sizes[i];
        if (rows) minimum = std::max(minimum, table.GetLayout().RowContentHeight(i));
    }
    const float n = float(last - first + 1);
    // When the total is too small the table grows: a total of 120 over 3 lines with a minimum of
    // 45 gives max(120, 135) / 3 = 45.
    const float each = std::max(total, n * minimum) / n;
    for (uint32_t i = first; i <= last; ++i)
        edit.SetLineSize(i, each);
    FinishTableEdit(table, false);
}

// Works on the actual selection and does nothing without a valid one, unlike the functions above,
// which use the border target range.
void ResizeSelectedLines(Table& table, bool columns, float distance, bool keepSize)
{
    const CellSelection& selection = table.GetCellSelection();
    if (!selection.valid || table.GetRowCount() == 0 || table.GetColumnCount() == 0) return;
    const bool rows = !columns;
    const uint32_t first = rows ? selection.OuterTopRow(table) : selection.OuterLeftColumn(table);
    const uint32_t last = rows ? selection.OuterBottomRow(table) : selection.OuterRightColumn(table);
    LineEdit edit(table, last, rows);
    // Taken as a copy before the first change, so each new size is the old one plus the distance.
    const std::vector<float> sizes = edit.Sizes();
    if (!keepSize) {
        for (uint32_t i = first; i <= last; ++i) {
            if (rows)
                table.GetLayout().SetRowHeight(i, sizes[i] + distance);
            else
                table.GetLayout().SetColumnWidth(i, sizes[i] + distance);
        }
        FinishTableEdit(table, false);
        return;
    }
    const uint32_t lines = edit.LineCount();
    // Keeping the size needs a line after the selection to take up the difference; at the last
    // line the function returns with the table untouched.
    if (lines < 2 || last + 1 >= lines) return;
    const auto minimumOf = [&](uint32_t line) {
        if (!rows) return std::max(TableLayout::ColumnMinimum(false), 0.0f);
        return table.GetLayout().RowContentHeight(line);
    };
    // The limit depends on which line shrinks. With a last line of 30, a minimum of 20 and a
    // distance of -15, the border moves by -10 and the next line gains 10. The inner min and max
    // with 0 keep a line already under its minimum from pushing the border the other way.
    float moved = distance;
    if (distance < 0.0f)
        moved = std::max(distance, std::min(0.0f, minimumOf(last) - sizes[last]));
    else
        moved = std::min(distance, std::max(0.0f, sizes[last + 1] - minimumOf(last + 1)));
    edit.SetLineSize(last, sizes[last] + moved);
    edit.SetLineSize(last + 1, sizes[last + 1] - moved);
    FinishTableEdit(table, false);
}

void MoveTableLeftEdge(Table& table, float distance)
{
    if (table.GetColumnCount() == 0 || table.GetRowCount() == 0) return;
    const float before = table.GetData().grid[0];
    // The width returned is the one the layout accepted. For a width of 40, a distance of 10 and a
    // minimum of 35, it is 35, so the frame moves by 5 and not by 10.
    const float after = table.GetLayout().SetColumnWidth(0, before - distance);
    // The frame moves by what the column gave up, so the far edge stays.
    const float moved = before - after;
    // In a right-to-left table the shift of the frame takes the opposite sign.
    const bool rtl = table.GetStyleSettings().GetFlag(kOptionRtl);
    const Transformation world = GetWorldTransform(table);
    // The layout has to forget its cached results before it is laid out at the new origin, or the
    // old sizes could be used again.
    table.GetLayout().DropCaches();
    table.GetLayout().LayoutAt(PointF{world.frame.x + (rtl ? -moved : moved), world.frame.y});
    TableResizeNotifyRoot(table);
}

void MoveTableTopEdge(Table& table, float distance)
{
    if (table.GetColumnCount() == 0 || table.GetRowCount() == 0) return;
    TableLayout& layout = table.GetLayout();
    const float before = layout.GetRowHeights()[0];
    layout.SetRowHeight(0, before - distance);
    // The height is read back because the row may stay taller than asked. A height of 20 and a
    // distance of -10 ask for 30; if granted, the frame moves up by 10 and the bottom edge stays.
    const float after = layout.GetRowHeights()[0];
    const float moved = before - after;
    const Transformation world = GetWorldTransform(table);
    layout.DropCaches();
    layout.LayoutAt(PointF{world.frame.x, world.frame.y + moved});
    TableResizeNotifyRoot(table);
}

// Finds the run of rows along which the border is continuous at the given row and moves just that
// run.
void MoveColumnBorder(uint32_t column, Table& table, uint32_t row, float distance, float tolerance)
{
    const uint32_t rows = table.GetRowCount(), columns = table.GetColumnCount();
    if (rows == 0 || column >= columns || row >= rows) return;
    // A horizontal continuation to the right means that the border lies inside a merged cell, so
    // there is nothing to move. After the last column no such cell exists.
    if (column + 1 < columns && table.CellAt(row, column + 1).hMerge) return;
    const std::pair<uint32_t, uint32_t> segment = GetLineSegmentExtent(TableLine{&table, column, row, false});
    MoveBorderSegment(table, column, segment.first, segment.second, distance, tolerance, false);
}

// The row counterpart of MoveColumnBorder: the cell below is tested for a vertical continuation,
// and the segment runs over columns.
void MoveRowBorder(uint32_t row, Table& table, uint32_t column, float distance, float tolerance)
{
    const uint32_t rows = table.GetRowCount(), columns = table.GetColumnCount();
    if (columns == 0 || row >= rows || column >= columns) return;
    if (row + 1 < rows && table.CellAt(row + 1, column).vMerge) return;
    const std::pair<uint32_t, uint32_t> segment = GetLineSegmentExtent(TableLine{&table, row, column, true});
    MoveBorderSegment(table, row, segment.first, segment.second, distance, tolerance, true);
}

// Three outcomes are possible for a partial segment: only sizes change, the border joins an
// existing grid line, or a new grid line is inserted. The old line is dropped when no other cell
// ends there. Spans are changed first, then lines are inserted and removed, then merges are
// normalized, and sizes are written last, when the line order is final.
void MoveBorderSegment(Table& table, uint32_t index, uint32_t first, uint32_t last, float distance,
                       float tolerance, bool rows)
{
    LineEdit edit(table, index, rows);
    const uint32_t lines = edit.LineCount(), positions = edit.PositionCount();
    if (index >= lines || positions == 0 || first > last || last >= positions) return;
    const std::vector<float> sizes = edit.Sizes();
    const uint32_t V = index;

    // The whole line moves: a row changes alone (the table grows or
    // shrinks); a column trades width with the next one, each kept at its
    // minimum, so the table keeps its width.
    if (V + 1 == lines || (first == 0 && last + 1 == positions)) {
        if (rows || V + 1 == lines) {
            edit.SetLineSize(V, sizes[V] + distance);
        } else {
            // low is at most 0 and high at least 0, as std::clamp needs. Sizes 50 and 30 with
            // minimums of 20 give -30 to 10, so a distance of 25 ends at 60 and 20.
            const float low = std::min(0.0f, TableResizeMinimum(table, false, V) - sizes[V]);
            const float high = std::max(0.0f, sizes[V + 1] - TableResizeMinimum(table, false, V + 1));
            const float moved = std::clamp(distance, low, high);
            edit.SetLineSize(V, sizes[V] + moved);
            edit.SetLineSize(V + 1, sizes[V + 1] - moved);
        }
        FinishTableEdit(table, false);
        return;
    }

    // The limits: the areas beside the segment keep at least one line.
    uint32_t low = 0, high = UINT32_MAX;
    // The segment can touch several cells on either side, so the tightest bound of all of them
    // counts. low ends at or before V and high at or after V + 1.
    for (uint32_t p = first; p <= last; ++p) {
        low = std::max(low, edit.FirstLine(edit.Area(V, p)));
        high = std::min(high, edit.LastLine(edit.Area(V + 1, p)));
    }
    const bool forward = distance >= 0.0f;
    float rest = distance;
    uint32_t target = 0;
    bool snapped = false;
    if (forward) {
        uint32_t o = V + 1;
        target = high;
        for (; o < high; ++o) {
            if (std::fabs(rest - sizes[o]) <= tolerance) {
                target = o;
                snapped = true;
                break;
            }
            if (sizes[o] > rest) {
                target = o;
                break;
            }
            rest -= sizes[o];
        }
        // When the walk reaches the limit, the rest may exceed the line; the clamp stops the
        // border at that line's far side.
        rest = std::clamp(rest, 0.0f, sizes[target]);
    } else {
        uint32_t o = V;
        target = low;
        for (; o > low; --o) {
            if (std::fabs(-rest - sizes[o]) <= tolerance) {
                // Going back, a snap lands on the start of line o, which is the end of line o - 1.
                // target thus names the line just before the border in both directions.
                target = o - 1;
                snapped = true;
                break;
            }
            if (sizes[o] > -rest) {
                target = o;
                break;
            }
            rest += sizes[o];
        }
        rest = std::clamp(rest, -sizes[target], 0.0f);
    }
    // The signed number of lines the border passes, used below to adjust spans: V = 1 and target =
    // 3 give 2.
    const int64_t J = int64_t(target) - int64_t(V);

    // The old grid line can go only if, outside the segment, each cell continues across it.
    // Otherwise some other border still lies on it.
    bool alone = true;
    for (uint32_t p = 0; p < positions && alone; ++p)
        if ((p < first || p > last) && !edit.ContinuesAcross(edit.At(V + 1, p))) alone = false;
    // If the border stays inside a line beside it and no other cell uses the old line, resizing is
    // enough. If others use it, a new line is needed although the move is short.
    const bool adjacent = !snapped && (target == V || target == V + 1);
    const bool newLine = !snapped && !(adjacent && alone);
    const bool removeOld = alone && !adjacent;
    const LineOrientation orientation = edit.Orientation();

    // Holds the cells after the old border, because their line is removed later while the cells
    // themselves go on at the new border.
    std::vector<CellPtr> oldLine;
    if (removeOld)
        for (uint32_t p = 0; p < positions; ++p)
            oldLine.push_back(edit.ShareAt(V + 1, p));

    for (uint32_t p = 0; p < positions; ++p) {
        if (p < first || p > last) {
            // Cells outside the segment must look unchanged: they lose one line of span for the
            // removed line and gain one for the inserted line.
            if (removeOld) edit.AddToSpan(edit.FirstCellAt(V + 1, p), -1);
            if (newLine) {
                Cell& cell = edit.FirstCellAt(target, p);
                edit.GrowSpanByOne(cell);
                edit.prepared.push_back(MakeContinuationCell(orientation, cell));
            }
            continue;
        }
        // The cell before the border takes over J lines. Moving forward, the removed line is among
        // those, so it is subtracted: J = 2 adds only 1.
        if (newLine || snapped) edit.AddToSpan(edit.FirstCellAt(V, p), J - ((removeOld && forward) ? 1 : 0));
        if (newLine) {
            CellPtr moved;
            if (removeOld) {
                moved = oldLine[p];
            } else {
                moved = edit.ShareAt(V + 1, p);
                // The old line stays, so its slot needs a continuation cell in place of the cell
                // that moves to the new line.
                edit.Put(V + 1, p, MakeContinuationCell(orientation, *moved));
            }
            // The cell after the border gives up J lines and gains the inserted one. A span of 3
            // with J = 2 becomes 2. Moving back, J is negative and the span grows, less the
            // removed line.
            edit.AddToSpan(*moved, 1 - J - ((removeOld && !forward) ? 1 : 0));
            // prepared receives exactly one cell per position, in order, from this branch or the
            // one for outside positions; InsertNewLine takes them as the new line.
            edit.prepared.push_back(moved);
        } else if (snapped) {
            CellPtr moved;
            if (removeOld) {
                moved = oldLine[p];
                edit.AddToSpan(*moved, -J - (forward ? 0 : 1));
            } else {
                moved = edit.ShareAt(V + 1, p);
                edit.AddToSpan(*moved, -J);
                edit.Put(V + 1, p, MakeContinuationCell(orientation, *moved));
            }
            // On a snap no line is inserted, so the cell takes the slot just after the grid line
            // it snapped to.
            edit.Put(target + 1, p, moved);
        }
    }

    // Sizes in the final order of lines: the target split at the new border,
    // the old line after the border joined to the one before it.
    std::vector<float> finalSizes = sizes;
    std::vector<bool> changed(sizes.size(), false);
    uint32_t oldNext = V + 1, before = V;
    if (newLine) {
        const float whole = sizes[target];
        // rest is measured from the line's start going forward and from its end going back. A line
        // of 40 splits into 15 and 25 for a rest of 15, and into 25 and 15 for -15.
        const float lead = forward ? rest : whole + rest;
        finalSizes[target] = lead;
        changed[target] = true;
        finalSizes.insert(finalSizes.begin() + ptrdiff_t(target) + 1, whole - lead);
        changed.insert(changed.begin() + ptrdiff_t(target) + 1, true);
        edit.InsertNewLine(target + 1, 0.0f, edit.prepared);
        edit.prepared.clear();
        // Indexes at or behind the inserted line move up by one; without this the wrong lines
        // would be joined and removed below.
        if (target + 1 <= oldNext) ++oldNext;
        if (target + 1 <= before) ++before;
    }
    if (removeOld) {
        // The removed line's size goes to the line before it, so the total size is kept.
        finalSizes[before] += finalSizes[oldNext];
        changed[before] = true;
        finalSizes.erase(finalSizes.begin() + ptrdiff_t(oldNext));
        changed.erase(changed.begin() + ptrdiff_t(oldNext));
        edit.RemoveLine(oldNext);
    }
    if (!newLine && !removeOld && !snapped) {
        // Only sizes change: the border moves within the line beside it.
        finalSizes[V] = sizes[V] + rest;
        changed[V] = true;
        if (!rows) {
            finalSizes[V + 1] = sizes[V + 1] - rest;
            changed[V + 1] = true;
        }
    }
    // Merges are put in order before the sizes are set, which may change the number of lines; the
    // loop below therefore checks both counts.
    NormalizeTableMerges(table);
    for (uint32_t i = 0; i < finalSizes.size() && i < edit.LineCount(); ++i)
        if (changed[i]) edit.SetLineSize(i, finalSizes[i]);

    if (newLine || removeOld) {
        // The selection goes to the first cell after the moved border. Moving forward, the removed
        // line lay before it, so the index drops by one.
        uint32_t after = uint32_t(int64_t(target) + 1);
        if (removeOld && forward) --after;
        after = std::min(after, edit.LineCount() - 1);
        CellSelection selection = rows ? CellSelection::Between(after, first, after, first)
                                       : CellSelection::Between(first, after, first, after);
        selection.marker = true;
        table.GetData().selection = selection;
        if (table.GetOwner()) table.Changed(0, true);
    }
    FinishTableEdit(table, false);
}

} // namespace Qel::Shape::Table
