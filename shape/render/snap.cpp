/*
 * Snaps a point one axis at a time, x and then y, each trying the targets in a fixed order and
 * stopping at the first that takes it. Guides and rectangles share SnapToNearest: they feed it
 * signed offsets, and it keeps the smallest and applies it. The grid receives no tolerance, so its
 * own object decides whether to snap.
 */
#include "shape/render/snap.h"

#include <cmath>

namespace Qel::Shape::Render {

namespace {

// Moves the coordinate by the best candidate offset when it lies within
// the tolerance.
template <class Candidates>
bool SnapToNearest(float& coordinate, float tolerance, Candidates forEachOffset)
{
    // Starting beyond the tolerance makes an empty candidate list fail the test below. With
    // tolerance 5 the start is 6; offsets 4 and then -4 leave -4, since a tie goes to the later
    // one.
    float best = tolerance + 1;
    forEachOffset([&best](float offset) {
        if (std::fabs(offset) <= std::fabs(best)) best = offset;
    });
    if (std::fabs(best) > tolerance) return false;
    coordinate += best;
    return true;
}

} // namespace

float NearerOf(float a, float b)
{
    return std::fabs(a) < std::fabs(b) ? a : b;
}

bool IsAtMostWithin(float a, float b, float epsilon)
{
    return b > a || std::fabs(a - b) < epsilon;
}

float NearestRectOffset(bool horizontal, const OptRectF& r, float c)
{
    const float start = horizontal ? r.x : r.y;
    const float extent = horizontal ? r.width : r.height;
    // For x 10, width 20 and c 25 the offsets are -15, -5 and 5; the tie between centre and right
    // gives 5, because NearerOf returns its second argument on a tie.
    return NearerOf(start - c, NearerOf(start + extent / 2 - c, start + extent - c));
}

bool SnapToGuides(const std::vector<SnapGuide>& guides, float& coordinate, float tolerance, bool vertical)
{
    return SnapToNearest(coordinate, tolerance, [&](auto consider) {
        for (const SnapGuide& guide : guides)
            if (guide.vertical == vertical) consider(guide.position - coordinate);
    });
}

bool SnapToRectEdges(const std::vector<OptRectF>& rects, float& coordinate, float tolerance, bool horizontal)
{
    return SnapToNearest(coordinate, tolerance, [&](auto consider) {
        for (const OptRectF& rect : rects)
            if (rect.valid) consider(NearestRectOffset(horizontal, rect, coordinate));
    });
}

void SnapPoint(unsigned flags, const SnapContext& context, SnapResult& result, PointF& point, float tolerance)
{
    // The reference's centre serves as grid origin even when the flags or its enabled member rule
    // it out as a target.
    const PointF origin = context.reference ? OptRectF::Center(context.reference->rect) : PointF{0, 0};
    auto snap = [&](float& c, bool x) {
        // A guide within the tolerance wins even if a rectangle or grid line lies nearer.
        if (!(flags & kSnapNoGuides) && context.guides && context.guides->enabled &&
            SnapToGuides(context.guides->guides, c, tolerance, x))
            return int(kSnappedGuide);
        if (!(flags & kSnapNoReference) && context.reference && context.reference->enabled &&
            context.reference->rect.valid && SnapToRectEdges({context.reference->rect}, c, tolerance, x))
            return int(kSnappedRect);
        if (!(flags & kSnapNoForms) && context.forms && context.forms->enabled &&
            context.forms->rects.Get() && SnapToRectEdges(*context.forms->rects, c, tolerance, x))
            return int(kSnappedRect);
        if (!(flags & kSnapNoGrid) && context.grid && context.grid->IsEnabled() &&
            (x ? context.grid->SnapX(c, origin.x) : context.grid->SnapY(c, origin.y)))
            return int(kSnappedGrid);
        return int(kSnappedNothing);
    };
    result.x = snap(point.x, true);
    result.y = snap(point.y, false);
}

} // namespace Qel::Shape::Render
