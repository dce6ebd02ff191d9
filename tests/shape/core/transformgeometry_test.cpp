/*
 * Checks the helpers that build matrices from frames and those that turn points into angles and
 * back. Angles are in degrees and grow from the x axis towards positive y. Matrices are tested by
 * mapping single points, with a tolerance because the rotation works in floating point.
 */
#include "shape/core/transformgeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qel::Shape;
using Qel::Util::Degree;

namespace {

void TransformGeometryExpectNear(PointF a, PointF b, float eps = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

} // namespace

TEST(TransformGeometry, RectToRect)
{
    Matrix3 m;
    // A zero-width source onto a non-zero target is the identity.
    MatrixFromRectToRect(MakeRect(0, 0, 0, 10), MakeRect(0, 0, 5, 10), m, 0, {0, 0});
    EXPECT_TRUE(m.IsIdentity());

    // The target frame comes before the source here, the reverse of MatrixFromRectToRect. The
    // scale is 100, so (2, 1) lands on (210, 120).
    MatrixFromRectToRectAboutCentre(m, MakeRect(10, 20, 200, 100), MakeRect(0, 0, 2, 1), 0);
    TransformGeometryExpectNear(Matrix3::MapPoint(m, {0, 0}), {10, 20});
    TransformGeometryExpectNear(Matrix3::MapPoint(m, {2, 1}), {210, 120});

    // Rotation by 90 degrees about the centre of the frame.
    MatrixFromRectToRectAboutCentre(m, MakeRect(0, 0, 20, 10), MakeRect(0, 0, 20, 10), 90);
    // The centre is (10, 5); the corner's offset (-10, -5) turns into (5, -10), hence (15, -5).
    TransformGeometryExpectNear(Matrix3::MapPoint(m, {0, 0}), {15, -5});
    // A mirrored target: the left edge lands on the right.
    MatrixFromRectToRectAboutCentre(m, MakeRect(20, 0, -20, 10), MakeRect(0, 0, 20, 10), 0);
    TransformGeometryExpectNear(Matrix3::MapPoint(m, {0, 0}), {20, 0});

    MatrixFromSizeToRect({10, 10}, m, MakeRect(100, 100, 20, 20), 0);
    TransformGeometryExpectNear(Matrix3::MapPoint(m, {10, 10}), {120, 120});

    MatrixFromScaleRotateTranslate(90, m, 2, 1, 5, 5);
    // The order is scale, rotate, translate: (1, 0) becomes (2, 0), then (0, 2), then (5, 7).
    TransformGeometryExpectNear(Matrix3::MapPoint(m, {1, 0}), {5, 7});
    const MatrixParts parts = DecomposeMatrix(m);
    EXPECT_NEAR(parts.sx, 2, 1e-5);
    EXPECT_NEAR(parts.sy, 1, 1e-5);
    EXPECT_NEAR(parts.xAngle, 1.5707964f, 1e-5);
    EXPECT_EQ(parts.tx, 5);
}

TEST(TransformGeometry, SnapDirectionAndVector)
{
    // Halves snap upwards, and 352.5 goes to 360, which has to come out as 0.
    for (auto [in, out] : {std::pair{7.4f, 0.0f}, {7.5f, 15.0f}, {352.5f, 0.0f}, {100.0f, 105.0f}}) {
        Degree d(in);
        SnapDegree(15, d);
        EXPECT_EQ(d.Value(), out) << in;
    }
    EXPECT_FLOAT_EQ(DirectionAngle({0, 0}, {-1, 1}).Value(), 135);
    EXPECT_FLOAT_EQ(DirectionAngle({0, 0}, {1, -1}).Value(), 315);
    EXPECT_EQ(DirectionAngle({0, 0}, {0, -1}).Value(), 270);
    EXPECT_EQ(DirectionAngle({0, 0}, {0, 0}).Value(), 0);
    // VectorAngle does not wrap into 0 to 360 as DirectionAngle does: the same direction gives -45
    // here and 315 there.
    EXPECT_FLOAT_EQ(VectorAngle(1, -1), -45);
    EXPECT_FLOAT_EQ(VectorAngle(-1, -1), 225);
    EXPECT_EQ(VectorAngle(0, -1), 270);
    EXPECT_EQ(VectorAngle(-1, 0), 180);

    const PolarPoint pp = DistanceAndAngle({1, 1}, {4, 5});
    EXPECT_EQ(pp.radius, 5);
    // PolarOffset returns the offset from the start, (3, 4), not the end point (4, 5).
    TransformGeometryExpectNear(PolarOffset(pp), {3, 4});
    TransformGeometryExpectNear(PointAtPolar(90, {1, 1}, 2), {1, 3});
    EXPECT_EQ(PointAtPolarInt(180, {10, 10}, 3), (Point{7, 10}));
    EXPECT_EQ(RoundToInt(-2.5), -3);
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundToInt(std::nan("")), 0);
    EXPECT_EQ(RoundToInt(1e300), 2147483647);
    EXPECT_EQ(CeilToInt(1.2), 2);
    EXPECT_EQ(LerpPoint({0, 0}, {10, 20}, 0.5f), (PointF{5, 10}));
}
