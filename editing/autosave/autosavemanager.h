// CZorAutoSaveManager: the marker's autosave. Two timers on the program's
// main loop, an idle timer (1000, restarted by every edit) and a periodic
// timer (1001); on a tick whose switch is on, the manager asks the
// registered autosave handler to save the marker's document when it is
// modified and its file is not read-only. Only a save the handler reports
// as done marks the document unmodified: a failed save leaves it modified,
// so that the next tick tries again.
//
// The handler lives above the editing layer (the program registers it); no
// handler means no save.
#pragma once

#include "formats/marker/izorautosavemanager.h"
#include "platform/win/refcounted.h"
#include "platform/win/timer.h"

struct IZorMarker;
class CZorDocument;

// Saves the marker's document; 1 when it was saved, 0 on failure.
using ZorAutoSaveHandler = int (*)(IZorMarker* marker);
void SetZorAutoSaveHandler(ZorAutoSaveHandler handler);
ZorAutoSaveHandler GetZorAutoSaveHandler();

class CZorAutoSaveManager final : public CQelNotCounted<IZorAutoSaveManager>
{
public:
    static constexpr UINT_PTR kIdleTimer = 1000;
    static constexpr UINT_PTR kPeriodicTimer = 1001;

    CZorAutoSaveManager(IZorMarker* marker, CZorDocument* document);
    ~CZorAutoSaveManager();
    CZorAutoSaveManager(const CZorAutoSaveManager&) = delete;
    CZorAutoSaveManager& operator=(const CZorAutoSaveManager&) = delete;

    // Owned by its marker: the counts are fixed.
    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;

    void Resume() override { m_enabled = 1; }
    void Suspend() override { m_enabled = 0; }
    void CreateTimerWindow() override;
    void RestartIdleTimer() override;
    void RestartPeriodicTimer() override;
    void SetIdleAutoSave(int flag) override;
    void SetPeriodicAutoSave(int flag) override;
    void SetIdleSeconds(int seconds) override;
    void SetPeriodicMinutes(int minutes) override;
    void SetSaveBlocked(int flag) override { m_saveBlocked = flag; }

    // A tick of one of the timers; always 1.
    int OnTimer(UINT_PTR id);
    // Saves now when the document is modified and may be written.
    void SaveNow();
    // The document the marker edits (the marker rebinds it).
    void SetDocument(CZorDocument* document) { m_document = document; }

    bool IsArmed() const { return m_armed; }
    bool IsTimerRunning(UINT_PTR id) const;
    // When the timer fires next (CQelTimer::GetDueTime); 0 when it is not
    // running.
    int64_t GetTimerDueTime(UINT_PTR id) const;
    int IsEnabled() const { return m_enabled; }
    int GetIdleSeconds() const { return m_idleSeconds; }
    int GetPeriodicMinutes() const { return m_periodicMinutes; }

private:
    static void Tick(void* context, UINT_PTR id);

    IZorMarker* m_marker;
    CZorDocument* m_document;
    int m_enabled = 1;
    int m_idleAutoSave = 0;
    int m_periodicAutoSave = 0;
    int m_idleSeconds = 30;
    int m_periodicMinutes = 10;
    int m_saveBlocked = 0;
    bool m_armed = false;
    CQelTimer m_idle;
    CQelTimer m_periodic;
};
