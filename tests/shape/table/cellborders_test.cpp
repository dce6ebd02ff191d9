// Border presets on cell ranges and the diagonal of one cell: outer and
// inner edges with the facing pens of neighbours, merged cells reaching out
// of the range, the no-line preset, diagonals.
#include "shape/table/cellborders.h"
#include "tests/shape/table/tabletesthelpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace TableTest;

namespace {

// 3 x 3 cells without pens.
std::unique_ptr<TableForm> CellBordersGrid()
{
    return TableForm::CreateSizedTable(
        3, 3, Transformation(0, FormTest::Frame(0, 0, 300, 90), Qel::Util::Degree(0)), {}, {}, true, true);
}

// The sides (L T R B) of each cell holding the pen, row by row: "LT.|..." .
std::string Edges(const TableForm& table, const UniquePtr<Pen>& pen)
{
    std::string out;
    for (uint32_t r = 0; r < table.GetRowCount(); ++r) {
        if (r) out += '/';
        for (uint32_t c = 0; c < table.GetColumnCount(); ++c) {
            if (c) out += ' ';
            const Cell& cell = table.CellAt(r, c);
            for (int side = kPenLeft; side <= kPenBottom; ++side)
                out += cell.GetBorderPen(side).Get() == pen.Get() && pen.Get() ? "LTRB"[side] : '.';
        }
    }
    return out;
}

} // namespace

TEST(BorderPresets, EdgesOfTheWholeTableAndOfASelection)
{
    const EngineScope scope(false);
    const UniquePtr<Pen> pen = Line(255, 0, 0, 3);
    struct Case
    {
        const char* what;
        bool select;
        int mode;
        const char* edges;
    };
    const Case cases[] = {
        {"outside, no selection", false, kBorderPresetOutside,
         "LT.. .T.. .TR./L... .... ..R./L..B ...B ..RB"},
        {"inside, no selection", false, kBorderPresetInside, "..RB L.RB L..B/.TRB LTRB LT.B/.TR. LTR. LT.."},
        {"outside of the centre", true, kBorderPresetOutside, ".... ...B ..../..R. LTRB L.../.... .T.. ...."},
        {"left of the centre", true, kBorderPresetLeft, ".... .... ..../..R. L... ..../.... .... ...."},
        {"inside of a single cell", true, kBorderPresetInside,
         ".... .... ..../.... .... ..../.... .... ...."},
    };
    for (const Case& c : cases) {
        auto table = CellBordersGrid();
        if (c.select) table->SetCellSelection(CellSelection::Between(1, 1, 1, 1));
        ApplyBorderPresetMode(*table, c.mode, pen);
        EXPECT_EQ(Edges(*table, pen), c.edges) << c.what;
    }
    // Other modes change nothing.
    auto table = CellBordersGrid();
    ApplyBorderPresetMode(*table, 13, pen);
    ApplyBorderPresetMode(*table, 0, pen);
    EXPECT_EQ(Edges(*table, pen), ".... .... ..../.... .... ..../.... .... ....");
}

TEST(BorderPresets, AMergedCellReachingOutOfTheRangeTakesTheOutline)
{
    const EngineScope scope(false);
    const UniquePtr<Pen> pen = Line(0, 0, 255, 2);
    auto table = CellBordersGrid();
    // (1, 0) and (1, 1) merged; the range is the middle column.
    table->GetCell(1, 0)->gridSpan = 2;
    NormalizeTableMerges(*table);
    table->SetCellSelection(CellSelection::Between(0, 1, 2, 1));
    ApplyBorderPresetMode(*table, kBorderPresetLeft, pen);
    // The merged cell's left, its top and bottom (the jogs of the outline),
    // and the facing pens of the cells beyond the jogs.
    EXPECT_EQ(Edges(*table, pen), "..RB L... ..../LT.B .... ..../.TR. L... ....");
}

TEST(BorderPresets, NoLinesAndDiagonals)
{
    const EngineScope scope(false);
    const UniquePtr<Pen> pen = Line(0, 128, 0, 2);
    auto table = CellBordersGrid();
    ApplyBorderPresetMode(*table, kBorderPresetDiagonalDown, pen);
    ApplyBorderPresetMode(*table, kBorderPresetDiagonalUp, pen);
    EXPECT_EQ(table->CellAt(2, 2).GetBorderPen(kPenTlToBr).Get(), pen.Get());
    // Mode 5 with an empty pen removes the own diagonal.
    ApplyBorderPresetMode(*table, kBorderPresetDiagonalDown, {});
    EXPECT_FALSE(table->CellAt(2, 2).GetBorderPen(kPenTlToBr).Get());
    EXPECT_TRUE(table->CellAt(2, 2).GetBorderPen(kPenBlToTr).Get());

    // None: every edge gets a pen that draws nothing, the diagonals go.
    ApplyBorderPreset(pen, kBorderPresetNone, *table);
    for (uint32_t r = 0; r < 3; ++r) {
        for (uint32_t c = 0; c < 3; ++c) {
            const Cell& cell = table->CellAt(r, c);
            for (int side = kPenLeft; side <= kPenBottom; ++side) {
                const UniquePtr<Pen> edge = cell.GetBorderPen(side);
                ASSERT_TRUE(edge.Get()) << r << c << side;
                EXPECT_EQ(edge->GetBrush()->GetType(), Brush::kEmpty);
            }
            EXPECT_FALSE(cell.GetBorderPen(kPenTlToBr).Get());
            EXPECT_FALSE(cell.GetBorderPen(kPenBlToTr).Get());
        }
    }
}

TEST(BorderPresets, TheDiagonalOfAMergedCellGoesToItsOrigin)
{
    const EngineScope scope(false);
    const UniquePtr<Pen> pen = Line(0, 0, 0, 1);
    auto table = CellBordersGrid();
    table->GetCell(0, 0)->rowSpan = 2;
    NormalizeTableMerges(*table);
    SetCellDiagonal(*table, 1, 0, pen, false);
    EXPECT_EQ(table->CellAt(0, 0).GetBorderPen(kPenBlToTr).Get(), pen.Get());
    EXPECT_FALSE(table->CellAt(1, 0).GetBorderPen(kPenBlToTr).Get());
    const CellSelection& selection = table->GetCellSelection();
    EXPECT_TRUE(selection.valid);
    EXPECT_EQ(selection.currentRow, 1u);
    EXPECT_EQ(selection.currentColumn, 0u);
}
