// The table side of the fill, style and border commands: fills through the
// property import, style settings reset and toggled, and the test whether a
// border preset already shows on the target range.
#include "shape/table/cellborders.h"
#include "shape/table/edit/tablecommands.h"
#include "shape/table/style/appliedstylegrid.h"
#include "tests/shape/table/tabletesthelpers.h"

#include <gtest/gtest.h>

using namespace TableTest;

namespace {

std::unique_ptr<TableForm> CommandsGrid(uint32_t rows = 3, uint32_t columns = 3)
{
    return TableForm::CreateSizedTable(
        rows, columns,
        Transformation(0, FormTest::Frame(0, 0, 100.0f * columns, 30.0f * rows), Qel::Util::Degree(0)), {},
        {}, true, true);
}

// A style whose whole-table part fills green, used by the table.
struct GreenStyle
{
    GreenStyle() : style(TableStylePtr::Adopt(TableStyle::Create(CQelStringW(u"Green"))))
    {
        scope.list->Insert(DefaultTableStyleId(), style);
        style->SetPart(kPartWholeTbl, MakePart(PartSpec(FillValue(0, 200, 0))));
    }
    EngineScope scope{false};
    TableStylePtr style;
};

Brush::Type EffectiveFill(TableForm& table, uint32_t row, uint32_t column)
{
    const Brush* fill = table.GetAppliedStyleGrid(nullptr)->GetCellFill(row, column).Get();
    return fill ? fill->GetType() : Brush::Type(-1);
}

} // namespace

TEST(TableFillCommands, FillsReachTheSelectedCellsOnly)
{
    const GreenStyle green;
    auto table = CommandsGrid();
    table->GetStyleSettings().SetStyleId(DefaultTableStyleId());
    table->SetCellSelection(CellSelection::Between(0, 0, 0, 1));

    // An empty brush handle is refused without touching the table.
    EXPECT_FALSE(ApplyCellFill(UniquePtr<Brush>(), *table, nullptr));
    EXPECT_FALSE(table->CellAt(0, 0).GetFill().Get());
    EXPECT_FALSE(SetCellPictureFill(Render::ImageSourcePtr(), *table, nullptr));
    EXPECT_FALSE(table->CellAt(0, 0).GetFill().Get());

    ASSERT_TRUE(SetCellSolidFill(*table, Color::FromRgb(200, 0, 0), nullptr));
    for (uint32_t c = 0; c < 3; ++c) {
        const Brush* fill = table->CellAt(0, c).GetFill().Get();
        ASSERT_EQ(fill != nullptr, c < 2) << c;
        if (fill) {
            EXPECT_EQ(fill->GetType(), Brush::kSolid);
        }
    }
    EXPECT_EQ(table->CellAt(0, 0).GetFill().Get()->GetType(), Brush::kSolid);

    // Clearing puts an own fill that paints nothing over the style's green.
    ASSERT_TRUE(ClearCellFill(*table, nullptr));
    EXPECT_EQ(EffectiveFill(*table, 0, 0), Brush::kEmpty);
    EXPECT_EQ(EffectiveFill(*table, 0, 2), Brush::kSolid);

    // Clearing direct formatting takes the own fill away: the style shows again.
    ResetTableFormatting(*table, true);
    EXPECT_FALSE(table->CellAt(0, 0).GetFill().Get());
    EXPECT_FALSE(table->GetStyleSettings().GetStyleId());
}

TEST(TableStyleCommands, ResetKeepsDirectFormattingUnlessAsked)
{
    const GreenStyle green;
    auto table = CommandsGrid();
    table->GetStyleSettings().SetStyleId(DefaultTableStyleId());
    table->GetStyleSettings().SetFlag(6, true);
    table->GetStyleSettings().SetFlag(5, false);
    const UniquePtr<Pen> red = Line(255, 0, 0, 2);
    table->GetCell(1, 1)->SetBorderPen(kPenTop, red);
    table->GetCell(1, 1)->SetFill(Solid(1, 2, 3));

    ResetTableFormatting(*table, false);
    EXPECT_FALSE(table->GetStyleSettings().GetStyleId());
    EXPECT_EQ(table->GetStyleSettings().GetFlags(), TableStyleSettings().GetFlags());
    EXPECT_EQ(table->GetStyleSettings().GetFlags() & 0xFE0u, 0xC20u);
    EXPECT_EQ(table->CellAt(1, 1).GetBorderPen(kPenTop).Get(), red.Get());
    EXPECT_TRUE(table->CellAt(1, 1).GetFill().Get());
    // The style list of the document is not a setting of the table.
    EXPECT_EQ(table->GetStyleSettings().GetDocumentStyles().Get(),
              TableStyleSettings().GetDocumentStyles().Get());

    ResetTableFormatting(*table, true);
    EXPECT_FALSE(table->CellAt(1, 1).GetBorderPen(kPenTop).Get());
    EXPECT_FALSE(table->CellAt(1, 1).GetFill().Get());
}

TEST(TableStyleCommands, ToggleTwiceRestoresTheOptionsAndSetKeepsThem)
{
    const EngineScope scope(false);
    auto table = CommandsGrid();
    const uint64_t before = table->GetStyleSettings().GetFlags();
    ToggleTableStyleOption(5, *table);
    EXPECT_FALSE(table->GetStyleSettings().GetFlag(5));
    ToggleTableStyleOption(5, *table);
    EXPECT_EQ(table->GetStyleSettings().GetFlags(), before);

    TableStyleSettings settings(table->GetStyleSettings());
    settings.SetFlag(9, true);
    settings.SetStyleId(StyleId(7));
    SetTableStyleSettings(settings, *table);
    EXPECT_TRUE(table->GetStyleSettings().GetFlag(9));
    ASSERT_TRUE(table->GetStyleSettings().GetStyleId());
    EXPECT_EQ(table->GetStyleSettings().GetStyleId()->Data1, 7u);
}

TEST(BorderPresetState, AnAppliedPresetTestsTrueWithItsPenOnly)
{
    const EngineScope scope(false);
    const UniquePtr<Pen> red = Line(255, 0, 0, 3), blue = Line(0, 0, 255, 3);
    struct Case
    {
        const char* what;
        int applied;
        int tested;
        bool select;
        bool withPen; // else an empty pen: "all edges share one pen"
        bool expected;
    };
    const Case cases[] = {
        {"outside, same pen", kBorderPresetOutside, kBorderPresetOutside, false, true, true},
        {"outside, left with empty pen", kBorderPresetOutside, kBorderPresetLeft, false, false, true},
        {"outside, inside not set", kBorderPresetOutside, kBorderPresetInside, false, true, false},
        {"all of the centre", kBorderPresetAll, kBorderPresetAll, true, true, true},
        {"inside of the whole table", kBorderPresetInside, kBorderPresetInsideHorizontal, false, true, true},
        {"diagonal down", kBorderPresetDiagonalDown, kBorderPresetDiagonalDown, false, true, true},
        {"diagonal up not set", kBorderPresetDiagonalDown, kBorderPresetDiagonalUp, false, true, false},
        {"none after none", kBorderPresetNone, kBorderPresetNone, false, true, true},
        {"mode 0", kBorderPresetOutside, 0, false, true, false},
        {"mode 13", kBorderPresetOutside, 13, false, true, false},
    };
    for (const Case& c : cases) {
        auto table = CommandsGrid();
        if (c.select) table->SetCellSelection(CellSelection::Between(0, 0, 1, 1));
        ApplyBorderPreset(red, c.applied, *table);
        EXPECT_EQ(IsBorderPresetApplied(c.tested, c.withPen ? red : UniquePtr<Pen>(), *table, nullptr),
                  c.expected)
            << c.what;
        if (c.expected && c.withPen && c.tested != kBorderPresetNone) {
            EXPECT_FALSE(IsBorderPresetApplied(c.tested, blue, *table, nullptr)) << c.what;
        }
    }
    // Edges never set show the style's pen (none here), not the no-line pen.
    auto plain = CommandsGrid();
    plain->GetCell(0, 0)->SetBorderPen(kPenLeft, red);
    EXPECT_FALSE(IsBorderPresetApplied(kBorderPresetNone, UniquePtr<Pen>(), *plain, nullptr));
    // No diagonal anywhere matches a pen that draws nothing.
    EXPECT_TRUE(IsBorderPresetApplied(kBorderPresetDiagonalDown, CreateNoLinePen(), *plain, nullptr));
    // Different pens on the left edge share no pen.
    plain->GetCell(1, 0)->SetBorderPen(kPenLeft, blue);
    EXPECT_FALSE(IsBorderPresetApplied(kBorderPresetLeft, UniquePtr<Pen>(), *plain, nullptr));
}

TEST(BorderPresetState, InsideLinesAndMergedCells)
{
    const EngineScope scope(false);
    const UniquePtr<Pen> red = Line(255, 0, 0, 3);
    auto table = CommandsGrid();
    ApplyBorderPreset(red, kBorderPresetInside, *table);
    // One row selected: no inner horizontal line to show.
    table->SetCellSelection(CellSelection::Between(1, 0, 1, 2));
    EXPECT_FALSE(IsBorderPresetApplied(kBorderPresetInsideHorizontal, red, *table, nullptr));
    EXPECT_TRUE(IsBorderPresetApplied(kBorderPresetInsideVertical, red, *table, nullptr));

    // A merged cell reaching out of the range: the left edge jogs around it,
    // and the jog's segments must carry the pen as well.
    auto merged = CommandsGrid();
    merged->GetCell(1, 0)->gridSpan = 2;
    NormalizeTableMerges(*merged);
    merged->SetCellSelection(CellSelection::Between(0, 1, 2, 1));
    ApplyBorderPreset(red, kBorderPresetLeft, *merged);
    EXPECT_TRUE(IsBorderPresetApplied(kBorderPresetLeft, red, *merged, nullptr));
    merged->GetCell(1, 0)->SetBorderPen(kPenTop, UniquePtr<Pen>());
    merged->GetCell(0, 0)->SetBorderPen(kPenBottom, UniquePtr<Pen>());
    merged->ResetAppliedStyleGrid();
    EXPECT_FALSE(IsBorderPresetApplied(kBorderPresetLeft, red, *merged, nullptr));
}
