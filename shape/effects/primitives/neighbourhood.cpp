/*
 * Recomputes each pixel of a picture from its surroundings, writing the results straight into the
 * caller's buffer. So that finished pixels do not feed into later ones, the input is read from a
 * record made before the loop: a copy of the pixels, the YIQ planes in the mean shift, or the
 * separate source a caller may give the motion blur. Pixels are 32-bit words with alpha in the top
 * byte, then red, green and blue. The square and rectangular windows of the median and paint
 * filters shrink at the borders, so fewer pixels count there.
 */
#include "shape/effects/primitives/neighbourhood.h"

#include "shape/core/matrix3.h"
#include "shape/effects/primitives/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace Qel::Shape::Render {

namespace NeighbourhoodDetail {

// A null buffer counts as empty, so one test for 0 covers null and zero sizes alike. The product
// is taken in size_t: in 32 bits, 65536 x 65536 would wrap to 0.
size_t Count(const uint32_t* bits, uint32_t width, uint32_t height)
{
    return bits ? size_t(width) * height : 0;
}

// The weights add up to 1024, so the shift by 10 brings white back to exactly 255 and the result
// fits a byte.
inline uint32_t Luma(uint32_t pixel)
{
    return (218 * (pixel >> 16 & 255u) + 732 * (pixel >> 8 & 255u) + 74 * (pixel & 255u)) >> 10;
}

inline int32_t Channel(uint32_t pixel, int shift)
{
    return int32_t(pixel >> shift & 255u);
}

// The rows (or columns) a window of the size starting before from covers,
// cut to [0, limit).
struct WindowSpan
{
    int64_t first;
    int64_t last; // one past
};
// The end is derived from the uncut start, so a window at the border gets shorter and does not
// slide inward: size 3 at centre 0 covers [0, 2). An even size reaches one further before the
// centre than after it: size 4 at centre 5 covers 3 to 6. Size 0 gives an empty span.
inline WindowSpan Span(int64_t centre, uint32_t size, int64_t limit)
{
    const int64_t first = centre - int64_t(size / 2);
    return WindowSpan{std::max<int64_t>(first, 0), std::min<int64_t>(first + int64_t(size), limit)};
}

} // namespace NeighbourhoodDetail

bool Convolve3x3(uint32_t width, uint32_t* bits, uint32_t height, const ConvolutionKernel& kernel)
{
    if (NeighbourhoodDetail::Count(bits, width, height) == 0 || kernel.divisor == 0) return false;
    // Without an inner pixel there is nothing to compute; this counts as success, with the buffer
    // unchanged.
    if (width < 3 || height < 3) return true;
    const std::vector<uint32_t> copy(bits, bits + size_t(width) * height);
    for (uint32_t y = 1; y + 1 < height; ++y) {
        for (uint32_t x = 1; x + 1 < width; ++x) {
            uint32_t out = bits[size_t(y) * width + x] & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                int64_t sum = 0;
                for (int k = 0; k < 9; ++k) {
                    // k runs through the window row by row, k / 3 giving the row and k % 3 the
                    // column. The loops start at 1 and stop one short of the end, so neither index
                    // leaves the copy.
                    const uint32_t p = copy[size_t(y + k / 3 - 1) * width + (x + k % 3 - 1)];
                    // Each product loses its fraction before it is added: a weight of 0.5 on a
                    // channel of 5 adds 2, and -0.5 adds -2. Adding first and cutting once would
                    // give other results.
                    sum += int64_t(kernel.weights[k] * float(NeighbourhoodDetail::Channel(p, shift)));
                }
                const int64_t v = sum / kernel.divisor + kernel.offset;
                out |= uint32_t(std::clamp<int64_t>(v, 0, 255)) << shift;
            }
            bits[size_t(y) * width + x] = out;
        }
    }
    return true;
}

bool DetectEdges(uint32_t width, uint32_t* bits, uint32_t height)
{
    if (NeighbourhoodDetail::Count(bits, width, height) == 0) return false;
    const std::vector<uint32_t> copy(bits, bits + size_t(width) * height);
    // Tests the signed coordinates before they are turned into an index, so -1 is caught here and
    // cannot become a huge offset.
    auto at = [&](int64_t x, int64_t y, uint32_t self) {
        return x < 0 || y < 0 || x >= int64_t(width) || y >= int64_t(height)
                   ? self
                   : copy[size_t(y) * width + size_t(x)];
    };
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const int64_t ix = x, iy = y;
            const uint32_t self = copy[size_t(y) * width + x];
            const uint32_t aboveRight = at(ix + 1, iy - 1, self), belowLeft = at(ix - 1, iy + 1, self);
            const uint32_t belowRight = at(ix + 1, iy + 1, self), aboveLeft = at(ix - 1, iy - 1, self);
            const uint32_t above = at(ix, iy - 1, self), below = at(ix, iy + 1, self);
            const uint32_t right = at(ix + 1, iy, self), left = at(ix - 1, iy, self);
            uint32_t out = self & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                auto diff = [shift](uint32_t a, uint32_t b) {
                    return std::abs(NeighbourhoodDetail::Channel(a, shift) -
                                    NeighbourhoodDetail::Channel(b, shift));
                };
                // No limiting is needed, since two bytes differ by at most 255. With left 10 and
                // right 200 the result is at least 190. In a corner, both ends of one diagonal
                // fall outside and that pair gives 0.
                const int32_t v = std::max({diff(aboveRight, belowLeft), diff(belowRight, aboveLeft),
                                            diff(above, below), diff(right, left)});
                out |= uint32_t(v) << shift;
            }
            bits[size_t(y) * width + x] = out;
        }
    }
    return true;
}

bool MedianFilter(uint32_t window, uint32_t* bits, uint32_t width, uint32_t height)
{
    if (NeighbourhoodDetail::Count(bits, width, height) == 0 || window == 0) return false;
    // A window of one pixel would replace each pixel with itself.
    if (window == 1) return true;
    const std::vector<uint32_t> copy(bits, bits + size_t(width) * height);
    std::vector<uint32_t> lumas(copy.size());
    for (size_t i = 0; i < copy.size(); ++i)
        lumas[i] = NeighbourhoodDetail::Luma(copy[i]);
    // Keys of luma and position: the window's order is fixed even among
    // pixels of one luma.
    std::vector<uint64_t> keys;
    keys.reserve(size_t(window) * window);
    for (uint32_t y = 0; y < height; ++y) {
        const NeighbourhoodDetail::WindowSpan rows = NeighbourhoodDetail::Span(y, window, height);
        for (uint32_t x = 0; x < width; ++x) {
            const NeighbourhoodDetail::WindowSpan columns = NeighbourhoodDetail::Span(x, window, width);
            keys.clear();
            for (int64_t wy = rows.first; wy < rows.last; ++wy)
                for (int64_t wx = columns.first; wx < columns.last; ++wx) {
                    const size_t i = size_t(wy) * width + size_t(wx);
                    // The luma sits above bit 40 and decides the order; the pixel's index below it
                    // breaks ties in row order and later leads back to the pixel. This needs
                    // indices below 2^40.
                    keys.push_back(uint64_t(lumas[i]) << 40 | i);
                }
            // The window holds at least its centre, so there is a middle element. For an even
            // count it is the upper of the two: a 3 x 3 window cut to 4 pixels in a corner takes
            // the third smallest.
            const auto middle = keys.begin() + ptrdiff_t(keys.size() / 2);
            // Only the middle key has to be in its sorted place, which costs less than sorting the
            // whole window.
            std::nth_element(keys.begin(), middle, keys.end());
            bits[size_t(y) * width + x] = copy[size_t(*middle & ((uint64_t(1) << 40) - 1))];
        }
    }
    return true;
}

bool PaintFilter(uint32_t* bits, uint32_t width, uint32_t height, uint32_t windowWidth, uint32_t windowHeight,
                 uint32_t levels)
{
    if (NeighbourhoodDetail::Count(bits, width, height) == 0 || levels >= 255) return false;
    // The bin counts are bytes: a window holds at most 255 pixels.
    if (uint64_t(windowWidth) * windowHeight > 255) return false;
    const std::vector<uint32_t> copy(bits, bits + size_t(width) * height);
    std::vector<uint8_t> binOf(copy.size());
    // With 4 levels a luma of 100 gives 1.57 and falls into bin 1. With 0 levels all pixels share
    // bin 0, and the filter becomes a plain mean of the window.
    const double perLuma = double(levels) / 255.0;
    for (size_t i = 0; i < copy.size(); ++i)
        binOf[i] = uint8_t(perLuma * double(NeighbourhoodDetail::Luma(copy[i])));
    struct PaintBin
    {
        uint32_t count = 0;
        uint32_t red = 0, green = 0, blue = 0;
    };
    // All bins are zero whenever a new pixel starts. The list of used bins upholds this: it names
    // the bins the window touched, so only those are searched and reset, not all 256.
    std::array<PaintBin, 256> bins{};
    std::vector<uint8_t> used;
    used.reserve(256);
    for (uint32_t y = 0; y < height; ++y) {
        const NeighbourhoodDetail::WindowSpan rows = NeighbourhoodDetail::Span(y, windowHeight, height);
        for (uint32_t x = 0; x < width; ++x) {
            const NeighbourhoodDetail::WindowSpan columns = NeighbourhoodDetail::Span(x, windowWidth, width);
            used.clear();
            for (int64_t wy = rows.first; wy < rows.last; ++wy)
                for (int64_t wx = columns.first; wx < columns.last; ++wx) {
                    const size_t i = size_t(wy) * width + size_t(wx);
                    PaintBin& bin = bins[binOf[i]];
                    if (bin.count++ == 0) used.push_back(binOf[i]);
                    bin.red += copy[i] >> 16 & 255u;
                    bin.green += copy[i] >> 8 & 255u;
                    bin.blue += copy[i] & 255u;
                }
            // Happens when the window has a zero width or height; the pixel then stays as it is.
            // No bin was touched, so there is nothing to reset.
            if (used.empty()) continue;
            // The used bins are listed in the order the window met them, not by number, so a tie
            // has to compare the bin numbers as well.
            uint8_t best = used[0];
            for (uint8_t b : used)
                if (bins[b].count > bins[best].count || (bins[b].count == bins[best].count && b < best))
                    best = b;
            const PaintBin& winner = bins[best];
            uint32_t& pixel = bits[size_t(y) * width + x];
            pixel = (pixel & 0xFF000000u) | (winner.red / winner.count) << 16 |
                    (winner.green / winner.count) << 8 | winner.blue / winner.count;
            for (uint8_t b : used)
                bins[b] = PaintBin{};
        }
    }
    return true;
}

bool MeanShiftFilter(float colorRadius, uint32_t* bits, uint32_t width, uint32_t height,
                     uint32_t spatialRadius)
{
    const size_t count = NeighbourhoodDetail::Count(bits, width, height);
    if (count == 0) return false;
    // The planes are filled before any pixel is written and are all the search reads, so the
    // results can go into the same buffer.
    std::vector<float> ys(count), is(count), qs(count);
    for (size_t i = 0; i < count; ++i) {
        const float r = float(bits[i] >> 16 & 255u), g = float(bits[i] >> 8 & 255u),
                    b = float(bits[i] & 255u);
        ys[i] = 0.299f * r + 0.587f * g + 0.114f * b;
        is[i] = 0.5957f * r - 0.2744f * g - 0.3212f * b;
        qs[i] = 0.2114f * r - 0.5226f * g + 0.3111f * b;
    }
    const int64_t rs = spatialRadius;
    const float rc2 = colorRadius * colorRadius;
    const int64_t rs2 = rs * rs;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = size_t(y) * width + x;
            // The search starts at the pixel's own place and colour. The centre then wanders, but
            // a rounded mean of columns and rows inside the picture stays inside it.
            int64_t cx = x, cy = y;
            float cY = ys[at], cI = is[at], cQ = qs[at];
            for (int iteration = 0; iteration < 100; ++iteration) {
                double sx = 0, sy = 0, sY = 0, sI = 0, sQ = 0;
                uint32_t n = 0;
                const int64_t y0 = std::max<int64_t>(0, cy - rs), y1 = std::min<int64_t>(height - 1, cy + rs);
                const int64_t x0 = std::max<int64_t>(0, cx - rs), x1 = std::min<int64_t>(width - 1, cx + rs);
                for (int64_t wy = y0; wy <= y1; ++wy) {
                    for (int64_t wx = x0; wx <= x1; ++wx) {
                        // Cuts the square window to a disc; squared distances are compared, which
                        // saves the roots here and in the colour test.
                        if ((wx - cx) * (wx - cx) + (wy - cy) * (wy - cy) > rs2) continue;
                        const size_t i = size_t(wy) * width + size_t(wx);
                        const float dY = ys[i] - cY, dI = is[i] - cI, dQ = qs[i] - cQ;
                        if (dY * dY + dI * dI + dQ * dQ > rc2) continue;
                        sx += double(wx);
                        sy += double(wy);
                        sY += ys[i];
                        sI += is[i];
                        sQ += qs[i];
                        ++n;
                    }
                }
                if (n == 0) n = 1;
                const int64_t nx = int64_t(std::floor(sx / n + 0.5)), ny = int64_t(std::floor(sy / n + 0.5));
                const float nY = float(sY / n), nI = float(sI / n), nQ = float(sQ / n);
                // Adds pixels and colour units as equals: a step of one column and one row with a
                // luma change of 1 gives exactly 3 and ends the search. The new centre is stored
                // before the test, so the last mean is the one used.
                const double shift = double((nx - cx) * (nx - cx) + (ny - cy) * (ny - cy)) +
                                     double(nY - cY) * (nY - cY) + double(nI - cI) * (nI - cI) +
                                     double(nQ - cQ) * (nQ - cQ);
                cx = nx;
                cy = ny;
                cY = nY;
                cI = nI;
                cQ = nQ;
                if (shift <= 3.0) break;
            }
            // Back to RGB; the conversions are not exact inverses, so a
            // channel a little outside 0..255 is limited to it.
            auto channel = [](float v) { return uint32_t(std::clamp(std::trunc(v), 0.0f, 255.0f)); };
            const uint32_t r = channel(cY + 0.9563f * cI + 0.621f * cQ);
            const uint32_t g = channel(cY - 0.2721f * cI - 0.6473f * cQ);
            const uint32_t b = channel(cY - 1.107f * cI + 1.7046f * cQ);
            bits[at] = (bits[at] & 0xFF000000u) | r << 16 | g << 8 | b;
        }
    }
    return true;
}

bool MotionBlur(uint32_t distance, uint32_t* bits, const uint32_t* source, uint32_t width, uint32_t height,
                int32_t angle)
{
    const size_t count = NeighbourhoodDetail::Count(bits, width, height);
    if (count == 0) return false;
    std::vector<uint32_t> copy;
    // A source given by the caller is read while bits is being written, so it must not be the same
    // buffer; null selects the private copy.
    if (!source) {
        copy.assign(bits, bits + count);
        source = copy.data();
    }
    // The half turn makes the line point away from the angle, and the minus on the sine below
    // allows for rows counted downward. Angle 0 with distance 10 ends at (-10, 0), angle 90 at (0,
    // 10).
    const double a = (double(std::min(angle, 360)) + 180.0) * 0.017453292519943295;
    const double d = double(distance);
    // The end point kept to 1/65536 pixel: along an axis the other component
    // is then exactly 0, and the first or last row (column) is not left out
    // by a rounding error in the sine or cosine.
    auto snapped = [](double v) { return float(std::round(v * 65536.0) / 65536.0); };
    const PointF end{snapped(d * std::cos(a)), snapped(-d * std::sin(a))};
    // Distance 10 gives 16 points and distance 0 gives one, for which the division by k - 1 below
    // has to be avoided.
    const uint64_t k = uint64_t((d + 1.0) * 1.5);
    std::vector<PointF> path;
    path.reserve(size_t(k));
    for (uint64_t i = 0; i < k; ++i) {
        const float t = k == 1 ? 0.0f : float(i) / float(k - 1);
        path.push_back(PointF{end.x * t, end.y * t});
    }
    std::vector<uint32_t> samples;
    samples.reserve(path.size());
    const float right = float(width - 1), bottom = float(height - 1);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            samples.clear();
            for (const PointF& p : path) {
                const PointF at{float(x) + p.x, float(y) + p.y};
                // Points outside are dropped, not moved to the edge, so pixels near a border
                // average fewer samples. The first point is the pixel itself, so at least one
                // remains.
                if (at.x < 0.0f || at.y < 0.0f || at.x > right || at.y > bottom) continue;
                samples.push_back(SampleBilinear(at, source, width, height));
            }
            bits[size_t(y) * width + x] = AlphaWeightedAverage(samples.data(), samples.size());
        }
    }
    return true;
}

} // namespace Qel::Shape::Render
