// RenderGradientStop: a resolved colour at a position along a gradient, and
// the stop lists that gradient brushes are made from (shared stops, in order
// of position once normalised).
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/render/rendercolor.h"

#include <vector>

namespace Qel::Shape::Render {

struct RenderGradientStop
{
    ResolvedColor color;
    float position = 0.0f; // in [0, 1]
};

using RenderGradientStops = std::vector<Memory::SharePtr<RenderGradientStop>>;

// A new stop; the position is clamped to [0, 1] (NaN counts as 0).
[[nodiscard]] Memory::SharePtr<RenderGradientStop> CreateStop(const ResolvedColor& color, float position);
void AppendStop(RenderGradientStops& stops, const ResolvedColor& color, float position);
// Sorts the stops by position, keeping the order of stops that share one (a
// hard colour edge keeps both of its stops), and adds a stop of the first
// colour at 0 and of the last at 1 where they are missing.
void NormalizeStops(RenderGradientStops& stops);

} // namespace Qel::Shape::Render
