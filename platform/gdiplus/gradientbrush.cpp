// Linear and path gradient brushes on cairo's linear, radial and mesh
// patterns.
#include "platform/gdiplus/brush.h"

#include "platform/gdiplus/internal.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/stroker.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Qel::Gdiplus {

namespace {

// Stored colours stay as the caller gave them. MapPlayColour is applied here, when a pattern is
// built, so the getters return the unmapped values. Cairo takes the four components as fractions,
// hence the division by 255.
void addStop(cairo_pattern_t* p, double offset, ARGB c)
{
    c = MapPlayColour(c);
    cairo_pattern_add_color_stop_rgba(p, offset, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0,
                                      AlphaOf(c) / 255.0);
}

// The plain-colour counterpart of addStop, for gradients that have no direction or no usable
// transform.
void setColor(cairo_t* cr, ARGB c)
{
    c = MapPlayColour(c);
    cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, AlphaOf(c) / 255.0);
}

// A preset blend is at least two colours at positions rising from 0 to 1.
bool validBlend(const ARGB* colors, const float* positions, INT count)
{
    // A null array or fewer than two entries cannot hold both required ends, 0 and 1.
    if (!colors || !positions || count < 2) return false;
    if (positions[0] != 0 || positions[count - 1] != 1) return false;
    // Equal neighbours pass, so 0, 0.5, 0.5, 1 is accepted and makes a hard step at 0.5. The
    // negated comparison also turns away NaN. With the ends fixed at 0 and 1, a rising list stays
    // within that range.
    for (INT i = 1; i < count; ++i)
        if (!(positions[i] >= positions[i - 1])) return false;
    return true;
}

// count is the room in the caller's arrays, not the number wanted. Entries past the size of the
// blend are left untouched, and too little room copies nothing.
Status copyBlend(const std::vector<ARGB>& c, const std::vector<float>& p, ARGB* colors, float* positions,
                 INT count)
{
    if (!colors || !positions || count < INT(c.size())) return Status::InvalidArgument;
    std::copy(c.begin(), c.end(), colors);
    std::copy(p.begin(), p.end(), positions);
    return Status::Ok;
}

// Stores a preset blend; the old one is dropped when memory runs out.
Status assignBlend(std::vector<ARGB>& outColors, std::vector<float>& outPositions, const ARGB* colors,
                   const float* positions, INT count)
{
    // Checked before anything is written, so invalid input leaves the earlier blend in force.
    if (!validBlend(colors, positions, count)) return Status::InvalidArgument;
    try {
        outColors.assign(colors, colors + count);
        outPositions.assign(positions, positions + count);
    } catch (const std::bad_alloc&) {
        // The second assign can fail after the first succeeded. Clearing both keeps the two
        // vectors the same length, which SetSource relies on when it indexes them together, and
        // empty means no preset blend.
        outColors.clear();
        outPositions.clear();
        return Status::OutOfMemory;
    }
    return Status::Ok;
}

} // namespace

// ---- linear gradients ----

LinearGradientBrush::LinearGradientBrush(const PointF& point1, const PointF& point2, ARGB color1, ARGB color2)
    : Brush(BrushType::LinearGradient), p1_(point1), p2_(point2), c1_(color1), c2_(color2)
{
    // Non-finite points are replaced by the origin, so no NaN or infinity reaches cairo. The two
    // points are then equal, and SetSource paints a plain colour.
    if (!IsFinite(point1) || !IsFinite(point2)) {
        p1_ = p2_ = PointF{};
        setStatus(Status::InvalidArgument);
    } else if (point1.X == point2.X && point1.Y == point2.Y) {
        // Coinciding points are kept as given although the status reports them; SetSource has its
        // own branch for this case.
        setStatus(Status::InvalidArgument);
    }
}

// The caller owns the returned brush. The unique_ptr frees a half-filled copy when copying one of
// the blend vectors throws.
Brush* LinearGradientBrush::Clone() const
{
    std::unique_ptr<LinearGradientBrush> b(new (std::nothrow) LinearGradientBrush());
    if (!b) {
        setStatus(Status::OutOfMemory);
        return nullptr;
    }
    try {
        b->p1_ = p1_;
        b->p2_ = p2_;
        b->c1_ = c1_;
        b->c2_ = c2_;
        b->blendColors_ = blendColors_;
        b->blendPositions_ = blendPositions_;
        b->wrap_ = wrap_;
        b->transform_ = transform_;
    } catch (const std::bad_alloc&) {
        setStatus(Status::OutOfMemory);
        return nullptr;
    }
    return b.release();
}

// A preset blend takes precedence over the two colours in SetSource, so it has to be dropped here
// for the new colours to show.
Status LinearGradientBrush::SetLinearColors(ARGB color1, ARGB color2)
{
    c1_ = color1;
    c2_ = color2;
    blendColors_.clear();
    blendPositions_.clear();
    return Status::Ok;
}

// Gives the two end colours even while a preset blend is in force, since SetInterpolationColors
// leaves them alone.
Status LinearGradientBrush::GetLinearColors(ARGB* colors) const
{
    if (!colors) return setStatus(Status::InvalidArgument);
    colors[0] = c1_;
    colors[1] = c2_;
    return Status::Ok;
}

Status LinearGradientBrush::GetLinePoints(PointF* points) const
{
    if (!points) return setStatus(Status::InvalidArgument);
    points[0] = p1_;
    points[1] = p2_;
    return Status::Ok;
}

// Colours run from position 0 at the first line point to 1 at the second. A rejected blend leaves
// the current one as it was.
Status LinearGradientBrush::SetInterpolationColors(const ARGB* colors, const float* positions, INT count)
{
    const Status status = assignBlend(blendColors_, blendPositions_, colors, positions, count);
    return status == Status::Ok ? status : setStatus(status);
}

INT LinearGradientBrush::GetInterpolationColorCount() const
{
    return INT(blendColors_.size());
}

Status LinearGradientBrush::GetInterpolationColors(ARGB* colors, float* positions, INT count) const
{
    return setStatus(copyBlend(blendColors_, blendPositions_, colors, positions, count));
}

Status LinearGradientBrush::SetWrapMode(WrapMode wrap)
{
    // The cast lets an integer forced into the enum be range-checked; SetSource would otherwise
    // treat an unknown value as plain repetition.
    if (int(wrap) < 0 || int(wrap) > 4) return setStatus(Status::InvalidArgument);
    wrap_ = wrap;
    return Status::Ok;
}

Status LinearGradientBrush::GetTransform(Matrix* matrix) const
{
    if (!matrix) return setStatus(Status::InvalidArgument);
    *matrix = transform_;
    return Status::Ok;
}

Status LinearGradientBrush::SetTransform(const Matrix* matrix)
{
    // A finite but singular matrix is accepted here. SetSource finds that it cannot be inverted
    // and paints the first colour instead.
    if (!matrix || !matrix->IsFinite()) return setStatus(Status::InvalidArgument);
    transform_ = *matrix;
    return Status::Ok;
}

Status LinearGradientBrush::ResetTransform()
{
    return transform_.Reset();
}

Status LinearGradientBrush::MultiplyTransform(const Matrix* matrix, MatrixOrder order)
{
    if (!matrix || !matrix->IsFinite()) return setStatus(Status::InvalidArgument);
    return transform_.Multiply(*matrix, order);
}

Status LinearGradientBrush::TranslateTransform(float dx, float dy, MatrixOrder order)
{
    if (!std::isfinite(dx) || !std::isfinite(dy)) return setStatus(Status::InvalidArgument);
    return transform_.Translate(dx, dy, order);
}

Status LinearGradientBrush::ScaleTransform(float sx, float sy, MatrixOrder order)
{
    // Zero is a finite factor and passes. It makes the transform singular, which SetSource answers
    // with a plain colour.
    if (!std::isfinite(sx) || !std::isfinite(sy)) return setStatus(Status::InvalidArgument);
    return transform_.Scale(sx, sy, order);
}

Status LinearGradientBrush::RotateTransform(float angle, MatrixOrder order)
{
    if (!std::isfinite(angle)) return setStatus(Status::InvalidArgument);
    return transform_.Rotate(angle, order);
}

Status LinearGradientBrush::SetSource(_cairo* cr) const
{
    if (!cr) return setStatus(Status::InvalidArgument);
    // A valid blend starts at position 0, so its front is the colour at the first line point, just
    // as c1_ is without a blend.
    const ARGB first = blendColors_.empty() ? c1_ : blendColors_.front();
    if (p1_.X == p2_.X && p1_.Y == p2_.Y) {
        // No direction to run along: the first colour.
        setColor(cr, first);
        return Status::Ok;
    }
    // The elements come in the order cairo_matrix_init takes them: the image of the x unit, the
    // image of the y unit, then the offset.
    float e[6];
    transform_.GetElements(e);
    cairo_matrix_t pm;
    cairo_matrix_init(&pm, e[0], e[1], e[2], e[3], e[4], e[5]);
    // The pattern maps world to brush space: the inverse of the transform.
    if (cairo_matrix_invert(&pm) != CAIRO_STATUS_SUCCESS) {
        // A singular transform squeezes the plane onto a line or a point, so there is no way back
        // from world to brush space and no gradient to draw.
        setColor(cr, first);
        return Status::Ok;
    }
    cairo_pattern_t* p = cairo_pattern_create_linear(p1_.X, p1_.Y, p2_.X, p2_.Y);
    if (blendColors_.empty()) {
        addStop(p, 0, c1_);
        addStop(p, 1, c2_);
    } else {
        for (size_t i = 0; i < blendColors_.size(); ++i)
            addStop(p, blendPositions_[i], blendColors_[i]);
    }
    // With a transform that scales by 2 and a line from x = 0 to 10, the inverse takes world x =
    // 20 to 10. The gradient therefore ends at 20 in the world.
    cairo_pattern_set_matrix(p, &pm);
    // A linear gradient varies in one direction, so the tile modes come down to two. TileFlipX and
    // TileFlipXY run the colours there and back, while Tile and TileFlipY start again from the
    // first colour.
    cairo_pattern_set_extend(p, wrap_ == WrapMode::Clamp ? CAIRO_EXTEND_PAD
                                : wrap_ == WrapMode::TileFlipX || wrap_ == WrapMode::TileFlipXY
                                    ? CAIRO_EXTEND_REFLECT
                                    : CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, p);
    // The context holds its own reference after cairo_set_source. The status must still be read
    // before our reference is given up.
    const cairo_status_t st = cairo_pattern_status(p);
    cairo_pattern_destroy(p);
    return st == CAIRO_STATUS_SUCCESS ? Status::Ok : setStatus(Status::OutOfMemory);
}

// ---- path gradients ----

PathGradientBrush::PathGradientBrush(const GraphicsPath* path) : Brush(BrushType::PathGradient)
{
    // The brush keeps no link to the path: its points and types are copied below, so later changes
    // to the path do not reach it.
    if (!path || path->GetPointCount() < 2) {
        setStatus(Status::InvalidArgument);
        return;
    }
    try {
        points_ = path->Points();
        types_ = path->Types();
    } catch (const std::bad_alloc&) {
        // Both arrays are emptied together. With fewer than two points, setBoundarySource then
        // sets a transparent source and reports WrongState.
        points_.clear();
        types_.clear();
        setStatus(Status::OutOfMemory);
        return;
    }
    init();
}

PathGradientBrush::PathGradientBrush(const PointF* points, INT count, WrapMode wrap)
    : Brush(BrushType::PathGradient), wrap_(wrap)
{
    if (!points || count < 2 || int(wrap) < 0 || int(wrap) > 4) {
        // The initialiser list has already stored the unchecked wrap mode, so it is put back to a
        // valid one before the failure is reported.
        wrap_ = WrapMode::Clamp;
        setStatus(Status::InvalidArgument);
        return;
    }
    for (INT i = 0; i < count; ++i)
        if (!IsFinite(points[i])) {
            setStatus(Status::InvalidArgument);
            return;
        }
    try {
        points_.assign(points, points + count);
        // The points become one polygon: every point starts out as a line point, then the first is
        // turned into the start and the last gets the closing flag. A count of at least two keeps
        // those two apart.
        types_.assign(size_t(count), BYTE(PathPointTypeLine));
    } catch (const std::bad_alloc&) {
        points_.clear();
        types_.clear();
        setStatus(Status::OutOfMemory);
        return;
    }
    types_[0] = PathPointTypeStart;
    types_.back() |= PathPointTypeCloseSubpath;
    // Must come after both arrays are complete, since the centre is worked out from them.
    init();
}

// The centre point starts at the centroid of the boundary's area (the middle
// of its points when it encloses none).
void PathGradientBrush::init()
{
    Figures figs;
    try {
        FlattenPath(points_.data(), types_.data(), points_.size(), 0.25, figs);
    } catch (const std::bad_alloc&) {
        // With no figures the sums below stay empty and centerPoint_ keeps the value it had.
        figs.clear();
    }
    // Shoelace sums: a becomes twice the signed area, cx and cy the weighted sums of the centroid,
    // sx and sy the plain sums of the points in case there is no area.
    double a = 0, cx = 0, cy = 0, sx = 0, sy = 0;
    size_t n = 0;
    for (const Figure& f : figs) {
        for (size_t i = 0; i < f.points.size(); ++i) {
            const DPoint& p = f.points[i];
            // The index wraps, so the last point is joined to the first and an open figure counts
            // as closed.
            const DPoint& q = f.points[(i + 1) % f.points.size()];
            const double c = p.x * q.y - q.x * p.y;
            a += c;
            cx += (p.x + q.x) * c;
            cy += (p.y + q.y) * c;
            sx += p.x;
            sy += p.y;
            ++n;
        }
    }
    // The centroid is the sum over six areas, and a is two areas, hence 3 * a. For the square
    // (0,0), (2,0), (2,2), (0,2), a is 8 and cx is 24, giving 24 / 24 = 1. The sign of a cancels,
    // so either winding works. A straight line, or figures whose areas cancel, falls through to
    // the mean of the points.
    if (std::fabs(a) > 1e-9) {
        centerPoint_ = PointF{float(cx / (3 * a)), float(cy / (3 * a))};
    } else if (n > 0) {
        centerPoint_ = PointF{float(sx / double(n)), float(sy / double(n))};
    }
}

// The centre is copied rather than worked out again, so one set with SetCenterPoint survives. The
// caller owns the result.
Brush* PathGradientBrush::Clone() const
{
    std::unique_ptr<PathGradientBrush> b(new (std::nothrow) PathGradientBrush());
    if (!b) {
        setStatus(Status::OutOfMemory);
        return nullptr;
    }
    try {
        b->points_ = points_;
        b->types_ = types_;
        b->center_ = center_;
        b->surround_ = surround_;
        b->centerPoint_ = centerPoint_;
        b->focusX_ = focusX_;
        b->focusY_ = focusY_;
        b->blendColors_ = blendColors_;
        b->blendPositions_ = blendPositions_;
        b->wrap_ = wrap_;
    } catch (const std::bad_alloc&) {
        setStatus(Status::OutOfMemory);
        return nullptr;
    }
    return b.release();
}

// A preset blend is not dropped here, unlike in LinearGradientBrush::SetLinearColors. While one is
// set, its last colour is used at the centre and this one has no effect.
Status PathGradientBrush::SetCenterColor(ARGB color)
{
    center_ = color;
    return Status::Ok;
}

Status PathGradientBrush::GetCenterColor(ARGB* color) const
{
    if (!color) return setStatus(Status::InvalidArgument);
    *color = center_;
    return Status::Ok;
}

Status PathGradientBrush::SetSurroundColors(const ARGB* colors, INT* count)
{
    // There may be at most one colour per path point. The lower bound of 1 on the limit lets a
    // single colour be set on a brush without points.
    if (!colors || !count || *count < 1 || *count > INT(std::max<size_t>(points_.size(), 1)))
        return setStatus(Status::InvalidArgument);
    try {
        // A single colour goes round the whole boundary, while two or more are assigned point by
        // point. If there are fewer colours than points, setBoundarySource repeats the last one.
        surround_.assign(colors, colors + *count);
    } catch (const std::bad_alloc&) {
        surround_.assign(1, colors[0]);
        return setStatus(Status::OutOfMemory);
    }
    return Status::Ok;
}

Status PathGradientBrush::SetCenterPoint(const PointF& point)
{
    if (!IsFinite(point)) return setStatus(Status::InvalidArgument);
    centerPoint_ = point;
    return Status::Ok;
}

Status PathGradientBrush::GetCenterPoint(PointF* point) const
{
    if (!point) return setStatus(Status::InvalidArgument);
    *point = centerPoint_;
    return Status::Ok;
}

Status PathGradientBrush::SetFocusScales(float x, float y)
{
    // Values outside 0 to 1 are accepted. For a circle with equal scales setBoundarySource clamps
    // them; the mesh uses them as they are.
    if (!std::isfinite(x) || !std::isfinite(y)) return setStatus(Status::InvalidArgument);
    focusX_ = x;
    focusY_ = y;
    return Status::Ok;
}

Status PathGradientBrush::GetFocusScales(float* x, float* y) const
{
    if (!x || !y) return setStatus(Status::InvalidArgument);
    *x = focusX_;
    *y = focusY_;
    return Status::Ok;
}

// While a blend is set it replaces both the centre and the surround colours. Position 0 is the
// boundary and 1 is the centre or the edge of the focus.
Status PathGradientBrush::SetInterpolationColors(const ARGB* colors, const float* positions, INT count)
{
    const Status status = assignBlend(blendColors_, blendPositions_, colors, positions, count);
    return status == Status::Ok ? status : setStatus(status);
}

INT PathGradientBrush::GetInterpolationColorCount() const
{
    return INT(blendColors_.size());
}

Status PathGradientBrush::GetInterpolationColors(ARGB* colors, float* positions, INT count) const
{
    return setStatus(copyBlend(blendColors_, blendPositions_, colors, positions, count));
}

Status PathGradientBrush::SetWrapMode(WrapMode wrap)
{
    if (int(wrap) < 0 || int(wrap) > 4) return setStatus(Status::InvalidArgument);
    wrap_ = wrap;
    return Status::Ok;
}

namespace {

// One side of the boundary: a line (two points) or a cubic Bézier (four),
// with the index of the path point it starts at.
struct Side
{
    // A line uses the first two points; a cubic uses all four, with the two control points in the
    // middle.
    DPoint p[4];
    int count = 2;
    // These index the path's points and so also pick the surround colours for the two ends of the
    // side. On a closing side, last is the start of the figure.
    size_t first = 0, last = 0;
};

// Walks the path once and lists its sides figure by figure. Coordinates are widened to double, and
// the order of the path is kept, which isCircle needs when it compares neighbours.
std::vector<Side> boundarySides(const std::vector<PointF>& pts, const std::vector<BYTE>& types)
{
    std::vector<Side> sides;
    const size_t n = std::min(pts.size(), types.size());
    auto at = [&](size_t i) { return DPoint{pts[i].X, pts[i].Y}; };
    size_t figStart = 0;
    for (size_t i = 0; i < n; ++i) {
        const BYTE t = types[i] & PathPointTypePathTypeMask;
        // The first point counts as a start whatever its type says, so at(i - 1) below cannot
        // reach before the array.
        if (t == PathPointTypeStart || i == 0) {
            figStart = i;
        } else if (t == PathPointTypeBezier && i + 2 < n) {
            // A cubic takes three path points after the one it starts from: a start at 0 and
            // cubics at 1 to 3 and 4 to 6 give the sides 0 to 3 and 3 to 6. A Bézier point with
            // fewer than two points after it is taken as the end of a line.
            sides.push_back(Side{{at(i - 1), at(i), at(i + 1), at(i + 2)}, 4, i - 1, i + 2});
            // Moves on to the end point of the cubic, so that the closing test below looks at that
            // point and the loop goes on after it.
            i += 2;
        } else {
            sides.push_back(Side{{at(i - 1), at(i)}, 2, i - 1, i});
        }
        // A figure ends at the last point or just before the next start.
        const bool figEnd = i + 1 >= n || (types[i + 1] & PathPointTypePathTypeMask) == PathPointTypeStart;
        // The closing side is left out when the figure already ends exactly on its start, or when
        // it is a single point; either would give a side without length.
        if (figEnd && i > figStart && (pts[i].X != pts[figStart].X || pts[i].Y != pts[figStart].Y))
            sides.push_back(Side{{at(i), at(figStart)}, 2, i, figStart}); // every figure is closed
    }
    return sides;
}

// A circle of four quarter-turn Béziers: its centre and radius.
bool isCircle(const std::vector<Side>& sides, DPoint& c, double& r)
{
    if (sides.size() != 4) return false;
    for (const Side& s : sides)
        if (s.count != 4) return false;
    // The mean of the four starting points is the centre if they sit a quarter turn apart, which
    // the loop below then confirms.
    c = DPoint{0, 0};
    for (const Side& s : sides) {
        c.x += s.p[0].x / 4;
        c.y += s.p[0].y / 4;
    }
    r = std::hypot(sides[0].p[0].x - c.x, sides[0].p[0].y - c.y);
    // Written this way to refuse NaN as well as zero.
    if (!(r > 0)) return false;
    // The handles of a quarter-circle cubic are 4/3 tan(pi/8), about 0.5523 of the radius, at
    // right angles to it. Control points therefore lie about 1.1424 r from the centre: 114.24 for
    // a radius of 100. The tolerances below scale with r, so size does not matter.
    const double control = r * std::sqrt(1 + std::pow(4.0 / 3.0 * std::tan(M_PI / 8), 2));
    for (size_t i = 0; i < 4; ++i) {
        const Side& s = sides[i];
        const Side& next = sides[(i + 1) % 4];
        auto dist = [&](const DPoint& p) { return std::hypot(p.x - c.x, p.y - c.y); };
        if (std::fabs(dist(s.p[0]) - r) > r * 1e-3 || std::fabs(dist(s.p[1]) - control) > r * 1e-2 ||
            std::fabs(dist(s.p[2]) - control) > r * 1e-2)
            return false;
        // Each side must end where the next begins, the fourth leading back to the first.
        if (std::fabs(s.p[3].x - next.p[0].x) > r * 1e-4 || std::fabs(s.p[3].y - next.p[0].y) > r * 1e-4)
            return false;
        // The radii to the two ends of a side must be at right angles, so their dot product is
        // close to zero. An ellipse has already failed on the unequal distances of its starting
        // points.
        const double dotv = (s.p[0].x - c.x) * (s.p[3].x - c.x) + (s.p[0].y - c.y) * (s.p[3].y - c.y);
        if (std::fabs(dotv) > r * r * 1e-3) return false;
    }
    return true;
}

} // namespace

namespace {
// Whether the boundary and the centre stay within a size whose mesh patches
// cairo rasterises in reasonable time (their cost grows with their device size).
bool meshDrawable(cairo_t* cr, const std::vector<PointF>& points, const PointF& centre)
{
    // 65536 device pixels along either axis.
    constexpr double kMaxDeviceSide = 1 << 16;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    auto add = [&](const PointF& p) {
        double x = p.X, y = p.Y;
        // The limit concerns device size, so the same boundary may pass at one zoom and fail at
        // another.
        cairo_user_to_device(cr, &x, &y);
        if (first) {
            x0 = x1 = x;
            y0 = y1 = y;
            first = false;
        }
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    };
    // These include the control points of curves. A cubic stays within the hull of its points, so
    // the box is never smaller than the curve.
    for (const PointF& p : points)
        add(p);
    add(centre);
    return std::isfinite(x1 - x0) && std::isfinite(y1 - y0) && x1 - x0 <= kMaxDeviceSide &&
           y1 - y0 <= kMaxDeviceSide;
}
} // namespace

namespace {

// The largest side of a tile of a tiled path gradient, in device pixels.
constexpr int kMaxTileSide = 2048;

// The bounding rectangle of a boundary's curves (false without an area).
bool boundaryBounds(const std::vector<PointF>& points, const std::vector<BYTE>& types, RectF& out)
{
    Figures figs;
    try {
        // Flattening first gives the extent of the curve itself; control points can lie well
        // outside it and would make the tile too large.
        FlattenPath(points.data(), types.data(), points.size(), 0.25, figs);
    } catch (const std::bad_alloc&) {
        // The caller then draws the gradient once, without tiling.
        return false;
    }
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (const Figure& f : figs)
        for (const DPoint& p : f.points) {
            if (first) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                first = false;
            }
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    // A boundary without width or height cannot be a tile, and the later divisions by the size
    // need both to be above zero.
    if (first || !(x1 - x0 > 0) || !(y1 - y0 > 0) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0))
        return false;
    out = RectF{float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
    return true;
}

// Whether what is about to be painted (the path being filled, within the
// clip; the whole clip when no path is set) reaches out of the rectangle by
// more than half a device pixel.
bool paintsBeyond(cairo_t* cr, const RectF& r)
{
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    // Both extents come back in user space, the space of the rectangle. The fill extents depend on
    // the current path of the context, so the path must be set before SetSource is called for this
    // test to see it.
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    // The fill extents ignore the clip, so the two are intersected here. When nothing is left,
    // nothing will be painted and no tile is needed.
    if (x1 > x0 && y1 > y0) {
        x0 = std::max(x0, cx0), y0 = std::max(y0, cy0), x1 = std::min(x1, cx1), y1 = std::min(y1, cy1);
        if (!(x1 > x0 && y1 > y0)) return false;
    } else {
        x0 = cx0, y0 = cy0, x1 = cx1, y1 = cy1;
    }
    // Half a device pixel turned into user units: under a scale of 4 the tolerance is 0.125.
    // Without it, rounding at the edges could bring on tiling for a shape that just fits its
    // boundary.
    double dx = 0.5, dy = 0.5;
    cairo_device_to_user_distance(cr, &dx, &dy);
    const double tol = std::max(std::fabs(dx), std::fabs(dy));
    return x0 < r.X - tol || y0 < r.Y - tol || x1 > r.X + r.Width + tol || y1 > r.Y + r.Height + tol;
}

} // namespace

// A wrap mode other than clamp tiles the gradient: the bounding rectangle of
// the boundary, drawn once at the device's resolution (mirrored beside itself
// where a mode flips one way), is repeated over what is painted. Where the
// painting stays within the one tile, the gradient is drawn as it is.
Status PathGradientBrush::SetSource(_cairo* cr) const
{
    if (!cr) return setStatus(Status::InvalidArgument);
    RectF b;
    // The order matters: boundaryBounds fills b before paintsBeyond reads it, and the cheap tests
    // spare the flattening.
    if (wrap_ == WrapMode::Clamp || points_.size() < 2 || !boundaryBounds(points_, types_, b) ||
        !paintsBeyond(cr, b))
        return setBoundarySource(cr);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // Vector pages (PDF, PostScript, recordings) count in points: their tile
    // gets four pixels a unit, about the resolution of a printer.
    const cairo_surface_type_t target = cairo_surface_get_type(cairo_get_target(cr));
    const double fine = target == CAIRO_SURFACE_TYPE_IMAGE || target == CAIRO_SURFACE_TYPE_XLIB ||
                                target == CAIRO_SURFACE_TYPE_XCB
                            ? 1.0
                            : 4.0;
    // The device lengths of the x and y units. Taking lengths rather than xx and yy alone keeps
    // the resolution right under rotation.
    const double scaleX = fine * std::hypot(ctm.xx, ctm.yx), scaleY = fine * std::hypot(ctm.xy, ctm.yy);
    // Rounded up so that no part of a pixel is lost: a width of 10.25 at scale 2 is 20.5 and gets
    // 21 pixels.
    const double w = std::ceil(double(b.Width) * scaleX), h = std::ceil(double(b.Height) * scaleY);
    if (!(w >= 1) || !(h >= 1)) return setBoundarySource(cr);
    // Capped while still a double, so a huge size cannot overflow the int. A boundary 3000 pixels
    // wide gets a 2048 pixel tile, which the pattern matrix stretches.
    const int tw = int(std::min<double>(w, kMaxTileSide)), th = int(std::min<double>(h, kMaxTileSide));
    // Cairo's reflecting extend mirrors both axes at once, which suits TileFlipXY. A flip along
    // one axis needs the mirrored copy drawn into a tile of double size, which is then simply
    // repeated.
    const bool mirrorX = wrap_ == WrapMode::TileFlipX, mirrorY = wrap_ == WrapMode::TileFlipY;
    cairo_surface_t* tile =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, mirrorX ? 2 * tw : tw, mirrorY ? 2 * th : th);
    if (cairo_surface_status(tile) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(tile);
        return setStatus(Status::OutOfMemory);
    }
    cairo_t* tc = cairo_create(tile);
    Status drawn = Status::Ok;
    for (int copy = 0; copy < (mirrorX || mirrorY ? 2 : 1) && drawn == Status::Ok; ++copy) {
        cairo_save(tc);
        if (copy == 1) {
            // The mirrored copy beside (or below) the first.
            cairo_translate(tc, mirrorX ? 2.0 * tw : 0.0, mirrorY ? 2.0 * th : 0.0);
            // Together with the translation, x goes to 2 * tw - x. With tw = 100 the right edge of
            // the copy lands at 100, against the right edge of the first, and its left edge at
            // 200, where the next repeat begins with a left edge.
            cairo_scale(tc, mirrorX ? -1.0 : 1.0, mirrorY ? -1.0 : 1.0);
        }
        // Scales by the tile's real size rather than scaleX and scaleY, so the boundary fills the
        // tile exactly even after rounding or capping, and repeats meet without a gap.
        cairo_scale(tc, tw / double(b.Width), th / double(b.Height));
        cairo_translate(tc, -double(b.X), -double(b.Y));
        // The source has to be set under the transform of this copy, because cairo fixes a pattern
        // to the user space in force when it is set.
        drawn = setBoundarySource(tc);
        if (drawn == Status::Ok) cairo_paint(tc);
        cairo_restore(tc);
    }
    // Has to be read before the context is destroyed; it gathers any error from the drawing calls
    // above.
    const cairo_status_t painted = cairo_status(tc);
    cairo_destroy(tc);
    if (drawn != Status::Ok || painted != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(tile);
        return drawn != Status::Ok ? drawn : setStatus(Status::OutOfMemory);
    }
    cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
    // The pattern keeps its own reference to the tile, so this gives up ours alone.
    cairo_surface_destroy(tile);
    cairo_matrix_t pm;
    // The same mapping as when drawing the tile, from user space to tile pixels. For b.X = 10, a
    // width of 20 and tw = 40, x = 10 goes to 0 and x = 30 to 40, where an unmirrored tile starts
    // again.
    cairo_matrix_init_scale(&pm, tw / double(b.Width), th / double(b.Height));
    cairo_matrix_translate(&pm, -double(b.X), -double(b.Y));
    cairo_pattern_set_matrix(p, &pm);
    cairo_pattern_set_extend(p, wrap_ == WrapMode::TileFlipXY ? CAIRO_EXTEND_REFLECT : CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, p);
    const cairo_status_t st = cairo_pattern_status(p);
    cairo_pattern_destroy(p);
    return st == CAIRO_STATUS_SUCCESS ? Status::Ok : setStatus(Status::OutOfMemory);
}

// Sets the gradient once, untiled, in the user space of cr. SetSource calls it for the real target
// and also for the context of a tile.
Status PathGradientBrush::setBoundarySource(_cairo* cr) const
{
    if (points_.size() < 2) {
        // A transparent source is set so that painting after the failure leaves no mark and does
        // not reuse an earlier source.
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return setStatus(Status::WrongState);
    }
    // Colours from the boundary (0) to the centre (1).
    std::vector<std::pair<double, ARGB>> stops;
    // Colours per point apply without a preset blend and with at least two surround colours. The
    // stops then hold just 0 and 1.
    const bool perPoint = blendColors_.empty() && surround_.size() > 1;
    if (!blendColors_.empty()) {
        for (size_t i = 0; i < blendColors_.size(); ++i)
            stops.emplace_back(blendPositions_[i], blendColors_[i]);
    } else {
        // Without surround colours the boundary is opaque white.
        stops.emplace_back(0.0, surround_.empty() ? 0xFFFFFFFF : surround_[0]);
        stops.emplace_back(1.0, center_);
    }
    const DPoint f{centerPoint_.X, centerPoint_.Y};
    const double fx = focusX_, fy = focusY_;
    std::vector<Side> sides;
    try {
        sides = boundarySides(points_, types_);
    } catch (const std::bad_alloc&) {
        return setStatus(Status::OutOfMemory);
    }

    DPoint c;
    double r = 0;
    cairo_pattern_t* p = nullptr;
    // Unequal focus scales would turn the focus into an ellipse, and colours per point vary round
    // the circle; a radial pattern can show neither.
    if (!perPoint && fx == fy && isCircle(sides, c, r)) {
        // A circle: a radial pattern from the centre point (radius 0) to the
        // circle, which runs along the same rays; the focus is the part of
        // the rays up to fx.
        const double s = std::clamp(fx, 0.0, 1.0);
        p = cairo_pattern_create_radial(f.x, f.y, 0, c.x, c.y, r);
        // The focus is flat: this stop and the one that the loop puts at s carry the same centre
        // colour.
        if (s > 0) addStop(p, 0, stops.back().second);
        // Stops count from the boundary, the radial pattern from the centre, so positions are
        // reversed and squeezed into s to 1. With s = 0.2 a stop at 0.25 goes to 0.2 + 0.8 * 0.75
        // = 0.8. Going backwards adds the offsets in rising order, which keeps the two colours of
        // a hard step on their proper sides.
        for (size_t i = stops.size(); i-- > 0;)
            addStop(p, s + (1 - s) * (1 - stops[i].first), stops[i].second);
        // Nothing is painted outside the circle, as with the mesh, which covers no more than its
        // patches.
        cairo_pattern_set_extend(p, CAIRO_EXTEND_NONE);
    } else if (!meshDrawable(cr, points_, centerPoint_)) {
        // Patches reaching far beyond any device cost more to rasterise than
        // can be paid: the boundary colour stands for the gradient.
        const ARGB col = MapPlayColour(stops.front().second);
        cairo_set_source_rgba(cr, RedOf(col) / 255.0, GreenOf(col) / 255.0, BlueOf(col) / 255.0,
                              AlphaOf(col) / 255.0);
        // No pattern has been created on this path, so it must leave before the shared ending that
        // sets and destroys p.
        return Status::Ok;
    } else {
        // Any other boundary: per side and per stop interval a Coons patch
        // between the boundary mapped to the two positions. A point B of the
        // boundary goes to B + t (I(B) - B), I(B) being B scaled about the
        // centre point by the focus scales; the map is affine in B, so the
        // sides' control points map the same way.
        auto mapped = [&](const Side& side, double t) {
            Side o = side;
            for (int k = 0; k < side.count; ++k) {
                const DPoint b = side.p[k];
                const DPoint inner{f.x + fx * (b.x - f.x), f.y + fy * (b.y - f.y)};
                // With the centre at 0, a focus scale of 0.5 and a boundary point at 10, the inner
                // point is 5; t = 0.5 gives 7.5 and t = 1 gives 5. With zero scales t = 1 lands on
                // the centre point itself.
                o.p[k] = DPoint{b.x + t * (inner.x - b.x), b.y + t * (inner.y - b.y)};
            }
            return o;
        };
        // The index counts path points, control points included: a first cubic takes colours 0 and
        // 3. surround_ is not empty here, as perPoint asks for more than one colour.
        auto pointColor = [&](size_t index) {
            return index < surround_.size() ? surround_[index] : surround_.back();
        };
        auto corner = [&](int i, ARGB col) {
            col = MapPlayColour(col);
            cairo_mesh_pattern_set_corner_color_rgba(p, unsigned(i), RedOf(col) / 255.0, GreenOf(col) / 255.0,
                                                     BlueOf(col) / 255.0, AlphaOf(col) / 255.0);
        };
        // The outline runs along the outer side, across to the end of the inner side, and back
        // along that side to its start; cairo closes the fourth edge with a straight line. Colours
        // follow the same round: c0 and c1 at the start and end of the outer side, c2 and c3 at
        // the end and start of the inner.
        auto patch = [&](const Side& outer, const Side& inner, ARGB c0, ARGB c1, ARGB c2, ARGB c3) {
            cairo_mesh_pattern_begin_patch(p);
            cairo_mesh_pattern_move_to(p, outer.p[0].x, outer.p[0].y);
            if (outer.count == 4)
                cairo_mesh_pattern_curve_to(p, outer.p[1].x, outer.p[1].y, outer.p[2].x, outer.p[2].y,
                                            outer.p[3].x, outer.p[3].y);
            else
                cairo_mesh_pattern_line_to(p, outer.p[1].x, outer.p[1].y);
            const DPoint ie = inner.p[inner.count - 1];
            cairo_mesh_pattern_line_to(p, ie.x, ie.y);
            // The inner side is walked backwards, so its control points are given in reverse. In
            // the forward order the patch would twist.
            if (inner.count == 4)
                cairo_mesh_pattern_curve_to(p, inner.p[2].x, inner.p[2].y, inner.p[1].x, inner.p[1].y,
                                            inner.p[0].x, inner.p[0].y);
            else
                cairo_mesh_pattern_line_to(p, inner.p[0].x, inner.p[0].y);
            corner(0, c0);
            corner(1, c1);
            corner(2, c2);
            corner(3, c3);
            cairo_mesh_pattern_end_patch(p);
        };
        // A straight side in line with the centre point (a centre on the
        // boundary) spans no area: cairo would still rasterise its patches as
        // a line of the boundary's colour.
        auto spansNothing = [&](const Side& side) {
            if (side.count != 2) return false;
            const DPoint a = side.p[0], b = side.p[1];
            const double cross = (b.x - a.x) * (f.y - a.y) - (b.y - a.y) * (f.x - a.x);
            const double length2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
            // The cross product is the side's length times the distance of the centre from its
            // line, so dividing by length squared makes the test independent of scale. A side
            // without length gives 0 <= 0 and is skipped too.
            return std::fabs(cross) <= 1e-9 * length2;
        };
        p = cairo_pattern_create_mesh();
        for (size_t k = 0; k + 1 < stops.size(); ++k) {
            const double ta = stops[k].first, tb = stops[k + 1].first;
            // Two stops at one position are a hard step: there is no ring between them, and the
            // next interval starts with the new colour.
            if (tb <= ta) continue;
            for (const Side& side : sides) {
                if (spansNothing(side)) continue;
                // The outer edge takes the colours of the side's two path points or the single
                // colour of the stop. The inner edge has one colour for both corners.
                const ARGB a0 = perPoint ? pointColor(side.first) : stops[k].second;
                const ARGB a1 = perPoint ? pointColor(side.last) : stops[k].second;
                const ARGB b = stops[k + 1].second;
                patch(mapped(side, ta), mapped(side, tb), a0, a1, b, b);
            }
        }
        // With both scales zero the rings already reach the centre point, and no focus is left to
        // fill.
        if (fx != 0 || fy != 0) {
            // The focus: the scaled boundary filled with the centre colour.
            const ARGB col = stops.back().second;
            for (const Side& side : sides) {
                if (spansNothing(side)) continue;
                // A side with all its points on the centre, so the patch fans out from there to
                // the scaled boundary, with one colour in all four corners.
                Side point = side;
                for (int k = 0; k < side.count; ++k)
                    point.p[k] = f;
                patch(mapped(side, 1), point, col, col, col, col);
            }
        }
    }
    // Shared by the radial pattern and the mesh; p is set in both. Errors from building the
    // patches or stops show up in the pattern's status, read before the reference is dropped.
    cairo_set_source(cr, p);
    const cairo_status_t st = cairo_pattern_status(p);
    cairo_pattern_destroy(p);
    return st == CAIRO_STATUS_SUCCESS ? Status::Ok : setStatus(Status::OutOfMemory);
}

} // namespace Qel::Gdiplus
