/*
 * Turns an HLS colour into red, green and blue with integer arithmetic, by deriving a low and a
 * high level from lightness and saturation and placing each channel between them by its hue.
 */
#include "shape/core/colorhls.h"

#include <algorithm>

namespace Qel::Shape {

namespace {

constexpr int kRgbMax = 255;

// One channel between the low and the high level, by the hue (a third of
// the scale apart for red, green and blue).
int HueToChannel(int low, int high, int hue, int scale)
{
    if (hue < 0) hue += scale;
    if (hue > scale) hue -= scale;
    const int sixth = scale / 6;
    // Adding scale / 12, half the divisor, rounds the slope to the nearest level.
    if (hue < sixth) return low + ((high - low) * hue + scale / 12) / sixth;
    if (hue < scale / 2) return high;
    if (hue < scale * 2 / 3) return low + ((high - low) * (scale * 2 / 3 - hue) + scale / 12) / sixth;
    return low;
}

} // namespace

COLORREF HlsToRgb(int hue, int lightness, int saturation, int scale)
{
    // Below 6 a sixth of the scale would be 0, and HueToChannel divides by it.
    if (scale < 6) return 0;
    int r = 0, g = 0, b = 0;
    if (saturation == 0) {
        r = g = b = lightness * kRgbMax / scale;
    } else {
        const int high = lightness <= scale / 2
                             ? (lightness * (scale + saturation) + scale / 2) / scale
                             : lightness + saturation - (lightness * saturation + scale / 2) / scale;
        // Lightness is the mean of the two levels: on a scale of 240, hue 0, lightness 120 and
        // saturation 240 give high 240 and low 0, hence pure red.
        const int low = 2 * lightness - high;
        r = (HueToChannel(low, high, hue + scale / 3, scale) * kRgbMax + scale / 2) / scale;
        g = (HueToChannel(low, high, hue, scale) * kRgbMax + scale / 2) / scale;
        b = (HueToChannel(low, high, hue - scale / 3, scale) * kRgbMax + scale / 2) / scale;
    }
    const auto channel = [](int v) { return COLORREF(std::clamp(v, 0, kRgbMax)); };
    return channel(r) | channel(g) << 8 | channel(b) << 16;
}

} // namespace Qel::Shape
