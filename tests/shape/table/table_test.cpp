// The table model (construction, locks, names, merges, copies, equality,
// data exchange) and the span and range queries over its grid.
#include "platform/win/resource.h"
#include "shape/table/cellrange.h"
#include "tests/shape/table/tabletesthelpers.h"

#include <gtest/gtest.h>

using namespace TableTest;

namespace {

Transformation TableFrame(float x, float y, float w, float h)
{
    return Transformation(0, OptRectF{1, x, y, w, h}, Qel::Util::Degree(0));
}

// Columns are one inch wide and rows half an inch high. Cells have no text by default, so tests of
// spans and ranges alone can do without an EngineScope.
std::unique_ptr<TableForm> Grid(uint32_t rows, uint32_t columns, bool noText = true)
{
    return TableForm::CreateSizedTable(rows, columns, TableFrame(0, 0, columns * kInch, rows * 0.5f * kInch),
                                       {}, {}, noText, false);
}

// Sets spans on origin cells and rebuilds the merge flags.
void Merge(TableForm& table, uint32_t row, uint32_t column, uint32_t rows, uint32_t columns)
{
    // Writes the spans on the origin alone. The covered cells learn of the merge when the table is
    // normalised, so a test that sets spans by hand has to make that call too.
    Cell& origin = *table.GetCell(row, column);
    origin.rowSpan = rows;
    origin.gridSpan = columns;
    NormalizeTableMerges(table);
}

// The first pair becomes the anchor corner and the second the current corner. They are not sorted,
// so Range(2, 2, 0, 0) keeps its anchor at (2, 2).
CellSelection Range(uint32_t r0, uint32_t c0, uint32_t r1, uint32_t c1)
{
    return CellSelection::Between(r0, c0, r1, c1);
}

std::vector<std::pair<uint32_t, uint32_t>> Walk(const TableForm& table, const CellSelection& range)
{
    // Records the positions the iterator stops at, not the origins of the cells it finds there. A
    // merged cell can therefore appear under a position other than its own.
    std::vector<std::pair<uint32_t, uint32_t>> visited;
    const CellRangeIterator end = CellRangeIterator::End(table, range);
    for (CellRangeIterator it = CellRangeIterator::Begin(table, range); it != end; it.Next())
        visited.emplace_back(it.Row(), it.Column());
    return visited;
}

} // namespace

TEST(TableModel, DefaultAndSizedConstruction)
{
    const EngineScope scope;
    const auto empty = TableForm::CreateTable();
    EXPECT_EQ(empty->GetRowCount(), 0u);
    EXPECT_EQ(empty->GetColumnCount(), 0u);
    EXPECT_EQ(empty->GetTransform().frame.width, 0.0f);
    EXPECT_EQ(empty->GetTransform().frame.height, 0.0f);
    EXPECT_EQ(empty->GetGraphicDataUri(), CQelStringW(kTableGraphicDataUri));
    EXPECT_EQ(empty->GetStyleSettings().GetFlags(), 0xC20u);

    // Three columns in a 0.6 inch frame get their minimum width each.
    const auto narrow = TableForm::CreateSizedTable(2, 3, TableFrame(0, 0, 0.6f * kInch, kInch),
                                                    Solid(1, 2, 3), Line(0, 0, 0, 1), false, false);
    // An even split would give 0.2 inch per column, which is less than this width, so the grid
    // ends up wider than the frame that was asked for.
    for (float width : narrow->GetData().grid)
        EXPECT_NEAR(width, 208280.0f, 0.5f);
    EXPECT_FLOAT_EQ(narrow->GetRow(1)->height, kInch / 2);
    const Cell& cell = narrow->CellAt(1, 2);
    // The four edges share one pen object, so comparing addresses is enough.
    EXPECT_EQ(cell.pens[kPenLeft].Get(), cell.pens[kPenBottom].Get());
    EXPECT_TRUE(cell.pens[kPenTlToBr].IsEmpty());
    EXPECT_NEAR(cell.margins[0], 0.1f * kInch, 0.5f);
    EXPECT_NEAR(cell.margins[1], 0.05f * kInch, 0.5f);
    EXPECT_EQ(cell.anchor, kCellAnchorTop);
    ASSERT_TRUE(cell.HasText());
    // The text points back to its cell and the cell to its table. Both links have to be right
    // after any construction, copy or exchange.
    EXPECT_EQ(static_cast<FakeText*>(cell.contents.Get())->host, &cell);
    EXPECT_EQ(cell.GetTable(), narrow.get());
    // Row 2 and column 3 are each one past the end, so these two calls check the exact bounds.
    EXPECT_THROW(narrow->GetCell(2, 0), std::out_of_range);
    EXPECT_THROW(narrow->GetCell(0, 3), std::out_of_range);
}

TEST(TableModel, LocksAndDefaultName)
{
    const EngineScope scope;
    QelLoadProgramStringTable();
    // The default name is built from a string resource, so the string table is loaded first and
    // the table engine is then given the program instance.
    TableEngine::Instance()->Init(SharePtr<TableStylesLoader>(), CQelStringW(), QelGetProgramInstance(), {});
    auto table = TableForm::CreateTable();
    // These locks stay on even though each is explicitly switched off first.
    for (unsigned fixed : {0u, 1u, 5u, 6u, 7u, 10u, 11u, 12u}) {
        table->SetLocked(fixed, false);
        EXPECT_TRUE(table->IsLocked(fixed)) << fixed;
    }
    EXPECT_FALSE(table->IsLocked(LockNoMove));
    table->SetLocked(LockNoMove, true);
    EXPECT_TRUE(table->IsLocked(LockNoMove));
    // Lock numbers 14 and 63 are ignored without an error: setting them leaves them reading as
    // off.
    table->SetLocked(14, true);
    EXPECT_FALSE(table->IsLocked(14));
    table->SetLocked(63, true);
    EXPECT_FALSE(table->IsLocked(63));

    table->SetId(1);
    // The number in the default name is one below the id here: id 1 gives 0. A name that has been
    // set replaces the default entirely.
    EXPECT_EQ(table->GetName(), CQelStringW(u"Table 0"));
    table->SetName(CQelStringW(u"Prices"));
    EXPECT_EQ(table->GetName(), CQelStringW(u"Prices"));
}

TEST(TableModel, SelectionIsClearedWhenEditingEnds)
{
    auto table = Grid(3, 3);
    table->SetSelectionActive(true);
    // Starts from values that differ from a cleared selection, with an anchor of (2, 1) and the
    // marker off, so the reset can be seen.
    CellSelection s = Range(2, 1, 0, 0);
    s.marker = false;
    table->SetCellSelection(s);
    table->SetSelectionActive(false);
    const CellSelection& cleared = table->GetCellSelection();
    EXPECT_FALSE(cleared.valid);
    EXPECT_EQ(cleared.anchorRow + cleared.anchorColumn + cleared.currentRow + cleared.currentColumn, 0u);
    EXPECT_TRUE(cleared.marker);
}

TEST(TableModel, NormalizingClipsSpansAndRebuildsFlags)
{
    auto table = Grid(3, 3);
    // A span of 5 from column 0 of a 3-column table is cut to 3, which makes columns 1 and 2
    // continuations.
    table->GetCell(0, 0)->gridSpan = 5;
    table->GetCell(1, 1)->gridSpan = 0;
    table->GetCell(1, 1)->hMerge = true; // a stray flag without an origin
    NormalizeTableMerges(*table);
    EXPECT_EQ(table->CellAt(0, 0).gridSpan, 3u);
    EXPECT_TRUE(table->CellAt(0, 1).hMerge);
    EXPECT_TRUE(table->CellAt(0, 2).hMerge);
    EXPECT_FALSE(table->CellAt(1, 1).hMerge);

    // A 2 x 2 merge: continuations carry the origin's spans across.
    auto merged = Grid(3, 3);
    Merge(*merged, 0, 0, 2, 2);
    const Cell& right = merged->CellAt(0, 1);
    const Cell& below = merged->CellAt(1, 0);
    const Cell& inner = merged->CellAt(1, 1);
    // The cell to the right is covered horizontally and repeats the row span of 2. The cell below
    // is covered vertically and repeats the column span of 2. The inner cell is covered both ways,
    // and its two spans add up to 2.
    EXPECT_TRUE(right.hMerge && !right.vMerge);
    EXPECT_EQ(right.rowSpan, 2u);
    EXPECT_TRUE(below.vMerge && !below.hMerge);
    EXPECT_EQ(below.gridSpan, 2u);
    EXPECT_TRUE(inner.hMerge && inner.vMerge);
    EXPECT_EQ(inner.gridSpan + inner.rowSpan, 2u);
    // Nine positions less the three covered ones leave six cells.
    EXPECT_EQ(CountDistinctCells(*merged), 6u);
}

TEST(TableModel, CopiesAreDeep_EqualityComparesTextIdentity)
{
    const EngineScope scope;
    auto table =
        TableForm::CreateSizedTable(2, 2, TableFrame(0, 0, kInch, kInch), {}, Line(0, 0, 0, 1), false, false);
    // Clone returns the base type, so the pointer is released, cast and handed at once to a new
    // owner.
    const auto copy = std::unique_ptr<TableForm>(static_cast<TableForm*>(table->Clone().release()));
    const Cell& original = table->CellAt(1, 1);
    const Cell& copied = copy->CellAt(1, 1);
    EXPECT_NE(&copied, &original);
    EXPECT_NE(copied.contents.Get(), original.contents.Get());
    // The copied links must lead into the copy. If they still led to the source, they would dangle
    // once the source table was destroyed.
    EXPECT_EQ(static_cast<FakeText*>(copied.contents.Get())->host, &copied);
    EXPECT_EQ(copied.GetTable(), copy.get());
    // Tables built alike but with different text objects are not equal.
    EXPECT_FALSE(copy->Equals(*table));
    EXPECT_TRUE(table->Equals(*table));
}

TEST(TableModel, SwapDataExchangesStatesAndEmptiesTheOtherCaches)
{
    auto live = Grid(2, 2);
    auto saved = std::unique_ptr<TableForm>(static_cast<TableForm*>(live->Clone().release()));
    // Changed after the clone was taken, so the two tables differ: 3 inches in the live one and 1
    // inch in the saved one.
    live->GetLayout().SetColumnWidth(0, 3 * kInch);
    live->GetLayout().GetRowHeights();
    const Cell* savedCell = &saved->CellAt(0, 0);

    saved->SwapData(*live);
    EXPECT_FLOAT_EQ(saved->GetData().grid[0], 3 * kInch);
    EXPECT_FLOAT_EQ(live->GetData().grid[0], kInch);
    // The cell objects themselves change hands, so a pointer to a cell stays valid but now belongs
    // to the other table. That is why the links to the table are checked on both sides.
    EXPECT_EQ(&live->CellAt(0, 0), savedCell);
    EXPECT_EQ(live->CellAt(0, 0).GetTable(), live.get());
    EXPECT_EQ(saved->CellAt(0, 0).GetTable(), saved.get());
}

TEST(TableModel, TablesAreFoundBehindTheirFrames)
{
    auto table = SharePtr<Form>::Adopt(std::unique_ptr<Form>(Grid(1, 1).release()));
    auto frame = GraphicFrame::CreateGraphicFrame(table);
    // A borrowed pointer, valid as long as the shared pointer above holds the table.
    auto* held = static_cast<TableForm*>(table.Get());
    EXPECT_EQ(TableFromForm(frame.get()), held);
    EXPECT_EQ(TableFromForm(held), held);
    // TableFromForm accepts a table or its frame, while TableFromGraphicFrame gives null for
    // anything that is not a frame, even a table.
    EXPECT_EQ(TableFromGraphicFrame(held), nullptr);
    EXPECT_EQ(TableFromGraphicFrame(frame.get()), held);
    auto empty = GraphicFrame::CreateGraphicFrame({});
    EXPECT_EQ(TableFromForm(empty.get()), nullptr);
}

TEST(CellRanges, SpansOfPositionsAndCells)
{
    auto table = Grid(3, 3);
    Merge(*table, 0, 0, 2, 2);
    EXPECT_EQ(table->GetCellSpan(1, 1), (CellArea{0, 0, 1, 1}));
    // A position past the end is clamped to the last cell, (2, 2). An empty table has no cell to
    // clamp to, so the same query throws there.
    EXPECT_EQ(table->GetCellSpan(5, 5), (CellArea{2, 2, 2, 2}));
    EXPECT_EQ(GetCellRange(*table, table->CellAt(0, 0)), (CellArea{0, 0, 1, 1}));
    auto other = Grid(1, 1);
    // The cell is looked up in the grid by identity, so one that belongs to another table is not
    // found.
    EXPECT_THROW(GetCellRange(*table, other->CellAt(0, 0)), std::out_of_range);
    auto empty = TableForm::CreateTable();
    EXPECT_THROW(empty->GetCellSpan(0, 0), std::out_of_range);
}

TEST(CellRanges, TheIteratorVisitsEachCellOnce)
{
    auto table = Grid(3, 3);
    Merge(*table, 0, 0, 2, 2);
    // The merged cell reaches in from above and is met once, at (1, 1).
    const auto visited = Walk(*table, Range(1, 1, 2, 2));
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(CountCellsInRange(*table, Range(1, 1, 2, 2)), 4u);
    // Corners in either order walk the same cells.
    EXPECT_EQ(Walk(*table, Range(2, 2, 0, 0)), Walk(*table, Range(0, 0, 2, 2)));
    // The whole grid has 9 positions, 3 of them covered by the merge. A clear range counts as no
    // cells here, although the extreme queries treat it as the whole table.
    EXPECT_EQ(CountCellsInRange(*table, Range(0, 0, 2, 2)), 6u);
    EXPECT_EQ(CountCellsInRange(*table, CellSelection{}), 0u);
    // The iterator stands at (1, 1), but the cell it returns is the origin of the merge at (0, 0).
    EXPECT_EQ(CellRangeIterator::Begin(*table, Range(1, 1, 2, 2)).GetCell().Get(),
              table->GetCell(0, 0).Get());
}

TEST(CellRanges, ExtremesAndEdgeTests)
{
    auto table = Grid(3, 3);
    Merge(*table, 0, 0, 2, 2);
    const CellSelection range = Range(1, 1, 2, 2);
    // The outer extremes follow merged cells out of the range, and the inner ones stay inside it.
    // The merge covers (0, 0) to (1, 1), so the top row is 0 or 1 depending on the query, and that
    // difference is what makes the edge uneven.
    EXPECT_EQ(range.OuterTopRow(*table), 0u);
    EXPECT_EQ(range.InnerTopRow(*table), 1u);
    EXPECT_EQ(range.OuterLeftColumn(*table), 0u);
    EXPECT_EQ(range.InnerLeftColumn(*table), 1u);
    EXPECT_FALSE(range.HasStraightEdges(*table));
    EXPECT_TRUE(Range(0, 0, 2, 2).HasStraightEdges(*table));
    // The cell at (0, 0) lies outside the range, but its merge meets the range at (1, 1). The next
    // range, just (2, 2), doesn't touch the merge.
    EXPECT_TRUE(range.Covers(*table, 0, 0));
    EXPECT_FALSE(Range(2, 2, 2, 2).Covers(*table, 0, 0));
    EXPECT_TRUE(Range(0, 0, 2, 2).HasInnerHorizontalLine(*table));
    // Two columns wide, but a single merged cell fills the range, so no line runs inside it.
    EXPECT_FALSE(Range(0, 0, 1, 1).HasInnerVerticalLine(*table));

    // A clear range stands for the whole table.
    const CellSelection clear;
    EXPECT_EQ(clear.OuterBottomRow(*table), 2u);
    EXPECT_EQ(clear.InnerRightColumn(*table), 2u);
    CellSelection other;
    // Neither range is valid, so their corners are ignored and the two compare equal.
    other.anchorRow = 2;
    EXPECT_FALSE(clear != other);

    // Extending keeps the corners' roles.
    CellSelection grow = Range(2, 2, 1, 1);
    // The anchor is the bottom-right corner and stays at 2. The current corner is the top-left
    // one, so it moves from (1, 1) to (0, 0) to take in the area.
    grow.ExtendToArea(CellArea{0, 0, 1, 1});
    EXPECT_EQ(grow.anchorRow, 2u);
    EXPECT_EQ(grow.currentRow, 0u);
    EXPECT_EQ(grow.currentColumn, 0u);
}

TEST(CellRanges, CoveredColumns)
{
    auto table = Grid(3, 3);
    Merge(*table, 0, 0, 3, 2);
    // Column 1 holds nothing but continuations, while column 0 holds the origin. A record without
    // cells also counts as covered, since it has no cell that starts there.
    EXPECT_TRUE(ColumnIsCovered(table->GetLayout().GetColumn(1)));
    EXPECT_FALSE(ColumnIsCovered(table->GetLayout().GetColumn(0)));
    EXPECT_TRUE(ColumnIsCovered(ColumnRecord()));
}

TEST(TableModel, CellPensAndFillByIndex)
{
    const EngineScope scope(false);
    auto cell = Cell::Create(1, false, 1, false, {}, Line(0, 0, 0, 1), true);
    // The edge pen goes to the four edges, not to the diagonals.
    for (int i = kPenLeft; i <= kPenBottom; ++i)
        EXPECT_TRUE(cell->GetBorderPen(i).Get()) << i;
    EXPECT_FALSE(cell->GetBorderPen(kPenTlToBr).Get());
    cell->SetBorderPen(kPenBlToTr, Line(255, 0, 0, 2));
    EXPECT_TRUE(cell->GetBorderPen(kPenBlToTr).Get());
    // An empty pen is how a border is removed; the slot then reads empty again.
    cell->SetBorderPen(kPenLeft, {});
    EXPECT_FALSE(cell->GetBorderPen(kPenLeft).Get());
    // Indexes outside 0 to 5 read empty and write nothing.
    cell->SetBorderPen(6, Line(255, 0, 0, 2));
    cell->SetBorderPen(-1, Line(255, 0, 0, 2));
    EXPECT_FALSE(cell->GetBorderPen(6).Get());
    EXPECT_FALSE(cell->GetBorderPen(-1).Get());
    EXPECT_FALSE(cell->GetFill().Get());
    cell->SetFill(Solid(1, 2, 3));
    EXPECT_TRUE(cell->GetFill().Get());
}
