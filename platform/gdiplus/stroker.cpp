/*
 * Turns lines into the polygons that fill a pen's stroke, or into the extent of those polygons
 * alone. FlattenPath makes point lists of a path, and a Stroker then takes them figure by figure:
 * custom caps first, then the dashes, then for a piece its bands, joins and caps. The polygons
 * overlap freely and are turned so that the non-zero rule joins them, with negative ones cutting
 * holes. Points are counted across the whole run, and passing the limit sets a flag that ends the
 * work with false. FiguresContain tests a point against such figures.
 */
#include "platform/gdiplus/stroker.h"

#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Qel::Gdiplus {

namespace {

using P = DPoint;

P operator+(P a, P b)
{
    return {a.x + b.x, a.y + b.y};
}
P operator-(P a, P b)
{
    return {a.x - b.x, a.y - b.y};
}
P operator*(P a, double k)
{
    return {a.x * k, a.y * k};
}
double dot(P a, P b)
{
    return a.x * b.x + a.y * b.y;
}
double cross(P a, P b)
{
    // Positive when b lies on the leftOf side of a: (1, 0) and (0, 1) give 1. The joins read the
    // side of a turn from this sign.
    return a.x * b.y - a.y * b.x;
}
double length(P a)
{
    return std::hypot(a.x, a.y);
}
// A zero vector stays zero instead of becoming NaN. Lines are passed through withoutRepeats before
// their directions are taken.
P unit(P a)
{
    const double l = length(a);
    return l > 0 ? P{a.x / l, a.y / l} : P{0, 0};
}
// The normal on the left of a direction (the interior side of a figure of
// positive area).
P leftOf(P u)
{
    return {-u.y, u.x};
}

// Points no farther apart than this count as one, and band edges are compared with this much
// slack.
constexpr double kTiny = 1e-9;
// Limits that keep a stroke from growing without bound (a dash pattern far
// shorter than the line, a flattening tolerance far below the path's size).
constexpr size_t kMaxPoints = 8'000'000;
// Counts the changes between dash and gap along one figure, so a dash with its gap uses two.
constexpr size_t kMaxDashes = 200'000;
constexpr int kMaxCurveSteps = 4096;

// Half the sum of the cross products of neighbouring points, with the last joined to the first.
// The square (0,0), (1,0), (1,1), (0,1) gives +1, and the same points reversed give -1.
double signedArea(const std::vector<P>& p)
{
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const P& q = p[i];
        const P& r = p[(i + 1) % n];
        a += q.x * r.y - r.x * q.y;
    }
    return a / 2;
}

// A chord spanning the angle 2 * acos(1 - tol / radius) strays from its arc by just tol. For
// radius 10 and tol 0.1 that is about 0.283 radians, so half a turn takes 12 steps.
int arcSteps(double radius, double sweep, double tol)
{
    if (!(radius > 0) || !(tol > 0)) return 1;
    const double c = 1 - tol / radius;
    // A tolerance of twice the radius or more would leave the range of acos, so the step is held
    // at half a turn.
    double step = c <= -1 ? M_PI : 2 * std::acos(c);
    // For a tolerance tiny beside the radius c rounds to 1 and the step to 0, which must not reach
    // the division below.
    step = std::max(step, 1e-3);
    const double n = std::ceil(std::fabs(sweep) / step);
    return int(std::clamp(n, 1.0, 256.0));
}

// Appends points of an arc around c from angle a0 by sweep (radians); the
// first point is included when asked, the last always.
void appendArc(std::vector<P>& out, P c, double r, double a0, double sweep, double tol, bool first)
{
    const int n = arcSteps(r, sweep, tol);
    for (int i = first ? 0 : 1; i <= n; ++i) {
        const double a = a0 + sweep * i / n;
        out.push_back(P{c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
}

// The start point p0 is not appended, since the caller's list already ends with it. A second
// difference of length 120 and a tol of 0.25 give sqrt(360), so 19 steps.
void flattenCubic(std::vector<P>& out, P p0, P p1, P p2, P p3, double tol)
{
    // Wang's bound: steps for a deviation of at most tol.
    const double dd = std::max(length(p0 - p1 * 2 + p2), length(p1 - p2 * 2 + p3));
    double n = 1;
    if (dd > 0 && tol > 0) n = std::ceil(std::sqrt(0.75 * dd / tol));
    // Written as a negation so that a NaN also becomes one step before the conversion to int.
    if (!(n >= 1)) n = 1;
    const int steps = int(std::min(n, double(kMaxCurveSteps)));
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps, s = 1 - t;
        const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
        out.push_back(
            P{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

// Drops points that repeat their predecessor (and, for a closed figure, a
// last point that repeats the first).
std::vector<P> withoutRepeats(const std::vector<P>& in, bool closed)
{
    std::vector<P> out;
    out.reserve(in.size());
    // Compared with the last point kept, not the last one read, so many tiny moves still add up:
    // after two steps of 0.6e-9 the second point is 1.2e-9 away and stays.
    for (const P& p : in)
        if (out.empty() || length(p - out.back()) > kTiny) out.push_back(p);
    // A loop, because several points at the end may lie on the first one. Left in, they would give
    // the closing segment no direction.
    if (closed)
        while (out.size() > 1 && length(out.back() - out.front()) <= kTiny)
            out.pop_back();
    return out;
}

double polylineLength(const std::vector<P>& pts)
{
    double l = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        l += length(pts[i] - pts[i - 1]);
    return l;
}

// Removes the first s units of length from the front of a polyline. False
// when nothing is left.
bool trimFront(std::vector<P>& pts, double s)
{
    // Nothing to cut, but the answer still tells whether a line is there.
    if (s <= 0) return pts.size() >= 2;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double l = length(pts[i] - pts[i - 1]);
        // For points at 0, 10 and 15 and s = 12, the first segment uses up 10, and the cut falls 2
        // into the second, leaving 12 and 15. The strict test moves a cut that falls on a vertex
        // to the next segment, so no segment of zero length stays in front.
        if (l > s) {
            const P q = pts[i - 1] + (pts[i] - pts[i - 1]) * (s / l);
            pts.erase(pts.begin(), pts.begin() + long(i - 1));
            pts[0] = q;
            return true;
        }
        s -= l;
    }
    pts.clear();
    return false;
}

// Cuts from the back by turning the line round, trimming its front and turning it back, so the
// order of the points is kept.
bool trimBack(std::vector<P>& pts, double s)
{
    std::reverse(pts.begin(), pts.end());
    const bool left = trimFront(pts, s);
    std::reverse(pts.begin(), pts.end());
    return left;
}

// The outward direction at the start (pointing away from the line) and at
// the end of a polyline without repeated points.
P startOutward(const std::vector<P>& pts)
{
    return unit(pts[0] - pts[1]);
}
P endOutward(const std::vector<P>& pts)
{
    return unit(pts[pts.size() - 1] - pts[pts.size() - 2]);
}

// Square and round anchors are drawn as the plain cap of that shape. Kinds not listed here end
// flat.
int basicCap(int cap)
{
    switch (LineCap(cap)) {
    case LineCap::Square:
    case LineCap::SquareAnchor:
        return int(LineCap::Square);
    case LineCap::Round:
    case LineCap::RoundAnchor:
        return int(LineCap::Round);
    case LineCap::Triangle:
        return int(LineCap::Triangle);
    default:
        return int(LineCap::Flat);
    }
}

// A dash cut out of a line. The flags choose its caps in piece(): a true end of the line takes the
// line's cap, a cut end the dash cap.
struct Piece
{
    std::vector<P> pts;
    bool startIsLineEnd = false; // the piece begins where the line begins
    bool endIsLineEnd = false;
};

// Serves one call. It refers to the style and the output without owning them, so both must outlive
// it, and its point count runs on over all figures of the run.
class Stroker
{
public:
    Stroker(const StrokeStyle& s, double tol, Figures& out) : st_(s), tol_(tol), out_(out), h_(s.width / 2) {}
    // Takes the extent of the polygons in place of the polygons.
    Stroker(const StrokeStyle& s, double tol, Figures& unused, StrokeExtent& extent)
        : st_(s), tol_(tol), out_(unused), h_(s.width / 2), extent_(&extent)
    {}

    // When this gives false, the polygons added before the limit was passed stay in the output.
    bool run(const Figures& in)
    {
        for (const Figure& f : in) {
            strokeFigure(f);
            if (overflow_) return false;
        }
        return true;
    }

private:
    // Adds a polygon, turned so its area is positive (sign +1) or negative
    // (sign -1); sign 0 keeps it as it is.
    void emit(std::vector<P>&& poly, int sign)
    {
        // Fewer than three points enclose no area. Straight joins and empty caps may end up here.
        if (poly.size() < 3 || overflow_) return;
        if (extent_) {
            take(poly.data(), poly.size());
            return;
        }
        // Overlapping polygons of one direction add up their windings and stay filled under the
        // non-zero rule. Opposite directions would cancel out and leave holes, which only band()
        // wants.
        if (sign != 0) {
            const double a = signedArea(poly);
            if ((sign > 0 && a < 0) || (sign < 0 && a > 0)) std::reverse(poly.begin(), poly.end());
        }
        count_ += poly.size();
        // Tested before the push, so the polygon that passes the limit is not added.
        if (count_ > kMaxPoints) {
            overflow_ = true;
            return;
        }
        out_.push_back(Figure{std::move(poly), true});
    }

    // Counts a polygon's points against the limit and widens the extent by
    // them (as the float points a path holds).
    void take(const P* pts, size_t n)
    {
        count_ += n;
        if (count_ > kMaxPoints) {
            overflow_ = true;
            return;
        }
        StrokeExtent& e = *extent_;
        for (size_t i = 0; i < n; ++i) {
            const float x = float(pts[i].x), y = float(pts[i].y);
            // A point that is not finite clears the flag but leaves the box alone. It counts
            // against the limit, though not in e.points.
            if (!std::isfinite(x) || !std::isfinite(y)) {
                e.finite = false;
                continue;
            }
            // The first finite point sets all four edges, so the box never includes a starting
            // value that no point had.
            if (e.points++ == 0) {
                e.x0 = e.x1 = x;
                e.y0 = e.y1 = y;
                continue;
            }
            e.x0 = std::min(e.x0, x);
            e.x1 = std::max(e.x1, x);
            e.y0 = std::min(e.y0, y);
            e.y1 = std::max(e.y1, y);
        }
    }

    // The points where the offset line at distance d (along the left normal)
    // passes the vertex v between directions ua and ub: the trimmed corner on
    // the inside of the turn, the join on the outside.
    void joinPoints(std::vector<P>& o, P v, P ua, P ub, double d) const
    {
        // The edge of a band lies on the line itself, where both offset points fall on v.
        if (d == 0) {
            o.push_back(v);
            return;
        }
        const P na = leftOf(ua), nb = leftOf(ub);
        const P a = v + na * d, b = v + nb * d;
        const double c = cross(ua, ub), dt = dot(ua, ub);
        const bool straight = std::fabs(c) < 1e-12 && dt > 0;
        if (straight) {
            o.push_back(a);
            return;
        }
        // Directions that agree have returned above, so a cross product near zero now means the
        // line turns back on itself.
        const bool uturn = std::fabs(c) < 1e-12;
        const double k = 1 + dt;
        // A positive c turns towards the left normal, the side of a positive d, so equal signs
        // mean the inside of the turn.
        if (!uturn && d * c > 0) {
            // Inside of the turn: the offset lines meet.
            if (k > 1e-9) {
                // Directions (1, 0) and (0, 1) have the normals (0, 1) and (-1, 0) and k = 1. With
                // d = 2 the point is v + (-2, 2), which lies 2 from both lines.
                const P m = v + (na + nb) * (d / k);
                // Close to a reversal the meeting point runs far away. Beyond 1000 times the
                // offset the two plain offset points are used instead.
                if (length(m - v) <= std::fabs(d) * 1e3) {
                    o.push_back(m);
                    return;
                }
            }
            o.push_back(a);
            o.push_back(b);
            return;
        }
        switch (LineJoin(st_.join)) {
        case LineJoin::Round: {
            const double a0 = std::atan2(a.y - v.y, a.x - v.x), a1 = std::atan2(b.y - v.y, b.x - v.x);
            double sweep = a1 - a0;
            // Brings the sweep to the short way round: from 170 to -170 degrees the difference is
            // -340, which becomes +20.
            while (sweep > M_PI)
                sweep -= 2 * M_PI;
            while (sweep < -M_PI)
                sweep += 2 * M_PI;
            if (uturn) {
                // Half a turn: round over the side the line was heading to.
                const double mid = a0 + sweep / 2;
                // Both ways round are equally long here, so the sign of the sweep says nothing. If
                // its middle points back along the line, the other way is taken.
                if (std::cos(mid) * ua.x + std::sin(mid) * ua.y < 0)
                    sweep = sweep > 0 ? sweep - 2 * M_PI : sweep + 2 * M_PI;
            }
            appendArc(o, v, std::fabs(d), a0, sweep, tol_, true);
            return;
        }
        case LineJoin::Bevel:
            o.push_back(a);
            o.push_back(b);
            return;
        default: {
            // The miter reaches 1 / cosHalf times the offset from v. For a right angle k is 1 and
            // the ratio about 1.414, so a limit of 2 keeps the point and a limit of 1 does not.
            const double cosHalf = std::sqrt(std::max(0.0, k / 2));
            if (!uturn && cosHalf > 0 && 1 / cosHalf <= st_.miterLimit) {
                o.push_back(a);
                o.push_back(v + (na + nb) * (d / k));
                o.push_back(b);
                return;
            }
            if (LineJoin(st_.join) == LineJoin::Miter) {
                // The miter is cut off at the miter limit.
                const P bis = uturn ? ua : unit(na + nb) * (d > 0 ? 1.0 : -1.0);
                const double along = dot(ua, bis);
                // How far to follow both edges from a and b until they reach a cut square to bis,
                // at miterLimit * h_ from v. For a right angle with h_ = 1 and a limit of 1.2, t
                // is about 0.70, where the full point would need 1. When t is not positive, a
                // plain bevel is left.
                const double t = along > 1e-12 ? (st_.miterLimit * h_ - dot(a - v, bis)) / along : -1;
                o.push_back(a);
                if (t > 0) {
                    o.push_back(a + ua * t);
                    o.push_back(b - ub * t);
                }
                o.push_back(b);
                return;
            }
            o.push_back(a);
            o.push_back(b);
            return;
        }
        }
    }

    // Needs at least two points without repeats. The ends are set square to the first and last
    // segments, and the points between them go through joinPoints.
    std::vector<P> offsetOpen(const std::vector<P>& p, double d) const
    {
        std::vector<P> o;
        o.reserve(p.size() + 8);
        const size_t n = p.size();
        o.push_back(p[0] + leftOf(unit(p[1] - p[0])) * d);
        for (size_t j = 1; j + 1 < n; ++j)
            joinPoints(o, p[j], unit(p[j] - p[j - 1]), unit(p[j + 1] - p[j]), d);
        o.push_back(p[n - 1] + leftOf(unit(p[n - 1] - p[n - 2])) * d);
        return o;
    }

    std::vector<P> offsetClosed(const std::vector<P>& p, double d) const
    {
        std::vector<P> o;
        o.reserve(p.size() + 8);
        const size_t n = p.size();
        // Here the first and last points are joins as well. Adding n before taking 1 away keeps
        // the unsigned index from wrapping at j = 0.
        for (size_t j = 0; j < n; ++j)
            joinPoints(o, p[j], unit(p[j] - p[(j + n - 1) % n]), unit(p[(j + 1) % n] - p[j]), d);
        return o;
    }

    // The bands of the pen across the line, as offsets along the left normal.
    std::vector<std::pair<double, double>> bands(bool inset, double side) const
    {
        // The fractions come in pairs, from 0 at one edge of the pen to 1 at the other. A width of
        // 6 with 0, 1/3, 2/3, 1 gives the centred bands -3 to -1 and 1 to 3. Inset bands start at
        // the line and run to the side given. An odd last fraction is ignored.
        std::vector<std::pair<double, double>> b;
        std::vector<double> f = st_.compound;
        if (f.size() < 2) f = {0, 1};
        const double w = st_.width;
        for (size_t i = 0; i + 1 < f.size(); i += 2) {
            double d1, d2;
            if (inset) {
                d1 = side * f[i] * w;
                d2 = side * f[i + 1] * w;
            } else {
                d1 = (f[i] - 0.5) * w;
                d2 = (f[i + 1] - 0.5) * w;
            }
            // Inset with side -1 gives the edges in falling order, but callers rely on d1 being
            // the lower one.
            if (d1 > d2) std::swap(d1, d2);
            if (d2 - d1 > kTiny) b.emplace_back(d1, d2);
        }
        return b;
    }

    // A centred band of the full width: a quadrilateral per segment and a
    // wedge on the outside of every join, all joined by the non-zero rule.
    void fullBand(const std::vector<P>& p, bool closed)
    {
        const size_t n = p.size();
        const size_t segs = closed ? n : n - 1;
        for (size_t i = 0; i < segs && !overflow_; ++i) {
            const P a = p[i], b = p[(i + 1) % n];
            const P nn = leftOf(unit(b - a)) * h_;
            // Direction does not matter to the extent, so four points on the stack replace a
            // vector for the segment.
            if (extent_) {
                const P quad[4] = {a - nn, b - nn, b + nn, a + nn};
                take(quad, 4);
            } else {
                emit({a - nn, b - nn, b + nn, a + nn}, 1);
            }
        }
        // In a closed line all vertices are joins, in an open one only those between its ends.
        const size_t first = closed ? 0 : 1, last = closed ? n : n - 1;
        for (size_t j = first; j < last && !overflow_; ++j) {
            const P v = p[j];
            const P ua = unit(v - p[(j + n - 1) % n]), ub = unit(p[(j + 1) % n] - v);
            const double c = cross(ua, ub);
            // The quadrilaterals on both sides meet edge to edge, leaving no gap for a wedge to
            // fill.
            if (std::fabs(c) < 1e-12 && dot(ua, ub) > 0) continue;
            // The outside of the turn lies against the turn's direction.
            const double d = c > 0 ? -h_ : h_;
            if (extent_) {
                // One wedge after another in the same points.
                wedge_.assign(1, v);
                joinPoints(wedge_, v, ua, ub, d);
                if (wedge_.size() >= 3) take(wedge_.data(), wedge_.size());
                continue;
            }
            std::vector<P> wedge{v};
            joinPoints(wedge, v, ua, ub, d);
            emit(std::move(wedge), 1);
        }
    }

    void band(const std::vector<P>& p, bool closed, double d1, double d2)
    {
        // An open band is one ring: out along one edge and back along the other, which also closes
        // it squarely at both ends.
        if (!closed) {
            std::vector<P> poly = offsetOpen(p, d2);
            const std::vector<P> back = offsetOpen(p, d1);
            poly.insert(poly.end(), back.rbegin(), back.rend());
            emit(std::move(poly), 1);
            return;
        }
        std::vector<P> r2 = offsetClosed(p, d2), r1 = offsetClosed(p, d1);
        const double a2 = std::fabs(signedArea(r2)), a1 = std::fabs(signedArea(r1));
        // The larger ring is turned positive and the smaller negative, so inside both the windings
        // cancel to 0 and the middle stays empty. Which edge is the larger depends on the
        // direction of the figure.
        if (a2 >= a1) {
            emit(std::move(r2), 1);
            emit(std::move(r1), -1);
        } else {
            emit(std::move(r1), 1);
            emit(std::move(r2), -1);
        }
    }

    void cap(P e, P out, int kind)
    {
        // Starting on the left of the outward direction, a sweep of minus half a turn passes
        // through that direction and ends on the right. Flat needs no polygon, and Square is made
        // in piece() by lengthening the line.
        const P perp = leftOf(out) * h_;
        if (kind == int(LineCap::Round)) {
            std::vector<P> poly;
            appendArc(poly, e, h_, std::atan2(perp.y, perp.x), -M_PI, tol_, true);
            emit(std::move(poly), 1);
        } else if (kind == int(LineCap::Triangle)) {
            emit({e + perp, e + out * h_, e - perp}, 1);
        }
    }

    void customCap(const CapShape& shape, P e, P out)
    {
        // One unit of cap space is the pen's width times the cap's own scale. With width 4 and
        // scale 1, the point (0.5, 2) lands 2 to the left of the end and 8 outwards.
        const double s = st_.width * shape.widthScale;
        const P side = leftOf(out);
        // Cap space to world: x across the line, y outwards along it.
        auto map = [&](const std::vector<PointF>& pts) {
            std::vector<PointF> m(pts.size());
            for (size_t i = 0; i < pts.size(); ++i) {
                const P w = e + out * (pts[i].Y * s) + side * (pts[i].X * s);
                m[i] = PointF{float(w.x), float(w.y)};
            }
            return m;
        };
        if (!shape.fillPoints.empty()) {
            const std::vector<PointF> m = map(shape.fillPoints);
            Figures figs;
            FlattenPath(m.data(), shape.fillTypes.data(), m.size(), tol_, figs);
            for (Figure& f : figs) {
                std::vector<P> pts = withoutRepeats(f.points, true);
                emit(std::move(pts), 1);
            }
        }
        if (!shape.strokePoints.empty()) {
            const std::vector<PointF> m = map(shape.strokePoints);
            Figures figs;
            FlattenPath(m.data(), shape.strokeTypes.data(), m.size(), tol_, figs);
            // Dashes, compound bands and custom caps of the line are not handed on. The outline of
            // the cap is drawn with the pen's full width, whatever widthScale is.
            StrokeStyle cs;
            cs.width = st_.width;
            cs.startCap = shape.strokeStartCap;
            cs.endCap = shape.strokeEndCap;
            cs.join = shape.strokeJoin;
            cs.miterLimit = st_.miterLimit;
            Figures polys;
            // Polygons made before a failure are still taken over below, and the flag then ends
            // the run.
            if (!StrokeFigures(figs, cs, tol_, polys)) overflow_ = true;
            for (Figure& f : polys) {
                if (extent_) {
                    take(f.points.data(), f.points.size());
                    continue;
                }
                // These polygons were already turned by the inner Stroker, so they skip emit() and
                // have to be counted here.
                count_ += f.points.size();
                out_.push_back(std::move(f));
            }
            if (count_ > kMaxPoints) overflow_ = true;
        }
    }

    // Strokes one open piece (a dash or an open figure) or a closed figure.
    void piece(std::vector<P> p, bool closed, bool startIsLineEnd, bool endIsLineEnd)
    {
        // Dashes of a closed figure come here as open pieces, so they lie centred on the line even
        // with an inset pen.
        const bool inset = st_.inset && closed;
        if (closed) {
            // The interior is on the left for a positive area and on the right otherwise, and
            // inset bands must go to that side.
            const double area = signedArea(p);
            const auto b = bands(inset, area >= 0 ? 1.0 : -1.0);
            for (const auto& [d1, d2] : b) {
                // A centred pen of full width is built from overlapping parts. Compound and inset
                // bands need true edges, which band() follows.
                if (!inset && b.size() == 1 && d1 <= -h_ + kTiny && d2 >= h_ - kTiny)
                    fullBand(p, true);
                else
                    band(p, true, d1, d2);
            }
            return;
        }
        // Caps: the line's own caps stand outside its ends, dash caps inside.
        const P outStart = startOutward(p), outEnd = endOutward(p);
        const int dashCap = DashCap(st_.dashCap) == DashCap::Round      ? int(LineCap::Round)
                            : DashCap(st_.dashCap) == DashCap::Triangle ? int(LineCap::Triangle)
                                                                        : int(LineCap::Flat);
        int startKind = dashCap, endKind = dashCap;
        // A custom cap was already drawn by strokeFigure, so the end beneath it stays flat.
        if (startIsLineEnd) startKind = st_.customStart ? int(LineCap::Flat) : basicCap(st_.startCap);
        if (endIsLineEnd) endKind = st_.customEnd ? int(LineCap::Flat) : basicCap(st_.endCap);
        const P startPoint = p.front(), endPoint = p.back();
        P capStart = startPoint, capEnd = endPoint;
        bool body = true;
        // A square cap is the line made longer by half the width, so it takes part in the bands.
        // The cap() calls at the end leave it out.
        if (startKind == int(LineCap::Square) && startIsLineEnd) p.front() = p.front() + outStart * h_;
        if (endKind == int(LineCap::Square) && endIsLineEnd) p.back() = p.back() + outEnd * h_;
        // A dash cap must end where the dash ends, so the body gives up half the width for it. A
        // dash of 10 with round caps and width 4 keeps a body of 6 between two half discs of
        // radius 2.
        const double shrinkStart = (!startIsLineEnd && startKind != int(LineCap::Flat)) ? h_ : 0;
        const double shrinkEnd = (!endIsLineEnd && endKind != int(LineCap::Flat)) ? h_ : 0;
        if (shrinkStart > 0 || shrinkEnd > 0) {
            const double total = polylineLength(p);
            std::vector<P> whole = p;
            // A dash of 3 with width 4 would give up 4, so it has no body and both caps sit at
            // 1.5, together making a full disc.
            bool meet = total <= shrinkStart + shrinkEnd;
            if (!meet) {
                trimFront(p, shrinkStart);
                trimBack(p, shrinkEnd);
                // Lengths summed again in another order may leave nothing
                // between caps that all but meet.
                meet = p.size() < 2;
            }
            if (meet) {
                // Too short for its caps: the caps meet in the middle.
                trimFront(whole, total / 2);
                capStart = capEnd = whole.empty() ? startPoint : whole.front();
                body = false;
            } else {
                capStart = p.front();
                capEnd = p.back();
            }
        }
        if (body) {
            p = withoutRepeats(p, false);
            if (p.size() >= 2) {
                const auto b = bands(false, 1);
                for (const auto& [d1, d2] : b) {
                    if (b.size() == 1 && d1 <= -h_ + kTiny && d2 >= h_ - kTiny)
                        fullBand(p, false);
                    else
                        band(p, false, d1, d2);
                }
            }
        }
        if (startKind != int(LineCap::Square)) cap(capStart, outStart, startKind);
        if (endKind != int(LineCap::Square)) cap(capEnd, outEnd, endKind);
    }

    void strokeFigure(const Figure& f)
    {
        std::vector<P> p = withoutRepeats(f.points, f.closed);
        if (p.size() < 2) return;
        // Two points enclose no area, so such a figure is stroked as an open line with caps.
        const bool closed = f.closed && p.size() >= 3;
        if (!closed) {
            // Custom caps sit at the true ends; the line gives way to them.
            const P s0 = p.front(), s1 = p.back();
            const P outStart = startOutward(p), outEnd = endOutward(p);
            const double total = polylineLength(p);
            double insetStart = 0, insetEnd = 0;
            if (st_.customStart) {
                customCap(*st_.customStart, s0, outStart);
                // In the same units as the cap's shape: pen width times the cap's scale.
                insetStart = st_.customStart->baseInset * st_.customStart->widthScale * st_.width;
            }
            if (st_.customEnd) {
                customCap(*st_.customEnd, s1, outEnd);
                insetEnd = st_.customEnd->baseInset * st_.customEnd->widthScale * st_.width;
            }
            if (insetStart > 0 || insetEnd > 0) {
                // The caps take up the whole line. They are already drawn, and no body is left
                // between them.
                if (total <= insetStart + insetEnd) return;
                trimFront(p, insetStart);
                trimBack(p, insetEnd);
                p = withoutRepeats(p, false);
                if (p.size() < 2) return;
            }
        }
        if (st_.dash.empty()) {
            piece(std::move(p), closed, !closed, !closed);
            return;
        }
        std::vector<Piece> pieces;
        // dashes() walks from point to point, so the first point is repeated to give it the
        // closing segment. The solid fallback takes it off again.
        if (closed) p.push_back(p.front());
        if (!dashes(p, closed, pieces)) {
            // Far too many dashes to be seen apart: the line is drawn solid.
            pieces.clear();
            if (closed) p.pop_back();
            piece(std::move(p), closed, !closed, !closed);
            return;
        }
        for (Piece& pc : pieces) {
            std::vector<P> q = withoutRepeats(pc.pts, false);
            // A dash of no length has no direction to place its caps by.
            if (q.size() < 2) continue;
            piece(std::move(q), false, pc.startIsLineEnd, pc.endIsLineEnd);
            if (overflow_) return;
        }
    }

    bool dashes(const std::vector<P>& p, bool closed, std::vector<Piece>& out) const
    {
        const std::vector<double>& dash = st_.dash;
        double period = 0;
        for (double v : dash)
            period += v;
        // With false the caller draws the line solid, so a pattern without a usable length ends
        // that way too.
        if (!(period > 0) || !std::isfinite(period)) return false;
        // An odd pattern repeats with dashes and gaps swapped, so it runs
        // over two periods.
        if (dash.size() % 2) period *= 2;
        size_t k = 0;
        bool on = true;
        double remain = dash[0];
        // fmod keeps the sign of the offset: for a period of 10, an offset of -3 becomes 7.
        double phase = std::fmod(st_.dashOffset, period);
        if (phase < 0) phase += period;
        // Uses up the offset before the line begins. Dashes 4, 2 with offset 5 pass the dash of 4
        // and 1 of the gap, so the line starts in a gap with 1 to go. The guard bounds the loop
        // should rounding leave a rest.
        for (size_t guard = 0; phase > 0 && guard < 4 * dash.size(); ++guard) {
            if (phase >= remain) {
                phase -= remain;
                k = (k + 1) % dash.size();
                on = !on;
                remain = dash[k];
            } else {
                remain -= phase;
                phase = 0;
            }
        }
        size_t budget = kMaxDashes;
        Piece cur;
        if (on) {
            cur.pts.push_back(p[0]);
            // A closed figure has no true ends, so its pieces take dash caps at the starting point
            // too.
            cur.startIsLineEnd = !closed;
        }
        for (size_t i = 1; i < p.size(); ++i) {
            const P a = p[i - 1], b = p[i];
            const double l = length(b - a);
            double pos = 0;
            // On a line of 10, dashes 4, 2 cut at 4 and 6. The strict test leaves the second dash
            // uncut at 10, so it still reaches the line's end and takes its cap. A cut on an inner
            // vertex is made at the start of the next segment, and the doubled point is dropped
            // later.
            while (l - pos > remain) {
                pos += remain;
                const P q = a + (b - a) * (pos / l);
                if (on) {
                    cur.pts.push_back(q);
                    out.push_back(std::move(cur));
                    cur = Piece{};
                } else {
                    cur.pts.assign(1, q);
                }
                on = !on;
                k = (k + 1) % dash.size();
                remain = dash[k];
                if (--budget == 0) return false;
            }
            // The rest of the dash or gap carries over the corner, so the pattern runs on unbroken
            // along the figure.
            remain -= l - pos;
            if (on) cur.pts.push_back(b);
        }
        if (on && cur.pts.size() >= 2) {
            cur.endIsLineEnd = !closed;
            out.push_back(std::move(cur));
        }
        return true;
    }

    const StrokeStyle& st_;
    double tol_;
    Figures& out_;
    double h_;
    size_t count_ = 0;
    bool overflow_ = false;
    StrokeExtent* extent_ = nullptr; // the extent taken in place of the polygons
    std::vector<P> wedge_;           // the join wedge being measured
};

} // namespace

void FlattenPath(const PointF* points, const BYTE* types, size_t count, double tolerance, Figures& out,
                 const Matrix* matrix)
{
    float e[6] = {1, 0, 0, 1, 0, 0};
    if (matrix) matrix->GetElements(e);
    auto at = [&](size_t i) {
        const double x = points[i].X, y = points[i].Y;
        return P{x * e[0] + y * e[2] + e[4], x * e[1] + y * e[3] + e[5]};
    };
    Figure cur;
    bool open = false;
    auto flush = [&]() {
        // The moved figure is replaced at once, which also clears its closed flag.
        if (open && !cur.points.empty()) out.push_back(std::move(cur));
        cur = Figure{};
        open = false;
    };
    for (size_t i = 0; i < count; ++i) {
        const BYTE t = types[i] & PathPointTypePathTypeMask;
        const P p = at(i);
        // After a closed subpath no figure is open, so the next point begins a new one whatever
        // its type.
        if (t == PathPointTypeStart || !open) {
            flush();
            cur.points.push_back(p);
            open = true;
        } else if (t == PathPointTypeBezier && i + 2 < count) {
            flattenCubic(cur.points, cur.points.back(), p, at(i + 1), at(i + 2), tolerance);
            // Skips to the curve's end point, so the test below reads the close flag of that point
            // and not of the first control point. A curve with too few points left is drawn as
            // straight lines.
            i += 2;
        } else {
            cur.points.push_back(p);
        }
        if (types[i] & PathPointTypeCloseSubpath) {
            cur.closed = true;
            flush();
        }
    }
    flush();
}

bool StrokeFigures(const Figures& in, const StrokeStyle& style, double tolerance, Figures& out)
{
    // The negation also catches a NaN width. Nothing to draw counts as success.
    if (!(style.width > 0) || !std::isfinite(style.width)) return true;
    try {
        Stroker s(style, tolerance, out);
        return s.run(in);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool StrokeFiguresExtent(const Figures& in, const StrokeStyle& style, double tolerance, StrokeExtent& out)
{
    out = StrokeExtent{};
    if (!(style.width > 0) || !std::isfinite(style.width)) return true;
    try {
        // Only fills the reference the class needs: with an extent set, no polygon is added to it.
        Figures unused;
        Stroker s(style, tolerance, unused, out);
        return s.run(in);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool FiguresContain(const Figures& figures, double x, double y, bool winding)
{
    int wind = 0, crossings = 0;
    for (const Figure& f : figures) {
        const size_t n = f.points.size();
        for (size_t i = 0; i < n; ++i) {
            // The last point is joined to the first, so figures not marked closed are tested as if
            // they were.
            const P a = f.points[i], b = f.points[(i + 1) % n];
            // Counting y on one side only means a vertex at the height of the point is not counted
            // twice. Level edges fail the test, so the division below is never by zero.
            if ((a.y <= y) != (b.y <= y)) {
                const double cx = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (cx > x) {
                    ++crossings;
                    wind += b.y > a.y ? 1 : -1;
                }
            }
        }
    }
    // Where two stroke polygons of one direction overlap, wind is 2 and crossings is 2: inside by
    // winding, outside by parity. Stroke polygons therefore need winding.
    return winding ? wind != 0 : (crossings & 1) != 0;
}

} // namespace Qel::Gdiplus
