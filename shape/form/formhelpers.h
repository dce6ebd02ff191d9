// Small routines of the form model shared by drawing and editing: the page
// bounds of a shape's text, the page position of an adjust handle, and a pair
// of colours.
#pragma once

#include "shape/core/points.h"
#include "shape/style/color.h"

#include <memory>

namespace Qel::Shape {

class Adjust;
class Contents;
class ContentsSite;
class Shape;
class Transformation;

namespace Render {
class Path;
} // namespace Render

// The text bounds of the contents placed on the page through the site's world
// transformation (mirrored inside the text rectangle when the site is
// flipped vertically), as a render polygon in 96-dpi pixels; null when the
// text has no bounds.
std::unique_ptr<Render::Path> ContentsBoundsPath(ContentsSite& site, const Contents& contents);
// Those bounds in document units; empty without them.
OptRectF ContentsWorldBounds(ContentsSite& site, const Contents& contents);

// The handle's position on the page for the world transformation, evaluated
// against the guides of the geometry the shape uses. Guide failures throw.
void AdjustHandleWorldPosition(PointF& out, Shape& shape, const Adjust& handle, const Transformation& world);

// Two colours, each copied with its modifier list (the duotone presets).
struct ColorPair
{
    ColorPair(const Color& a, const Color& b) : first(a), second(b) {}
    Color first;
    Color second;
};

} // namespace Qel::Shape
