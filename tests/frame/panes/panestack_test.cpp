// Pane stacks and their splitters, tab panels, the pane manager and the
// drag loop's ends.
#include "../barrecord.h"
#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/controls/ctrlitem.h"
#include "frame/core/dragloop.h"
#include "frame/core/framebarsite.h"
#include "frame/manager/docking/panemanager.h"
#include "frame/panes/stack/panestack.h"
#include "frame/panes/taskpane/taskpanebar.h"
#include "frame/panes/taskpane/taskpanedockbar.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skin.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using QelFrameFakes::LoadRecord;
using QelFrameFakes::StoreRecord;

namespace {

struct Page final : IQelWorkspacePage
{
    int id;
    bool visible = true;
    CQelPaneStack* host = nullptr;
    explicit Page(int pageId) : id(pageId) {}
    int GetPageId() override { return id; }
    std::u16string GetTabText() override { return u"Page " + std::u16string(1, char16_t(u'0' + id % 10)); }
    bool IsPageVisible() override { return visible; }
    void DrawContent(CHDrawCtx&, const RECT&) override {}
    void AttachToHost(CQelPaneStack* stack) override { host = stack; }
};

struct Host final : IQelPaneStackHost
{
    std::map<int, Page*> pages;
    HWND GetStackWindow() override { return nullptr; }
    std::unique_ptr<CQelTabPanelBase> CreatePane(CQelPaneStack* stack) override
    {
        return std::make_unique<CQelTabPanelBase>(stack);
    }
    IQelWorkspacePage* FindPage(int id) override
    {
        const auto it = pages.find(id);
        return it == pages.end() ? nullptr : it->second;
    }
};

// A stack of one pane per page, with the given shares.
struct Fixture
{
    Host host;
    std::vector<std::unique_ptr<Page>> pages;
    CQelPaneStack stack{&host};
    explicit Fixture(const std::vector<int>& shares)
    {
        for (size_t i = 0; i < shares.size(); ++i) {
            pages.push_back(std::make_unique<Page>(int(i) + 1));
            host.pages[int(i) + 1] = pages.back().get();
            CQelTabPanelBase* pane = stack.AppendPane();
            pane->AddPage(pages.back().get());
            pane->ActivatePage(pages.back().get());
            pane->SetSize(shares[i]);
        }
    }
    int Share(int i) const { return stack.GetPaneAt(i)->GetSize(); }
    RECT PaneRect(int i) const { return stack.GetPaneAt(i)->GetRect(); }
};

int SumOfVisibleShares(const CQelPaneStack& stack)
{
    int sum = 0;
    for (int i = 0; i < stack.GetPaneCount(); ++i)
        if (stack.GetPaneAt(i)->IsPaneVisible()) sum += stack.GetPaneAt(i)->GetSize();
    return sum;
}

} // namespace

TEST(PaneStack, SharesSumToExactlyAThousandAndPanesTileTheHeight)
{
    struct Case
    {
        std::vector<int> shares;
        int height;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{500, 500}, 401, {500, 500}},
        {{400, 400, 400}, 300, {333, 333, 334}}, // over 1000: evened out, the last takes the rest
        {{0, 200, 100}, 999, {500, 200, 300}},   // no share counts as 500; under 1000 the last grows
        {{-5, 100}, 999, {500, 500}},
        {{100, 100}, 0, {100, 900}},
        {{7}, 50, {1000}},
    };
    for (const Case& c : cases) {
        Fixture f(c.shares);
        f.stack.SetItemRect(RECT{10, 20, 110, 20 + c.height});
        EXPECT_EQ(SumOfVisibleShares(f.stack), 1000);
        ASSERT_EQ(f.stack.GetSplitterCount(), int(c.shares.size()) - 1);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(f.Share(int(i)), c.expected[i]) << "pane " << i << " of case with height " << c.height;
        // The panes and splitters cover the content from top to bottom
        // without gaps, and the last pane ends at the bottom.
        LONG y = 20;
        for (int i = 0; i < f.stack.GetPaneCount(); ++i) {
            EXPECT_EQ(f.PaneRect(i).top, y);
            y = f.PaneRect(i).bottom;
            if (i < f.stack.GetSplitterCount()) {
                EXPECT_EQ(f.stack.GetSplitterAt(i)->GetRect().top, y);
                y = f.stack.GetSplitterAt(i)->GetRect().bottom;
            }
        }
        EXPECT_EQ(y, 20 + c.height);
    }
    // The two halves of 401 pixels: 0-196, the splitter 196-200, 200-401.
    Fixture f({500, 500});
    f.stack.SetItemRect(RECT{0, 0, 50, 401});
    EXPECT_EQ(f.PaneRect(0).bottom, 196);
    EXPECT_EQ(f.stack.GetSplitterAt(0)->GetRect().top, 196);
    EXPECT_EQ(f.PaneRect(1).top, 200);
    EXPECT_EQ(f.PaneRect(1).bottom, 401);
}

TEST(PaneStack, HiddenPanesTakeNoShareAndNoSplitter)
{
    Fixture f({300, 300, 400});
    f.pages[1]->visible = false;
    f.stack.InvalidateSize();
    f.stack.SetItemRect(RECT{0, 0, 100, 600});
    EXPECT_EQ(f.stack.CountVisiblePanes(), 2);
    EXPECT_EQ(f.stack.GetSplitterCount(), 1);
    EXPECT_EQ(f.Share(1), 0);
    EXPECT_EQ(f.Share(0) + f.Share(2), 1000);
    EXPECT_EQ(f.stack.NextVisiblePane(f.stack.GetPaneAt(0)), f.stack.GetPaneAt(2));
    EXPECT_EQ(f.stack.PaneAfter(nullptr), f.stack.GetPaneAt(2));
    EXPECT_FALSE(f.stack.SetCurrentPane(f.stack.GetPaneAt(1)));
    EXPECT_TRUE(f.stack.SetCurrentPane(f.stack.GetPaneAt(2)));
}

TEST(PaneStack, MovingASplitterSharesTheNeighboursHeightAndKeepsTheLimits)
{
    Fixture f({500, 500});
    f.stack.SetItemRect(RECT{0, 0, 100, 404});
    int lowest = 0, highest = 0;
    ASSERT_TRUE(f.stack.GetSplitterLimits(0, lowest, highest));
    EXPECT_EQ(lowest, 50);
    EXPECT_EQ(highest, 404 - 50);
    // T = 198 + 202 = 400; the top at 100 gives 100 / 400 of 1000.
    ASSERT_TRUE(f.stack.MoveSplitter(0, 100));
    EXPECT_EQ(f.Share(0), 250);
    EXPECT_EQ(f.Share(1), 750);
    EXPECT_EQ(SumOfVisibleShares(f.stack), 1000);
    // Beyond the limits the splitter stops 50 pixels from either end.
    ASSERT_TRUE(f.stack.MoveSplitter(0, 2));
    EXPECT_GE(f.stack.GetSplitterAt(0)->GetRect().top - f.PaneRect(0).top, 46);
    ASSERT_TRUE(f.stack.MoveSplitter(0, 4000));
    EXPECT_GE(f.PaneRect(1).bottom - f.stack.GetSplitterAt(0)->GetRect().top, 50 - 4);
    EXPECT_EQ(SumOfVisibleShares(f.stack), 1000);
    EXPECT_FALSE(f.stack.MoveSplitter(1, 100));
}

TEST(PaneStack, ASplitterBetweenPanesWithoutHeightLeavesTheSharesUnchanged)
{
    Fixture f({500, 500});
    f.stack.SetItemRect(RECT{0, 0, 100, 0});
    const int before0 = f.Share(0), before1 = f.Share(1);
    EXPECT_TRUE(f.stack.MoveSplitter(0, 30));
    EXPECT_EQ(f.Share(0), before0);
    EXPECT_EQ(f.Share(1), before1);
}

TEST(PaneStack, SplittingAPaneAndRemovingEmptyPanes)
{
    Fixture f({1000});
    Page extra(9);
    f.stack.GetPaneAt(0)->AddPage(&extra);
    f.stack.SetItemRect(RECT{0, 0, 100, 300});
    CQelTabPanelBase* lower = f.stack.SplitPane(f.stack.GetPaneAt(0), &extra);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(f.stack.GetPaneCount(), 2);
    EXPECT_EQ(f.stack.GetSplitterCount(), 1);
    EXPECT_FALSE(f.stack.GetPaneAt(0)->ContainsPage(&extra));
    EXPECT_EQ(f.stack.FindPane(&extra), lower);
    EXPECT_EQ(SumOfVisibleShares(f.stack), 1000);
    EXPECT_TRUE(f.stack.GetPaneAt(0)->IsFirstPane());
    EXPECT_FALSE(lower->IsFirstPane());
    lower->RemovePage(&extra, true);
    f.stack.RemoveEmptyPanes();
    EXPECT_EQ(f.stack.GetPaneCount(), 1);
    EXPECT_EQ(f.stack.GetSplitterCount(), 0);
    EXPECT_EQ(f.stack.GetCurrentPane(), nullptr);
}

TEST(TabPanel, TabsReorderAndTheActivationHistoryPicksTheReplacement)
{
    // The pages first: the panel still reaches them when it goes.
    // Ids from 3 up: 0 to 2 stand for the dock states in the history.
    Page a(11), b(12), c(13), d(14);
    Host host;
    CQelPaneStack stack(&host);
    CQelTabPanelBase panel(&stack);
    for (Page* p : {&a, &b, &c, &d})
        ASSERT_TRUE(panel.AddPage(p));
    EXPECT_FALSE(panel.AddPage(&a));
    EXPECT_EQ(a.host, &stack);
    auto order = [&] {
        std::vector<int> ids;
        for (int i = 0; i < panel.GetPageCount(); ++i)
            ids.push_back(panel.GetPageAt(i)->GetPageId());
        return ids;
    };
    // A tab dragged right or left takes the place it reaches.
    EXPECT_TRUE(panel.MovePage(&a, 2));
    EXPECT_EQ(order(), (std::vector<int>{12, 13, 11, 14}));
    EXPECT_TRUE(panel.MovePage(&d, 0));
    EXPECT_EQ(order(), (std::vector<int>{14, 12, 13, 11}));
    EXPECT_FALSE(panel.MovePage(&d, 0));
    EXPECT_FALSE(panel.MovePage(&d, 4));
    EXPECT_TRUE(panel.SwapPages(&d, &a));
    EXPECT_EQ(order(), (std::vector<int>{11, 12, 13, 14}));
    // The tabs follow the order along the strip.
    panel.SetItemRect(RECT{0, 0, 400, 200});
    EXPECT_LT(panel.GetTabRect(0).left, panel.GetTabRect(1).left);
    EXPECT_EQ(panel.PageTabAt(POINT{panel.GetTabRect(2).left + 1, panel.GetTabRect(2).top + 1}), &c);

    // The first tab layout made the first page then shown (b) active.
    EXPECT_EQ(panel.GetActivePage(), &b);
    panel.ActivatePage(&b);
    panel.ActivatePage(&c);
    panel.ActivatePage(&b);
    EXPECT_EQ(panel.GetHistory(), (std::vector<int>{12, 13}));
    panel.RemovePage(&b, true);
    EXPECT_EQ(panel.GetActivePage(), &c);
    panel.SelectAdjacentPage(true);
    EXPECT_EQ(panel.GetActivePage(), &d);
    panel.SelectAdjacentPage(true);
    EXPECT_EQ(panel.GetActivePage(), &a); // wraps around
    d.visible = false;
    panel.SelectAdjacentPage(false);
    EXPECT_EQ(panel.GetActivePage(), &c); // passes the hidden page
    // Removing the flagged pages takes those whose visible test holds; the
    // active one among them gives way to the first page left.
    EXPECT_TRUE(panel.RemovePages(true));
    EXPECT_EQ(order(), (std::vector<int>{14}));
    EXPECT_EQ(panel.GetActivePage(), &d);
}

TEST(PaneStack, ActivatingAPageRetitlesItsPane)
{
    Page extra(3);
    Fixture f({250, 750});
    f.host.pages[3] = &extra;
    CQelTabPanelBase* pane = f.stack.GetPaneAt(1);
    pane->AddPage(&extra);
    f.stack.SetItemRect(RECT{0, 0, 100, 400});
    pane->ActivatePage(&extra);
    EXPECT_EQ(pane->GetCaption(), extra.GetTabText());
}

TEST(PaneStack, StoredPanesRoundTripAndADamagedRecordIsRefused)
{
    // Before the stack, which still reaches its pages when it goes.
    Page extra(3);
    Fixture f({250, 750});
    f.host.pages[3] = &extra;
    f.stack.GetPaneAt(1)->AddPage(&extra);
    f.stack.GetPaneAt(1)->ActivatePage(&extra);
    f.stack.SetItemRect(RECT{0, 0, 100, 400});
    const std::vector<BYTE> record = StoreRecord(f.stack);
    CQelPaneStack loaded(&f.host);
    ASSERT_TRUE(LoadRecord(loaded, record));
    ASSERT_EQ(loaded.GetPaneCount(), 2);
    EXPECT_EQ(loaded.GetPaneAt(0)->GetSize(), 250);
    EXPECT_EQ(loaded.GetPaneAt(1)->GetSize(), 750);
    EXPECT_EQ(loaded.GetPaneAt(1)->GetPageCount(), 2);
    EXPECT_EQ(loaded.GetPaneAt(1)->GetActivePage(), &extra);
    EXPECT_EQ(loaded.GetSplitterCount(), 1);

    // A pane count beyond what a stack takes (the third integer), a
    // record cut short anywhere.
    std::vector<BYTE> huge = record;
    huge[9] = 0xFF;
    CQelPaneStack refused(&f.host);
    EXPECT_FALSE(LoadRecord(refused, huge));
    EXPECT_EQ(refused.GetPaneCount(), 0);
    for (size_t cut = 0; cut + 4 < record.size(); cut += 4) {
        CQelPaneStack shortened(&f.host);
        EXPECT_FALSE(
            LoadRecord(shortened, std::vector<BYTE>(record.begin(), record.begin() + std::ptrdiff_t(cut))))
            << cut;
        EXPECT_LE(shortened.GetPaneCount(), 2);
    }
}

namespace {

struct DockingPane final : IQelDockingPane
{
    int id;
    bool shown;
    DWORD options;
    int* attached;
    int refreshed = 0;
    DockingPane(int paneId, bool isShown, DWORD optionFlags, int* attachCount)
        : id(paneId), shown(isShown), options(optionFlags), attached(attachCount)
    {}
    int GetPaneId() override { return id; }
    void Attach(CQelPaneManager*) override { ++*attached; }
    bool IsPaneShown() override { return shown; }
    DWORD GetOptionFlags() override { return options; }
    std::u16string GetPaneCaption() override { return std::u16string(300, u'x'); }
    void Refresh() override { ++refreshed; }
};

} // namespace

TEST(PaneManager, RegistersUniqueIdsWalksInOrderAndListsShownPanes)
{
    std::vector<int> told;
    CQelPaneManager manager([&](int id) { told.push_back(id); });
    int attached = 0;
    auto first = std::make_unique<DockingPane>(0xAC01, true, 0, &attached);
    DockingPane* a = first.get();
    ASSERT_TRUE(manager.AddPane(std::move(first)));
    ASSERT_TRUE(manager.AddPane(std::make_unique<DockingPane>(0xAC02, false, 0, &attached)));
    ASSERT_TRUE(manager.AddPane(
        std::make_unique<DockingPane>(0xAC03, false, IQelDockingPane::kListedWhenHidden, &attached)));
    EXPECT_FALSE(manager.AddPane(std::make_unique<DockingPane>(0xAC01, true, 0, &attached)));
    EXPECT_EQ(attached, 3);
    std::vector<int> walked;
    for (IQelDockingPane* p = manager.NextPane(nullptr); p; p = manager.NextPane(p))
        walked.push_back(p->GetPaneId());
    EXPECT_EQ(walked, (std::vector<int>{0xAC01, 0xAC02, 0xAC03}));
    EXPECT_EQ(manager.FindPane(0xAC02)->GetPaneId(), 0xAC02);
    EXPECT_EQ(manager.FindPane(0xAC09), nullptr);

    std::vector<std::unique_ptr<CQelFrameCtrlItem>> items;
    manager.CollectPaneMenuItems(items);
    ASSERT_EQ(items.size(), 2u); // the hidden pane without the listing bit has none
    EXPECT_EQ(items[0]->GetCommandId(), 0xAC01);
    EXPECT_EQ(items[1]->GetCommandId(), 0xAC03);
    EXPECT_TRUE(items[0]->IsChecked());
    EXPECT_EQ(std::u16string(items[0]->GetText()).size(), CQelPaneManager::kMaxCaption);

    manager.PassPaneIdsToFrame();
    EXPECT_EQ(told, (std::vector<int>{0xAC01, 0xAC02, 0xAC03}));
    manager.RefreshOpenPanes();
    EXPECT_EQ(a->refreshed, 1);
}

namespace {

struct DragTestWindow final : IQelWindowProc
{
    int keys = 0;
    LRESULT WindowProc(HWND, UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_KEYDOWN) ++keys;
        return 0;
    }
};

} // namespace

TEST(DragLoop, EndsCleanlyOnReleaseQuitAndCaptureLoss)
{
    QelUiSetHeadless(true);
    DragTestWindow proc;
    QelWindowCreate create;
    create.proc = &proc;
    HWND window = QelCreateWindow(create);
    ASSERT_NE(window, nullptr);
    QelDragLoopOptions options;
    options.captureWindow = window;
    int moves = 0;
    auto count = [&](POINT) {
        ++moves;
        return true;
    };

    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    PostMessageW(window, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(QelRunDragLoop(options, count), QelDragEnd::Accepted);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(GetCapture(), nullptr);

    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(QelRunDragLoop(options, count), QelDragEnd::Cancelled);

    // A key's or the right button's release ends a drag that asks for it
    // (the task pane's edges) as cancelled; other drags go on past them.
    for (const UINT release : {UINT(WM_KEYUP), UINT(WM_RBUTTONUP)}) {
        QelDragLoopOptions strict = options;
        strict.keyUpCancels = strict.rightUpCancels = true;
        PostMessageW(window, release, 0, 0);
        PostMessageW(window, WM_LBUTTONUP, 0, 0);
        EXPECT_EQ(QelRunDragLoop(strict, count), QelDragEnd::Cancelled);
        MSG skipped{};
        while (PeekMessageW(&skipped, nullptr, 0, 0, PM_REMOVE)) {}
        PostMessageW(window, release, 0, 0);
        PostMessageW(window, WM_LBUTTONUP, 0, 0);
        EXPECT_EQ(QelRunDragLoop(options, count), QelDragEnd::Accepted);
    }

    // A quit request ends the drag and stays in the queue for the outer loop.
    PostQuitMessage(7);
    EXPECT_EQ(QelRunDragLoop(options, count), QelDragEnd::Cancelled);
    MSG left{};
    ASSERT_TRUE(PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(left.message, UINT(WM_QUIT));
    EXPECT_EQ(left.wParam, WPARAM(7));

    // The capture taken away during the drag ends it.
    PostMessageW(window, WM_MOUSEMOVE, 0, 0);
    PostMessageW(window, WM_MOUSEMOVE, 0, 0);
    moves = 0;
    EXPECT_EQ(QelRunDragLoop(options,
                             [&](POINT) {
                                 ++moves;
                                 ReleaseCapture();
                                 return true;
                             }),
              QelDragEnd::Cancelled);
    EXPECT_EQ(moves, 1);
    MSG rest{};
    while (PeekMessageW(&rest, nullptr, 0, 0, PM_REMOVE)) {}

    // The tab drag's keys: a key press tests the pointer's place again and
    // goes on to its window; Alt with a key ends the drag; a right press
    // does not, its release does.
    QelDragLoopOptions tab = options;
    tab.anyKeyCancels = false;
    tab.rightUpCancels = true;
    tab.rightDownCancels = false;
    tab.sysKeyCancels = true;
    tab.dispatchKeys = true;
    moves = 0;
    proc.keys = 0;
    PostMessageW(window, WM_KEYDOWN, 'A', 0);
    PostMessageW(window, WM_RBUTTONDOWN, 0, 0);
    PostMessageW(window, WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(QelRunDragLoop(tab, count), QelDragEnd::Cancelled);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(proc.keys, 1);
    PostMessageW(window, WM_SYSKEYDOWN, 'F', 0);
    PostMessageW(window, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(QelRunDragLoop(tab, count), QelDragEnd::Cancelled);
    while (PeekMessageW(&rest, nullptr, 0, 0, PM_REMOVE)) {}
    DestroyWindow(window);
}

TEST(TaskPaneBar, PlacesItselfOnItsSideAndResizesWithinTheLimits)
{
    Host host;
    struct Case
    {
        int side;
        RECT placed;
        RECT edge;
        int dragTo;
        int extent;
    };
    // In a 1000 x 600 area, as thick as the default extent; the edge faces
    // the area.
    const LONG e = CQelTaskPaneBar::kDefaultExtent;
    const Case cases[] = {
        {0, {0, 0, e, 600}, {e - 5, 0, e, 600}, 400, 400},
        {2, {1000 - e, 0, 1000, 600}, {1000 - e, 0, 1005 - e, 600}, 500, 500},
        {1, {0, 0, 1000, e}, {0, e - 5, 1000, e}, 5, CQelTaskPaneBar::kMinExtent},
        {3, {0, 600 - e, 1000, 600}, {0, 600 - e, 1000, 605 - e}, -5000, CQelTaskPaneBar::kMaxExtent},
    };
    for (const Case& c : cases) {
        CQelTaskPaneBar bar(nullptr, &host, c.side);
        const RECT placed = bar.PlaceIn(RECT{0, 0, 1000, 600});
        EXPECT_EQ(placed.left, c.placed.left) << c.side;
        EXPECT_EQ(placed.top, c.placed.top) << c.side;
        EXPECT_EQ(placed.right, c.placed.right) << c.side;
        EXPECT_EQ(placed.bottom, c.placed.bottom) << c.side;
        bar.SetItemRect(placed);
        const RECT edge = bar.GetResizeEdge().GetItemRect();
        EXPECT_EQ(edge.left, c.edge.left) << c.side;
        EXPECT_EQ(edge.top, c.edge.top) << c.side;
        EXPECT_EQ(edge.right, c.edge.right) << c.side;
        EXPECT_EQ(edge.bottom, c.edge.bottom) << c.side;
        bar.ResizeTo(c.side == 2 ? 1000 - c.dragTo : c.dragTo);
        EXPECT_EQ(bar.GetExtent(), c.extent) << c.side;
    }
    // Never thicker than the area.
    CQelTaskPaneBar bar(nullptr, &host, 2);
    bar.SetExtent(900);
    EXPECT_EQ(bar.PlaceIn(RECT{0, 0, 300, 200}).left, 0);
}

TEST(TaskPaneBar, StoresItsExtentsDockStateAndStack)
{
    Fixture f({400, 600});
    CQelTaskPaneBar bar(nullptr, &f.host, 0);
    bar.SetItemRect(RECT{0, 0, 300, 500});
    bar.SetExtent(333);
    bar.GetStack().OpenFirstPane(f.pages[0].get(), true);
    // A resize hands its extent to the frame once; the auto-hide extent is
    // kept beside it.
    bar.SetAltExtentMode(true);
    bar.SetPaneExtent(280);
    bar.SetAltExtentMode(false);
    bar.SetDockState(CQelTaskPaneBar::kTabsOnly);
    CQelMemoryIO io(std::malloc(1), 0);
    std::vector<BYTE> record;
    {
        CQelBufStream stream(&io, 4096);
        CQelBarArchive archive;
        archive.stream = &stream;
        archive.storing = true;
        ASSERT_TRUE(bar.Serialize(archive));
        record.assign(io.GetData(), io.GetData() + io.GetSize());
    }
    auto load = [&](CQelTaskPaneBar& target, const std::vector<BYTE>& bytes) {
        void* block = std::malloc(bytes.size() + 1);
        std::memcpy(block, bytes.data(), bytes.size());
        CQelMemoryIO in(block, LONG(bytes.size()));
        CQelBufStream stream(&in, 4096);
        CQelBarArchive archive;
        archive.stream = &stream;
        return target.Serialize(archive);
    };
    CQelTaskPaneBar loaded(nullptr, &f.host, 0);
    ASSERT_TRUE(load(loaded, record));
    EXPECT_EQ(loaded.GetExtent(), 333);
    EXPECT_EQ(loaded.GetDockState(), CQelTaskPaneBar::kTabsOnly);
    EXPECT_EQ(loaded.GetAltExtent().cx, 280);
    EXPECT_EQ(loaded.GetAltExtent().cy, 500);
    EXPECT_EQ(loaded.GetPaneExtent().cx, 333);
    EXPECT_EQ(loaded.GetStack().GetPaneCount(), 1);
    // The extent handed once serves one measure, then the full size is
    // the pane's own.
    EXPECT_EQ(loaded.GetFullBarSize().cx, 333);
    EXPECT_EQ(loaded.GetFullBarSize().cx, CQelTaskPaneBar::kFullSize + loaded.GetEdgeWidth());
    // A dock state outside the three and an extent beyond the limits.
    std::vector<BYTE> bad = record;
    bad[8] = 9;
    CQelTaskPaneBar refused(nullptr, &f.host, 0);
    EXPECT_FALSE(load(refused, bad));
    bad = record;
    bad[0] = 0xFF;
    bad[1] = 0xFF;
    bad[2] = 0xFF;
    bad[3] = 0x7F;
    CQelTaskPaneBar capped(nullptr, &f.host, 0);
    EXPECT_TRUE(load(capped, bad));
    EXPECT_EQ(capped.GetExtent(), CQelTaskPaneBar::kMaxExtent);
    // A record whose stack part is cut off: the bar's own fields are back
    // all the same, the dock state with them.
    bad.assign(record.begin(), record.begin() + 7 * 4 + 2);
    CQelTaskPaneBar cut(nullptr, &f.host, 0);
    EXPECT_FALSE(load(cut, bad));
    EXPECT_EQ(cut.GetExtent(), 333);
    EXPECT_EQ(cut.GetDockState(), CQelTaskPaneBar::kTabsOnly);
    EXPECT_EQ(cut.GetAltExtent().cx, 280);
}

// The least size of the task pane takes the stack's column along the bar:
// every visible pane's tab strip and the splitters between them.
TEST(TaskPaneBar, TheLeastSizeTakesTheStacksColumnAlongTheBar)
{
    Host host;
    Page one(1), two(2), three(3);
    for (const int side : {0, 1}) {
        SCOPED_TRACE(side);
        CQelTaskPaneBar bar(nullptr, &host, side);
        EXPECT_EQ(bar.GetMinBarSize().cx, 0);
        EXPECT_EQ(bar.GetMinBarSize().cy, 0);
        CQelPaneStack& stack = bar.GetStack();
        ASSERT_TRUE(stack.OpenFirstPane(&one, true));
        const RECT m = bar.GetPaneMargins();
        const LONG base = bar.GetMinPaneSize();
        // A pane's least length: its title strip (when it has one) and its
        // tab strip.
        const LONG strip = stack.GetPaneAt(0)->GetTabStripHeight() +
                           (stack.GetPaneAt(0)->GetTitleBar() ? QelSkinMetric(0x1000B) : 0);
        ASSERT_GT(strip, 0);
        const auto expect = [&](LONG column) {
            const SIZE least = bar.GetMinBarSize();
            // Docked on the left the column runs down the bar, at the top
            // along it.
            EXPECT_EQ(least.cx, base + (side == 1 ? column : 0) + m.left + m.right);
            EXPECT_EQ(least.cy, base + (side == 1 ? 0 : column) + m.top + m.bottom);
        };
        expect(strip);
        CQelTabPanelBase* second = stack.AppendPane();
        second->AddPage(&two);
        second->ActivatePage(&two);
        expect(2 * strip + CQelPaneSplitter::kThickness);
        // A pane whose pages are all hidden takes no room.
        CQelTabPanelBase* third = stack.AppendPane();
        three.visible = false;
        third->AddPage(&three);
        expect(2 * strip + CQelPaneSplitter::kThickness);
        three.visible = true;
    }
}

// The stack's floating rectangle before one is stored, and a removal of
// the pages that pass their visible test.
TEST(PaneStack, AnUnsetFloatRectIsTheContentWidenedAndFlaggedPagesGo)
{
    Fixture f({500, 500});
    f.stack.SetItemRect(RECT{0, 0, 100, 300});
    const RECT margins = QelGetWindowMetricsMargins(16);
    const RECT computed = f.stack.GetFloatRect();
    EXPECT_EQ(computed.left, -margins.left);
    EXPECT_EQ(computed.right, 100 + margins.right);
    EXPECT_EQ(computed.top, 0);
    EXPECT_EQ(computed.bottom, 300);
    f.stack.SetFloatRect(RECT{5, 6, 205, 306});
    EXPECT_EQ(f.stack.GetFloatRect().left, 5);
    EXPECT_EQ(f.stack.GetFloatRect().bottom, 306);

    // In a dock bar that keeps a rectangle per page, the current pane's
    // page gives it while the stack has none; a page without one, or a
    // bar that keeps none, leaves the computed one.
    struct KeepingBar final : IQelTaskPaneDockBar
    {
        bool keeps = true;
        bool KeepsPageFloatRects() override { return keeps; }
        CQelPaneStack* GetPaneStack() override { return nullptr; }
        void InvalidateStack() override {}
        void SetPaneExtent(int) override {}
        void SetLayoutDirty() override {}
        CQelToolBar* GetTaskPaneBar() override { return nullptr; }
        int GetTaskPaneDockSide() override { return 0; }
        bool RuzuPage(IQelWorkspacePage*, int) override { return false; }
        bool RuzuContextMenu(POINT) override { return false; }
        void UpdateMetrics(int) override {}
        void SetDockState(int) override {}
        int GetDockState() override { return kOpen; }
        int HideOrGetPaneState() override { return kOpen; }
        void ToggleDockState() override {}
        SIZE GetSavedExtent() override { return SIZE{}; }
        void SetSavedExtent(SIZE) override {}
        void PlaceStackAndEdge(int) override {}
        RECT GetPaneMargins() override { return RECT{}; }
        IQelFrameLayoutPart* GetPaneResizeEdge() override { return nullptr; }
        void SetAltExtentMode(bool) override {}
        bool IsAltExtentMode() override { return false; }
        void TogglePaneSliding() override {}
        HWND GetPaneHostWindow() override { return nullptr; }
        IQelWorkspacePanelSite* GetPanelSite() override { return nullptr; }
    } bar;
    struct KeepingPage final : IQelWorkspacePage
    {
        RECT kept{};
        int GetPageId() override { return 7; }
        std::u16string GetTabText() override { return u"Kept"; }
        bool IsPageVisible() override { return true; }
        void DrawContent(CHDrawCtx&, const RECT&) override {}
        RECT GetPageFloatRect() override { return kept; }
    } page;
    Host docked;
    CQelPaneStack stack(&docked);
    stack.SetDockBar(&bar);
    ASSERT_TRUE(stack.OpenFirstPane(&page, true));
    stack.SetItemRect(RECT{0, 0, 100, 300});
    ASSERT_TRUE(stack.SetCurrentPane(stack.GetPaneAt(0)));
    EXPECT_EQ(stack.GetFloatRect().left, -margins.left);
    page.kept = RECT{30, 40, 330, 440};
    EXPECT_EQ(stack.GetFloatRect().left, 30);
    EXPECT_EQ(stack.GetFloatRect().bottom, 440);
    bar.keeps = false;
    EXPECT_EQ(stack.GetFloatRect().left, -margins.left);
    bar.keeps = true;
    stack.SetFloatRect(RECT{5, 6, 205, 306});
    EXPECT_EQ(stack.GetFloatRect().left, 5);

    f.pages[1]->visible = false;
    f.stack.RemovePages(true);
    ASSERT_EQ(f.stack.GetPaneCount(), 1);
    EXPECT_TRUE(f.stack.GetPaneAt(0)->ContainsPage(f.pages[1].get()));
    f.stack.RemovePages(false);
    EXPECT_EQ(f.stack.GetPaneCount(), 0);
}

// The task pane's stack: taken-in and drop rectangles widened toward the
// document only while the pane is not open, and a stack that had the
// frame's keyboard leaves no active object when it goes.
TEST(TaskPaneBar, ItsStackWidensWhileNotOpenAndLeavesNoActiveObjectBehind)
{
    struct PanelSite final : IQelWorkspacePanelSite
    {};
    Host host;
    PanelSite site;
    for (const int side : {0, 2}) {
        SCOPED_TRACE(side);
        Page page(1);
        CQelTaskPaneBar bar(nullptr, &host, side, nullptr, &site);
        CQelPaneStack& stack = bar.GetStack();
        ASSERT_EQ(stack.GetDockBar(), &bar);
        ASSERT_TRUE(stack.OpenFirstPane(&page, false));
        stack.SetItemRect(RECT{100, 0, 300, 400});
        const int width = int(bar.GetSavedExtent().cx);
        ASSERT_GT(width, 0);
        for (const int state :
             {IQelTaskPaneDockBar::kFolded, IQelTaskPaneDockBar::kTabsOnly, IQelTaskPaneDockBar::kOpen}) {
            SCOPED_TRACE(state);
            bar.SetDockState(state);
            const RECT taken = stack.GetResizeRect();
            const bool folded = state == IQelTaskPaneDockBar::kFolded;
            EXPECT_EQ(taken.right, side == 0 && folded ? 306 : 300);
            EXPECT_EQ(taken.left, side == 2 && folded ? 94 : 100);
            RECT feedback{110, 10, 290, 200};
            stack.WidenDropFeedback(feedback);
            const bool open = state == IQelTaskPaneDockBar::kOpen;
            EXPECT_EQ(feedback.right, side == 0 && !open ? 290 + width : 290);
            EXPECT_EQ(feedback.left, side == 2 && !open ? 110 - width : 110);
        }
    }
    // A stack without a dock bar (a floating window's) is never widened.
    Fixture f({1000});
    f.stack.SetItemRect(RECT{100, 0, 300, 400});
    f.stack.SetDockSide(0);
    EXPECT_EQ(f.stack.GetResizeRect().right, 300);

    int other = 0;
    for (const bool active : {true, false}) {
        auto bar = std::make_unique<CQelTaskPaneBar>(nullptr, &host, 0, nullptr, &site);
        site.SetActiveObject(active ? static_cast<void*>(&bar->GetStack()) : &other);
        bar.reset();
        EXPECT_EQ(site.GetActiveObject(), active ? nullptr : &other);
    }
}

// A panel takes another panel's pages (all, or only the visible ones) into
// its own host; a stack that takes a pane from another stack takes every
// page of it, hidden ones too, and the source's panes let them go.
TEST(TabPanel, PagesComeFromAnotherPanelIntoItsHost)
{
    Page hidden(7);
    hidden.visible = false;
    Page shown(8);
    Fixture source({1000});
    CQelTabPanelBase* from = source.stack.GetPaneAt(0);
    from->AddPage(&hidden);
    from->AddPage(&shown);

    Host host;
    CQelPaneStack target(&host);
    CQelTabPanelBase* into = target.AppendPane();
    EXPECT_EQ(into->AddPagesFrom(*from, true), 2);
    EXPECT_EQ(into->GetPageAt(0), source.pages[0].get());
    EXPECT_EQ(into->GetPageAt(1), &shown);
    EXPECT_EQ(shown.host, &target);
    EXPECT_EQ(hidden.host, &source.stack);
    // Every page now: the ones it holds stay once; the source keeps its list.
    EXPECT_EQ(into->AddPagesFrom(*from, false), 1);
    EXPECT_EQ(into->GetPageCount(), 3);
    EXPECT_EQ(into->GetPageAt(2), &hidden);
    EXPECT_EQ(from->GetPageCount(), 3);
    EXPECT_EQ(into->AddPagesFrom(*into, false), 0);
    into->RemovePages(false);

    // Through the stack: the pane with its hidden page moves over whole.
    ASSERT_TRUE(target.AddPanes(nullptr, &source.stack, true, true));
    ASSERT_EQ(target.GetPaneCount(), 2);
    CQelTabPanelBase* moved = target.GetPaneAt(1);
    EXPECT_EQ(moved->GetPageCount(), 3);
    EXPECT_EQ(moved->GetActivePage(), source.pages[0].get());
    EXPECT_EQ(hidden.host, &target);
    EXPECT_EQ(source.pages[0]->host, &target);
    EXPECT_EQ(source.stack.GetPaneCount(), 0);
}
