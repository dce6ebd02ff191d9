/*
 * Disturbs a picture in place, either by changing colours with random draws or by letting pixels
 * take their colour from elsewhere. The jitter and the grid only build a list of offsets, one per
 * pixel in row order, and DisplacePixels carries it out. The random filters take their draws from
 * the caller's generator in a fixed pixel order, so changing the number or order of draws changes
 * the whole picture that follows.
 */
#include "shape/effects/primitives/noise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Qel::Shape::Render {

namespace NoiseDetail {

size_t Count(const uint32_t* bits, uint32_t width, uint32_t height)
{
    return bits ? size_t(width) * height : 0;
}

} // namespace NoiseDetail

bool AddNoise(uint32_t width, uint32_t height, uint32_t* bits, uint32_t amplitude, EffectRandom& random)
{
    const size_t count = NoiseDetail::Count(bits, width, height);
    if (count == 0) return false;
    const float a = float(amplitude);
    for (size_t i = 0; i < count; ++i) {
        uint32_t out = bits[i] & 0xFF000000u;
        // Red, green and blue each take their own draw, in that order, so the noise is coloured.
        for (int shift = 16; shift >= 0; shift -= 8) {
            const double r = double(random.Next());
            // A draw of 0 gives minus half the amplitude and 32767 plus half, cut toward zero:
            // with amplitude 50, from -25 to 25, and a draw of 20000 gives 5.
            const int64_t delta = int64_t((r / 32767.0 - 0.5) * double(a));
            const int64_t v = std::clamp<int64_t>(int64_t(bits[i] >> shift & 255u) + delta, 0, 255);
            out |= uint32_t(v) << shift;
        }
        bits[i] = out;
    }
    return true;
}

bool SpeckleNoise(uint32_t level1, uint32_t width, uint32_t height, uint32_t* bits, uint32_t percentage,
                  uint32_t level2, EffectRandom& random)
{
    const size_t count = NoiseDetail::Count(bits, width, height);
    if (count == 0) return false;
    const uint32_t p = std::min(percentage, 100u);
    const uint32_t l1 = std::min(level1, 255u), l2 = std::min(level2, 255u);
    const uint32_t lo = std::min(l1, l2), hi = std::max(l1, l2);
    for (size_t i = 0; i < count; ++i) {
        if (random.Next() % 100 >= p) continue;
        // The upper level itself is left out: 10 and 20 give greys from 10 to 19. Equal levels are
        // handled apart, as the remainder by 0 is undefined.
        const uint32_t g = lo == hi ? hi : lo + random.Next() % (hi - lo);
        const uint32_t o = random.Next() % 256;
        const uint32_t pixel = bits[i], a = pixel >> 24;
        // The speck of grey g and opacity o is laid over the pixel; total is the resulting alpha
        // times 255. It is 0 only when both are fully transparent, and the division below would
        // then fail.
        const uint32_t total = 65025 - (255 - a) * (255 - o);
        if (total == 0) continue;
        uint32_t out = (total / 255) << 24;
        // Opaque pixel of 100, grey 200, opacity 128: 9766500 / 65025 gives 150. The quotient
        // cannot exceed 255, so no limit is needed.
        for (int shift = 0; shift < 24; shift += 8)
            out |= ((o * g * 255 + a * (255 - o) * (pixel >> shift & 255u)) / total) << shift;
        bits[i] = out;
    }
    return true;
}

bool JitterPixels(uint32_t* bits, uint32_t width, uint32_t height, uint32_t window, EffectRandom& random)
{
    if (NoiseDetail::Count(bits, width, height) == 0 || window == 0) return false;
    const int64_t c = window / 2;
    DisplacementList offsets;
    offsets.reserve(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Window 5 gives offsets from -2 to 2, window 4 from -2 to 1.
            int64_t dx = int64_t(random.Next() % window) - c;
            int64_t dy = int64_t(random.Next() % window) - c;
            const int64_t tx = int64_t(x) + dx, ty = int64_t(y) + dy;
            // Each axis is dropped on its own, so a pixel may still move along the other. Landing
            // on column or row 0 also drops the offset.
            if (tx <= 0 || tx >= int64_t(width)) dx = 0;
            if (ty <= 0 || ty >= int64_t(height)) dy = 0;
            offsets.emplace_back(int32_t(dx), int32_t(dy));
        }
    }
    return DisplacePixels(bits, width, height, offsets);
}

bool GridDisplace(uint32_t* bits, uint32_t width, uint32_t height, uint32_t cell)
{
    if (NoiseDetail::Count(bits, width, height) == 0 || cell == 0) return false;
    DisplacementList offsets;
    offsets.reserve(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        const int64_t dy = int64_t(cell) - int64_t(y % cell);
        for (uint32_t x = 0; x < width; ++x) {
            // Leads to the first column of the next cell: with cell 4, columns 4 to 7 all read
            // column 8, so a cell takes one colour. Where no next cell begins inside the picture,
            // the offset is 0.
            const int64_t dx = int64_t(cell) - int64_t(x % cell);
            offsets.emplace_back(int32_t(int64_t(x) + dx < int64_t(width) ? dx : 0),
                                 int32_t(int64_t(y) + dy < int64_t(height) ? dy : 0));
        }
    }
    return DisplacePixels(bits, width, height, offsets);
}

bool DisplacePixels(uint32_t* bits, uint32_t width, uint32_t height, const DisplacementList& offsets)
{
    const size_t count = NoiseDetail::Count(bits, width, height);
    if (count == 0) return false;
    // A list too short for the picture changes nothing and still counts as success; surplus
    // entries are ignored.
    if (offsets.size() < count) return true;
    const std::vector<uint32_t> copy(bits, bits + count);
    size_t i = 0;
    for (uint32_t y = 0; y < height; ++y) {
        // The list index advances in the loop header, so it keeps step with the pixels even when
        // one is skipped.
        for (uint32_t x = 0; x < width; ++x, ++i) {
            const int64_t tx = int64_t(x) + offsets[i].first, ty = int64_t(y) + offsets[i].second;
            if (tx < 0 || ty < 0 || tx >= int64_t(width) || ty >= int64_t(height)) continue;
            const uint32_t target = copy[size_t(ty) * width + size_t(tx)];
            bits[i] = (bits[i] & 0xFF000000u) | (target & 0x00FFFFFFu);
        }
    }
    return true;
}

} // namespace Qel::Shape::Render
