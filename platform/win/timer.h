// Window timers on the GLib main loop: a started timer calls its callback
// about every period (milliseconds) from the thread-default main context,
// with the id it was started with, until it is stopped. A period of 0 calls
// it on every pass of the loop.
#pragma once

#include "platform/base/wintypes.h"

#include <cstdint>

class CQelTimer
{
public:
    using Callback = void (*)(void* context, UINT_PTR id);

    CQelTimer() = default;
    CQelTimer(const CQelTimer&) = delete;
    CQelTimer& operator=(const CQelTimer&) = delete;
    // Stops the timer.
    ~CQelTimer();

    // Starts the timer, or restarts it with the new settings; FALSE without
    // a callback.
    BOOL Start(UINT_PTR id, UINT period, Callback callback, void* context);
    // Safe from inside the callback.
    void Stop();
    bool IsRunning() const { return m_source != 0; }
    // When the timer fires next, in microseconds of the monotonic clock
    // (g_get_monotonic_time); a restart puts it a period from the time of
    // the restart. 0 when it is stopped.
    int64_t GetDueTime() const;
    UINT_PTR GetId() const { return m_id; }

private:
    static int Dispatch(void* self);

    unsigned m_source = 0;
    UINT_PTR m_id = 0;
    Callback m_callback = nullptr;
    void* m_context = nullptr;
};
