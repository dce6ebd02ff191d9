#include "ruzu/render/ruzuoutline.h"

#include "animation/ruzutext.h"
#include "animation/text/animatedtextdrawer.h"
#include "document/slidepage.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzushape.h"
#include "shape/form/connection.h"
#include "shape/form/form.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/render/renderimpl.h"
#include "shape/style/pen.h"
#include "shape/style/theme.h"

#include <algorithm>
#include <vector>

namespace Stsa {

namespace RuzuOutlineImpl {

using namespace Qel::Gdiplus;

// Appends the outline paths of the form's shapes (page pixels).
void AppendOutlines(Qel::Shape::Form& form, GraphicsPath& out, int depth)
{
    if (depth > 64) return;
    if (form.GetChildCount() > 0) {
        for (int i = 0; i < form.GetChildCount(); ++i) {
            Qel::Memory::SharePtr<Qel::Shape::Form> child;
            form.GetChild(child, i);
            if (child.Get()) AppendOutlines(*child, out, depth + 1);
        }
        return;
    }
    Qel::Shape::Shape* shape = Qel::Shape::ShapeHolder(form).Get();
    if (!shape) return;
    Qel::Shape::RenderPathPtr outline;
    shape->GetOutlineRenderPath(outline);
    const Qel::Shape::Render::PathImplBase* impl = outline.IsEmpty() ? nullptr : outline->GetImpl();
    if (!impl) return;
    std::vector<Qel::Shape::PointF> points;
    std::vector<BYTE> types;
    impl->GetPoints(points);
    impl->GetTypes(types);
    if (points.empty() || points.size() != types.size()) return;
    std::vector<PointF> converted;
    converted.reserve(points.size());
    for (const Qel::Shape::PointF& p : points)
        converted.push_back(PointF{p.x, p.y});
    const GraphicsPath path(converted.data(), types.data(), INT(converted.size()), FillMode::Winding);
    out.AddPath(&path, false);
}

// The line style a connector's outline keeps: its dashes, ends and corners.
void TakeConnectorLine(Qel::Shape::Form& form, const Qel::Shape::Theme* theme, Pen& pen)
{
    Qel::Shape::Connection* connector = Qel::Shape::ConnectionHolder(form).Get();
    if (!connector) return;
    Qel::Memory::UniquePtr<Qel::Shape::Pen> line;
    connector->GetEffectiveLine(line, theme);
    if (!line.Get()) return;
    namespace R = Qel::Shape::Render;
    switch (line->GetDashStyle()) {
    case R::DashSolid:
        pen.SetDashStyle(Qel::Gdiplus::DashStyle::Solid);
        break;
    case R::DashSysDot:
    case R::DashDot:
        pen.SetDashStyle(Qel::Gdiplus::DashStyle::Dot);
        break;
    case R::DashDashDot:
    case R::DashLgDashDot:
    case R::DashSysDashDot:
        pen.SetDashStyle(Qel::Gdiplus::DashStyle::DashDot);
        break;
    case R::DashLgDashDotDot:
    case R::DashSysDashDotDot:
        pen.SetDashStyle(Qel::Gdiplus::DashStyle::DashDotDot);
        break;
    default:
        pen.SetDashStyle(Qel::Gdiplus::DashStyle::Dash);
        break;
    }
    const LineCap cap = line->GetCapStyle() == R::CapRound    ? LineCap::Round
                        : line->GetCapStyle() == R::CapSquare ? LineCap::Square
                                                              : LineCap::Flat;
    pen.SetStartCap(cap);
    pen.SetEndCap(cap);
    pen.SetLineJoin(line->GetJoinStyle() == R::JoinMiter   ? LineJoin::Miter
                    : line->GetJoinStyle() == R::JoinBevel ? LineJoin::Bevel
                                                           : LineJoin::Round);
}

ARGB Opaque(COLORREF colour)
{
    return ARGB(0xFF000000u | (DWORD(colour & 0xFF) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFF));
}

} // namespace RuzuOutlineImpl

Qel::Gdiplus::Matrix RuzuShapeDeviceMatrix(const CZorRuzuShape& shape, float zoom, float originX,
                                           float originY)
{
    using namespace Qel::Gdiplus;
    Matrix matrix(zoom, 0.0f, 0.0f, zoom, 0.0f, 0.0f);
    matrix.Multiply(shape.GetRuzuTransform().ToDevice(zoom), MatrixOrder::Append);
    const RECT& start = shape.GetStartBounds();
    const RECT& now = shape.GetBounds();
    const float dx = float(int(float(now.left - start.left) * zoom));
    const float dy = float(int(float(now.top - start.top) * zoom));
    if (dx != 0.0f || dy != 0.0f) matrix.Translate(dx, dy, MatrixOrder::Append);
    const LONG startWidth = start.right - start.left, startHeight = start.bottom - start.top;
    const float sx = startWidth > 0 ? float(now.right - now.left) / float(startWidth) : 1.0f;
    const float sy = startHeight > 0 ? float(now.bottom - now.top) / float(startHeight) : 1.0f;
    if (sx != 1.0f || sy != 1.0f) {
        matrix.Scale(sx, sy, MatrixOrder::Append);
        matrix.Translate((float(now.left) - float(now.left) * sx) * zoom,
                         (float(now.top) - float(now.top) * sy) * zoom, MatrixOrder::Append);
    }
    if (originX != 0.0f || originY != 0.0f) matrix.Translate(originX, originY, MatrixOrder::Append);
    return matrix;
}

std::unique_ptr<Qel::Gdiplus::GraphicsPath> RuzuShapeOutlinePath(const CZorRuzuShape& shape)
{
    using namespace Qel::Gdiplus;
    Qel::Shape::Form* form = shape.GetForm();
    if (!form) return nullptr;
    auto path = std::make_unique<GraphicsPath>(FillMode::Winding);
    RuzuOutlineImpl::AppendOutlines(*form, *path, 0);
    if (path->GetPointCount() == 0) {
        // A form without outline paths (a table, a chart): its bounds.
        const RECT& start = shape.GetStartBounds();
        path->AddRectangle(RectF{float(start.left), float(start.top), float(start.right - start.left),
                                 float(start.bottom - start.top)});
    }
    return path;
}

void DrawRuzuShapeOutline(Qel::Gdiplus::Graphics& graphics, CZorRuzuPage& page, CZorRuzuShape& shape,
                          float zoom, float originX, float originY, const RuzuOutline& outline)
{
    using namespace Qel::Gdiplus;
    if (outline.width < 1 || !(zoom > 0.0f)) return;
    const Matrix device = RuzuShapeDeviceMatrix(shape, zoom, originX, originY);
    // A text built by paragraph, word or letter (the page laid it out in
    // pieces): its pieces as they stand, in the outline's colour, the named
    // paragraph alone when there is one.
    int id = 0;
    CZorTextAnimationContainer* text =
        shape.GetId(&id) ? page.GetTextContainers().FindContainer(id) : nullptr;
    if (text) {
        Matrix base;
        const RECT& start = shape.GetStartBounds();
        const RECT& now = shape.GetBounds();
        const float dx = float(int(float(now.left - start.left) * zoom));
        const float dy = float(int(float(now.top - start.top) * zoom));
        base.Translate(originX + dx, originY + dy, MatrixOrder::Append);
        AnimatedTextDrawing drawing;
        drawing.base = &base;
        drawing.highlight = 1;
        drawing.paragraphIndex = outline.paragraph;
        drawing.colour = outline.colour;
        DrawAnimatedText(&graphics, zoom, &page.GetTextContainers(), text, drawing);
        return;
    }
    std::unique_ptr<GraphicsPath> path = RuzuShapeOutlinePath(shape);
    if (!path || path->GetPointCount() == 0) return;
    path->Transform(&device);
    // The pen: solid, flat ends, round corners, centred on the path; a
    // connector's keeps its dashes, ends and corners.
    Pen pen(RuzuOutlineImpl::Opaque(outline.colour), float(outline.width));
    pen.SetStartCap(LineCap::Flat);
    pen.SetEndCap(LineCap::Flat);
    pen.SetLineJoin(LineJoin::Round);
    if (Qel::Shape::Form* form = shape.GetForm()) {
        CZorSlidePage* slide = page.GetSlidePage();
        const Qel::Memory::SharePtr<Qel::Shape::Theme> theme =
            slide ? slide->GetTheme() : Qel::Memory::SharePtr<Qel::Shape::Theme>();
        RuzuOutlineImpl::TakeConnectorLine(*form, theme.Get(), pen);
    }
    const SmoothingMode smoothing = graphics.GetSmoothingMode();
    graphics.SetSmoothingMode(SmoothingMode::AntiAlias);
    graphics.DrawPath(&pen, path.get());
    graphics.SetSmoothingMode(smoothing);
}

} // namespace Stsa
