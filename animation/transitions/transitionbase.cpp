/*
 * Runs the begin, progress and end protocol shared by the transitions and, when tracing is on,
 * appends a line for each step and for the end. OnProgress records the progress and hands it to
 * the derived class's Step, which can draw through GetSurface and show the result with
 * PresentFrame. Begin has to come first, as it stores the site, option and lock the steps use. The
 * trace path lives in one process-wide state, settled on first use or set directly.
 */
#include "animation/transitions/transitionbase.h"

#include "animation/transitions/transitiontable.h"
#include "platform/base/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Stsa {

namespace TransitionTraceImpl {

// An empty path alone could mean off or not yet looked up; resolved tells the two apart.
struct TraceState
{
    bool resolved = false;
    std::string path;
};

TraceState& State()
{
    // Being local to the function, it is built on first use, whatever the order in which other
    // statics are initialised.
    static TraceState state;
    return state;
}

// The trace file when the environment asks for the trace; empty otherwise
// or when the state folder cannot be made.
std::string RequestedPath()
{
    const char* request = std::getenv("QEL_TRANSITION_TRACE");
    if (!request || std::strcmp(request, "1") != 0) return {};
    const std::string base = QelStateFolder();
    if (base.empty()) return {};
    // The state folder itself may not exist yet; the program's folder
    // below it is the user's only.
    std::string folder;
    // Starting at 1 skips the leading slash. For /a/b the loop makes /a, then /a/b; a folder that
    // already exists is accepted.
    size_t from = 1;
    while (from <= base.size()) {
        const size_t slash = base.find('/', from);
        folder = base.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    folder = base + "/pellimore-viewer";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return folder + "/transitions.log";
}

const std::string& TracePath()
{
    TraceState& state = State();
    if (!state.resolved) {
        state.path = RequestedPath();
        state.resolved = true;
    }
    return state.path;
}

// trunc(progress × trunc(1 / first)); 0 when the first step's progress
// gives no frame length (0, negative or not a number).
int EstimateFrameNumber(double progress, double first)
{
    if (!(first > 0.0) || !(progress >= 0.0)) return 0;
    const double frames = 1.0 / first;
    // Converting a double beyond the unsigned range is undefined, so such a tiny first step gives
    // 0.
    if (frames >= 4294967295.0) return 0;
    // With a first step of 0.3, 1 / 0.3 is cut to 3 frames; progress 0.5 then gives 1.5, returned
    // as 1.
    const double estimate = progress * double(static_cast<unsigned>(frames));
    return estimate < 2147483647.0 ? static_cast<int>(estimate) : 0;
}

} // namespace TransitionTraceImpl

bool IsTransitionTraceOn()
{
    return !TransitionTraceImpl::TracePath().empty();
}

void SetTransitionTraceFile(const std::string& path)
{
    TransitionTraceImpl::TraceState& state = TransitionTraceImpl::State();
    state.path = path;
    // Keeps TracePath from consulting the environment later, so an empty path stays off.
    state.resolved = true;
}

void WriteTransitionTrace(const char* text)
{
    if (!text) return;
    const std::string& path = TransitionTraceImpl::TracePath();
    if (path.empty()) return;
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = write(fd, text, left);
        // An interrupted write is retried and a partial one goes on from where it stopped; any
        // other failure drops the rest of the text.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        text += written;
        left -= size_t(written);
    }
    close(fd);
}

int CTransitionBase::Begin(ITransitionSite* site, int option, ITransitionLock* lock)
{
    m_site = site;
    m_option = option;
    // The new site and option are already set for an override of OnBegin, but GetLock still gives
    // the previous lock there.
    OnBegin();
    m_firstStepPending = 1;
    m_lock = lock;
    return 1;
}

int CTransitionBase::OnProgress(double progress)
{
    if (m_firstStepPending) {
        m_firstProgress = progress;
        m_firstStepPending = 0;
        // Counting starts at 1 and rises after each step, so it stands at 4 after three steps.
        m_stepCount = 1;
    }
    // Stored before Step so that GetProgress gives the current frame's value while drawing.
    m_progress = progress;
    Step(progress);
    if (IsTransitionTraceOn()) {
        char line[256];
        std::snprintf(line, sizeof line, "CTransitionBase::OnProgress(progress=%f, count=%d)\n",
                      double(float(progress)),
                      TransitionTraceImpl::EstimateFrameNumber(progress, m_firstProgress));
        WriteTransitionTrace(line);
    }
    ++m_stepCount;
    return m_firstStepPending;
}

int CTransitionBase::OnEnd()
{
    OnFinish();
    m_firstStepPending = 0;
    if (IsTransitionTraceOn()) {
        char line[256];
        std::snprintf(line, sizeof line, "CTransitionBase::OnEnd() LoopCount=%d\n", m_stepCount);
        WriteTransitionTrace(line);
    }
    return 1;
}

ITransitionSurface* CTransitionBase::GetSurface() const
{
    return m_site ? m_site->GetSurface() : nullptr;
}

void CTransitionBase::PresentFrame()
{
    if (!m_site) return;
    RECT update{0, 0, 0, 0};
    m_site->GetUpdateRect(&update);
    m_site->Present(update);
}

int CTransitionBase::DrawCrossFade(int below, double progress)
{
    ITransitionSurface* surface = GetSurface();
    if (!surface) return 0;
    // The alpha left by the last frame would make the lower image translucent. Repainting it in
    // full also stops blends from piling up: at 0.3 the frame is 0.7 of the lower image and 0.3 of
    // the new page.
    surface->SetAlpha(1.0f);
    surface->DrawImage(kTransitionWorkBuffer, below);
    surface->SetAlpha(float(progress));
    surface->DrawImage(kTransitionWorkBuffer, kTransitionNewPage);
    PresentFrame();
    return 1;
}

int CExtTransition::Step(double progress)
{
    ITransitionLock* lock = GetLock();
    if (lock) {
        lock->Lock();
        lock->Prepare();
        lock->Commit();
    }
    DrawCrossFade(kTransitionOldPage, progress);
    // DrawCrossFade also presents, so the lock is held until the frame has been shown.
    if (lock) lock->Unlock();
    return 1;
}

// The zero option mask makes ResolveTransitionOption return 0 for this kind, whatever direction
// the slide asks for.
int CExtTransition::FillInfo(TransitionInfo* info)
{
    *info = TransitionInfo{m_typeId, TransitionInfo::kExtension, 0, 60, 0, 0};
    return 1;
}

} // namespace Stsa
