// The appearance animations: effects that change only the visibility and
// opacity of their target, or its size a little (fade in from an edge,
// transparency, blink, glimmer, flicker, slow disappearance, soften), and
// the random animation, which the engine resolves to another before it plays.
#pragma once

#include "animation/core/shapeanimationbase.h"

namespace Stsa {

// Changes nothing: a random event plays the animation the engine picked.
class CRandomAnimation final : public CShapeAnimationBase
{
public:
    static constexpr int kId = 1000;

protected:
    int DrawFrame() override { return 1; }
    int FillInfo(ShapeAnimationInfo* record) override;
};

// Fades in over the last nine tenths while sliding in from an edge.
class COpacityAppearAnimation final : public CShapeAnimationBase
{
public:
    static constexpr int kId = 43;

protected:
    int DrawFrame() override;
    int FillInfo(ShapeAnimationInfo* record) override;
};

// Half transparent while it plays.
class CTransparencyAnimation final : public CShapeAnimationBase
{
public:
    static constexpr int kId = 45;

protected:
    int DrawFrame() override;
    int FillInfo(ShapeAnimationInfo* record) override;
};

// Fades out and grows by a fifth to the middle, then back.
class CBlinkingAnimation final : public CShapeAnimationBase
{
public:
    static constexpr int kId = 52;

protected:
    int DrawFrame() override;
    int FillInfo(ShapeAnimationInfo* record) override;
};

// Fades out to the middle, then back in.
class CGlimmeringAnimation final : public CShapeAnimationBase
{
public:
    static constexpr int kId = 53;

protected:
    int DrawFrame() override;
    int FillInfo(ShapeAnimationInfo* record) override;
};

// Shows once and is hidden again at the end (entrance).
class CFlickerAnimation final : public CShapeAnimationBase
{
public:
    static constexpr int kId = 66;

protected:
    int DrawFrame() override;
    int FillInfo(ShapeAnimationInfo* record) override;
};

// Shows between the middle and nine tenths (exit).
class CFlicker2Animation final : public CShapeAnimationBase
{
public:
    static constexpr int kId = 75;

protected:
    int DrawFrame() override;
    int FillInfo(ShapeAnimationInfo* record) override;
};

// Drifts left by its width while fading out.
class CSlowlyDisappearAnimation final : public CShapeAnimationBase
{
public:
    static constexpr int kId = 79;

protected:
    int DrawFrame() override;
    int FillInfo(ShapeAnimationInfo* record) override;
};

// Fades to half opacity.
class CSoftenAnimation final : public CShapeAnimationBase
{
public:
    static constexpr int kId = 93;

protected:
    int DrawFrame() override;
    int FillInfo(ShapeAnimationInfo* record) override;
};

} // namespace Stsa
