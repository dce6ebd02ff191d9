/*
 * Draws single frames of effects that resize, squeeze or rotate the target. A frame starts from
 * GetTargetBounds and the progress, derives a rectangle, and where the effect needs it an opacity
 * or an angle, then applies them to the target. Without a shape or bounds it returns 0 before
 * changing anything. The rotating effects note the area occupied before the change, place the
 * target, rotate it about its centre and then invalidate old and new areas together.
 */
#include "animation/shapes/sizeanimations.h"

#include "animation/core/animationsite.h"

#include <algorithm>
#include <cmath>

namespace Stsa {

int CSizeTinyAnimation::DrawFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    // The factor runs from 1 down to 0.25; a width of 200 is 125 at half progress.
    const double f = 1.0 - 0.75 * GetProgress();
    return SetTargetRect(ScaleFrameRect(b, f, f), 0, 1);
}

int CSizeSmallAnimation::DrawFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double f = 1.0 - 0.5 * GetProgress();
    return SetTargetRect(ScaleFrameRect(b, f, f), 0, 1);
}

int CSizeLargeAnimation::DrawFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double f = 1.0 + 0.5 * GetProgress();
    return SetTargetRect(ScaleFrameRect(b, f, f), 0, 1);
}

int CSizeHugeAnimation::DrawFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    // The factor ends at 4, so a target from 100 to 200 reaches from -50 to 350; negative
    // coordinates are normal here.
    const double f = 1.0 + 3.0 * GetProgress();
    return SetTargetRect(ScaleFrameRect(b, f, f), 0, 1);
}

int CScale2Animation::DrawFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double p = GetProgress();
    RECT rect = ScaleFrameRect(b, 1.0 + 0.5 * p, 1.0);
    // Scaling by 1.0 can still move an odd height by a pixel, because the centre is an integer, so
    // the vertical edges are put back exactly.
    rect.top = b.top;
    rect.bottom = b.bottom;
    // Opacity starts at 0.9, not 1, and is 0.5 at p = 0.4. From 0.9 on it is not written, and the
    // last value stands.
    if (p < 0.9) SetTargetOpacity(float(0.9 - p));
    return SetTargetRect(rect, 0, 1);
}

int CCompressAnimation::DrawFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double e = GetEffectiveProgress();
    // The first 30 percent stays hidden. The frame still counts as drawn, hence 1.
    if (e <= 0.3) {
        SetTargetVisible(0);
        return 1;
    }
    // The extra width on each side: at e = 0.5 a target 100 wide gets 55 more left and right, 210
    // in total. The max keeps a progress above 1 from narrowing it past its bounds.
    const double k = std::max(1.1 * (1.0 - e), 0.0) * double(b.right - b.left);
    RECT rect = b;
    rect.left = LONG(double(b.left) - k);
    rect.right = LONG(k + double(b.right));
    // The ramp is 0 at e = 0.3, where the target first appears, and 1 at e = 0.9, so neither end
    // jumps.
    SetTargetOpacity(e <= 0.9 ? float(1.6666667f * float(e) - 0.5f) : 1.0f);
    RECT before{};
    // Read before the move, because the narrowing target uncovers strips at its sides that must be
    // repainted.
    const bool hadBefore = GetTargetCurrentBounds(&before) != 0;
    SetTargetRect(rect, 0, 1);
    if (hadBefore) InvalidatePageRect(before);
    SetTargetVisible(1);
    return 1;
}

int CCollapseAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = GetTargetProperties();
    int direction = 0;
    RECT b{};
    if (!bag || !bag->GetDirection(&direction) || !GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double p = GetProgress();
    const double w = double(b.right - b.left), h = double(b.bottom - b.top);
    RECT rect = b;
    bool hidden = false;
    // The edge opposite the direction moves, so the target shrinks towards the named side. With
    // bounds 0 to 200 and p = 0.25, kDirLeft brings the right edge to 150.
    switch (direction) {
    case kDirLeft:
        rect.right = LONG(double(b.right) - p * w);
        hidden = rect.left >= rect.right;
        break;
    case kDirRight:
        rect.left = LONG(p * w + double(b.left));
        hidden = rect.left >= rect.right;
        break;
    case kDirTop:
        rect.bottom = LONG(double(b.bottom) - p * h);
        hidden = rect.top >= rect.bottom;
        break;
    case kDirBottom:
        rect.top = LONG(p * h + double(b.top));
        hidden = rect.top >= rect.bottom;
        break;
    case 0x40000: {
        // Both sides move in by half the share: width 200 at p = 0.5 gives d = 50 and leaves 50 to
        // 150.
        const LONG d = LONG(p * (w * 0.5));
        rect.left += d;
        rect.right -= d;
        hidden = rect.left >= rect.right;
        break;
    }
    default:
        break;
    }
    // An empty or inverted rectangle means the collapse is complete, so the target is hidden
    // before that rectangle is set.
    if (hidden) SetTargetVisible(0);
    return SetTargetRect(rect, 0, 1);
}

int CRevolveAnimation::DrawFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    RECT noted{};
    // Fetched before the target is changed, so that the area noted earlier is repainted too.
    const bool hasNoted = GetTargetInvalidRect(&noted) != 0;
    SetTargetRect(b, 0, 0);
    double rx = 1.0, ry = 1.0;
    GetViewScale(&rx, &ry);
    const double cx = double(b.left + b.right) * 0.5, cy = double(b.top + b.bottom) * 0.5;
    // The pivot is multiplied by the view scale, while the rectangles stay in page units.
    RotateTarget(int(cx * rx), int(cy * ry), 1, float(360.0 * GetProgress()));
    const double dx = double(b.right) - cx, dy = double(b.top) - cy;
    // The distance from centre to corner is the radius swept at any angle; half as much again is
    // added as margin. A 60 by 80 target has radius 50, so the half side is 75.
    RECT swept = SquareAboutPoint(cx, cy, 1.5 * std::sqrt(dx * dx + dy * dy));
    if (hasNoted) swept = UniteFrameRects(swept, noted);
    InvalidatePageRect(swept);
    return 1;
}

int CTurnInFrameBase::DrawTurnInFrame(double turns)
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    RECT noted{};
    const bool hasNoted = GetTargetCurrentBounds(&noted) != 0;
    const double e = GetEffectiveProgress();
    const LONG w = b.right - b.left, h = b.bottom - b.top;
    const LONG cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    const LONG nh = LONG(double(h) * e), nw = LONG(double(w) * e);
    RECT rect{};
    // The far edges are derived from the near ones, so the size is exactly nw by nh even when
    // halving drops a pixel.
    rect.top = cy - nh / 2;
    rect.bottom = rect.top + nh;
    rect.left = cx - nw / 2;
    rect.right = rect.left + nw;
    SetTargetRect(rect, 0, 0);
    // Two turns are folded into one range of 0 to 360 degrees.
    double angle = 360.0 * turns - 360.0 * turns * e;
    while (angle >= 360.0)
        angle -= 360.0;
    double rx = 1.0, ry = 1.0;
    GetViewScale(&rx, &ry);
    POINT centre{};
    GetTargetCentre(&centre);
    RotateTarget(int(double(centre.x) * rx), int(double(centre.y) * ry), 1, float(angle));
    // The radius comes from the full bounds, not the partly grown rectangle, so it covers the
    // later sizes as well.
    const double dx = double(b.right - centre.x), dy = double(b.top - centre.y);
    RECT swept = SquareAboutPoint(double(centre.x), double(centre.y), std::sqrt(dx * dx + dy * dy));
    if (hasNoted) swept = UniteFrameRects(swept, noted);
    InvalidatePageRect(swept);
    SetTargetOpacity(float(e));
    // Shown last, once size, angle and opacity are those of this frame.
    SetTargetVisible(1);
    return 1;
}

int CShakingAnimation::DrawFrame()
{
    IAnimationShape* shape = GetAnimatedShape();
    RECT b{};
    if (!shape || !GetTargetBounds(&b)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double p = GetProgress();
    const Colors colors = ReadColors();
    WriteFill(MixFrameColor(colors.fill, colors.to, p));
    WriteTextColor(MixFrameColor(colors.text, colors.to, p));
    RECT previous{};
    const bool hasPrevious = GetTargetInvalidRect(&previous) != 0;
    SetTargetRect(b, 0, 1);

    // Eighths of the progress, each upper bound inclusive.
    const int eighth = std::clamp(static_cast<int>(std::ceil(p * 8.0)) - 1, 0, 7);
    // x runs from 0 to 15 within an eighth. Four eighths make one wobble: out to 15, back to 0,
    // from 360 down to 345 and up again; the whole effect makes two. At p = 0.3125 the eighth is 2
    // and x is 7.5, so the angle is 352.5.
    const double x = (p - eighth / 8.0) * 8.0 * 15.0;
    double angle = x;
    switch (eighth % 4) {
    case 1:
        angle = 15.0 - x;
        break;
    case 2:
        angle = 360.0 - x;
        break;
    case 3:
        angle = 360.0 - (15.0 - x);
        break;
    default:
        break;
    }
    double rx = 1.0, ry = 1.0;
    GetViewScale(&rx, &ry);
    const LONG cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    RotateTarget(int(double(cx) * rx), int(double(cy) * ry), 1, float(angle));
    const double dx = double(b.right - cx), dy = double(b.top - cy);
    RECT swept = SquareAboutPoint(double(cx), double(cy), std::sqrt(dx * dx + dy * dy));
    if (hasPrevious) swept = UniteFrameRects(swept, previous);
    // The swept square fits the corners exactly, so five units are added around it.
    InvalidatePageRect(InflateFrameRect(swept, 5));
    return 1;
}

} // namespace Stsa
