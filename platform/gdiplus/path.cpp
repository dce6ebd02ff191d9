#include "platform/gdiplus/path.h"

#include "platform/gdiplus/internal.h"
#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/pen.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Qel::Gdiplus {

namespace {
template <typename P>
bool allFinite(const P* pts, INT count)
{
    for (INT i = 0; i < count; ++i)
        if (!std::isfinite(float(pts[i].X)) || !std::isfinite(float(pts[i].Y))) return false;
    return true;
}
std::vector<PointF> toFloat(const Point* pts, INT count)
{
    std::vector<PointF> out(static_cast<size_t>(count));
    for (INT i = 0; i < count; ++i)
        out[size_t(i)] = PointF{float(pts[i].X), float(pts[i].Y)};
    return out;
}
} // namespace

GraphicsPath::GraphicsPath(FillMode mode) : mode_(mode) {}

GraphicsPath::GraphicsPath(const PointF* points, const BYTE* types, INT count, FillMode mode) : mode_(mode)
{
    if (count < 0 || (count > 0 && (!points || !types)) || !allFinite(points, count)) {
        setStatus(Status::InvalidArgument);
        return;
    }
    // Check the shape of the type bytes before taking them.
    for (INT i = 0; i < count; ++i) {
        const BYTE t = types[i] & PathPointTypePathTypeMask;
        if (i == 0 && t != PathPointTypeStart) {
            setStatus(Status::InvalidArgument);
            return;
        }
        if (t == PathPointTypeBezier) {
            if (i + 2 >= count || (types[i + 1] & PathPointTypePathTypeMask) != PathPointTypeBezier ||
                (types[i + 2] & PathPointTypePathTypeMask) != PathPointTypeBezier) {
                setStatus(Status::InvalidArgument);
                return;
            }
            i += 2;
        } else if (t != PathPointTypeStart && t != PathPointTypeLine) {
            setStatus(Status::InvalidArgument);
            return;
        }
    }
    points_.assign(points, points + count);
    types_.assign(types, types + count);
    newFigure_ = count == 0 || (types_.back() & PathPointTypeCloseSubpath);
}

GraphicsPath* GraphicsPath::Clone() const
{
    auto* p = new (std::nothrow) GraphicsPath(mode_);
    if (!p) {
        setStatus(Status::OutOfMemory);
        return nullptr;
    }
    try {
        p->points_ = points_;
        p->types_ = types_;
    } catch (const std::bad_alloc&) {
        delete p;
        setStatus(Status::OutOfMemory);
        return nullptr;
    }
    p->newFigure_ = newFigure_;
    return p;
}

Status GraphicsPath::Reset()
{
    points_.clear();
    types_.clear();
    newFigure_ = true;
    mode_ = FillMode::Alternate;
    return Status::Ok;
}

Status GraphicsPath::SetFillMode(FillMode mode)
{
    if (mode != FillMode::Alternate && mode != FillMode::Winding) return setStatus(Status::InvalidArgument);
    mode_ = mode;
    return Status::Ok;
}

Status GraphicsPath::StartFigure()
{
    newFigure_ = true;
    return Status::Ok;
}

Status GraphicsPath::CloseFigure()
{
    if (!types_.empty()) types_.back() |= PathPointTypeCloseSubpath;
    newFigure_ = true;
    return Status::Ok;
}

Status GraphicsPath::CloseAllFigures()
{
    for (size_t i = 0; i < types_.size(); ++i)
        if (i + 1 == types_.size() || (types_[i + 1] & PathPointTypePathTypeMask) == PathPointTypeStart)
            types_[i] |= PathPointTypeCloseSubpath;
    newFigure_ = true;
    return Status::Ok;
}

// Appends points of one type. An open figure goes on from its last point
// (the first new point is joined by a line unless it repeats that point).
Status GraphicsPath::append(const PointF* pts, INT count, BYTE type, bool joinFigure)
{
    if (!pts || count <= 0 || !allFinite(pts, count)) return setStatus(Status::InvalidArgument);
    try {
        INT first = 0;
        if (newFigure_ || !joinFigure) {
            points_.push_back(pts[0]);
            types_.push_back(PathPointTypeStart);
            first = 1;
        } else if (type == PathPointTypeBezier) {
            // A Bézier run continues from the current point: the first given
            // point is joined by a line unless it is that point.
            const PointF& last = points_.back();
            if (last.X != pts[0].X || last.Y != pts[0].Y) {
                points_.push_back(pts[0]);
                types_.push_back(PathPointTypeLine);
            }
            first = 1;
        }
        for (INT i = first; i < count; ++i) {
            points_.push_back(pts[i]);
            types_.push_back(type);
        }
    } catch (const std::bad_alloc&) {
        return setStatus(Status::OutOfMemory);
    }
    newFigure_ = false;
    return Status::Ok;
}

Status GraphicsPath::AddLine(float x1, float y1, float x2, float y2)
{
    const PointF p[2] = {{x1, y1}, {x2, y2}};
    return AddLines(p, 2);
}

Status GraphicsPath::AddLine(INT x1, INT y1, INT x2, INT y2)
{
    return AddLine(float(x1), float(y1), float(x2), float(y2));
}

Status GraphicsPath::AddLines(const PointF* points, INT count)
{
    if (!points || count <= 0) return setStatus(Status::InvalidArgument);
    return append(points, count, PathPointTypeLine, true);
}

Status GraphicsPath::AddLines(const Point* points, INT count)
{
    if (!points || count <= 0) return setStatus(Status::InvalidArgument);
    const std::vector<PointF> f = toFloat(points, count);
    return AddLines(f.data(), count);
}

Status GraphicsPath::AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4)
{
    const PointF p[4] = {p1, p2, p3, p4};
    return AddBeziers(p, 4);
}

Status GraphicsPath::AddBeziers(const PointF* points, INT count)
{
    if (!points || count < 4 || (count - 1) % 3 != 0) return setStatus(Status::InvalidArgument);
    return append(points, count, PathPointTypeBezier, true);
}

Status GraphicsPath::AddBeziers(const Point* points, INT count)
{
    if (!points || count < 4) return setStatus(Status::InvalidArgument);
    const std::vector<PointF> f = toFloat(points, count);
    return AddBeziers(f.data(), count);
}

Status GraphicsPath::AddRectangle(const RectF& r)
{
    if (!IsFinite(r)) return setStatus(Status::InvalidArgument);
    if (r.Width == 0 || r.Height == 0) return Status::Ok; // nothing to add
    const PointF p[4] = {
        {r.X, r.Y}, {r.X + r.Width, r.Y}, {r.X + r.Width, r.Y + r.Height}, {r.X, r.Y + r.Height}};
    newFigure_ = true;
    const Status s = append(p, 4, PathPointTypeLine, false);
    if (s == Status::Ok) CloseFigure();
    return s;
}

Status GraphicsPath::AddRectangle(const Rect& r)
{
    return AddRectangle(RectF{float(r.X), float(r.Y), float(r.Width), float(r.Height)});
}

Status GraphicsPath::AddRectangles(const RectF* rects, INT count)
{
    if (!rects || count <= 0) return setStatus(Status::InvalidArgument);
    for (INT i = 0; i < count; ++i) {
        const Status s = AddRectangle(rects[i]);
        if (s != Status::Ok) return s;
    }
    return Status::Ok;
}

Status GraphicsPath::AddPolygon(const PointF* points, INT count)
{
    if (!points || count < 3) return setStatus(Status::InvalidArgument);
    newFigure_ = true;
    const Status s = append(points, count, PathPointTypeLine, false);
    if (s == Status::Ok) CloseFigure();
    return s;
}

Status GraphicsPath::AddPolygon(const Point* points, INT count)
{
    if (!points || count < 3) return setStatus(Status::InvalidArgument);
    const std::vector<PointF> f = toFloat(points, count);
    return AddPolygon(f.data(), count);
}

// Arcs become cubic Béziers of at most a quarter turn each. An angle on the
// ellipse is turned into the ellipse's parameter first.
void GraphicsPath::addArcBeziers(const RectF& r, float startAngle, float sweepAngle, bool joinFigure)
{
    const double rx = r.Width / 2.0, ry = r.Height / 2.0, cx = r.X + rx, cy = r.Y + ry;
    double sweep = std::clamp(double(sweepAngle), -360.0, 360.0) * M_PI / 180.0;
    auto param = [&](double a) {
        // The point on the ellipse in direction a (degrees → parameter).
        const double rad = a * M_PI / 180.0;
        const double t = std::atan2(rx * std::sin(rad), ry * std::cos(rad));
        // Keep whole turns so sweeps stay continuous.
        return t + 2 * M_PI * std::floor((rad - t + M_PI) / (2 * M_PI));
    };
    const double t0 = param(startAngle);
    const double t1 = std::fabs(sweepAngle) >= 360 ? t0 + sweep : param(double(startAngle) + sweepAngle);
    double total = t1 - t0;
    if (std::fabs(sweepAngle) < 360) {
        // Same direction as the sweep.
        if (sweep > 0 && total < 0) total += 2 * M_PI;
        if (sweep < 0 && total > 0) total -= 2 * M_PI;
    }
    const int segments = std::max(1, int(std::ceil(std::fabs(total) / (M_PI / 2) - 1e-9)));
    const double step = total / segments;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    std::vector<PointF> pts;
    pts.reserve(size_t(segments) * 3 + 1);
    double t = t0;
    pts.push_back(PointF{float(cx + rx * std::cos(t)), float(cy + ry * std::sin(t))});
    for (int i = 0; i < segments; ++i) {
        const double a = t, b = t + step;
        const double ax = std::cos(a), ay = std::sin(a), bx = std::cos(b), by = std::sin(b);
        pts.push_back(PointF{float(cx + rx * (ax - k * ay)), float(cy + ry * (ay + k * ax))});
        pts.push_back(PointF{float(cx + rx * (bx + k * by)), float(cy + ry * (by - k * bx))});
        pts.push_back(PointF{float(cx + rx * bx), float(cy + ry * by)});
        t = b;
    }
    append(pts.data(), INT(pts.size()), PathPointTypeBezier, joinFigure);
}

Status GraphicsPath::AddEllipse(const RectF& r)
{
    if (!IsFinite(r)) return setStatus(Status::InvalidArgument);
    newFigure_ = true;
    addArcBeziers(r, 0, 360, false);
    return CloseFigure();
}

Status GraphicsPath::AddEllipse(INT x, INT y, INT width, INT height)
{
    return AddEllipse(RectF{float(x), float(y), float(width), float(height)});
}

Status GraphicsPath::AddArc(const RectF& r, float startAngle, float sweepAngle)
{
    if (!IsFinite(r) || !std::isfinite(startAngle) || !std::isfinite(sweepAngle) || r.Width <= 0 ||
        r.Height <= 0)
        return setStatus(Status::InvalidArgument);
    addArcBeziers(r, startAngle, sweepAngle, true);
    return Status::Ok;
}

Status GraphicsPath::AddPie(const RectF& r, float startAngle, float sweepAngle)
{
    if (!IsFinite(r) || !std::isfinite(startAngle) || !std::isfinite(sweepAngle) || r.Width <= 0 ||
        r.Height <= 0)
        return setStatus(Status::InvalidArgument);
    const PointF centre{r.X + r.Width / 2, r.Y + r.Height / 2};
    newFigure_ = true;
    append(&centre, 1, PathPointTypeLine, false);
    if (sweepAngle != 0) addArcBeziers(r, startAngle, sweepAngle, true);
    return CloseFigure();
}

Status GraphicsPath::AddPath(const GraphicsPath* other, bool connect)
{
    if (!other) return setStatus(Status::InvalidArgument);
    if (other->points_.empty()) return Status::Ok;
    try {
        const size_t at = points_.size();
        const std::vector<PointF> pts = other->points_;
        const std::vector<BYTE> types = other->types_;
        points_.insert(points_.end(), pts.begin(), pts.end());
        types_.insert(types_.end(), types.begin(), types.end());
        if (connect && !newFigure_ && at > 0)
            types_[at] = PathPointTypeLine | (types_[at] & ~PathPointTypePathTypeMask);
    } catch (const std::bad_alloc&) {
        return setStatus(Status::OutOfMemory);
    }
    newFigure_ = other->newFigure_;
    return Status::Ok;
}

Status GraphicsPath::GetPathPoints(PointF* points, INT count) const
{
    if (!points || count < INT(points_.size())) return setStatus(Status::InvalidArgument);
    std::copy(points_.begin(), points_.end(), points);
    return Status::Ok;
}

Status GraphicsPath::GetPathTypes(BYTE* types, INT count) const
{
    if (!types || count < INT(types_.size())) return setStatus(Status::InvalidArgument);
    std::copy(types_.begin(), types_.end(), types);
    return Status::Ok;
}

Status GraphicsPath::GetLastPoint(PointF* point) const
{
    if (!point || points_.empty()) return setStatus(Status::InvalidArgument);
    *point = points_.back();
    return Status::Ok;
}

Status GraphicsPath::GetBounds(RectF* bounds, const Matrix* matrix, const Pen* pen) const
{
    if (!bounds) return setStatus(Status::InvalidArgument);
    if (points_.empty()) {
        *bounds = RectF{};
        return Status::Ok;
    }
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (PointF p : points_) {
        if (matrix) matrix->TransformPoints(&p);
        x0 = std::min(x0, p.X);
        y0 = std::min(y0, p.Y);
        x1 = std::max(x1, p.X);
        y1 = std::max(y1, p.Y);
    }
    if (pen) {
        const float half = pen->GetWidth() / 2;
        x0 -= half;
        y0 -= half;
        x1 += half;
        y1 += half;
    }
    *bounds = RectF{x0, y0, x1 - x0, y1 - y0};
    return Status::Ok;
}

Status GraphicsPath::Transform(const Matrix* matrix)
{
    if (!matrix) return Status::Ok;
    if (!matrix->IsFinite()) return setStatus(Status::InvalidArgument);
    std::vector<PointF> moved = points_;
    matrix->TransformPoints(moved.data(), INT(moved.size()));
    if (!allFinite(moved.data(), INT(moved.size()))) return setStatus(Status::Overflow);
    points_.swap(moved);
    return Status::Ok;
}

Status GraphicsPath::GetLastStatus() const
{
    const Status s = last_;
    last_ = Status::Ok;
    return s;
}

Status GraphicsPath::setStatus(Status s) const
{
    if (s != Status::Ok) last_ = s;
    return s;
}

} // namespace Qel::Gdiplus
