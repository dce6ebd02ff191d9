/*
 * Draws single frames of effects that change the target's font, style, colour or text size. A
 * frame checks that the shape, and the property bag where it is used, are there, makes the target
 * visible, writes the formatting and asks for a repaint. Several effects hold their change back
 * until the progress has left zero, so the starting frame keeps the old look. The two that also
 * resize the target invalidate a page area joining its old and new places.
 */
#include "animation/shapes/textformatanimations.h"

#include "animation/core/animationsite.h"

namespace Stsa {

namespace TextFormatImpl {

// Opens a text format frame: the shape, the bag, the target shown.
IAnimationPropertyBag* OpenTextFrame(IAnimationShape* shape, IAnimationPropertyBag* bag)
{
    // Null when either is missing, so callers need one test. Making the target visible is left to
    // them.
    return shape ? bag : nullptr;
}

// The rectangle grown by `by` of its own width and height on each side.
RECT GrownBy(const RECT& r, double by)
{
    // A rectangle 100 wide grown by 0.2 gains 20 on each side and becomes 140 wide.
    const LONG dx = LONG(by * double(r.right - r.left)), dy = LONG(by * double(r.bottom - r.top));
    return RECT{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

// A rectangle of width and height centred on the centre of `on`.
RECT CentredRect(const RECT& on, double width, double height)
{
    RECT r{};
    r.left = LONG(double(on.left + on.right) * 0.5 - width * 0.5);
    // Built on the truncated left edge, so rounding the position does not alter the width.
    r.right = LONG(width + double(r.left));
    r.top = LONG(double(on.top + on.bottom) * 0.5 - height * 0.5);
    r.bottom = LONG(height + double(r.top));
    return r;
}

} // namespace TextFormatImpl

int CFontNameAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = TextFormatImpl::OpenTextFrame(GetAnimatedShape(), GetTargetProperties());
    if (!bag) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double p = GetProgress();
    if (p > 0.0) SetTargetFontName(bag->GetFontName());
    // Comes after the font is set, so on the last frame the reset wins. The test is for exactly
    // 1.0; a frame at 0.99 keeps the new font.
    if (p == 1.0 && bag->IsDurationMode0()) ResetTargetFont();
    InvalidateTarget();
    return 1;
}

int CFontStyleAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = TextFormatImpl::OpenTextFrame(GetAnimatedShape(), GetTargetProperties());
    if (!bag) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double p = GetProgress();
    if (p > 0.0) {
        // Undone at the end of a timed effect.
        const bool undo = p == 1.0 && bag->IsDurationMode0();
        // The three styles are written even when off: a bag that asks only for bold also clears
        // italic and underline on the target.
        SetTargetBold(!undo && bag->IsBold());
        SetTargetItalic(!undo && bag->IsItalic());
        SetTargetUnderline(!undo && bag->IsUnderline());
    }
    InvalidateTarget();
    return 1;
}

int CFontColorAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = TextFormatImpl::OpenTextFrame(GetAnimatedShape(), GetTargetProperties());
    DWORD current = 0;
    if (!bag || !GetTargetColor(&current)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    int to = 0;
    // Without a colour in the bag the target colour is 0, which is black.
    if (!bag->GetColor(&to)) to = 0;
    const double p = GetProgress();
    // The ends bypass the mix, which keeps only the low 24 bits, so the start and final colours
    // are passed on unchanged.
    const COLORREF color = p == 1.0   ? COLORREF(to)
                           : p == 0.0 ? COLORREF(current)
                                      : MixFrameColor(COLORREF(current), COLORREF(to), p);
    SetTargetColor(color, 0);
    InvalidateTarget();
    return 1;
}

int CFontSizeAnimation::DrawFrame()
{
    IAnimationShape* shape = GetAnimatedShape();
    IAnimationPropertyBag* bag = TextFormatImpl::OpenTextFrame(shape, GetTargetProperties());
    RECT o{}, whole{};
    if (!bag || !GetTargetBounds(&o) || !shape->GetOriginalRect(&whole)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    // At the start the target is only made visible; neither its rectangle nor the size mark is
    // touched.
    if (GetProgress() == 0.0) return 1;
    RECT noted{};
    const bool hasNoted = GetTargetCurrentBounds(&noted) != 0;
    // The text's rectangle at the size percentage, centred on the shape.
    const double k = bag->GetSizePercent() / 100.0 * 0.5;
    const double w = double(o.right - o.left + 1), h = double(o.bottom - o.top + 1);
    RECT scaled{};
    scaled.left = o.left + LONG((0.5 - k) * w);
    scaled.top = o.top + LONG((0.5 - k) * h);
    scaled.right = o.left + LONG(w * (k + 0.5));
    scaled.bottom = o.top + LONG(h * (k + 0.5));
    // Only the size of the first rectangle is kept; its position is replaced by the centre of the
    // shape's original rectangle. With both rectangles 0 to 100, 150 percent gives -25 to 126
    // first and -26 to 126 after centring.
    scaled = TextFormatImpl::CentredRect(whole, double(scaled.right - scaled.left + 1),
                                         double(scaled.bottom - scaled.top + 1));
    // Either jumps to the final size on the first frame past zero or grows towards it with the
    // effective progress.
    const RECT rect = bag->GetSizeAtOnce() ? scaled : InterpolateFrameRect(o, scaled, GetEffectiveProgress());
    shape->SetFontSizeMark(1);
    SetTargetRect(rect, 0, 1);
    RECT invalid = TextFormatImpl::GrownBy(rect, 0.2);
    // When the text shrinks, the old bounds reach beyond the new ones and would otherwise not be
    // repainted.
    if (hasNoted) invalid = UniteFrameRects(invalid, noted);
    InvalidatePageRect(invalid);
    return 1;
}

int CFontBoldFlashAnimation::DrawFrame()
{
    if (!GetAnimatedShape()) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double p = GetProgress();
    // Bold is on only in the middle tenth and is switched off explicitly outside it, so the flash
    // shows only if a frame lands there. The float limits widen to just below 0.45 and just above
    // 0.55, so both of those values count as inside.
    if (p > 0.0) SetTargetBold(p >= double(0.45f) && p <= double(0.55f) ? 1 : 0);
    InvalidateTarget();
    return 1;
}

int CFontUnderlineAnimation::DrawFrame()
{
    if (!GetAnimatedShape()) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    // Set from the first frame past zero and not taken back here at the end.
    if (GetProgress() > 0.0) SetTargetUnderline(1);
    InvalidateTarget();
    return 1;
}

int CFontColorWaveFrameBase::DrawColorWaveFrame()
{
    IAnimationPropertyBag* bag = TextFormatImpl::OpenTextFrame(GetAnimatedShape(), GetTargetProperties());
    if (!bag) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    int to = 0;
    if (!bag->GetColor(&to)) to = 0;
    // The colour is not mixed: any progress above zero writes it at full strength.
    if (GetProgress() > 0.0) SetTargetColor(COLORREF(to), 0);
    InvalidateTarget();
    return 1;
}

int CFontBoldAppearAnimation::DrawFrame()
{
    if (!GetAnimatedShape()) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    if (GetProgress() > 0.0) SetTargetBold(1);
    InvalidateTarget();
    return 1;
}

int CFontStyleImposingAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = TextFormatImpl::OpenTextFrame(GetAnimatedShape(), GetTargetProperties());
    if (!bag) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    int to = 0;
    if (!bag->GetColor(&to)) to = 0;
    // Colour and the three styles switch on together in one frame, and this method does not undo
    // them.
    if (GetProgress() > 0.0) {
        SetTargetColor(COLORREF(to), 0);
        SetTargetBold(1);
        SetTargetItalic(1);
        SetTargetUnderline(1);
    }
    InvalidateTarget();
    return 1;
}

int CFontColorExtAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = TextFormatImpl::OpenTextFrame(GetAnimatedShape(), GetTargetProperties());
    RECT o{};
    if (!bag || !GetTargetBounds(&o)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    int to = 0;
    if (!bag->GetColor(&to)) to = 0;
    // The colour changes at once, while the size below follows the effective progress.
    if (GetProgress() > 0.0) SetTargetColor(COLORREF(to), 0);
    const LONG w = o.right - o.left + 1, h = o.bottom - o.top + 1;
    // About one and a half times the size: a width of 100 gives 25 + 125 + 1 = 151. For 0 to 99
    // the enlarged edges are -26 and 125, and at half progress -13 and 112.
    const RECT enlarged =
        TextFormatImpl::CentredRect(o, double(LONG(0.25 * double(w)) + LONG(1.25 * double(w)) + 1),
                                    double(LONG(0.25 * double(h)) + LONG(1.25 * double(h)) + 1));
    RECT previous{};
    const bool hasPrevious = GetTargetCurrentBounds(&previous) != 0;
    const RECT rect = InterpolateFrameRect(o, enlarged, GetEffectiveProgress());
    SetTargetRect(rect, 0, 1);
    RECT invalid = TextFormatImpl::GrownBy(rect, 0.2);
    if (hasPrevious) invalid = UniteFrameRects(invalid, previous);
    InvalidatePageRect(invalid);
    InvalidateTarget();
    return 1;
}

int CFontColorTypingAnimation::DrawFrame()
{
    IAnimationPropertyBag* bag = TextFormatImpl::OpenTextFrame(GetAnimatedShape(), GetTargetProperties());
    DWORD current = 0;
    if (!bag || !GetTargetColor(&current)) return 0;
    const double e = GetEffectiveProgress();
    float opacity = 0;
    // An exit does not make the target visible, while an entrance does so first.
    if (IsExitEffect()) {
        if (e == 0.0) SetTargetVisible(0);
        if (!GetTargetOpacity(&opacity)) return 0;
        // A fully transparent target would not show the colour, so zero opacity is raised to full;
        // other opacities are kept.
        if (opacity == 0.0f) SetTargetOpacity(1.0f);
        InvalidateTarget();
    } else {
        bool shown = false;
        if (!IsTargetVisible()) {
            SetTargetVisible(1);
            shown = true;
        }
        // The starting frame of an entrance stays hidden even if the target was shown just above;
        // the next frame past zero shows it again.
        if (e == 0.0) SetTargetVisible(0);
        if (!GetTargetOpacity(&opacity)) return 0;
        if (opacity == 0.0f) {
            SetTargetOpacity(1.0f);
            InvalidateTarget();
        } else if (shown) {
            InvalidateTarget();
        }
    }
    int first = 0;
    if (!bag->GetColor(&first)) first = 0;
    // The first colour holds up to and including 0.5, the second from there until just before 1.
    // At 0 and at 1 the colour read from the target is written back.
    const COLORREF color = e > 0.5 && e < 1.0    ? COLORREF(bag->GetExtra())
                           : e > 0.0 && e <= 0.5 ? COLORREF(first)
                                                 : COLORREF(current);
    SetTargetColor(color, 0);
    InvalidateTarget();
    return 1;
}

} // namespace Stsa
