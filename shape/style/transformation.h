// The placement of a form in its owner's child space: a frame rectangle and a
// clockwise rotation in degrees about the frame's centre. A negative width or
// height stores a horizontal or vertical flip (x or y then holds the
// opposite edge).
#pragma once

#include "shape/render/optrect.h"

#include <cstdint>
#include <memory>

namespace Qel::Shape {

class Transformation
{
public:
    Transformation() = default;
    // Flags 0, the frame, the rotation normalised into [0, 360].
    Transformation(const OptRectF& frame, float rotation);
    static std::unique_ptr<Transformation> Create(const OptRectF& frame, float rotation);
    // A one-inch square at the origin, unrotated.
    static Transformation NewShapeDefault(uint32_t flags);

    // Keeps the size and moves the frame so that its centre lies at (x, y).
    void CentreOn(float x, float y);
    bool IsFlippedH() const { return frame.width < 0; }
    bool IsFlippedV() const { return frame.height < 0; }

    // The first byte of the flags, the frame and the rotation (NaN always differs).
    bool operator!=(const Transformation& other) const;
    bool operator==(const Transformation& other) const { return !(*this != other); }

    uint32_t flags = 0; // only the first byte is compared and copied by the forms
    OptRectF frame;
    float rotation = 0.0f;
};

// A form together with the coordinate frame it gives its children.
struct FormPlacement
{
    OptRectF childFrame;
    Transformation transformation;
};

} // namespace Qel::Shape
