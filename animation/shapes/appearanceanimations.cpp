/*
 * Draws frames of effects that work mostly through opacity and visibility. Each DrawFrame derives
 * the whole look from the current progress, not from the previous frame, and returns 0 before
 * touching the target when its shape, bounds or property bag is missing. The fade-in, blink,
 * glimmer and first flicker follow GetEffectiveProgress, while the others follow GetProgress, so
 * the two must not be swapped. FillInfo only passes the class's kId to FillShapeAnimationInfo.
 */
#include "animation/shapes/appearanceanimations.h"

#include "animation/core/animationsite.h"
#include "animation/shapes/shapeanimationtable.h"

namespace Stsa {

namespace AppearanceImpl {

// The opacity of a blink: 1 at 0, 0 at the middle, 1 at the end.
double BlinkOpacity(double e)
{
    // Both halves meet at 0, and e = 0.25 and e = 0.75 both give 0.5. Nothing is clamped, so e has
    // to stay within 0 to 1 or the opacity rises above 1.
    return e <= 0.5 ? 1.0 - 2.0 * e : 1.0 - 2.0 * (1.0 - e);
}

} // namespace AppearanceImpl

int CRandomAnimation::FillInfo(ShapeAnimationInfo* record)
{
    return FillShapeAnimationInfo(kId, record);
}

int COpacityAppearAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = GetTargetProperties();
    int direction = 0;
    if (!bag || !bag->GetDirection(&direction) || !GetAnimatedShape()) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double e = GetEffectiveProgress();
    // Fully transparent up to 0.1, then linear: e = 0.55 gives 0.45 / 0.9 = 0.5, and e = 1 gives
    // 1.
    SetTargetOpacity(e <= 0.1 ? 0.0f : float((e - 0.1) / 0.9));
    // If the move reports 0, the new opacity still needs a repaint, so the target is invalidated
    // here.
    if (!MoveTargetFromEdge(direction)) InvalidateTarget();
    return 1;
}

int COpacityAppearAnimation::FillInfo(ShapeAnimationInfo* record)
{
    return FillShapeAnimationInfo(kId, record);
}

int CTransparencyAnimation::DrawFrame()
{
    float opacity = 0;
    if (!GetAnimatedShape() || !GetTargetOpacity(&opacity)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    // Only a progress of exactly 0 restores full opacity; the last frame at 1 is still half
    // transparent.
    SetTargetOpacity(GetProgress() == 0.0 ? 1.0f : 0.5f);
    InvalidateTarget();
    return 1;
}

int CTransparencyAnimation::FillInfo(ShapeAnimationInfo* record)
{
    return FillShapeAnimationInfo(kId, record);
}

int CBlinkingAnimation::DrawFrame()
{
    RECT bounds{};
    if (!GetAnimatedShape() || !GetTargetBounds(&bounds)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double e = GetEffectiveProgress();
    // Rises from 0 to 1 at the middle and falls back, in step with the fade. At e = 0.25 growth is
    // 0.5, so the factor is 1.1 while the opacity is 0.5.
    const double growth = e <= 0.5 ? 2.0 * e : 2.0 * (1.0 - e);
    const double factor = 1.0 + 0.2 * growth;
    const double w = double(bounds.right - bounds.left);
    const double h = double(bounds.bottom - bounds.top);
    const long cx = (bounds.left + bounds.right) / 2;
    const long cy = (bounds.top + bounds.bottom) / 2;
    RECT rect{};
    // Left comes from the centre and right from the already truncated left, so rounding cannot
    // make the two sides drift apart. Bounds 100 to 200 at e = 0.5 give a width of 120, from 90 to
    // 210.
    rect.left = LONG(double(cx) - w * factor * 0.5);
    rect.right = LONG(w * factor + double(rect.left));
    rect.top = LONG(double(cy) - h * factor * 0.5);
    rect.bottom = LONG(h * factor + double(rect.top));
    SetTargetOpacity(float(AppearanceImpl::BlinkOpacity(e)));
    SetTargetRect(rect, 0, 1);
    return 1;
}

int CBlinkingAnimation::FillInfo(ShapeAnimationInfo* record)
{
    return FillShapeAnimationInfo(kId, record);
}

int CGlimmeringAnimation::DrawFrame()
{
    if (!GetAnimatedShape()) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    SetTargetOpacity(float(AppearanceImpl::BlinkOpacity(GetEffectiveProgress())));
    InvalidateTarget();
    return 1;
}

int CGlimmeringAnimation::FillInfo(ShapeAnimationInfo* record)
{
    return FillShapeAnimationInfo(kId, record);
}

int CFlickerAnimation::DrawFrame()
{
    RECT bounds{};
    if (!GetAnimatedShape() || !GetTargetBounds(&bounds)) return 0;
    // Placing the target on its own bounds at full opacity leaves visibility as the one thing that
    // varies in this effect.
    SetTargetRect(bounds, 0, 1);
    SetTargetOpacity(1.0f);
    const double e = GetEffectiveProgress();
    // Hidden at exactly 0 and again above 0.95, so the target is out of sight at both ends.
    SetTargetVisible(e > 0.0 && e <= 0.95 ? 1 : 0);
    InvalidateTarget();
    return 1;
}

int CFlickerAnimation::FillInfo(ShapeAnimationInfo* record)
{
    return FillShapeAnimationInfo(kId, record);
}

int CFlicker2Animation::DrawFrame()
{
    RECT bounds{};
    if (!GetAnimatedShape() || !GetTargetBounds(&bounds)) return 0;
    SetTargetRect(bounds, 0, 1);
    SetTargetOpacity(1.0f);
    const double p = GetProgress();
    SetTargetVisible(p > 0.5 && p <= 0.9 ? 1 : 0);
    InvalidateTarget();
    return 1;
}

int CFlicker2Animation::FillInfo(ShapeAnimationInfo* record)
{
    return FillShapeAnimationInfo(kId, record);
}

int CSlowlyDisappearAnimation::DrawFrame()
{
    RECT bounds{};
    if (!GetAnimatedShape() || !GetTargetBounds(&bounds)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double p = GetProgress();
    const double w = double(bounds.right - bounds.left);
    RECT rect = bounds;
    // Only the horizontal position changes. With left 100, width 200 and p = 0.25 the target spans
    // 50 to 250 at opacity 0.75; at p = 1 its right edge reaches the original left edge.
    rect.left = LONG(double(bounds.left) - p * w);
    rect.right = LONG(w + double(rect.left));
    SetTargetOpacity(float(1.0 - p));
    SetTargetRect(rect, 0, 1);
    return 1;
}

int CSlowlyDisappearAnimation::FillInfo(ShapeAnimationInfo* record)
{
    return FillShapeAnimationInfo(kId, record);
}

int CSoftenAnimation::DrawFrame()
{
    if (!GetAnimatedShape()) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    // Ends at 0.5, not 0, so the target stays visible on the last frame.
    SetTargetOpacity(float(1.0 - 0.5 * GetProgress()));
    InvalidateTarget();
    return 1;
}

int CSoftenAnimation::FillInfo(ShapeAnimationInfo* record)
{
    return FillShapeAnimationInfo(kId, record);
}

} // namespace Stsa
