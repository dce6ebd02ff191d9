// The task pane's tab panels, their title strip, the task-pane bar's dock
// states and extents, its resize edges and the sliding workspace window:
// tab widths, the replacement of a page that goes, hover and clicks, the
// stored panel, the fold rule, the drag ranges and the window's copy of the
// bar.
#include "../barrecord.h"
#include "../framefakes.h"
#include "frame/bars/toolbar.h"
#include "frame/controls/commandinfo.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/panes/stack/panestack.h"
#include "frame/panes/taskpane/slidingtabpanel.h"
#include "frame/panes/taskpane/taskpanebar.h"
#include "frame/panes/taskpane/taskpanetoolbar.h"
#include "platform/ui/skin.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/resource.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace WorkspaceTabsTest {

using QelFrameFakes::LoadRecord;
using QelFrameFakes::StoreRecord;

// A page with a preferred tab width that records what the panel hands it
// and keeps a state of its own in the stored record.
struct TabPage final : IQelWorkspacePage
{
    int id;
    int tabWidth;
    bool visible = true;
    LONG state = 0;
    bool stateFails = false;
    RECT content{};
    RECT tab{};
    int tabState = 0;
    std::vector<UINT> mouse;
    std::vector<int> forwarded;
    TabPage(int pageId, int width) : id(pageId), tabWidth(width) {}
    int GetPageId() override { return id; }
    std::u16string GetTabText() override { return u"Tab " + std::u16string(1, char16_t(u'0' + id % 10)); }
    bool IsPageVisible() override { return visible; }
    void DrawContent(CHDrawCtx&, const RECT&) override {}
    SIZE GetTabSize() override { return SIZE{tabWidth, 22}; }
    void SetContentRect(const RECT& r) override { content = r; }
    void SetTabRect(const RECT& r) override { tab = r; }
    void SetTabState(int s) override { tabState = s; }
    bool OnPageMouseMessage(const CQelFrameItemMsg& msg) override
    {
        mouse.push_back(msg.message);
        return true;
    }
    bool ForwardToPage(int a, int b, int) override
    {
        forwarded.push_back(a);
        forwarded.push_back(b);
        return true;
    }
    bool SerializePage(CQelBarArchive& archive) override
    {
        if (stateFails) return false;
        return archive.storing ? StreamWriteInt32(*archive.stream, state) != FALSE
                               : StreamReadInt32(state, *archive.stream) != FALSE;
    }
};

struct Pages
{
    std::map<int, std::unique_ptr<TabPage>> byId;
    TabPage* Add(int id, int width)
    {
        byId[id] = std::make_unique<TabPage>(id, width);
        return byId[id].get();
    }
    static IQelWorkspacePage* Resolve(void* context, int id)
    {
        auto* self = static_cast<Pages*>(context);
        const auto it = self->byId.find(id);
        return it == self->byId.end() ? nullptr : it->second.get();
    }
};

struct StackHost final : IQelPaneStackHost
{
    HWND window = nullptr;
    // The task pane's face and the panels' site the panes are made with.
    IQelTaskPaneDockBar* face = nullptr;
    IQelWorkspacePanelSite* site = nullptr;
    std::vector<IQelWorkspacePage*> floated;
    HWND GetStackWindow() override { return window; }
    std::unique_ptr<CQelTabPanelBase> CreatePane(CQelPaneStack* stack) override
    {
        return std::make_unique<CQelTabPanelBase>(stack, face, site);
    }
    bool FloatPage(CQelPaneStack*, IQelWorkspacePage* page, const RECT&, bool) override
    {
        floated.push_back(page);
        return true;
    }
};

// The bar manager as the panels see it.
struct PanelSite final : IQelWorkspacePanelSite
{
    int type = 0;
    std::vector<int> commands;
    std::vector<POINT> menus;
    std::vector<int> pageCommands;
    int recalcs = 0;
    int GetWorkspaceType() override { return type; }
    const int* GetBarCommands(int) override { return commands.empty() ? nullptr : commands.data(); }
    bool OpenContextMenu(POINT client, HWND) override
    {
        menus.push_back(client);
        return true;
    }
    bool RunPageCommand(int id) override
    {
        pageCommands.push_back(id);
        return true;
    }
    void RecalcLayout() override { ++recalcs; }
};

CQelFrameItemMsg Mouse(UINT message, POINT p, HWND window = nullptr)
{
    CQelFrameItemMsg msg{};
    msg.message = message;
    msg.window = window;
    msg.x = p.x;
    msg.y = p.y;
    return msg;
}

POINT Centre(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

HWND HeadlessWindow()
{
    QelUiSetHeadless(true);
    QelWindowCreate create;
    create.rect = RECT{0, 0, 1000, 600};
    return QelCreateWindow(create);
}

// The docked panel's tabs: the active one at its width (cut to the strip),
// the others at theirs or an equal share of the rest, and every tab the
// same width once fewer than 16 pixels a tab would be left.
TEST(WorkspaceTabPanel, TabWidthsFollowTheActiveTabAndTheRoomLeft)
{
    struct Case
    {
        int strip;
        std::vector<int> wanted;
        int active;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {50, {80}, 0, {50}},                         // one tab, cut to the strip
        {60, {40, 40, 40, 40}, 0, {15, 15, 15, 15}}, // 20 left for three: equal shares
        {200, {80, 30, 90}, 0, {80, 30, 60}},        // the rest split in two: 60 each at most
        {200, {80, 30, 90}, 2, {55, 30, 90}},        // the active tab at its width
        {100, {60, 60}, 1, {40, 60}},
    };
    for (const Case& c : cases) {
        Pages pages;
        StackHost host;
        CQelPaneStack stack(&host);
        CQelTabPanelBase panel(&stack);
        std::vector<TabPage*> added;
        for (size_t i = 0; i < c.wanted.size(); ++i) {
            added.push_back(pages.Add(int(i) + 10, c.wanted[i]));
            panel.AddPage(added.back());
        }
        panel.ActivatePage(added[size_t(c.active)]);
        panel.SetItemRect(RECT{0, 0, c.strip, 300});
        for (size_t i = 0; i < c.widths.size(); ++i) {
            const RECT tab = panel.GetTabRect(int(i));
            EXPECT_EQ(tab.right - tab.left, c.widths[i]) << c.strip << " tab " << i;
            EXPECT_EQ(added[i]->tab.left, tab.left);
        }
        EXPECT_EQ(added[size_t(c.active)]->tabState, 5);
        // Every visible page gets the content above the strip.
        EXPECT_EQ(added[0]->content.bottom, panel.GetTabStripRect().top);
        EXPECT_EQ(panel.GetTabStripHeight(), 22);
    }
}

// The page that goes is replaced from the history (the entries up to its
// id and the next one taken); a value without a visible page falls back:
// a sliding workspace folds, a panel without dock bar keeps no page, a
// docked one shows the previous page when two or more are shown.
TEST(WorkspaceTabPanel, TheReplacementComesFromTheHistoryOrTheDockStateRule)
{
    struct Case
    {
        bool dockBar;
        int type;
        std::vector<int> activations;
        int hidden; // a page made hidden before the removal (0: none)
        int removed;
        int expected; // the active page after (0: none)
        int dockState;
    };
    const Case cases[] = {
        {false, 0, {11, 12, 13}, 0, 13, 12, -1}, // the one before in the history
        {false, 0, {11, 12, 13}, 12, 13, 0, -1}, // hidden: the history is emptied, no page
        {true, 0, {11, 13}, 0, 13, 11, 2},
        {true, 0, {13}, 0, 13, 12, 2}, // nothing left: the previous visible page
        {true, 1, {13}, 0, 13, 0, 0},  // a sliding workspace folds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        Pages pages;
        StackHost host;
        PanelSite site;
        site.type = c.type;
        CQelTaskPaneBar bar(nullptr, &host, 2, nullptr, &site);
        bar.SetDockState(CQelTaskPaneBar::kOpen);
        CQelTabPanelBase panel(&bar.GetStack(), c.dockBar ? &bar : nullptr, &site);
        for (int id : {11, 12, 13})
            panel.AddPage(pages.Add(id, 40));
        for (int id : c.activations)
            panel.ActivatePage(panel.FindPageById(id));
        if (c.hidden) pages.byId[c.hidden]->visible = false;
        ASSERT_TRUE(panel.RemovePage(panel.FindPageById(c.removed), true));
        IQelWorkspacePage* active = panel.GetActivePage();
        EXPECT_EQ(active ? active->GetPageId() : 0, c.expected);
        if (c.dockState >= 0) {
            EXPECT_EQ(bar.GetDockState(), c.dockState);
        }
    }
}

// Removing the visible pages: when the active page goes, the first page
// left becomes active and shows the active tab.
TEST(WorkspaceTabPanel, RemovingTheVisiblePagesActivatesTheFirstLeft)
{
    Pages pages;
    StackHost host;
    PanelSite site;
    CQelTaskPaneBar bar(nullptr, &host, 2, nullptr, &site);
    CQelTabPanelBase panel(&bar.GetStack(), &bar, &site);
    for (int id : {11, 12, 13})
        panel.AddPage(pages.Add(id, 40));
    pages.byId[12]->visible = false;
    panel.ActivatePage(panel.FindPageById(11));
    ASSERT_TRUE(panel.RemovePages(true));
    ASSERT_EQ(panel.GetPageCount(), 1);
    EXPECT_EQ(panel.GetActivePage(), pages.byId[12].get());
    EXPECT_EQ(pages.byId[12]->tabState, 5);
}

// The stored panel: the title and its caption, the flags, the share, each
// page's id and own state and the active position; an id without a page or
// a page whose state fails refuses the record.
TEST(WorkspaceTabPanel, StoredPanelKeepsTitlePagesTheirStateAndTheActivePosition)
{
    Pages pages;
    StackHost host;
    CQelTaskPaneBar bar(nullptr, &host, 2);
    CQelTabPanelBase panel(&bar.GetStack(), &bar);
    TabPage* first = pages.Add(21, 40);
    TabPage* second = pages.Add(22, 40);
    first->state = 7;
    second->state = 9;
    panel.AddPage(first);
    panel.AddPage(second);
    panel.ActivatePage(second);
    panel.SetCaption(u"Styles");
    panel.SetSize(400);
    struct Stored
    {
        CQelTabPanelBase& panel;
        Pages& pages;
        bool Serialize(CQelBarArchive& a) { return panel.Serialize(a, &Pages::Resolve, &pages); }
    };
    Stored stored{panel, pages};
    const std::vector<BYTE> record = StoreRecord(stored);
    first->state = 0;
    second->state = 0;
    {
        CQelTabPanelBase loaded(&bar.GetStack(), &bar);
        Stored into{loaded, pages};
        ASSERT_TRUE(LoadRecord(into, record));
        ASSERT_EQ(loaded.GetPageCount(), 2);
        EXPECT_EQ(loaded.GetActivePage(), second);
        EXPECT_EQ(loaded.GetCaption(), u"Styles");
        EXPECT_EQ(loaded.GetSize(), 400);
        EXPECT_EQ(first->state, 7);
        EXPECT_EQ(second->state, 9);
        loaded.RemovePages(false);
    }
    // An id the archive cannot make, and a page whose state does not read.
    Pages missing;
    missing.Add(21, 40);
    CQelTabPanelBase refused(&bar.GetStack(), &bar);
    Stored without{refused, missing};
    EXPECT_FALSE(LoadRecord(without, record));
    refused.RemovePages(false);
    second->stateFails = true;
    CQelTabPanelBase failing(&bar.GetStack(), &bar);
    Stored broken{failing, pages};
    EXPECT_FALSE(LoadRecord(broken, record));
    failing.RemovePages(false);
    second->stateFails = false;
    // No active page stored: none comes back.
    panel.Deactivate();
    CQelTabPanelBase none(&bar.GetStack(), &bar);
    Stored quiet{none, pages};
    ASSERT_TRUE(LoadRecord(quiet, StoreRecord(stored)));
    EXPECT_EQ(none.GetActivePage(), nullptr);
    none.RemovePages(false);
    panel.RemovePages(false);
}

// Over a tab the tab is hot and its text the window's tooltip; the active
// page's content takes the mouse; a press on another tab activates it; a
// double click tears the page off; a right click hands the page's command
// to the frame (the context menu in a sliding workspace).
TEST(WorkspaceTabPanel, HoverClicksAndTheTabsMenu)
{
    HWND window = HeadlessWindow();
    for (const int type : {0, 1}) {
        SCOPED_TRACE(type);
        Pages pages;
        StackHost host;
        host.window = window;
        PanelSite site;
        site.type = type;
        CQelTaskPaneBar bar(window, &host, 2, nullptr, &site);
        bar.SetDockState(CQelTaskPaneBar::kOpen);
        host.face = &bar;
        host.site = &site;
        TabPage* one = pages.Add(31, 50);
        TabPage* two = pages.Add(32, 50);
        TabPage* three = pages.Add(33, 50);
        bar.GetStack().OpenFirstPane(one, true);
        bar.GetStack().OpenFirstPane(two, false);
        bar.GetStack().OpenFirstPane(three, false);
        CQelTabPanelBase& panel = *bar.GetStack().GetPaneAt(0);
        panel.SetItemRect(RECT{0, 0, 300, 400});
        ASSERT_EQ(panel.GetActivePage(), one);

        panel.OnMouseMessage(Mouse(WM_MOUSEMOVE, Centre(two->tab), window));
        EXPECT_EQ(panel.GetHotPage(), two);
        std::u16string tip;
        RECT area{};
        ASSERT_TRUE(QelGetWindowItemTooltip(window, &tip, &area));
        EXPECT_EQ(tip, u"Tab 2");
        EXPECT_EQ(area.left, two->tab.left);
        panel.OnMouseMessage(Mouse(WM_MOUSEMOVE, Centre(one->content), window));
        EXPECT_EQ(panel.GetHotPage(), nullptr);
        panel.OnMouseMessage(Mouse(WM_LBUTTONDOWN, Centre(one->content), window));
        EXPECT_EQ(one->mouse, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN}));

        panel.OnMouseMessage(Mouse(WM_LBUTTONDOWN, Centre(two->tab), window));
        EXPECT_EQ(panel.GetActivePage(), two);
        panel.OnMouseMessage(Mouse(WM_RBUTTONUP, Centre(three->tab), window));
        if (type == 0) {
            EXPECT_EQ(site.pageCommands, std::vector<int>{33});
            EXPECT_TRUE(site.menus.empty());
        } else {
            EXPECT_TRUE(site.pageCommands.empty());
            EXPECT_EQ(site.menus.size(), 1u);
        }
        panel.OnMouseMessage(Mouse(WM_LBUTTONDBLCLK, Centre(three->tab), window));
        EXPECT_EQ(host.floated, std::vector<IQelWorkspacePage*>{three});
        bar.GetStack().RemoveAllPanes();
    }
    DestroyWindow(window);
}

// The title strip holds one item per command of its bar's list: in a
// workspace of type 0 all but the state and pin glyphs, in a sliding one
// none until the pane is open, then all but the frame glyph; the items
// stand at the strip's right end, the last rightmost.
TEST(WorkspaceTitleBar, ShowsTheBarsCommandsByTheWorkspaceTypeAndDockState)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    HWND window = HeadlessWindow();
    Pages pages;
    StackHost host;
    host.window = window;
    PanelSite site;
    // A frame glyph (type 5), a state glyph (24) and a pin glyph (25).
    static const QelCtrlItemDesc descs[] = {{0xDB50, 16, 16, 5, 0, 0, {}},
                                            {0xDB51, 16, 16, 24, 0, 0, {}},
                                            {0xDB52, 16, 16, 25, 0, 0, {}},
                                            {0, 0, 0, 0, 0, 0, {}}};
    GetCommandInfoRegistry()->AppendCtrlItemDescs(descs);
    site.commands = {0xDB50, 0xDB51, 0xDB52, 0};
    struct Case
    {
        int type;
        int dockState;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {0, CQelTaskPaneBar::kOpen, {true, false, false}},
        {1, CQelTaskPaneBar::kTabsOnly, {false, false, false}},
        {1, CQelTaskPaneBar::kOpen, {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        site.type = c.type;
        CQelTaskPaneToolBar bar(0x5D00, 0, u"Task Pane", 2, nullptr);
        bar.SetHostWindow(window);
        bar.SetPageHost(nullptr);
        bar.GetTaskPane().SetPanelSite(&site);
        bar.GetTaskPane().SetDockState(c.dockState);
        CQelTabPanelBase panel(&bar.GetTaskPane().GetStack(), &bar.GetTaskPane(), &site);
        CQelWorkspaceTitleBar* title = panel.GetTitleBar();
        ASSERT_NE(title, nullptr);
        ASSERT_EQ(title->GetItemCount(), 3);
        EXPECT_EQ(title->GetOwner(), &bar);
        panel.AddPage(pages.Add(41, 40));
        panel.SetItemRect(RECT{0, 0, 300, 400});
        LONG right = title->GetRect().right;
        for (int i = 2; i >= 0; --i) {
            EXPECT_EQ(title->IsItemShown(title->GetItem(i)), bool(c.shown[size_t(i)])) << i;
            if (!c.shown[size_t(i)]) continue;
            const RECT r = title->GetItem(i)->GetItemRect();
            EXPECT_EQ(r.right, right) << i;
            right = r.left;
        }
        // A right click on the strip's empty part opens the frame's menu.
        site.menus.clear();
        panel.OnMouseMessage(Mouse(WM_RBUTTONUP, POINT{5, 5}, window));
        EXPECT_EQ(site.menus.size(), 1u);
        panel.RemovePages(false);
    }
    DestroyWindow(window);
}

// The dock state rule of the fold toggle: 0 to 1, 1 to 0, 2 to 1, or to 0
// with Shift.
TEST(TaskPaneBar, ToggleFollowsTheFoldRule)
{
    struct Case
    {
        int from;
        bool shift;
        int to;
    };
    const Case cases[] = {{0, false, 1}, {1, false, 0}, {2, false, 1}, {2, true, 0}, {1, true, 0}};
    for (const Case& c : cases) {
        StackHost host;
        CQelTaskPaneBar bar(nullptr, &host, 0);
        bar.SetDockState(c.from);
        QelSetKeyState(VK_SHIFT, c.shift);
        bar.ToggleDockState();
        QelSetKeyState(VK_SHIFT, false);
        EXPECT_EQ(bar.GetDockState(), c.to) << c.from << " " << c.shift;
    }
}

// The edge's drag stays between the least pane size inside the bar and 100
// pixels short of the document area's far side; the extent follows the
// strip towards the document.
TEST(TaskPaneBar, ThePlainEdgesRangeKeepsThePaneOffTheDocumentsFarSide)
{
    struct Case
    {
        int side;
        int type;
        RECT bar;
        int low, high;
    };
    // The document area 0 .. 1000 by 0 .. 600.
    const Case cases[] = {
        {0, 0, {0, 0, 240, 600}, 30, 900},     {0, 1, {0, 0, 240, 600}, 120, 900},
        {2, 0, {760, 0, 1000, 600}, 100, 970}, {1, 0, {0, 0, 1000, 200}, 30, 500},
        {3, 0, {0, 400, 1000, 600}, 100, 570},
    };
    for (const Case& c : cases) {
        StackHost host;
        CQelTaskPaneBar bar(nullptr, &host, c.side);
        bar.SetWorkspaceType(c.type);
        bar.SetDockState(CQelTaskPaneBar::kOpen);
        bar.SetDocumentRect(RECT{0, 0, 1000, 600});
        bar.SetItemRect(c.bar);
        int low = 0, high = 0;
        EXPECT_TRUE(bar.GetResizeEdge().GetRange(low, high)) << c.side;
        EXPECT_EQ(low, c.low) << c.side << " " << c.type;
        EXPECT_EQ(high, c.high) << c.side << " " << c.type;
        const int extent = bar.GetExtent();
        // 50 pixels towards the document.
        const int towards = c.side == 0 || c.side == 1 ? 50 : -50;
        EXPECT_EQ(bar.GetResizeEdge().ExtentFor(300, 300 + towards), extent + 50) << c.side;
    }
    // No room: nothing to drag.
    StackHost host;
    CQelTaskPaneBar bar(nullptr, &host, 0);
    bar.SetDocumentRect(RECT{0, 0, 100, 600});
    bar.SetItemRect(RECT{0, 0, 240, 600});
    int low = 0, high = 0;
    EXPECT_FALSE(bar.GetResizeEdge().GetRange(low, high));
}

// The fold button shows its tooltip while the pointer is over it.
TEST(WorkspaceFoldEdge, TheFoldButtonShowsItsTooltip)
{
    HWND window = HeadlessWindow();
    QelRegisterStringResource(GetCommandInfoRegistry()->GetResourceModule(),
                              CQelWorkspaceFoldEdge::kButtonTip, u"Fold\nFold or unfold");
    StackHost host;
    host.window = window;
    TabPage page(51, 40);
    CQelTaskPaneBar bar(window, &host, 0);
    bar.GetStack().OpenFirstPane(&page, true);
    bar.SetWorkspaceType(1);
    bar.SetItemRect(bar.PlaceIn(RECT{0, 0, 1000, 600}));
    const RECT button = bar.GetFoldEdge()->GetButtonRect();
    bar.OnMouseMessage(Mouse(WM_MOUSEMOVE, Centre(button), window));
    std::u16string tip;
    RECT area{};
    ASSERT_TRUE(QelGetWindowItemTooltip(window, &tip, &area));
    EXPECT_EQ(tip, u"Fold or unfold");
    EXPECT_EQ(area.top, button.top);
    bar.OnMouseMessage(Mouse(WM_MOUSELEAVE, POINT{-1, -1}, window));
    ASSERT_TRUE(QelGetWindowItemTooltip(window, &tip, &area));
    EXPECT_TRUE(tip.empty());
    bar.GetStack().RemoveAllPanes();
    DestroyWindow(window);
}

// The task pane as a bar: its dock-bar face for kind 3, the auto-hide bit
// in its stored state word, the keyboard for its stack's active page after
// a press on the pane.
TEST(TaskPaneToolBar, AnswersItsFaceStoresAutoHideAndTakesTheKeyboardOnAPress)
{
    HWND window = HeadlessWindow();
    PanelSite site;
    struct PageHost final : IQelTaskPanePageHost
    {
        IQelWorkspacePage* page = nullptr;
        IQelWorkspacePage* FindTaskPage(int) override { return page; }
        bool FloatTaskPage(CQelPaneStack*, IQelWorkspacePage*, const RECT&, bool) override { return false; }
    };
    PageHost pageHost;
    TabPage page(61, 40);
    pageHost.page = &page;
    CQelTaskPaneToolBar bar(0x5D00, 0, u"Task Pane", 2, nullptr);
    bar.SetHostWindow(window);
    bar.SetPageHost(&pageHost);
    IQelTaskPaneDockBar* face = QelTaskPaneDockBarOf(&bar);
    ASSERT_EQ(face, &bar.GetTaskPane());
    EXPECT_EQ(face->GetTaskPaneBar(), &bar);
    bar.GetTaskPane().GetStack().OpenFirstPane(&page, true);
    bar.SetItemRect(RECT{700, 0, 1000, 600});

    EXPECT_FALSE(bar.IsEditFocused());
    bar.OnMouseMessage(Mouse(WM_LBUTTONDOWN, Centre(page.content), window));
    EXPECT_TRUE(bar.IsEditFocused());
    EXPECT_TRUE(bar.OnKeyMessage(WM_KEYDOWN, 'A', 0));
    EXPECT_EQ(page.forwarded, (std::vector<int>{int(WM_KEYDOWN), 'A'}));

    face->SetAltExtentMode(true);
    const std::vector<BYTE> record = StoreRecord(bar);
    CQelTaskPaneToolBar loaded(0x5D00, 0, u"Task Pane", 2, nullptr);
    loaded.SetPageHost(&pageHost);
    ASSERT_TRUE(LoadRecord(loaded, record));
    EXPECT_TRUE(loaded.GetTaskPane().IsAltExtentMode());
    EXPECT_EQ(loaded.GetTaskPane().GetStack().TotalPageCount(), 1);
    loaded.GetTaskPane().GetStack().RemoveAllPanes();
    bar.GetTaskPane().GetStack().RemoveAllPanes();
    DestroyWindow(window);
}

// The sliding window's copy of the task-pane bar: the stack, the margins
// and the auto-hide mode are the real pane's, a resize of its edge is the
// window's width, its toggle is the real one's; keys go to the active
// page, Alt and a letter to the frame; its place is stored with the bar's
// id and a place of another bar is refused.
TEST(SlidingWorkspaceWindow, TheBarCopyKeysAndStoredPlace)
{
    HWND window = HeadlessWindow();
    PanelSite site;
    site.type = 1;
    struct PageHost final : IQelTaskPanePageHost
    {
        IQelWorkspacePage* FindTaskPage(int) override { return nullptr; }
        bool FloatTaskPage(CQelPaneStack*, IQelWorkspacePage*, const RECT&, bool) override { return false; }
        int GetTaskPaneWorkspaceType() override { return 1; }
        int GetWorkspaceType() override { return 1; }
        QelFrameFakes::Site frameSite;
        IQelFrameSite* GetPanelFrameSite() override { return &frameSite; }
    };
    PageHost pageHost;
    TabPage first(71, 40), second(72, 40);
    CQelTaskPaneToolBar bar(0x5D00, 0, u"Task Pane", 0, nullptr);
    bar.SetHostWindow(window);
    bar.SetPageHost(&pageHost);
    CQelTaskPaneBar& pane = bar.GetTaskPane();
    pane.GetStack().OpenFirstPane(&first, true);
    pane.GetStack().OpenFirstPane(&second, false);
    auto* panel = dynamic_cast<CQelSlidingTabPanel*>(pane.GetStack().GetPaneAt(0));
    ASSERT_NE(panel, nullptr);
    // Auto-hide: the pane is its tab column and the edge.
    pane.SetDockState(CQelTaskPaneBar::kOpen);
    pane.SetAltExtentMode(true);
    bar.SetItemRect(pane.PlaceIn(RECT{0, 0, 1000, 600}));
    EXPECT_EQ(bar.GetBarRect().right, QelSkinPartMetric(0x10023, 1) + pane.GetEdgeWidth());
    panel->ActivateFromUser(&second, false);
    CQelSlidingWorkspaceWindow* sliding = panel->GetSlidingWindow();
    ASSERT_NE(sliding, nullptr);
    EXPECT_EQ(pane.GetDockState(), CQelTaskPaneBar::kOpen);
    // The frame was told that the window was made.
    ASSERT_FALSE(pageHost.frameSite.windowChanges.empty());
    EXPECT_EQ(pageHost.frameSite.windowChanges.front(), QEL_FRAME_WINDOW_CREATED);
    // Hidden without taking the keyboard, it is told twice.
    const size_t told = pageHost.frameSite.windowChanges.size();
    sliding->Ruzu(false, false, false);
    EXPECT_EQ(pageHost.frameSite.windowChanges.size(), told + 2);
    EXPECT_EQ(pageHost.frameSite.windowChanges.back(), QEL_FRAME_WINDOW_HIDDEN);
    sliding->Ruzu(true, false, false);
    EXPECT_EQ(pageHost.frameSite.windowChanges.back(), QEL_FRAME_WINDOW_SHOWN);
    // Activated from the tab, the stack's title is the page's.
    EXPECT_EQ(panel->GetCaption(), second.GetTabText());
    // Hidden with animation, it slides back into the tab column, narrower
    // step by step, and is hidden at the end with its place kept.
    const RECT full = sliding->GetRect();
    sliding->Ruzu(false, true, false);
    EXPECT_TRUE(sliding->IsSliding());
    EXPECT_TRUE(IsWindowVisible(sliding->GetWindow()));
    EXPECT_EQ(pageHost.frameSite.windowChanges.back(), QEL_FRAME_WINDOW_HIDDEN);
    RECT step{};
    ASSERT_TRUE(QelGetWindowScreenRect(sliding->GetWindow(), &step));
    EXPECT_EQ(step.left, full.left);
    EXPECT_LT(step.right, full.right);
    // Five of six widths, then four ... then one: a step each.
    int frames = 1;
    for (bool more = true; more; ++frames)
        more = sliding->StepSlide();
    EXPECT_EQ(frames, CQelSlidingWorkspaceWindow::kSlideSteps - 1);
    EXPECT_FALSE(sliding->IsSliding());
    EXPECT_FALSE(IsWindowVisible(sliding->GetWindow()));
    ASSERT_TRUE(QelGetWindowScreenRect(sliding->GetWindow(), &step));
    EXPECT_EQ(step.right, full.right);
    sliding->Ruzu(true, false, false);

    CQelSlidingDockBar& copy = sliding->GetBarCopy().GetDockBar();
    EXPECT_EQ(copy.GetPaneStack(), &pane.GetStack());
    EXPECT_TRUE(copy.IsAltExtentMode());
    EXPECT_EQ(sliding->GetBarCopy().GetBarId(), 0x5D00);
    EXPECT_NE(sliding->GetBarCopy().GetAccessible(), nullptr);
    EXPECT_EQ(panel->GetTitleBar()->GetOwner(), &sliding->GetBarCopy());
    copy.SetPaneExtent(320);
    EXPECT_EQ(sliding->GetRect().right - sliding->GetRect().left, 320);
    EXPECT_EQ(panel->GetSlideWidth(72), 320);

    SendMessageW(sliding->GetWindow(), WM_KEYDOWN, 'B', 0);
    EXPECT_EQ(second.forwarded, (std::vector<int>{int(WM_KEYDOWN), 'B'}));
    // Alt with a letter is the frame's: its character reaches the frame
    // window as a menu character, and the page sees none of it.
    QelFrameFakes::RecordingWindow frameWindow;
    pageHost.frameSite.window = frameWindow.hwnd;
    SendMessageW(sliding->GetWindow(), WM_SYSKEYDOWN, 'F', 0);
    SendMessageW(sliding->GetWindow(), WM_SYSKEYDOWN, VK_F10, 0);
    SendMessageW(sliding->GetWindow(), WM_SYSKEYUP, 'F', 0);
    for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);)
        DispatchMessageW(&msg);
    std::vector<WPARAM> menuChars;
    for (const auto& m : frameWindow.messages)
        if (m.message == WM_MENUCHAR) menuChars.push_back(m.wParam);
    EXPECT_EQ(menuChars, std::vector<WPARAM>{WPARAM('f')});
    EXPECT_EQ(second.forwarded, (std::vector<int>{int(WM_KEYDOWN), 'B'}));

    const std::vector<BYTE> placement = [&] {
        struct Place
        {
            CQelSlidingWorkspaceWindow& w;
            bool Serialize(CQelBarArchive& a) { return w.SavePlacement(a); }
        } place{*sliding};
        return StoreRecord(place);
    }();
    struct Load
    {
        CQelSlidingWorkspaceWindow& w;
        bool Serialize(CQelBarArchive& a) { return w.LoadPlacement(a); }
    } load{*sliding};
    EXPECT_TRUE(LoadRecord(load, placement));
    std::vector<BYTE> other = placement;
    other[0] ^= 1;
    EXPECT_FALSE(LoadRecord(load, other));

    // The copy's toggle is the real pane's: open goes to the tabs, and the
    // window goes.
    copy.ToggleDockState();
    EXPECT_EQ(pane.GetDockState(), CQelTaskPaneBar::kTabsOnly);
    EXPECT_EQ(panel->GetSlidingWindow(), nullptr);
    EXPECT_EQ(panel->GetTitleBar()->GetOwner(), &bar);
    pane.GetStack().RemoveAllPanes();
    DestroyWindow(window);
}

} // namespace WorkspaceTabsTest
