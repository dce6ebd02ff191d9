// Dock rows and sites, the bar and dock manager with its toolbar sets and
// bar registry, and the frame window list's tiling.
#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/bars/toolbar.h"
#include "frame/controls/chevronitem.h"
#include "frame/controls/glyphitems.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/bars/docksites.h"
#include "frame/manager/framewindowlist.h"
#include "frame/manager/qelframe.h"
#include "frame/panes/dock/docklayout.h"
#include "frame/panes/dock/docksite.h"
#include "framefakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<CQelFrameCtrlItem> MakeDockItem(int id, int type, int width)
{
    const QelCtrlItemDesc desc{id, width, 0, uint16_t(type), 0, 0, {}};
    CQelCommandInfo info;
    info.id = id;
    info.desc = const_cast<QelCtrlItemDesc*>(&desc);
    if (type == 14) return std::make_unique<CQelGripperItem>(info);
    if (type == 15) return std::make_unique<CQelBarChevronItem>(info);
    return std::make_unique<CQelFrameCtrlItem>(info);
}

struct SiteOwner : IQelDockSiteOwner
{
    HWND GetFrameWindow() override { return nullptr; }
    RECT GetSiteRect(int) override { return RECT{}; }
    void SetMouseBar(CQelToolBar*) override {}
};

// A bar of the given command buttons (40 pixels each), with or without a
// chevron.
std::unique_ptr<CQelToolBar> MakeBar(int id, int buttons, bool chevron = true)
{
    auto bar = std::make_unique<CQelToolBar>(QEL_BAR_TOOLBAR, id, 0, u"", 1, nullptr);
    bar->InsertItem(MakeDockItem(24192, 14, 0), -1);
    for (int i = 0; i < buttons; ++i)
        bar->InsertItem(MakeDockItem(0x7300 + i, 0, 40), -1);
    if (chevron) bar->InsertItem(MakeDockItem(24193, 15, 0), -1);
    return bar;
}

int FullWidth(CQelToolBar& bar)
{
    return int(bar.GetFullBarSize().cx);
}

struct ManagerFrame : IQelBarManagerFrame
{
    int status = 24;
    RECT statusRect{};
    QelFrameFakes::Site site;
    HWND GetWindow() override { return nullptr; }
    IQelFrameSite* GetFrameSite() override { return &site; }
    int LayoutStatusBar(const RECT& rect) override
    {
        statusRect = rect;
        return status;
    }
    std::u16string GetRegistryName() override { return u""; }
    void RequestFrameLayout() override {}
};

const int kItems[] = {0x7300, 0x7301, 0x7302, 0};
const QelBarDescriptor kTable[] = {
    {100, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {101, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE | QEL_BAR_STYLE_JOIN_ROW},
    {102, 0, kItems, 0, 1, 0, 3, 0, QEL_BAR_STYLE_VISIBLE},
    {103, 0, kItems, 0, 1, 0, 0, 0, 0},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};

} // namespace

TEST(DockLayout, OneBarKeepsItsOffsetWithinTheRow)
{
    SiteOwner owner;
    CQelDockSite site(&owner, 1);
    struct Case
    {
        int offset;
        bool chevron;
        int rowWidth;
        int left;  // expected, -1: the row's end less the full width
        int right; // expected, -1: left + full width, -2: the row's end
    };
    const Case cases[] = {
        {50, false, 600, 50, -1},  // room enough: at its offset, full length
        {590, false, 600, -1, -2}, // beyond the end: pulled back to end there
        {0, true, 600, 0, -1},     // at the start: its full length
        {0, true, 100, 0, -2},     // longer than the row: start to end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        auto bar = MakeBar(1, 3, c.chevron);
        CQelDockLayout row(&site, 0);
        row.AddBar(bar.get());
        EXPECT_TRUE(bar->IsDocked());
        bar->SetRowOffset(c.offset);
        row.SetItemRect(RECT{0, 0, c.rowWidth, 28});
        const int full = FullWidth(*bar);
        const RECT r = bar->GetBarRect();
        EXPECT_EQ(r.left, c.left == -1 ? c.rowWidth - full : c.left);
        const int right = c.right == -1 ? int(r.left) + full : c.rowWidth;
        EXPECT_EQ(r.right, right);
    }
}

TEST(DockLayout, BarsDoNotOverlapAndAFullRowIsOverfull)
{
    SiteOwner owner;
    CQelDockSite site(&owner, 1);
    auto a = MakeBar(1, 2, false);
    auto b = MakeBar(2, 2, false);
    CQelDockLayout row(&site, 0);
    row.AddBar(a.get());
    row.AddBar(b.get());
    a->SetRowOffset(0);
    b->SetRowOffset(10);
    const int full = FullWidth(*a) + FullWidth(*b);
    row.SetItemRect(RECT{0, 0, 600, 28});
    EXPECT_EQ(b->GetBarRect().left, a->GetBarRect().right + 1);
    // Overfull only when the full lengths exceed the row.
    row.SetItemRect(RECT{0, 0, full, 28});
    EXPECT_FALSE(row.IsOverfull());
    row.SetItemRect(RECT{0, 0, full - 1, 28});
    EXPECT_TRUE(row.IsOverfull());
    EXPECT_LE(b->GetBarRect().right, full - 1);

    EXPECT_FALSE(row.MoveBar(a.get(), 0, false));
    row.SetItemRect(RECT{0, 0, 600, 28});
    EXPECT_TRUE(row.MoveBar(b.get(), 300, true));
    EXPECT_EQ(b->GetBarRect().left, 300);

    // Leaving the row records the neighbours; InsertBarByNeighbour puts it
    // back beside them.
    ASSERT_TRUE(row.DetachBar(a.get()));
    EXPECT_FALSE(a->IsDocked());
    EXPECT_EQ(a->GetNextNeighbourId(), 2);
    EXPECT_EQ(a->GetPrevNeighbourId(), -1);
    EXPECT_TRUE(row.InsertBarByNeighbour(a.get()));
    EXPECT_EQ(row.GetBarAt(0), a.get());
    EXPECT_TRUE(a->IsDocked());

    // Rows that only change their bars keep the bars' items; a row let go
    // of with its site takes them.
    const int items = b->GetItemCount();
    ASSERT_GT(items, 0);
    row.DetachAllBars();
    EXPECT_EQ(b->GetItemCount(), items);
    EXPECT_EQ(row.GetBarCount(), 0);
    row.AddBar(a.get());
    row.AddBar(b.get());
    row.DetachAllBars(true);
    EXPECT_EQ(b->GetItemCount(), 0);
    EXPECT_FALSE(b->IsDocked());
}

// However a drag or a stored layout placed them, the bars of a row stay
// inside it at no less than their smallest length, and a row too short for
// its bars gives the last ones rows of their own.
TEST(DockLayout, EveryBarStaysWithinReach)
{
    SiteOwner owner;
    CQelDockSite site(&owner, 1);
    auto a = MakeBar(1, 6);
    auto b = MakeBar(2, 6);
    site.AddBarToRow(a.get(), -1);
    site.AddBarToRow(b.get(), 0);
    CQelDockLayout* row = site.GetRowAt(0);
    const int least = int(b->GetMinBarSize(true).cx);
    for (const int offset : {400, 10000}) {
        SCOPED_TRACE(offset);
        // Dragged along the row and far beyond its end.
        site.SetItemRect(RECT{0, 0, 400, 300});
        row->MoveBar(b.get(), offset, true);
        for (int pass = 0; pass < 2; ++pass) {
            const RECT ra = a->GetBarRect(), rb = b->GetBarRect();
            EXPECT_GE(ra.left, 0);
            EXPECT_LE(ra.right, rb.left);
            EXPECT_LE(rb.right, 400);
            EXPECT_GE(rb.right - rb.left, least);
            EXPECT_GE(ra.right - ra.left, int(a->GetMinBarSize(true).cx));
            // Laid out again (the next paint, a restart) it stays so.
            row->InvalidateSize();
        }
    }
    // Too short for both at their smallest: the second gets a row of its own.
    site.SetItemRect(RECT{0, 0, least + least / 2, 300});
    EXPECT_EQ(site.GetRowCount(), 2);
    EXPECT_EQ(site.FindRowOfBar(b.get()), site.GetRowAt(1));
    EXPECT_GE(b->GetBarRect().right - b->GetBarRect().left, least);
    site.Reset();
}

// A row too short for its bars at full length packs them at their lengths;
// with the frame's bar-shrinking option on, or once asked by the manager,
// it shrinks them in proportion.
TEST(DockLayout, AnOverfullRowShrinksByTheFrameOptionOrOnRequest)
{
    for (const int mode : {0, 1, 2}) { // 0 packed, 1 the option, 2 a request
        SCOPED_TRACE(mode);
        ManagerFrame frame;
        frame.site.barShrink = mode == 1;
        CQelFrameBarManager manager(&frame);
        CQelDockSite* site = manager.GetDockSite(1);
        auto a = MakeBar(1, 6);
        auto b = MakeBar(2, 6);
        site->AddBarToRow(a.get(), -1);
        site->AddBarToRow(b.get(), 0);
        CQelDockLayout* row = site->GetRowAt(0);
        const int width = (FullWidth(*a) + FullWidth(*b)) * 3 / 4;
        if (mode == 2) manager.OnBarShrinkChanged(true);
        EXPECT_EQ(row->IsShrinkRequested(), mode == 2);
        manager.RecalcLayout(RECT{0, 0, width, 600});
        ASSERT_TRUE(row->IsOverfull());
        EXPECT_FALSE(row->IsShrinkRequested());
        const RECT ra = a->GetBarRect(), rb = b->GetBarRect();
        if (mode == 0) {
            // Packed: the last bar keeps its full length at the row's end.
            EXPECT_EQ(rb.right - rb.left, FullWidth(*b));
            EXPECT_LT(ra.right - ra.left, FullWidth(*a));
        } else {
            // Both shrunk by the same share.
            EXPECT_LT(ra.right - ra.left, FullWidth(*a));
            EXPECT_NEAR(ra.right - ra.left, rb.right - rb.left, 2);
        }
        EXPECT_LE(ra.right, rb.left);
        EXPECT_EQ(rb.right, width);
        site->Reset();
    }
}

// Dragging a bar along a row of shrunk bars shifts length between its
// neighbours; a row jammed at the bars' minimum packs them instead.
TEST(DockLayout, ABarMovedInAnOverfullRowShiftsLengthBetweenItsNeighbours)
{
    SiteOwner owner;
    CQelDockSite site(&owner, 1);
    auto a = MakeBar(1, 6);
    auto b = MakeBar(2, 6);
    auto c = MakeBar(3, 6);
    CQelDockLayout row(&site, 0);
    for (CQelToolBar* bar : {a.get(), b.get(), c.get()})
        row.AddBar(bar);
    const int width = (FullWidth(*a) * 3) * 3 / 4;
    row.SetShrinkRequested(true);
    row.SetItemRect(RECT{0, 0, width, 28});
    ASSERT_TRUE(row.IsOverfull());
    const RECT a0 = a->GetBarRect(), b0 = b->GetBarRect(), c0 = c->GetBarRect();
    ASSERT_LT(a0.right - a0.left, FullWidth(*a));

    // Toward the start: the first bar gives up the length, the last takes it.
    ASSERT_TRUE(row.MoveBar(b.get(), -20, false));
    EXPECT_EQ(a->GetBarRect().left, a0.left);
    EXPECT_EQ(a->GetBarRect().right, a0.right - 20);
    EXPECT_EQ(b->GetBarRect().left, a0.right - 20 + 1);
    EXPECT_EQ(b->GetBarRect().right - b->GetBarRect().left, b0.right - b0.left);
    EXPECT_EQ(c->GetBarRect().right, c0.right);
    EXPECT_EQ(c->GetBarRect().left, b->GetBarRect().right + 1);
    // And back toward the end: every bar is where it was.
    ASSERT_TRUE(row.MoveBar(b.get(), 20, false));
    EXPECT_EQ(a->GetBarRect().right, a0.right);
    EXPECT_EQ(b->GetBarRect().left, b0.left);
    EXPECT_EQ(c->GetBarRect().left, c0.left);
    // The first bar moved toward the start changes nothing.
    EXPECT_TRUE(row.MoveBar(a.get(), -20, false));
    EXPECT_EQ(a->GetBarRect().left, a0.left);
    EXPECT_EQ(a->GetBarRect().right, a0.right);

    // Squeezed to the bars' minimum lengths: a move toward the end packs
    // them at their minimum from the row's end.
    const int least = int(a->GetMinBarSize(true).cx);
    row.SetShrinkRequested(true);
    row.SetItemRect(RECT{0, 0, least * 3 + 2, 28});
    ASSERT_TRUE(row.MoveBar(b.get(), 10, false));
    EXPECT_EQ(c->GetBarRect().right, least * 3 + 2);
    EXPECT_EQ(c->GetBarRect().right - c->GetBarRect().left, least);
    EXPECT_EQ(b->GetBarRect().right, c->GetBarRect().left - 1);
    EXPECT_EQ(b->GetBarRect().right - b->GetBarRect().left, least);
    row.DetachAllBars();
}

TEST(DockSite, StacksRowsFromItsEdgeAndDropsEmptyRows)
{
    SiteOwner owner;
    CQelDockSite top(&owner, 1);
    CQelDockSite bottom(&owner, 3);
    // Empty: no thickness; a drop within 10 pixels of the edge still hits.
    top.SetItemRect(RECT{0, 0, 600, 400});
    EXPECT_EQ(top.GetItemRect().bottom, 0);
    EXPECT_TRUE(top.HitTestForDrop(POINT{100, 9}));
    EXPECT_FALSE(top.HitTestForDrop(POINT{100, 11}));

    auto a = MakeBar(1, 2);
    auto b = MakeBar(2, 2);
    auto c = MakeBar(3, 2);
    EXPECT_EQ(top.AddBarToRow(a.get(), -1), 1);
    EXPECT_EQ(top.AddBarToRow(b.get(), 0), 1); // the existing row
    EXPECT_EQ(top.AddBarToRow(c.get(), -1), 2);
    top.SetItemRect(RECT{0, 0, 600, 400});
    const int thickness = int(a->GetThickness());
    EXPECT_EQ(top.GetItemRect().bottom, 2 * thickness);
    EXPECT_EQ(c->GetBarRect().top, thickness);

    auto d = MakeBar(4, 2);
    bottom.AddBarToRow(d.get(), -1);
    bottom.SetItemRect(RECT{0, 0, 600, 400});
    EXPECT_EQ(bottom.GetItemRect().top, 400 - thickness);
    EXPECT_EQ(d->GetBarRect().bottom, 400);

    // Undocking the last bar of a row drops the row; docking again goes
    // beside the remembered neighbour.
    EXPECT_TRUE(top.DockOrUndock(c.get(), false));
    EXPECT_EQ(top.GetRowCount(), 1);
    EXPECT_TRUE(top.DockOrUndock(b.get(), false));
    EXPECT_TRUE(top.DockOrUndock(b.get(), true));
    EXPECT_EQ(top.FindRowOfBar(b.get()), top.GetRowAt(0));
    top.Reset();
    bottom.Reset();
    EXPECT_EQ(top.GetRowCount(), 0);
}

// Which half of a site (across its edge) a point is on, for each side: the
// half toward the client area is "after".
TEST(DockSite, TellsWhichSideOfItsMiddleAPointIsOn)
{
    SiteOwner owner;
    struct Case
    {
        int side;
        int inward; // the point's distance from the middle toward the client area
        bool answer;
        bool after;
    };
    const Case cases[] = {
        {1, 3, true, true},   {1, -3, true, false}, {1, 0, false, false}, {3, 3, true, true},
        {3, -3, true, false}, {0, 3, true, true},   {0, -3, true, false}, {2, 3, true, true},
        {2, -3, true, false}, {2, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << ", " << c.inward << " inward");
        CQelDockSite site(&owner, c.side);
        auto bar = MakeBar(1, 2);
        site.AddBarToRow(bar.get(), -1);
        site.SetItemRect(RECT{0, 0, 600, 400});
        // One row along the edge of a 600 x 400 area.
        const RECT r = site.GetOccupiedRect();
        POINT point{300, 200};
        switch (c.side) {
        case 0:
            point.x = r.left + (r.right - r.left) / 2 + c.inward;
            break;
        case 1:
            point.y = r.top + (r.bottom - r.top) / 2 + c.inward;
            break;
        case 2:
            point.x = r.left + (r.right - r.left) / 2 - c.inward;
            break;
        default:
            point.y = r.top + (r.bottom - r.top) / 2 - c.inward;
            break;
        }
        bool after = !c.after;
        EXPECT_EQ(site.IsBeyondMiddle(point, after), c.answer);
        EXPECT_EQ(after, c.answer ? c.after : !c.after); // left alone on the middle
    }
    // An empty site has no thickness: every point is on the edge's side.
    CQelDockSite empty(&owner, 1);
    empty.SetItemRect(RECT{0, 0, 600, 400});
    bool after = true;
    EXPECT_TRUE(empty.IsBeyondMiddle(POINT{50, 30}, after));
    EXPECT_FALSE(after);
}

// A bar dropped on a site gets a row of its own: after the innermost row
// when the pointer is beyond the middle, else in front of every row (which
// a bar with a later row key may not take); the pointer follows the bar.
TEST(DockSite, ADroppedBarGetsARowOfItsOwnBySideOfTheMiddle)
{
    SiteOwner owner;
    CQelDockSite top(&owner, 1);
    auto first = MakeBar(1, 2);
    first->SetRowKey(5);
    top.AddBarToRow(first.get(), -1);
    top.SetItemRect(RECT{0, 0, 600, 400});
    const int thickness = int(first->GetThickness());
    const RECT occupied = top.GetOccupiedRect();
    ASSERT_EQ(occupied.bottom, thickness);

    // Beyond the middle: after the row; the pointer moves down by half a
    // bar's thickness; the offset is kept, less half the gripper.
    auto inner = MakeBar(2, 2);
    POINT moved{};
    const POINT below{100, thickness - 1};
    ASSERT_TRUE(top.DropBarAtPoint(inner.get(), 200, below, &moved));
    ASSERT_EQ(top.GetRowCount(), 2);
    EXPECT_EQ(top.FindRowOfBar(inner.get()), top.GetRowAt(1));
    EXPECT_EQ(moved.y, below.y + QelSkinMetric(0x10009) / 2);
    EXPECT_EQ(inner->GetRowOffset(), 200 - int(inner->GetGripperItem()->CalcSize().cx / 2));
    EXPECT_EQ(inner->GetDockSide(), 1);

    // On the edge's side: in front, for a bar whose key does not come after
    // the first row's; a later key is refused.
    top.SetItemRect(RECT{0, 0, 600, 400});
    auto early = MakeBar(3, 2);
    early->SetRowKey(5);
    ASSERT_TRUE(top.DropBarAtPoint(early.get(), 0, POINT{100, 1}, &moved));
    EXPECT_EQ(top.FindRowOfBar(early.get()), top.GetRowAt(0));
    EXPECT_EQ(moved.y, 1); // no move on the top site
    auto late = MakeBar(4, 2);
    late->SetRowKey(6);
    top.SetItemRect(RECT{0, 0, 600, 400});
    EXPECT_FALSE(top.DropBarAtPoint(late.get(), 0, POINT{100, 1}, &moved));
    EXPECT_EQ(top.GetRowCount(), 3);
    EXPECT_FALSE(top.DropBarAtPoint(nullptr, 0, POINT{100, 1}, &moved));

    // A bottom site: beyond the middle (upward) the new row goes in front.
    CQelDockSite bottom(&owner, 3);
    auto low = MakeBar(5, 2);
    bottom.AddBarToRow(low.get(), -1);
    bottom.SetItemRect(RECT{0, 0, 600, 400});
    auto up = MakeBar(6, 2);
    up->SetRowKey(low->GetRowKey());
    ASSERT_TRUE(bottom.DropBarAtPoint(up.get(), 0, POINT{100, 400 - thickness + 1}, &moved));
    EXPECT_EQ(bottom.FindRowOfBar(up.get()), bottom.GetRowAt(0));
    EXPECT_EQ(moved.y, 400 - thickness + 1 - int(up->GetFullBarSize().cy / 2));
    top.Reset();
    bottom.Reset();
}

// Rows and bars are found by a screen point; two rows change places; the
// task pane is found among the bars; what the site hears goes to the rows.
TEST(DockSite, FindsRowsAndBarsByScreenPointAndSwapsRows)
{
    QelFrameFakes::RecordingWindow window;
    struct WindowOwner : SiteOwner
    {
        HWND window = nullptr;
        HWND GetFrameWindow() override { return window; }
    } owner;
    owner.window = window.hwnd;
    RECT origin{};
    ASSERT_TRUE(QelGetWindowScreenRect(window.hwnd, &origin));
    CQelDockSite top(&owner, 1);
    auto a = MakeBar(1, 2);
    auto b = MakeBar(2, 2);
    top.AddBarToRow(a.get(), -1);
    top.AddBarToRow(b.get(), -1);
    top.SetItemRect(RECT{0, 0, 600, 400});
    const RECT second = b->GetBarRect();
    const POINT screen{origin.left + second.left + 2, origin.top + second.top + 2};
    EXPECT_EQ(top.RowFromScreenPoint(screen), top.GetRowAt(1));
    EXPECT_EQ(top.GetRowAt(1)->BarFromScreenPoint(screen), b.get());
    EXPECT_EQ(top.GetRowAt(0)->BarFromScreenPoint(screen), nullptr);

    CQelDockLayout* rowA = top.GetRowAt(0);
    CQelDockLayout* rowB = top.GetRowAt(1);
    EXPECT_TRUE(top.SwapRows(rowA, rowB));
    EXPECT_EQ(top.GetRowAt(0), rowB);
    EXPECT_EQ(b->GetBarRect().top, 0); // laid out again at once
    CQelDockLayout foreign(&top, 0);
    EXPECT_FALSE(top.SwapRows(rowA, &foreign));

    // A row that takes a bar makes it the bar's place again.
    a->SetSavedValue2(0);
    CQelDockLayout extra(&top, 0);
    extra.AddBar(a.get());
    EXPECT_EQ(a->GetSavedValue2(), CQelDockLayout::kSavedValueInRow);
    extra.RemoveBar(a.get());

    EXPECT_EQ(top.FindTaskPaneBar(), nullptr);
    auto pane = std::make_unique<CQelToolBar>(QEL_BAR_TASKPANE, 9, 0, u"", 1, nullptr);
    top.AddBarToRow(pane.get(), 0);
    EXPECT_EQ(top.FindTaskPaneBar(), pane.get());

    // The site hands the release of the keyboard to every row's bars.
    struct FocusBar final : CQelToolBar
    {
        int releases = 0;
        FocusBar() : CQelToolBar(QEL_BAR_TOOLBAR, 10, 0, u"", 1, nullptr) {}
        void ReleaseFocus() override { ++releases; }
    } inFirstRow, inNewRow;
    top.AddBarToRow(&inFirstRow, 0);
    top.AddBarToRow(&inNewRow, -1);
    top.ReleaseFocus();
    EXPECT_EQ(inFirstRow.releases, 1);
    EXPECT_EQ(inNewRow.releases, 1);
    top.Reset();
}

// The four sites around a rectangle: the top site along its top, the bottom
// site above the status bar, the left and right sites between them; the
// document takes the rest (less the margins), and a drop outside the
// rectangle lands on no site.
TEST(DockSites, LayOutAroundTheRectangleAndFindTheDropSite)
{
    SiteOwner owner;
    CQelDockSites sites(&owner);
    auto first = MakeBar(1, 2);
    auto second = MakeBar(2, 2);
    auto left = MakeBar(3, 2);
    auto bottom = MakeBar(4, 2);
    first->Dock(nullptr, 1);
    second->Dock(nullptr, 1);
    left->Dock(nullptr, 0);
    bottom->Dock(nullptr, 3);
    CQelDockLayout* row = sites.AddBarToRow(first.get(), 1, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(sites.AddBarToRow(second.get(), 1, row), row); // joins the row
    EXPECT_NE(sites.AddBarToRow(left.get(), 0, nullptr), nullptr);
    EXPECT_NE(sites.AddBarToRow(bottom.get(), 3, nullptr), nullptr);
    EXPECT_EQ(sites.Get(1)->GetRowCount(), 1);

    sites.SetLayoutRect(RECT{0, 0, 800, 600});
    const LONG thickness = LONG(first->GetThickness());
    EXPECT_EQ(sites.PlaceTopSite(), thickness);
    sites.PlaceOtherSites(24);
    const RECT doc = sites.GetDocumentRect();
    EXPECT_EQ(doc.top, thickness);
    EXPECT_EQ(doc.bottom, 600 - 24 - thickness);
    EXPECT_GT(doc.left, 0);
    EXPECT_EQ(doc.left, sites.GetRect(0).right);
    EXPECT_EQ(doc.right, 800);
    EXPECT_EQ(left->GetBarRect().top, thickness);
    sites.SetMargins(RECT{1, 2, 3, 4});
    const RECT free = sites.GetFreeRect();
    EXPECT_EQ(free.left, doc.left + 1);
    EXPECT_EQ(free.top, doc.top + 2);
    EXPECT_EQ(free.right, doc.right - 3);
    EXPECT_EQ(free.bottom, doc.bottom - 4);
    // The status bar's height goes below the bottom site.
    EXPECT_EQ(sites.GetMinSize(24).cy, sites.GetMinSize(0).cy + 24);

    EXPECT_EQ(sites.SiteAt(POINT{400, 1}), sites.Get(1));
    EXPECT_TRUE(sites.AnyContains(POINT{400, 1}));
    EXPECT_EQ(sites.SiteAt(POINT{400, 300}), nullptr);
    EXPECT_EQ(sites.FindDropSite(POINT{400, 1}), sites.Get(1));
    EXPECT_EQ(sites.FindDropSite(POINT{400, 599 - 24}), sites.Get(3));
    sites.SetLayoutRect(RECT{500, 0, 800, 600});
    EXPECT_EQ(sites.FindDropSite(POINT{400, 1}), nullptr);
    EXPECT_EQ(sites.SiteAt(POINT{400, 1}), sites.Get(1));

    sites.ResetAll();
    EXPECT_EQ(sites.Get(1)->GetRowCount(), 0);
    EXPECT_EQ(sites.Get(0)->GetRowCount(), 0);
}

TEST(BarManager, LaysOutSitesAroundTheViewAndBuildsTheDefaultLayout)
{
    ManagerFrame frame;
    CQelFrameBarManager manager(&frame);
    ASSERT_TRUE(manager.RegisterToolbarSet(u"Set", kTable, nullptr, 0));
    EXPECT_FALSE(manager.RegisterToolbarSet(u"Set", nullptr, nullptr, 0)); // the first stays
    EXPECT_EQ(manager.CountUsableToolbarSets(), 1);
    ASSERT_TRUE(manager.SelectToolbarSet(u"Set"));
    EXPECT_FALSE(manager.SelectToolbarSet(u"Set"));
    EXPECT_FALSE(manager.SelectToolbarSet(u"Missing"));

    // Bars 100 and 101 share the top row, 102 docks at the bottom, 103 is
    // made but not shown.
    EXPECT_EQ(manager.GetDockSite(1)->GetRowCount(), 1);
    EXPECT_EQ(manager.GetDockSite(1)->GetRowAt(0)->GetBarCount(), 2);
    EXPECT_EQ(manager.GetDockSite(3)->GetRowCount(), 1);
    EXPECT_NE(manager.GetBars().FindBar(103), nullptr);
    EXPECT_EQ(manager.GetOrCreateBar(103), manager.GetBars().FindBar(103));
    EXPECT_FALSE(manager.GetOrCreateBar(103)->IsDocked());
    EXPECT_EQ(manager.GetOrCreateBar(999), nullptr);
    EXPECT_EQ(manager.GetBars().GetBarCount(), 4);

    manager.RecalcLayout(RECT{0, 0, 800, 600});
    const RECT view = manager.GetDockClientRect();
    const int thickness = manager.GetOrCreateBar(100)->GetThickness();
    EXPECT_EQ(view.top, thickness);
    EXPECT_EQ(view.bottom, 600 - frame.status - thickness);
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(view.right, 800);
    EXPECT_EQ(frame.statusRect.bottom, 600);

    // Hiding the bottom bar gives its band to the view; with no status bar
    // the bottom site sits on the frame's bottom edge.
    ASSERT_TRUE(manager.RuzuBar(102, false));
    frame.status = 0;
    manager.RecalcLayout(RECT{0, 0, 800, 601});
    EXPECT_EQ(manager.GetDockClientRect().bottom, 601);
    EXPECT_TRUE(manager.RuzuBar(102, true));
    EXPECT_TRUE(manager.GetOrCreateBar(102)->IsDocked());

    // The docked bar under a point; the keyboard bar without a menu-style
    // bar is the first docked one.
    const RECT r = manager.GetOrCreateBar(101)->GetBarRect();
    EXPECT_EQ(manager.HitTestBars(POINT{r.left + 1, r.top + 1}), manager.GetOrCreateBar(101));
    EXPECT_EQ(manager.QueryMenuBar(), manager.GetOrCreateBar(100));
    EXPECT_TRUE(manager.DestroyBar(100));
    EXPECT_FALSE(manager.DestroyBar(100));
    manager.DestroyAllBars();
    EXPECT_EQ(manager.GetBars().GetBarCount(), 0);
}

TEST(BarManager, ControlItemsKeepTheirCommandAndCallbacksAreKeptByKey)
{
    ManagerFrame frame;
    CQelFrameBarManager manager(&frame);
    EXPECT_EQ(manager.GetCallback(0), nullptr);
    EXPECT_EQ(manager.CreateControlItemEx(0x7400, 45), nullptr);
    std::vector<int> asked;
    manager.SetCallback(0, [&](int id) {
        asked.push_back(id);
        return id + 1;
    });
    // The key-0 callback is the colour grids' source; it does not change
    // the command an item is made for.
    const std::unique_ptr<CQelFrameCtrlItem> item = manager.CreateControlItem(-0x7400);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(item->GetCommandId(), -0x7400);
    ASSERT_NE(manager.GetCallback(0), nullptr);
    EXPECT_EQ((*manager.GetCallback(0))(5), 6);
    manager.SetCallback(0, nullptr);
    EXPECT_EQ(manager.GetCallback(0), nullptr);
    EXPECT_EQ(manager.GetDefaultToolbarSet(), u"DefaultSet");
}

TEST(FrameWindowList, TilesInANearSquareGrid)
{
    const RECT area{0, 0, 1200, 900};
    struct Case
    {
        int orientation;
        int count;
        std::vector<RECT> rects;
    };
    const Case cases[] = {
        // One row with one window over a row with two.
        {1, 3, {{0, 0, 1200, 450}, {0, 450, 600, 900}, {600, 450, 1200, 900}}},
        // A column of two windows and a column of three.
        {0,
         5,
         {{0, 0, 600, 450},
          {0, 450, 600, 900},
          {600, 0, 1200, 300},
          {600, 300, 1200, 600},
          {600, 600, 1200, 900}}},
        // Two windows swap the orientation: stacked in a single column.
        {1, 2, {{0, 0, 1200, 450}, {0, 450, 1200, 900}}},
        {0, 0, {}},
        {2, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orientation << " " << c.count);
        const std::vector<RECT> rects = QelTileRects(c.orientation, c.count, area);
        ASSERT_EQ(rects.size(), c.rects.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i].left, c.rects[i].left);
            EXPECT_EQ(rects[i].top, c.rects[i].top);
            EXPECT_EQ(rects[i].right, c.rects[i].right);
            EXPECT_EQ(rects[i].bottom, c.rects[i].bottom);
        }
    }
}

TEST(FrameWindowList, ActivationMovesAFrameToTheFront)
{
    std::vector<CQelFrame*> told;
    CQelFrameWindowList list([&](CQelFrame* frame) { told.push_back(frame); });
    CQelFrame frames[3];
    CQelFrame* a = &frames[0];
    CQelFrame* b = &frames[1];
    CQelFrame* c = &frames[2];
    EXPECT_TRUE(list.Add(a));
    EXPECT_TRUE(list.Add(b));
    EXPECT_TRUE(list.Add(c));
    EXPECT_FALSE(list.Add(a));
    list.ActivateFrame(c);
    EXPECT_EQ(list.GetFirst(), c);
    EXPECT_EQ(list.GetAt(1), a);
    EXPECT_EQ(list.GetAt(2), b);
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(told, std::vector<CQelFrame*>{c});
    list.SetLocked(true);
    list.ActivateFrame(b);
    EXPECT_EQ(list.GetFirst(), c);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    EXPECT_TRUE(list.Remove(a));
    EXPECT_FALSE(list.Remove(a));
    EXPECT_EQ(list.GetCount(), 2);
}

namespace {

// A dock layout stored into memory and read back.
struct LayoutArchive
{
    CQelMemoryIO io{std::malloc(1), 0};
    std::unique_ptr<CQelBufStream> stream = std::make_unique<CQelBufStream>(&io, 4096);
    CQelBarArchive archive;
    LayoutArchive() { archive.stream = stream.get(); }
    void Rewind()
    {
        stream = std::make_unique<CQelBufStream>(&io, 4096);
        io.Seek(0, 0);
        archive.stream = stream.get();
        archive.storing = false;
    }
};

std::vector<int> RowIds(CQelFrameBarManager& manager, int side, int row)
{
    std::vector<int> ids;
    CQelDockLayout* r = manager.GetDockSite(side)->GetRowAt(row);
    for (int i = 0; r && i < r->GetBarCount(); ++i)
        ids.push_back(r->GetBarAt(i)->GetBarId());
    return ids;
}

} // namespace

TEST(BarManager, DockLayoutRoundTripsAndADamagedOneFallsBackToTheDefault)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    ManagerFrame frame;
    CQelFrameBarManager stored(&frame);
    stored.RegisterToolbarSet(u"Set", kTable, nullptr, 0);
    stored.SelectToolbarSet(u"Set");
    // A layout unlike the default: bar 101 in a row of its own at an
    // offset, bar 102 hidden, a button removed from bar 100.
    CQelToolBar* moved = stored.GetOrCreateBar(101);
    stored.RuzuBar(101, false);
    moved->SetRowOffset(120);
    stored.GetDockSite(1)->AddBarToRow(moved, -1);
    stored.RuzuBar(102, false);
    ASSERT_TRUE(stored.GetOrCreateBar(100)->RemoveItemAt(2));
    LayoutArchive a;
    a.archive.storing = true;
    ASSERT_TRUE(stored.SerializeDockLayout(a.archive));
    const LONG size = a.io.GetSize();

    a.Rewind();
    CQelFrameBarManager loaded(&frame);
    loaded.RegisterToolbarSet(u"Set", kTable, nullptr, 0);
    loaded.SelectToolbarSet(u"Set");
    ASSERT_TRUE(loaded.SerializeDockLayout(a.archive));
    EXPECT_EQ(RowIds(loaded, 1, 0), std::vector<int>{100});
    EXPECT_EQ(RowIds(loaded, 1, 1), std::vector<int>{101});
    EXPECT_EQ(loaded.GetDockSite(3)->GetRowCount(), 0);
    EXPECT_FALSE(loaded.GetOrCreateBar(102)->IsDocked());
    EXPECT_EQ(loaded.GetOrCreateBar(101)->GetRowOffset(), 120);
    CQelToolBar* bar = loaded.GetOrCreateBar(100);
    ASSERT_EQ(bar->GetItemCount(), 4); // gripper, two buttons, chevron
    EXPECT_EQ(bar->GetItem(1)->GetCommandId(), 0x7300);
    EXPECT_EQ(bar->GetItem(2)->GetCommandId(), 0x7302);
    EXPECT_EQ(bar->GetChevronItem()->GetItemType(), 15);

    // Cut short anywhere before the workspace host's part that closes the
    // record (here its count of no command groups), or with a count beyond
    // the limits, the layout is refused and the set's own layout stands.
    a.Rewind();
    std::vector<char> bytes(static_cast<size_t>(size));
    ASSERT_EQ(a.stream->Read(bytes.data(), size), size);
    for (const LONG cut : {LONG(4), LONG(40), size / 2, size - 8}) {
        SCOPED_TRACE(cut);
        LayoutArchive t;
        ASSERT_EQ(t.stream->Write(bytes.data(), cut), cut);
        t.Rewind();
        CQelFrameBarManager damaged(&frame);
        damaged.RegisterToolbarSet(u"Set", kTable, nullptr, 0);
        damaged.SelectToolbarSet(u"Set");
        EXPECT_FALSE(damaged.SerializeDockLayout(t.archive));
        EXPECT_EQ(RowIds(damaged, 1, 0), (std::vector<int>{100, 101}));
        EXPECT_EQ(RowIds(damaged, 3, 0), std::vector<int>{102});
    }
    // A host part cut short leaves the host as it was and the bars as read.
    {
        LayoutArchive t;
        ASSERT_EQ(t.stream->Write(bytes.data(), size - 4), size - 4);
        t.Rewind();
        CQelFrameBarManager cut(&frame);
        cut.RegisterToolbarSet(u"Set", kTable, nullptr, 0);
        cut.SelectToolbarSet(u"Set");
        EXPECT_TRUE(cut.SerializeDockLayout(t.archive));
        EXPECT_EQ(RowIds(cut, 1, 1), std::vector<int>{101});
        EXPECT_FALSE(cut.GetOrCreateBar(102)->IsDocked());
    }
    LayoutArchive huge;
    huge.archive.storing = true;
    ASSERT_TRUE(StreamWriteInt32(*huge.stream, 0x7FFFFFFF));
    huge.Rewind();
    CQelFrameBarManager refused(&frame);
    EXPECT_FALSE(refused.SerializeDockLayout(huge.archive));
    EXPECT_EQ(refused.GetBars().GetBarCount(), 0);
}
