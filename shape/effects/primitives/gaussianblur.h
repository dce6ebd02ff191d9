// The two Gaussian blurs of the picture effects. Both take a radius per axis
// (a deviation of 4 r / (3 sqrt(2 pi)), about 0.53 r) and run one pass along
// the rows, then one along the columns: a fourth-order recursive filter for a
// deviation above 1.5, a sampled kernel (taps out to 1 % of the peak) for a
// deviation from 0.01 to 1.5, nothing below.
//
// GaussianBlur blurs all four channels, the colours weighted by alpha, with
// the rows mirrored at their ends. AlphaGaussianBlur blurs the alpha alone
// and lets it fade at the border (masks of soft edges, glows and shadows).
//
// Results: 0, or -1 when the work rows of a pass cannot be allocated (dst
// then holds what the passes before it made). dst and src may be the same
// buffer; when no pass runs, dst is left as it was.
#pragma once

#include "shape/render/effectbuffers.h"

#include <cstdint>

namespace Qel::Shape::Render {

int GaussianBlur(uint32_t* dst, const uint32_t* src, uint32_t width, uint32_t height, float radiusX,
                 float radiusY);
// Only the alpha bytes of dst are written.
int AlphaGaussianBlur(uint32_t* dst, const uint32_t* src, uint32_t width, uint32_t height, float radiusX,
                      float radiusY);
// The same on an alpha plane, in place.
int AlphaGaussianBlur(AlphaPlane& plane, float radiusX, float radiusY);

} // namespace Qel::Shape::Render
