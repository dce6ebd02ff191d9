#include "platform/base/tickcount.h"
#include "platform/win/timer.h"

#include <gtest/gtest.h>

#include <glib.h>

namespace {

struct TimerLog
{
    static void OnTick(void* context, UINT_PTR id)
    {
        auto* log = static_cast<TimerLog*>(context);
        log->ids.push_back(id);
        if (log->stopAfter && log->ids.size() >= log->stopAfter) log->timer->Stop();
    }
    std::vector<UINT_PTR> ids;
    size_t stopAfter = 0;
    CQelTimer* timer = nullptr;
};

// Runs what the main loop has ready, without waiting.
void RunPending()
{
    for (int i = 0; i < 8; ++i)
        g_main_context_iteration(nullptr, FALSE);
}

TEST(Timer, FiresOnTheMainLoopUntilStopped)
{
    TimerLog log;
    {
        CQelTimer timer;
        log.timer = &timer;
        EXPECT_FALSE(timer.Start(1, 0, nullptr, &log));
        EXPECT_FALSE(timer.IsRunning());
        // A period of 0 is due on every pass of the loop.
        ASSERT_TRUE(timer.Start(400, 0, &TimerLog::OnTick, &log));
        EXPECT_TRUE(timer.IsRunning());
        EXPECT_EQ(timer.GetId(), 400u);
        RunPending();
        ASSERT_FALSE(log.ids.empty());
        EXPECT_EQ(log.ids.front(), 400u);

        // Stopped from inside its callback.
        log.ids.clear();
        log.stopAfter = 2;
        timer.Start(401, 0, &TimerLog::OnTick, &log);
        RunPending();
        EXPECT_EQ(log.ids, (std::vector<UINT_PTR>{401, 401}));
        EXPECT_FALSE(timer.IsRunning());

        // A long period is not due yet; deleting the timer removes it.
        log.ids.clear();
        timer.Start(402, 60000, &TimerLog::OnTick, &log);
    }
    RunPending();
    EXPECT_TRUE(log.ids.empty());
}

TEST(TickCount, CountsMillisecondsForward)
{
    const DWORD first = GetTickCount();
    const DWORD second = GetTickCount();
    EXPECT_LE(DWORD(second - first), 1000u);
}

} // namespace
