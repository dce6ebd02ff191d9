// The placement records of forms: a Transformation is a frame rectangle in
// the parent's coordinates (a negative width or height marks a horizontal or
// vertical flip) and a clockwise rotation about the frame's centre;
// FormPlacement pairs it with the child frame a form gives its children.
#pragma once

#include "shape/core/degree.h"
#include "shape/core/optrect.h"

#include <cstdint>
#include <memory>

namespace Qel::Shape {

class PathCommandList;

class Transformation
{
public:
    uint8_t flags = 0;
    OptRectF frame;
    Util::Degree rotation;

    Transformation() = default;
    Transformation(const OptRectF& frameValue, Util::Degree rotationValue)
        : frame(frameValue), rotation(rotationValue)
    {}
    Transformation(uint8_t flagsValue, const OptRectF& frameValue, Util::Degree rotationValue)
        : flags(flagsValue), frame(frameValue), rotation(rotationValue)
    {}

    // The same through an owning pointer; null when memory runs out.
    [[nodiscard]] static std::unique_ptr<Transformation> Create(const OptRectF& frame, Util::Degree rotation);
    // The placement of a new shape: one inch square at the origin at the
    // shape engine's resolution, no rotation.
    static Transformation NewShapeDefault(uint8_t flags);

    // Moves the frame so that its centre lies at (x, y), keeping its size.
    void CentreOn(float x, float y);

    bool IsFlippedH() const { return frame.width < 0.0f; }
    bool IsFlippedV() const { return frame.height < 0.0f; }

    // Flags, frames or rotations (as floats) differ.
    bool operator!=(const Transformation& other) const;
    bool operator==(const Transformation& other) const { return !(*this != other); }
};

struct FormPlacement
{
    OptRectF childFrame;
    Transformation transformation;

    FormPlacement() = default;
    FormPlacement(BYTE childValid, float childX, float childY, float childWidth, float childHeight,
                  uint8_t flags, BYTE valid, float x, float y, float width, float height,
                  Util::Degree rotation)
        : childFrame{childValid, childX, childY, childWidth, childHeight},
          transformation(flags, OptRectF{valid, x, y, width, height}, rotation)
    {}
};

// The bounding box of the frame turned by the rotation about its centre.
OptRectF GetRotatedBounds(const Transformation& t);
// A point of the local box (0, 0, |w|, |h|) mapped onto the world, and back.
PointF LocalToWorldPoint(const Transformation& t, PointF local);
PointF WorldToLocalPoint(const Transformation& t, PointF world);
// The frame's outline turned by its rotation, as a closed path in the
// shape's own space.
[[nodiscard]] std::unique_ptr<PathCommandList> RotatedFramePath(const Transformation& t);

} // namespace Qel::Shape
