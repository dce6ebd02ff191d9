// The frame window's messages as its bars see them: the smallest size, the
// floating bars while the frame is disabled or inactive, a disabled frame
// handing its activation on, the frame's own commands and Ctrl+F1, the theme
// change and the dialog broadcast, the keys handed to the bars while the
// frame holds their focus, and a move taking the companion window away.
#include "frame/bars/toolbar.h"
#include "frame/controls/commandinfo.h"
#include "frame/core/registeredmessages.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/qelframe.h"
#include "framefakes.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace FrameWindowTest {

const int kItems[] = {0x7500, 0x7501, 0};
constexpr int kCompanion = CQelWorkspaceHost::kCompanionBarId;
constexpr int kSecond = CQelWorkspaceHost::kSecondCompanionBarId;
const QelBarDescriptor kTable[] = {
    {100, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    // Stays while the frame is disabled, and while it is inactive.
    {101, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE | 0x800 | 0x400},
    {kCompanion, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {kSecond, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};

struct App final : QelFrameFakes::FrameApp
{
    int activations = 0;
    int refreshes = 0;
    void ActivateFrame(IQelBaseAppFrame*) override { ++activations; }
    void RefreshFrames() override { ++refreshes; }
    CQelFrameWindowList* windowList = nullptr;
    CQelFrameWindowList* GetFrameWindowList() override { return windowList; }
};

class Frame final : public CQelFrame, public IQelBarManagerFrame, public IQelFrameSite
{
public:
    std::unique_ptr<CQelFrameBarManager> bars;

    Frame()
    {
        bars = std::make_unique<CQelFrameBarManager>(this);
        bars->RegisterToolbarSet(u"Set", kTable, nullptr, 0);
        bars->SelectToolbarSet(u"Set");
    }
    ~Frame() override
    {
        if (HWND window = GetHwnd()) {
            QelSetWindowProc(window, nullptr);
            DestroyWindow(window);
        }
        bars.reset();
    }
    CQelFrameBarManager* GetBarManager() override { return bars.get(); }
    HWND GetWindow() override { return GetHwnd(); }
    IQelFrameSite* GetFrameSite() override { return this; }
    int LayoutStatusBar(const RECT&) override { return statusHeight; }
    std::u16string GetRegistryName() override { return u""; }
    void RequestFrameLayout() override {}
    bool IsFrameLayoutChanged() override { return IsLayoutChanged(); }
    void ClearFrameLayoutChanged() override { SetLayoutChanged(false); }
    void CancelStatusBarTracking() override { ++statusCancels; }
    int statusHeight = 0;
    int statusCancels = 0;
    bool IsCustomizing() override { return false; }
    void RefreshCommandStates() override {}
    void ReturnFocusToView() override {}
    bool Shown(int id)
    {
        CQelToolBar* bar = bars->GetBars().FindBar(id);
        return bar && (bar->IsDocked() || bars->FindFloatingBarWnd(bar));
    }
    HWND FloatingWindow(int id) { return bars->FindFloatingBarWnd(bars->GetOrCreateBar(id))->GetWindow(); }
    int layouts = 0;

protected:
    void RecalcFrameLayout() override { ++layouts; }
};

void Drain()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

struct FrameWindow : testing::Test
{
    void SetUp() override
    {
        QelUiSetHeadless(true);
        GetCommandInfoRegistry()->LoadCtrlItemDescs();
        RegisterProgramMessages();
        frame = std::make_unique<Frame>();
        frame->SetApp(&app);
        ASSERT_NE(frame->Create(RECT{0, 0, 600, 400}), nullptr);
        ShowWindow(frame->GetHwnd(), SW_SHOW);
        frame->bars->RecalcLayout(RECT{0, 0, 600, 400});
    }
    void TearDown() override { frame.reset(); }
    App app;
    std::unique_ptr<Frame> frame;
};

} // namespace FrameWindowTest

using namespace FrameWindowTest;

TEST_F(FrameWindow, KeepsItsSmallestWidthAndHidesFloatingBarsWhileDisabled)
{
    HWND window = frame->GetHwnd();
    ASSERT_TRUE(QelSetClientSize(window, 40, 30));
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right - client.left, CQelFrame::kMinTrackWidth);

    for (int id : {100, 101})
        ASSERT_TRUE(frame->bars->FloatBar(frame->bars->GetOrCreateBar(id), POINT{100 + id, 100}, false));
    const HWND plain = frame->FloatingWindow(100);
    const HWND kept = frame->FloatingWindow(101);
    ASSERT_TRUE(IsWindowVisible(plain) && IsWindowVisible(kept));
    // A modal operation disables the frame: its floating bars go but the one
    // that asks to stay; enabled again, they come back.
    EnableWindow(window, FALSE);
    EXPECT_FALSE(IsWindowVisible(plain));
    EXPECT_TRUE(IsWindowVisible(kept));
    EnableWindow(window, TRUE);
    EXPECT_TRUE(IsWindowVisible(plain));
}

TEST_F(FrameWindow, ActivationMovesFloatingBarsAndADisabledFrameHandsItOn)
{
    HWND window = frame->GetHwnd();
    ASSERT_TRUE(frame->bars->FloatBar(frame->bars->GetOrCreateBar(100), POINT{200, 200}, false));
    const HWND floating = frame->FloatingWindow(100);
    // Another program's window: the floating bars hide; the frame's own
    // floating window taking over keeps them.
    SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(IsWindowVisible(floating));
    SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(IsWindowVisible(floating));
    SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, LPARAM(floating));
    EXPECT_TRUE(IsWindowVisible(floating));

    // A disabled frame activated by the system hands the activation on and
    // is not made the current frame; a click goes the ordinary way.
    const int before = app.activations;
    EnableWindow(window, FALSE);
    SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(app.activations, before);
    SendMessageW(window, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_EQ(app.activations, before + 1);
    EnableWindow(window, TRUE);

    // Deactivation ends the keyboard menu mode.
    ASSERT_TRUE(frame->ToggleMenuMode());
    SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(frame->IsInMenuMode());
}

TEST_F(FrameWindow, ALayoutClearsTheSizeChangeAndCancellingEndsEveryBarsTracking)
{
    HWND window = frame->GetHwnd();
    ASSERT_TRUE(QelSetClientSize(window, 500, 350));
    EXPECT_TRUE(frame->IsLayoutChanged());
    frame->bars->RecalcLayout(RECT{0, 0, 500, 350});
    EXPECT_FALSE(frame->IsLayoutChanged());
    frame->bars->RecalcLayout(RECT{0, 0, 500, 350});
    EXPECT_FALSE(frame->IsLayoutChanged());

    // A docked and a floating bar each with a pressed, hot item, and a
    // shown status bar: cancelling ends what every one of them tracks.
    frame->statusHeight = 20;
    frame->bars->RecalcLayout(RECT{0, 0, 500, 350});
    CQelToolBar* docked = frame->bars->GetOrCreateBar(100);
    CQelToolBar* floating = frame->bars->GetOrCreateBar(101);
    ASSERT_TRUE(frame->bars->FloatBar(floating, POINT{300, 300}, false));
    ASSERT_TRUE(docked->IsDocked());
    std::vector<CQelFrameCtrlItem*> items;
    for (CQelToolBar* bar : {docked, floating})
        for (int i = 0; i < bar->GetItemCount(); ++i)
            if (CQelFrameCtrlItem* item = bar->GetItem(i); item && item->GetCommandId() == kItems[0]) {
                item->SetHot(true, false);
                item->SetPressed(true, false);
                items.push_back(item);
            }
    ASSERT_EQ(items.size(), 2u);
    frame->bars->CancelTracking();
    for (CQelFrameCtrlItem* item : items) {
        EXPECT_FALSE(item->IsHot());
        EXPECT_FALSE(item->GetFlags() & CQelFrameCtrlItem::kPressed);
    }
    EXPECT_EQ(frame->statusCancels, 1);
    // Without a status bar shown it is not asked.
    frame->statusHeight = 0;
    frame->bars->RecalcLayout(RECT{0, 0, 500, 350});
    frame->bars->CancelTracking();
    EXPECT_EQ(frame->statusCancels, 1);
}

TEST_F(FrameWindow, OwnCommandsAndCtrlF1ToggleTheBars)
{
    HWND window = frame->GetHwnd();
    // A bar's own command (the bar ids from 0x5C00) hides a shown bar and
    // shows it again; an id of no bar does nothing.
    SendMessageW(window, WM_COMMAND, WPARAM(kCompanion), 0);
    EXPECT_FALSE(frame->Shown(kCompanion));
    SendMessageW(window, WM_COMMAND, WPARAM(kCompanion), 0);
    EXPECT_TRUE(frame->Shown(kCompanion));
    EXPECT_FALSE(frame->ToggleBarCommand(0x5C40));

    // The companion command hides both companions, then shows both.
    SendMessageW(window, WM_COMMAND, WPARAM(CQelFrame::kToggleCompanionCommand), 0);
    EXPECT_FALSE(frame->Shown(kCompanion) || frame->Shown(kSecond));
    SendMessageW(window, WM_COMMAND, WPARAM(CQelFrame::kToggleCompanionCommand), 0);
    EXPECT_TRUE(frame->Shown(kCompanion) && frame->Shown(kSecond));

    // Ctrl+F1 takes one companion at a time away, then shows both.
    MSG key{};
    key.hwnd = window;
    key.message = WM_KEYDOWN;
    key.wParam = WPARAM(VK_F1);
    QelSetKeyState(VK_CONTROL, true);
    struct Step
    {
        bool companion;
        bool second;
    };
    for (const Step& step : {Step{false, true}, Step{false, false}, Step{true, true}}) {
        EXPECT_FALSE(frame->PreTranslateFrameMessage(&key));
        EXPECT_EQ(frame->Shown(kCompanion), step.companion);
        EXPECT_EQ(frame->Shown(kSecond), step.second);
    }
    QelSetKeyState(VK_CONTROL, false);
    // F1 alone is not the frame's.
    EXPECT_FALSE(frame->PreTranslateFrameMessage(&key));
    EXPECT_TRUE(frame->Shown(kCompanion));
}

TEST_F(FrameWindow, ThemeChangeReachesTheApplicationOnceAndBroadcastsReachThePanes)
{
    HWND window = frame->GetHwnd();
    Frame second;
    second.SetApp(&app);
    ASSERT_NE(second.Create(RECT{0, 0, 300, 200}), nullptr);
    // Only the first frame reloads the skin and has the frames refreshed.
    for (HWND w : {window, second.GetHwnd()}) {
        SendMessageW(w, WM_SYSCOLORCHANGE, 0, 0);
        SendMessageW(w, GetRegisteredMessage(ZorRegisteredMessage::ThemeChanged), 0, 0);
    }
    EXPECT_EQ(app.refreshes, 2);

    // The dialog broadcast of code 0 reaches what the sides hold.
    // A pane that keeps what it was told, as a pane with contents redraws.
    struct Pane final : CQelDockingPane
    {
        Pane() : CQelDockingPane(0x7A00, u"Pane", 0) {}
        void Refresh() override { ++refreshed; }
        int refreshed = 0;
    };
    auto pane = std::make_unique<Pane>();
    Pane* made = pane.get();
    ASSERT_TRUE(frame->bars->GetPaneManager().AddPane(std::move(pane)));
    ASSERT_TRUE(frame->bars->GetSitePaneContainer(0)->AddPane(made, false));
    const UINT broadcast = GetRegisteredMessage(ZorRegisteredMessage::DialogBroadcast);
    SendMessageW(window, broadcast, 1, 0);
    EXPECT_EQ(made->refreshed, 0);
    SendMessageW(window, broadcast, 0, 7);
    EXPECT_EQ(made->refreshed, 1);
}

TEST_F(FrameWindow, KeysReachTheBarsOnlyWhileTheFrameHoldsTheirFocus)
{
    HWND window = frame->GetHwnd();
    CQelToolBar* bar = frame->bars->GetOrCreateBar(100);
    bar->EnterKeyboardMode();
    CQelFrameCtrlItem* first = bar->GetHotItem();
    ASSERT_NE(first, nullptr);
    // Not holding the bars' focus: the key stays the frame's.
    EXPECT_EQ(SendMessageW(window, WM_KEYDOWN, VK_RIGHT, 0), 1);
    EXPECT_EQ(bar->GetHotItem(), first);
    frame->FocusFrame();
    EXPECT_TRUE(frame->GetStateFlags() & CQelFrame::kBarFocus);
    SendMessageW(window, WM_KEYDOWN, VK_RIGHT, 0);
    CQelFrameCtrlItem* moved = bar->GetHotItem();
    EXPECT_NE(moved, first);
    // In the menu mode the mode's own keys decide, not the bars.
    frame->SetStateFlags(0, CQelFrame::kMenuMode);
    SendMessageW(window, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(bar->GetHotItem(), moved);
    frame->SetStateFlags(CQelFrame::kMenuMode, 0);
    // Alt with a key is the system's.
    EXPECT_EQ(SendMessageW(window, WM_SYSKEYDOWN, 'F', 0), 0);
}

TEST_F(FrameWindow, MovingTheFrameTakesTheCompanionWindowAwayAndGesturesGoToTheEngine)
{
    // The frame takes pans and zooms (the gesture engine turns them into
    // wheel messages); a gesture record that is none is not taken.
    EXPECT_EQ(SendMessageW(frame->GetHwnd(), WM_GESTURENOTIFY, 0, 0), 1);
    EXPECT_EQ(SendMessageW(frame->GetHwnd(), WM_GESTURE, 0, 0), 0);

    CQelWorkspaceHost& host = frame->bars->GetWorkspaceHost();
    ASSERT_EQ(host.SetFloatingMode(1, true), 1);
    ASSERT_TRUE(host.IsFloatingVisible());
    SendMessageW(frame->GetHwnd(), WM_MOVE, 0, MAKELPARAM(40, 40));
    Drain();
    EXPECT_FALSE(host.IsFloatingVisible());
}

TEST_F(FrameWindow, TheWindowListNamesTheCurrentFrameAndTilingLaysItsFramesOutAgain)
{
    Frame other;
    other.SetApp(&app);
    ASSERT_NE(other.Create(RECT{0, 0, 300, 200}), nullptr);
    ASSERT_TRUE(SetWindowTextW(frame->GetHwnd(), u"First"));
    ASSERT_TRUE(SetWindowTextW(other.GetHwnd(), u"Second"));
    CQelFrameWindowList list;
    ASSERT_TRUE(list.Add(frame.get()));
    ASSERT_TRUE(list.Add(&other));
    app.windowList = &list;
    app.frames = {&other, frame.get()};
    // Each frame gives its own entry: its window, caption and whether the
    // application counts it current.
    const std::vector<QelWindowListItem> items = frame->GetWindowListItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].frame, frame.get());
    EXPECT_EQ(items[0].caption, u"First");
    EXPECT_FALSE(items[0].current);
    EXPECT_EQ(items[1].window, other.GetHwnd());
    EXPECT_EQ(items[1].caption, u"Second");
    EXPECT_TRUE(items[1].current);
    // The entry's command tells its frame it is activated.
    Drain();
    EXPECT_TRUE(frame->RunWindowListCommand(CQelFrame::kFirstWindowListCommand + 1));
    EXPECT_FALSE(frame->RunWindowListCommand(CQelFrame::kFirstWindowListCommand + 2));
    bool activated = false;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        activated = activated ||
                    (msg.hwnd == other.GetHwnd() && msg.message == WM_ACTIVATE && msg.wParam == WA_ACTIVE);
    EXPECT_TRUE(activated);

    // Tiled side by side, both frames take their places and lay themselves
    // out again; a window that is no frame of the list is only placed.
    const int before[] = {frame->layouts, other.layouts};
    EXPECT_EQ(TileFrameWindows(1, list, 0, nullptr), 2);
    EXPECT_GT(frame->layouts, before[0]);
    EXPECT_GT(other.layouts, before[1]);
    POINT cursor{};
    (void)QelGetCursorScreenPos(&cursor);
    const std::vector<RECT> rects = QelTileRects(1, 2, QelMonitorAreaFromPoint(int(cursor.x), int(cursor.y)));
    ASSERT_EQ(rects.size(), 2u);
    RECT client{};
    ASSERT_TRUE(GetClientRect(other.GetHwnd(), &client));
    EXPECT_EQ(client.right - client.left, rects[1].right - rects[1].left);
    EXPECT_EQ(client.bottom - client.top, rects[1].bottom - rects[1].top);
    app.windowList = nullptr;
    app.frames.clear();
}
