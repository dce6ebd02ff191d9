/*
 * Builds, combines, inverts and takes apart the float matrices used for placement. The translate,
 * scale, rotate and flip helpers each make one elementary matrix and hand it to Premultiply, so
 * the steps act on a point in the order of the calls. Mapping a point back inverts a copy of the
 * matrix, using the adjugate and the determinant. Angles are in degrees when a matrix is built and
 * in radians when it is taken apart.
 */
#include "shape/core/matrix3.h"

#include <climits>
#include <cmath>

namespace Qel::Shape {

namespace {
constexpr double kDegreesToRadians = 0.017453292519943295;

Matrix3 matrix3Make(float a, float b, float c, float d, float e, float f)
{
    // The last row is left as the default 0 0 1.
    Matrix3 r;
    r.m[0][0] = a;
    r.m[0][1] = b;
    r.m[0][2] = c;
    r.m[1][0] = d;
    r.m[1][1] = e;
    r.m[1][2] = f;
    return r;
}
} // namespace

void Matrix3::SetIdentity()
{
    *this = Matrix3();
}

bool Matrix3::IsIdentity() const
{
    return *this == Matrix3();
}

bool Matrix3::operator==(const Matrix3& o) const
{
    // Elements are compared exactly, so a matrix that is off by a rounding error is not the
    // identity and takes the full calculation.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m[r][c] != o.m[r][c]) return false;
    return true;
}

void Matrix3::Premultiply(Matrix3& matrix, const Matrix3& n)
{
    // Each sum reads a whole column of the old matrix, so the product is collected apart and
    // stored at the end. This also lets n be the same object as matrix.
    Matrix3 out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            float s = 0;
            for (int k = 0; k < 3; ++k)
                s += n.m[r][k] * matrix.m[k][c];
            out.m[r][c] = s;
        }
    matrix = out;
}

float Matrix3::Determinant() const
{
    // The three minors of the first row; the middle one is subtracted in the expansion below.
    const float a = m[2][2] * m[1][1] - m[2][1] * m[1][2];
    const float b = m[2][2] * m[1][0] - m[1][2] * m[2][0];
    const float c = m[2][1] * m[1][0] - m[1][1] * m[2][0];
    return m[0][0] * a - m[0][1] * b + m[0][2] * c;
}

Matrix3 Matrix3::Adjugate() const
{
    // The transposed cofactors: element (r, c) is the signed minor of element (c, r). Divided by
    // the determinant this is the inverse.
    Matrix3 a;
    a.m[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    a.m[0][1] = -(m[0][1] * m[2][2] - m[0][2] * m[2][1]);
    a.m[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    a.m[1][0] = -(m[1][0] * m[2][2] - m[1][2] * m[2][0]);
    a.m[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    a.m[1][2] = -(m[0][0] * m[1][2] - m[0][2] * m[1][0]);
    a.m[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    a.m[2][1] = -(m[0][0] * m[2][1] - m[0][1] * m[2][0]);
    a.m[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    return a;
}

void Matrix3::Scale(Matrix3& matrix, float x)
{
    // Divides by x, so 4 multiplies each element by 0.25. x must not be 0; Invert tests the
    // determinant before it calls this.
    const float f = static_cast<float>(1.0 / x);
    for (auto& row : matrix.m)
        for (float& v : row)
            v *= f;
}

void Matrix3::Invert()
{
    const float det = Determinant();
    // Only an exact 0 counts as not invertible; a very small determinant is still divided by.
    if (det == 0.0f) {
        SetIdentity();
        return;
    }
    Matrix3 a = Adjugate();
    Scale(a, det);
    *this = a;
}

bool Matrix3::TransformPointInPlace(const Matrix3& matrix, PointF& p)
{
    // The result says whether the point was left alone, not whether the call succeeded.
    if (matrix.IsIdentity()) return true;
    p = MapPoint(matrix, p);
    return false;
}

PointF Matrix3::MapPoint(const Matrix3& matrix, const PointF& p)
{
    const auto& m = matrix.m;
    // The last row is not read and there is no division by a third coordinate, so the matrix must
    // be affine.
    return PointF{m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]};
}

PointF Matrix3::InverseMapPoint(const PointF& point, const Matrix3& matrix)
{
    if (matrix.IsIdentity()) return point;
    // Invert works in place, hence the copy. A matrix with determinant 0 inverts to the identity,
    // and the point comes back unchanged.
    Matrix3 inverse = matrix;
    inverse.Invert();
    return MapPoint(inverse, point);
}

void Matrix3::Translate(Matrix3& matrix, const PointF& offset)
{
    Premultiply(matrix, matrix3Make(1, 0, offset.x, 0, 1, offset.y));
}

void ScaleMatrixAboutPoint(const PointF& c, Matrix3& matrix, float sx, float sy)
{
    // The offset (1 - s) * c keeps the centre in place: with sx 2 and c.x 10, x 10 stays 10 and x
    // 15 becomes 20.
    Matrix3::Premultiply(matrix, matrix3Make(sx, 0, (1 - sx) * c.x, 0, sy, (1 - sy) * c.y));
}

void RotateMatrixAboutPoint(float yAngle, const PointF& c, Matrix3& matrix, float xAngle)
{
    const float a = static_cast<float>(yAngle * kDegreesToRadians);
    const float b = static_cast<float>(xAngle * kDegreesToRadians);
    const float cosA = std::cos(a), sinA = std::sin(a), cosB = std::cos(b), sinB = std::sin(b);
    // The first column is where the x axis goes and the second where the y axis goes, so unequal
    // angles skew. With both angles 90 about the origin, (1, 0) goes to (0, 1) and (0, 1) to (-1,
    // 0). The third column keeps the centre fixed.
    Matrix3::Premultiply(matrix, matrix3Make(cosB, -sinA, (1 - cosB) * c.x + sinA * c.y, sinB, cosA,
                                             (1 - cosA) * c.y - sinB * c.x));
}

void FlipMatrixVertically(Matrix3& matrix, float c)
{
    // y becomes 2c - y: with c 10, 3 goes to 17.
    Matrix3::Premultiply(matrix, matrix3Make(1, 0, 0, 0, -1, 2 * c));
}

void FlipMatrixHorizontally(Matrix3& matrix, float c)
{
    Matrix3::Premultiply(matrix, matrix3Make(-1, 0, 2 * c, 0, 1, 0));
}

void MatrixFromScaleRotateTranslate(float angle, Matrix3& matrix, float sx, float sy, float tx, float ty)
{
    matrix.SetIdentity();
    // Scale first, then rotate, then move: both work about the origin, so a translation made
    // earlier would be scaled and turned as well.
    ScaleMatrixAboutPoint(PointF{}, matrix, sx, sy);
    RotateMatrixAboutPoint(angle, PointF{}, matrix, angle);
    Matrix3::Translate(matrix, PointF{tx, ty});
}

MatrixParts DecomposeMatrix(const Matrix3& matrix)
{
    const auto& m = matrix.m;
    constexpr float kQuarter = 1.5707964f;
    MatrixParts p;
    p.tx = m[0][2];
    p.ty = m[1][2];
    // The first column is the image of the x axis: its length is the scale and its direction the
    // angle. Scales do not come out negative, so a flip shows in the angles: a horizontal flip
    // gives sx 1 and xAngle pi with yAngle 0.
    if (m[0][0] != 0) {
        p.xAngle = std::atan2(m[1][0], m[0][0]);
        p.sx = static_cast<float>(std::sqrt(static_cast<float>(m[0][0] * m[0][0] + m[1][0] * m[1][0])));
    } else if (m[1][0] > 0) {
        p.xAngle = kQuarter;
        p.sx = m[1][0];
    } else {
        p.xAngle = -kQuarter;
        p.sx = -m[1][0];
    }
    // The second column of a rotation is (-sin, cos), hence the minus sign here and the swapped
    // quarter turns below.
    if (m[1][1] != 0) {
        p.yAngle = std::atan2(-m[0][1], m[1][1]);
        p.sy = static_cast<float>(std::sqrt(static_cast<float>(m[1][1] * m[1][1] + m[0][1] * m[0][1])));
    } else if (m[0][1] > 0) {
        p.yAngle = -kQuarter;
        p.sy = m[0][1];
    } else {
        p.yAngle = kQuarter;
        p.sy = -m[0][1];
    }
    return p;
}

int RoundToInt(double v)
{
    // Only a NaN differs from itself; it gives 0, since converting it to int is undefined.
    if (!(v == v)) return 0;
    // Rounds away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. The limits are applied
    // before the cast, which is undefined outside the int range.
    const double r = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
    if (r >= double(INT_MAX)) return INT_MAX;
    if (r <= double(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

int CeilToInt(double v)
{
    if (!(v == v)) return 0;
    // Rounds towards positive infinity: 2.1 gives 3, -2.1 gives -2.
    const double r = std::ceil(v);
    if (r >= double(INT_MAX)) return INT_MAX;
    if (r <= double(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

} // namespace Qel::Shape
