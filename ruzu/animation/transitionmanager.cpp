/*
 * Plays one slide transition at a time through a table of library entry points that is fetched
 * anew in each call. Start captures the new page, hands both pictures to the library, puts the
 * view in state 2 and begins a poll on the window's frame clock. Each frame runs from OnFrame into
 * OnTimer, which ends the poll and tells the view once the library has stopped drawing. Stop takes
 * the same way out early, and the site may be null throughout.
 */
#include "ruzu/animation/transitionmanager.h"

#include "animation/transitions/transitioncatalog.h"
#include "document/pages/slidetransition.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "ruzu/render/extruzulibrary.h"
#include "ruzu/render/framebuffers.h"

namespace Stsa {

namespace TransitionManagerImpl {

// The library with every entry point the manager calls; null otherwise.
const ExtRuzuLibrary* UsableLibrary()
{
    // PauseTransition and ResumeTransition are not demanded here, because Pause and Resume test
    // for them on their own.
    const ExtRuzuLibrary* lib = QelGetExtRuzuLibrary();
    if (!lib || !lib->StartTransition || !lib->IsExtTransitionEnable || !lib->IsExtTransitionTypeSupported ||
        !lib->IsExtTransitionRendering || !lib->StopTransition ||
        !lib->ConvertSlideDirectionToExtRuzuAttribute || !lib->IsAdditionalExtTransition)
        return nullptr;
    return lib;
}

// Keeps overlapping looks at the library from running at the same time.
bool g_transitionPollRunning = false;

} // namespace TransitionManagerImpl

CZorHWTransitionManager::CZorHWTransitionManager(RuzuFrameBuffers& buffers,
                                                 IZorRuzuTransitionManagerSite* site)
    : m_buffers(buffers), m_site(site)
{}

CZorHWTransitionManager::~CZorHWTransitionManager()
{
    // The frame callback holds a bare pointer to this object, so it has to go before the object
    // does.
    StopPoll();
}

void CZorHWTransitionManager::StartPoll()
{
    // Without this a second start would overwrite m_frameTick and leave the earlier callback
    // registered with no way to remove it.
    StopPoll();
    m_polling = true;
    HWND window = m_site ? m_site->GetTransitionWindow() : nullptr;
    if (window) m_frameTick = QelAddFrameCallback(window, &CZorHWTransitionManager::OnFrame, this);
}

void CZorHWTransitionManager::StopPoll()
{
    if (m_frameTick) QelRemoveFrameCallback(m_frameTick);
    m_frameTick = 0;
    m_polling = false;
}

void CZorHWTransitionManager::OnFrame(void* context, long long)
{
    static_cast<CZorHWTransitionManager*>(context)->OnTimer(kPollId);
}

void CZorHWTransitionManager::Start(const CNextTransitionInfo& settings, int direction)
{
    using namespace TransitionManagerImpl;
    const DWORD value = m_site ? m_site->GetTransitionValue() : 0;
    const ExtRuzuLibrary* lib = UsableLibrary();
    if (!lib) return;
    if (lib->IsExtTransitionRendering()) lib->StopTransition();
    // The capture has to come before GetAfterImage below, which hands out the picture of the new
    // page.
    m_buffers.CaptureAfterImage();
    const int id = settings.transitionId;
    char16_t buffer[260] = {};
    m_lastEnable = lib->IsExtTransitionEnable(id, buffer, 260);
    const int supported = lib->IsExtTransitionTypeSupported(id);
    // The catalog's random id passes even when the library answers 0 to both questions about it.
    const bool playable = (m_lastEnable && supported) || id == CTransitionCatalog::Instance()->GetRandomId();
    if (!playable) {
        // A type that is not supported gets no message, even when the enable test failed as well.
        if (!supported) {
            // Nothing draws: the first look finishes the transition.
            StartPoll();
            return;
        }
        char16_t message[260] = {};
        if (!lib->IsExtTransitionEnable(id, message, 260)) {
            // Index 259 is the last of the 260 units, so the text ends inside the buffer however
            // much the library wrote.
            message[259] = 0;
            QelMessageBox(m_site ? m_site->GetTransitionWindow() : nullptr, message, nullptr, 48);
        }
        return;
    }
    // Additional transitions take the option as it is; for the others it is a slide direction that
    // must be converted first.
    const int attribute = lib->IsAdditionalExtTransition(id)
                              ? settings.option
                              : lib->ConvertSlideDirectionToExtRuzuAttribute(id, settings.option);
    Qel::Gdiplus::Bitmap* first = m_buffers.GetBeforeImage();
    Qel::Gdiplus::Bitmap* second = m_buffers.GetAfterImage();
    if (direction == 1) std::swap(first, second);
    const SIZE size = m_buffers.GetFramePixelSize();
    const int started =
        lib->StartTransition(m_site ? m_site->GetTransitionWindow() : nullptr, first, second, int(size.cx),
                             int(size.cy), id, attribute, settings.durationMs, value, direction, 0);
    if (started < 0) return;
    if (m_site) m_site->SetRuzuState(2);
    StartPoll();
}

void CZorHWTransitionManager::OnTimer(UINT_PTR id)
{
    using namespace TransitionManagerImpl;
    if (g_transitionPollRunning) return;
    g_transitionPollRunning = true;
    bool finished = false;
    const ExtRuzuLibrary* lib = QelGetExtRuzuLibrary();
    if (id == kPollId && m_polling && lib && lib->IsExtTransitionRendering &&
        !lib->IsExtTransitionRendering()) {
        // The poll ends before the view is told, so that a Start made from OnTransitionFinished
        // keeps the new poll it sets up.
        StopPoll();
        finished = true;
    }
    g_transitionPollRunning = false;
    // The view may move on to another page from here: the last thing done.
    if (finished && m_site) m_site->OnTransitionFinished();
}

void CZorHWTransitionManager::Stop()
{
    const ExtRuzuLibrary* lib = QelGetExtRuzuLibrary();
    // With nothing drawing this does nothing, so the poll of an unplayable transition still
    // reports its end through OnTimer.
    if (!lib || !lib->IsExtTransitionRendering || !lib->IsExtTransitionRendering()) return;
    if (lib->StopTransition) lib->StopTransition();
    if (m_site) m_site->SetRuzuState(1);
    StopPoll();
    if (m_site) m_site->OnTransitionFinished();
}

void CZorHWTransitionManager::Pause()
{
    const ExtRuzuLibrary* lib = QelGetExtRuzuLibrary();
    if (lib && lib->PauseTransition) lib->PauseTransition();
}

void CZorHWTransitionManager::Resume()
{
    const ExtRuzuLibrary* lib = QelGetExtRuzuLibrary();
    if (lib && lib->ResumeTransition) lib->ResumeTransition();
}

int CZorHWTransitionManager::IsRendering()
{
    // The library's answer names no window, so the state of this view must be 2 as well.
    const ExtRuzuLibrary* lib = QelGetExtRuzuLibrary();
    return m_site && m_site->GetRuzuState() == 2 && lib && lib->IsExtTransitionRendering &&
                   lib->IsExtTransitionRendering()
               ? 1
               : 0;
}

} // namespace Stsa
