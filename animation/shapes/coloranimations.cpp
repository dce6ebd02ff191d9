/*
 * Recolours a shape for one frame, and in two effects also resizes it. Each DrawFrame reads its
 * starting colours through ReadColors, blends, darkens or hue-shifts them by GetProgress, and
 * writes the results as overrides through WriteFill, WriteLine and WriteTextColor. Those writers
 * skip a shape without the matching fill, line or text, so the frames need not check before
 * calling them. Blends start from the base fill and line colours, not from the last override, so
 * the change does not build up from frame to frame.
 */
#include "animation/shapes/coloranimations.h"

#include "animation/core/animationsite.h"

#include <algorithm>

namespace Stsa {

namespace ColorAnimationsImpl {

// All three channels are equal, so the byte order of COLORREF does not matter.
constexpr COLORREF kGray = 0xCFCFCF;

// Each channel ch - trunc(ch·k / 255), within 0 to 255.
COLORREF Darkened(COLORREF color, int k)
{
    COLORREF out = 0;
    // Visits the three colour bytes and leaves the top byte 0. A channel of 200 with k = 120 loses
    // 24000 / 255 = 94 and becomes 106.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ch = int((color >> shift) & 0xFF);
        out |= COLORREF(std::clamp(ch - ch * k / 255, 0, 255)) << shift;
    }
    return out;
}

} // namespace ColorAnimationsImpl

CColorFrameBase::Colors CColorFrameBase::ReadColors() const
{
    Colors colors;
    IAnimationShape* shape = GetAnimatedShape();
    // Without a shape all the colours stay 0, which is black; callers therefore test for the shape
    // themselves first.
    if (!shape) return colors;
    colors.fill = shape->GetBaseFillColor(0);
    colors.line = shape->GetBaseLineColor();
    colors.text = shape->HasText() ? shape->GetTextStyleColor() : 0;
    int to = 0;
    IAnimationPropertyBag* bag = GetTargetProperties();
    if (bag && bag->GetColor(&to)) colors.to = COLORREF(to);
    return colors;
}

void CColorFrameBase::WriteFill(COLORREF color)
{
    IAnimationShape* shape = GetAnimatedShape();
    if (shape && !shape->HasNoFill()) shape->SetFillColorOverride(color);
}

void CColorFrameBase::WriteLine(COLORREF color)
{
    IAnimationShape* shape = GetAnimatedShape();
    if (shape && !shape->HasNoLine()) shape->SetLineColorOverride(color);
}

void CColorFrameBase::WriteTextColor(COLORREF color)
{
    IAnimationShape* shape = GetAnimatedShape();
    // The stretch, darken and surge frames call this without asking whether there is text, so the
    // test has to be here.
    if (!shape || !shape->HasText()) return;
    // A whole-shape target passes the text on (the fill is not the text).
    SetTargetColor(color, UsesTextPath() ? 0 : 1);
}

bool CColorFrameBase::IsTextOnlyEvent() const
{
    const ShapeBuildEntry* entry = FindBuildEntry();
    IAnimationPropertyBag* bag = GetTargetProperties();
    int unit = 0;
    // Anything missing means the event is not text-only, so the fill is recoloured too.
    if (!entry || !bag || !entry->animBg || !bag->GetTextUnit(&unit)) return false;
    // Build 3 with text unit 0 counts as the whole shape, whatever the animate-shape flag says.
    if (entry->build == 3 && unit == 0) return false;
    return !bag->GetAnimateShapeFlag();
}

int CColorFrameBase::DrawHueFrame(double span)
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double p = GetProgress();
    const Colors colors = ReadColors();
    bool textOnly = false;
    if (shape->HasText()) {
        // White and black text keep their colour.
        const COLORREF text =
            colors.text == 0xFFFFFF || colors.text == 0 ? colors.text : ShiftColorHue(colors.text, p, span);
        WriteTextColor(text);
        // The mark stays set from the first frame with text until the frame at progress exactly 1
        // clears it below.
        shape->SetTextColorMark(1);
        textOnly = IsTextOnlyEvent();
    }
    if (!textOnly) {
        WriteFill(ShiftColorHue(colors.fill, p, span));
        WriteLine(ShiftColorHue(colors.line, p, span));
    }
    InvalidateTarget();
    if (p == 1.0) shape->SetTextColorMark(0);
    return 1;
}

int CGrayAnimation::DrawFrame()
{
    using ColorAnimationsImpl::kGray;
    if (!GetAnimatedShape()) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double p = GetProgress();
    const Colors colors = ReadColors();
    // The blend has no turning point of its own: it goes back to the original colour only when p
    // falls.
    WriteFill(MixFrameColor(colors.fill, kGray, p));
    if (IsTextTarget()) WriteTextColor(MixFrameColor(colors.text, kGray, p));
    InvalidateTarget();
    return 1;
}

int CGrayCounterAnimation::DrawFrame()
{
    using ColorAnimationsImpl::kGray;
    if (!GetAnimatedShape()) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double p = GetProgress();
    const Colors colors = ReadColors();
    // The end colours are written directly, so the last frame shows the exact fill colour without
    // any rounding from the mix.
    WriteFill(p == 0.0 ? kGray : p == 1.0 ? colors.fill : MixFrameColor(kGray, colors.fill, p));
    // The text moves toward the fill colour.
    if (IsTextTarget())
        WriteTextColor(p == 0.0   ? kGray
                       : p == 1.0 ? colors.fill
                                  : MixFrameColor(colors.text, colors.fill, p));
    InvalidateTarget();
    return 1;
}

int CLineColorAnimation::DrawFrame()
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double p = GetProgress();
    const Colors colors = ReadColors();
    WriteLine(MixFrameColor(colors.line, colors.to, p));
    RECT drawn{};
    // Repaints the drawn bounds with a margin of 5 to take in the outline. If those bounds cannot
    // be read nothing is invalidated, yet the frame still counts as drawn.
    if (shape->GetDrawnBounds(&drawn)) InvalidatePageRect(InflateFrameRect(drawn, 5));
    return 1;
}

int CColorMixingAnimation::DrawFrame()
{
    IAnimationShape* shape = GetAnimatedShape();
    if (!shape) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double p = GetProgress();
    const Colors colors = ReadColors();
    bool textOnly = false;
    if (shape->HasText()) {
        WriteTextColor(MixFrameColor(colors.text, colors.to, p));
        shape->SetTextColorMark(1);
        textOnly = IsTextOnlyEvent();
    }
    // An event that recolours only text leaves the fill alone; the line is not touched in either
    // case.
    if (!textOnly) WriteFill(MixFrameColor(colors.fill, colors.to, p));
    InvalidateTarget();
    if (p == 1.0) shape->SetTextColorMark(0);
    return 1;
}

int CVertStretchAnimation::DrawFrame()
{
    RECT b{};
    if (!GetAnimatedShape() || !GetTargetBounds(&b)) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double p = GetProgress();
    const Colors colors = ReadColors();
    COLORREF fill = colors.fill, text = colors.text;
    // The first half blends towards the event's colour with weight 2p, the second half back with
    // 2p - 1, so p = 0.75 is halfway back. At exactly 0 and 1 neither branch runs and the original
    // colours stand.
    if (p > 0.0 && p <= 0.5) {
        fill = MixFrameColor(colors.fill, colors.to, 2.0 * p);
        text = MixFrameColor(colors.text, colors.to, 2.0 * p);
    } else if (p > 0.5 && p < 1.0) {
        fill = MixFrameColor(colors.to, colors.fill, 2.0 * p - 1.0);
        text = MixFrameColor(colors.to, colors.text, 2.0 * p - 1.0);
    }
    // Both formulas give the peak of 1.75 at p = 0.5, so the height does not jump there.
    const double factor = p <= 0.5 ? 1.0 + 1.5 * p : 1.0 + 1.5 * (1.0 - p);
    const double h = factor * double(b.bottom - b.top);
    const LONG cy = (b.top + b.bottom) / 2;
    RECT rect = b;
    // The centre is kept, so the shape grows both up and down: 100 to 200 at p = 0.5 becomes 175
    // high, from 62 to 237.
    rect.top = LONG(double(cy) - h * 0.5);
    rect.bottom = LONG(h + double(rect.top));
    WriteFill(fill);
    WriteTextColor(text);
    return SetTargetRect(rect, 0, 1);
}

int CDarkenAnimation::DrawFrame()
{
    if (!GetAnimatedShape()) return 0;
    if (!IsTargetVisible()) SetTargetVisible(1);
    // Runs from 0 to 120, truncated; at p = 0.5 it is 60, which turns a channel of 200 into 153.
    // The mask changes nothing within that range.
    const int k = static_cast<int>(120.0 * GetProgress()) & 0xFF;
    const Colors colors = ReadColors();
    WriteFill(ColorAnimationsImpl::Darkened(colors.fill, k));
    WriteLine(ColorAnimationsImpl::Darkened(colors.line, k));
    WriteTextColor(ColorAnimationsImpl::Darkened(colors.text, k));
    InvalidateTarget();
    return 1;
}

int CSurgeAnimation::DrawFrame()
{
    IAnimationShape* shape = GetAnimatedShape();
    RECT b{};
    if (!shape || !GetTargetBounds(&b)) return 0;
    COLORREF pieceColor = 0;
    if (shape->HasText()) {
        // The colour of the event's text piece as the show keeps it.
        IRuzuText* text = GetRuzuText();
        // Text without its text object ends the frame before anything has been shown, coloured or
        // resized.
        if (!text) return 0;
        // Keeps the three colour bytes only, so nothing in the top byte enters the blend.
        pieceColor = text->GetPartColor(GetTextPart()) & 0xFFFFFF;
    }
    if (!IsTargetVisible()) SetTargetVisible(1);
    const double p = GetProgress();
    const Colors colors = ReadColors();
    COLORREF fill = colors.fill, textColor = pieceColor;
    if (p == 1.0)
        fill = textColor = colors.to;
    else if (p > 0.3) {
        // The weight is p itself, not p rescaled from 0.3, so the blend is already about a third
        // of the way when it sets in.
        fill = MixFrameColor(colors.fill, colors.to, p);
        textColor = MixFrameColor(pieceColor, colors.to, p);
    }
    // k scales the height and d widens each side. The starting values hold above 0.8 and equal
    // what the middle stage reaches there: 3 * 0.8 - 1 = 1.4 and 50 * 0.8 = 40.
    double k = 1.4, d = 40.0;
    if (p <= 0.3)
        k = 0.9 - 3.0 * p, d = 0.0;
    else if (p <= 0.8)
        k = 3.0 * p - 1.0, d = 50.0 * p;
    const double h = double(b.bottom - b.top);
    const LONG cy = (b.top + b.bottom) / 2;
    RECT rect{};
    rect.left = LONG(double(b.left) - d);
    rect.right = LONG(d + double(b.right));
    // At p = 0.6, k is 0.8 and d is 30: a target 100 high becomes about 80 high around the same
    // centre, and 30 wider on each side.
    rect.top = LONG(double(cy) - k * h * 0.5);
    rect.bottom = LONG(k * h + double(rect.top));
    WriteFill(fill);
    WriteTextColor(textColor);
    return SetTargetRect(rect, 0, 1);
}

} // namespace Stsa
