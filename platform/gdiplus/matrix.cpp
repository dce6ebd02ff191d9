/*
 * Implements affine transforms on six floats, with a point treated as a row vector. Translate,
 * Scale, Rotate, RotateAt and Shear each build a small matrix and hand it to Multiply(), which
 * alone decides by the order argument which factor comes first. Products, inverses and point
 * mappings are computed in double and narrowed to float or integer at the end, which limits the
 * rounding error of long chains. Failures are kept in last_ until GetLastStatus() reads and clears
 * them.
 */
#include "platform/gdiplus/matrix.h"

#include <cmath>
#include <new>

namespace Qel::Gdiplus {

bool IsFinite(float v)
{
    return std::isfinite(v);
}
bool IsFinite(const PointF& p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y);
}
bool IsFinite(const RectF& r)
{
    return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Width) && std::isfinite(r.Height);
}

namespace {

// a · b in row-vector terms: a applies first, then b.
void multiply(const float* a, const float* b, float* out)
{
    // Results stay in locals until both inputs have been read, so out may be the same array as a
    // or b. The third row has an implied 1 as its last element, hence the added b[4] and b[5].
    const double r0 = double(a[0]) * b[0] + double(a[1]) * b[2];
    const double r1 = double(a[0]) * b[1] + double(a[1]) * b[3];
    const double r2 = double(a[2]) * b[0] + double(a[3]) * b[2];
    const double r3 = double(a[2]) * b[1] + double(a[3]) * b[3];
    const double r4 = double(a[4]) * b[0] + double(a[5]) * b[2] + b[4];
    const double r5 = double(a[4]) * b[1] + double(a[5]) * b[3] + b[5];
    out[0] = float(r0);
    out[1] = float(r1);
    out[2] = float(r2);
    out[3] = float(r3);
    out[4] = float(r4);
    out[5] = float(r5);
}

} // namespace

Matrix::Matrix(float m11, float m12, float m21, float m22, float dx, float dy)
    : m_{m11, m12, m21, m22, dx, dy}
{}

Matrix::Matrix(const RectF& rect, const PointF* dst)
{
    // The early return leaves the identity from the member initialisers. The namespace is spelt
    // out because the member IsFinite() hides the free functions of that name.
    if (!dst || rect.Width == 0 || rect.Height == 0 || !Gdiplus::IsFinite(rect)) {
        setStatus(Status::InvalidArgument);
        return;
    }
    // Mapping the rectangle (10, 20, 100, 50) onto (0,0), (200,0), (0,100) gives m11 = 200/100 =
    // 2, m22 = 100/50 = 2 and offsets -20 and -40, so the corner (10, 20) lands on (0, 0).
    const double sx = 1.0 / rect.Width, sy = 1.0 / rect.Height;
    const double m11 = (dst[1].X - dst[0].X) * sx, m12 = (dst[1].Y - dst[0].Y) * sx;
    const double m21 = (dst[2].X - dst[0].X) * sy, m22 = (dst[2].Y - dst[0].Y) * sy;
    m_[0] = float(m11);
    m_[1] = float(m12);
    m_[2] = float(m21);
    m_[3] = float(m22);
    m_[4] = float(dst[0].X - rect.X * m11 - rect.Y * m21);
    m_[5] = float(dst[0].Y - rect.X * m12 - rect.Y * m22);
}

Matrix* Matrix::Clone() const
{
    std::unique_ptr<Matrix> m(new (std::nothrow) Matrix(m_[0], m_[1], m_[2], m_[3], m_[4], m_[5]));
    if (!m) setStatus(Status::OutOfMemory);
    return m.release();
}

Status Matrix::GetElements(float* m) const
{
    if (!m) return setStatus(Status::InvalidArgument);
    for (int i = 0; i < 6; ++i)
        m[i] = m_[i];
    return Status::Ok;
}

Status Matrix::SetElements(float m11, float m12, float m21, float m22, float dx, float dy)
{
    m_[0] = m11;
    m_[1] = m12;
    m_[2] = m21;
    m_[3] = m22;
    m_[4] = dx;
    m_[5] = dy;
    return Status::Ok;
}

Status Matrix::Reset()
{
    return SetElements(1, 0, 0, 1, 0, 0);
}

Status Matrix::Multiply(const Matrix& other, MatrixOrder order)
{
    // The product is complete before m_ changes, so a matrix can be multiplied by itself.
    float out[6];
    if (order == MatrixOrder::Prepend)
        multiply(other.m_, m_, out);
    else
        multiply(m_, other.m_, out);
    for (int i = 0; i < 6; ++i)
        m_[i] = out[i];
    return Status::Ok;
}

Status Matrix::Translate(float dx, float dy, MatrixOrder order)
{
    return Multiply(Matrix(1, 0, 0, 1, dx, dy), order);
}

Status Matrix::Scale(float sx, float sy, MatrixOrder order)
{
    return Multiply(Matrix(sx, 0, 0, sy, 0, 0), order);
}

Status Matrix::Rotate(float degrees, MatrixOrder order)
{
    const double r = double(degrees) * M_PI / 180.0;
    // For 90 degrees the cosine comes out near 6e-17 instead of 0, because pi is rounded; the
    // tests below remove such remainders.
    double c = std::cos(r), s = std::sin(r);
    // Keep right angles exact so that quarter turns map pixels onto pixels.
    if (std::fabs(c) < 1e-15) c = 0;
    if (std::fabs(s) < 1e-15) s = 0;
    return Multiply(Matrix(float(c), float(s), float(-s), float(c), 0, 0), order);
}

Status Matrix::RotateAt(float degrees, const PointF& centre, MatrixOrder order)
{
    // The three steps are appended to a separate matrix so that the caller's order applies to the
    // turn as a whole. The centre moves to the origin, the turn happens there, and the centre
    // moves back.
    Matrix r;
    r.Translate(-centre.X, -centre.Y, MatrixOrder::Append);
    r.Rotate(degrees, MatrixOrder::Append);
    r.Translate(centre.X, centre.Y, MatrixOrder::Append);
    return Multiply(r, order);
}

Status Matrix::Shear(float shx, float shy, MatrixOrder order)
{
    return Multiply(Matrix(1, shy, shx, 1, 0, 0), order);
}

Status Matrix::Invert()
{
    const double det = double(m_[0]) * m_[3] - double(m_[1]) * m_[2];
    if (det == 0 || !std::isfinite(det)) return setStatus(Status::InvalidArgument);
    const double i11 = m_[3] / det, i12 = -m_[1] / det, i21 = -m_[2] / det, i22 = m_[0] / det;
    // The offset is undone after the linear part. With scale 2 and dx 10, i11 is 0.5 and idx is
    // -5, so x = 3 maps to 16 and back to 16 * 0.5 - 5 = 3.
    const double idx = -(m_[4] * i11 + m_[5] * i21), idy = -(m_[4] * i12 + m_[5] * i22);
    return SetElements(float(i11), float(i12), float(i21), float(i22), float(idx), float(idy));
}

Status Matrix::TransformPoints(PointF* pts, INT count) const
{
    if (!pts || count < 0) return setStatus(Status::InvalidArgument);
    for (INT i = 0; i < count; ++i) {
        // Both coordinates are read first, since X is overwritten before Y is computed.
        const double x = pts[i].X, y = pts[i].Y;
        pts[i].X = float(x * m_[0] + y * m_[2] + m_[4]);
        pts[i].Y = float(x * m_[1] + y * m_[3] + m_[5]);
    }
    return Status::Ok;
}

Status Matrix::TransformPoints(Point* pts, INT count) const
{
    if (!pts || count < 0) return setStatus(Status::InvalidArgument);
    for (INT i = 0; i < count; ++i) {
        const double x = pts[i].X, y = pts[i].Y;
        const double nx = x * m_[0] + y * m_[2] + m_[4], ny = x * m_[1] + y * m_[3] + m_[5];
        // The range is tested before rounding because a value outside it can't be held by an INT.
        // Points ahead of the failing one are already transformed when Overflow is returned.
        if (!std::isfinite(nx) || !std::isfinite(ny) || std::fabs(nx) > 2147483647.0 ||
            std::fabs(ny) > 2147483647.0)
            return setStatus(Status::Overflow);
        // lround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        pts[i].X = INT(std::lround(nx));
        pts[i].Y = INT(std::lround(ny));
    }
    return Status::Ok;
}

Status Matrix::TransformVectors(PointF* pts, INT count) const
{
    if (!pts || count < 0) return setStatus(Status::InvalidArgument);
    for (INT i = 0; i < count; ++i) {
        const double x = pts[i].X, y = pts[i].Y;
        pts[i].X = float(x * m_[0] + y * m_[2]);
        pts[i].Y = float(x * m_[1] + y * m_[3]);
    }
    return Status::Ok;
}

bool Matrix::IsIdentity() const
{
    return m_[0] == 1 && m_[1] == 0 && m_[2] == 0 && m_[3] == 1 && m_[4] == 0 && m_[5] == 0;
}

bool Matrix::IsInvertible() const
{
    const double det = double(m_[0]) * m_[3] - double(m_[1]) * m_[2];
    return det != 0 && std::isfinite(det);
}

bool Matrix::IsFinite() const
{
    for (float v : m_)
        if (!std::isfinite(v)) return false;
    return true;
}

bool Matrix::Equals(const Matrix& other) const
{
    // The comparison is exact, without tolerance, and a NaN element makes a matrix unequal even to
    // itself. The last status takes no part.
    for (int i = 0; i < 6; ++i)
        if (m_[i] != other.m_[i]) return false;
    return true;
}

Status Matrix::GetLastStatus() const
{
    const Status s = last_;
    last_ = Status::Ok;
    return s;
}

Status Matrix::setStatus(Status s) const
{
    if (s != Status::Ok) last_ = s;
    return s;
}

} // namespace Qel::Gdiplus
