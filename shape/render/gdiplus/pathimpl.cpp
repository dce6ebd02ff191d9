// Render paths on layer paths.
#include "shape/render/gdiplus/gdiplusimpl.h"

#include <new>
#include <typeinfo>

namespace Qel::Shape::Render::GdiplusImpl {

namespace {

Gdiplus::PointF toLayer(const PointF& p)
{
    return Gdiplus::PointF{p.x, p.y};
}

Gdiplus::PointF toLayer(const Point& p)
{
    return Gdiplus::PointF{float(p.x), float(p.y)};
}

// Only position and size are passed on. The leading member of the rectangle, which GetBounds sets
// to 1, is not looked at here, so a caller that cares about it must test it first.
Gdiplus::RectF toLayer(const OptRectF& r)
{
    return Gdiplus::RectF{r.x, r.y, r.width, r.height};
}

Gdiplus::RectF toLayer(const OptRect& r)
{
    return Gdiplus::RectF{float(r.x), float(r.y), float(r.width), float(r.height)};
}

// A null surface and a surface of another implementation both give null, so hit tests then run
// without a Graphics. This is laxer than penOf, which throws for a foreign type.
const Gdiplus::Graphics* graphicsOf(const SurfaceImplBase* surface)
{
    const auto* s = dynamic_cast<const SurfaceImpl*>(surface);
    return s ? s->GetGraphics() : nullptr;
}

// Null means "no pen given" and is passed through for the caller to handle. A pen from another
// implementation cannot be used here and raises std::bad_cast.
const PenImpl* penOf(const PenImplBase* pen)
{
    if (!pen) return nullptr;
    const auto* p = dynamic_cast<const PenImpl*>(pen);
    if (!p) throw std::bad_cast();
    return p;
}

} // namespace

// The allocation does not throw, so m_path can stay null. The members therefore test it first:
// adding does nothing, queries give empty results and hit tests give false.
PathImpl::PathImpl() : m_path(new (std::nothrow) Gdiplus::GraphicsPath(Gdiplus::FillMode::Alternate)) {}

// The caller owns the returned object. Null comes back when there is no path or a copy fails.
// Until the new PathImpl takes it over, the unique_ptr holds the copied path, so a failed last
// allocation does not leak it.
PathImplBase* PathImpl::Clone() const
{
    if (!m_path) return nullptr;
    std::unique_ptr<Gdiplus::GraphicsPath> copy(m_path->Clone());
    if (!copy) return nullptr;
    return new (std::nothrow) PathImpl(std::move(copy));
}

void PathImpl::AddLines(const std::vector<PointF>& points)
{
    if (!m_path || points.empty()) return;
    std::vector<Gdiplus::PointF> p;
    p.reserve(points.size());
    for (const PointF& q : points)
        p.push_back(toLayer(q));
    m_path->AddLines(p.data(), INT(p.size()));
}

void PathImpl::AddLine(const PointF& from, const PointF& to)
{
    if (m_path) m_path->AddLine(from.x, from.y, to.x, to.y);
}

void PathImpl::AddLine(const Point& from, const Point& to)
{
    if (m_path) m_path->AddLine(INT(from.x), INT(from.y), INT(to.x), INT(to.y));
}

void PathImpl::AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4)
{
    if (m_path) m_path->AddBezier(toLayer(p1), toLayer(p2), toLayer(p3), toLayer(p4));
}

void PathImpl::AddBezier(const Point& p1, const Point& p2, const Point& p3, const Point& p4)
{
    if (m_path) m_path->AddBezier(toLayer(p1), toLayer(p2), toLayer(p3), toLayer(p4));
}

// A curve needs at least two points, so shorter input is dropped. A tension of 0 gives straight
// segments, and larger values bend the curve more.
void PathImpl::AddCurve(const std::vector<PointF>& points, float tension)
{
    if (!m_path || points.size() < 2) return;
    std::vector<Gdiplus::PointF> p;
    p.reserve(points.size());
    for (const PointF& q : points)
        p.push_back(toLayer(q));
    m_path->AddCurve(p.data(), INT(p.size()), tension);
}

void PathImpl::AddRectangle(const OptRectF& rect)
{
    if (m_path) m_path->AddRectangle(toLayer(rect));
}

void PathImpl::AddRectangle(const OptRect& rect)
{
    if (m_path) m_path->AddRectangle(toLayer(rect));
}

void PathImpl::AddEllipse(const OptRectF& rect)
{
    if (m_path) m_path->AddEllipse(toLayer(rect));
}

void PathImpl::AddEllipse(const OptRect& rect)
{
    if (m_path) m_path->AddEllipse(toLayer(rect));
}

void PathImpl::AddArc(const OptRectF& rect, float startAngle, float sweepAngle)
{
    // Only a rectangle with both sides zero is skipped. One with a single zero side, such as 10 by
    // 0, still goes to the layer.
    if (!m_path || (rect.width == 0 && rect.height == 0)) return;
    m_path->AddArc(toLayer(rect), startAngle, sweepAngle);
}

void PathImpl::StartFigure()
{
    if (m_path) m_path->StartFigure();
}

void PathImpl::CloseFigure()
{
    if (m_path) m_path->CloseFigure();
}

PointF PathImpl::GetFirstPoint() const
{
    // The count is tested first because front() on an empty vector is undefined. An empty path
    // gives a default point, which the caller cannot tell from a real point of the same value.
    if (!m_path || m_path->GetPointCount() == 0) return PointF{};
    const Gdiplus::PointF p = m_path->Points().front();
    return PointF{p.X, p.Y};
}

PointF PathImpl::GetLastPoint() const
{
    Gdiplus::PointF p;
    if (!m_path || m_path->GetPointCount() == 0 || m_path->GetLastPoint(&p) != Gdiplus::Status::Ok)
        return PointF{};
    return PointF{p.X, p.Y};
}

// Replaces the contents of the vector instead of appending. The list is built aside and swapped in
// at the end, so an exception while it grows leaves the caller's vector as it was.
void PathImpl::GetPoints(std::vector<PointF>& points) const
{
    std::vector<PointF> out;
    if (m_path) {
        out.reserve(m_path->Points().size());
        for (const Gdiplus::PointF& p : m_path->Points())
            out.push_back(PointF{p.X, p.Y});
    }
    points.swap(out);
}

void PathImpl::GetTypes(std::vector<BYTE>& types) const
{
    std::vector<BYTE> out;
    if (m_path) out = m_path->Types();
    types.swap(out);
}

int PathImpl::GetPointCount() const
{
    return m_path ? m_path->GetPointCount() : 0;
}

// The bounds of the outline widened with the pen. Without a pen a width-0
// pen widens the path by one unit, and the half unit it adds on each side is
// taken off again. Should widening fail, the path's own bounds are taken.
OptRectF PathImpl::GetBounds(const PenImplBase* penBase) const
{
    // Converted before the test for an empty path, so a pen of a foreign type throws even when
    // there is nothing to measure.
    const PenImpl* pen = penOf(penBase);
    if (!m_path || m_path->GetPointCount() == 0) return OptRectF{};
    Gdiplus::Pen hair(0xFF000000, 0);
    const Gdiplus::Pen* widenWith = pen && pen->GetPen() ? pen->GetPen() : &hair;
    // The bounds of the path widened at a flatness of a quarter unit (the
    // drawing layer measures them without making the widened path).
    Gdiplus::RectF r;
    if (m_path->GetBounds(&r, nullptr, widenWith) == Gdiplus::Status::Ok) {
        // For a line from x = 10 to x = 20 the hairline widens the bounds to 9.5 and a width of
        // 11, and this brings them back to 10 and 10. With a caller's pen the widening is wanted
        // and stays.
        if (!pen) r = Gdiplus::RectF{r.X + 0.5f, r.Y + 0.5f, r.Width - 1, r.Height - 1};
    } else {
        r = Gdiplus::RectF{};
        m_path->GetBounds(&r, nullptr, pen ? pen->GetPen() : nullptr);
    }
    return OptRectF{1, r.X, r.Y, r.Width, r.Height};
}

bool PathImpl::IsVisible(const SurfaceImplBase* surface, const PointF& point) const
{
    return m_path && m_path->IsVisible(point.x, point.y, graphicsOf(surface));
}

bool PathImpl::IsVisible(const SurfaceImplBase* surface, const Point& point) const
{
    return IsVisible(surface, PointF{float(point.x), float(point.y)});
}

// Tests against the stroke of the path, not its inside. Without a pen the default PenImpl, black
// and one unit wide, stands in. A pen whose layer pen is null hits nothing.
bool PathImpl::IsOutlineVisible(const SurfaceImplBase* surface, const PenImplBase* penBase,
                                const PointF& point) const
{
    if (!m_path) return false;
    const PenImpl* pen = penOf(penBase);
    if (pen)
        return pen->GetPen() &&
               m_path->IsOutlineVisible(point.x, point.y, pen->GetPen(), graphicsOf(surface));
    const PenImpl standard;
    return standard.GetPen() &&
           m_path->IsOutlineVisible(point.x, point.y, standard.GetPen(), graphicsOf(surface));
}

bool PathImpl::IsOutlineVisible(const SurfaceImplBase* surface, const PenImplBase* pen,
                                const Point& point) const
{
    return IsOutlineVisible(surface, pen, PointF{float(point.x), float(point.y)});
}

// Changes the stored points in place, so repeated calls accumulate.
void PathImpl::Transform(const Matrix3& matrix)
{
    if (!m_path) return;
    const Gdiplus::Matrix m = ToGdiplusMatrix(matrix);
    m_path->Transform(&m);
}

void PathImpl::Flatten()
{
    // Replaces the curves in the stored path by line segments for good, at the same quarter unit
    // tolerance that GetBounds works with. Clone first if the curves are still needed.
    if (m_path) m_path->Flatten(nullptr, 0.25f);
}

} // namespace Qel::Shape::Render::GdiplusImpl
