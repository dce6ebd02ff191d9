/*
 * Turns the progress of a reveal effect into figures on a clip path, so that only the part
 * uncovered so far is drawn. Each geometry function clamps the progress, measures the rectangle,
 * appends its figures for the direction and answers 1; none clears the path first. As an empty
 * path does not clip, a progress of 1 adds nothing and shows the whole target, the brush excepted.
 * The brush alone keeps state between calls, a toggle that picks its strips; the shuffled effects
 * rebuild one fixed order each time.
 */
#include "animation/core/clipgeometry.h"

#include "animation/core/animationsite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Stsa {

// Picks which half of each brush step is filled: the first when true, the second when false.
// ClipBrushGeometry flips it at each call, so results depend on the calls before.
bool g_clipBrushToggle = true;

// The progress clamped to 0..1 (a value that is not a number counts as 0).
double ClipProgress(double p)
{
    // The negated test is what catches a value that is not a number, since any comparison with it
    // is false; written as p <= 0.0 it would fall through and come out as 1.
    if (!(p > 0.0)) return 0.0;
    return p < 1.0 ? p : 1.0;
}

// trunc(n·p) toward zero.
long ClipScaled(long n, double p)
{
    return static_cast<long>(static_cast<double>(n) * p);
}

// Counts the right edge as inside: 0 to 99 gives 100. The scatter and square effects measure right
// - left instead, so the two sizes differ by one.
long ClipWidth(const RECT& r)
{
    return r.right - r.left + 1;
}

long ClipHeight(const RECT& r)
{
    return r.bottom - r.top + 1;
}

// Narrows to the path's int coordinates. The path must not be null; the callers have returned on
// null before they get here.
void ClipAddRect(IClipPolyPolygon* path, long left, long top, long right, long bottom)
{
    path->AddRect(int(left), int(top), int(right), int(bottom));
}

// The list 0 .. n-1 shuffled the same way on every call: the standard
// shuffle driven by a 15-bit generator seeded with 0.
class ClipSeededShuffle
{
public:
    // The generator state runs on between calls, so the fixed order comes only from a new object;
    // both callers use a temporary. With the same n, a later frame then takes a longer run of the
    // same order and keeps what was already uncovered.
    std::vector<int> Order(int n)
    {
        std::vector<int> order(size_t(std::max(n, 0)));
        for (int i = 0; i < n; ++i)
            order[size_t(i)] = i;
        // Entry k swaps with one of 0 to k. The first draw is 38, so at k = 1 the remainder 38 % 2
        // = 0 exchanges the first two entries.
        for (int k = 1; k < n; ++k)
            std::swap(order[size_t(k)], order[size_t(Below(uint32_t(k) + 1))]);
        return order;
    }

private:
    uint32_t Draw15()
    {
        // Relies on unsigned 32-bit wraparound. From state 0 the next state is 2531011, and its
        // upper half gives 38.
        m_state = m_state * 214013u + 2531011u;
        return (m_state >> 16) & 0x7FFFu;
    }
    // A number below the bound from as many 15-bit draws as it takes.
    uint32_t Below(uint32_t bound)
    {
        // One draw covers bounds up to 32768; a bound of 40000 takes a second, which widens the
        // range to 30 bits. The 64-bit value leaves room for a third draw.
        uint64_t value = Draw15();
        for (uint64_t range = 0x8000; range < bound; range <<= 15)
            value = (value << 15) | Draw15();
        return uint32_t(value % bound);
    }

    uint32_t m_state = 0;
};

// A polygon of angle points around (cx, cy) and the centre: the points at
// first, first - step, ... with the last at the end angle.
void ClipAddPie(IClipPolyPolygon* path, long cx, long cy, long radius, long first, long step, long end)
{
    // Ten points on the arc and the centre, which closes the pie.
    POINT points[11];
    for (int i = 0; i < 10; ++i) {
        long angle = first - step * i;
        if (angle < 0) angle += 360;
        // The caller's step is a truncated tenth of the sweep and only nine steps are taken, so
        // the last point is set to the end angle exactly. For a sweep of 180 from 90 the points go
        // down by 18 to 306, then jump to 270.
        if (i == 9) angle = end;
        const double a = double(angle) * 3.1415926535 / 180.0;
        points[i].x = LONG(cx + long(double(radius) * std::cos(a)));
        // Subtracted because y grows downward while the angles are measured counter-clockwise.
        points[i].y = LONG(cy - long(double(radius) * std::sin(a)));
    }
    points[10].x = LONG(cx);
    points[10].y = LONG(cy);
    path->AddPolygon(points, 11);
}

// Fixes which halves the next brush call fills; that call flips the toggle again.
void SetClipBrushToggle(bool on)
{
    g_clipBrushToggle = on;
}

// A side direction grows one strip from that edge; a corner direction grows two, from both edges
// that meet there, as an L. The second strip starts where the first ends, so the two do not
// overlap. With left 0, right 99 and progress 0.25, the left strip is 0 to 25 and the right one 74
// to 99.
int ClipWipeGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    if (!path || p >= 1.0) return 1;
    const long a = ClipScaled(ClipWidth(r), p);
    const long b = ClipScaled(ClipHeight(r), p);
    // The strips from the left and right edges, at least a pixel wide.
    const long fromLeft = std::max<long>(r.left + a, r.left + 1);
    const long fromRight = std::min<long>(r.right - a, r.right - 1);
    const long fromTop = std::max<long>(r.top + b, r.top + 1);
    const long fromBottom = std::min<long>(r.bottom - b, r.bottom - 1);
    switch (direction) {
    case kDirLeft:
        ClipAddRect(path, r.left, r.top, fromLeft, r.bottom);
        break;
    case kDirRight:
        ClipAddRect(path, fromRight, r.top, r.right, r.bottom);
        break;
    case kDirTop:
        ClipAddRect(path, r.left, r.top, r.right, fromTop);
        break;
    case kDirBottom:
        ClipAddRect(path, r.left, fromBottom, r.right, r.bottom);
        break;
    case kDirTopLeft:
        ClipAddRect(path, r.left, r.top, fromLeft, r.bottom);
        ClipAddRect(path, fromLeft, r.top, r.right, fromTop);
        break;
    case kDirBottomRight:
        ClipAddRect(path, fromRight, r.top, r.right, r.bottom);
        ClipAddRect(path, r.left, fromBottom, fromRight, r.bottom);
        break;
    case kDirTopRight:
        ClipAddRect(path, fromRight, r.top, r.right, r.bottom);
        ClipAddRect(path, r.left, r.top, fromRight, fromTop);
        break;
    case kDirBottomLeft:
        ClipAddRect(path, r.left, r.top, fromLeft, r.bottom);
        ClipAddRect(path, fromLeft, fromBottom, r.right, r.bottom);
        break;
    default:
        break;
    }
    return 1;
}

// Inward, two bands grow from the sides towards the middle; outward, one band opens from the
// centre. With left 0, right 99 and progress 0.5, d is 25: inward gives 0 to 25 and 74 to 99,
// outward 24 to 74.
int ClipVerticalSplitGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    if (!path || p >= 1.0) return 1;
    const long d = ClipScaled(ClipWidth(r) / 2, p);
    if (direction == kDirIn) {
        ClipAddRect(path, r.left, r.top, std::max<long>(r.left + d, r.left + 1), r.bottom);
        ClipAddRect(path, std::min<long>(r.right - d, r.right - 1), r.top, r.right, r.bottom);
    } else if (direction == kDirOut) {
        const long c = r.left + (r.right - r.left) / 2;
        ClipAddRect(path, std::min(c - d, c - 1), r.top, std::max(c + d, c + 1), r.bottom);
    }
    return 1;
}

int ClipHorzSplitGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    if (!path || p >= 1.0) return 1;
    const long h = ClipHeight(r);
    const long d = ClipScaled(h / 2, p);
    if (direction == kDirIn) {
        // An even height takes one row off the upper band to keep both bands equal: for top 0,
        // bottom 99 and d = 25 they are 0 to 24 and 75 to 99.
        const long topBottom = r.top + d - (h % 2 == 0 ? 1 : 0);
        ClipAddRect(path, r.left, r.top, r.right, std::max<long>(topBottom, r.top + 1));
        ClipAddRect(path, r.left, std::min<long>(r.bottom - d + 1, r.bottom - 1), r.right, r.bottom);
    } else if (direction == kDirOut) {
        const long c = r.top + (r.bottom - r.top) / 2;
        ClipAddRect(path, r.left, std::min(c - d, c - 1), r.right, std::max(c + d, c + 1));
    }
    return 1;
}

// Inward, a box grows from each corner and leaves a shrinking cross. Outward, the cross itself
// grows from the centre, and the corners are uncovered last.
int ClipFourBoxGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    if (!path || p >= 1.0) return 1;
    const long w = ClipWidth(r);
    const long h = ClipHeight(r);
    const long hw = w / 2;
    const long hh = h / 2;
    const long dx = ClipScaled(hw, p);
    const long dy = ClipScaled(hh, p);
    if (direction == kDirIn) {
        const long leftEdge = std::max<long>(r.left + dx, r.left + 1);
        const long rightEdge = std::min<long>(r.right - dx, r.right - 1);
        const long upperBottom = std::max<long>(r.top + dy - (h % 2 == 0 ? 1 : 0), r.top + 1);
        const long lowerTop = std::min<long>(r.bottom - dy, r.bottom - 1);
        ClipAddRect(path, r.left, r.top, leftEdge, upperBottom);
        ClipAddRect(path, rightEdge, r.top, r.right, upperBottom);
        ClipAddRect(path, r.left, lowerTop, leftEdge, r.bottom);
        ClipAddRect(path, rightEdge, lowerTop, r.right, r.bottom);
    } else if (direction == kDirOut) {
        const long cx = r.left + hw;
        const long cy = r.top + hh;
        // The cross is a bar of full height and two arms beside it. The bar is at least two pixels
        // wide, so something is visible even while dy is 0 and the arms have no height.
        ClipAddRect(path, std::min(cx - dx, cx - 1), r.top, std::max(cx + dx, cx + 1), r.bottom);
        ClipAddRect(path, r.left, cy - dy, cx - dx, cy + dy);
        ClipAddRect(path, cx + dx, cy - dy, r.right, cy + dy);
    }
    return 1;
}

// Cuts the rectangle into slats of a sixth of its size and opens all of them together, each from
// its top or left edge.
int ClipBlindsGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    if (!path || p >= 1.0) return 1;
    if (direction == kDirHorizontal) {
        const long h = ClipHeight(r);
        // Under six pixels there is room for one slat only.
        const long s = h / 6 > 0 ? h / 6 : std::max<long>(h, 1);
        // One slat more than the division gives, for the rows it leaves over: a height of 100 has
        // slats of 16 and a seventh at 96, cut off at the bottom edge.
        const long n = h / s + 1;
        for (long k = 0; k < n; ++k) {
            const long t = r.top + k * s;
            // At progress 0.5 a slat of 16 ends 7 below its start. The inner maximum keeps one row
            // open at the beginning; the outer minimum keeps the last slat inside the rectangle.
            const long b = std::min<long>(std::max<long>(t + ClipScaled(s, p) - 1, t + 1), r.bottom);
            ClipAddRect(path, r.left, t, r.right, b);
        }
    } else if (direction == kDirVertical) {
        const long w = ClipWidth(r);
        const long s = w / 6 > 0 ? w / 6 : std::max<long>(w, 1);
        const long n = w / s + 1;
        for (long k = 0; k < n; ++k) {
            const long l = r.left + k * s;
            const long rr = std::min<long>(std::max<long>(l + ClipScaled(s, p) - 1, l + 1), r.right);
            ClipAddRect(path, l, r.top, rr, r.bottom);
        }
    }
    return 1;
}

// Fills alternate strips: one call grows the first half of each step from the bottom or right, the
// next call the other half from the top or left. Full progress does not return early here, so
// strips are added at 1 too.
int ClipBrushGeometry(const RECT& rect, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    const bool on = g_clipBrushToggle;
    // Flipped before the null test, so a call without a path also changes the strips of the next
    // one.
    g_clipBrushToggle = !g_clipBrushToggle;
    if (!path) return 1;
    const long w = ClipWidth(rect);
    const long h = ClipHeight(rect);
    RECT r = rect;
    r.left += 6;
    r.top += 6;
    const long a = ClipScaled(w, p);
    const long b = ClipScaled(h, p);
    if (direction == kDirVertical) {
        // Under ten pixels the whole width is one step.
        const long s = w / 10 > 0 ? w / 10 : std::max<long>(w, 1);
        const long u = s / 2;
        // The second half takes the odd pixel, so that the halves fill the step: 25 splits into 12
        // and 13.
        const long v = s - u;
        const long n = w / s + 1;
        for (long k = 0; k < n; ++k) {
            const long x = k * s;
            if (on)
                ClipAddRect(path, x, r.bottom - b, x + u, r.bottom);
            else
                ClipAddRect(path, x + u, r.top, x + u + v, r.top + b);
        }
    } else if (direction == kDirHorizontal) {
        const long s = h / 10 > 0 ? h / 10 : std::max<long>(h, 1);
        const long u = s / 2;
        const long v = s - u;
        const long n = h / s + 1;
        for (long k = 0; k < n; ++k) {
            const long y = k * s;
            if (on)
                ClipAddRect(path, r.right - a + 2, y, r.right - 2, y + u);
            else
                ClipAddRect(path, r.left, y + u, r.left + a, y + u + v);
        }
    }
    return 1;
}

// Draws rows of a twelfth of the height, each one step of e shorter than the row before, which
// gives the advancing edge its stairs. At width 120 and progress 0.25, f is 60 and the rows reach
// 59, 49, 39 and so on.
int ClipStairGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    if (!path || p >= 1.0) return 1;
    const long w = ClipWidth(r);
    const long h = ClipHeight(r);
    const long e = w / 12;
    const long c = h / 12;
    // Runs to twice the width because the twelfth row lags by 11 steps, nearly a whole width, and
    // must still get across by the end.
    const long f = ClipScaled(2 * w, p);
    // A width under 12 makes e zero; the test avoids the division and leaves a single row.
    const long n = (e > 0 ? f / e : 0) + 1;
    for (long k = 0; k < n; ++k) {
        const long o = k * e;
        switch (direction) {
        case kDirTopLeft:
            ClipAddRect(path, r.left, r.top + k * c, std::max<long>(r.left + f - o - 1, r.left + 1),
                        r.top + k * c + c);
            break;
        case kDirBottomRight:
            ClipAddRect(path, std::min<long>(r.right - f + o + 1, r.right - 1), r.bottom - k * c - c, r.right,
                        r.bottom - k * c);
            break;
        case kDirTopRight:
            ClipAddRect(path, std::min<long>(r.right - f + o + 1, r.right - 1), r.top + k * c, r.right,
                        std::min<long>(r.bottom, r.top + k * c + c));
            break;
        case kDirBottomLeft:
            ClipAddRect(path, r.left, std::max<long>(r.top, r.bottom - k * c - c),
                        std::max<long>(r.left + f - o - 1, r.left + 1), r.bottom - k * c);
            break;
        default:
            return 1;
        }
    }
    return 1;
}

// Grows an ellipse from the centre. Direction 0 is the only one accepted; another adds no figure.
int ClipCircleGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    if (!path || p >= 1.0 || direction != 0) return 1;
    const long hx = ClipWidth(r) / 2;
    const long hy = ClipHeight(r) / 2;
    // An ellipse through the corners of a rectangle needs axes about 1.414 times its sides, so a
    // factor of 1.5 covers the corners shortly before the progress reaches 1.
    const long a = ClipScaled(long(double(2 * hx) * 1.5), p);
    const long b = ClipScaled(long(double(2 * hy) * 1.5), p);
    path->AddEllipse(int(r.left + hx - a / 2), int(r.top + hy - b / 2), int(r.left + hx + a / 2),
                     int(r.top + hy + b / 2));
    return 1;
}

// Grows a diamond from the centre. Its half diagonals reach the full width and height, not half of
// them: at 0.5 the tips only touch the middle of the sides, and the corners are covered at 1.
int ClipDiamondGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    if (!path || p >= 1.0 || direction != 0) return 1;
    const long w = ClipWidth(r);
    const long h = ClipHeight(r);
    const long a = ClipScaled(w, p);
    const long b = ClipScaled(h, p);
    const long hh = h / 2;
    // The two offsets cancel, so this is r.left + w / 2 at any progress.
    const long cx = r.left + ((w / 2 - a) + (w / 2 + a)) / 2;
    const POINT points[4] = {{LONG(cx), LONG(r.top + hh - b)},
                             {LONG(r.left + w / 2 - a), LONG(r.top + hh)},
                             {LONG(cx), LONG(r.top + hh + b)},
                             {LONG(r.left + w / 2 + a), LONG(r.top + hh)}};
    path->AddPolygon(points, 4);
    return 1;
}

int ClipClockwiseGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    // An exit passes its progress negated: the pie is then measured
    // counter-clockwise from 12 o'clock, whole at -1, and shrinks to the
    // sliver at 0 as the shape is swept away.
    p = p < 0.0 ? -ClipProgress(-p) : ClipProgress(p);
    // A negated progress never meets this test, so an exit at -1 still adds its whole pie.
    if (!path || p >= 1.0 || direction != 0) return 1;
    const long hw = ClipWidth(r) / 2;
    const long hh = ClipHeight(r) / 2;
    // The arc is made of straight chords, so the radius exceeds the half diagonal. The widest gap,
    // 79 degrees at a sweep of 359, still passes about 1.16 half diagonals from the centre,
    // outside the corners.
    const long radius = long(1.5 * std::sqrt(double(hw) * double(hw) + double(hh) * double(hh)));
    const long g = ClipScaled(360, p);
    // Keeps the end positive: a quarter sweep would end at 0 and becomes 360.
    long end = 90 - g > 0 ? 90 - g : 450 - g;
    // With no sweep the end equals the start and the pie has no area; one degree keeps a sliver.
    if (end == 90) end = 91;
    ClipAddPie(path, r.left + hw, r.top + hh, radius, 90, g / 10, end);
    return 1;
}

// Opens a pie to both sides of 12 o'clock at once. At progress 0.5 the sweep is 180: it starts at
// 180, passes 90 and ends at 0, which is written as 360.
int ClipVGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    if (!path || p >= 1.0 || direction != 0) return 1;
    const long hw = ClipWidth(r) / 2;
    const long hh = ClipHeight(r) / 2;
    const long radius = long(1.5 * std::sqrt(double(hw) * double(hw) + double(hh) * double(hh)));
    const long g = ClipScaled(360, p);
    const long start = g / 2 + 90;
    long end = start - g;
    if (end <= 0) end += 360;
    if (end == start) end = start + 1;
    ClipAddPie(path, r.left + hw, r.top + hh, radius, start, g / 10, end);
    return 1;
}

// Lays out cells like bricks, every second column or row shifted by half a cell, and opens each
// cell from its top or left edge by at least a pixel.
int ClipMosaicGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    if (!path || p >= 1.0) return 1;
    const long w = ClipWidth(r);
    const long h = ClipHeight(r);
    if (direction == kDirVertical) {
        const long cw = std::max<long>(w / 14, 1);
        const long ch = std::max<long>(h / 5, 1);
        const long half = ch / 2;
        const long g = std::max<long>(ClipScaled(ch, p), 1);
        for (long c = 0; c < 2 * (w / cw); ++c)
            for (long row = 0; row <= h / ch; ++row) {
                const long x = c * cw;
                const long t = r.top + row * ch - (c % 2 ? half : 0);
                ClipAddRect(path, r.left + x, t, r.left + x + cw, t + g);
            }
    } else if (direction == kDirHorizontal) {
        // The vertical case with the axes exchanged: odd rows move left by half a cell, and the
        // extra column fills the gap this leaves on the right.
        const long cw = std::max<long>(w / 7, 1);
        const long ch = std::max<long>(h / 10, 1);
        const long half = cw / 2;
        const long g = std::max<long>(ClipScaled(cw, p), 1);
        for (long c = 0; c <= w / cw; ++c)
            for (long row = 0; row < 2 * (h / ch); ++row) {
                const long y = row * ch;
                const long l = r.left + c * cw - (row % 2 ? half : 0);
                ClipAddRect(path, l, r.top + y, l + g, r.top + y + ch);
            }
    }
    return 1;
}

// Sweeps a quarter pie about one corner, from the horizontal edge at that corner round to the
// vertical one. The pivot lies at the other end of the horizontal edge from the corner that the
// direction names.
int ClipClockWipeGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    if (!path || p >= 1.0) return 1;
    const long w = ClipWidth(r);
    const long h = ClipHeight(r);
    const long g = ClipScaled(90, p);
    // Longer than the diagonal, so that the chords between the arc points stay beyond the far
    // corner.
    const long radius = long(1.2 * std::sqrt(double(w) * double(w) + double(h) * double(h)));
    const long step = g / 10;
    const double pi = 4.0 * std::atan(1.0);
    POINT points[11] = {};
    POINT pivot;
    switch (direction) {
    case kDirTopLeft:
        pivot = {r.right, r.top};
        break;
    case kDirBottomRight:
        pivot = {r.left, r.bottom};
        break;
    case kDirTopRight:
        pivot = {r.left, r.top};
        break;
    case kDirBottomLeft:
        pivot = {r.right, r.bottom};
        break;
    default:
        path->AddPolygon(points, 0);
        return 1;
    }
    for (int i = 0; i < 10; ++i) {
        long angle = -step * i;
        if (angle < 0) angle += 360;
        // The last point takes the exact sweep, which the truncated steps miss: at progress 0.5
        // the steps of 4 stop at 328 and this sets 315.
        if (i == 9) angle = 360 - g;
        const double a = double(angle) * pi / 180.0;
        const long wx = long(double(radius) * std::cos(a));
        const long wy = long(double(radius) * std::sin(a));
        switch (direction) {
        case kDirTopLeft:
            points[i] = {LONG(r.left + w - wx), LONG(r.top - wy)};
            break;
        case kDirBottomRight:
            points[i] = {LONG(r.left + wx), LONG(r.top + h + wy)};
            break;
        case kDirTopRight:
            points[i] = {LONG(r.left + wx), LONG(r.top - wy)};
            break;
        default:
            points[i] = {LONG(r.left + w - wx), LONG(r.top + h + wy)};
            break;
        }
    }
    points[10] = pivot;
    path->AddPolygon(points, 11);
    return 1;
}

// Uncovers square cells in a fixed shuffled order. At 800 by 600 a cell is 15 pixels, which gives
// 54 columns and 40 rows; progress 0.5 shows 1080 of the 2160 cells.
int ClipScatterGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    if (!path || p >= 1.0 || direction != 0) return 1;
    const long w = r.right - r.left;
    const long h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return 1;
    const long s = std::max<long>(std::min(w / 40, h / 40), 1);
    long columns = (w + s - 1) / s;
    const long rows = (h + s - 1) / s;
    if (s == 1) columns = long(1.5 * double(columns));
    const long cells = rows * columns;
    // Bounds the memory and time of the shuffle, which runs over every cell at each call. Beyond
    // the limit no figure is added.
    if (cells <= 0 || cells > (1L << 24)) return 1;
    const long count = ClipScaled(cells, p);
    if (count == 0) {
        // No cell yet: an empty figure, so that the target is not shown whole.
        ClipAddRect(path, r.left, r.top, r.left, r.top);
        return 1;
    }
    const std::vector<int> order = ClipSeededShuffle().Order(int(cells));
    for (long j = 0; j < count; ++j) {
        // Taken from the end of the order, so a growing count only adds cells. The number then
        // splits into column and row: with 54 columns, cell 60 is column 6 of row 1.
        const long cell = order[size_t(cells - 1 - j)];
        const long x = r.left + s * (cell % columns);
        const long y = r.top + s * (cell / columns);
        ClipAddRect(path, x, y, x + s, y + s);
    }
    return 1;
}

// Uncovers full-length lines one by one in shuffled order, rows for the horizontal direction and
// columns for the vertical.
int ClipThreadGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    if (!path || p >= 1.0) return 1;
    const bool across = direction == kDirHorizontal;
    if (!across && direction != kDirVertical) return 1;
    const long size = across ? ClipHeight(r) : ClipWidth(r);
    if (size <= 0) return 1;
    // Small targets give 0 here and use lines of one pixel, one for each pixel of the size.
    long m = size / (across ? 300 : 400);
    long n = 0;
    if (m == 0) {
        m = 1;
        n = size;
    } else {
        // The extra line covers the remainder: 1000 rows in lines of 3 need a 334th line for the
        // last row.
        n = size / m + 1;
    }
    const long count = ClipScaled(n, p);
    // Before the first line is due, one line near the edge stands in, as an empty path would show
    // the whole target.
    if (count == 0) {
        if (across)
            ClipAddRect(path, r.left, r.top + 1, r.right, r.top + m + 1);
        else
            ClipAddRect(path, r.left + 1, r.top, r.left + m + 1, r.bottom);
        return 1;
    }
    const std::vector<int> order = ClipSeededShuffle().Order(int(n));
    for (long j = 0; j < count; ++j) {
        const long v = order[size_t(j)];
        if (across)
            ClipAddRect(path, r.left, r.top + m * v, r.right, r.top + m * v + m);
        else
            ClipAddRect(path, r.left + m * v, r.top, r.left + m * v + m, r.bottom);
    }
    return 1;
}

// Moves a sine-shaped edge across the target and fills the side it came from. Width 200 gives a
// wave 10 high with a period of 25; with height 100 and progress 0.5 the edge from the top lies 45
// to 55 below it.
int ClipWaveGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    if (!path || p >= 1.0) return 1;
    // The width test also keeps w at 1 or more, which the point array below depends on.
    if ((direction != kDirTop && direction != kDirBottom) || r.right < r.left) {
        path->AddPolygon(nullptr, 0);
        return 1;
    }
    const long w = ClipWidth(r);
    const long h = ClipHeight(r);
    const long d = w / 20;
    const double t = double(d / 2);
    // Under eight pixels the wave's period is a pixel.
    const double period = double(std::max<long>(w / 8, 1));
    // The travel includes the wave's height, so the edge starts wholly outside and its last trough
    // has crossed the target by the end.
    const long travel = ClipScaled(d + h, p);
    const long phase = ClipScaled(400, p);
    const double pi = 4.0 * std::atan(1.0);
    // One point for each pixel column, then two corners that close the polygon.
    std::vector<POINT> points(size_t(w) + 2);
    for (long x = 0; x < w; ++x) {
        double y = 0;
        if (direction == kDirTop)
            y = double(travel) + t * std::sin(2.0 * pi * double(x - phase) / period) + double(r.top) - t;
        else
            y = double(h - travel) + t + t * std::sin(2.0 * pi * double(x + phase) / period) + double(r.top);
        points[size_t(x)] = {LONG(r.left + x), LONG(long(y))};
    }
    // Placed a wave height outside the target, so the closing side does not cut into the wave.
    const long edge = direction == kDirTop ? r.top - d : r.bottom + d;
    points[size_t(w)] = {r.right, LONG(edge)};
    points[size_t(w) + 1] = {r.left, LONG(edge)};
    path->AddPolygon(points.data(), int(points.size()));
    return 1;
}

// Inward, a frame thickens towards the centre; outward, a box grows from it. The box matches the
// hole that the frame leaves at the same progress: for 0 to 100 by 0 to 60 at 0.5, both are 25 to
// 75 by 15 to 45.
int ClipSquareGeometry(const RECT& r, double p, int direction, IClipPolyPolygon* path)
{
    p = ClipProgress(p);
    if (!path || p >= 1.0) return 1;
    const long hh = (r.bottom - r.top) / 2;
    const long hw = (r.right - r.left) / 2;
    const long g = std::max<long>(ClipScaled(hh, p), 1);
    const long w = std::max<long>(ClipScaled(hw, p), 1);
    if (direction == kDirIn) {
        // A frame closing in: the top and bottom bands, then the sides
        // between them.
        const long top = r.top + g;
        const long bottom = r.bottom - g;
        ClipAddRect(path, r.left, r.top, r.right, top);
        ClipAddRect(path, r.left, bottom, r.right, r.bottom);
        ClipAddRect(path, r.left, top, r.left + w, bottom);
        ClipAddRect(path, r.right - w, top, r.right, bottom);
    } else if (direction == kDirOut) {
        ClipAddRect(path, r.left + hw - w, r.top + hh - g, r.left + hw + w, r.top + hh + g);
    }
    return 1;
}

} // namespace Stsa
