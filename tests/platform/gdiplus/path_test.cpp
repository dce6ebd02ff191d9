// Path geometry: arcs and splines as Béziers, flattening, reversing, widening,
// bounds and hit tests.
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/linecap.h"
#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Qel::Gdiplus;

namespace {

constexpr BYTE kStart = PathPointTypeStart, kLine = PathPointTypeLine, kBez = PathPointTypeBezier,
               kClose = PathPointTypeCloseSubpath;

void expectNear(const PointF& p, float x, float y, float tol = 0.01f)
{
    EXPECT_NEAR(p.X, x, tol);
    EXPECT_NEAR(p.Y, y, tol);
}

} // namespace

TEST(PathGeometry, ArcsMeasureTheirAnglesOnTheEllipse)
{
    // On a 200 x 100 ellipse the ray at 45 degrees meets the ellipse where
    // x and y are both 44.72 from the centre.
    std::vector<PointF> pts;
    AppendArcBeziers(pts, RectF{0, 0, 200, 100}, 0, 45);
    ASSERT_EQ(pts.size(), 4u);
    expectNear(pts.front(), 200, 50);
    expectNear(pts.back(), 100 + 44.7214f, 50 + 44.7214f);

    // A quarter from the bottom to the left; clockwise as y grows downwards.
    pts.clear();
    AppendArcBeziers(pts, RectF{0, 0, 200, 100}, 90, 90);
    ASSERT_EQ(pts.size(), 4u);
    expectNear(pts.front(), 100, 100);
    expectNear(pts.back(), 0, 50);

    // Negative sweeps run the other way; sweeps beyond one turn are one turn
    // of four quarter pieces; a flat ellipse still gives its arc.
    pts.clear();
    AppendArcBeziers(pts, RectF{0, 0, 200, 100}, 0, -90);
    expectNear(pts.back(), 100, 0);
    pts.clear();
    AppendArcBeziers(pts, RectF{0, 0, 100, 100}, 30, 720);
    EXPECT_EQ(pts.size(), 13u);
    expectNear(pts.back(), pts.front().X, pts.front().Y);
    pts.clear();
    AppendArcBeziers(pts, RectF{10, 0, 0, 100}, 0, 90);
    ASSERT_EQ(pts.size(), 4u);
    expectNear(pts.back(), 10, 100);

    GraphicsPath path;
    EXPECT_EQ(path.AddArc(RectF{0, 0, 0, 40}, 0, 180), Status::Ok);
    EXPECT_GT(path.GetPointCount(), 1);
    EXPECT_EQ(path.AddArc(RectF{0, 0, -1, 40}, 0, 180), Status::InvalidArgument);
    EXPECT_EQ(path.GetFillMode(), FillMode::Alternate);

    // Ellipses: one closed figure of 13 points starting at angle 0.
    GraphicsPath e;
    e.AddEllipse(RectF{0, 0, 40, 20});
    ASSERT_EQ(e.GetPointCount(), 13);
    expectNear(e.Points()[0], 40, 10);
    EXPECT_EQ(e.Types()[0], kStart);
    EXPECT_EQ(e.Types()[12], kBez | kClose);
}

TEST(PathGeometry, CardinalSplinesPassThroughTheirPoints)
{
    const PointF pts[] = {{0, 0}, {10, 10}, {20, 0}, {30, 10}};
    GraphicsPath p;
    ASSERT_EQ(p.AddCurve(pts, 4), Status::Ok);
    ASSERT_EQ(p.GetPointCount(), 10); // 1 + 3 per segment
    for (int i = 0; i < 4; ++i)
        expectNear(p.Points()[size_t(i) * 3], pts[i].X, pts[i].Y);
    // The tangent at an inner point follows the chord of its neighbours:
    // 0.5 / 3 of (20, 0) - (0, 0) after (10, 10).
    expectNear(p.Points()[4], 10 + 20.0f / 6, 10);

    // Tension 0: straight segments (controls on the points).
    std::vector<PointF> straight;
    AppendCurveBeziers(straight, pts, 4, 0, false);
    expectNear(straight[1], 0, 0);
    expectNear(straight[2], 10, 10);

    GraphicsPath one;
    EXPECT_EQ(one.AddCurve(pts, 1), Status::InvalidArgument);
    EXPECT_EQ(one.AddCurve(pts, 2), Status::Ok);
    EXPECT_EQ(one.GetPointCount(), 4);

    GraphicsPath closed;
    ASSERT_EQ(closed.AddClosedCurve(pts, 4), Status::Ok);
    EXPECT_EQ(closed.GetPointCount(), 13);
    EXPECT_TRUE(closed.Types().back() & kClose);
}

TEST(PathGeometry, FlattenReverseAndTransformKeepTheFigures)
{
    GraphicsPath p;
    p.AddEllipse(RectF{0, 0, 100, 100});
    ASSERT_EQ(p.Flatten(nullptr, 0.25f), Status::Ok);
    ASSERT_GT(p.GetPointCount(), 20);
    for (size_t i = 0; i < p.Points().size(); ++i) {
        const PointF q = p.Points()[i];
        EXPECT_NEAR(std::hypot(q.X - 50, q.Y - 50), 50, 0.3);
        EXPECT_EQ(p.Types()[i] & PathPointTypePathTypeMask, i ? kLine : kStart);
    }
    EXPECT_TRUE(p.Types().back() & kClose);

    // Flattening through a matrix maps the points.
    GraphicsPath m;
    m.AddLine(0.0f, 0.0f, 10.0f, 0.0f);
    Matrix shift(1, 0, 0, 1, 5, 7);
    m.Flatten(&shift);
    expectNear(m.Points()[1], 15, 7);

    // A figure goes on from its current point without repeating it.
    GraphicsPath joined;
    joined.AddLine(0.0f, 0.0f, 10.0f, 0.0f);
    joined.AddLine(10.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_EQ(joined.GetPointCount(), 3);
    joined.AddLine(20.0f, 20.0f, 30.0f, 20.0f);
    EXPECT_EQ(joined.GetPointCount(), 5);

    // Reverse: figures in reverse order, each read backwards, Bézier runs
    // kept, the close flag on the new last point.
    GraphicsPath r;
    r.AddLine(0.0f, 0.0f, 10.0f, 0.0f);
    r.AddBezier({10, 0}, {12, 5}, {14, 5}, {16, 0});
    r.CloseFigure();
    r.AddLine(50.0f, 50.0f, 60.0f, 60.0f);
    ASSERT_EQ(r.Reverse(), Status::Ok);
    const std::vector<BYTE> types = {kStart, kLine, kStart, kBez, kBez, kBez, BYTE(kLine | kClose)};
    EXPECT_EQ(r.Types(), types);
    expectNear(r.Points()[0], 60, 60);
    expectNear(r.Points()[2], 16, 0);
    expectNear(r.Points()[6], 0, 0);
}

TEST(PathGeometry, FillModesDecideWhatIsInside)
{
    // Two squares of the same direction, one inside the other.
    GraphicsPath p;
    p.AddRectangle(RectF{0, 0, 30, 30});
    p.AddRectangle(RectF{10, 10, 10, 10});
    EXPECT_TRUE(p.IsVisible(5, 5));
    EXPECT_FALSE(p.IsVisible(15, 15)); // alternate: the hole
    EXPECT_FALSE(p.IsVisible(35, 5));
    p.SetFillMode(FillMode::Winding);
    EXPECT_TRUE(p.IsVisible(15, 15));

    // Curves count as curves, not as their control polygon.
    GraphicsPath circle;
    circle.AddEllipse(RectF{0, 0, 100, 100});
    EXPECT_TRUE(circle.IsVisible(50, 1));
    EXPECT_FALSE(circle.IsVisible(3, 3));
}

TEST(PathGeometry, WidenBoundsAndOutlineTestsFollowThePen)
{
    GraphicsPath line;
    line.AddLine(0.0f, 0.0f, 10.0f, 0.0f);
    // A width-0 pen is one unit wide.
    Pen hair(0xFF000000, 0);
    RectF b;
    ASSERT_EQ(line.GetBounds(&b, nullptr, &hair), Status::Ok);
    EXPECT_NEAR(b.X, 0, 1e-4);
    EXPECT_NEAR(b.Y, -0.5, 1e-4);
    EXPECT_NEAR(b.Width, 10, 1e-4);
    EXPECT_NEAR(b.Height, 1, 1e-4);

    Pen square(0xFF000000, 4);
    square.SetLineCap(LineCap::Square, LineCap::Round, DashCap::Flat);
    ASSERT_EQ(line.GetBounds(&b, nullptr, &square), Status::Ok);
    EXPECT_NEAR(b.X, -2, 1e-3);
    EXPECT_NEAR(b.Width, 14, 1e-3);
    EXPECT_NEAR(b.Height, 4, 1e-3);

    EXPECT_TRUE(line.IsOutlineVisible(5, 1.9f, &square));
    EXPECT_FALSE(line.IsOutlineVisible(5, 2.1f, &square));
    EXPECT_TRUE(line.IsOutlineVisible(-1.5f, 1.5f, &square)); // square start cap
    EXPECT_TRUE(line.IsOutlineVisible(11.5f, 0, &square));    // round end cap
    EXPECT_FALSE(line.IsOutlineVisible(11.8f, 1.8f, &square));
    EXPECT_TRUE(line.IsOutlineVisible(5, 0.4f, &hair));
    EXPECT_FALSE(line.IsOutlineVisible(5, 0.6f, &hair));

    // Widening replaces the path by closed polygons filled by winding.
    GraphicsPath wide;
    wide.AddLine(0.0f, 0.0f, 10.0f, 0.0f);
    wide.AddLine(10.0f, 0.0f, 10.0f, 10.0f);
    Pen pen(0xFF000000, 2);
    ASSERT_EQ(wide.Widen(&pen), Status::Ok);
    EXPECT_EQ(wide.GetFillMode(), FillMode::Winding);
    EXPECT_TRUE(wide.IsVisible(5, 0.9f));
    EXPECT_TRUE(wide.IsVisible(10.9f, -0.9f)); // the mitred corner
    EXPECT_FALSE(wide.IsVisible(5, 1.1f));
    for (BYTE t : wide.Types())
        EXPECT_NE(t & PathPointTypePathTypeMask, kBez);

    // A graphics that zooms in makes a thin pen thinner in world units.
    Bitmap bmp(4, 4);
    std::unique_ptr<Graphics> g(Graphics::FromImage(&bmp));
    g->ScaleTransform(10, 10);
    EXPECT_FALSE(line.IsOutlineVisible(5, 0.2f, &hair, g.get()));
    EXPECT_TRUE(line.IsOutlineVisible(5, 0.04f, &hair, g.get()));
}

// A pen's bounds are measured without widening the path; they are those of
// the widened path to the last bit, for every kind of join, cap, dash,
// compound and inset line, through a matrix too. (The round-capped dots of
// the dash-dot pen on these curves include dots whose caps all but meet,
// which once read past the dot's points.)
TEST(PathGeometry, BoundsWithAPenAreThoseOfTheWidenedPath)
{
    // A star of curves that turn back on themselves, an open zigzag with
    // needle-sharp turns, and an open curve with a repeated point.
    GraphicsPath star;
    const float cx = 50, cy = 40;
    star.StartFigure();
    std::vector<PointF> bez{{cx + 40, cy}};
    for (int k = 1; k <= 9; ++k) {
        const double a = 6.283185307179586 * k / 9, b = a - 3.3;
        const double r = k % 2 ? 38 : 20;
        bez.push_back(PointF{float(cx + 60 * std::cos(b)), float(cy + 45 * std::sin(b))});
        bez.push_back(PointF{float(cx + 10 * std::cos(a + 1)), float(cy + 10 * std::sin(a + 1))});
        bez.push_back(PointF{float(cx + r * std::cos(a)), float(cy + r * std::sin(a))});
    }
    ASSERT_EQ(star.AddBeziers(bez.data(), INT(bez.size())), Status::Ok);
    star.CloseFigure();
    GraphicsPath zigzag;
    const PointF zig[] = {{0, 0}, {30, 2}, {0, 4}, {30, 6}, {29.5f, 40}, {31, 0.5f}};
    zigzag.AddLines(zig, 6);
    GraphicsPath open;
    const PointF curve[] = {{5, 5}, {40, -20}, {-10, 60}, {25, 25}, {25, 25}, {60, 0}, {70, 30}};
    open.AddBeziers(curve, 7);

    auto pen = [](float width, LineJoin join, float miter = 10) {
        auto p = std::make_unique<Pen>(0xFF000000, width);
        p->SetLineJoin(join);
        p->SetMiterLimit(miter);
        return p;
    };
    std::vector<std::unique_ptr<Pen>> pens;
    pens.push_back(std::make_unique<Pen>(0xFF000000, 0)); // hairline
    pens.push_back(pen(1, LineJoin::Miter));
    pens.push_back(pen(3, LineJoin::Miter, 1.5f));
    pens.push_back(pen(3, LineJoin::MiterClipped, 2));
    pens.push_back(pen(2.5f, LineJoin::Round));
    pens.push_back(pen(4, LineJoin::Bevel));
    pens.push_back(pen(5, LineJoin::Round));
    pens.back()->SetLineCap(LineCap::Square, LineCap::Triangle, DashCap::Round);
    pens.back()->SetDashStyle(DashStyle::DashDot);
    pens.push_back(pen(6, LineJoin::Miter));
    const float compound[] = {0, 0.2f, 0.5f, 1};
    pens.back()->SetCompoundArray(compound, 4);
    pens.push_back(pen(4, LineJoin::Round));
    pens.back()->SetAlignment(PenAlignment::Inset);
    pens.push_back(pen(2, LineJoin::Miter));
    AdjustableArrowCap filled(3, 4), hollow(2, 3, false);
    pens.back()->SetCustomStartCap(&filled);
    pens.back()->SetCustomEndCap(&hollow);

    Matrix turned;
    turned.Rotate(30);
    turned.Scale(1.5f, 0.75f);
    const Matrix* const matrices[] = {nullptr, &turned};
    for (const Matrix* matrix : matrices)
        for (const GraphicsPath* path : {&star, &zigzag, &open})
            for (size_t i = 0; i < pens.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "pen " << i << (matrix ? " turned" : ""));
                std::unique_ptr<GraphicsPath> wide(path->Clone());
                ASSERT_EQ(wide->Widen(pens[i].get(), matrix), Status::Ok);
                RectF widened, measured;
                ASSERT_EQ(wide->GetBounds(&widened), Status::Ok);
                ASSERT_EQ(path->GetBounds(&measured, matrix, pens[i].get()), Status::Ok);
                EXPECT_EQ(measured.X, widened.X);
                EXPECT_EQ(measured.Y, widened.Y);
                EXPECT_EQ(measured.Width, widened.Width);
                EXPECT_EQ(measured.Height, widened.Height);
                EXPECT_GT(measured.Width, 0);
            }

    // A path of one point widens to nothing, and measures nothing.
    GraphicsPath dot;
    const PointF one[] = {{3, 3}, {3, 3}};
    dot.AddLines(one, 2);
    RectF none{1, 1, 1, 1};
    ASSERT_EQ(dot.GetBounds(&none, nullptr, pens[1].get()), Status::Ok);
    EXPECT_EQ(none.Width, 0);
    EXPECT_EQ(none.X, 0);
}

TEST(PathGeometry, DashedOutlinesAndCapsShapeTheWidenedPath)
{
    GraphicsPath line;
    line.AddLine(0.0f, 0.0f, 40.0f, 0.0f);
    Pen dashed(0xFF000000, 2);
    dashed.SetDashStyle(DashStyle::Dash); // 6 on, 2 off at width 2
    EXPECT_TRUE(line.IsOutlineVisible(3, 0, &dashed));
    EXPECT_FALSE(line.IsOutlineVisible(7, 0, &dashed));
    EXPECT_TRUE(line.IsOutlineVisible(9, 0, &dashed));
    float pattern[2];
    ASSERT_EQ(dashed.GetDashPatternCount(), 2);
    dashed.GetDashPattern(pattern, 2);
    EXPECT_EQ(pattern[0], 3.0f);

    // Round dash caps stay inside each dash: the gaps stay open.
    Pen dots(0xFF000000, 4);
    const float dot[] = {1, 1};
    dots.SetDashPattern(dot, 2);
    dots.SetLineCap(LineCap::Flat, LineCap::Flat, DashCap::Round);
    EXPECT_TRUE(line.IsOutlineVisible(2, 0, &dots));
    EXPECT_FALSE(line.IsOutlineVisible(6, 0, &dots));
    EXPECT_TRUE(line.IsOutlineVisible(0.2f, 1.9f, &dots)); // the line's own flat start
    EXPECT_TRUE(line.IsOutlineVisible(8.2f, 0, &dots));
    EXPECT_FALSE(line.IsOutlineVisible(8.2f, 1.9f, &dots)); // a dot's rounded corner

    // A pattern far finer than the line does not hang: the line goes solid.
    GraphicsPath longLine;
    longLine.AddLine(-1e7f, 0.0f, 1e7f, 0.0f);
    Pen fine(0xFF000000, 1);
    fine.SetDashStyle(DashStyle::Dot);
    fine.SetLineCap(LineCap::Square, LineCap::Flat, DashCap::Flat);
    RectF b;
    EXPECT_EQ(longLine.GetBounds(&b, nullptr, &fine), Status::Ok);
    EXPECT_NEAR(b.Width, 2e7f + 0.5f, 1e3);
}
