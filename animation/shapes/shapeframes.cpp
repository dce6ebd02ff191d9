/*
 * Computes the rectangles and colours of animation frames from plain values, keeping no state
 * between calls. Conversions to integers drop the fraction towards zero, so results can sit a
 * pixel or a colour step below the exact value. A hue shift splits the colour with ColorRgbToHls,
 * moves the hue and rebuilds it with ColorHlsToRgb, both on the same 240 scale.
 */
#include "animation/shapes/shapeframes.h"

#include "shape/core/colorhls.h"

#include <algorithm>
#include <cmath>

namespace Stsa {

RECT InflateFrameRect(const RECT& rect, int by)
{
    return RECT{rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

RECT UniteFrameRects(const RECT& a, const RECT& b)
{
    // An empty rectangle is not ignored: one at 0,0 would stretch the result to the origin, so
    // pass only rectangles that were really obtained.
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT SquareAboutPoint(double cx, double cy, double half)
{
    return RECT{LONG(cx - half), LONG(cy - half), LONG(cx + half), LONG(cy + half)};
}

RECT InterpolateFrameRect(const RECT& from, const RECT& to, double e)
{
    // Weighting both ends gives exactly `from` at e = 0 and `to` at e = 1. Halfway from 10 to 15
    // is 12.5, cut to 12.
    auto blend = [e](LONG a, LONG b) { return LONG((1.0 - e) * double(a) + e * double(b)); };
    return RECT{blend(from.left, to.left), blend(from.top, to.top), blend(from.right, to.right),
                blend(from.bottom, to.bottom)};
}

RECT ScaleFrameRect(const RECT& rect, double fx, double fy)
{
    const double w = double(rect.right - rect.left), h = double(rect.bottom - rect.top);
    const LONG cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    RECT out{};
    out.left = LONG(double(cx) - w * fx * 0.5);
    // Taken from the truncated left edge so that the width does not depend on where the centre
    // fell. For 0 to 101 at half size, left is 24 and right is 74.
    out.right = LONG(w * fx + double(out.left));
    out.top = LONG(double(cy) - h * fy * 0.5);
    out.bottom = LONG(h * fy + double(out.top));
    return out;
}

COLORREF MixFrameColor(COLORREF a, COLORREF b, double p)
{
    COLORREF out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double ca = double((a >> shift) & 0xFF), cb = double((b >> shift) & 0xFF);
        const auto channel = static_cast<long>(ca + (cb - ca) * p);
        out |= COLORREF(channel & 0xFF) << shift;
    }
    return out;
}

double CoinWidthFactor(double progress, bool exit)
{
    int fifth = static_cast<int>(progress / 0.2);
    // Progress 1.0 would give a sixth step; the clamp keeps it at the end of the last fifth. An
    // entrance at 0.25 is in fifth 1 with t = 0.25, falling, so the factor is 0.75.
    fifth = std::clamp(fifth, 0, 4);
    const double offset = progress - 0.2 * fifth;
    const double t = offset == 0.0 ? 0.0 : offset / 0.2;
    // Even fifths rise on an entrance and fall on an exit.
    const bool rising = (fifth % 2 == 0) != exit;
    return rising ? t : 1.0 - t;
}

// ---- hue, lightness and saturation on a 0 to 240 scale

namespace ShapeFramesHls {

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

} // namespace ShapeFramesHls

DWORD ColorRgbToHls(COLORREF rgb)
{
    using namespace ShapeFramesHls;
    const int r = int(rgb & 0xFF), g = int((rgb >> 8) & 0xFF), b = int((rgb >> 16) & 0xFF);
    const int maxc = std::max({r, g, b}), minc = std::min({r, g, b});
    // Adding half the divisor rounds to nearest instead of down.
    const int lightness = ((maxc + minc) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    int hue = kUndefinedHue, saturation = 0;
    // Greys skip this block, which would divide by a zero diff; they keep saturation 0 and the
    // placeholder hue 160.
    if (maxc != minc) {
        const int sum = maxc + minc, diff = maxc - minc;
        saturation = lightness <= kHlsMax / 2
                         ? (diff * kHlsMax + sum / 2) / sum
                         : (diff * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
        const int rd = ((maxc - r) * (kHlsMax / 6) + diff / 2) / diff;
        const int gd = ((maxc - g) * (kHlsMax / 6) + diff / 2) / diff;
        const int bd = ((maxc - b) * (kHlsMax / 6) + diff / 2) / diff;
        if (r == maxc)
            hue = bd - gd;
        else if (g == maxc)
            hue = kHlsMax / 3 + rd - bd;
        else
            hue = kHlsMax * 2 / 3 + gd - rd;
        // Magenta has red as its maximum, bd = 0 and gd = 40, so -40 becomes 200.
        if (hue < 0) hue += kHlsMax;
        if (hue > kHlsMax) hue -= kHlsMax;
    }
    return DWORD(hue & 0xFF) | DWORD(lightness & 0xFF) << 8 | DWORD(saturation & 0xFF) << 16;
}

COLORREF ColorHlsToRgb(int hue, int lightness, int saturation)
{
    return Qel::Shape::HlsToRgb(hue, lightness, saturation, ShapeFramesHls::kHlsMax);
}

COLORREF ShiftColorHue(COLORREF color, double p, double span)
{
    const DWORD hls = ColorRgbToHls(color);
    const int hue = int(hls & 0xFF);
    const int lightness = std::min(int((hls >> 8) & 0xFF), 240);
    const int saturation = std::min(int((hls >> 16) & 0xFF), 240);
    // Hue 200 with p = 0.5 and span 120 gives 260, which wraps to 20.
    int shifted = static_cast<int>(p * span + double(std::min(hue, 240)));
    if (shifted >= 240) shifted %= 240;
    return ColorHlsToRgb(shifted, lightness, saturation);
}

} // namespace Stsa
