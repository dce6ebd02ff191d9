/*
 * Marks one show shape on the frame in an outline's colour, choosing between three ways of
 * drawing. Text that the frame draws in pieces goes back through the animated text drawer, other
 * text is rendered into a temporary bitmap that is then placed on the frame, and a shape without
 * such text has its outline path stroked with a pen. The bitmap and the path share one matrix,
 * built from the zoom, the shape's own transform, its move and scale, and the page's place.
 * Outline paths and bounds therefore stay in the shape's starting position until that matrix is
 * applied.
 */
#include "ruzu/render/ruzuoutline.h"

#include "animation/core/ruzutext.h"
#include "animation/text/animatedtextdrawer.h"
#include "document/pages/slidepage.h"
#include "document/shapes/zorshape.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzubitmap.h"
#include "ruzu/render/ruzushape.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/form/connection.h"
#include "shape/form/form.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/render/gdiplus/gdiplusimpl.h"
#include "shape/render/renderbrush.h"
#include "shape/render/rendercolor.h"
#include "shape/render/renderimpl.h"
#include "shape/style/pen.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"
#include "shape/table/table.h"
#include "text/model/textobject.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Stsa {

namespace RuzuOutlineImpl {

using namespace Qel::Gdiplus;

// Appends the outline paths of the form's shapes (page pixels).
void AppendOutlines(Qel::Shape::Form& form, GraphicsPath& out, int depth)
{
    // The top form is depth 0, so forms nested more than 64 levels down add nothing and the
    // recursion stays bounded.
    if (depth > 64) return;
    // A form with children is represented by them alone; its own outline, if it has one, is not
    // added.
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
    // The path constructor takes one count for both arrays, so arrays of different length would be
    // read past the end of the shorter one.
    if (points.empty() || points.size() != types.size()) return;
    std::vector<PointF> converted;
    converted.reserve(points.size());
    for (const Qel::Shape::PointF& p : points)
        converted.push_back(PointF{p.x, p.y});
    const GraphicsPath path(converted.data(), types.data(), INT(converted.size()), FillMode::Winding);
    // Passing false keeps the added path's first figure separate; true would draw a line joining
    // it to the previous shape of the group.
    out.AddPath(&path, false);
}

// The emphasis pen, of the outline's colour and width (device pixels): solid,
// flat ends, round corners, centred on the path, no arrowheads; a
// connector's takes the connector's compound lines, dashes, ends, corners,
// arrowheads and alignment. Null when no pen can be made.
std::unique_ptr<Qel::Shape::Render::PenImplBase>
MakeEmphasisPen(Qel::Shape::Form* form, const Qel::Shape::Theme* theme, const RuzuOutline& outline)
{
    namespace R = Qel::Shape::Render;
    // These values hold for every form that is not a connector. The width and the colour always
    // come from the outline, even when a connector replaces the other settings below.
    R::LineParameters line(float(outline.width));
    line.dashStyle = R::DashSolid;
    line.compoundStyle = R::CompoundSingle;
    line.capStyle = R::CapFlat;
    line.joinStyle = R::JoinRound;
    line.headStyle = line.tailStyle = R::ArrowNone;
    line.headSize = line.tailSize = R::ArrowSizeMediumMedium;
    line.alignStyle = R::PenAlignCenter;
    Qel::Shape::Connection* connector = form ? Qel::Shape::ConnectionHolder(*form).Get() : nullptr;
    Qel::Memory::UniquePtr<Qel::Shape::Pen> own;
    if (connector) connector->GetEffectiveLine(own, theme);
    // Stays empty for a form that is not a connector and for a connector that yields no line; the
    // plain settings above then remain.
    if (own.Get()) {
        line.compoundStyle = own->GetCompoundStyle();
        line.dashStyle = own->GetDashStyle();
        line.capStyle = own->GetCapStyle();
        line.joinStyle = own->GetJoinStyle();
        line.headStyle = own->GetHeadArrowStyle();
        line.headSize = own->GetHeadArrowSize();
        line.tailStyle = own->GetTailArrowStyle();
        line.tailSize = own->GetTailArrowSize();
        line.alignStyle = own->GetAlignStyle();
    }
    // A COLORREF keeps red in its lowest byte, then green, then blue: the default 255 gives red
    // 255, green 0, blue 0.
    const R::ResolvedColor colour = R::ResolvedColor::FromRgb(
        BYTE(outline.colour & 0xFF), BYTE((outline.colour >> 8) & 0xFF), BYTE((outline.colour >> 16) & 0xFF));
    return R::CreateSolidPen(colour, line);
}

// The text the shape shows as its own contents, which its emphasis draws:
// none for a table, a form without text, an empty text or a prompt.
CZorTextObject* EmphasisedTextOf(const CZorRuzuShape& shape)
{
    Qel::Shape::Form* form = shape.GetForm();
    if (!form || Qel::Shape::Table::TableFromForm(form)) return nullptr;
    CZorTextObject* text = GetTextObjectOfForm(form);
    // A null result sends the caller on to stroking the outline path instead.
    if (!text || !text->GetDocument() || text->IsEmpty() || text->IsPlaceholderTextShown()) return nullptr;
    return text;
}

// The text's highlight drawn by the text itself at the zoom into a picture,
// then put on the graphics where the frame puts the shape's picture.
void DrawTextHighlight(Graphics& graphics, CZorRuzuPage& page, CZorRuzuShape& shape, CZorTextObject& text,
                       float zoom, float originX, float originY, const RuzuOutline& outline)
{
    // Not checked for null, because the caller got the text from this same form through
    // EmphasisedTextOf.
    Qel::Shape::Form* form = shape.GetForm();
    CZorSlidePage* slide = page.GetSlidePage();
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme =
        slide ? slide->GetTheme() : Qel::Memory::SharePtr<Qel::Shape::Theme>();
    // The same flags measure the form here and draw the highlight below.
    const Qel::Type::Flag flags = RuzuShapeDrawFlags();
    Qel::Shape::OptRectF bounds;
    form->GetDrawnBounds(bounds, theme.Get(), flags);
    const Qel::Shape::OptRectF laid = text.GetDrawnBounds();
    // Text can reach beyond its form, so the picture covers the union of both. A form from x 0 to
    // 100 with text from -10 to 120 gives x -10 and width 130. The right and bottom edges are
    // computed first because they need the old x and y.
    if (laid.valid) {
        if (!bounds.valid) {
            bounds = laid;
        } else {
            const float right = std::max(bounds.x + bounds.width, laid.x + laid.width);
            const float bottom = std::max(bounds.y + bounds.height, laid.y + laid.height);
            bounds.x = std::min(bounds.x, laid.x);
            bounds.y = std::min(bounds.y, laid.y);
            bounds.width = right - bounds.x;
            bounds.height = bottom - bounds.y;
        }
    }
    if (!bounds.valid) return;
    const RECT area = UnitsRectToPageRect(bounds);
    // The edges are rounded outwards with one pixel to spare, so that edge pixels are not cut off.
    // At zoom 1.25, a left of 10 becomes 12.5, then 12, then 11; a right of 50 becomes 62.5, then
    // 63, then 64, making the picture 53 pixels wide.
    const LONG left = LONG(std::floor(float(area.left) * zoom)) - 1;
    const LONG top = LONG(std::floor(float(area.top) * zoom)) - 1;
    const LONG right = LONG(std::ceil(float(area.right) * zoom)) + 1;
    const LONG bottom = LONG(std::ceil(float(area.bottom) * zoom)) + 1;
    constexpr LONG kMaxSide = 16384;
    // An empty area, or one with a side over 16384 device pixels, draws no highlight at all.
    if (right <= left || bottom <= top || right - left > kMaxSide || bottom - top > kMaxSide) return;
    Bitmap picture(INT(right - left), INT(bottom - top));
    if (picture.GetLastStatus() != Status::Ok) return;
    {
        // The block destroys the surface, then the device guard, then the graphics, before the
        // picture is used as a source below.
        std::unique_ptr<Graphics> g(Graphics::FromImage(&picture));
        if (!g) return;
        // Zero is fully transparent, so the frame stays visible around the highlight.
        g->Clear(0);
        const RuzuGraphicsDcGuard device(*g);
        if (!device.dc) return;
        // The offset brings the picture's corner to its pixel 0, 0. It is divided by the zoom
        // because the surface is given the zoom separately: a left of 11 at zoom 1.25 gives -8.8.
        Qel::Shape::Surface surface(device.dc, Qel::Shape::PointF{-float(left) / zoom, -float(top) / zoom},
                                    zoom, slide ? slide->GetColorMap() : nullptr, theme.Get());
        if (!surface.GetImpl()) return;
        text.DrawHighlight(surface, flags, outline.paragraph, outline.colour);
    }
    Matrix matrix = RuzuShapeDeviceMatrix(shape, zoom, originX, originY);
    // The picture is in device pixels already: the zoom is taken out.
    Matrix unzoom(1.0f / zoom, 0.0f, 0.0f, 1.0f / zoom, 0.0f, 0.0f);
    // Prepending makes this step run first: a picture position of 12.5 at zoom 1.25 goes back to
    // 10, and the device matrix then zooms it to 12.5 once, not twice.
    matrix.Multiply(unzoom, MatrixOrder::Prepend);
    const RuzuGraphicsStateGuard restore(graphics);
    graphics.SetTransform(&matrix);
    const RectF dest{float(left), float(top), float(picture.GetWidth()), float(picture.GetHeight())};
    const RectF source{0, 0, float(picture.GetWidth()), float(picture.GetHeight())};
    graphics.DrawImage(&picture, dest, source, Unit::Pixel);
}

} // namespace RuzuOutlineImpl

void AppendRuzuShapeMotion(Qel::Gdiplus::Matrix& matrix, const CZorRuzuShape& shape, float zoom)
{
    using namespace Qel::Gdiplus;
    const RECT& start = shape.GetStartBounds();
    const RECT& now = shape.GetBounds();
    // The move is cut to whole device pixels towards zero: 7 page pixels at zoom 1.25 are 8.75 and
    // become 8, and -8.75 becomes -8. DrawRuzuShapeOutline repeats this sum for text in pieces, so
    // change both together.
    const float dx = float(int(float(now.left - start.left) * zoom));
    const float dy = float(int(float(now.top - start.top) * zoom));
    if (dx != 0.0f || dy != 0.0f) matrix.Translate(dx, dy, MatrixOrder::Append);
    double scaleX = 1.0, scaleY = 1.0;
    GetRuzuShapeScale(shape, &scaleX, &scaleY);
    const float sx = float(scaleX), sy = float(scaleY);
    if (sx != 1.0f || sy != 1.0f) {
        // Scaling works about the origin, so the translation after it brings the current corner
        // back. With left 100, scale 2 and zoom 1, the corner goes to 200 and is then moved by
        // -100. The move above must come first, since the fixed point is the corner where the
        // shape is now.
        matrix.Scale(sx, sy, MatrixOrder::Append);
        matrix.Translate((float(now.left) - float(now.left) * sx) * zoom,
                         (float(now.top) - float(now.top) * sy) * zoom, MatrixOrder::Append);
    }
}

Qel::Gdiplus::Matrix RuzuShapeDeviceMatrix(const CZorRuzuShape& shape, float zoom, float originX,
                                           float originY)
{
    using namespace Qel::Gdiplus;
    Matrix matrix(zoom, 0.0f, 0.0f, zoom, 0.0f, 0.0f);
    matrix.Multiply(shape.GetRuzuTransform().ToDevice(zoom), MatrixOrder::Append);
    AppendRuzuShapeMotion(matrix, shape, zoom);
    // The page's place comes last, so that the shape's scale does not multiply it.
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
        // The starting bounds are used because the device matrix adds the move later; the current
        // bounds would count it twice.
        path->AddRectangle(RectF{float(start.left), float(start.top), float(start.right - start.left),
                                 float(start.bottom - start.top)});
    }
    return path;
}

void DrawRuzuShapeOutline(Qel::Gdiplus::Graphics& graphics, CZorRuzuPage& page, CZorRuzuShape& shape,
                          float zoom, float originX, float originY, const RuzuOutline& outline)
{
    using namespace Qel::Gdiplus;
    // The test is written so that a NaN zoom is refused too; DrawTextHighlight divides by the
    // zoom. A width below 1 also suppresses the text highlights, although they do not otherwise
    // use the width.
    if (outline.width < 1 || !(zoom > 0.0f)) return;
    // A text the frame draws in pieces (built by paragraph, word or letter):
    // its pieces as they stand, in the outline's colour, the named paragraph
    // alone when there is one.
    if (CZorTextAnimationContainer* text = AnimatedTextOfShape(page, shape, nullptr)) {
        Matrix base;
        const RECT& start = shape.GetStartBounds();
        const RECT& now = shape.GetBounds();
        const float dx = float(int(float(now.left - start.left) * zoom));
        const float dy = float(int(float(now.top - start.top) * zoom));
        base.Translate(originX + dx, originY + dy, MatrixOrder::Append);
        AnimatedTextDrawing drawing;
        // The drawing holds only a pointer, so the matrix has to live until DrawAnimatedText
        // returns. It carries the page's place and the move; the zoom is passed separately.
        drawing.base = &base;
        drawing.highlight = 1;
        drawing.paragraphIndex = outline.paragraph;
        drawing.colour = outline.colour;
        DrawAnimatedText(&graphics, zoom, &page.GetTextContainers(), text, drawing);
        return;
    }
    // Any other text: the text draws its own highlight.
    if (CZorTextObject* text = RuzuOutlineImpl::EmphasisedTextOf(shape)) {
        RuzuOutlineImpl::DrawTextHighlight(graphics, page, shape, *text, zoom, originX, originY, outline);
        return;
    }
    std::unique_ptr<GraphicsPath> path = RuzuShapeOutlinePath(shape);
    if (!path || path->GetPointCount() == 0) return;
    const Matrix device = RuzuShapeDeviceMatrix(shape, zoom, originX, originY);
    // The points are transformed rather than the graphics, so the pen is not scaled with the
    // shape: a width of 10 is not doubled at zoom 2.
    path->Transform(&device);
    CZorSlidePage* slide = page.GetSlidePage();
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme =
        slide ? slide->GetTheme() : Qel::Memory::SharePtr<Qel::Shape::Theme>();
    const std::unique_ptr<Qel::Shape::Render::PenImplBase> made =
        RuzuOutlineImpl::MakeEmphasisPen(shape.GetForm(), theme.Get(), outline);
    // The cast gives null both for a pen that could not be made and for one of another
    // implementation. The pen is reached through the object made owns, which therefore has to
    // outlive DrawPath.
    const auto* impl = dynamic_cast<const Qel::Shape::Render::GdiplusImpl::PenImpl*>(made.get());
    Pen* pen = impl ? impl->GetPen() : nullptr;
    if (!pen) return;
    // The caller's smoothing mode is kept and put back, so later drawing on the same graphics is
    // unaffected.
    const SmoothingMode smoothing = graphics.GetSmoothingMode();
    graphics.SetSmoothingMode(SmoothingMode::AntiAlias);
    graphics.DrawPath(pen, path.get());
    graphics.SetSmoothingMode(smoothing);
}

} // namespace Stsa
