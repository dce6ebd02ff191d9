// CZorShapeAnimationManager: connects one show view with the process-wide
// animation engine. It is the engine's notify site (groups start and end)
// and its view site (page geometry, the page's show shapes, the engine's
// window timer, the dirty rectangle that the next flush renders into the
// frame and repaints). It owns the current page's start animation, which
// sequences the slide's click groups: when the engine reports a group ended
// the next one starts when it starts by itself, and when none is left the
// view hears that all groups are done. Shape-triggered groups start here
// too. Everything runs on the show window's thread.
#pragma once

#include "animation/core/animationsite.h"
#include "animation/core/ruzupath.h"
#include "ruzu/animation/ruzustartanimation.h"

#include <memory>

namespace Stsa {

class AnimationTimeline;
class CZorRuzuPage;
class IShapeAnimationEngine;
class RuzuFrameBuffers;

// What the manager needs of its view.
class IZorRuzuAnimationManagerSite
{
public:
    virtual void OnAnimationGroupStarted(AnimationGroup* group) { (void)group; }
    // The sound an event plays as it starts.
    virtual void PlayEffectSound(const AnimationEvent& event) { (void)event; }
    virtual void StartShapeMedia(int shapeId, int loop) { (void)shapeId, (void)loop; }
    virtual void PauseShapeMedia(int shapeId, int loop) { (void)shapeId, (void)loop; }
    virtual void StopShapeMedia(int shapeId) { (void)shapeId; }
    // The shape moved: its movie's picture area follows.
    virtual void MoveShapeMedia(int shapeId) { (void)shapeId; }
    // Every group of the page has played: the view shows the page as shown
    // and starts its automatic advance.
    virtual void OnAllGroupsDone() = 0;
    // Renders the page rectangle (page pixels; empty: all) into the frame
    // and repaints it.
    virtual void RedrawPageRect(const RECT& rect) = 0;
    // The show's other views render and repaint the rectangle.
    virtual void RedrawOtherViews(const RECT& rect) { (void)rect; }
    // The program's main frame refreshes its user interface (its commands'
    // states); nothing without a frame.
    virtual void RefreshFrameUI() {}

    // The view's geometry and state.
    virtual float GetViewZoom() const = 0;
    // The page's rectangle in the window (device pixels); empty without one.
    virtual RECT GetViewPageRect() const = 0;
    virtual SIZE GetViewClientSize() const = 0;
    // Repaints the device rectangle of the window without erasing.
    virtual void InvalidateDeviceRect(const RECT& rect) = 0;
    // 1 page shown, 2 transition playing, 3 click groups playing.
    virtual int GetRuzuState() const = 0;
    virtual void SetRuzuState(int state) = 0;
    // The engine's window timer.
    virtual int StartViewTimer(UINT id, UINT milliseconds) = 0;
    virtual int StopViewTimer(UINT id) = 0;

protected:
    ~IZorRuzuAnimationManagerSite() = default;
};

class CZorShapeAnimationManager final : public IShapeAnimationEngineNotifySite, public IShapeAnimationViewSite
{
public:
    // The engine: the process-wide one when none is given.
    CZorShapeAnimationManager(RuzuFrameBuffers& buffers, IZorRuzuAnimationManagerSite* site,
                              IShapeAnimationEngine* engine = nullptr);
    ~CZorShapeAnimationManager() override;
    CZorShapeAnimationManager(const CZorShapeAnimationManager&) = delete;
    CZorShapeAnimationManager& operator=(const CZorShapeAnimationManager&) = delete;

    // A new start animation for the current page's timeline: its first
    // group starts when it starts by itself and the view enters state 3.
    // 0 when the page has no group to play.
    int StartPageAnimations();
    // Starts the trigger shape's next sequence; 0 when it has none.
    int TriggerShapeAnimation(int shapeId);
    // Every tick of the engine's window timer.
    void OnEngineTimer(UINT timerId);
    // Stops whatever plays and forgets the page's sequence (the page goes).
    void StopPage();

    IZorRuzuStartAnimation* GetStartAnimation() const { return m_start.get(); }
    IShapeAnimationEngine& GetEngine() const { return m_engine; }
    const RECT& GetDirtyRect() const { return m_dirty; }
    // The timeline of the page being played; null without one.
    AnimationTimeline* GetCurrentTimeline() const;

    // IShapeAnimationEngineNotifySite.
    int OnGroupStarted(AnimationGroup* group) override;
    int OnGroupFinished(AnimationGroup* group) override;
    int OnGroupStopped(AnimationGroup* group) override;
    int OnGroupProgress(AnimationGroup* group, DWORD elapsed) override;
    int OnEventStarted(AnimationGroup* group, AnimationEvent* event) override;
    int OnEventFinished(AnimationGroup* group, AnimationEvent* event) override;

    // IShapeAnimationViewSite.
    int GetPageViewRect(RECT* rect) override;
    int GetPageRect(RECT* rect) override;
    int SetTimer(UINT id, UINT milliseconds) override;
    int KillTimer(UINT id) override;
    IShapeContainer* GetShapeContainer() override;
    IShapeDrawer* GetShapeDrawer() override { return &m_drawer; }
    int PlayMedia(int shapeId, int loop) override;
    int ToggleMediaPause(int shapeId, int loop) override;
    int StopMedia(int shapeId) override;
    int MoveMediaWindow(int shapeId) override;
    int AddDirtyRect(const RECT& rect) override;
    int FlushDirtyRect() override;
    IRuzuTextContainer* GetRuzuTextContainer() override;
    const ShapeBuildList* GetBuildList() override;

private:
    CZorRuzuPage* CurrentPage() const;

    RuzuFrameBuffers& m_buffers;
    IZorRuzuAnimationManagerSite* m_site;
    IShapeAnimationEngine& m_engine;
    CZorRuzuShapeDrawer m_drawer;
    RECT m_dirty{};
    std::unique_ptr<IZorRuzuStartAnimation> m_start;
};

} // namespace Stsa
