// Craft transitions: each frame composes the old, new and blank page images
// into the work buffer itself: cross-fades, cuts, pushes and slides.
#pragma once

#include "animation/transitions/transitionbase.h"

namespace Stsa {

class CCraftTransition : public CTransitionBase
{
protected:
    // The lock around Draw.
    int Step(double progress) override;
    // Draws and presents the frame of the stored progress; 0 without a site
    // or surface.
    virtual int Draw(double progress);
    // Composes the frame on the surface; page: the page rectangle.
    virtual void Compose(ITransitionSurface& surface, const RECT& page, double progress) = 0;
};

// The new page pushes the old one out (1 from the left, 2 from the right,
// 4 from the top, 8 from the bottom).
class CPushTransition final : public CCraftTransition
{
protected:
    void Compose(ITransitionSurface& surface, const RECT& page, double progress) override;
    int FillInfo(TransitionInfo* info) override;
};

// The old page slides away and uncovers the new one (the eight directions).
class CSlideTransition final : public CCraftTransition
{
protected:
    void Compose(ITransitionSurface& surface, const RECT& page, double progress) override;
    int FillInfo(TransitionInfo* info) override;
};

// The new page slides in over the old one.
class CSlideInTransition final : public CCraftTransition
{
protected:
    void Compose(ITransitionSurface& surface, const RECT& page, double progress) override;
    int FillInfo(TransitionInfo* info) override;
};

// The new page fades in over the old one.
class CDissolveTransition final : public CCraftTransition
{
protected:
    int Draw(double progress) override;
    void Compose(ITransitionSurface&, const RECT&, double) override {}
    int FillInfo(TransitionInfo* info) override;
};

// The new page fades in over the blank page.
class CFadeInTransition final : public CCraftTransition
{
protected:
    int Draw(double progress) override;
    void Compose(ITransitionSurface&, const RECT&, double) override {}
    int FillInfo(TransitionInfo* info) override;
};

// The blank page, then the new page once the progress passes 0.2.
class CCutToBackTransition final : public CCraftTransition
{
protected:
    void Compose(ITransitionSurface& surface, const RECT& page, double progress) override;
    int FillInfo(TransitionInfo* info) override;
};

// Stands for a transition picked at random; the catalog picks one before a
// transition plays, so it draws nothing.
class CRandomTransition final : public CCraftTransition
{
protected:
    int Draw(double) override { return 1; }
    void Compose(ITransitionSurface&, const RECT&, double) override {}
    int FillInfo(TransitionInfo* info) override;
};

} // namespace Stsa
