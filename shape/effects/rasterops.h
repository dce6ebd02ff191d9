// The raster operations of the layer effects (glow, soft edge, outer
// shadow): the alpha-only Gaussian blur, the alpha point operations and
// masks, resampling and affine placement of pixel buffers and alpha planes,
// and where a transformed effect image lands. Pixel buffers are rows of
// straight ARGB words; alpha planes rows of alpha bytes.
#pragma once

#include "shape/core/degree.h"
#include "shape/core/optrect.h"

#include <cstdint>
#include <vector>

namespace Qel::Shape::Render {

// A pixel buffer of width x height words.
struct PixelBuffer
{
    PixelBuffer() = default;
    PixelBuffer(int32_t w, int32_t h) : width(w), height(h), words(size_t(w) * size_t(h), 0u) {}
    uint32_t* Row(int32_t y) { return words.data() + size_t(y) * size_t(width); }
    const uint32_t* Row(int32_t y) const { return words.data() + size_t(y) * size_t(width); }

    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> words;
};

// An 8-bit alpha plane: what shadows, glows and soft edges work on and what
// shadow and glow layers keep. Rows are stride bytes apart, a multiple of
// four, so that the drawing layer can use the plane as it lies.
struct AlphaPlane
{
    AlphaPlane() = default;
    AlphaPlane(int32_t w, int32_t h)
        : width(w), height(h), stride((w + 3) & ~3), bytes(size_t(stride) * size_t(h), 0)
    {}
    uint8_t* Row(int32_t y) { return bytes.data() + size_t(y) * size_t(stride); }
    const uint8_t* Row(int32_t y) const { return bytes.data() + size_t(y) * size_t(stride); }

    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    std::vector<uint8_t> bytes;
};

// Blurs the alpha, letting it fade at the border: per axis a recursive
// filter for a large deviation, a sampled kernel for a small one, nothing
// for a radius of (about) 0. The recursive filter runs in single precision
// over blocks of lines at once. On a pixel buffer only the alpha bytes
// change (the colours stay).
void AlphaGaussianBlur(AlphaPlane& plane, float radiusX, float radiusY);
void AlphaGaussianBlur(PixelBuffer& buffer, float radiusX, float radiusY);

// Every alpha above 0 becomes 255; every alpha below 255 becomes 0.
void SolidifyAlpha(AlphaPlane& plane);
void ClearPartialAlpha(AlphaPlane& plane);
// Each alpha becomes floor(alpha x factor / 256) (a colour's alpha applied).
void ScaleAlpha(AlphaPlane& plane, uint32_t factor);
// The mask over the picture: each pixel's alpha is scaled by the mask's
// (0 makes 0, 255 keeps it, else x m / 256); the colours stay.
void ApplyAlphaMask(const AlphaPlane& mask, PixelBuffer& picture);

// The source resampled to the destination's size: a box filter where it
// shrinks, a linear filter where it grows, each axis on its own.
void ResizeImage(const PixelBuffer& source, PixelBuffer& destination);
void ResizeImage(const AlphaPlane& source, AlphaPlane& destination);
// The source copied into the destination with its origin at (dx, dy); what
// falls outside the destination is left out, the rest of it is unchanged.
void PlaceAlpha(AlphaPlane& destination, const AlphaPlane& source, int32_t dx, int32_t dy);
// The source mapped about its centre onto the destination's centre: scaled
// by (sx, sy) (negative mirrors), turned with the angles a (y axis) and b
// (x axis); with inverseScale the scale is taken out first. Pixels that map
// outside the source get the fill word.
void TransformImage(PixelBuffer& destination, const PixelBuffer& source, float sx, float sy, Util::Degree a,
                    Util::Degree b, uint32_t fill, bool inverseScale);
// The same for alpha planes (the fill is 0); without scale and skew the
// source is copied to the centre.
void TransformImage(AlphaPlane& destination, const AlphaPlane& source, float sx, float sy, Util::Degree a,
                    Util::Degree b, bool inverseScale);

// The bounds of the rectangle turned about the centre with the angles and
// then scaled about it.
OptRectF TransformedBounds(PointF centre, const OptRectF& rect, float sx, float sy, Util::Degree a,
                           Util::Degree b);
// Where an effect image of the rectangle lands: transformed about the
// alignment point of the alignment rectangle (with the negated angles),
// moved by the distance in the direction, then grown by the growth, all
// lengths times the pixel scale.
OptRectF PlaceEffectImage(const OptRectF& alignmentRect, int32_t alignment, const OptRectF& rect,
                          float growth, Util::Degree direction, float distance, float sx, float sy,
                          Util::Degree a, Util::Degree b, float pixelScaleX, float pixelScaleY);

} // namespace Qel::Shape::Render
