/*
 * Places the target for one frame from closed formulas of the progress, split into phases whose
 * constants are chosen so that position and size meet at most of the phase borders. Each frame
 * starts again from the target's resting bounds, so rounding does not add up from frame to frame.
 * A method sets rectangle, opacity and visibility, and some then rotate or shear the result.
 * Methods that invalidate an area themselves join the old and the new place, so that no trace of
 * the last frame remains.
 */
#include "animation/shapes/pathanimations.h"

#include "animation/core/animationsite.h"

#include <algorithm>
#include <cmath>

namespace Stsa {

namespace PathAnimationsImpl {

constexpr double kPi = 3.14159265358979323846;

// The bounding box of the rectangle sheared by (s, 0) about the origin.
RECT ShearedBounds(const RECT& r, double s)
{
    const double xs[4] = {double(r.left) + s * double(r.top), double(r.right) + s * double(r.top),
                          double(r.left) + s * double(r.bottom), double(r.right) + s * double(r.bottom)};
    return RECT{LONG(*std::min_element(xs, xs + 4)), r.top, LONG(*std::max_element(xs, xs + 4)), r.bottom};
}

} // namespace PathAnimationsImpl

int CPathFrameBase::ReadPage(RECT* page, RECT* view) const
{
    IShapeAnimationViewSite* site = m_event ? m_event->GetViewSite() : nullptr;
    if (!site || !site->GetPageRect(page)) return 0;
    // The view rectangle is optional, and the page stands in for it when the site cannot supply
    // one.
    if (view && !site->GetPageViewRect(view)) *view = *page;
    return 1;
}

// Multiplies the centre by the view scale and cuts it to whole numbers before the rotation.
int CPathFrameBase::RotateAboutPageCentre(double cx, double cy, float degrees)
{
    double rx = 1.0, ry = 1.0;
    GetViewScale(&rx, &ry);
    return RotateTarget(int(cx * rx), int(cy * ry), 1, degrees);
}

int CTurningAnimation::DrawFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    const double e = GetEffectiveProgress();
    const LONG w = b.right - b.left, h = b.bottom - b.top;
    RECT rect = b;
    if (e <= 0.2) {
        SetTargetOpacity(float(5.0 * e));
        // This is where the half circle begins, so the target fades in without moving.
        rect.top = LONG(double(b.top) + 400.0);
    } else {
        // The angle runs from 1.5 pi to 2.5 pi. At e = 0.2 the sine is -1 and the top is 400 below
        // its place; at e = 0.6 the target is 200 below and 144 to the right; at e = 1 both
        // offsets are 0.
        const double a = (e - 0.2) * 3.9269908169872414 + 4.71238898038469;
        rect.top = LONG(std::sin(a) * -200.0 + double(b.top) + 200.0);
        rect.right = LONG(std::cos(a) * 144.0 + double(b.right));
        rect.left = rect.right - w;
    }
    // The height is added last because both phases set only the top.
    rect.bottom = rect.top + h;
    SetTargetVisible(1);
    return SetTargetRect(rect, 0, 1);
}

int CExaggerationAnimation::DrawFrame()
{
    RECT b{}, page{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b) || !ReadPage(&page, nullptr)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double e = GetEffectiveProgress();
    const double w = double(b.right - b.left), h = double(b.bottom - b.top);
    const double cxp = double(page.right - page.left) * 0.5 + double(page.left);
    double cy = double(b.top + (b.bottom - b.top) / 2);
    double g = 0;
    RECT rect{};
    if (e <= 0.4) {
        // k goes from 0 to 1 while the width grows from w to 2w about the page centre. g is half
        // the height, so the height grows from 2h to 4.5h.
        const double k = 2.5 * e;
        SetTargetOpacity(float(k));
        const double half = w * (k + 1.0) * 0.5;
        rect.left = LONG(cxp - half);
        rect.right = LONG(half + cxp);
        cy += 230.0;
        g = h * (3.125 * e + 1.0);
    } else {
        SetTargetOpacity(1.0f);
        const double x = e - 0.4;
        // d is the left edge that the first phase ends on, so the way back starts without a jump.
        // Over the remaining 0.6 the width factor falls from 2 to 1, the 230 offset to 0 and g
        // from 2.25h to 0.5h, which is the resting rectangle.
        const double d = cxp - w;
        rect.left = LONG(d + x * ((double(b.left) - d) / 0.6));
        rect.right = LONG(w * (2.6666666666666670 - 1.6666666666666667 * e) + double(rect.left));
        cy = double(LONG(230.0 - x * 383.33333333333337 + cy));
        g = (2.25 - 2.9166666666666670 * x) * h;
    }
    rect.bottom = LONG(g + cy);
    rect.top = LONG(cy - g);
    SetTargetVisible(1);
    return SetTargetRect(rect, 0, 1);
}

int CFly1Animation::DrawFrame()
{
    RECT b{}, page{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b) || !ReadPage(&page, nullptr)) return 0;
    const double e = GetEffectiveProgress();
    const LONG w = b.right - b.left, h = b.bottom - b.top;
    RECT previous{};
    // Read before the target is moved, since this call returns the new area once the frame is set
    // up.
    const bool hasPrevious = GetTargetInvalidRect(&previous) != 0;
    LONG x = 0;
    double opacity = 1.0;
    if (e < 0.6) {
        // x is the target's horizontal centre. Turned by 90 degrees, the shape is as wide as its
        // height, hence the h / 2. The centre goes from page.left - h / 2 at e = 0.1 to page.right
        // - h / 2 at e = 0.6.
        x = page.left + LONG((e - 0.1) * 2.0 * double(page.right - page.left)) - h / 2;
        opacity = (e - 0.1) * 0.2;
    } else {
        const LONG x0 = page.right - h / 2;
        // Comes back from x0 to the centre of the resting place. The opacity pieces meet at 0.1
        // for e = 0.6 and at 0.6 for e = 0.8, and end at 1.
        x = LONG(double(w / 2 + b.left - x0) / 0.4 * (e - 0.6) + double(x0));
        opacity = e < 0.8 ? 2.5 * e - 1.4 : 2.0 * e - 1.0;
    }
    SetTargetOpacity(float(opacity));
    RECT rect = b;
    rect.left = x - (w + 1) / 2;
    rect.right = rect.left + w + 1;
    SetTargetRect(rect, 0, 1);
    MoveTarget(1, int(rect.left), int(b.top));
    SetTargetVisible(1);
    // Stays on its side until 0.8, then loses 90 degrees over the last fifth: e = 0.9 gives 45.
    const double angle = e < 0.8 ? 90.0 : 450.0 - 450.0 * e;
    RotateAboutPageCentre(double((b.left + b.right) / 2), double((b.top + b.bottom) / 2), float(angle));
    RECT invalid = UniteFrameRects(b, rect);
    if (hasPrevious) invalid = UniteFrameRects(invalid, previous);
    RECT drawn{};
    if (GetTargetInvalidRect(&drawn)) invalid = UniteFrameRects(invalid, drawn);
    // The margin leaves room for the turned shape, whose corners reach outside the upright
    // rectangles.
    InvalidatePageRect(RECT{invalid.left - 80, invalid.top - 80, invalid.right + 100, invalid.bottom + 100});
    return 1;
}

int CFly2Animation::DrawFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    const double e = GetEffectiveProgress();
    RECT previous{};
    const bool hasPrevious = GetTargetCurrentBounds(&previous) != 0;
    LONG dx = 0, dy = 0;
    double opacity = 1.0;
    if (e < 0.6) {
        // A straight run from about (260, -190) to (-30, 40) relative to the resting place.
        dx = -LONG(483.33333333333337 * e - 320.0) - 60;
        dy = 80 - LONG(-383.33333333333337 * e + 270.0);
        opacity = 0.6666667 * e;
    } else if (e < 0.8) {
        // m and n shrink to 0 at e = 0.8, so the squared terms slow the target down on its way to
        // about (-60, 80). At e = 0.6, m is about 17.3 and n is 20, which gives (-30, 40) again.
        const double m = 69.282032 - 86.60254 * e;
        const double n = 80.0 - 100.0 * e;
        dx = LONG(m * m * 0.1 - 60.0 + 0.5);
        dy = LONG(80.0 - n * n * 0.1 + 0.5);
        opacity = 3.0 * e - 1.4;
    } else {
        // Starts with m and n at 0 and speeds up. At e = 1 the squared terms reach 60 and 80 and
        // cancel the offsets.
        const double m = 122.474485 * e - 97.979588;
        const double n = 141.421355 * e - 113.137084;
        dx = -LONG(60.0 - m * m * 0.1 + 0.5);
        dy = LONG(80.0 - n * n * 0.1 + 0.5);
    }
    SetTargetOpacity(float(opacity));
    const RECT rect{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
    SetTargetRect(rect, 0, 1);
    SetTargetVisible(1);
    RotateAboutPageCentre(double((b.left + b.right) / 2), double((b.top + b.bottom) / 2),
                          float(e < 0.8 ? 70.0 - 87.5 * e : 0.0));
    RECT invalid = UniteFrameRects(b, rect);
    if (hasPrevious) invalid = UniteFrameRects(invalid, previous);
    InvalidatePageRect(InflateFrameRect(invalid, 100));
    return 1;
}

int CMovieCreditAnimation::DrawFrame()
{
    RECT b{}, page{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b) || !ReadPage(&page, nullptr)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double e = GetEffectiveProgress();
    if (e == 1.0) SetTargetVisible(0);
    const LONG h = b.bottom - b.top, ph = page.bottom - page.top + 1;
    RECT rect = b;
    // With h = 100 and a page height of 720, ph is 721. The top starts at 821, is 310 at e = 0.5
    // and ends at -200, twice the height above zero.
    rect.top = LONG(double(h + ph) - e * double(3 * h + ph));
    if (rect.top == h + ph) rect.top = h + ph - 1;
    rect.bottom = rect.top + h;
    return SetTargetRect(rect, 0, 1);
}

// Shared by the entrance and the exit curve, which differ only in the effective progress they run
// through. The first 0.4 is hidden but still counts as a drawn frame.
int CCurveFrameBase::DrawCurveFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    const double e = GetEffectiveProgress();
    if (e <= 0.4) {
        SetTargetVisible(0);
        return 1;
    }
    SetTargetOpacity(float(e - 0.4) / 0.6201f);
    const double w = double(b.right - b.left), h = double(b.bottom - b.top);
    const double a = (e + 1.0) * 3.9269908169872414;
    // k is the extra size on each side, as a share of width and height: 0.5 at e = 0.4, a third at
    // e = 0.6 and 0 at the end. The angle a reaches 2.5 pi there, where the sine is 1 and the
    // cosine 0, so the offsets vanish.
    const double k = (0.5 - 0.5 * e) / 0.6;
    const LONG y = LONG(std::sin(a) * -200.0 + double(b.top) + 200.0);
    RECT rect{};
    rect.top = LONG(double(y) - k * h);
    rect.bottom = LONG(h + double(y) + k * h);
    const LONG x = LONG(std::cos(a) * 195.0 + double(b.right));
    rect.left = LONG(double(b.left + x - b.right) - k * w);
    rect.right = LONG(k * w + double(x));
    SetTargetVisible(1);
    MoveTarget(1, int(rect.left), int(rect.top));
    return SetTargetRect(rect, 1, 1);
}

int CBoomerangAnimation::DrawFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double e = GetEffectiveProgress();
    const LONG w = b.right - b.left, h = b.bottom - b.top;
    RECT previous{};
    const bool hasPrevious = GetTargetInvalidRect(&previous) != 0;
    RECT rect{};
    LONG cx = 0, cy = 0;
    double angle = 0.0;
    if (e < 0.5) {
        const LONG hw = LONG((0.5 - 0.8 * e) * double(w) * 0.5);
        const LONG t2 = h / 2;
        const LONG g = h - t2 + 70;
        // u falls from g to 0 and carries the centre from 1.25 g right of its place to directly
        // over it, while it sinks by g. With h = 100, g is 120 and the target starts 150 to the
        // right.
        const LONG u = LONG(double(g) - 2.0 * double(g) * e);
        cx = u * 5 / 4 + b.left + w / 2;
        cy = g + b.top - u;
        rect = RECT{cx - hw, cy - t2, cx + hw, cy - t2 + h};
        SetTargetRect(rect, 0, 1);
        SetTargetOpacity(float(0.6 * e));
        angle = 120.0 * e + 300.0;
    } else {
        const LONG m = LONG((1.9 - 1.9 * e) * double(w) * 0.5);
        // The bottom is 70 too low at e = 0.5, where the first phase left it, and settles by e =
        // 1. The opacity also meets there, at 0.3.
        rect = RECT{b.left + m, 0, b.right - m, LONG(140.0 - 140.0 * e + double(b.bottom))};
        rect.top = rect.bottom - h;
        SetTargetRect(rect, 0, 1);
        SetTargetOpacity(float(1.4 * e - 0.4));
        cx = (rect.left + rect.right) / 2;
        cy = (rect.top + rect.bottom) / 2;
    }
    SetTargetVisible(1);
    RotateAboutPageCentre(double(cx), double(cy), float(angle));
    const double dx = double(b.right - cx), dy = double(b.top - cy);
    // The distance from the centre to the top right corner of the resting place gives a square
    // that covers the target at any angle.
    RECT invalid = SquareAboutPoint(double(cx), double(cy), std::sqrt(dx * dx + dy * dy));
    if (hasPrevious) invalid = UniteFrameRects(invalid, previous);
    InvalidatePageRect(InflateFrameRect(invalid, 100));
    return 1;
}

int CThreadShapeAnimation::DrawFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double e = GetEffectiveProgress();
    if (e == 0.0) SetTargetVisible(0);
    const double w = double(b.right - b.left), h = double(b.bottom - b.top);
    RECT previous{};
    const bool hasPrevious = GetTargetCurrentBounds(&previous) != 0;
    RECT rect{};
    double g = 0;
    if (e <= 0.6) {
        const double k = 0.04 * h;
        rect.top = LONG((h - k) * 0.5 + double(b.top));
        rect.bottom = LONG(k + double(rect.top));
        // o is the remaining way in units of three widths. At e = 0.6 it is about 0, so the left
        // edge is one width left of its place and the line, 3w long, is centred on the shape.
        const double o = 0.7 - 1.1666666666666667 * e;
        rect.left = LONG(double(2 * b.left - b.right) - o * 3.0 * w);
        if (o == 0.0) --rect.left;
        g = 3.0 * w;
    } else {
        // The height opens from 0.04h to h while the width g closes from 3w to w, both about the
        // shape's centre.
        const double k = h * (2.4 * e - 1.4);
        rect.top = LONG((h - k) * 0.5 + double(b.top));
        rect.bottom = LONG(k + double(rect.top));
        g = w * (6.0 - 5.0 * e);
        rect.left = LONG((w - g) * 0.5 + double(b.left));
    }
    rect.right = LONG(g + double(rect.left));
    SetTargetRect(rect, 0, 1);
    RECT invalid = rect;
    invalid.right += LONG(0.4 * double(rect.right - rect.left));
    if (hasPrevious) invalid = UniteFrameRects(invalid, previous);
    InvalidatePageRect(invalid);
    return 1;
}

int CCurtainAnimation::DrawFrame()
{
    RECT b{}, page{}, view{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b) || !ReadPage(&page, &view)) return 0;
    const double e = GetEffectiveProgress();
    if (e <= 0.5) {
        SetTargetVisible(0);
        return 1;
    }
    const double w = double(b.right - b.left), h = double(b.bottom - b.top);
    // d is 0.9 at e = 0.5, so the target appears 2.8 times as wide and 0.9 of the view height too
    // low. Its height meanwhile grows from half to full.
    const double d = 1.8 - 1.8 * e;
    RECT rect{};
    rect.left = LONG(double(b.left) - d * w);
    rect.right = LONG(d * w + double(b.right));
    rect.top = LONG(d * double(view.bottom - view.top) + double(b.top));
    rect.bottom = LONG(e * h + double(rect.top));
    SetTargetVisible(1);
    SetTargetOpacity(float(2.0 * e - 1.0));
    return SetTargetRect(rect, 0, 1);
}

int CRiseAnimation::DrawFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    const double e = GetEffectiveProgress();
    const double h = double(b.bottom - b.top);
    RECT rect = b;
    if (e <= 0.1) {
        SetTargetOpacity(0.0f);
    } else if (e <= 0.95) {
        SetTargetOpacity(e <= 0.7 ? float(1.6666666666666667 * e - 0.16666666666666669) : 1.0f);
        // The nested divisions come to a sine of 120 * e degrees. The target is 0.69h too low at e
        // = 0.1, passes its place, is 0.1h too high at e = 0.75 and has nearly sunk back at 0.95,
        // where the resting rectangle takes over.
        rect.top = LONG(0.9 * h + double(b.top) -
                        std::sin(2.0 * PathAnimationsImpl::kPi / (360.0 / (120.0 * e))) * h);
        rect.bottom = rect.top + (b.bottom - b.top);
    } else {
        SetTargetOpacity(1.0f);
    }
    SetTargetVisible(e >= 0.1 ? 1 : 0);
    return SetTargetRect(rect, 0, 1);
}

int CDroppingAnimation::DrawFrame()
{
    RECT b{}, page{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b) || !ReadPage(&page, nullptr)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double p = GetProgress();
    RECT rect = b;
    // Rises by 40 up to p = 0.2, then falls in proportion to the page's bottom. With a bottom of
    // 720 it ends 536 below its place.
    rect.top = p <= 0.2 ? LONG(double(b.top) - 200.0 * p)
                        : LONG(double(b.top) - 40.0 + (p - 0.2) * double(page.bottom));
    rect.bottom = rect.top + (b.bottom - b.top);
    SetTargetOpacity(float(1.0 - p));
    return SetTargetRect(rect, 0, 1);
}

int CVelocityLightAnimation::DrawFrame()
{
    IAnimationShape* shape = GetAnimatedShape();
    RECT b{};
    if (!shape || !GetTargetBounds(&b)) return 0;
    const double e = GetEffectiveProgress();
    const LONG w = b.right - b.left;
    RECT rect = b;
    if (e <= 0.6) {
        // The right edge moves from 0 to its place, reached at e = 0.6.
        rect.right = b.right - LONG(double(b.right) - e * double(b.right) / 0.6);
        rect.left = rect.right - w;
    } else {
        const double g = 0.9131 * e;
        // 0.8 * f * f is the share of the width that remains: 1 at e = 0.6, 0.7 at 0.8 and 1 again
        // at the end. The right edge stays fixed, so the shape is squeezed from the left.
        const double f = e <= 0.8 ? 1.665894 - g : g + 0.204934;
        rect.left = LONG(double(b.right) - double(w) * 0.8 * f * f);
    }
    SetTargetVisible(1);
    SetTargetRect(rect, 0, 1);
    SetTargetOpacity(1.0f);
    if (e < 0.6) return 1;

    // Leans back while it brakes.
    ITransform* transform = shape->GetTransform();
    if (!transform) return 0;
    // The lean goes from 0 at e = 0.6 to -0.7 at 0.8 and back to 0.
    const double s = e <= 0.8 ? 2.1 - 3.5 * e : 3.5 * e - 3.5;
    double rx = 1.0, ry = 1.0;
    GetViewScale(&rx, &ry);
    RECT current{};
    GetTargetCurrentBounds(&current);
    const RECT sheared = PathAnimationsImpl::ShearedBounds(current, s);
    const double half = double((sheared.right - sheared.left) - (current.right - current.left)) / 2.0;
    // Worked out, this is current.left - sheared.left, so the shift puts the sheared shape's left
    // edge back where it was. The current bounds must therefore be read after SetTargetRect.
    const double dx =
        double(current.left + current.right) / 2.0 + half - double(sheared.left + sheared.right) / 2.0;
    ShearTarget(transform, 0, float(s), 0.0f);
    TranslateTarget(transform, int(dx), 0, rx);
    RECT invalid = current;
    invalid.right += LONG(2.0 * half);
    InvalidatePageRect(RECT{invalid.left - 200, invalid.top, invalid.right + 200, invalid.bottom});
    return 1;
}

int CVelocityLightHideAnimation::DrawFrame()
{
    IAnimationShape* shape = GetAnimatedShape();
    RECT b{}, page{};
    if (!shape || !GetTargetBounds(&b) || !ReadPage(&page, nullptr)) return 0;
    ITransform* transform = shape->GetTransform();
    if (!transform) return 0;
    const double e = GetEffectiveProgress();
    // Keeps a fixed lean until e = 0.9, then straightens, so that e = 1 is the upright shape in
    // its place.
    const double s = e >= 0.9 ? 5.0 * e - 5.0 : -0.5;
    double rx = 1.0, ry = 1.0;
    GetViewScale(&rx, &ry);
    const RECT sheared = PathAnimationsImpl::ShearedBounds(b, s);
    // Recentres the sheared shape, then adds the distance travelled: on a page 960 wide, e = 0.95
    // puts it 48 to the right.
    const double dx = double(b.left + b.right) / 2.0 - double(sheared.left + sheared.right) / 2.0 +
                      double(LONG(double(page.right - page.left) * (1.0 - e)));
    ShearTarget(transform, 0, float(s), 0.0f);
    TranslateTarget(transform, int(dx), 0, rx);
    SetTargetVisible(1);
    SetTargetOpacity(1.0f);
    // The target can cross the whole page, so all of it is redrawn.
    InvalidatePageRect(UniteFrameRects(UniteFrameRects(page, b), sheared));
    return 1;
}

} // namespace Stsa
