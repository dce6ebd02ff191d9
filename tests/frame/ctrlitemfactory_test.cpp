// The control-item factory and the small item kinds it builds: what an item
// of each kind does, a plain item for every type without a kind, the
// defaults of user-defined commands, and the behaviour of separators,
// hot-tracking and split buttons.
#include "frame/controls/comboitem.h"
#include "frame/controls/ctrlitemaccessible.h"
#include "frame/controls/glyphitems.h"
#include "frame/menus/ctrlitemfactory.h"
#include "framefakes.h"
#include "platform/ui/skin.h"
#include "platform/ui/tooltip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace CtrlItemFactoryTest {

using QelFrameFakes::Host;

std::unique_ptr<CQelFrameCtrlItem> Build(int type, int id = 4000)
{
    QelCtrlItemDesc desc{id, 0, 0, uint16_t(type), 0, 0, {}};
    CQelCommandInfo info;
    info.id = id;
    info.desc = &desc;
    return std::unique_ptr<CQelFrameCtrlItem>(CreateFrameCtrlItem(info));
}

// What an item of each kind does when it is clicked on a bar: whether the
// click runs the item's command, whether the item holds items of its own
// (a menu or a drop-down opens them), and whether it takes a right click
// (separators and titles keep it from the bar's menu).
TEST(CtrlItemFactory, EachKindBehavesAsItsItem)
{
    struct Case
    {
        const char* name;
        int type;
        bool runsCommand;
        bool holdsItems;
        bool takesRightClick;
    };
    const Case cases[] = {
        {"plain", QEL_ITEM_PLAIN, true, false, false},
        {"separator", QEL_ITEM_SEPARATOR, false, false, true},
        {"title", QEL_ITEM_TITLE, false, false, true},
        {"label", QEL_ITEM_LABEL, false, false, false},
        {"gripper", QEL_ITEM_GRIPPER, false, false, false},
        {"bar menu glyph", QEL_ITEM_BAR_MENU_GLYPH, false, false, false},
        {"state glyph", QEL_ITEM_STATE_GLYPH, false, false, false},
        {"pin glyph", QEL_ITEM_PIN_GLYPH, false, false, false},
        {"pager glyph", QEL_ITEM_PAGER_GLYPH, false, false, false},
        {"corner glyph", QEL_ITEM_CORNER_GLYPH, true, false, false},
        {"frame glyph", QEL_ITEM_FRAME_GLYPH, true, false, false},
        {"tear-off", QEL_ITEM_TEAR_OFF, false, false, false},
        {"latch button", QEL_ITEM_LATCH_BUTTON, true, false, false},
        {"latch text button", QEL_ITEM_LATCH_TEXT_BUTTON, true, false, false},
        {"hot-track", QEL_ITEM_HOT_TRACK, true, false, false},
        {"split button", QEL_ITEM_SPLIT_BUTTON, true, false, false},
        {"size grip", QEL_ITEM_SIZE_GRIP, true, false, false},
        {"popup", QEL_ITEM_POPUP, false, true, false},
        {"split drop-down", QEL_ITEM_SPLIT_DROPDOWN, false, true, false},
        {"chevron", QEL_ITEM_CHEVRON, false, true, false},
        {"drop-down", QEL_ITEM_DROPDOWN, false, true, false},
        {"caption group", QEL_ITEM_CAPTION_GROUP, false, true, false},
        {"arrowless drop-down", QEL_ITEM_ARROWLESS_DROPDOWN, false, true, false},
        {"always-open drop-down", QEL_ITEM_ALWAYS_OPEN_DROPDOWN, false, true, false},
        // No descriptor type, types without a kind and values out of range:
        // a plain button, never null.
        {"no type", 0, true, false, false},
        {"type 19", 19, true, false, false},
        {"type 29", 29, true, false, false},
        {"past the last type", 44, true, false, false},
        {"far out of range", 500, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        auto item = Build(c.type, 4500);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetItemType(), c.type);
        item->SetOwnerBar(&host.bar);
        item->SetItemRect(RECT{0, 0, 40, 24});
        EXPECT_EQ(item->OnMouseMessage(host.Message(WM_RBUTTONUP, 5, 5)), c.takesRightClick);
        item->OnMouseMessage(host.Message(WM_LBUTTONDOWN, 5, 5));
        item->OnMouseMessage(host.Message(WM_LBUTTONUP, 5, 5));
        bool ran = false;
        for (const auto& command : host.window.Commands())
            ran = ran || LOWORD(command.wParam) == 4500;
        EXPECT_EQ(ran, c.runsCommand);
        void* container = nullptr;
        EXPECT_EQ(item->QueryItem(QEL_QUERY_CONTAINER, &container), c.holdsItems);
        EXPECT_EQ(item->IsContainer(), c.holdsItems);
    }
    CQelCommandInfo bare;
    bare.id = 4001;
    std::unique_ptr<CQelFrameCtrlItem> plain(CreateFrameCtrlItem(bare));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetItemType(), QEL_ITEM_PLAIN);
}

TEST(CtrlItemFactory, UserCommandDefaultsAndTemporaryDescriptor)
{
    CQelCommandInfoRegistry registry(QelGetProgramInstance());
    registry.LoadCtrlItemDescs();
    std::unique_ptr<CQelFrameCtrlItem> combo(CreateFrameCtrlItemForCommand(registry, 0xDB05, QEL_ITEM_COMBO));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetItemType(), QEL_ITEM_COMBO);
    EXPECT_EQ(combo->GetDefaultSize().cx, 200);
    EXPECT_EQ(combo->GetDesc()->cy, 500);
    EXPECT_EQ(combo->GetStyle(), 0xDB05u);
    EXPECT_EQ(combo->GetStyleParam(2), 0x10010002u);
    EXPECT_EQ(combo->GetStyleParam(3), 0xFFFF0000u);

    // Outside the user range only the id and type are set.
    std::unique_ptr<CQelFrameCtrlItem> other(CreateFrameCtrlItemForCommand(registry, 0xDC00, QEL_ITEM_COMBO));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetItemType(), QEL_ITEM_COMBO);
    EXPECT_EQ(other->GetDesc()->cx, 0);
    EXPECT_EQ(other->GetStyle(), 0u);

    // The descriptor lived for the call only.
    EXPECT_EQ(registry.FindOrCreateCommandInfo(0xDB05)->desc, nullptr);
    std::unique_ptr<CQelFrameCtrlItem> later(CreateFrameCtrlItemForCommand(registry, 0xDB05, 0));
    EXPECT_EQ(later->GetItemType(), QEL_ITEM_PLAIN);

    // A registered kind by id.
    std::unique_ptr<CQelFrameCtrlItem> separator(CreateFrameCtrlItemForCommand(registry, 1, 0));
    EXPECT_NE(dynamic_cast<CQelSeparatorItem*>(separator.get()), nullptr);
    // A typed request for a command with a registered row leaves the row.
    std::unique_ptr<CQelFrameCtrlItem> typed(CreateFrameCtrlItemForCommand(registry, 1, QEL_ITEM_LABEL));
    EXPECT_EQ(typed->GetItemType(), QEL_ITEM_LABEL);
    EXPECT_EQ(registry.FindDesc(1)->type, QEL_ITEM_SEPARATOR);

    QelCtrlItemDesc desc{};
    EXPECT_FALSE(ApplyUserCommandDefaults(desc, QEL_ITEM_SEPARATOR, 0xDAFF));
    EXPECT_EQ(desc.type, 0);
    EXPECT_TRUE(ApplyUserCommandDefaults(desc, QEL_ITEM_SEPARATOR, 0xDBFF));
    EXPECT_EQ(desc.cx, 2);
    EXPECT_NE(GetFrameCloseMessage(), GetFrameQueryCloseMessage());
    EXPECT_GE(GetFrameCloseMessage(), 0xC000u);
}

TEST(GlyphItems, SeparatorSizesAndBarDrag)
{
    Host host;
    auto separator = Build(QEL_ITEM_SEPARATOR, 1);
    separator->SetOwnerBar(&host.bar);
    EXPECT_EQ(separator->CalcSize().cx, QelSkinMetric(0x10017));
    EXPECT_EQ(separator->CalcSize().cy, GetImageCellHeight(separator.get()));
    host.bar.horizontal = false;
    separator->InvalidateSize();
    EXPECT_EQ(separator->CalcSize().cx, GetImageCellHeight(separator.get()));
    EXPECT_EQ(separator->CalcSize().cy, QelSkinMetric(0x10017));
    separator->SetMenuMode(true);
    EXPECT_EQ(separator->CalcMenuItemSize().cx, QelSkinMetric(0x1004D));
    separator->SetMenuMode(false);
    // Right-button messages are swallowed by separators, not by grippers;
    // neither runs a command.
    EXPECT_TRUE(separator->OnMouseMessage(host.Message(WM_RBUTTONUP, 0, 0)));
    auto gripper = Build(QEL_ITEM_GRIPPER, 24192);
    gripper->SetOwnerBar(&host.bar);
    EXPECT_FALSE(gripper->OnMouseMessage(host.Message(WM_RBUTTONUP, 0, 0)));
    separator->Execute(host.Message(WM_LBUTTONUP, 0, 0));
    EXPECT_TRUE(host.window.Commands().empty());
}

TEST(GlyphItems, HotTrackingReportsEachChangeOnce)
{
    Host host;
    auto item = Build(QEL_ITEM_HOT_TRACK, 4200);
    item->SetOwnerBar(&host.bar);
    item->SetItemRect(RECT{0, 0, 24, 24});
    item->OnMouseMessage(host.Message(WM_MOUSEMOVE, 5, 5));
    item->OnMouseMessage(host.Message(WM_MOUSEMOVE, 6, 5));
    item->OnMouseMessage(host.Message(0x02A3, 0, 0));
    std::vector<QelFrameFakes::RecordingWindow::Message> reports;
    for (const auto& m : host.window.messages)
        if (m.message == GetToolbarButtonFocusChangeMessage() || m.message == GetToolbarButtonClosedMessage())
            reports.push_back(m);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].message, GetToolbarButtonFocusChangeMessage());
    EXPECT_EQ(reports[0].wParam, WPARAM(4200));
    EXPECT_EQ(reports[1].message, GetToolbarButtonClosedMessage());
}

TEST(GlyphItems, SplitButtonArrowRunsSecondCommand)
{
    Host host;
    QelCtrlItemDesc desc{4300, 0, 0, QEL_ITEM_SPLIT_BUTTON, 0, 0x40000000, {0, 0, 4711, 0, 0, 0, 0, 0, 0, 0}};
    CQelCommandInfo info;
    info.id = 4300;
    info.desc = &desc;
    std::unique_ptr<CQelFrameCtrlItem> item(CreateFrameCtrlItem(info));
    item->SetOwnerBar(&host.bar);
    item->SetItemRect(RECT{0, 0, 40, 24});
    EXPECT_TRUE(item->GetDrawState() & 0x8);
    item->OnMouseMessage(host.Message(WM_LBUTTONDOWN, 38, 5));
    item->OnMouseMessage(host.Message(WM_LBUTTONUP, 38, 5));
    item->OnMouseMessage(host.Message(WM_LBUTTONDOWN, 5, 5));
    item->OnMouseMessage(host.Message(WM_LBUTTONUP, 5, 5));
    const auto commands = host.window.Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(LOWORD(commands[0].wParam), 4711);
    EXPECT_EQ(LOWORD(commands[1].wParam), 4300);
    // Moving over the arrow marks the item.
    item->OnMouseMessage(host.Message(WM_MOUSEMOVE, 38, 5));
    EXPECT_TRUE(item->IsMarked());
    item->OnMouseMessage(host.Message(WM_MOUSEMOVE, 5, 5));
    EXPECT_FALSE(item->IsMarked());
}

TEST(GlyphItems, SplitButtonCommandPartIsALatchButton)
{
    // Own command 4310, latched command 4311 (param word 0), the arrow's
    // command 4711 (param word 2).
    Host host;
    QelCtrlItemDesc desc{4310, 0, 0, 42, 0, 0x40000000, {4311, 0, 4711, 0, 0, 0, 0, 0, 0, 0}};
    CQelCommandInfo info;
    info.id = 4310;
    info.desc = &desc;
    std::unique_ptr<CQelFrameCtrlItem> item(CreateFrameCtrlItem(info));
    item->SetOwnerBar(&host.bar);
    item->SetItemRect(RECT{0, 0, 40, 24});
    const auto ids = [&host] {
        std::vector<int> out;
        for (const auto& m : host.window.Commands())
            out.push_back(LOWORD(m.wParam));
        host.window.messages.clear();
        return out;
    };
    // A double click on the command part runs the own command once and,
    // latched, the second command on the last release.
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, 0x0203u /* double click */, WM_LBUTTONUP})
        item->OnMouseButton(host.Message(m, 5, 5));
    EXPECT_EQ(ids(), (std::vector<int>{4310, 4311}));
    EXPECT_TRUE(item->IsChecked());
    // The next press unlatches it; its release runs the own command again.
    item->OnMouseButton(host.Message(WM_LBUTTONDOWN, 5, 5));
    item->OnMouseButton(host.Message(WM_LBUTTONUP, 5, 5));
    EXPECT_EQ(ids(), std::vector<int>{4310});
    // The arrow part and a run from the keyboard take the arrow's command.
    item->OnMouseButton(host.Message(WM_LBUTTONDOWN, 38, 5));
    item->OnMouseButton(host.Message(WM_LBUTTONUP, 38, 5));
    CQelFrameItemMsg keyboard = host.Message(WM_LBUTTONUP, 0, 0);
    keyboard.hasPoint = false;
    item->Execute(keyboard);
    EXPECT_EQ(ids(), (std::vector<int>{4711, 4711}));
    // Disabled, the command part takes no button message.
    item->SetDisabled(true, false);
    EXPECT_FALSE(item->OnMouseButton(host.Message(WM_LBUTTONDOWN, 5, 5)));
}

TEST(GlyphItems, LabelIgnoresStatesAndClicks)
{
    Host host;
    auto label = Build(QEL_ITEM_LABEL, 4400);
    label->SetOwnerBar(&host.bar);
    label->SetItemRect(RECT{0, 0, 24, 24});
    label->SetHot(true, false);
    label->SetChecked(true, false);
    EXPECT_EQ(label->GetDrawState() & 0x31700u, 0u);
    label->OnMouseMessage(host.Message(WM_LBUTTONDOWN, 5, 5));
    label->OnMouseMessage(host.Message(WM_LBUTTONUP, 5, 5));
    EXPECT_TRUE(host.window.Commands().empty());
}

TEST(GlyphItems, SizeGripCursorsByPosition)
{
    auto grip = Build(QEL_ITEM_SIZE_GRIP, 24196);
    auto* sizeGrip = dynamic_cast<CQelSizeGripItem*>(grip.get());
    ASSERT_NE(sizeGrip, nullptr);
    void* face = nullptr;
    EXPECT_TRUE(grip->QueryItem(QEL_ITEM_SIZE_GRIP, &face));
    EXPECT_EQ(face, sizeGrip);
    EXPECT_EQ(sizeGrip->GetCursorId(), QEL_IDC_SIZENWSE);
    sizeGrip->SetPositionFlags(CQelSizeGripItem::kLeft);
    EXPECT_EQ(sizeGrip->GetCursorId(), QEL_IDC_SIZENESW);
    QelCtrlItemDesc vertical{24197, 10, 10, QEL_ITEM_SIZE_GRIP, 0, 1, {}};
    CQelCommandInfo info;
    info.id = 24197;
    info.desc = &vertical;
    std::unique_ptr<CQelFrameCtrlItem> bar(CreateFrameCtrlItem(info));
    EXPECT_EQ(dynamic_cast<CQelSizeGripItem*>(bar.get())->GetCursorId(), QEL_IDC_SIZENS);
    EXPECT_EQ(grip->CalcMenuItemSize().cy, 14);
}

TEST(GlyphItems, SizeGripSizeFollowsThePointerAndKeepsTheMinimum)
{
    const SIZE start{200, 150};
    const SIZE minimum{120, 100};
    const struct
    {
        DWORD position;
        DWORD style; // 1: the whole-width grip
        int dx, dy;
        SIZE expected;
    } cases[] = {
        {0, 0, 30, 20, {230, 170}},
        // A left-hand grip dragged to the left widens the picker.
        {CQelSizeGripItem::kLeft, 0, -30, 20, {230, 170}},
        {CQelSizeGripItem::kTop, 0, 30, -20, {230, 170}},
        {CQelSizeGripItem::kLeft | CQelSizeGripItem::kTop, 0, 10, 10, {190, 140}},
        // Never below the picker's minimum.
        {0, 0, -500, -500, {120, 100}},
        {CQelSizeGripItem::kLeft, 0, 500, 0, {120, 150}},
        // The whole-width grip keeps the width.
        {0, 1, 80, 20, {200, 170}},
        {CQelSizeGripItem::kTop, 1, 80, 20, {200, 130}},
    };
    for (const auto& c : cases) {
        QelCtrlItemDesc desc{24196, 0, 0, 37, 0, c.style, {}};
        CQelCommandInfo info;
        info.id = 24196;
        info.desc = &desc;
        std::unique_ptr<CQelFrameCtrlItem> made(CreateFrameCtrlItem(info));
        auto* grip = dynamic_cast<CQelSizeGripItem*>(made.get());
        ASSERT_NE(grip, nullptr);
        grip->SetPositionFlags(c.position);
        const SIZE size = grip->SizeForTravel(start, minimum, c.dx, c.dy);
        EXPECT_EQ(size.cx, c.expected.cx) << c.position << " " << c.style << " " << c.dx;
        EXPECT_EQ(size.cy, c.expected.cy) << c.position << " " << c.style << " " << c.dy;
    }
}

TEST(GlyphItems, TearOffCaptionsLoseTheirMnemonicMarker)
{
    const struct
    {
        const char16_t* caption;
        const char16_t* name;
    } cases[] = {
        {u"Colours (&C)", u"Colours "}, {u"&Shapes", u""},      {u"Line Sty&les", u"Line Sty"},
        {u"Plain", u"Plain"},           {u"Odd (&)", u"Odd ("}, {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QelCutMnemonicMarker(c.caption), std::u16string(c.name));
}

// Rapid clicks on the pager glyph: how a run grows or starts again with the
// gap before each click, and what the glyph's tip shows on the eleventh.
TEST(GlyphItems, PagerGlyphCountsRapidClicks)
{
    const struct
    {
        std::vector<DWORD> gaps; // before each click after the first
        int count;
    } runs[] = {
        {{100}, 2},
        {{100, 400}, 3},
        {{100, 100}, 1}, // the third needs a pause of over 300 ms
        {{100, 400, 100, 100, 100, 100}, 7},
        {{100, 400, 100, 100, 100, 100, 150}, 8},
        {{100, 400, 100, 100, 100, 100, 250}, 1}, // over 200 ms from the eighth on
        {{100, 400, 100, 100, 100, 100, 150, 150, 400}, 10},
        {{100, 400, 100, 100, 100, 100, 150, 150, 100}, 1},
        {{700}, 1},
        {{599, 301}, 3},
    };
    for (const auto& r : runs) {
        CQelClickCounter counter;
        DWORD tick = 5000;
        counter.Count(tick);
        for (DWORD gap : r.gaps)
            counter.Count(tick += gap);
        EXPECT_EQ(counter.GetCount(), r.count) << r.gaps.size() << " gaps";
    }

    struct Pager : CQelPagerGlyphItem
    {
        using CQelPagerGlyphItem::CQelPagerGlyphItem;
        DWORD now = 1000;
        DWORD ClickTick() override { return now; }
    };
    QelCtrlItemDesc desc{4300, 0, 0, 28, 0, 0, {}};
    CQelCommandInfo info;
    info.id = 4300;
    info.desc = &desc;
    const char* saved = getenv("LC_ALL");
    const std::string keep = saved ? saved : "";
    const DWORD gaps[] = {0, 100, 400, 100, 100, 100, 100, 150, 150, 400, 100};
    for (const char* locale : {"ko_KR.UTF-8", "en_GB.UTF-8"}) {
        setenv("LC_ALL", locale, 1);
        Host host;
        Pager pager(info);
        pager.SetOwnerBar(&host.bar);
        pager.SetItemRect(RECT{0, 0, 40, 40});
        std::u16string tip = u"unset";
        for (size_t i = 0; i < std::size(gaps); ++i) {
            pager.now += gaps[i];
            pager.Execute(host.Message(WM_LBUTTONUP, 5, 35));
            QelGetWindowItemTooltip(host.window.hwnd, &tip, nullptr);
            if (i + 1 < std::size(gaps) && locale[0] == 'k') {
                EXPECT_EQ(tip, u"") << i;
            }
        }
        if (locale[0] == 'k') {
            EXPECT_EQ(tip, CQelPagerGlyphItem::GetKeptText());
            EXPECT_FALSE(tip.empty());
            // The next click shows nothing again.
            pager.now += 100;
            pager.Execute(host.Message(WM_LBUTTONUP, 5, 35));
            QelGetWindowItemTooltip(host.window.hwnd, &tip, nullptr);
            EXPECT_EQ(tip, u"");
        } else {
            // Other users' clicks leave the tip alone.
            EXPECT_EQ(tip, u"");
        }
    }
    if (saved)
        setenv("LC_ALL", keep.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

// The pager glyph draws nothing without the two bars whose look it follows:
// screen readers are told it is not shown then, and shown with them.
TEST(GlyphItems, APagerGlyphThatDrawsNothingIsNotInSight)
{
    struct WithBars : QelFrameFakes::Manager
    {
        QelFrameFakes::Bar first, second;
        bool has = false;
        IQelFrameBar* GetBar(int id) override
        {
            return has && id == 23553 ? &first : has && id == 23554 ? &second : nullptr;
        }
    };
    QelCtrlItemDesc desc{4301, 0, 0, 28, 0, 0, {}};
    CQelCommandInfo info;
    info.id = 4301;
    info.desc = &desc;
    QelFrameFakes::RecordingWindow window;
    WithBars manager;
    manager.window = window.hwnd;
    QelFrameFakes::Bar bar;
    bar.host = window.hwnd;
    bar.manager = &manager;
    CQelPagerGlyphItem pager(info);
    pager.SetOwnerBar(&bar);
    pager.SetItemRect(RECT{10, 10, 26, 30});
    EXPECT_FALSE(pager.IsDrawn());
    EXPECT_FALSE(QelItemIsInSight(&pager));
    manager.has = true;
    EXPECT_TRUE(pager.IsDrawn());
    EXPECT_TRUE(QelItemIsInSight(&pager));
}

} // namespace CtrlItemFactoryTest
