// A thin outline along a render path, drawn in device pixels so that its
// width stays the same at every zoom: a one-pixel white line with a
// half-pixel black dashed line over it.
#pragma once

namespace Qel::Shape::Render {
class Path;
class Surface;
} // namespace Qel::Shape::Render

namespace Qel::Shape {

// The path is not changed; the surface is left as it was.
void DrawDashedPathOutline(Render::Surface& surface, const Render::Path& path);

} // namespace Qel::Shape
