// The path animations: entrance and exit effects that carry the target
// along a fixed path (closed formulas of the progress with fixed pixel
// offsets) while it fades, turns, stretches or leans: flights across the
// page, curves, a boomerang, a credit scroll, rising and dropping, a thread
// that opens into the shape, a curtain and a fast entry that brakes.
#pragma once

#include "animation/shapes/shapeframes.h"

namespace Stsa {

// The view scale and the page, read once per frame.
class CPathFrameBase : public CShapeAnimationBase
{
protected:
    // The page in shape coordinates and on the view; 0 without a site.
    int ReadPage(RECT* page, RECT* view) const;
    // RotateTarget about a centre in shape coordinates.
    int RotateAboutPageCentre(double cx, double cy, float degrees);
};

// Comes up from 400 below on a half circle.
class CTurningAnimation final : public CShapeAnimationOf<61, CPathFrameBase>
{
protected:
    int DrawFrame() override;
};

// Grows out of the page centre to four and a half times its height and
// settles back on its place.
class CExaggerationAnimation final : public CShapeAnimationOf<59, CPathFrameBase>
{
protected:
    int DrawFrame() override;
};

// Flies across the page on its side and turns upright at the end.
class CFly1Animation final : public CShapeAnimationOf<68, CPathFrameBase>
{
protected:
    int DrawFrame() override;
};

// Swoops in on two arcs while it turns upright.
class CFly2Animation final : public CShapeAnimationOf<69, CPathFrameBase>
{
protected:
    int DrawFrame() override;
};

// Scrolls from below the page to above it.
class CMovieCreditAnimation final : public CShapeAnimationOf<72, CPathFrameBase>
{
protected:
    int DrawFrame() override;
};

// Curves up into place while it shrinks from twice its size.
class CCurveFrameBase : public CPathFrameBase
{
protected:
    int DrawCurveFrame();
};
class CCurveRiseAnimation final : public CShapeAnimationOf<62, CCurveFrameBase>
{
protected:
    int DrawFrame() override { return DrawCurveFrame(); }
};
class CCurveDownAnimation final : public CShapeAnimationOf<76, CCurveFrameBase>
{
protected:
    int DrawFrame() override { return DrawCurveFrame(); }
};

// Swings in narrow and turned, then drops into place while widening.
class CBoomerangAnimation final : public CShapeAnimationOf<65, CPathFrameBase>
{
protected:
    int DrawFrame() override;
};

// Runs in as a thin line three times its width and opens to its height.
class CThreadShapeAnimation final : public CShapeAnimationOf<57, CPathFrameBase>
{
protected:
    int DrawFrame() override;
};

// Drops in wide from below, narrowing into place.
class CCurtainAnimation final : public CShapeAnimationOf<58, CPathFrameBase>
{
protected:
    int DrawFrame() override;
};

// Rises from below while it fades in (entrance).
class CRiseAnimation final : public CShapeAnimationOf<55, CPathFrameBase>
{
protected:
    int DrawFrame() override;
};

// Hops up and drops off the page while it fades (exit).
class CDroppingAnimation final : public CShapeAnimationOf<78, CPathFrameBase>
{
protected:
    int DrawFrame() override;
};

// Runs in fast from the left, brakes and leans back (entrance).
class CVelocityLightAnimation final : public CShapeAnimationOf<70, CPathFrameBase>
{
protected:
    int DrawFrame() override;
};

// Leans and speeds off to the right (exit).
class CVelocityLightHideAnimation final : public CShapeAnimationOf<80, CPathFrameBase>
{
protected:
    int DrawFrame() override;
};

} // namespace Stsa
