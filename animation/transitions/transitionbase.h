// The base of every slide transition: the begin, progress and end protocol,
// the state it keeps for one transition at a time, the developer trace of
// its steps, and the kind of the extended set. The families draw a frame
// each in Step: craft kinds compose the page images (crafttransitions.h),
// clip kinds reveal the new page through clip figures (cliptransitions.h).
// One object per kind serves every slide; it keeps no state between
// transitions but what Begin resets.
#pragma once

#include "animation/transitions/transition.h"

#include <string>

namespace Stsa {

class CTransitionBase : public ITransition
{
public:
    CTransitionBase() = default;
    CTransitionBase(const CTransitionBase&) = delete;
    CTransitionBase& operator=(const CTransitionBase&) = delete;

    int Begin(ITransitionSite* site, int option, ITransitionLock* lock) override;
    int OnEnd() override;
    int OnProgress(double progress) override;
    int GetInfo(TransitionInfo* info) override { return info ? FillInfo(info) : 0; }
    int GetOption() const { return m_option; }
    int GetStepCount() const { return m_stepCount; }

protected:
    virtual int OnBegin() { return 1; }
    virtual int OnFinish() { return 1; }
    // Draws one frame.
    virtual int Step(double progress) = 0;
    virtual int FillInfo(TransitionInfo* info) = 0;

    ITransitionSite* GetSite() const { return m_site; }
    ITransitionLock* GetLock() const { return m_lock; }
    // The site's surface, null without a site or surface.
    ITransitionSurface* GetSurface() const;
    double GetProgress() const { return m_progress; }
    // Presents the site's update rectangle.
    void PresentFrame();
    // The new page fading in with the progress over the image below (the
    // old or the blank page), presented; 0 without a surface.
    int DrawCrossFade(int below, double progress);

private:
    ITransitionSite* m_site = nullptr;
    int m_option = 1;
    ITransitionLock* m_lock = nullptr;
    double m_firstProgress = 0.0;
    double m_progress = 0.0;
    int m_firstStepPending = 0;
    int m_stepCount = 0;
};

// A transition of the extended set (the program's table of extended
// transition names). The set's own drawings are not available: each frame
// is the new page fading in over the old one.
class CExtTransition final : public CTransitionBase
{
public:
    explicit CExtTransition(int typeId) : m_typeId(typeId) {}
    int GetTypeId() const { return m_typeId; }

protected:
    int Step(double progress) override;
    int FillInfo(TransitionInfo* info) override;

private:
    int m_typeId;
};

// The developer trace of transition steps. Off unless asked for: the
// environment variable QEL_TRANSITION_TRACE set to 1 when the first line is
// written turns it on, into transitions.log of the user's state folder
// ($XDG_STATE_HOME/pellimore-viewer, else ~/.local/state/pellimore-viewer).
// Lines are appended; the file is made readable by its user only and is
// never reached through a link.
void WriteTransitionTrace(const char* text);
bool IsTransitionTraceOn();
// Traces into the file (empty: the trace is off), in place of the above.
void SetTransitionTraceFile(const std::string& path);

} // namespace Stsa
