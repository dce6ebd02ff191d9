// Point snapping: while a tracker drags something, the dragged point is
// snapped coordinate by coordinate to the nearest guide, to the edges and
// centres of a reference rectangle and of the other forms, or to the grid,
// whichever comes first in that order and lies within the tolerance. All
// coordinates and the tolerance are in the caller's units.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/core/optrect.h"

#include <optional>
#include <vector>

namespace Qel::Shape::Render {

// A vertical guide snaps x, a horizontal one y.
struct SnapGuide
{
    bool vertical = false;
    float position = 0.0f;
};

// The grid of the view: it snaps a coordinate about an origin.
class SnapGrid
{
public:
    virtual ~SnapGrid() = default;
    virtual bool IsEnabled() const = 0;
    // Each returns whether it snapped, moving the coordinate when it did.
    virtual bool SnapX(float& x, float origin) = 0;
    virtual bool SnapY(float& y, float origin) = 0;
};

struct SnapGuides
{
    bool enabled = true;
    std::vector<SnapGuide> guides;
};

// The reference rectangle; its centre is also the grid's origin.
struct SnapReference
{
    bool enabled = true;
    OptRectF rect;
};

struct SnapForms
{
    bool enabled = true;
    Memory::SharePtr<std::vector<OptRectF>> rects; // may be empty
};

// What the tracker's site offers to snap to; each member may be absent.
struct SnapContext
{
    std::optional<SnapGuides> guides;
    std::optional<SnapReference> reference;
    std::optional<SnapForms> forms;
    SnapGrid* grid = nullptr; // not owned
};

// Bits of the snap flags: a set bit switches a target off.
enum SnapFlag : unsigned
{
    kSnapNoGuides = 1,
    kSnapNoReference = 2,
    kSnapNoForms = 4,
    kSnapNoGrid = 8,
};

// What each coordinate snapped to.
enum SnapTarget : int
{
    kSnappedNothing = 0,
    kSnappedGrid = 1,
    kSnappedRect = 2, // the reference rectangle or a form's
    kSnappedGuide = 3,
};

struct SnapResult
{
    int x = kSnappedNothing;
    int y = kSnappedNothing;
};

void SnapPoint(unsigned flags, const SnapContext& context, SnapResult& result, PointF& point,
               float tolerance);
// Of the guides of the orientation, the nearest within the tolerance (of
// equal distances the later one) moves the coordinate; false when none.
bool SnapToGuides(const std::vector<SnapGuide>& guides, float& coordinate, float tolerance, bool vertical);
// The same with the edges and centre lines of the valid rectangles.
bool SnapToRectEdges(const std::vector<OptRectF>& rects, float& coordinate, float tolerance, bool horizontal);
// The signed distance from the coordinate to the nearest of the rectangle's
// left, centre and right lines (top, centre and bottom when not horizontal);
// of equal distances right wins over centre and centre over left.
float NearestRectOffset(bool horizontal, const OptRectF& rect, float coordinate);
// a when |a| < |b|, else b.
float NearerOf(float a, float b);
// b > a, or a and b closer than epsilon.
bool IsAtMostWithin(float a, float b, float epsilon);

} // namespace Qel::Shape::Render
