// Walking along a show path: its length over the stored points (control
// points and the jumps between figures included) and the point at a
// fraction of that length, for lines, curves and closed figures.
#include "animation/ruzupath.h"

#include <gtest/gtest.h>

using Stsa::CZorRuzuPathImpl;

TEST(RuzuPath, LengthAndPointsAtFractionsOfLinesAndFigures)
{
    CZorRuzuPathImpl empty;
    double x = -7, y = -7;
    EXPECT_EQ(empty.GetLength(), 0.0);
    EXPECT_EQ(empty.GetFirstPoint(x, y), 0);
    EXPECT_EQ(empty.GetPointAt(0.0, x, y), 1);
    EXPECT_EQ(empty.GetPointAt(1.0, x, y), 1);
    EXPECT_EQ(empty.GetPointAt(0.5, x, y), 0);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -7);

    CZorRuzuPathImpl line;
    line.AddLine(0, 0, 10, 0);
    EXPECT_DOUBLE_EQ(line.GetLength(), 10.0);
    const struct
    {
        double t, x, y;
    } cases[] = {{0.5, 5, 0}, {0.0, 0, 0}, {2.0, 10, 0}, {-1.0, 0, 0}, {0.25, 2.5, 0}, {1.0, 10, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(line.GetPointAt(c.t, x, y), 1) << c.t;
        EXPECT_NEAR(x, c.x, 1e-4) << c.t;
        EXPECT_NEAR(y, c.y, 1e-4) << c.t;
    }

    // Two joined lines, 30 then 40 long: 70 in all, the middle on the second.
    CZorRuzuPathImpl corner;
    corner.AddLine(0, 0, 30, 0);
    corner.AddLine(30, 0, 30, 40);
    EXPECT_NEAR(corner.GetLength(), 70.0, 1e-4);
    ASSERT_EQ(corner.GetPointAt(0.5, x, y), 1);
    EXPECT_NEAR(x, 30.0, 1e-4);
    EXPECT_NEAR(y, 5.0, 1e-4);
    ASSERT_EQ(corner.GetLastPoint(x, y), 1);
    EXPECT_NEAR(y, 40.0, 1e-4);

    // A curve counts its control points: (0,0) (0,10) (10,10) (10,0) is 30.
    CZorRuzuPathImpl curve;
    curve.AddBezier(0, 0, 0, 10, 10, 10, 10, 0);
    EXPECT_NEAR(curve.GetLength(), 30.0, 1e-4);
    ASSERT_EQ(curve.GetPointAt(0.5, x, y), 1);
    EXPECT_NEAR(x, 5.0, 1e-4);
    EXPECT_NEAR(y, 10.0, 1e-4);

    // A 100 x 50 rectangle at (10, 20) stores its four corners: 250 along
    // three sides; the jump from its last corner to the next figure counts
    // too.
    CZorRuzuPathImpl box;
    box.AddRect(10, 20, 110, 70);
    EXPECT_NEAR(box.GetLength(), 250.0, 1e-4);
    ASSERT_EQ(box.GetFirstPoint(x, y), 1);
    EXPECT_NEAR(x, 10.0, 1e-4);
    EXPECT_NEAR(y, 20.0, 1e-4);
    box.AddLine(10, 80, 20, 80);
    EXPECT_NEAR(box.GetLength(), 250.0 + 10.0 + 10.0, 1e-3);
}
