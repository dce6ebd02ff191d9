// The autosave manager's face: the marker's two autosave timers and their
// switches. The manager stores no settings of its own; whoever arms it
// pushes the user's options in through the setters.
#pragma once

#include "platform/win/unknown.h"

// {5670E5CF-62DE-48DF-A2F6-F4D88AC63746}
constexpr IID IID_IZorAutoSaveManager = {
    0x5670E5CF, 0x62DE, 0x48DF, {0xA2, 0xF6, 0xF4, 0xD8, 0x8A, 0xC6, 0x37, 0x46}};

struct IZorAutoSaveManager : IUnknown
{
    virtual void Resume() = 0;
    virtual void Suspend() = 0;
    // Arms the timers (both are started at their intervals).
    virtual void CreateTimerWindow() = 0;
    virtual void RestartIdleTimer() = 0;
    virtual void RestartPeriodicTimer() = 0;
    virtual void SetIdleAutoSave(int flag) = 0;
    virtual void SetPeriodicAutoSave(int flag) = 0;
    virtual void SetIdleSeconds(int seconds) = 0;
    virtual void SetPeriodicMinutes(int minutes) = 0;
    virtual void SetSaveBlocked(int flag) = 0;

protected:
    ~IZorAutoSaveManager() = default;
};
