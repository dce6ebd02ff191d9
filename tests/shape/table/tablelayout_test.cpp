// Table layout: row heights from cell texts and minimums, merged areas, cell
// rectangles, distributing a frame over rows and columns, right-to-left
// tables and cells that ask for more room.
#include "shape/table/cellcreation.h"
#include "shape/table/cellrange.h"
#include "tests/shape/table/tabletesthelpers.h"

#include <gtest/gtest.h>

using namespace TableTest;

namespace {

constexpr float kRowMin = kInch * 23 / 180;
constexpr float kMergedRowMin = kInch * 7 / 90;
constexpr float kColumnMin = kInch * 41 / 180;
constexpr float kMargins = 0.1f * kInch; // top and bottom margins together

Transformation TableLayoutFrame(float x, float y, float w, float h)
{
    return Transformation(0, OptRectF{1, x, y, w, h}, Qel::Util::Degree(0));
}

FakeText& TextOf(TableForm& table, uint32_t r, uint32_t c)
{
    return *static_cast<FakeText*>(table.GetCell(r, c)->contents.Get());
}

// rows x columns cells with stand-in texts that need nothing, stored row
// height h (inches), columns w inches wide.
std::unique_ptr<TableForm> TextGrid(uint32_t rows, uint32_t columns, float h = 0.05f, float w = 1.0f)
{
    return TableForm::CreateSizedTable(rows, columns,
                                       TableLayoutFrame(kInch, kInch, columns * w * kInch, rows * h * kInch),
                                       {}, {}, false, false);
}

void LayOut(TableForm& table)
{
    UpdateTableLayout(table);
}

} // namespace

TEST(TableLayout, RowsGrowToTheirTextAndNeverBelowTheirMinimum)
{
    const EngineScope scope;
    auto table = TextGrid(2, 2);
    TextOf(*table, 1, 1).need = SizeF{0.5f * kInch, 0.6f * kInch};
    LayOut(*table);
    const std::vector<float> heights = table->GetLayout().GetRowHeights();
    EXPECT_NEAR(heights[0], kRowMin, 1);
    EXPECT_NEAR(heights[1], 0.6f * kInch + kMargins, 1);
    // The frame follows the grid.
    const OptRectF frame = table->GetTransform().frame;
    EXPECT_NEAR(frame.x, kInch, 1);
    EXPECT_NEAR(frame.width, 2 * kInch, 1);
    EXPECT_NEAR(frame.height, heights[0] + heights[1], 1);
    // Every text was laid out in its cell's rectangle.
    const OptRectF cell = table->GetLayout().GetCellRect(1, 1);
    const OptRectF given = TextOf(*table, 1, 1).frame;
    EXPECT_NEAR(given.x, cell.x, 1);
    EXPECT_NEAR(given.y, cell.y, 1);
    EXPECT_NEAR(given.height, cell.height, 1);
    EXPECT_NEAR(cell.x, 2 * kInch, 1);
    EXPECT_NEAR(cell.y, kInch + heights[0], 1);
}

TEST(TableLayout, AMergedAreaPushesOnlyItsLastRow)
{
    const EngineScope scope;
    auto table = TextGrid(2, 2);
    table->GetRow(0)->height = 0.4f * kInch;
    table->GetCell(0, 0)->rowSpan = 2;
    NormalizeTableMerges(*table);
    TextOf(*table, 0, 0).need = SizeF{0, 0.9f * kInch};
    LayOut(*table);
    const std::vector<float> heights = table->GetLayout().GetRowHeights();
    EXPECT_NEAR(heights[0], 0.4f * kInch, 1);
    EXPECT_NEAR(heights[1], 0.6f * kInch, 1);
    // The continuation position has no rectangle of its own.
    EXPECT_FALSE(table->GetLayout().GetCellRect(1, 0).valid);
    EXPECT_NEAR(table->GetLayout().GetCellRect(0, 0).height, kInch, 1);
}

TEST(TableLayout, RowsOfContinuationsTakeTheSmallerMinimum)
{
    const EngineScope scope;
    auto table = TextGrid(3, 1, 0);
    table->GetCell(0, 0)->rowSpan = 3;
    NormalizeTableMerges(*table);
    LayOut(*table);
    const std::vector<float> heights = table->GetLayout().GetRowHeights();
    EXPECT_NEAR(heights[1], kMergedRowMin, 1);
    // The area ending in the last row still asks its minimum less the rows above.
    EXPECT_NEAR(heights[0] + heights[1] + heights[2],
                std::max(kRowMin, heights[0] + heights[1] + kMergedRowMin), 1);
    // A stored height of 0 stays 0; the row still lays out at its minimum.
    auto plain = TextGrid(2, 1);
    plain->GetLayout().SetRowHeight(0, 0);
    EXPECT_EQ(plain->GetRow(0)->height, 0.0f);
    LayOut(*plain);
    EXPECT_NEAR(plain->GetLayout().GetRowHeights()[0], kRowMin, 1);
}

TEST(TableLayout, AResizeKeepsColumnProportionsAboveTheirMinimum)
{
    const EngineScope scope(false);
    struct Case
    {
        float frameWidth;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {2.0f, {0.5f, 0.5f, 1.0f}},
        {0.5f, {41.0f / 180, 41.0f / 180, 41.0f / 180}},
        {8.0f, {2.0f, 2.0f, 4.0f}},
    };
    for (const Case& c : cases) {
        auto table =
            TableForm::CreateSizedTable(1, 3, TableLayoutFrame(0, 0, 3 * kInch, kInch), {}, {}, true, true);
        table->GetData().grid = {kInch, kInch, 2 * kInch};
        table->SetTransform(TableLayoutFrame(0, 0, c.frameWidth * kInch, kInch));
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(table->GetData().grid[i], c.expected[i] * kInch, 2) << c.frameWidth;
        EXPECT_NEAR(table->GetTransform().frame.width, table->GetLayout().GetTotalWidth(), 1);
    }
}

TEST(TableLayout, FlipsAndRotationsAreUndone)
{
    const EngineScope scope(false);
    auto table =
        TableForm::CreateSizedTable(2, 2, TableLayoutFrame(0, 0, 2 * kInch, kInch), {}, {}, true, true);
    Transformation flipped = TableLayoutFrame(3 * kInch, kInch, -2 * kInch, kInch);
    flipped.rotation = Qel::Util::Degree(30);
    table->SetTransform(flipped);
    const Transformation& t = table->GetTransform();
    EXPECT_NEAR(t.frame.x, kInch, 1);
    EXPECT_NEAR(t.frame.width, 2 * kInch, 1);
    EXPECT_EQ(float(t.rotation), 0.0f);
    // A pure move keeps the stored row heights.
    table->SetTransform(TableLayoutFrame(5 * kInch, 2 * kInch, t.frame.width, t.frame.height));
    EXPECT_NEAR(table->GetRow(0)->height, 0.5f * kInch, 1);
    EXPECT_NEAR(table->GetLayout().GetCellRect(0, 0).x, 5 * kInch, 1);
}

TEST(TableLayout, RightToLeftTablesGrowToTheLeft)
{
    const EngineScope scope(false);
    auto table =
        TableForm::CreateSizedTable(1, 2, TableLayoutFrame(kInch, 0, 2 * kInch, kInch), {}, {}, true, true);
    table->GetStyleSettings().SetFlag(kOptionRtl, true);
    UpdateTableLayout(*table);
    // The first column stands at the right.
    const OptRectF first = table->GetLayout().GetCellRect(0, 0).Normalized();
    EXPECT_NEAR(first.x, 2 * kInch, 1);
    table->GetLayout().SetColumnWidth(1, 2 * kInch);
    UpdateTableLayout(*table);
    const OptRectF frame = table->GetTransform().frame;
    EXPECT_NEAR(frame.x + frame.width, 3 * kInch, 1);
    EXPECT_NEAR(frame.x, 0, 1);
}

TEST(TableLayout, CellsAskingForMoreRoomGrowTheirArea)
{
    const EngineScope scope;
    auto table = TextGrid(2, 2);
    LayOut(*table);
    Cell& cell = *table->GetCell(0, 1);
    const float before = table->GetTransform().frame.height;

    // The same size as the content size changes nothing.
    TextOf(*table, 0, 1).need = SizeF{0, 2 * kInch};
    const SizeF same = cell.contentSize;
    cell.FitFrameToContents(OptRectF{1, 0, 0, same.width, same.height});
    EXPECT_NEAR(table->GetTransform().frame.height, before, 1);

    // Taller: the row of the area grows, the frame follows.
    cell.FitFrameToContents(OptRectF{1, 0, 0, same.width, 2 * kInch + kMargins});
    EXPECT_NEAR(table->GetLayout().GetRowHeights()[0], 2 * kInch + kMargins, 1);
    EXPECT_NEAR(table->GetTransform().frame.height, before - kRowMin + 2 * kInch + kMargins, 2);

    // Wider: the area's first column takes the width.
    cell.FitFrameToContents(OptRectF{1, 0, 0, 3 * kInch, cell.contentSize.height});
    EXPECT_NEAR(table->GetData().grid[1], 3 * kInch, 1);
    EXPECT_NEAR(table->GetTransform().frame.width, 4 * kInch, 1);
    // A locked table cannot be fitted to its texts.
    table->SetLocked(LockNoResize, true);
    EXPECT_FALSE(cell.CanFitFrameToContents());
}

TEST(TableLayout, LineSegmentsStopAtMergedCells)
{
    auto table =
        TableForm::CreateSizedTable(3, 4, TableLayoutFrame(0, 0, 4 * kInch, kInch), {}, {}, true, false);
    table->GetCell(1, 1)->gridSpan = 2;
    NormalizeTableMerges(*table);
    // The row line between rows 0 and 1 runs whole; the column line after
    // column 1 is crossed in row 1.
    EXPECT_EQ(GetLineSegmentExtent(TableLine{table.get(), 0, 2, true}), std::make_pair(0u, 3u));
    EXPECT_EQ(GetLineSegmentExtent(TableLine{table.get(), 1, 0, false}), std::make_pair(0u, 0u));
    EXPECT_EQ(GetLineSegmentExtent(TableLine{table.get(), 1, 2, false}), std::make_pair(2u, 2u));
    EXPECT_EQ(GetLineSegmentExtent(TableLine{table.get(), 3, 1, false}), std::make_pair(0u, 2u));
}

// A cell's position answers for every cell of a large table, and follows the
// cells when rows go and cells are replaced.
TEST(TableLayout, CellPositionsFollowTheCells)
{
    const EngineScope scope;
    auto table = TextGrid(300, 4);
    TableLayout& layout = table->GetLayout();
    for (uint32_t r = 0; r < 300; r += 37)
        for (uint32_t c = 0; c < 4; ++c)
            EXPECT_EQ(layout.FindCellPosition(*table->GetCell(r, c)), (std::pair<int, int>{int(r), int(c)}));

    const CellPtr second = table->GetCell(1, 2);
    ASSERT_TRUE(layout.RemoveRow(0).Get());
    EXPECT_EQ(layout.FindCellPosition(*second), (std::pair<int, int>{0, 2}));
    EXPECT_EQ(layout.FindCellPosition(*table->GetCell(298, 3)), (std::pair<int, int>{298, 3}));

    const CellPtr replaced = table->GetCell(5, 1);
    const CellPtr other = MakeCellForInsertedLine(LineOrientation::Row, *replaced);
    ASSERT_TRUE(other.Get());
    layout.ReplaceCell(5, 1, other);
    EXPECT_EQ(layout.FindCellPosition(*other), (std::pair<int, int>{5, 1}));
    EXPECT_EQ(layout.FindCellPosition(*replaced), (std::pair<int, int>{-1, -1}));
}
