/*
 * Combines pixel buffers and alpha planes: masks are made, coloured, inverted and multiplied,
 * layers are composited, and a picture is faded along a line. Most operations first reduce the two
 * sizes and an offset to an Overlap, then walk only the destination pixels inside it, so an offset
 * may be negative or push the source off the destination. Several operations come twice, once for
 * 32-bit words with alpha in the top byte and once for planes of alpha bytes. The arithmetic is
 * integer and truncating, and the shift by 8 that stands in for a division by 255 loses a little
 * on each pass.
 */
#include "shape/effects/primitives/compositing.h"

#include "shape/effects/primitives/lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Qel::Shape::Render {

namespace CompositingDetail {

// The visited part of a placement: destination columns x0..x1 - 1 and rows
// y0..y1 - 1 (empty when x1 <= x0 or y1 <= y0).
struct Overlap
{
    int64_t x0, x1, y0, y1;
    // Offset of the source within the destination: destination column x reads source column x -
    // dx, and rows follow dy in the same way.
    int64_t dx, dy;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// Works in 64 bits so that offset plus size cannot overflow. A source 4 wide at dx = -2 on a
// destination 10 wide gives x0 = 0 and x1 = 2, which reads source columns 2 and 3.
Overlap Place(int64_t dstWidth, int64_t dstHeight, int64_t srcWidth, int64_t srcHeight, int64_t dx,
              int64_t dy)
{
    return Overlap{std::max<int64_t>(0, dx),
                   std::min(dstWidth, dx + srcWidth),
                   std::max<int64_t>(0, dy),
                   std::min(dstHeight, dy + srcHeight),
                   dx,
                   dy};
}

// The rectangles of CompositeOver and ApplyAlphaMask as a placement of the
// source at the destination origin minus the source origin, cut to the
// destination rectangle's size.
Overlap PlaceRects(const OptRect& srcRect, uint32_t srcWidth, uint32_t srcHeight, const OptRect& dstRect,
                   uint32_t dstWidth, uint32_t dstHeight)
{
    // Only the origin of the source rectangle counts; its width and height are not read.
    Overlap o = Place(dstWidth, dstHeight, srcWidth, srcHeight, int64_t(dstRect.x) - srcRect.x,
                      int64_t(dstRect.y) - srcRect.y);
    // A source origin above 0 moves the placement left of the destination rectangle, so the start
    // is brought back to the rectangle's edge.
    o.x0 = std::max<int64_t>(o.x0, dstRect.x);
    o.y0 = std::max<int64_t>(o.y0, dstRect.y);
    // A negative width or height counts as 0 and leaves nothing to visit.
    o.x1 = std::min<int64_t>(o.x1, int64_t(dstRect.x) + std::max<LONG>(dstRect.width, 0));
    o.y1 = std::min<int64_t>(o.y1, int64_t(dstRect.y) + std::max<LONG>(dstRect.height, 0));
    return o;
}

uint32_t AlphaOf(uint32_t w)
{
    return w >> 24;
}

uint32_t WithAlpha(uint32_t w, uint32_t a)
{
    return (w & 0x00FFFFFFu) | a << 24;
}

// Product of two alphas with a shift in place of the division by 255: 255 with 255 gives 254, so
// even a full mask lowers the value by one.
uint32_t Scaled(uint32_t a, uint32_t m)
{
    return a * m >> 8;
}

// The ends are taken exactly, which the shift alone would not do: alpha 200 under mask 255 stays
// 200, where Scaled would give 199.
uint32_t MaskedAlpha(uint32_t alpha, uint32_t mask)
{
    return mask == 0 ? 0 : mask == 255 ? alpha : Scaled(alpha, mask);
}

// A source word over a destination word (the cases in this order: an opaque
// source or a transparent destination takes the source; a transparent source
// leaves the destination; an opaque destination mixes by the source alpha;
// else both alphas weigh).
uint32_t Over(uint32_t s, uint32_t d)
{
    const uint32_t t = AlphaOf(s), u = AlphaOf(d);
    // These early returns also guarantee that both alphas are at least 1 further down, so the
    // divisor a is never 0.
    if (t == 255 || u == 0) return s;
    if (t == 0) return d;
    uint32_t out = 0;
    // With source alpha 128, source channel 200 and destination channel 100: (25600 + 12700) >> 8
    // gives 149. The result stays fully opaque.
    if (u == 255) {
        for (int shift = 0; shift < 24; shift += 8)
            out |= (((s >> shift & 255) * t + (d >> shift & 255) * (255 - t)) >> 8) << shift;
        return out | 0xFF000000u;
    }
    // The combined alpha in units of 1/255. It equals the sum of the two channel weights, u(255 -
    // t) + 255t, so a weighted channel cannot exceed 255. Two alphas of 128 give 48896, stored as
    // 191.
    const uint32_t a = 65025 - (255 - u) * (255 - t);
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((u * (255 - t) * (d >> shift & 255) + 255 * t * (s >> shift & 255)) / a) << shift;
    return out | (a >> 8) << 24;
}

// Keyed on the base channel: b = 100 and l = 200 give 20000 >> 7 = 156.
uint32_t OverlayChannel(uint32_t b, uint32_t l)
{
    return b < 128 ? (b * l) >> 7 : 255 - (((255 - b) * (255 - l)) >> 7);
}

} // namespace CompositingDetail

// Copies the source's alpha onto white words. Destination pixels outside the overlap keep their
// contents, and the result is 0 in every case.
int MaskFromAlpha(uint32_t* dst, uint32_t dstWidth, uint32_t dstHeight, const uint32_t* src,
                  uint32_t srcWidth, uint32_t srcHeight, int32_t dx, int32_t dy)
{
    const CompositingDetail::Overlap o =
        CompositingDetail::Place(dstWidth, dstHeight, srcWidth, srcHeight, dx, dy);
    if (!dst || !src || o.Empty()) return 0;
    for (int64_t y = o.y0; y < o.y1; ++y) {
        // Shifted back by dx so that s and d share the index x.
        const uint32_t* s = src + size_t(y - dy) * srcWidth - dx;
        uint32_t* d = dst + size_t(y) * dstWidth;
        for (int64_t x = o.x0; x < o.x1; ++x)
            d[x] = (s[x] & 0xFF000000u) | 0x00FFFFFFu;
    }
    return 0;
}

// Both buffers are aligned at their top left corners. The source's alpha is scaled by the colour's
// alpha, so an opaque source in an opaque colour comes out at 254.
int ColorizeMask(uint32_t color, uint32_t* dst, uint32_t dstWidth, uint32_t dstHeight, const uint32_t* src,
                 uint32_t srcWidth, uint32_t srcHeight)
{
    const CompositingDetail::Overlap o =
        CompositingDetail::Place(dstWidth, dstHeight, srcWidth, srcHeight, 0, 0);
    if (!dst || !src || o.Empty()) return 0;
    const uint32_t rgb = color & 0x00FFFFFFu, alpha = color >> 24;
    for (int64_t y = o.y0; y < o.y1; ++y) {
        const uint32_t* s = src + size_t(y) * srcWidth;
        uint32_t* d = dst + size_t(y) * dstWidth;
        for (int64_t x = o.x0; x < o.x1; ++x)
            d[x] = rgb | CompositingDetail::Scaled(s[x] >> 24, alpha) << 24;
    }
    return 0;
}

int ColorizeInverseMask(uint32_t color, uint32_t* dst, uint32_t dstWidth, uint32_t dstHeight,
                        const uint32_t* src, uint32_t srcWidth, uint32_t srcHeight, int32_t dx, int32_t dy)
{
    if (!dst) return 0;
    // Outside the source the silhouette counts as transparent, so its complement is the whole
    // colour. Filling first covers that area, and it also happens when the source is null or lies
    // wholly outside. The fill keeps an opaque colour at 255, while a transparent source pixel
    // inside the overlap gives 254.
    std::fill(dst, dst + size_t(dstWidth) * dstHeight, color);
    const CompositingDetail::Overlap o =
        CompositingDetail::Place(dstWidth, dstHeight, srcWidth, srcHeight, dx, dy);
    if (!src || o.Empty()) return 0;
    const uint32_t rgb = color & 0x00FFFFFFu, alpha = color >> 24;
    for (int64_t y = o.y0; y < o.y1; ++y) {
        const uint32_t* s = src + size_t(y - dy) * srcWidth - dx;
        uint32_t* d = dst + size_t(y) * dstWidth;
        for (int64_t x = o.x0; x < o.x1; ++x)
            d[x] = rgb | CompositingDetail::Scaled(255 - (s[x] >> 24), alpha) << 24;
    }
    return 0;
}

// Scales the destination's alpha by the mask's and keeps its colour. Pixels the mask does not
// cover keep their alpha; they are not cleared.
int MultiplyAlphaByMask(uint32_t* dst, uint32_t dstWidth, uint32_t dstHeight, const uint32_t* mask,
                        uint32_t maskWidth, uint32_t maskHeight, int32_t dx, int32_t dy)
{
    const CompositingDetail::Overlap o =
        CompositingDetail::Place(dstWidth, dstHeight, maskWidth, maskHeight, dx, dy);
    if (!dst || !mask || o.Empty()) return 0;
    for (int64_t y = o.y0; y < o.y1; ++y) {
        const uint32_t* m = mask + size_t(y - dy) * maskWidth - dx;
        uint32_t* d = dst + size_t(y) * dstWidth;
        for (int64_t x = o.x0; x < o.x1; ++x) {
            const uint32_t a = m[x] >> 24;
            d[x] = CompositingDetail::WithAlpha(d[x], a == 0 ? 0 : CompositingDetail::Scaled(a, d[x] >> 24));
        }
    }
    return 0;
}

// Needs no test for an empty overlap, since the loops do not run then.
void CompositeOver(const OptRect& srcRect, const uint32_t* src, uint32_t srcWidth, uint32_t srcHeight,
                   const OptRect& dstRect, uint32_t* dst, uint32_t dstWidth, uint32_t dstHeight)
{
    if (!src || !dst) return;
    const CompositingDetail::Overlap o =
        CompositingDetail::PlaceRects(srcRect, srcWidth, srcHeight, dstRect, dstWidth, dstHeight);
    for (int64_t y = o.y0; y < o.y1; ++y) {
        const uint32_t* s = src + size_t(y - o.dy) * srcWidth - o.dx;
        uint32_t* d = dst + size_t(y) * dstWidth;
        for (int64_t x = o.x0; x < o.x1; ++x)
            d[x] = CompositingDetail::Over(s[x], d[x]);
    }
}

// The destination supplies the mask and receives the result: each visited word becomes the source
// pixel, its alpha scaled by the alpha the destination held before. The destination's own colour
// is lost.
void ApplyAlphaMask(const OptRect& srcRect, const uint32_t* src, uint32_t srcWidth, uint32_t srcHeight,
                    const OptRect& dstRect, uint32_t* dst, uint32_t dstWidth, uint32_t dstHeight)
{
    if (!src || !dst) return;
    const CompositingDetail::Overlap o =
        CompositingDetail::PlaceRects(srcRect, srcWidth, srcHeight, dstRect, dstWidth, dstHeight);
    for (int64_t y = o.y0; y < o.y1; ++y) {
        const uint32_t* s = src + size_t(y - o.dy) * srcWidth - o.dx;
        uint32_t* d = dst + size_t(y) * dstWidth;
        for (int64_t x = o.x0; x < o.x1; ++x)
            d[x] = CompositingDetail::WithAlpha(s[x], CompositingDetail::MaskedAlpha(s[x] >> 24, d[x] >> 24));
    }
}

// Fades the picture's alpha along the line from (x1, y1) to (x2, y2). A table of alphas is built
// along the line, then each pixel is projected on the line and looks up its entry. A line of zero
// or non-finite length leaves the picture unchanged.
int FadeAlongLine(uint32_t* bits, uint32_t width, uint32_t height, float x1, float y1, float x2, float y2,
                  int32_t startAlpha, int32_t endAlpha)
{
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!bits || width == 0 || height == 0 || !(length > 0.0f) || !std::isfinite(length)) return 0;
    const float ux = dx / length, uy = dy / length;
    int64_t steps = 64;
    double n = std::trunc((double(length) + 0.5) * double(steps));
    // The table starts at 64 entries per pixel of length and is made coarser until it has at most
    // 65536 entries or one per pixel. A length of 2000 gives 128032 entries at 64 steps, so 32
    // steps and 64016 entries are used.
    while (n > 65536 && steps != 1) {
        steps /= 2;
        n = std::trunc((double(length) + 0.5) * double(steps));
    }
    if (n < 1 || n > double(kEffectCanvasPixelLimit)) return 0;
    const int64_t count = int64_t(n);
    std::vector<int32_t> ramp(static_cast<size_t>(count));
    // Dividing by count, not count - 1, stops the last entry just short of the end alpha: from 255
    // to 0 over 6432 entries it is 1. The product is formed in 64 bits.
    for (int64_t k = 0; k < count; ++k)
        ramp[size_t(k)] = startAlpha + int32_t(k * (int64_t(endAlpha) - startAlpha) / count);
    // The projection of each pixel on the line, in steps: per-column and
    // per-row terms summed.
    std::vector<float> columns(width), rows(height);
    const float s = float(steps);
    for (uint32_t x = 0; x < width; ++x)
        columns[x] = s * ((float(x) - x1) * ux);
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = s * ((float(y) - y1) * uy);
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t* row = bits + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t a = row[x] >> 24;
            if (a == 0) continue;
            const float projection = std::nearbyint(columns[x] + rows[y]);
            // Pixels before the start take the first entry and those past the end the last one.
            // The limits are applied before the conversion to an integer index.
            const int64_t k = projection <= 0.0f               ? 0
                              : projection >= float(count - 1) ? count - 1
                                                               : int64_t(projection);
            // Start and end alpha may lie outside 0 to 255; limiting after the interpolation keeps
            // the slope between them.
            const uint32_t r = uint32_t(std::clamp(ramp[size_t(k)], 0, 255));
            // An opaque pixel takes the table's alpha exactly; others are scaled, so 128 with 128
            // gives 64.
            row[x] = CompositingDetail::WithAlpha(row[x], a == 255 ? r : std::min<uint32_t>(255, r * a >> 8));
        }
    }
    return 0;
}

// The compositing step shared by the blend modes: src over dst, with the source alpha scaled by
// the opacity. A scaled alpha of 0 gives dst back unchanged.
uint32_t CompositePixel(uint32_t dst, uint32_t src, float opacity)
{
    const float scaled = float(src >> 24) * opacity;
    // Truncates, so alpha 255 at opacity 0.5 gives 127. Negative, NaN and huge products count as
    // 0. An opacity above 1 is not limited but wraps: 255 x 2 = 510 becomes 254, so callers should
    // pass 0 to 1.
    const uint32_t sa = scaled >= 0.0f && scaled < 2147483648.0f ? uint32_t(int64_t(scaled)) & 255u : 0u;
    const uint32_t da = dst >> 24;
    const uint32_t a = 65025 - (255 - da) * (255 - sa);
    // Both alphas are 0 here, and a is the divisor below.
    if (a == 0) return dst;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((dst >> shift & 255) * da * (255 - sa) + (src >> shift & 255) * sa * 255) / a) << shift;
    // Dividing by 255 keeps an opaque destination at exactly 255.
    return out | (a / 255) << 24;
}

void OverlayBlend(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity)
{
    if (!base || !layer) return;
    const size_t count = size_t(width) * height;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t b = base[i], l = layer[i];
        uint32_t blended = l & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            blended |= CompositingDetail::OverlayChannel(b >> shift & 255, l >> shift & 255) << shift;
        base[i] = CompositePixel(b, blended, opacity);
    }
}

// Copies the covered bytes as they are, without blending, and leaves the rest of dst alone. The
// two planes must not share memory, as memcpy requires.
void PlaceAlpha(AlphaPlane& dst, const AlphaPlane& src, int32_t dx, int32_t dy)
{
    const CompositingDetail::Overlap o =
        CompositingDetail::Place(dst.width, dst.height, src.width, src.height, dx, dy);
    if (o.Empty()) return;
    for (int64_t y = o.y0; y < o.y1; ++y)
        std::memcpy(dst.Row(int32_t(y)) + o.x0, src.Row(int32_t(y - dy)) + (o.x0 - dx), size_t(o.x1 - o.x0));
}

void ColorizeMask(AlphaPlane& plane, uint32_t colourAlpha)
{
    // An alpha above 255 leaves the plane unchanged, whereas ColorizeInverseMask below keeps its
    // low 8 bits.
    if (colourAlpha > 255) return;
    for (uint8_t& a : plane.bytes)
        a = uint8_t(CompositingDetail::Scaled(a, colourAlpha));
}

void ColorizeInverseMask(AlphaPlane& dst, uint32_t colourAlpha, const AlphaPlane& src, int32_t dx, int32_t dy)
{
    // As in the word version, the area beyond the source gets the full colour alpha, and the
    // overlap is then written over it.
    std::fill(dst.bytes.begin(), dst.bytes.end(), uint8_t(colourAlpha & 255));
    const CompositingDetail::Overlap o =
        CompositingDetail::Place(dst.width, dst.height, src.width, src.height, dx, dy);
    for (int64_t y = o.y0; y < o.y1; ++y) {
        const uint8_t* s = src.Row(int32_t(y - dy)) - dx;
        uint8_t* d = dst.Row(int32_t(y));
        for (int64_t x = o.x0; x < o.x1; ++x)
            d[x] = uint8_t(CompositingDetail::Scaled(255 - s[x], colourAlpha & 255));
    }
}

void MultiplyAlphaByMask(AlphaPlane& dst, const AlphaPlane& mask, int32_t dx, int32_t dy)
{
    const CompositingDetail::Overlap o =
        CompositingDetail::Place(dst.width, dst.height, mask.width, mask.height, dx, dy);
    for (int64_t y = o.y0; y < o.y1; ++y) {
        const uint8_t* m = mask.Row(int32_t(y - dy)) - dx;
        uint8_t* d = dst.Row(int32_t(y));
        // Bytes outside the overlap keep their value.
        for (int64_t x = o.x0; x < o.x1; ++x)
            d[x] = m[x] == 0 ? 0 : uint8_t(CompositingDetail::Scaled(m[x], d[x]));
    }
}

void CompositeOver(const AlphaPlane& src, uint32_t color, int32_t srcX, int32_t srcY, uint32_t* dst,
                   uint32_t dstWidth, uint32_t dstHeight)
{
    if (!dst) return;
    // srcX and srcY name the source pixel that falls on the destination's origin, hence the
    // negated offset: with srcX = 3, destination column 0 reads source column 3. Widening before
    // the negation keeps the smallest 32-bit value valid.
    const CompositingDetail::Overlap o =
        CompositingDetail::Place(dstWidth, dstHeight, src.width, src.height, -int64_t(srcX), -int64_t(srcY));
    const uint32_t rgb = color & 0x00FFFFFFu;
    for (int64_t y = o.y0; y < o.y1; ++y) {
        const uint8_t* s = src.Row(int32_t(y + srcY)) + srcX;
        uint32_t* d = dst + size_t(y) * dstWidth;
        // The plane supplies the alpha alone; the colour's own alpha has been masked off, so it
        // must already be worked into the plane.
        for (int64_t x = o.x0; x < o.x1; ++x)
            d[x] = CompositingDetail::Over(rgb | uint32_t(s[x]) << 24, d[x]);
    }
}

QEL_EFFECT_LANES_CLONES void ApplyAlphaMask(const AlphaPlane& mask, uint32_t* picture, uint32_t width,
                                            uint32_t height)
{
    if (!picture) return;
    // Mask and picture are aligned at the top left corner, and picture pixels beyond the mask keep
    // their alpha.
    const int64_t w = std::min<int64_t>(mask.width, width), h = std::min<int64_t>(mask.height, height);
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* m = mask.Row(int32_t(y));
        uint32_t* p = picture + size_t(y) * width;
        // Here the picture keeps its colour and the mask is only read, the reverse of the roles in
        // the word version.
        for (int64_t x = 0; x < w; ++x)
            p[x] = CompositingDetail::WithAlpha(p[x], CompositingDetail::MaskedAlpha(p[x] >> 24, m[x]));
    }
}

} // namespace Qel::Shape::Render
