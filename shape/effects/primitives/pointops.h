// The point operations of the picture effects: each pixel of a pixel buffer
// (effectbuffers.h) changes by itself, through a formula or a 256-entry
// table. Every operation takes the words, the width and the height; a null
// buffer or a zero size changes nothing (false where there is a result).
// Parameters outside their range make an operation do nothing, except level
// counts, which are limited to their range. Luma is (218 R + 732 G + 74 B) >> 10.
#pragma once

#include "shape/core/optrect.h"
#include "shape/render/effectbuffers.h"
#include "shape/render/rendercolor.h"

#include <cstdint>

namespace Qel::Shape::Render {

inline uint32_t LumaFromRgb(uint32_t red, uint32_t green, uint32_t blue)
{
    return (218 * red + 732 * green + 74 * blue) >> 10;
}

// The colour's word: its alpha, and its red, green and blue (a CMYK colour
// converted).
inline uint32_t ResolvedColorToArgb(const ResolvedColor& color)
{
    return color.ToArgb();
}

// alpha = trunc(amount x alpha + 0.5), for 0 <= amount <= 1.
void ScaleAlpha(uint32_t* bits, uint32_t width, uint32_t height, float amount);
// Every alpha below 255 becomes 0; every alpha above 0 becomes 255.
void ClearPartialAlpha(uint32_t* bits, uint32_t width, uint32_t height);
void SolidifyAlpha(uint32_t* bits, uint32_t width, uint32_t height);
void ClearPartialAlpha(AlphaPlane& plane);
void SolidifyAlpha(AlphaPlane& plane);
// Pixels near the from colour become the to colour: with useAlpha the whole
// word where the alpha-weighted distance is at most 256, else the colour
// bytes where the squared RGB distance is at most 192 (alpha kept).
void ReplaceColor(uint32_t* bits, uint32_t width, uint32_t height, uint32_t from, uint32_t to, bool useAlpha);
// Luma below trunc(threshold x 255) black, else white; alpha kept. For
// 0 <= threshold <= 1.
void ThresholdToBlackWhite(uint32_t* bits, uint32_t width, uint32_t height, float threshold);
// R = G = B = luma, or 128 + luma / 2 washed out; alpha kept.
void ToGrayscale(uint32_t* bits, uint32_t width, uint32_t height, bool washedOut);
// Each pixel takes the colour of its luma on a ramp from first (luma 0) to
// second (luma 255), keeping its alpha (the colours' alpha bits are 0).
void DuotoneMap(uint32_t* bits, uint32_t width, uint32_t height, uint32_t first, uint32_t second);
// R, G and B through the table of brightness and contrast (each in -1..1).
void BrightnessContrastTable(uint32_t* bits, uint32_t width, uint32_t height, float brightness,
                             float contrast);
// R, G and B become 255 minus themselves.
bool InvertColors(uint32_t* bits, uint32_t width, uint32_t height);
// The 256 entries of a posterising table of the level count (limited to 2..255).
void PosterizeTable(int32_t levels, uint8_t table[256]);
// Each channel through the posterising table of its level count.
bool Posterize(uint32_t* bits, uint32_t width, uint32_t height, int32_t redLevels, int32_t greenLevels,
               int32_t blueLevels);
// Inside the rectangle (cut to the buffer) each of R, G and B becomes
// channel + a - b, limited to 0..255; alpha kept.
bool OffsetColorsInRect(uint32_t* bits, uint32_t width, uint32_t height, uint32_t a, uint32_t b,
                        const OptRect& rect);
// Grey, then red and blue scaled by their factors (at most 255), then the
// reference picture (a copy of the buffer when null) overlaid at full opacity.
bool TintChannels(uint32_t* bits, const uint32_t* reference, uint32_t width, uint32_t height, float factorRed,
                  float factorBlue);

} // namespace Qel::Shape::Render
