/*
 * Checks how a path command list turns its arcs into cubic Bezier curves and how it moves or
 * transforms its points. The arc tests build a start point and one arc with a shared helper,
 * convert the list in place against a guide table and read the commands back by index; curves
 * begin at index 1, after the start point. Arc angles in a list are in 60000ths of a degree,
 * whereas the last test calls the Bezier routine directly with plain degrees.
 */
#include "shape/core/transformgeometry.h"
#include "shape/render/arcbezier.h"
#include "shape/render/guide.h"
#include "shape/render/pathmodel.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

using namespace Qel::Shape;

namespace {

void ExpectPoint(const GuidePoint& p, float x, float y, float eps = 0.01f)
{
    EXPECT_NEAR(p.x.value, x, eps);
    EXPECT_NEAR(p.y.value, y, eps);
}

PathCommandList ArcPath(float fromX, float fromY, float wR, float hR, float stAng, float swAng,
                        bool closes = false)
{
    PathCommandList p;
    p.MoveTo(GuidePoint::FromDocumentUnitsXY(fromX, fromY));
    // The start point lies on the ellipse at the start angle, so the radii and angle fix the
    // centre: from (100, 0) with radii of 100 and angle 0 it is (0, 0).
    p.ArcTo(Variable(wR), Variable(hR), Variable(stAng), Variable(swAng));
    if (closes) p.Close();
    return p;
}

} // namespace

TEST(PathConvert, QuarterArcsBothWays)
{
    PathCommandList p = ArcPath(100, 0, 100, 100, 0, 5400000);
    GuideValueTable table;
    p.ConvertArcs(&table);
    ASSERT_EQ(p.GetCount(), 2u);
    const PathCommand& c = p.GetCommand(1);
    ASSERT_EQ(c.type, PathCommandType::CubicBezTo);
    // The end of the curve is p1; p2 and p3 are its control points. A sweep of 5400000 is 90
    // degrees and runs towards positive y.
    ExpectPoint(c.p1, 0, 100);
    // The control points of a quarter circle of radius 100 about (0, 0).
    ExpectPoint(c.p2, 100, 55.228f, 0.01f);
    ExpectPoint(c.p3, 55.228f, 100, 0.01f);

    PathCommandList back = ArcPath(100, 0, 100, 100, 0, -5400000, true);
    back.ConvertArcs(&table);
    ASSERT_EQ(back.GetCount(), 2u);
    ExpectPoint(back.GetCommand(1).p1, 0, -100);
    EXPECT_TRUE(back.GetCommand(1).closesFigure);

    // 420 degrees draw 60; 360 stays a full turn of four curves.
    PathCommandList wrap = ArcPath(100, 0, 100, 100, 0, 420 * 60000.0f);
    wrap.ConvertArcs(&table);
    ASSERT_EQ(wrap.GetCount(), 2u);
    // 420 - 360 leaves 60 degrees, which fits in one curve ending at (100 cos 60, 100 sin 60).
    ExpectPoint(wrap.GetCommand(1).p1, 50, 86.6025f, 0.01f);
    PathCommandList full = ArcPath(100, 0, 100, 100, 0, 21600000);
    full.ConvertArcs(&table);
    EXPECT_EQ(full.GetCount(), 5u);
    ExpectPoint(full.GetCommand(4).p1, 100, 0, 0.01f);
}

TEST(PathConvert, DegenerateArcsAndPassThrough)
{
    GuideValueTable table;
    PathCommandList zero = ArcPath(7, 8, 0, 0, 0, 5400000, true);
    zero.ConvertArcs(&table);
    ASSERT_EQ(zero.GetCount(), 2u);
    // With both radii zero the arc becomes a line to the current point, so the command that
    // carries the closing flag is kept.
    EXPECT_EQ(zero.GetCommand(1).type, PathCommandType::LineTo);
    ExpectPoint(zero.GetCommand(1).p1, 7, 8);
    EXPECT_TRUE(zero.GetCommand(1).closesFigure);

    // A zero width is drawn as an ellipse 2 units wide.
    PathCommandList thin = ArcPath(1, 0, 0, 100, 0, 10800000);
    thin.ConvertArcs(&table);
    ExpectPoint(thin.GetCommand(thin.GetCount() - 1).p1, -1, 0);

    PathCommandList mixed = ArcPath(100, 0, 100, 100, 0, 5400000);
    mixed.LineTo(GuidePoint::FromDocumentUnitsXY(5, 5));
    // Holding the old command lets its address and contents be compared after the conversion has
    // replaced the list's entries.
    PathCommandPtr move = mixed.commands[0];
    mixed.ConvertArcs(&table);
    ASSERT_EQ(mixed.GetCount(), 3u);
    EXPECT_NE(mixed.commands[0].Get(), move.Get()); // copied
    EXPECT_TRUE(mixed.GetCommand(0) == *move);

    PathCommandList plain;
    plain.MoveTo(GuidePoint::FromDocumentUnitsXY(1, 1));
    PathCommand* kept = plain.commands[0].Get();
    plain.ConvertArcs(&table);
    EXPECT_EQ(plain.commands[0].Get(), kept); // no arcs: untouched
}

TEST(PathConvert, TranslateAndTransform)
{
    GuideValueTable table;
    table.SetSize({200, 100});
    PathCommandList p;
    p.MoveTo(GuidePoint::FromDocumentUnitsXY(1, 2));
    p.LineTo(GuidePoint::FromNames(CQelStringW(u"r"), CQelStringW(u"b")));
    p.ArcTo(Variable::FromName(CQelStringW(u"wd2")), Variable(1), Variable(0), Variable(0));
    p.Translate(10, 20);
    ExpectPoint(p.GetCommand(0).p1, 11, 22);
    // Only literal coordinates are shifted; a point given by guide names stays symbolic.
    EXPECT_TRUE(p.GetCommand(1).p1.HasGuide());

    Matrix3 m;
    Matrix3::Translate(m, {5, 5});
    p.Transform(m, &table);
    ExpectPoint(p.GetCommand(0).p1, 16, 27);
    EXPECT_FALSE(p.GetCommand(1).p1.HasGuide());
    // r and b resolve to the table's size, 200 and 100, and the matrix adds 5. The earlier shift
    // by (10, 20) left no trace on this point.
    ExpectPoint(p.GetCommand(1).p1, 205, 105);
    EXPECT_TRUE(p.GetCommand(2).p1.HasGuide()); // arcs keep their names
    EXPECT_EQ(p.GetCommand(2).EndPoint(&table), (PointF{0, 0}));
}

TEST(ArcBeziers, EllipseAnglesAreDirections)
{
    std::vector<PointF> pts;
    std::vector<uint8_t> types;
    // The point at 45 degrees of a 4:2 ellipse lies on the diagonal ray.
    AppendArcBeziers(OptRectF{1, -2, -1, 4, 2}, 0, 45, pts, types);
    ASSERT_EQ(pts.size(), 4u);
    // Reading 45 as the ellipse's parameter instead would give about (1.41, 0.71), off the
    // diagonal.
    EXPECT_NEAR(pts[3].x, pts[3].y, 1e-5);
    EXPECT_EQ(types[0], kPathPointStart);
    EXPECT_EQ(types[3], kPathPointBezier);
    pts.clear();
    AppendArcBeziers(OptRectF{1, 0, 0, 4, 2}, 0, std::numeric_limits<float>::quiet_NaN(), pts, types);
    EXPECT_TRUE(pts.empty());
}
