/*
 * Plays animation groups on a window timer: the engine holds the view site, the notify site and
 * the timer flag, while its scheduler owns one playable group for each scheduled AnimationGroup. A
 * timer message goes through OnTimer into the scheduler's Tick, which steps the groups, drops
 * those that ended, reports them and flushes the view's dirty rectangle; a result of 0 stops the
 * timer. A group has to be added before it can be started, paused or stopped. The sites may call
 * back into the scheduler, so loops that call out walk a copy of the group pointers, and what is
 * removed during the stepping stays alive in m_removed until it is over.
 */
#include "animation/engine/shapeanimationengine.h"

#include "animation/core/animationsite.h"
#include "animation/engine/shapeanimationcatalog.h"
#include "platform/base/tickcount.h"

#include <algorithm>

namespace Stsa {

DWORD CWin32SysGetTickCounter::Now() const
{
    // GetTickCount wraps to 0 after about 49.7 days, so times are to be compared by unsigned
    // subtraction, which stays right across the wrap.
    return m_source ? m_source(m_context) : GetTickCount();
}

// ---- scheduler

template <class Counter>
CPlayableAnimationGroup* CActivityScheduler<Counter>::Find(const AnimationGroup* group) const
{
    // Null matches no entry, so the methods built on this lookup treat a null group as one that is
    // not scheduled.
    if (!group) return nullptr;
    for (const std::unique_ptr<CPlayableAnimationGroup>& playable : m_groups)
        if (playable->group == group) return playable.get();
    return nullptr;
}

// Adding a group twice is harmless: the existing playable group keeps its state and the result is
// 1 again. Only a null group gives 0.
template <class Counter>
int CActivityScheduler<Counter>::Add(AnimationGroup* group)
{
    if (!group) return 0;
    if (!Find(group)) m_groups.push_back(std::make_unique<CPlayableAnimationGroup>(group));
    return 1;
}

// Starts the group whatever its state, while StartAll passes over groups that are not idle.
template <class Counter>
int CActivityScheduler<Counter>::StartOne(AnimationGroup* group)
{
    CPlayableAnimationGroup* playable = Find(group);
    if (!playable) return 0;
    StartPlayableGroup(*playable, m_counter.Now(), m_site);
    return 1;
}

template <class Counter>
int CActivityScheduler<Counter>::StartAll()
{
    // The notify site may stop (and so delete) groups as each one starts:
    // each group is looked up again.
    std::vector<AnimationGroup*> groups;
    for (const std::unique_ptr<CPlayableAnimationGroup>& playable : m_groups)
        groups.push_back(playable->group);
    for (AnimationGroup* group : groups) {
        CPlayableAnimationGroup* playable = Find(group);
        if (playable && playable->state == CPlayableAnimationGroup::kIdle)
            StartPlayableGroup(*playable, m_counter.Now(), m_site);
    }
    return 1;
}

// The stopped group stays in the list; the engine's StopGroup removes it afterwards.
template <class Counter>
int CActivityScheduler<Counter>::StopOne(AnimationGroup* group)
{
    CPlayableAnimationGroup* playable = Find(group);
    return playable ? StopPlayableGroup(*playable, m_site) : 0;
}

template <class Counter>
int CActivityScheduler<Counter>::StopAll()
{
    // The notify site may change the list: each group is looked up again.
    std::vector<AnimationGroup*> groups;
    for (const std::unique_ptr<CPlayableAnimationGroup>& playable : m_groups)
        groups.push_back(playable->group);
    for (AnimationGroup* group : groups)
        if (CPlayableAnimationGroup* playable = Find(group)) StopPlayableGroup(*playable, m_site);
    return 1;
}

// Only a running group can be paused. The tick stored here is what Resume needs to take the pause
// out of the elapsed time.
template <class Counter>
int CActivityScheduler<Counter>::PauseOne(AnimationGroup* group)
{
    CPlayableAnimationGroup* playable = Find(group);
    if (!playable || playable->state != CPlayableAnimationGroup::kRunning) return 0;
    playable->pauseTick = m_counter.Now();
    playable->state = CPlayableAnimationGroup::kPaused;
    return 1;
}

template <class Counter>
int CActivityScheduler<Counter>::PauseAll()
{
    // This state makes Tick return early, so groups started during the pause do not advance
    // either. ResumeOne does not lift it; ResumeAll does.
    m_state = kPaused;
    for (const std::unique_ptr<CPlayableAnimationGroup>& playable : m_groups)
        if (playable->state == CPlayableAnimationGroup::kRunning) {
            playable->pauseTick = m_counter.Now();
            playable->state = CPlayableAnimationGroup::kPaused;
        }
    return 1;
}

// Moves the start forward by the length of the pause. Started at 1000, paused at 1500 and resumed
// at 1800, the group gets start tick 1300, so its elapsed time is 500 as it was when the pause
// began.
template <class Counter>
void CActivityScheduler<Counter>::Resume(CPlayableAnimationGroup& playable, DWORD now)
{
    playable.state = CPlayableAnimationGroup::kRunning;
    // The time spent paused does not count.
    if (now != playable.pauseTick) playable.startTick += now - playable.pauseTick;
}

template <class Counter>
int CActivityScheduler<Counter>::ResumeOne(AnimationGroup* group)
{
    CPlayableAnimationGroup* playable = Find(group);
    if (!playable) return 0;
    // A group that is not paused is left alone, yet the result is still 1 because the group was
    // found.
    if (playable->state == CPlayableAnimationGroup::kPaused) Resume(*playable, m_counter.Now());
    return 1;
}

template <class Counter>
int CActivityScheduler<Counter>::ResumeAll()
{
    m_state = kResumed;
    for (const std::unique_ptr<CPlayableAnimationGroup>& playable : m_groups)
        if (playable->state == CPlayableAnimationGroup::kPaused) Resume(*playable, m_counter.Now());
    return 1;
}

template <class Counter>
int CActivityScheduler<Counter>::Tick()
{
    // Reports 1 although nothing moves: a 0 would make OnTimer kill the timer, and nothing would
    // advance after ResumeAll.
    if (m_state == kPaused) return 1;
    if (m_groups.empty()) return 0;
    // The notify site may stop groups while they are ticked: the groups
    // are walked by what they play and looked up afresh.
    std::vector<AnimationGroup*> groups;
    for (const std::unique_ptr<CPlayableAnimationGroup>& playable : m_groups)
        groups.push_back(playable->group);
    // Ended groups are only collected here and removed after the loop, once nothing is being
    // stepped.
    std::vector<AnimationGroup*> ended;
    m_ticking = true;
    for (AnimationGroup* group : groups) {
        CPlayableAnimationGroup* playable = Find(group);
        if (!playable || playable->state == CPlayableAnimationGroup::kFinished) continue;
        if (!TickPlayableGroup(*playable, m_counter.Now(), m_site)) ended.push_back(group);
    }
    m_ticking = false;
    DeleteRemoved();
    // Remove fails for a group that a callback has already taken out, so its end is not reported
    // from here a second time.
    for (AnimationGroup* group : ended)
        if (Remove(group) && m_site.HasNotifySite()) m_site.GetNotifySite()->OnGroupFinished(group);
    if (IShapeAnimationViewSite* view = m_site.GetViewSite()) view->FlushDirtyRect();
    // Checked after the callbacks, so a group they added counts as well. An empty list passes as
    // done.
    const bool allDone = std::all_of(m_groups.begin(), m_groups.end(),
                                     [](const auto& playable) { return AllEventsDone(*playable); });
    if (allDone) {
        m_state = kIdle;
        return 0;
    }
    return 1;
}

template <class Counter>
bool CActivityScheduler<Counter>::Remove(AnimationGroup* group)
{
    const auto it = std::find_if(m_groups.begin(), m_groups.end(),
                                 [group](const auto& playable) { return group && playable->group == group; });
    if (it == m_groups.end()) return false;
    // Taken out of the list before it is destroyed, so the list is already consistent when the
    // destructor runs.
    std::unique_ptr<CPlayableAnimationGroup> playable = std::move(*it);
    m_groups.erase(it);
    // A tick that runs may still be stepping it: it goes at the tick's end.
    if (m_ticking) m_removed.push_back(std::move(playable));
    return true;
}

// The swap leaves m_removed empty before the first destructor runs.
template <class Counter>
void CActivityScheduler<Counter>::DeleteRemoved()
{
    std::vector<std::unique_ptr<CPlayableAnimationGroup>> removed;
    removed.swap(m_removed);
}

template <class Counter>
void CActivityScheduler<Counter>::DeleteAll()
{
    std::vector<std::unique_ptr<CPlayableAnimationGroup>> groups;
    groups.swap(m_groups);
    // During a tick the list is emptied at once, but the objects wait for DeleteRemoved at the end
    // of the stepping.
    if (m_ticking) {
        for (std::unique_ptr<CPlayableAnimationGroup>& playable : groups)
            m_removed.push_back(std::move(playable));
        return;
    }
    groups.clear();
    DeleteRemoved();
}

// The header declares this instantiation extern, and the member bodies exist only here; another
// counter type would need its own line.
template class CActivityScheduler<CWin32SysGetTickCounter>;

// ---- engine

CShapeAnimationEngine& CShapeAnimationEngine::Instance()
{
    static CShapeAnimationEngine engine;
    return engine;
}

CShapeAnimationEngine::CShapeAnimationEngine() = default;

CShapeAnimationEngine::~CShapeAnimationEngine()
{
    // The scheduler is the first member and would be destroyed last; its groups go here, while the
    // engine's other members still exist.
    m_scheduler.DeleteAll();
}

IShapeAnimationCatalog* CShapeAnimationEngine::GetCatalog() const
{
    return m_catalog ? m_catalog : CShapeAnimationCatalog::Instance();
}

int CShapeAnimationEngine::Schedule(AnimationGroup* group)
{
    return m_scheduler.Add(group);
}

int CShapeAnimationEngine::StartGroup(AnimationGroup* group)
{
    return m_scheduler.StartOne(group);
}

// A group that is already scheduled is started again, since Add returns 1 for it too.
int CShapeAnimationEngine::AddAndStart(AnimationGroup* group)
{
    const int added = m_scheduler.Add(group);
    return added ? m_scheduler.StartOne(group) : added;
}

// The notify site is called last, when the group is off the list and the timer is settled. If this
// was the last group the timer is off, and playing anything further needs a new Start.
int CShapeAnimationEngine::StopGroup(AnimationGroup* group)
{
    if (!m_scheduler.StopOne(group)) return 0;
    m_scheduler.Remove(group);
    if (m_scheduler.IsEmpty()) {
        if (m_viewSite) m_viewSite->KillTimer(kTimerId);
        m_timerRunning = 0;
    }
    if (m_viewSite) m_viewSite->FlushDirtyRect();
    if (m_notifySite) m_notifySite->OnGroupFinished(group);
    return 1;
}

int CShapeAnimationEngine::PauseGroup(AnimationGroup* group)
{
    return m_scheduler.PauseOne(group);
}

int CShapeAnimationEngine::ResumeGroup(AnimationGroup* group)
{
    return m_scheduler.ResumeOne(group);
}

int CShapeAnimationEngine::Start(IShapeAnimationViewSite* viewSite)
{
    // While the timer runs a second Start changes nothing, and the first view site stays in use.
    if (m_timerRunning) return 0;
    m_viewSite = viewSite;
    if (m_viewSite) m_viewSite->SetTimer(kTimerId, kTimerInterval);
    m_timerRunning = 1;
    return 1;
}

int CShapeAnimationEngine::IsScheduled(AnimationGroup* group)
{
    return m_scheduler.Contains(group);
}

// Stopping and flushing come before m_viewSite is cleared because both go through it. Unlike
// StopGroup, this does not itself send OnGroupFinished.
int CShapeAnimationEngine::StopAll()
{
    if (!m_timerRunning) return 0;
    m_scheduler.StopAll();
    if (m_viewSite) {
        m_viewSite->KillTimer(kTimerId);
        m_viewSite->FlushDirtyRect();
    }
    m_scheduler.DeleteAll();
    m_timerRunning = 0;
    m_viewSite = nullptr;
    return 1;
}

int CShapeAnimationEngine::StartAll()
{
    return m_scheduler.StartAll();
}

int CShapeAnimationEngine::PauseAll()
{
    m_scheduler.PauseAll();
    return 1;
}

int CShapeAnimationEngine::ResumeAll()
{
    m_scheduler.ResumeAll();
    return 1;
}

// Returns 1 only when playing has come to its end; 0 stands both for a foreign timer and for more
// to play.
int CShapeAnimationEngine::OnTimer(UINT timerId)
{
    if (timerId != kTimerId) return 0;
    if (m_scheduler.Tick()) return 0;
    // A callback during the tick may have stopped the engine already; then there is no timer left
    // to kill.
    if (m_timerRunning) {
        if (m_viewSite) m_viewSite->KillTimer(kTimerId);
        m_timerRunning = 0;
    }
    return 1;
}

int CShapeAnimationEngine::SetNotifySite(IShapeAnimationEngineNotifySite* site)
{
    m_notifySite = site;
    return 1;
}

} // namespace Stsa
