// The status bar: panes laid out by priority into their groups, pane
// visibility kept in the settings, the zoom pane's steps and commands, and
// the progress bar's smoothing.
#include "barframefixtures.h"
#include "frame/menus/menutemplate.h"
#include "frame/panes/status/buttonpane.h"
#include "frame/panes/status/progresssmoother.h"
#include "frame/panes/status/statusbar.h"
#include "frame/panes/status/zoompane.h"
#include "framefakes.h"
#include "platform/base/baselibrary.h"
#include "platform/registry/registry.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/taskbar.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace StatusBarTest {

struct Owner : IQelStatusBarOwner
{
    QelFrameFakes::RecordingWindow window;
    std::u16string root = u"Software\\QelTest\\Frame";
    bool maximized = false;
    HWND GetWindow() override { return window.hwnd; }
    bool IsFrameMaximized() override { return maximized; }
    std::u16string GetRegistryRoot() override { return root; }
    std::vector<LPARAM> ZoomCommands()
    {
        std::vector<LPARAM> commands;
        for (const auto& m : window.messages)
            if (m.message == GetStatusPaneCommandMessage()) commands.push_back(m.lParam);
        return commands;
    }
};

// An owner without a frame window: no smoothing thread, the test's own
// ticks move the bar.
struct WindowlessOwner : Owner
{
    HWND GetWindow() override { return nullptr; }
};

StatusPaneInfo Marker(int group)
{
    return StatusPaneInfo{0, 0, 0, 0, PANE_MARKER | PANE_SEPARATORS, group, 0, 1, nullptr};
}

StatusPaneInfo Pane(int id, int width, int priority, uint32_t kind = 0)
{
    return StatusPaneInfo{id, 0, width, 0, kind, 0, priority, 1, nullptr};
}

// The settings store in a folder of the test's own.
struct Settings final : QelFrameFakes::SettingsFolder
{
    Settings() : SettingsFolder("qelstatusbar") {}
};

TEST(StatusBar, PanesByPriorityIntoTheirGroups)
{
    Settings settings;
    Owner owner;
    CQelStatusBar bar(&owner);
    const StatusPaneInfo panes[] = {
        Pane(90, 40, 1), // before the first marker: never placed
        Marker(1),
        Pane(101, 100, 1),
        Pane(102, 60, 2),
        Pane(103, 50, 0), // priority 0: never
        Pane(104, 0, 1),  // width 0: never admitted
        Pane(110, 0, 0, PANE_FILL),
        Marker(2),
        Pane(201, 70, 3),
        Pane(202, 80, 1),
    };
    bar.SetPanes(panes, int(std::size(panes)));
    bar.SetItemRect(RECT{0, 0, 600, 300});
    const int grip = QelSkinMetric(2);
    const RECT barRect = bar.GetItemRect();
    EXPECT_EQ(barRect.bottom, 300);
    EXPECT_EQ(barRect.top, 300 - CQelStatusBar::GetBarHeight());
    auto rect = [&](int id) { return bar.FindPane(id)->GetItemRect(); };
    auto laidOut = [&](int id) { return bar.FindPane(id)->IsLaidOut(); };
    EXPECT_FALSE(laidOut(90));
    EXPECT_FALSE(laidOut(103));
    EXPECT_FALSE(laidOut(104));
    // The left group from the left edge, 3 pixels apart.
    EXPECT_EQ(rect(101).left, 0);
    EXPECT_EQ(rect(101).right, 100);
    EXPECT_EQ(rect(102).left, 103);
    // The right group: its last pane at the right edge (less the grip).
    EXPECT_EQ(rect(202).right, 600 - grip);
    EXPECT_EQ(rect(201).right, rect(202).left - 3);
    // The message pane takes the room between.
    EXPECT_TRUE(laidOut(110));
    EXPECT_EQ(rect(110).left, rect(102).right + 3);
    EXPECT_EQ(rect(110).right, rect(201).left - 3);

    // Full at priority 1: one pane that does not fit keeps every later pane
    // out, even a narrow one.
    const StatusPaneInfo crowded[] = {Marker(1), Pane(1, 300, 1), Pane(2, 400, 1), Pane(3, 10, 2)};
    bar.SetPanes(crowded, int(std::size(crowded)));
    bar.SetItemRect(RECT{0, 0, 600, 300});
    EXPECT_TRUE(laidOut(1));
    EXPECT_FALSE(laidOut(2));
    EXPECT_FALSE(laidOut(3));

    // Maximised: no grip room.
    owner.maximized = true;
    bar.InvalidateSize();
    const StatusPaneInfo right[] = {Marker(2), Pane(5, 50, 1)};
    bar.SetPanes(right, int(std::size(right)));
    EXPECT_EQ(rect(5).right, 600);
}

TEST(StatusBar, PaneWidthsSurviveAZeroHeightFrame)
{
    Settings settings;
    Owner owner;
    CQelStatusBar bar(&owner);
    const StatusPaneInfo panes[] = {Marker(1), Pane(1, 100, 1), Pane(2, 0, 0, PANE_FILL)};
    bar.SetPanes(panes, int(std::size(panes)));
    bar.SetItemRect(RECT{0, 0, 0, 0});
    bar.SetItemRect(RECT{0, 0, 400, 0});
    CHImageSurface surface(10, 10, 1);
    bar.Draw(surface.GetContext());
    EXPECT_GE(bar.GetItemRect().bottom, bar.GetItemRect().top);
}

TEST(StatusBar, ProgressCoversThirtyPercentOfAWideBar)
{
    Settings settings;
    Owner owner;
    CQelStatusBar bar(&owner);
    const int grip = QelSkinMetric(2);
    bar.SetItemRect(RECT{0, 0, 249, 100});
    EXPECT_EQ(bar.GetProgressRect().right, 249 - grip);
    bar.SetItemRect(RECT{0, 0, 250, 100});
    EXPECT_EQ(bar.GetProgressRect().right, (250 - grip) * 30 / 100);
}

// The left group separates at its end, after its last pane, also when the
// message pane stretches between the groups; the right group at its start.
TEST(StatusBar, GroupsSeparateAtTheirOwnEdgesBesideTheMessagePane)
{
    using namespace StatusBarTest;
    Settings settings;
    Owner owner;
    CQelStatusBar bar(&owner);
    const StatusPaneInfo panes[] = {Marker(1), Pane(10, 130, 1, PANE_MARGINS), Pane(11, 0, 0, PANE_FILL),
                                    Marker(2), Pane(12, 100, 1)};
    bar.SetPanes(panes, int(std::size(panes)));
    bar.SetItemRect(RECT{0, 0, 600, 30});
    const RECT slide = bar.FindPane(10)->GetItemRect();
    const RECT message = bar.FindPane(11)->GetItemRect();
    const RECT zoom = bar.FindPane(12)->GetItemRect();
    ASSERT_EQ(message.left, slide.right + 3);
    ASSERT_EQ(zoom.left, message.right + 3);
    CHImageSurface surface(600, 30, 1);
    bar.Draw(surface.GetContext());
    const COLORREF line = QelGetSkinManager().GetColor(kSkinSeparator);
    const DWORD expected = 0xFF000000u | (GetRValue(line) << 16) | (GetGValue(line) << 8) | GetBValue(line);
    EXPECT_EQ(surface.GetPixel(int(slide.right) + 1, 15), expected)
        << std::hex << surface.GetPixel(int(slide.right) + 1, 15);
    EXPECT_EQ(surface.GetPixel(int(message.right) + 1, 15), expected);
}

TEST(StatusBar, PaneVisibilityIsKeptInTheSettings)
{
    Settings settings;
    const StatusPaneInfo panes[] = {Marker(1), Pane(0x4A, 50, 1), Pane(0x4B, 50, 1),
                                    Pane(9, 0, 0, PANE_FILL)};
    {
        Owner owner;
        CQelStatusBar bar(&owner);
        bar.SetPanes(panes, int(std::size(panes)));
        EXPECT_TRUE(bar.IsPaneVisible(0x4A));
        bar.SetPaneVisible(0x4A, false);
        bar.SaveState(true);
    }
    Owner owner;
    const std::u16string key = owner.root + u"\\DefaultSet\\StatusBar";
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    DWORD value = 7;
    ASSERT_TRUE(registry.GetDwordValue(nullptr, u"PaneVisible_4A", &value));
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(registry.GetDwordValue(nullptr, u"PaneVisible_4B", &value));
    EXPECT_EQ(value, 1u);
    // Markers and the message pane are not stored.
    EXPECT_FALSE(registry.GetDwordValue(nullptr, u"PaneVisible_9", &value));
    // A stored 2 hides the pane too: only 1 shows it.
    ASSERT_TRUE(registry.WriteDwordValue(nullptr, u"PaneVisible_4B", 2));
    CQelStatusBar bar(&owner);
    bar.SetPanes(panes, int(std::size(panes)));
    EXPECT_FALSE(bar.IsPaneVisible(0x4A));
    EXPECT_FALSE(bar.IsPaneVisible(0x4B));
    // Unknown ids: setters do nothing, getters answer 0.
    bar.SetPaneText(77, u"x");
    EXPECT_EQ(bar.GetPaneText(77), nullptr);
    EXPECT_FALSE(bar.IsPaneVisible(77));
}

TEST(StatusBar, PaneMenuListsPanesByIndexAndTogglesThem)
{
    Settings settings;
    struct NamingOwner : Owner
    {
        CQelPopupItem* opened = nullptr;
        std::u16string LoadPaneString(int id) override { return id == 0x4A ? u"Slide Number" : u"Zoom"; }
        bool OpenPaneMenu(CQelPopupItem* menu, POINT) override
        {
            opened = menu;
            return true;
        }
    } owner;
    CQelStatusBar bar(&owner);
    const StatusPaneInfo panes[] = {Marker(1), Pane(0x4A, 50, 1), Pane(9, 0, 0, PANE_FILL), Marker(2),
                                    Pane(0x4C, 60, 1)};
    bar.SetPanes(panes, int(std::size(panes)));
    bar.SetItemRect(RECT{0, 0, 600, 300});
    bar.SetPaneText(0x4A, u"Slide 1 of 6");
    bar.SetPaneVisible(0x4C, false);
    CQelMenu menu;
    bar.BuildPaneMenu(menu);
    // The panes in list order, numbered by their index (markers count), a
    // separator between the groups, no marker and no message pane.
    ASSERT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.GetMenuItemID(0), int(CQelStatusBar::kPaneMenuFirst + 1));
    EXPECT_EQ(menu.GetMenuString(0), u"Slide Number\tSlide 1 of 6");
    EXPECT_TRUE(menu.GetMenuState(0) & QEL_MF_CHECKED);
    EXPECT_EQ(menu.GetMenuItemID(1), 0);
    EXPECT_EQ(menu.GetMenuItemID(2), int(CQelStatusBar::kPaneMenuFirst + 4));
    EXPECT_EQ(menu.GetMenuString(2), u"Zoom\t");
    EXPECT_FALSE(menu.GetMenuState(2) & QEL_MF_CHECKED);

    // A right click on the bar opens it through the frame.
    const RECT barRect = bar.GetItemRect();
    QelFrameFakes::Host host;
    bar.OnMouseMessage(host.Message(WM_RBUTTONDOWN, 300, int(barRect.top) + 5));
    EXPECT_NE(owner.opened, nullptr);

    // Its commands show and hide the panes, and the layout follows.
    EXPECT_TRUE(bar.OnPaneMenuCommand(CQelStatusBar::kPaneMenuFirst + 4));
    EXPECT_TRUE(bar.IsPaneVisible(0x4C));
    EXPECT_TRUE(bar.FindPane(0x4C)->IsLaidOut());
    EXPECT_TRUE(bar.OnPaneMenuCommand(CQelStatusBar::kPaneMenuFirst + 1));
    EXPECT_FALSE(bar.IsPaneVisible(0x4A));
    EXPECT_FALSE(bar.FindPane(0x4A)->IsLaidOut());
    // A marker's and the message pane's numbers change nothing; numbers
    // past the list are not the bar's.
    EXPECT_TRUE(bar.OnPaneMenuCommand(CQelStatusBar::kPaneMenuFirst + 2));
    EXPECT_TRUE(bar.FindPane(9)->IsLaidOut());
    EXPECT_FALSE(bar.OnPaneMenuCommand(CQelStatusBar::kPaneMenuFirst + 5));
    EXPECT_FALSE(bar.OnPaneMenuCommand(CQelStatusBar::kPaneMenuFirst - 1));

    EXPECT_TRUE(bar.IsStateChanged());
    // Nothing is stored until the frame saves.
    const std::u16string key = owner.root + u"\\DefaultSet\\StatusBar";
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    DWORD value = 7;
    EXPECT_FALSE(registry.GetDwordValue(nullptr, u"PaneVisible_4A", &value));
    bar.SaveState(true);
    EXPECT_FALSE(bar.IsStateChanged());
    ASSERT_TRUE(registry.GetDwordValue(nullptr, u"PaneVisible_4A", &value));
    EXPECT_EQ(value, 0u);
}

TEST(ZoomPane, StepsToMultiplesWithinTheLimits)
{
    struct Case
    {
        int zoom;
        int direction;
        int expect;
    };
    const Case cases[] = {{100, 0, 95}, {97, 0, 95}, {97, 1, 100},  {100, 1, 105},
                          {12, 0, 10},  {10, 0, 10}, {398, 1, 400}, {400, 1, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(CQelStatusZoomPane::StepZoom(c.zoom, c.direction, 5, 10, 400), c.expect);
    }
    // A step of 0 never divides.
    EXPECT_EQ(CQelStatusZoomPane::StepZoom(50, 1, 0, 10, 400), 51);
}

// The zoom buttons repeat at the desktop keyboard's pace; the fixed timing
// of a default keyboard stands in only when the desktop gives none.
TEST(ZoomPane, RepeatTimingFollowsTheKeyboard)
{
    struct Case
    {
        bool known;
        UINT delay;
        UINT interval;
        UINT firstWait;
        UINT every;
    };
    const Case cases[] = {
        {false, 0, 0, 750, 61},           {false, 250, 30, 750, 61},    {true, 250, 30, 250, 30},
        {true, 660, 40, 660, 40},         {true, 1000, 400, 1000, 400}, {true, 0, 0, 1, 1},
        {true, 90000, 90000, 5000, 5000},
    };
    for (const Case& c : cases) {
        const QelZoomRepeatTiming timing = QelZoomRepeatTimingOf(c.known, c.delay, c.interval);
        EXPECT_EQ(timing.firstWait, c.firstWait) << int(&c - cases);
        EXPECT_EQ(timing.interval, c.every) << int(&c - cases);
    }
}

TEST(ZoomPane, SendsZoomsTheFrameAppliesAndTypedPercentages)
{
    Settings settings;
    Owner owner;
    CQelStatusBar bar(&owner);
    const StatusPaneInfo panes[] = {Marker(2), Pane(300, 100, 1, PANE_ZOOM)};
    bar.SetPanes(panes, int(std::size(panes)));
    bar.SetItemRect(RECT{0, 0, 500, 100});
    auto* zoom = dynamic_cast<CQelStatusZoomPane*>(bar.FindPane(300)->Control());
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(bar.FindPane(300)->GetItemRect().right - bar.FindPane(300)->GetItemRect().left,
              100 + CQelStatusZoomPane::kExtraWidth);
    bar.SetPaneZoom(300, QEL_ZOOM_MODE_PERCENT, 100);
    EXPECT_EQ(zoom->Step(0), 95);
    ASSERT_EQ(owner.ZoomCommands().size(), 1u);
    EXPECT_EQ(owner.ZoomCommands()[0], LPARAM(MAKELPARAM(QEL_ZOOM_MODE_PERCENT, 95)));
    // Out of the limits: nothing is sent.
    EXPECT_FALSE(zoom->ApplyZoom(QEL_ZOOM_MODE_PERCENT, 1000));
    EXPECT_EQ(owner.ZoomCommands().size(), 1u);

    // Typing: a click into the edit box, digits, Enter.
    const RECT edit = zoom->GetEditRect();
    QelFrameFakes::Host host;
    CQelFrameItemMsg msg = host.Message(WM_MOUSEMOVE, int(edit.left) + 3, int(edit.top) + 3);
    bar.OnMouseMessage(msg);
    msg.message = WM_LBUTTONDOWN;
    bar.OnMouseMessage(msg);
    msg.message = WM_LBUTTONUP;
    bar.OnMouseMessage(msg);
    ASSERT_TRUE(bar.HasPaneFocus());
    for (int key : {'2', '5', '0'})
        EXPECT_TRUE(bar.OnKeyMessage(WM_KEYDOWN, WPARAM(key), 0));
    EXPECT_EQ(std::u16string(zoom->GetText()), u"250");
    // A zoom the frame reports meanwhile leaves the typed text alone.
    bar.SetPaneZoom(300, QEL_ZOOM_MODE_PERCENT, 120);
    EXPECT_EQ(std::u16string(zoom->GetText()), u"250");
    bar.OnKeyMessage(WM_KEYDOWN, WPARAM(VK_RETURN), 0);
    ASSERT_EQ(owner.ZoomCommands().size(), 2u);
    EXPECT_EQ(owner.ZoomCommands()[1], LPARAM(MAKELPARAM(QEL_ZOOM_MODE_PERCENT, 250)));
    EXPECT_FALSE(bar.HasPaneFocus());
    // The pane shows what the frame applied.
    EXPECT_EQ(std::u16string(zoom->GetText()), u"120%");
}

TEST(ProgressSmoother, MovesForwardStaysBelowTheEndAndFinishes)
{
    CQelProgressSmoother smoother;
    smoother.Reset(100, 0);
    int64_t last = 0;
    int64_t now = 0;
    for (int value = 0; value < 100; value += 10) {
        for (int tick = 0; tick < 20; ++tick) {
            now += 51;
            const int64_t pos =
                value == 0 && tick == 0 ? smoother.Update(0, now, true) : smoother.Advance(now);
            EXPECT_GE(pos, last);
            EXPECT_LE(pos, 980);
            last = pos;
        }
        const int64_t pos = smoother.Update(value, now, true);
        EXPECT_GE(pos, last);
        last = pos;
    }
    EXPECT_GT(last, 0);
    EXPECT_EQ(smoother.Update(100, now + 10, true), 1000);
    // Without smoothing: the exact proportion.
    smoother.Reset(100, 0);
    EXPECT_EQ(smoother.Update(37, 5, false), 370);
}

TEST(ProgressSmoother, LargeTotalsLongRunsAndEmptyTotalsStayInRange)
{
    CQelProgressSmoother smoother;
    // A total near 2^31 and a report near it: no overflow.
    smoother.Reset(INT32_MAX, 0);
    const int64_t pos = smoother.Update(INT32_MAX - 1, 5000, true);
    EXPECT_GE(pos, 0);
    EXPECT_LE(pos, 1000);
    // A run of weeks between reports.
    const int64_t later = smoother.Advance(int64_t(1) << 40);
    EXPECT_GE(later, pos);
    EXPECT_LE(later, 980);
    // A fast operation: at least a millisecond per unit.
    smoother.Reset(1000000, 0);
    smoother.Update(999999, 1001, true);
    EXPECT_GE(smoother.GetMsPerUnit(), 1);
    // No total: nothing divides by zero.
    smoother.Reset(0, 0);
    EXPECT_EQ(smoother.Update(5, 10, true), 0);
    EXPECT_EQ(smoother.Advance(100), 0);
    EXPECT_EQ(smoother.Update(5, 10, false), 0);
}

TEST(StatusBar, ProgressShowsUntilTheTotalAndHidesAtOnce)
{
    Settings settings;
    Owner owner;
    // What the task bar button is told.
    CQelTaskbarList& taskbar = GetTaskbarList();
    std::vector<QelTaskbarUpdate> told;
    taskbar.SetReceiver([&told](const QelTaskbarUpdate& update) { told.push_back(update); });
    struct Restore
    {
        ~Restore() { GetTaskbarList().SetReceiver(nullptr); }
    } restore;
    CQelStatusBar bar(&owner);
    bar.SetItemRect(RECT{0, 0, 600, 100});
    bar.SetProgress(0, 48, u"Opening");
    EXPECT_TRUE(bar.IsProgressVisible());
    // The task bar button: indeterminate before the first unit, then the
    // exact share; repeated reports of the same share send nothing more.
    EXPECT_EQ(taskbar.GetState(), CQelTaskbarList::kIndeterminate);
    bar.SetProgress(24, 48, nullptr);
    EXPECT_EQ(taskbar.GetState(), CQelTaskbarList::kNormal);
    EXPECT_EQ(taskbar.GetPercent(), 50);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), (QelTaskbarUpdate{true, 0.5}));
    const size_t updates = told.size();
    bar.SetProgress(24, 48, nullptr);
    EXPECT_EQ(told.size(), updates);
    EXPECT_GT(bar.GetProgressPos(), 0);
    EXPECT_LE(bar.GetProgressPos(), 980);
    EXPECT_EQ(std::u16string(bar.GetProgressText()), u"Opening");
    CHImageSurface surface(600, 100, 1);
    bar.Draw(surface.GetContext());
    // The filled part of the bar has the accent colour.
    const RECT progress = bar.GetProgressRect();
    const DWORD fill = surface.GetPixel(int(progress.left) + 2, int(progress.top) + 3);
    const COLORREF accent = QelGetSkinManager().GetColor(kSkinAccent);
    EXPECT_EQ(fill & 0xFFFFFF,
              DWORD(GetRValue(accent)) << 16 | DWORD(GetGValue(accent)) << 8 | GetBValue(accent));
    bar.SetProgress(48, 48, nullptr);
    EXPECT_FALSE(bar.IsProgressVisible());
    EXPECT_EQ(taskbar.GetState(), CQelTaskbarList::kNoProgress);
    EXPECT_EQ(told.back(), (QelTaskbarUpdate{false, 0.0}));
    bar.SetProgress(3, 48, nullptr);
    EXPECT_TRUE(bar.IsProgressVisible());
    bar.SetProgress(0, 0, nullptr);
    EXPECT_FALSE(bar.IsProgressVisible());
}

// The execute option "NoProgressBarThread" turns the smoothing off: every
// report shows its exact share at once, no timer moves it afterwards.
TEST(StatusBar, NoProgressBarThreadOptionShowsTheExactShare)
{
    struct OptionGuard
    {
        OptionGuard() { QelSetExecuteOptionStr(u"NoProgressBarThread", 1); }
        ~OptionGuard() { QelSetExecuteOptionStr(u"NoProgressBarThread", 0); }
    };
    Settings settings;
    Owner owner;
    CQelStatusBar bar(&owner);
    bar.SetItemRect(RECT{0, 0, 600, 100});
    {
        const OptionGuard option;
        const std::pair<int, int> reports[] = {{37, 370}, {50, 500}, {10, 100}, {99, 990}};
        for (const auto& [value, shown] : reports) {
            bar.SetProgress(value, 100, nullptr);
            EXPECT_EQ(bar.GetProgressPos(), shown) << value;
        }
        CHImageSurface surface(600, 100, 1);
        bar.Draw(surface.GetContext());
        const RECT progress = bar.GetProgressRect();
        const COLORREF accent = QelGetSkinManager().GetColor(kSkinAccent);
        const DWORD accentRgb =
            DWORD(GetRValue(accent)) << 16 | DWORD(GetGValue(accent)) << 8 | GetBValue(accent);
        const int width = int(progress.right - progress.left);
        EXPECT_EQ(surface.GetPixel(int(progress.left) + width * 95 / 100, int(progress.top) + 3) & 0xFFFFFF,
                  accentRgb);
        bar.SetProgress(100, 100, nullptr);
    }
    // Without the option the same report is smoothed below its share (a
    // bar without a window: no thread moves it on meanwhile).
    WindowlessOwner windowless;
    CQelStatusBar smoothed(&windowless);
    smoothed.SetItemRect(RECT{0, 0, 600, 100});
    smoothed.SetProgress(37, 100, nullptr);
    EXPECT_FALSE(smoothed.IsProgressThreadRunning());
    EXPECT_EQ(smoothed.GetProgressPos(), 296);
    smoothed.SetProgress(100, 100, nullptr);
}

// While an operation holds the interface thread between its reports, the
// smoothing thread moves the bar on: nothing of this thread runs while the
// test waits. The final report ends the thread; so does the bar's end.
TEST(StatusBar, TheSmoothingThreadMovesTheBarWhileTheReportsWait)
{
    Settings settings;
    Owner owner;
    {
        CQelStatusBar bar(&owner);
        bar.SetItemRect(RECT{0, 0, 600, 100});
        bar.SetProgress(0, 100, u"Opening");
        bar.SetProgress(35, 100, nullptr);
        EXPECT_TRUE(bar.IsProgressThreadRunning());
        const int reported = bar.GetProgressPos();
        EXPECT_EQ(reported, 280);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (bar.GetProgressPos() < reported + 50 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(bar.GetProgressPos(), reported + 50);
        EXPECT_LE(bar.GetProgressPos(), 980);
        // The bar laid out anew (the frame resized) while no report comes:
        // the thread paints at the bar's new place.
        const auto rectOf = [](const RECT& r) {
            return std::array<LONG, 4>{r.left, r.top, r.right, r.bottom};
        };
        const RECT before = bar.GetProgressRect();
        EXPECT_EQ(rectOf(bar.GetThreadPaintRect()), rectOf(before));
        bar.SetItemRect(RECT{0, 40, 900, 140});
        EXPECT_NE(rectOf(bar.GetProgressRect()), rectOf(before));
        EXPECT_EQ(rectOf(bar.GetThreadPaintRect()), rectOf(bar.GetProgressRect()));
        // A report of less starts the operation anew; the thread goes on
        // from there.
        bar.SetProgress(10, 100, nullptr);
        EXPECT_TRUE(bar.IsProgressThreadRunning());
        EXPECT_GE(bar.GetProgressPos(), 80);
        EXPECT_LT(bar.GetProgressPos(), reported);
        bar.SetProgress(100, 100, nullptr);
        EXPECT_FALSE(bar.IsProgressThreadRunning());
        EXPECT_FALSE(bar.IsProgressVisible());
        EXPECT_EQ(bar.GetProgressPos(), 0);
        // Going away in the middle of an operation joins the thread.
        bar.SetProgress(1, 10, nullptr);
        EXPECT_TRUE(bar.IsProgressThreadRunning());
    }
    // Without a window there is nothing to paint and no thread.
    WindowlessOwner windowless;
    CQelStatusBar bar(&windowless);
    bar.SetItemRect(RECT{0, 0, 600, 100});
    bar.SetProgress(35, 100, nullptr);
    EXPECT_TRUE(bar.IsProgressVisible());
    EXPECT_FALSE(bar.IsProgressThreadRunning());
    bar.SetProgress(100, 100, nullptr);
}

} // namespace StatusBarTest

namespace StatusBarTest {

// An owner whose bitmap ids are strip widths (frames of 16 pixels high; 0:
// no image) and whose string ids read "tip N".
struct ButtonOwner : Owner
{
    std::string folder;
    ButtonOwner()
    {
        char pattern[] = "/tmp/qel-statusbuttons-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "";
    }
    ~ButtonOwner()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    HBITMAP LoadPaneBitmap(int bitmapId) override
    {
        if (bitmapId <= 0) return nullptr;
        const std::string path = folder + "/strip" + std::to_string(bitmapId) + ".png";
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmapId, 16);
        cairo_surface_write_to_png(surface, path.c_str());
        cairo_surface_destroy(surface);
        std::u16string wide(path.begin(), path.end());
        return HLoadBitmapFromFile(wide.c_str());
    }
    std::u16string LoadPaneString(int stringId) override
    {
        const std::string text = "tip " + std::to_string(stringId);
        return std::u16string(text.begin(), text.end());
    }
    // The pane commands posted so far, taken from the queue.
    std::vector<std::pair<WPARAM, LPARAM>> TakePosted()
    {
        std::vector<std::pair<WPARAM, LPARAM>> posted;
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == GetStatusPaneCommandMessage()) posted.push_back({msg.wParam, msg.lParam});
        return posted;
    }
};

CQelFrameItemMsg Mouse(UINT message, const RECT& at)
{
    CQelFrameItemMsg msg{};
    msg.message = message;
    msg.x = int((at.left + at.right) / 2);
    msg.y = int((at.top + at.bottom) / 2);
    return msg;
}

} // namespace StatusBarTest

TEST(StatusButtonPane, ButtonsTakeTheirImagesWidthAndPostWhenPressed)
{
    using namespace StatusBarTest;
    Settings settings;
    ButtonOwner owner;
    owner.TakePosted();
    CQelStatusBar bar(&owner);
    // Two buttons (a two-frame strip and one without an image), then their
    // Shift images.
    const StatusButtonRecords records = {
        {11, 0, 32}, {12, 0, 0}, {21, QEL_STATUS_MODIFIER_SHIFT, 24}, {22, QEL_STATUS_MODIFIER_SHIFT, 16}};
    StatusPaneInfo group{300, 0, 40, 0, PANE_BUTTONGROUP, 0, 1, 1, &records};
    const StatusPaneInfo panes[] = {Marker(1), group};
    bar.SetPanes(panes, int(std::size(panes)));
    bar.SetItemRect(RECT{0, 0, 600, 300});
    CQelStatusBarPane* pane = bar.FindPane(300);
    ASSERT_TRUE(pane && pane->IsLaidOut());
    auto* buttons = static_cast<CQelStatusButtonPane*>(pane->Control());
    ASSERT_EQ(buttons->GetButtonCount(), 2u);
    EXPECT_EQ(buttons->GetModifierMask(), QEL_STATUS_MODIFIER_SHIFT);
    // The record's width plus each button: a 16-pixel frame + 9, and 9 for
    // the one without an image.
    EXPECT_EQ(pane->Info().width, 40 + 25 + 9);
    // Centred in the pane.
    const RECT first = buttons->GetButtonRect(0), second = buttons->GetButtonRect(1);
    EXPECT_EQ(first.left - pane->GetItemRect().left, (40 + 34 - 34) / 2);
    EXPECT_EQ(first.right - first.left, 25);
    EXPECT_EQ(second.left, first.right);
    EXPECT_EQ(buttons->GetButtonTooltip(0), u"tip 11");

    // A press acts at once: the pane id and the button index with modifier 0.
    bar.OnMouseMessage(Mouse(WM_LBUTTONDOWN, second));
    bar.OnMouseMessage(Mouse(WM_LBUTTONUP, second));
    auto posted = owner.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, WPARAM(300));
    EXPECT_EQ(posted[0].second, LPARAM(MAKELONG(1, 0)));

    // Shift held: the Shift set's images, tooltips and width; a press posts
    // modifier 4; letting go (or losing the keyboard) brings the first set
    // back.
    bar.OnKeyMessage(WM_KEYDOWN, WPARAM(VK_SHIFT), 0);
    EXPECT_EQ(buttons->GetCurrentModifier(), QEL_STATUS_MODIFIER_SHIFT);
    EXPECT_EQ(buttons->GetButtonTooltip(1), u"tip 22");
    EXPECT_EQ(pane->Info().width, 40 + 33 + 25);
    bar.OnMouseMessage(Mouse(WM_LBUTTONDOWN, buttons->GetButtonRect(0)));
    posted = owner.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].second, LPARAM(MAKELONG(0, QEL_STATUS_MODIFIER_SHIFT)));
    bar.OnKeyMessage(WM_KEYUP, WPARAM(VK_SHIFT), 0);
    EXPECT_EQ(buttons->GetCurrentModifier(), 0);
    EXPECT_EQ(pane->Info().width, 40 + 25 + 9);
    // Another key with Shift held (Shift+A) brings the first set back too.
    bar.OnKeyMessage(WM_KEYDOWN, WPARAM(VK_SHIFT), 0);
    EXPECT_FALSE(buttons->OnKeyMessage(WM_KEYDOWN, WPARAM('A'), 0));
    EXPECT_EQ(buttons->GetCurrentModifier(), 0);
    bar.OnKeyMessage(WM_KEYDOWN, WPARAM(VK_SHIFT), 0);
    bar.KillPaneFocus();
    EXPECT_EQ(buttons->GetCurrentModifier(), 0);
    EXPECT_EQ(buttons->GetButtonTooltip(0), u"tip 11");

    // Indexes beyond the buttons post nothing and check nothing.
    EXPECT_FALSE(buttons->PostButtonCommand(2));
    EXPECT_FALSE(buttons->PostButtonCommand(-1));
    EXPECT_TRUE(owner.TakePosted().empty());
    bar.SetPaneButtonCheck(300, 1, 1);
    bar.SetPaneButtonCheck(300, 5, 1);
    EXPECT_EQ(bar.IsPaneButtonChecked(300, 1), 1);
    EXPECT_EQ(bar.IsPaneButtonChecked(300, 0), 0);
    EXPECT_EQ(bar.IsPaneButtonChecked(300, 5), 0);
    EXPECT_EQ(bar.IsPaneButtonChecked(300, -1), 0);
}

TEST(StatusButtonPane, AShiftSetWithoutItsOwnRecordsPostsNothing)
{
    using namespace StatusBarTest;
    Settings settings;
    ButtonOwner owner;
    owner.TakePosted();
    CQelStatusBar bar(&owner);
    // One Shift record for two buttons: the second button has no Shift
    // record, so a press of it while Shift is held posts nothing.
    const StatusButtonRecords records = {{1, 0, 16}, {2, 0, 16}, {3, QEL_STATUS_MODIFIER_SHIFT, 16}};
    StatusPaneInfo group{7, 0, 0, 0, PANE_BUTTONGROUP, 0, 1, 1, &records};
    const StatusPaneInfo panes[] = {Marker(2), group};
    bar.SetPanes(panes, int(std::size(panes)));
    bar.SetItemRect(RECT{0, 0, 600, 300});
    auto* buttons = static_cast<CQelStatusButtonPane*>(bar.FindPane(7)->Control());
    buttons->SwitchModifier(QEL_STATUS_MODIFIER_SHIFT);
    EXPECT_TRUE(buttons->PostButtonCommand(0));
    EXPECT_FALSE(buttons->PostButtonCommand(1));
    EXPECT_EQ(owner.TakePosted().size(), 1u);
    // A pane without records is an empty group.
    StatusPaneInfo empty{8, 0, 20, 0, PANE_BUTTONGROUP, 0, 1, 1, nullptr};
    const StatusPaneInfo alone[] = {Marker(1), empty};
    bar.SetPanes(alone, int(std::size(alone)));
    EXPECT_EQ(static_cast<CQelStatusButtonPane*>(bar.FindPane(8)->Control())->GetButtonCount(), 0u);
}

namespace StatusBarTest {

// Bitmaps from a file of the test's own: id N is an N x 16 picture whose
// pixels are red, with a column of the transparent light grey at its left.
struct ImageOwner : ButtonOwner
{
    std::vector<std::pair<IQelItemVisitor*, IUnknown*>> updates;
    HBITMAP LoadPaneBitmap(int bitmapId) override
    {
        if (bitmapId <= 0) return nullptr;
        const std::string path = folder + "/image" + std::to_string(bitmapId) + ".png";
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmapId, 16);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 192 / 255.0, 192 / 255.0, 192 / 255.0);
        cairo_rectangle(cr, 0, 0, 1, 16);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, path.c_str());
        cairo_surface_destroy(surface);
        std::u16string wide(path.begin(), path.end());
        return HLoadBitmapFromFile(wide.c_str());
    }
    int UpdatePaneUI(IQelItemVisitor* updater, IUnknown* pane) override
    {
        updates.push_back({updater, pane});
        return 0;
    }
};

} // namespace StatusBarTest

// A text pane's record names its tooltip and image; the image shows only
// once the frame turns it on, grey while the pane is disabled, and an
// automatic width counts it.
// The zoom pop-up's item buttons take their pictures (the quick item the
// framework's fit picture) and widen for them; the items the frame lists
// as checked show checked, the others of their group not.
TEST(ZoomSlider, ItemButtonsShowTheirPicturesAndTheFramesCheckedItems)
{
    using namespace StatusBarTest;
    struct CheckedOwner : ButtonOwner
    {
        // The owner's pictures are N pixels wide for id N: the quick item
        // does not ask it.
        HBITMAP LoadPaneBitmap(int bitmapId) override
        {
            EXPECT_NE(bitmapId, kZoomQuickItemBitmap);
            return ButtonOwner::LoadPaneBitmap(bitmapId);
        }
        std::vector<int> GetCheckedZoomItems() override { return {3}; }
    };
    Settings settings;
    CheckedOwner owner;
    const ZoomItemRecords items = {{0, 0, QEL_ZOOM_ITEM_GROUP_OPEN, 0, 0},
                                   {0, 2, QEL_ZOOM_ITEM_CHECK, 11, 12},
                                   {0, 3, QEL_ZOOM_ITEM_CHECK, 12, 0},
                                   {0, 0, QEL_ZOOM_ITEM_GROUP_CLOSE, 0, 0},
                                   {0, 1, QEL_ZOOM_ITEM_QUICK, 0, 0}};
    CQelStatusBar bar(&owner);
    const StatusPaneInfo panes[] = {Marker(2), StatusPaneInfo{300, 0, 100, 0, PANE_ZOOM, 0, 1, 1, &items}};
    bar.SetPanes(panes, int(std::size(panes)));
    bar.SetItemRect(RECT{0, 0, 600, 400});
    auto* pane = dynamic_cast<CQelStatusZoomPane*>(bar.FindPane(300)->Control());
    ASSERT_NE(pane, nullptr);
    bar.OnMouseMessage(Mouse(WM_LBUTTONDOWN, pane->GetDropRect()));
    CQelZoomSliderWnd* popup = pane->GetPopup();
    ASSERT_TRUE(popup && popup->IsShown());
    const std::vector<CQelZoomSliderWnd::Button> buttons = popup->GetItemButtons();
    ASSERT_EQ(buttons.size(), 3u);
    SIZE size{};
    ASSERT_NE(buttons[0].image, nullptr);
    EXPECT_TRUE(QelGetBitmapSize(buttons[0].image, &size) && size.cx == 12);
    EXPECT_EQ(buttons[1].image, nullptr);
    ASSERT_NE(buttons[2].image, nullptr);
    // The framework's 16-pixel fit picture.
    EXPECT_TRUE(QelGetBitmapSize(buttons[2].image, &size) && size.cx == 16 && size.cy == 16);
    EXPECT_FALSE(buttons[0].checked);
    EXPECT_TRUE(buttons[1].checked);
    // The widest button ("tip 11" after its 12-pixel picture) sets the
    // column, wider than with the 19 pixels of a button without one.
    const int textWidth = int(QelMeasureUiText(u"tip 11", QEL_FONT_BAR, QEL_DT_SINGLELINE).cx);
    EXPECT_GE(buttons[0].rect.right - buttons[0].rect.left, std::max(74, 3 + 12 + 3 + textWidth + 6));
}

TEST(StatusTextPane, ImagesShowWhenTurnedOnGreyWhenDisabledAndWidenTheirPane)
{
    using namespace StatusBarTest;
    Settings settings;
    ImageOwner owner;
    CQelStatusBar bar(&owner);
    const StatusImageRecords records = {{31, 0x10014}};
    StatusPaneInfo text{40, 0, 50, 0, PANE_AUTOSIZE, 0, 1, 1, &records};
    const StatusPaneInfo panes[] = {Marker(1), text, Pane(41, 60, 1)};
    bar.SetPanes(panes, int(std::size(panes)));
    bar.SetItemRect(RECT{0, 0, 600, 300});
    auto* pane = static_cast<CQelStatusTextPane*>(bar.FindPane(40)->Control());
    EXPECT_EQ(bar.GetPaneImage(40), 0x10014);
    EXPECT_EQ(bar.IsPaneRuzuImage(40), 0);
    EXPECT_EQ(pane->GetDrawnImage(), nullptr);
    bar.SetPaneText(40, u"Ready");
    const int textWidth = bar.FindPane(40)->Info().width;
    // Turned on: the 20-pixel image (low 16 bits of the id) widens it.
    bar.SetPaneRuzuImage(40, true);
    EXPECT_EQ(bar.IsPaneRuzuImage(40), 1);
    ASSERT_NE(pane->GetDrawnImage(), nullptr);
    EXPECT_EQ(bar.FindPane(40)->Info().width, textWidth + 20);
    // Disabled: a grey copy whose light grey column is transparent.
    bar.SetPaneEnabled(40, false);
    HBITMAP grey = pane->GetDrawnImage();
    ASSERT_NE(grey, nullptr);
    CHImageSurface surface(30, 16, 1);
    CHDrawCtx& ctx = surface.GetContext();
    ctx.DrawImage(QelStripImage{grey, 0, 20, 16}, RECT{0, 0, 20, 16}, false);
    const DWORD clear = surface.GetPixel(0, 8), body = surface.GetPixel(10, 8);
    EXPECT_EQ(clear >> 24, 0u);
    EXPECT_EQ(body >> 24, 0xFFu);
    EXPECT_NE(body & 0xFFFFFF, 0xFF0000u) << std::hex << body; // no longer the red
    // A new image replaces both; the same id changes nothing.
    bar.SetPaneImage(40, 8);
    EXPECT_EQ(bar.GetPaneImage(40), 8);
    // (The old copy is freed: its handle may come back for the new one, so
    // the new copy is told by its size.)
    SIZE drawn{};
    ASSERT_NE(pane->GetDrawnImage(), nullptr);
    ASSERT_TRUE(QelGetBitmapSize(pane->GetDrawnImage(), &drawn));
    EXPECT_EQ(drawn.cx, 8);
    EXPECT_EQ(bar.FindPane(40)->Info().width, textWidth + 8);
    EXPECT_FALSE(pane->SetImage(8));
    // A fixed-width pane and an unknown id keep what they have.
    bar.SetPaneImage(41, 12);
    bar.SetPaneRuzuImage(41, true);
    EXPECT_EQ(bar.FindPane(41)->Info().width, 60);
    bar.SetPaneImage(99, 12);
    EXPECT_EQ(bar.GetPaneImage(99), 0);
    EXPECT_EQ(bar.IsPaneRuzuImage(99), 0);
    // The same text with another detail text only changes the detail.
    EXPECT_FALSE(pane->SetText(u"Ready", u"All done"));
    EXPECT_EQ(std::u16string(bar.GetPaneDetailText(40)), u"All done");
    EXPECT_EQ(std::u16string(pane->GetToolTip()), u"tip 31");
}

// A click on a text pane sends the pane's command with the pane id and 0;
// the frame's command-state pass hands every pane with an id its face, and
// a button group each of its buttons too.
TEST(StatusTextPane, ClicksSendThePaneCommandAndTheCommandPassReachesEveryFace)
{
    using namespace StatusBarTest;
    Settings settings;
    ImageOwner owner;
    CQelStatusBar bar(&owner);
    const StatusButtonRecords buttons = {{11, 0, 16}, {12, 0, 16}};
    const StatusPaneInfo panes[] = {Marker(1),
                                    Pane(40, 80, 1),
                                    Pane(9, 0, 0, PANE_FILL),
                                    Marker(2),
                                    StatusPaneInfo{300, 0, 0, 0, PANE_BUTTONGROUP, 0, 1, 1, &buttons},
                                    Pane(301, 100, 1, PANE_ZOOM)};
    bar.SetPanes(panes, int(std::size(panes)));
    bar.SetItemRect(RECT{0, 0, 700, 300});
    const RECT at = bar.FindPane(40)->GetItemRect();
    owner.window.messages.clear();
    for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
        bar.OnMouseMessage(Mouse(message, at));
    std::vector<std::pair<WPARAM, LPARAM>> sent;
    for (const auto& m : owner.window.messages)
        if (m.message == GetStatusPaneCommandMessage()) sent.push_back({m.wParam, m.lParam});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(WPARAM(40), LPARAM(0)));

    struct Updater : IQelItemVisitor
    {
        void VisitItem(int, CQelFrameCtrlItem*) override {}
    } visitor;
    IQelItemVisitor* updater = &visitor;
    bar.UpdateCommandUI(updater);
    // The text pane, the message pane, the group and its two buttons, the
    // zoom pane (markers have no id).
    ASSERT_EQ(owner.updates.size(), 6u);
    for (const auto& update : owner.updates)
        EXPECT_EQ(update.first, updater);
    void* face = nullptr;
    ASSERT_EQ(owner.updates[0].second->QueryInterface(IID_IQelStatusTextPaneUI, &face), S_OK);
    auto* textUI = static_cast<IQelStatusTextPaneUI*>(face);
    EXPECT_EQ(textUI->GetImageId(), 40);
    EXPECT_EQ(textUI->SetText(u"Slide 2", u"of 6"), S_FALSE); // a fixed width changes nothing
    EXPECT_EQ(std::u16string(bar.GetPaneText(40)), u"Slide 2");
    EXPECT_EQ(textUI->SetEnabled(FALSE), S_OK);
    EXPECT_FALSE(bar.IsPaneEnabled(40));
    EXPECT_EQ(textUI->SetData(7), S_OK);
    EXPECT_EQ(textUI->GetData(), 7);
    // Every face answers the plain pane face and the command-UI face, whose
    // IsEnabled answers 0 whatever the pane's state.
    for (const IID& iid : {IID_IQelStatusPaneUI, IID_IQelCtrlItemCommandUI, IID_IQelCtrlItemCommandUI2}) {
        ASSERT_EQ(owner.updates[0].second->QueryInterface(iid, &face), S_OK);
        EXPECT_FALSE(static_cast<IQelCtrlItemCommandUI*>(face)->IsEnabled());
    }
    ASSERT_EQ(owner.updates[2].second->QueryInterface(IID_IQelStatusButtonPaneUI, &face), S_OK);
    EXPECT_EQ(static_cast<IQelStatusButtonPaneUI*>(face)->SetButtonCheck(1, 1), S_OK);
    EXPECT_EQ(bar.IsPaneButtonChecked(300, 1), 1);
    // A button's face keeps a data word and answers nothing else.
    ASSERT_EQ(owner.updates[3].second->QueryInterface(IID_IQelCtrlItemCommandUI, &face), S_OK);
    EXPECT_NE(owner.updates[3].second->QueryInterface(IID_IQelStatusPaneUI, &face), S_OK);
    ASSERT_EQ(owner.updates[5].second->QueryInterface(IID_IQelStatusZoomPaneUI, &face), S_OK);
    EXPECT_EQ(static_cast<IQelStatusZoomPaneUI*>(face)->SetZoom(QEL_ZOOM_MODE_PERCENT, 150), S_OK);
    EXPECT_EQ(bar.GetPaneZoom(301), 150);
    EXPECT_NE(owner.updates[5].second->QueryInterface(IID_IQelStatusTextPaneUI, &face), S_OK);
}

// The zoom pane's three image buttons show their tooltips while the pointer
// is over them.
TEST(ZoomPane, ImageButtonsShowTheirTooltips)
{
    using namespace StatusBarTest;
    Settings settings;
    ButtonOwner owner;
    CQelStatusBar bar(&owner);
    const StatusPaneInfo panes[] = {Marker(2), Pane(300, 100, 1, PANE_ZOOM)};
    bar.SetPanes(panes, int(std::size(panes)));
    bar.SetItemRect(RECT{0, 0, 500, 100});
    auto* zoom = static_cast<CQelStatusZoomPane*>(bar.FindPane(300)->Control());
    const std::pair<RECT, const char16_t*> cases[] = {
        {zoom->GetZoomOutRect(), u"tip 20544"},
        {zoom->GetQuickRect(), u"tip 20546"},
        {zoom->GetZoomInRect(), u"tip 20545"},
        {zoom->GetEditRect(), u""},
    };
    for (const auto& [rect, tip] : cases) {
        bar.OnMouseMessage(Mouse(WM_MOUSEMOVE, rect));
        EXPECT_EQ(zoom->GetShownToolTip(), tip);
    }
    bar.OnMouseMessage(Mouse(WM_MOUSEMOVE, zoom->GetZoomInRect()));
    bar.OnMouseMessage(Mouse(WM_MOUSELEAVE, zoom->GetZoomInRect()));
    EXPECT_EQ(zoom->GetShownToolTip(), u"");
}

// While the frame takes no input (a modal dialog over it) the bar stands
// still, and the time it stood does not count as the operation's.
TEST(StatusBar, ProgressStandsStillWhileTheFrameIsDisabled)
{
    using namespace StatusBarTest;
    Settings settings;
    struct PausingOwner : WindowlessOwner
    {
        bool disabled = false;
        bool IsFrameDisabled() override { return disabled; }
    };
    auto run = [](bool pauseMidway) {
        PausingOwner owner;
        CQelStatusBar bar(&owner);
        bar.SetItemRect(RECT{0, 0, 600, 100});
        bar.SetProgress(0, 100, nullptr);
        bar.SetProgress(10, 100, nullptr);
        int64_t now = 1000000;
        for (int i = 0; i < 20; ++i)
            bar.ProgressTick(now += 51);
        const int before = bar.GetProgressPos();
        if (pauseMidway) {
            owner.disabled = true;
            for (int i = 0; i < 400; ++i)
                bar.ProgressTick(now += 51);
            EXPECT_EQ(bar.GetProgressPos(), before);
            owner.disabled = false;
        }
        for (int i = 0; i < 20; ++i)
            bar.ProgressTick(now += 51);
        const int after = bar.GetProgressPos();
        bar.SetProgress(100, 100, nullptr);
        return std::make_pair(before, after);
    };
    const auto plain = run(false);
    const auto paused = run(true);
    EXPECT_GE(plain.second, plain.first);
    // The 20 seconds paused leave the bar where the same run without them
    // takes it.
    EXPECT_NEAR(paused.second, plain.second, 2);
    // Without the owner's answer: the frame window disabled counts too.
    Owner owner;
    EXPECT_FALSE(owner.IsFrameDisabled());
    EnableWindow(owner.window.hwnd, FALSE);
    EXPECT_TRUE(owner.IsFrameDisabled());
    EnableWindow(owner.window.hwnd, TRUE);
}

// A press on the size grip is the frame's resize from its corner (the
// window system's drag; none runs without a display) and is taken; with the
// frame maximised it is not.
TEST(StatusBar, APressOnTheGripSizesTheFrame)
{
    using namespace StatusBarTest;
    Settings settings;
    Owner owner;
    CQelStatusBar bar(&owner);
    bar.SetItemRect(RECT{0, 0, 400, 100});
    const RECT grip = bar.GetGripRect();
    EXPECT_TRUE(bar.OnMouseMessage(Mouse(WM_LBUTTONDOWN, grip)));
    EXPECT_EQ(QelGetWindowCursor(owner.window.hwnd), QelStandardCursor(QEL_IDC_SIZENWSE));
    owner.maximized = true;
    bar.InvalidateSize();
    QelSetWindowCursor(owner.window.hwnd, QelStandardCursor(QEL_IDC_ARROW));
    bar.OnMouseMessage(Mouse(WM_LBUTTONDOWN, grip));
    EXPECT_EQ(QelGetWindowCursor(owner.window.hwnd), QelStandardCursor(QEL_IDC_ARROW));
}
