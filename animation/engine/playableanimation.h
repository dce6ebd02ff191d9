// A timeline group being played: the scheduler wraps each group in a
// playable group and advances it on every tick of the engine's timer. Each
// tick steps every event of the group through a small state machine whose
// state lives in the event (its play state): it waits for its begin time,
// starts, draws one frame of its shape animation per tick, repeats and ends.
// A step is carried out through a short-lived playable event, which is also
// what the shape animation sees of the event.
#pragma once

#include "animation/core/shapeanimation.h"
#include "document/pages/animationrecords.h"

namespace Stsa {

class CAnimationRandom;
class IAnimationShape;
class IShapeAnimationCatalog;
class IShapeAnimationEngineNotifySite;

// What playable events and animations reach through the engine.
class IShapeAnimationEngineSite
{
public:
    virtual ~IShapeAnimationEngineSite() = default;
    virtual IShapeAnimationViewSite* GetViewSite() const = 0;
    virtual IShapeAnimationEngineNotifySite* GetNotifySite() const = 0;
    virtual bool HasNotifySite() const = 0;
    // The shape animations the events play.
    virtual IShapeAnimationCatalog* GetCatalog() const = 0;
    // The show's generator for random picks.
    virtual CAnimationRandom& GetRandom() = 0;
};

// Play states of an event.
enum AnimationPlayState : int
{
    kEventWaiting = 0,
    kEventReady = 1,
    kEventPlaying = 2,
    kEventDone = 3,
    kEventDoneToo = 4,
    kEventStopping = 5
};

// An event waits this long past its begin time (and past the end of the
// play before each repetition) before it starts.
constexpr unsigned kEventStartLatency = 100;

class CPlayableAnimationGroup final
{
public:
    enum State : int
    {
        kIdle = 0,
        kRunning = 1,
        kPaused = 2,
        kStopped = 3,
        kFinished = 4
    };

    explicit CPlayableAnimationGroup(AnimationGroup* played) : group(played) {}

    // Milliseconds since the start (unsigned, so a wrap of the tick count
    // does no harm).
    DWORD Elapsed() const { return currentTick - startTick; }

    AnimationGroup* group; // not owned
    DWORD startTick = 0;   // moved forward by pauses
    DWORD currentTick = 0;
    int state = kIdle;
    DWORD pauseTick = 0;
};

// One step of one event.
class CPlayableAnimationEvent final : public IPlayAnimationEvent
{
public:
    CPlayableAnimationEvent(CPlayableAnimationGroup& playable, AnimationEvent& event,
                            IShapeAnimationEngineSite& site)
        : m_playable(playable), m_event(event), m_site(site)
    {}

    int GetShapeId(int* shapeId) const override;
    IShapeAnimationViewSite* GetViewSite() const override;
    IAnimationPropertyBag* GetProperties() const override { return &m_event.property; }
    int GetRepeatInfo(int* repeatCount, int* delay, int* savedRepeatCount, int* savedBegin,
                      int* repeatMode) const override;

    // Advances the event by its play state.
    void Step();
    // The progress of the event, or of its current text unit.
    double EventProgress() const;

private:
    void StartEvent();
    void PlayFrame();
    void FinishEvent();
    IAnimationShape* FindEventShape() const;
    IShapeAnimation* FindAnimation() const;
    // Plays every text unit of the shape's text (at the progress, or at 1
    // when final), or once when the units cannot be counted.
    void PlayTextUnits(IShapeAnimation& animation, IAnimationShape& shape, bool final);
    bool IsInstant() const;
    void SaveRepeatState();
    void RestoreRepeatState();
    void NotifyFinished();

    CPlayableAnimationGroup& m_playable;
    AnimationEvent& m_event;
    IShapeAnimationEngineSite& m_site;
};

// Puts every event back to waiting and starts the group at the tick.
void StartPlayableGroup(CPlayableAnimationGroup& playable, DWORD tick, IShapeAnimationEngineSite& site);
// Ends every event that is not done with its final frame; 0 (and nothing
// done) when every event is done already.
int StopPlayableGroup(CPlayableAnimationGroup& playable, IShapeAnimationEngineSite& site);
// One tick; 0 when the group is finished, never started or empty.
int TickPlayableGroup(CPlayableAnimationGroup& playable, DWORD tick, IShapeAnimationEngineSite& site);
bool AllEventsDone(const CPlayableAnimationGroup& playable);
void ResetEventStates(CPlayableAnimationGroup& playable);

} // namespace Stsa
