// Masks and compositing of the picture effects: masks taken from a
// picture's alpha (white, or in an effect's colour), placed at an offset and
// composited back, and the per-pixel compositing of the blend modes. Integer
// arithmetic on 8-bit channels; a division by 256 is a shift and every
// division truncates.
//
// A placement puts a source of w x h pixels with its top-left corner at
// (dx, dy) of a destination of W x H (dx and dy may be negative): only the
// overlap is visited, each destination pixel reading the source pixel at
// (x - dx, y - dy). A pair of rectangles gives the source origin (its x and y
// only) and the destination origin and size, cut to what both buffers hold.
//
// Each operation exists on pixel buffers and, where the layer effects need
// it, on alpha planes (a mask in one colour keeps its alpha only).
#pragma once

#include "shape/core/optrect.h"
#include "shape/render/effectbuffers.h"

#include <cstdint>

namespace Qel::Shape::Render {

// Each visited destination pixel becomes white with the source's alpha.
int MaskFromAlpha(uint32_t* dst, uint32_t dstWidth, uint32_t dstHeight, const uint32_t* src,
                  uint32_t srcWidth, uint32_t srcHeight, int32_t dx, int32_t dy);
// The source at (0, 0): each visited pixel becomes the colour with alpha
// floor(a x A / 256), a the source alpha, A the colour's.
int ColorizeMask(uint32_t color, uint32_t* dst, uint32_t dstWidth, uint32_t dstHeight, const uint32_t* src,
                 uint32_t srcWidth, uint32_t srcHeight);
// Every destination pixel becomes the colour word; each visited one then gets
// alpha floor((255 - a) x A / 256).
int ColorizeInverseMask(uint32_t color, uint32_t* dst, uint32_t dstWidth, uint32_t dstHeight,
                        const uint32_t* src, uint32_t srcWidth, uint32_t srcHeight, int32_t dx, int32_t dy);
// Each visited pixel: mask alpha 0 makes the destination alpha 0, any other
// scales it by m / 256 (truncated); colours kept.
int MultiplyAlphaByMask(uint32_t* dst, uint32_t dstWidth, uint32_t dstHeight, const uint32_t* mask,
                        uint32_t maskWidth, uint32_t maskHeight, int32_t dx, int32_t dy);
// The source over the destination (straight alpha): an opaque source or a
// transparent destination pixel takes the source; a transparent source
// changes nothing; over an opaque destination the colours mix by the source
// alpha (divided by 256, alpha stays 255); else by both alphas.
void CompositeOver(const OptRect& srcRect, const uint32_t* src, uint32_t srcWidth, uint32_t srcHeight,
                   const OptRect& dstRect, uint32_t* dst, uint32_t dstWidth, uint32_t dstHeight);
// Each visited destination pixel becomes the source pixel with its alpha
// scaled by the destination's previous alpha m (0 gives 0, 255 keeps it,
// else alpha x m / 256).
void ApplyAlphaMask(const OptRect& srcRect, const uint32_t* src, uint32_t srcWidth, uint32_t srcHeight,
                    const OptRect& dstRect, uint32_t* dst, uint32_t dstWidth, uint32_t dstHeight);
// The alpha of every pixel that has some fades along the line from start to
// end: from startAlpha at the start to endAlpha at the end (64 steps per
// pixel, fewer on long lines); opaque pixels take the ramp's alpha, others
// are scaled by it. Nothing happens for a line of no length.
int FadeAlongLine(uint32_t* bits, uint32_t width, uint32_t height, float x1, float y1, float x2, float y2,
                  int32_t startAlpha, int32_t endAlpha);
// The source over the destination at the opacity (both straight alpha).
uint32_t CompositePixel(uint32_t dst, uint32_t src, float opacity);
// The layer's overlay of the base, composited over the base at the opacity.
void OverlayBlend(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity);

// Alpha planes.

// The source's alpha placed at (dx, dy); the rest of the destination stays.
void PlaceAlpha(AlphaPlane& dst, const AlphaPlane& src, int32_t dx, int32_t dy);
// Every alpha becomes floor(a x colourAlpha / 256): a mask in a colour.
void ColorizeMask(AlphaPlane& plane, uint32_t colourAlpha);
// Every alpha becomes colourAlpha; the placed source's pixels then take
// floor((255 - a) x colourAlpha / 256).
void ColorizeInverseMask(AlphaPlane& dst, uint32_t colourAlpha, const AlphaPlane& src, int32_t dx,
                         int32_t dy);
// The visited alphas scaled by the mask placed at (dx, dy).
void MultiplyAlphaByMask(AlphaPlane& dst, const AlphaPlane& mask, int32_t dx, int32_t dy);
// The mask in the colour (its RGB; the plane is the alpha), from its pixel
// (srcX, srcY) on, over the whole destination (cut to the mask).
void CompositeOver(const AlphaPlane& src, uint32_t color, int32_t srcX, int32_t srcY, uint32_t* dst,
                   uint32_t dstWidth, uint32_t dstHeight);
// The picture's alphas scaled by the mask of its size (0 gives 0, 255 keeps
// it, else alpha x m / 256).
void ApplyAlphaMask(const AlphaPlane& mask, uint32_t* picture, uint32_t width, uint32_t height);

} // namespace Qel::Shape::Render
