/*
 * Turns the ticks of a running group into frames of shape animations. TickPlayableGroup stores the
 * tick and wraps each event in a temporary object whose Step acts on the play state, so whatever
 * must last until the next tick is kept in the event or the group. PlayFrame passes that object to
 * the animation, which reads the shape id, the view site and the properties through it.
 * StartPlayableGroup has to come first, since an idle group ignores ticks.
 */
#include "animation/engine/playableanimation.h"

#include "animation/core/animationrandom.h"
#include "animation/core/animationsite.h"
#include "animation/engine/shapeanimationcatalog.h"

namespace Stsa {

// ---- the event as animations see it

int CPlayableAnimationEvent::GetShapeId(int* shapeId) const
{
    if (!shapeId) return 0;
    *shapeId = m_event.shapeId;
    return 1;
}

IShapeAnimationViewSite* CPlayableAnimationEvent::GetViewSite() const
{
    return m_site.GetViewSite();
}

int CPlayableAnimationEvent::GetRepeatInfo(int* repeatCount, int* delay, int* savedRepeatCount,
                                           int* savedBegin, int* repeatMode) const
{
    if (repeatCount) *repeatCount = m_event.repeatCount;
    if (delay) *delay = m_event.delay;
    if (savedRepeatCount) *savedRepeatCount = m_event.savedRepeatCount;
    if (savedBegin) *savedBegin = m_event.savedBegin;
    if (repeatMode) *repeatMode = m_event.repeatMode;
    return 1;
}

// ---- steps

void CPlayableAnimationEvent::Step()
{
    const long long elapsed = m_playable.Elapsed();
    switch (m_event.playState) {
    case kEventWaiting:
        // Widened to 64 bits because begin is signed and the latency unsigned: in 32 bits a sum
        // below zero would wrap to a huge value. With begin 500 the event turns ready on the first
        // tick at 600 or later, starts on the next tick and draws on the one after.
        if (elapsed >= static_cast<long long>(m_event.begin) + kEventStartLatency)
            m_event.playState = kEventReady;
        break;
    case kEventReady:
        if (elapsed >= m_event.begin) {
            StartEvent();
            // Sent after StartEvent, so the listener already finds the playing state and the
            // animation a random effect settled on.
            if (m_site.HasNotifySite()) m_site.GetNotifySite()->OnEventStarted(m_playable.group, &m_event);
        }
        break;
    case kEventPlaying:
        PlayFrame();
        break;
    case kEventStopping:
        FinishEvent();
        break;
    default:
        break;
    }
}

IAnimationShape* CPlayableAnimationEvent::FindEventShape() const
{
    IShapeAnimationViewSite* site = m_site.GetViewSite();
    IShapeContainer* container = site ? site->GetShapeContainer() : nullptr;
    return container ? container->FindShape(m_event.shapeId, 1) : nullptr;
}

IShapeAnimation* CPlayableAnimationEvent::FindAnimation() const
{
    IShapeAnimationCatalog* catalog = m_site.GetCatalog();
    if (!catalog) return nullptr;
    // StartEvent stores its pick apart and leaves animationId at the random id, so each new start
    // picks again.
    const int id =
        m_event.animationId == catalog->GetRandomId() ? m_event.resolvedAnimationId : m_event.animationId;
    return catalog->Find(id);
}

// Tests the event's own id, not the animation a random effect resolved to.
bool CPlayableAnimationEvent::IsInstant() const
{
    IShapeAnimationCatalog* catalog = m_site.GetCatalog();
    return catalog && AnimationHasOptions(m_event.animationId, catalog);
}

void CPlayableAnimationEvent::StartEvent()
{
    m_event.playState = kEventPlaying;
    IShapeAnimationCatalog* catalog = m_site.GetCatalog();
    if (catalog && m_event.animationId == catalog->GetRandomId()) {
        // A random effect plays an animation of its own effect class.
        int effectClass = 0;
        // Classes 1 and 2 are single bits and serve directly as the mask; with 0, PickRandom
        // ignores the class.
        const int classMask =
            m_event.property.GetEffectClass(&effectClass) && (effectClass == 1 || effectClass == 2)
                ? effectClass
                : 0;
        m_event.resolvedAnimationId = catalog->PickRandom(m_site.GetRandom(), classMask);
        ShapeAnimationInfo info;
        if (IShapeAnimation* animation = catalog->Find(m_event.resolvedAnimationId);
            animation && animation->GetInfo(&info)) {
            // One of the directions the animation accepts, each as likely.
            const int mask = info.options.words[AnimationOptionBlock::kDirectionMask];
            int count = 0;
            for (int bit = 0; bit < 19; ++bit)
                if (mask & (1 << bit)) ++count;
            int direction = 0;
            if (count > 0) {
                // The pick counts down over set bits only. With mask 10, bits 1 and 3 are set and
                // count is 2: a pick of 1 passes bit 1, drops to 0 and stops at bit 3, giving
                // direction 8.
                int pick = m_site.GetRandom().Below(count);
                for (int bit = 0; bit < 19; ++bit)
                    if ((mask & (1 << bit)) && pick-- == 0) {
                        direction = 1 << bit;
                        break;
                    }
            }
            m_event.property.SetDirection(direction);
        }
    }
    if (IAnimationShape* shape = FindEventShape()) shape->SetPlaying(1);
}

// Drives one animation object through the units by moving the unit index in the event's property
// bag. The index must be set before each Play, because EventProgress reads it to time that unit.
void CPlayableAnimationEvent::PlayTextUnits(IShapeAnimation& animation, IAnimationShape& shape, bool final)
{
    IShapeAnimationViewSite* site = m_site.GetViewSite();
    IRuzuTextContainer* texts = site ? site->GetRuzuTextContainer() : nullptr;
    int id = 0;
    IRuzuText* text = texts && shape.GetId(&id) ? texts->FindRuzuText(id) : nullptr;
    AnimationEventProperty& bag = m_event.property;
    int kind = 0;
    bag.GetTextUnit(&kind);
    int count = 0;
    if (!text || !text->CountTextUnits(bag.GetParagraphIndex(), kind, &count) || count <= 0) {
        animation.Play(this, final ? 1.0 : EventProgress());
        return;
    }
    bag.SetUnitIndex(0);
    for (int i = 0; i < count; ++i) {
        animation.Play(this, final ? 1.0 : EventProgress());
        if (i + 1 < count) bag.SetUnitIndex(i + 1);
    }
}

void CPlayableAnimationEvent::PlayFrame()
{
    // An event whose animation is unknown draws nothing but keeps its time,
    // so that its group ends.
    IShapeAnimation* animation = FindAnimation();
    AnimationEventProperty& bag = m_event.property;
    IAnimationShape* shape = FindEventShape();
    if (animation && shape && shape->HasText()) {
        shape->SetBuildKey(bag.GetBuildKey());
        int kind = 0;
        bag.GetTextUnit(&kind);
        shape->SetTextUnit(kind);
        if (bag.GetAnimateShapeFlag())
            animation->Play(this, EventProgress());
        else
            PlayTextUnits(*animation, *shape, false);
    } else if (animation) {
        animation->Play(this, EventProgress());
    }

    // A media effect ends after its first frame.
    int effectClass = 0;
    if (bag.GetEffectClass(&effectClass) && effectClass == 8) {
        m_event.playState = kEventDone;
        if (shape) shape->SetPlaying(0);
        NotifyFinished();
        return;
    }
    SaveRepeatState();
    const long long elapsed = m_playable.Elapsed();
    // The frame is drawn before this test, so an effect timed as a whole has already been shown at
    // progress 1 when it ends.
    if (elapsed < static_cast<long long>(m_event.begin) + m_event.duration) return;

    // The play has ended: again, or done.
    if (!IsInstant() && (m_event.repeatMode == 1 || m_event.repeatMode == 2 || m_event.repeatCount > 1)) {
        m_event.playState = kEventWaiting;
        // The next play is timed from this tick, so a late end delays it instead of shortening it.
        m_event.begin = static_cast<int>(elapsed);
        if (m_event.repeatCount >= 2) --m_event.repeatCount;
        return;
    }
    m_event.playState = kEventDone;
    if (shape) shape->SetPlaying(0);
    RestoreRepeatState();
    NotifyFinished();
}

// Draws the end state at progress 1 however far the event had come, even if it was still waiting.
// It sends no finish notice for the event; StopPlayableGroup reports the group once.
void CPlayableAnimationEvent::FinishEvent()
{
    IShapeAnimation* animation = FindAnimation();
    IAnimationShape* shape = FindEventShape();
    if (animation) {
        if (!shape || shape->IsStaticShape() || !shape->HasText() || m_event.property.GetAnimateShapeFlag())
            animation->Play(this, 1.0);
        else
            PlayTextUnits(*animation, *shape, true);
    }
    if (shape) shape->SetPlaying(0);
    RestoreRepeatState();
}

void CPlayableAnimationEvent::NotifyFinished()
{
    if (m_site.HasNotifySite()) m_site.GetNotifySite()->OnEventFinished(m_playable.group, &m_event);
}

void CPlayableAnimationEvent::SaveRepeatState()
{
    // Runs on every frame, but -1 in both fields marks that nothing is saved, so only the first
    // frame stores. Saving again after a repeat would keep the shifted begin and the lowered count
    // instead of the originals.
    if (m_event.savedBegin == -1 && m_event.savedRepeatCount == -1) {
        m_event.savedBegin = m_event.begin;
        m_event.savedRepeatCount = m_event.repeatCount;
    }
}

void CPlayableAnimationEvent::RestoreRepeatState()
{
    if (m_event.savedRepeatCount == -1) return;
    m_event.repeatCount = m_event.savedRepeatCount;
    m_event.begin = m_event.savedBegin;
    m_event.savedRepeatCount = -1;
    m_event.savedBegin = -1;
}

double CPlayableAnimationEvent::EventProgress() const
{
    const double elapsed = double(m_playable.Elapsed());
    const AnimationEventProperty& bag = m_event.property;
    int kind = 0;
    bag.GetTextUnit(&kind);
    IAnimationShape* shape = FindEventShape();
    IShapeAnimationViewSite* site = m_site.GetViewSite();
    // A unit has its own timing only if the shape has text, a unit index and kind are set, and the
    // shape is not animated as a whole. Otherwise the event's begin and duration decide.
    if (shape && shape->HasText() && bag.GetUnitIndex() >= 0 && site && !bag.GetAnimateShapeFlag() &&
        kind != 0) {
        IRuzuTextContainer* texts = site->GetRuzuTextContainer();
        int id = 0;
        IRuzuText* text = texts && shape->GetId(&id) ? texts->FindRuzuText(id) : nullptr;
        int count = 0;
        if (text && text->CountTextUnits(bag.GetParagraphIndex(), kind, &count)) {
            // Each unit starts a delay after the one before: a percentage of
            // the unit's duration, or seconds for the instant animations.
            const bool instant = IsInstant();
            double delay = 0;
            bag.GetUnitDelay(&delay);
            delay *= instant ? 1000.0 : 0.01;
            const unsigned unitDuration = static_cast<unsigned>(bag.unitDuration);
            const double unit = double(bag.GetUnitIndex());
            // With begin 500, a unit duration of 1000 and a delay of 50 percent, unit 2 starts at
            // 500 + 2 × 1000 × 0.5 = 1500, so at 1750 its progress is 0.25. For an instant
            // animation a delay of 0.2 seconds becomes 200, and unit 2 starts 400 ms after begin.
            const double offset = instant ? unit * delay : unit * double(unitDuration) * delay;
            const double start = double(m_event.begin) + offset;
            if (elapsed <= start) return 0.0;
            // A unit without duration jumps from 0 to 1 once its start has passed, which also
            // keeps zero out of the division below.
            if (elapsed > start + double(unitDuration) || unitDuration == 0) return 1.0;
            const double progress =
                double(static_cast<unsigned>(static_cast<long long>(elapsed - start))) / double(unitDuration);
            return progress < 0.0 ? 0.0 : progress > 1.0 ? 1.0 : progress;
        }
    }
    const double begin = double(m_event.begin);
    if (elapsed <= begin) return 0.0;
    if (elapsed >= begin + double(m_event.duration) || m_event.duration <= 0) return 1.0;
    return (elapsed - begin) / double(m_event.duration);
}

// ---- groups

void ResetEventStates(CPlayableAnimationGroup& playable)
{
    if (!playable.group) return;
    for (int i = 0; i < playable.group->EventCount(); ++i)
        playable.group->EventAt(i)->playState = kEventWaiting;
}

void StartPlayableGroup(CPlayableAnimationGroup& playable, DWORD tick, IShapeAnimationEngineSite& site)
{
    ResetEventStates(playable);
    // Both ticks are equal, so elapsed time starts at 0 and the events' begin times count from
    // here.
    playable.startTick = tick;
    playable.currentTick = tick;
    playable.state = CPlayableAnimationGroup::kRunning;
    if (site.HasNotifySite()) site.GetNotifySite()->OnGroupStarted(playable.group);
}

// A missing or empty group counts as done. StopPlayableGroup relies on this to return before it
// uses the group pointer.
bool AllEventsDone(const CPlayableAnimationGroup& playable)
{
    const AnimationGroup* group = playable.group;
    if (!group) return true;
    for (int i = 0; i < group->EventCount(); ++i)
        if (group->EventAt(i)->playState != kEventDone) return false;
    return true;
}

int StopPlayableGroup(CPlayableAnimationGroup& playable, IShapeAnimationEngineSite& site)
{
    if (AllEventsDone(playable)) return 0;
    AnimationGroup* group = playable.group;
    const int count = group->EventCount();
    for (int i = 0; i < count; ++i) {
        AnimationEvent* event = group->EventAt(i);
        if (!event || event->playState == kEventDone) continue;
        // Forcing this state makes Step go straight to FinishEvent, whether the event was waiting
        // or in mid-play.
        event->playState = kEventStopping;
        CPlayableAnimationEvent(playable, *event, site).Step();
    }
    playable.state = CPlayableAnimationGroup::kStopped;
    if (site.HasNotifySite()) site.GetNotifySite()->OnGroupStopped(group);
    return 1;
}

int TickPlayableGroup(CPlayableAnimationGroup& playable, DWORD tick, IShapeAnimationEngineSite& site)
{
    AnimationGroup* group = playable.group;
    if (playable.state == CPlayableAnimationGroup::kIdle ||
        playable.state == CPlayableAnimationGroup::kFinished || !group || group->EventCount() == 0)
        return 0;
    // The 1 tells the caller that the group is still alive. The current tick is left alone, so
    // elapsed time stands still.
    if (playable.state == CPlayableAnimationGroup::kPaused) return 1;
    playable.currentTick = tick;
    const int count = group->EventCount();
    for (int i = 0; i < count; ++i)
        if (AnimationEvent* event = group->EventAt(i)) CPlayableAnimationEvent(playable, *event, site).Step();
    // Progress goes out before the end test, so the last tick is reported too.
    if (site.HasNotifySite()) site.GetNotifySite()->OnGroupProgress(group, playable.Elapsed());
    if (AllEventsDone(playable)) {
        playable.state = CPlayableAnimationGroup::kFinished;
        return 0;
    }
    return 1;
}

} // namespace Stsa
