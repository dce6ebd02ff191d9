// The table hit test (edges, boundary bands, merged cells, text areas, right
// to left) and the library's table actor.
#include "shape/table/tableactor.h"
#include "shape/table/tableengine.h"
#include "shape/table/tablehittest.h"
#include "tests/shape/table/tabletesthelpers.h"

#include <gtest/gtest.h>

using namespace TableTest;

namespace {

// 2 rows of 40 px, 3 columns of 100 px, at (50, 20) px.
std::unique_ptr<TableForm> HitGrid(bool text = false)
{
    auto table = TableForm::CreateSizedTable(
        2, 3, Transformation(0, FormTest::Frame(50, 20, 300, 80), Qel::Util::Degree(0)), {}, {}, !text, true);
    UpdateTableLayout(*table);
    return table;
}

TableHit HitAt(TableForm& table, float xPx, float yPx, bool skipText = true)
{
    return TableHitTest(table, table.GetLayout().GetColumnEdges(), table.GetLayout().GetRowEdges(),
                        PointF{xPx * kPx, yPx * kPx}, 10 * kPx, skipText);
}

} // namespace

TEST(TableHitTest, ZonesOfALeftToRightTable)
{
    const EngineScope scope(false);
    auto table = HitGrid();
    struct Case
    {
        const char* what;
        float x, y;
        TableHit hit;
    };
    const Case cases[] = {
        {"left edge band over a cell", 55, 60, {HitLeftEdge, 0, 0}},
        {"top-left corner: the left edge wins", 51, 21, {HitLeftEdge, 0, 0}},
        {"top edge band", 200, 25, {HitTopEdge, 0, 0}},
        {"inner column line, left half of its band", 146, 50, {HitColumnBorder, 0, 0}},
        {"inner column line, right half of its band", 154, 50, {HitColumnBorder, 0, 0}},
        {"just past the inner band", 156, 50, {HitCell, 0, 1}},
        {"last column band lies inside", 345, 90, {HitColumnBorder, 1, 2}},
        {"outside the right edge", 351, 90, {HitNone, 0, 0}},
        {"inner row line", 120, 62, {HitRowBorder, 0, 0}},
        {"last row band lies inside", 120, 95, {HitRowBorder, 1, 0}},
        {"plain cell", 200, 80, {HitCell, 1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitAt(*table, c.x, c.y), c.hit) << c.what;

    // A line between the two parts of a merged cell is no boundary.
    table->GetCell(0, 0)->gridSpan = 2;
    NormalizeTableMerges(*table);
    EXPECT_EQ(HitAt(*table, 150, 45), (TableHit{HitCell, 0, 1}));
    // Nor is a row line inside a vertical merge.
    table->GetCell(0, 2)->rowSpan = 2;
    NormalizeTableMerges(*table);
    EXPECT_EQ(HitAt(*table, 300, 60), (TableHit{HitCell, 1, 2}));
}

TEST(TableHitTest, RightToLeftAndTextAreas)
{
    const EngineScope scope(true);
    auto table = HitGrid(true);
    // Text areas are the merged area less the margins, found unless skipped.
    const OptRectF cell = table->GetLayout().GetCellRect(1, 1);
    const float midX = (cell.x + cell.width / 2) / kPx, midY = (cell.y + cell.height / 2) / kPx;
    EXPECT_EQ(HitAt(*table, midX, midY, false), (TableHit{HitCellText, 1, 1}));
    EXPECT_EQ(HitAt(*table, midX, midY, true), (TableHit{HitCell, 1, 1}));

    table->GetStyleSettings().SetFlag(kOptionRtl, true);
    UpdateTableLayout(*table);
    // The first column stands at the right; the leading edge band too.
    EXPECT_EQ(HitAt(*table, 345, 60), (TableHit{HitLeftEdge, 0, 0}));
    // Column 0's trailing line is its left edge, at 250 px.
    EXPECT_EQ(HitAt(*table, 247, 40), (TableHit{HitColumnBorder, 0, 0}));
    EXPECT_EQ(HitAt(*table, 300, 40), (TableHit{HitCell, 0, 0}));
    EXPECT_EQ(HitAt(*table, 80, 40), (TableHit{HitCell, 0, 2}));
    EXPECT_EQ(CellAtPoint(*table, table->GetLayout().GetRowEdges(), PointF{80 * kPx, 90 * kPx},
                          table->GetLayout().GetColumnEdges()),
              (TableHit{HitCell, 1, 2}));
}

TEST(TableActor, TheLibraryActorChangesTheTableDirectly)
{
    const EngineScope scope(false);
    auto table = HitGrid();
    std::unique_ptr<TableActor> actor = TableEngine::Instance()->GetActorFactory().CreateActor(nullptr);
    ASSERT_TRUE(actor);
    EXPECT_EQ(actor->GetEntryCount(), 0);
    const TableActorEntries entries(3);
    EXPECT_EQ(TableEngine::Instance()->GetActorFactory().CreateActor(&entries)->GetEntryCount(), 3);

    actor->SetCellSelection(*table, CellSelection::Between(0, 1, 1, 2));
    EXPECT_EQ(table->GetCellSelection(), CellSelection::Between(0, 1, 1, 2));

    const float before = table->GetLayout().GetColumnEdges()[0];
    actor->MoveColumnBorder(*table, 0, 0, 20 * kPx, TableEngine::Instance()->GetMinimumExtent());
    UpdateTableLayout(*table);
    EXPECT_NEAR(table->GetLayout().GetColumnEdges()[0], before + 20 * kPx, 1);

    const UniquePtr<Pen> red = Line(255, 0, 0, 2);
    actor->SetCellDiagonal(*table, 1, 1, red, true);
    EXPECT_EQ(table->CellAt(1, 1).GetBorderPen(kPenTlToBr).Get(), red.Get());
}
