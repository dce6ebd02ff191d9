// Where the shape library's geometry and values meet the render layer: render
// paths built from path command lists (in 96-dpi pixels), render brushes made
// from solid and pattern fills, the polygon of a rectangle placed by a
// transformation, and the feedback frame of a form that draws nothing.
#pragma once

#include "shape/core/coloroutputmode.h"
#include "shape/core/optrect.h"

#include <memory>
#include <vector>

namespace Qel::Shape {

class ColorContext;
class HatchBrush;
class PathCommandList;
class PathList;
class SolidBrush;
class Transformation;

namespace Render {
class Brush;
class Path;
class Surface;
} // namespace Render

using RenderPathList = std::vector<std::unique_ptr<Render::Path>>;

// Filters of the path selections: stroke filter 0 takes every path, 1 the
// stroked ones; extrusion filter 0 every path, 1 those that allow extrusion,
// 2 those that do not.
enum RenderPathFilter : int
{
    kAllPaths = 0,
    kStrokedPaths = 1,
    kExtrusionPaths = 1,
    kFlatPaths = 2,
};

// Appends the literal commands of the list to the render path, converted from
// document units to 96-dpi pixels; a list whose points still name guides adds
// nothing.
void AppendToRenderPath(const PathCommandList& list, Render::Path& path);
[[nodiscard]] std::unique_ptr<Render::Path> BuildRenderPath(const PathCommandList& list);
// One render path of the chosen paths of the list, in order.
[[nodiscard]] std::unique_ptr<Render::Path> BuildRenderPathFromList(const PathList& list, int strokeFilter,
                                                                    int extrusionFilter);
// One render path per chosen path, in order.
RenderPathList SelectRenderPaths(const PathList& list, int strokeFilter, int extrusionFilter);

// The render brushes of solid and pattern fills, their colours resolved with
// the context (may be null) and the output mode. Null when the fill lacks a
// colour it needs or the brush cannot be made.
[[nodiscard]] std::unique_ptr<Render::Brush>
CreateRenderSolidBrush(const SolidBrush& brush, const ColorContext* context, ColorOutputMode outputMode);
[[nodiscard]] std::unique_ptr<Render::Brush>
CreateRenderHatchBrush(const HatchBrush& brush, const ColorContext* context, ColorOutputMode outputMode);

// The rectangle (local to the transformation's frame, document units) placed
// on the page, as a closed render polygon in 96-dpi pixels; null for an empty
// rectangle.
[[nodiscard]] std::unique_ptr<Render::Path> FramePolygonPath(const OptRectF& rect, const Transformation& t);
// The frame of the transformation filled half-transparent white and outlined
// black one device pixel wide at any zoom.
void DrawFrameFeedback(Render::Surface& surface, const Transformation& t);

} // namespace Qel::Shape
