/*
 * Tests how path lists in document units become pixel paths and get painted. Paths are chosen by
 * their stroke, extrusion and fill flags, then checked either by the bounds of the joined path or
 * by reading pixels from a small canvas. The rectangles are laid out apart from each other, so
 * bounds or a single pixel reveal which of them took part. The last test turns a frame about its
 * centre and draws the feedback for it.
 */
#include "shape/style/renderpaths.h"

#include "shape/form/shapeengine.h"
#include "shape/render/imagesource.h"
#include "shape/render/pathmodel.h"
#include "shape/render/renderbrush.h"
#include "shape/style/solidbrush.h"
#include "shape/style/transformation.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using ShapeTest::Canvas;

namespace {

// One inch is 96 pixels; paths are built in document units.
float Px(float pixels)
{
    // The inverse of the conversion under test: sizes written in pixels here come back as the same
    // numbers in the results.
    return pixels * ShapeEngine::Instance()->unitsPerInch / 96.0f;
}

PathCommandListPtr Rect(float x, float y, float w, float h, int32_t fillMode = 0, bool stroke = true,
                        bool extrusion = true)
{
    // The flags are set after creation and before the path is handed over to its shared handle.
    auto path = PathCommandList::CreateRect(OptRectF{1, Px(x), Px(y), Px(w), Px(h)});
    path->fillMode = fillMode;
    path->stroke = stroke;
    path->extrusionOk = extrusion;
    return PathCommandListPtr::Adopt(std::move(path));
}

} // namespace

// The first path is stroked and extruded, the second, to the right, is neither, and the third,
// below, is stroked but flat.
TEST(RenderPaths, ListsBecomePixelPathsByFilter)
{
    PathList list;
    list.paths = {Rect(0, 0, 10, 10), Rect(20, 0, 10, 10, 0, false, false),
                  Rect(0, 20, 10, 10, 0, true, false)};
    EXPECT_EQ(BuildRenderPath(list.GetAt(0))->GetBounds(), (OptRectF{1, 0, 0, 10, 10}));
    EXPECT_EQ(BuildRenderPathFromList(list, kAllPaths, kAllPaths)->GetBounds(), (OptRectF{1, 0, 0, 30, 30}));
    // Leaving out the unstroked path at x 20 to 30 shrinks the width to 10, while the third path
    // keeps the height at 30.
    EXPECT_EQ(BuildRenderPathFromList(list, kStrokedPaths, kAllPaths)->GetBounds(),
              (OptRectF{1, 0, 0, 10, 30}));
    EXPECT_EQ(BuildRenderPathFromList(list, kAllPaths, kExtrusionPaths)->GetBounds(),
              (OptRectF{1, 0, 0, 10, 10}));
    // The two flat paths lie at the right and at the bottom, so together they still span 30 by 30
    // without the first.
    EXPECT_EQ(BuildRenderPathFromList(list, kAllPaths, kFlatPaths)->GetBounds(), (OptRectF{1, 0, 0, 30, 30}));
    EXPECT_EQ(SelectRenderPaths(list, kStrokedPaths, kAllPaths).size(), 2u);

    // A path that still names guides adds nothing; a curve adds its points.
    PathCommandList guided;
    guided.MoveTo(GuidePoint::FromNames(CQelStringW(u"l"), CQelStringW(u"t")));
    guided.LineTo(GuidePoint::FromNames(CQelStringW(u"r"), CQelStringW(u"b")));
    // Guide names have no coordinates yet, so the result is an empty path with invalid bounds, not
    // a null pointer.
    EXPECT_FALSE(BuildRenderPath(guided)->GetBounds().valid);
    PathCommandList curve;
    curve.MoveTo(GuidePoint::FromDocumentUnitsXY(0, 0));
    curve.CubicBezTo(GuidePoint::FromDocumentUnitsXY(Px(10), 0),
                     GuidePoint::FromDocumentUnitsXY(Px(10), Px(10)),
                     GuidePoint::FromDocumentUnitsXY(0, Px(10)));
    std::unique_ptr<Render::Path> bezier = BuildRenderPath(curve);
    // The start point and the curve's three points make four.
    EXPECT_EQ(bezier->GetImpl()->GetPointCount(), 4);
    EXPECT_EQ(bezier->GetLastPoint(), (PointF{0, 10}));
}

// The three rectangles sit side by side, one per fill mode, and the pixels read at x 5, 15 and 25
// are their centres.
TEST(RenderPaths, SolidFillsFillTheirPathsAndShadeDarkenedOnes)
{
    PathList list;
    list.paths = {Rect(0, 0, 10, 10, kPathFillNone), Rect(10, 0, 10, 10, kPathFillNormal),
                  Rect(20, 0, 10, 10, kPathFillDarken)};
    SolidBrush red(Color::FromRgb(255, 0, 0));
    {
        Canvas c(30, 10);
        red.Fill(*c.surface, list, nullptr, nullptr, {}, PathSubset::kFilledPaths, kColorOutputAsIs);
        EXPECT_EQ(c.Pixel(5, 5), 0u);
        EXPECT_EQ(c.Pixel(15, 5), 0xFFFF0000u);
        // Half-alpha black over red.
        EXPECT_NEAR(int((c.Pixel(25, 5) >> 16) & 0xFF), 128, 2);
    }
    {
        Canvas c(30, 10);
        red.Fill(*c.surface, list, nullptr, nullptr, {}, PathSubset::kUnfilledPaths,
                 kColorOutputBlack); // unfilled paths only, all black
        EXPECT_EQ(c.Pixel(5, 5), 0xFF000000u);
        EXPECT_EQ(c.Pixel(15, 5), 0u);
    }
    // A solid brush without colour paints nothing.
    Canvas c(30, 10);
    SolidBrush().Fill(*c.surface, list, nullptr, nullptr, {}, PathSubset::kFilledPaths, kColorOutputAsIs);
    EXPECT_EQ(c.Pixel(15, 5), 0u);
}

// Covers the outline of a turned frame and the feedback painted for a frame on a scaled surface.
TEST(RenderPaths, FramesAndFeedback)
{
    const float inch = ShapeEngine::Instance()->unitsPerInch;
    Transformation t(OptRectF{1, 0, 0, inch / 4, inch / 8}, 90); // 24 x 12 px turned about (12, 6)
    std::unique_ptr<Render::Path> frame = FramePolygonPath(OptRectF{1, 0, 0, inch / 4, inch / 8}, t);
    ASSERT_TRUE(frame);
    const OptRectF b = frame->GetBounds();
    // A quarter turn about (12, 6) swaps the sides: 12 wide gives x from 6 to 18, 24 high gives y
    // from -6 to 18.
    EXPECT_NEAR(b.x, 6, 0.5);
    EXPECT_NEAR(b.y, -6, 0.5);
    EXPECT_NEAR(b.x + b.width, 18, 0.5);
    EXPECT_NEAR(b.y + b.height, 18, 0.5);
    // An invalid rectangle gives no path, so callers must check for null.
    EXPECT_FALSE(FramePolygonPath(OptRectF{}, t));

    Canvas c(40, 20);
    // The frame is 12 x 6 pixels, and the scale of 2 doubles it on the device.
    c.surface->SetScale(2.0f);
    DrawFrameFeedback(*c.surface,
                      Transformation(OptRectF{1, 0, 0, inch / 8, inch / 16}, 0)); // 24 x 12 device px
    EXPECT_EQ(c.Pixel(10, 6), 0x80FFFFFFu);
    EXPECT_LT((c.Pixel(0, 6) >> 16) & 0xFF, 0x80u); // a one-pixel black outline on the edge
    // Two pixels in, the half-transparent white fill is back, so the outline was not doubled by
    // the scale. The next pixel, at x 30, lies outside the 24 pixels.
    EXPECT_EQ(c.Pixel(2, 6), 0x80FFFFFFu);
    EXPECT_EQ(c.Pixel(30, 6), 0u);
}
