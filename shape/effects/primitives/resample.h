// Resampling and affine placement of pixel buffers and alpha planes, and
// where a transformed effect image lands.
#pragma once

#include "shape/core/degree.h"
#include "shape/core/optrect.h"
#include "shape/render/effectbuffers.h"

#include <cstdint>
#include <vector>

namespace Qel::Shape::Render {

// The source (w x h) resampled into the destination (W x H), each axis on
// its own (columns first): a box filter (the truncated mean of the source
// samples an output sample spans) where an axis shrinks, a linear filter
// (samples at i x w / W, no half-pixel offset) where it grows, a copy where
// it keeps its length. Result 0, or -1 when the work buffers cannot be
// allocated (the destination is then unchanged).
int ResizeImage(const uint32_t* src, uint32_t srcWidth, uint32_t srcHeight, uint32_t* dst, uint32_t dstWidth,
                uint32_t dstHeight);
int ResizeImage(const AlphaPlane& src, AlphaPlane& dst);

// Every destination pixel written: the source mapped about its centre onto
// the destination's centre, scaled by (sx, sy) (negative mirrors), turned
// with the angles a (turning the y axis) and b (the x axis); with
// inverseScale (and both scales non-zero) the scale is first taken out of
// the source. Each destination pixel takes the source pixel its inverse
// mapping lands in (truncated toward zero), or the fill word outside.
void TransformImage(uint32_t* dst, uint32_t dstWidth, uint32_t dstHeight, const uint32_t* src,
                    uint32_t srcWidth, uint32_t srcHeight, float sx, float sy, Util::Degree a, Util::Degree b,
                    uint32_t fill, bool inverseScale);
// The same on alpha planes, 0 outside the source.
void TransformImage(AlphaPlane& dst, const AlphaPlane& src, float sx, float sy, Util::Degree a,
                    Util::Degree b, bool inverseScale);

// The texture scaled by (scaleX, scaleY) (sizes cut toward zero) and
// repeated over the destination of width x height (resized to it). False,
// with nothing written, for a zero size, a null texture, a scale that leaves
// no pixel or a tile or destination beyond the canvas limit.
bool TileTexture(std::vector<uint32_t>& dst, uint32_t dstWidth, uint32_t dstHeight, const uint32_t* texture,
                 uint32_t textureWidth, uint32_t textureHeight, float scaleX, float scaleY);

// The pixels' alpha-weighted mix with integer weights that sum to 65536.
uint32_t BlendFourPixels(const uint32_t pixels[4], const uint32_t weights[4]);
// The buffer read at a fractional position between its four nearest pixels;
// 0 outside [0, width) x [0, height) or for a null buffer.
uint32_t SampleBilinear(PointF point, const uint32_t* bits, uint32_t width, uint32_t height);
// The mean alpha and the alpha-weighted mean colour; white with alpha 0 for
// no pixels, 0 when every alpha is 0.
uint32_t AlphaWeightedAverage(const uint32_t* pixels, size_t count);

// The bounds of the rectangle turned about the centre with the angles and
// then scaled about it by (sx, sy).
OptRectF TransformedBounds(PointF centre, const OptRectF& rect, float sx, float sy, Util::Degree a,
                           Util::Degree b);
// Where an effect image of the rectangle lands: transformed about the
// alignment point of the alignment rectangle (0 top left to 8 bottom right,
// any other code the centre) with the negated angles, moved by the distance
// in the direction and grown by the growth, lengths times the pixel scale.
OptRectF PlaceEffectImage(const OptRectF& alignmentRect, int32_t alignment, const OptRectF& rect,
                          float growth, Util::Degree direction, float distance, float sx, float sy,
                          Util::Degree a, Util::Degree b, float pixelScaleX, float pixelScaleY);

} // namespace Qel::Shape::Render
