#include "platform/gdiplus/shrink.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Qel::Gdiplus {

namespace {

// Four channels of a pixel as one vector.
using ShrinkFloats = float __attribute__((vector_size(16)));
using ShrinkBytes16 = uint8_t __attribute__((vector_size(16)));
using ShrinkWords16 = uint16_t __attribute__((vector_size(32)));

// The weights of one result pixel add up to this while they are made; the
// rows' are then brought to 256 (a weighted sum of bytes fits 16 bits) and
// the columns' to fractions.
constexpr uint32_t kShrinkWeightOne = 1u << 12;

// The source pixels and weights of every result pixel along one axis.
struct ShrinkTaps
{
    std::vector<int32_t> first;   // the first source pixel of each result pixel
    std::vector<uint32_t> offset; // where its weights start in weights
    std::vector<uint32_t> count;  // how many source pixels it has
    std::vector<uint16_t> weights;
    int32_t low = 0;  // the first source pixel any result pixel reads
    int32_t high = 0; // one past the last
};

bool MakeShrinkTaps(const ShrinkAxis& axis, int count, int sourceSize, ShrinkTaps& taps)
{
    if (!(axis.step >= 1.0) || !std::isfinite(axis.start) || !std::isfinite(axis.step) ||
        !(axis.low >= 0.0) || !(axis.high <= double(sourceSize)) || !(axis.low < axis.high))
        return false;
    const int32_t lowPixel = int32_t(std::floor(axis.low));
    const int32_t highPixel = std::max(int32_t(std::ceil(axis.high)) - 1, lowPixel);
    taps.first.resize(size_t(count));
    taps.offset.resize(size_t(count));
    taps.count.resize(size_t(count));
    taps.weights.clear();
    taps.weights.reserve(size_t(count) * size_t(std::ceil(axis.step) + 1));
    taps.low = highPixel;
    taps.high = lowPixel + 1;
    std::vector<double> spans;
    for (int i = 0; i < count; ++i) {
        const double a = std::clamp(axis.start + double(i) * axis.step, axis.low, axis.high);
        const double b = std::clamp(axis.start + double(i + 1) * axis.step, axis.low, axis.high);
        taps.offset[size_t(i)] = uint32_t(taps.weights.size());
        if (!(b - a > 1e-9)) {
            // Wholly outside the source: the nearest edge pixel.
            const int32_t k = std::clamp(int32_t(std::floor(a)), lowPixel, highPixel);
            taps.first[size_t(i)] = k;
            taps.count[size_t(i)] = 1;
            taps.weights.push_back(uint16_t(kShrinkWeightOne));
        } else {
            const int32_t first = std::clamp(int32_t(std::floor(a)), lowPixel, highPixel);
            const int32_t end = std::clamp(int32_t(std::ceil(b)), first + 1, highPixel + 1);
            spans.clear();
            for (int32_t k = first; k < end; ++k)
                spans.push_back(std::max(0.0, std::min(b, double(k + 1)) - std::max(a, double(k))));
            // Rounded to whole weights; what rounding lost or gained goes to
            // the largest, so that every pixel's weights add up to one.
            const double length = b - a;
            uint32_t sum = 0;
            size_t largest = 0;
            for (size_t m = 0; m < spans.size(); ++m) {
                const uint32_t w = uint32_t(std::lround(spans[m] / length * kShrinkWeightOne));
                taps.weights.push_back(uint16_t(w));
                sum += w;
                if (spans[m] > spans[largest]) largest = m;
            }
            uint16_t& adjusted = taps.weights[taps.offset[size_t(i)] + largest];
            adjusted = uint16_t(int32_t(adjusted) + int32_t(kShrinkWeightOne) - int32_t(sum));
            taps.first[size_t(i)] = first;
            taps.count[size_t(i)] = uint32_t(end - first);
        }
        taps.low = std::min(taps.low, taps.first[size_t(i)]);
        taps.high = std::max(taps.high, taps.first[size_t(i)] + int32_t(taps.count[size_t(i)]));
    }
    return true;
}

} // namespace

bool ShrinkPixels(const uint8_t* src, int srcWidth, int srcHeight, int srcStride, uint8_t* dst, int width,
                  int height, int dstStride, const ShrinkAxis& x, const ShrinkAxis& y)
{
    if (!src || !dst || srcWidth <= 0 || srcHeight <= 0 || width <= 0 || height <= 0 ||
        srcStride < srcWidth * 4 || dstStride < width * 4)
        return false;
    try {
        ShrinkTaps columns, rows;
        if (!MakeShrinkTaps(x, width, srcWidth, columns) || !MakeShrinkTaps(y, height, srcHeight, rows))
            return false;
        // The row weights add up to 256, so that a weighted sum of bytes fits
        // 16 bits; the column weights are fractions of one 256th.
        std::vector<uint16_t> rowWeights(rows.weights.size());
        for (size_t j = 0; j < size_t(height); ++j) {
            const uint32_t first = rows.offset[j], n = rows.count[j];
            uint32_t sum = 0, largest = first;
            for (uint32_t m = first; m < first + n; ++m) {
                rowWeights[m] =
                    uint16_t((rows.weights[m] + (kShrinkWeightOne / 512)) / (kShrinkWeightOne / 256));
                sum += rowWeights[m];
                if (rows.weights[m] > rows.weights[largest]) largest = m;
            }
            rowWeights[largest] = uint16_t(int32_t(rowWeights[largest]) + 256 - int32_t(sum));
        }
        std::vector<float> columnWeights(columns.weights.size());
        for (size_t m = 0; m < columnWeights.size(); ++m)
            columnWeights[m] = float(columns.weights[m]) / float(kShrinkWeightOne * 256);
        // Rows first, over the source columns the result reads: each result
        // row is the weighted sum of its source rows; then each result pixel
        // the weighted sum of its columns along that row, four channels at a
        // time.
        const size_t span = size_t(columns.high - columns.low) * 4;
        std::vector<uint16_t> sums(span);
        std::vector<ShrinkFloats> means(span / 4);
        for (int j = 0; j < height; ++j) {
            const uint32_t n = rows.count[size_t(j)];
            const uint16_t* wy = rowWeights.data() + rows.offset[size_t(j)];
            const uint8_t* row =
                src + size_t(rows.first[size_t(j)]) * size_t(srcStride) + size_t(columns.low) * 4;
            uint16_t* acc = sums.data();
            for (uint32_t m = 0; m < n; ++m, row += srcStride) {
                const uint16_t w = wy[m];
                size_t t = 0;
                for (; t + 16 <= span; t += 16) {
                    ShrinkBytes16 bytes;
                    std::memcpy(&bytes, row + t, 16);
                    ShrinkWords16 sum = __builtin_convertvector(bytes, ShrinkWords16) * w;
                    if (m > 0) {
                        ShrinkWords16 before;
                        std::memcpy(&before, acc + t, 32);
                        sum += before;
                    }
                    std::memcpy(acc + t, &sum, 32);
                }
                for (; t < span; ++t)
                    acc[t] = uint16_t((m > 0 ? acc[t] : 0) + row[t] * w);
            }
            ShrinkFloats* mean = means.data();
            size_t p = 0;
#if defined(__SSE2__)
            for (const __m128i zero = _mm_setzero_si128(); p + 2 <= span / 4; p += 2) {
                const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + 4 * p));
                mean[p] = ShrinkFloats(_mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)));
                mean[p + 1] = ShrinkFloats(_mm_cvtepi32_ps(_mm_unpackhi_epi16(words, zero)));
            }
#endif
            for (; p < span / 4; ++p)
                mean[p] = ShrinkFloats{float(acc[4 * p]), float(acc[4 * p + 1]), float(acc[4 * p + 2]),
                                       float(acc[4 * p + 3])};
            uint8_t* out = dst + size_t(j) * size_t(dstStride);
            for (int i = 0; i < width; ++i) {
                const float* wx = columnWeights.data() + columns.offset[size_t(i)];
                const ShrinkFloats* in = mean + (columns.first[size_t(i)] - columns.low);
                ShrinkFloats sum = in[0] * wx[0];
                for (uint32_t m = 1, count = columns.count[size_t(i)]; m < count; ++m)
                    sum += in[m] * wx[m];
#if defined(__SSE2__)
                // Rounded half up; the weights add up to one, so no channel
                // passes 255 by more than rounding.
                __m128i whole = _mm_cvttps_epi32(__m128(sum + 0.5f));
                whole = _mm_packs_epi32(whole, whole);
                const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(whole, whole));
                std::memcpy(out, &bytes, 4);
#else
                for (int c = 0; c < 4; ++c)
                    out[c] = uint8_t(std::min(sum[c] + 0.5f, 255.0f));
#endif
                out += 4;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace Qel::Gdiplus
