// The command bar: the layout of a docked bar that fits and one that shrinks
// behind its chevron, hit testing and mouse routing, the command-state pass,
// mnemonics, the keyboard mode and the editing of its item list.
#include "frame/bars/toolbar.h"

#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/controls/chevronitem.h"
#include "frame/controls/glyphitems.h"
#include "frame/controls/hostedctrlitem.h"
#include "frame/menus/ctrlitemfactory.h"
#include "framefakes.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/textcontrol.h"
#include "platform/ui/tooltip.h"
#include "platform/win/resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using QelFrameFakes::Host;

constexpr int kButtonWidth = 40;

std::unique_ptr<CQelFrameCtrlItem> MakeItem(int id, int type, int width, uint32_t style = 0)
{
    const QelCtrlItemDesc desc{id, width, 0, uint16_t(type), 0, style, {}};
    CQelCommandInfo info;
    info.id = id;
    info.desc = const_cast<QelCtrlItemDesc*>(&desc);
    switch (type) {
    case 2:
        return std::make_unique<CQelSeparatorItem>(info);
    case 14:
        return std::make_unique<CQelGripperItem>(info);
    case 15:
        return std::make_unique<CQelBarChevronItem>(info);
    default:
        return std::make_unique<CQelFrameCtrlItem>(info);
    }
}

// The command id of the first test button; the others follow it.
constexpr int kFirstButton = 0x7000;

// A docked top bar: gripper, the buttons (ids kFirstButton + i) and the chevron,
// hosted by a recording window.
struct BarFixture
{
    Host host;
    CQelToolBar bar{QEL_BAR_TOOLBAR, 7, 0, u"Test", 1, &host.manager};

    explicit BarFixture(int buttons = 4)
    {
        // The frame's own items (separators) as the program loads them.
        GetCommandInfoRegistry()->LoadCtrlItemDescs();
        bar.SetHostWindow(host.window.hwnd);
        bar.SetDocked(true);
        bar.InsertItem(MakeItem(24192, 14, 0), -1);
        for (int i = 0; i < buttons; ++i)
            bar.InsertItem(MakeItem(kFirstButton + i, 0, kButtonWidth), -1);
        bar.InsertItem(MakeItem(24193, 15, 0), -1);
    }
    int Gripper() { return int(bar.GetGripperItem()->CalcSize().cx); }
    int Chevron() { return int(bar.GetChevronItem()->CalcSize().cx); }
    int Margins() { return int(bar.GetMargins().left + bar.GetMargins().right); }
    std::vector<CQelFrameCtrlItem*> Overflow()
    {
        void* face = nullptr;
        EXPECT_TRUE(bar.GetChevronItem()->QueryItem(QEL_QUERY_OVERFLOW, &face));
        return static_cast<IQelOverflowList*>(face)->GetItems();
    }
    CQelFrameItemMsg Msg(UINT message, POINT p)
    {
        CQelFrameItemMsg msg = host.Message(message, int(p.x), int(p.y));
        msg.host = &host.manager;
        return msg;
    }
    static POINT Centre(CQelFrameCtrlItem* item)
    {
        const RECT r = item->GetItemRect();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

struct Visitor : IQelItemVisitor
{
    std::vector<int> visited;
    void VisitItem(int, CQelFrameCtrlItem* item) override
    {
        visited.push_back(item->GetCommandId());
        EXPECT_EQ(item->GetCommandUI()->Enable(item->GetCommandId() % 2 == 0), S_OK);
    }
};

} // namespace

TEST(ToolBar, LaysOutWhatFitsAndHandsTheRestToTheChevron)
{
    // Widths relative to the bar that shows everything: the buttons that
    // stay are those that fit with the next button or with the chevron.
    struct Case
    {
        int lessThanFull;
        int shown; // command buttons left in front of the chevron
    };
    const Case cases[] = {{0, 4}, {1, 3}, {kButtonWidth, 2}, {2 * kButtonWidth, 1}, {3 * kButtonWidth, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lessThanFull);
        BarFixture f;
        const int full = f.Margins() + f.Gripper() + 4 * kButtonWidth;
        const RECT rect{10, 0, 10 + full - c.lessThanFull, 28};
        f.bar.SetItemRect(rect);
        EXPECT_EQ(f.bar.IsOverflowed(), c.shown < 4);
        ASSERT_NE(f.bar.GetLastVisibleItem(), nullptr);
        EXPECT_EQ(f.bar.GetLastVisibleItem(), f.bar.GetItem(c.shown));
        const std::vector<CQelFrameCtrlItem*> hidden = f.Overflow();
        ASSERT_EQ(int(hidden.size()), 4 - c.shown);
        for (size_t i = 0; i < hidden.size(); ++i)
            EXPECT_EQ(hidden[i], f.bar.GetItem(c.shown + 1 + int(i)));
        // The chevron stands flush with the right margin of an overflowed
        // bar, which then takes the whole width.
        if (c.shown < 4) {
            EXPECT_EQ(f.bar.GetChevronItem()->GetItemRect().right, rect.right - f.bar.GetMargins().right);
            EXPECT_EQ(f.bar.GetBarRect().right, rect.right);
        } else {
            EXPECT_EQ(f.bar.GetBarRect().right - f.bar.GetBarRect().left, full);
        }
        // Buttons follow each other from the gripper on.
        if (c.shown > 0) {
            EXPECT_EQ(f.bar.GetItem(1)->GetItemRect().left,
                      rect.left + f.bar.GetMargins().left + f.Gripper());
        }
    }
}

TEST(ToolBar, WideningBringsItemsBackAndFillRowTakesTheWholeLength)
{
    BarFixture f;
    f.bar.SetItemRect(RECT{0, 0, 100, 28});
    ASSERT_TRUE(f.bar.IsOverflowed());
    f.bar.SetItemRect(RECT{0, 0, 600, 28});
    EXPECT_FALSE(f.bar.IsOverflowed());
    EXPECT_TRUE(f.Overflow().empty());
    EXPECT_LT(f.bar.GetBarRect().right, 600);

    CQelToolBar fill(QEL_BAR_TOOLBAR, 8, CQelToolBar::kStyleFillRow, u"", 1, &f.host.manager);
    fill.InsertItem(MakeItem(24192, 14, 0), -1);
    fill.InsertItem(MakeItem(0x7100, 0, kButtonWidth), -1);
    fill.InsertItem(MakeItem(24193, 15, 0), -1);
    fill.SetItemRect(RECT{0, 0, 600, 28});
    EXPECT_TRUE(fill.IsFillRow());
    EXPECT_EQ(fill.GetBarRect().right, 600);
}

TEST(ToolBar, SameRectangleLaysOutOnceUntilTheSizeIsInvalidated)
{
    BarFixture f;
    f.bar.SetItemRect(RECT{0, 0, 400, 28});
    // The bar keeps the length it needs: laid out again in that rectangle,
    // it does nothing.
    const RECT rect = f.bar.GetBarRect();
    f.bar.SetItemRect(rect);
    CQelFrameCtrlItem* button = f.bar.GetItem(1);
    const RECT placed = button->GetItemRect();
    button->SetItemRect(RECT{0, 0, 1, 1});
    f.bar.SetItemRect(rect);
    EXPECT_EQ(button->GetItemRect().right, 1);
    f.bar.InvalidateSize();
    EXPECT_EQ(button->GetItemRect().left, placed.left);
    EXPECT_EQ(button->GetItemRect().right, placed.right);
}

TEST(ToolBar, GripperWiderThanTheBarIsSkippedNotOverflowed)
{
    BarFixture f;
    const int gripper = f.Gripper();
    // Room for neither the gripper nor a button with the chevron after it.
    f.bar.SetItemRect(RECT{0, 0, f.Margins() + gripper - 1, 28});
    EXPECT_TRUE(f.bar.IsOverflowed());
    EXPECT_EQ(f.bar.GetItem(0)->GetItemRect().right, 0);
    EXPECT_EQ(int(f.Overflow().size()), 4);
}

TEST(ToolBar, HitTestingFindsShownItemsOnly)
{
    BarFixture f;
    f.bar.SetItemRect(RECT{0, 0, f.Margins() + f.Gripper() + 2 * kButtonWidth + f.Chevron(), 28});
    ASSERT_TRUE(f.bar.IsOverflowed());
    CQelFrameCtrlItem* shown = f.bar.GetItem(1);
    EXPECT_EQ(f.bar.ItemFromPoint(BarFixture::Centre(shown)), shown);
    EXPECT_EQ(f.bar.ItemFromPoint(BarFixture::Centre(f.bar.GetChevronItem())), nullptr);
    EXPECT_EQ(f.bar.ItemFromPoint(POINT{5000, 10}), nullptr);
    EXPECT_TRUE(f.bar.HitTest(POINT{1, 1}));
    EXPECT_FALSE(f.bar.HitTest(POINT{1, 40}));
    EXPECT_EQ(f.bar.GetVisibleItem(1), shown);
    EXPECT_EQ(f.bar.GetVisibleItem(10), nullptr);
}

TEST(ToolBar, MouseMovesLeaveOneHotItemAndAClickRunsItsCommand)
{
    BarFixture f;
    f.bar.SetItemRect(RECT{0, 0, 400, 28});
    CQelFrameCtrlItem* a = f.bar.GetItem(1);
    CQelFrameCtrlItem* b = f.bar.GetItem(2);
    CQelFrameCtrlItem* c = f.bar.GetItem(3);
    f.bar.OnMouseMessage(f.Msg(WM_MOUSEMOVE, BarFixture::Centre(a)));
    EXPECT_TRUE(a->IsHot());
    c->SetDroppedDown(true, false);
    f.bar.OnMouseMessage(f.Msg(WM_MOUSEMOVE, BarFixture::Centre(b)));
    EXPECT_FALSE(a->IsHot());
    EXPECT_TRUE(b->IsHot());
    EXPECT_TRUE(c->IsHot()); // its drop-down is open
    c->SetDroppedDown(false, false);

    EXPECT_TRUE(f.bar.OnMouseMessage(f.Msg(WM_LBUTTONDOWN, BarFixture::Centre(b))));
    EXPECT_EQ(f.bar.GetCapturedItem(), b);
    f.bar.OnMouseMessage(f.Msg(WM_LBUTTONUP, BarFixture::Centre(b)));
    EXPECT_EQ(f.bar.GetCapturedItem(), nullptr);
    const auto commands = f.host.window.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), kFirstButton + 1);

    // A disabled button runs nothing and hands the focus back to the view.
    b->SetDisabled(true, false);
    EXPECT_FALSE(f.bar.OnMouseMessage(f.Msg(WM_LBUTTONDOWN, BarFixture::Centre(b))));
    f.bar.OnMouseMessage(f.Msg(WM_LBUTTONUP, BarFixture::Centre(b)));
    EXPECT_EQ(f.host.window.Commands().size(), 1u);
    EXPECT_GE(f.host.manager.site.focusReturns, 1);

    // Leaving the bar leaves no item hot.
    f.bar.OnMouseMessage(f.Msg(WM_MOUSELEAVE, POINT{}));
    EXPECT_EQ(f.bar.GetHotItem(), nullptr);
}

TEST(ToolBar, CustomisationSelectsInsteadOfRunning)
{
    BarFixture f;
    f.bar.SetItemRect(RECT{0, 0, 400, 28});
    f.host.manager.site.customizing = true;
    CQelFrameCtrlItem* b = f.bar.GetItem(2);
    f.bar.OnMouseMessage(f.Msg(WM_LBUTTONDOWN, BarFixture::Centre(b)));
    f.bar.OnMouseMessage(f.Msg(WM_LBUTTONUP, BarFixture::Centre(b)));
    EXPECT_EQ(f.bar.GetCustomizeItem(), b);
    EXPECT_TRUE(f.host.window.Commands().empty());
    // The press started the drag of the item, as the sheet's drag (mode 1);
    // a right click on another item picks it and opens its customisation
    // menu at the point in the frame window.
    EXPECT_EQ(f.host.manager.site.barDrags, std::vector<int>{1});
    CQelFrameCtrlItem* c = f.bar.GetItem(3);
    f.host.manager.site.window = f.host.window.hwnd;
    EXPECT_TRUE(f.bar.OnMouseMessage(f.Msg(WM_RBUTTONUP, BarFixture::Centre(c))));
    EXPECT_EQ(f.bar.GetCustomizeItem(), c);
    ASSERT_EQ(f.host.manager.site.customizeMenus.size(), 1u);
    EXPECT_EQ(f.host.manager.site.customizeMenus[0].x, BarFixture::Centre(c).x);
    EXPECT_EQ(f.host.manager.site.barDrags.size(), 1u);
    // Floating, its window elsewhere on the screen: the point is the frame's.
    QelFrameFakes::RecordingWindow floating;
    RECT frameRect{}, floatRect{};
    ASSERT_TRUE(QelGetWindowScreenRect(f.host.window.hwnd, &frameRect));
    QelSetWindowScreenRect(floating.hwnd, RECT{frameRect.left + 300, frameRect.top + 200,
                                               frameRect.left + 700, frameRect.top + 260});
    ASSERT_TRUE(QelGetWindowScreenRect(floating.hwnd, &floatRect));
    f.bar.Float(floating.hwnd);
    f.bar.SetFloatRect(floatRect);
    f.bar.LayoutFloatingGrid(SIZE{400, 60});
    const POINT at = BarFixture::Centre(c);
    f.bar.OnMouseMessage(f.Msg(WM_RBUTTONUP, at));
    ASSERT_EQ(f.host.manager.site.customizeMenus.size(), 2u);
    EXPECT_EQ(f.host.manager.site.customizeMenus[1].x, floatRect.left - frameRect.left + at.x);
    EXPECT_EQ(f.host.manager.site.customizeMenus[1].y, floatRect.top - frameRect.top + at.y);
    f.bar.Dock(f.host.window.hwnd, 1);
    f.bar.SetItemRect(RECT{0, 0, 400, 28});
    // A drag running that the bar cannot take, or a bar the frame refuses
    // as the customisation's target: the selection goes and the press is
    // not the bar's.
    f.host.manager.site.dragBlocking = true;
    EXPECT_FALSE(f.bar.OnMouseMessage(f.Msg(WM_RBUTTONUP, at)));
    EXPECT_EQ(f.bar.GetCustomizeItem(), nullptr);
    f.host.manager.site.dragBlocking = false;
    f.host.manager.site.refusesBar = true;
    EXPECT_FALSE(f.bar.OnMouseMessage(f.Msg(WM_RBUTTONUP, at)));
    EXPECT_EQ(f.bar.GetCustomizeItem(), nullptr);
    EXPECT_EQ(f.host.manager.site.customizeMenus.size(), 2u);
    f.host.manager.site.refusesBar = false;
    f.bar.SetCustomizeMode(false);
    EXPECT_EQ(f.bar.GetCustomizeItem(), nullptr);

    // A drop over the left half of a button goes before it, over the right
    // half after it.
    const RECT r = b->GetItemRect();
    QelDropPosition drop;
    ASSERT_TRUE(f.bar.TrackDropPosition(POINT{r.left + 2, 10}, drop));
    EXPECT_EQ(drop.target, b);
    EXPECT_TRUE(drop.before);
    // The insert mark stands on the place: a 6-pixel I-beam across the
    // button's left edge, then its right edge, drawn with the bar.
    EXPECT_TRUE(f.bar.HasDropMark());
    RECT mark = f.bar.GetDropMarkRect();
    EXPECT_EQ(mark.left, r.left - 3);
    EXPECT_EQ(mark.right - mark.left, 6);
    ASSERT_TRUE(f.bar.TrackDropPosition(POINT{r.right - 2, 10}, drop));
    EXPECT_FALSE(drop.before);
    EXPECT_EQ(drop.index, 2);
    mark = f.bar.GetDropMarkRect();
    EXPECT_EQ(mark.left, r.right - 3);
    {
        CHImageSurface surface(400, 28);
        f.bar.Draw(surface.GetContext());
        const COLORREF c = QelGetSkinManager().GetColor(kSkinPressedFace);
        const DWORD color = 0xFF000000u | DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
        // The beam's two lines and the end strokes.
        EXPECT_EQ(surface.GetPixel(int(r.right) - 1, int(r.top + r.bottom) / 2), color);
        EXPECT_EQ(surface.GetPixel(int(r.right), int(r.top + r.bottom) / 2), color);
        EXPECT_EQ(surface.GetPixel(int(r.right) - 3, int(r.top)), color);
        EXPECT_EQ(surface.GetPixel(int(r.right) + 2, int(r.bottom) - 1), color);
        EXPECT_NE(surface.GetPixel(int(r.right) - 3, int(r.top + r.bottom) / 2), color);
    }
    // The drag leaving the bar takes the mark away.
    f.bar.ClearDropMark();
    EXPECT_FALSE(f.bar.HasDropMark());
    // A bar of only its gripper and chevron takes no drop.
    BarFixture empty(0);
    empty.bar.SetItemRect(RECT{0, 0, 400, 28});
    EXPECT_FALSE(empty.bar.TrackDropPosition(POINT{5, 10}, drop));
    EXPECT_FALSE(empty.bar.HasDropMark());
}

// In customisation the pointer over a button names its command to the
// frame and shows the button's tip as outside it, lighting no button; no
// tip while a menu of the frame is open or while the frame shows none.
TEST(ToolBar, CustomisationShowsTipsOnlyWithoutAnOpenMenu)
{
    BarFixture f;
    constexpr int kTipped = 0x7E5A;
    QelRegisterStringResource(GetCommandInfoRegistry()->GetResourceModule(), kTipped, u"Zoom\nZooms\nZoom");
    f.bar.InsertItem(MakeItem(kTipped, 0, kButtonWidth), 1);
    f.bar.SetItemRect(RECT{0, 0, 400, 28});
    f.host.manager.site.customizing = true;
    CQelFrameCtrlItem* button = f.bar.GetItem(1);
    struct Case
    {
        bool menuOpen;
        bool tooltips;
        const char16_t* tip;
    };
    for (const Case& c : {Case{false, true, u"Zoom"}, Case{true, true, u""}, Case{false, false, u""}}) {
        SCOPED_TRACE(std::to_string(c.menuOpen) + std::to_string(c.tooltips));
        QelSetWindowTooltip(f.host.window.hwnd, nullptr);
        f.host.manager.tracker.open = c.menuOpen;
        f.host.manager.site.tooltips = c.tooltips;
        f.bar.OnMouseMessage(f.Msg(WM_MOUSEMOVE, BarFixture::Centre(button)));
        std::u16string tip;
        QelGetWindowItemTooltip(f.host.window.hwnd, &tip, nullptr);
        EXPECT_EQ(tip, c.tip);
        ASSERT_FALSE(f.host.manager.site.prompts.empty());
        EXPECT_EQ(f.host.manager.site.prompts.back(), UINT(kTipped));
        EXPECT_FALSE(button->IsHot());
    }
}

TEST(ToolBar, CommandStatePassVisitsEveryButtonButSeparators)
{
    BarFixture f;
    f.bar.InsertItem(MakeItem(1, 2, 0), 2);
    // Narrow: the later buttons are behind the chevron and are visited too,
    // so that they come back with their states.
    f.bar.SetItemRect(RECT{0, 0, 90, 28});
    Visitor visitor;
    f.bar.UpdateCommandUI(&visitor);
    const std::vector<int> expected{24192, kFirstButton, kFirstButton + 1, kFirstButton + 2,
                                    kFirstButton + 3};
    EXPECT_EQ(visitor.visited, expected);
    EXPECT_FALSE(f.bar.GetItem(1)->IsDisabled());
    EXPECT_TRUE(f.bar.GetItem(3)->IsDisabled());
}

TEST(ToolBar, MnemonicsCountMatchesAndOpenOnlyAUniqueOne)
{
    Host host;
    CQelToolBar bar(QEL_BAR_TOOLBAR, 9, 0, u"", 1, &host.manager);
    bar.SetHostWindow(host.window.hwnd);
    bar.InsertItem(MakeItem(24192, 14, 0), -1);
    const WCHAR* captions[] = {u"&File", u"&Edit", u"Fo&rmat", u"&format", u"&Help"};
    for (int i = 0; i < 5; ++i) {
        auto item = MakeItem(0x7200 + i, 0, 0, QEL_ITEM_TEXT_ONLY);
        item->SetText(captions[i]);
        bar.InsertItem(std::move(item), -1);
    }
    bar.InsertItem(MakeItem(24193, 15, 0), -1);
    struct Case
    {
        WCHAR ch;
        int from;
        int count;
        int first;
    };
    const Case cases[] = {
        {u'f', 0, 2, 1},  // "&File" and "&format", either case
        {u'F', 3, 2, 4},  // from index 3 the later match comes first
        {u'r', 0, 1, 3},  // "Fo&rmat"
        {u'x', 0, 0, -1}, // no match
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.ch));
        int index = c.from;
        EXPECT_EQ(bar.FindMnemonic(c.ch, index), c.count);
        EXPECT_EQ(index, c.first);
    }
    // Two matches open nothing; a unique one becomes the hot item (a plain
    // button has no drop-down to open).
    EXPECT_FALSE(bar.OpenByMnemonic(u'f'));
    EXPECT_EQ(bar.GetHotItem(), nullptr);
    EXPECT_FALSE(bar.OpenByMnemonic(u'h'));
    EXPECT_EQ(bar.GetHotItem(), bar.GetItem(5));
}

TEST(ToolBar, KeyboardModeWalksEnabledButtonsAndRunsTheHotOne)
{
    BarFixture f;
    f.bar.SetItemRect(RECT{0, 0, 400, 28});
    f.bar.GetItem(2)->SetDisabled(true, false);
    f.bar.EnterKeyboardMode();
    EXPECT_EQ(f.bar.GetHotItem(), f.bar.GetItem(1));
    f.bar.MoveKeyboardSelection(false);
    EXPECT_EQ(f.bar.GetHotItem(), f.bar.GetItem(3)); // the disabled one is passed over
    f.bar.MoveKeyboardSelection(true);
    f.bar.MoveKeyboardSelection(true);
    EXPECT_EQ(f.bar.GetHotItem(), f.bar.GetItem(4)); // wraps around
    EXPECT_TRUE(f.bar.OnKeyMessage(WM_KEYDOWN, VK_RETURN, 0));
    const auto commands = f.host.window.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), kFirstButton + 3);
    f.bar.LeaveKeyboardMode();
    EXPECT_EQ(f.bar.GetHotItem(), nullptr);
    EXPECT_FALSE(f.bar.OnKeyMessage(WM_KEYDOWN, VK_RETURN, 0));
}

TEST(ToolBar, OutOfRangeRemovalIsRefused)
{
    for (const int index : {-1, 6, 7, 100}) {
        SCOPED_TRACE(index);
        BarFixture f;
        CQelFrameCtrlItem* chevron = f.bar.GetChevronItem();
        EXPECT_FALSE(f.bar.RemoveItemAt(index));
        EXPECT_EQ(f.bar.GetItemCount(), 6);
        EXPECT_EQ(f.bar.GetChevronItem(), chevron);
    }
    // A removal in range forgets the item everywhere the bar points at it.
    BarFixture f;
    f.bar.SetItemRect(RECT{0, 0, 100, 28});
    CQelFrameCtrlItem* last = f.bar.GetLastVisibleItem();
    const size_t hidden = f.Overflow().size();
    ASSERT_TRUE(f.bar.RemoveItemAt(f.bar.IndexOf(last)));
    EXPECT_EQ(f.bar.GetLastVisibleItem(), nullptr);
    ASSERT_TRUE(f.bar.RemoveItem(f.bar.GetItem(3)));
    EXPECT_EQ(f.Overflow().size(), hidden - 1);
    EXPECT_FALSE(f.bar.RemoveItem(nullptr));
    EXPECT_FALSE(f.bar.InsertItem(nullptr, 0));
}

TEST(ToolBar, ItemsMoveWithinAndBetweenBarsAndSeparatorsComeAndGo)
{
    BarFixture f;
    CQelFrameCtrlItem* a = f.bar.GetItem(1);
    CQelFrameCtrlItem* c = f.bar.GetItem(3);
    EXPECT_TRUE(f.bar.MoveItemTo(a, &f.bar, 3));
    EXPECT_EQ(f.bar.GetItem(3), a);
    EXPECT_EQ(f.bar.GetItem(1), c);
    EXPECT_FALSE(f.bar.MoveItemTo(a, &f.bar, 6));
    EXPECT_FALSE(f.bar.MoveItemTo(a, nullptr, 1));

    BarFixture other(1);
    EXPECT_TRUE(f.bar.MoveItemTo(a, &other.bar, 1));
    EXPECT_FALSE(f.bar.HasItem(a));
    EXPECT_EQ(other.bar.GetItem(1), a);
    EXPECT_EQ(a->GetOwnerBar(), &other.bar);

    // [gripper, b2, b1, b3, chevron] from here on.
    EXPECT_FALSE(f.bar.CanInsertSeparatorAt(0));
    ASSERT_TRUE(f.bar.InsertSeparator(2));
    EXPECT_FALSE(f.bar.InsertSeparator(3)); // no two in a row
    EXPECT_TRUE(f.bar.IsSeparatorBefore(3));
    ASSERT_TRUE(f.bar.InsertSeparator(4));
    ASSERT_TRUE(f.bar.InsertItem(MakeItem(1, 2, 0), 4));
    // The separator at 5 goes with the one right before it, not the one
    // before the button.
    const int count = f.bar.GetItemCount();
    EXPECT_TRUE(f.bar.RemoveSeparators(5));
    EXPECT_EQ(f.bar.GetItemCount(), count - 2);
    EXPECT_TRUE(f.bar.IsSeparatorBefore(3));
    EXPECT_FALSE(f.bar.RemoveSeparators(1)); // not a separator
}

namespace {

// The bar's layout record written to memory and read back through a read
// buffer of the given size.
struct BarRecord
{
    CQelMemoryIO io{std::malloc(1), 0};
    std::unique_ptr<CQelBufStream> stream;
    CQelBarArchive archive;

    explicit BarRecord(CQelToolBar& bar)
    {
        stream = std::make_unique<CQelBufStream>(&io, 4096);
        archive.stream = stream.get();
        archive.storing = true;
        EXPECT_TRUE(bar.Serialize(archive));
    }
    bool LoadInto(CQelToolBar& bar, LONG bufferSize)
    {
        io.Seek(0, 0);
        stream = std::make_unique<CQelBufStream>(&io, bufferSize);
        archive.stream = stream.get();
        archive.storing = false;
        return bar.Serialize(archive);
    }
};

struct ItemShape
{
    int id;
    int type;
    std::u16string caption;
    std::u16string uuid;
    bool operator==(const ItemShape&) const = default;
};

std::vector<ItemShape> Shapes(CQelToolBar& bar)
{
    std::vector<ItemShape> shapes;
    for (int i = 0; i < bar.GetItemCount(); ++i) {
        CQelFrameCtrlItem* item = bar.GetItem(i);
        const WCHAR* text = item->GetText();
        const WCHAR* uuid = item->GetUUID();
        shapes.push_back({item->GetCommandId(), item->GetItemType(), text ? text : u"", uuid ? uuid : u""});
    }
    return shapes;
}

} // namespace

// A bar holding user-defined commands shown as a combo box and as a combo
// box with spin buttons comes back from its stored layout as the same bar,
// also when the read buffer ends inside an item's record.
TEST(ToolBar, StoredBarWithUserComboItemsLoadsTheSameItems)
{
    // The items as the bar's own fill makes them: each from its command.
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    Host saved;
    CQelToolBar bar{QEL_BAR_TOOLBAR, 7, 0, u"Test", 1, &saved.manager};
    const std::pair<int, int> items[] = {{24192, 0},   {kFirstButton, 0},     {0xDB20, 6},
                                         {0xDB21, 31}, {kFirstButton + 1, 0}, {24193, 0}};
    for (const auto& [id, type] : items) {
        auto item = CreateFrameCtrlItemForCommand(id, type);
        ASSERT_TRUE(item) << id;
        if (id == 0xDB20) {
            item->SetText(u"Kinds");
            item->SetUUID(u"c1");
        }
        if (id == 0xDB21) item->SetUUID(u"s1");
        bar.InsertItem(std::move(item), -1);
    }
    const std::vector<ItemShape> stored = Shapes(bar);
    ASSERT_EQ(stored[2].type, 6);
    ASSERT_EQ(stored[3].type, 31);

    BarRecord record(bar);
    for (const LONG bufferSize : {4096, 64, 7}) {
        Host host;
        CQelToolBar loaded{QEL_BAR_TOOLBAR, 7, 0, u"Test", 1, &host.manager};
        ASSERT_TRUE(record.LoadInto(loaded, bufferSize)) << bufferSize;
        EXPECT_EQ(Shapes(loaded), stored) << bufferSize;
        EXPECT_EQ(loaded.GetItem(2)->GetOwnerBar(), &loaded);
    }
}

// The type behind the marker counts for user-defined commands only and only
// from 1 to 1023; a registered command keeps its registered kind.
TEST(ToolBar, StoredItemTypeIsReadForUserCommandsInRange)
{
    struct Case
    {
        int id;
        const char16_t* text;
        int type;
    };
    const Case cases[] = {
        {0xDB40, u"A##ua_UUID##u##ua_Type##6", 6},
        {0xDB40, u"A##ua_UUID##u##ua_Type##0", 0},
        {0xDB40, u"A##ua_UUID##u##ua_Type##1024", 0},
        {0xDB40, u"A##ua_UUID##u##ua_Type##", 0},
        {0xDB40, u"A##ua_UUID##u", 0},
        {kFirstButton, u"A##ua_UUID##u##ua_Type##6", 0},
    };
    for (const Case& c : cases) {
        CQelMemoryIO io{std::malloc(1), 0};
        CQelBufStream out(&io, 4096);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(StreamWriteInt32(out, 0));
        EXPECT_TRUE(StreamWriteString(0, out, CQelStringW(c.text)));
        io.Seek(0, 0);
        CQelBufStream in(&io, 4096);
        EXPECT_EQ(CQelFrameCtrlItem::PeekStoredItemType(in, c.id), c.type) << int(&c - cases);
        // Nothing was consumed: the record still reads whole.
        LONG v = -1;
        EXPECT_TRUE(StreamReadInt32(v, in));
        EXPECT_EQ(in.GetPosition(), 4);
    }
}

// The bar's combo boxes take the keyboard focus by their command (only the
// ones on screen and enabled), the bar answers which of its boxes has the
// focus and gives it back; the bits and value it keeps for the bar manager
// come back from the stored layout, the kept point does not.
TEST(ToolBar, CommandBoxesTakeAndReleaseTheFocusAndKeptStateIsSaved)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    Host host;
    CQelToolBar bar{QEL_BAR_TOOLBAR, 7, 0, u"Test", 1, &host.manager};
    bar.SetHostWindow(host.window.hwnd);
    bar.SetDocked(true);
    const std::pair<int, int> items[] = {{24192, 0}, {0xDB20, 6}, {0xDB21, 31}, {0xDB20, 6}, {24193, 0}};
    for (const auto& [id, type] : items)
        bar.InsertItem(CreateFrameCtrlItemForCommand(id, type), -1);
    bar.SetItemRect(RECT{0, 0, 900, 30});
    CHDrawCtx ctx(nullptr);
    bar.Draw(ctx);
    auto control = [&](int index) -> CQelTextControl& {
        return dynamic_cast<CQelHostedCtrlItem*>(bar.GetItem(index))->TextControl();
    };
    ASSERT_TRUE(control(1).IsShown());
    EXPECT_FALSE(bar.IsEditFocused());
    EXPECT_EQ(bar.GetEditControl(), nullptr);

    // A disabled box of the command stays out; the other takes the focus
    // with its text selected.
    control(3).Enable(false);
    control(1).SetText(u"Arial");
    EXPECT_FALSE(bar.FocusCommandControl(0x7777, true));
    EXPECT_TRUE(bar.FocusCommandControl(0xDB20, true));
    EXPECT_TRUE(control(1).HasFocus());
    EXPECT_FALSE(control(3).HasFocus());
    int start = -1, end = -1;
    control(1).GetSel(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    EXPECT_TRUE(bar.IsEditFocused());
    EXPECT_EQ(bar.GetEditControl(), &control(1));
    bar.ReleaseFocus();
    EXPECT_FALSE(control(1).HasFocus());
    EXPECT_FALSE(bar.IsEditFocused());
    // The combo-spin box of its command.
    EXPECT_TRUE(bar.FocusCommandControl(0xDB21, false));
    EXPECT_EQ(bar.GetEditControl(), &control(2));
    bar.ReleaseFocus();

    EXPECT_EQ(bar.GetSavedValue2(), 2);
    bar.SetManagerBit6(true);
    bar.SetManagerBit10(true);
    bar.SetSavedValue2(5);
    bar.SetSavedPoint(POINT{3, 4});
    BarRecord record(bar);
    Host other;
    CQelToolBar loaded{QEL_BAR_TOOLBAR, 7, 0, u"Test", 1, &other.manager};
    ASSERT_TRUE(record.LoadInto(loaded, 4096));
    EXPECT_TRUE(loaded.GetManagerBit6());
    EXPECT_FALSE(loaded.GetManagerBit7());
    EXPECT_TRUE(loaded.GetManagerBit10());
    EXPECT_EQ(loaded.GetSavedValue2(), 5);
    EXPECT_EQ(loaded.GetSavedPoint().x, 0);
}

// A copy of an item (a menu entry dragged onto the bar with Ctrl) stands
// between the gripper and the chevron, belongs to the bar, keeps its caption
// and takes the entry's keys text and the user's mark with it.
TEST(ToolBar, ACopyOfAnItemKeepsItsCaptionKeysAndMark)
{
    BarFixture f(2);
    std::unique_ptr<CQelFrameCtrlItem> entry = MakeItem(kFirstButton + 7, 0, kButtonWidth);
    entry->SetText(u"&Open");
    entry->SetSecondaryText(u"Ctrl+O");
    entry->SetUserFlag(true);
    for (const int index : {0, 99}) {
        CQelFrameCtrlItem* copy = f.bar.InsertCopyOfItem(entry.get(), index);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(f.bar.IndexOf(copy), index == 0 ? 1 : f.bar.GetItemCount() - 2);
        EXPECT_EQ(copy->GetOwnerBar(), &f.bar);
        EXPECT_EQ(copy->GetCommandId(), kFirstButton + 7);
        EXPECT_EQ(std::u16string(copy->GetText()), u"&Open");
        EXPECT_EQ(std::u16string(copy->GetSecondaryText()), u"Ctrl+O");
        EXPECT_TRUE(copy->GetUserFlag());
    }
    EXPECT_EQ(f.bar.GetGripperItem()->GetItemType(), 14);
    EXPECT_EQ(f.bar.GetChevronItem()->GetItemType(), 15);
}

// Tab in one of the bar's boxes hands the focus to the next shown, enabled
// box with its text selected (Shift+Tab to the one before), round the ends;
// a disabled box and one behind the chevron are passed over, and a box that
// is the bar's only one keeps the key and the focus. The boxes follow the
// bar into a new host window.
TEST(ToolBar, TabMovesTheFocusBetweenTheBarsBoxes)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    Host host;
    CQelToolBar bar{QEL_BAR_TOOLBAR, 7, 0, u"Test", 1, &host.manager};
    bar.SetHostWindow(host.window.hwnd);
    bar.SetDocked(true);
    const std::pair<int, int> items[] = {{24192, 0},  {0xDB20, 6}, {0xDB22, 11}, {0xDB21, 31},
                                         {0xDB23, 6}, {0xDB24, 6}, {24193, 0}};
    for (const auto& [id, type] : items)
        bar.InsertItem(CreateFrameCtrlItemForCommand(id, type), -1);
    auto control = [&](int index) -> CQelTextControl& {
        return dynamic_cast<CQelHostedCtrlItem*>(bar.GetItem(index))->TextControl();
    };
    // Wide enough for the first four boxes, the last goes behind the chevron.
    bar.SetItemRect(RECT{0, 0, 10000, 30});
    int right = 0;
    for (int i = 0; i < 4; ++i)
        right = int(bar.GetItem(i)->GetItemRect().right);
    bar.SetItemRect(RECT{0, 0, right + bar.GetChevronItem()->CalcSize().cx + 4, 30});
    CHDrawCtx ctx(nullptr);
    bar.Draw(ctx);
    ASSERT_TRUE(bar.IsOverflowed());
    ASSERT_TRUE(control(3).IsShown());
    ASSERT_FALSE(control(5).IsShown());
    control(4).Enable(false);
    control(2).SetText(u"12 pt");

    auto focused = [&] {
        std::vector<int> at;
        for (int i = 1; i <= 5; ++i)
            if (control(i).HasFocus()) at.push_back(i);
        return at;
    };
    ASSERT_TRUE(bar.FocusCommandControl(0xDB20, false));
    // The key as the box's widget reports it, and as the bar hears it.
    EXPECT_TRUE(control(1).Tab(false));
    EXPECT_EQ(focused(), std::vector<int>{2});
    int start = -1, end = -1;
    control(2).GetSel(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    EXPECT_TRUE(bar.OnKeyMessage(WM_KEYDOWN, VK_TAB, 0));
    EXPECT_EQ(focused(), std::vector<int>{3});
    // Round the end: the disabled box and the hidden one are passed over.
    EXPECT_TRUE(control(3).Tab(false));
    EXPECT_EQ(focused(), std::vector<int>{1});
    EXPECT_TRUE(control(1).Tab(true));
    EXPECT_EQ(focused(), std::vector<int>{3});
    EXPECT_TRUE(control(3).Tab(true));
    EXPECT_EQ(focused(), std::vector<int>{2});
    bar.ReleaseFocus();
    // Without a box that has the focus the bar leaves Tab alone.
    EXPECT_FALSE(bar.OnKeyMessage(WM_KEYDOWN, VK_TAB, 0));
    // Floated into another window, every box goes with the bar, the one
    // behind the chevron too.
    Host floating;
    bar.Float(floating.window.hwnd);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(control(i).GetHost(), floating.window.hwnd) << i;

    // The bar's only box keeps the focus.
    Host lone;
    CQelToolBar single{QEL_BAR_TOOLBAR, 8, 0, u"Test", 1, &lone.manager};
    single.SetHostWindow(lone.window.hwnd);
    single.SetDocked(true);
    for (const int id : {24192, 0xDB20, 24193})
        single.InsertItem(CreateFrameCtrlItemForCommand(id, id == 0xDB20 ? 6 : 0), -1);
    single.SetItemRect(RECT{0, 0, 900, 30});
    single.Draw(ctx);
    auto& box = dynamic_cast<CQelHostedCtrlItem*>(single.GetItem(1))->TextControl();
    ASSERT_TRUE(single.FocusCommandControl(0xDB20, false));
    EXPECT_TRUE(box.Tab(false));
    EXPECT_TRUE(box.HasFocus());
    // A box of a pop-up menu (no bar) leaves the key to the toolkit.
    std::unique_ptr<CQelFrameCtrlItem> loose = CreateFrameCtrlItemForCommand(0xDB20, 6);
    EXPECT_FALSE(dynamic_cast<CQelHostedCtrlItem*>(loose.get())->TextControl().Tab(false));
}

// A floating bar of six 40-pixel buttons: the narrowest width for a number
// of extra rows, a row added or taken away from a dragged edge, and its
// items flowed into rows of a width (which keeps their count).
TEST(ToolBar, AFloatingBarFindsItsWidthForRowsAndStepsARowAtATime)
{
    BarFixture f(6);
    f.bar.Float(f.host.window.hwnd);
    const LONG h = f.bar.GetItem(1)->CalcSize().cy;
    const struct
    {
        int rows;
        LONG width; // narrowest width with at most rows + 1 rows
    } fits[] = {{0, 6 * kButtonWidth}, {1, 3 * kButtonWidth}, {2, 2 * kButtonWidth}, {5, kButtonWidth}};
    for (const auto& c : fits) {
        RECT out{};
        ASSERT_TRUE(f.bar.FitFloatingRows(c.rows, RECT{100, 50, 900, 400}, out)) << c.rows;
        EXPECT_EQ(out.left, 100);
        EXPECT_EQ(out.right - out.left, c.width) << c.rows;
        EXPECT_EQ(out.bottom - out.top, (c.rows + 1) * h) << c.rows;
    }

    // Steps from one row: up to two (by the right border: the left and top
    // edges stay), back to one by the top border (the bottom stays).
    const RECT wide{100, 50, 100 + 6 * kButtonWidth, 50 + h};
    RECT out{};
    EXPECT_FALSE(f.bar.StepFloatingRows(11, wide, out, false)); // no row to take away
    ASSERT_TRUE(f.bar.StepFloatingRows(11, wide, out, true));
    EXPECT_EQ(f.bar.GetFloatRows(), 1);
    EXPECT_TRUE(f.bar.GetRowCountChanged());
    EXPECT_EQ(out.left, wide.left);
    EXPECT_EQ(out.top, wide.top);
    EXPECT_EQ(out.right - out.left, 3 * kButtonWidth);
    EXPECT_EQ(out.bottom - out.top, 2 * h);
    const RECT tall = out;
    ASSERT_TRUE(f.bar.StepFloatingRows(12, tall, out, false));
    EXPECT_EQ(f.bar.GetFloatRows(), 0);
    EXPECT_EQ(out.bottom, tall.bottom);
    EXPECT_EQ(out.top, tall.bottom - h);
    EXPECT_EQ(out.right - out.left, 6 * kButtonWidth);
    // A rectangle no wider than its widest button takes no further row.
    EXPECT_FALSE(f.bar.StepFloatingRows(11, RECT{0, 0, kButtonWidth, h}, out, true));
    EXPECT_EQ(f.bar.GetFloatRows(), 0);

    // Flowing into a width: row breaks become the row count, the height
    // shrinks to the rows'.
    const struct
    {
        int maxWidth;
        int rows;
    } flows[] = {{6 * kButtonWidth, 0}, {4 * kButtonWidth, 1}, {2 * kButtonWidth + 5, 2}, {10, 5}};
    for (const auto& c : flows) {
        RECT rect{0, 0, c.maxWidth, 1000};
        EXPECT_TRUE(f.bar.FlowFloatingRows(11, c.maxWidth, rect));
        EXPECT_EQ(f.bar.GetFloatRows(), c.rows) << c.maxWidth;
        EXPECT_EQ(rect.bottom, (c.rows + 1) * h) << c.maxWidth;
    }
    // A docked bar has no floating rows to find.
    BarFixture docked;
    EXPECT_FALSE(docked.bar.FitFloatingRows(1, RECT{0, 0, 100, 100}, out));
    EXPECT_FALSE(docked.bar.StepFloatingRows(11, RECT{0, 0, 100, 100}, out, true));
}

// The live resize of a floating bar by a border: at its full width every
// button stands in one row; narrower, the left border leaves the rectangle
// as dragged, the right one waits for 6 pixels of change, other borders
// refuse.
TEST(ToolBar, AFloatingBarsBorderDragKeepsItsRowsUntilTheWidthHalvesOrDoubles)
{
    BarFixture f(6);
    f.bar.Float(f.host.window.hwnd);
    const SIZE full = f.bar.GetFullBarSize();
    const LONG h = f.bar.GetItem(1)->CalcSize().cy;
    RECT out{1, 2, 3, 4};
    ASSERT_TRUE(f.bar.CalcFloatingSize(RECT{0, 0, full.cx + 30, 2 * h}, 11, out));
    EXPECT_EQ(out.right, full.cx);
    EXPECT_EQ(out.bottom, full.cy);
    EXPECT_EQ(f.bar.GetItem(6)->GetItemRect().top, f.bar.GetItem(1)->GetItemRect().top);
    const struct
    {
        int width;
        int edge;
        bool result;
    } drags[] = {
        {int(full.cx) - 3, 11, false}, // within 5 pixels of the width it needs
        {int(full.cx) - 60, 10, true}, // the left border: as dragged
        {int(full.cx) - 60, 12, false},
    };
    for (const auto& d : drags) {
        RECT sized{7, 7, 7, 7};
        EXPECT_EQ(f.bar.CalcFloatingSize(RECT{0, 0, d.width, 2 * h}, d.edge, sized), d.result) << d.edge;
        EXPECT_EQ(sized.left, 7);
        EXPECT_EQ(sized.right, 7);
    }
    // Lower than the bar's thickness: nothing to do; docked: refused.
    EXPECT_TRUE(f.bar.CalcFloatingSize(RECT{0, 0, 50, 1}, 11, out));
    BarFixture docked;
    EXPECT_FALSE(docked.bar.CalcFloatingSize(RECT{0, 0, 500, 50}, 11, out));
}

namespace {

struct NamingManager : QelFrameFakes::Manager
{
    bool GetBuiltInBarName(int id, std::u16string& out) override
    {
        if (id != 7) return false;
        out = u"Standard";
        return true;
    }
};

} // namespace

// A stored bar: a renamed bar whose id has a built-in name comes back with
// that name, a user's bar with its own; the floating rows stored are the
// ones the user last gave the floating window.
TEST(ToolBar, StoredBarsKeepOnlyTheirOwnNamesAndTheRowsTheUserGave)
{
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    NamingManager manager;
    const struct
    {
        int id;
        const char16_t* name;
        const char16_t* loaded;
    } cases[] = {{7, u"Renamed", u"Standard"}, {99, u"Mine", u"Mine"}};
    for (const auto& c : cases) {
        CQelToolBar bar{QEL_BAR_TOOLBAR, c.id, 0, c.name, 1, &manager};
        bar.FillItems(nullptr);
        bar.SetFloatRows(3);
        bar.SetSavedFloatRows(1);
        BarRecord record(bar);
        // (The record is written with the manager as its context.)
        record.archive.context = &manager;
        record.io.Seek(0, 0);
        record.stream = std::make_unique<CQelBufStream>(&record.io, 4096);
        record.archive.stream = record.stream.get();
        record.archive.storing = true;
        ASSERT_TRUE(bar.Serialize(record.archive));
        CQelToolBar loaded{QEL_BAR_TOOLBAR, c.id, 0, u"", 1, &manager};
        ASSERT_TRUE(record.LoadInto(loaded, 4096));
        EXPECT_EQ(std::u16string(loaded.GetName().GetString()), c.loaded) << c.id;
        EXPECT_EQ(loaded.GetFloatRows(), 1);
        EXPECT_EQ(loaded.GetSavedFloatRows(), 1);
    }
}

// An item leaves a bar for a menu, which takes it among its entries.
TEST(ToolBar, AnItemMovesFromTheBarIntoAMenu)
{
    BarFixture f;
    auto menu = CreateFrameCtrlItemForCommand(0x7100, QEL_ITEM_POPUP);
    void* face = nullptr;
    ASSERT_TRUE(menu->QueryItem(QEL_QUERY_CONTAINER, &face));
    auto* container = static_cast<IQelFrameItemContainer*>(face);
    CQelFrameCtrlItem* moved = f.bar.GetItem(2);
    ASSERT_TRUE(f.bar.MoveItemToContainer(moved, container, -1));
    EXPECT_EQ(f.bar.IndexOf(moved), -1);
    EXPECT_EQ(f.bar.GetItemCount(), 5);
    ASSERT_EQ(container->CountChildItems(), 1);
    EXPECT_EQ(container->GetChildItem(0), moved);
    EXPECT_TRUE(moved->IsMenuMode());
    // Not on the bar: refused.
    EXPECT_FALSE(f.bar.MoveItemToContainer(moved, container, 0));
}
