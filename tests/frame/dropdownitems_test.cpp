// Drop-down buttons, the chevron and the frame's menu item list.

#include "frame/menus/chevronitems.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/dropdownitems.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/popuphost.h"
#include "frame/menus/popupwnd.h"
#include "framefakes.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <memory>

namespace DropDownItemsTest {

// The id goes into both the descriptor and the info built from it, and parameters other than the
// first stay zero through desc{}. The type is cut to 16 bits. The caller owns the item, and the
// factory test checks for null before using one.
std::unique_ptr<CQelFrameCtrlItem> Make(int type, int id, uint32_t style = 0, uint32_t param0 = 0)
{
    QelCtrlItemDesc desc{};
    desc.id = id;
    desc.type = uint16_t(type);
    desc.style = style;
    desc.param[0] = param0;
    CQelDetachedCommandInfo info(desc);
    info.info.id = id;
    return std::unique_ptr<CQelFrameCtrlItem>(CreateFrameCtrlItem(info.info));
}

// A content object whose size is given (or not).
struct Content : IQelDropDownContent
{
    bool sized;
    int* places;
    Content(bool s, int* p) : sized(s), places(p) {}
    // Counts calls in an int owned by the test or the Sheet and returns the new count, so the
    // first placement gives 1. The counter has to outlive the calls made through this object.
    int Place(HWND, const RECT&, bool) override { return ++*places; }
    bool Release() override { return true; }
    // The size is written even when the answer is false, so a caller that ignored the result would
    // see 80 x 40 and fail the checks on unsized contents.
    bool GetSize(SIZE* size) override
    {
        *size = SIZE{80, 40};
        return sized;
    }
    void ResizeContent(int, int) override {}
    // A minimum of 0 x 0 stands for none.
    SIZE minimum{};
    // On false the caller's size is left untouched; the forwarding check further down relies on
    // this. Both sides must be 0 to count as no minimum.
    bool GetMinSize(SIZE* size) override
    {
        if (minimum.cx == 0 && minimum.cy == 0) return false;
        *size = minimum;
        return true;
    }
};

struct Sheet final : CQelContentDropDownItem
{
    using CQelContentDropDownItem::CQelContentDropDownItem;
    // Read when CreateContent runs, so a test has to set it before PlaceContent.
    bool sized = true;
    int places = 0;
    void CreateContent() override { SetContentObject(std::make_unique<Content>(sized, &places)); }
};

// A toolbar of the frame with its pop-up host on a 400 x 200 screen.
struct Bar
{
    QelFrameFakes::RecordingWindow window;
    QelFrameFakes::Bar bar;
    std::unique_ptr<CQelPopupHost> host;
    Bar()
    {
        // The screen size decides whether a pop-up fits below its button, so it is set before the
        // host exists and before anything opens.
        QelUiSetHeadlessMonitors({RECT{0, 0, 400, 200}});
        bar.host = window.hwnd;
        host = std::make_unique<CQelPopupHost>(window.hwnd, nullptr);
    }
    ~Bar()
    {
        // Reset by hand because members are destroyed only after this body: the host must go while
        // the window and the 400 x 200 screen are still there.
        host.reset();
        QelUiSetHeadlessMonitors({});
    }
    // Coordinates are in the same space as the rectangles given to SetItemRect: (15, 20) falls
    // inside {10, 10, 60, 32}.
    CQelFrameItemMsg Message(UINT message, int x, int y)
    {
        CQelFrameItemMsg msg;
        msg.host = host.get();
        msg.window = window.hwnd;
        msg.message = message;
        msg.x = x;
        msg.y = y;
        return msg;
    }
};

TEST(DropDownItems, FactoryMakesTheKinds)
{
    // Container and arrow are checked separately because neither follows from the other: 7, 40 and
    // 30 hold children yet show no arrow.
    const struct
    {
        int type;
        bool container;
        bool arrow;
    } cases[] = {{7, true, false}, {12, true, true},  {17, true, true},  {40, true, false},
                 {43, true, true}, {30, true, false}, {3, false, false}, {10, false, false}};
    for (const auto& c : cases) {
        auto item = Make(c.type, 0xDB70);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->IsContainer(), c.container) << c.type;
        EXPECT_EQ((item->GetFlags() & CQelFrameCtrlItem::kDropDownArrow) != 0, c.arrow) << c.type;
    }
    // Only the answers matter. Each queried item is a temporary that dies at the end of its
    // statement, so the pointer left here must not be used.
    void* face = nullptr;
    EXPECT_TRUE(Make(17, 0xDB70)->QueryItem(17, &face));
    EXPECT_TRUE(Make(40, 0xDB70)->QueryItem(40, &face));
    EXPECT_FALSE(Make(12, 0xDB70)->QueryItem(17, &face));
}

TEST(DropDownItems, SplitFaceRunsItsCommandOrOpens)
{
    Bar bar;
    auto made = Make(12, 0xDB71, QEL_DROPDOWN_SPLIT);
    auto* item = static_cast<CQelSplitDropDownItem*>(made.get());
    item->SetOwnerBar(&bar.bar);
    item->SetNotifyByCommand(true);
    item->InsertChild(CQelPopupItem::ChildPtr(CreateFrameCtrlItemForCommand(0xDB72, 0)), -1);
    item->SetItemRect(RECT{10, 10, 60, 32});
    // The arrow part is measured back from the right edge, 60, which is itself outside the
    // rectangle. Were the metric 12, the arrow would cover x 48 to 59 and the check below would
    // probe 47.
    const int arrow = QelGetSkinManager().GetMetric(0x10005);
    EXPECT_TRUE(item->IsOnArrow(59, 20));
    EXPECT_FALSE(item->IsOnArrow(60 - arrow - 1, 20));
    // This point lies outside the item's rectangle, yet it counts as the arrow.
    EXPECT_TRUE(item->IsOnArrow(0, 0));
    // The command part is a plain button.
    item->OnMouseButton(bar.Message(WM_LBUTTONDOWN, 15, 20));
    item->OnMouseButton(bar.Message(WM_LBUTTONUP, 15, 20));
    ASSERT_EQ(bar.window.Commands().size(), 1u);
    EXPECT_EQ(LOWORD(bar.window.Commands()[0].wParam), 0xDB71);
    EXPECT_EQ(item->GetPopup(), nullptr);
    // The arrow, and the point (0, 0), open the pop-up below the button.
    EXPECT_TRUE(item->OnMouseButton(bar.Message(WM_LBUTTONDOWN, 59, 20)));
    ASSERT_NE(item->GetPopup(), nullptr);
    RECT r{};
    EXPECT_TRUE(QelGetWindowScreenRect(item->GetPopupWindow(), &r));
    // The pop-up hangs from the lower left corner of {10, 10, 60, 32}: left 10, top 32.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 32);
    // Closed first, so that the next press starts from a closed chain and has to open a pop-up
    // itself.
    bar.host->CloseChain();
    EXPECT_TRUE(item->OnMouseButton(bar.Message(WM_LBUTTONDOWN, 0, 0)));
    EXPECT_NE(item->GetPopup(), nullptr);
    bar.host->CloseChain();
}

TEST(DropDownItems, GripSitsAwayFromTheButton)
{
    for (bool nearBottom : {false, true}) {
        Bar bar;
        auto made = Make(17, 0xDB73, QEL_DROPDOWN_GRIP_BOTH);
        auto* item = static_cast<CQelDropDownItem*>(made.get());
        item->SetOwnerBar(&bar.bar);
        for (int id : {0xDB74, 0xDB75, 0xDB76})
            item->InsertChild(CQelPopupItem::ChildPtr(CreateFrameCtrlItemForCommand(id, 0)), -1);
        // With top 10 the button ends at 32 and leaves 168 pixels below it on the 200 high screen.
        // With top 160 it ends at 182 and leaves 18, so the pop-up flips above.
        const LONG top = nearBottom ? 160 : 10;
        item->SetItemRect(RECT{10, top, 60, top + 22});
        ASSERT_TRUE(item->OnMouseButton(bar.Message(WM_LBUTTONDOWN, 0, 0)));
        ASSERT_NE(item->GetPopup(), nullptr);
        const bool above = (item->GetPopup()->GetPlacement() & QEL_POPUP_FLIPPED_UP) != 0;
        EXPECT_EQ(above, nearBottom);
        // Read after opening, when the grip is already among the children. Three commands plus the
        // grip make 4, so the grip is at index 3 below the button and at index 0 above it.
        const int grip = nearBottom ? 0 : item->GetChildCount() - 1;
        EXPECT_EQ(item->GetChildAt(grip)->GetCommandId(), 24197);
        EXPECT_EQ(item->GetChildCount(), 4); // made again, never twice
        bar.host->CloseChain();
    }
}

TEST(DropDownItems, ArrowlessMinimumAndContentSizes)
{
    auto arrowless = Make(40, 0xDB77);
    arrowless->SetText(u"A");
    const SIZE size = arrowless->CalcSize();
    EXPECT_GE(size.cx, 62);
    EXPECT_GE(size.cy, 26);
    auto made = Make(12, 0xDB78);
    auto* split = static_cast<CQelSplitDropDownItem*>(made.get());
    EXPECT_EQ(split->GetContentExtent().cx, 0);
    int places = 0;
    split->SetContentObject(std::make_unique<Content>(false, &places));
    // The content wrote 80 x 40 but answered false, so the extent falls back to 100 x 100. With no
    // content at all it was 0.
    EXPECT_EQ(split->GetContentExtent().cx, 100);
    EXPECT_EQ(split->GetContentExtent().cy, 100);
    // A content that cannot tell its size is dropped when placed.
    QelCtrlItemDesc desc{};
    desc.id = 0xDB79;
    desc.type = 17;
    CQelDetachedCommandInfo info(desc);
    for (bool sized : {true, false}) {
        Sheet sheet(info.info);
        sheet.sized = sized;
        sheet.PlaceContent(nullptr);
        // A sized content is placed once and kept with height 40; an unsized one is never placed,
        // and the extent is then 0, not the fallback of 100.
        EXPECT_EQ(sheet.places, sized ? 1 : 0);
        EXPECT_EQ(sheet.GetContentObject() != nullptr, sized);
        EXPECT_EQ(sheet.GetContentExtent().cy, sized ? 40 : 0);
    }
    // The size grip keeps a content to the minimum it reports, one pixel
    // when it reports none.
    for (const SIZE minimum : {SIZE{0, 0}, SIZE{50, 30}}) {
        Sheet sheet(info.info);
        // The sheet is sized by default, so its content survives this call and the cast on the
        // next line has an object to work on.
        sheet.PlaceContent(nullptr);
        static_cast<Content*>(sheet.GetContentObject())->minimum = minimum;
        void* face = nullptr;
        ASSERT_TRUE(sheet.QueryItem(QEL_QUERY_GRIP_SIZABLE, &face));
        const SIZE grip = static_cast<IQelGripSizable*>(face)->GetGripMinSize();
        EXPECT_EQ(grip.cx, minimum.cx ? minimum.cx : 1);
        EXPECT_EQ(grip.cy, minimum.cy ? minimum.cy : 1);
        // The 7s are markers: with no minimum they stay as they are, while a minimum of 50 x 30
        // overwrites them.
        SIZE forwarded{7, 7};
        sheet.ForwardValueToContent(&forwarded);
        EXPECT_EQ(forwarded.cx, minimum.cx ? minimum.cx : 7);
    }
}

TEST(Chevron, OverflowListKeepsOrderAndGivesItemsBack)
{
    QelCtrlItemDesc desc{};
    desc.id = 24193;
    desc.type = 15;
    CQelDetachedCommandInfo info(desc);
    info.info.id = 24193;
    auto made = std::make_unique<CQelChevronItem>(info.info);
    IQelChevronList* list = nullptr;
    ASSERT_TRUE(made->QueryItem(15, reinterpret_cast<void**>(&list)));
    auto* chevron = made.get();
    EXPECT_TRUE(chevron->IsContainer());
    // The test owns both items; the chevron only points at them. They are destroyed before the
    // chevron, being declared after it, so the list is emptied before the test ends.
    auto a = Make(1, 0xDB80), b = Make(1, 0xDB81);
    list->Add(a.get());
    list->Add(b.get());
    list->Add(a.get());
    // Adding an item twice lists it twice. Remove then takes out just the first entry: a, b, a
    // becomes b, a.
    EXPECT_EQ(chevron->GetOverflow(), (std::vector<CQelFrameCtrlItem*>{a.get(), b.get(), a.get()}));
    EXPECT_TRUE(a->IsMenuMode());
    EXPECT_EQ(a->GetParentItem(), chevron);
    list->Remove(a.get());
    EXPECT_EQ(chevron->GetOverflow(), (std::vector<CQelFrameCtrlItem*>{b.get(), a.get()}));
    // With no target list the items are simply let go: they leave menu mode and lose their parent.
    list->MoveAllTo(nullptr);
    EXPECT_TRUE(chevron->GetOverflow().empty());
    EXPECT_FALSE(b->IsMenuMode());
    EXPECT_EQ(b->GetParentItem(), nullptr);
    EXPECT_EQ(made->CalcSize().cx, 15);
}

TEST(FrameMenuItems, BuiltFromTheFrameMenu)
{
    // Rows between the popup row and the end row belong to the submenu, so the top level has three
    // entries: the popup, the separator and the last item.
    static const QelMenuRow rows[] = {
        {kMenuRowPopup, -1, u"*&Frame", 0},
        {kMenuRowItem, 0xDB90, u"&Restore", 0},
        {kMenuRowEnd, 0, nullptr, 0},
        {kMenuRowSeparator, 0, nullptr, 0},
        {kMenuRowItem, 0xDB92, u"&Menu's Own", 0},
    };
    HMODULE module = GetCommandInfoRegistry()->GetResourceModule();
    // A command with a name keeps it: the menu's text stands in only for a
    // missing one.
    QelRegisterStringResource(module, 0xDB92, u"Command's Own\nIts tip");
    QelRegisterMenuTable(module, CQelMenuItemList::kFrameMenu, rows, std::size(rows));
    {
        CQelMenuItemList list;
        ASSERT_EQ(list.GetCount(), 3);
        EXPECT_EQ(std::u16string(list.GetAt(2)->GetText()), u"Command's Own");
        CQelPopupItem* frame = QelAsPopupItem(list.GetAt(0));
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->IsRuzuMenuImage());
        // The leading asterisk is taken off the text and shows up as the menu image flag instead.
        EXPECT_EQ(std::u16string(frame->GetText()), u"&Frame");
        EXPECT_FALSE(frame->IsMenuMode());
        EXPECT_EQ(frame->GetChildCount(), 1);
        // The separator row has id 0 in the table but becomes an item with command id 1.
        EXPECT_EQ(list.GetAt(1)->GetCommandId(), 1);
        EXPECT_EQ(list.GetAt(3), nullptr);
        Bar bar;
        EXPECT_TRUE(list.RuzuFrameMenu(bar.host.get(), POINT{20, 20}));
        EXPECT_EQ(bar.host->GetLevelCount(), 1);
        bar.host->CloseChain();
    }
    // An empty table replaces the rows once the list is gone, so later tests do not find this
    // menu.
    QelRegisterMenuTable(module, CQelMenuItemList::kFrameMenu, nullptr, 0);
}

} // namespace DropDownItemsTest
