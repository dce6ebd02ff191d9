// Grid edits of tables: inserting and deleting rows and columns through
// merged cells, merging and splitting, drawn and erased lines, sizes and
// dragged borders, copying and pasting cell ranges, and the exchange of a
// table's properties with a property bag. Every edit must leave a grid whose
// spans and merge flags agree (GridFault) and the areas shown by GridPicture.
#include "shape/form/formbag.h"
#include "shape/style/brush.h"
#include "shape/style/solidbrush.h"
#include "shape/table/edit/cellrangecopy.h"
#include "shape/table/edit/tablelines.h"
#include "shape/table/edit/tablemerge.h"
#include "shape/table/edit/tableproperties.h"
#include "shape/table/edit/tableresize.h"
#include "tests/shape/table/tablegridcheck.h"
#include "tests/shape/table/tabletesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TableTest;
using TableGridCheck::GridFault;
using TableGridCheck::GridPicture;

namespace {

constexpr float kColumn = 100 * kPx;
constexpr float kRow = 30 * kPx;

// rows x columns cells of 100 x 30 pixels at the origin.
std::unique_ptr<TableForm> EditGrid(uint32_t rows, uint32_t columns, bool text = false)
{
    return TableForm::CreateSizedTable(
        rows, columns,
        Transformation(0, FormTest::Frame(0, 0, 100.0f * float(columns), 30.0f * float(rows)),
                       Qel::Util::Degree(0)),
        {}, {}, !text, true);
}

// Merges the rectangle through the merge command.
void EditMerge(TableForm& table, uint32_t r0, uint32_t c0, uint32_t r1, uint32_t c1)
{
    table.SetCellSelection(CellSelection::Between(r0, c0, r1, c1));
    MergeCells(table);
}

bool SamePen(const UniquePtr<Pen>& a, const UniquePtr<Pen>& b)
{
    return UniquePtr<Pen>::Equals(a, b.Get());
}

} // namespace

TEST(TableLines, InsertingGrowsMergedCellsAndCarriesTheEdgeBorder)
{
    const EngineScope scope(false);
    const UniquePtr<Pen> thick = Line(200, 0, 0, 6);
    {
        // One row above the first: the new row carries the top border and
        // the first row's height; the old first row's top becomes its bottom.
        auto table = EditGrid(3, 2);
        table->GetData().rows[0]->height = 2 * kRow;
        table->GetLayout().LayoutAt(PointF{0, 0});
        table->GetCell(0, 0)->SetBorderPen(kPenTop, thick);
        table->SetCellSelection(CellSelection::Between(0, 0, 0, 0));
        InsertTableLines(*table, kInsertRowsAbove);
        ASSERT_EQ(table->GetRowCount(), 4u);
        EXPECT_TRUE(SamePen(table->CellAt(0, 0).GetBorderPen(kPenTop), thick));
        EXPECT_TRUE(
            SamePen(table->CellAt(1, 0).GetBorderPen(kPenTop), table->CellAt(1, 0).GetBorderPen(kPenBottom)));
        EXPECT_NEAR(table->GetLayout().GetRowHeights()[0], 2 * kRow, 1);
        EXPECT_EQ(table->GetCellSelection(), CellSelection::Between(0, 0, 0, 1));
    }
    struct Case
    {
        const char* what;
        CellSelection selection;
        int kind;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        // The selection is the top of a merged cell three rows high: the rows
        // go below the whole merged cell.
        {"rows below a tall merged cell", CellSelection::Between(0, 0, 0, 0), kInsertRowsBelow, "AB/AC/AD/EF",
         "AB/AC/AD/EF/GH/IJ/KL"},
        // Column 1 merges rows 0 and 1; a row above (1, 0) runs through it.
        {"a row through a merged cell", CellSelection::Between(1, 0, 1, 0), kInsertRowsAbove, "AB/CB/DE",
         "AB/CB/DB/EF"},
        // New cells are single cells made from the merged cell's origin.
        {"columns right of a wide cell", CellSelection::Between(0, 0, 0, 0), kInsertColumnsRight, "AAB/CDE",
         "AABCD/EFGHI"},
        {"a column left without a selection", CellSelection{}, kInsertColumnsLeft, "AAB/CDE", "ABBC/DEFG"},
        {"a column through a wide cell", CellSelection::Between(1, 1, 1, 1), kInsertColumnsLeft, "AAB/CDE",
         "AAAB/CDEF"},
    };
    for (const Case& c : cases) {
        const std::string before = c.before;
        const uint32_t columns = uint32_t(before.find('/'));
        const uint32_t rows = uint32_t(std::count(before.begin(), before.end(), '/') + 1);
        auto table = EditGrid(rows, columns);
        if (before == "AB/AC/AD/EF") EditMerge(*table, 0, 0, 2, 0);
        if (before == "AB/CB/DE") EditMerge(*table, 0, 1, 1, 1);
        if (before == "AAB/CDE") EditMerge(*table, 0, 0, 0, 1);
        ASSERT_EQ(GridPicture(*table), c.before) << c.what;
        table->SetCellSelection(c.selection);
        InsertTableLines(*table, c.kind);
        EXPECT_EQ(GridPicture(*table), c.after) << c.what;
        EXPECT_EQ(GridFault(*table), "") << c.what;
    }
}

TEST(TableLines, NewCellsContinueTheirNeighboursAndOtherKindsInsertARowAtTheTop)
{
    const EngineScope scope(false);
    const UniquePtr<Pen> right = Line(0, 0, 200, 4);
    auto table = EditGrid(2, 2);
    table->GetCell(0, 1)->SetBorderPen(kPenRight, right);
    InsertTableLines(*table, kInsertColumnsRight);
    ASSERT_EQ(table->GetColumnCount(), 3u);
    // After the last column: both sides take the last cell's right pen.
    EXPECT_TRUE(SamePen(table->CellAt(0, 2).GetBorderPen(kPenLeft), right));
    EXPECT_TRUE(SamePen(table->CellAt(0, 2).GetBorderPen(kPenRight), right));
    EXPECT_NEAR(table->GetData().grid[2], kColumn, 1);
    EXPECT_FALSE(table->GetCellSelection().valid);

    // In a right-to-left table the left and right kinds swap.
    table->GetStyleSettings().SetFlag(kOptionRtl, true);
    table->SetCellSelection(CellSelection::Between(0, 0, 0, 0));
    table->GetCell(0, 0)->SetBorderPen(kPenTop, right);
    InsertTableLines(*table, kInsertColumnsLeft);
    ASSERT_EQ(table->GetColumnCount(), 4u);
    EXPECT_TRUE(SamePen(table->CellAt(0, 0).GetBorderPen(kPenTop), right)) << "the old column stays first";
    EXPECT_EQ(table->GetCellSelection(), CellSelection::Between(0, 1, 1, 1));

    // A kind the command does not name inserts one row above the first, made
    // from the first row, and selects it when there was a selection.
    table->GetStyleSettings().SetFlag(kOptionRtl, false);
    const UniquePtr<Pen> top = Line(0, 200, 0, 3);
    table->GetCell(0, 3)->SetBorderPen(kPenTop, top);
    table->SetCellSelection(CellSelection::Between(1, 2, 1, 2));
    InsertTableLines(*table, 99);
    ASSERT_EQ(table->GetRowCount(), 3u);
    EXPECT_EQ(table->GetColumnCount(), 4u);
    EXPECT_TRUE(SamePen(table->CellAt(0, 3).GetBorderPen(kPenTop), top))
        << "the new row carries the top edge";
    EXPECT_EQ(table->GetCellSelection(), CellSelection::Between(0, 0, 0, 3));
    table->SetCellSelection(CellSelection{});
    for (int kind : {-1, 4}) {
        InsertTableLines(*table, kind);
        EXPECT_FALSE(table->GetCellSelection().valid);
    }
    EXPECT_EQ(table->GetRowCount(), 5u);
    EXPECT_EQ(table->GetColumnCount(), 4u);
    EXPECT_EQ(GridFault(*table), "");
}

TEST(TableLines, DeletingKeepsMergedCellsAndNeverEmptiesTheTable)
{
    const EngineScope scope(true);
    auto table = EditGrid(4, 2);
    EditMerge(*table, 0, 0, 2, 0);
    const CellPtr merged = table->GetCell(0, 0);
    const UniquePtr<Brush> fill = UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(1, 2, 3)));
    merged->SetFill(fill);
    // Deleting the first row of the merged cell: it starts one row lower.
    table->SetCellSelection(CellSelection::Between(0, 1, 0, 1));
    DeleteTableLines(true, *table);
    EXPECT_EQ(GridPicture(*table), "AB/AC/DE");
    EXPECT_EQ(table->GetCell(0, 0).Get(), merged.Get());
    EXPECT_EQ(merged->rowSpan, 2u);
    EXPECT_EQ(GridFault(*table), "");
    EXPECT_EQ(table->GetCellSelection(), CellSelection::Between(0, 0, 0, 0));

    // Deleting a column that a wide cell crosses narrows it.
    auto wide = EditGrid(2, 3);
    EditMerge(*wide, 0, 0, 0, 2);
    wide->SetCellSelection(CellSelection::Between(1, 1, 1, 1));
    DeleteTableLines(false, *wide);
    EXPECT_EQ(GridPicture(*wide), "AA/BC");
    EXPECT_EQ(GridFault(*wide), "");

    // Every row selected, or no selection: nothing goes.
    table->SetCellSelection(CellSelection::Between(0, 0, 2, 0));
    EXPECT_FALSE(DeletableLineRange(*table, true).valid);
    DeleteTableLines(true, *table);
    EXPECT_EQ(table->GetRowCount(), 3u);
    table->SetCellSelection(CellSelection{});
    DeleteTableLines(false, *table);
    EXPECT_EQ(table->GetColumnCount(), 2u);
}

TEST(TableMerge, MergingJoinsCellsAndRemovesLinesNoCellStartsOn)
{
    const EngineScope scope(false);
    const UniquePtr<Pen> red = Line(255, 0, 0, 2), blue = Line(0, 0, 255, 2);
    auto square = EditGrid(2, 2);
    square->GetCell(0, 1)->SetBorderPen(kPenRight, red);
    square->GetCell(1, 0)->SetBorderPen(kPenBottom, blue);
    EditMerge(*square, 1, 1, 0, 0);
    EXPECT_EQ(GridPicture(*square), "A");
    EXPECT_NEAR(square->GetData().grid[0], 2 * kColumn, 1);
    EXPECT_NEAR(square->GetLayout().GetTotalHeight(), 2 * kRow, 1);
    EXPECT_TRUE(SamePen(square->CellAt(0, 0).GetBorderPen(kPenRight), red));
    EXPECT_TRUE(SamePen(square->CellAt(0, 0).GetBorderPen(kPenBottom), blue));
    EXPECT_EQ(square->GetCellSelection(), CellSelection::Between(0, 0, 0, 0));

    // Two cells of one row in a taller table: no column goes.
    auto tall = EditGrid(3, 3);
    EditMerge(*tall, 1, 0, 1, 1);
    EXPECT_EQ(GridPicture(*tall), "ABC/DDE/FGH");
    EXPECT_EQ(GridFault(*tall), "");

    // Three whole rows merged into one keep the table's height.
    auto rows = EditGrid(3, 1);
    EditMerge(*rows, 0, 0, 2, 0);
    EXPECT_EQ(rows->GetRowCount(), 1u);
    EXPECT_NEAR(rows->GetLayout().GetTotalHeight(), 3 * kRow, 1);

    // An outline that is no rectangle is not merged.
    auto ragged = EditGrid(2, 3);
    EditMerge(*ragged, 0, 0, 1, 0);
    EditMerge(*ragged, 0, 1, 0, 2);
    ASSERT_EQ(GridPicture(*ragged), "ABB/ACD");
    EditMerge(*ragged, 0, 0, 0, 1);
    EXPECT_EQ(GridPicture(*ragged), "ABB/ACD");
}

TEST(TableMerge, SplittingReusesGridLinesOrAddsThem)
{
    const EngineScope scope(false);
    const float tolerance = TableEngine::Instance()->GetMinimumExtent();
    struct Case
    {
        const char* what;
        CellSelection selection;
        uint32_t rows, columns;
        const char* after;
        CellSelection grown;
    };
    const Case cases[] = {
        {"a single cell in two columns", CellSelection::Between(1, 1, 1, 1), 1, 2, "ABBC/DEFG/HIIJ",
         CellSelection::Between(1, 1, 1, 2)},
        {"a single cell in two rows", CellSelection::Between(1, 1, 1, 1), 2, 1, "ABC/DEF/DGF/HIJ",
         CellSelection::Between(1, 1, 2, 1)},
        {"the merged top row on its boundaries", CellSelection::Between(0, 0, 0, 0), 1, 3, "ABC/DEF/GHI",
         CellSelection::Between(0, 0, 0, 2)},
    };
    for (const Case& c : cases) {
        auto table = EditGrid(3, 3);
        if (std::string(c.what).find("merged") != std::string::npos) EditMerge(*table, 0, 0, 0, 2);
        table->SetCellSelection(c.selection);
        SplitTableCells(*table, c.rows, c.columns, tolerance);
        EXPECT_EQ(GridPicture(*table), c.after) << c.what;
        EXPECT_EQ(GridFault(*table), "") << c.what;
        const CellSelection& grown = table->GetCellSelection();
        EXPECT_TRUE(grown.valid && grown.FirstRow() == c.grown.FirstRow() &&
                    grown.LastRow() == c.grown.LastRow() && grown.FirstColumn() == c.grown.FirstColumn() &&
                    grown.LastColumn() == c.grown.LastColumn())
            << c.what;
        EXPECT_NEAR(table->GetLayout().GetTotalWidth(), 3 * kColumn, 2) << c.what;
    }
    // A narrow cell split into many parts widens so each part keeps its
    // minimum width.
    auto narrow = EditGrid(1, 1);
    narrow->GetLayout().SetColumnWidth(0, 0);
    SplitTableCells(*narrow, 1, 4, tolerance);
    ASSERT_EQ(narrow->GetColumnCount(), 4u);
    for (float width : narrow->GetData().grid)
        EXPECT_GE(width, TableLayout::ColumnMinimum(false) - 1);
}

TEST(TableLinesDrawn, ThePenCutsCellsAndTheEraserMergesOrHides)
{
    const EngineScope scope(false);
    const UniquePtr<Pen> pen = Line(0, 128, 0, 3);
    {
        // Through the middle of row 1 over columns 0 and 1: a new row; the
        // crossed cells are cut, column 2 grows over the new line.
        auto table = EditGrid(3, 3);
        DrawTableLine(*table, 1, 1, 0, false, 15 * kPx, true, false, pen);
        EXPECT_EQ(GridPicture(*table), "ABC/DEF/GHF/IJK");
        EXPECT_EQ(GridFault(*table), "");
        EXPECT_NEAR(table->GetLayout().GetRowHeights()[1], 15 * kPx, 1);
        EXPECT_TRUE(SamePen(table->CellAt(1, 0).GetBorderPen(kPenBottom), pen));
        EXPECT_TRUE(SamePen(table->CellAt(2, 0).GetBorderPen(kPenTop), pen));
        EXPECT_EQ(table->GetCellSelection(), CellSelection::Between(1, 1, 1, 1));
    }
    {
        // Along a boundary across a tall merged cell: it is cut, no row added.
        auto table = EditGrid(3, 2);
        EditMerge(*table, 0, 0, 2, 0);
        DrawTableLine(*table, 0, 0, 1, true, 0, true, false, pen);
        EXPECT_EQ(GridPicture(*table), "AB/CD/CE");
        EXPECT_EQ(GridFault(*table), "");
        // On a boundary that is already a border only pens change.
        DrawTableLine(*table, 1, 1, 1, true, 0, true, false, pen);
        EXPECT_EQ(GridPicture(*table), "AB/CD/CE");
        EXPECT_TRUE(SamePen(table->CellAt(1, 1).GetBorderPen(kPenBottom), pen));
        EXPECT_TRUE(SamePen(table->CellAt(2, 1).GetBorderPen(kPenTop), pen));
        EXPECT_FALSE(SamePen(table->CellAt(1, 0).GetBorderPen(kPenBottom), pen));
    }
    {
        auto table = EditGrid(3, 3);
        // The segment between two cells of the same width: they merge.
        EraseTableLine(kEraseBelowRow, 1, *table, 0, 1, false);
        EXPECT_EQ(GridPicture(*table), "ABC/DBE/FGH");
        EXPECT_EQ(GridFault(*table), "");
        // A segment between areas of different lengths is hidden on the one
        // that starts further along the line; so is the table's bottom edge.
        EraseTableLine(kEraseRightOfColumn, 1, *table, 1, 1, false);
        EXPECT_EQ(GridPicture(*table), "ABC/DBE/FGH");
        ASSERT_TRUE(table->CellAt(1, 2).GetBorderPen(kPenLeft).Get());
        EXPECT_EQ(table->CellAt(1, 2).GetBorderPen(kPenLeft)->GetBrush()->GetType(), Brush::kEmpty);
        EXPECT_FALSE(table->CellAt(0, 1).GetBorderPen(kPenRight).Get());
        EraseTableLine(kEraseBelowRow, 0, *table, 2, 0, false);
        const Pen* hidden = table->CellAt(2, 0).GetBorderPen(kPenBottom).Get();
        ASSERT_TRUE(hidden);
        EXPECT_EQ(hidden->GetBrush()->GetType(), Brush::kEmpty);
        // A diagonal is hidden, whichever position of its cell is given.
        EraseTableLine(kEraseDiagonalDown, 1, *table, 1, 1, false);
        ASSERT_TRUE(table->CellAt(0, 1).GetBorderPen(kPenTlToBr).Get());
        EXPECT_EQ(table->CellAt(0, 1).GetBorderPen(kPenTlToBr)->GetBrush()->GetType(), Brush::kEmpty);
        // Cells of the same height side by side merge.
        EditMerge(*table, 2, 1, 2, 2);
        EraseTableLine(kEraseRightOfColumn, 2, *table, 0, 2, false);
        EXPECT_EQ(GridPicture(*table), "ABC/DBE/FFF");
        EXPECT_EQ(GridFault(*table), "");
    }
}

TEST(TableResize, SizesOfSelectedLinesAndTheTableEdges)
{
    const EngineScope scope(false);
    auto table = EditGrid(3, 3);
    table->SetCellSelection(CellSelection::Between(0, 0, 0, 1));
    SetColumnWidths(*table, 0);
    EXPECT_NEAR(table->GetData().grid[0], TableLayout::ColumnMinimum(false), 1);
    EXPECT_NEAR(table->GetData().grid[2], kColumn, 1);
    DistributeLines(*table, false);
    EXPECT_NEAR(table->GetData().grid[0], table->GetData().grid[1], 1);

    // Keeping the size: the border after the selection moves, the next
    // column pays; nothing at the last column.
    const float total = table->GetLayout().GetTotalWidth();
    ResizeSelectedLines(*table, true, 50 * kPx, true);
    EXPECT_NEAR(table->GetLayout().GetTotalWidth(), total, 1);
    EXPECT_NEAR(table->GetData().grid[2], kColumn - 50 * kPx, 1);
    table->SetCellSelection(CellSelection::Between(0, 2, 0, 2));
    const std::vector<float> before = table->GetData().grid;
    ResizeSelectedLines(*table, true, 10 * kPx, true);
    EXPECT_EQ(table->GetData().grid, before);

    // The left edge dragged far to the right: column 0 stops at its minimum
    // and the table's right edge stays where it was.
    auto moved = EditGrid(2, 2);
    MoveTableLeftEdge(*moved, 90 * kPx);
    const OptRectF frame = moved->GetTransform().frame;
    EXPECT_NEAR(frame.x + frame.width, 200 * kPx, 1);
    EXPECT_NEAR(moved->GetData().grid[0], TableLayout::ColumnMinimum(false), 1);
    MoveTableTopEdge(*moved, -10 * kPx);
    EXPECT_NEAR(moved->GetTransform().frame.y, -10 * kPx, 1);
    EXPECT_NEAR(moved->GetTransform().frame.y + moved->GetTransform().frame.height, 60 * kPx, 1);
}

TEST(TableResize, DraggedBordersMoveWholeLinesOrSegments)
{
    const EngineScope scope(false);
    const float tolerance = TableEngine::Instance()->GetMinimumExtent();
    {
        auto table = EditGrid(2, 3);
        // The right edge of the last column widens the table.
        MoveColumnBorder(2, *table, 0, 20 * kPx, tolerance);
        EXPECT_NEAR(table->GetLayout().GetTotalWidth(), 320 * kPx, 1);
        // An inner border over its whole length trades width, even past the
        // next column's minimum.
        MoveColumnBorder(0, *table, 1, 500 * kPx, tolerance);
        EXPECT_NEAR(table->GetLayout().GetTotalWidth(), 320 * kPx, 1);
        EXPECT_NEAR(table->GetData().grid[1], TableLayout::ColumnMinimum(false), 1);
        // A row border changes the row above only.
        MoveRowBorder(0, *table, 0, 10 * kPx, tolerance);
        EXPECT_NEAR(table->GetLayout().GetRowHeights()[0], 40 * kPx, 1);
        EXPECT_NEAR(table->GetLayout().GetTotalHeight(), 70 * kPx, 1);
    }
    struct Case
    {
        const char* what;
        bool wideTop;
        float distance;
        const char* after;
        std::vector<float> widthsPx;
    };
    // The part of the border right of column 0 in row 0 only moves: a new
    // column where it ends (the cells beside the other rows grow over it),
    // or none when it snaps onto a grid line.
    const Case cases[] = {
        {"into the middle of the next column", false, 50, "AABC/DEEE/FGGH", {100, 50, 50, 100}},
        {"back into its own column", false, -40, "ABBC/DDEE/FFGH", {60, 40, 100, 100}},
        {"near the next grid line", true, 98, "AAB/CDD/EFG", {100, 100, 100}},
        {"not past the cell beyond", false, 300, "AABC/DEEE/FGGH", {100, 100, 22, 100}},
    };
    for (const Case& c : cases) {
        auto table = EditGrid(3, 3);
        EditMerge(*table, 1, 1, 1, 2);
        if (c.wideTop) EditMerge(*table, 0, 1, 0, 2);
        MoveBorderSegment(*table, 0, 0, 0, c.distance * kPx, tolerance, false);
        EXPECT_EQ(GridPicture(*table), c.after) << c.what;
        EXPECT_EQ(GridFault(*table), "") << c.what;
        std::vector<float> widths;
        for (float w : table->GetData().grid)
            widths.push_back(std::round(w / kPx));
        EXPECT_EQ(widths, c.widthsPx) << c.what;
    }
    {
        // The same for a row border: the part below row 0 in column 0 moves
        // half-way into row 1.
        auto table = EditGrid(3, 3);
        EditMerge(*table, 1, 1, 2, 1);
        MoveBorderSegment(*table, 0, 0, 0, 15 * kPx, tolerance, true);
        EXPECT_EQ(GridPicture(*table), "ABC/ADE/FDE/GDH");
        EXPECT_EQ(GridFault(*table), "");
        std::vector<float> heights;
        for (float h : table->GetLayout().GetRowHeights())
            heights.push_back(std::round(h / kPx));
        EXPECT_EQ(heights, (std::vector<float>{30, 15, 15, 30}));
    }
    {
        // A grid line that is a border only along the dragged segment goes
        // away when the segment leaves it: the cells it bounded join the
        // line before, and the border lands on a new line further on.
        auto table = EditGrid(2, 3);
        EditMerge(*table, 0, 1, 0, 2);
        EditMerge(*table, 1, 0, 1, 1);
        MoveBorderSegment(*table, 0, 0, 0, 150 * kPx, tolerance, false);
        EXPECT_EQ(GridPicture(*table), "AAB/CDD");
        EXPECT_EQ(GridFault(*table), "");
        std::vector<float> widths;
        for (float w : table->GetData().grid)
            widths.push_back(std::round(w / kPx));
        EXPECT_EQ(widths, (std::vector<float>{200, 50, 50}));
        EXPECT_NEAR(table->GetLayout().GetTotalWidth(), 300 * kPx, 1);
        // Within the column beside it the border only moves: no line is
        // added or removed.
        MoveBorderSegment(*table, 1, 0, 0, -20 * kPx, tolerance, false);
        EXPECT_EQ(GridPicture(*table), "AAB/CDD");
        widths.clear();
        for (float w : table->GetData().grid)
            widths.push_back(std::round(w / kPx));
        EXPECT_EQ(widths, (std::vector<float>{200, 30, 70}));
    }
    // A drag inside a merged cell does nothing.
    auto table = EditGrid(2, 3);
    EditMerge(*table, 0, 0, 0, 1);
    const std::vector<float> before = table->GetData().grid;
    MoveColumnBorder(0, *table, 0, 30 * kPx, tolerance);
    EXPECT_EQ(table->GetData().grid, before);
}

TEST(CellRangeCopy, CopiesTakeWholeMergedCellsAndPastesGrowOrTile)
{
    const EngineScope scope(true);
    {
        // (0, 0) spans two rows and columns; the selection (1, 1)-(2, 2).
        auto table = EditGrid(3, 3, true);
        EditMerge(*table, 0, 0, 1, 1);
        table->SetCellSelection(CellSelection::Between(1, 1, 2, 2));
        const auto copy = CopyCellRangeAsTable(*table);
        EXPECT_EQ(GridPicture(*copy), "AAB/AAC/DEF");
        EXPECT_EQ(copy->CellAt(0, 0).rowSpan, 2u);
        EXPECT_NE(copy->GetCell(0, 0).Get(), table->GetCell(0, 0).Get());
        EXPECT_NE(copy->CellAt(0, 0).contents.Get(), table->CellAt(0, 0).contents.Get());
        EXPECT_EQ(GridFault(*copy), "");
        // No selection: a copy of the whole table with its own fill.
        table->SetCellSelection(CellSelection{});
        table->SetOwnFill(UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(9, 9, 9))));
        EXPECT_TRUE(CopyCellRangeAsTable(*table)->GetOwnFill().Get());
    }
    {
        // A 2 x 3 block at (4, 2) of a 5 x 3 table: the target grows.
        auto source = EditGrid(2, 3);
        auto target = EditGrid(5, 3);
        PasteTableIntoRange(*source, *target, CellSelection::Between(4, 2, 4, 2));
        EXPECT_EQ(target->GetRowCount(), 6u);
        EXPECT_EQ(target->GetColumnCount(), 5u);
        EXPECT_EQ(target->GetCellSelection(), CellSelection::Between(4, 2, 5, 4));
        EXPECT_EQ(GridFault(*target), "");
    }
    {
        // One cell tiled over a range of 3 x 2; a wide cell pasted into the
        // last column is clipped; a merged cell across the region's left
        // edge ends before it.
        auto one = EditGrid(1, 1);
        one->GetCell(0, 0)->SetFill(UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(0, 200, 0))));
        auto target = EditGrid(3, 3);
        EditMerge(*target, 0, 0, 0, 2);
        PasteTableIntoRange(*one, *target, CellSelection::Between(0, 1, 2, 2));
        EXPECT_EQ(GridPicture(*target), "ABC/DEF/GHI");
        for (uint32_t r = 0; r < 3; ++r)
            for (uint32_t c = 1; c < 3; ++c)
                EXPECT_TRUE(target->CellAt(r, c).GetFill().Get()) << r << "," << c;
        EXPECT_FALSE(target->CellAt(0, 0).GetFill().Get());

        auto wide = EditGrid(1, 2);
        EditMerge(*wide, 0, 0, 0, 1);
        PasteTableIntoRange(*wide, *target, CellSelection::Between(1, 2, 2, 2));
        EXPECT_EQ(target->CellAt(1, 2).gridSpan, 1u);
        EXPECT_EQ(GridFault(*target), "");
    }
    {
        // A right-to-left target grows at its end in grid order: no cell
        // moves under the pasted block.
        auto source = EditGrid(1, 2);
        auto target = EditGrid(2, 2);
        target->GetStyleSettings().SetFlag(kOptionRtl, true);
        const CellPtr first = target->GetCell(0, 0);
        PasteTableIntoRange(*source, *target, CellSelection::Between(0, 1, 0, 1));
        EXPECT_EQ(target->GetColumnCount(), 3u);
        EXPECT_EQ(target->GetCell(0, 0).Get(), first.Get());
        EXPECT_EQ(target->GetCellSelection(), CellSelection::Between(0, 1, 0, 2));
    }
    {
        // Pasting a table into itself reads a copy.
        auto table = EditGrid(2, 2);
        EditMerge(*table, 0, 0, 0, 1);
        PasteTableIntoRange(*table, *table, CellSelection::Between(1, 0, 1, 0));
        EXPECT_EQ(GridPicture(*table), "AA/BB/CD");
        EXPECT_EQ(GridFault(*table), "");
    }
}

TEST(TableProperties, MergedValuesAndTheReaders)
{
    using namespace Qel::Property;
    PropertyBag bag(false);
    for (float width : {2.0f, 2.0f})
        MergeFloat(bag, TableBagKey::ColumnWidth, width, PropertyStateAttached);
    EXPECT_EQ(bag.GetState(TableBagKey::ColumnWidth), PropertyStateAttached);
    EXPECT_EQ(ReadColumnWidthProperty(bag), std::optional<float>(2.0f));
    MergeFloat(bag, TableBagKey::ColumnWidth, 3.0f, PropertyStateAttached);
    EXPECT_EQ(bag.GetState(TableBagKey::ColumnWidth), PropertyStateMixed);
    EXPECT_FALSE(ReadColumnWidthProperty(bag).has_value());
    EXPECT_FALSE(ReadRowHeightProperty(bag).has_value());

    // Equal flags keep the value; equal style ids stored apart are not one.
    bag.MergeValue(TableBagKey::Options, Qel::Type::Flag(0xC20, 0));
    bag.MergeValue(TableBagKey::Options, Qel::Type::Flag(0xC20, 0));
    EXPECT_EQ(bag.GetState(TableBagKey::Options), PropertyStateAttached);
    const GUID a = StyleId(7), b = StyleId(7);
    bag.MergeValue(TableBagKey::StyleId, &a);
    bag.MergeValue(TableBagKey::StyleId, &b);
    EXPECT_EQ(bag.GetState(TableBagKey::StyleId), PropertyStateMixed);
    // A value of another type under a key fails as a merge.
    EXPECT_THROW(bag.MergeValue(TableBagKey::Options, &a), BadCast);

    // Flags that differ only in bit 63 are neither less nor equal.
    const ValueProperty<Qel::Type::Flag> low(Qel::Type::Flag(1, 0), PropertyStateAttached);
    const ValueProperty<Qel::Type::Flag> high(Qel::Type::Flag(1, 0x80000000u), PropertyStateAttached);
    EXPECT_FALSE(low.Less(high));
    EXPECT_FALSE(high.Less(low));
    EXPECT_FALSE(low.Equals(high));
}

TEST(TableProperties, ExportMergesTheRangeAndImportFillsIt)
{
    const EngineScope scope(false);
    auto table = EditGrid(2, 3);
    table->GetLayout().SetColumnWidth(2, 2 * kColumn);
    table->GetLayout().LayoutAt(PointF{0, 0});
    {
        Qel::Property::PropertyBag bag(false);
        table->ExportProperties(bag, nullptr);
        EXPECT_EQ(bag.GetState(TableBagKey::ColumnWidth), Qel::Property::PropertyStateMixed);
        EXPECT_EQ(ReadRowHeightProperty(bag), std::optional<float>(kRow));
        EXPECT_TRUE(bag.HasValue(FormBagKey::Effects));
        EXPECT_TRUE(bag.HasValue(FormBagKey::Key114));
        EXPECT_TRUE(bag.HasValue(TableBagKey::Options));
        EXPECT_FALSE(bag.Contains(TableBagKey::StyleId));
    }
    {
        // The selection's columns only.
        table->SetCellSelection(CellSelection::Between(0, 0, 1, 1));
        Qel::Property::PropertyBag bag(false);
        table->ExportProperties(bag, nullptr);
        EXPECT_EQ(ReadColumnWidthProperty(bag), std::optional<float>(kColumn));
    }
    // A solid fill kind imported into the selected cells.
    auto fillBag = Qel::Property::PropertyBag::CreateShared(true);
    SolidBrush::Create(Color::FromRgb(10, 20, 30))->ExportProperties(fillBag);
    Qel::Property::PropertyBag in(false);
    in.SetValue(FormBagKey::Fill, fillBag, Qel::Property::PropertyStateExplicit);
    table->ImportProperties(in, nullptr);
    for (uint32_t c = 0; c < 3; ++c) {
        const Brush* fill = table->CellAt(0, c).GetFill().Get();
        EXPECT_EQ(fill != nullptr, c < 2) << c;
        if (fill) {
            EXPECT_EQ(fill->GetType(), Brush::kSolid);
        }
    }
    // A fill kind no brush has changes no cell.
    auto unknown = Qel::Property::PropertyBag::CreateShared(true);
    unknown->SetValue(BrushKey::Type, Brush::Type(99), Qel::Property::PropertyStateExplicit);
    Qel::Property::PropertyBag odd(false);
    odd.SetValue(FormBagKey::Fill, unknown, Qel::Property::PropertyStateExplicit);
    table->ImportProperties(odd, nullptr);
    EXPECT_TRUE(table->CellAt(0, 0).GetFill().Get());
    // A background fill bag whose flag is clear is left alone.
    auto background = Qel::Property::PropertyBag::CreateShared(true);
    background->SetValue(BrushKey::Type, Brush::kSolid, Qel::Property::PropertyStateExplicit);
    background->SetMerged(false);
    Qel::Property::PropertyBag none(false);
    none.SetValue(TableBagKey::BackgroundFill, background, Qel::Property::PropertyStateExplicit);
    table->ImportProperties(none, nullptr);
    EXPECT_FALSE(table->GetOwnFill().Get());
}
