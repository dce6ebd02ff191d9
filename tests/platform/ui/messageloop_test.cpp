#include "platform/ui/messageloop.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace MessageLoopTest {

// Records what the loop hands it; a script decides what idle calls answer.
class Handler final : public IQelMessageLoopHandler
{
public:
    bool RunIdle() override
    {
        log.push_back("idle");
        if (onIdle) return onIdle(int(log.size()));
        return false;
    }
    void RunMessage(const MSG& msg) override
    {
        log.push_back("message " + std::to_string(msg.message));
        if (onMessage) onMessage(msg);
    }
    std::vector<std::string> log;
    std::function<bool(int)> onIdle;
    std::function<void(const MSG&)> onMessage;
};

TEST(MessageLoop, IdleCallsRunUntilTheyAreDoneAndMessagesComeFirst)
{
    Handler handler;
    int idles = 0;
    handler.onIdle = [&](int) {
        ++idles;
        if (idles == 2) PostMessageW(nullptr, WM_USER + 1, 0, 0);
        if (idles == 3) {
            PostMessageW(nullptr, WM_USER + 2, 0, 0);
            return false; // idle calls stop until something starts them
        }
        if (idles == 4) PostQuitMessage(3);
        return true;
    };
    handler.onMessage = [&](const MSG& msg) {
        if (msg.message == WM_USER + 2) QelStartIdle();
    };
    EXPECT_EQ(QelRunMessageLoop(handler), 3);
    // A waiting message goes before the next idle call.
    EXPECT_EQ(handler.log,
              (std::vector<std::string>{"idle", "idle", "message 1025", "idle", "message 1026", "idle"}));
    EXPECT_FALSE(QelIsIdleOn());
}

TEST(MessageLoop, MessagesKeepTheirOrderAndComeFromAnyThread)
{
    Handler handler;
    std::thread poster([] {
        for (UINT i = 0; i < 5; ++i)
            PostMessageW(nullptr, WM_USER + i, i, 0);
        PostQuitMessage(9);
    });
    poster.join();
    MSG peeked;
    EXPECT_TRUE(PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(peeked.message, WM_USER);
    EXPECT_EQ(QelRunMessageLoop(handler), 9);
    std::vector<std::string> messages;
    for (const std::string& entry : handler.log)
        if (entry != "idle") messages.push_back(entry);
    EXPECT_EQ(messages, (std::vector<std::string>{"message 1024", "message 1025", "message 1026",
                                                  "message 1027", "message 1028"}));
    EXPECT_FALSE(PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE));
}

TEST(MessageLoop, AQuitMessageEndsTheInnermostLoop)
{
    Handler outer, inner;
    std::vector<int> codes;
    outer.onMessage = [&](const MSG& msg) {
        if (msg.message != WM_USER) return;
        PostQuitMessage(1);
        codes.push_back(QelRunMessageLoop(inner));
        PostQuitMessage(2);
    };
    PostMessageW(nullptr, WM_USER, 0, 0);
    codes.push_back(QelRunMessageLoop(outer));
    EXPECT_EQ(codes, (std::vector<int>{1, 2}));
}

} // namespace MessageLoopTest

namespace MessageLoopTest {

// A drag's loop inside a running loop reads the queue itself: the running
// loop takes nothing meanwhile, window messages join the queue, and idle
// calls stopped for the drag come back after it.
TEST(MessageLoop, ModalReadingTakesTheQueueFromTheRunningLoop)
{
    Handler handler;
    std::vector<UINT> modal;
    handler.onIdle = [&](int) { return true; };
    handler.onMessage = [&](const MSG& msg) {
        if (msg.message != WM_USER) return;
        QelOpenModalQueue();
        EXPECT_FALSE(QelIsIdleOn());
        PostMessageW(nullptr, WM_USER + 1, 0, 0);
        MSG routed;
        routed.message = WM_USER + 2;
        QelRouteMessage(routed);
        PostQuitMessage(4);
        MSG taken;
        EXPECT_EQ(GetMessageW(&taken, nullptr, 0, 0), TRUE);
        modal.push_back(taken.message);
        EXPECT_EQ(GetMessageW(&taken, nullptr, 0, 0), TRUE);
        modal.push_back(taken.message);
        // The quit message ends the modal reading; the loop sees it again.
        EXPECT_EQ(GetMessageW(&taken, nullptr, 0, 0), FALSE);
        QelCloseModalQueue();
        EXPECT_TRUE(QelIsIdleOn());
        PostQuitMessage(int(taken.wParam));
    };
    PostMessageW(nullptr, WM_USER, 0, 0);
    EXPECT_EQ(QelRunMessageLoop(handler), 4);
    EXPECT_EQ(modal, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(std::count(handler.log.begin(), handler.log.end(), "message 1025"), 0);
    // Outside a modal reading there is nothing to wait for.
    MSG none;
    EXPECT_EQ(GetMessageW(&none, nullptr, 0, 0), -1);
}

} // namespace MessageLoopTest
