#include "shape/effects/rasterops.h"

#include "shape/core/matrix3.h"
#include "shape/core/transformgeometry.h"

#include <algorithm>
#include <cmath>

namespace Qel::Shape::Render {

namespace {

constexpr double kPi = 3.14159265358979323846;

uint32_t AlphaOf(uint32_t w)
{
    return w >> 24;
}

uint32_t WithAlpha(uint32_t w, uint32_t a)
{
    return (w & 0x00FFFFFFu) | (a << 24);
}

BYTE AlphaByte(double v)
{
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return BYTE(std::nearbyint(v)); // ties to even under the default rounding mode
}

// The coefficients of the fourth-order recursive Gaussian.
struct Recursive
{
    explicit Recursive(double s)
    {
        const double a0 = 0.657 / s, a1 = 1.979 / s, c0 = -0.258 / s, c1 = -0.239 / s;
        const double b0 = 1.906 / s, b1 = 1.881 / s, w0 = 0.651 / s, w1 = 2.053 / s;
        n[0] = a0 + c0;
        n[1] = std::exp(-b0) * (a1 * std::sin(w0) - (2 * c0 + a0) * std::cos(w0)) +
               std::exp(-b1) * (c1 * std::sin(w1) - (c0 + 2 * a0) * std::cos(w1));
        n[2] = 2 * std::exp(-(b0 + b1)) *
                   ((a0 + c0) * std::cos(w1) * std::cos(w0) - a1 * std::cos(w1) * std::sin(w0) -
                    c1 * std::cos(w0) * std::sin(w1)) +
               c0 * std::exp(-2 * b0) + a0 * std::exp(-2 * b1);
        n[3] = std::exp(-(b0 + 2 * b1)) * (a1 * std::sin(w0) - a0 * std::cos(w0)) +
               std::exp(-(b1 + 2 * b0)) * (c1 * std::sin(w1) - c0 * std::cos(w1));
        d[0] = -2 * std::exp(-b1) * std::cos(w1) - 2 * std::exp(-b0) * std::cos(w0);
        d[1] = 4 * std::cos(w1) * std::cos(w0) * std::exp(-(b0 + b1)) + std::exp(-2 * b1) + std::exp(-2 * b0);
        d[2] = -2 * std::cos(w0) * std::exp(-(b0 + 2 * b1)) - 2 * std::cos(w1) * std::exp(-(b1 + 2 * b0));
        d[3] = std::exp(-2 * (b0 + b1));
        m[0] = n[1] - d[0] * n[0];
        m[1] = n[2] - d[1] * n[0];
        m[2] = n[3] - d[2] * n[0];
        m[3] = -d[3] * n[0];
    }
    double n[4], d[4], m[4];
};

// One row of alpha bytes (stride in words) blurred by the recursive filter
// over the row extended by one mirrored sample on each side. The work rows
// carry four zeros before and after it, so that the recursions need no tests.
void RecursiveAlphaRow(uint32_t* row, size_t stride, int32_t length, const Recursive& r,
                       std::vector<double>& x, std::vector<double>& plus, std::vector<double>& minus)
{
    constexpr int32_t pad = 4;
    const int32_t p = 1, size = length + 2 * p;
    x.assign(size_t(size + 2 * pad), 0.0);
    plus.assign(x.size(), 0.0);
    minus.assign(x.size(), 0.0);
    double* xs = x.data() + pad;
    for (int32_t i = 0; i < length; ++i)
        xs[i + p] = AlphaOf(row[size_t(i) * stride]);
    xs[0] = AlphaOf(row[size_t(std::min(1, length - 1)) * stride]);
    xs[size - 1] = AlphaOf(row[size_t(length - 1) * stride]);
    double* yp = plus.data() + pad;
    double* ym = minus.data() + pad;
    for (int32_t i = 0; i < size; ++i)
        yp[i] = r.n[0] * xs[i] + r.n[1] * xs[i - 1] + r.n[2] * xs[i - 2] + r.n[3] * xs[i - 3] -
                r.d[0] * yp[i - 1] - r.d[1] * yp[i - 2] - r.d[2] * yp[i - 3] - r.d[3] * yp[i - 4];
    for (int32_t i = size - 1; i >= 0; --i)
        ym[i] = r.m[0] * xs[i + 1] + r.m[1] * xs[i + 2] + r.m[2] * xs[i + 3] + r.m[3] * xs[i + 4] -
                r.d[0] * ym[i + 1] - r.d[1] * ym[i + 2] - r.d[2] * ym[i + 3] - r.d[3] * ym[i + 4];
    for (int32_t i = 0; i < length; ++i) {
        uint32_t& w = row[size_t(i) * stride];
        w = WithAlpha(w, AlphaByte(yp[i + p] + ym[i + p]));
    }
}

// One row of alpha bytes blurred by the sampled kernel; taps beyond the row
// are dropped, so the alpha fades at the border.
void KernelAlphaRow(uint32_t* row, size_t stride, int32_t length, const std::vector<double>& w,
                    std::vector<double>& x)
{
    const int32_t n = int32_t(w.size()) - 1;
    x.resize(size_t(length));
    for (int32_t i = 0; i < length; ++i)
        x[size_t(i)] = AlphaOf(row[size_t(i) * stride]);
    for (int32_t j = 0; j < length; ++j) {
        double v = w[0] * x[size_t(j)];
        for (int32_t k = 1; k <= n; ++k) {
            if (j - k >= 0) v += w[size_t(k)] * x[size_t(j - k)];
            if (j + k < length) v += w[size_t(k)] * x[size_t(j + k)];
        }
        uint32_t& word = row[size_t(j) * stride];
        word = WithAlpha(word, AlphaByte(v));
    }
}

std::vector<double> Kernel(double s, int32_t length)
{
    int32_t n = int32_t(std::sqrt(-2 * s * s * std::log(0.01)));
    n = std::min(n, length - 1);
    n = std::max(n, 1);
    std::vector<double> w(size_t(n) + 1);
    w[0] = 1 / (s * std::sqrt(2 * kPi));
    double q = std::exp(-1 / (2 * s * s));
    const double step = std::exp(-1 / (s * s));
    double sum = w[0];
    for (int32_t k = 1; k <= n; ++k) {
        w[size_t(k)] = w[size_t(k) - 1] * q;
        q *= step;
        sum += 2 * w[size_t(k)];
    }
    if (sum > 0)
        for (double& v : w)
            v /= sum;
    return w;
}

// One direction of the blur: rows of the given length, count of them.
void AlphaPass(PixelBuffer& b, double sigma, bool horizontal)
{
    const int32_t length = horizontal ? b.width : b.height;
    const int32_t count = horizontal ? b.height : b.width;
    const size_t stride = horizontal ? 1 : size_t(b.width);
    std::vector<double> x, plus, minus;
    if (sigma > 1.5) {
        const Recursive r(sigma);
        for (int32_t i = 0; i < count; ++i)
            RecursiveAlphaRow(horizontal ? b.Row(i) : b.words.data() + i, stride, length, r, x, plus, minus);
    } else if (sigma > 0.01) {
        const std::vector<double> w = Kernel(sigma, length);
        for (int32_t i = 0; i < count; ++i)
            KernelAlphaRow(horizontal ? b.Row(i) : b.words.data() + i, stride, length, w, x);
    }
}

struct Span
{
    int32_t first;
    int32_t end;
};

// Resamples count lines of length from to length to: each line is read with
// the source stride and written with the destination stride.
void ResampleLines(const uint32_t* src, size_t srcStep, size_t srcLine, uint32_t* dst, size_t dstStep,
                   size_t dstLine, int32_t from, int32_t to, int32_t count)
{
    const float r = float(from) / float(to);
    for (int32_t line = 0; line < count; ++line) {
        const uint32_t* s = src + size_t(line) * srcLine;
        uint32_t* d = dst + size_t(line) * dstLine;
        for (int32_t i = 0; i < to; ++i) {
            uint32_t out = 0;
            if (to < from) {
                int32_t first = std::min(int32_t(float(i * r)), from);
                int32_t end = std::min(int32_t(std::ceil(float((i + 1) * r))), from);
                if (end <= first) end = std::min(first + 1, from);
                uint64_t sum[4] = {0, 0, 0, 0};
                for (int32_t k = first; k < end; ++k) {
                    const uint32_t w = s[size_t(k) * srcStep];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (w >> (8 * c)) & 0xFF;
                }
                const int32_t n = std::max(end - first, 1);
                for (int c = 0; c < 4; ++c)
                    out |= uint32_t(sum[c] / uint64_t(n)) << (8 * c);
            } else {
                const float q = float(r * float(i));
                const int32_t i0 = std::min(int32_t(q), from - 1), i1 = std::min(i0 + 1, from - 1);
                const uint32_t w0 = s[size_t(i0) * srcStep];
                if (i0 == i1) {
                    out = w0;
                } else {
                    const uint32_t w1 = s[size_t(i1) * srcStep];
                    const float weight1 = float(q - float(i0)), weight0 = 1 - weight1;
                    for (int c = 0; c < 4; ++c) {
                        const float v =
                            float(((w0 >> (8 * c)) & 0xFF) * weight0 + ((w1 >> (8 * c)) & 0xFF) * weight1);
                        out |= uint32_t(std::lround(v) & 0xFF) << (8 * c);
                    }
                }
            }
            d[size_t(i) * dstStep] = out;
        }
    }
}

} // namespace

void AlphaGaussianBlur(PixelBuffer& buffer, float radiusX, float radiusY)
{
    const double scale = 4.0 / (3.0 * std::sqrt(2 * kPi));
    if (buffer.width > 1) AlphaPass(buffer, scale * radiusX, true);
    if (buffer.height > 1) AlphaPass(buffer, scale * radiusY, false);
}

void SolidifyAlpha(PixelBuffer& buffer)
{
    for (uint32_t& w : buffer.words)
        if (AlphaOf(w) > 0) w = WithAlpha(w, 255);
}

void ClearPartialAlpha(PixelBuffer& buffer)
{
    for (uint32_t& w : buffer.words)
        if (AlphaOf(w) < 255) w = WithAlpha(w, 0);
}

void MaskFromAlpha(PixelBuffer& destination, const PixelBuffer& source, int32_t dx, int32_t dy)
{
    for (int32_t y = 0; y < source.height; ++y) {
        const int32_t ty = y + dy;
        if (ty < 0 || ty >= destination.height) continue;
        for (int32_t x = 0; x < source.width; ++x) {
            const int32_t tx = x + dx;
            if (tx < 0 || tx >= destination.width) continue;
            destination.Row(ty)[tx] = WithAlpha(0x00FFFFFFu, AlphaOf(source.Row(y)[x]));
        }
    }
}

void ColorizeMask(uint32_t argb, PixelBuffer& destination, const PixelBuffer& source)
{
    const uint32_t colourAlpha = AlphaOf(argb);
    const int32_t w = std::min(destination.width, source.width),
                  h = std::min(destination.height, source.height);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            destination.Row(y)[x] = WithAlpha(argb, AlphaOf(source.Row(y)[x]) * colourAlpha / 256);
}

void ApplyAlphaMask(const PixelBuffer& source, PixelBuffer& destination)
{
    const int32_t w = std::min(destination.width, source.width),
                  h = std::min(destination.height, source.height);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t m = AlphaOf(destination.Row(y)[x]);
            const uint32_t s = source.Row(y)[x];
            const uint32_t a = m == 0 ? 0 : m == 255 ? AlphaOf(s) : AlphaOf(s) * m / 256;
            destination.Row(y)[x] = WithAlpha(s, a);
        }
}

void ResizeImage(const PixelBuffer& source, PixelBuffer& destination)
{
    const int32_t w = source.width, h = source.height, W = destination.width, H = destination.height;
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return;
    if (w == W && h == H) {
        destination.words = source.words;
        return;
    }
    if (h == H) {
        ResampleLines(source.words.data(), 1, size_t(w), destination.words.data(), 1, size_t(W), w, W, h);
        return;
    }
    PixelBuffer columns(w, H);
    ResampleLines(source.words.data(), size_t(w), 1, columns.words.data(), size_t(w), 1, h, H, w);
    if (w == W) {
        destination.words = columns.words;
        return;
    }
    ResampleLines(columns.words.data(), 1, size_t(w), destination.words.data(), 1, size_t(W), w, W, H);
}

void TransformImage(PixelBuffer& destination, const PixelBuffer& source, float sx, float sy, Util::Degree a,
                    Util::Degree b, uint32_t fill, bool inverseScale)
{
    Matrix3 m;
    Matrix3::Translate(m, PointF{-(source.width - 1) / 2.0f, -(source.height - 1) / 2.0f});
    if (inverseScale && sx != 0 && sy != 0)
        ScaleMatrixAboutPoint(PointF{}, m, 1 / std::fabs(sx), 1 / std::fabs(sy));
    RotateMatrixAboutPoint(a.Value(), PointF{}, m, b.Value());
    if (sx < 0) FlipMatrixHorizontally(m, 0);
    if (sy < 0) FlipMatrixVertically(m, 0);
    ScaleMatrixAboutPoint(PointF{}, m, std::fabs(sx), std::fabs(sy));
    Matrix3::Translate(m, PointF{(destination.width - 1) / 2.0f, (destination.height - 1) / 2.0f});
    m.Invert();
    const double m00 = m.m[0][0], m01 = m.m[0][1], m02 = m.m[0][2];
    const double m10 = m.m[1][0], m11 = m.m[1][1], m12 = m.m[1][2];
    for (int32_t y = 0; y < destination.height; ++y) {
        uint32_t* row = destination.Row(y);
        for (int32_t x = 0; x < destination.width; ++x) {
            const double fu = x * m00 + y * m01 + m02, fv = x * m10 + y * m11 + m12;
            if (!(fu > -1.0 && fu < double(source.width) && fv > -1.0 && fv < double(source.height))) {
                row[x] = fill;
                continue;
            }
            const int32_t u = int32_t(fu), v = int32_t(fv);
            row[x] = (u >= 0 && u < source.width && v >= 0 && v < source.height) ? source.Row(v)[u] : fill;
        }
    }
}

OptRectF TransformedBounds(PointF c, const OptRectF& rect, float sx, float sy, Util::Degree a, Util::Degree b)
{
    Matrix3 m;
    RotateMatrixAboutPoint(a.Value(), c, m, b.Value());
    ScaleMatrixAboutPoint(c, m, sx, sy);
    const PointF corners[] = {{rect.x, rect.y},
                              {rect.x + rect.width, rect.y},
                              {rect.x + rect.width, rect.y + rect.height},
                              {rect.x, rect.y + rect.height}};
    float left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < 4; ++i) {
        const PointF p = Matrix3::MapPoint(m, corners[i]);
        left = i == 0 ? p.x : std::min(left, p.x);
        right = i == 0 ? p.x : std::max(right, p.x);
        top = i == 0 ? p.y : std::min(top, p.y);
        bottom = i == 0 ? p.y : std::max(bottom, p.y);
    }
    return OptRectF{1, left, top, right - left, bottom - top};
}

OptRectF PlaceEffectImage(const OptRectF& r, int32_t alignment, const OptRectF& rect, float growth,
                          Util::Degree direction, float distance, float sx, float sy, Util::Degree a,
                          Util::Degree b, float pixelScaleX, float pixelScaleY)
{
    PointF p{r.x + r.width / 2, r.y + r.height / 2};
    switch (alignment) {
    case 0:
        p = {r.x, r.y};
        break;
    case 1:
        p = {r.x + r.width / 2, r.y};
        break;
    case 2:
        p = {r.x + r.width, r.y};
        break;
    case 3:
        p = {r.x, r.y + r.height / 2};
        break;
    case 5:
        p = {r.x + r.width, r.y + r.height / 2};
        break;
    case 6:
        p = {r.x, r.y + r.height};
        break;
    case 7:
        p = {r.x + r.width / 2, r.y + r.height};
        break;
    case 8:
        p = {r.x + r.width, r.y + r.height};
        break;
    default:
        break;
    }
    OptRectF result = TransformedBounds(p, rect, sx, sy, -a, -b);
    if (distance * pixelScaleX != 0 || distance * pixelScaleY != 0) {
        const float t = float(direction.Value() * 0.017453292519943295);
        result.x += CosFloat(direction.Value()) * distance * pixelScaleX;
        result.y += std::sin(t) * distance * pixelScaleY;
    }
    if (result.width < 0) {
        result.x += result.width;
        result.width = -result.width;
    }
    if (result.height < 0) {
        result.y += result.height;
        result.height = -result.height;
    }
    const float gx = float(CeilToInt(double(growth) * pixelScaleX));
    const float gy = float(CeilToInt(double(growth) * pixelScaleY));
    result.x -= gx;
    result.y -= gy;
    result.width += 2 * gx;
    result.height += 2 * gy;
    return result;
}

} // namespace Qel::Shape::Render
