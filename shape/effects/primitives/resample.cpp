/*
 * Resizes, turns, tiles and samples pictures, and works out where a transformed picture lies. The
 * templates in ResampleDetail serve both 32-bit pixels and one-byte alpha planes through Rows
 * views, which own no memory. Resize treats each axis by itself, averaging when it shrinks and
 * mixing two neighbours when it grows. TransformImage instead builds an inverse matrix and looks
 * up one source pixel for each destination pixel, and TileTexture uses it to scale its tile. The
 * last functions work on single samples or on rectangles; the two that average pixels weight
 * colour by alpha, which the resize does not.
 */
#include "shape/effects/primitives/resample.h"

#include "shape/core/matrix3.h"
#include "shape/core/transformgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Qel::Shape::Render {

namespace ResampleDetail {

// Pixels of a pixel buffer (four channels) or of an alpha plane (one).
template <class P>
constexpr int kChannels = sizeof(P) == 4 ? 4 : 1;

// Here c counts bytes from the low end, so for a pixel 0 is blue and 3 is alpha; an alpha plane
// has only c = 0.
template <class P>
uint32_t Channel(P p, int c)
{
    return uint32_t(p) >> (8 * c) & 0xFFu;
}

// Rows of pixels: a base, a row step (elements) and the row length.
template <class P>
struct Rows
{
    P* base;
    size_t stride;
    int64_t width;
    int64_t height;
    P* Row(int64_t y) const { return base + size_t(y) * stride; }
};

// The source samples of output sample i when from samples shrink to to.
struct Span
{
    // The end is exclusive, and SpanOf makes the span at least one sample long.
    int32_t first, end;
};

// With 5 samples shrunk to 2, r is 2.5: output 0 covers samples 0 to 2 and output 1 covers 2 to 4.
// The sample on the border counts in full on both sides. The limits to from keep float rounding
// from reading past the source, and the minimum length of one keeps the averages from dividing by
// zero.
Span SpanOf(int32_t i, float r, int32_t from)
{
    int32_t first = std::min(int32_t(float(float(i) * r)), from - 1);
    int32_t end = std::min(int32_t(std::ceil(float(float(i + 1) * r))), from);
    first = std::max(first, 0);
    return Span{first, std::max(end, first + 1)};
}

// The two source samples of output sample i when from samples grow to to.
struct Tap
{
    // Both indices are the same once i0 is the last source sample; the callers then copy it and
    // skip the mix.
    int32_t i0, i1;
    float w0, w1;
};

// Positions are measured from the first sample, with no half-pixel shift. Growing 2 samples to 4
// gives r = 0.5: output 0 is sample 0, output 1 is half of each, and outputs 2 and 3 are both
// sample 1, since there is no sample after it.
Tap TapOf(int32_t i, float r, int32_t from)
{
    const float q = float(r * float(i));
    const int32_t i0 = std::min(int32_t(q), from - 1);
    const int32_t i1 = std::min(i0 + 1, from - 1);
    const float w1 = float(q - float(i0));
    return Tap{i0, i1, 1.0f - w1, w1};
}

// A value of 0 to 256 rounded half up, as std::lround rounds it, without a
// call into the maths library for each channel of each pixel: the fraction
// left after the whole part is exact at these magnitudes.
inline uint32_t RoundChannel(float v)
{
    const uint32_t whole = uint32_t(v);
    return whole + (float(v - float(whole)) >= 0.5f ? 1u : 0u);
}

// Each byte is mixed by itself, alpha like the colours, so the colour bits of a transparent pixel
// do take part. The mask holds each result inside its own byte.
template <class P>
P Mix(P a, P b, float w0, float w1)
{
    uint32_t out = 0;
    for (int c = 0; c < kChannels<P>; ++c)
        out |= (RoundChannel(float(float(Channel(a, c)) * w0 + float(Channel(b, c)) * w1)) & 0xFF) << (8 * c);
    return P(out);
}

// The rows resampled along their length (src.width to dst.width), row by row.
template <class P>
void ResampleRows(const Rows<const P>& src, const Rows<P>& dst, std::vector<Span>& spans,
                  std::vector<Tap>& taps)
{
    const int32_t from = int32_t(src.width), to = int32_t(dst.width);
    const float r = float(from) / float(to);
    // One table entry per output column serves every row, so the positions are computed once.
    // Resize has reserved the room already, which means that filling the tables does not allocate.
    if (to < from) {
        spans.resize(size_t(to));
        for (int32_t i = 0; i < to; ++i)
            spans[size_t(i)] = SpanOf(i, r, from);
    } else {
        taps.resize(size_t(to));
        for (int32_t i = 0; i < to; ++i)
            taps[size_t(i)] = TapOf(i, r, from);
    }
    for (int64_t y = 0; y < dst.height; ++y) {
        const P* s = src.Row(y);
        P* d = dst.Row(y);
        if (to < from) {
            for (int32_t i = 0; i < to; ++i) {
                const Span span = spans[size_t(i)];
                uint32_t sum[4] = {0, 0, 0, 0};
                for (int32_t k = span.first; k < span.end; ++k)
                    for (int c = 0; c < kChannels<P>; ++c)
                        sum[c] += Channel(s[k], c);
                uint32_t out = 0;
                // The division comes before the shift, so each channel gets its own average, cut
                // toward zero: 10 and 13 give 11.
                for (int c = 0; c < kChannels<P>; ++c)
                    out |= sum[c] / uint32_t(span.end - span.first) << (8 * c);
                d[i] = P(out);
            }
        } else {
            for (int32_t i = 0; i < to; ++i) {
                const Tap t = taps[size_t(i)];
                d[i] = t.i0 == t.i1 ? s[t.i0] : Mix(s[t.i0], s[t.i1], t.w0, t.w1);
            }
        }
    }
}

// The columns resampled along their length (src.height to dst.height), a
// whole row of output at a time.
template <class P>
void ResampleColumns(const Rows<const P>& src, const Rows<P>& dst, std::vector<uint32_t>& sums)
{
    constexpr int kC = kChannels<P>;
    const int32_t from = int32_t(src.height), to = int32_t(dst.height);
    const float r = float(from) / float(to);
    const int64_t w = dst.width;
    // One running sum for each channel of each column; only the averaging branch uses them.
    if (to < from) sums.resize(size_t(w) * kC);
    for (int32_t i = 0; i < to; ++i) {
        P* d = dst.Row(i);
        if (to < from) {
            const Span span = SpanOf(i, r, from);
            // The sums still hold the previous output row and have to start from zero again.
            std::fill(sums.begin(), sums.end(), 0u);
            // Whole source rows are added one after another, so memory is read along the rows
            // although the averaging runs down the columns.
            for (int32_t k = span.first; k < span.end; ++k) {
                const P* s = src.Row(k);
                for (int64_t x = 0; x < w; ++x)
                    for (int c = 0; c < kC; ++c)
                        sums[size_t(x) * kC + size_t(c)] += Channel(s[x], c);
            }
            const uint32_t n = uint32_t(span.end - span.first);
            for (int64_t x = 0; x < w; ++x) {
                uint32_t out = 0;
                for (int c = 0; c < kC; ++c)
                    out |= sums[size_t(x) * kC + size_t(c)] / n << (8 * c);
                d[x] = P(out);
            }
        } else {
            const Tap t = TapOf(i, r, from);
            const P* s0 = src.Row(t.i0);
            const P* s1 = src.Row(t.i1);
            // At the bottom edge there is no second row to mix, so the last one is copied whole.
            // Source and destination must not overlap here.
            if (t.i0 == t.i1) {
                std::memcpy(d, s0, size_t(w) * sizeof(P));
            } else {
                for (int64_t x = 0; x < w; ++x)
                    d[x] = Mix(s0[x], s1[x], t.w0, t.w1);
            }
        }
    }
}

// Rows are copied one by one because the two strides may differ; elements of the destination
// beyond its width are left alone.
template <class P>
void CopyRows(const Rows<const P>& src, const Rows<P>& dst)
{
    for (int64_t y = 0; y < dst.height; ++y)
        std::memcpy(dst.Row(y), src.Row(y), size_t(dst.width) * sizeof(P));
}

// The whole resize; the temporary rows of the column pass come from make
// (false when they cannot be had). Out-of-memory while making the tables or
// the temporary is reported as -1 before the destination is touched.
template <class P, class MakeTemporary>
int Resize(const Rows<const P>& src, const Rows<P>& dst, MakeTemporary make)
{
    // An empty side is not an error: nothing is written and the answer is 0, the same as after a
    // finished resize.
    if (!src.base || !dst.base || src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0)
        return 0;
    // The passes count samples in int32_t, so larger sides are refused before they are narrowed.
    if (src.width > INT32_MAX || src.height > INT32_MAX || dst.width > INT32_MAX || dst.height > INT32_MAX)
        return -1;
    try {
        std::vector<Span> spans;
        std::vector<Tap> taps;
        std::vector<uint32_t> sums;
        // The tables get their full capacity here, before any pass runs. The passes then resize
        // within it, so running out of memory cannot leave a half-written destination.
        spans.reserve(dst.width < src.width ? size_t(dst.width) : 0);
        taps.reserve(dst.width < src.width ? 0 : size_t(dst.width));
        if (src.height == dst.height) {
            if (src.width == dst.width)
                CopyRows(src, dst);
            else
                ResampleRows(src, dst, spans, taps);
            return 0;
        }
        if (src.width == dst.width) {
            sums.reserve(size_t(src.width) * kChannels<P>);
            ResampleColumns(src, dst, sums);
            return 0;
        }
        // Columns first, into rows of the source's width and the destination's
        // height (refused beyond the canvas limit).
        if (!EffectCanvasFits(double(src.width), double(dst.height))) return -1;
        // The temporary is as wide as the source and as high as the destination: going from 100 x
        // 50 to 20 x 10, the column pass fills 100 x 10 and the row pass narrows that to 20 x 10.
        auto temporary = make(src.width, dst.height);
        if (!temporary.base) return -1;
        sums.reserve(size_t(src.width) * kChannels<P>);
        ResampleColumns(src, temporary.rows, sums);
        // The view is built again field by field because a Rows of writable pixels does not
        // convert to one of const pixels.
        ResampleRows(Rows<const P>{temporary.rows.base, temporary.rows.stride, temporary.rows.width,
                                   temporary.rows.height},
                     dst, spans, taps);
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// The matrix that maps the destination's pixels to the source's.
struct Inverse
{
    // The first three give the source column, x times m00 plus y times m01 plus m02; the other
    // three give the source row in the same way.
    double m00, m01, m02, m10, m11, m12;
};

// The matrix is first built from source to destination: the source's centre goes to the origin, is
// turned, mirrored and scaled there, and then moves to the destination's centre. It is inverted
// last, because Transform starts from destination pixels and needs to know where each one comes
// from.
Inverse InverseTransform(int64_t dstWidth, int64_t dstHeight, int64_t srcWidth, int64_t srcHeight, float sx,
                         float sy, Util::Degree a, Util::Degree b, bool inverseScale)
{
    Matrix3 m;
    // The centre is (size - 1) / 2 because whole coordinates stand for pixels: 5 columns numbered
    // 0 to 4 have their centre at 2.
    Matrix3::Translate(m, PointF{-float(srcWidth - 1) / 2.0f, -float(srcHeight - 1) / 2.0f});
    // This divides by the scale before the turn, while the scaling after it still follows; with no
    // turn the two cancel. A zero scale skips it, as its reciprocal does not exist.
    if (inverseScale && sx != 0 && sy != 0)
        ScaleMatrixAboutPoint(PointF{}, m, 1 / std::fabs(sx), 1 / std::fabs(sy));
    RotateMatrixAboutPoint(a.Value(), PointF{}, m, b.Value());
    // A negative scale is split into a mirroring here and its absolute value in the scaling below.
    if (sx < 0) FlipMatrixHorizontally(m, 0);
    if (sy < 0) FlipMatrixVertically(m, 0);
    ScaleMatrixAboutPoint(PointF{}, m, std::fabs(sx), std::fabs(sy));
    Matrix3::Translate(m, PointF{float(dstWidth - 1) / 2.0f, float(dstHeight - 1) / 2.0f});
    m.Invert();
    return Inverse{m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2]};
}

// Every destination pixel is written, with one source pixel or with the fill, so a turn or an
// enlargement leaves no holes. Nothing is blended. The source must be a separate buffer, since
// pixels written early could otherwise be read again as source.
template <class P>
void Transform(const Rows<P>& dst, const Rows<const P>& src, const Inverse& m, P fill)
{
    const double w = double(src.width), h = double(src.height);
    for (int64_t y = 0; y < dst.height; ++y) {
        P* row = dst.Row(y);
        for (int64_t x = 0; x < dst.width; ++x) {
            // Positions stay in double until the range test has passed. A NaN fails the test and
            // takes the fill, so it is not converted to an integer.
            const double fu = double(x) * m.m00 + double(y) * m.m01 + m.m02;
            const double fv = double(x) * m.m10 + double(y) * m.m11 + m.m12;
            // Truncated toward zero, so that -0.7 reads column 0.
            row[x] = fu > -1.0 && fu < w && fv > -1.0 && fv < h ? src.Row(int64_t(fv))[int64_t(fu)] : fill;
        }
    }
}

} // namespace ResampleDetail

int ResizeImage(const uint32_t* src, uint32_t srcWidth, uint32_t srcHeight, uint32_t* dst, uint32_t dstWidth,
                uint32_t dstHeight)
{
    using ResampleDetail::Rows;
    // The vector owns the memory that rows and base point into. Returning the struct may move the
    // vector, but its heap block stays in place, so both pointers remain good.
    struct Temporary
    {
        std::vector<uint32_t> words;
        Rows<uint32_t> rows;
        uint32_t* base;
    };
    return ResampleDetail::Resize(Rows<const uint32_t>{src, srcWidth, srcWidth, srcHeight},
                                  Rows<uint32_t>{dst, dstWidth, dstWidth, dstHeight},
                                  [](int64_t w, int64_t h) {
                                      Temporary t;
                                      // A failed allocation throws from here into the try block of
                                      // Resize, which turns it into -1.
                                      t.words.resize(size_t(w) * size_t(h));
                                      t.rows = Rows<uint32_t>{t.words.data(), size_t(w), w, h};
                                      t.base = t.words.data();
                                      return t;
                                  });
}

int ResizeImage(const AlphaPlane& src, AlphaPlane& dst)
{
    using ResampleDetail::Rows;
    struct Temporary
    {
        AlphaPlane plane;
        Rows<uint8_t> rows;
        uint8_t* base;
    };
    return ResampleDetail::Resize(
        Rows<const uint8_t>{src.bytes.data(), size_t(src.stride), src.width, src.height},
        Rows<uint8_t>{dst.bytes.data(), size_t(dst.stride), dst.width, dst.height}, [](int64_t w, int64_t h) {
            // The column pass writes each sample of this plane before the row pass reads it, so
            // its starting contents do not matter. The casts lose nothing, because Resize has
            // already limited both sides to INT32_MAX.
            Temporary t{AlphaPlane(int32_t(w), int32_t(h), AlphaPlane::WrittenWhole{}), {}, nullptr};
            t.rows = Rows<uint8_t>{t.plane.bytes.data(), size_t(t.plane.stride), w, h};
            t.base = t.plane.bytes.data();
            return t;
        });
}

void TransformImage(uint32_t* dst, uint32_t dstWidth, uint32_t dstHeight, const uint32_t* src,
                    uint32_t srcWidth, uint32_t srcHeight, float sx, float sy, Util::Degree a, Util::Degree b,
                    uint32_t fill, bool inverseScale)
{
    using ResampleDetail::Rows;
    // A destination of zero size needs no test here: the loops of Transform simply do not run.
    if (!dst || !src || srcWidth == 0 || srcHeight == 0) return;
    const ResampleDetail::Inverse m = ResampleDetail::InverseTransform(dstWidth, dstHeight, srcWidth,
                                                                       srcHeight, sx, sy, a, b, inverseScale);
    ResampleDetail::Transform(Rows<uint32_t>{dst, dstWidth, dstWidth, dstHeight},
                              Rows<const uint32_t>{src, srcWidth, srcWidth, srcHeight}, m, fill);
}

void TransformImage(AlphaPlane& dst, const AlphaPlane& src, float sx, float sy, Util::Degree a,
                    Util::Degree b, bool inverseScale)
{
    using ResampleDetail::Rows;
    // An empty source leaves the destination as it was; it is not cleared.
    if (src.width <= 0 || src.height <= 0) return;
    const Rows<uint8_t> to{dst.bytes.data(), size_t(dst.stride), dst.width, dst.height};
    const Rows<const uint8_t> from{src.bytes.data(), size_t(src.stride), src.width, src.height};
    // The plain copy needs even size differences. Centring 5 columns in 10 would call for a shift
    // of 2.5, so such sizes go through the matrix.
    if (sx == 1 && sy == 1 && a.Value() == 0 && b.Value() == 0 && (dst.width - src.width) % 2 == 0 &&
        (dst.height - src.height) % 2 == 0) {
        // No scale and no turn: the source lies at the centre as it is.
        std::fill(dst.bytes.begin(), dst.bytes.end(), uint8_t(0));
        // The shifts are negative when the source is the larger one. With 8 columns going into 4,
        // dx is -2, x0 is 2 and x1 is 6, so source columns 2 to 5 land in columns 0 to 3.
        const int32_t dx = (dst.width - src.width) / 2, dy = (dst.height - src.height) / 2;
        for (int32_t y = std::max(0, -dy); y < src.height && y + dy < dst.height; ++y) {
            const int32_t x0 = std::max(0, -dx), x1 = std::min(src.width, dst.width - dx);
            if (x1 > x0) std::memcpy(dst.Row(y + dy) + x0 + dx, src.Row(y) + x0, size_t(x1 - x0));
        }
        return;
    }
    const ResampleDetail::Inverse m = ResampleDetail::InverseTransform(
        dst.width, dst.height, src.width, src.height, sx, sy, a, b, inverseScale);
    ResampleDetail::Transform(to, from, m, uint8_t(0));
}

bool TileTexture(std::vector<uint32_t>& dst, uint32_t dstWidth, uint32_t dstHeight, const uint32_t* texture,
                 uint32_t textureWidth, uint32_t textureHeight, float scaleX, float scaleY)
{
    if (!texture || dstWidth == 0 || dstHeight == 0 || textureWidth == 0 || textureHeight == 0) return false;
    const double tw = std::trunc(double(scaleX) * textureWidth),
                 th = std::trunc(double(scaleY) * textureHeight);
    // A tile of no pixel cannot be repeated; sizes beyond the canvas limit are refused.
    if (!EffectCanvasFits(tw, th) || !EffectCanvasFits(dstWidth, dstHeight)) return false;
    const uint32_t w = uint32_t(tw), h = uint32_t(th);
    std::vector<uint32_t> scaled(size_t(w) * h);
    // The tile is scaled once and then repeated. The texture is read only here, before dst is
    // resized or written.
    TransformImage(scaled.data(), w, h, texture, textureWidth, textureHeight, scaleX, scaleY, Util::Degree(0),
                   Util::Degree(0), 0, false);
    const size_t count = size_t(dstWidth) * dstHeight;
    // The buffer is kept when its size already fits; its old contents are of no use, as each word
    // is overwritten below.
    if (dst.size() != count) dst.resize(count);
    for (uint32_t y = 0; y < dstHeight; ++y) {
        // Tiles start at the top left corner and are cut at the right and lower edges: with a tile
        // 3 wide, column 7 reads tile column 1.
        const uint32_t* tile = scaled.data() + size_t(y % h) * w;
        uint32_t* row = dst.data() + size_t(y) * dstWidth;
        for (uint32_t x = 0; x < dstWidth; ++x)
            row[x] = tile[x % w];
    }
    return true;
}

// The weights are fractions of 65536 and should add up to that. Two pixels of alpha 255 and 0 at
// 32768 each give t = 8355840, and rounding makes the alpha 128. Colours are divided by t, the
// weighted alpha, so a fully transparent pixel does not tint the result.
uint32_t BlendFourPixels(const uint32_t pixels[4], const uint32_t weights[4])
{
    uint64_t t = 0;
    for (int i = 0; i < 4; ++i)
        t += uint64_t(weights[i]) * (pixels[i] >> 24);
    const uint64_t alpha = (t + 32768) >> 16;
    // Alpha that rounds to 0 gives an empty word, and the divisions below are never reached with t
    // at 0.
    if (alpha == 0 || t == 0) return 0;
    uint32_t out = uint32_t(std::min<uint64_t>(alpha, 255)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint64_t sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += uint64_t(weights[i]) * (pixels[i] >> 24) * (pixels[i] >> shift & 255);
        out |= uint32_t(sum / t) << shift;
    }
    return out;
}

uint32_t SampleBilinear(PointF point, const uint32_t* bits, uint32_t width, uint32_t height)
{
    if (!bits || width == 0 || height == 0) return 0;
    // Written as a negation so that a NaN coordinate also counts as outside.
    if (!(point.x >= 0.0f && point.x < float(width) && point.y >= 0.0f && point.y < float(height))) return 0;
    // For very large widths float(width) can round up, so a point that passes the test may still
    // lie past the last column; the limit brings it back.
    const uint32_t x0 = std::min(uint32_t(std::floor(point.x)), width - 1);
    const uint32_t y0 = std::min(uint32_t(std::floor(point.y)), height - 1);
    // In the last column or row the neighbour is the pixel itself, so the edge keeps its colour
    // and does not fade out.
    const uint32_t x1 = x0 + 1 < width ? x0 + 1 : x0, y1 = y0 + 1 < height ? y0 + 1 : y0;
    const uint32_t fx = uint32_t((point.x - float(x0)) * 256.0f),
                   fy = uint32_t((point.y - float(y0)) * 256.0f);
    const uint32_t pixels[4] = {bits[size_t(y0) * width + x0], bits[size_t(y0) * width + x1],
                                bits[size_t(y1) * width + x0], bits[size_t(y1) * width + x1]};
    // The four products add up to 256 x 256 = 65536, the total BlendFourPixels expects. At x =
    // 1.25 and a whole y, fx is 64 and fy is 0, so the weights are 49152, 16384, 0 and 0.
    const uint32_t weights[4] = {(256 - fy) * (256 - fx), (256 - fy) * fx, fy * (256 - fx), fy * fx};
    return BlendFourPixels(pixels, weights);
}

uint32_t AlphaWeightedAverage(const uint32_t* pixels, size_t count)
{
    if (!pixels) return 0;
    // No pixels at all give transparent white, whereas pixels that are all transparent give 0
    // below.
    if (count == 0) return 0x00FFFFFFu;
    uint64_t total = 0;
    for (size_t i = 0; i < count; ++i)
        total += pixels[i] >> 24;
    if (total == 0) return 0;
    // Alpha is the plain mean over all pixels, while the colours are weighted by alpha. 0xFFFF0000
    // together with 0x00000000 gives 0x7FFF0000: half the alpha, but still full red.
    uint32_t out = uint32_t(total / count) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint64_t sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum += uint64_t(pixels[i] >> 24) * (pixels[i] >> shift & 255);
        out |= uint32_t(sum / total) << shift;
    }
    return out;
}

// All four corners are mapped and the upright box around them is returned, because after a turn
// any corner can be the outermost one.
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
    // The first corner sets all four limits, so the zeros above do not pull the box toward the
    // origin.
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
    // Alignments 0 to 8 name the points of a 3 x 3 grid over r, row by row from the top left. The
    // centre set here serves 4 and every value outside that range.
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
    // The chosen point of r is the fixed point of the turn and the scaling, and both angles are
    // passed with their signs reversed.
    OptRectF result = TransformedBounds(p, rect, sx, sy, -a, -b);
    if (distance * pixelScaleX != 0 || distance * pixelScaleY != 0) {
        // The factor is pi / 180, since std::sin takes radians. A direction of 90 with distance 10
        // moves the box by 10 x pixelScaleY along y and practically not at all along x.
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
    // The growth is turned into whole pixels, rounded up, and added on both sides: a growth of 1.2
    // at scale 1 gives 2, so x drops by 2 and the width gains 4. It comes after the transform, so
    // sx and sy do not stretch it.
    const float gx = float(CeilToInt(double(growth) * pixelScaleX));
    const float gy = float(CeilToInt(double(growth) * pixelScaleY));
    result.x -= gx;
    result.y -= gy;
    result.width += 2 * gx;
    result.height += 2 * gy;
    return result;
}

} // namespace Qel::Shape::Render
