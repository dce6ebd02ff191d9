// Start animations: a start animation steps through the click groups of one
// slide's timeline and starts them in the animation engine. The show's shape
// animation manager owns the current one; a next step first asks it for a
// group to play, and only when none is left does the show move on to the
// next page. Three kinds share one contract: the run kind (the show: a group
// starts by itself only when its trigger says so), the play kind (every
// group starts when asked) and the preview kind (plays the preview groups,
// or the single spare group when there are none).
#pragma once

#include <memory>

namespace Stsa {

class AnimationGroup;
class AnimationTimeline;
class IShapeAnimationEngine;
class IShapeAnimationViewSite;

class IZorRuzuStartAnimation
{
public:
    virtual ~IZorRuzuStartAnimation() = default;
    // Starts the current group (the run kind: only a group that starts by
    // itself).
    virtual void Start() = 0;
    // Ends the current group at once when it is running, else starts it; 0
    // when there is no current group.
    virtual int Next() = 0;
    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;
    virtual void StopAll() = 0;
    // Back to the first group; that group (null when none).
    virtual AnimationGroup* Reset() = 0;
    // On to the following group; that group (null when none).
    virtual AnimationGroup* Advance() = 0;
    virtual AnimationGroup* CurrentGroup() = 0;
    // Whether the current group has been started and is still playing.
    virtual bool CurrentGroupPlaying() = 0;
    // The timeline it steps through (null for none).
    virtual AnimationTimeline* GetTimeline() const = 0;
};

class CZorRuzuStartAnimation : public IZorRuzuStartAnimation
{
public:
    // The view site is given to the engine when its clock has to start;
    // the timeline may be null (then every step answers none).
    CZorRuzuStartAnimation(IShapeAnimationEngine& engine, IShapeAnimationViewSite* viewSite,
                           AnimationTimeline* timeline);

    int Next() override;
    void PauseAll() override;
    void ResumeAll() override;
    void StopAll() override;
    AnimationGroup* Reset() override;
    AnimationGroup* Advance() override;
    AnimationGroup* CurrentGroup() override;
    bool CurrentGroupPlaying() override;
    AnimationTimeline* GetTimeline() const override { return m_timeline; }

protected:
    // Prepares and starts the current group, then the engine's clock when
    // it is not running; 0 when there is no group or it cannot be prepared.
    int StartCurrentGroup();
    // The current click group: the spare group is dropped and shape-trigger
    // groups are stepped over.
    AnimationGroup* CurrentClickGroup();

    IShapeAnimationEngine& m_engine;
    IShapeAnimationViewSite* m_viewSite;
    AnimationTimeline* m_timeline;
};

class CZorRuzuStartRunAnimation final : public CZorRuzuStartAnimation
{
public:
    using CZorRuzuStartAnimation::CZorRuzuStartAnimation;
    void Start() override;
};

class CZorRuzuStartPlayAnimation final : public CZorRuzuStartAnimation
{
public:
    using CZorRuzuStartAnimation::CZorRuzuStartAnimation;
    void Start() override { StartCurrentGroup(); }
};

class CZorRuzuStartPreviewAnimation final : public CZorRuzuStartAnimation
{
public:
    using CZorRuzuStartAnimation::CZorRuzuStartAnimation;
    void Start() override { StartCurrentGroup(); }
    AnimationGroup* Reset() override;
    AnimationGroup* Advance() override;
    AnimationGroup* CurrentGroup() override;
};

class CZorRuzuStartAnimationFactory
{
public:
    enum Kind : int
    {
        kRun = 0,
        kPlay = 1,
        kPreview = 2
    };
    // A start animation of the kind; null for another kind.
    [[nodiscard]] static std::unique_ptr<IZorRuzuStartAnimation> Create(int kind,
                                                                        IShapeAnimationEngine& engine,
                                                                        IShapeAnimationViewSite* viewSite,
                                                                        AnimationTimeline* timeline);
};

} // namespace Stsa
