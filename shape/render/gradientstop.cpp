/*
 * Builds the shared stops of a gradient and brings a list of them into the sorted form that spans
 * 0 to 1.
 */
#include "shape/render/gradientstop.h"

#include <algorithm>
#include <memory>

namespace Qel::Shape::Render {

Memory::SharePtr<RenderGradientStop> CreateStop(const ResolvedColor& color, float position)
{
    auto stop = std::make_unique<RenderGradientStop>();
    stop->color = color;
    stop->position = position > 0.0f ? (position < 1.0f ? position : 1.0f) : 0.0f;
    return Memory::SharePtr<RenderGradientStop>::Adopt(std::move(stop));
}

void AppendStop(RenderGradientStops& stops, const ResolvedColor& color, float position)
{
    stops.push_back(CreateStop(color, position));
}

void NormalizeStops(RenderGradientStops& stops)
{
    // Empty pointers go first, because the sort and the end checks dereference each entry.
    stops.erase(std::remove_if(stops.begin(), stops.end(), [](const auto& s) { return s.IsEmpty(); }),
                stops.end());
    if (stops.empty()) return;
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& a, const auto& b) { return a->position < b->position; });
    // Red at 0.3 and blue at 0.8 become red 0, red 0.3, blue 0.8, blue 1.
    if (stops.front()->position != 0.0f) stops.insert(stops.begin(), CreateStop(stops.front()->color, 0.0f));
    if (stops.back()->position != 1.0f) stops.push_back(CreateStop(stops.back()->color, 1.0f));
}

} // namespace Qel::Shape::Render
