// Pens and brushes drawn on small bitmaps, checked by probing pixels.
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/linecap.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"
#include "tests/platform/gdiplus/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace Qel::Gdiplus;

using GdiplusTest::Canvas;
using GdiplusTest::Near;

namespace {

constexpr ARGB kStrokeRed = 0xFFFF0000, kBlue = 0xFF0000FF, kStrokeGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF,
               kBlack = 0xFF000000;

} // namespace

TEST(Strokes, DashesCompoundLinesAndInsetAlignment)
{
    Canvas c(80, 60, kWhite);
    Pen dashed(kStrokeRed, 2);
    dashed.SetDashStyle(DashStyle::Dash); // 6 on, 2 off
    c.g->DrawLine(&dashed, 0.0f, 5.0f, 40.0f, 5.0f);
    EXPECT_EQ(c.at(3, 5), kStrokeRed);
    EXPECT_EQ(c.at(6, 5), kWhite);
    EXPECT_EQ(c.at(7, 5), kWhite);
    EXPECT_EQ(c.at(8, 5), kStrokeRed);

    // Round dots keep their gaps; flat line caps with round dash caps go
    // through the layer's stroker, round ones through cairo: same dots.
    for (LineCap cap : {LineCap::Flat, LineCap::Round}) {
        Canvas d(40, 10, kWhite);
        Pen dots(kBlue, 4);
        const float dot[] = {1, 1};
        dots.SetDashPattern(dot, 2);
        dots.SetLineCap(cap, cap, DashCap::Round);
        d.g->DrawLine(&dots, 0.0f, 5.0f, 40.0f, 5.0f);
        // Dots of 4 on [8, 12], [16, 20] ...
        EXPECT_EQ(d.at(10, 5), kBlue);
        EXPECT_EQ(d.at(13, 5), kWhite) << int(cap);
        EXPECT_EQ(d.at(14, 5), kWhite) << int(cap);
        EXPECT_EQ(d.at(17, 5), kBlue);
        EXPECT_NE(d.at(8, 3), kBlue) << int(cap); // the dots' corners are round
    }

    // A double line: two bands with a gap, also around a rectangle's corner.
    Pen dbl(kStrokeRed, 9);
    const float bands[] = {0, 1.0f / 3, 2.0f / 3, 1};
    dbl.SetCompoundArray(bands, 4);
    c.g->DrawRectangle(&dbl, RectF{20, 20, 40, 30});
    EXPECT_EQ(c.at(40, 16), kStrokeRed); // outer band of the top side
    EXPECT_EQ(c.at(40, 20), kWhite);     // the gap on the line itself
    EXPECT_EQ(c.at(40, 23), kStrokeRed); // inner band
    EXPECT_EQ(c.at(40, 26), kWhite);     // inside the rectangle
    EXPECT_EQ(c.at(20, 20), kWhite);     // the gap turns the corner
    EXPECT_EQ(c.at(16, 16), kStrokeRed); // mitred outer corner

    // Inset: a closed figure's line lies inside it.
    Canvas i(40, 40, kWhite);
    Pen inset(kBlue, 4);
    inset.SetAlignment(PenAlignment::Inset);
    i.g->DrawRectangle(&inset, RectF{10, 10, 20, 20});
    EXPECT_EQ(i.at(9, 20), kWhite);
    EXPECT_EQ(i.at(10, 20), kBlue);
    EXPECT_EQ(i.at(13, 20), kBlue);
    EXPECT_EQ(i.at(14, 20), kWhite);

    // A compound pen thinner than a pixel still draws one (as one line).
    Canvas t(20, 10, kWhite);
    Pen thin(kBlack, 0.1f);
    thin.SetCompoundArray(bands, 4);
    t.g->DrawLine(&thin, 0.0f, 5.5f, 20.0f, 5.5f);
    EXPECT_NE(t.at(10, 5), kWhite);
}

TEST(Strokes, CapsDifferPerEndAndArrowheadsShortenTheLine)
{
    Canvas c(80, 40, kWhite);
    Pen pen(kStrokeRed, 6);
    pen.SetLineCap(LineCap::Flat, LineCap::Triangle, DashCap::Flat);
    c.g->DrawLine(&pen, 10.0f, 10.0f, 50.0f, 10.0f);
    EXPECT_EQ(c.at(8, 10), kWhite); // flat start
    EXPECT_EQ(c.at(11, 10), kStrokeRed);
    EXPECT_EQ(c.at(52, 10), kStrokeRed); // the triangle's tip region
    EXPECT_EQ(c.at(52, 8), kWhite);      // ... narrowing
    EXPECT_EQ(c.at(54, 10), kWhite);

    // A filled arrowhead 3 widths long and wide at the end of a 2-wide line:
    // its tip at the end point, its base 6 back, the line ending inside it.
    Pen arrow(kBlue, 2);
    AdjustableArrowCap head(3, 3, true);
    arrow.SetCustomEndCap(&head);
    EXPECT_EQ(arrow.GetEndCap(), LineCap::Custom);
    c.g->DrawLine(&arrow, 10.0f, 30.0f, 60.0f, 30.0f);
    EXPECT_EQ(c.at(58, 30), kBlue);
    EXPECT_EQ(c.at(55, 28), kBlue);  // near the base: 3 across each side
    EXPECT_EQ(c.at(61, 30), kWhite); // nothing beyond the tip
    EXPECT_EQ(c.at(30, 30), kBlue);
    EXPECT_EQ(c.at(30, 32), kWhite);

    // An open arrow drawn as strokes and a diamond centred on the start.
    Canvas o(80, 40, kWhite);
    Pen open(kBlack, 2);
    GraphicsPath strokes;
    const PointF v[] = {{-3, -6}, {0, -0.5f}, {3, -6}};
    strokes.AddLines(v, 3);
    CustomLineCap openCap(nullptr, &strokes, LineCap::Flat, 0.5f);
    openCap.SetStrokeCaps(LineCap::Round, LineCap::Round);
    GraphicsPath diamond;
    const PointF d[] = {{-2, 0}, {0, -2}, {2, 0}, {0, 2}};
    diamond.AddPolygon(d, 4);
    CustomLineCap diamondCap(&diamond, nullptr, LineCap::Flat, 0);
    open.SetCustomEndCap(&openCap);
    open.SetCustomStartCap(&diamondCap);
    o.g->DrawLine(&open, 20.0f, 20.0f, 60.0f, 20.0f);
    EXPECT_EQ(o.at(17, 20), kBlack); // diamond reaches 4 before the start
    EXPECT_EQ(o.at(15, 20), kWhite);
    EXPECT_EQ(o.at(20, 23), kBlack); // ... and 4 across
    EXPECT_EQ(o.at(49, 14), kBlack); // a wing of the open arrow, 12 back and 6 across
    EXPECT_EQ(o.at(52, 20), kBlack); // the line itself
    EXPECT_EQ(o.at(50, 17), kWhite); // inside the open arrow

    // Closed figures get no caps.
    Canvas r(40, 40, kWhite);
    r.g->DrawRectangle(&arrow, RectF{10, 10, 20, 20});
    EXPECT_EQ(r.at(30, 10), kBlue);
    EXPECT_EQ(r.at(33, 10), kWhite);
}

TEST(Brushes, LinearGradientsBlendAndWrap)
{
    Canvas c(200, 30, kWhite);
    LinearGradientBrush lin(PointF{0, 0}, PointF{100, 0}, kStrokeRed, kBlue);
    c.g->FillRectangle(&lin, RectF{0, 0, 200, 10});
    EXPECT_TRUE(Near(c.at(0, 5), kStrokeRed, 4));
    EXPECT_TRUE(Near(c.at(99, 5), kBlue, 4));
    EXPECT_TRUE(Near(c.at(50, 5), 0xFF7F0080, 4));
    EXPECT_TRUE(Near(c.at(100, 5), kStrokeRed, 4)); // tiles

    // A preset blend with two stops at one position: a hard edge.
    const ARGB colors[] = {kStrokeRed, kStrokeRed, kStrokeGreen, kStrokeGreen};
    const float positions[] = {0, 0.5f, 0.5f, 1};
    ASSERT_EQ(lin.SetInterpolationColors(colors, positions, 4), Status::Ok);
    lin.SetWrapMode(WrapMode::TileFlipX);
    c.g->FillRectangle(&lin, RectF{0, 10, 200, 10});
    EXPECT_EQ(c.at(48, 15), kStrokeRed);
    EXPECT_EQ(c.at(52, 15), kStrokeGreen);
    EXPECT_EQ(c.at(148, 15), kStrokeGreen); // mirrored: green again after 100
    EXPECT_EQ(c.at(152, 15), kStrokeRed);

    const float bad[] = {0.1f, 0.5f, 0.5f, 1};
    EXPECT_EQ(lin.SetInterpolationColors(colors, bad, 4), Status::InvalidArgument);

    LinearGradientBrush clamp(PointF{50, 0}, PointF{100, 0}, kStrokeRed, kBlue);
    clamp.SetWrapMode(WrapMode::Clamp);
    c.g->FillRectangle(&clamp, RectF{0, 20, 200, 10});
    EXPECT_EQ(c.at(10, 25), kStrokeRed);
    EXPECT_EQ(c.at(190, 25), kBlue);

    // Coinciding points paint the first colour.
    LinearGradientBrush point(PointF{5, 5}, PointF{5, 5}, kStrokeGreen, kBlue);
    EXPECT_EQ(point.GetLastStatus(), Status::InvalidArgument);
    Canvas p(10, 10, kWhite);
    EXPECT_EQ(p.g->FillRectangle(&point, RectF{0, 0, 10, 10}), Status::Ok);
    EXPECT_EQ(p.at(5, 5), kStrokeGreen);
}

TEST(Brushes, PathGradientsRunFromTheBoundaryToTheCentre)
{
    // A rectangle boundary: a mesh pattern.
    Canvas c(100, 100, kWhite);
    GraphicsPath rect;
    rect.AddRectangle(RectF{0, 0, 100, 100});
    PathGradientBrush pg(&rect);
    PointF centre;
    pg.GetCenterPoint(&centre);
    EXPECT_NEAR(centre.X, 50, 1e-3);
    pg.SetCenterColor(kStrokeRed);
    ARGB blue = kBlue;
    INT one = 1;
    pg.SetSurroundColors(&blue, &one);
    c.g->FillRectangle(&pg, RectF{0, 0, 100, 100});
    EXPECT_TRUE(Near(c.at(50, 50), kStrokeRed, 12));
    EXPECT_TRUE(Near(c.at(1, 50), kBlue, 12));
    EXPECT_TRUE(Near(c.at(25, 50), 0xFF7F0080, 12));
    EXPECT_TRUE(Near(c.at(75, 75), 0xFF7F0080, 12)); // along the diagonal ray too

    // Focus scales: the middle half is the centre colour; a preset blend
    // counts from the boundary.
    const ARGB colors[] = {kStrokeGreen, kStrokeRed};
    const float positions[] = {0, 1};
    pg.SetInterpolationColors(colors, positions, 2);
    pg.SetFocusScales(0.5f, 0.5f);
    c.g->FillRectangle(&pg, RectF{0, 0, 100, 100});
    EXPECT_TRUE(Near(c.at(30, 50), kStrokeRed, 12));
    EXPECT_TRUE(Near(c.at(12, 50), 0xFF7F7F00, 12));
    EXPECT_TRUE(Near(c.at(0, 50), kStrokeGreen, 20));

    // A circle: a radial pattern, with the centre point moved off centre.
    Canvas e(100, 100, kWhite);
    GraphicsPath circle;
    circle.AddEllipse(RectF{0, 0, 100, 100});
    PathGradientBrush radial(&circle);
    radial.SetInterpolationColors(colors, positions, 2);
    e.g->FillRectangle(&radial, RectF{0, 0, 100, 100});
    EXPECT_TRUE(Near(e.at(50, 50), kStrokeRed, 12));
    EXPECT_TRUE(Near(e.at(75, 50), 0xFF7F7F00, 12));
    EXPECT_TRUE(Near(e.at(50, 1), kStrokeGreen, 20));
    EXPECT_EQ(e.at(2, 2), kWhite); // nothing outside the boundary
    radial.SetCenterPoint(PointF{25, 50});
    e.g->FillRectangle(&radial, RectF{0, 0, 100, 100});
    EXPECT_TRUE(Near(e.at(25, 50), kStrokeRed, 12));
    EXPECT_TRUE(Near(e.at(13, 50), 0xFF7F7F00, 16)); // half way to the left edge
    EXPECT_TRUE(Near(e.at(62, 50), 0xFF7F7F00, 16)); // half way to the right edge

    // One surround colour per point of a polygon.
    Canvas t(100, 100, kWhite);
    const PointF tri[] = {{0, 0}, {100, 0}, {0, 100}};
    PathGradientBrush corners(tri, 3);
    const ARGB each[] = {kStrokeRed, kStrokeGreen, kBlue};
    INT three = 3;
    ASSERT_EQ(corners.SetSurroundColors(each, &three), Status::Ok);
    INT four = 4;
    EXPECT_EQ(corners.SetSurroundColors(each, &four), Status::InvalidArgument);
    t.g->FillRectangle(&corners, RectF{0, 0, 100, 100});
    EXPECT_TRUE(Near(t.at(1, 1), kStrokeRed, 30));
    EXPECT_TRUE(Near(t.at(96, 1), kStrokeGreen, 30));
    EXPECT_TRUE(Near(t.at(1, 96), kBlue, 30));
    EXPECT_EQ(t.at(90, 90), kWhite);
}

TEST(Brushes, TiledPathGradientsRepeatTheBoundsOfTheirBoundary)
{
    // A 50 x 50 square boundary, red towards a centre point off its middle,
    // painted over 100 x 100: each wrap mode other than clamp repeats the
    // square, mirrored as the mode says.
    GraphicsPath square;
    square.AddRectangle(RectF{0, 0, 50, 50});
    const ARGB colors[] = {kBlue, kStrokeRed};
    const float positions[] = {0, 1};
    struct Case
    {
        WrapMode wrap;
        int redX, redY; // where the centre lands in the bottom-right tile
    };
    const Case cases[] = {
        {WrapMode::Tile, 60, 60},
        {WrapMode::TileFlipX, 90, 60},
        {WrapMode::TileFlipY, 60, 90},
        {WrapMode::TileFlipXY, 90, 90},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.wrap));
        Canvas c(100, 100, kWhite);
        PathGradientBrush pg(&square);
        pg.SetInterpolationColors(colors, positions, 2);
        pg.SetCenterPoint(PointF{10, 10});
        ASSERT_EQ(pg.SetWrapMode(k.wrap), Status::Ok);
        ASSERT_EQ(c.g->FillRectangle(&pg, RectF{0, 0, 100, 100}), Status::Ok);
        EXPECT_TRUE(Near(c.at(10, 10), kStrokeRed, 24));
        EXPECT_TRUE(Near(c.at(k.redX, k.redY), kStrokeRed, 24));
        // The tile's side farthest from its centre is the boundary's colour.
        EXPECT_TRUE(Near(c.at(k.redX == 60 ? 99 : 51, 75), kBlue, 60));
        EXPECT_NE(c.at(75, 75), kWhite);
    }

    // Clamped, nothing beyond the boundary; a fill within the one tile is
    // the gradient as it is, in every mode.
    Canvas clamp(100, 100, kWhite);
    PathGradientBrush pg(&square);
    pg.SetInterpolationColors(colors, positions, 2);
    clamp.g->FillRectangle(&pg, RectF{0, 0, 100, 100});
    EXPECT_EQ(clamp.at(75, 75), kWhite);
    EXPECT_EQ(clamp.at(75, 25), kWhite);
    Canvas inside(50, 50, kWhite);
    pg.SetWrapMode(WrapMode::TileFlipX);
    inside.g->FillRectangle(&pg, RectF{0, 0, 50, 50});
    EXPECT_TRUE(Near(inside.at(25, 25), kStrokeRed, 12));
    EXPECT_TRUE(Near(inside.at(12, 25), 0xFF7F0080, 12));

    // A centre point on the boundary: next to it the centre's colour, with
    // no line of the boundary's colour along the side it lies on.
    Canvas edge(50, 50, kWhite);
    PathGradientBrush onSide(&square);
    onSide.SetInterpolationColors(colors, positions, 2);
    onSide.SetCenterPoint(PointF{0, 25});
    edge.g->FillRectangle(&onSide, RectF{0, 0, 50, 50});
    EXPECT_TRUE(Near(edge.at(0, 24), kStrokeRed, 40));
    EXPECT_TRUE(Near(edge.at(0, 26), kStrokeRed, 40));
    EXPECT_TRUE(Near(edge.at(49, 25), kBlue, 40));
}
TEST(Brushes, HatchesAreDeviceTilesOfTwoColours)
{
    Canvas c(16, 16, kWhite);
    HatchBrush horizontal(HatchStyle::Horizontal, kStrokeRed, kWhite);
    c.g->TranslateTransform(3, 3); // the tile stays on the device grid
    c.g->FillRectangle(&horizontal, RectF{-3, -3, 16, 16});
    EXPECT_EQ(c.at(5, 0), kStrokeRed);
    EXPECT_EQ(c.at(5, 1), kWhite);
    EXPECT_EQ(c.at(5, 8), kStrokeRed);

    // The percentages set their share of the 64 pixels; 50 % is a checker.
    int count = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            count += HatchBrush::IsForegroundPixel(HatchStyle::Percent50, x, y);
            EXPECT_EQ(HatchBrush::IsForegroundPixel(HatchStyle::Percent50, x, y), (x + y) % 2 == 0);
        }
    EXPECT_EQ(count, 32);
    count = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            count += HatchBrush::IsForegroundPixel(HatchStyle::Percent90, x, y);
    EXPECT_EQ(count, 58);
    // Every style marks some pixels and leaves others.
    for (int s = 0; s <= int(HatchStyle::SolidDiamond); ++s) {
        int n = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                n += HatchBrush::IsForegroundPixel(HatchStyle(s), x, y);
        EXPECT_GT(n, 0) << s;
        EXPECT_LT(n, 64) << s;
    }

    HatchBrush bad(HatchStyle(99), kStrokeRed, kBlue);
    EXPECT_EQ(bad.GetLastStatus(), Status::InvalidArgument);
    Canvas b(8, 8, kWhite);
    b.g->FillRectangle(&bad, RectF{0, 0, 8, 8});
    EXPECT_EQ(b.at(4, 4), kWhite);
}
