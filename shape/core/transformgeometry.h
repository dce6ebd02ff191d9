// Transform geometry beside the placement matrix: matrices between
// rectangles, the angle and polar helpers of placement arithmetic.
#pragma once

#include "shape/core/degree.h"
#include "shape/core/matrix3.h"
#include "shape/core/points.h"

namespace Qel::Shape {

// The matrix that maps rectangle a onto rectangle b and rotates by angle about
// the image of p (p scaled by the magnitudes of the scale factors, so that a
// mirror does not move the centre of rotation). The identity when a has a zero
// side that b does not have.
void MatrixFromRectToRect(const OptRectF& a, const OptRectF& b, Matrix3& m, float angle, PointF p);
void MatrixFromRectToRectAboutCentre(Matrix3& m, const OptRectF& b, const OptRectF& a, float angle);
void MatrixFromRectToRectAboutPoint(PointF p, float angle, const OptRectF& b, Matrix3& m, const OptRectF& a);
void MatrixFromSizeToRect(SizeF size, Matrix3& m, const OptRectF& b, float angle);

// A distance and a direction in degrees.
struct PolarPoint
{
    float radius = 0;
    float angle = 0;
};

Qel::Util::Degree DegreeFromRadians(double x);
// Rounds angle to the nearest multiple of step; 360 becomes 0.
void SnapDegree(float step, Qel::Util::Degree& angle);
// The direction from p to q in [0, 360); with y growing downward 90 points down.
Qel::Util::Degree DirectionAngle(PointF p, PointF q);
PolarPoint DistanceAndAngle(PointF p, PointF q);
PointF PolarOffset(const PolarPoint& polar);
PointF PointAtPolar(float angle, PointF centre, float radius);
Point PointAtPolarInt(float angle, Point centre, int radius);
// The direction of the vector (x, y) in degrees, clockwise in the y-down
// space, not normalised: (1, -1) gives -45.
float VectorAngle(float x, float y);
float CosFloat(float degrees);
float SinFloat(float degrees);

PointF PointFromIntPoint(Point p);
PointF LerpPoint(PointF a, PointF b, float t);

} // namespace Qel::Shape
