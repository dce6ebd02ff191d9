/*
 * Turns progress into a rectangle, and for some effects also an angle or an opacity, for the flip,
 * turn, zoom and stretch effects. Each frame starts again from the target's rest rectangle, so
 * nothing is carried over between frames. ZoomStartRect is plain geometry: DrawZoomFrame asks it
 * for the far end of the zoom and interpolates from there to the rest, and the fading zoom sets
 * its opacity and then runs the same frame. Widths and heights are mostly counted with both edges
 * included, hence the + 1 in their formulas.
 */
#include "animation/shapes/zoomanimations.h"

#include "animation/core/animationsite.h"

#include <algorithm>
#include <cmath>

namespace Stsa {

// Leaves `start` untouched when it returns 0, so the caller must test the result. The page matters
// only for the two directions that start from the screen's centre or bottom.
int ZoomStartRect(const RECT& rest, int direction, const RECT& page, RECT* start)
{
    const double w = double(rest.right - rest.left + 1), h = double(rest.bottom - rest.top + 1);
    const double pw = double(page.right - page.left + 1), ph = double(page.bottom - page.top + 1);
    // Keeps the middle fraction f of the rest rectangle: for edges 0 and 99 and f = 0.2 the result
    // runs from 40 to 60.
    auto centred = [&](double f) {
        return RECT{rest.left + LONG(w * (0.5 - f / 2)), rest.top + LONG(h * (0.5 - f / 2)),
                    rest.left + LONG(w * (0.5 + f / 2)), rest.top + LONG(h * (0.5 + f / 2))};
    };
    // Scales about the centre and also hands the scaled size back through a and b: a width of 100
    // from 0 at f = 3.5 gives a = 350 and edges -125 and 225.
    auto around = [&](double f, LONG* a, LONG* b) {
        *a = LONG(w * f);
        *b = LONG(h * f);
        RECT r{};
        r.left = LONG(w * 0.5 + double(rest.left)) - *a / 2;
        r.top = LONG(h * 0.5 + double(rest.top)) - *b / 2;
        r.right = r.left + *a;
        r.bottom = r.top + *b;
        return r;
    };
    LONG a = 0, b = 0;
    switch (direction) {
    case kZoomIn:
        *start = centred(0.2);
        return 1;
    case kZoomInSlightly:
        *start = centred(0.6);
        return 1;
    case kZoomInFromScreenCentre: {
        // Only the size of the small rectangle is used; its place comes from the page. A start 21
        // wide on a page 1000 wide runs from 489 to 509.
        const RECT small = centred(0.2);
        const LONG sw = small.right - small.left + 1, sh = small.bottom - small.top + 1;
        start->left = LONG(pw / 2 - double(sw) / 2);
        start->top = LONG(ph / 2 - double(sh) / 2);
        start->right = start->left + sw - 1;
        start->bottom = start->top + sh - 1;
        return 1;
    }
    case kZoomOut:
        *start = around(3.5, &a, &b);
        return 1;
    case kZoomOutSlightly:
        *start = around(1.6, &a, &b);
        return 1;
    case kZoomOutFromScreenBottom:
        // Called for a and b alone, the rectangle it returns is dropped. With a = 350 and a page
        // 1000 wide the start runs from 324 to 675.
        around(3.5, &a, &b);
        // Starts just below the page.
        start->left = LONG(pw / 2 - double(a + 1) * 0.5);
        start->top = page.bottom + 1;
        start->right = LONG(double(start->left) + double(a) + 1);
        start->bottom = LONG(double(start->top) + double(b) + 1);
        return 1;
    default:
        return 0;
    }
}

int CRotateAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = GetTargetProperties();
    int direction = 1;
    RECT r{};
    if (!bag || !GetAnimatedShape() || !bag->GetDirection(&direction) || !GetTargetBounds(&r)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    if (!IsAnimationFinished()) {
        // The flip follows the raw progress, with the exit flag passed along, and not the
        // effective progress the other effects here use.
        const double k = CoinWidthFactor(GetProgress(), IsExitEffect());
        RECT rect = r;
        int n = 0;
        if (direction == kDirHorizontal) {
            const int w = int(r.right - r.left + 1);
            // The part lost is split evenly on both sides: w = 100 and k = 0.5 give n = 50,
            // starting 25 right of the rest edge.
            n = int(k * w);
            rect.left = LONG(double(w - n) * 0.5 + double(r.left));
            rect.right = rect.left + n;
        } else if (direction == kDirVertical) {
            const int h = int(r.bottom - r.top + 1);
            n = int(k * h);
            rect.top = LONG(double(h - n) * 0.5 + double(r.top));
            rect.bottom = rect.top + n;
        } else {
            // No flip for other directions: the target stays at its rest.
            return 1;
        }
        // Edge-on there is nothing to see, so the target is hidden for this frame; the visibility
        // test at the top shows it again on the next one.
        if (n == 0) SetTargetVisible(0);
        return SetTargetRect(rect, 0, 1);
    }
    // The end is set outright and not taken from the width factor: an exit hides the target and
    // repaints what it covered, an entrance returns to the exact rest rectangle.
    if (IsExitEffect()) {
        SetTargetVisible(0);
        RECT drawn{};
        if (GetTargetInvalidRect(&drawn)) InvalidatePageRect(InflateFrameRect(drawn, 5));
        return 1;
    }
    SetTargetRect(r, 0, 1);
    InvalidateTarget();
    return 1;
}

int COpacityRotateAnimation::DrawFrame()
{
    RECT r{};
    if (!GetAnimatedShape() || !GetTargetBounds(&r)) return 0;
    double sx = 1.0, sy = 1.0;
    GetViewScale(&sx, &sy);
    const double e = GetEffectiveProgress();
    // The first 0.45 of the effect stays blank, and the formulas below spread over the remaining
    // 0.55.
    if (e < 0.45) {
        SetTargetVisible(0);
        return 1;
    }
    // g is the share of the size still missing, 0.5 at e = 0.45 and 0 at e = 1. At e = 0.725 it is
    // 0.25, the angle 22.5 degrees and the opacity 0.5; a side spanning 100 then loses 12 at each
    // end.
    const double g = (0.5 - 0.5 * e) / 0.55;
    const LONG d = LONG(g * double(r.bottom - r.top)) / 2;
    const LONG c = LONG(g * double(r.right - r.left)) / 2;
    SetTargetRect(RECT{r.left + c, r.top + d, r.right - c, r.bottom - d}, 0, 0);
    const LONG cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
    RECT invalid{};
    const bool hasInvalid = GetTargetInvalidRect(&invalid) != 0;
    RotateTarget(int(double(cx) * sx), int(double(cy) * sy), 1, float((45.0 - 45.0 * e) / 0.55));
    // A rectangle turned about its centre stays inside the circle through its corners, so half the
    // diagonal serves for every angle.
    const double dy = double(r.top - cy), dx = double(r.right - cx);
    RECT swept = SquareAboutPoint(double(cx), double(cy), std::sqrt(dy * dy + dx * dx));
    if (hasInvalid) swept = UniteFrameRects(swept, invalid);
    InvalidatePageRect(swept);
    SetTargetOpacity(float((e - 0.45) / 0.55));
    // Shown last, once rectangle, angle and opacity are set, so the target does not appear in an
    // earlier state.
    SetTargetVisible(1);
    return 1;
}

int CZoomFrameBase::DrawZoomFrame()
{
    IAnimationPropertyBag* bag = GetTargetProperties();
    IShapeAnimationViewSite* site = m_event ? m_event->GetViewSite() : nullptr;
    int direction = 1;
    RECT r{}, page{};
    if (!bag || !site || !GetAnimatedShape() || !bag->GetDirection(&direction) || !GetTargetBounds(&r) ||
        !site->GetPageRect(&page))
        return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double e = GetEffectiveProgress();
    // Hidden at 0 but still placed below, so the target is already at the start rectangle when the
    // next frame shows it.
    if (e == 0.0) SetTargetVisible(0);
    RECT start{};
    // A direction outside the zoom's mask has no start: the target rests.
    if (!ZoomStartRect(r, direction, page, &start)) return 1;
    // Must be read before SetTargetRect, or the union would miss the place the target is leaving.
    RECT current{};
    GetTargetCurrentBounds(&current);
    const RECT rect = InterpolateFrameRect(start, r, e);
    SetTargetRect(rect, 0, 1);
    RECT invalid = UniteFrameRects(current, rect);
    // A fifth of the new size is added on every side: 20 left and right for a rectangle spanning
    // 100.
    const LONG mx = LONG(0.2 * double(rect.right - rect.left)),
               my = LONG(0.2 * double(rect.bottom - rect.top));
    invalid = RECT{invalid.left - mx, invalid.top - my, invalid.right + mx, invalid.bottom + my};
    InvalidatePageRect(invalid);
    return 1;
}

int COpacityZoomAnimation::DrawFrame()
{
    if (!GetAnimatedShape()) return 0;
    // Set before the zoom frame because that call ends with the repaint.
    SetTargetOpacity(float(GetEffectiveProgress()));
    return DrawZoomFrame();
}

namespace ZoomAnimationsImpl {

// The stretch of enlarge and glide: n wide, placed by `left`.
RECT Stretched(const RECT& r, double n, double left)
{
    // The right edge is measured from the left edge after it was cut to a whole number, so the
    // fraction of `left` cannot change the width. Top and bottom stay at the rest.
    RECT rect = r;
    rect.left = LONG(left);
    rect.right = LONG(n + double(rect.left));
    return rect;
}

} // namespace ZoomAnimationsImpl

int CEnlargeAnimation::DrawFrame()
{
    RECT r{};
    if (!GetAnimatedShape() || !GetTargetBounds(&r)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double e = GetEffectiveProgress();
    const double w = double(r.right - r.left + 1);
    // Runs from 0.6 of the width to all of it, with one unit more at the very start: for w = 100,
    // 61 at e = 0 and 80 at e = 0.5, where the left edge stands 10 inside the rest.
    const double n = e == 0.0 ? double(0.6f) * w + 1.0 : e * (0.4 * w) + 0.6 * w;
    SetTargetOpacity(float(e));
    return SetTargetRect(ZoomAnimationsImpl::Stretched(r, n, (w - n) * 0.5 + double(r.left)), 0, 1);
}

int CGlideAnimation::DrawFrame()
{
    RECT r{};
    if (!GetAnimatedShape() || !GetTargetBounds(&r)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double e = GetEffectiveProgress();
    const double w = double(r.right - r.left + 1);
    const double n = e * (0.4 * w) + 0.6 * w;
    SetTargetOpacity(float(e));
    // The offset has the opposite sign to the one in CEnlargeAnimation, so the piece starts to the
    // left of its rest. With w = 100 and r.left = 100, e = 0 spans 80 to 140 and e = 0.5 spans 90
    // to 170.
    return SetTargetRect(ZoomAnimationsImpl::Stretched(r, n, (n - w) * 0.5 + double(r.left)), 0, 1);
}

int CScaleAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = GetTargetProperties();
    RECT r{};
    if (!bag || !GetAnimatedShape() || !GetTargetBounds(&r)) return 0;
    const double e = GetEffectiveProgress();
    // Comes before the direction is read, so a blank first frame succeeds even when no direction
    // can be had.
    if (e == 0.0) {
        SetTargetVisible(0);
        return 1;
    }
    int direction = 1;
    if (!bag->GetDirection(&direction)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double w = double(r.right - r.left + 1), h = double(r.bottom - r.top + 1);
    RECT rect = r;
    switch (direction) {
    case kDirLeft:
        // The left edge stands still and the right one travels; the lower limit keeps the target
        // at least 1 wide for a tiny e.
        rect.right = std::max(LONG(e * w + double(r.left)), r.left + 1);
        break;
    case kDirRight:
        rect.left = std::max(LONG(w - e * w + double(r.left)), r.left + 1);
        rect.right = LONG(e * w + double(rect.left));
        break;
    case kDirTop:
        rect.bottom = std::max(LONG(e * h + double(r.top)), r.top + 1);
        break;
    case kScaleFromCentreLine: {
        // Opens evenly from the middle: w = 100 and e = 0.5 give a = 25, so the target spans 25 to
        // 75 from its rest edge. Building the right edge from 2 * a keeps both halves equal after
        // the cut.
        const double half = w * 0.5;
        const LONG a = LONG(e * half);
        rect.left = std::max(LONG(half + double(r.left) - double(a)), r.left + 1);
        rect.right = std::max(rect.left + 2 * a, rect.left + 1);
        break;
    }
    // Any direction not named above grows up from the bottom edge: with h = 100 and e = 0.25 the
    // top is 75 below its rest.
    default:
        rect.top = std::max(LONG(h - e * h + double(r.top)), r.top + 1);
        rect.bottom = LONG(e * h + double(rect.top));
        break;
    }
    return SetTargetRect(rect, 0, 1);
}

} // namespace Stsa
