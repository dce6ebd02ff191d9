/*
 * Drives autosave from an idle and a periodic timer that share one callback. Setters store a value
 * and restart their timer, which has an effect only once CreateTimerWindow has armed the manager.
 * A tick checks that the manager is enabled and that the switch of its timer is on, then calls
 * SaveNow, which does the remaining checks and calls the one handler registered for the whole
 * program.
 */
#include "editing/autosave/autosavemanager.h"

#include "document/pages/document.h"
#include "formats/marker/izormarker.h"
#include "platform/base/convert.h"

#include <atomic>
#include <cstring>
#include <sys/stat.h>

namespace ZorAutoSaveImpl {

bool IidIs(REFIID a, REFIID b)
{
    return std::memcmp(&a, &b, sizeof(IID)) == 0;
}

std::atomic<ZorAutoSaveHandler> g_handler{nullptr};

// A file whose owner may not write it is taken as read-only.
bool IsReadOnlyFile(const CQelStringW& path)
{
    struct stat info
    {};
    // A file that can't be examined, such as one that no longer exists, does not count as
    // read-only, so the save is still tried.
    if (::stat(QelUtf16ToUtf8(path.GetString()).c_str(), &info) != 0) return false;
    return (info.st_mode & S_IWUSR) == 0;
}

// Multiplies in 64 bits and clamps to 1 through 0x7FFFFFFF: 10 minutes give 600000, 0 gives 1, and
// 40000 minutes (2400000000) give 2147483647.
UINT Milliseconds(long long value, long long unit)
{
    const long long ms = value * unit;
    if (ms <= 0) return 1;
    return ms > 0x7FFFFFFF ? 0x7FFFFFFFu : UINT(ms);
}

} // namespace ZorAutoSaveImpl

void SetZorAutoSaveHandler(ZorAutoSaveHandler handler)
{
    ZorAutoSaveImpl::g_handler = handler;
}

ZorAutoSaveHandler GetZorAutoSaveHandler()
{
    return ZorAutoSaveImpl::g_handler;
}

CZorAutoSaveManager::CZorAutoSaveManager(IZorMarker* marker, CZorDocument* document)
    : m_marker(marker), m_document(document)
{}

CZorAutoSaveManager::~CZorAutoSaveManager()
{
    // The timers hold this object as their callback context, so they are stopped before it goes
    // away.
    m_idle.Stop();
    m_periodic.Stop();
}

HRESULT CZorAutoSaveManager::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!ZorAutoSaveImpl::IidIs(iid, IID_IZorAutoSaveManager) && !ZorAutoSaveImpl::IidIs(iid, IID_IUnknown))
        return E_NOINTERFACE;
    *out = static_cast<IZorAutoSaveManager*>(this);
    return S_OK;
}

void CZorAutoSaveManager::CreateTimerWindow()
{
    // Must be set first, since both restart calls return without effect while it is false.
    m_armed = true;
    RestartIdleTimer();
    RestartPeriodicTimer();
}

void CZorAutoSaveManager::RestartIdleTimer()
{
    if (!m_armed) return;
    m_idle.Start(kIdleTimer, ZorAutoSaveImpl::Milliseconds(m_idleSeconds, 1000), &Tick, this);
}

void CZorAutoSaveManager::RestartPeriodicTimer()
{
    if (m_armed)
        m_periodic.Start(kPeriodicTimer, ZorAutoSaveImpl::Milliseconds(m_periodicMinutes, 60000), &Tick,
                         this);
}

// The timer runs whatever the flag says; OnTimer tests the flag when the tick comes.
void CZorAutoSaveManager::SetIdleAutoSave(int flag)
{
    m_idleAutoSave = flag;
    RestartIdleTimer();
}

void CZorAutoSaveManager::SetPeriodicAutoSave(int flag)
{
    m_periodicAutoSave = flag;
    RestartPeriodicTimer();
}

void CZorAutoSaveManager::SetIdleSeconds(int seconds)
{
    m_idleSeconds = seconds;
    RestartIdleTimer();
}

void CZorAutoSaveManager::SetPeriodicMinutes(int minutes)
{
    m_periodicMinutes = minutes;
    RestartPeriodicTimer();
}

bool CZorAutoSaveManager::IsTimerRunning(UINT_PTR id) const
{
    if (id == kIdleTimer) return m_idle.IsRunning();
    if (id == kPeriodicTimer) return m_periodic.IsRunning();
    return false;
}

int64_t CZorAutoSaveManager::GetTimerDueTime(UINT_PTR id) const
{
    if (id == kIdleTimer) return m_idle.GetDueTime();
    if (id == kPeriodicTimer) return m_periodic.GetDueTime();
    return 0;
}

void CZorAutoSaveManager::Tick(void* context, UINT_PTR id)
{
    static_cast<CZorAutoSaveManager*>(context)->OnTimer(id);
}

int CZorAutoSaveManager::OnTimer(UINT_PTR id)
{
    // A suspended manager neither saves nor restarts a timer on a tick.
    if (!m_enabled) return 1;
    // Embedded objects are never activated in place here, so no tick has
    // to wait for one.
    if (m_idleAutoSave && id == kIdleTimer) {
        SaveNow();
        // An idle save also restarts the periodic countdown.
        RestartIdleTimer();
        RestartPeriodicTimer();
        return 1;
    }
    if (m_periodicAutoSave && id == kPeriodicTimer) {
        SaveNow();
        RestartPeriodicTimer();
    }
    return 1;
}

void CZorAutoSaveManager::SaveNow()
{
    if (m_saveBlocked || !m_marker || !m_document) return;
    if (!m_document->IsModified()) return;
    const CQelStringW path = m_document->GetPath();
    // A document without a path has no file to test and goes on to the handler.
    if (!path.IsEmpty() && ZorAutoSaveImpl::IsReadOnlyFile(path)) return;
    // Read once, so the null test and the call use the same handler even if another one is
    // registered in between.
    const ZorAutoSaveHandler handler = ZorAutoSaveImpl::g_handler;
    // Only a save that was done clears the modified state.
    if (handler && handler(m_marker) > 0) m_document->SetModified(0);
}
