// The raster operations of the layer effects (glow, soft edge, outer
// shadow): the alpha-only Gaussian blur, the alpha point operations and
// masks, resampling and affine placement of pixel buffers, and where a
// transformed effect image lands. Buffers are rows of straight ARGB words.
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

// Blurs the alpha bytes alone (the colours stay), letting alpha fade at the
// border: per axis a recursive filter for a large deviation, a sampled kernel
// for a small one, nothing for a radius of (about) 0.
void AlphaGaussianBlur(PixelBuffer& buffer, float radiusX, float radiusY);

// Every alpha above 0 becomes 255; every alpha below 255 becomes 0.
void SolidifyAlpha(PixelBuffer& buffer);
void ClearPartialAlpha(PixelBuffer& buffer);
// The source's alpha with white colour, placed at (dx, dy) in the destination.
void MaskFromAlpha(PixelBuffer& destination, const PixelBuffer& source, int32_t dx, int32_t dy);
// The source placed at (0, 0): each covered destination pixel gets the
// colour's RGB and alpha floor(source alpha x colour alpha / 256).
void ColorizeMask(uint32_t argb, PixelBuffer& destination, const PixelBuffer& source);
// The destination's alpha used as a mask over the source: each destination
// pixel becomes the source pixel with its alpha scaled by the old
// destination alpha (0 stays 0, 255 keeps it, else x m / 256).
void ApplyAlphaMask(const PixelBuffer& source, PixelBuffer& destination);

// The source resampled to the destination's size: a box filter where it
// shrinks, a linear filter where it grows, each axis on its own.
void ResizeImage(const PixelBuffer& source, PixelBuffer& destination);
// The source mapped about its centre onto the destination's centre: scaled
// by (sx, sy) (negative mirrors), turned with the angles a (y axis) and b
// (x axis); with inverseScale the scale is taken out first. Pixels that map
// outside the source get the fill word.
void TransformImage(PixelBuffer& destination, const PixelBuffer& source, float sx, float sy, Util::Degree a,
                    Util::Degree b, uint32_t fill, bool inverseScale);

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
