// The opacity, visibility and media animations: appear at once, twinkle,
// fade, fade in and out, fill with a colour, and the play, pause and stop
// commands of sounds and movies.
#pragma once

#include "animation/shapes/shapeframes.h"

namespace Stsa {

// Shows (or, for an exit, hides) the target at once.
class CShowupAnimation final : public CShapeAnimationOf<3>
{
protected:
    int DrawFrame() override;
};

// Hidden in the middle of the effect (emphasis).
class CTwinklingAnimation final : public CShapeAnimationOf<9>
{
protected:
    int DrawFrame() override;
};

// A fade.
class COpacityAnimation final : public CShapeAnimationOf<11>
{
protected:
    int DrawFrame() override;
};

// Fades in, holds, and fades out.
class COpacityDoubleAnimation final : public CShapeAnimationOf<41>
{
protected:
    int DrawFrame() override;
};

// The shape's fill toward the event's colour (the whole shape, also for
// text events).
class CColorfillAnimation final : public CShapeAnimationOf<501>
{
protected:
    int DrawFrame() override;
};

// Plays, pauses or stops the media of a media shape on every frame.
class CMediaControlAnimation final : public CShapeAnimationOf<900>
{
protected:
    int DrawFrame() override;
};

} // namespace Stsa
