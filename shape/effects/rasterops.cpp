/*
 * Blurs, scales, masks, resizes and affinely places alpha planes and straight ARGB buffers, and
 * computes the rectangle a transformed effect image covers. The public functions are thin: blurs
 * go through AlphaPass once per axis, resizes through Resize and its line resampler, and
 * transforms through an inverse pixel mapping. Results go into buffers the caller has already
 * sized, and no state is kept between calls. A pixel buffer blur lifts its alpha into a plane,
 * blurs that and writes it back, so one filter serves both kinds. Each pass rounds to bytes before
 * the next one reads, so swapping the order of passes can change low bits.
 */
#include "shape/effects/rasterops.h"

#include "shape/core/matrix3.h"
#include "shape/core/transformgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Qel::Shape::Render {

namespace {

constexpr double kRasterOpsPi = 3.14159265358979323846;

uint32_t AlphaOf(uint32_t w)
{
    return w >> 24;
}

// The alpha must lie in 0 to 255: higher bits are shifted out, so 256 would give alpha 0.
uint32_t WithAlpha(uint32_t w, uint32_t a)
{
    return (w & 0x00FFFFFFu) | (a << 24);
}

// The coefficients of the fourth-order recursive Gaussian.
struct Recursive
{
    // The half-Gaussian is modelled as two damped waves, with weights a0, a1 and c0, c1, decays
    // b0, b1 and frequencies w0, w1, the latter four divided by the deviation s. Putting both over
    // a common denominator gives the feedback terms d, shared by both directions, and the causal
    // input terms n. s must not be 0.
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
        // The backward filter starts one sample beyond the current one, since n[0] already counts
        // the centre in the forward pass. Taking d[i] * n[0] out of each term removes that centre,
        // so the two passes can simply be added.
        m[0] = n[1] - d[0] * n[0];
        m[1] = n[2] - d[1] * n[0];
        m[2] = n[3] - d[2] * n[0];
        m[3] = -d[3] * n[0];
    }
    double n[4], d[4], m[4];
};

// The recursive filter over a block of up to kLanes lines at once: the
// lines are the lanes of each sample, so that the inner loops run over
// lanes (and vectorise). Each line is extended by one mirrored sample on
// each side and padded with four zeros, so that the recursions need no tests.
constexpr int32_t kLanes = 16;
// Four is the furthest reach of either recursion: the forward one reads y four samples back, the
// backward one reads x four samples ahead. A filter of higher order would need a wider pad.
constexpr int32_t kPad = 4;

// x: the samples, (length + 2 + 2 * kPad) of kLanes lanes, the line from
// sample kPad + 1 on; y receives the filtered line at the same places.
void RecursiveLanes(float* x, float* y, int32_t length, const Recursive& r)
{
    // From here on indices count from the extra sample in front: 0 is that sample, 1 to length are
    // the line, and length + 1 is the extra sample behind. The caller must have zeroed the pads of
    // both x and y.
    const int32_t size = length + 2;
    float* xs = x + size_t(kPad) * kLanes;
    float* ys = y + size_t(kPad) * kLanes;
    for (int32_t l = 0; l < kLanes; ++l) {
        xs[l] = xs[size_t(std::min(1, length - 1) + 1) * kLanes + size_t(l)];
        xs[size_t(size - 1) * kLanes + size_t(l)] = xs[size_t(length) * kLanes + size_t(l)];
    }
    const float n0 = float(r.n[0]), n1 = float(r.n[1]), n2 = float(r.n[2]), n3 = float(r.n[3]);
    const float m0 = float(r.m[0]), m1 = float(r.m[1]), m2 = float(r.m[2]), m3 = float(r.m[3]);
    const float d0 = float(r.d[0]), d1 = float(r.d[1]), d2 = float(r.d[2]), d3 = float(r.d[3]);
    constexpr ptrdiff_t L = kLanes;
    // The forward pass must run upwards, as each output feeds the next four. It stores into y and
    // leaves x as it was, because the backward pass needs the unfiltered samples again.
    for (int32_t i = 0; i < size; ++i) {
        float* yi = ys + ptrdiff_t(i) * L;
        const float* xi = xs + ptrdiff_t(i) * L;
        for (ptrdiff_t l = 0; l < L; ++l)
            yi[l] = n0 * xi[l] + n1 * xi[l - L] + n2 * xi[l - 2 * L] + n3 * xi[l - 3 * L] - d0 * yi[l - L] -
                    d1 * yi[l - 2 * L] - d2 * yi[l - 3 * L] - d3 * yi[l - 4 * L];
    }
    // The anticausal part, backwards, added to the causal one.
    float b0[kLanes] = {}, b1[kLanes] = {}, b2[kLanes] = {}, b3[kLanes] = {};
    // b0 to b3 hold the last four backward outputs, newest first. They are kept apart from y
    // because y already holds the forward result, and feeding the sum back into the recursion
    // would give a different filter.
    for (int32_t i = size - 1; i >= 0; --i) {
        const float* x1 = xs + ptrdiff_t(i + 1) * L;
        float* yi = ys + ptrdiff_t(i) * L;
        for (ptrdiff_t l = 0; l < L; ++l) {
            const float now = m0 * x1[l] + m1 * x1[l + L] + m2 * x1[l + 2 * L] + m3 * x1[l + 3 * L] -
                              d0 * b0[l] - d1 * b1[l] - d2 * b2[l] - d3 * b3[l];
            // The shift runs from the oldest to the newest; in the other order one value would
            // overwrite all four.
            b3[l] = b2[l];
            b2[l] = b1[l];
            b1[l] = b0[l];
            b0[l] = now;
            yi[l] += now;
        }
    }
}

// The sampled kernel over a block of lanes; taps beyond the line are
// dropped, so the alpha fades at the border.
void KernelLanes(const float* x, float* y, int32_t length, const std::vector<double>& w)
{
    // w holds the centre weight and one side only; the kernel is symmetric, so each w[k] serves
    // both neighbours at distance k. The weights are not rescaled where taps are dropped, so a
    // uniform line of 255 comes out lower near its ends.
    const int32_t n = int32_t(w.size()) - 1;
    constexpr ptrdiff_t L = kLanes;
    for (int32_t j = 0; j < length; ++j) {
        float* yj = y + ptrdiff_t(j) * L;
        const float* xj = x + ptrdiff_t(j) * L;
        const float w0 = float(w[0]);
        for (ptrdiff_t l = 0; l < L; ++l)
            yj[l] = w0 * xj[l];
        for (int32_t k = 1; k <= n; ++k) {
            const float wk = float(w[size_t(k)]);
            if (j - k >= 0)
                for (ptrdiff_t l = 0; l < L; ++l)
                    yj[l] += wk * xj[l - k * L];
            if (j + k < length)
                for (ptrdiff_t l = 0; l < L; ++l)
                    yj[l] += wk * xj[l + k * L];
        }
    }
}

// The comparison is written so that NaN also gives 0. Both limits are tested before the cast,
// since converting a float outside the range of the target type is undefined. Ties go to the even
// number: 2.5 gives 2 and 3.5 gives 4.
uint8_t AlphaByte(float v)
{
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return uint8_t(std::nearbyint(v)); // ties to even under the default rounding mode
}

// Half of a normalised Gaussian: w[0] is the centre and w[k] the weight at distance k. For s = 1
// the result is about 0.399, 0.242, 0.054 and 0.004, which sums to 1 once the side weights are
// counted twice.
std::vector<double> Kernel(double s, int32_t length)
{
    // The distance at which the curve has fallen to one hundredth of its peak, about 3.03 * s, cut
    // to a whole number: s = 1 gives 3 taps a side and s = 1.5 gives 4. Taps longer than the line
    // could never be used, and at least one is kept.
    int32_t n = int32_t(std::sqrt(-2 * s * s * std::log(0.01)));
    n = std::min(n, length - 1);
    n = std::max(n, 1);
    std::vector<double> w(size_t(n) + 1);
    w[0] = 1 / (s * std::sqrt(2 * kRasterOpsPi));
    // Neighbouring weights differ by the factor exp(-(2k - 1) / (2 * s * s)), which itself shrinks
    // by a constant step from one k to the next. Two multiplications per tap thus replace a call
    // of exp.
    double q = std::exp(-1 / (2 * s * s));
    const double step = std::exp(-1 / (s * s));
    double sum = w[0];
    for (int32_t k = 1; k <= n; ++k) {
        w[size_t(k)] = w[size_t(k) - 1] * q;
        q *= step;
        sum += 2 * w[size_t(k)];
    }
    // Dividing by the full sum makes up for the cut tail, so that the inside of a uniform area
    // keeps its alpha.
    if (sum > 0)
        for (double& v : w)
            v /= sum;
    return w;
}

// One direction of the blur: lines of the given length, count of them,
// taken kLanes at a time.
void AlphaPass(AlphaPlane& b, double sigma, bool horizontal)
{
    const int32_t length = horizontal ? b.width : b.height;
    const int32_t count = horizontal ? b.height : b.width;
    const bool recursive = sigma > 1.5;
    // This also turns away negative and NaN deviations, which would otherwise reach the divisions
    // in Kernel.
    if (!recursive && !(sigma > 0.01)) return;
    // The recursive coefficients are read only on the recursive path; 2.0 merely gives the object
    // a usable value when the kernel is chosen.
    const Recursive r(recursive ? sigma : 2.0);
    const std::vector<double> w = recursive ? std::vector<double>() : Kernel(sigma, length);
    const size_t samples = size_t(length + 2 + 2 * kPad) * kLanes;
    std::vector<float> x(samples), y(samples);
    // Where sample 0 of the line lies in x and y.
    const size_t at = recursive ? size_t(kPad + 1) * kLanes : 0;
    for (int32_t first = 0; first < count; first += kLanes) {
        const int32_t lanes = std::min(kLanes, count - first);
        std::fill(x.begin(), x.end(), 0.0f);
        std::fill(y.begin(), y.end(), 0.0f);
        float* in = x.data() + at;
        if (horizontal) {
            for (int32_t l = 0; l < lanes; ++l) {
                const uint8_t* row = b.Row(first + l);
                for (int32_t i = 0; i < length; ++i)
                    in[size_t(i) * kLanes + size_t(l)] = row[i];
            }
        } else {
            // Columns are gathered row by row, so that memory is read in order: one row supplies
            // the same sample of all lanes.
            for (int32_t i = 0; i < length; ++i) {
                const uint8_t* row = b.Row(i) + first;
                for (int32_t l = 0; l < lanes; ++l)
                    in[size_t(i) * kLanes + size_t(l)] = row[l];
            }
        }
        if (recursive)
            RecursiveLanes(x.data(), y.data(), length, r);
        else
            KernelLanes(in, y.data(), length, w);
        const float* out = y.data() + at;
        if (horizontal) {
            for (int32_t l = 0; l < lanes; ++l) {
                uint8_t* row = b.Row(first + l);
                for (int32_t i = 0; i < length; ++i)
                    row[i] = AlphaByte(out[size_t(i) * kLanes + size_t(l)]);
            }
        } else {
            for (int32_t i = 0; i < length; ++i) {
                uint8_t* row = b.Row(i) + first;
                for (int32_t l = 0; l < lanes; ++l)
                    row[l] = AlphaByte(out[size_t(i) * kLanes + size_t(l)]);
            }
        }
    }
}

// The channels of a pixel, for the resampling: four of a word, one of an
// alpha byte.
template <class P>
constexpr int kChannels = sizeof(P) == 4 ? 4 : 1;

template <class P>
uint32_t Channel(P w, int c)
{
    return (uint32_t(w) >> (8 * c)) & 0xFF;
}

// Where each output sample of a line reads: the source range it averages
// (reducing) or the two samples and the weight of the second (enlarging).
// The same for every line, so worked out once.
struct ResampleTap
{
    int32_t first = 0;
    int32_t end = 0; // reducing: one past the last sample; enlarging: the second sample
    float weight = 0;
};

// Shrinking 5 to 2 gives r = 2.5 and the ranges 0 to 3 and 2 to 5 (ends excluded), so sample 2
// counts in both means. Enlarging 2 to 4 gives r = 0.5 and the positions 0, 0.5, 1 and 1.5; the
// last two have no right neighbour, so first and end are both 1. The clamps keep rounding in r
// from pointing past the line.
std::vector<ResampleTap> ResampleTaps(int32_t from, int32_t to)
{
    std::vector<ResampleTap> taps(size_t(std::max(to, 0)));
    const float r = float(from) / float(to);
    for (int32_t i = 0; i < to; ++i) {
        ResampleTap& t = taps[size_t(i)];
        if (to < from) {
            t.first = std::min(int32_t(float(i * r)), from);
            t.end = std::min(int32_t(std::ceil(float((i + 1) * r))), from);
            if (t.end <= t.first) t.end = std::min(t.first + 1, from);
        } else {
            const float q = float(r * float(i));
            t.first = std::min(int32_t(q), from - 1);
            t.end = std::min(t.first + 1, from - 1);
            t.weight = float(q - float(t.first));
        }
    }
    return taps;
}

// v rounded to the nearest whole number, halves up (as std::lround rounds a
// value that is not negative).
inline uint32_t RoundedChannel(float v)
{
    uint32_t whole = uint32_t(v);
    if (v - float(whole) >= 0.5f) ++whole;
    return whole & 0xFF;
}

// Resamples count lines of length from to length to: each line is read with
// the source stride and written with the destination stride.
template <class P>
void ResampleLines(const P* src, size_t srcStep, size_t srcLine, P* dst, size_t dstStep, size_t dstLine,
                   int32_t from, int32_t to, int32_t count)
{
    constexpr int channels = kChannels<P>;
    const std::vector<ResampleTap> taps = ResampleTaps(from, to);
    for (int32_t line = 0; line < count; ++line) {
        const P* s = src + size_t(line) * srcLine;
        P* d = dst + size_t(line) * dstLine;
        for (int32_t i = 0; i < to; ++i) {
            const ResampleTap& t = taps[size_t(i)];
            uint32_t out = 0;
            if (to < from) {
                uint32_t sum[4] = {0, 0, 0, 0};
                for (int32_t k = t.first; k < t.end; ++k) {
                    const P w = s[size_t(k) * srcStep];
                    for (int c = 0; c < channels; ++c)
                        sum[c] += Channel(w, c);
                }
                // The division cuts, so the mean of 255 and 254 is 254, whereas the enlarging
                // branch rounds to nearest.
                const uint32_t n = uint32_t(std::max(t.end - t.first, 1));
                for (int c = 0; c < channels; ++c)
                    out |= (sum[c] / n) << (8 * c);
            } else {
                const P w0 = s[size_t(t.first) * srcStep];
                // At the end of the line there is no second sample, so the last one is repeated
                // without blending.
                if (t.first == t.end) {
                    out = uint32_t(w0);
                } else {
                    const P w1 = s[size_t(t.end) * srcStep];
                    const float weight1 = t.weight, weight0 = 1 - weight1;
                    for (int c = 0; c < channels; ++c) {
                        const float v = float(Channel(w0, c) * weight0 + Channel(w1, c) * weight1);
                        out |= RoundedChannel(v) << (8 * c);
                    }
                }
            }
            d[size_t(i) * dstStep] = P(out);
        }
    }
}

// Row access shared by pixel buffers and alpha planes.
size_t LineOf(const PixelBuffer& b)
{
    return size_t(b.width);
}

size_t LineOf(const AlphaPlane& b)
{
    return size_t(b.stride);
}

template <class Buffer>
void Resize(const Buffer& source, Buffer& destination)
{
    const int32_t w = source.width, h = source.height, W = destination.width, H = destination.height;
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return;
    const size_t sl = LineOf(source), dl = LineOf(destination);
    if (w == W && h == H) {
        for (int32_t y = 0; y < h; ++y)
            std::copy(source.Row(y), source.Row(y) + w, destination.Row(y));
        return;
    }
    if (h == H) {
        ResampleLines(source.Row(0), 1, sl, destination.Row(0), 1, dl, w, W, h);
        return;
    }
    // The intermediate has the source's width and the final height: 100 x 80 to 50 x 40 passes
    // through 100 x 40. Its own line length is needed, as a plane of this width may have another
    // stride than either end.
    Buffer columns(w, H);
    const size_t cl = LineOf(columns);
    ResampleLines(source.Row(0), sl, 1, columns.Row(0), cl, 1, h, H, w);
    if (w == W) {
        for (int32_t y = 0; y < H; ++y)
            std::copy(columns.Row(y), columns.Row(y) + w, destination.Row(y));
        return;
    }
    ResampleLines(columns.Row(0), 1, cl, destination.Row(0), 1, dl, w, W, H);
}

template <class Buffer, class P>
void Transform(Buffer& destination, const Buffer& source, float sx, float sy, Util::Degree a, Util::Degree b,
               P fill, bool inverseScale)
{
    Matrix3 m;
    // Whole coordinates are pixel centres here, so the middle of 5 pixels is 2 and that of 4
    // pixels is 1.5. The steps up to the last translation work about the origin and depend on this
    // shift coming first.
    Matrix3::Translate(m, PointF{-(source.width - 1) / 2.0f, -(source.height - 1) / 2.0f});
    if (inverseScale && sx != 0 && sy != 0)
        ScaleMatrixAboutPoint(PointF{}, m, 1 / std::fabs(sx), 1 / std::fabs(sy));
    RotateMatrixAboutPoint(a.Value(), PointF{}, m, b.Value());
    // Mirroring is done apart from scaling, which gets absolute values; passing signed scales
    // below as well would mirror twice.
    if (sx < 0) FlipMatrixHorizontally(m, 0);
    if (sy < 0) FlipMatrixVertically(m, 0);
    ScaleMatrixAboutPoint(PointF{}, m, std::fabs(sx), std::fabs(sy));
    Matrix3::Translate(m, PointF{(destination.width - 1) / 2.0f, (destination.height - 1) / 2.0f});
    // The matrix was built from source to destination. Its inverse lets the loop visit each
    // destination pixel once, so enlarging leaves no holes.
    m.Invert();
    const double m00 = m.m[0][0], m01 = m.m[0][1], m02 = m.m[0][2];
    const double m10 = m.m[1][0], m11 = m.m[1][1], m12 = m.m[1][2];
    for (int32_t y = 0; y < destination.height; ++y) {
        auto* row = destination.Row(y);
        for (int32_t x = 0; x < destination.width; ++x) {
            const double fu = x * m00 + y * m01 + m02, fv = x * m10 + y * m11 + m12;
            // Tested before the casts because converting a huge value to int32_t is undefined, and
            // worded so that NaN also takes the fill. The lower limit is -1 because truncation
            // brings -0.5 to pixel 0.
            if (!(fu > -1.0 && fu < double(source.width) && fv > -1.0 && fv < double(source.height))) {
                row[x] = fill;
                continue;
            }
            const int32_t u = int32_t(fu), v = int32_t(fv);
            // Still needed for an empty source: with width 0, fu = -0.5 passes the test above and
            // cuts to 0, which is no pixel.
            row[x] = (u >= 0 && u < source.width && v >= 0 && v < source.height) ? source.Row(v)[u] : fill;
        }
    }
}

} // namespace

void AlphaGaussianBlur(AlphaPlane& plane, float radiusX, float radiusY)
{
    // Turns a radius into a deviation of about 0.532 times its size: radius 10 gives 5.32, and the
    // recursive filter takes over above a radius of about 2.82. An axis of one pixel is skipped,
    // so it does not fade for want of neighbours.
    const double scale = 4.0 / (3.0 * std::sqrt(2 * kRasterOpsPi));
    if (plane.width > 1) AlphaPass(plane, scale * radiusX, true);
    if (plane.height > 1) AlphaPass(plane, scale * radiusY, false);
}

void AlphaGaussianBlur(PixelBuffer& buffer, float radiusX, float radiusY)
{
    AlphaPlane plane(buffer.width, buffer.height);
    for (int32_t y = 0; y < buffer.height; ++y)
        for (int32_t x = 0; x < buffer.width; ++x)
            plane.Row(y)[x] = uint8_t(AlphaOf(buffer.Row(y)[x]));
    AlphaGaussianBlur(plane, radiusX, radiusY);
    // Pixels that had alpha 0 may become visible here and then show whatever colour their word
    // already held.
    for (int32_t y = 0; y < buffer.height; ++y)
        for (int32_t x = 0; x < buffer.width; ++x)
            buffer.Row(y)[x] = WithAlpha(buffer.Row(y)[x], plane.Row(y)[x]);
}

void SolidifyAlpha(AlphaPlane& plane)
{
    // The loop runs over the row padding too; zero padding stays zero in this and the next two
    // operations.
    for (uint8_t& a : plane.bytes)
        if (a > 0) a = 255;
}

void ClearPartialAlpha(AlphaPlane& plane)
{
    for (uint8_t& a : plane.bytes)
        if (a < 255) a = 0;
}

void ScaleAlpha(AlphaPlane& plane, uint32_t factor)
{
    // 256 stands for unchanged. A factor of 255 still lowers the alpha: 255 * 255 / 256 gives 254.
    if (factor >= 256) return;
    for (uint8_t& a : plane.bytes)
        a = uint8_t(a * factor / 256);
}

void ApplyAlphaMask(const AlphaPlane& mask, PixelBuffer& picture)
{
    // Only the common top left area is masked; pixels of the picture beyond the mask keep their
    // alpha.
    const int32_t w = std::min(mask.width, picture.width), h = std::min(mask.height, picture.height);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t m = mask.Row(y)[x];
            uint32_t& s = picture.Row(y)[x];
            // 255 is handled apart because 255 * 255 / 256 would give 254 and make opaque pixels
            // slightly transparent. Alpha 200 under a mask of 128 becomes 100.
            s = WithAlpha(s, m == 0 ? 0 : m == 255 ? AlphaOf(s) : AlphaOf(s) * m / 256);
        }
}

void ResizeImage(const PixelBuffer& source, PixelBuffer& destination)
{
    Resize(source, destination);
}

void ResizeImage(const AlphaPlane& source, AlphaPlane& destination)
{
    Resize(source, destination);
}

void TransformImage(PixelBuffer& destination, const PixelBuffer& source, float sx, float sy, Util::Degree a,
                    Util::Degree b, uint32_t fill, bool inverseScale)
{
    Transform(destination, source, sx, sy, a, b, fill, inverseScale);
}

void TransformImage(AlphaPlane& destination, const AlphaPlane& source, float sx, float sy, Util::Degree a,
                    Util::Degree b, bool inverseScale)
{
    // The differences must be even for the two centres to lie a whole number of pixels apart: 10
    // in 14 gives an offset of 2, whereas 10 in 13 would need 1.5 and takes the general path. A
    // larger source gives a negative offset and is cropped on both sides.
    if (sx == 1 && sy == 1 && a.Value() == 0 && b.Value() == 0 &&
        (destination.width - source.width) % 2 == 0 && (destination.height - source.height) % 2 == 0) {
        // No scale and no skew: the source lies at the centre as it is.
        const int32_t dx = (destination.width - source.width) / 2,
                      dy = (destination.height - source.height) / 2;
        // PlaceAlpha leaves uncovered pixels alone, so old content has to be cleared first.
        std::fill(destination.bytes.begin(), destination.bytes.end(), uint8_t(0));
        PlaceAlpha(destination, source, dx, dy);
        return;
    }
    Transform(destination, source, sx, sy, a, b, uint8_t(0), inverseScale);
}

void PlaceAlpha(AlphaPlane& destination, const AlphaPlane& source, int32_t dx, int32_t dy)
{
    // x0 to x1 are the source columns that land inside. A source 10 wide placed in 8 at dx = -3
    // gives 3 to 10, so seven bytes go to columns 0 to 6. Without the early return a negative
    // length would turn into a huge size_t. The two planes must not share memory, as memcpy does
    // not allow overlap.
    const int32_t x0 = std::max(0, -dx), x1 = std::min(source.width, destination.width - dx);
    if (x1 <= x0) return;
    for (int32_t y = std::max(0, -dy); y < source.height && y + dy < destination.height; ++y)
        std::memcpy(destination.Row(y + dy) + x0 + dx, source.Row(y) + x0, size_t(x1 - x0));
}

OptRectF TransformedBounds(PointF c, const OptRectF& rect, float sx, float sy, Util::Degree a, Util::Degree b)
{
    Matrix3 m;
    RotateMatrixAboutPoint(a.Value(), c, m, b.Value());
    ScaleMatrixAboutPoint(c, m, sx, sy);
    // All four corners are mapped, because after a turn any of them can be the outermost.
    const PointF corners[] = {{rect.x, rect.y},
                              {rect.x + rect.width, rect.y},
                              {rect.x + rect.width, rect.y + rect.height},
                              {rect.x, rect.y + rect.height}};
    float left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < 4; ++i) {
        const PointF p = Matrix3::MapPoint(m, corners[i]);
        // The first corner sets the limits; starting from 0 would wrongly draw the origin into the
        // bounds.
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
    // Codes count through a 3 x 3 grid row by row: code / 3 is the row and code % 3 the column, so
    // 5 is the middle of the right edge. Code 4 and unknown codes keep this centre.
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
    // Direction 0 moves towards larger x and 90 towards larger y. CosFloat is given degrees while
    // std::sin needs radians, hence t. The offset is added after the transform, so sx, sy and the
    // angles do not affect it.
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
    // The growth is taken to whole pixels and added on both sides: gx = 4 moves the left edge by 4
    // and widens the result by 8. Coming last, it is neither scaled by sx and sy nor turned.
    const float gx = float(CeilToInt(double(growth) * pixelScaleX));
    const float gy = float(CeilToInt(double(growth) * pixelScaleY));
    result.x -= gx;
    result.y -= gy;
    result.width += 2 * gx;
    result.height += 2 * gy;
    return result;
}

} // namespace Qel::Shape::Render
