#include "platform/gdiplus/coarsemask.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

namespace Qel::Gdiplus {

namespace {

// The copy at the factor K, each pixel the rounded mean of its square.
template <int K>
CoarseMask Reduce(const BYTE* alpha, int width, int height, int stride)
{
    CoarseMask out;
    out.factor = K;
    out.width = (width + K - 1) / K;
    out.height = (height + K - 1) / K;
    out.bytes.resize(size_t(out.width) * size_t(out.height));
    const int inside = width / K; // squares wholly inside the mask across
    for (int cy = 0; cy < out.height; ++cy) {
        const int y0 = cy * K, rows = std::min(K, height - y0);
        const BYTE* first = alpha + size_t(y0) * size_t(stride);
        BYTE* bytes = out.bytes.data() + size_t(cy) * size_t(out.width);
        if (rows == K)
            for (int cx = 0; cx < inside; ++cx) {
                unsigned sum = 0;
                for (int y = 0; y < K; ++y)
                    for (int i = 0; i < K; ++i)
                        sum += first[size_t(y) * size_t(stride) + size_t(cx * K + i)];
                bytes[cx] = BYTE((sum + K * K / 2) / (K * K));
            }
        // The squares cut by the mask's edges.
        for (int cx = rows == K ? inside : 0; cx < out.width; ++cx) {
            const int x0 = cx * K, columns = std::min(K, width - x0);
            unsigned sum = 0;
            for (int y = 0; y < rows; ++y)
                for (int i = 0; i < columns; ++i)
                    sum += first[size_t(y) * size_t(stride) + size_t(x0 + i)];
            const unsigned count = unsigned(rows * columns);
            bytes[cx] = BYTE((sum + count / 2) / count);
        }
    }
    return out;
}

// Where the centre of mask pixel i falls between coarse pixel centres: the
// lower neighbour, the upper one (edges held) and the upper one's weight in
// steps of 1 / (2 * factor), which every such weight is a whole number of.
struct Tap
{
    int lower, upper, weight;
};

Tap TapOf(int i, int factor, int coarse)
{
    // In halves of a mask pixel: the centre at 2i + 1, coarse centres at
    // factor * (2c + 1).
    const int at = 2 * i + 1 - factor;
    if (at <= 0) return Tap{0, 0, 0};
    const int lower = at / (2 * factor);
    if (lower >= coarse - 1) return Tap{coarse - 1, coarse - 1, 0};
    return Tap{lower, lower + 1, at - 2 * factor * lower};
}

// How far, in alpha levels, the copy stretched back is from the mask at
// its worst, or a value past the tolerance once a row is past it: each row
// of the copy stretched across the mask's width first, then each mask row
// between the two stretched rows around it.
double Deviation(const BYTE* alpha, int width, int height, int stride, const CoarseMask& coarse)
{
    const int k = coarse.factor;
    const int32_t one = 2 * k, whole = one * one; // a weight of 1, and of 1 both ways
    const int32_t tolerance = kCoarseMaskTolerance * whole;
    std::vector<Tap> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = TapOf(x, k, coarse.width);
    // Two stretched rows at a time, each with the row of the copy it holds.
    std::vector<int32_t> stretched[2] = {std::vector<int32_t>(size_t(width)),
                                         std::vector<int32_t>(size_t(width))};
    int holds[2] = {-1, -1};
    int32_t worst = 0;
    const auto row = [&](int cy) -> const int32_t* {
        for (int i = 0; i < 2; ++i)
            if (holds[i] == cy) return stretched[i].data();
        const int i = holds[0] < holds[1] ? 0 : 1; // the one further up goes
        const BYTE* from = coarse.bytes.data() + size_t(cy) * size_t(coarse.width);
        int32_t* to = stretched[i].data();
        for (int x = 0; x < width; ++x) {
            const Tap& c = columns[size_t(x)];
            to[x] = from[c.lower] * (one - c.weight) + from[c.upper] * c.weight;
        }
        holds[i] = cy;
        return to;
    };
    for (int y = 0; y < height; ++y) {
        const Tap tap = TapOf(y, k, coarse.height);
        const int32_t* upper = row(tap.lower);
        const int32_t* lower = row(tap.upper);
        const BYTE* mask = alpha + size_t(y) * size_t(stride);
        const int32_t up = one - tap.weight, down = tap.weight;
        for (int x = 0; x < width; ++x) {
            const int32_t off = upper[x] * up + lower[x] * down - int32_t(mask[x]) * whole;
            worst = std::max(worst, off < 0 ? -off : off);
        }
        if (worst > tolerance) break;
    }
    return double(worst) / double(whole);
}

} // namespace

CoarseMask CoarsenMask(const BYTE* alpha, int width, int height, int stride, int factor)
{
    if (!alpha || width <= 0 || height <= 0 || stride < width) return {};
    if (factor == 2) return Reduce<2>(alpha, width, height, stride);
    if (factor == 4) return Reduce<4>(alpha, width, height, stride);
    return {};
}

CoarseMask CoarsenSmoothMask(const BYTE* alpha, int width, int height, int stride)
{
    if (!alpha || width <= 0 || height <= 0 || stride < width) return {};
    CoarseMask best;
    try {
        for (int factor = 2; factor <= kMaxMaskCoarseness; factor *= 2) {
            // A mask of a few coarse pixels a side gains nothing.
            if (width < 4 * factor || height < 4 * factor) break;
            CoarseMask coarse = CoarsenMask(alpha, width, height, stride, factor);
            const double deviation = Deviation(alpha, width, height, stride, coarse);
            if (deviation > kCoarseMaskTolerance) break;
            best = std::move(coarse);
        }
    } catch (const std::bad_alloc&) {
        // What was found stands; without it the mask stays as it is.
    }
    return best;
}

} // namespace Qel::Gdiplus
