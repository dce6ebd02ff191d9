/*
 * Moves the target for one frame: in from a page edge, along a motion path, by its own height or
 * size, or round a spiral. Positions are worked out from the resting bounds or the path together
 * with the progress, not from where the last frame left the target. The motion path follows
 * GetProgress, while the ascend, descend, push, spiral and fading fly follow GetEffectiveProgress.
 * Vertical coordinates grow downwards, and sizes add 1 because the right and bottom edges belong
 * to the rectangle.
 */
#include "animation/shapes/flyanimations.h"

#include "animation/core/animationsite.h"

#include <cmath>

namespace Stsa {

int CFlyingAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = GetTargetProperties();
    int direction = 1;
    if (!bag || !bag->GetDirection(&direction) || !GetAnimatedShape()) return 0;
    // A finished exit only has to be hidden, so it returns before the position is computed.
    if (IsExitEffect() && IsAnimationFinished()) {
        SetTargetVisible(0);
        return 1;
    }
    if (!IsTargetVisible()) SetTargetVisible(1);
    // Comes after the line that shows the target, so that at effective progress 0 hidden wins.
    if (GetEffectiveProgress() == 0.0) SetTargetVisible(0);
    // The result is ignored: with a direction that cannot be flown the target stays where it is
    // and the frame still counts as drawn.
    FlyTargetFromEdge(direction);
    return 1;
}

int CFlyingAnimation::FlyTargetFromEdge(int direction)
{
    IShapeAnimationViewSite* site = m_event ? m_event->GetViewSite() : nullptr;
    RECT b{}, page{};
    if (direction > 128 || !site || !GetTargetBounds(&b) || !site->GetPageRect(&page)) return 0;
    const int w = int(page.right - page.left + 1), h = int(page.bottom - page.top + 1);
    const int bw = int(b.right - b.left + 1), bh = int(b.bottom - b.top + 1);
    // When the scaled part is 0 the target sits just outside the left page edge. With page left 0,
    // target left 100 and width 200 the whole path is 300, so halfway x is 150 - 200 = -50.
    const int fromLeft = ScaleByProgress(int(b.left) + bw) + int(page.left) - bw;
    const int fromRight = int(page.right) - ScaleByProgress(w - int(b.left));
    const int fromTop = ScaleByProgress(int(b.top) + bh) + int(page.top) - bh;
    const int fromBottom = int(page.bottom) - ScaleByProgress(h - int(b.top));
    int x = 0, y = 0;
    // A single edge keeps the other coordinate at rest, while a corner moves both. Any other value
    // returns 0 without moving.
    switch (direction) {
    case kDirLeft:
        x = fromLeft, y = int(b.top);
        break;
    case kDirRight:
        x = fromRight, y = int(b.top);
        break;
    case kDirTop:
        x = int(b.left), y = fromTop;
        break;
    case kDirBottom:
        x = int(b.left), y = fromBottom;
        break;
    case kDirTopLeft:
        x = fromLeft, y = fromTop;
        break;
    case kDirBottomRight:
        x = fromRight, y = fromBottom;
        break;
    case kDirTopRight:
        x = fromRight, y = fromTop;
        break;
    case kDirBottomLeft:
        x = fromLeft, y = fromBottom;
        break;
    default:
        return 0;
    }
    return MoveTarget(1, x, y);
}

int CMotionPathAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = GetTargetProperties();
    IPolyPolygon* path = nullptr;
    if (!bag || !bag->GetMotionPath(&path) || !path || !GetAnimatedShape()) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    double px = 0, py = 0;
    if (!path->GetPointAtProgress(GetProgress(), &px, &py)) return 0;
    int x = int(px), y = int(py);
    int unit = 0;
    // Relative points are offsets from the target's resting top-left corner: (30, -10) with a
    // corner at (100, 200) gives (130, 190).
    if (path->IsRelative()) {
        RECT b{};
        GetTargetBounds(&b);
        x += int(b.left);
        y += int(b.top);
    } else if (IsTextTarget() && bag->GetTextUnit(&unit) && unit == 2) {
        // A letter: the path gives where its centre goes.
        POINT centre{};
        GetTargetCentre(&centre);
        // Turns a centre into a left edge by adding the offset between the two: left 40 and centre
        // 50 move a path x of 300 to 290.
        x += GetTargetLeft() - int(centre.x);
        y += GetTargetTop() - int(centre.y);
    } else {
        // The path gives the shape's centre.
        RECT current{};
        GetTargetCurrentBounds(&current);
        // MoveTarget is given the top-left corner, so half the current size is taken off; a width
        // of 100 shifts x by 50.
        x -= int(current.right - current.left + 1) / 2;
        y -= int(current.bottom - current.top + 1) / 2;
    }
    return MoveTarget(1, x, y);
}

int CAscendAnimation::DrawFrame()
{
    IAnimationShape* shape = GetAnimatedShape();
    RECT b{};
    if (!shape || !GetTargetBounds(&b)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    double h = double(b.bottom - b.top + 1);
    RECT text{};
    // For a shape with text the travel is the text's height when its bounds can be read, otherwise
    // the target's own height.
    if (shape->HasText() && GetTextTargetBounds(&text, 1, 0)) h = double(text.bottom - text.top + 1);
    const double e = GetEffectiveProgress();
    SetTargetOpacity(float(e));
    // Starts h above the resting place and comes down to it as e rises: top 200, h = 100 and e =
    // 0.75 give 175.
    return MoveTarget(1, int(b.left), int(double(b.top) - (h - e * h)));
}

int CDescendAnimation::DrawFrame()
{
    IAnimationShape* shape = GetAnimatedShape();
    RECT b{};
    if (!shape || !GetTargetBounds(&b)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    double h = double(b.bottom - b.top + 1);
    RECT text{};
    if (shape->HasText() && GetTextTargetBounds(&text, 1, 0)) h = double(text.bottom - text.top + 1);
    const double e = GetEffectiveProgress();
    SetTargetOpacity(float(e));
    // The mirror case starts h below and rises: the same numbers give 225.
    return MoveTarget(1, int(b.left), int(h - e * h + double(b.top)));
}

int CPushAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = GetTargetProperties();
    IAnimationShape* shape = GetAnimatedShape();
    int direction = 1;
    RECT b{};
    if (!bag || !shape || !bag->GetDirection(&direction) || !GetTargetBounds(&b)) return 0;
    IClipPolyPolygon* clip = GetTargetClipPath(bag->GetParagraphIndex());
    // Without a clip path the target would show outside its frame while it slides, so the frame is
    // given up before anything changes.
    if (!clip) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double e = GetEffectiveProgress();
    if (e == 0.0) SetTargetVisible(0);
    const double bw = double(b.right - b.left + 1), bh = double(b.bottom - b.top + 1);
    int x = int(b.left), y = int(b.top);
    switch (direction) {
    case kDirLeft:
        // With left 100, width 200 and e = 0.25 three quarters of the width are still to go, so x
        // is -50.
        x = int(double(b.left) - (bw - e * bw));
        break;
    case kDirRight:
        x = int(bw - e * bw + double(b.left));
        break;
    case kDirTop:
        y = int(double(b.top) - (bh - e * bh));
        break;
    // Also takes every direction not listed above, so an unexpected value slides in from below.
    default:
        y = int(bh - e * bh + double(b.top));
        break;
    }
    // The moving target shows only inside its own frame.
    RECT rest{};
    bool found = UsesTextPath() && GetTextTargetBounds(&rest, 1, 1);
    if (!found) found = shape->GetOriginalRect(&rest) != 0;
    // Emptied every frame, or the rectangles of earlier frames would pile up. Once the animation
    // has finished it stays empty and no longer limits the target.
    clip->Clear();
    if (!IsAnimationFinished()) {
        const RECT frame = InflateFrameRect(rest, 10);
        clip->AddRect(int(frame.left), int(frame.top), int(frame.right), int(frame.bottom));
    }
    MoveTarget(1, x, y);
    InvalidatePageRect(rest);
    return 1;
}

int CSpiralAnimation::DrawFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    const double e = GetEffectiveProgress();
    // The float constant is slightly above 0.1 as a double, so a progress of exactly 0.1 is still
    // hidden.
    if (e >= 0.0 && e < double(0.1f)) {
        SetTargetVisible(0);
        return 1;
    }
    // Shown from here on, also on an exit's first frame; at full effective
    // progress the target is at its rest rectangle.
    SetTargetVisible(1);
    // Needed as a case of its own: at e = 1 the radius is 0, so the m == 0 test below would return
    // without putting the target in place.
    if (e == 1.0) return SetTargetRect(b, 0, 1);
    const double pi = 4.0 * std::atan(1.0);
    const double r = (1.0 - e) * double(b.left);
    // The angle makes one full turn from pi to -pi while the radius shrinks to 0.
    const double theta = pi - 2.0 * pi * e;
    const double t = std::tan(theta);
    // Equals r times the absolute cosine of theta; the sign is restored below, which makes m * t
    // the sine part. At e = 0.5 with left 400, r and m are 200 and t is 0, so the target is half
    // size, 200 to the right of its place.
    int m = int(std::sqrt(r * r / (t * t + 1.0)));
    // Near the vertical the tangent is huge and m truncates to 0, so the target keeps its previous
    // rectangle for that frame.
    if (m == 0) return 1;
    if (theta > pi / 2 || theta < -pi / 2) m = -m;
    const int w = int(e * double(b.right - b.left + 1));
    const int h = int(e * double(b.bottom - b.top + 1));
    // Avoids setting an empty rectangle while the target is still too small.
    if (w == 0 || h == 0) return 1;
    const int top = int(b.top) - int(double(m) * t);
    const RECT rect{b.left + m, top, b.left + m + w, top + h};
    return SetTargetRect(rect, 0, 1);
}

int COpacityFlyingAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = GetTargetProperties();
    int direction = 1;
    if (!bag || !bag->GetDirection(&direction) || !GetAnimatedShape()) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double e = GetEffectiveProgress();
    // Opacity is 0 up to 0.1, rises to 1 at 0.5, holds until 0.7 and falls to 0 at 1. Both e = 0.3
    // and e = 0.85 give 0.5, so the flight ends transparent.
    double a = 1.0;
    if (e <= 0.1)
        a = 0.0;
    else if (e <= 0.5)
        a = (e - 0.1) / 0.4;
    else if (e >= 0.7)
        a = (1.0 - e) / 0.3;
    SetTargetOpacity(float(a));
    if (!MoveTargetFromEdge(direction)) InvalidateTarget();
    return 1;
}

} // namespace Stsa
