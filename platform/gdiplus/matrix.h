// An affine matrix with the classic element names: a point (x, y) maps to
// (x·m11 + y·m21 + dx, x·m12 + y·m22 + dy). Operations take an order:
// Prepend applies the new operation before the existing matrix (the default),
// Append after it.
#pragma once

#include "platform/gdiplus/types.h"

namespace Qel::Gdiplus {

class Matrix
{
public:
    Matrix() = default;
    Matrix(float m11, float m12, float m21, float m22, float dx, float dy);
    // The matrix that maps rect onto the parallelogram of three points
    // (top-left, top-right, bottom-left). A rectangle of zero width or height
    // gives the identity with InvalidArgument as last status.
    Matrix(const RectF& rect, const PointF* dstPlg);

    Matrix* Clone() const;

    // m[0..5] = m11, m12, m21, m22, dx, dy.
    Status GetElements(float* m) const;
    Status SetElements(float m11, float m12, float m21, float m22, float dx, float dy);
    float OffsetX() const { return m_[4]; }
    float OffsetY() const { return m_[5]; }

    Status Reset();
    Status Multiply(const Matrix& other, MatrixOrder order = MatrixOrder::Prepend);
    Status Translate(float dx, float dy, MatrixOrder order = MatrixOrder::Prepend);
    Status Scale(float sx, float sy, MatrixOrder order = MatrixOrder::Prepend);
    Status Rotate(float degrees, MatrixOrder order = MatrixOrder::Prepend);
    Status RotateAt(float degrees, const PointF& centre, MatrixOrder order = MatrixOrder::Prepend);
    Status Shear(float shx, float shy, MatrixOrder order = MatrixOrder::Prepend);
    // Fails with InvalidArgument, leaving the matrix unchanged, when singular.
    Status Invert();

    Status TransformPoints(PointF* pts, INT count = 1) const;
    Status TransformPoints(Point* pts, INT count = 1) const;
    // Applies only the linear part (no translation).
    Status TransformVectors(PointF* pts, INT count = 1) const;

    bool IsIdentity() const;
    bool IsInvertible() const;
    // Every element is a finite float.
    bool IsFinite() const;
    bool Equals(const Matrix& other) const;

    // Returns the status of the last failed call and clears it.
    Status GetLastStatus() const;

private:
    Status setStatus(Status s) const;
    float m_[6] = {1, 0, 0, 1, 0, 0};
    mutable Status last_ = Status::Ok;
};

} // namespace Qel::Gdiplus
