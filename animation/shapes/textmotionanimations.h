// The text motion animations, made for text built by word or letter (one
// event per piece): each piece swings, waves, spins like a coin, spreads
// in, grows out of a point, bounces or slips down into place.
#pragma once

#include "animation/shapes/shapeframes.h"

namespace Stsa {

// What the text motions share: the prologue and their repaints.
class CTextMotionFrameBase : public CShapeAnimationBase
{
protected:
    // The shape found, the target shown; false without a shape.
    bool OpenTextMotion();
    // RotateTarget about a centre in shape coordinates scaled to the view.
    int RotateAboutViewCentre(double cx, double cy, int ownCentre, float degrees);
    // The square about (x, y) with half side `half` united with `noted`.
    void InvalidateSwing(double x, double y, double half, const RECT* noted);
};

// Hangs from a point above and swings while it narrows (emphasis).
class CFontAlBolAnimation final : public CShapeAnimationOf<110, CTextMotionFrameBase>
{
protected:
    int DrawFrame() override;
};

// Rises by its height and comes back while it rocks (emphasis).
class CFontWaveAnimation final : public CShapeAnimationOf<111, CTextMotionFrameBase>
{
protected:
    int DrawFrame() override;
};

// A coin spin with a fade.
class CFontOpacityRotateAnimation final : public CShapeAnimationOf<112, CTextMotionFrameBase>
{
protected:
    int DrawFrame() override;
};

// Slides right into place while it fades in.
class CFontSpreadAnimation final : public CShapeAnimationOf<114, CTextMotionFrameBase>
{
protected:
    int DrawFrame() override;
};

// Grows out of a point, then drifts back into place.
class CFontWhiffAnimation final : public CShapeAnimationOf<115, CTextMotionFrameBase>
{
protected:
    int DrawFrame() override;
};

// Drops in from the top, bounces and settles.
class CFontBoundAnimation final : public CShapeAnimationOf<116, CTextMotionFrameBase>
{
protected:
    int DrawFrame() override;
};

// Slides down from above the page, swinging, spinning and flipping.
class CFontSlipAnimation final : public CShapeAnimationOf<117, CTextMotionFrameBase>
{
protected:
    int DrawFrame() override;
};

} // namespace Stsa
