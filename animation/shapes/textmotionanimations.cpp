/*
 * Computes one frame of each text motion from two inputs, the target's rest rectangle and the
 * progress, so no frame depends on what an earlier one worked out. A frame opens with
 * OpenTextMotion and the rest bounds, turns the effective progress into position, width, angle or
 * opacity through piecewise formulas, and sets them on the target. The swinging and bouncing
 * motions also read the current bounds before they move anything and repaint those together with
 * the new area. A frame returns 0 when the shape or its bounds cannot be had, before it moves the
 * target.
 */
#include "animation/shapes/textmotionanimations.h"

#include "animation/core/animationsite.h"

#include <algorithm>
#include <cmath>

namespace Stsa {

// Showing the target is a side effect, so a motion that wants a blank first frame has to hide it
// again after this call, as the whiff, the bounce and the slip do at progress 0.
bool CTextMotionFrameBase::OpenTextMotion()
{
    if (!GetAnimatedShape()) return false;
    if (!IsTargetVisible()) SetTargetVisible(1);
    return true;
}

// The scaled centre is cut to whole units: (150, 80) at a view scale of 1.5 becomes (225, 120).
// The angle and ownCentre pass through unchanged.
int CTextMotionFrameBase::RotateAboutViewCentre(double cx, double cy, int ownCentre, float degrees)
{
    double rx = 1.0, ry = 1.0;
    GetViewScale(&rx, &ry);
    return RotateTarget(int(cx * rx), int(cy * ry), ownCentre, degrees);
}

// Works in page coordinates without the view scale. A null `noted` means there is no earlier place
// to repaint, and the square goes out alone.
void CTextMotionFrameBase::InvalidateSwing(double x, double y, double half, const RECT* noted)
{
    RECT invalid = SquareAboutPoint(x, y, half);
    if (noted) invalid = UniteFrameRects(invalid, *noted);
    InvalidatePageRect(invalid);
}

int CFontAlBolAnimation::DrawFrame()
{
    RECT b{};
    if (!OpenTextMotion() || !GetTargetBounds(&b)) return 0;
    const double e = GetEffectiveProgress();
    // At 0 the target stays shown where it is, since an emphasis effect works on text that is
    // already there.
    if (e == 0.0) return 1;
    // Read before the target moves; afterwards the old place would be lost and its picture could
    // stay on the page.
    RECT noted{};
    const bool hasNoted = GetTargetCurrentBounds(&noted) != 0;
    const double w = double(b.right - b.left + 1), h = double(b.bottom - b.top + 1);
    const double a = double(0.05f) * w, c = double(0.1f) * w;
    double angle = 0;
    LONG m = 0, left = 0, right = 0;
    // The first half swings out and the second returns, and both formulas agree at 0.5. For a
    // piece 100 wide with its left at 200, e = 0.5 gives an angle of -10, m = 205, a left edge of
    // 215 and a right edge near 295, so about 80 of the width remains. At e = 1 the angle is 0 and
    // the left edge is 200 again.
    if (e <= 0.5) {
        angle = -20.0 * e;
        m = LONG(2.0 * e * a + double(b.left));
        left = LONG(2.0 * e * c + double(m));
        right = LONG(w + double(m) - 2.0 * e * c);
    } else {
        const double f = e - 0.5;
        angle = 20.0 * f - 10.0;
        m = LONG(a + double(b.left) - 2.0 * a * f);
        left = LONG(c + double(m) - 2.0 * c * f);
        right = LONG(2.0 * c * f + w + double(m) - c);
    }
    SetTargetRect(b, 0, 1);
    MoveTarget(1, int(m), int(b.top));
    SetTargetRect(RECT{left, b.top, right, b.bottom}, 1, 0);
    // Turned about the point twice its height above its top-left corner.
    RotateTarget(int(b.left), int(double(b.top) - 2.0 * h), 0, float(angle));
    // The half side is the distance from the square's centre, one height above the top-left
    // corner, to the bottom-right corner two heights below that centre.
    const double dx = double(b.right - b.left);
    InvalidateSwing(double(b.left), double(b.top) - h, std::sqrt(dx * dx + 4.0 * h * h),
                    hasNoted ? &noted : nullptr);
    return 1;
}

int CFontWaveAnimation::DrawFrame()
{
    RECT b{};
    if (!OpenTextMotion() || !GetTargetBounds(&b)) return 0;
    const double e = GetEffectiveProgress();
    if (e == 0.0) return 1;
    RECT noted{};
    const bool hasNoted = GetTargetCurrentBounds(&noted) != 0;
    const double h = double(b.bottom - b.top + 1);
    double angle = 0;
    // Four equal quarters rock the piece 0, 30, 0, -30 and back to 0 degrees. Neighbouring
    // formulas meet at the limits, so changing one slope means changing the constant of the next.
    if (e <= 0.25)
        angle = 120.0 * e;
    else if (e <= 0.5)
        angle = 30.0 - 120.0 * (e - 0.25);
    else if (e <= 0.75)
        angle = -120.0 * (e - 0.5);
    else
        angle = 120.0 * (e - 0.75) - 30.0;
    // The top reaches one full height above its rest at e = 0.5 and is back at b.top at e = 1.
    const double y = e <= 0.5 ? double(b.top) - 2.0 * h * e : 2.0 * h * (e - 0.5) + double(b.top) - h;
    SetTargetRect(b, 0, 0);
    MoveTarget(0, int(b.left), int(y));
    RotateTarget(0, 0, 1, float(angle));
    const double dx = double(b.right - b.left);
    InvalidateSwing(double(b.left), double(b.top) - h, std::sqrt(dx * dx + 4.0 * h * h),
                    hasNoted ? &noted : nullptr);
    return 1;
}

int CFontOpacityRotateAnimation::DrawFrame()
{
    RECT b{};
    if (!OpenTextMotion() || !GetTargetBounds(&b)) return 0;
    SetTargetOpacity(float(GetEffectiveProgress()));
    // The last frame does not rely on the width factor: an exit hides the piece and repaints where
    // it was drawn, anything else gets the exact rest rectangle.
    if (IsAnimationFinished()) {
        if (IsExitEffect()) {
            SetTargetVisible(0);
            RECT drawn{};
            if (GetTargetInvalidRect(&drawn)) InvalidatePageRect(InflateFrameRect(drawn, 5));
        } else {
            SetTargetRect(b, 0, 1);
            InvalidateTarget();
        }
        return 1;
    }
    const LONG w = b.right - b.left + 1;
    const double k = CoinWidthFactor(GetProgress(), IsExitEffect());
    // At least 1 wide, so the rectangle never collapses when the coin is edge-on. With w = 100 and
    // k = 0.25 the piece is 25 wide and starts 37 to the right of b.left.
    const LONG narrow = std::max(LONG(double(w) * k), LONG(1));
    const LONG left = LONG(double(w - narrow) * 0.5 + double(b.left));
    return SetTargetRect(RECT{left, b.top, left + narrow, b.bottom}, 0, 1);
}

int CFontSpreadAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = GetTargetProperties();
    RECT b{};
    int unit = 0;
    if (!bag || !GetAnimatedShape() || !bag->GetTextUnit(&unit) || !GetTargetBounds(&b)) return 0;
    // The result can be ignored because the shape was already checked above; the call is here to
    // show the target.
    OpenTextMotion();
    const double e = GetEffectiveProgress();
    SetTargetOpacity(float(e));
    // How far the piece slides: a quarter of the whole text, or of the
    // target itself when it is no text part.
    LONG offset = LONG(0.25 * double(b.right - b.left));
    RECT whole{};
    if (IsTextTarget() && GetWholeTextBounds(&whole)) offset = LONG(0.25 * double(whole.right - whole.left));
    // The last assignment wins: a non-zero text unit slides by 0.8 of its own width, whatever the
    // whole text measures. A piece 200 wide starts 160 left of its rest and is 80 away at e = 0.5.
    if (unit != 0) offset = LONG(double(GetTargetWidth()) / 1.25);
    return MoveTarget(1, int(e * double(offset) + double(b.left - offset)), int(b.top));
}

int CFontWhiffAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = GetTargetProperties();
    RECT b{};
    if (!bag || !OpenTextMotion() || !GetTargetBounds(&b)) return 0;
    const double e = GetEffectiveProgress();
    if (e == 0.0) {
        SetTargetVisible(0);
        return 1;
    }
    RECT noted{};
    const bool hasNoted = GetTargetCurrentBounds(&noted) != 0;
    RECT extent = b;
    // Without the shape flag the drift is measured on the whole text, so pieces of different
    // widths all move by the same distance.
    if (!bag->GetAnimateShapeFlag()) {
        RECT whole{};
        if (GetWholeTextBounds(&whole)) extent = whole;
    }
    const double extentWidth = double(extent.right - extent.left + 1);
    const LONG w = b.right - b.left + 1, h = b.bottom - b.top + 1;
    // The drift starts a tenth of the extent to the right of the rest. With b.left = 200 and an
    // extent 300 wide, f is 230, and the last branch takes the 30 off again by e = 1.
    const LONG f = LONG(0.1 * extentWidth + double(b.left));
    MoveTarget(0, int(f), int(b.top));
    const LONG shift = LONG(0.1 * double(w));
    const RECT bounds{b.left + shift, b.top, b.right + shift, b.bottom};
    if (e < 0.49) {
        // Out of the middle fifth of the working bounds.
        const RECT point{bounds.left + LONG(0.4 * double(w)), bounds.top + LONG(0.4 * double(h)),
                         bounds.left + LONG(0.6 * double(w)), bounds.top + LONG(0.6 * double(h))};
        // Progress is doubled, so the growth takes up the first half of the effect: e = 0.25 is
        // halfway between the point and the bounds.
        const RECT rect = InterpolateFrameRect(point, bounds, 2.0 * e);
        SetTargetRect(rect, 1, 0);
        const LONG dx = LONG(0.2 * double(rect.right - rect.left)),
                   dy = LONG(0.2 * double(rect.bottom - rect.top));
        RECT invalid{rect.left - dx, rect.top - dy, rect.right + dx, rect.bottom + dy};
        if (hasNoted) invalid = UniteFrameRects(invalid, noted);
        InvalidatePageRect(invalid);
    } else if (e > 0.5) {
        MoveTarget(1, int(double(f) - (e - 0.5) * extentWidth * 0.2), int(b.top));
    }
    InvalidateTarget();
    return 1;
}

int CFontBoundAnimation::DrawFrame()
{
    RECT b{};
    if (!OpenTextMotion() || !GetTargetBounds(&b)) return 0;
    const double e = GetEffectiveProgress();
    if (e == 0.0) {
        SetTargetVisible(0);
        return 1;
    }
    RECT noted{};
    const bool hasNoted = GetTargetCurrentBounds(&noted) != 0;
    SetTargetRect(b, 0, 0);
    double angle = 0.0;
    // Held at -30 degrees for the fall, then turned to 0 by 0.7, on to 30 by 0.8 and back to 0 by
    // 0.9, where it stays.
    if (e <= 0.5)
        angle = -30.0;
    else if (e <= double(0.7f))
        angle = 150.0 * (e - 0.5) - 30.0;
    else if (e <= double(0.8f))
        angle = 300.0 * (e - 0.7);
    else if (e <= double(0.9f))
        angle = 30.0 - 300.0 * (e - 0.8);
    const double w = double(b.right - b.left + 1), h = double(b.bottom - b.top + 1);
    const double s = double(std::sin(0.5233334f));
    const double lift = 0.5 * w * s - 0.5 * h + 0.5 * h * s;
    // Integer division: a third of the rest rectangle's lower edge on the page, so a piece further
    // down the page bounces higher.
    const double m = double((LONG(h) + b.top) / 3);
    const double t = double(b.top);
    double y = t;
    // For a piece 100 by 40 with its top at 100, lift is about 15 and m is 46. The fall runs from
    // -40 to about 85 at e = 0.5, the bounce peaks near 54 at 0.7, the piece is down at 85 again
    // by 0.8, waits there until 0.9 and settles at 100.
    if (e <= 0.5)
        y = 2.0 * e * (h + t - lift) - h;
    else if (e <= 0.7)
        y = t - 5.0 * (e - 0.5) * m;
    else if (e <= 0.8)
        y = t - lift - m + 10.0 * m * (e - 0.7);
    else if (e <= 0.9)
        y = t - lift;
    else
        y = t - lift + 10.0 * lift * (e - 0.9);
    MoveTarget(0, int(b.left), int(y));
    // The last formula can end a hair under b.top, and the cut to int would leave the piece one
    // unit high; setting the rest rectangle pins the final place.
    if (e == 1.0) SetTargetRect(b, 1, 0);
    const LONG cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    RotateAboutViewCentre(double(cx), double(cy), 1, float(angle));
    RECT current{};
    GetTargetCurrentBounds(&current);
    const double dy = double(current.top - cy), dx = double(current.right - cx);
    InvalidateSwing(double(cx), double(cy), 1.5 * std::sqrt(dy * dy + dx * dx), hasNoted ? &noted : nullptr);
    return 1;
}

int CFontSlipAnimation::DrawFrame()
{
    RECT b{};
    if (!OpenTextMotion() || !GetTargetBounds(&b)) return 0;
    const double e = GetEffectiveProgress();
    RECT noted{};
    const bool hasNoted = GetTargetCurrentBounds(&noted) != 0;
    // Nothing has been placed yet, so only the old area needs a repaint.
    if (e <= 0.0) {
        if (e == 0.0) SetTargetVisible(0);
        if (hasNoted) InvalidatePageRect(noted);
        return 1;
    }
    SetTargetRect(b, 0, 0);
    const double w = double(b.right - b.left + 1), h = double(b.bottom - b.top + 1);
    // Drifts right by half the width until e = 0.5 and then back to b.left, while y falls evenly
    // from one height above the page to b.top.
    const LONG x =
        e <= 0.5 ? LONG(w * e + double(b.left)) : LONG(double(b.left) + double(LONG(w) / 2) - w * (e - 0.5));
    const LONG y = LONG(e * (double(b.top) + h) - h);
    MoveTarget(0, int(x), int(y));

    // Flips four times over the raw progress.
    const double p = GetProgress();
    // The clamp keeps p = 1 in the fourth quarter, with fraction 1, instead of opening a fifth.
    // Odd quarters open and even ones close, and an exit swaps them, so an entrance ends at full
    // width and an exit at none. At p = 0.9 the fraction is 0.6, which makes k 0.6 for an entrance
    // and 0.4 for an exit.
    const int quarter = std::clamp(static_cast<int>(p / 0.25), 0, 3);
    const double fraction = (p - 0.25 * quarter) * 4.0;
    const bool opening = (quarter % 2 == 1) != IsExitEffect();
    const double k = opening ? fraction : 1.0 - fraction;
    RECT current{};
    GetTargetCurrentBounds(&current);
    RECT rect = b;
    if (e != 1.0) {
        const LONG narrow = LONG(k * w);
        // Narrowed about the place MoveTarget has just given it, so the bounds must be read after
        // the move. A width of 0 is widened to 1.
        rect = current;
        rect.left = LONG((w - double(narrow)) * 0.5 + double(current.left));
        rect.right = rect.left + narrow + (narrow == 0 ? 1 : 0);
    }
    SetTargetRect(rect, 1, 0);
    const double cx = double(b.left + b.right) * 0.5, cy = double(b.top + b.bottom) * 0.5;
    RotateAboutViewCentre(cx, cy, 1, float(360.0 * e));

    double rx = 1.0, ry = 1.0;
    GetViewScale(&rx, &ry);
    GetTargetCurrentBounds(&current);
    const double dy = double(current.top) - cy, dx = double(current.right) - cx;
    const double q = std::sqrt(dy * dy + dx * dx);
    // A view scale above 1 enlarges the reach and the margin, one at or below 1 leaves them: at a
    // scale of 2 the margin is 200 instead of 100.
    const double halfWidth = rx > 1.0 ? q * rx : q, halfHeight = ry > 1.0 ? q * ry : q;
    const LONG marginX = rx > 1.0 ? LONG(100.0 * rx) : 100, marginY = ry > 1.0 ? LONG(100.0 * ry) : 100;
    RECT invalid{LONG(cx - halfWidth) - marginX, LONG(cy - halfHeight) - marginY,
                 LONG(cx + halfWidth) + marginX, LONG(cy + halfHeight) + marginY};
    if (hasNoted) invalid = UniteFrameRects(invalid, noted);
    InvalidatePageRect(invalid);
    return 1;
}

} // namespace Stsa
