// Matrix3: the 3x3 float matrix of all placement arithmetic, in rows m00 m01
// m02 / m10 m11 m12 / m20 m21 m22 with the last row 0 0 1; points are columns
// (x' = m00 x + m01 y + m02, y' = m10 x + m11 y + m12). Premultiplying M by N
// (M := N M) makes N act after M. Also the few number helpers of the
// transform geometry that the renderer shares.
#pragma once

#include "platform/base/wintypes.h"

namespace Qel::Shape {

struct PointF
{
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const PointF& o) const { return x == o.x && y == o.y; }
    bool operator!=(const PointF& o) const { return !(*this == o); }
};

struct Point
{
    LONG x = 0;
    LONG y = 0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

struct SizeF
{
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const SizeF& o) const { return width == o.width && height == o.height; }
    bool operator!=(const SizeF& o) const { return !(*this == o); }
};

struct Size
{
    LONG width = 0;
    LONG height = 0;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

struct Matrix3
{
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    void SetIdentity();
    bool IsIdentity() const;
    void Copy(const Matrix3& other) { *this = other; }
    bool operator==(const Matrix3& other) const;
    bool operator!=(const Matrix3& other) const { return !(*this == other); }

    // M := N · M.
    static void Premultiply(Matrix3& matrix, const Matrix3& n);
    float Determinant() const;
    Matrix3 Adjugate() const;
    // Each element times float(1 / x).
    static void Scale(Matrix3& matrix, float x);
    // A matrix whose determinant is 0 becomes the identity.
    void Invert();
    // True (and the point unchanged) when the matrix is the identity.
    static bool TransformPointInPlace(const Matrix3& matrix, PointF& point);
    static PointF MapPoint(const Matrix3& matrix, const PointF& point);
    static PointF InverseMapPoint(const PointF& point, const Matrix3& matrix);
    // Premultiplies by the translation.
    static void Translate(Matrix3& matrix, const PointF& offset);
};

// Premultiplies by the scale (sx, sy) about the centre.
void ScaleMatrixAboutPoint(const PointF& centre, Matrix3& matrix, float sx, float sy);
// Premultiplies by the rotation (angles in degrees): yAngle turns the y axis,
// xAngle the x axis; equal angles rotate about the centre.
void RotateMatrixAboutPoint(float yAngle, const PointF& centre, Matrix3& matrix, float xAngle);
void FlipMatrixVertically(Matrix3& matrix, float centre);
void FlipMatrixHorizontally(Matrix3& matrix, float centre);
// matrix = T · R · S.
void MatrixFromScaleRotateTranslate(float angle, Matrix3& matrix, float sx, float sy, float tx, float ty);

// A matrix taken apart: translation, scale and the angles (radians) of the
// two axes.
struct MatrixParts
{
    float tx = 0.0f;
    float ty = 0.0f;
    float sx = 0.0f;
    float sy = 0.0f;
    float yAngle = 0.0f;
    float xAngle = 0.0f;
};
MatrixParts DecomposeMatrix(const Matrix3& matrix);

// Half away from zero; ceiling. Values outside the int range are limited to it.
int RoundToInt(double v);
int CeilToInt(double v);

} // namespace Qel::Shape
