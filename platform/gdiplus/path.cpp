/*
 * Builds and edits a path kept as two parallel arrays, one of points and one of type bytes, plus a
 * flag telling whether the next point opens a new figure. The shape methods turn arcs and curves
 * into cubic Béziers and pass them to one append routine, which decides whether to start a figure
 * or join the open one. Flattening, widening and hit testing first turn the path into line
 * figures; the first two then write the result back over the arrays. Most failures are recorded in
 * a last-status slot that reading clears, so callers of the bool queries look there to tell a
 * failure from a plain no.
 */
#include "platform/gdiplus/path.h"

#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/internal.h"
#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/pen.h"
#include "platform/gdiplus/stroker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace Qel::Gdiplus {

namespace {
// A count of 0 gives true without touching pts, which lets the array constructor accept null
// pointers for an empty path.
template <typename P>
bool allFinite(const P* pts, INT count)
{
    for (INT i = 0; i < count; ++i)
        if (!std::isfinite(float(pts[i].X)) || !std::isfinite(float(pts[i].Y))) return false;
    return true;
}
// Callers check that count is positive first, since a negative one would become a huge size_t.
// Floats hold 24 significant bits, so large coordinates round: 16777217 becomes 16777216.
std::vector<PointF> toFloat(const Point* pts, INT count)
{
    std::vector<PointF> out(static_cast<size_t>(count));
    for (INT i = 0; i < count; ++i)
        out[size_t(i)] = PointF{float(pts[i].X), float(pts[i].Y)};
    return out;
}
} // namespace

// Arcs become cubic Béziers of at most a quarter turn each. An angle names
// the point where its ray meets the ellipse, so it is turned into the
// ellipse's parameter first (a flat ellipse takes the angle as it is).
void AppendArcBeziers(std::vector<PointF>& out, const RectF& r, float startAngle, float sweepAngle)
{
    // Nothing is appended for non-finite input, so a caller sees an empty vector instead of NaN
    // points.
    if (!IsFinite(r) || !std::isfinite(startAngle) || !std::isfinite(sweepAngle)) return;
    const double rx = r.Width / 2.0, ry = r.Height / 2.0, cx = r.X + rx, cy = r.Y + ry;
    // Sweeps beyond a full turn are cut to one turn: 720 draws the same as 360.
    const double sweep = std::clamp(double(sweepAngle), -360.0, 360.0) * M_PI / 180.0;
    const bool flat = rx == 0 || ry == 0;
    auto param = [&](double a) {
        const double rad = a * M_PI / 180.0;
        if (flat) return rad;
        // Scaling sine by rx and cosine by ry gives the parameter whose point lies on the ray.
        // With rx 2, ry 1 and 45 degrees, t is atan2(2, 1), about 63.4 degrees, and the point (2
        // cos t, sin t) is (0.894, 0.894), which is on the 45 degree ray.
        const double t = std::atan2(rx * std::sin(rad), ry * std::cos(rad));
        // Keep whole turns so sweeps stay continuous.
        return t + 2 * M_PI * std::floor((rad - t + M_PI) / (2 * M_PI));
    };
    const double t0 = param(startAngle);
    // A full turn is added directly, because its two ends are the same point on the ellipse and
    // rounding in param could otherwise disturb the total. Shorter sweeps need both ends
    // converted, as equal angles do not span equal parameter ranges on an ellipse.
    const double t1 = std::fabs(sweepAngle) >= 360 ? t0 + sweep : param(double(startAngle) + sweepAngle);
    double total = t1 - t0;
    if (std::fabs(sweepAngle) < 360) {
        // Same direction as the sweep.
        if (sweep > 0 && total < 0) total += 2 * M_PI;
        if (sweep < 0 && total > 0) total -= 2 * M_PI;
    }
    // The small subtraction keeps rounding from adding a segment: a full turn divides to 4 and
    // must stay 4, not become 5. A zero sweep still gets one segment, whose four points coincide.
    const int segments = std::max(1, int(std::ceil(std::fabs(total) / (M_PI / 2) - 1e-9)));
    const double step = total / segments;
    // Length of the control arms on a unit circle for one step. For a quarter turn it is 4/3 *
    // tan(22.5 degrees), about 0.5523.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    out.reserve(out.size() + size_t(segments) * 3 + 1);
    double t = t0;
    out.push_back(PointF{float(cx + rx * std::cos(t)), float(cy + ry * std::sin(t))});
    for (int i = 0; i < segments; ++i) {
        const double a = t, b = t + step;
        const double ax = std::cos(a), ay = std::sin(a), bx = std::cos(b), by = std::sin(b);
        // The tangent at (cos a, sin a) is (-sin a, cos a). The first control goes k forward along
        // it from the segment's start, the second k backward from its end, and the radii then
        // stretch both onto the ellipse.
        out.push_back(PointF{float(cx + rx * (ax - k * ay)), float(cy + ry * (ay + k * ax))});
        out.push_back(PointF{float(cx + rx * (bx + k * by)), float(cy + ry * (by - k * bx))});
        out.push_back(PointF{float(cx + rx * bx), float(cy + ry * by)});
        t = b;
    }
}

// Cardinal spline: the tangent at a point is tension times the chord of its
// neighbours; each segment's controls lie a third of the tangent away.
void AppendCurveBeziers(std::vector<PointF>& out, const PointF* pts, INT count, float tension, bool closed)
{
    if (!pts || count < 2 || !std::isfinite(tension)) return;
    // With tension 0.5, k is 1/6. For the open points (0,0), (6,0), (12,6) the first segment's
    // controls are (0 + 6/6, 0) = (1,0) and (6 - 12/6, 0 - 6/6) = (4,-1).
    const double k = tension / 3.0;
    // Neighbour lookup past the ends. A closed curve wraps, so index -1 is the last point; an open
    // curve repeats its end point, which halves the chord there to the one side that exists.
    auto at = [&](INT i) {
        if (closed) return pts[((i % count) + count) % count];
        return pts[std::clamp(i, INT(0), count - 1)];
    };
    // A closed curve has one more segment, leading back to the first point: 4 points give 4
    // segments and 13 output points, the last equal to the first.
    const INT segments = closed ? count : count - 1;
    out.reserve(out.size() + size_t(segments) * 3 + 1);
    out.push_back(pts[0]);
    for (INT i = 0; i < segments; ++i) {
        const PointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        out.push_back(PointF{float(p1.X + (p2.X - p0.X) * k), float(p1.Y + (p2.Y - p0.Y) * k)});
        out.push_back(PointF{float(p2.X - (p3.X - p1.X) * k), float(p2.Y - (p3.Y - p1.Y) * k)});
        out.push_back(p2);
    }
}

GraphicsPath::GraphicsPath(FillMode mode) : mode_(mode) {}

// Takes the arrays only after checking all of them; on bad input the path stays empty and the
// reason is left for GetLastStatus.
GraphicsPath::GraphicsPath(const PointF* points, const BYTE* types, INT count, FillMode mode) : mode_(mode)
{
    if (count < 0 || (count > 0 && (!points || !types)) || !allFinite(points, count)) {
        setStatus(Status::InvalidArgument);
        return;
    }
    // Check the shape of the type bytes before taking them.
    for (INT i = 0; i < count; ++i) {
        // The mask strips flags such as the close bit, leaving the bare point type to compare.
        const BYTE t = types[i] & PathPointTypePathTypeMask;
        if (i == 0 && t != PathPointTypeStart) {
            setStatus(Status::InvalidArgument);
            return;
        }
        if (t == PathPointTypeBezier) {
            // Bézier points come in threes (two controls and an end), so a run of 1 or 2 is
            // refused. The bound is tested first, which keeps the two reads behind it inside the
            // array.
            if (i + 2 >= count || (types[i + 1] & PathPointTypePathTypeMask) != PathPointTypeBezier ||
                (types[i + 2] & PathPointTypePathTypeMask) != PathPointTypeBezier) {
                setStatus(Status::InvalidArgument);
                return;
            }
            // Together with the loop's own increment this steps over the whole triple.
            i += 2;
        } else if (t != PathPointTypeStart && t != PathPointTypeLine) {
            setStatus(Status::InvalidArgument);
            return;
        }
    }
    points_.assign(points, points + count);
    types_.assign(types, types + count);
    // A path ending in a closed figure has nothing to go on from, so the next point must open a
    // new one.
    newFigure_ = count == 0 || (types_.back() & PathPointTypeCloseSubpath);
}

// The caller owns the returned path. Failures are recorded on this object, not on the copy, and
// the last status is not carried over to the copy.
GraphicsPath* GraphicsPath::Clone() const
{
    std::unique_ptr<GraphicsPath> p(new (std::nothrow) GraphicsPath(mode_));
    if (!p) {
        setStatus(Status::OutOfMemory);
        return nullptr;
    }
    try {
        p->points_ = points_;
        p->types_ = types_;
    } catch (const std::bad_alloc&) {
        p.reset();
        setStatus(Status::OutOfMemory);
        return nullptr;
    }
    p->newFigure_ = newFigure_;
    return p.release();
}

// The fill mode goes back to Alternate too, so a caller who wants Winding has to set it again. The
// last status is left alone.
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

// Stores no point; the flag takes effect at the next append, so calling this repeatedly creates no
// empty figures.
Status GraphicsPath::StartFigure()
{
    newFigure_ = true;
    return Status::Ok;
}

// Closing is a bit on the figure's last point, not an extra point. On an empty path there is no
// byte to mark, and the call still succeeds.
Status GraphicsPath::CloseFigure()
{
    if (!types_.empty()) types_.back() |= PathPointTypeCloseSubpath;
    newFigure_ = true;
    return Status::Ok;
}

Status GraphicsPath::CloseAllFigures()
{
    // A figure's last point is the one before a start point, or the very last of the path. Types
    // start, line, line, start, line get the flag at indexes 2 and 4.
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
        // The join branch below reads points_.back(), so newFigure_ has to be true whenever the
        // path is empty.
        if (newFigure_ || !joinFigure) {
            points_.push_back(pts[0]);
            types_.push_back(PathPointTypeStart);
            first = 1;
        } else {
            // The figure goes on from its current point: the first given
            // point is joined by a line unless it is that point.
            const PointF& last = points_.back();
            if (last.X != pts[0].X || last.Y != pts[0].Y) {
                points_.push_back(pts[0]);
                types_.push_back(PathPointTypeLine);
            }
            // The first given point is already dealt with, either stored or found to equal the
            // current one. For Béziers this leaves count - 1 points, a multiple of three, so the
            // triples stay whole.
            first = 1;
        }
        for (INT i = first; i < count; ++i) {
            points_.push_back(pts[i]);
            types_.push_back(type);
        }
    } catch (const std::bad_alloc&) {
        return setStatus(Status::OutOfMemory);
    }
    // Leaves the figure open; shapes that must end here call CloseFigure afterwards.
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
    // One start point plus three per segment: 4, 7 and 10 are valid counts, 5 and 6 are not.
    if (!points || count < 4 || (count - 1) % 3 != 0) return setStatus(Status::InvalidArgument);
    return append(points, count, PathPointTypeBezier, true);
}

Status GraphicsPath::AddBeziers(const Point* points, INT count)
{
    // The multiple-of-three rule is left to the float overload, which this forwards to.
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
    // Closing after a failed append would set the close bit on the last point of whatever figure
    // came before.
    if (s == Status::Ok) CloseFigure();
    return s;
}

Status GraphicsPath::AddRectangle(const Rect& r)
{
    return AddRectangle(RectF{float(r.X), float(r.Y), float(r.Width), float(r.Height)});
}

// Stops at the first rectangle that fails; those added before it stay in the path.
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

// Joining draws a line from the current point to the arc's start when they differ; without
// joining, the arc starts a figure of its own.
void GraphicsPath::addArcBeziers(const RectF& r, float startAngle, float sweepAngle, bool joinFigure)
{
    std::vector<PointF> pts;
    AppendArcBeziers(pts, r, startAngle, sweepAngle);
    if (!pts.empty()) append(pts.data(), INT(pts.size()), PathPointTypeBezier, joinFigure);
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
    // A flat ellipse (one side 0) still gives its arc.
    if (!IsFinite(r) || !std::isfinite(startAngle) || !std::isfinite(sweepAngle) || r.Width < 0 ||
        r.Height < 0)
        return setStatus(Status::InvalidArgument);
    addArcBeziers(r, startAngle, sweepAngle, true);
    return Status::Ok;
}

// The centre opens a figure, the joined arc brings a line out to its start, and closing supplies
// the edge back to the centre. A 90 degree sweep gives 5 points: centre, line end and one Bézier
// triple. A zero sweep leaves just the centre.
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
        // Copies are taken first because other may be this same path, and inserting a vector's own
        // range into itself is not allowed.
        const std::vector<PointF> pts = other->points_;
        const std::vector<BYTE> types = other->types_;
        points_.insert(points_.end(), pts.begin(), pts.end());
        types_.insert(types_.end(), types.begin(), types.end());
        // Turning the first added start point into a line end merges the two figures while keeping
        // its flag bits. Start, line plus start, line becomes start, line, line, line. This needs
        // an open figure to connect to.
        if (connect && !newFigure_ && at > 0)
            types_[at] = PathPointTypeLine | (types_[at] & ~PathPointTypePathTypeMask);
    } catch (const std::bad_alloc&) {
        return setStatus(Status::OutOfMemory);
    }
    // Whether the next point continues now depends on how the added path ended, not on this path's
    // earlier state.
    newFigure_ = other->newFigure_;
    return Status::Ok;
}

Status GraphicsPath::GetPathPoints(PointF* points, INT count) const
{
    // A larger buffer is fine; a smaller one is refused before anything is written.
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
    if (matrix && !matrix->IsFinite()) return setStatus(Status::InvalidArgument);
    if (points_.empty()) {
        *bounds = RectF{};
        return Status::Ok;
    }
    if (pen) {
        // The extent of what Widen (at its default flatness) makes, without
        // making it.
        const double tol = 0.25;
        StrokeExtent extent;
        try {
            Figures figs;
            FlattenPath(points_.data(), types_.data(), points_.size(), tol, figs, matrix);
            // Widths of zero or less count as 1, the same rule as in Widen, so both describe the
            // same stroke. The matrix goes to the flattening step and does not scale this width.
            const double w = pen->GetWidth() > 0 ? pen->GetWidth() : 1.0;
            if (!StrokeFiguresExtent(figs, StrokeStyleOf(pen->Data(), w), tol, extent))
                return setStatus(Status::OutOfMemory);
        } catch (const std::bad_alloc&) {
            return setStatus(Status::OutOfMemory);
        }
        if (!extent.finite) return setStatus(Status::Overflow);
        *bounds = extent.points == 0
                      ? RectF{}
                      : RectF{extent.x0, extent.y0, extent.x1 - extent.x0, extent.y1 - extent.y0};
        return Status::Ok;
    }
    // Without a pen the box covers control points as well, so it can exceed the curve. A Bézier
    // (0,0), (0,10), (10,10), (10,0) reports height 10, though the curve itself peaks at 7.5.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (PointF p : points_) {
        if (matrix) matrix->TransformPoints(&p);
        x0 = std::min(x0, p.X);
        y0 = std::min(y0, p.Y);
        x1 = std::max(x1, p.X);
        y1 = std::max(y1, p.Y);
    }
    *bounds = RectF{x0, y0, x1 - x0, y1 - y0};
    return Status::Ok;
}

Status GraphicsPath::Transform(const Matrix* matrix)
{
    if (!matrix) return Status::Ok;
    if (!matrix->IsFinite()) return setStatus(Status::InvalidArgument);
    // Work happens on a copy, so a result too large for float returns Overflow with the path
    // unchanged. The open-figure flag is kept, and later points can still join on.
    std::vector<PointF> moved = points_;
    matrix->TransformPoints(moved.data(), INT(moved.size()));
    if (!allFinite(moved.data(), INT(moved.size()))) return setStatus(Status::Overflow);
    points_.swap(moved);
    return Status::Ok;
}

Status GraphicsPath::AddCurve(const PointF* points, INT count, float tension)
{
    if (!points || count < 2 || !std::isfinite(tension) || !allFinite(points, count))
        return setStatus(Status::InvalidArgument);
    std::vector<PointF> pts;
    try {
        AppendCurveBeziers(pts, points, count, tension, false);
    } catch (const std::bad_alloc&) {
        return setStatus(Status::OutOfMemory);
    }
    return append(pts.data(), INT(pts.size()), PathPointTypeBezier, true);
}

Status GraphicsPath::AddClosedCurve(const PointF* points, INT count, float tension)
{
    if (!points || count < 3 || !std::isfinite(tension) || !allFinite(points, count))
        return setStatus(Status::InvalidArgument);
    std::vector<PointF> pts;
    try {
        AppendCurveBeziers(pts, points, count, tension, true);
    } catch (const std::bad_alloc&) {
        return setStatus(Status::OutOfMemory);
    }
    newFigure_ = true;
    const Status s = append(pts.data(), INT(pts.size()), PathPointTypeBezier, false);
    if (s == Status::Ok) CloseFigure();
    return s;
}

// Both vectors must have the same length, as the members are read by a shared index. The
// new-figure flag is set, so after Flatten or Widen the next points start a figure of their own.
void GraphicsPath::replace(std::vector<PointF>&& points, std::vector<BYTE>&& types)
{
    points_ = std::move(points);
    types_ = std::move(types);
    newFigure_ = true;
}

namespace {
// Points and type bytes of flattened figures: a start point, lines, and the
// close flag on the last point of a closed figure.
Status figuresToPath(const Figures& figs, std::vector<PointF>& pts, std::vector<BYTE>& types)
{
    size_t n = 0;
    for (const Figure& f : figs)
        n += f.points.size();
    // Path counts are passed around as INT, so a larger result could not be described to callers.
    if (n > size_t(std::numeric_limits<INT>::max())) return Status::OutOfMemory;
    try {
        pts.reserve(n);
        types.reserve(n);
        for (const Figure& f : figs) {
            // An empty figure adds no type byte, so a close flag set for it would land on the
            // previous figure.
            if (f.points.empty()) continue;
            for (size_t i = 0; i < f.points.size(); ++i) {
                const PointF p{float(f.points[i].x), float(f.points[i].y)};
                if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return Status::Overflow;
                pts.push_back(p);
                types.push_back(i == 0 ? PathPointTypeStart : PathPointTypeLine);
            }
            if (f.closed) types.back() |= PathPointTypeCloseSubpath;
        }
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
    return Status::Ok;
}

// The device scale of a graphics' world units (1 without a graphics): the
// length in device pixels of the shorter of the two unit axes.
double deviceScale(const Graphics* g)
{
    if (!g) return 1;
    Matrix m;
    if (g->GetTransform(&m) != Status::Ok) return 1;
    float e[6];
    m.GetElements(e);
    double page = g->GetPageScale();
    const double dpi = g->GetDpiX();
    switch (g->GetPageUnit()) {
    case Unit::Point:
        page *= dpi / 72.0;
        break;
    case Unit::Inch:
        page *= dpi;
        break;
    case Unit::Document:
        page *= dpi / 300.0;
        break;
    case Unit::Millimeter:
        page *= dpi / 25.4;
        break;
    default:
        break;
    }
    // The first two elements are the image of the x unit axis, the next two that of the y axis.
    // With an identity transform, page scale 1, inches and 96 dpi the result is 96 pixels per
    // unit.
    const double s = std::min(std::hypot(e[0], e[1]), std::hypot(e[2], e[3])) * page;
    // A collapsed or non-finite transform falls back to 1, since callers divide by this value.
    return s > 0 && std::isfinite(s) ? s : 1;
}
} // namespace

Status GraphicsPath::Flatten(const Matrix* matrix, float flatness)
{
    if ((matrix && !matrix->IsFinite()) || !std::isfinite(flatness))
        return setStatus(Status::InvalidArgument);
    if (points_.empty()) return Status::Ok;
    // The floor means a zero or negative flatness is accepted and handled as 0.0001 rather than
    // asking for endless subdivision.
    const double tol = std::max(double(flatness), 1e-4);
    std::vector<PointF> pts;
    std::vector<BYTE> types;
    try {
        Figures figs;
        FlattenPath(points_.data(), types_.data(), points_.size(), tol, figs, matrix);
        const Status s = figuresToPath(figs, pts, types);
        if (s != Status::Ok) return setStatus(s);
    } catch (const std::bad_alloc&) {
        return setStatus(Status::OutOfMemory);
    }
    // The arrays are swapped in once everything has succeeded, so a failure above leaves the path
    // as it was.
    replace(std::move(pts), std::move(types));
    return Status::Ok;
}

Status GraphicsPath::Widen(const Pen* pen, const Matrix* matrix, float flatness)
{
    if (!pen || (matrix && !matrix->IsFinite()) || !std::isfinite(flatness))
        return setStatus(Status::InvalidArgument);
    if (points_.empty()) return Status::Ok;
    const double tol = std::max(double(flatness), 1e-4);
    std::vector<PointF> pts;
    std::vector<BYTE> types;
    try {
        Figures figs, outline;
        FlattenPath(points_.data(), types_.data(), points_.size(), tol, figs, matrix);
        const double w = pen->GetWidth() > 0 ? pen->GetWidth() : 1.0;
        if (!StrokeFigures(figs, StrokeStyleOf(pen->Data(), w), tol, outline))
            return setStatus(Status::OutOfMemory);
        const Status s = figuresToPath(outline, pts, types);
        if (s != Status::Ok) return setStatus(s);
    } catch (const std::bad_alloc&) {
        return setStatus(Status::OutOfMemory);
    }
    replace(std::move(pts), std::move(types));
    // The outline is meant to be filled by winding, the rule IsOutlineVisible also uses on its
    // stroked figures; the path's former fill mode is lost.
    mode_ = FillMode::Winding;
    return Status::Ok;
}

Status GraphicsPath::Reverse()
{
    std::vector<PointF> pts;
    std::vector<BYTE> types;
    try {
        pts.reserve(points_.size());
        types.reserve(types_.size());
        // Figures in reverse order, each read backwards: the segment that
        // ended at a point now ends at its predecessor.
        size_t end = points_.size();
        while (end > 0) {
            size_t start = end - 1;
            // Walks back to the figure's start point; end is one past its last point.
            while (start > 0 && (types_[start] & PathPointTypePathTypeMask) != PathPointTypeStart)
                --start;
            const bool closed = (types_[end - 1] & PathPointTypeCloseSubpath) != 0;
            // The decrement sits in the test, so the unsigned index reaches start even when start
            // is 0.
            for (size_t i = end; i-- > start;) {
                pts.push_back(points_[i]);
                // Each type byte moves one place because it describes the segment arriving at its
                // point. Start A, line B, Bézier C D E becomes start E, Bézier D C B, line A.
                types.push_back(i == end - 1 ? BYTE(PathPointTypeStart)
                                             : BYTE(types_[i + 1] & PathPointTypePathTypeMask));
            }
            if (closed) types.back() |= PathPointTypeCloseSubpath;
            end = start;
        }
    } catch (const std::bad_alloc&) {
        return setStatus(Status::OutOfMemory);
    }
    // replace sets the flag to true, so the old value is saved and put back.
    const bool newFigure = newFigure_;
    replace(std::move(pts), std::move(types));
    newFigure_ = newFigure;
    return Status::Ok;
}

bool GraphicsPath::IsVisible(float x, float y, const Graphics* graphics) const
{
    if (points_.empty() || !std::isfinite(x) || !std::isfinite(y)) return false;
    try {
        Figures figs;
        // The tolerance is a quarter of a device pixel expressed in path units: at 96 pixels per
        // unit it is about 0.0026, so a zoomed-in view is tested on a finer outline.
        FlattenPath(points_.data(), types_.data(), points_.size(), 0.25 / deviceScale(graphics), figs);
        return FiguresContain(figs, x, y, mode_ == FillMode::Winding);
    } catch (const std::bad_alloc&) {
        setStatus(Status::OutOfMemory);
        return false;
    }
}

bool GraphicsPath::IsOutlineVisible(float x, float y, const Pen* pen, const Graphics* graphics) const
{
    if (!pen) {
        setStatus(Status::InvalidArgument);
        return false;
    }
    if (points_.empty() || !std::isfinite(x) || !std::isfinite(y)) return false;
    const double scale = deviceScale(graphics), tol = 0.25 / scale;
    try {
        Figures figs, outline;
        FlattenPath(points_.data(), types_.data(), points_.size(), tol, figs);
        // A thin pen is widened to one device pixel, so a hairline can still be hit: at scale 96
        // the width is at least 1/96 unit.
        const double w = std::max(double(pen->GetWidth()), 1.0 / scale);
        StrokeFigures(figs, StrokeStyleOf(pen->Data(), w), tol, outline);
        return FiguresContain(outline, x, y, true);
    } catch (const std::bad_alloc&) {
        setStatus(Status::OutOfMemory);
        return false;
    }
}

// Reading resets the status to Ok, so a second call in a row returns Ok.
Status GraphicsPath::GetLastStatus() const
{
    const Status s = last_;
    last_ = Status::Ok;
    return s;
}

// Ok does not overwrite a stored failure, so an earlier error survives later successes until it is
// read. Being const lets queries record failures too.
Status GraphicsPath::setStatus(Status s) const
{
    if (s != Status::Ok) last_ = s;
    return s;
}

} // namespace Qel::Gdiplus
