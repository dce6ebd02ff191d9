/*
 * Turns paths and fills held by the shape library into objects the render layer can draw.
 * AppendToRenderPath converts path commands from document units to pixels; the list builders
 * either merge the paths that Chosen lets through into one render path or keep one for each. The
 * brush makers resolve the colours first and then wrap them, giving null when either step fails.
 * DrawFrameFeedback builds a path and then fills and strokes it straight on the surface. Nothing
 * is kept between calls.
 */
#include "shape/style/renderpaths.h"

#include "shape/core/hatchstyle.h"
#include "shape/core/units.h"
#include "shape/render/pathmodel.h"
#include "shape/render/renderbrush.h"
#include "shape/style/hatchbrush.h"
#include "shape/style/solidbrush.h"
#include "shape/style/transformation.h"

namespace Qel::Shape {

namespace {

// Evaluating without guides suits only literal points, which is why AppendToRenderPath turns away
// a list that fails IsLiteral before any point gets here.
PointF Pixels(const GuidePoint& p)
{
    return UnitsToPixels(p.Evaluate(nullptr));
}

// Both filters must let the path through, and a filter value without a name rejects nothing. With
// stroke filter 1 and extrusion filter 2, a stroked path passes only if its extrusionOk is false.
bool Chosen(const PathCommandList& path, int strokeFilter, int extrusionFilter)
{
    if (strokeFilter == kStrokedPaths && !path.stroke) return false;
    if (extrusionFilter == kExtrusionPaths && !path.extrusionOk) return false;
    if (extrusionFilter == kFlatPaths && path.extrusionOk) return false;
    return true;
}

} // namespace

void AppendToRenderPath(const PathCommandList& list, Render::Path& path)
{
    Render::PathImplBase* impl = path.GetImpl();
    // The list is refused as a whole before its first command, so the render path never receives
    // just some of its figures.
    if (!impl || !list.IsLiteral()) return;
    PointF current{0, 0}; // document units
    bool open = false;
    for (const PathCommandPtr& c : list.commands) {
        if (!c.Get()) continue;
        const PathCommand& command = *c;
        const PointF end = command.type == PathCommandType::ArcTo ? PointF{} : command.p1.Evaluate(nullptr);
        if (command.type == PathCommandType::MoveTo) {
            impl->StartFigure();
            open = true;
            current = end;
            continue;
        }
        // A segment with no MoveTo before it, at the start of the list or after a line has closed
        // the figure, opens a figure of its own that starts at the origin.
        if (!open) {
            impl->StartFigure();
            open = true;
            current = PointF{0, 0};
        }
        switch (command.type) {
        case PathCommandType::LineTo: {
            const PointF to = UnitsToPixels(end);
            // The comparison is made in pixels with what the render path already holds, not with
            // current. An exact match means the closing line would have no length.
            if (command.closesFigure) {
                // A closing line back onto the last point is left out.
                if (!(impl->GetPointCount() > 0 && impl->GetLastPoint() == to))
                    impl->AddLine(UnitsToPixels(current), to);
                impl->CloseFigure();
                open = false;
            } else {
                impl->AddLine(UnitsToPixels(current), to);
            }
            break;
        }
        case PathCommandType::CubicBezTo:
            impl->AddBezier(UnitsToPixels(current), Pixels(command.p2), Pixels(command.p3),
                            UnitsToPixels(end));
            if (command.closesFigure) impl->CloseFigure();
            break;
        default:
            break;
        }
        current = end;
    }
}

// The result is never null: a list that is refused gives an empty path.
std::unique_ptr<Render::Path> BuildRenderPath(const PathCommandList& list)
{
    auto path = std::make_unique<Render::Path>();
    AppendToRenderPath(list, *path);
    return path;
}

std::unique_ptr<Render::Path> BuildRenderPathFromList(const PathList& list, int strokeFilter,
                                                      int extrusionFilter)
{
    auto path = std::make_unique<Render::Path>();
    for (const PathCommandListPtr& p : list.paths) {
        if (p.Get() && Chosen(*p, strokeFilter, extrusionFilter)) AppendToRenderPath(*p, *path);
    }
    return path;
}

// Paths that are filtered out leave no gap, so an index into the result is not an index into
// list.paths. With three paths and the second one rejected, result 1 is the third path.
RenderPathList SelectRenderPaths(const PathList& list, int strokeFilter, int extrusionFilter)
{
    RenderPathList paths;
    for (const PathCommandListPtr& p : list.paths) {
        if (p.Get() && Chosen(*p, strokeFilter, extrusionFilter)) paths.push_back(BuildRenderPath(*p));
    }
    return paths;
}

std::unique_ptr<Render::Brush> CreateRenderSolidBrush(const SolidBrush& brush, const ColorContext* context,
                                                      ColorOutputMode outputMode)
{
    Render::ResolvedColor color;
    if (!brush.ResolvePaintColor(context, outputMode, color)) return nullptr;
    auto render = std::make_unique<Render::SolidBrush>(color);
    if (!render->GetImpl()) return nullptr;
    return render;
}

// A fill whose property bag has no hatch style is drawn with HatchPct5. The brush is tested for
// its implementation before it is returned, so a caller that gets one can draw with it.
std::unique_ptr<Render::Brush> CreateRenderHatchBrush(const HatchBrush& brush, const ColorContext* context,
                                                      ColorOutputMode outputMode)
{
    int drawingHatch = 0;
    Render::ResolvedColor foreground, background;
    if (!brush.ResolvePaint(context, outputMode, drawingHatch, foreground, background)) return nullptr;
    // The render brush takes the pattern's own style and maps it itself.
    const int32_t style = brush.GetBag()->Contains(BrushKey::HatchStyle) ? int32_t(brush.GetStyle())
                                                                         : int32_t(Render::HatchPct5);
    auto render = std::make_unique<Render::HatchBrush>(style, foreground, background);
    if (!render->GetImpl()) return nullptr;
    return render;
}

std::unique_ptr<Render::Path> FramePolygonPath(const OptRectF& q, const Transformation& t)
{
    if (!q.valid) return nullptr;
    const PointF corners[] = {
        {q.x, q.y}, {q.x + q.width, q.y}, {q.x + q.width, q.y + q.height}, {q.x, q.y + q.height}};
    std::vector<PointF> points;
    points.reserve(4);
    // Each corner is placed on the page by itself, so a rotated rectangle gives a tilted polygon
    // and not its upright bounding box.
    for (const PointF& c : corners)
        points.push_back(UnitsToPixels(LocalToWorldPoint(t, c)));
    auto path = std::make_unique<Render::Path>();
    if (Render::PathImplBase* impl = path->GetImpl()) {
        impl->AddLines(points);
        impl->CloseFigure();
    }
    return path;
}

void DrawFrameFeedback(Render::Surface& surface, const Transformation& t)
{
    Render::SurfaceImplBase* impl = surface.GetImpl();
    if (!impl) return;
    std::unique_ptr<Render::Path> path = BuildRenderPath(*RotatedFramePath(t));
    if (!path->GetImpl()) return;
    Render::SolidBrush white(Render::ResolvedColor::FromRgb(255, 255, 255, 128));
    // The fill goes first, as it would otherwise lie half-transparent over the inner part of the
    // outline.
    if (white.GetImpl()) impl->FillPath(path->GetImpl(), white.GetImpl());
    // The pen width is divided by the surface's horizontal scale, which cancels the zoom: at scale
    // 2 the pen is 0.5 wide and covers 1 device pixel. A scale of 0 counts as 1 to avoid a
    // division by zero.
    float sx = DecomposeMatrix(surface.GetTransform()).sx;
    if (sx == 0) sx = 1;
    Render::LineParameters line(1.0f / sx);
    line.joinStyle = 1;
    line.miterLimit = 10.0f;
    line.headSize = 4;
    line.tailSize = 4;
    std::unique_ptr<Render::PenImplBase> pen =
        Render::CreateSolidPen(Render::ResolvedColor::FromRgb(0, 0, 0), line);
    if (pen) impl->DrawPath(path->GetImpl(), pen.get());
}

} // namespace Qel::Shape
