/*
 * Builds, combines and takes apart 3x3 matrices for points in the plane, with angle, polar and
 * rounding helpers beside them. Points are columns and a new step is multiplied on the left, so
 * steps act in the order in which they are called. Products are summed in double and stored as
 * float. Functions take angles in degrees, while DecomposeMatrix returns radians; a positive angle
 * turns from the x axis towards the y axis.
 */
#include "shape/form/matrix3.h"

#include <climits>
#include <cmath>

namespace Qel::Shape {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

float ToRadians(float degrees)
{
    return static_cast<float>(degrees * kRadiansPerDegree);
}

Matrix3 Make(float a, float b, float c, float d, float e, float f)
{
    // The bottom row keeps the identity's values, so the result is affine.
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

void Matrix3::Premultiply(const Matrix3& n)
{
    // Collected in a separate matrix because the old entries are still read until the last sum is
    // done.
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += static_cast<double>(n.m[i][k]) * m[k][j];
            r.m[i][j] = static_cast<float>(s);
        }
    *this = r;
}

float Matrix3::Determinant() const
{
    // The three 2x2 minors of the first row; the middle one enters the sum with a minus sign.
    const float b0 =
        static_cast<float>(static_cast<double>(m[2][2]) * m[1][1] - static_cast<double>(m[2][1]) * m[1][2]);
    const float b1 =
        static_cast<float>(static_cast<double>(m[2][2]) * m[1][0] - static_cast<double>(m[1][2]) * m[2][0]);
    const float b2 =
        static_cast<float>(static_cast<double>(m[2][1]) * m[1][0] - static_cast<double>(m[1][1]) * m[2][0]);
    return static_cast<float>(static_cast<double>(m[0][0]) * b0 - static_cast<double>(m[0][1]) * b1 +
                              static_cast<double>(m[0][2]) * b2);
}

Matrix3 Matrix3::Adjugate() const
{
    // The cofactor of one entry: the determinant of the rows and columns left when its own are
    // struck out, with alternating sign. For row 1 the rows 0 and 2 remain.
    auto cof = [this](int r, int c) {
        int r0 = r == 0 ? 1 : 0, r1 = r == 2 ? 1 : 2;
        int c0 = c == 0 ? 1 : 0, c1 = c == 2 ? 1 : 2;
        const double v =
            static_cast<double>(m[r0][c0]) * m[r1][c1] - static_cast<double>(m[r0][c1]) * m[r1][c0];
        return static_cast<float>(((r + c) % 2) ? -v : v);
    };
    // The swapped indices transpose the cofactors, which is what Invert needs before dividing by
    // the determinant.
    Matrix3 a;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a.m[i][j] = cof(j, i);
    return a;
}

void Matrix3::Scale(float x)
{
    // Divides all nine entries by x, so 2 halves them. x must not be zero; Invert tests this
    // before it calls.
    const float f = static_cast<float>(1.0 / x);
    for (auto& row : m)
        for (float& v : row)
            v = v * f;
}

void Matrix3::Invert()
{
    const float det = Determinant();
    // A singular matrix has no inverse and becomes the identity, so InverseMapPoint then returns
    // its point unchanged.
    if (det == 0.0f) {
        SetIdentity();
        return;
    }
    Matrix3 a = Adjugate();
    a.Scale(det);
    *this = a;
}

bool Matrix3::TransformPointInPlace(PointF& p) const
{
    // The result is true when there was nothing to do and false when the point was mapped.
    if (IsIdentity()) return true;
    p = MapPoint(p);
    return false;
}

PointF Matrix3::MapPoint(PointF p) const
{
    // The bottom row is not read, so there is no perspective division.
    return {
        static_cast<float>(static_cast<double>(m[0][0]) * p.x + static_cast<double>(m[0][1]) * p.y + m[0][2]),
        static_cast<float>(static_cast<double>(m[1][0]) * p.x + static_cast<double>(m[1][1]) * p.y +
                           m[1][2])};
}

PointF Matrix3::InverseMapPoint(PointF p, const Matrix3& m)
{
    if (m.IsIdentity()) return p;
    Matrix3 inv = m;
    inv.Invert();
    return inv.MapPoint(p);
}

void Matrix3::Translate(float tx, float ty)
{
    Premultiply(Make(1, 0, tx, 0, 1, ty));
}

bool operator==(const Matrix3& a, const Matrix3& b)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (a.m[i][j] != b.m[i][j]) return false;
    return true;
}

void ScaleMatrixAboutPoint(PointF c, Matrix3& m, float sx, float sy)
{
    // The offset keeps c in place: with sx 2 and c.x 10 it is -10, and 10 maps to 20 - 10 = 10.
    m.Premultiply(
        Make(sx, 0, static_cast<float>((1.0 - sx) * c.x), 0, sy, static_cast<float>((1.0 - sy) * c.y)));
}

void RotateMatrixAboutPoint(float yAngle, PointF c, Matrix3& m, float xAngle)
{
    const float a = ToRadians(yAngle);
    const float b = ToRadians(xAngle);
    const float cosA = static_cast<float>(std::cos(a)), sinA = static_cast<float>(std::sin(a));
    const float cosB = static_cast<float>(std::cos(b)), sinB = static_cast<float>(std::sin(b));
    // The x axis turns by xAngle and the y axis by yAngle. Equal angles give a rotation, different
    // ones a shear; the offsets keep c fixed either way.
    m.Premultiply(Make(cosB, -sinA, static_cast<float>((1.0 - cosB) * c.x + static_cast<double>(sinA) * c.y),
                       sinB, cosA, static_cast<float>((1.0 - cosA) * c.y - static_cast<double>(sinB) * c.x)));
}

void FlipMatrixVertically(Matrix3& m, float c)
{
    // Maps y to 2c - y: with c 5, a y of 2 becomes 8.
    m.Premultiply(Make(1, 0, 0, 0, -1, 2 * c));
}

void FlipMatrixHorizontally(Matrix3& m, float c)
{
    m.Premultiply(Make(-1, 0, 2 * c, 0, 1, 0));
}

void MatrixFromScaleRotateTranslate(float angle, Matrix3& m, float sx, float sy, float tx, float ty)
{
    m.SetIdentity();
    ScaleMatrixAboutPoint({0, 0}, m, sx, sy);
    RotateMatrixAboutPoint(angle, {0, 0}, m, angle);
    m.Translate(tx, ty);
}

void MatrixFromRectToRect(const OptRectF& a, const OptRectF& b, Matrix3& m, float angle, PointF p)
{
    m.SetIdentity();
    // A side of zero cannot be stretched to a real length, so the matrix stays the identity. If
    // both sides are zero, the scale below is 1 and no division takes place.
    if ((a.width == 0 && b.width != 0) || (a.height == 0 && b.height != 0)) return;
    const PointF cA = RectCentre(a);
    const PointF cB = RectCentre(b);
    const float sx = b.width == a.width ? 1.0f : static_cast<float>(static_cast<double>(b.width) / a.width);
    const float sy =
        b.height == a.height ? 1.0f : static_cast<float>(static_cast<double>(b.height) / a.height);
    m.Translate(-cA.x, -cA.y);
    ScaleMatrixAboutPoint({0, 0}, m, sx, sy);
    // With positive scales, the pivot p lies at (-r, -g) once the source centre is at the origin
    // and scaled. Shifting by (r, g) puts it on the origin for the rotation, and the shift is then
    // undone. For a centre at 50, p.x 0 and a scale of 2, r is 100.
    const float r = static_cast<float>(std::fabs(sx) * (static_cast<double>(cA.x) - p.x));
    const float g = static_cast<float>(std::fabs(sy) * (static_cast<double>(cA.y) - p.y));
    m.Translate(r, g);
    RotateMatrixAboutPoint(angle, {0, 0}, m, angle);
    m.Translate(-r, -g);
    m.Translate(cB.x, cB.y);
}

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

MatrixParts DecomposeMatrix(const Matrix3& mat)
{
    const auto& m = mat.m;
    MatrixParts r;
    r.tx = m[0][2];
    r.ty = m[1][2];
    // The first column is the image of the x axis: its direction gives xAngle and its length sx.
    // Scales never come out negative, so a mirror shows as differing angles: a horizontal flip
    // gives pi for x and zero for y.
    if (m[0][0] != 0) {
        r.xAngle = static_cast<float>(std::atan2(m[1][0], m[0][0]));
        r.sx = static_cast<float>(std::sqrt(static_cast<float>(static_cast<double>(m[0][0]) * m[0][0] +
                                                               static_cast<double>(m[1][0]) * m[1][0])));
    } else if (m[1][0] > 0) {
        r.xAngle = 1.5707964f;
        r.sx = m[1][0];
    } else {
        r.xAngle = -1.5707964f;
        r.sx = -m[1][0];
    }
    // The second column in the same way, with the sign of m[0][1] reversed because a rotation puts
    // the negative sine there.
    if (m[1][1] != 0) {
        r.yAngle = static_cast<float>(std::atan2(-m[0][1], m[1][1]));
        r.sy = static_cast<float>(
            std::sqrt(static_cast<double>(m[1][1]) * m[1][1] + static_cast<double>(m[0][1]) * m[0][1]));
    } else if (m[0][1] > 0) {
        r.yAngle = -1.5707964f;
        r.sy = m[0][1];
    } else {
        r.yAngle = 1.5707964f;
        r.sy = -m[0][1];
    }
    return r;
}

Qel::Util::Degree DegreeFromRadians(double x)
{
    return Qel::Util::Degree(static_cast<float>(x * kDegreesPerRadian));
}

void SnapDegree(float step, Qel::Util::Degree& angle)
{
    // Adding half a step before cutting off rounds a non-negative angle to the nearest multiple:
    // with step 15, 52 gives 59.5 / 15, cut to 3, so 45. The step must not be zero.
    const double q = std::trunc((step * 0.5 + static_cast<double>(angle.Value())) / step);
    angle = Qel::Util::Degree(static_cast<float>(step * q));
    // A full turn becomes zero, as for 358 with step 15.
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
    // The arctangent covers only the right half, so half a turn is added for points to the left:
    // the direction (-1, 1) gives 135.
    Qel::Util::Degree a = DegreeFromRadians(std::atan(static_cast<double>(dy) / dx));
    if (dx < 0) a = Qel::Util::Degree(180.0f + a.Value());
    return a;
}

PolarPoint DistanceAndAngle(PointF p, PointF q)
{
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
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

PointI PointAtPolarInt(float angle, PointI centre, int radius)
{
    return {RoundToInt(centre.x + static_cast<double>(radius) * CosFloat(angle)),
            RoundToInt(centre.y + static_cast<double>(radius) * SinFloat(angle))};
}

float VectorAngle(float x, float y)
{
    // The zero vector gives 90 here, whereas DirectionAngle gives 0 for equal points.
    if (x == 0) return y >= 0 ? 90.0f : 270.0f;
    if (y == 0) return x >= 0 ? 0.0f : 180.0f;
    // Works on the absolute slope and places the angle by quadrant afterwards. To the right with
    // negative y the result is negative: (1, -1) gives -45, not 315.
    const float q = static_cast<float>(std::fabs(static_cast<double>(y) / x));
    const float r = static_cast<float>(std::atan(q) * kDegreesPerRadian);
    if (x < 0 && y >= 0) return 180.0f - r;
    if (x < 0) return 180.0f + r;
    if (y < 0) return -r;
    return r;
}

int RoundToInt(double v)
{
    if (std::isnan(v)) return 0;
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The limits are tested before the
    // cast, since converting a double outside the int range is undefined.
    const double r = v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

int CeilToInt(double v)
{
    if (std::isnan(v)) return 0;
    // Rounds towards positive infinity, so -1.5 gives -1.
    const double r = std::ceil(v);
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

PointF PointFromIntPoint(PointI p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

PointF LerpPoint(PointF a, PointF b, float t)
{
    // t is not clamped: from 10 to 20, a t of 1.5 gives 25.
    return {a.x + (b.x - a.x) * t, a.y + t * (b.y - a.y)};
}

} // namespace Qel::Shape
