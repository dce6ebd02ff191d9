// Render brushes on layer brushes: solid colours, linear gradients, path,
// circle and rectangle gradients, and hatches.
#include "shape/core/degree.h"
#include "shape/core/hatchstyle.h"
#include "shape/core/tilestyle.h"
#include "shape/core/transformgeometry.h"
#include "shape/render/gdiplus/gdiplusimpl.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <typeinfo>

namespace Qel::Shape::Render::GdiplusImpl {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Makes width and height positive, keeping the area.
OptRectF positive(OptRectF r)
{
    // x 10 with width -4 becomes x 6 with width 4.
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

Gdiplus::PointF brushImplToLayer(const PointF& p)
{
    return Gdiplus::PointF{p.x, p.y};
}

// Slots of the stop list may be empty, so the filled ones are counted. The gradient constructors
// paint a solid colour when this is false.
bool hasGradient(const RenderGradientStops& stops)
{
    int n = 0;
    for (const auto& s : stops)
        n += !s.IsEmpty();
    return n >= 2;
}

// The solid colour a gradient of fewer than two stops paints: its stop, or
// opaque black.
Gdiplus::ARGB loneColor(const RenderGradientStops& stops)
{
    for (const auto& s : stops)
        if (!s.IsEmpty()) return s->color.ToArgb();
    return 0xFF000000;
}

// Appends the filled stops to two parallel arrays. They are neither sorted nor completed, while
// SetInterpolationColors wants positions that rise from 0 to 1, so the stops have to come in that
// form.
void presetColors(const RenderGradientStops& stops, bool reversed, std::vector<Gdiplus::ARGB>& colors,
                  std::vector<float>& positions)
{
    for (const auto& s : stops) {
        if (s.IsEmpty()) continue;
        colors.push_back(s->color.ToArgb());
        positions.push_back(s->position);
    }
    if (reversed) {
        // Path gradients count positions from the boundary towards the centre.
        std::reverse(colors.begin(), colors.end());
        // Reversing alone would leave falling positions, so each is also mirrored: 0, 0.3, 1
        // becomes 1, 0.3, 0 and then 0, 0.7, 1, with the colours in matching order.
        std::reverse(positions.begin(), positions.end());
        for (float& p : positions)
            p = 1.0f - p;
    }
}

} // namespace

// ---- common ----

Memory::SharePtr<Gdiplus::Brush> BrushImpl::SetBrush(const Memory::SharePtr<Gdiplus::Brush>& brush)
{
    // Setting the brush already held changes nothing and returns an empty pointer, since none was
    // replaced.
    if (brush.Get() == m_brush.Get()) return Memory::SharePtr<Gdiplus::Brush>();
    Memory::SharePtr<Gdiplus::Brush> previous = std::move(m_brush);
    m_brush = brush;
    return previous;
}

// Moves the held pointer out to the caller. Drawing with this object afterwards fails until
// SetBrush gives it another brush, as fillVector shows by returning false without one.
Memory::SharePtr<Gdiplus::Brush> BrushImpl::TakeBrush()
{
    return std::move(m_brush);
}

SolidBrushImpl::SolidBrushImpl(const ResolvedColor& color)
{
    AdoptSolid(color.ToArgb());
}

// The fallback for gradients with too few stops as well as the plain solid brush. When memory runs
// out, Adopt receives a null pointer.
void BrushImpl::AdoptSolid(Gdiplus::ARGB color)
{
    Adopt(std::unique_ptr<Gdiplus::SolidBrush>(new (std::nothrow) Gdiplus::SolidBrush(color)));
}

// The cast relies on TileStyleToWrapMode returning the numbers of Gdiplus::WrapMode.
Gdiplus::WrapMode WrapModeOfTileStyle(int32_t tileStyle)
{
    return Gdiplus::WrapMode(TileStyleToWrapMode(tileStyle));
}

// Finds the line along which the colours run. It starts in the corner that the direction points
// away from and ends where the perpendicular through the opposite corner meets it, so the last
// colour just reaches that corner. Angles grow clockwise because y points down.
void GradientLine(const OptRectF& rect, float angle, PointF& start, PointF& end)
{
    const OptRectF r = positive(rect);
    double a = Util::Degree(angle).Value();
    // Exact odd multiples of 45 are lowered a little, so 45 continues as 44.98. The right angles
    // stay exact, which the == tests below need.
    if (a == 45 || a == 135 || a == 225 || a == 315) a -= 0.02;
    const double d = std::hypot(double(r.width), double(r.height));
    const double phi = std::atan2(double(r.height), double(r.width)) * 180 / kPi;
    const PointF tl{r.x, r.y}, tr{r.x + r.width, r.y}, bl{r.x, r.y + r.height},
        br{r.x + r.width, r.y + r.height};
    // reach is the angle between the gradient and the diagonal that leaves the same corner, so len
    // is the diagonal projected on the gradient. For a 100 x 100 rectangle at 60 degrees, d is
    // 141.4 and reach 15, so len is 136.6 and the line ends at (68.3, 118.3) from the top left
    // corner.
    auto along = [&](const PointF& from, double reach) {
        const double rad = a * kPi / 180, len = d * std::cos(reach * kPi / 180);
        return PointF{float(from.x + len * std::cos(rad)), float(from.y + len * std::sin(rad))};
    };
    if (a < 90) {
        start = tl;
        end = along(tl, a - phi);
    } else if (a == 90) {
        // Right angles take two corners directly; the sine and cosine of a rounded angle would
        // leave the line slightly off its axis.
        start = tl;
        end = bl;
    } else if (a < 180) {
        start = tr;
        end = along(tr, 180 - a - phi);
    } else if (a == 180) {
        start = tr;
        end = tl;
    } else if (a < 270) {
        start = br;
        end = along(br, a - 180 - phi);
    } else if (a == 270) {
        start = bl;
        end = tl;
    } else {
        start = bl;
        end = along(bl, 360 - a - phi);
    }
}

// Turns an angle meant for a square into the one that suits the rectangle's proportions. For 200 x
// 100 and 45 degrees, atan2(200, 100) gives 63.4, which puts the colour bands parallel to the
// other diagonal, as they would be in a square. Right angles need no change, and an empty side
// leaves no proportions to use.
float ScaleAngle(const OptRectF& rect, float angle)
{
    const OptRectF r = positive(rect);
    if (r.width == 0 || r.height == 0 || angle == 0 || angle == 90 || angle == 180 || angle == 270)
        return angle;
    const double rad = double(angle) * kPi / 180;
    double deg = std::atan2(r.width * std::sin(rad), r.height * std::cos(rad)) * 180 / kPi;
    if (deg < 0) deg += 360;
    // Adding 360 to a tiny negative angle can round to 360 itself; this brings it back to 0.
    if (deg >= 360) deg -= 360;
    return float(deg);
}

// Builds the matrix that carries the unturned bounds to the shape's flipped and rotated position.
// The brushes compute their geometry in unturned coordinates and map it with this matrix, so the
// fill follows the shape. Bounds that are not valid are not flipped.
Matrix3 FlipRotateMatrix(const OptRectF& bounds, float rotation, const PointF& reference, bool flipX,
                         bool flipY)
{
    OptRectF f = bounds;
    if (bounds.valid) {
        if (flipX) {
            // A flip is a target rectangle of negative width: x 0, width 100 becomes x 100, width
            // -100, so the left edge lands on the right one.
            f.x += f.width;
            f.width = -f.width;
        }
        if (flipY) {
            f.y += f.height;
            f.height = -f.height;
        }
    }
    Matrix3 m;
    MatrixFromRectToRect(bounds, f, m, rotation, reference);
    return m;
}

// ---- gradients ----

LinearGradientBrushImpl::LinearGradientBrushImpl(const OptRectF& bounds, float angle, bool scaled,
                                                 const OffsetRect& tileRect, int32_t tileStyle,
                                                 const RenderGradientStops& stops, float rotation,
                                                 const PointF& reference, bool flipX, bool flipY)
{
    if (!hasGradient(stops)) {
        AdoptSolid(loneColor(stops));
        return;
    }
    const OptRectF g = tileRect.Apply(bounds);
    // The angle is scaled by the proportions of the shape's bounds, not by those of the tile
    // rectangle.
    if (scaled) angle = ScaleAngle(bounds, angle);
    PointF start, end;
    GradientLine(g, angle, start, end);
    const Matrix3 m = FlipRotateMatrix(bounds, rotation, reference, flipX, flipY);
    // Both ends are mapped after the line is complete, because GradientLine works on an upright
    // rectangle.
    start = Matrix3::MapPoint(m, start);
    end = Matrix3::MapPoint(m, end);
    // Rotation leaves rounding noise: ends at x 10.0004 and 10 are taken as one exactly vertical
    // line.
    if (std::fabs(start.x - end.x) < 0.001f) start.x = end.x;
    if (std::fabs(start.y - end.y) < 0.001f) start.y = end.y;
    // The two blacks only fill the constructor's arguments; SetInterpolationColors below supplies
    // the real colours.
    auto brush =
        std::unique_ptr<Gdiplus::LinearGradientBrush>(new (std::nothrow) Gdiplus::LinearGradientBrush(
            brushImplToLayer(start), brushImplToLayer(end), 0xFF000000, 0xFF000000));
    // Without memory the object is left holding no brush, which its users see as a null GetBrush.
    if (!brush) return;
    brush->SetWrapMode(WrapModeOfTileStyle(tileStyle));
    std::vector<Gdiplus::ARGB> colors;
    std::vector<float> positions;
    presetColors(stops, false, colors, positions);
    brush->SetInterpolationColors(colors.data(), positions.data(), INT(colors.size()));
    Adopt(std::move(brush));
}

PathGradientBrushImpl::PathGradientBrushImpl(const PathImplBase* pathBase, const RenderGradientStops& stops)
{
    if (!hasGradient(stops)) {
        AdoptSolid(loneColor(stops));
        return;
    }
    const PathImpl* path = nullptr;
    // A null path is accepted and gives a brush on an empty path, but a path object of another
    // class throws std::bad_cast out of the constructor.
    if (pathBase) {
        path = dynamic_cast<const PathImpl*>(pathBase);
        if (!path) throw std::bad_cast();
    }
    Gdiplus::GraphicsPath empty;
    auto brush = std::unique_ptr<Gdiplus::PathGradientBrush>(
        new (std::nothrow) Gdiplus::PathGradientBrush(path && path->GetPath() ? path->GetPath() : &empty));
    if (!brush) return;
    std::vector<Gdiplus::ARGB> colors;
    std::vector<float> positions;
    presetColors(stops, true, colors, positions);
    brush->SetInterpolationColors(colors.data(), positions.data(), INT(colors.size()));
    Adopt(std::move(brush));
}

// Finishes the circle and rectangle gradients. The path arrives already flipped and rotated,
// whereas the bounds and both offset rectangles are still upright; that is why the centre computed
// from them is mapped with flipRotate before use.
void CenterGradientBrushImpl::Build(std::unique_ptr<Gdiplus::GraphicsPath> path, const OptRectF& bounds,
                                    const OffsetRect& centreRect, const OffsetRect& tileRect,
                                    int32_t tileStyle, const RenderGradientStops& stops,
                                    const Matrix3& flipRotate)
{
    if (!path) return;
    auto brush = std::unique_ptr<Gdiplus::PathGradientBrush>(new (std::nothrow)
                                                                 Gdiplus::PathGradientBrush(path.get()));
    path.reset();
    if (!brush) return;
    OptRectF k = centreRect.Apply(bounds);
    // Written as a negated test so that NaN as well as a negative size becomes 0, which shrinks
    // the centre to a line or a point.
    if (!(k.width > 0)) k.width = 0;
    if (!(k.height > 0)) k.height = 0;
    const OptRectF t = tileRect.Apply(bounds);
    // The focus scale is the share of the tile rectangle that the centre colour fills: 50 of 200
    // gives 0.25. The zero tests avoid a division by zero.
    const float fx = bounds.width == 0 || t.width == 0 ? 0.0f : k.width / t.width;
    const float fy = bounds.height == 0 || t.height == 0 ? 0.0f : k.height / t.height;
    brush->SetFocusScales(fx, fy);
    PointF c{k.x + k.width / 2, k.y + k.height / 2};
    // A fill-to rectangle off the middle moves the centre further out, in
    // proportion to its size.
    const float a = k.x - t.x, b = (t.x + t.width) - (k.x + k.width);
    // With t from 0 to 100 and k from 60 to 80, a is 60 and b is 20, so c.x moves from 70 to 70 +
    // 40 * 20 / 100 = 78. A centre rectangle of no width is not moved.
    if (a != b && std::fabs(a) + std::fabs(b) != 0 && t.width != 0) c.x += (a - b) * k.width / t.width;
    const float top = k.y - t.y, bottom = (t.y + t.height) - (k.y + k.height);
    if (top != bottom && std::fabs(top) + std::fabs(bottom) != 0 && t.height != 0)
        c.y += (top - bottom) * k.height / t.height;
    c = Matrix3::MapPoint(flipRotate, c);
    brush->SetCenterPoint(brushImplToLayer(c));
    brush->SetWrapMode(WrapModeOfTileStyle(tileStyle));
    std::vector<Gdiplus::ARGB> colors;
    std::vector<float> positions;
    presetColors(stops, true, colors, positions);
    brush->SetInterpolationColors(colors.data(), positions.data(), INT(colors.size()));
    Adopt(std::move(brush));
}

CircleGradientBrushImpl::CircleGradientBrushImpl(const OptRectF& bounds, const OffsetRect& centreRect,
                                                 const OffsetRect& tileRect, int32_t tileStyle,
                                                 const RenderGradientStops& stops, float rotation,
                                                 const PointF& reference, bool flipX, bool flipY)
{
    if (!hasGradient(stops)) {
        AdoptSolid(loneColor(stops));
        return;
    }
    // The circle through the corners of the tile rectangle.
    const OptRectF t = tileRect.Apply(bounds);
    // Half the diagonal: a 60 x 80 tile rectangle gives radius 50. Negative sizes give the same
    // radius, since hypot ignores signs.
    const float r = std::hypot(t.width / 2, t.height / 2);
    const PointF c{t.x + t.width / 2, t.y + t.height / 2};
    std::unique_ptr<Gdiplus::GraphicsPath> path(new (std::nothrow) Gdiplus::GraphicsPath());
    if (!path) return;
    path->AddEllipse(Gdiplus::RectF{c.x - r, c.y - r, 2 * r, 2 * r});
    // The same matrix must serve the path here and the centre in Build, or the two would drift
    // apart.
    const Matrix3 m = FlipRotateMatrix(bounds, rotation, reference, flipX, flipY);
    const Gdiplus::Matrix lm = ToGdiplusMatrix(m);
    path->Transform(&lm);
    Build(std::move(path), bounds, centreRect, tileRect, tileStyle, stops, m);
}

RectGradientBrushImpl::RectGradientBrushImpl(const OptRectF& bounds, const OffsetRect& centreRect,
                                             const OffsetRect& tileRect, int32_t tileStyle,
                                             const RenderGradientStops& stops, float rotation,
                                             const PointF& reference, bool flipX, bool flipY)
{
    if (!hasGradient(stops)) {
        AdoptSolid(loneColor(stops));
        return;
    }
    const OptRectF t = positive(tileRect.Apply(bounds));
    const Matrix3 m = FlipRotateMatrix(bounds, rotation, reference, flipX, flipY);
    // The corners are mapped one by one and joined by lines, because a rotated rectangle cannot be
    // described by position and size.
    const PointF tl = Matrix3::MapPoint(m, PointF{t.x, t.y});
    const PointF tr = Matrix3::MapPoint(m, PointF{t.x + t.width, t.y});
    const PointF br = Matrix3::MapPoint(m, PointF{t.x + t.width, t.y + t.height});
    const PointF bl = Matrix3::MapPoint(m, PointF{t.x, t.y + t.height});
    std::unique_ptr<Gdiplus::GraphicsPath> path(new (std::nothrow) Gdiplus::GraphicsPath());
    if (!path) return;
    path->StartFigure();
    path->AddLine(tl.x, tl.y, tr.x, tr.y);
    path->AddLine(tr.x, tr.y, br.x, br.y);
    path->AddLine(br.x, br.y, bl.x, bl.y);
    path->CloseFigure();
    Build(std::move(path), bounds, centreRect, tileRect, tileStyle, stops, m);
}

// ---- hatches ----

HatchBrushImpl::HatchBrushImpl(int32_t style, const ResolvedColor& foreground,
                               const ResolvedColor& background)
{
    // The style number is first translated to the drawing library's own numbering. The foreground
    // colour paints the lines, the background the gaps.
    Adopt(std::unique_ptr<Gdiplus::HatchBrush>(new (std::nothrow) Gdiplus::HatchBrush(
        Gdiplus::HatchStyle(HatchStyleToDrawingHatch(style)), foreground.ToArgb(), background.ToArgb())));
}

} // namespace Qel::Shape::Render::GdiplusImpl
