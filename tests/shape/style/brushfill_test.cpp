// Fills and lines painting shape outlines: gradients, patterns and pictures
// through their render brushes, and pens with dashes and arrowheads.
#include "shape/core/hatchstyle.h"
#include "shape/form/shapeengine.h"
#include "shape/render/imagesource.h"
#include "shape/render/pathmodel.h"
#include "shape/render/renderbrush.h"
#include "shape/style/effectlist.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/hatchbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "shape/style/renderpaths.h"
#include "shape/style/solidbrush.h"
#include "shape/style/transformation.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace Qel::Shape;
using ShapeTest::Canvas;

namespace {

// Shapes are laid out in document units, 914400 / 96 = 9525 to a canvas pixel. Multiplying by this
// lets the tests think in pixels.
constexpr float kBrushFillPx = 914400.0f / 96.0f;

// A rectangle path of the frame (pixels), laid out on the page.
PathList Outline(float x, float y, float w, float h, float rotation = 0)
{
    // The path is made at the origin with its size alone. LayoutInFrame then moves it to (x, y)
    // and turns it, so the list comes back in page coordinates.
    PathList list(PathCommandListPtr::Adopt(
        PathCommandList::CreateRect(OptRectF{1, 0, 0, w * kBrushFillPx, h * kBrushFillPx})));
    list.LayoutInFrame(nullptr,
                       OptRectF{1, x * kBrushFillPx, y * kBrushFillPx, w * kBrushFillPx, h * kBrushFillPx},
                       rotation);
    return list;
}

// A picture whose left half is red and right half blue.
Render::ImageSourcePtr HalfPicture()
{
    return Render::ImageSourceRegistry::Acquire(
        CQelStringW(u"half.png"), ShapeTest::Bytes(ShapeTest::EncodedHalves(8, 8, 0xFFFF0000, 0xFF0000FF)),
        true);
}

} // namespace

TEST(BrushFill, GradientsRunAcrossTheBox)
{
    GradientStops stops;
    stops.Add(GradientStop::Create(Color::FromRgb(255, 0, 0), 0));
    stops.Add(GradientStop::Create(Color::FromRgb(0, 0, 255), 1));
    GradientBrush gradient(stops, Qel::Util::Degree(0), {}, {});
    const PathList paths = Outline(10, 10, 100, 20);
    // This repeats the box of the outline. The outline says where to paint and the transformation
    // gives the brush its frame, so the two have to agree.
    const Transformation t(
        OptRectF{1, 10 * kBrushFillPx, 10 * kBrushFillPx, 100 * kBrushFillPx, 20 * kBrushFillPx}, 0);
    Canvas c(120, 40);
    gradient.Fill(*c.surface, paths, &t.frame, &t, {}, PathSubset::kFilledPaths, kColorOutputAsIs);
    // Column 12 lies 2 pixels into a box 100 wide, about 2 percent along, where red is still near
    // 250. The limits of 230 and 25 leave room for rounding and smoothing.
    const uint32_t left = c.Pixel(12, 20), right = c.Pixel(108, 20);
    EXPECT_GT(BYTE(left >> 16), 230);
    EXPECT_LT(BYTE(left), 25);
    EXPECT_GT(BYTE(right), 230);
    EXPECT_LT(BYTE(right >> 16), 25);
    // Column 5 is left of the box, so the gradient does not spill out of its path.
    EXPECT_EQ(c.Pixel(5, 20), 0u);

    // A gradient that turns with a form turned by 180 degrees runs the other way.
    const Transformation turned(
        OptRectF{1, 10 * kBrushFillPx, 10 * kBrushFillPx, 100 * kBrushFillPx, 20 * kBrushFillPx}, 180);
    // The path has to be turned as well as the transformation. Half a turn puts the box back on
    // the same pixels, so only the order of the colours can differ.
    const PathList turnedPaths = Outline(10, 10, 100, 20, 180);
    Canvas d(120, 40);
    gradient.Fill(*d.surface, turnedPaths, &turned.frame, &turned, {}, PathSubset::kFilledPaths,
                  kColorOutputAsIs);
    EXPECT_GT(BYTE(d.Pixel(12, 20)), 230);
    EXPECT_GT(BYTE(d.Pixel(108, 20) >> 16), 230);
}

TEST(BrushFill, SolidFillsPaintTheirColourOrNothing)
{
    const PathList paths = Outline(0, 0, 8, 8);
    Canvas c(8, 8);
    // A solid fill works without a frame or a transformation, since its colour does not depend on
    // the place.
    SolidBrush(Color::FromRgb(255, 0, 0))
        .Fill(*c.surface, paths, nullptr, nullptr, {}, PathSubset::kFilledPaths, kColorOutputAsIs);
    EXPECT_EQ(c.Pixel(4, 4), 0xFFFF0000u);

    // A solid fill that never got a colour, even once its colours are
    // resolved, paints nothing.
    SolidBrush none;
    none.ResolveColors(nullptr);
    EXPECT_FALSE(none.HasValue(BrushKey::SolidColor));
    Canvas d(8, 8);
    none.Fill(*d.surface, paths, nullptr, nullptr, {}, PathSubset::kFilledPaths, kColorOutputAsIs);
    // The whole canvas is looked at, because paint along an edge would escape a single probe.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(d.Pixel(x, y), 0u) << x << "," << y;
}

TEST(BrushFill, PatternsShowBothColours)
{
    auto pattern =
        HatchBrush::Create(Render::HatchDiagCross, Color::FromRgb(0, 0, 0), Color::FromRgb(255, 255, 255));
    const PathList paths = Outline(0, 0, 32, 32);
    Canvas c(32, 32);
    pattern->Fill(*c.surface, paths, nullptr, nullptr, {}, PathSubset::kFilledPaths, kColorOutputAsIs);
    c.Finish();
    std::set<uint32_t> colours;
    // The outer 4 pixels are left out to keep the edges of the shape from mattering.
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x)
            colours.insert(c.Pixel(x, y));
    // The sets must be equal, so both colours have to appear and no blend of the two may.
    EXPECT_EQ(colours, (std::set<uint32_t>{0xFF000000u, 0xFFFFFFFFu}));

    // Without its colours a pattern paints nothing.
    Canvas d(32, 32);
    HatchBrush().Fill(*d.surface, paths, nullptr, nullptr, {}, PathSubset::kFilledPaths, kColorOutputAsIs);
    EXPECT_EQ(d.Pixel(16, 16), 0u);
}

TEST(BrushFill, PicturesStretchOverTheBoxAndKeepTheirRendering)
{
    auto picture =
        ImageBrush::Create(HalfPicture(), Render::TileNone, 0, 0, 1, 1, nullptr, Render::OffsetRect{});
    const PathList paths = Outline(10, 10, 40, 20);
    const Transformation t(
        OptRectF{1, 10 * kBrushFillPx, 10 * kBrushFillPx, 40 * kBrushFillPx, 20 * kBrushFillPx}, 0);
    Canvas c(60, 40);
    // The fill returns what it prepared for drawing. It is kept and handed to the next fill below,
    // so it must not be empty here.
    const Render::RenderDataPtr data =
        picture->Fill(*c.surface, paths, &t.frame, &t, {}, PathSubset::kFilledPaths, kColorOutputAsIs);
    ASSERT_FALSE(data.IsEmpty());
    // The box runs from column 10 to 49 and the halves meet at 30. Both probes keep well away from
    // that seam, where scaling may blend the colours.
    EXPECT_EQ(c.Pixel(15, 20), 0xFFFF0000u);
    EXPECT_EQ(c.Pixel(45, 20), 0xFF0000FFu);
    EXPECT_EQ(c.Pixel(5, 20), 0u);

    // Flipped with its form, the halves change sides.
    const Transformation flipped(
        OptRectF{1, 50 * kBrushFillPx, 10 * kBrushFillPx, -40 * kBrushFillPx, 20 * kBrushFillPx}, 0);
    Canvas d(60, 40);
    // The data was made for the unflipped form, yet the halves still change sides, so the flip is
    // applied at each drawing and is not fixed in the data.
    picture->Fill(*d.surface, paths, &flipped.frame, &flipped, data, PathSubset::kFilledPaths,
                  kColorOutputAsIs);
    EXPECT_EQ(d.Pixel(15, 20), 0xFF0000FFu);
    EXPECT_EQ(d.Pixel(45, 20), 0xFFFF0000u);

    // A picture that cannot be decoded shows the missing-picture frame.
    auto broken = ImageBrush::Create(
        Render::ImageSourceRegistry::Acquire(CQelStringW(u"broken.png"), StreamDataPtr(), true),
        Render::TileNone, 0, 0, 1, 1, nullptr, Render::OffsetRect{});
    // Its cross is red in colour and takes the colour mode of the drawing
    // (a grey or black-and-white print).
    for (const ColorOutputMode mode : {kColorOutputAsIs, kColorOutputGray, kColorOutputBlack}) {
        SCOPED_TRACE(int(mode));
        Canvas e(60, 40);
        // Nothing was decoded, so the returned data is empty although the frame was drawn.
        EXPECT_TRUE(
            broken->Fill(*e.surface, paths, &t.frame, &t, {}, PathSubset::kFilledPaths, mode).IsEmpty());
        e.Finish();
        EXPECT_NE(e.Pixel(10, 10), 0u);
        // The first flag looks for clearly red pixels, the second for any pixel whose channels
        // differ. The second is the stricter test for the grey and black modes, as it would also
        // find a faint tint.
        bool red = false, coloured = false;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                // The whole canvas is searched, so the test does not depend on where the cross is
                // placed.
                const uint32_t p = e.Pixel(x, y);
                const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
                red = red || (r > 200 && g < 80 && b < 80);
                coloured = coloured || r != g || g != b;
            }
        EXPECT_EQ(red, mode == kColorOutputAsIs);
        EXPECT_EQ(coloured, mode == kColorOutputAsIs);
    }
}

TEST(BrushFill, PensStrokeDashesAndArrowheads)
{
    // The line runs level from (10, 20) to (110, 20) in pixels and is already in page coordinates,
    // so it needs no layout step.
    PathList line(PathCommandListPtr::Adopt(PathCommandList::CreateLine(
        GuidePoint::FromDocumentUnitsXY(10 * kBrushFillPx, 20 * kBrushFillPx),
        GuidePoint::FromDocumentUnitsXY(110 * kBrushFillPx, 20 * kBrushFillPx), 100 * kBrushFillPx, 0)));
    // Flat caps keep the dashes from growing into the gaps. The start has no arrowhead and the end
    // has a triangle.
    auto dashed =
        Pen::Create(Color::FromRgb(0, 0, 0), 4 * kBrushFillPx, Render::CompoundSingle, Render::DashDash,
                    Render::CapFlat, Render::JoinRound, Render::ArrowNone, Render::ArrowSizeMediumMedium,
                    Render::ArrowTriangle, Render::ArrowSizeMediumMedium, Render::PenAlignCenter);
    Canvas c(130, 40);
    dashed->Stroke(*c.surface, line, nullptr, kColorOutputAsIs, false);
    c.Finish();
    int on = 0, off = 0;
    // The count stops well before the arrowhead at the right end. The limits are loose on purpose
    // of the check: they ask for both dashes and gaps, not for exact lengths.
    for (int x = 12; x < 90; ++x)
        (c.Pixel(x, 20) == 0xFF000000u ? on : off)++;
    EXPECT_GT(on, 20);
    EXPECT_GT(off, 10);
    // The arrowhead at the end is wider than the line.
    EXPECT_EQ(c.Pixel(100, 17), 0xFF000000u);
    EXPECT_EQ(c.Pixel(60, 17), 0u);

    // A pen without fill draws nothing; in mode 6 any colour turns black.
    Canvas d(130, 40);
    Pen().Stroke(*d.surface, line, nullptr, kColorOutputAsIs, false);
    EXPECT_EQ(d.Pixel(12, 20), 0u);
    auto red =
        Pen::Create(Color::FromRgb(255, 0, 0), 4 * kBrushFillPx, Render::CompoundSingle, Render::DashSolid,
                    Render::CapFlat, Render::JoinRound, Render::ArrowNone, Render::ArrowSizeMediumMedium,
                    Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter);
    Canvas e(130, 40);
    red->Stroke(*e.surface, line, nullptr, kColorOutputBlack, false);
    // The solid line has no gaps or arrowheads, so this point lies on it for certain and its black
    // comes from the output mode alone.
    EXPECT_EQ(e.Pixel(50, 20), 0xFF000000u);
}
