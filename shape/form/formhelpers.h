// Small routines of the form model shared by drawing and editing: the page
// bounds of a shape's text, the page position of an adjust handle, and a pair
// of colours.
#pragma once

#include "shape/core/optrect.h"
#include "shape/core/points.h"
#include "shape/style/color.h"

#include <cstdint>

#include <memory>

namespace Qel::Shape {

class Adjust;
class Contents;
class ContentsSite;
class Shape;
class Surface;
class Transformation;

namespace Render {
class Path;
class Surface;
} // namespace Render

// Drawing steps shared by the forms.
// The surface's transform without rotation and shear.
void KeepScaleAndTranslation(Render::Surface& surface);
// Document units and 96-dpi pixels as device pixels of the surface.
OptRect DeviceRectOf(const OptRectF& bounds, const Surface& surface);
Point DevicePointOf(const PointF& pixels, const Surface& surface);
// The black-and-white context the draw flags ask for.
int BlackWhiteContextOf(uint32_t drawFlags);
// A whole number of device pixels from a computed size; false for sizes that
// are not finite, not positive or beyond what an image can have.
bool ToPixelCount(double value, LONG& out);

// The text bounds of the contents placed on the page through the site's world
// transformation (mirrored inside the text rectangle when the site is
// flipped vertically), as a render polygon in 96-dpi pixels; null when the
// text has no bounds.
[[nodiscard]] std::unique_ptr<Render::Path> ContentsBoundsPath(ContentsSite& site, const Contents& contents);
// Those bounds in document units; empty without them.
OptRectF ContentsWorldBounds(ContentsSite& site, const Contents& contents);

// The handle's position on the page for the world transformation, evaluated
// against the guides of the geometry the shape uses. Guide failures throw.
void AdjustHandleWorldPosition(PointF& out, Shape& shape, const Adjust& handle, const Transformation& world);

// The target takes the source's effective geometry (SetGeometry), unless it
// is locked against a change of shape type (lock 6) or of its points (lock 7).
void CopyPresetGeometry(Shape& source, Shape& target);

// Two colours, each copied with its modifier list (the duotone presets).
struct ColorPair
{
    ColorPair(const Color& a, const Color& b) : first(a), second(b) {}
    Color first;
    Color second;
};

} // namespace Qel::Shape
