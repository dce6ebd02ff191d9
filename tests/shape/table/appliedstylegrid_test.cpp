// Style application: which style part covers a cell, fills, the pens of
// grid-line segments, text styles, merged cells and the default pen.
#include "shape/table/style/appliedstylegrid.h"
#include "tests/shape/table/tabletesthelpers.h"

#include <gtest/gtest.h>

using namespace TableTest;

namespace {

Transformation StyleGridFrame(float w, float h)
{
    return Transformation(0, OptRectF{1, 0, 0, w, h}, Qel::Util::Degree(0));
}

std::unique_ptr<TableForm> StyleGridGrid(uint32_t rows, uint32_t columns)
{
    return TableForm::CreateSizedTable(rows, columns, StyleGridFrame(columns * kInch, rows * kInch), {}, {},
                                       true, false);
}

// Distinct border pens: each a different width, so that a segment's pen
// tells which part and key it came from.
UniquePtr<Pen> Border(int n)
{
    return Line(BYTE(n), 0, 0, float(n));
}

struct StyleScope
{
    StyleScope() : style(TableStylePtr::Adopt(TableStyle::Create(CQelStringW(u"Test"))))
    {
        scope.list->Insert(DefaultTableStyleId(), style);
    }
    void Part(LONG code, PartSpec spec) { style->SetPart(code, MakePart(std::move(spec))); }
    void Use(TableForm& table) { table.GetStyleSettings().SetStyleId(DefaultTableStyleId()); }

    EngineScope scope{false};
    TableStylePtr style;
};

std::vector<std::pair<LONG, std::unique_ptr<PenInfo>>>
Borders(std::initializer_list<std::pair<LONG, int>> list)
{
    std::vector<std::pair<LONG, std::unique_ptr<PenInfo>>> out;
    for (const auto& [key, n] : list)
        out.emplace_back(key, PenInfo::CreateValue(Border(n)));
    return out;
}

const Pen* EdgePen(const AppliedStyleGrid& grid, uint32_t row, uint32_t column, bool vertical)
{
    return grid.GetEdgePen(GridLine{grid.GetRowCount(), grid.GetColumnCount(), row, column, vertical, false})
        .Get();
}

} // namespace

TEST(TablePartCodes, RowAndColumnBandsFollowTheOptions)
{
    struct Case
    {
        uint64_t flags;
        std::vector<LONG> rowCodes; // primary codes of column 1, rows 0 to 4
    };
    const Case cases[] = {
        {kDefaultTableOptions, {kPartFirstRow, kPartBand1H, kPartBand2H, kPartBand1H, kPartBand2H}},
        {0xC00, {kPartBand1H, kPartBand2H, kPartBand1H, kPartBand2H, kPartBand1H}},
        {0xC60, {kPartFirstRow, kPartBand1H, kPartBand2H, kPartBand1H, kPartLastRow}},
        {0x800, {kPartWholeTbl, kPartWholeTbl, kPartWholeTbl, kPartWholeTbl, kPartWholeTbl}},
    };
    for (const Case& c : cases) {
        const PartCodes codes{5, 3, c.flags};
        for (uint32_t r = 0; r < 5; ++r)
            EXPECT_EQ(codes.PrimaryPartCode(r, 1), c.rowCodes[r]) << r;
    }
    // Column bands: with firstCol on, column 1 is band1V; with it off, column 0.
    EXPECT_EQ((PartCodes{3, 3, 0xA80}.PrimaryPartCode(1, 1)), kPartBand1V);
    EXPECT_EQ((PartCodes{3, 3, 0xA00}.PrimaryPartCode(1, 0)), kPartBand1V);
    // firstRow and lastCol make the top-right cell the neCell part; the
    // settings drop the corner bit as soon as lastCol goes.
    TableStyleSettings settings;
    settings.SetFlag(kOptionLastCol, true);
    EXPECT_EQ((PartCodes{3, 3, settings.GetFlags()}.PrimaryPartCode(0, 2)), kPartNeCell);
    settings.SetFlag(kOptionLastCol, false);
    EXPECT_EQ((PartCodes{3, 3, settings.GetFlags()}.PrimaryPartCode(0, 2)), kPartFirstRow);
}

TEST(TableStyleApplication, FillsComeFromTheCellElseTheGoverningPart)
{
    StyleScope s;
    s.Part(kPartWholeTbl, {FillValue(200, 200, 200), {}});
    s.Part(kPartFirstRow, {FillValue(0, 0, 128), {}, true});
    s.Part(kPartBand1H, {FillValue(180, 180, 255), {}});
    auto table = StyleGridGrid(5, 2);
    s.Use(*table);
    table->GetCell(0, 1)->rowSpan = 2; // firstRow over band1H
    table->GetCell(2, 0)->rowSpan = 2; // band2H over band1H
    table->GetCell(4, 0)->fill = Solid(0, 255, 0);
    table->GetCell(4, 0)->pens[kPenTlToBr] = Border(2);
    NormalizeTableMerges(*table);
    const SharePtr<AppliedStyleGrid> grid = table->GetAppliedStyleGrid(nullptr);

    const auto fillOf = [&](uint32_t r, uint32_t c) { return grid->GetCellFill(r, c).Get(); };
    EXPECT_EQ(fillOf(0, 0), Solid(0, 0, 128).Get());
    EXPECT_EQ(fillOf(1, 0), Solid(180, 180, 255).Get());
    // band2H has no part of its own: the next enabled part with a fill.
    EXPECT_EQ(grid->At(2, 0).partCode, kPartBand2H);
    EXPECT_EQ(fillOf(2, 0), Solid(200, 200, 200).Get());
    // The merged cell over rows 0 and 1 takes firstRow, anchored in row 0.
    EXPECT_EQ(grid->At(1, 1).partCode, kPartFirstRow);
    EXPECT_EQ(grid->At(1, 1).anchorRow, 0);
    EXPECT_EQ(fillOf(1, 1), Solid(0, 0, 128).Get());
    // A merge starting on band2H keeps band2H (bands count as equal).
    EXPECT_EQ(grid->At(3, 0).partCode, kPartBand2H);
    // The cell's own fill wins; diagonals come only from the cell.
    EXPECT_EQ(fillOf(4, 0), Solid(0, 255, 0).Get());
    EXPECT_EQ(grid->At(4, 0).pens[kPenTlToBr].Get(), Border(2).Get());
    EXPECT_TRUE(grid->At(4, 0).pens[kPenBlToTr].IsEmpty());

    // Text styles: firstRow's bold for row 0, none for continuations.
    const SharePtr<CellTextStyleGrid> text = table->GetCellTextStyleGrid();
    ASSERT_NE(text->At(0, 0), nullptr);
    EXPECT_EQ(text->At(0, 0)->GetBold(), kOnOffOn);
    EXPECT_EQ(text->At(1, 1), nullptr);
    EXPECT_EQ(text->At(3, 0), nullptr);
    EXPECT_EQ(table->CellAt(0, 0).GetHostBold(), kOnOffOn);
}

TEST(TableStyleApplication, SegmentsTakeTheBorderOfTheWinningPart)
{
    StyleScope s;
    s.Part(kPartWholeTbl, {nullptr, Borders({{kBorderLeft, 1},
                                             {kBorderRight, 2},
                                             {kBorderTop, 3},
                                             {kBorderBottom, 4},
                                             {kBorderInsideH, 5},
                                             {kBorderInsideV, 6}})});
    s.Part(kPartFirstRow, {nullptr, Borders({{kBorderInsideV, 7}, {kBorderBottom, 8}})});
    s.Part(kPartBand1H, {nullptr, Borders({{kBorderBottom, 9}})});
    s.Part(kPartBand2H, {nullptr, Borders({{kBorderTop, 10}})});
    auto table = StyleGridGrid(4, 3);
    s.Use(*table);
    table->GetCell(0, 0)->rowSpan = 2; // takes firstRow
    NormalizeTableMerges(*table);
    const SharePtr<AppliedStyleGrid> grid = table->GetAppliedStyleGrid(nullptr);

    // Between two first-row cells: firstRow's insideV.
    EXPECT_EQ(EdgePen(*grid, 0, 2, true), Border(7).Get());
    // Row 1 between the merged first-row cell and a band1H cell: firstRow's bottom.
    EXPECT_EQ(EdgePen(*grid, 1, 1, true), Border(8).Get());
    // band1H over band2H: band2H's top.
    EXPECT_EQ(EdgePen(*grid, 2, 1, false), Border(10).Get());
    // Outer edges from the whole table; inner band lines from the bands.
    EXPECT_EQ(EdgePen(*grid, 0, 0, false), Border(3).Get());
    // A band reaches the table's bottom line: band1H's bottom there.
    EXPECT_EQ(EdgePen(*grid, 4, 1, false), Border(9).Get());
    EXPECT_EQ(EdgePen(*grid, 2, 0, true), Border(1).Get());
    EXPECT_EQ(EdgePen(*grid, 2, 3, true), Border(2).Get());
    EXPECT_EQ(EdgePen(*grid, 2, 1, true), Border(6).Get());
    // The line inside the merged cell has no pen at all.
    EXPECT_EQ(EdgePen(*grid, 1, 0, false), nullptr);

    // Without band2H, band1H's bottom stands in.
    s.style->GetParts()->Remove(Qel::Property::PropertyKey(kPartBand2H));
    table->ResetAppliedStyleGrid();
    EXPECT_EQ(EdgePen(*table->GetAppliedStyleGrid(nullptr), 2, 1, false), Border(9).Get());
}

TEST(TableStyleApplication, CellPensWinAndMissingPensDefaultToOnePixelBlack)
{
    StyleScope s; // a style without parts
    auto table = StyleGridGrid(2, 2);
    s.Use(*table);
    table->GetCell(0, 0)->pens[kPenRight] = Border(3);
    table->GetCell(0, 1)->pens[kPenBottom] = Border(5);
    const SharePtr<AppliedStyleGrid> grid = table->GetAppliedStyleGrid(nullptr);
    EXPECT_EQ(EdgePen(*grid, 0, 1, true), Border(3).Get());
    EXPECT_EQ(grid->At(0, 1).pens[kPenLeft].Get(), Border(3).Get());
    EXPECT_EQ(EdgePen(*grid, 1, 1, false), Border(5).Get());
    const Pen* fallback = EdgePen(*grid, 1, 0, true);
    ASSERT_NE(fallback, nullptr);
    EXPECT_FLOAT_EQ(fallback->GetWidth(), kInch / 96);
    EXPECT_EQ(fallback, DefaultGridPen().Get());
    EXPECT_EQ(EdgePen(*grid, 2, 0, false), fallback);
}
