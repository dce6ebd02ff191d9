// The size, squeeze and rotation animations: emphasis effects that grow or
// shrink the target about its centre, spin it or wobble it; entrance and
// exit effects that open out of or collapse into a line, or turn in while
// they grow.
#pragma once

#include "animation/shapes/coloranimations.h"

namespace Stsa {

// Scale about the centre to 1 - 0.75p, 1 - 0.5p, 1 + 0.5p and 1 + 3p.
class CSizeTinyAnimation final : public CShapeAnimationOf<46>
{
protected:
    int DrawFrame() override;
};
class CSizeSmallAnimation final : public CShapeAnimationOf<47>
{
protected:
    int DrawFrame() override;
};
class CSizeLargeAnimation final : public CShapeAnimationOf<48>
{
protected:
    int DrawFrame() override;
};
class CSizeHugeAnimation final : public CShapeAnimationOf<49>
{
protected:
    int DrawFrame() override;
};

// Widens by half while it fades (exit).
class CScale2Animation final : public CShapeAnimationOf<74>
{
protected:
    int DrawFrame() override;
};

// Narrows from wide into place while it fades in (entrance).
class CCompressAnimation final : public CShapeAnimationOf<56>
{
protected:
    int DrawFrame() override;
};

// Collapses into an edge or the centre line (exit).
class CCollapseAnimation final : public CShapeAnimationOf<73>
{
protected:
    int DrawFrame() override;
};

// One full clockwise turn (emphasis).
class CRevolveAnimation final : public CShapeAnimationOf<40>
{
public:
    // The catalog gives the animation this amount; the frame does not read it.
    double turnDegrees = 720.0;

protected:
    int DrawFrame() override;
};

// The turns of the weathercock (two) and of revolve (one) while growing
// out of the centre and fading in.
class CTurnInFrameBase : public CShapeAnimationBase
{
protected:
    int DrawTurnInFrame(double turns);
};

class CRevolve2Animation final : public CShapeAnimationOf<77, CTurnInFrameBase>
{
protected:
    int DrawFrame() override { return DrawTurnInFrame(1.0); }
};

class CWeathercockAnimation final : public CShapeAnimationOf<64, CTurnInFrameBase>
{
protected:
    int DrawFrame() override { return DrawTurnInFrame(2.0); }
};

// A wobble of 15 degrees either way with a change to the event's colour.
class CShakingAnimation final : public CShapeAnimationOf<54, CColorFrameBase>
{
protected:
    int DrawFrame() override;
};

} // namespace Stsa
