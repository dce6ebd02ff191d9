// The modal loop of a drag over the program's message queue: which messages
// commit, cancel, reach the listener or are swallowed, how mouse points are
// converted, and the drag threshold.
#include "platform/ui/messageloop.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "shape/core/units.h"
#include "shape/editor/tracker.h"
#include "shape/render/surface.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace TrackerTest {

using Qel::Shape::PointF;

// Records what the loop passes on and plays back scripted answers, so a test can steer the drag
// through return values and inspect the calls afterwards.
class Listener final : public Qel::Shape::Editor::TrackerMessageListener
{
public:
    bool OnIdle() override
    {
        ++idles;
        // True means that idle work is done and the loop may wait for a message; false asks for
        // another idle call. The counter goes up first, so a handler sees 1 on its first call.
        return onIdle ? onIdle(idles) : true;
    }
    bool OnMouseMove(Qel::Shape::Render::Surface&, PointF point) override
    {
        moves.push_back(point);
        // True asks the loop to cancel. When the script is used up, moves answer false and let the
        // drag go on.
        return moveAnswers.empty() ? false : Next(moveAnswers);
    }
    bool OnKeyDown() override
    {
        log.push_back("down");
        return false;
    }
    bool OnKeyUp() override
    {
        log.push_back("up");
        return false;
    }

    // Takes the oldest answer off the list. The caller checks that one is left, since front() on
    // an empty vector is undefined.
    static bool Next(std::vector<bool>& answers)
    {
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    int idles = 0;
    std::function<bool(int)> onIdle;
    std::vector<bool> moveAnswers;
    std::vector<PointF> moves;
    std::vector<std::string> log;
};

class CountingProc final : public IQelWindowProc
{
public:
    LRESULT WindowProc(HWND, UINT message, WPARAM, LPARAM) override
    {
        // Messages are recorded and not passed on to a default handler, so the list shows just
        // what the loop dispatched.
        messages.push_back(message);
        return 0;
    }
    std::vector<UINT> messages;
};

class TrackingLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Nothing left over from another test.
        MSG stale;
        // A leftover button release or quit message would end the next drag at once.
        while (PeekMessageW(&stale, nullptr, 0, 0, PM_REMOVE)) {}
    }
    void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        PostMessageW(window, message, wParam, lParam);
    }
    // Blocks until something ends the drag, so each test queues an ending message first or posts
    // one from onIdle.
    bool Run() { return Qel::Shape::TrackingLoop(listener, surface); }

    // Stays null unless a test makes a window; posts then go to the thread's own queue, which is
    // enough for messages the loop handles itself.
    HWND window = nullptr;
    Listener listener;
    Qel::Shape::Render::Surface surface{Qel::Shape::Render::SizeI{8, 8}};
};

TEST_F(TrackingLoopTest, KeysAndButtonsEndTheDrag)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<UINT, WPARAM>> messages;
        bool committed;
        std::vector<std::string> log;
    };
    // The last message of each case ends the loop, so the queue is empty for the next one. Return
    // and plain Esc leave no "down" in the log because the loop takes them before the listener.
    const std::vector<Case> cases = {
        {"Esc cancels before the listener hears it", {{WM_KEYDOWN, VK_ESCAPE}}, false, {}},
        {"Return commits", {{WM_KEYDOWN, 'A'}, {WM_KEYDOWN, VK_RETURN}}, true, {"down"}},
        {"Alt+Esc is a key for the listener",
         {{WM_SYSKEYDOWN, VK_ESCAPE}, {WM_SYSKEYUP, VK_ESCAPE}, {WM_LBUTTONUP, 0}},
         true,
         {"down", "up"}},
        {"a right-button release commits", {{WM_KEYUP, 'A'}, {WM_RBUTTONUP, 0}}, true, {"up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener = Listener();
        for (const auto& [message, key] : c.messages)
            Post(message, key);
        EXPECT_EQ(Run(), c.committed);
        EXPECT_EQ(listener.log, c.log);
    }
}

TEST_F(TrackingLoopTest, ButtonDownsAreSwallowedAndOtherMessagesDispatched)
{
    // Set before the window is made, so that no display is needed.
    QelUiSetHeadless(true);
    CountingProc proc;
    QelWindowCreate create;
    create.proc = &proc;
    window = QelCreateWindow(create);
    ASSERT_NE(window, nullptr);
    // Drops the messages sent while the window was being created.
    proc.messages.clear();
    Post(WM_LBUTTONDOWN);
    Post(WM_RBUTTONDOWN);
    Post(WM_SETCURSOR);
    Post(WM_LBUTTONDBLCLK);
    Post(WM_TIMER);
    Post(WM_LBUTTONUP);
    EXPECT_TRUE(Run());
    // Of the six messages posted, the double click and the timer reach the window. The downs and
    // WM_SETCURSOR are swallowed, and the release ends the drag without being dispatched.
    EXPECT_EQ(proc.messages, (std::vector<UINT>{WM_LBUTTONDBLCLK, WM_TIMER}));
    // The window refers to the local proc, so it has to go before proc does.
    DestroyWindow(window);
}

TEST_F(TrackingLoopTest, MousePointsUseTheOriginAndZoomOfTheStart)
{
    struct Case
    {
        const char* name;
        float zoom;
        int x, y;
        float expectedPixelsX, expectedPixelsY; // in 96-dpi pixels from the origin
    };
    const std::vector<Case> cases = {
        {"zoom 2 halves the distances", 2.0f, 20, 10, 10.0f, 5.0f},
        {"zoom 0 counts as 1", 0.0f, 20, 10, 20.0f, 10.0f},
        {"points left of and above the window", 1.0f, -3, -7, -3.0f, -7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener = Listener();
        // The surface is shared by the cases, so offset and scale are set anew each time.
        surface.SetOffset(0, 0);
        surface.SetScale(c.zoom == 0 ? 1.0f : c.zoom);
        // The zero zoom is reached by multiplying a scale of 1 by 0.
        if (c.zoom == 0) surface.Scale(0.0f, 0.0f);
        // Each coordinate is packed as 16 bits with its sign kept, so -3 travels as 0xFFFD and the
        // loop has to read it back as signed.
        Post(WM_MOUSEMOVE, 0, MAKELPARAM(WORD(SHORT(c.x)), WORD(SHORT(c.y))));
        Post(WM_LBUTTONUP);
        EXPECT_TRUE(Run());
        ASSERT_EQ(listener.moves.size(), 1u);
        // The point is checked twice, against the shared conversion and against pixels worked out
        // by hand: x = 20 at zoom 2 is 10 pixels from the origin.
        const PointF expected = Qel::Shape::DeviceToUnits(Qel::Shape::Point{c.x, c.y}, surface.GetOffset(),
                                                          c.zoom == 0 ? 1.0f : c.zoom);
        EXPECT_FLOAT_EQ(listener.moves[0].x, expected.x);
        EXPECT_FLOAT_EQ(listener.moves[0].y, expected.y);
        EXPECT_FLOAT_EQ(listener.moves[0].x, Qel::Shape::PixelsToUnits(c.expectedPixelsX));
        EXPECT_FLOAT_EQ(listener.moves[0].y, Qel::Shape::PixelsToUnits(c.expectedPixelsY));
    }
}

TEST_F(TrackingLoopTest, AListenersCancelCountsOnceTheQueueIsDrained)
{
    // A cancel request that a later answer takes back: the drag goes on and
    // the idle phase comes again.
    listener.moveAnswers = {true, false};
    // The release is posted from the idle call, so the drag can commit only if the second answer
    // really withdrew the cancel.
    listener.onIdle = [&](int) {
        Post(WM_LBUTTONUP);
        return true;
    };
    Post(WM_MOUSEMOVE);
    Post(WM_MOUSEMOVE);
    EXPECT_TRUE(Run());
    EXPECT_EQ(listener.moves.size(), 2u);

    // A request that stands ends the drag before any idle call.
    listener = Listener();
    listener.moveAnswers = {false, true};
    listener.onIdle = [&](int) {
        ADD_FAILURE() << "the drag should have ended";
        // Lets a failing run finish instead of waiting for ever.
        Post(WM_LBUTTONUP);
        return true;
    };
    Post(WM_MOUSEMOVE);
    Post(WM_MOUSEMOVE);
    EXPECT_FALSE(Run());
}

TEST_F(TrackingLoopTest, IdleWorkSpinsWithoutWaitingAndQuitIsPostedAgain)
{
    // With an empty queue, five calls can only come from the loop spinning on false answers. The
    // quit posted in the fifth ends the drag as a cancel.
    listener.onIdle = [&](int count) {
        if (count == 5) PostQuitMessage(7);
        return false; // more idle work
    };
    EXPECT_FALSE(Run());
    EXPECT_EQ(listener.idles, 5);
    MSG again;
    // The loop took the quit off the queue and has to post it again, or the program's main loop
    // would miss it. It comes back with 0 rather than the 7 given above.
    ASSERT_TRUE(PeekMessageW(&again, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(again.message, UINT(WM_QUIT));
    EXPECT_EQ(again.wParam, WPARAM(0));
}

TEST(DragThreshold, MovesOfMoreThanFourPixelsOnAnAxisStartADrag)
{
    const float pixel = Qel::Shape::PixelsToUnits(1.0f);
    struct Case
    {
        float dx, dy, zoom;
        bool drag;
    };
    // Each axis is judged by itself and must exceed 4 screen pixels: (4, 4) is about 5.7 long
    // diagonally yet starts no drag. Zoom multiplies the distance, so 2 at zoom 2 is exactly 4 and
    // stays, while 3 becomes 6 and drags.
    const std::vector<Case> cases = {
        {4, 4, 1, false}, {5, 0, 1, true}, {0, 5, 1, true},  {-5, 0, 1, true},
        {2, 2, 2, false}, {3, 0, 2, true}, {0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " at " << c.zoom);
        // A start away from zero shows that the difference between the points counts, not their
        // position.
        const PointF start{1000.0f, 2000.0f};
        EXPECT_EQ(Qel::Shape::IsBeyondDragThreshold(start, {start.x + c.dx * pixel, start.y + c.dy * pixel},
                                                    c.zoom),
                  c.drag);
    }
}

} // namespace TrackerTest
