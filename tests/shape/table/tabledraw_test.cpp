// Drawing tables: a styled 5 x 4 table with a header row, row bands, a 2 x 2
// merged area, borders and cell texts, probed pixel by pixel; drawn bounds
// with thick outer borders; grid lines and the selection of an edited table.
#include "shape/core/drawflags.h"
#include "shape/core/imagefilekind.h"
#include "shape/editor/editorselection.h"
#include "shape/form/graphicframe.h"
#include "shape/form/group.h"
#include "shape/style/effectlist.h"
#include "shape/style/filloverlay.h"
#include "shape/style/shadow.h"
#include "shape/table/style/appliedstylegrid.h"
#include "shape/table/tableeditor.h"
#include "tests/shape/table/tabletesthelpers.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace TableTest;
using Qel::Gdiplus::ARGB;

namespace {

constexpr ARGB kHeader = 0xFF1F3864;
constexpr ARGB kBand = 0xFFD9E2F3;
constexpr ARGB kWhole = 0xFFF2F2F2;
constexpr ARGB kBorder = 0xFF7F7F7F;
constexpr ARGB kHeaderRule = 0xFFC00000;
constexpr ARGB kInk = 0xFF202020;

UniquePtr<Brush> Fill(ARGB c)
{
    return Solid(BYTE(c >> 16), BYTE(c >> 8), BYTE(c));
}

std::unique_ptr<PenInfo> Rule(ARGB c, float widthPx)
{
    return PenInfo::CreateValue(Line(BYTE(c >> 16), BYTE(c >> 8), BYTE(c), widthPx));
}

// A banded style: the whole table light grey with 2-pixel grey borders
// everywhere, a dark header row with a red rule under it, blue bands.
TableStylePtr BandedStyle()
{
    auto style = TableStyle::Create(CQelStringW(u"Banded"));
    PartSpec whole{BrushInfo::CreateValue(Fill(kWhole)), {}};
    for (LONG key : {kBorderLeft, kBorderTop, kBorderRight, kBorderBottom, kBorderInsideH, kBorderInsideV})
        whole.borders.emplace_back(key, Rule(kBorder, 2));
    style->SetPart(kPartWholeTbl, MakePart(std::move(whole)));
    PartSpec header{BrushInfo::CreateValue(Fill(kHeader)), {}};
    header.borders.emplace_back(kBorderBottom, Rule(kHeaderRule, 4));
    header.borders.emplace_back(kBorderInsideV, Rule(kBorder, 2));
    header.bold = true;
    style->SetPart(kPartFirstRow, MakePart(std::move(header)));
    style->SetPart(kPartBand1H, MakePart({BrushInfo::CreateValue(Fill(kBand)), {}}));
    return TableStylePtr::Adopt(std::move(style));
}

// 5 rows x 4 columns at (20, 20) pixels: columns 100 pixels, rows 40 pixels;
// cells (2, 1) to (3, 2) merged.
std::unique_ptr<TableForm> SampleTable()
{
    auto table = TableForm::CreateSizedTable(
        5, 4, Transformation(0, FormTest::Frame(20, 20, 400, 200), Qel::Util::Degree(0)), {}, {}, false,
        true);
    table->GetStyleSettings().SetStyleId(StyleId(77));
    table->GetCell(2, 1)->rowSpan = 2;
    table->GetCell(2, 1)->gridSpan = 2;
    NormalizeTableMerges(*table);
    UpdateTableLayout(*table);
    return table;
}

void Keep(ShapeTest::Canvas& canvas, const char* name)
{
    const char* folder = std::getenv("QEL_TABLE_PNG_DIR");
    canvas.Finish();
    if (!folder || !canvas.image) return;
    const std::string path = std::string(folder) + "/" + name + ".png";
    const std::u16string wide(path.begin(), path.end());
    EXPECT_TRUE(canvas.image->GetImpl()->SaveToFile(CQelStringW(wide.c_str()), kImagePng, 96.0f)) << path;
}

struct DrawScope
{
    DrawScope() { scope.list->Insert(StyleId(77), BandedStyle()); }
    EngineScope scope;
};

} // namespace

TEST(TableDrawing, StyledTableWithMergedAreaBordersAndTexts)
{
    const DrawScope s;
    auto table = SampleTable();
    // Rows of 40 pixels, the stand-in texts need nothing.
    ASSERT_NEAR(table->GetTransform().frame.height, 200 * kPx, 1);
    // Drawn through its frame, as on a slide.
    auto frame =
        GraphicFrame::CreateGraphicFrame(SharePtr<Form>::Adopt(std::unique_ptr<Form>(table.release())));
    ShapeTest::Canvas canvas(440, 240);
    frame->Draw(*canvas.surface, Qel::Type::Flag(0, 0));
    Keep(canvas, "table_sample");

    struct Probe
    {
        int x, y;
        ARGB colour;
        const char* what;
    };
    const Probe probes[] = {
        {70, 45, kHeader, "header fill"},
        {270, 45, kHeader, "header fill, last column"},
        {70, 85, kBand, "band1H fill of row 1"},
        {70, 125, kWhole, "row 2 (band2H) falls back to the whole-table fill"},
        {70, 165, kBand, "band1H fill of row 3"},
        {370, 205, kWhole, "row 4 (band2H)"},
        {220, 140, kWhole, "the merged area takes its first row's part"},
        {220, 160, kWhole, "no inner vertical line inside the merged area"},
        {180, 140, kWhole, "no inner horizontal line inside the merged area"},
        {120, 85, kBorder, "inner vertical border"},
        {70, 100, kBorder, "inner horizontal border"},
        {20, 100, kBorder, "left edge"},
        {419, 100, kBorder, "right edge"},
        {70, 60, kHeaderRule, "the header's rule under the first row"},
        {120, 45, kBorder, "the header's inner vertical border"},
        {33, 30, kInk, "text of the first cell"},
        {133, 110, kInk, "text of the merged cell, in its area"},
        {333, 190, kInk, "text of the last cell"},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(ShapeTest::Near(canvas.Pixel(p.x, p.y), p.colour, 24))
            << p.what << " at (" << p.x << ", " << p.y << "): " << std::hex << canvas.Pixel(p.x, p.y);
    // Nothing is drawn outside the table and its half borders.
    EXPECT_EQ(canvas.Pixel(10, 10) >> 24, 0u);
    EXPECT_EQ(canvas.Pixel(430, 230) >> 24, 0u);
}

TEST(TableDrawing, StraightDrawingMatchesTheCachedImage)
{
    const DrawScope s;
    auto table = SampleTable();
    ShapeTest::Canvas cached(440, 240), straight(440, 240);
    table->Draw(*cached.surface, Qel::Type::Flag(0, 0));
    table->Draw(*straight.surface, Qel::Type::Flag(kDrawFlagNoCache, 0));
    for (const auto& [x, y] : {std::pair{70, 45}, {120, 85}, {70, 60}, {220, 140}, {20, 100}})
        EXPECT_TRUE(ShapeTest::Near(cached.Pixel(x, y), straight.Pixel(x, y), 8)) << x << ", " << y;
    // A hidden table draws nothing.
    table->SetHidden(true);
    ShapeTest::Canvas hidden(440, 240);
    table->Draw(*hidden.surface, Qel::Type::Flag(0, 0));
    EXPECT_EQ(hidden.Pixel(70, 45) >> 24, 0u);
}

TEST(TableDrawing, DrawnBoundsTakeInHalfTheOuterBorders)
{
    const EngineScope scope(false);
    auto table = TableForm::CreateSizedTable(
        1, 1, Transformation(0, FormTest::Frame(10, 10, 100, 50), Qel::Util::Degree(0)), {}, {}, true, true);
    table->GetCell(0, 0)->pens[kPenLeft] = Line(0, 0, 0, 96.0f / 72);
    table->GetCell(0, 0)->pens[kPenTop] = Line(0, 0, 0, 6 * 96.0f / 72);
    OptRectF bounds;
    table->GetDrawnBounds(bounds, nullptr, Qel::Type::Flag(0, 0));
    const float point = kInch / 72;
    EXPECT_NEAR(bounds.x, 10 * kPx - point / 2, 1);
    EXPECT_NEAR(bounds.y, 10 * kPx - 3 * point, 1);
    // The right and bottom edges carry the default one-pixel pen.
    EXPECT_NEAR(bounds.width, 100 * kPx + point / 2 + kPx / 2, 1);
    EXPECT_NEAR(bounds.height, 50 * kPx + 3 * point + kPx / 2, 1);
}

TEST(TableDrawing, AnEditedTableShowsGuidesAndItsSelection)
{
    const EngineScope scope(false);
    // Cells whose pens draw nothing: the guides show where the lines are.
    auto noLine = UniquePtr<Pen>::Adopt(Pen::CreateWithBrush(
        UniquePtr<Brush>::Adopt(EmptyBrush::Create()), kInch / 36, Render::CompoundSingle, Render::DashSolid,
        Render::CapFlat, Render::JoinRound, Render::ArrowNone, Render::ArrowSizeMediumMedium,
        Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
    auto table = TableForm::CreateSizedTable(
        2, 2, Transformation(0, FormTest::Frame(20, 20, 200, 100), Qel::Util::Degree(0)), Fill(0xFFFFFFFF),
        noLine, true, true);
    table->SetSelectionActive(true);
    CellSelection selection;
    selection.valid = true;
    selection.anchorRow = selection.currentRow = 1;
    selection.anchorColumn = selection.currentColumn = 1;
    table->SetCellSelection(selection);
    ShapeTest::Canvas canvas(260, 160);
    table->Draw(*canvas.surface, Qel::Type::Flag(0, 0));
    Keep(canvas, "table_selection");

    // The inner guide line is half-transparent grey over white.
    const ARGB guide = canvas.Pixel(120, 45);
    EXPECT_TRUE(ShapeTest::Near(guide, 0xFFDFDFDF, 24)) << std::hex << guide;
    // No guide on the outer edge.
    EXPECT_TRUE(ShapeTest::Near(canvas.Pixel(20, 45), canvas.Pixel(22, 45), 40));
    // The selection tints the selected cell only; the marker sits on the
    // current corner's cell (red centre).
    EXPECT_TRUE(ShapeTest::Near(canvas.Pixel(135, 80), 0xFFB0C0EE, 24)) << std::hex << canvas.Pixel(135, 80);
    EXPECT_TRUE(ShapeTest::Near(canvas.Pixel(40, 30), 0xFFFFFFFF, 8)) << std::hex << canvas.Pixel(40, 30);
    EXPECT_TRUE(ShapeTest::Near(canvas.Pixel(168, 93), 0xFFFF0000, 40)) << std::hex << canvas.Pixel(168, 93);
    // With the flag 0x400 the selection is left out.
    ShapeTest::Canvas plain(260, 160);
    table->Draw(*plain.surface, Qel::Type::Flag(0x400, 0));
    EXPECT_TRUE(ShapeTest::Near(plain.Pixel(135, 80), 0xFFFFFFFF, 8));
}

namespace {

class QuietSite final : public EditorViewSite
{
public:
    void Invalidate(const OptRectF&, int) override {}
    void BeginModalTracking() override {}
    void EndModalTracking() override {}
    float GetZoom() const override { return 1; }
    void* GetDropContext() override { return nullptr; }
    POINT ToScreen(PointF) const override { return POINT{0, 0}; }
};

} // namespace

// The shape editor's selection makes the table of a selected frame active,
// so that it draws its cell guides, and gives it an editor when the
// selection belongs to a view; leaving the table lets it go, guides and cell
// selection with it. A selection that only deactivates (mode 2) makes no
// editor.
TEST(TableDrawing, TheEditorsSelectionShowsTheGuidesOfTheTableItHolds)
{
    const EngineScope scope(false);
    auto noLine = UniquePtr<Pen>::Adopt(Pen::CreateWithBrush(
        UniquePtr<Brush>::Adopt(EmptyBrush::Create()), kInch / 36, Render::CompoundSingle, Render::DashSolid,
        Render::CapFlat, Render::JoinRound, Render::ArrowNone, Render::ArrowSizeMediumMedium,
        Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
    auto made = TableForm::CreateSizedTable(
        2, 2, Transformation(0, FormTest::Frame(20, 20, 200, 100), Qel::Util::Degree(0)), Fill(0xFFFFFFFF),
        noLine, true, true);
    TableForm* table = made.get();
    const auto frame = SharePtr<Form>::Adopt(
        std::unique_ptr<Form>(GraphicFrame::CreateGraphicFrame(SharePtr<Form>::Adopt(std::move(made)))));
    const auto guide = [&] {
        ShapeTest::Canvas canvas(260, 160);
        table->Draw(*canvas.surface, Qel::Type::Flag(0, 0));
        return canvas.Pixel(120, 45);
    };
    ASSERT_TRUE(ShapeTest::Near(guide(), 0xFFFFFFFF, 8));

    QuietSite site;
    Editor::EditorSelection selection;
    selection.SetOwner(&site);
    selection.Add(frame, 0, true, false);
    EXPECT_TRUE(table->IsSelectionActive());
    EXPECT_NE(dynamic_cast<TableEditor*>(selection.GetGraphicEditor()), nullptr);
    EXPECT_TRUE(ShapeTest::Near(guide(), 0xFFDFDFDF, 24)) << std::hex << guide();
    table->SetCellSelection(CellSelection::Between(0, 0, 1, 1));

    selection.Clear(true, false);
    EXPECT_FALSE(table->IsSelectionActive());
    EXPECT_FALSE(table->GetCellSelection().valid);
    EXPECT_EQ(selection.GetGraphicEditor(), nullptr);
    EXPECT_TRUE(ShapeTest::Near(guide(), 0xFFFFFFFF, 8));

    // Without a view the table is made active all the same, with no editor;
    // a frame locked against drilling down is not.
    Editor::EditorSelection bare;
    bare.Add(frame, 0, true, false);
    EXPECT_TRUE(table->IsSelectionActive());
    EXPECT_EQ(bare.GetGraphicEditor(), nullptr);
    bare.Clear(true, false);
    frame->SetLocked(LockNoDrilldown, true);
    bare.Add(frame, 0, true, false);
    EXPECT_FALSE(table->IsSelectionActive());
    frame->SetLocked(LockNoDrilldown, false);
    bare.Clear(true, false);

    // Mode 2 lets a graphic go.
    table->SetSelectionActive(true);
    Editor::EditorSelection leaving(2);
    leaving.SetOwner(&site);
    leaving.Add(frame, 0, true, false);
    EXPECT_FALSE(table->IsSelectionActive());
    EXPECT_EQ(leaving.GetGraphicEditor(), nullptr);
}

// A cell or background with a group fill paints with the fill of the group
// the table's frame sits in, placed over the group; outside such a group it
// paints nothing.
TEST(TableDrawing, GroupFillsPaintWithTheEnclosingGroupsFill)
{
    const EngineScope scope(false);
    auto table = TableForm::CreateSizedTable(
        1, 2, Transformation(0, FormTest::Frame(20, 20, 200, 60), Qel::Util::Degree(0)), {}, {}, true, true);
    table->GetCell(0, 0)->SetFill(UniquePtr<Brush>::Adopt(std::make_unique<GroupBrush>()));
    table->GetCell(0, 1)->SetFill(Solid(0, 0, 255));
    const SharePtr<Form> frame = FormTest::AsForm(
        GraphicFrame::CreateGraphicFrame(SharePtr<Form>::Adopt(std::unique_ptr<Form>(table.release()))));

    ShapeTest::Canvas alone(240, 100);
    frame->Draw(*alone.surface, Qel::Type::Flag(kDrawFlagNoCache, 0));
    EXPECT_EQ(alone.Pixel(70, 50) >> 24, 0u) << std::hex << alone.Pixel(70, 50);
    EXPECT_TRUE(ShapeTest::Near(alone.Pixel(170, 50), 0xFF0000FF, 8));

    auto group = FormTest::NewGroup(FormTest::Frame(0, 0, 240, 100), FormTest::Frame(0, 0, 240, 100));
    group->SetFill(Solid(255, 0, 0));
    group->AppendChild(frame);
    ShapeTest::Canvas inGroup(240, 100);
    group->Draw(*inGroup.surface, Qel::Type::Flag(kDrawFlagNoCache, 0));
    EXPECT_TRUE(ShapeTest::Near(inGroup.Pixel(70, 50), 0xFFFF0000, 8)) << std::hex << inGroup.Pixel(70, 50);
    EXPECT_TRUE(ShapeTest::Near(inGroup.Pixel(170, 50), 0xFF0000FF, 8));
    Keep(inGroup, "table_group_fill");
}

// The fill overlay of a table's background effects is laid over the table in
// its offscreen image: multiplied by red, white cells turn red.
TEST(TableDrawing, AFillOverlayIsLaidOverTheTable)
{
    const EngineScope scope(false);
    auto table = TableForm::CreateSizedTable(
        1, 1, Transformation(0, FormTest::Frame(20, 20, 200, 60), Qel::Util::Degree(0)), Solid(255, 255, 255),
        {}, true, true);
    ShapeTest::Canvas plain(240, 100);
    table->Draw(*plain.surface, Qel::Type::Flag(0, 0));
    EXPECT_TRUE(ShapeTest::Near(plain.Pixel(120, 50), 0xFFFFFFFF, 8)) << std::hex << plain.Pixel(120, 50);

    auto overlay = FillOverlay::Create();
    overlay->SetFill(Solid(255, 0, 0));
    overlay->SetBlendMode(Render::Blend::kMultiply);
    table->SetOwnEffects(FormTest::EffectList({FormTest::ShareEffect(std::move(overlay))}));
    ShapeTest::Canvas overlaid(240, 100);
    table->Draw(*overlaid.surface, Qel::Type::Flag(0, 0));
    EXPECT_TRUE(ShapeTest::Near(overlaid.Pixel(120, 50), 0xFFFF0000, 16))
        << std::hex << overlaid.Pixel(120, 50);
    Keep(overlaid, "table_fill_overlay");
}

// A long, low table with a shadow is drawn through an image at its full
// scale: only an image of more than 3780 x 3780 pixels is drawn smaller.
TEST(TableDrawing, ALongTableWithEffectsKeepsItsScale)
{
    const EngineScope scope(false);
    auto table = TableForm::CreateSizedTable(
        1, 8, Transformation(0, FormTest::Frame(10, 10, 5000, 40), Qel::Util::Degree(0)),
        Solid(200, 200, 200), {}, true, true);
    table->SetOwnEffects(FormTest::EffectList({FormTest::ShareEffect(
        OuterShadow::Create(Color(0, 0, 0, 0.5f), 4 * kPx, Qel::Util::Degree(45), 6 * kPx, false))}));
    ShapeTest::Canvas canvas(5100, 80);
    table->Draw(*canvas.surface, Qel::Type::Flag(0, 0));
    const auto image = table->GetRenderCache().GetBaseImage();
    ASSERT_TRUE(image.Get() && image->HasImage());
    EXPECT_GE(image->image->GetImpl()->GetWidth(), 5000u);
    // The far end is drawn as the near one.
    EXPECT_TRUE(ShapeTest::Near(canvas.Pixel(4990, 30), canvas.Pixel(30, 30), 8))
        << std::hex << canvas.Pixel(4990, 30) << " " << canvas.Pixel(30, 30);
}
