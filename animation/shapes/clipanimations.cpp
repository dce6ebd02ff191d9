/*
 * Builds the clip path of one frame for reveals, the veil and the two bounces. The scatter and
 * clockwise reveals adjust visibility or progress and then hand over to BuildGeometry, which
 * passes RevealRect to the class's geometry builder. The veil and bounces instead place the target
 * themselves and add a single rectangle, returning 0 if the target's bounds cannot be read. In the
 * bounces the order matters: the target is placed first, because the clip is taken from its
 * current bounds.
 */
#include "animation/shapes/clipanimations.h"

#include "animation/core/animationsite.h"

#include <cmath>

namespace Stsa {

RECT CGeometryClipBase::RevealRect() const
{
    RECT rect{};
    // Text bounds are tried first; if they cannot be had, the shape's current rectangle stands in.
    bool found = UsesTextPath() && GetTextTargetBounds(&rect, 0, 1);
    if (!found) {
        IAnimationShape* shape = GetAnimatedShape();
        found = shape && shape->GetCurrentRect(&rect);
    }
    // The margin is added only to a rectangle that was found, since inflating an empty one would
    // produce a real area to clip to.
    return found ? InflateFrameRect(rect, 10) : RECT{};
}

int CScatterAnimation::BuildClipPath(IClipPolyPolygon* path, int* direction)
{
    const double e = GetEffectiveProgress();
    if (e == 0.0) SetTargetVisible(0);
    return BuildGeometry(path, direction, e);
}

int CClockwiseAnimation::BuildClipPath(IClipPolyPolygon* path, int* direction)
{
    const double e = GetEffectiveProgress();
    // The sign carries the exit to the geometry builder: an effective progress of 0.25 is passed
    // as -0.25.
    return BuildGeometry(path, direction, IsExitEffect() ? -e : e);
}

// ---- veil and bounce

int CVeilAnimation::BuildClipPath(IClipPolyPolygon* path, int*)
{
    RECT b{};
    if (!GetTargetBounds(&b)) return 0;
    const double e = GetEffectiveProgress();
    // The right edge counts as part of the target, hence the extra 1; at progress 0 the target
    // then lies wholly left of its place.
    const double c = double(b.right - b.left + 1);
    // With bounds 100 to 199 and e = 0.25, c is 100 and x is 25. The target covers 25 to 124, and
    // the fixed clip shows only the 25 units from 100 on.
    MoveTarget(1, int(double(b.left) - c + c * e), int(b.top));
    // Only the part inside its final place shows.
    if (e != 1.0) path->AddRect(int(b.left), int(b.top), int(b.right), int(b.bottom));
    return 1;
}

namespace BounceAnimationsImpl {

constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// The base-sized rectangle centred on (x, y); an empty side becomes 1.
RECT CentredOn(int x, int y, int w, int h)
{
    RECT r{};
    // The size does not depend on where the halves round: w = 5 gives x - 2 to x + 3.
    r.left = x - (w >> 1);
    r.right = r.left + (w > 0 ? w : 1);
    r.top = y - (h >> 1);
    r.bottom = r.top + (h > 0 ? h : 1);
    return r;
}

} // namespace BounceAnimationsImpl

int CBoundAnimation::BuildClipPath(IClipPolyPolygon* path, int*)
{
    using namespace BounceAnimationsImpl;
    const double e = GetEffectiveProgress();
    // Full progress adds no figure and moves nothing; frames above 0.97 have already used the
    // resting centre (cx, cy).
    if (e == 1.0) return 1;
    RECT b{};
    if (!GetTargetBounds(&b)) return 0;
    const int w = int(b.right - b.left), h = int(b.bottom - b.top);
    const int cx = int(b.left + b.right) / 2, cy = int(b.top + b.bottom) / 2;
    const double hd = double(h);
    // The branches only choose the centre; the size stays w by h throughout. Arcs and dips share
    // their end points, so a constant cannot be changed alone. For example, the second arc ends at
    // cy near cx - 116, where the next dip starts.
    int x = cx, y = cy;
    if (e <= 0.2) {
        const double t = Radians(90.0 - 85.0 * e);
        // The first arc starts at (cx - 279, cy - 205) with 90 degrees and ends at 73 degrees,
        // near cx - 172, where the second arc takes over at 80 degrees.
        x = cx - 279 + int(369.0 * std::cos(t));
        y = cy - int(369.0 * std::sin(t) + 0.5) + 164;
    } else if (e <= 0.37) {
        const double t = Radians(80.0 - (e - 0.2) * 276.4705882352941);
        x = cx - 186 + int(83.0 * std::cos(t));
        y = cy + 233 - int(428.0 * std::sin(t) + 0.5);
    } else if (e <= 0.4) {
        x = cx - 116;
        // A landing lowers the centre instead of changing the height. The dip reaches 0.03 * 13.33
        // = 0.4 of the height here, and 0.2 and 0.1 in the later landings.
        y = int((e - 0.37) * 13.333333333333334 * hd + double(cy));
    } else if (e <= 0.57) {
        // The angle runs from pi down to 0, so the arc leaves cx - 116 and comes down at cx - 50,
        // peaking 87 above cy.
        const double t = ((0.4 - e) / 0.17 + 1.0) * kPi;
        x = cx - 83 + int(33.0 * std::cos(t));
        y = cy - int(87.0 * std::sin(t) + 0.5);
    } else if (e <= 0.6) {
        x = cx - 50;
        y = int((e - 0.57) * 6.666666666666667 * hd + double(cy));
    } else if (e <= 0.77) {
        const double t = ((0.6 - e) / 0.17 + 1.0) * kPi;
        x = cx - 32 + int(18.0 * std::cos(t));
        y = cy - int(35.0 * std::sin(t) + 0.5);
    } else if (e <= 0.8) {
        x = cx - 14;
        y = int((e - 0.77) * 3.3333333333333335 * hd + double(cy));
    } else if (e <= 0.97) {
        const double t = ((0.8 - e) / 0.17 + 1.0) * kPi;
        x = cx - 7 + int(7.0 * std::cos(t));
        y = cy - int(12.0 * std::sin(t) + 0.5);
    }
    SetTargetRect(CentredOn(x, y, w, h), 0, 1);

    // Revealed from the bottom up at the start.
    RECT current{};
    // Read after SetTargetRect, so the clip follows the target to this frame's position.
    GetTargetCurrentBounds(&current);
    RECT clip = InflateFrameRect(current, 10);
    if (e <= 0.15) {
        const double clipHeight = double(clip.bottom - clip.top);
        // 6.67 is 1 / 0.15, so the clip reaches full height at e = 0.15 and shows about the lower
        // half at 0.075. At e = 0 top equals bottom, and the empty clip is replaced by hiding the
        // target.
        clip.top = LONG(double(clip.bottom) - clipHeight * 6.666666666666667 * e);
        if (clip.top >= clip.bottom) SetTargetVisible(0);
    }
    path->AddRect(int(clip.left), int(clip.top), int(clip.right), int(clip.bottom));
    return 1;
}

int CBoundDownAnimation::BuildClipPath(IClipPolyPolygon* path, int*)
{
    using namespace BounceAnimationsImpl;
    RECT b{};
    if (!GetTargetBounds(&b)) return 0;
    const double e = GetEffectiveProgress();
    const int w = int(b.right - b.left), h = int(b.bottom - b.top);
    const int cx = int(b.left + b.right) / 2, cy = int(b.top + b.bottom) / 2;
    const double hd = double(h), ground = double(cy + 200);
    // The default centre serves e below 0.05. Higher values trace the path back towards rest: near
    // (cx, cy) at e = 1, with the bounces in between touching down at ground, 200 below cy.
    int x = cx + 290, y = cy + 200;
    if (e >= 0.8) {
        const double t = Radians(185.0 * e - 101.0);
        x = cx - 20 - int(-193.0 * std::cos(t));
        y = cy + int(298.0 - 298.0 * std::sin(t));
    } else if (e >= 0.7) {
        x = cx + 111 - int((e - 0.8) * 570.0);
        y = cy + 200 - int((e - 0.8) * 1200.0 + 120.0);
    } else if (e >= 0.67) {
        x = cx + 168;
        // The dip below ground is 0.3 of the height at e = 0.67 and gone at 0.7; the two dips at
        // lower progress reach 0.2 and 0.1.
        y = int((7.0 - 10.0 * e) * hd + ground);
    } else if (e >= 0.45) {
        const double t = Radians((112.0 * e - 42.92) / 0.22);
        x = cx + 213 - int(-54.0 * std::cos(t));
        y = cy + 273 - int(131.0 * std::sin(t));
    } else if (e >= 0.42) {
        x = cx + 258;
        y = int((e - 0.45) * -6.666666666666667 * hd + ground);
    } else if (e >= 0.25) {
        const double t = (e - 0.25) * kPi / 0.17;
        x = cx + 268 - int(-10.0 * std::cos(t));
        y = cy + 200 - int(32.0 * std::sin(t));
    } else if (e >= 0.22) {
        x = cx + 278;
        y = int((e - 0.25) * -3.3333333333333335 * hd + ground);
    } else if (e >= 0.05) {
        const double t = (e - 0.05) * kPi / 0.17;
        x = cx + 284 - int(-6.0 * std::cos(t));
        y = cy + 200 - int(10.0 * std::sin(t));
    }
    RECT rect = CentredOn(x, y, w, h);
    SetTargetRect(rect, 0, 1);
    RECT current{};
    // Taken before the sinking step below, so the clip stays at ground level while the target
    // drops out of it.
    GetTargetCurrentBounds(&current);
    if (e < 0.05) {
        // Hidden, and sunk into the ground below the clip.
        SetTargetVisible(0);
        const LONG height = rect.bottom - rect.top;
        // The drop is 0 at e = 0.05, half the height at 0.025 and the full height at 0, where the
        // target lies entirely under the clip.
        rect.top = LONG(hd - e * hd / 0.05 + double(rect.top));
        rect.bottom = rect.top + height;
        SetTargetRect(rect, 0, 1);
    }
    path->AddRect(int(current.left), int(current.top), int(current.right), int(current.bottom));
    return 1;
}

} // namespace Stsa
