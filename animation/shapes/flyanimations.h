// The fly and motion animations: the target comes in from an edge of the
// page, follows a motion path, slides in inside its own frame, comes down
// or up by its own height, turns in on a spiral, or flies through while it
// fades in and out.
#pragma once

#include "animation/shapes/shapeframes.h"

namespace Stsa {

// In from the page edge or corner of the event's direction.
class CFlyingAnimation final : public CShapeAnimationOf<1>
{
protected:
    int DrawFrame() override;

private:
    int FlyTargetFromEdge(int direction);
};

// Along the event's motion path.
class CMotionPathAnimation final : public CShapeAnimationOf<100>
{
protected:
    int DrawFrame() override;
};

// Down from one height above its place while fading in.
class CAscendAnimation final : public CShapeAnimationOf<14>
{
protected:
    int DrawFrame() override;
};

// Up from one height below its place while fading in.
class CDescendAnimation final : public CShapeAnimationOf<15>
{
protected:
    int DrawFrame() override;
};

// Slides in from an edge, shown only inside its own frame.
class CPushAnimation final : public CShapeAnimationOf<16>
{
protected:
    int DrawFrame() override;
};

// Grows from nothing while it turns in on a spiral.
class CSpiralAnimation final : public CShapeAnimationOf<20>
{
protected:
    int DrawFrame() override;
};

// Half way in from an edge while it fades in, then fades out again.
class COpacityFlyingAnimation final : public CShapeAnimationOf<42>
{
protected:
    int DrawFrame() override;
};

} // namespace Stsa
