/*
 * Recolours a pixel buffer in place, one word at a time, with alpha in the top byte and then red,
 * green and blue. The public functions count the words with PixelCount, check their parameters and
 * then either run a loop of their own or hand the words to a helper in PointOpsDetail. Where a
 * result depends on a single byte, a 256-entry table is built first, so the costlier arithmetic
 * runs 256 times and not once per pixel. TintChannels is the one operation built from several
 * passes, and their order matters. Nothing is remembered between calls.
 */
#include "shape/effects/primitives/pointops.h"

#include "shape/effects/primitives/compositing.h"
#include "shape/effects/primitives/lanes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Qel::Shape::Render {

namespace PointOpsDetail {

// A null buffer counts as zero pixels, so callers can pass the result straight to a loop without a
// test of their own. Both factors are widened before the product; in 32 bits 65536 x 65536 would
// wrap to 0.
size_t PixelCount(const uint32_t* bits, uint32_t width, uint32_t height)
{
    return bits ? size_t(width) * size_t(height) : 0;
}

// The shift is 24 for alpha, 16 for red, 8 for green and 0 for blue; it binds tighter than the
// mask, so the byte is moved down first.
uint32_t Channel(uint32_t word, int shift)
{
    return word >> shift & 0xFFu;
}

// Every byte of a channel through its table (alpha kept).
void MapChannels(uint32_t* bits, size_t count, const uint8_t* red, const uint8_t* green, const uint8_t* blue)
{
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = bits[i];
        bits[i] = (w & 0xFF000000u) | uint32_t(red[Channel(w, 16)]) << 16 |
                  uint32_t(green[Channel(w, 8)]) << 8 | blue[Channel(w, 0)];
    }
}

// Comparing the whole word tests the alpha alone: 0x01000000 is the smallest word whose alpha is
// not 0. A word of alpha 0 keeps its colour bits, so 0x00123456 stays as it is while 0x01123456
// becomes 0xFF123456.
QEL_EFFECT_LANES_CLONES void SolidifyWords(uint32_t* bits, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bits[i] = bits[i] >= 0x01000000u ? bits[i] | 0xFF000000u : bits[i];
}

// Only an alpha of 255 reaches 0xFF000000, whatever the colour. Other words lose their alpha but
// keep their colour: 0x80123456 becomes 0x00123456.
QEL_EFFECT_LANES_CLONES void ClearPartialWords(uint32_t* bits, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bits[i] = bits[i] >= 0xFF000000u ? bits[i] : bits[i] & 0x00FFFFFFu;
}

QEL_EFFECT_LANES_CLONES void SolidifyBytes(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bytes[i] = bytes[i] ? 255 : 0;
}

QEL_EFFECT_LANES_CLONES void ClearPartialBytes(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bytes[i] = bytes[i] == 255 ? 255 : 0;
}

QEL_EFFECT_LANES_CLONES void GreyWords(uint32_t* bits, size_t count, bool washedOut)
{
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = bits[i];
        uint32_t l = LumaFromRgb(Channel(w, 16), Channel(w, 8), Channel(w, 0));
        // Halving first keeps the result in 128..255: luma 0 gives 128 and luma 255 gives 128 +
        // 127 = 255, so nothing spills into the next channel.
        if (washedOut) l = 128 + (l >> 1);
        bits[i] = (w & 0xFF000000u) | l << 16 | l << 8 | l;
    }
}

QEL_EFFECT_LANES_CLONES void ThresholdWords(uint32_t* bits, size_t count, uint32_t threshold)
{
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = bits[i];
        const uint32_t l = LumaFromRgb(Channel(w, 16), Channel(w, 8), Channel(w, 0));
        // The comparison is strict, so a threshold of 0 turns every pixel white and one of 255
        // leaves only luma 255 white.
        bits[i] = (w & 0xFF000000u) | (l < threshold ? 0u : 0x00FFFFFFu);
    }
}

QEL_EFFECT_LANES_CLONES void InvertWords(uint32_t* bits, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bits[i] ^= 0x00FFFFFFu;
}

} // namespace PointOpsDetail

void ScaleAlpha(uint32_t* bits, uint32_t width, uint32_t height, float amount)
{
    const size_t count = PointOpsDetail::PixelCount(bits, width, height);
    // The range test is written as a negation so that a NaN amount, which fails both comparisons,
    // is turned away too.
    if (count == 0 || !(amount >= 0.0f && amount <= 1.0f)) return;
    // The entries hold the new alpha already shifted to the top byte, so the loop only has to
    // merge them. With amount 0.5, alpha 255 gives 127.5 + 0.5 = 128; with amount 1 it gives
    // 255.5, cut to 255, so no entry overflows.
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = uint32_t(amount * float(i) + 0.5f) << 24;
    for (size_t i = 0; i < count; ++i)
        bits[i] = (bits[i] & 0x00FFFFFFu) | table[bits[i] >> 24];
}

void ClearPartialAlpha(uint32_t* bits, uint32_t width, uint32_t height)
{
    PointOpsDetail::ClearPartialWords(bits, PointOpsDetail::PixelCount(bits, width, height));
}

void SolidifyAlpha(uint32_t* bits, uint32_t width, uint32_t height)
{
    PointOpsDetail::SolidifyWords(bits, PointOpsDetail::PixelCount(bits, width, height));
}

void ClearPartialAlpha(AlphaPlane& plane)
{
    PointOpsDetail::ClearPartialBytes(plane.bytes.data(), plane.bytes.size());
}

void SolidifyAlpha(AlphaPlane& plane)
{
    PointOpsDetail::SolidifyBytes(plane.bytes.data(), plane.bytes.size());
}

void ReplaceColor(uint32_t* bits, uint32_t width, uint32_t height, uint32_t from, uint32_t to, bool useAlpha)
{
    using PointOpsDetail::Channel;
    const size_t count = PointOpsDetail::PixelCount(bits, width, height);
    const int32_t fa = int32_t(Channel(from, 24)), fr = int32_t(Channel(from, 16));
    const int32_t fg = int32_t(Channel(from, 8)), fb = int32_t(Channel(from, 0));
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = bits[i];
        const int32_t dr = fr - int32_t(Channel(p, 16)), dg = fg - int32_t(Channel(p, 8));
        const int32_t db = fb - int32_t(Channel(p, 0));
        if (useAlpha) {
            const int32_t da = fa - int32_t(Channel(p, 24));
            // Each colour term is weighted by the from colour's alpha and cut to a whole number by
            // itself. With fa = 255 a red difference of 16 gives 257 x 255 / 256 = 255 and
            // matches, while 17 gives 288 and does not. With fa = 0 the colour terms vanish, so
            // any pixel of alpha 16 or less matches.
            const int32_t d =
                da * da + (dr * dr + 1) * fa / 256 + (dg * dg + 1) * fa / 256 + (db * db + 1) * fa / 256;
            if (d <= 256) bits[i] = to;
        } else if (dr * dr + dg * dg + db * db <= 192) {
            bits[i] = (p & 0xFF000000u) | (to & 0x00FFFFFFu);
        }
    }
}

void ThresholdToBlackWhite(uint32_t* bits, uint32_t width, uint32_t height, float threshold)
{
    const size_t count = PointOpsDetail::PixelCount(bits, width, height);
    if (count == 0 || !(threshold >= 0.0f && threshold <= 1.0f)) return;
    // The cut goes toward zero: 0.5 gives 127, so luma 126 turns black and luma 127 white.
    PointOpsDetail::ThresholdWords(bits, count, uint32_t(threshold * 255.0f));
}

void ToGrayscale(uint32_t* bits, uint32_t width, uint32_t height, bool washedOut)
{
    PointOpsDetail::GreyWords(bits, PointOpsDetail::PixelCount(bits, width, height), washedOut);
}

void DuotoneMap(uint32_t* bits, uint32_t width, uint32_t height, uint32_t first, uint32_t second)
{
    using PointOpsDetail::Channel;
    const size_t count = PointOpsDetail::PixelCount(bits, width, height);
    if (count == 0) return;
    uint32_t ramp[256];
    ramp[0] = first & 0x00FFFFFFu;
    ramp[255] = second & 0x00FFFFFFu;
    for (uint32_t i = 1; i < 255; ++i) {
        uint32_t word = 0;
        // Adding 128 before the division rounds to the nearest level: from 0 to 10 at i = 100 the
        // sum is 1000 + 128, which gives 4 for an exact 3.92. The largest sum, 255 x 255 + 128,
        // still gives 255, so no channel carries into its neighbour.
        for (int shift : {16, 8, 0})
            word |= ((Channel(first, shift) * (255 - i) + Channel(second, shift) * i + 128) / 255) << shift;
        ramp[i] = word;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = bits[i];
        bits[i] = (w & 0xFF000000u) | ramp[LumaFromRgb(Channel(w, 16), Channel(w, 8), Channel(w, 0))];
    }
}

void BrightnessContrastTable(uint32_t* bits, uint32_t width, uint32_t height, float brightness,
                             float contrast)
{
    const size_t count = PointOpsDetail::PixelCount(bits, width, height);
    if (count == 0 || !(brightness >= -1.0f && brightness <= 1.0f) ||
        !(contrast >= -1.0f && contrast <= 1.0f))
        return;
    // Each entry is cut toward zero and then limited to 0..255.
    auto entry = [](float v) { return uint8_t(std::clamp(std::trunc(v), 0.0f, 255.0f)); };
    uint8_t table[256];
    if (contrast == 0.0f) {
        for (int i = 0; i < 256; ++i)
            table[i] = entry(float(i) + 255.0f * brightness);
    } else if (contrast == 1.0f) {
        // Full contrast is a step, handled apart because the slope below would divide by zero.
        // Brightness 0 puts the step at 128; brightness 1 moves it to 0, where all entries are
        // 255, and -1 to 256, where all are 0.
        const float threshold = 128.0f - 128.0f * brightness;
        for (int i = 0; i < 256; ++i)
            table[i] = float(i) < threshold ? 0 : 255;
    } else if (contrast == -1.0f) {
        std::fill(std::begin(table), std::end(table), entry(128.0f + 128.0f * brightness));
    } else {
        // Positive contrast steepens the line and negative contrast flattens it, around 128 when
        // brightness is 0. For contrast 0.5 the slope is 2 and h is -128, so 64 maps to 0, 128
        // stays and 192 is limited to 255.
        const float slope = contrast > 0.0f ? float(1.0 / (1.0 - double(contrast))) : 1.0f + contrast;
        const float h = 128.0f - 128.0f * slope;
        // Brightness moves the offset from h toward 255: at 1 the offset is 255 itself, and every
        // entry becomes 255.
        const float offset = float(double(h) + double(brightness) * (255.0 - double(h)));
        for (int i = 0; i < 256; ++i)
            table[i] = entry(slope * float(i) + offset);
    }
    PointOpsDetail::MapChannels(bits, count, table, table, table);
}

bool InvertColors(uint32_t* bits, uint32_t width, uint32_t height)
{
    const size_t count = PointOpsDetail::PixelCount(bits, width, height);
    if (count == 0) return false;
    PointOpsDetail::InvertWords(bits, count);
    return true;
}

// The accumulator spreads the level steps over the 256 entries without a division for the
// position. With 3 levels the index rises at entries 86 and 171, giving 0, 127 and 255. One
// subtraction per entry is enough because n is at most 255, and entry 255 lands on index n - 1, so
// the table ends at 255.
void PosterizeTable(int32_t levels, uint8_t table[256])
{
    const int32_t n = std::clamp(levels, 2, 255);
    int32_t accumulator = 0, index = 0;
    for (int32_t i = 0; i < 256; ++i) {
        table[i] = uint8_t(255 * std::min(index, n - 1) / (n - 1));
        accumulator += n;
        if (accumulator > 255) {
            accumulator -= 255;
            ++index;
        }
    }
}

bool Posterize(uint32_t* bits, uint32_t width, uint32_t height, int32_t redLevels, int32_t greenLevels,
               int32_t blueLevels)
{
    const size_t count = PointOpsDetail::PixelCount(bits, width, height);
    if (count == 0) return false;
    uint8_t red[256], green[256], blue[256];
    PosterizeTable(redLevels, red);
    PosterizeTable(greenLevels, green);
    PosterizeTable(blueLevels, blue);
    PointOpsDetail::MapChannels(bits, count, red, green, blue);
    return true;
}

bool OffsetColorsInRect(uint32_t* bits, uint32_t width, uint32_t height, uint32_t a, uint32_t b,
                        const OptRect& rect)
{
    using PointOpsDetail::Channel;
    if (PointOpsDetail::PixelCount(bits, width, height) == 0) return false;
    // The edges are worked out in 64 bits so that origin plus size cannot overflow. A rectangle
    // wholly outside leaves the loops empty, and the answer is still true.
    const int64_t x0 = std::max<int64_t>(rect.x, 0), y0 = std::max<int64_t>(rect.y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(rect.x) + rect.width, width);
    const int64_t y1 = std::min<int64_t>(int64_t(rect.y) + rect.height, height);
    int32_t delta[3];
    for (int c = 0; c < 3; ++c)
        delta[c] = int32_t(Channel(a, 16 - 8 * c)) - int32_t(Channel(b, 16 - 8 * c));
    for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x) {
            uint32_t& w = bits[size_t(y) * width + size_t(x)];
            uint32_t out = w & 0xFF000000u;
            for (int c = 0; c < 3; ++c)
                out |= uint32_t(std::clamp(int32_t(Channel(w, 16 - 8 * c)) + delta[c], 0, 255))
                       << (16 - 8 * c);
            w = out;
        }
    return true;
}

bool TintChannels(uint32_t* bits, const uint32_t* reference, uint32_t width, uint32_t height, float factorRed,
                  float factorBlue)
{
    using PointOpsDetail::Channel;
    const size_t count = PointOpsDetail::PixelCount(bits, width, height);
    if (count == 0) return false;
    // The copy has to be taken before ToGrayscale overwrites the buffer, or the overlay would have
    // no colours to bring back. A reference that points at the buffer itself is not copied, so it
    // is not the same as passing null.
    std::vector<uint32_t> copy;
    if (!reference) {
        copy.assign(bits, bits + count);
        reference = copy.data();
    }
    ToGrayscale(bits, width, height, false);
    // A factor cut toward zero and limited to 0..255.
    auto scaled = [](uint32_t c, float f) {
        return uint32_t(std::clamp(std::trunc(float(c) * f), 0.0f, 255.0f));
    };
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = bits[i];
        // The mask keeps alpha and green, so green stays at the luma while red and blue move away
        // from it.
        bits[i] =
            (w & 0xFF00FF00u) | scaled(Channel(w, 16), factorRed) << 16 | scaled(Channel(w, 0), factorBlue);
    }
    OverlayBlend(width, bits, reference, height, 1.0f);
    return true;
}

} // namespace Qel::Shape::Render
