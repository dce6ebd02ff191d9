// A smooth alpha mask at a coarser resolution: what a PDF page needs of a
// blurred layer (a wide glow, a soft shadow) that a viewer draws stretched
// with smooth interpolation.
#pragma once

#include "platform/gdiplus/types.h"

#include <vector>

namespace Qel::Gdiplus {

// The largest number of mask pixels a side of a coarse pixel stands for.
constexpr int kMaxMaskCoarseness = 4;
// How far (in alpha levels) the mask drawn again from its coarse copy may be
// from any of its own pixels.
constexpr int kCoarseMaskTolerance = 2;

// A coarse copy of the mask (width x height bytes, rows stride bytes apart):
// each pixel the mean of a square of factor x factor mask pixels (those of
// the mask where the square passes its edge), the copy's rows packed. The
// factor is the largest of 4 and 2 for which the copy, stretched back over
// the mask with bilinear interpolation between pixel centres (edges held),
// is within kCoarseMaskTolerance of every mask pixel; 1, and nothing in
// coarse, when neither is. The copy is ceil(width / factor) x ceil(height /
// factor) pixels.
struct CoarseMask
{
    int factor = 1;
    int width = 0;
    int height = 0;
    std::vector<BYTE> bytes;
};
CoarseMask CoarsenSmoothMask(const BYTE* alpha, int width, int height, int stride);
// The copy at a factor that CoarsenSmoothMask found for the same pixels (2
// or 4; none at another factor), without looking at them again.
CoarseMask CoarsenMask(const BYTE* alpha, int width, int height, int stride, int factor);

} // namespace Qel::Gdiplus
