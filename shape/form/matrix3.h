// The 3x3 placement matrix of the shape library and the angle and polar
// helpers that placement arithmetic uses.
//
// A Matrix3 holds its rows m00 m01 m02 / m10 m11 m12 / m20 m21 m22; points are
// columns, so x' = m00*x + m01*y + m02 and y' = m10*x + m11*y + m12. The last
// row is 0 0 1 for every matrix built here. Premultiplying M by N (M := N*M)
// applies N after M.
#pragma once

#include "shape/form/degree.h"
#include "shape/form/points.h"

namespace Qel::Shape {

struct Matrix3
{
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    void SetIdentity();
    bool IsIdentity() const;
    void Copy(const Matrix3& other) { *this = other; }
    // this := n * this.
    void Premultiply(const Matrix3& n);
    float Determinant() const;
    Matrix3 Adjugate() const;
    // Each element times float(1 / x).
    void Scale(float x);
    // A singular matrix becomes the identity.
    void Invert();
    // True (and the point unchanged) for the identity; otherwise maps the
    // point and returns false.
    bool TransformPointInPlace(PointF& p) const;
    PointF MapPoint(PointF p) const;
    // The point mapped through the inverse of m (the point itself for the identity).
    static PointF InverseMapPoint(PointF p, const Matrix3& m);
    // Premultiplies by the translation (tx, ty).
    void Translate(float tx, float ty);
};

bool operator==(const Matrix3& a, const Matrix3& b);

// Premultiplies m by a scale of (sx, sy) about the point c.
void ScaleMatrixAboutPoint(PointF c, Matrix3& m, float sx, float sy);
// Premultiplies m by a rotation about c: the y axis turns by yAngle and the x
// axis by xAngle (degrees); equal angles rotate, different ones skew.
void RotateMatrixAboutPoint(float yAngle, PointF c, Matrix3& m, float xAngle);
// Premultiplies m by a mirror about the horizontal line y = c, or about the
// vertical line x = c.
void FlipMatrixVertically(Matrix3& m, float c);
void FlipMatrixHorizontally(Matrix3& m, float c);
// m = T * R * S: scale about the origin, rotate by angle degrees about the
// origin, then translate.
void MatrixFromScaleRotateTranslate(float angle, Matrix3& m, float sx, float sy, float tx, float ty);
// The matrix that maps rectangle a onto rectangle b and rotates by angle about
// the image of p (p scaled by the magnitudes of the scale factors, so that a
// mirror does not move the centre of rotation). The identity when a has a zero
// side that b does not have.
void MatrixFromRectToRect(const OptRectF& a, const OptRectF& b, Matrix3& m, float angle, PointF p);
void MatrixFromRectToRectAboutCentre(Matrix3& m, const OptRectF& b, const OptRectF& a, float angle);
void MatrixFromRectToRectAboutPoint(PointF p, float angle, const OptRectF& b, Matrix3& m, const OptRectF& a);
void MatrixFromSizeToRect(SizeF size, Matrix3& m, const OptRectF& b, float angle);

struct MatrixParts
{
    float tx = 0, ty = 0;
    float sx = 0, sy = 0;
    float yAngle = 0; // radians
    float xAngle = 0; // radians
};
MatrixParts DecomposeMatrix(const Matrix3& m);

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
PointI PointAtPolarInt(float angle, PointI centre, int radius);
// The direction of the vector (x, y) in degrees, clockwise in the y-down
// space, not normalised: (1, -1) gives -45.
float VectorAngle(float x, float y);
float CosFloat(float degrees);
float SinFloat(float degrees);

// Half away from zero; NaN gives 0 and values beyond the int range are clamped.
int RoundToInt(double v);
// The ceiling, clamped like RoundToInt.
int CeilToInt(double v);
PointF PointFromIntPoint(PointI p);
PointF LerpPoint(PointF a, PointF b, float t);

} // namespace Qel::Shape
