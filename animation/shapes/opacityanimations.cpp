/*
 * Turns the progress of the current frame into a visibility, an opacity, a fill colour or a media
 * command for the event's target. The fades and the immediate show work from the effective
 * progress, the twinkle and the colour fill from the raw one. A method returns 0 when the shape or
 * the data it needs is missing, and the media commands pass on the site's own result.
 */
#include "animation/shapes/opacityanimations.h"

#include "animation/core/animationsite.h"

namespace Stsa {

int CShowupAnimation::DrawFrame()
{
    if (!GetAnimatedShape()) return 0;
    if (IsExitEffect()) {
        if (IsTargetVisible()) {
            SetTargetVisible(0);
            InvalidateTarget();
        }
        return 1;
    }
    bool shown = false;
    if (!IsTargetVisible()) {
        SetTargetVisible(1);
        shown = true;
    }
    // At progress 0 an entrance has not begun, so the target is hidden again.
    if (GetEffectiveProgress() == 0.0) SetTargetVisible(0);
    float opacity = 0;
    if (!GetTargetOpacity(&opacity)) return 0;
    // An opacity of 0, as a fade can leave it, would keep the shape unseen although its visible
    // flag is set.
    if (opacity == 0.0f) {
        SetTargetOpacity(1.0f);
        InvalidateTarget();
    } else if (shown) {
        InvalidateTarget();
    }
    return 1;
}

int CTwinklingAnimation::DrawFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    SetTargetRect(b, 0, 1);
    SetTargetOpacity(1.0f);
    InvalidateTarget();
    const double p = GetProgress();
    // double(0.2f) lies slightly above 0.2, so p = 0.2 still shows the target; it then stays
    // hidden until 0.9.
    if ((p >= 0.0 && p < double(0.2f)) || p >= 0.9)
        SetTargetVisible(1);
    else if (p >= double(0.2f))
        SetTargetVisible(0);
    return 1;
}

int COpacityAnimation::DrawFrame()
{
    if (!GetAnimatedShape()) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    SetTargetOpacity(float(GetEffectiveProgress()));
    InvalidateTarget();
    return 1;
}

int COpacityDoubleAnimation::DrawFrame()
{
    if (!GetAnimatedShape()) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double e = GetEffectiveProgress();
    // Both ramps are 0.4 long: e = 0.2 and e = 0.8 each give 0.5.
    const double opacity = e <= 0.4 ? e / 0.4 : e >= 0.6 ? (1.0 - e) / 0.4 : 1.0;
    SetTargetOpacity(float(opacity));
    InvalidateTarget();
    return 1;
}

int CColorfillAnimation::DrawFrame()
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape) return 0;
    if (!shape->IsVisible()) shape->SetVisible(1);
    shape->SetColorfillMark(1);
    const COLORREF from = shape->GetBaseFillColor(1);
    int to = 0;
    IAnimationPropertyBag* bag = GetTargetProperties();
    if (!bag || !bag->GetColor(&to)) to = 0;
    const double p = GetProgress();
    // The end points skip the mixing, so the first and last frames carry the exact colours.
    const COLORREF color = p == 1.0 ? COLORREF(to) : p == 0.0 ? from : MixFrameColor(from, COLORREF(to), p);
    if (!shape->HasNoFill()) shape->SetFillColorOverride(color);
    RECT drawn{};
    if (shape->GetDrawnBounds(&drawn)) InvalidatePageRect(drawn);
    if (p == 1.0) shape->SetColorfillMark(0);
    return 1;
}

int CMediaControlAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = GetTargetProperties();
    IShapeAnimationViewSite* site = m_event ? m_event->GetViewSite() : nullptr;
    int command = 1;
    // A failed read ends the frame here, so the initial command 1 never starts playback by itself.
    if (!bag || !site || !bag->GetMediaCommand(&command)) return 0;
    int repeatCount = 0, delay = 0, savedRepeat = 0, savedBegin = 0, repeatMode = 0;
    m_event->GetRepeatInfo(&repeatCount, &delay, &savedRepeat, &savedBegin, &repeatMode);
    const int loop = repeatMode == 2 ? 1 : 0;
    int id = 0;
    if (!m_event->GetShapeId(&id)) return 0;
    switch (command) {
    case 1:
        return site->PlayMedia(id, loop);
    case 2:
        return site->ToggleMediaPause(id, loop);
    case 3:
        return site->StopMedia(id);
    default:
        return 0;
    }
}

} // namespace Stsa
