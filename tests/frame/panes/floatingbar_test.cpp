// Floating bars and the dock layout kept in the settings store: floating and
// docking a bar, the stored arrangement read back at the next start, and a
// damaged record falling back to the set's own layout.
#include "../barframefixtures.h"
#include "../framefakes.h"
#include "frame/bars/toolbar.h"
#include "frame/controls/commandinfo.h"
#include "frame/controls/glyphitems.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/bars/floatingwindows.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/dropdownitems.h"
#include "frame/panes/floating/floatingbarwnd.h"
#include "platform/registry/registry.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skin.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kItems[] = {0x7300, 0x7301, 0x7302, 0};
const QelBarDescriptor kTable[] = {
    {100, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {101, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {102, 0, kItems, 0, 1, 0, 3, 0, QEL_BAR_STYLE_VISIBLE | QEL_BAR_STYLE_NEVER_FLOAT},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};
constexpr const char16_t* kRoot = u"Software\\Pellimore\\Test\\Frame";
constexpr const char16_t* kKey = u"Software\\Pellimore\\Test\\Frame\\Set\\HORIZON";

// A command button 40 pixels wide.
std::unique_ptr<CQelFrameCtrlItem> MakeWideItem(int id)
{
    static const QelCtrlItemDesc desc{0x7380, 40, 0, 0, 0, 0, {}};
    CQelCommandInfo info;
    info.id = id;
    info.desc = const_cast<QelCtrlItemDesc*>(&desc);
    return std::make_unique<CQelFrameCtrlItem>(info);
}

// A frame with a window of its own (a record without a display).
struct Frame final : QelFrameFakes::BarFrame
{
    Frame() : BarFrame(kRoot) {}
};

// The settings store in a folder of the test's own.
struct Settings final : QelFrameFakes::SettingsFolder
{
    Settings() : SettingsFolder("qelfloatingbar") {}
};

// A manager of the frame with the test's set, laid out in 800 x 600.
std::unique_ptr<CQelFrameBarManager> MakeManager(Frame& frame)
{
    auto manager = std::make_unique<CQelFrameBarManager>(&frame);
    manager->RegisterToolbarSet(u"Set", kTable, nullptr, 0);
    manager->SelectToolbarSet(u"Set");
    manager->RecalcLayout(RECT{0, 0, 800, 600});
    return manager;
}

// Handles what waits in the queue (windows closing once their handler is
// done).
void Drain()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

// Takes what waits in the queue without handling it; whether the window's
// message was among it.
bool TakePosted(HWND window, UINT message)
{
    bool found = false;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        found = found || (msg.hwnd == window && msg.message == message);
    return found;
}

// The frame window's record of the bars shown and hidden (the bar's id, 1
// or 0).
struct ShownRecorder final : IQelWindowProc
{
    std::vector<std::pair<WPARAM, LPARAM>> shown;
    // The times the frame was told to look active (WM_NCACTIVATE with 1).
    int activeLooks = 0;
    LRESULT WindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CQelFrameBarManager::kBarShownMessage) shown.emplace_back(wParam, lParam);
        if (message == 0x0086 && wParam == 1) ++activeLooks;
        return 0;
    }
};

RECT ScreenRect(CQelFloatingBarWnd* window)
{
    RECT r{};
    if (window) (void)QelGetWindowScreenRect(window->GetWindow(), &r);
    return r;
}

} // namespace

TEST(FloatingBar, FloatsOutOfItsRowAndDocksBackBesideItsNeighbour)
{
    Settings settings;
    Frame frame;
    auto manager = MakeManager(frame);
    CQelToolBar* bar = manager->GetOrCreateBar(100);
    ASSERT_TRUE(bar->IsDocked());
    const int rowsBefore = manager->GetDockSite(1)->GetRowCount();

    ASSERT_TRUE(manager->FloatBar(bar, POINT{300, 200}, false));
    CQelFloatingBarWnd* window = manager->FindFloatingBarWnd(bar);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(bar->IsDocked());
    EXPECT_TRUE(bar->IsFloating());
    EXPECT_EQ(bar->GetHostWindow(), window->GetWindow());
    EXPECT_EQ(manager->GetDockSite(1)->GetRowCount(), rowsBefore - 1);
    const RECT r = ScreenRect(window);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    // The caption above the bar, the bar's items inside the window.
    EXPECT_GE(bar->GetBarRect().top, CQelFloatingBarWnd::kCaptionHeight);
    EXPECT_LE(bar->GetBarRect().right, r.right - r.left);
    // A bar that never floats stays in its row; a floating one floats once.
    EXPECT_FALSE(manager->FloatBar(manager->GetOrCreateBar(102), POINT{0, 0}, false));
    EXPECT_TRUE(manager->GetOrCreateBar(102)->IsDocked());
    EXPECT_FALSE(manager->FloatBar(bar, POINT{0, 0}, false));

    // A second floating window at the same place goes below the first.
    ASSERT_TRUE(manager->FloatBar(manager->GetOrCreateBar(101), POINT{300, 200}, false));
    const RECT second = ScreenRect(manager->FindFloatingBarWnd(manager->GetOrCreateBar(101)));
    EXPECT_EQ(second.top, r.bottom);
    EXPECT_TRUE(manager->DockFloatingBar(manager->GetOrCreateBar(101)));
    Drain();

    HWND handle = window->GetWindow();
    ASSERT_TRUE(manager->DockFloatingBar(bar));
    EXPECT_TRUE(bar->IsDocked());
    EXPECT_FALSE(bar->IsFloating());
    EXPECT_EQ(bar->GetHostWindow(), frame.GetWindow());
    // The window goes once the handler that docked the bar is done.
    Drain();
    EXPECT_EQ(manager->GetFloatingBarCount(), 0);
    EXPECT_FALSE(IsWindow(handle));

    // Hidden while floating, it floats again where it was when shown.
    ASSERT_TRUE(manager->FloatBar(bar, POINT{120, 330}, false));
    ASSERT_TRUE(manager->RuzuBar(100, false));
    EXPECT_EQ(manager->GetFloatingBarCount(), 0);
    ASSERT_TRUE(manager->RuzuBar(100, true));
    EXPECT_EQ(ScreenRect(manager->FindFloatingBarWnd(bar)).top, 330);
}

// Showing and hiding a bar tells the frame (message 24123 with the bar's id
// and 1 or 0); a bar of style 0x40 floats the first time it shows, in the
// default layout and on command, and docks once it was floated so; a bar
// shown again in its window moves off the floating windows it would cover.
TEST(FloatingBar, ShowingTellsTheFrameAndAFloatFirstBarFloatsOnlyOnce)
{
    Settings settings;
    struct StateFrame final : QelFrameFakes::BarFrame
    {
        StateFrame() : BarFrame(kRoot) {}
        int stateChanges = 0;
        void OnFrameStateChanged() override { ++stateChanges; }
    } frame;
    ShownRecorder recorder;
    QelSetWindowProc(frame.window, &recorder);
    const QelBarDescriptor table[] = {
        {100, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
        {110, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE | QEL_BAR_STYLE_FLOAT_FIRST},
        {111, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_FLOAT_FIRST},
        {112, 0, kItems, 0, 1, 0, 1, 0, 0},
        {113, 0, nullptr, 0, QEL_BAR_TASKPANE, 0, 2, 0, QEL_BAR_STYLE_VISIBLE},
        {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
    };
    CQelFrameBarManager manager(&frame);
    manager.RegisterToolbarSet(u"Set", table, nullptr, 0);
    ASSERT_TRUE(manager.SelectToolbarSet(u"Set"));
    manager.RecalcLayout(RECT{0, 0, 800, 600});
    // The default layout floats bar 110 below the frame's corner; bars 111
    // and 112 are made, not shown.
    CQelFloatingBarWnd* first = manager.FindFloatingBarWnd(manager.GetBars().FindBar(110));
    ASSERT_NE(first, nullptr);
    RECT frameRect = QelWindowScreenRect(frame.window);
    EXPECT_EQ(ScreenRect(first).left, frameRect.left + 10);
    EXPECT_EQ(ScreenRect(first).top, frameRect.top + 140);
    ASSERT_NE(manager.GetBars().FindBar(111), nullptr);
    EXPECT_FALSE(manager.GetBars().FindBar(111)->IsDocked());
    EXPECT_EQ(manager.FindFloatingBarWnd(manager.GetBars().FindBar(111)), nullptr);

    // Shown: bar 111 floats on its own, below bar 110's window, and the
    // frame's state is told.
    ASSERT_TRUE(manager.RuzuBar(111, true));
    CQelFloatingBarWnd* second = manager.FindFloatingBarWnd(manager.GetBars().FindBar(111));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ScreenRect(second).top, ScreenRect(first).bottom);
    EXPECT_EQ(frame.stateChanges, 1);
    ASSERT_TRUE(manager.RuzuBar(111, false));
    Drain();
    // Floated once: from its floating place it floats again where it was.
    ASSERT_TRUE(manager.RuzuBar(111, true));
    ASSERT_NE(manager.FindFloatingBarWnd(manager.GetBars().FindBar(111)), nullptr);
    EXPECT_EQ(frame.stateChanges, 1);
    // The bar's command (the bars' menu's entry) hides it while it floats,
    // and shows it floating again.
    ASSERT_TRUE(manager.OnBarCommand(111));
    Drain();
    EXPECT_EQ(manager.FindFloatingBarWnd(manager.GetBars().FindBar(111)), nullptr);
    ASSERT_TRUE(manager.OnBarCommand(111));
    ASSERT_NE(manager.FindFloatingBarWnd(manager.GetBars().FindBar(111)), nullptr);
    // Docked and shown again, it docks: the mark keeps it from floating.
    ASSERT_TRUE(manager.DockFloatingBar(manager.GetBars().FindBar(111)));
    Drain();
    ASSERT_TRUE(manager.RuzuBar(111, false));
    ASSERT_TRUE(manager.RuzuBar(111, true));
    EXPECT_TRUE(manager.GetBars().FindBar(111)->IsDocked());

    // A hidden floating bar whose place another window took meanwhile comes
    // back below that window.
    CQelToolBar* bar = manager.GetOrCreateBar(100);
    ASSERT_TRUE(manager.FloatBar(bar, POINT{400, 300}, false));
    const RECT place = ScreenRect(manager.FindFloatingBarWnd(bar));
    ASSERT_TRUE(manager.RuzuBar(100, false));
    Drain();
    ASSERT_TRUE(manager.FloatBar(manager.GetOrCreateBar(112), POINT{place.left, place.top}, false));
    const RECT other = ScreenRect(manager.FindFloatingBarWnd(manager.GetOrCreateBar(112)));
    ASSERT_EQ(other.top, place.top);
    ASSERT_TRUE(manager.RuzuBar(100, true));
    EXPECT_EQ(ScreenRect(manager.FindFloatingBarWnd(bar)).top, other.bottom);

    // Every change reached the frame: (id, 1) shown, (id, 0) hidden; a bar
    // to hide that shows nowhere changes nothing and says nothing.
    const std::vector<std::pair<WPARAM, LPARAM>> told = {{111, 1}, {111, 0}, {111, 1}, {111, 0}, {111, 1},
                                                         {111, 0}, {111, 1}, {100, 0}, {100, 1}};
    EXPECT_EQ(recorder.shown, told);
    ASSERT_TRUE(manager.RuzuBar(111, false));
    EXPECT_FALSE(manager.RuzuBar(111, false));
    EXPECT_EQ(recorder.shown.size(), told.size() + 1);
    // The task pane stays in its row.
    CQelToolBar* pane = manager.GetOrCreateBar(113);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->GetBarKind(), QEL_BAR_TASKPANE);
    ASSERT_TRUE(pane->IsDocked());
    EXPECT_FALSE(manager.FloatBar(pane, POINT{100, 100}, false));
    EXPECT_TRUE(pane->IsDocked());
    QelSetWindowProc(frame.window, &frame.proc);
}

namespace {

// The drag of a docked bar by its gripper, run through the real loop: the
// pointer's way is posted to the frame window first (client points), then
// the loop runs until the release or a key.
struct BarDrag
{
    CQelFrameBarManager& manager;
    HWND window;
    POINT press{};
    std::vector<MSG> queued;

    void Start(CQelToolBar* bar, POINT at)
    {
        press = at;
        queued.clear();
        (void)bar;
    }
    void Post(UINT message, WPARAM wParam, LPARAM lParam)
    {
        MSG m{};
        m.hwnd = window;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        queued.push_back(m);
    }
    void Move(POINT to) { Post(WM_MOUSEMOVE, 1, MAKELPARAM(WORD(to.x), WORD(to.y))); }
    void Key(UINT message, UINT key) { Post(message, WPARAM(key), 0); }
    void Release(POINT at) { Post(WM_LBUTTONUP, 0, MAKELPARAM(WORD(at.x), WORD(at.y))); }
    bool Run(CQelToolBar* bar)
    {
        for (const MSG& m : queued)
            PostMessageW(m.hwnd, m.message, m.wParam, m.lParam);
        CQelFrameItemMsg msg;
        msg.host = &manager;
        msg.window = window;
        msg.message = WM_LBUTTONDOWN;
        msg.x = press.x;
        msg.y = press.y;
        const bool ran = manager.TrackBarDrag(bar, msg);
        // What the loop left (after a key) stays unread by it.
        MSG left{};
        while (PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) {}
        return ran;
    }
};

// Three bars of the top site: 100 and 101 share the first row, 102 has the
// second; bar 103 fills a row of its own.
const QelBarDescriptor kDragTable[] = {
    {100, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {101, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE | QEL_BAR_STYLE_JOIN_ROW},
    {102, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {103, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE | QEL_BAR_STYLE_FILL_ROW},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};

// A frame laid out with the bars of a table (kDragTable unless told), and
// a drag over it.
struct DragFrame
{
    Settings settings;
    Frame frame;
    CQelFrameBarManager manager{&frame};
    BarDrag drag{manager, frame.window, {}, {}};

    explicit DragFrame(const QelBarDescriptor* table = kDragTable)
    {
        manager.RegisterToolbarSet(u"Set", table, nullptr, 0);
        EXPECT_TRUE(manager.SelectToolbarSet(u"Set"));
        manager.RecalcLayout(RECT{0, 0, 800, 600});
    }
};

POINT GripOf(CQelToolBar* bar)
{
    const RECT r = bar->GetBarRect();
    return POINT{r.left + 3, (r.top + r.bottom) / 2};
}

// The bars of each row of a site, rows in the site's order, by id.
std::vector<std::vector<int>> RowsOf(CQelDockSite* site)
{
    std::vector<std::vector<int>> rows;
    for (int i = 0; i < site->GetRowCount(); ++i) {
        std::vector<int> ids;
        for (int j = 0; j < site->GetRowAt(i)->GetBarCount(); ++j)
            ids.push_back(site->GetRowAt(i)->GetBarAt(j)->GetBarId());
        rows.push_back(ids);
    }
    return rows;
}

} // namespace

// Moving a bar along its row: a key ends the drag (pressed or released); a
// move that changes nothing (across the row) leaves the bar waiting where it
// is: the next move along the row only fixes its direction, and the bar
// follows again once the pointer is back at it.
TEST(BarDragLoop, AKeyEndsItAndAMoveThatChangesNothingLeavesTheBarWaiting)
{
    DragFrame f;
    CQelFrameBarManager& manager = f.manager;
    BarDrag& drag = f.drag;
    CQelToolBar* bar = manager.GetBars().FindBar(102);
    ASSERT_EQ(manager.GetDockSite(1)->FindRowOfBar(bar)->GetBarCount(), 1);

    // A key released during the drag ends it: the moves after it are not
    // the drag's.
    POINT grip = GripOf(bar);
    const LONG start = bar->GetBarRect().left;
    drag.Start(bar, grip);
    drag.Move(POINT{grip.x + 20, grip.y});
    drag.Key(WM_KEYUP, VK_CONTROL);
    drag.Move(POINT{grip.x + 120, grip.y});
    drag.Release(POINT{grip.x + 120, grip.y});
    ASSERT_TRUE(drag.Run(bar));
    EXPECT_EQ(bar->GetBarRect().left, start + 20);
    // So does a key pressed.
    grip = GripOf(bar);
    drag.Start(bar, grip);
    drag.Move(POINT{grip.x + 20, grip.y});
    drag.Key(WM_KEYDOWN, 'A');
    drag.Move(POINT{grip.x + 120, grip.y});
    ASSERT_TRUE(drag.Run(bar));
    EXPECT_EQ(bar->GetBarRect().left, start + 40);

    // Across the row first: the bar waits; the first move along fixes the
    // direction, the next one (on the bar) moves it by its own step.
    grip = GripOf(bar);
    drag.Start(bar, grip);
    drag.Move(POINT{grip.x, grip.y + 2});
    drag.Move(POINT{grip.x + 10, grip.y + 2});
    drag.Move(POINT{grip.x + 25, grip.y + 2});
    drag.Release(POINT{grip.x + 25, grip.y + 2});
    ASSERT_TRUE(drag.Run(bar));
    EXPECT_EQ(bar->GetBarRect().left, start + 55);
}

// A bar alone in its row joins the row under the pointer, a row that one
// bar fills too (a menu bar shares its row), but no row that cannot hold it
// beside its own bars at their smallest.
TEST(BarDragLoop, ABarJoinsTheRowUnderThePointerWhenTheRowHoldsIt)
{
    DragFrame f;
    CQelFrameBarManager& manager = f.manager;
    BarDrag& drag = f.drag;
    CQelDockSite* top = manager.GetDockSite(1);
    ASSERT_EQ(top->GetRowCount(), 3);
    CQelToolBar* alone = manager.GetBars().FindBar(102);
    CQelToolBar* filling = manager.GetBars().FindBar(103);
    const auto dragOnto = [&](CQelDockLayout* row, LONG x) {
        const RECT r = row->GetRowRect();
        const POINT grip = GripOf(alone);
        drag.Start(alone, grip);
        drag.Move(POINT{x, (r.top + r.bottom) / 2});
        drag.Release(POINT{x, (r.top + r.bottom) / 2});
        return drag.Run(alone);
    };
    // A frame too narrow for both at their smallest: the filled row refuses
    // it and it stays in a row of its own.
    const SIZE least = alone->GetMinBarSize(true), filled = filling->GetMinBarSize(true);
    manager.RecalcLayout(RECT{0, 0, least.cx + filled.cx - 1, 600});
    CQelDockLayout* narrow = top->FindRowOfBar(filling);
    ASSERT_EQ(narrow->GetBarCount(), 1);
    ASSERT_EQ(top->FindRowOfBar(alone)->GetBarCount(), 1);
    ASSERT_TRUE(dragOnto(narrow, GripOf(alone).x + 2));
    EXPECT_EQ(top->FindRowOfBar(alone)->GetBarCount(), 1);
    EXPECT_NE(top->FindRowOfBar(alone), narrow);
    // Wide enough: it joins the filled row.
    manager.RecalcLayout(RECT{0, 0, 800, 600});
    CQelDockLayout* wide = top->FindRowOfBar(filling);
    ASSERT_TRUE(dragOnto(wide, GripOf(alone).x + 5));
    EXPECT_EQ(top->FindRowOfBar(alone), wide);
    EXPECT_EQ(wide->GetBarCount(), 2);
}

// A bar alone in its row dragged onto a row of two bars joins it.
TEST(BarDragLoop, ABarJoinsARowOfTwo)
{
    DragFrame f;
    CQelDockSite* top = f.manager.GetDockSite(1);
    CQelToolBar* alone = f.manager.GetBars().FindBar(102);
    CQelDockLayout* first = top->FindRowOfBar(f.manager.GetBars().FindBar(100));
    ASSERT_EQ(first->GetBarCount(), 2);
    const RECT firstRect = first->GetRowRect();
    const POINT grip = GripOf(alone);
    f.drag.Start(alone, grip);
    f.drag.Move(POINT{firstRect.right - 40, (firstRect.top + firstRect.bottom) / 2});
    f.drag.Release(POINT{firstRect.right - 40, (firstRect.top + firstRect.bottom) / 2});
    ASSERT_TRUE(f.drag.Run(alone));
    EXPECT_EQ(top->FindRowOfBar(alone), first);
    EXPECT_EQ(first->GetBarCount(), 3);
}

// A bar alone in its row dragged onto the middle line of a locked row
// changes places with it when that row lies beyond its own; a locked row
// before its own, or the pointer off the middle line, leaves the rows as
// they are.
TEST(BarDragLoop, ABarSwapsPlacesWithALockedRowBeyondItsOwn)
{
    DragFrame f;
    CQelDockSite* top = f.manager.GetDockSite(1);
    using Rows = std::vector<std::vector<int>>;
    ASSERT_EQ(RowsOf(top), (Rows{{100, 101}, {102}, {103}}));
    top->GetRowAt(0)->SetLocked(true);
    top->GetRowAt(2)->SetLocked(true);
    CQelToolBar* alone = f.manager.GetBars().FindBar(102);
    const auto dragOnto = [&](int row, LONG offMiddle) {
        const RECT r = top->GetRowAt(row)->GetRowRect();
        const POINT grip = GripOf(alone);
        const POINT to{grip.x + 5, (r.top + r.bottom) / 2 + offMiddle};
        f.drag.Start(alone, grip);
        f.drag.Move(to);
        f.drag.Release(to);
        return f.drag.Run(alone);
    };
    ASSERT_TRUE(dragOnto(0, 0));
    EXPECT_EQ(RowsOf(top), (Rows{{100, 101}, {102}, {103}}));
    ASSERT_TRUE(dragOnto(2, 3));
    EXPECT_EQ(RowsOf(top), (Rows{{100, 101}, {102}, {103}}));
    ASSERT_TRUE(dragOnto(2, 0));
    EXPECT_EQ(RowsOf(top), (Rows{{100, 101}, {103}, {102}}));
    EXPECT_TRUE(alone->IsDocked());
}

// A bar alone in its row dragged off the site tears off into a floating
// window under the pointer; the drag ends there and the window is told to
// follow the pointer, held at the place of its caption the pointer took.
TEST(BarDragLoop, ABarDraggedOffTheSiteTearsOffIntoAWindowThatTakesThePointer)
{
    DragFrame f;
    CQelDockSite* top = f.manager.GetDockSite(1);
    CQelToolBar* alone = f.manager.GetBars().FindBar(102);
    RECT origin{};
    ASSERT_TRUE(QelGetWindowScreenRect(f.frame.window, &origin));
    const POINT grip = GripOf(alone);
    const POINT to{grip.x + 40, top->GetItemRect().bottom + 60};
    f.drag.Start(alone, grip);
    f.drag.Move(to);
    // Not the drag's any more: the window has the pointer by then.
    f.drag.Move(POINT{to.x + 100, to.y});
    for (const MSG& m : f.drag.queued)
        PostMessageW(m.hwnd, m.message, m.wParam, m.lParam);
    CQelFrameItemMsg press;
    press.host = &f.manager;
    press.window = f.frame.window;
    press.message = WM_LBUTTONDOWN;
    press.x = grip.x;
    press.y = grip.y;
    ASSERT_TRUE(f.manager.TrackBarDrag(alone, press));
    EXPECT_FALSE(alone->IsDocked());
    EXPECT_EQ(top->FindRowOfBar(alone), nullptr);
    CQelFloatingBarWnd* window = f.manager.FindFloatingBarWnd(alone);
    ASSERT_NE(window, nullptr);
    const RECT r = ScreenRect(window);
    const POINT screen{origin.left + to.x, origin.top + to.y};
    EXPECT_TRUE(screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom);
    bool handedOver = false;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        handedOver =
            handedOver ||
            (msg.hwnd == window->GetWindow() && msg.message == CQelFloatingBarWnd::kStartMoveMessage &&
             msg.wParam == CQelFloatingBarWnd::kMoveAtGrab &&
             msg.lParam == MAKELPARAM(WORD(screen.x - r.left), WORD(screen.y - r.top)));
    EXPECT_TRUE(handedOver);
}

// A bar dragged out of a row it shares lands by its side's rules. Towards
// the frame edge it goes into the next row on that side (not a farther one
// the pointer may be over); away from the edge, the top and left sites open
// a row beside its own while the bottom and right sites give it the row
// under the pointer; off the site altogether, a new row opens beside its
// own on the pointer's side. Wherever it lands, it stands under the
// pointer along its row.
TEST(BarDragLoop, ABarLeavingASharedRowLandsByItsSidesRules)
{
    // Where the pointer goes: onto a row of the site (by index) or off the
    // site, 30 pixels inwards from its inner edge.
    constexpr int kOffTheSite = -1;
    struct Case
    {
        const char* what;
        int side;
        std::vector<std::vector<int>> rows; // the bars of each row, the first bar of a row alone
        int dragged;
        int onto;
        std::vector<std::vector<int>> after;
    };
    const Case cases[] = {
        {"top, towards the edge past a row",
         1,
         {{103}, {102}, {100, 101}},
         101,
         0,
         {{103}, {102, 101}, {100}}},
        {"top, onto the row inwards", 1, {{100, 101}, {102}}, 101, 1, {{100}, {101}, {102}}},
        {"top, off the site", 1, {{100, 101}, {102}}, 101, kOffTheSite, {{100}, {101}, {102}}},
        {"bottom, towards the edge", 3, {{100, 101}, {102}}, 101, 1, {{100}, {102, 101}}},
        {"bottom, onto a row inwards past a row",
         3,
         {{103}, {102}, {100, 101}},
         101,
         0,
         {{103, 101}, {102}, {100}}},
        {"bottom, off the site", 3, {{102}, {100, 101}}, 101, kOffTheSite, {{102}, {101}, {100}}},
        {"left, onto the row inwards", 0, {{100, 101}, {102}}, 101, 1, {{100}, {101}, {102}}},
        {"right, onto a row inwards past a row",
         2,
         {{103}, {102}, {100, 101}},
         101,
         0,
         {{103, 101}, {102}, {100}}},
        {"right, off the site", 2, {{102}, {100, 101}}, 101, kOffTheSite, {{102}, {101}, {100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QelBarDescriptor> table;
        for (const auto& row : c.rows)
            for (size_t i = 0; i < row.size(); ++i)
                table.push_back(QelBarDescriptor{row[i], 0, kItems, 0, 1, 0, c.side, 0,
                                                 QEL_BAR_STYLE_VISIBLE | (i ? QEL_BAR_STYLE_JOIN_ROW : 0)});
        table.push_back(QelBarDescriptor{-1, 0, nullptr, 0, 0, 0, 0, 0, 0});
        DragFrame f(table.data());
        CQelDockSite* site = f.manager.GetDockSite(c.side);
        ASSERT_EQ(RowsOf(site), c.rows);
        const bool horizontal = site->IsHorizontal();
        CQelToolBar* bar = f.manager.GetBars().FindBar(c.dragged);
        const RECT r = bar->GetBarRect();
        const POINT grip =
            horizontal ? POINT{r.left + 3, (r.top + r.bottom) / 2} : POINT{(r.left + r.right) / 2, r.top + 3};
        // Across the site: the middle of the row, or off its inner edge;
        // along it, clear of every bar.
        const RECT siteRect = site->GetItemRect();
        LONG across = 0;
        if (c.onto == kOffTheSite) {
            across = c.side == 1   ? siteRect.bottom + 30
                     : c.side == 3 ? siteRect.top - 30
                     : c.side == 0 ? siteRect.right + 30
                                   : siteRect.left - 30;
        } else {
            const RECT row = site->GetRowAt(c.onto)->GetRowRect();
            across = horizontal ? (row.top + row.bottom) / 2 : (row.left + row.right) / 2;
        }
        const LONG along = 400;
        const POINT to = horizontal ? POINT{along, across} : POINT{across, along};
        f.drag.Start(bar, grip);
        f.drag.Move(to);
        f.drag.Release(to);
        ASSERT_TRUE(f.drag.Run(bar));
        EXPECT_EQ(RowsOf(site), c.after);
        EXPECT_TRUE(bar->IsDocked());
        const RECT landed = bar->GetBarRect();
        if (horizontal) {
            EXPECT_LE(landed.left, along);
            EXPECT_GT(landed.right, along);
        } else {
            EXPECT_LE(landed.top, along);
            EXPECT_GT(landed.bottom, along);
        }
    }
}

TEST(FloatingBar, ADropDownTornOffFloatsItsEntriesWhereItStoodAndIsMadeOnce)
{
    Settings settings;
    Frame frame;
    auto manager = MakeManager(frame);
    // A drop-down "Colours (&C)" with a tear-off strip, an entry with a
    // picture and one without, whose bar never docks.
    GetCommandInfoRegistry()->FindOrCreateCommandInfo(0x7391)->imageIndex = 2;
    QelCtrlItemDesc desc{0x7390, 0, 0, 17, 0, QEL_DROPDOWN_TEAROFF | CQelTearOffItem::kStyleNoDocking, {}};
    CQelDetachedCommandInfo info(desc);
    info.info.id = desc.id;
    std::unique_ptr<CQelFrameCtrlItem> made = CreateFrameCtrlItem(info.info);
    CQelPopupItem* dropDown = QelAsPopupItem(made.get());
    ASSERT_NE(dropDown, nullptr);
    dropDown->SetText(u"Colours (&C)");
    dropDown->InsertChild(CreateFrameCtrlItemForCommand(0x7391, 1), -1);
    dropDown->InsertChild(CreateFrameCtrlItemForCommand(0x7392, 1), -1);
    ASSERT_EQ(dropDown->GetChildCount(), 3);
    CQelFrameCtrlItem* strip = dropDown->GetChildAt(0);
    ASSERT_EQ(strip->GetItemType(), 18);

    // The window the drop-down's entries stand in.
    QelFrameFakes::RecordingWindow shown;
    QelSetWindowScreenRect(shown.hwnd, RECT{300, 200, 420, 280});
    CQelFrameItemMsg press;
    press.host = manager.get();
    press.window = shown.hwnd;
    press.message = WM_LBUTTONDOWN;
    press.x = 10;
    press.y = 4;
    const int barId = 0x7390 + CQelTearOffItem::kBarIdOffset;
    const int barsBefore = manager->GetBars().GetBarCount();
    ASSERT_TRUE(strip->OnMouseMessage(press));

    auto* bar = dynamic_cast<CQelToolBar*>(manager->GetBar(barId));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(manager->GetBars().GetBarCount(), barsBefore + 1);
    EXPECT_EQ(bar->GetName(), u"Colours ");
    EXPECT_TRUE(bar->GetBarStyle() & CQelTearOffItem::kBarStyleNoDocking);
    // Gripper, the two entries (not the strip), chevron: buttons showing
    // their picture, or their caption when they have none.
    ASSERT_EQ(bar->GetItemCount(), 4);
    CQelFrameCtrlItem* pictured = bar->GetItem(1);
    CQelFrameCtrlItem* worded = bar->GetItem(2);
    EXPECT_EQ(pictured->GetCommandId(), 0x7391);
    EXPECT_EQ(worded->GetCommandId(), 0x7392);
    EXPECT_FALSE(pictured->IsMenuMode());
    EXPECT_TRUE(pictured->IsRuzuImage());
    EXPECT_FALSE(pictured->IsRuzuText());
    EXPECT_FALSE(worded->IsRuzuImage());
    EXPECT_TRUE(worded->IsRuzuText());
    // It floats at the drop-down's top-left corner, as wide as it was, and
    // follows the pointer from there.
    CQelFloatingBarWnd* window = manager->FindFloatingBarWnd(bar);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(bar->IsFloating());
    EXPECT_TRUE(bar->IsTornOff());
    EXPECT_EQ(ScreenRect(window).left, 300);
    EXPECT_EQ(ScreenRect(window).top, 200);
    EXPECT_TRUE(TakePosted(window->GetWindow(), CQelFloatingBarWnd::kStartMoveMessage));

    // Torn off again from elsewhere: the same bar and window, moved.
    QelSetWindowScreenRect(shown.hwnd, RECT{150, 120, 270, 200});
    ASSERT_TRUE(strip->OnMouseMessage(press));
    EXPECT_EQ(manager->GetBar(barId), static_cast<IQelFrameBar*>(bar));
    EXPECT_EQ(manager->GetBars().GetBarCount(), barsBefore + 1);
    EXPECT_EQ(bar->GetItemCount(), 4);
    EXPECT_EQ(manager->FindFloatingBarWnd(bar), window);
    EXPECT_EQ(ScreenRect(window).left, 150);
    EXPECT_EQ(ScreenRect(window).top, 120);
    EXPECT_TRUE(TakePosted(window->GetWindow(), CQelFloatingBarWnd::kStartMoveMessage));

    // A strip whose parent is no drop-down tears nothing off.
    std::unique_ptr<CQelFrameCtrlItem> lone = CreateFrameCtrlItemForCommand(24194, 18);
    EXPECT_FALSE(lone->OnMouseMessage(press));
}

TEST(DockLayoutStore, TheArrangementComesBackAtTheNextStart)
{
    Settings settings;
    RECT floated{};
    {
        Frame frame;
        auto manager = std::make_unique<CQelFrameBarManager>(&frame);
        manager->RegisterToolbarSet(u"Set", kTable, nullptr, 0);
        // A set made current without a switch: nothing is written before a
        // load was tried.
        ASSERT_TRUE(manager->SetCurrentToolbarSet(u"Set"));
        EXPECT_FALSE(manager->SaveDockLayout());
        EXPECT_FALSE(manager->LoadDockLayout()); // nothing stored: the set's layout
        manager->RecalcLayout(RECT{0, 0, 800, 600});
        ASSERT_TRUE(manager->FloatBar(manager->GetOrCreateBar(100), POINT{250, 180}, false));
        floated = ScreenRect(manager->FindFloatingBarWnd(manager->GetOrCreateBar(100)));
        ASSERT_TRUE(manager->SaveDockLayout());
    }
    CQelRegistry registry(kKey, HKEY_CURRENT_USER);
    DWORD size = 0;
    ASSERT_TRUE(registry.GetDwordValue(nullptr, u"InfoSize", &size));
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, CQelFrameBarManager::kLayoutPieceSize);

    Frame frame;
    auto manager = MakeManager(frame);
    ASSERT_TRUE(manager->LoadDockLayout());
    CQelToolBar* bar = manager->GetOrCreateBar(100);
    ASSERT_NE(manager->FindFloatingBarWnd(bar), nullptr);
    EXPECT_FALSE(bar->IsDocked());
    const RECT r = ScreenRect(manager->FindFloatingBarWnd(bar));
    EXPECT_EQ(r.left, floated.left);
    EXPECT_EQ(r.top, floated.top);
    EXPECT_TRUE(manager->GetOrCreateBar(101)->IsDocked());
    EXPECT_TRUE(manager->GetOrCreateBar(102)->IsDocked());
}

TEST(DockLayoutStore, ADamagedRecordFallsBackToTheSetsLayout)
{
    Settings settings;
    std::vector<BYTE> good;
    {
        Frame frame;
        auto manager = MakeManager(frame);
        manager->LoadDockLayout();
        ASSERT_TRUE(manager->FloatBar(manager->GetOrCreateBar(100), POINT{250, 180}, false));
        ASSERT_TRUE(manager->SaveDockLayout());
        CQelRegistry registry(kKey, HKEY_CURRENT_USER);
        DWORD size = 0;
        ASSERT_TRUE(registry.GetDwordValue(nullptr, u"InfoSize", &size));
        good.resize(size);
        ASSERT_TRUE(registry.GetBinaryValue(nullptr, u"DockInfo0", good.data(), &size));
    }
    // The floating bars' part ends the record but for the command groups'
    // and the floating panes' counts: the bar id, then the placement (its
    // length first) and a flag.
    const size_t floating = good.size() - 4 * 13 - 8;
    auto withInt = [&](size_t offset, int32_t value) {
        std::vector<BYTE> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[offset + size_t(i)] = BYTE(uint32_t(value) >> (8 * i));
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::vector<BYTE> record;
        DWORD infoSize;
    };
    const std::vector<Case> cases = {
        {"a size beyond the limit", good, CQelFrameBarManager::kMaxLayoutSize + 1},
        {"a size longer than the pieces", good, DWORD(good.size() + 1)},
        {"a record cut short", std::vector<BYTE>(good.begin(), good.end() - 6), DWORD(good.size() - 6)},
        {"a bar count beyond the limit", withInt(0, 1 << 20), DWORD(good.size())},
        {"a floating count beyond the limit", withInt(floating - 4, 100000), DWORD(good.size())},
        {"a floating bar of no table", withInt(floating, 4242), DWORD(good.size())},
        {"a placement of another length", withInt(floating + 4, 40), DWORD(good.size())},
        {"a window wider than any screen", withInt(floating + 4 * 10, 1 << 30), DWORD(good.size())},
        {"an empty record", {}, 0},
    };
    for (const Case& c : cases) {
        {
            CQelRegistry registry(kKey, HKEY_CURRENT_USER);
            ASSERT_TRUE(registry.WriteDwordValue(nullptr, u"InfoSize", c.infoSize));
            ASSERT_TRUE(
                registry.WriteBinaryValue(nullptr, u"DockInfo0", c.record.data(), DWORD(c.record.size())));
        }
        Frame frame;
        auto manager = MakeManager(frame);
        EXPECT_FALSE(manager->LoadDockLayout()) << c.what;
        // The set's own layout: every visible bar docked, none floating.
        EXPECT_EQ(manager->GetFloatingBarCount(), 0) << c.what;
        for (const int id : {100, 101, 102})
            EXPECT_TRUE(manager->GetOrCreateBar(id)->IsDocked()) << c.what << " bar " << id;
    }
    // The good record itself still loads.
    {
        CQelRegistry registry(kKey, HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.WriteDwordValue(nullptr, u"InfoSize", DWORD(good.size())));
        ASSERT_TRUE(registry.WriteBinaryValue(nullptr, u"DockInfo0", good.data(), DWORD(good.size())));
    }
    Frame frame;
    auto manager = MakeManager(frame);
    EXPECT_TRUE(manager->LoadDockLayout());
    EXPECT_EQ(manager->GetFloatingBarCount(), 1);
}

TEST(DockLayoutStore, ALongRecordIsSplitIntoPiecesAndReadBack)
{
    Settings settings;
    Frame frame;
    auto manager = MakeManager(frame);
    manager->LoadDockLayout();
    // Long bar names and many items make the record longer than one piece.
    for (const int id : {100, 101, 102})
        manager->GetOrCreateBar(id)->SetName(std::u16string(250, char16_t(u'a' + id % 26)).c_str());
    for (const int id : {100, 101})
        for (int i = 0; i < 900; ++i)
            manager->GetOrCreateBar(id)->InsertItem(manager->CreateControlItem(0x7300), 1);
    ASSERT_TRUE(manager->SaveDockLayout());
    CQelRegistry registry(kKey, HKEY_CURRENT_USER);
    DWORD size = 0;
    ASSERT_TRUE(registry.GetDwordValue(nullptr, u"InfoSize", &size));
    if (size <= CQelFrameBarManager::kLayoutPieceSize) GTEST_SKIP() << "the record fits one piece: " << size;
    // Full pieces, then the rest in the last one.
    const DWORD full = CQelFrameBarManager::kLayoutPieceSize;
    DWORD total = 0;
    for (int index = 0; total < size; ++index) {
        std::vector<BYTE> piece(full);
        DWORD got = full;
        const std::u16string name = u"DockInfo" + std::u16string(1, char16_t(u'0' + index));
        ASSERT_TRUE(registry.GetBinaryValue(nullptr, name.c_str(), piece.data(), &got)) << index;
        EXPECT_EQ(got, std::min(full, size - total)) << index;
        total += got;
    }
    EXPECT_EQ(total, size);
    Frame other;
    auto loaded = MakeManager(other);
    EXPECT_TRUE(loaded->LoadDockLayout());
    EXPECT_EQ(loaded->GetOrCreateBar(100)->GetItemCount(), manager->GetOrCreateBar(100)->GetItemCount());
}

TEST(FloatingBar, ASideBorderRewrapsTheItemsAndTheWidthIsKept)
{
    Settings settings;
    RECT narrow{};
    {
        Frame frame;
        auto manager = MakeManager(frame);
        manager->LoadDockLayout();
        CQelToolBar* bar = manager->GetOrCreateBar(100);
        for (int i = 0; i < 6; ++i)
            bar->InsertItem(MakeWideItem(0x7380 + i), 1);
        ASSERT_TRUE(manager->FloatBar(bar, POINT{400, 300}, false));
        CQelFloatingBarWnd* window = manager->FindFloatingBarWnd(bar);
        const RECT wide = ScreenRect(window);
        ASSERT_GE(wide.right - wide.left, 6 * 40);
        // Narrowed to its widest item: one item a row, the window taller.
        window->ResizeToWidth(1, false);
        narrow = ScreenRect(window);
        EXPECT_EQ(narrow.left, wide.left);
        EXPECT_EQ(narrow.right - narrow.left, window->GetMinWidth());
        EXPECT_GT(narrow.bottom - narrow.top, wide.bottom - wide.top);
        for (int i = 1; i + 1 < bar->GetItemCount(); ++i) {
            const RECT item = bar->GetItem(i)->GetItemRect();
            EXPECT_LE(item.right, narrow.right - narrow.left - CQelFloatingBarWnd::kBorder + 0) << i;
            EXPECT_LE(item.bottom, narrow.bottom - narrow.top) << i;
        }
        // The left border moves the left edge and keeps the right one.
        window->ResizeToWidth(int(wide.right - wide.left), true);
        const RECT back = ScreenRect(window);
        EXPECT_EQ(back.right, narrow.right);
        EXPECT_EQ(back.bottom - back.top, wide.bottom - wide.top);
        window->ResizeToWidth(window->GetMinWidth(), false);
        narrow = ScreenRect(window);
        ASSERT_TRUE(manager->SaveDockLayout());
    }
    Frame frame;
    auto manager = MakeManager(frame);
    ASSERT_TRUE(manager->LoadDockLayout());
    const RECT r = ScreenRect(manager->FindFloatingBarWnd(manager->GetOrCreateBar(100)));
    EXPECT_EQ(r.left, narrow.left);
    EXPECT_EQ(r.top, narrow.top);
    EXPECT_EQ(r.right - r.left, narrow.right - narrow.left);
}

namespace {

struct TaskPage final : IQelWorkspacePage
{
    int id;
    CQelPaneStack* host = nullptr;
    int side = -1;
    explicit TaskPage(int pageId) : id(pageId) {}
    int GetPageId() override { return id; }
    std::u16string GetTabText() override { return u"Task"; }
    bool IsPageVisible() override { return true; }
    void DrawContent(CHDrawCtx&, const RECT&) override {}
    void AttachToHost(CQelPaneStack* stack) override { host = stack; }
    int GetPageDockSide() override { return side; }
};

const QelBarDescriptor kTaskPaneTable[] = {
    {100, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {110, 0, nullptr, 0, QEL_BAR_TASKPANE, 0, 2, 0, QEL_BAR_STYLE_VISIBLE},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};

// A manager with a task pane on the right holding pages 1 and 2.
struct TaskPaneFrame
{
    // The pages outlive the manager's stacks.
    TaskPage one{1};
    TaskPage two{2};
    Frame frame;
    std::unique_ptr<CQelFrameBarManager> manager;
    explicit TaskPaneFrame(const QelBarDescriptor* table = kTaskPaneTable)
    {
        manager = std::make_unique<CQelFrameBarManager>(&frame);
        manager->SetTaskPageSource([this](int id) -> IQelWorkspacePage* {
            return id == 1 ? static_cast<IQelWorkspacePage*>(&one) : id == 2 ? &two : nullptr;
        });
        manager->RegisterToolbarSet(u"Set", table, nullptr, 0);
        manager->SelectToolbarSet(u"Set");
        manager->LoadDockLayout();
        manager->RecalcLayout(RECT{0, 0, 800, 600});
    }
    ~TaskPaneFrame() { manager.reset(); }
};

} // namespace

TEST(DockLayoutStore, TheTaskPaneDocksInARowAndItsFloatingPagesComeBack)
{
    Settings settings;
    RECT placed{};
    {
        TaskPaneFrame f;
        CQelTaskPaneToolBar* pane = f.manager->FindTaskPaneBar();
        ASSERT_NE(pane, nullptr);
        // A member of the right site's rows, as thick as the pane's extent.
        EXPECT_TRUE(pane->IsDocked());
        const RECT bar = pane->GetBarRect();
        EXPECT_EQ(bar.right, 800);
        EXPECT_EQ(bar.right - bar.left, CQelTaskPaneBar::kDefaultExtent);
        CQelPaneStack& stack = pane->GetTaskPane().GetStack();
        stack.OpenFirstPane(&f.one, true);
        stack.OpenFirstPane(&f.two, false);
        f.manager->RecalcLayout(RECT{0, 0, 800, 600});
        // Page 2 torn off into a window of its own.
        ASSERT_TRUE(stack.TearOffPage(&f.two, false));
        ASSERT_EQ(f.manager->GetFloatingPaneCount(), 1);
        CQelFloatingPaneWnd* window = f.manager->GetFloatingPaneAt(0);
        EXPECT_EQ(f.two.host, &window->GetStack());
        QelSetWindowScreenRect(window->GetWindow(), RECT{120, 140, 420, 540});
        ASSERT_TRUE(QelGetWindowScreenRect(window->GetWindow(), &placed));
        ASSERT_TRUE(f.manager->SaveDockLayout());
    }
    TaskPaneFrame f;
    ASSERT_EQ(f.manager->GetFloatingPaneCount(), 1);
    CQelFloatingPaneWnd* window = f.manager->GetFloatingPaneAt(0);
    RECT r{};
    ASSERT_TRUE(QelGetWindowScreenRect(window->GetWindow(), &r));
    EXPECT_EQ(r.left, placed.left);
    EXPECT_EQ(r.top, placed.top);
    EXPECT_EQ(r.right, placed.right);
    EXPECT_EQ(f.two.host, &window->GetStack());
    EXPECT_EQ(f.one.host, &f.manager->FindTaskPaneBar()->GetTaskPane().GetStack());
    // Docked back: the page joins the task pane and the window goes.
    window->DockBack(true);
    Drain();
    EXPECT_EQ(f.manager->GetFloatingPaneCount(), 0);
    EXPECT_EQ(f.two.host, &f.manager->FindTaskPaneBar()->GetTaskPane().GetStack());
}

namespace {

// What the page windows of the test ask of their host: nothing they use.
struct QuietPaneHost final : IQelFloatingPaneHost
{
    HWND GetFrameWindow() override { return nullptr; }
    std::unique_ptr<CQelTabPanelBase> CreatePane(CQelPaneStack* stack) override
    {
        return std::make_unique<CQelTabPanelBase>(stack);
    }
    CQelPaneStack* FindFloatingStackAt(CQelPaneStack*, POINT) override { return nullptr; }
    CQelPaneStack* FindTaskPaneStackAt(POINT) override { return nullptr; }
    void OnStackChanged(CQelPaneStack*) override {}
    void DockStackBack(CQelFloatingPaneWnd*, bool) override {}
    void OnFloatingPaneWindowDestroyed(CQelFloatingPaneWnd*) override {}
};

} // namespace

// The page stack under the pointer, for a page window dragged over others:
// that of a shown window holding the point, never the dragged window's own
// and never a hidden one's. The floating windows know their own windows.
TEST(FloatingWindows, FindTheShownPageStackUnderThePointerButTheirOwn)
{
    Settings settings;
    TaskPaneFrame f;
    QuietPaneHost host;
    CQelFloatingWindows windows(*f.manager, nullptr, &host);
    CQelFloatingPaneWnd* left = windows.FloatPage(&f.one, RECT{100, 100, 400, 400}, false);
    CQelFloatingPaneWnd* right = windows.FloatPage(&f.two, RECT{500, 100, 800, 400}, false);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    ASSERT_EQ(windows.GetPaneWindowCount(), 2);
    RECT l{}, r{};
    ASSERT_TRUE(QelGetWindowScreenRect(left->GetWindow(), &l));
    ASSERT_TRUE(QelGetWindowScreenRect(right->GetWindow(), &r));
    const POINT inLeft{l.left + 5, l.top + 5}, inRight{r.right - 5, r.bottom - 5};
    // The frame is not shown, nor are the windows made for it.
    EXPECT_EQ(windows.FindStackAt(nullptr, inLeft), nullptr);
    ShowWindow(left->GetWindow(), SW_SHOW);
    ShowWindow(right->GetWindow(), SW_SHOW);
    EXPECT_EQ(windows.FindStackAt(nullptr, inLeft), &left->GetStack());
    EXPECT_EQ(windows.FindStackAt(&left->GetStack(), inRight), &right->GetStack());
    EXPECT_EQ(windows.FindStackAt(&right->GetStack(), inLeft), &left->GetStack());
    EXPECT_EQ(windows.FindStackAt(&left->GetStack(), inLeft), nullptr);
    EXPECT_EQ(windows.FindStackAt(nullptr, POINT{r.right + 5, r.top}), nullptr);
    EXPECT_TRUE(windows.IsFloatingWindow(right->GetWindow()));
    EXPECT_FALSE(windows.IsFloatingWindow(f.frame.window));
    ShowWindow(right->GetWindow(), SW_HIDE);
    EXPECT_EQ(windows.FindStackAt(&left->GetStack(), inRight), nullptr);
    // A window that goes leaves the list.
    windows.OnPaneWindowDestroyed(left);
    EXPECT_EQ(windows.GetPaneWindowCount(), 1);
    EXPECT_EQ(windows.GetPaneWindowAt(0), right);
}

// A page torn off the docked task pane floats where it was, its window the
// page's place less the frame's margins. Torn off a floating stack, its
// window comes left by half the page's width and up by the frame's top
// margin; on the side the page is docked on it stays inside the stack's
// content (one pixel in), elsewhere it may leave it.
TEST(DockLayoutStore, APageTornOffAStackFloatsBesideItsPlaceAndInsideItsSide)
{
    Settings settings;
    TaskPaneFrame f;
    CQelPaneStack& docked = f.manager->FindTaskPaneBar()->GetTaskPane().GetStack();
    docked.OpenFirstPane(&f.one, true);
    docked.OpenFirstPane(&f.two, false);
    f.manager->RecalcLayout(RECT{0, 0, 800, 600});
    const RECT margins = QelGetWindowMetricsMargins(CQelFloatingPaneWnd::kFrameMetrics);
    const auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    const RECT page{600, 100, 780, 300};
    f.two.side = 2;
    EXPECT_TRUE(same(CQelFrameBarManager::TornOffPageRect(&docked, &f.two, page), page));
    ASSERT_TRUE(docked.TearOffPage(&f.two, false));
    ASSERT_EQ(f.manager->GetFloatingPaneCount(), 1);
    CQelFloatingPaneWnd* window = f.manager->GetFloatingPaneAt(0);
    CQelPaneStack& floating = window->GetStack();
    ASSERT_TRUE(floating.IsFloating());
    RECT origin{};
    ASSERT_TRUE(QelGetWindowScreenRect(window->GetWindow(), &origin));
    RECT content = floating.GetContentRect();
    content = RECT{content.left + origin.left, content.top + origin.top, content.right + origin.left,
                   content.bottom + origin.top};
    const LONG width = content.right - content.left - margins.left - margins.right;
    const LONG height = content.bottom - content.top - margins.top - margins.bottom;
    struct Case
    {
        int side;
        LONG left, top;
    } cases[] = {
        // Left: held at the content's left edge.
        {0, content.left + 1, content.top},
        // Elsewhere it stands left of the content.
        {1, content.left + margins.left - (content.right - content.left) / 2, content.top + 1},
        {2, content.left + margins.left - (content.right - content.left) / 2, content.top},
        {-1, content.left + margins.left - (content.right - content.left) / 2, content.top},
    };
    for (const Case& c : cases) {
        f.two.side = c.side;
        const RECT kept = CQelFrameBarManager::TornOffPageRect(&floating, &f.two, content);
        // The window: the kept rectangle less the margins.
        const RECT at{kept.left + margins.left, kept.top + margins.top, kept.right - margins.right,
                      kept.bottom - margins.bottom};
        EXPECT_EQ(at.left, c.left) << c.side;
        EXPECT_EQ(at.top, c.top) << c.side;
        EXPECT_EQ(at.right - at.left, width) << c.side;
        EXPECT_EQ(at.bottom - at.top, height) << c.side;
    }
    // A right or bottom edge past the content's on the page's side comes
    // back inside it (a docked stack's page, where no shift takes it).
    RECT frame{};
    ASSERT_TRUE(QelGetWindowScreenRect(f.frame.window, &frame));
    RECT inside = docked.GetContentRect();
    inside = RECT{inside.left + frame.left, inside.top + frame.top, inside.right + frame.left,
                  inside.bottom + frame.top};
    const RECT past{inside.left + 100, inside.top + 100, inside.right + 100, inside.bottom + 100};
    for (const int side : {2, 3}) {
        f.two.side = side;
        const RECT kept = CQelFrameBarManager::TornOffPageRect(&docked, &f.two, past);
        const RECT at{kept.left + margins.left, kept.top + margins.top, kept.right - margins.right,
                      kept.bottom - margins.bottom};
        EXPECT_EQ(side == 2 ? at.right : at.bottom, (side == 2 ? inside.right : inside.bottom) - 1) << side;
        EXPECT_EQ(side == 2 ? at.bottom : at.right,
                  (side == 2 ? past.bottom - margins.bottom : past.right - margins.right))
            << side;
        EXPECT_EQ(at.right - at.left, past.right - past.left - margins.left - margins.right) << side;
    }
}

// A bar the manager hands out keeps the window it stands in while that
// window lives, and stands in the frame's window again once it is gone.
TEST(DockLayoutStore, ABarKeepsTheLiveWindowItStandsIn)
{
    Settings settings;
    Frame frame;
    auto manager = MakeManager(frame);
    CQelToolBar* bar = manager->GetOrCreateBar(100);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetHostWindow(), manager->GetWindow());
    QelFrameFakes::RecordingWindow other;
    bar->SetHostWindow(other.hwnd);
    EXPECT_EQ(manager->GetOrCreateBar(100)->GetHostWindow(), other.hwnd);
    QelSetWindowProc(other.hwnd, nullptr);
    DestroyWindow(other.hwnd);
    other.hwnd = nullptr;
    EXPECT_EQ(manager->GetOrCreateBar(100)->GetHostWindow(), manager->GetWindow());
}

// The task pane's row names the page its stack opens first: the bar's fill
// opens it in the first pane; a row without one leaves the stack empty.
TEST(DockLayoutStore, TheTaskPanesRowOpensItsPageInTheFirstPane)
{
    Settings settings;
    const QelBarDescriptor table[] = {
        {110, 0, nullptr, 0, QEL_BAR_TASKPANE, 2, 2, 0, QEL_BAR_STYLE_VISIBLE},
        {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
    };
    TaskPaneFrame f(table);
    CQelTaskPaneToolBar* pane = f.manager->FindTaskPaneBar();
    ASSERT_NE(pane, nullptr);
    CQelPaneStack& stack = pane->GetTaskPane().GetStack();
    ASSERT_EQ(stack.GetPaneCount(), 1);
    CQelTabPanelBase* first = stack.GetPaneAt(0);
    EXPECT_TRUE(first->IsFirstPane());
    EXPECT_EQ(first->GetPageCount(), 1);
    EXPECT_EQ(first->GetActivePage(), &f.two);
    EXPECT_EQ(f.two.host, &stack);
    EXPECT_EQ(f.one.host, nullptr);
    // Filled again through the registry: the page stays the one page.
    CQelBarRegistry::FillBar(*pane, table[0]);
    EXPECT_EQ(stack.GetPaneCount(), 1);
    EXPECT_EQ(stack.GetPaneAt(0)->GetPageCount(), 1);
    // A new skin: the task pane lays its stack out anew (its panes too).
    f.manager->RecalcLayout(RECT{0, 0, 800, 600});
    stack.GetPaneAt(0)->SetLayoutValid(false);
    f.manager->ApplySkin();
    EXPECT_TRUE(stack.GetPaneAt(0)->IsLayoutValid());

    TaskPaneFrame plain;
    EXPECT_EQ(plain.manager->FindTaskPaneBar()->GetTaskPane().GetStack().GetPaneCount(), 0);
}

// A press on the docked task pane gives it the frame's keyboard; a press on
// a command bar takes the keyboard back from it.
TEST(DockLayoutStore, APressOnABarTakesTheKeyboardFromTheTaskPane)
{
    Settings settings;
    TaskPaneFrame f;
    CQelTaskPaneToolBar* pane = f.manager->FindTaskPaneBar();
    ASSERT_NE(pane, nullptr);
    pane->GetTaskPane().GetStack().OpenFirstPane(&f.one, true);
    f.manager->RecalcLayout(RECT{0, 0, 800, 600});
    auto press = [&](CQelToolBar& bar, POINT p) {
        return bar.OnMouseMessage(InitFrameMouseEvent(f.manager.get(), f.manager->GetWindow(), WM_LBUTTONDOWN,
                                                      1, MAKELPARAM(WORD(p.x), WORD(p.y))));
    };
    const RECT area = pane->GetBarRect();
    press(*pane, POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2});
    EXPECT_TRUE(pane->IsEditFocused());
    void* self = nullptr;
    IQelFrameBar* toolbar = f.manager->GetBar(100);
    ASSERT_TRUE(toolbar && toolbar->QueryItem(1, &self) && self);
    auto* bar = static_cast<CQelToolBar*>(self);
    const RECT strip = bar->GetBarRect();
    press(*bar, POINT{strip.right - 2, (strip.top + strip.bottom) / 2});
    EXPECT_FALSE(pane->IsEditFocused());
}

TEST(DockLayoutStore, TooManyFloatingPanesMakeADamagedRecord)
{
    Settings settings;
    std::vector<BYTE> good;
    {
        TaskPaneFrame f;
        ASSERT_TRUE(f.manager->SaveDockLayout());
        CQelRegistry registry(kKey, HKEY_CURRENT_USER);
        DWORD size = 0;
        ASSERT_TRUE(registry.GetDwordValue(nullptr, u"InfoSize", &size));
        good.resize(size);
        ASSERT_TRUE(registry.GetBinaryValue(nullptr, u"DockInfo0", good.data(), &size));
    }
    // The floating panes' count comes just before the workspace host's
    // part, which ends the record (here the count of no command groups).
    std::vector<BYTE> bad = good;
    const int32_t many = CQelFrameBarManager::kMaxStoredFloatingPanes + 1;
    std::memcpy(bad.data() + bad.size() - 8, &many, 4);
    {
        CQelRegistry registry(kKey, HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.WriteBinaryValue(nullptr, u"DockInfo0", bad.data(), DWORD(bad.size())));
    }
    TaskPaneFrame f;
    EXPECT_FALSE(f.manager->LoadDockLayout());
    // The set's own layout: the task pane docked, nothing floating.
    EXPECT_EQ(f.manager->GetFloatingPaneCount(), 0);
    ASSERT_NE(f.manager->FindTaskPaneBar(), nullptr);
    EXPECT_TRUE(f.manager->FindTaskPaneBar()->IsDocked());
}

// Making a bar's floating window tells the frame, and its activation keeps
// the frame looking active; the user closing it tells
// the frame as hiding the bar by command does (message 24123 with the bar's
// id and 0) and through its own operation, and the window goes. The bar is
// in no row; shown again, it floats in a new window where it was.
TEST(FloatingBar, MakingAndClosingItsWindowTellTheFrame)
{
    Settings settings;
    Frame frame;
    ShownRecorder recorder;
    QelSetWindowProc(frame.window, &recorder);
    auto manager = MakeManager(frame);
    CQelToolBar* bar = manager->GetOrCreateBar(100);
    ASSERT_TRUE(manager->FloatBar(bar, POINT{300, 200}, false));
    EXPECT_EQ(frame.site.floatingWindowsMade, 1);
    const HWND handle = manager->FindFloatingBarWnd(bar)->GetWindow();
    // Its activation (or its loss) keeps the frame looking active.
    SendMessageW(handle, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(recorder.activeLooks, 1);
    recorder.shown.clear();
    SendMessageW(handle, WM_CLOSE, 0, 0);
    EXPECT_EQ(recorder.shown, (std::vector<std::pair<WPARAM, LPARAM>>{{100, 0}}));
    EXPECT_EQ(frame.site.closedBars, std::vector<IQelFrameBar*>{bar});
    EXPECT_FALSE(bar->IsDocked());
    EXPECT_FALSE(IsWindowVisible(handle));
    Drain();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(manager->FindFloatingBarWnd(bar), nullptr);
    ASSERT_TRUE(manager->RuzuBar(100, true));
    ASSERT_NE(manager->FindFloatingBarWnd(bar), nullptr);
    EXPECT_EQ(ScreenRect(manager->FindFloatingBarWnd(bar)).left, 300);
    EXPECT_EQ(ScreenRect(manager->FindFloatingBarWnd(bar)).top, 200);
    EXPECT_EQ(frame.site.floatingWindowsMade, 2);
    manager.reset();
    QelSetWindowProc(frame.window, &frame.proc);
}

namespace {

struct MenuListHost final : IQelFloatingBarHost
{
    QelFrameFakes::Manager manager;
    int repaints = 0;
    void UpdateAllWindows() override { ++repaints; }
    HWND GetFrameWindow() override { return nullptr; }
    IQelFrameBarManager* GetBarManagerFace() override { return &manager; }
    bool DropFloatingBar(CQelFloatingBarWnd*, POINT) override { return false; }
    bool IsOverDockSite(POINT) override { return false; }
    void DockBarBack(CQelFloatingBarWnd*) override {}
    void OnFloatingBarClosed(CQelFloatingBarWnd*) override {}
    void OnFloatingWindowDestroyed(CQelFloatingBarWnd*) override {}
};

} // namespace

// A floating menu list (style 0x40000) starts its hover timer over an entry
// that opens a menu, not over a plain one; a bar of style 0x400 takes no
// activation from a click.
TEST(FloatingBar, AMenuListHoversOverItsMenusAndANoActivateBarStaysInactive)
{
    QelUiSetHeadless(true);
    for (const DWORD style : {CQelFloatingBarWnd::kStyleNotResizable | CQelFloatingBarWnd::kStyleNoActivate,
                              DWORD(CQelFloatingBarWnd::kStyleNotResizable),
                              CQelFloatingBarWnd::kStyleNotResizable | CQelFloatingBarWnd::kStyleTopmost}) {
        MenuListHost host;
        CQelToolBar bar(QEL_BAR_TOOLBAR, 7, style, u"List", 1, &host.manager);
        bar.InsertItem(CreateFrameCtrlItemForCommand(24192, QEL_ITEM_GRIPPER), -1);
        bar.InsertItem(MakeWideItem(0x7300), -1);
        bar.InsertItem(CreateFrameCtrlItemForCommand(0x7301, QEL_ITEM_POPUP), -1);
        bar.InsertItem(CreateFrameCtrlItemForCommand(24193, QEL_ITEM_CHEVRON), -1);
        CQelFloatingBarWnd window(&bar, &host);
        ASSERT_TRUE(window.Create(nullptr, POINT{10, 10}, false));
        // The entries stand in one column in their menu look, as wide as
        // the widest, below the caption.
        const RECT first = bar.GetItem(1)->GetItemRect(), second = bar.GetItem(2)->GetItemRect();
        EXPECT_TRUE(bar.GetItem(2)->IsMenuMode());
        EXPECT_EQ(first.left, CQelFloatingBarWnd::kBorder);
        EXPECT_EQ(first.top, CQelFloatingBarWnd::kBorder + CQelFloatingBarWnd::kCaptionHeight);
        EXPECT_EQ(second.left, first.left);
        EXPECT_EQ(second.top, first.bottom);
        EXPECT_EQ(second.right - second.left, first.right - first.left);
        EXPECT_EQ(first.right - first.left,
                  std::max(bar.GetItem(1)->CalcMenuItemSize().cx, bar.GetItem(2)->CalcMenuItemSize().cx));
        RECT client{};
        ASSERT_TRUE(GetClientRect(window.GetWindow(), &client));
        EXPECT_EQ(client.bottom, second.bottom + CQelFloatingBarWnd::kBorder);
        const LRESULT activation = SendMessageW(window.GetWindow(), WM_MOUSEACTIVATE, 0, 0);
        EXPECT_EQ(activation, (style & CQelFloatingBarWnd::kStyleNoActivate) ? MA_NOACTIVATE : MA_ACTIVATE);
        // Only a bar of the topmost style stays above every window.
        EXPECT_EQ(QelIsWindowTopmost(window.GetWindow()), (style & CQelFloatingBarWnd::kStyleTopmost) != 0);
        auto moveOver = [&](CQelFrameCtrlItem* item) {
            const RECT r = item->GetItemRect();
            SendMessageW(window.GetWindow(), WM_MOUSEMOVE, 0,
                         MAKELPARAM(WORD((r.left + r.right) / 2), WORD((r.top + r.bottom) / 2)));
        };
        moveOver(bar.GetItem(1));
        EXPECT_FALSE(window.IsHoverTimerRunning());
        moveOver(bar.GetItem(2));
        EXPECT_TRUE(window.IsHoverTimerRunning());
        EXPECT_EQ(window.GetPendingItem(), bar.GetItem(2));
        // The timer's turn over the entry it waits for, with no menu open to
        // switch from, leaves the bar as it is when the item is not hot.
        bar.GetItem(2)->SetHot(false, false);
        window.OnHoverTimer();
        EXPECT_FALSE(bar.GetItem(2)->IsDroppedDown());
        window.StopHoverTimer();
        EXPECT_FALSE(window.IsHoverTimerRunning());
        window.Destroy();
    }
}

// Dragged by its caption, the window follows the pointer from where the
// caption was taken, and the frame and the floating windows are painted at
// once after each step (what the window uncovered); the bar keeps where the
// window was left.
TEST(FloatingBar, ItsWindowFollowsTheCaptionAndHasTheWindowsPaintedAtOnce)
{
    QelUiSetHeadless(true);
    MenuListHost host;
    CQelToolBar bar(QEL_BAR_TOOLBAR, 9, 0, u"Moves", 1, &host.manager);
    bar.InsertItem(CreateFrameCtrlItemForCommand(24192, QEL_ITEM_GRIPPER), -1);
    bar.InsertItem(MakeWideItem(0x7380), -1);
    bar.InsertItem(CreateFrameCtrlItemForCommand(24193, QEL_ITEM_CHEVRON), -1);
    CQelFloatingBarWnd window(&bar, &host);
    ASSERT_TRUE(window.Create(nullptr, POINT{10, 10}, false));
    const HWND handle = window.GetWindow();
    // Without a display a move's point counts from where the window stands
    // when the move is read: each move takes the window 10 pixels on.
    const POINT grab{20, 10};
    PostMessageW(handle, WM_MOUSEMOVE, 1, MAKELPARAM(30, 10));
    PostMessageW(handle, WM_MOUSEMOVE, 1, MAKELPARAM(30, 10));
    PostMessageW(handle, WM_LBUTTONUP, 0, MAKELPARAM(30, 10));
    EXPECT_FALSE(window.RunMoveLoop(&grab, true));
    const RECT r = ScreenRect(&window);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(host.repaints, 2);
    EXPECT_EQ(bar.GetFloatRect().left, 30);
    window.Destroy();
}

// The bottom border's rows: a row more makes the window as narrow as wraps
// its buttons into two rows, a row less brings one row back; a bar that
// comes back with only its number of rows known gets the narrowest width
// for them.
TEST(FloatingBar, TheBottomBorderStepsTheRowsAndStoredRowsGiveTheWidth)
{
    QelUiSetHeadless(true);
    MenuListHost host;
    CQelToolBar bar(QEL_BAR_TOOLBAR, 9, 0, u"Rows", 1, &host.manager);
    bar.InsertItem(CreateFrameCtrlItemForCommand(24192, QEL_ITEM_GRIPPER), -1);
    for (int i = 0; i < 6; ++i)
        bar.InsertItem(MakeWideItem(0x7380 + i), -1);
    bar.InsertItem(CreateFrameCtrlItemForCommand(24193, QEL_ITEM_CHEVRON), -1);
    auto rowOf = [&](int item) { return bar.GetItem(item)->GetItemRect().top; };
    {
        CQelFloatingBarWnd window(&bar, &host);
        ASSERT_TRUE(window.Create(nullptr, POINT{10, 10}, false));
        EXPECT_EQ(rowOf(6), rowOf(1));
        EXPECT_FALSE(window.StepRows(15, false));
        ASSERT_TRUE(window.StepRows(15, true));
        EXPECT_EQ(bar.GetFloatRows(), 1);
        EXPECT_EQ(rowOf(3), rowOf(1));
        EXPECT_GT(rowOf(4), rowOf(1));
        RECT client{};
        ASSERT_TRUE(GetClientRect(window.GetWindow(), &client));
        EXPECT_EQ(client.right, 3 * 40 + 2 * CQelFloatingBarWnd::kBorder);
        ASSERT_TRUE(window.StepRows(15, false));
        EXPECT_EQ(rowOf(6), rowOf(1));
        // The top border: the window's bottom stays where it is and its
        // top moves up by the new row. A pointer short of the border the
        // new row would give leaves the rows as they are.
        RECT before{};
        ASSERT_TRUE(QelGetWindowScreenRect(window.GetWindow(), &before));
        EXPECT_FALSE(window.StepRows(12, true, before.top - 4));
        EXPECT_EQ(bar.GetFloatRows(), 0);
        EXPECT_EQ(rowOf(6), rowOf(1));
        ASSERT_TRUE(window.StepRows(12, true, before.top - 200));
        RECT after{};
        ASSERT_TRUE(QelGetWindowScreenRect(window.GetWindow(), &after));
        EXPECT_EQ(after.bottom, before.bottom);
        EXPECT_LT(after.top, before.top);
        EXPECT_EQ(after.left, before.left);
        EXPECT_GT(rowOf(4), rowOf(1));
        ASSERT_TRUE(window.StepRows(12, false));
        ASSERT_TRUE(QelGetWindowScreenRect(window.GetWindow(), &after));
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(after.bottom, before.bottom);
        // The same with the bottom border: the top stays.
        EXPECT_FALSE(window.StepRows(15, true, before.bottom + 4));
        ASSERT_TRUE(window.StepRows(15, true, before.bottom + 200));
        ASSERT_TRUE(QelGetWindowScreenRect(window.GetWindow(), &after));
        EXPECT_EQ(after.top, before.top);
        EXPECT_GT(after.bottom, before.bottom);
        ASSERT_TRUE(window.StepRows(15, false));
        // The side borders: the right one keeps the left edge, the left one
        // the right edge; the row more only once the pointer reaches the
        // narrower window's border.
        EXPECT_FALSE(window.StepRows(11, true, before.right - 20));
        EXPECT_EQ(bar.GetFloatRows(), 0);
        ASSERT_TRUE(window.StepRows(11, true, before.left + 3 * 40));
        ASSERT_TRUE(QelGetWindowScreenRect(window.GetWindow(), &after));
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(after.right, before.left + 3 * 40 + 2 * CQelFloatingBarWnd::kBorder);
        ASSERT_TRUE(window.StepRows(11, false));
        EXPECT_FALSE(window.StepRows(10, true, before.left + 20));
        ASSERT_TRUE(window.StepRows(10, true, before.right - 3 * 40));
        ASSERT_TRUE(QelGetWindowScreenRect(window.GetWindow(), &after));
        EXPECT_EQ(after.right, before.right);
        EXPECT_EQ(after.top, before.top);
        EXPECT_EQ(after.left, before.right - 3 * 40 - 2 * CQelFloatingBarWnd::kBorder);
        EXPECT_GT(rowOf(4), rowOf(1));
        ASSERT_TRUE(window.StepRows(10, false));
        ASSERT_TRUE(QelGetWindowScreenRect(window.GetWindow(), &after));
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(rowOf(6), rowOf(1));
        window.Destroy();
    }
    bar.SetFloatRect(RECT{});
    bar.SetFloatRows(2);
    CQelFloatingBarWnd window(&bar, &host);
    ASSERT_TRUE(window.Create(nullptr, POINT{10, 10}, true));
    EXPECT_EQ(rowOf(2), rowOf(1));
    EXPECT_GT(rowOf(3), rowOf(2));
    EXPECT_GT(rowOf(5), rowOf(3));
    EXPECT_EQ(bar.GetFloatRows(), 2);
    window.Destroy();
}

// Rows the bar's items cannot be wrapped into (a tall last button keeps
// the buttons in one row at the only width the bar finds): the border's
// step is refused, the window and the bar's rows stay as they were.
TEST(FloatingBar, ARowStepWithoutALayoutKeepsTheRows)
{
    QelUiSetHeadless(true);
    struct SizedItem final : CQelFrameCtrlItem
    {
        SIZE size;
        SizedItem(int id, SIZE s) : CQelFrameCtrlItem(CommandInfo(id)), size(s) {}
        static CQelCommandInfo CommandInfo(int id)
        {
            CQelCommandInfo info;
            info.id = id;
            return info;
        }
        SIZE CalcSize() override { return size; }
    };
    MenuListHost host;
    CQelToolBar bar(QEL_BAR_TOOLBAR, 9, 0, u"Tall", 1, &host.manager);
    bar.InsertItem(CreateFrameCtrlItemForCommand(24192, QEL_ITEM_GRIPPER), -1);
    bar.InsertItem(std::make_unique<SizedItem>(0x7380, SIZE{40, 20}), -1);
    bar.InsertItem(std::make_unique<SizedItem>(0x7381, SIZE{40, 20}), -1);
    bar.InsertItem(std::make_unique<SizedItem>(0x7382, SIZE{40, 60}), -1);
    bar.InsertItem(CreateFrameCtrlItemForCommand(24193, QEL_ITEM_CHEVRON), -1);
    CQelFloatingBarWnd window(&bar, &host);
    ASSERT_TRUE(window.Create(nullptr, POINT{10, 10}, false));
    RECT before{};
    ASSERT_TRUE(QelGetWindowScreenRect(window.GetWindow(), &before));
    for (const int edge : {15, 12}) {
        EXPECT_FALSE(window.StepRows(edge, true)) << edge;
        EXPECT_EQ(bar.GetFloatRows(), 0) << edge;
        RECT after{};
        ASSERT_TRUE(QelGetWindowScreenRect(window.GetWindow(), &after));
        EXPECT_TRUE(after.left == before.left && after.top == before.top && after.right == before.right &&
                    after.bottom == before.bottom)
            << edge;
    }
    window.Destroy();
}

// Where a drag of the top or bottom border steps the rows: a row less 20
// pixels inside the border (margins of the border and the caption), a row
// more past the border and the margins; never a row less at no rows.
TEST(FloatingBar, TheTopAndBottomBordersStepAtTheirThresholds)
{
    const RECT window{100, 100, 300, 160};
    const int top = CQelFloatingBarWnd::kBorder + CQelFloatingBarWnd::kCaptionHeight;
    const int bottom = CQelFloatingBarWnd::kBorder;
    struct Case
    {
        int edge;
        LONG y;
        int rows;
        int step;
    } cases[] = {
        {15, 160 - bottom - 20, 1, 0},
        {15, 160 - bottom - 21, 1, -1},
        {15, 160 - bottom - 21, 0, 0},
        {15, 160 + top + bottom, 0, 0},
        {15, 160 + top + bottom + 1, 0, 1},
        {15, 160, 2, 0},
        {12, 100 + top + bottom + 20, 1, 0},
        {12, 100 + top + bottom + 21, 1, -1},
        {12, 100 + top + bottom + 21, 0, 0},
        {12, 100 - bottom, 0, 0},
        {12, 100 - bottom - 1, 0, 1},
        {12, 100, 2, 0},
        // The side borders: a row more 14 pixels inside the border (20 less
        // both side margins), a row less past both margins outside.
        {11, 300 - 14, 0, 0},
        {11, 300 - 15, 0, 1},
        {11, 300 + 6, 1, 0},
        {11, 300 + 7, 1, -1},
        {11, 300 + 7, 0, 0},
        {10, 100 + 14, 0, 0},
        {10, 100 + 15, 0, 1},
        {10, 100 - 6, 1, 0},
        {10, 100 - 7, 1, -1},
        {10, 100 - 7, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQelFloatingBarWnd::RowStepAt(c.edge, c.y, window, c.rows), c.step)
            << c.edge << " " << c.y << " " << c.rows;
    // A menu bar's extra width widens the side thresholds both ways.
    EXPECT_EQ(CQelFloatingBarWnd::RowStepAt(11, 300 - 15, window, 1, 5), 0);
    EXPECT_EQ(CQelFloatingBarWnd::RowStepAt(11, 300 - 20, window, 1, 5), 1);
    EXPECT_EQ(CQelFloatingBarWnd::RowStepAt(11, 300 + 11, window, 1, 5), 0);
    EXPECT_EQ(CQelFloatingBarWnd::RowStepAt(11, 300 + 12, window, 1, 5), -1);
    EXPECT_EQ(CQelFloatingBarWnd::RowStepAt(10, 100 + 19, window, 1, 5), 0);
    EXPECT_EQ(CQelFloatingBarWnd::RowStepAt(10, 100 - 12, window, 1, 5), -1);
}

namespace {

struct FocusBar final : CQelToolBar
{
    int releases = 0;
    std::vector<UINT> keys;
    FocusBar(IQelFrameBarManager* manager) : CQelToolBar(QEL_BAR_TOOLBAR, 8, 0, u"Focus", 1, manager) {}
    void ReleaseFocus() override { ++releases; }
    bool OnKeyMessage(UINT message, WPARAM, LPARAM) override
    {
        keys.push_back(message);
        return true;
    }
};

} // namespace

// A floating window's bar gives up the keyboard when the window loses it
// and hears every key the window does;
// while it floats its place is the window, and the stored floating record
// of a bar whose place is a row brings no window back (a torn-off bar's
// always does).
TEST(FloatingBar, ReleasesTheKeyboardAndKeepsItsStoredPlaceByItsFlagWord)
{
    QelUiSetHeadless(true);
    MenuListHost host;
    FocusBar bar(&host.manager);
    bar.InsertItem(CreateFrameCtrlItemForCommand(24192, QEL_ITEM_GRIPPER), -1);
    bar.InsertItem(MakeWideItem(0x7300), -1);
    bar.InsertItem(CreateFrameCtrlItemForCommand(24193, QEL_ITEM_CHEVRON), -1);
    EXPECT_EQ(bar.GetSavedValue2(), 2);
    CQelFloatingBarWnd window(&bar, &host);
    ASSERT_TRUE(window.Create(nullptr, POINT{10, 10}, false));
    EXPECT_EQ(bar.GetSavedValue2(), CQelFloatingBarWnd::kSavedValueFloating);
    SendMessageW(window.GetWindow(), WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(bar.releases, 1);
    // Every key message of the window goes to the bar.
    const std::vector<UINT> keys = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR};
    for (const UINT key : keys)
        SendMessageW(window.GetWindow(), key, 'A', 0);
    EXPECT_EQ(bar.keys, keys);
    window.Destroy();

    struct Case
    {
        bool tornOff;
        int savedValue2;
        bool keeps;
    };
    const Case cases[] = {{false, 0, true}, {false, 2, false}, {true, 2, true}, {true, 0, true}};
    for (const Case& c : cases) {
        bar.SetTornOff(c.tornOff);
        bar.SetSavedValue2(c.savedValue2);
        const LONG word = CQelFloatingBarWnd::GetStoredFlagWord(&bar);
        EXPECT_EQ(word, c.tornOff ? 1 : 0);
        EXPECT_EQ(CQelFloatingBarWnd::KeepsStoredWindow(&bar, word), c.keeps) << c.tornOff << c.savedValue2;
    }
    EXPECT_FALSE(CQelFloatingBarWnd::KeepsStoredWindow(nullptr, 1));
}
