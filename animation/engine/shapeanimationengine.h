// The process-wide engine that plays animation groups during a slide show.
// Its activity scheduler keeps the groups being played; the engine asks the
// show's view site for window timer 400 (every 10 ms) and on every tick lets
// the scheduler advance each group. The show's notify site hears when groups
// and events start, progress and end. Everything runs on the UI thread.
#pragma once

#include "animation/core/animationrandom.h"
#include "animation/engine/playableanimation.h"

#include <memory>
#include <vector>

namespace Stsa {

// The system tick count in milliseconds (unsigned 32-bit, monotonic). Tests
// give it a clock of their own.
class CWin32SysGetTickCounter
{
public:
    using Source = DWORD (*)(void* context);

    DWORD Now() const;
    // Null restores the system clock.
    void SetSource(Source source, void* context)
    {
        m_source = source;
        m_context = context;
    }

private:
    Source m_source = nullptr;
    void* m_context = nullptr;
};

class IActivityScheduler
{
public:
    virtual ~IActivityScheduler() = default;
    virtual int Add(AnimationGroup* group) = 0;
    virtual int StartOne(AnimationGroup* group) = 0;
    virtual int StartAll() = 0;
    virtual int StopOne(AnimationGroup* group) = 0;
    virtual int StopAll() = 0;
    virtual int PauseOne(AnimationGroup* group) = 0;
    virtual int PauseAll() = 0;
    virtual int ResumeOne(AnimationGroup* group) = 0;
    virtual int ResumeAll() = 0;
    // One step of every group; 0 when nothing is left to play.
    virtual int Tick() = 0;
    virtual int Contains(AnimationGroup* group) const = 0;
};

template <class Counter>
class CActivityScheduler final : public IActivityScheduler
{
public:
    enum State : int
    {
        kIdle = 0,
        kResumed = 1,
        kPaused = 2
    };

    explicit CActivityScheduler(IShapeAnimationEngineSite& site) : m_site(site) {}
    CActivityScheduler(const CActivityScheduler&) = delete;
    CActivityScheduler& operator=(const CActivityScheduler&) = delete;
    ~CActivityScheduler() override { DeleteAll(); }

    int Add(AnimationGroup* group) override;
    int StartOne(AnimationGroup* group) override;
    int StartAll() override;
    int StopOne(AnimationGroup* group) override;
    int StopAll() override;
    int PauseOne(AnimationGroup* group) override;
    int PauseAll() override;
    int ResumeOne(AnimationGroup* group) override;
    int ResumeAll() override;
    int Tick() override;
    int Contains(AnimationGroup* group) const override { return Find(group) != nullptr; }

    // Deletes the playable group of the group; false when there is none.
    bool Remove(AnimationGroup* group);
    void DeleteAll();
    bool IsEmpty() const { return m_groups.empty(); }
    CPlayableAnimationGroup* Find(const AnimationGroup* group) const;
    int GetState() const { return m_state; }
    Counter& GetCounter() { return m_counter; }

private:
    void Resume(CPlayableAnimationGroup& playable, DWORD now);
    void DeleteRemoved();

    IShapeAnimationEngineSite& m_site;
    Counter m_counter;
    std::vector<std::unique_ptr<CPlayableAnimationGroup>> m_groups;
    int m_state = kIdle;
    // While a tick runs, groups the notify site removes are deleted at its
    // end (the tick may still be stepping them).
    bool m_ticking = false;
    std::vector<std::unique_ptr<CPlayableAnimationGroup>> m_removed;
};

class IShapeAnimationEngine
{
public:
    virtual ~IShapeAnimationEngine() = default;
    virtual int Schedule(AnimationGroup* group) = 0;
    virtual int StartGroup(AnimationGroup* group) = 0;
    virtual int AddAndStart(AnimationGroup* group) = 0;
    virtual int StopGroup(AnimationGroup* group) = 0;
    virtual int PauseGroup(AnimationGroup* group) = 0;
    virtual int ResumeGroup(AnimationGroup* group) = 0;
    virtual int Start(IShapeAnimationViewSite* viewSite) = 0;
    virtual int IsRunning() = 0;
    virtual int IsScheduled(AnimationGroup* group) = 0;
    virtual int StopAll() = 0;
    virtual int StartAll() = 0;
    virtual int PauseAll() = 0;
    virtual int ResumeAll() = 0;
    virtual int OnTimer(UINT timerId) = 0;
    virtual int SetNotifySite(IShapeAnimationEngineNotifySite* site) = 0;
};

class CShapeAnimationEngine final : public IShapeAnimationEngine, public IShapeAnimationEngineSite
{
public:
    static constexpr UINT kTimerId = 400;
    static constexpr UINT kTimerInterval = 10;

    // The engine of the process.
    static CShapeAnimationEngine& Instance();

    CShapeAnimationEngine();
    CShapeAnimationEngine(const CShapeAnimationEngine&) = delete;
    CShapeAnimationEngine& operator=(const CShapeAnimationEngine&) = delete;
    ~CShapeAnimationEngine() override;

    int Schedule(AnimationGroup* group) override;
    int StartGroup(AnimationGroup* group) override;
    int AddAndStart(AnimationGroup* group) override;
    int StopGroup(AnimationGroup* group) override;
    int PauseGroup(AnimationGroup* group) override;
    int ResumeGroup(AnimationGroup* group) override;
    int Start(IShapeAnimationViewSite* viewSite) override;
    int IsRunning() override { return m_timerRunning; }
    int IsScheduled(AnimationGroup* group) override;
    int StopAll() override;
    int StartAll() override;
    int PauseAll() override;
    int ResumeAll() override;
    int OnTimer(UINT timerId) override;
    int SetNotifySite(IShapeAnimationEngineNotifySite* site) override;

    IShapeAnimationViewSite* GetViewSite() const override { return m_viewSite; }
    IShapeAnimationEngineNotifySite* GetNotifySite() const override { return m_notifySite; }
    bool HasNotifySite() const override { return m_notifySite != nullptr; }
    IShapeAnimationCatalog* GetCatalog() const override;
    CAnimationRandom& GetRandom() override { return m_random; }

    // The catalog the events play from (null: the process-wide one).
    void SetCatalog(IShapeAnimationCatalog* catalog) { m_catalog = catalog; }
    CActivityScheduler<CWin32SysGetTickCounter>& GetScheduler() { return m_scheduler; }

private:
    CActivityScheduler<CWin32SysGetTickCounter> m_scheduler{*this};
    IShapeAnimationViewSite* m_viewSite = nullptr;
    IShapeAnimationEngineNotifySite* m_notifySite = nullptr;
    int m_timerRunning = 0;
    IShapeAnimationCatalog* m_catalog = nullptr;
    CAnimationRandom m_random;
};

extern template class CActivityScheduler<CWin32SysGetTickCounter>;

} // namespace Stsa
