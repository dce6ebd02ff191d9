// Pictures shrunk with a box filter onto a grid of pixels: each pixel of
// the result the mean of the source area it covers. cairo's good filter
// does the same through a general convolution of every tap in both
// directions; this does one direction at a time, which costs a small part
// of it on large photographs drawn smaller.
#pragma once

#include <cstdint>

namespace Qel::Gdiplus {

// Where the result's pixels come from along one axis: result pixel i covers
// the source from start + i * step to start + (i + 1) * step, cut to the
// source's span from low to high (pixels, low < high). Step is at least 1
// (a shrink or the same size).
struct ShrinkAxis
{
    double start = 0;
    double step = 1;
    double low = 0;
    double high = 0;
};

// Shrinks premultiplied 32-bit pixels (four 8-bit channels, as cairo's
// ARGB32 and RGB24 hold them; rows srcStride bytes apart) into the result
// (width x height, rows dstStride bytes apart). The spans must lie inside
// the source (0 <= low < high <= its size). False, with nothing written,
// for a bad size, a span outside the source or a failed allocation.
bool ShrinkPixels(const uint8_t* src, int srcWidth, int srcHeight, int srcStride, uint8_t* dst, int width,
                  int height, int dstStride, const ShrinkAxis& x, const ShrinkAxis& y);

} // namespace Qel::Gdiplus
