// The text format animations: emphasis effects that change the font name,
// the bold, italic and underline styles, the colour or the size of the
// event's text (the whole text, a paragraph, a word or a letter), and a
// typing effect that passes each piece through two colours. The changes are
// overrides of the show's text pieces; the document is never changed.
#pragma once

#include "animation/shapes/shapeframes.h"

namespace Stsa {

// The event's font name while it plays.
class CFontNameAnimation final : public CShapeAnimationOf<98>
{
protected:
    int DrawFrame() override;
};

// The event's bold, italic and underline choices.
class CFontStyleAnimation final : public CShapeAnimationOf<99>
{
protected:
    int DrawFrame() override;
};

// The text colour toward the event's colour.
class CFontColorAnimation final : public CShapeAnimationOf<101>
{
protected:
    int DrawFrame() override;
};

// The text grows or shrinks to the event's size percentage.
class CFontSizeAnimation final : public CShapeAnimationOf<102>
{
protected:
    int DrawFrame() override;
};

// Bold for a flash in the middle of the effect.
class CFontBoldFlashAnimation final : public CShapeAnimationOf<103>
{
protected:
    int DrawFrame() override;
};

// Underlined while it plays.
class CFontUnderlineAnimation final : public CShapeAnimationOf<104>
{
protected:
    int DrawFrame() override;
};

// The event's colour at once (the colour wave and the fill share it).
class CFontColorWaveFrameBase : public CShapeAnimationBase
{
protected:
    int DrawColorWaveFrame();
};
class CFontColorWaveAnimation final : public CShapeAnimationOf<105, CFontColorWaveFrameBase>
{
protected:
    int DrawFrame() override { return DrawColorWaveFrame(); }
};
class CFontFillAnimation final : public CShapeAnimationOf<106, CFontColorWaveFrameBase>
{
protected:
    int DrawFrame() override { return DrawColorWaveFrame(); }
};

// Bold while it plays.
class CFontBoldAppearAnimation final : public CShapeAnimationOf<107>
{
protected:
    int DrawFrame() override;
};

// The event's colour, bold, italic and underlined.
class CFontStyleImposingAnimation final : public CShapeAnimationOf<108>
{
protected:
    int DrawFrame() override;
};

// The event's colour while the text grows by half.
class CFontColorExtAnimation final : public CShapeAnimationOf<109>
{
protected:
    int DrawFrame() override;
};

// Each piece takes the event's colour, then the second colour, then its own.
class CFontColorTypingAnimation final : public CShapeAnimationOf<113>
{
protected:
    int DrawFrame() override;
};

} // namespace Stsa
