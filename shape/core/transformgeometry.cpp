/*
 * Builds the matrices that carry one rectangle onto another with a rotation, and converts between
 * points, distances and angles in degrees. The matrix functions all end in MatrixFromRectToRect
 * and differ in the source rectangle and the centre of rotation they pass. Angles grow from the x
 * axis towards positive y, and trigonometric results are rounded to float.
 */
#include "shape/core/transformgeometry.h"

#include <cmath>

namespace Qel::Shape {

namespace {

constexpr double kTransformGeometryRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

float ToRadians(float degrees)
{
    return static_cast<float>(degrees * kTransformGeometryRadiansPerDegree);
}

} // namespace

void MatrixFromRectToRect(const OptRectF& a, const OptRectF& b, Matrix3& m, float angle, PointF p)
{
    m.SetIdentity();
    if ((a.width == 0 && b.width != 0) || (a.height == 0 && b.height != 0)) return;
    const PointF cA = RectCentre(a);
    const PointF cB = RectCentre(b);
    // Equal sides give exactly 1, which also covers two zero sides, where the division would be 0
    // / 0.
    const float sx = b.width == a.width ? 1.0f : static_cast<float>(static_cast<double>(b.width) / a.width);
    const float sy =
        b.height == a.height ? 1.0f : static_cast<float>(static_cast<double>(b.height) / a.height);
    Matrix3::Translate(m, {-cA.x, -cA.y});
    ScaleMatrixAboutPoint(PointF{0, 0}, m, sx, sy);
    // With a's centre at the origin, this offset brings the scaled p there for the rotation. For a
    // = (0, 0, 10, 10), b = (100, 0, 20, 20) and p = (0, 0), sx is 2 and r is 10: p goes to -10,
    // then 0, turns in place, returns to -10 and lands at 110 - 10 = 100, the left edge of b.
    const float r = static_cast<float>(std::fabs(sx) * (static_cast<double>(cA.x) - p.x));
    const float g = static_cast<float>(std::fabs(sy) * (static_cast<double>(cA.y) - p.y));
    Matrix3::Translate(m, {r, g});
    RotateMatrixAboutPoint(angle, PointF{0, 0}, m, angle);
    Matrix3::Translate(m, {-r, -g});
    Matrix3::Translate(m, {cB.x, cB.y});
}

// Takes the target b before the source a, the reverse of MatrixFromRectToRect; both have the same
// type, so a swap compiles. Passing a's own centre makes the rotation offset zero.
void MatrixFromRectToRectAboutCentre(Matrix3& m, const OptRectF& b, const OptRectF& a, float angle)
{
    m.SetIdentity();
    MatrixFromRectToRect(a, b, m, angle, RectCentre(a));
}

void MatrixFromRectToRectAboutPoint(PointF p, float angle, const OptRectF& b, Matrix3& m, const OptRectF& a)
{
    m.SetIdentity();
    MatrixFromRectToRect(a, b, m, angle, p);
}

void MatrixFromSizeToRect(SizeF size, Matrix3& m, const OptRectF& b, float angle)
{
    const OptRectF a{1, 0, 0, size.width, size.height};
    MatrixFromRectToRect(a, b, m, angle, RectCentre(a));
}

Qel::Util::Degree DegreeFromRadians(double x)
{
    return Qel::Util::Degree(static_cast<float>(x * kDegreesPerRadian));
}

void SnapDegree(float step, Qel::Util::Degree& angle)
{
    // Adds half a step and cuts off the fraction: with step 15, 37 gives 44.5 / 15, cut to 2, so
    // 30; 353 gives 24 steps, or 360, which becomes 0.
    const double q = std::trunc((step * 0.5 + static_cast<double>(angle.Value())) / step);
    angle = Qel::Util::Degree(static_cast<float>(step * q));
    if (angle.Value() == 360.0f) angle = Qel::Util::Degree(0.0f);
}

Qel::Util::Degree DirectionAngle(PointF p, PointF q)
{
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    if (dx == 0) {
        if (dy > 0) return Qel::Util::Degree(90.0f);
        if (dy < 0) return Qel::Util::Degree(270.0f);
        return Qel::Util::Degree(0.0f);
    }
    Qel::Util::Degree a = DegreeFromRadians(std::atan(static_cast<double>(dy) / dx));
    // The arctangent covers only directions with positive dx, so a half turn is added for the
    // others: from (0, 0) to (-1, -1) it gives 45, and the result is 225.
    if (dx < 0) a = Qel::Util::Degree(180.0f + a.Value());
    return a;
}

PolarPoint DistanceAndAngle(PointF p, PointF q)
{
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    // Squares and adds in double, then rounds the sum to float before the root is taken.
    const float sum = static_cast<float>(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    return {static_cast<float>(std::sqrt(sum)), DirectionAngle(p, q).Value()};
}

float CosFloat(float degrees)
{
    return static_cast<float>(std::cos(ToRadians(degrees)));
}

float SinFloat(float degrees)
{
    return static_cast<float>(std::sin(ToRadians(degrees)));
}

PointF PolarOffset(const PolarPoint& polar)
{
    return {polar.radius * CosFloat(polar.angle), polar.radius * SinFloat(polar.angle)};
}

PointF PointAtPolar(float angle, PointF centre, float radius)
{
    return {centre.x + radius * CosFloat(angle), centre.y + radius * SinFloat(angle)};
}

Point PointAtPolarInt(float angle, Point centre, int radius)
{
    return {RoundToInt(centre.x + static_cast<double>(radius) * CosFloat(angle)),
            RoundToInt(centre.y + static_cast<double>(radius) * SinFloat(angle))};
}

float VectorAngle(float x, float y)
{
    // The zero vector gives 90 here, whereas DirectionAngle gives 0 for two equal points.
    if (x == 0) return y >= 0 ? 90.0f : 270.0f;
    if (y == 0) return x >= 0 ? 0.0f : 180.0f;
    // Takes the angle of the absolute slope, then places it by the signs: (-1, 1) gives 180 - 45 =
    // 135 and (-1, -1) gives 225.
    const float q = static_cast<float>(std::fabs(static_cast<double>(y) / x));
    const float r = static_cast<float>(std::atan(q) * kDegreesPerRadian);
    if (x < 0 && y >= 0) return 180.0f - r;
    if (x < 0) return 180.0f + r;
    if (y < 0) return -r;
    return r;
}

PointF PointFromIntPoint(Point p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

PointF LerpPoint(PointF a, PointF b, float t)
{
    // t is not clamped, so values outside 0 to 1 extend the line beyond a or b.
    return {a.x + (b.x - a.x) * t, a.y + t * (b.y - a.y)};
}

} // namespace Qel::Shape
