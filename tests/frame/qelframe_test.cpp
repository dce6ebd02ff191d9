// The base frame without a display: messages reach it through the window
// layer's records.
#include "frame/manager/qelframe.h"
#include "framefakes.h"
#include "platform/base/tempfile.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/ui.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace QelFrameTest {

// The application's side: the frame list and the destroyed frames.
struct App : QelFrameFakes::FrameApp
{
    std::vector<CQelDeferredDelete*> destroyed;
    void DeferDelete(CQelDeferredDelete* object) override { destroyed.push_back(object); }
    ~App()
    {
        for (CQelDeferredDelete* d : destroyed)
            delete d;
    }
};

// A frame that records the closes it did and the paints it got.
class Frame : public CQelFrame
{
public:
    std::vector<int>* closes = nullptr;
    int id = 0;
    int paints = 0;
    HWND askDuringClose = nullptr; // a frame that asks to close meanwhile
    BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT& result) override
    {
        if (message == FrameCloseMessage()) {
            if (closes) closes->push_back(id);
            if (askDuringClose) SendMessageW(askDuringClose, FrameQueryCloseMessage(), 0, 0);
        }
        return CQelFrame::ProcessWindowMessage(window, message, wParam, lParam, result);
    }

protected:
    void PaintBars(HDC, const RECT&, const RECT&) override { ++paints; }
};

// Runs the posted messages until none is left.
void Drain()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

// A frame of the application with its hidden window (300 by 200); the
// application deletes it after the window's end.
Frame* MakeFrame(App& app)
{
    QelUiSetHeadless(true);
    auto* frame = new Frame;
    frame->SetApp(&app);
    frame->Create(RECT{0, 0, 300, 200});
    return frame;
}

TEST(QelFrame, CreatesHiddenAndJoinsTheApplication)
{
    App app;
    Frame* frame = MakeFrame(app);
    HWND window = frame->GetHwnd();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(frame->GetCreationState(), CQelFrame::kCreated);
    EXPECT_EQ(app.frames.size(), 1u);
    EXPECT_EQ(frame->GetStateFlags(), CQelFrame::kRuzuTooltips | CQelFrame::kRuzuScreenTooltips);
    // A size change is noted and relaid out; a minimised one is not.
    SendMessageW(window, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_FALSE(frame->GetStateFlags() & CQelFrame::kLayoutChanged);
    ASSERT_TRUE(QelSetClientSize(window, 400, 300));
    EXPECT_TRUE(frame->GetStateFlags() & CQelFrame::kLayoutChanged);
    // Painting reaches the frame's painter.
    const std::string picture = QelCreateTempFile("frame", "png");
    ASSERT_TRUE(QelSnapshotWindow(window, picture.c_str()));
    std::remove(picture.c_str());
    EXPECT_EQ(frame->paints, 1);
    // Destroying the window takes the frame off the list and defers its
    // deletion.
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(app.frames.empty());
    EXPECT_EQ(app.destroyed.size(), 1u);
}

TEST(QelFrame, ClosesOneFrameAtATime)
{
    QelUiSetHeadless(true);
    App app;
    std::vector<int> closes;
    Frame* frames[2];
    for (int i = 0; i < 2; ++i) {
        frames[i] = new Frame;
        frames[i]->id = i + 1;
        frames[i]->closes = &closes;
        frames[i]->SetApp(&app);
        ASSERT_NE(frames[i]->Create(RECT{}), nullptr);
    }
    // A modal lock refuses the close.
    frames[0]->SetStateFlags(0, CQelFrame::kModalLock);
    EXPECT_EQ(SendMessageW(frames[0]->GetHwnd(), WM_CLOSE, 0, 0), 0);
    Drain();
    EXPECT_TRUE(closes.empty());
    frames[0]->SetStateFlags(CQelFrame::kModalLock, 0);

    // The second frame asks while the first is closing: it waits in the
    // queue and closes after.
    HWND second = frames[1]->GetHwnd();
    frames[0]->askDuringClose = second;
    SendMessageW(frames[0]->GetHwnd(), WM_CLOSE, 0, 0);
    Drain();
    EXPECT_EQ(closes, (std::vector<int>{1, 2}));
    EXPECT_TRUE(app.frames.empty());
    EXPECT_FALSE(IsWindow(second));
}

TEST(QelFrame, AnswersEachMessageAsItsHandlerDoes)
{
    App app;
    Frame* frame = MakeFrame(app);
    HWND window = frame->GetHwnd();
    ASSERT_NE(window, nullptr);
    // Whether the base frame takes the message, and what it answers, for a
    // frame without bars.
    MINMAXINFO limits{};
    struct Case
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        BOOL handled;
        LRESULT result;
    };
    const Case cases[] = {
        {WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits), TRUE, 0},
        {WM_MOVE, 0, 0, TRUE, 0},
        {WM_ENABLE, 1, 0, FALSE, 0},
        {WM_SIZE, SIZE_MINIMIZED, 0, TRUE, 0},
        {WM_ERASEBKGND, 0, 0, TRUE, 1},
        {WM_SETFOCUS, 0, 0, FALSE, 0},
        {WM_KILLFOCUS, 0, 0, FALSE, 0},
        {WM_MENUCHAR, 'F', 0, TRUE, 0x10000},
        // A command no part of the frame runs, and a bar's show command
        // without the bar.
        {WM_COMMAND, 1, 0, FALSE, 0},
        {WM_COMMAND, 0x5C01, 0, FALSE, 0},
        {CQelFrame::kTrackBarDragMessage, 7, 0, TRUE, 1},
        {WM_KEYDOWN, 'A', 0, TRUE, 1},
        {WM_SYSKEYDOWN, 'A', 0, FALSE, 0},
        {WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), TRUE, 0},
        {WM_RBUTTONDBLCLK, 0, MAKELPARAM(5, 5), TRUE, 0},
        {WM_MOUSELEAVE, 0, 0, TRUE, 0},
        {WM_GESTURENOTIFY, 0, 0, TRUE, 1},
        {WM_GESTURE, 0, 0, FALSE, 0},
        {WM_USER + 7, 0, 0, FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << c.message << " wParam 0x" << c.wParam);
        LRESULT result = 0x5A5A;
        EXPECT_EQ(frame->ProcessWindowMessage(window, c.message, c.wParam, c.lParam, result), c.handled);
        EXPECT_EQ(result, c.result);
    }
    EXPECT_EQ(limits.ptMinTrackSize.x, CQelFrame::kMinTrackWidth);
    // The Alt release that follows the character ends at the frame.
    EXPECT_TRUE(frame->GetStateFlags() & CQelFrame::kMenuCharSeen);
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(app.destroyed.size(), 1u);
}

} // namespace QelFrameTest
