// The control-item base: clicks run the command through WM_COMMAND to the
// window the message came from, states and their skin bits, measuring, the
// command-UI face and the layout record.
#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/controls/ctrlitem.h"
#include "framefakes.h"
#include "platform/base/baselibrary.h"
#include "platform/base/usagedata.h"
#include "platform/ui/skin.h"
#include "platform/ui/tooltip.h"
#include "platform/win/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace CtrlItemTest {

using QelFrameFakes::Host;

// Builds the command info an item is made from. The info points at the caller's descriptor and
// does not copy it, so the descriptor has to stay alive while the info or an item using that
// pointer does. The cast is there because the field is not const; without a descriptor it stays
// null.
CQelCommandInfo Info(int id, const QelCtrlItemDesc* desc = nullptr, const char16_t* name = u"Open")
{
    CQelCommandInfo info;
    info.id = id;
    info.name = name;
    info.desc = const_cast<QelCtrlItemDesc*>(desc);
    return info;
}

TEST(CtrlItem, ClickRunsCommandOnceOnRelease)
{
    Host host;
    CQelFrameCtrlItem item(Info(34560));
    item.SetOwnerBar(&host.bar);
    item.SetItemRect(RECT{10, 0, 34, 24});
    // The left and top edges belong to the item, the right edge does not: for 10 to 34, x = 10
    // hits and x = 34 misses.
    EXPECT_TRUE(item.HitTest(POINT{10, 0}));
    EXPECT_FALSE(item.HitTest(POINT{34, 5}));

    EXPECT_TRUE(item.OnMouseMessage(host.Message(WM_MOUSEMOVE, 12, 5)));
    EXPECT_TRUE(item.IsHot());
    EXPECT_TRUE(item.OnMouseMessage(host.Message(WM_LBUTTONDOWN, 12, 5)));
    EXPECT_TRUE(item.GetFlags() & CQelFrameCtrlItem::kPressed);
    // The press has only set the flag so far; the command waits for the release.
    EXPECT_TRUE(host.window.Commands().empty());
    EXPECT_TRUE(item.OnMouseMessage(host.Message(WM_LBUTTONUP, 12, 5)));
    const auto commands = host.window.Commands();
    ASSERT_EQ(commands.size(), 1u);
    // The low word is the id and the high word is 1: 34560 is 0x8700, so wParam is 0x18700. No
    // control sent it, hence lParam 0.
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(34560, 1));
    EXPECT_EQ(commands[0].lParam, 0);
    // Running the command also hands the focus back to the view, once per click.
    EXPECT_EQ(host.manager.site.focusReturns, 1);
    // A release without a press runs nothing.
    EXPECT_TRUE(item.OnMouseMessage(host.Message(WM_LBUTTONUP, 12, 5)));
    EXPECT_EQ(host.window.Commands().size(), 1u);
    // Leaving the item takes the hot state away.
    item.OnMouseMessage(host.Message(0x02A3, 0, 0));
    EXPECT_FALSE(item.IsHot());
}

TEST(CtrlItem, TooltipIsTheTipOfTheCommandWhoseImageTheItemShows)
{
    Host host;
    HMODULE module = GetCommandInfoRegistry()->GetResourceModule();
    // The resource text has several parts split by line breaks. The tip shows the short name, not
    // the description in the middle. The string is registered under the command id, in the module
    // the command registry names.
    QelRegisterStringResource(module, 0xDB50, u"Pen\nDraws on the slide\nPen");
    QelRegisterStringResource(module, 0xDB51, u"Marker\nMarks the slide\nMarker");
    CQelFrameCtrlItem item(Info(0xDB50, nullptr, u"Pen"));
    item.SetOwnerBar(&host.bar);
    item.SetItemRect(RECT{10, 0, 34, 24});
    std::u16string tip;
    item.ShowItemTooltip(host.Message(WM_MOUSEMOVE, 12, 5));
    // The tip is read back from the host window, where the item has set it for the pointer
    // position in the message.
    QelGetWindowItemTooltip(host.window.hwnd, &tip, nullptr);
    EXPECT_EQ(tip, u"Pen");
    // Showing another command's image (a drop-down showing the last pick),
    // the item names that command.
    IQelCtrlItemImage* image = nullptr;
    // The image face is part of the item itself, so setting an image id through it changes what
    // the next ShowItemTooltip call looks up.
    ASSERT_EQ(item.QueryInterface(IID_IQelCtrlItemImage, reinterpret_cast<void**>(&image)), S_OK);
    ASSERT_EQ(image->SetImageId(0xDB51), S_OK);
    item.ShowItemTooltip(host.Message(WM_MOUSEMOVE, 12, 5));
    QelGetWindowItemTooltip(host.window.hwnd, &tip, nullptr);
    EXPECT_EQ(tip, u"Marker");
    // Off the item the tip goes.
    item.ShowItemTooltip(host.Message(WM_MOUSEMOVE, 40, 5));
    // The item ends at x = 34, so a pointer at 40 is past it.
    QelGetWindowItemTooltip(host.window.hwnd, &tip, nullptr);
    EXPECT_EQ(tip, u"");
}

// The tip's area: the bar's content on a horizontal command bar and on the
// toolbox (the tip follows the pointer from button to button), the item
// elsewhere; it is shown at the item in every case.
TEST(CtrlItem, TheTipStandsForTheBarsContentOnHorizontalCommandBarsAndTheToolbox)
{
    Host host;
    QelRegisterStringResource(GetCommandInfoRegistry()->GetResourceModule(), 0xDB52,
                              u"Eraser\nErases\nEraser");
    // Differs from the item's rectangle on each side, so the area read back shows clearly which of
    // the two was taken.
    host.bar.content = RECT{2, 1, 300, 25};
    struct Case
    {
        int kind;
        bool horizontal;
        RECT area;
    };
    // The first two rows differ only in direction, which shows that a toolbar needs to be
    // horizontal to use its content area. The toolbox uses it even when vertical, and a menu bar
    // stays with the item even when horizontal.
    const Case cases[] = {
        {QEL_BAR_TOOLBAR, true, RECT{2, 1, 300, 25}},
        {QEL_BAR_TOOLBAR, false, RECT{10, 0, 34, 24}},
        {QEL_BAR_TOOLBOX, false, RECT{2, 1, 300, 25}},
        {QEL_BAR_MENUBAR, true, RECT{10, 0, 34, 24}},
    };
    for (const Case& c : cases) {
        host.bar.kind = c.kind;
        host.bar.horizontal = c.horizontal;
        // A fresh item for each row, so nothing kept from the row before can decide the result.
        // The bar's kind and direction are set before the item gets its owner.
        CQelFrameCtrlItem item(Info(0xDB52, nullptr, u"Eraser"));
        item.SetOwnerBar(&host.bar);
        item.SetItemRect(RECT{10, 0, 34, 24});
        item.ShowItemTooltip(host.Message(WM_MOUSEMOVE, 12, 5));
        std::u16string tip;
        RECT area{}, anchor{};
        // The area is what the tip stands for and the anchor is where it is shown; the two are
        // checked apart below.
        QelGetWindowItemTooltip(host.window.hwnd, &tip, &area, &anchor);
        EXPECT_EQ(tip, u"Eraser") << c.kind;
        EXPECT_TRUE(area.left == c.area.left && area.top == c.area.top && area.right == c.area.right &&
                    area.bottom == c.area.bottom)
            << c.kind << " " << c.horizontal;
        // Shown at the button, whatever it stands for.
        EXPECT_TRUE(anchor.left == 10 && anchor.top == 0 && anchor.right == 34 && anchor.bottom == 24)
            << c.kind << " " << c.horizontal;
    }
}

// An item marked unsupported shows the framework's message while the
// pointer is over it, and not once it leaves; its accessibility part hands
// out the item's accessible object; a visit without a visitor takes the
// bar's.
TEST(CtrlItem, UnsupportedMessageAccessibilityPartAndTheBarsVisitor)
{
    Host host;
    // Registered before the first move, so the empty tip checked below comes from the item not
    // being marked yet and not from a missing text.
    QelRegisterStringResource(GetCommandInfoRegistry()->GetResourceModule(), QEL_UNSUPPORTED_MESSAGE_STRING,
                              u"Not here");
    CQelFrameCtrlItem item(Info(34560));
    item.SetOwnerBar(&host.bar);
    item.SetItemRect(RECT{10, 0, 34, 24});
    std::u16string tip;
    item.OnMouseMessage(host.Message(WM_MOUSEMOVE, 12, 5));
    QelGetWindowItemTooltip(host.window.hwnd, &tip, nullptr);
    EXPECT_TRUE(tip.empty());
    item.GetUnsupportedPart()->SetUnsupported(true, false);
    // The message is set in answer to a mouse move, so a second move follows the marking.
    item.OnMouseMessage(host.Message(WM_MOUSEMOVE, 13, 5));
    QelGetWindowItemTooltip(host.window.hwnd, &tip, nullptr);
    EXPECT_EQ(tip, u"Not here");
    // 0x02A3 is WM_MOUSELEAVE; its coordinates do not matter here.
    item.OnMouseMessage(host.Message(0x02A3, 0, 0));
    QelGetWindowItemTooltip(host.window.hwnd, &tip, nullptr);
    EXPECT_TRUE(tip.empty());

    void* part = nullptr;
    void* accessible = nullptr;
    // The two queries hand out different things: the first the part object, the second the
    // accessible object. The cast below is from void*, so it is right only for the pointer the
    // first query filled in.
    ASSERT_TRUE(item.QueryItem(QEL_QUERY_AAOBJECT, &part));
    ASSERT_TRUE(item.QueryItem(QEL_QUERY_ACCESSIBLE, &accessible));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(static_cast<CQelAAObject*>(part)->GetQelAccessible(), accessible);

    // Records the visit code and the command id as one number. Code 1 and id 34560 give 1 * 100000
    // + 34560 = 134560; the two stay readable as long as ids are below 100000.
    struct Visitor final : IQelItemVisitor
    {
        std::vector<int> visited;
        void VisitItem(int code, CQelFrameCtrlItem* visitedItem) override
        {
            visited.push_back(code * 100000 + visitedItem->GetCommandId());
        }
    } visitor;
    // Neither the call nor the bar has a visitor yet, so the visit must pass without calling
    // anything.
    item.VisitItems(1, nullptr);
    EXPECT_TRUE(visitor.visited.empty());
    host.bar.visitor = &visitor;
    item.VisitItems(1, nullptr);
    EXPECT_EQ(visitor.visited, std::vector<int>{134560});
}

TEST(CtrlItem, RunningAnItemClearsTheRecordedFlagOnlyWhileRecorded)
{
    struct Case
    {
        // The value set for the execute option, and the flag expected after a click that started
        // with the flag at 1. With 0 the flag survives, with 1 it is cleared.
        DWORD recording;
        int flagAfter;
    } cases[] = {{0, 1}, {1, 0}};
    for (const Case& c : cases) {
        // The option is global to the process, which is why the test sets it back to 0 at its end.
        QelSetExecuteOption(0, c.recording);
        CQelUfbDataMgr& manager = CQelUfbDataMgr::Get();
        // The manager is shared by the whole process, so a processor left under this id by earlier
        // code would get in the way of the one added next.
        manager.RemoveProcInst(1);
        ASSERT_TRUE(manager.AddProcInst(std::make_unique<IQelUfbDataProc>(BYTE(1))));
        manager.GetProcInst(1)->SetRecordedFlag(1);
        Host host;
        CQelFrameCtrlItem item(Info(34560));
        item.SetOwnerBar(&host.bar);
        item.SetItemRect(RECT{0, 0, 24, 24});
        item.OnMouseMessage(host.Message(WM_LBUTTONDOWN, 5, 5));
        item.OnMouseMessage(host.Message(WM_LBUTTONUP, 5, 5));
        // An ASSERT, since the next line goes through the pointer. It also shows that the click
        // clears the flag without dropping the processor.
        ASSERT_NE(manager.GetProcInst(1), nullptr);
        EXPECT_EQ(manager.GetProcInst(1)->GetRecordedFlag(), c.flagAfter) << c.recording;
        manager.RemoveProcInst(1);
        // Without a processor there is no flag to clear, and none is made.
        item.OnMouseMessage(host.Message(WM_LBUTTONDOWN, 5, 5));
        item.OnMouseMessage(host.Message(WM_LBUTTONUP, 5, 5));
        EXPECT_EQ(manager.GetProcInst(1), nullptr);
    }
    QelSetExecuteOption(0, 0);
}

TEST(CtrlItem, RunOnPressRunsOnceAndDisabledOrMenuItemsDoNothing)
{
    Host host;
    // The sixth field holds the style flags. With this one set the press runs the command, and the
    // release after it must not run it again.
    const QelCtrlItemDesc onPress{34562, 0, 0, 0, 0, QEL_ITEM_RUN_ON_PRESS, {}};
    CQelFrameCtrlItem item(Info(34562, &onPress));
    item.SetOwnerBar(&host.bar);
    item.SetItemRect(RECT{0, 0, 24, 24});
    item.OnMouseMessage(host.Message(WM_LBUTTONDOWN, 5, 5));
    item.OnMouseMessage(host.Message(WM_LBUTTONUP, 5, 5));
    EXPECT_EQ(host.window.Commands().size(), 1u);

    // This item and the menu item below share the host window with the first, so the one command
    // counted at the end is still that of the first item.
    CQelFrameCtrlItem disabled(Info(34564));
    disabled.SetOwnerBar(&host.bar);
    disabled.SetItemRect(RECT{0, 0, 24, 24});
    disabled.SetDisabled(true, false);
    // False tells the caller that the message was not taken.
    EXPECT_FALSE(disabled.OnMouseMessage(host.Message(WM_LBUTTONDOWN, 5, 5)));
    EXPECT_FALSE(disabled.OnMouseMessage(host.Message(WM_LBUTTONUP, 5, 5)));
    disabled.OnMouseMessage(host.Message(WM_MOUSEMOVE, 5, 5));
    EXPECT_FALSE(disabled.IsHot());

    CQelFrameCtrlItem menu(Info(34564));
    menu.SetOwnerBar(&host.bar);
    menu.SetMenuMode(true);
    EXPECT_FALSE(menu.OnMouseMessage(host.Message(WM_LBUTTONDOWN, 5, 5)));
    EXPECT_FALSE(menu.OnMouseMessage(host.Message(WM_RBUTTONDOWN, 5, 5)));
    EXPECT_EQ(host.window.Commands().size(), 1u);
}

TEST(CtrlItem, MenuEntryEndsTrackingUnlessCustomizing)
{
    Host host;
    CQelFrameCtrlItem parent(Info(-1));
    parent.SetOwnerBar(&host.bar);
    CQelFrameCtrlItem entry(Info(34560));
    // One parent above the entry gives a nesting depth of 1.
    entry.SetParentItem(&parent);
    entry.SetMenuMode(true);
    EXPECT_EQ(entry.GetNestingDepth(), 1);
    // While customizing, Execute neither sends the command nor ends the tracking. The second half
    // is shown by the count of 1 below, which covers both runs.
    host.manager.site.customizing = true;
    entry.Execute(host.Message(WM_LBUTTONUP, 0, 0));
    EXPECT_TRUE(host.window.Commands().empty());
    host.manager.site.customizing = false;
    entry.Execute(host.Message(WM_LBUTTONUP, 0, 0));
    EXPECT_EQ(host.manager.tracker.ends, 1);
    EXPECT_EQ(host.window.Commands().size(), 1u);
}

TEST(CtrlItem, CommandUiFaceSetsStates)
{
    CQelFrameCtrlItem item(Info(34560));
    IQelCtrlItemCommandUI* ui = item.GetCommandUI();
    void* other = nullptr;
    // The newer interface is answered with the same pointer as the face already held. That is why
    // the Release through ui gives back the reference taken here.
    ASSERT_EQ(ui->QueryInterface(IID_IQelCtrlItemCommandUI2, &other), S_OK);
    EXPECT_EQ(other, ui);
    ui->Release();
    IQelCtrlItemImage* image = nullptr;
    ASSERT_EQ(ui->QueryInterface(IID_IQelCtrlItemImage, reinterpret_cast<void**>(&image)), S_OK);
    // Until an image is set, the image id is the command id. The image face and the command-UI
    // face share one value, so 500 set through one is read through the other.
    EXPECT_EQ(image->GetImageId(), 34560);
    EXPECT_EQ(image->SetImageId(500), S_OK);
    EXPECT_EQ(ui->GetImageId(), 500);
    image->Release();

    // The value 3 sets the checked and the indeterminate flag together, and the unsupported part
    // then reports state 2. Setting 0 has to clear both flags, or the item would stay half
    // checked.
    EXPECT_EQ(ui->SetCheck(3), S_OK);
    EXPECT_TRUE(item.IsChecked());
    EXPECT_TRUE(item.GetFlags() & CQelFrameCtrlItem::kIndeterminate);
    EXPECT_EQ(item.GetUnsupportedPart()->GetCheckState(), 2);
    EXPECT_EQ(ui->SetCheck(0), S_OK);
    EXPECT_FALSE(item.IsChecked());
    EXPECT_FALSE(item.GetFlags() & CQelFrameCtrlItem::kIndeterminate);
    EXPECT_EQ(ui->Enable(FALSE), S_OK);
    EXPECT_TRUE(item.IsDisabled());
    EXPECT_FALSE(ui->IsEnabled());
    EXPECT_EQ(ui->SetData(7), S_OK);
    EXPECT_EQ(ui->GetData(), 7);
    // The text starts as the command's name and is replaced by SetText, through whichever face it
    // is read. A null text is answered with E_POINTER.
    EXPECT_EQ(std::u16string(ui->GetText()), u"Open");
    EXPECT_EQ(ui->SetText(u"Open File"), S_OK);
    EXPECT_EQ(std::u16string(item.GetText()), u"Open File");
    EXPECT_EQ(ui->SetText(nullptr), E_POINTER);
    // The default text only applies to a command without a name.
    EXPECT_FALSE(item.SetDefaultText(u"x"));
}

TEST(CtrlItem, WithoutDescriptorIsPlainTypeOne)
{
    CQelFrameCtrlItem item(Info(4711, nullptr, u""));
    EXPECT_EQ(item.GetItemType(), 1);
    EXPECT_EQ(item.GetStyle(), 0u);
    EXPECT_EQ(item.GetStyleParam(3), 0u);
    // An empty name gives a null pointer and not an empty string, so callers have to check before
    // they read it.
    EXPECT_EQ(item.GetText(), nullptr);
    EXPECT_TRUE(item.IsRuzuImage());
    EXPECT_FALSE(item.IsRuzuText());
    // With an image and no text the item measures exactly one image cell.
    const SIZE size = item.GetDefaultSize();
    EXPECT_EQ(size.cx, GetImageCellWidth(&item));
    EXPECT_EQ(size.cy, GetImageCellHeight(&item));
}

TEST(CtrlItem, DrawStateBits)
{
    Host host;
    // One row per state: the flags put on the item, whether it is also marked unsupported, and the
    // draw state expected under the mask. The mask 0x1FF looks at the low nine bits; 0xFFFFFFFF
    // asks that no other bit is set at all. A disabled item that is also unsupported gives 0x100
    // without 0x80, so disabled wins.
    struct Case
    {
        const char* what;
        DWORD set;
        bool unsupported;
        DWORD expect;
        DWORD mask;
    };
    const Case cases[] = {
        {"disabled", CQelFrameCtrlItem::kDisabled, false, 0x100, 0x1FF},
        {"disabled and unsupported", CQelFrameCtrlItem::kDisabled, true, 0x100, 0x1FF},
        {"unsupported child", 0, true, 0x80, 0x1FF},
        {"hot", CQelFrameCtrlItem::kHot, false, 0x20000, 0xFFFFFFFF},
        {"checked", CQelFrameCtrlItem::kChecked, false, 0x400, 0xFFFFFFFF},
        {"pressed", CQelFrameCtrlItem::kPressed, false, 0x200, 0xFFFFFFFF},
        {"dropped down", CQelFrameCtrlItem::kDroppedDown, false, 0x20000000, 0xFFFFFFFF},
        {"dropped down split", CQelFrameCtrlItem::kDroppedDown, false, 0x20000000 | 0x20 | 0x8000000,
         0xFFFFFFFF},
    };
    // Makes the item's SetBit callable from the test, so a state can be set directly without the
    // messages that would normally lead to it. It inherits the constructors and changes nothing
    // else.
    struct Probe : CQelFrameCtrlItem
    {
        using CQelFrameCtrlItem::CQelFrameCtrlItem;
        void Set(DWORD bits) { SetBit(bits, true); }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe item(Info(34560));
        item.SetOwnerBar(&host.bar);
        item.Set(c.set);
        // The split row is picked out by its label, since it needs a second flag. A change to the
        // label there has to be made here too, or the row loses its split bits.
        if (std::string(c.what) == "dropped down split") item.Set(CQelFrameCtrlItem::kSplitDropDown);
        if (c.unsupported) item.GetUnsupportedPart()->SetUnsupported(true, false);
        EXPECT_EQ(item.GetDrawState() & c.mask, c.expect);
    }
    // Vertical bars and floating bars.
    CQelFrameCtrlItem item(Info(34560));
    // No flag is set on this item, so both bits come from the bar alone: one for being vertical
    // and one for floating.
    host.bar.horizontal = false;
    host.bar.floating = true;
    item.SetOwnerBar(&host.bar);
    EXPECT_EQ(item.GetDrawState(), DWORD(0x2000000 | 0x800000));
}

// A large item: the large cell's width, or its caption's when that is
// wider; the row height less the panel's margins and the part below the
// picture, on any bar.
TEST(CtrlItem, ALargeItemIsAsWideAsItsCaptionAndAsTallAsTheRowLessItsMargins)
{
    Host host;
    const RECT margins = QelGetWindowMetricsMargins(30);
    // Worked out from the same skin metrics the item uses and not written as a number, so the
    // check follows the skin.
    const int height = QelSkinMetric(0x1002D) - margins.top - margins.bottom - QelSkinMetric(0x1002F);
    for (const int kind : {QEL_BAR_TOOLBAR, QEL_BAR_TOOLBOX}) {
        host.bar.kind = kind;
        // The captions stand for the two sides of the maximum below: a short one meant to fit
        // within the large cell, and a long one meant to exceed it.
        for (const char16_t* caption : {u"Go", u"A caption much longer than the picture"}) {
            const QelCtrlItemDesc text{34560, 0, 0, 0, 0, QEL_ITEM_IMAGE_AND_TEXT, {}};
            CQelFrameCtrlItem item(Info(34560, &text, caption));
            item.SetOwnerBar(&host.bar);
            item.SetLarge(true, false);
            SIZE measured{};
            ASSERT_TRUE(MeasureItemText(caption, &measured, true, false));
            const SIZE size = item.CalcSize();
            // The type is named because the metric and the measured width need not have the same
            // type, and std::max takes two of one type.
            EXPECT_EQ(size.cx, std::max<LONG>(QelSkinMetric(0x1002B), measured.cx)) << kind;
            EXPECT_EQ(size.cy, height) << kind;
        }
    }
}

TEST(CtrlItem, MeasuresOnceUntilInvalidated)
{
    Host host;
    const QelCtrlItemDesc text{34560, 0, 0, 0, 0, QEL_ITEM_IMAGE_AND_TEXT, {}};
    CQelFrameCtrlItem item(Info(34560, &text, u"Open"));
    item.SetOwnerBar(&host.bar);
    // The first call measures and keeps the result. The caption adds to the width on a horizontal
    // bar, while the height stays that of the image cell.
    const SIZE first = item.CalcSize();
    EXPECT_GT(first.cx, GetImageCellWidth(&item));
    EXPECT_EQ(first.cy, GetImageCellHeight(&item));
    item.SetText(u"Open a much longer caption");
    // Still the measured size: nothing invalidated it.
    EXPECT_EQ(item.CalcSize().cx, first.cx);
    // SetText leaves the kept size alone, so a caller that changes the caption has to invalidate
    // the size before the layout can see it.
    item.InvalidateSize();
    EXPECT_GT(item.CalcSize().cx, first.cx);

    // On a vertical bar: as wide as the image cell height, the caption adds
    // to the height.
    host.bar.horizontal = false;
    // Turning the bar does not reach the item's kept size either, so it is dropped here; otherwise
    // the horizontal size would come back.
    item.InvalidateSize();
    const SIZE vertical = item.CalcSize();
    EXPECT_EQ(vertical.cx, GetImageCellHeight(&item));
    EXPECT_GT(vertical.cy, GetImageCellWidth(&item));

    // Neither image nor text: measured as an image-only item.
    host.bar.horizontal = true;
    CQelFrameCtrlItem bare(Info(34564));
    bare.SetOwnerBar(&host.bar);
    bare.SetRuzuImage(false);
    bare.SetRuzuText(false);
    const SIZE size = bare.CalcSize();
    // Checked as a lower bound, so the width may be more than the bare cell; the height is exact.
    EXPECT_GE(size.cx, GetImageCellWidth(&bare));
    EXPECT_EQ(size.cy, GetImageCellHeight(&bare));

    // A fixed width from the descriptor.
    const QelCtrlItemDesc fixed{34564, 60, 0, 0, 0, 0, {}};
    CQelFrameCtrlItem wide(Info(34564, &fixed));
    wide.SetOwnerBar(&host.bar);
    // The descriptor's second field is the width, and it takes the place of the measured one.
    EXPECT_EQ(wide.CalcSize().cx, 60);
    // As a menu entry: the menu height.
    wide.SetMenuMode(true);
    EXPECT_EQ(wide.CalcMenuItemSize().cy, 22);
}

TEST(CtrlItemGeometry, CentringAndPointTests)
{
    RECT out{1, 1, 1, 1};
    // The spare space is halved and rounded down: (21 - 10) / 2 = 5 and (9 - 4) / 2 = 2, so the
    // result runs from 5 to 15 and from 2 to 6.
    EXPECT_TRUE(CenterRectInRect(&out, 10, 4, RECT{0, 0, 21, 9}));
    EXPECT_EQ(out.left, 5);
    EXPECT_EQ(out.top, 2);
    EXPECT_EQ(out.right, 15);
    EXPECT_EQ(out.bottom, 6);
    RECT untouched{7, 7, 7, 7};
    // 30 does not fit into 21, so the call fails and leaves the output as it was.
    EXPECT_FALSE(CenterRectInRect(&untouched, 30, 4, RECT{0, 0, 21, 9}));
    EXPECT_EQ(untouched.left, 7);
    SIZE size{};
    // An empty text has no size to give, so the call returns false.
    EXPECT_FALSE(MeasureItemText(u"", &size, true, false));
    EXPECT_TRUE(MeasureItemText(u"Slide", &size, true, false));
    SIZE bold{};
    MeasureItemText(u"Slide", &bold, true, true);
    // Not strictly greater, as a font may have bold glyphs of the same width.
    EXPECT_GE(bold.cx, size.cx);
    SIZE turned{};
    // The third argument is false for text on a vertical bar, and the result is the same size with
    // width and height swapped.
    MeasureItemText(u"Slide", &turned, false, false);
    EXPECT_EQ(turned.cx, size.cy);
    EXPECT_EQ(turned.cy, size.cx);
}

// A stream over memory for the layout record.
struct Archive
{
    // Declared before the stream that points to it, so it is destroyed after the stream. The
    // archive holds a plain pointer to the stream, which is why the pointer has to be set again
    // whenever the stream is replaced.
    CQelMemoryIO io{std::malloc(1), 0};
    std::unique_ptr<CQelBufStream> stream{new CQelBufStream(&io, 4096)};
    CQelBarArchive archive;
    Archive() { archive.stream = stream.get(); }
    // Turns from writing to reading by putting a new stream over the same memory. The seek comes
    // after the reset because the old stream is destroyed inside it, and whatever that still
    // writes must not follow the move to the start.
    void Rewind()
    {
        stream.reset(new CQelBufStream(&io, 4096));
        io.Seek(0, 0);
        archive.stream = stream.get();
    }
};

// Stores the item and reads the raw record back without the item's own loading code, so the text
// is seen with its markers still in it. The record starts with five 32-bit numbers, 20 bytes that
// are skipped here, and the string comes next.
std::u16string StoredText(CQelFrameCtrlItem& item)
{
    Archive a;
    a.archive.storing = true;
    EXPECT_TRUE(item.Serialize(a.archive));
    a.Rewind();
    LONG skip = 0;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(StreamReadInt32(skip, *a.stream));
    // Zeroed, so a failed read returns an empty text and not stray characters.
    WCHAR buffer[600] = {};
    EXPECT_TRUE(StreamReadString(*a.stream, buffer, 600));
    return buffer;
}

TEST(CtrlItemArchive, StoredTextCarriesUuidAndUserType)
{
    const QelCtrlItemDesc user{0xDB10, 0, 0, 6, 0, 0, {}};
    struct Case
    {
        int id;
        const QelCtrlItemDesc* desc;
        const char16_t* caption;
        const char16_t* uuid;
        const char16_t* stored;
    };
    // The UUID follows the caption behind its marker, and the type number is added for the item
    // whose descriptor has type 6. In the last row the UUID is empty and no marker is written, not
    // even the type, though the descriptor is the same as in the first row.
    const Case cases[] = {
        {0xDB10, &user, u"Mine", u"a", u"Mine##ua_UUID##a##ua_Type##6"},
        {34560, nullptr, u"Mine", u"a", u"Mine##ua_UUID##a"},
        {0xDB10, &user, u"Mine", u"", u"Mine"},
    };
    for (const Case& c : cases) {
        CQelFrameCtrlItem item(Info(c.id, c.desc));
        item.SetText(c.caption);
        item.SetUUID(c.uuid);
        EXPECT_EQ(StoredText(item), std::u16string(c.stored));
    }
}

TEST(CtrlItemArchive, RoundTripLeavesTransientStatesOut)
{
    CQelFrameCtrlItem item(Info(0xDB10));
    item.SetText(u"Caption");
    item.SetUUID(u"1234");
    // The size is part of the record, while the checked and hot states set next are not. The
    // loaded item must show the first and neither of the others.
    item.SetSize(40, 20);
    item.SetChecked(true, false);
    item.SetHot(true, false);
    Archive a;
    a.archive.storing = true;
    ASSERT_TRUE(item.Serialize(a.archive));
    a.Rewind();
    // The same archive object serves both ways; this flag alone decides whether Serialize writes
    // or reads.
    a.archive.storing = false;
    CQelFrameCtrlItem loaded(Info(0xDB10));
    ASSERT_TRUE(loaded.Serialize(a.archive));
    EXPECT_EQ(std::u16string(loaded.GetText()), u"Caption");
    EXPECT_EQ(std::u16string(loaded.GetUUID()), u"1234");
    EXPECT_EQ(loaded.GetDefaultSize().cx, 40);
    EXPECT_FALSE(loaded.IsChecked());
    EXPECT_FALSE(loaded.IsHot());
    // The size itself comes back, but it is not marked as valid, so a loaded item does not pass it
    // off as already measured.
    EXPECT_FALSE(loaded.GetFlags() & CQelFrameCtrlItem::kSizeValid);
    // The stream is used up: a further load fails.
    EXPECT_FALSE(loaded.Serialize(a.archive));
}

TEST(CtrlItemArchive, LoadsMarkerAtEndAndCutsLongTexts)
{
    // Writes a record by hand, five zeros and then the text, in the same order StoredText reads
    // it. This allows texts that storing an item would not produce. The archive is not set to
    // storing, so Serialize loads.
    auto load = [](const std::u16string& text, CQelFrameCtrlItem& item) {
        Archive a;
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(StreamWriteInt32(*a.stream, 0));
        EXPECT_TRUE(StreamWriteString(0, *a.stream, CQelStringW(text.c_str())));
        a.Rewind();
        return item.Serialize(a.archive);
    };
    CQelFrameCtrlItem item(Info(34560, nullptr, u""));
    ASSERT_TRUE(load(u"Mine##ua_UUID##", item));
    // The marker is taken off the caption even with nothing behind it, and the missing UUID reads
    // as null, not as an empty string.
    EXPECT_EQ(std::u16string(item.GetText()), u"Mine");
    EXPECT_EQ(item.GetUUID(), nullptr);
    // A stored text longer than the load buffer is cut, never overrun.
    CQelFrameCtrlItem cut(Info(34560, nullptr, u""));
    ASSERT_TRUE(load(std::u16string(2000, u'y'), cut));
    // Of 2000 characters 519 are kept, which with the closing zero makes 520.
    EXPECT_EQ(std::u16string(cut.GetText()).size(), 519u);
}

} // namespace CtrlItemTest
