// Pages torn off a pane stack, panes moved between stacks, and the floating
// pane window that holds torn-off pages (without a display).
#include "../barrecord.h"
#include "../framefakes.h"
#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/core/dialogtemplates.h"
#include "frame/core/framebarsite.h"
#include "frame/panes/floating/taskpagewnd.h"
#include "frame/panes/stack/panestack.h"
#include "frame/panes/taskpane/slidingtabpanel.h"
#include "frame/panes/taskpane/taskpanebar.h"
#include "frame/panes/taskpane/taskpanetoolbar.h"
#include "platform/ui/gesture.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skin.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using QelFrameFakes::LoadRecord;
using QelFrameFakes::StoreRecord;

namespace {

struct SheetPage final : IQelWorkspacePage
{
    int id;
    bool visible = true;
    CQelPaneStack* host = nullptr;
    std::vector<std::pair<UINT, WPARAM>> keys;
    explicit SheetPage(int pageId) : id(pageId) {}
    int GetPageId() override { return id; }
    std::u16string GetTabText() override { return u"Page"; }
    bool IsPageVisible() override { return visible; }
    void DrawContent(CHDrawCtx&, const RECT&) override {}
    void AttachToHost(CQelPaneStack* stack) override { host = stack; }
    void RuzuPage(bool ruzu, bool) override { visible = ruzu; }
    bool ForwardToPage(int message, int wParam, int) override
    {
        keys.emplace_back(UINT(message), WPARAM(wParam));
        return true;
    }
};

struct StackHost final : IQelPaneStackHost
{
    bool insertBefore = true;
    bool floatResult = true;
    std::vector<IQelWorkspacePage*> floated;
    std::vector<RECT> floatRects;
    int stacksFloated = 0;
    HWND GetStackWindow() override { return nullptr; }
    std::unique_ptr<CQelTabPanelBase> CreatePane(CQelPaneStack* stack) override
    {
        return std::make_unique<CQelTabPanelBase>(stack);
    }
    bool FloatPage(CQelPaneStack*, IQelWorkspacePage* page, const RECT& screen, bool) override
    {
        if (!floatResult) return false;
        floated.push_back(page);
        floatRects.push_back(screen);
        return true;
    }
    bool FloatStack(CQelPaneStack*, bool) override
    {
        ++stacksFloated;
        return true;
    }
    bool AllowsInsertBefore() override { return insertBefore; }
};

// The pages of every pane of the stack, by id, pane by pane.
std::vector<std::vector<int>> Layout(const CQelPaneStack& stack)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < stack.GetPaneCount(); ++i) {
        out.emplace_back();
        for (int p = 0; p < stack.GetPaneAt(i)->GetPageCount(); ++p)
            out.back().push_back(stack.GetPaneAt(i)->GetPageAt(p)->GetPageId());
    }
    return out;
}

// A stack of one pane per list of page ids.
void Fill(CQelPaneStack& stack, std::map<int, std::unique_ptr<SheetPage>>& pages,
          const std::vector<std::vector<int>>& panes)
{
    for (const auto& ids : panes) {
        CQelTabPanelBase* pane = stack.AppendPane();
        for (const int id : ids) {
            auto& page = pages[id];
            if (!page) page = std::make_unique<SheetPage>(id);
            pane->AddPage(page.get());
        }
        if (!ids.empty()) pane->ActivatePage(pages[ids.front()].get());
    }
}

} // namespace

TEST(PaneStack, PanesOfAnotherStackAreAddedOrMergedAndTheirPagesMove)
{
    struct Case
    {
        const char* what;
        bool merge;
        int atPane; // -1: null
        std::vector<std::vector<int>> expected;
        int activeInTarget; // the active page of the pane that held page 3
    };
    const Case cases[] = {
        {"added before the target pane", false, 0, {{1}, {2}, {3}}, 3},
        {"added before the first visible pane by default", false, -1, {{1}, {2}, {3}}, 3},
        {"merged onto the target pane", true, 0, {{1}, {3, 2}}, 2},
        {"merged onto the first visible pane by default", true, -1, {{1}, {3, 2}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StackHost host;
        std::map<int, std::unique_ptr<SheetPage>> pages;
        CQelPaneStack target(&host);
        CQelPaneStack source(&host);
        Fill(target, pages, {{3}});
        Fill(source, pages, {{1}, {2}});
        CQelTabPanelBase* at = c.atPane < 0 ? nullptr : target.GetPaneAt(c.atPane);
        const bool moved = c.merge ? target.MergePanes(at, &source, true, false, true)
                                   : target.AddPanes(at, &source, true, true);
        ASSERT_TRUE(moved);
        EXPECT_EQ(Layout(target), c.expected);
        // The pages left the source, which keeps no empty pane.
        EXPECT_EQ(source.GetPaneCount(), 0);
        for (const auto& [id, page] : pages)
            EXPECT_EQ(page->host, &target) << id;
        CQelTabPanelBase* holder = target.FindPane(pages[3].get());
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->GetActivePage()->GetPageId(), c.activeInTarget);
        // The new layout shares the height exactly.
        target.SetItemRect(RECT{0, 0, 100, 600});
        int sum = 0;
        for (int i = 0; i < target.GetPaneCount(); ++i)
            sum += target.GetPaneAt(i)->GetSize();
        EXPECT_EQ(sum, 1000);
        EXPECT_EQ(target.GetSplitterCount(), target.GetPaneCount() - 1);
    }

    // Nothing to give: a source without a visible pane, the stack itself.
    StackHost host;
    std::map<int, std::unique_ptr<SheetPage>> pages;
    CQelPaneStack target(&host);
    CQelPaneStack source(&host);
    Fill(target, pages, {{3}});
    Fill(source, pages, {{1}});
    pages[1]->visible = false;
    EXPECT_FALSE(target.AddPanes(nullptr, &source, true, true));
    EXPECT_FALSE(target.MergePanes(nullptr, &source, true, true, true));
    EXPECT_FALSE(target.AddPanes(nullptr, &target, true, true));
    EXPECT_EQ(Layout(target), (std::vector<std::vector<int>>{{3}}));
    EXPECT_EQ(Layout(source), (std::vector<std::vector<int>>{{1}}));
}

TEST(PaneStack, ADroppedPaneGoesBeforeAPaneByItsUpperHalfOrOntoIt)
{
    StackHost host;
    std::map<int, std::unique_ptr<SheetPage>> pages;
    CQelPaneStack stack(&host);
    Fill(stack, pages, {{1}, {2}});
    stack.SetItemRect(RECT{0, 0, 100, 400});
    const RECT first = stack.GetPaneAt(0)->GetRect();
    CQelTabPanelBase* target = nullptr;
    bool before = false;
    RECT feedback{};
    ASSERT_TRUE(stack.FindDropTarget(POINT{50, first.top + 5}, target, before, feedback));
    EXPECT_EQ(target, stack.GetPaneAt(0));
    EXPECT_TRUE(before);
    EXPECT_EQ(feedback.bottom, first.top + (first.bottom - first.top) / 2);
    ASSERT_TRUE(stack.FindDropTarget(POINT{50, first.bottom - 2}, target, before, feedback));
    EXPECT_EQ(target, stack.GetPaneAt(0));
    EXPECT_FALSE(before);
    EXPECT_EQ(feedback.bottom, first.bottom);
    // Where insertion before a pane is not allowed, the upper half also
    // takes the pane onto itself.
    host.insertBefore = false;
    ASSERT_TRUE(stack.FindDropTarget(POINT{50, first.top + 5}, target, before, feedback));
    EXPECT_FALSE(before);
    // Outside the stack, or over the splitter, nothing.
    EXPECT_FALSE(stack.FindDropTarget(POINT{150, 10}, target, before, feedback));
    EXPECT_EQ(target, nullptr);
    EXPECT_FALSE(stack.FindDropTarget(POINT{50, first.bottom + 1}, target, before, feedback));
}

TEST(PaneStack, TearingAPageOffFloatsItAndAFailedFloatPutsItBack)
{
    StackHost host;
    std::map<int, std::unique_ptr<SheetPage>> pages;
    CQelPaneStack stack(&host);
    Fill(stack, pages, {{1, 2}, {3}});
    stack.SetItemRect(RECT{0, 0, 100, 400});
    // The only page of its pane: the pane goes with it.
    ASSERT_TRUE(stack.TearOffPage(pages[3].get(), true));
    EXPECT_EQ(host.floated, std::vector<IQelWorkspacePage*>{pages[3].get()});
    EXPECT_GT(host.floatRects[0].bottom - host.floatRects[0].top, 0);
    EXPECT_EQ(Layout(stack), (std::vector<std::vector<int>>{{1, 2}}));
    EXPECT_EQ(pages[3]->host, nullptr);
    // No window for it: the page stays in the stack.
    host.floatResult = false;
    EXPECT_FALSE(stack.TearOffPage(pages[2].get(), false));
    EXPECT_NE(stack.FindPane(pages[2].get()), nullptr);
    EXPECT_EQ(pages[2]->host, &stack);
    // A page the stack does not hold.
    SheetPage stranger(9);
    EXPECT_FALSE(stack.TearOffPage(&stranger, false));
    // The stack's only page: the whole docked stack floats.
    host.floatResult = true;
    CQelPaneStack single(&host);
    Fill(single, pages, {{4}});
    EXPECT_TRUE(single.TearOffPage(pages[4].get(), true));
    EXPECT_EQ(host.stacksFloated, 1);
    EXPECT_NE(single.FindPane(pages[4].get()), nullptr);
}

namespace {

struct PaneHost final : IQelFloatingPaneHost
{
    int workspaceType = 0;
    CQelPaneStack* taskPane = nullptr;
    // The pages a stored stack names.
    std::map<int, std::unique_ptr<SheetPage>>* pages = nullptr;
    IQelWorkspacePage* FindPage(int id) override
    {
        const auto it = pages ? pages->find(id) : decltype(pages->end()){};
        return pages && it != pages->end() ? it->second.get() : nullptr;
    }
    std::vector<CQelFloatingPaneWnd*> gone;
    int changes = 0;
    HWND frame = nullptr;
    int deactivations = 0;
    int repaints = 0;
    QelFrameFakes::Site* site = nullptr;
    HWND GetFrameWindow() override { return frame; }
    void UpdateAllWindows() override { ++repaints; }
    int activations = 0;
    void ActivateFloatingWindows() override { ++activations; }
    void DeactivateActiveObject() override { ++deactivations; }
    IQelFrameSite* GetFloatFrameSite() override { return site; }
    std::unique_ptr<CQelTabPanelBase> CreatePane(CQelPaneStack* stack) override
    {
        return std::make_unique<CQelTabPanelBase>(stack);
    }
    int GetWorkspaceType() override { return workspaceType; }
    CQelPaneStack* FindFloatingStackAt(CQelPaneStack*, POINT) override { return nullptr; }
    CQelPaneStack* FindTaskPaneStackAt(POINT) override { return taskPane; }
    void OnStackChanged(CQelPaneStack*) override { ++changes; }
    std::vector<bool> dockBacks;
    void DockStackBack(CQelFloatingPaneWnd* window, bool select) override
    {
        dockBacks.push_back(select);
        if (taskPane) window->DropInto(taskPane, nullptr, false, select);
    }
    void OnFloatingPaneWindowDestroyed(CQelFloatingPaneWnd* window) override { gone.push_back(window); }
};

struct FloatingFixture
{
    // The pages outlive the stacks that hold them.
    std::map<int, std::unique_ptr<SheetPage>> pages;
    PaneHost host;
    StackHost taskHost;
    CQelPaneStack taskPane{&taskHost};
    std::unique_ptr<CQelFloatingPaneWnd> window;
    FloatingFixture()
    {
        QelUiSetHeadless(true);
        host.taskPane = &taskPane;
        host.pages = &pages;
        Fill(taskPane, pages, {{1}});
        window = std::make_unique<CQelFloatingPaneWnd>(&host);
        pages[2] = std::make_unique<SheetPage>(2);
        window->GetStack().OpenFirstPane(pages[2].get(), true);
        window->GetStack().SetFloatRect(RECT{40, 50, 100, 90});
    }
    // Handles what the window posted to itself.
    void Pump()
    {
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
};

} // namespace

TEST(FloatingPaneWindow, IsNeverSmallerThanItsLeastSizeAndHoldsItsStack)
{
    FloatingFixture f;
    ASSERT_TRUE(f.window->Create(nullptr));
    RECT r{};
    ASSERT_TRUE(QelGetWindowScreenRect(f.window->GetWindow(), &r));
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, CQelFloatingPaneWnd::kMinWidth);
    EXPECT_EQ(r.bottom - r.top, CQelFloatingPaneWnd::kMinHeight);
    EXPECT_TRUE(f.window->GetStack().IsFloating());
    EXPECT_EQ(f.window->GetStack().GetWindow(), f.window->GetWindow());
    EXPECT_EQ(f.pages[2]->host, &f.window->GetStack());
    // The stack lies below the caption.
    EXPECT_GE(f.window->GetStack().GetItemRect().top, f.window->GetCaptionRect().bottom);
}

TEST(FloatingPaneWindow, ClosingHidesItUnlessTheWorkspaceKeepsEveryPageDocked)
{
    FloatingFixture f;
    ASSERT_TRUE(f.window->Create(nullptr));
    ShowWindow(f.window->GetWindow(), SW_SHOW);
    SendMessageW(f.window->GetWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(f.window->IsClosedByUser());
    EXPECT_FALSE(IsWindowVisible(f.window->GetWindow()));
    EXPECT_EQ(f.window->GetStack().TotalPageCount(), 1);
    // Saved hidden, it comes back hidden and closed by the user.
    const std::vector<BYTE> record = StoreRecord(*f.window);
    CQelFloatingPaneWnd loaded(&f.host);
    ASSERT_TRUE(loaded.Create(nullptr));
    ShowWindow(loaded.GetWindow(), SW_SHOW);
    ASSERT_TRUE(LoadRecord(loaded, record));
    EXPECT_TRUE(loaded.IsClosedByUser());
    EXPECT_FALSE(IsWindowVisible(loaded.GetWindow()));

    // Workspace type 1: closing docks the page back, leaving the task pane
    // on the page it showed, and the window goes.
    f.host.workspaceType = 1;
    SendMessageW(f.window->GetWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(Layout(f.taskPane), (std::vector<std::vector<int>>{{1, 2}}));
    EXPECT_EQ(f.pages[2]->host, &f.taskPane);
    EXPECT_EQ(f.host.dockBacks, std::vector<bool>{false});
    EXPECT_EQ(f.taskPane.GetPaneAt(0)->GetActivePage(), f.pages[1].get());
    f.Pump();
    EXPECT_EQ(f.window->GetWindow(), nullptr);
    EXPECT_EQ(f.host.gone, std::vector<CQelFloatingPaneWnd*>{f.window.get()});
}

// A new size, and every step of a move by the caption, has the frame and
// the floating windows painted at once; the stack keeps the window's
// rectangle with the frame's margins (a move alone paints nothing more).
// Its activation keeps the frame and the floating windows looking active.
TEST(FloatingPaneWindow, ADoubleClickOnTheCaptionDocksBackShowingItsPage)
{
    FloatingFixture f;
    ASSERT_TRUE(f.window->Create(nullptr));
    ShowWindow(f.window->GetWindow(), SW_SHOW);
    f.window->DockBack(true);
    EXPECT_EQ(f.host.dockBacks, std::vector<bool>{true});
    EXPECT_EQ(Layout(f.taskPane), (std::vector<std::vector<int>>{{1, 2}}));
    EXPECT_EQ(f.taskPane.GetPaneAt(0)->GetActivePage(), f.pages[2].get());
    f.Pump();
}

TEST(FloatingPaneWindow, ASizeOrAMoveByTheCaptionPaintsTheWindowsAtOnce)
{
    FloatingFixture f;
    // No stack to take the panes under the pointer.
    f.host.taskPane = nullptr;
    f.window->GetStack().SetFloatRect(RECT{40, 50, 340, 350});
    ASSERT_TRUE(f.window->Create(nullptr));
    const HWND handle = f.window->GetWindow();
    f.host.repaints = 0;
    SendMessageW(handle, WM_MOVE, 0, 0);
    EXPECT_EQ(f.host.repaints, 0);
    SendMessageW(handle, WM_SIZE, 0, 0);
    EXPECT_EQ(f.host.repaints, 1);
    SendMessageW(handle, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(f.host.activations, 1);
    // Held by the middle of its caption before its first drag; without a
    // display a move's point counts from where the window stands when it is
    // read.
    RECT start{};
    ASSERT_TRUE(QelGetWindowScreenRect(handle, &start));
    const LONG width = start.right - start.left;
    const POINT held{width / 2 + 10, CQelFloatingPaneWnd::kBorder + CQelFloatingPaneWnd::kCaptionHeight / 2};
    f.host.repaints = 0;
    PostMessageW(handle, WM_MOUSEMOVE, 1, MAKELPARAM(WORD(held.x), WORD(held.y)));
    PostMessageW(handle, WM_MOUSEMOVE, 1, MAKELPARAM(WORD(held.x), WORD(held.y)));
    PostMessageW(handle, WM_LBUTTONUP, 0, MAKELPARAM(WORD(held.x), WORD(held.y)));
    EXPECT_FALSE(f.window->RunMoveLoop());
    RECT moved{};
    ASSERT_TRUE(QelGetWindowScreenRect(handle, &moved));
    EXPECT_EQ(moved.left, start.left + 20);
    EXPECT_EQ(moved.top, start.top);
    EXPECT_EQ(f.host.repaints, 2);
    const RECT kept = CQelFloatingPaneWnd::KeptRectOf(moved), stored = f.window->GetStack().GetFloatRect();
    EXPECT_TRUE(stored.left == kept.left && stored.top == kept.top && stored.right == kept.right &&
                stored.bottom == kept.bottom);
}

// Every border and corner resizes the window, which never gets smaller
// than its least size; the caption carries the task pane's name.
TEST(FloatingPaneWindow, EveryBorderAndCornerResizesIt)
{
    FloatingFixture f;
    f.window->GetStack().SetFloatRect(RECT{40, 50, 340, 350});
    ASSERT_TRUE(f.window->Create(nullptr));
    EXPECT_EQ(QelGetWindowText(f.window->GetWindow()), QelDialogText(CQelPaneStack::kFloatCaptionString));
    EXPECT_FALSE(QelDialogText(CQelPaneStack::kFloatCaptionString).empty());
    const int b = CQelFloatingPaneWnd::kBorder;
    const std::pair<POINT, int> borders[] = {
        {{0, 0}, QEL_HTTOPLEFT},
        {{299, 0}, QEL_HTTOPRIGHT},
        {{0, 299}, QEL_HTBOTTOMLEFT},
        {{299, 299}, QEL_HTBOTTOMRIGHT},
        {{1, 150}, QEL_HTLEFT},
        {{300 - b, 150}, QEL_HTRIGHT},
        {{150, b - 1}, QEL_HTTOP},
        {{150, 300 - b}, QEL_HTBOTTOM},
        {{150, 150}, 0},
        {{b, 150}, 0},
    };
    for (const auto& [point, border] : borders)
        EXPECT_EQ(f.window->BorderAt(point), border) << point.x << "," << point.y;

    // Dragging a border moves that edge only; the opposite one stays where
    // the least size stops it.
    const RECT start{100, 100, 400, 400};
    struct Case
    {
        int border;
        LONG dx, dy;
        RECT expect;
    };
    const int w = CQelFloatingPaneWnd::kMinWidth, h = CQelFloatingPaneWnd::kMinHeight;
    const Case cases[] = {
        {QEL_HTLEFT, -20, 5, {80, 100, 400, 400}},
        {QEL_HTTOP, 3, 30, {100, 130, 400, 400}},
        {QEL_HTTOPLEFT, 500, 500, {400 - w, 400 - h, 400, 400}},
        {QEL_HTBOTTOMRIGHT, -500, 10, {100, 100, 100 + w, 410}},
        {QEL_HTTOPRIGHT, 7, -7, {100, 93, 407, 400}},
        {QEL_HTBOTTOMLEFT, -4, 4, {96, 100, 400, 404}},
    };
    for (const Case& c : cases) {
        const RECT r = CQelFloatingPaneWnd::ResizedRect(start, c.border, c.dx, c.dy);
        EXPECT_TRUE(r.left == c.expect.left && r.top == c.expect.top && r.right == c.expect.right &&
                    r.bottom == c.expect.bottom)
            << c.border << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

// The window's keys go to the page of its current pane, Alt with a letter
// to the frame's menus; taking the keyboard lights the stack's tabs again
// and ends the active object of the task pane, losing it unlights them.
TEST(FloatingPaneWindow, KeysGoToTheCurrentPageAndAltKeysToTheFramesMenus)
{
    FloatingFixture f;
    QelFrameFakes::RecordingWindow frame;
    f.host.frame = frame.hwnd;
    ASSERT_TRUE(f.window->Create(nullptr));
    HWND window = f.window->GetWindow();
    CQelPaneStack& stack = f.window->GetStack();
    ASSERT_TRUE(stack.SetCurrentPane(stack.GetPaneAt(0)));
    EXPECT_EQ(SendMessageW(window, WM_KEYDOWN, WPARAM(VK_DOWN), 0), 1);
    SendMessageW(window, WM_KEYUP, WPARAM(VK_DOWN), 0);
    EXPECT_EQ(f.pages[2]->keys, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, WPARAM(VK_DOWN)},
                                                                      {WM_KEYUP, WPARAM(VK_DOWN)}}));
    SendMessageW(window, WM_SYSKEYDOWN, WPARAM('F'), 0);
    SendMessageW(window, WM_SYSKEYDOWN, WPARAM(VK_F10), 0);
    f.Pump();
    std::vector<WPARAM> menuChars;
    for (const auto& m : frame.messages)
        if (m.message == WM_MENUCHAR) menuChars.push_back(m.wParam);
    EXPECT_EQ(menuChars, std::vector<WPARAM>{WPARAM('f')});
    EXPECT_EQ(f.pages[2]->keys.size(), 2u); // Alt keys are not the page's

    SendMessageW(window, WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(stack.IsHotTracking());
    SendMessageW(window, WM_SETFOCUS, 0, 0);
    EXPECT_TRUE(stack.IsHotTracking());
    EXPECT_EQ(f.host.deactivations, 1);
    // Its gestures go to the gesture engine, which forgets them with the
    // window.
    QelGestureInfo pan;
    pan.id = QEL_GID_PAN;
    pan.flags = QEL_GF_BEGIN;
    EXPECT_EQ(QelDeliverGesture(window, pan), 1);
    EXPECT_TRUE(GetGestureEngine().IsTracking(window));
    SendMessageW(window, WM_DESTROY, 0, 0);
    EXPECT_FALSE(GetGestureEngine().IsTracking(window));
    // Without a current pane no page hears the keys.
    CQelPaneStack empty(&f.taskHost);
    EXPECT_FALSE(empty.ForwardToCurrentPane(WM_KEYDOWN, WPARAM(VK_DOWN), 0));
}

TEST(FloatingPaneWindow, StoredPlacementRoundTripsAndADamagedOneIsRefused)
{
    FloatingFixture f;
    ASSERT_TRUE(f.window->Create(nullptr));
    QelSetWindowScreenRect(f.window->GetWindow(), RECT{70, 80, 370, 480});
    ShowWindow(f.window->GetWindow(), SW_SHOW);
    const std::vector<BYTE> record = StoreRecord(*f.window);
    {
        CQelFloatingPaneWnd loaded(&f.host);
        ASSERT_TRUE(loaded.Create(nullptr));
        ASSERT_TRUE(LoadRecord(loaded, record));
        RECT r{};
        ASSERT_TRUE(QelGetWindowScreenRect(loaded.GetWindow(), &r));
        EXPECT_EQ(r.left, 70);
        EXPECT_EQ(r.top, 80);
        EXPECT_EQ(r.right, 370);
        EXPECT_EQ(r.bottom, 480);
        EXPECT_TRUE(IsWindowVisible(loaded.GetWindow()));
        EXPECT_FALSE(loaded.IsClosedByUser());
    }
    // The fields after the stack's record: the closed flag, the placement's
    // length, its show command and its rectangle.
    const size_t tail = record.size() - 12 * 4;
    auto patched = [&](size_t field, LONG value) {
        std::vector<BYTE> bytes = record;
        std::memcpy(bytes.data() + tail + field * 4, &value, 4);
        return bytes;
    };
    const std::vector<std::vector<BYTE>> damaged = {
        patched(0, 7),            // closed neither 0 nor 1
        patched(1, 40),           // a placement of another length
        patched(10, 60),          // right left of left
        patched(11, 80),          // no height
        patched(8, -100000),      // far off any screen
        patched(10, 70 + 100000), // wider than any screen
        std::vector<BYTE>(record.begin(), record.end() - 4),
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        CQelFloatingPaneWnd loaded(&f.host);
        EXPECT_FALSE(LoadRecord(loaded, damaged[i])) << i;
    }
}

TEST(FloatingPaneWindow, DroppingItsPanesIntoAStackEmptiesAndEndsIt)
{
    FloatingFixture f;
    ASSERT_TRUE(f.window->Create(nullptr));
    f.taskPane.SetItemRect(RECT{0, 0, 100, 400});
    // Before the task pane's only pane: a pane of its own above it.
    ASSERT_TRUE(f.window->DropInto(&f.taskPane, f.taskPane.GetPaneAt(0), true));
    EXPECT_EQ(Layout(f.taskPane), (std::vector<std::vector<int>>{{2}, {1}}));
    EXPECT_EQ(f.host.changes, 1);
    EXPECT_TRUE(f.window->IsClosing());
    EXPECT_FALSE(IsWindowVisible(f.window->GetWindow()));
    f.Pump();
    EXPECT_EQ(f.window->GetWindow(), nullptr);
    EXPECT_EQ(f.host.gone.size(), 1u);
    // Nothing more to give.
    EXPECT_FALSE(f.window->DropInto(&f.taskPane, nullptr, false));
}

// Panes dropped into the docked task pane's bar: the bar is docked and
// marked for layout, its stack keeps the window's rectangle and tells its
// pages their side, and the frame hears of it with the bar; docking back
// hands the pages the window's rectangle. Making the window tells the frame.
TEST(FloatingPaneWindow, PanesDockedIntoTheTaskPaneDockItsBarAndTellTheFrame)
{
    struct SidePage final : IQelWorkspacePage
    {
        int id;
        int side = -1;
        RECT floatRect{};
        explicit SidePage(int pageId) : id(pageId) {}
        int GetPageId() override { return id; }
        std::u16string GetTabText() override { return u"Page"; }
        bool IsPageVisible() override { return true; }
        void DrawContent(CHDrawCtx&, const RECT&) override {}
        void SetPageDockSide(int value) override { side = value; }
        void SetPageFloatRect(const RECT& rect) override { floatRect = rect; }
    };
    struct Counting final : QelFrameFakes::Site
    {
        int created = 0;
        int entries = 0;
        void NoteFloatingWindowCreated() override { ++created; }
        void BeginPaneKeyboardEntry() override { ++entries; }
    };
    QelUiSetHeadless(true);
    QelWindowCreate frameCreate;
    frameCreate.rect = RECT{0, 0, 800, 600};
    HWND frame = QelCreateWindow(frameCreate);
    ASSERT_NE(frame, nullptr);
    for (const bool hiddenPane : {false, true}) {
        SCOPED_TRACE(hiddenPane);
        SidePage kept(1), moving(2);
        Counting site;
        PaneHost host;
        host.frame = frame;
        host.site = &site;
        CQelTaskPaneToolBar bar(7, 0, u"", 2, nullptr);
        CQelPaneStack& task = bar.GetTaskPane().GetStack();
        // A pane without pages is hidden.
        if (hiddenPane) task.AppendPane();
        ASSERT_FALSE(task.HasVisiblePane());
        auto window = std::make_unique<CQelFloatingPaneWnd>(&host);
        window->GetStack().OpenFirstPane(&moving, true);
        window->GetStack().SetFloatRect(RECT{40, 50, 240, 250});
        ASSERT_TRUE(window->Create(nullptr));
        EXPECT_EQ(site.created, 1);
        EXPECT_EQ(site.entries, 1);
        RECT screen{};
        ASSERT_TRUE(QelGetWindowScreenRect(window->GetWindow(), &screen));
        const RECT margins = QelGetWindowMetricsMargins(CQelFloatingPaneWnd::kFrameMetrics);

        ASSERT_TRUE(window->DropInto(&task, nullptr, false));
        EXPECT_TRUE(bar.IsDocked());
        EXPECT_EQ(task.GetFloatRect().left, screen.left - margins.left);
        EXPECT_EQ(task.GetFloatRect().bottom, screen.bottom + margins.bottom);
        // Only a stack that had panes of its own has its pages told the side.
        EXPECT_EQ(moving.side, hiddenPane ? 2 : -1);
        MSG msg{};
        std::vector<WPARAM> told;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.hwnd == frame && msg.message == CQelFloatingPaneWnd::kDockedMessage)
                told.push_back(msg.wParam);
        EXPECT_EQ(told, std::vector<WPARAM>{WPARAM(static_cast<CQelToolBar*>(&bar))});
        window.reset();

        // Docking back: the pages keep the window's rectangle.
        auto back = std::make_unique<CQelFloatingPaneWnd>(&host);
        back->GetStack().OpenFirstPane(&kept, true);
        back->GetStack().SetFloatRect(RECT{300, 100, 500, 300});
        ASSERT_TRUE(back->Create(nullptr));
        host.taskPane = &task;
        back->DockBack(true);
        EXPECT_EQ(kept.floatRect.left, 300 - margins.left);
        EXPECT_EQ(kept.floatRect.top, 100 - margins.top);
        EXPECT_TRUE(task.FindPane(&kept)->ContainsPage(&kept));
        back.reset();
        task.RemoveAllPanes();
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    }
    DestroyWindow(frame);
}

TEST(WorkspaceFoldEdge, TheButtonFoldsAndUnfoldsThePaneAndTheEdgeOnlyWhenOpen)
{
    StackHost host;
    SheetPage page(1);
    CQelTaskPaneBar bar(nullptr, &host, 0);
    bar.GetStack().OpenFirstPane(&page, true);
    bar.SetWorkspaceType(1);
    ASSERT_NE(bar.GetFoldEdge(), nullptr);
    // Such a workspace starts folded: only the edge with its button.
    EXPECT_EQ(bar.GetDockState(), CQelTaskPaneBar::kFolded);
    RECT placed = bar.PlaceIn(RECT{0, 0, 1000, 600});
    EXPECT_EQ(placed.right - placed.left, CQelTaskPaneBar::kFoldedExtent);
    bar.SetItemRect(placed);
    CQelWorkspaceFoldEdge& edge = *bar.GetFoldEdge();
    RECT button = edge.GetButtonRect();
    // Docked on the left: the button is flush with the edge's right side,
    // centred from top to bottom.
    EXPECT_EQ(button.right, placed.right);
    EXPECT_EQ(button.top, 300 - QelSkinMetric(0x10047) / 2);
    auto click = [&](POINT p, UINT message) {
        CQelFrameItemMsg msg{};
        msg.message = message;
        msg.x = p.x;
        msg.y = p.y;
        return bar.OnMouseMessage(msg);
    };
    const POINT onButton{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    click(onButton, WM_MOUSEMOVE);
    EXPECT_TRUE(edge.IsButtonHot());
    click(onButton, WM_LBUTTONDOWN);
    click(onButton, WM_LBUTTONUP);
    // Unfolded, the pane shows its tab column beside the edge; the button
    // folds it again.
    EXPECT_EQ(bar.GetDockState(), CQelTaskPaneBar::kTabsOnly);
    placed = bar.PlaceIn(RECT{0, 0, 1000, 600});
    EXPECT_EQ(placed.right - placed.left, QelSkinPartMetric(0x10023, 1) + 6 + bar.GetEdgeWidth());
    bar.SetItemRect(placed);
    button = edge.GetButtonRect();
    const POINT again{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    click(again, WM_LBUTTONDOWN);
    click(again, WM_LBUTTONUP);
    EXPECT_EQ(bar.GetDockState(), CQelTaskPaneBar::kFolded);
    // A page opened: the pane at its extent.
    bar.SetDockState(CQelTaskPaneBar::kOpen);
    placed = bar.PlaceIn(RECT{0, 0, 1000, 600});
    EXPECT_EQ(placed.right - placed.left, bar.GetExtent());
    bar.SetItemRect(placed);
    // Open: a double click on the edge (off the button) folds it to its
    // tabs; then the edge takes no double click.
    const POINT onEdge{edge.GetItemRect().right - 2, 20};
    click(onEdge, WM_LBUTTONDBLCLK);
    EXPECT_EQ(bar.GetDockState(), CQelTaskPaneBar::kTabsOnly);
    bar.SetItemRect(bar.PlaceIn(RECT{0, 0, 1000, 600}));
    click(POINT{edge.GetItemRect().left + 1, 20}, WM_LBUTTONDBLCLK);
    EXPECT_EQ(bar.GetDockState(), CQelTaskPaneBar::kTabsOnly);
    // Back to workspace type 0: the plain edge, open.
    bar.SetWorkspaceType(0);
    EXPECT_EQ(bar.GetFoldEdge(), nullptr);
    EXPECT_EQ(bar.GetDockState(), CQelTaskPaneBar::kOpen);
}

TEST(WorkspaceFoldEdge, ADragToTheFarEndOfItsRangeSnapsToTheFoldedPosition)
{
    struct Case
    {
        int x, side;
        int result;
        bool snapped;
    };
    // Range 120 .. 800, fold position 30.
    const Case cases[] = {
        {400, 0, 400, false}, {121, 0, 121, false}, {120, 0, 30, true},   {5, 0, 30, true},
        {900, 0, 800, false}, {800, 2, 30, true},   {799, 2, 799, false}, {120, 2, 120, false},
    };
    for (const Case& c : cases) {
        bool snapped = !c.snapped;
        EXPECT_EQ(CQelWorkspaceFoldEdge::SnapPosition(c.x, 120, 800, 30, c.side, snapped), c.result)
            << c.x << " " << c.side;
        EXPECT_EQ(snapped, c.snapped) << c.x << " " << c.side;
    }
}

namespace {

// A task pane docked on the side whose one pane is a sliding tab panel with
// two pages, laid out in a frame window 1000 x 600.
struct SlidingFixture : IQelPaneStackHost
{
    SheetPage first{1};
    SheetPage second{2};
    HWND window = nullptr;
    CQelSlidingTabPanel* panel = nullptr;
    std::unique_ptr<CQelTaskPaneBar> bar;
    explicit SlidingFixture(int side)
    {
        QelUiSetHeadless(true);
        QelWindowCreate create;
        create.rect = RECT{0, 0, 1000, 600};
        window = QelCreateWindow(create);
        bar = std::make_unique<CQelTaskPaneBar>(window, this, side);
        bar->GetStack().OpenFirstPane(&first, true);
        bar->GetStack().OpenFirstPane(&second, false);
        panel = static_cast<CQelSlidingTabPanel*>(bar->GetStack().GetPaneAt(0));
        bar->SetItemRect(bar->PlaceIn(RECT{0, 0, 1000, 600}));
    }
    ~SlidingFixture()
    {
        bar.reset();
        DestroyWindow(window);
    }
    HWND GetStackWindow() override { return window; }
    std::unique_ptr<CQelTabPanelBase> CreatePane(CQelPaneStack* stack) override
    {
        return std::make_unique<CQelSlidingTabPanel>(stack, bar.get());
    }
    bool Move(POINT p, UINT message = WM_MOUSEMOVE)
    {
        CQelFrameItemMsg msg{};
        msg.message = message;
        msg.x = p.x;
        msg.y = p.y;
        return panel->OnMouseMessage(msg);
    }
    POINT TabCentre(int index) const
    {
        const RECT r = panel->GetSlidingTabRect(index);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

} // namespace

TEST(SlidingTabPanel, TabsStandInAColumnAtThePanesEdgeAndThePageBesideIt)
{
    for (const int side : {0, 2}) {
        SCOPED_TRACE(side);
        SlidingFixture f(side);
        const RECT pane = f.panel->GetRect();
        const RECT column = f.panel->GetColumnRect();
        EXPECT_EQ(column.right - column.left, QelSkinPartMetric(0x10023, 1));
        if (side == 0) {
            EXPECT_EQ(column.left, pane.left);
            EXPECT_EQ(f.panel->GetPageRect().left, column.right);
        } else {
            EXPECT_EQ(column.right, pane.right);
            EXPECT_EQ(f.panel->GetPageRect().right, column.left);
        }
        // Stacked downwards from the column's top.
        const RECT one = f.panel->GetSlidingTabRect(0);
        const RECT two = f.panel->GetSlidingTabRect(1);
        EXPECT_EQ(one.top, column.top + QelSkinMetric(0x10051));
        EXPECT_EQ(two.top, one.bottom);
        EXPECT_EQ(two.bottom - two.top, QelSkinPartMetric(0x10024, 1));
        // In auto-hide mode the pane is only its column.
        f.bar->SetAutoHide(true);
        f.panel->SetItemRect(pane);
        EXPECT_EQ(f.panel->GetPageRect().right - f.panel->GetPageRect().left, 0);
    }
}

TEST(SlidingTabPanel, AHeldTabOpensItsPageInASlidingWindowOutOfTheColumn)
{
    for (const int side : {0, 2}) {
        SCOPED_TRACE(side);
        SlidingFixture f(side);
        f.bar->SetAutoHide(true);
        f.panel->SetItemRect(f.panel->GetRect());
        // Leaving the tab before the hover time opens nothing.
        f.Move(f.TabCentre(1));
        EXPECT_TRUE(f.panel->IsHoverTimerRunning());
        f.Move(POINT{-50, -50});
        EXPECT_FALSE(f.panel->IsHoverTimerRunning());
        EXPECT_EQ(f.panel->GetSlidingWindow(), nullptr);
        // Held there: the page opens beside the column, toward the frame.
        f.Move(f.TabCentre(1));
        f.panel->OnHoverTimer();
        CQelSlidingWorkspaceWindow* sliding = f.panel->GetSlidingWindow();
        ASSERT_NE(sliding, nullptr);
        EXPECT_TRUE(sliding->IsShown());
        EXPECT_EQ(sliding->GetPage(), &f.second);
        EXPECT_EQ(f.panel->GetActivePage(), &f.second);
        EXPECT_EQ(f.bar->GetDockState(), CQelTaskPaneBar::kOpen);
        const RECT column = f.panel->GetColumnRect();
        const RECT r = sliding->GetRect();
        if (side == 0)
            EXPECT_EQ(r.left, column.right);
        else
            EXPECT_EQ(r.right, column.left);
        EXPECT_EQ(r.right - r.left, CQelSlidingTabPanel::kDefaultSlideWidth);
        // It slides out of the column: a narrow strip beside it at first.
        EXPECT_TRUE(sliding->IsSliding());
        RECT now{};
        ASSERT_TRUE(QelGetWindowScreenRect(sliding->GetWindow(), &now));
        EXPECT_LT(now.right - now.left, r.right - r.left);
        if (side == 0)
            EXPECT_EQ(now.left, r.left);
        else
            EXPECT_EQ(now.right, r.right);
        // The resize edge faces away from the column.
        const RECT edge = sliding->GetEdgeRect();
        if (side == 0)
            EXPECT_EQ(edge.right, r.right - r.left);
        else
            EXPECT_EQ(edge.left, 0);

        // It stays while the pointer is over it or its tab column, or the
        // focus is in it; elsewhere it slides back.
        const POINT inColumn{side == 0 ? column.left + 2 : column.right - 2, (r.top + r.bottom) / 2};
        EXPECT_TRUE(sliding->ShouldStay(inColumn, false));
        EXPECT_TRUE(sliding->ShouldStay(POINT{(r.left + r.right) / 2, r.top + 5}, false));
        const POINT away{side == 0 ? r.right + 40 : r.left - 40, r.top + 5};
        EXPECT_FALSE(sliding->ShouldStay(away, false));
        EXPECT_TRUE(sliding->ShouldStay(away, true));

        // A new width is the page's for the next opening.
        sliding->SetWidth(300);
        EXPECT_EQ(f.panel->GetSlideWidth(2), 300);
        f.panel->HideSliding(true);
        EXPECT_EQ(f.panel->GetSlidingWindow(), nullptr);
        EXPECT_EQ(f.bar->GetDockState(), CQelTaskPaneBar::kTabsOnly);
        f.Move(f.TabCentre(1), WM_LBUTTONDOWN);
        ASSERT_NE(f.panel->GetSlidingWindow(), nullptr);
        const RECT again = f.panel->GetSlidingWindow()->GetRect();
        EXPECT_EQ(again.right - again.left, 300);
        if (side == 0)
            EXPECT_EQ(again.left, column.right);
        else
            EXPECT_EQ(again.right, column.left);
    }
}

TEST(SlidingTabPanel, TogglingAutoHideOpensOrClosesTheSlidingWindow)
{
    SlidingFixture f(0);
    f.panel->ToggleSliding();
    EXPECT_TRUE(f.bar->IsAutoHide());
    ASSERT_NE(f.panel->GetSlidingWindow(), nullptr);
    EXPECT_EQ(f.panel->GetSlidingWindow()->GetPage(), &f.first);
    f.panel->ToggleSliding();
    EXPECT_FALSE(f.bar->IsAutoHide());
    EXPECT_EQ(f.panel->GetSlidingWindow(), nullptr);
    EXPECT_EQ(f.bar->GetDockState(), CQelTaskPaneBar::kOpen);
    // Outside auto-hide mode a click shows the page beside the column and
    // opens no window.
    f.Move(f.TabCentre(1), WM_LBUTTONDOWN);
    EXPECT_EQ(f.panel->GetActivePage(), &f.second);
    EXPECT_EQ(f.panel->GetSlidingWindow(), nullptr);
}

// What the stack hands its panes reaches every pane (or the first that
// takes it), and the layout follows the panes that show.
TEST(PaneStack, HandsItsPanesWhatTheStackHears)
{
    std::map<int, std::unique_ptr<SheetPage>> pages;
    StackHost host;
    CQelPaneStack stack(&host);
    Fill(stack, pages, {{1, 2}, {3}});
    stack.SetItemRect(RECT{0, 0, 200, 400});
    ASSERT_EQ(stack.CountVisiblePanes(), 2);
    // Hiding the only page of the second pane leaves one visible pane and
    // no splitter.
    EXPECT_TRUE(stack.RuzuPage(pages[3].get(), false, false));
    EXPECT_EQ(stack.CountVisiblePanes(), 1);
    EXPECT_EQ(stack.GetSplitterCount(), 0);
    EXPECT_TRUE(stack.IsLayoutValid());
    SheetPage stranger(9);
    EXPECT_FALSE(stack.RuzuPage(&stranger, true, true));
    EXPECT_TRUE(stack.RuzuPage(pages[3].get(), true, false));
    EXPECT_EQ(stack.GetSplitterCount(), 1);
    EXPECT_FALSE(stack.UpdatePanes(0, 0)); // the pages did nothing
    EXPECT_FALSE(stack.IsLayoutValid());
    // The header under a point is the first visible pane's there.
    stack.SetItemRect(RECT{0, 0, 200, 400});
    EXPECT_EQ(stack.HeaderAtPoint(POINT{500, 500}), nullptr);
    stack.ClearHeadersHot();
    stack.DeactivatePanes();
    EXPECT_EQ(stack.GetPaneAt(0)->GetActivePage(), nullptr);
}
