// Pop-up menus: the child list, column and grid layout, screen fitting,
// scrolling, keyboard walking and mnemonics, submenus, closing on a lost
// pointer grab, the layout record, the list of open pop-ups and latch
// buttons. Windows are headless records.

#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/controls/hostedctrlitem.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menubarface.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/openpopups.h"
#include "frame/menus/popuphost.h"
#include "frame/menus/popupitem.h"
#include "frame/menus/popupwnd.h"
#include "framefakes.h"
#include "platform/base/baselibrary.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/ui.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace PopupMenuTest {

using QelFrameFakes::RecordingWindow;

std::unique_ptr<CQelPopupItem> MakePopup(uint32_t itemsPerRow = 0)
{
    QelCtrlItemDesc desc{};
    desc.id = -1;
    desc.type = QEL_ITEM_POPUP;
    desc.param[3] = itemsPerRow << 16;
    CQelDetachedCommandInfo info(desc);
    return std::make_unique<CQelPopupItem>(info.info);
}

CQelPopupItem::ChildPtr MakeItem(int id, int width = 0)
{
    if (width == 0) return CQelPopupItem::ChildPtr(CreateFrameCtrlItemForCommand(id, id == 1 ? 2 : 0));
    QelCtrlItemDesc desc{};
    desc.id = id;
    desc.cx = width;
    desc.type = 1;
    CQelDetachedCommandInfo info(desc);
    info.info.id = id;
    return std::make_unique<CQelFrameCtrlItem>(info.info);
}

// A menu: "&Alpha", "&Beta", separator, "Go &to" (submenu "&One", "&Two"),
// "&Bold", disabled "&Cut".
std::unique_ptr<CQelPopupItem> SampleMenu()
{
    CQelMenu menu;
    menu.AppendItem(0xDB01, u"&Alpha\tCtrl+A");
    menu.AppendItem(0xDB02, u"&Beta");
    menu.AppendSeparator();
    CQelMenu* sub = menu.AppendSubMenu(u"Go &to");
    sub->AppendItem(0xDB11, u"&One");
    sub->AppendItem(0xDB12, u"&Two");
    menu.AppendItem(0xDB03, u"&Bold", QEL_MF_CHECKED);
    menu.AppendItem(0xDB04, u"&Cut", QEL_MF_GRAYED);
    auto popup = MakePopup();
    EXPECT_TRUE(popup->BuildFromMenu(menu));
    return popup;
}

std::vector<int> Ids(CQelPopupItem& popup)
{
    std::vector<int> ids;
    for (int i = 0; i < popup.GetChildCount(); ++i)
        ids.push_back(popup.GetChildAt(i)->GetCommandId());
    return ids;
}

// A headless frame with its pop-up host on a 1024 x 768 screen.
struct Frame
{
    RecordingWindow window;
    QelFrameFakes::Site site;
    std::unique_ptr<CQelPopupHost> host;
    explicit Frame(const RECT& screen = RECT{0, 0, 1024, 768})
    {
        QelUiSetHeadlessMonitors({screen});
        site.window = window.hwnd;
        host = std::make_unique<CQelPopupHost>(window.hwnd, &site);
    }
    ~Frame()
    {
        host.reset();
        QelUiSetHeadlessMonitors({});
    }
    std::vector<WPARAM> Commands() const
    {
        std::vector<WPARAM> ids;
        for (const auto& m : window.Commands())
            ids.push_back(LOWORD(m.wParam));
        return ids;
    }
    void Key(int key)
    {
        MSG msg{};
        msg.hwnd = window.hwnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = WPARAM(key);
        host->PreTranslate(msg);
    }
};

// The pointer arrives over the window: the first move only notes where it
// is (a menu opened under the pointer selects nothing until it moves).
void Arrive(HWND window)
{
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
}

int HotId(CQelPopupItem& popup)
{
    CQelFrameCtrlItem* hot = popup.GetHotChild();
    return hot ? hot->GetCommandId() : 0;
}

TEST(PopupChildren, BuildFromMenuTakesTextsStatesAndSubmenus)
{
    auto popup = SampleMenu();
    EXPECT_EQ(Ids(*popup), (std::vector<int>{0xDB01, 0xDB02, 1, -1, 0xDB03, 0xDB04}));
    CQelFrameCtrlItem* alpha = popup->GetChildAt(0);
    EXPECT_EQ(std::u16string(alpha->GetText()), u"&Alpha");
    EXPECT_EQ(std::u16string(alpha->GetSecondaryText()), u"Ctrl+A");
    EXPECT_TRUE(alpha->IsMenuMode());
    EXPECT_EQ(alpha->GetParentItem(), popup.get());
    EXPECT_EQ(popup->GetChildAt(2)->GetItemType(), 2);
    EXPECT_TRUE(popup->GetChildAt(4)->IsChecked());
    EXPECT_TRUE(popup->GetChildAt(5)->IsDisabled());
    CQelPopupItem* sub = QelAsPopupItem(popup->GetChildAt(3));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Ids(*sub), (std::vector<int>{0xDB11, 0xDB12}));
    EXPECT_EQ(std::u16string(sub->GetCommandName()), u"Go &to");
}

TEST(PopupChildren, MenuTextMarkersAreDecoded)
{
    struct Case
    {
        const char16_t* raw;
        const char16_t* text;
        bool image;
    };
    const Case cases[] = {
        {u"*&Print", u"&Print", true},
        {u"Zoom (\x1eZ\x1f and more", u"Zoom (&Z)", false},
        {u"U+0041 0042", u"AB", false},
        {u"F+Fixed", u"Fixed", false},
    };
    for (const Case& c : cases) {
        CQelMenu menu;
        menu.AppendItem(0xDB20, c.raw);
        auto popup = MakePopup();
        popup->BuildFromMenu(menu);
        CQelFrameCtrlItem* item = popup->GetChildAt(0);
        EXPECT_EQ(std::u16string(item->GetText()), c.text);
        EXPECT_EQ(item->IsRuzuMenuImage(), c.image);
    }
}

TEST(PopupChildren, InsertPlacesAndAppendsOutOfRangeIndexes)
{
    struct Case
    {
        int index;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {0, {0xDB09, 0xDB01, 0xDB02}},  {1, {0xDB01, 0xDB09, 0xDB02}},  {2, {0xDB01, 0xDB02, 0xDB09}},
        {-1, {0xDB01, 0xDB02, 0xDB09}}, {-7, {0xDB01, 0xDB02, 0xDB09}}, {9, {0xDB01, 0xDB02, 0xDB09}},
    };
    for (const Case& c : cases) {
        auto popup = MakePopup();
        popup->InsertChild(MakeItem(0xDB01), -1);
        popup->InsertChild(MakeItem(0xDB02), -1);
        CQelFrameCtrlItem* made = popup->InsertChild(MakeItem(0xDB09), c.index);
        EXPECT_EQ(Ids(*popup), c.ids) << c.index;
        EXPECT_TRUE(made->IsMenuMode());
        EXPECT_EQ(made->GetParentItem(), popup.get());
    }
}

TEST(PopupChildren, OutOfRangeRemovalIsRefused)
{
    for (int index : {-1, 3, 4, 100}) {
        auto popup = MakePopup();
        for (int id : {0xDB01, 0xDB02, 0xDB03})
            popup->InsertChild(MakeItem(id), -1);
        EXPECT_FALSE(popup->RemoveChildAt(index)) << index;
        EXPECT_EQ(Ids(*popup), (std::vector<int>{0xDB01, 0xDB02, 0xDB03})) << index;
    }
    auto popup = MakePopup();
    for (int id : {0xDB01, 0xDB02, 0xDB03})
        popup->InsertChild(MakeItem(id), -1);
    EXPECT_TRUE(popup->RemoveChildAt(1));
    EXPECT_EQ(Ids(*popup), (std::vector<int>{0xDB01, 0xDB03}));
    auto stranger = MakeItem(0xDB05);
    EXPECT_FALSE(popup->RemoveChild(stranger.get()));
}

TEST(PopupChildren, SeparatorRunsAndInsertion)
{
    auto popup = MakePopup();
    for (int id : {1, 0xDB01, 1, 1, 0xDB02})
        popup->InsertChild(MakeItem(id), -1);
    EXPECT_FALSE(popup->RemoveSeparatorRun(1)); // no separator
    EXPECT_FALSE(popup->RemoveSeparatorRun(9));
    EXPECT_TRUE(popup->RemoveSeparatorRun(3)); // both separators before the second entry
    EXPECT_EQ(Ids(*popup), (std::vector<int>{1, 0xDB01, 0xDB02}));
    EXPECT_TRUE(popup->RemoveSeparatorRun(0)); // the first child only
    EXPECT_EQ(Ids(*popup), (std::vector<int>{0xDB01, 0xDB02}));
    EXPECT_FALSE(popup->InsertSeparator(0));
    EXPECT_TRUE(popup->InsertSeparator(1));
    EXPECT_FALSE(popup->InsertSeparator(2)); // right after a separator
    EXPECT_EQ(Ids(*popup), (std::vector<int>{0xDB01, 1, 0xDB02}));
}

TEST(PopupLayout, ColumnStacksEntriesAtTheWidestWidth)
{
    auto popup = SampleMenu();
    const RECT margin = CQelPopupItem::GetPopupMargins();
    const SIZE size = popup->GetContentSize();
    int widest = 0, height = 0;
    for (int i = 0; i < popup->GetChildCount(); ++i) {
        const SIZE entry = QelMeasureMenuEntry(popup->GetChildAt(i));
        widest = std::max<int>(widest, entry.cx);
        height += entry.cy;
    }
    EXPECT_EQ(size.cx, widest + margin.left + margin.right);
    EXPECT_EQ(size.cy, height + margin.top + margin.bottom);
    int y = margin.top;
    for (int i = 0; i < popup->GetChildCount(); ++i) {
        const RECT r = popup->GetChildAt(i)->GetItemRect();
        EXPECT_EQ(r.top, y);
        EXPECT_EQ(r.left, margin.left);
        EXPECT_EQ(r.right - r.left, widest);
        y = r.bottom;
    }
    // The accelerator column widens an entry.
    EXPECT_GT(QelMeasureMenuEntry(popup->GetChildAt(0)).cx, QelMeasureMenuEntry(popup->GetChildAt(1)).cx);
}

TEST(PopupLayout, EmptyPopupHasTheDefaultSize)
{
    auto popup = MakePopup();
    const RECT margin = CQelPopupItem::GetPopupMargins();
    const SIZE size = popup->GetContentSize();
    EXPECT_EQ(size.cx, 150 + margin.left + margin.right);
    EXPECT_EQ(size.cy, QelGetSkinManager().GetMetric(0x1000A) + margin.top + margin.bottom);
}

TEST(PopupLayout, GridFillsRowsAndSeparatorsBreakThem)
{
    auto popup = MakePopup(3);
    for (int i = 0; i < 7; ++i)
        popup->InsertChild(MakeItem(0xDB30 + i, 30), -1);
    const RECT margin = CQelPopupItem::GetPopupMargins();
    const int h = QelGetSkinManager().GetMetric(0x1000A);
    const SIZE size = popup->GetContentSize();
    EXPECT_EQ(size.cx, 90 + margin.left + margin.right);
    EXPECT_EQ(size.cy, 3 * h + margin.top + margin.bottom);
    const POINT expected[] = {{0, 0}, {30, 0}, {60, 0}, {0, 1}, {30, 1}, {60, 1}, {0, 2}};
    for (int i = 0; i < 7; ++i) {
        const RECT r = popup->GetChildAt(i)->GetItemRect();
        EXPECT_EQ(r.left, margin.left + expected[i].x) << i;
        EXPECT_EQ(r.top, margin.top + expected[i].y * h) << i;
    }
    // A separator after two cells ends their row and spans the grid.
    auto broken = MakePopup(3);
    broken->InsertChild(MakeItem(0xDB30, 30), -1);
    broken->InsertChild(MakeItem(0xDB31, 30), -1);
    broken->InsertChild(MakeItem(1), -1);
    broken->InsertChild(MakeItem(0xDB32, 30), -1);
    broken->GetContentSize();
    const RECT separator = broken->GetChildAt(2)->GetItemRect();
    EXPECT_EQ(separator.top, margin.top + h);
    EXPECT_EQ(separator.right - separator.left, 60);
    EXPECT_EQ(broken->GetChildAt(3)->GetItemRect().top, separator.bottom);
    EXPECT_EQ(broken->GetChildAt(3)->GetItemRect().left, margin.left);
}

TEST(PopupPlacement, FitsInsideTheWorkArea)
{
    const RECT work{0, 0, 800, 600};
    struct Case
    {
        RECT popup;
        RECT anchor;
        bool below;
        RECT placed;
        DWORD flags;
    };
    const Case cases[] = {
        // Below a button, room enough.
        {{100, 40, 300, 240}, {100, 20, 160, 40}, true, {100, 40, 300, 240}, 0},
        // Below a button near the bottom: above it instead.
        {{100, 500, 300, 700}, {100, 480, 160, 500}, true, {100, 280, 300, 480}, QEL_POPUP_FLIPPED_UP},
        // Right of a menu entry at the right edge: to its left.
        {{700, 100, 900, 200}, {500, 100, 700, 120}, false, {300, 100, 500, 200}, QEL_POPUP_FLIPPED_LEFT},
        // A submenu reaching below the screen moves up.
        {{300, 550, 400, 650}, {100, 550, 300, 570}, false, {300, 500, 400, 600}, 0},
        // Taller than the screen: cut to the work area.
        {{10, 10, 110, 2000}, {10, 9, 11, 10}, true, {10, 0, 110, 600}, 0},
    };
    for (const Case& c : cases) {
        DWORD flags = 0xFF;
        const RECT r = QelFitPopupRect(c.popup, c.anchor, work, c.below, &flags);
        EXPECT_EQ(r.left, c.placed.left);
        EXPECT_EQ(r.top, c.placed.top);
        EXPECT_EQ(r.right, c.placed.right);
        EXPECT_EQ(r.bottom, c.placed.bottom);
        EXPECT_EQ(flags, c.flags);
    }
    RECT below{100, 40, 300, 240};
    EXPECT_EQ(QelComputeEdgeFlags(below, RECT{100, 20, 160, 40}), 0x8000000u);
    EXPECT_EQ(below.top, 39);
    RECT apart{100, 60, 300, 240};
    EXPECT_EQ(QelComputeEdgeFlags(apart, RECT{100, 20, 160, 40}), 0u);
}

TEST(PopupKeyboard, ArrowsWrapAndSkipSeparators)
{
    Frame frame;
    auto popup = SampleMenu();
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    EXPECT_TRUE(frame.host->IsMenuOpen());
    EXPECT_EQ(HotId(*popup), 0);
    struct Step
    {
        int key;
        int hot;
    };
    const Step steps[] = {
        {VK_DOWN, 0xDB01}, {VK_DOWN, 0xDB02}, {VK_DOWN, -1},    {VK_UP, 0xDB02},   {VK_UP, 0xDB01},
        {VK_UP, 0xDB04},   {VK_DOWN, 0xDB01}, {VK_END, 0xDB04}, {VK_HOME, 0xDB01},
    };
    for (const Step& s : steps) {
        frame.Key(s.key);
        EXPECT_EQ(HotId(*popup), s.hot) << s.key;
        // The frame shows the prompt of the entry the keys rest on (none
        // for the submenu's entry, which has no command).
        ASSERT_FALSE(frame.site.prompts.empty());
        EXPECT_EQ(frame.site.prompts.back(), UINT(s.hot > 0 ? s.hot : 0)) << s.key;
    }
    frame.Key(VK_ESCAPE);
    EXPECT_EQ(frame.site.prompts.back(), 0u);
    EXPECT_FALSE(frame.host->IsMenuOpen());
    EXPECT_EQ(popup->GetPopup(), nullptr);
    EXPECT_FALSE(popup->IsDroppedDown());
    EXPECT_TRUE(frame.Commands().empty());
}

TEST(PopupKeyboard, EnterRunsTheCommandAndClosesTheMenus)
{
    Frame frame;
    auto popup = SampleMenu();
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    frame.Key(VK_DOWN);
    frame.Key(VK_DOWN);
    frame.Key(VK_RETURN);
    EXPECT_EQ(frame.Commands(), (std::vector<WPARAM>{0xDB02}));
    EXPECT_FALSE(frame.host->IsMenuOpen());
    // A disabled entry runs nothing.
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    frame.Key(VK_END);
    frame.Key(VK_RETURN);
    EXPECT_EQ(frame.Commands().size(), 1u);
    EXPECT_TRUE(frame.host->IsMenuOpen());
}

TEST(PopupKeyboard, MnemonicsSelectAndRunTheOnlyMatch)
{
    struct Case
    {
        std::vector<int> keys;
        int hot;                      // the hot entry after the keys (0: none)
        std::vector<WPARAM> commands; // what ran
    };
    const Case cases[] = {
        {{'A'}, 0, {0xDB01}},          // one match: runs
        {{'B'}, 0xDB02, {}},           // "&Beta" and "&Bold": the first is selected
        {{'B', 'B'}, 0xDB03, {}},      // the next one after the hot entry
        {{'B', 'B', 'B'}, 0xDB02, {}}, // and round again
        {{'Q'}, 0, {}},                // no match: nothing
    };
    for (const Case& c : cases) {
        Frame frame;
        auto popup = SampleMenu();
        ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
        for (int key : c.keys)
            frame.Key(key);
        EXPECT_EQ(HotId(*popup), c.hot);
        EXPECT_EQ(frame.Commands(), c.commands);
    }
    // The numeric pad's digits are digits.
    Frame frame;
    CQelMenu menu;
    menu.AppendItem(0xDB40, u"&5 Five");
    auto popup = MakePopup();
    popup->BuildFromMenu(menu);
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    frame.Key(VK_NUMPAD0 + 5);
    EXPECT_EQ(frame.Commands(), (std::vector<WPARAM>{0xDB40}));
}

TEST(PopupKeyboard, SubmenusOpenWithRightAndCloseWithLeft)
{
    Frame frame;
    auto popup = SampleMenu();
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    frame.Key('T'); // "Go &to" is the only match: it opens
    CQelPopupItem* sub = QelAsPopupItem(popup->GetChildAt(3));
    ASSERT_NE(sub->GetPopup(), nullptr);
    EXPECT_EQ(frame.host->GetLevelCount(), 2);
    EXPECT_EQ(HotId(*sub), 0xDB11);
    // The prompt is the submenu's entry that took the keyboard.
    EXPECT_EQ(frame.site.prompts.back(), 0xDB11u);
    // The submenu lies right of its entry.
    RECT subRect{}, entryRect{}, mainRect{};
    EXPECT_TRUE(QelGetWindowScreenRect(sub->GetPopupWindow(), &subRect));
    EXPECT_TRUE(QelGetWindowScreenRect(popup->GetPopupWindow(), &mainRect));
    entryRect = popup->GetChildAt(3)->GetItemRect();
    EXPECT_EQ(subRect.left, mainRect.left + entryRect.right);
    EXPECT_EQ(subRect.top, mainRect.top + entryRect.top);
    frame.Key(VK_DOWN);
    EXPECT_EQ(HotId(*sub), 0xDB12);
    frame.Key(VK_LEFT);
    EXPECT_EQ(sub->GetPopup(), nullptr);
    EXPECT_EQ(frame.host->GetLevelCount(), 1);
    EXPECT_EQ(HotId(*popup), -1);
    frame.Key(VK_RIGHT);
    ASSERT_NE(sub->GetPopup(), nullptr);
    frame.Key(VK_RETURN);
    EXPECT_EQ(frame.Commands(), (std::vector<WPARAM>{0xDB11}));
    EXPECT_FALSE(frame.host->IsMenuOpen());
    EXPECT_EQ(sub->GetPopup(), nullptr);
}

TEST(PopupKeyboard, EscapeClosesTheWholeChainAndLeftOneLevel)
{
    // Escape in a submenu closes every menu of the chain; the host's closed
    // handler runs once. Left closes the submenu alone.
    Frame frame;
    auto popup = SampleMenu();
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    int closed = 0;
    frame.host->SetClosedHandler([&closed] { ++closed; });
    frame.Key('T');
    CQelPopupItem* sub = QelAsPopupItem(popup->GetChildAt(3));
    ASSERT_NE(sub->GetPopup(), nullptr);
    frame.Key(VK_ESCAPE);
    EXPECT_EQ(sub->GetPopup(), nullptr);
    EXPECT_EQ(popup->GetPopup(), nullptr);
    EXPECT_FALSE(frame.host->IsMenuOpen());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(frame.Commands().empty());
    // Left in the submenu: the menu keeps the keyboard and opens it again.
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    frame.host->SetClosedHandler([&closed] { ++closed; });
    frame.Key('T');
    ASSERT_NE(sub->GetPopup(), nullptr);
    frame.Key(VK_LEFT);
    EXPECT_EQ(sub->GetPopup(), nullptr);
    EXPECT_EQ(frame.host->GetLevelCount(), 1);
    EXPECT_TRUE(frame.host->IsMenuOpen());
    frame.Key(VK_RIGHT);
    ASSERT_NE(sub->GetPopup(), nullptr);
    frame.Key(VK_ESCAPE);
    EXPECT_FALSE(frame.host->IsMenuOpen());
    EXPECT_EQ(closed, 2);
    // Forgotten once run.
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    frame.Key(VK_ESCAPE);
    EXPECT_EQ(closed, 2);
}

// Enter on an entry that holds a box puts the keyboard into the box, whose
// keys are its own then; Enter again takes it out and closes the menu.
TEST(PopupKeyboard, EnterGoesIntoAnEntrysBoxAndOutAgain)
{
    Frame frame;
    auto popup = SampleMenu();
    static const QelCtrlItemDesc boxDesc{0xDB20, 80, 0, 11, 0, 0, {0, 0x10010002}};
    CQelCommandInfo info;
    info.id = boxDesc.id;
    info.desc = const_cast<QelCtrlItemDesc*>(&boxDesc);
    CQelFrameCtrlItem* box = popup->InsertChild(CQelPopupItem::ChildPtr(CreateFrameCtrlItem(info)), 0);
    ASSERT_NE(box, nullptr);
    auto* hosted = dynamic_cast<CQelHostedCtrlItem*>(box);
    ASSERT_NE(hosted, nullptr);
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    popup->SelectHot(0);
    ASSERT_EQ(popup->GetHotChild(), box);
    frame.Key(VK_RETURN);
    EXPECT_TRUE(hosted->TextControl().HasFocus());
    EXPECT_TRUE(frame.host->IsMenuOpen());
    EXPECT_TRUE(frame.Commands().empty());
    // Escape is the box's while it has the keyboard: it lets the keyboard
    // go, the menu stays.
    frame.Key(VK_ESCAPE);
    EXPECT_FALSE(hosted->TextControl().HasFocus());
    EXPECT_TRUE(frame.host->IsMenuOpen());
    frame.Key(VK_RETURN);
    EXPECT_TRUE(hosted->TextControl().HasFocus());
    frame.Key(VK_RETURN);
    EXPECT_FALSE(hosted->TextControl().HasFocus());
    EXPECT_FALSE(frame.host->IsMenuOpen());
}

TEST(PopupMouse, PointerTracksAndClickRuns)
{
    Frame frame;
    auto popup = SampleMenu();
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    HWND window = popup->GetPopupWindow();
    const RECT beta = popup->GetChildAt(1)->GetItemRect();
    const LPARAM at = MAKELPARAM(WORD(beta.left + 5), WORD(beta.top + 3));
    // The first move only notes the pointer: nothing is selected yet.
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    EXPECT_EQ(HotId(*popup), 0);
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(beta.left + 6), WORD(beta.top + 3)));
    EXPECT_EQ(HotId(*popup), 0xDB02);
    // Resting on the submenu entry opens it when the delay ends.
    const RECT go = popup->GetChildAt(3)->GetItemRect();
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(go.left + 5), WORD(go.top + 3)));
    EXPECT_EQ(HotId(*popup), -1);
    // The status bar told what each entry under the pointer does (a
    // submenu entry runs nothing: no prompt).
    EXPECT_EQ(frame.site.prompts, (std::vector<UINT>{0xDB02, 0}));
    CQelFramePopupWnd* popupWnd = static_cast<CQelFramePopupWnd*>(popup->GetPopup());
    EXPECT_TRUE(popupWnd->IsSubmenuTimerRunning());
    EXPECT_EQ(popupWnd->GetSubmenuDelay(), 300u);
    popupWnd->OnSubmenuTimer();
    EXPECT_NE(QelAsPopupItem(popup->GetChildAt(3))->GetPopup(), nullptr);
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    SendMessageW(window, WM_LBUTTONDOWN, 0, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(frame.Commands(), (std::vector<WPARAM>{0xDB02}));
    EXPECT_FALSE(frame.host->IsMenuOpen());
}

// The sample menu open, the pointer moved onto "Go to" (the submenu timer
// runs).
struct GoToMenu
{
    Frame frame;
    std::unique_ptr<CQelPopupItem> popup = SampleMenu();
    HWND window = nullptr;
    CQelFramePopupWnd* popupWnd = nullptr;
    CQelPopupItem* sub = nullptr;
    RECT go{};
    GoToMenu()
    {
        EXPECT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
        window = popup->GetPopupWindow();
        popupWnd = static_cast<CQelFramePopupWnd*>(popup->GetPopup());
        Arrive(window);
        sub = QelAsPopupItem(popup->GetChildAt(3));
        go = sub->GetItemRect();
        SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(go.left + 5), WORD(go.top + 3)));
    }
};

// The submenu timer runs at the menu delay until it is stopped: a tick over
// the submenu's entry opens it and the timer goes on; a tick over an entry
// without a submenu closes the open one and stops. A window hidden tells
// its content that the pointer left; a submenu whose second flag is set
// takes the whole chain with it when its window goes.
TEST(PopupWindow, TheSubmenuTimerRunsUntilAnEntryWithoutSubmenuStopsIt)
{
    GoToMenu m;
    Frame& frame = m.frame;
    CQelPopupItem* popup = m.popup.get();
    HWND window = m.window;
    CQelFramePopupWnd* popupWnd = m.popupWnd;
    CQelPopupItem* sub = m.sub;
    const RECT go = m.go;
    ASSERT_TRUE(popupWnd->IsSubmenuTimerRunning());
    popupWnd->OnSubmenuTimer();
    ASSERT_NE(sub->GetPopup(), nullptr);
    EXPECT_TRUE(popupWnd->IsSubmenuTimerRunning());
    // Still over it: nothing changes.
    popupWnd->OnSubmenuTimer();
    EXPECT_NE(sub->GetPopup(), nullptr);
    // Over Alpha (no submenu): the submenu closes and the timer stops.
    const RECT alpha = popup->GetChildAt(0)->GetItemRect();
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(alpha.left + 5), WORD(alpha.top + 3)));
    ASSERT_EQ(HotId(*popup), 0xDB01);
    popupWnd->OnSubmenuTimer();
    EXPECT_EQ(sub->GetPopup(), nullptr);
    EXPECT_FALSE(popupWnd->IsSubmenuTimerRunning());

    // Hidden: the content's hot entry loses the pointer.
    ShowWindow(window, SW_HIDE);
    EXPECT_EQ(popup->GetHotChild(), nullptr);
    ShowWindow(window, SW_SHOW);

    // A submenu marked to take the chain with it.
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(go.left + 6), WORD(go.top + 3)));
    popupWnd->OnSubmenuTimer();
    ASSERT_NE(sub->GetPopup(), nullptr);
    sub->SetFlagB(true);
    DestroyWindow(sub->GetPopupWindow());
    EXPECT_FALSE(frame.host->IsMenuOpen());
    EXPECT_EQ(popup->GetPopup(), nullptr);
    sub->SetFlagB(false);
}

// On its way into the open submenu the pointer crosses another entry: a
// tick with the pointer inside the submenu keeps it open and gives its
// entry the selection back; a tick with the pointer on the other entry
// closes it.
TEST(PopupWindow, ASubmenuStaysOpenWhileThePointerCrossesAnotherEntryIntoIt)
{
    GoToMenu m;
    CQelPopupItem* popup = m.popup.get();
    HWND window = m.window;
    CQelFramePopupWnd* popupWnd = m.popupWnd;
    CQelPopupItem* sub = m.sub;
    popupWnd->OnSubmenuTimer();
    ASSERT_NE(sub->GetPopup(), nullptr);
    RECT origin{}, inside{};
    ASSERT_TRUE(QelGetWindowScreenRect(window, &origin));
    ASSERT_TRUE(QelGetWindowScreenRect(sub->GetPopupWindow(), &inside));
    // Over Bold, below the submenu's entry, at the menu's right end.
    const RECT bold = popup->GetChildAt(4)->GetItemRect();
    const POINT onBold{bold.right - 3, bold.top + 3};
    const auto pointerAt = [&](POINT client, POINT screen) {
        SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(client.x), WORD(client.y)));
        QelUiSetHeadlessPointer(true, screen);
    };
    // Inside the submenu by the next tick.
    pointerAt(onBold, POINT{(inside.left + inside.right) / 2, inside.bottom - 3});
    ASSERT_EQ(HotId(*popup), 0xDB03);
    popupWnd->OnSubmenuTimer();
    EXPECT_NE(sub->GetPopup(), nullptr);
    EXPECT_TRUE(sub->IsHot());
    EXPECT_FALSE(popup->GetChildAt(4)->IsHot());
    EXPECT_TRUE(popupWnd->IsSubmenuTimerRunning());
    // Still on Bold by the next tick.
    pointerAt(POINT{onBold.x - 1, onBold.y}, POINT{origin.left + onBold.x - 1, origin.top + onBold.y});
    ASSERT_EQ(HotId(*popup), 0xDB03);
    popupWnd->OnSubmenuTimer();
    EXPECT_EQ(sub->GetPopup(), nullptr);
    QelUiSetHeadlessPointer(false);
    m.frame.host->CloseChain();
}

TEST(PopupWindow, ThePrivateResizeMessageFitsTheWindowToItsEntries)
{
    Frame frame;
    auto popup = SampleMenu();
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    HWND window = popup->GetPopupWindow();
    RECT before{};
    ASSERT_TRUE(QelGetWindowScreenRect(window, &before));
    popup->InsertChild(MakeItem(0xDB05), -1);
    popup->RebuildDisplayList();
    EXPECT_EQ(SendMessageW(window, QEL_WM_POPUP_RESIZE, 0, 0), 1);
    RECT after{};
    ASSERT_TRUE(QelGetWindowScreenRect(window, &after));
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.bottom - after.top, popup->GetContentSize().cy);
    EXPECT_GT(after.bottom, before.bottom);
    frame.host->CloseChain();
}

// A host whose toolbar set shows other menus for some items.
struct MappingHost final : IQelFrameBarManager
{
    CQelPopupHost* host = nullptr;
    int from = 0;
    int to = 0;
    HWND GetWindow() override { return host->GetWindow(); }
    IQelMenuTracker* GetMenuTracker() override { return host->GetMenuTracker(); }
    IQelFrameSite* GetFrameSite() override { return host->GetFrameSite(); }
    IQelPopupOwner* GetPopupOwner() override { return host->GetPopupOwner(); }
    int MapMenuKey(int key) override { return key == from ? to : key; }
};

TEST(PopupOpening, TheHostsMenuForTheItemGivesItsEntries)
{
    Frame frame;
    HMODULE module = GetCommandInfoRegistry()->GetResourceModule();
    static const QelMenuRow own[] = {
        {kMenuRowPopup, -1, u"Own", 0}, {kMenuRowItem, 0xDB31, u"&First", 0}, {kMenuRowEnd, 0, nullptr, 0}};
    static const QelMenuRow mapped[] = {{kMenuRowPopup, -1, u"Mapped", 0},
                                        {kMenuRowItem, 0xDB41, u"&Second", 0},
                                        {kMenuRowItem, 0xDB42, u"&Third", 0},
                                        {kMenuRowEnd, 0, nullptr, 0}};
    QelRegisterMenuTable(module, 0x5A10, own, std::size(own));
    QelRegisterMenuTable(module, 0x5A11, mapped, std::size(mapped));
    {
        QelCtrlItemDesc desc{};
        desc.id = -1;
        desc.type = QEL_ITEM_POPUP;
        desc.param[2] = 0x5A10;
        CQelDetachedCommandInfo info(desc);
        CQelPopupItem item(info.info);
        EXPECT_EQ(Ids(item), (std::vector<int>{0xDB31}));
        QelFrameFakes::Bar bar;
        bar.host = frame.window.hwnd;
        item.SetOwnerBar(&bar);
        item.SetItemRect(RECT{10, 0, 60, 24});
        MappingHost host;
        host.host = frame.host.get();
        host.from = 0x5A10;
        host.to = 0x5A11;
        CQelFrameItemMsg press;
        press.host = &host;
        press.window = frame.window.hwnd;
        press.message = WM_LBUTTONDOWN;
        ASSERT_TRUE(item.OpenPopup(press));
        EXPECT_EQ(Ids(item), (std::vector<int>{0xDB41, 0xDB42}));
        // While it is open its entries stay the ones its window shows.
        CQelFrameCtrlItem* shown = item.GetChildAt(0);
        EXPECT_TRUE(item.OpenPopup(press));
        EXPECT_EQ(item.GetChildAt(0), shown);
        frame.host->CloseChain();
        // Closed, the host's answer counts again.
        host.to = 0x5A10;
        ASSERT_TRUE(item.OpenPopup(press));
        EXPECT_EQ(Ids(item), (std::vector<int>{0xDB31}));
        frame.host->CloseChain();
    }
    QelRegisterMenuTable(module, 0x5A10, nullptr, 0);
    QelRegisterMenuTable(module, 0x5A11, nullptr, 0);
}

// The frame's menu service decides what an opening menu shows: here it
// takes Beta out and puts an entry of its own first. The menu's own entries
// stay; the added one lives until the menu is rebuilt, so opening again
// shows one, not two.
TEST(PopupOpening, TheFramesMenuServiceFiltersWhatAMenuShows)
{
    struct FilteringSite final : QelFrameFakes::Site
    {
        int calls = 0;
        void FilterMenuItems(std::vector<CQelFrameCtrlItem*>& list,
                             std::vector<std::unique_ptr<CQelFrameCtrlItem>>& dynamic) override
        {
            ++calls;
            std::erase_if(list, [](CQelFrameCtrlItem* item) { return item->GetCommandId() == 0xDB02; });
            dynamic.push_back(QelCreateMenuEntryItem(0xDB77, u"&Recent\tCtrl+R", QEL_MF_CHECKED));
            list.insert(list.begin(), dynamic.back().get());
        }
    };
    RecordingWindow window;
    FilteringSite site;
    site.window = window.hwnd;
    QelUiSetHeadlessMonitors({RECT{0, 0, 1024, 768}});
    {
        CQelPopupHost host(window.hwnd, &site);
        auto popup = SampleMenu();
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(host.OpenContextMenu(popup.get(), POINT{50, 50}));
            std::vector<int> shown;
            for (CQelFrameCtrlItem* item : popup->GetDisplayList())
                shown.push_back(item->GetCommandId());
            EXPECT_EQ(shown, (std::vector<int>{0xDB77, 0xDB01, 1, -1, 0xDB03, 0xDB04})) << round;
            CQelFrameCtrlItem* added = popup->GetDisplayList()[0];
            EXPECT_EQ(std::u16string(added->GetText()), u"&Recent");
            EXPECT_EQ(std::u16string(added->GetSecondaryText()), u"Ctrl+R");
            EXPECT_TRUE(added->IsChecked());
            EXPECT_EQ(added->GetParentItem(), popup.get());
            EXPECT_TRUE(added->IsMenuMode());
            EXPECT_EQ(Ids(*popup), (std::vector<int>{0xDB01, 0xDB02, 1, -1, 0xDB03, 0xDB04}));
            // The added entry runs its command like the others.
            if (round == 1) {
                MSG key{};
                key.hwnd = window.hwnd;
                key.message = WM_KEYDOWN;
                key.wParam = VK_DOWN;
                host.PreTranslate(key);
                key.wParam = VK_RETURN;
                host.PreTranslate(key);
            }
            host.CloseChain();
        }
        EXPECT_GE(site.calls, 2);
    }
    QelUiSetHeadlessMonitors({});
    std::vector<WPARAM> ids;
    for (const auto& m : window.Commands())
        ids.push_back(LOWORD(m.wParam));
    EXPECT_EQ(ids, (std::vector<WPARAM>{0xDB77}));
}

// A menu bar that notes which of its titles opened.
struct ReportingBar final : QelFrameFakes::Bar, IQelMenuBarKeyboard
{
    std::vector<CQelFrameCtrlItem*> reported;
    bool QueryItem(int kind, void** out) override
    {
        *out = kind == QEL_QUERY_MENUBAR ? static_cast<IQelMenuBarKeyboard*>(this) : nullptr;
        return *out != nullptr;
    }
    bool SetKeyboardSelection(bool) override { return true; }
    void MoveKeyboardSelection(bool) override {}
    bool OpenHotItem() override { return false; }
    bool OpenItemAt(int, int) override { return false; }
    bool ReportItemIndex(CQelFrameCtrlItem* item) override
    {
        reported.push_back(item);
        return true;
    }
    bool FillFromMenu(const CQelMenu&) override { return false; }
    CQelFrameCtrlItem* GetNextItem(CQelFrameCtrlItem*, bool) override { return nullptr; }
    CQelFrameCtrlItem* TitleAtPoint(POINT) override { return nullptr; }
};

TEST(PopupOpening, AnOpenedTitleTellsItsMenuBarUnlessTheFrameCustomises)
{
    Frame frame;
    auto title = SampleMenu();
    ReportingBar bar;
    bar.host = frame.window.hwnd;
    title->SetOwnerBar(&bar);
    title->SetItemRect(RECT{10, 0, 60, 24});
    ASSERT_TRUE(title->OpenFromPoint(frame.host.get(), QEL_POPUP_NO_SELECTION));
    EXPECT_EQ(bar.reported, (std::vector<CQelFrameCtrlItem*>{title.get()}));
    // Its submenu stands on no bar: the menu bar hears nothing of it, and
    // the frame keeps the submenu's place among the title's entries.
    EXPECT_EQ(frame.site.GetMenuItemIndex(), -1);
    CQelPopupItem* go = QelAsPopupItem(title->GetChildAt(3));
    ASSERT_TRUE(go->OpenFromPoint(frame.host.get(), QEL_POPUP_NO_SELECTION));
    EXPECT_EQ(bar.reported.size(), 1u);
    EXPECT_EQ(frame.site.GetMenuItemIndex(), 3);
    EXPECT_FALSE(title->SelectChildOn(&frame.site, title.get()));
    frame.host->CloseChain();
    frame.site.customizing = true;
    ASSERT_TRUE(title->OpenFromPoint(frame.host.get(), QEL_POPUP_NO_SELECTION));
    EXPECT_EQ(bar.reported.size(), 1u);
    frame.host->CloseChain();
}

TEST(PopupMouse, PressOutsideTheMenusClosesThem)
{
    Frame frame;
    auto popup = SampleMenu();
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    MSG press{};
    press.hwnd = frame.window.hwnd;
    press.message = WM_LBUTTONDOWN;
    press.lParam = MAKELPARAM(5, 5);
    EXPECT_TRUE(frame.host->PreTranslate(press));
    EXPECT_FALSE(frame.host->IsMenuOpen());
    EXPECT_TRUE(frame.Commands().empty());
}

TEST(PopupGrab, LostGrabClosesTheCascadeAndGivesTheCaptureBack)
{
    Frame frame;
    RecordingWindow dragger;
    SetCapture(dragger.hwnd);
    auto popup = SampleMenu();
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    frame.Key('T');
    ASSERT_EQ(frame.host->GetLevelCount(), 2);
    HWND grab = popup->GetPopupWindow();
    EXPECT_EQ(GetCapture(), grab);
    // The window system takes the grab away from the menus.
    ReleaseCapture();
    SendMessageW(grab, WM_CAPTURECHANGED, 0, 0);
    EXPECT_FALSE(frame.host->IsMenuOpen());
    EXPECT_EQ(popup->GetPopup(), nullptr);
    EXPECT_EQ(QelAsPopupItem(popup->GetChildAt(3))->GetPopup(), nullptr);
    EXPECT_FALSE(popup->IsDroppedDown());
    EXPECT_EQ(GetCapture(), dragger.hwnd);
    // The menu opens again as before.
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    frame.Key(VK_DOWN);
    frame.Key(VK_RETURN);
    EXPECT_EQ(frame.Commands(), (std::vector<WPARAM>{0xDB01}));
    EXPECT_EQ(GetCapture(), dragger.hwnd);
    ReleaseCapture();
}

// Simulates the window system taking the pointer grab away from the open
// menus, from inside the tracking loop.
struct GrabThief
{
    CQelPopupHost* host;
    CQelTimer timer;
    static void Steal(void* context, UINT_PTR)
    {
        auto* self = static_cast<GrabThief*>(context);
        self->timer.Stop();
        IQelFramePopup* menu = self->host->GetWorkspace().GetMenuWindowAt(0);
        if (!menu) return;
        ReleaseCapture();
        SendMessageW(menu->GetWindow(), WM_CAPTURECHANGED, 0, 0);
    }
};

TEST(PopupGrab, TrackingLoopEndsWhenItsGrabIsLost)
{
    Frame frame;
    RecordingWindow dragger;
    SetCapture(dragger.hwnd);
    auto popup = SampleMenu();
    // A choice: the loop answers the command instead of sending it.
    PostMessageW(frame.window.hwnd, WM_KEYDOWN, WPARAM(VK_DOWN), 0);
    PostMessageW(frame.window.hwnd, WM_KEYDOWN, WPARAM(VK_DOWN), 0);
    PostMessageW(frame.window.hwnd, WM_KEYDOWN, WPARAM(VK_RETURN), 0);
    EXPECT_EQ(popup->TrackPopup(frame.host.get(), POINT{40, 40}, frame.window.hwnd), 0xDB02);
    EXPECT_TRUE(frame.Commands().empty());
    EXPECT_FALSE(frame.host->IsMenuOpen());
    EXPECT_EQ(GetCapture(), dragger.hwnd);
    // The grab taken away: the loop ends with no choice and the capture
    // goes back to its holder.
    GrabThief thief{frame.host.get(), {}};
    thief.timer.Start(1, 0, GrabThief::Steal, &thief);
    EXPECT_EQ(popup->TrackPopup(frame.host.get(), POINT{40, 40}, frame.window.hwnd), 0);
    EXPECT_FALSE(frame.host->IsMenuOpen());
    EXPECT_FALSE(popup->IsDroppedDown());
    EXPECT_EQ(GetCapture(), dragger.hwnd);
    // A press outside the menus ends it too.
    PostMessageW(frame.window.hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(900, 700));
    EXPECT_EQ(popup->TrackPopup(frame.host.get(), POINT{40, 40}, frame.window.hwnd), 0);
    EXPECT_FALSE(frame.host->IsMenuOpen());
    ReleaseCapture();
}

TEST(PopupScrolling, TallMenuScrollsWithinTheScreen)
{
    Frame frame(RECT{0, 0, 400, 200});
    CQelMenu menu;
    for (int i = 0; i < 30; ++i)
        menu.AppendItem(0xDB50 + i, u"Entry");
    auto popup = MakePopup();
    popup->BuildFromMenu(menu);
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{20, 20}));
    RECT r{};
    EXPECT_TRUE(QelGetWindowScreenRect(popup->GetPopupWindow(), &r));
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 200);
    // Pushed against the top of the screen it opens at the end of its list.
    const int range = popup->GetContentSize().cy - 200;
    EXPECT_EQ(popup->GetScrollRange(), range);
    EXPECT_EQ(popup->GetScrollOffset(), range);
    ASSERT_NE(popup->GetScrollButton(0), nullptr);
    EXPECT_TRUE(popup->GetScrollButton(0)->visible);
    EXPECT_FALSE(popup->GetScrollButton(1)->visible);
    const RECT margin = CQelPopupItem::GetPopupMargins();
    EXPECT_EQ(popup->GetChildAt(0)->GetItemRect().top, margin.top - range);
    // Scrolling up stops at the start with every entry back in place.
    EXPECT_TRUE(popup->ScrollUp(range - 1));
    EXPECT_EQ(popup->GetScrollOffset(), 1);
    EXPECT_TRUE(popup->ScrollUp(2));
    EXPECT_EQ(popup->GetScrollOffset(), 0);
    EXPECT_FALSE(popup->GetScrollButton(0)->visible);
    EXPECT_TRUE(popup->GetScrollButton(1)->visible);
    EXPECT_EQ(popup->GetChildAt(0)->GetItemRect().top, margin.top);
    EXPECT_FALSE(popup->ScrollUp(2));
    // The pointer resting on the down button scrolls down.
    const RECT down = popup->GetScrollButton(1)->rect;
    EXPECT_TRUE(popup->OnScrollPoint(POINT{down.left + 3, down.top + 2}));
    EXPECT_EQ(popup->GetScrollOffset(), 2);
    EXPECT_FALSE(popup->OnScrollPoint(POINT{5, 100}));
    frame.Key(VK_ESCAPE);
    // A short menu has no scroll buttons.
    auto small = SampleMenu();
    ASSERT_TRUE(frame.host->OpenContextMenu(small.get(), POINT{20, 20}));
    EXPECT_EQ(small->GetScrollButton(0), nullptr);
    EXPECT_EQ(small->GetScrollRange(), 0);
}

struct Archive
{
    CQelMemoryIO io{std::malloc(1), 0};
    std::unique_ptr<CQelBufStream> stream{new CQelBufStream(&io, 4096)};
    CQelBarArchive archive;
    Archive() { archive.stream = stream.get(); }
    void Rewind()
    {
        stream.reset(new CQelBufStream(&io, 4096));
        io.Seek(0, 0);
        archive.stream = stream.get();
    }
};

TEST(PopupArchive, SavedItemsComeBackWithTheirSubmenus)
{
    auto popup = SampleMenu();
    popup->SetText(u"&Slide");
    Archive a;
    a.archive.storing = true;
    ASSERT_TRUE(popup->Serialize(a.archive));
    a.Rewind();
    a.archive.storing = false;
    auto loaded = MakePopup();
    loaded->InsertChild(MakeItem(0xDB77), -1); // replaced by the record
    ASSERT_TRUE(loaded->Serialize(a.archive));
    EXPECT_EQ(std::u16string(loaded->GetText()), u"&Slide");
    EXPECT_EQ(Ids(*loaded), Ids(*popup));
    for (int i = 0; i < popup->GetChildCount(); ++i) {
        const WCHAR* text = popup->GetChildAt(i)->GetText();
        const WCHAR* back = loaded->GetChildAt(i)->GetText();
        EXPECT_EQ(std::u16string(text ? text : u""), std::u16string(back ? back : u"")) << i;
    }
    CQelPopupItem* sub = QelAsPopupItem(loaded->GetChildAt(3));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Ids(*sub), (std::vector<int>{0xDB11, 0xDB12}));
    // A record that ends early fails and keeps what was read.
    Archive cut;
    cut.archive.storing = true;
    ASSERT_TRUE(popup->Serialize(cut.archive));
    CQelMemoryIO shortIo{std::malloc(1), 0};
    {
        std::vector<char> bytes(size_t(cut.io.GetSize()));
        cut.io.Seek(0, 0);
        cut.io.Read(bytes.data(), LONG(bytes.size()));
        shortIo.Write(bytes.data(), LONG(bytes.size() / 2));
        shortIo.Seek(0, 0);
    }
    CQelBufStream shortStream(&shortIo, 4096);
    CQelBarArchive shortArchive;
    shortArchive.stream = &shortStream;
    auto partial = MakePopup();
    EXPECT_FALSE(partial->Serialize(shortArchive));
    EXPECT_LT(partial->GetChildCount(), popup->GetChildCount());
}

TEST(PopupArchive, DeeplyNestedRecordIsRefused)
{
    // Submenu in submenu, far deeper than any menu: one child each, no text.
    Archive a;
    for (int level = 0; level < 20000; ++level) {
        for (int text = 0; text < 3; ++text) {
            if (text == 1) {
                EXPECT_TRUE(StreamWriteInt32(*a.stream, 0));
            } // the user flag
            EXPECT_TRUE(StreamWriteString(0, *a.stream, CQelStringW(u"")));
        }
        EXPECT_TRUE(StreamWriteInt32(*a.stream, 1));  // one child
        EXPECT_TRUE(StreamWriteInt32(*a.stream, -1)); // a submenu
    }
    a.Rewind();
    auto popup = MakePopup();
    EXPECT_FALSE(popup->Serialize(a.archive));
    // Nothing of the broken submenu is kept.
    EXPECT_EQ(popup->GetChildCount(), 0);
}

// A stand-in pop-up window for the list of open pop-ups.
struct FakePopup : IQelFramePopup
{
    HWND window;
    RECT rect;
    std::vector<int>* closed;
    int id;
    FakePopup(int n, RECT r, std::vector<int>* log)
        : window(reinterpret_cast<HWND>(uintptr_t(n))), rect(r), closed(log), id(n)
    {}
    HWND GetWindow() override { return window; }
    CQelPopupItem* GetContent() override { return nullptr; }
    void SetContent(CQelPopupItem*) override {}
    void Close(bool) override { closed->push_back(id); }
    void StartSubmenuTimer(CQelFrameCtrlItem*) override {}
    void StopSubmenuTimer() override {}
    void OnMouseLeft() override {}
    bool ContainsPoint(POINT p) override
    {
        return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
    }
    void RuzuAt(const POINT*, bool) override {}
    void Resize() override {}
    DWORD GetPlacement() override { return 0; }
    void SetScrollTimer(bool) override {}
};

TEST(PopupWorkspace, ClosesCascadesAndFindsWindows)
{
    std::vector<int> closed;
    FakePopup a(1, {0, 0, 100, 100}, &closed), b(2, {50, 0, 150, 100}, &closed),
        c(3, {100, 0, 200, 100}, &closed), d(4, {0, 0, 300, 300}, &closed);
    CQelWorkspace workspace;
    workspace.AddPopupWindow(&d);
    for (FakePopup* p : {&a, &b, &c})
        workspace.AddMenuWindow(p);
    EXPECT_EQ(workspace.WindowAtPoint(POINT{60, 10}), &a); // a menu before a pop-up
    EXPECT_EQ(workspace.WindowAtPoint(POINT{250, 250}), &d);
    EXPECT_EQ(workspace.GetMenuWindowAt(3), nullptr);
    EXPECT_EQ(workspace.GetMenuWindowAt(2), &c);
    workspace.CloseMenusAbove(b.window);
    EXPECT_EQ(closed, (std::vector<int>{3}));
    workspace.CloseMenusAbove(reinterpret_cast<HWND>(uintptr_t(99)));
    EXPECT_EQ(closed, (std::vector<int>{3, 2}));
    EXPECT_EQ(workspace.GetMenuWindowCount(), 1u);
    workspace.CloseAll(nullptr);
    EXPECT_EQ(closed, (std::vector<int>{3, 2, 1, 4}));
    EXPECT_FALSE(workspace.HasOpenWindows());
}

// A pop-up whose content records what the list of open pop-ups hands it.
struct RecordingContent final : CQelPopupItem
{
    explicit RecordingContent(const CQelCommandInfo& info) : CQelPopupItem(info) {}
    std::vector<std::pair<int, LPARAM>> broadcasts;
    std::vector<int> settings;
    void OnPopupBroadcast(int code, LPARAM value) override { broadcasts.emplace_back(code, value); }
    void ApplyPopupSettings(int value) override { settings.push_back(value); }
};

struct ContentPopup final : FakePopup
{
    ContentPopup(int n, std::vector<int>* log) : FakePopup(n, RECT{}, log), content(Info())
    {
        content.SetPopup(this);
    }
    static CQelCommandInfo Info()
    {
        CQelCommandInfo info;
        info.id = -1;
        return info;
    }
    CQelPopupItem* GetContent() override { return &content; }
    RecordingContent content;
};

struct StateOwner final : IQelPopupListOwner
{
    int changes = 0;
    void OnFrameStateChanged() override { ++changes; }
};

TEST(PopupWorkspace, BroadcastsClosesOthersAndClosesThePendingWindowLater)
{
    std::vector<int> closed;
    ContentPopup menu(1, &closed), other(2, &closed), popup(3, &closed);
    CQelWorkspace workspace;
    StateOwner owner;
    workspace.SetOwner(&owner);
    EXPECT_EQ(workspace.GetOwner(), &owner);
    workspace.AddMenuWindow(&menu);
    workspace.AddMenuWindow(&other);
    workspace.AddPopupWindow(&popup);
    // Every window's content hears the broadcast and the settings.
    workspace.Broadcast(7, 70);
    workspace.ApplySettings(5);
    for (ContentPopup* p : {&menu, &other, &popup}) {
        EXPECT_EQ(p->content.broadcasts, (std::vector<std::pair<int, LPARAM>>{{7, 70}}));
        EXPECT_EQ(p->content.settings, (std::vector<int>{5}));
    }
    // The others close their pop-ups; the one given stays.
    workspace.CloseOthers(&other);
    EXPECT_EQ(closed, (std::vector<int>{1, 3}));
    // A pending window closes when asked, once.
    workspace.SetPending(&other);
    workspace.ClosePending();
    workspace.ClosePending();
    EXPECT_EQ(closed, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(workspace.GetPending(), nullptr);
    // Closing on its own, the list tells the frame.
    ContentPopup last(4, &closed);
    workspace.AddPopupWindow(&last);
    workspace.ClosePopups();
    workspace.CloseAllExcept(nullptr);
    EXPECT_EQ(owner.changes, 2);
    // CloseAll forgets the pending window.
    workspace.SetPending(&last);
    workspace.CloseAll(nullptr);
    EXPECT_EQ(workspace.GetPending(), nullptr);
}

TEST(LatchButton, DoubleClickSendsBothCommandsOnce)
{
    QelFrameFakes::Host host;
    QelCtrlItemDesc desc{};
    desc.id = 0xDB60;
    desc.type = 3;
    desc.param[0] = 0xDB61;
    CQelDetachedCommandInfo info(desc);
    info.info.id = desc.id;
    std::unique_ptr<CQelFrameCtrlItem> made(CreateFrameCtrlItem(info.info));
    CQelFrameCtrlItem& item = *made;
    item.SetOwnerBar(&host.bar);
    item.SetNotifyByCommand(true);
    item.SetItemRect(RECT{0, 0, 30, 30});
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, 0x0203u /* double click */, WM_LBUTTONUP})
        item.OnMouseButton(host.Message(m, 5, 5));
    std::vector<WPARAM> ids;
    for (const auto& m : host.window.Commands())
        ids.push_back(LOWORD(m.wParam));
    EXPECT_EQ(ids, (std::vector<WPARAM>{0xDB60, 0xDB61}));
    EXPECT_TRUE(item.IsChecked());
    // A disabled latch button takes no button message.
    item.SetDisabled(true, false);
    EXPECT_FALSE(item.OnMouseButton(host.Message(WM_LBUTTONDOWN, 5, 5)));
}

TEST(PopupWindow, OpenedAsAWindowItHasACaptionAndLeavesThePointerAlone)
{
    Frame frame;
    RecordingWindow dragger;
    SetCapture(dragger.hwnd);
    auto popup = SampleMenu();
    popup->SetText(u"Tools");
    ASSERT_TRUE(popup->OpenAsWindow(frame.host.get(), POINT{60, 40}));
    const HWND window = popup->GetPopupWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(popup->IsDroppedDown());
    EXPECT_TRUE(popup->GetPopup()->IsFramed());
    EXPECT_EQ(QelGetWindowText(window), u"Tools");
    EXPECT_TRUE(IsWindowVisible(window));
    // The grab stays where it was; a second request keeps the one window.
    EXPECT_EQ(GetCapture(), dragger.hwnd);
    EXPECT_TRUE(popup->OpenAsWindow(frame.host.get(), POINT{90, 90}));
    EXPECT_EQ(popup->GetPopupWindow(), window);
    // It closes with the frame's other pop-ups.
    frame.host->CloseChain();
    EXPECT_EQ(popup->GetPopup(), nullptr);
    EXPECT_FALSE(popup->IsDroppedDown());
    EXPECT_EQ(GetCapture(), dragger.hwnd);
    ReleaseCapture();
    // Without an owner of pop-ups nothing opens.
    auto lone = SampleMenu();
    EXPECT_FALSE(lone->OpenAsWindow(nullptr, POINT{0, 0}));
    EXPECT_FALSE(lone->IsDroppedDown());
}

TEST(PopupWindow, GalleryLookAndTheEdgeOpenTowardsTheButton)
{
    // A menu's column is no gallery; a grid of several items per row is.
    auto menu = SampleMenu();
    EXPECT_FALSE(QelIsGalleryPopup(menu.get()));
    EXPECT_FALSE(QelIsGalleryPopup(nullptr));

    const CHDSSkinManager& skin = QelGetSkinManager();
    const auto rgb = [](COLORREF c) {
        return 0xFF000000u | DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
    };
    struct Case
    {
        DWORD style;
        int face;
        bool topOpen;
        bool leftOpen;
    };
    for (const Case& c : {Case{0, kSkinFieldFace, false, false}, Case{0x8000000, kSkinFieldFace, true, false},
                          Case{QEL_POPUP_GALLERY_LOOK | 0x4000000, kSkinBarFace, false, true}}) {
        CHImageSurface surface(40, 30);
        QelDrawPopupFrame(surface.GetContext(), RECT{0, 0, 40, 30}, c.style);
        const DWORD face = rgb(skin.GetColor(c.face));
        const DWORD border = rgb(skin.GetColor(kSkinFieldBorder));
        EXPECT_EQ(surface.GetPixel(20, 15), face) << c.style;
        EXPECT_EQ(surface.GetPixel(20, 0), c.topOpen ? face : border) << c.style;
        EXPECT_EQ(surface.GetPixel(0, 15), c.leftOpen ? face : border) << c.style;
        EXPECT_EQ(surface.GetPixel(39, 15), border) << c.style;
        EXPECT_EQ(surface.GetPixel(20, 29), border) << c.style;
    }
}

// ---------------------------------------------------------------------------
// Customisation

LPARAM PointIn(CQelFrameCtrlItem* item, int dy = 3)
{
    const RECT r = item->GetItemRect();
    return MAKELPARAM(WORD(r.left + 5), WORD(r.top + dy));
}

POINT ScreenOf(CQelPopupItem& popup, CQelFrameCtrlItem* item, int dy)
{
    RECT origin{};
    EXPECT_TRUE(QelGetWindowScreenRect(popup.GetPopupWindow(), &origin));
    const RECT r = item->GetItemRect();
    return POINT{origin.left + r.left + 5, origin.top + r.top + dy};
}

TEST(PopupMouse, AnEntryShownAsItsPictureAloneShowsItsTooltip)
{
    Frame frame;
    // A drop-down whose entries are pictures or texts (not menu entries).
    QelCtrlItemDesc desc{};
    desc.id = -1;
    desc.type = QEL_ITEM_DROPDOWN;
    desc.style = 0x20000;
    CQelDetachedCommandInfo info(desc);
    CQelPopupItem popup(info.info);
    CQelFrameCtrlItem* named = popup.InsertChild(MakeItem(0xDB21, 40), -1);
    named->SetText(u"Named");
    named->SetRuzuText(true);
    CQelFrameCtrlItem* picture = popup.InsertChild(MakeItem(0xDB22, 40), -1);
    picture->SetText(u"Red");
    picture->SetRuzuText(false);
    ASSERT_TRUE(frame.host->OpenContextMenu(&popup, POINT{50, 50}));
    HWND window = popup.GetPopupWindow();
    ASSERT_FALSE(picture->IsMenuStyle());
    Arrive(window);
    std::u16string tip;
    SendMessageW(window, WM_MOUSEMOVE, 0, PointIn(named));
    QelGetWindowItemTooltip(window, &tip, nullptr);
    EXPECT_EQ(tip, u"");
    SendMessageW(window, WM_MOUSEMOVE, 0, PointIn(picture));
    RECT area{};
    ASSERT_TRUE(QelGetWindowItemTooltip(window, &tip, &area));
    EXPECT_EQ(tip, u"Red");
    const RECT cell = picture->GetItemRect();
    EXPECT_EQ(std::vector<LONG>({area.left, area.top, area.right, area.bottom}),
              std::vector<LONG>({cell.left, cell.top, cell.right, cell.bottom}));
    EXPECT_EQ(frame.site.prompts, (std::vector<UINT>{0xDB21, 0xDB22}));
    frame.host->CloseChain();
}

TEST(PopupCustomize, PointerPicksEntriesInsteadOfRunningThem)
{
    Frame frame;
    frame.site.customizing = true;
    auto popup = SampleMenu();
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    HWND window = popup->GetPopupWindow();
    CQelFrameCtrlItem* alpha = popup->GetChildAt(0);
    CQelFrameCtrlItem* beta = popup->GetChildAt(1);
    CQelPopupItem* go = QelAsPopupItem(popup->GetChildAt(3));

    // The pointer reports the entry's command and makes nothing hot; over
    // the separator it reports nothing.
    Arrive(window);
    SendMessageW(window, WM_MOUSEMOVE, 0, PointIn(beta));
    SendMessageW(window, WM_MOUSEMOVE, 0, PointIn(popup->GetChildAt(2), 0));
    EXPECT_EQ(frame.site.prompts, (std::vector<UINT>{0xDB02}));
    EXPECT_EQ(popup->GetHotChild(), nullptr);

    // A right click picks the entry and asks for the customisation menu at
    // the point in the frame window's coordinates.
    SendMessageW(window, WM_RBUTTONDOWN, 0, PointIn(beta));
    SendMessageW(window, WM_RBUTTONUP, 0, PointIn(beta));
    EXPECT_EQ(popup->GetDropTargetChild(), beta);
    EXPECT_TRUE(frame.site.selected);
    EXPECT_EQ(frame.site.selection.containerKind, 1);
    EXPECT_EQ(frame.site.selection.menu, popup.get());
    EXPECT_EQ(frame.site.selection.index, 1);
    EXPECT_EQ(frame.site.selection.target, beta);
    RECT frameRect{};
    EXPECT_TRUE(QelGetWindowScreenRect(frame.window.hwnd, &frameRect));
    const POINT at = ScreenOf(*popup, beta, 3);
    ASSERT_EQ(frame.site.customizeMenus.size(), 1u);
    EXPECT_EQ(frame.site.customizeMenus[0].x, at.x - frameRect.left);
    EXPECT_EQ(frame.site.customizeMenus[0].y, at.y - frameRect.top);

    // A left press drags the entry (not with the item's second flag); a
    // release runs nothing, and on a submenu entry opens its menu.
    SendMessageW(window, WM_LBUTTONDOWN, 0, PointIn(alpha));
    popup->SetFlagB(true);
    SendMessageW(window, WM_LBUTTONDOWN, 0, PointIn(beta));
    popup->SetFlagB(false);
    ASSERT_EQ(frame.site.drags.size(), 1u);
    EXPECT_EQ(frame.site.drags[0].first, popup.get());
    EXPECT_EQ(frame.site.drags[0].second, alpha);
    SendMessageW(window, WM_LBUTTONUP, 0, PointIn(alpha));
    EXPECT_EQ(go->GetPopup(), nullptr);
    SendMessageW(window, WM_LBUTTONUP, 0, PointIn(go));
    EXPECT_NE(go->GetPopup(), nullptr);
    EXPECT_TRUE(frame.Commands().empty());

    // The pick ends: nothing outlined, the frame told so.
    popup->EndDropTarget();
    EXPECT_EQ(popup->GetDropTargetChild(), nullptr);
    EXPECT_FALSE(frame.site.selected);
}

TEST(PopupCustomize, RightClickOpensTheCommandMenuOfTheHotEntryUnlessExcluded)
{
    struct Case
    {
        int id;
        bool offered;
    };
    const Case cases[] = {
        {0x7300, true}, {23071, true}, {23072, false}, {23295, false}, {23552, false}, {23807, false},
        {23808, true},  {24111, true}, {24112, false}, {24121, false}, {24128, false}, {24192, false},
        {24194, false}, {24195, true}, {24196, false}, {24197, false}, {24198, true},
    };
    Frame frame;
    for (const Case& c : cases) {
        CQelMenu menu;
        menu.AppendItem(c.id, u"&Entry");
        auto popup = MakePopup();
        ASSERT_TRUE(popup->BuildFromMenu(menu));
        ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
        const LPARAM at = PointIn(popup->GetChildAt(0));
        Arrive(popup->GetPopupWindow());
        SendMessageW(popup->GetPopupWindow(), WM_MOUSEMOVE, 0, at);
        frame.site.commandMenus.clear();
        SendMessageW(popup->GetPopupWindow(), WM_RBUTTONDOWN, 0, at);
        SendMessageW(popup->GetPopupWindow(), WM_RBUTTONUP, 0, at);
        ASSERT_EQ(frame.site.commandMenus.size(), c.offered ? 1u : 0u) << c.id;
        if (c.offered) {
            EXPECT_EQ(frame.site.commandMenus[0].first, popup->GetChildAt(0));
            const POINT screen = ScreenOf(*popup, popup->GetChildAt(0), 3);
            EXPECT_EQ(frame.site.commandMenus[0].second.x, screen.x);
            EXPECT_EQ(frame.site.commandMenus[0].second.y, screen.y);
        }
        EXPECT_TRUE(frame.Commands().empty()) << c.id;
        frame.host->CloseChain();
    }

    // A menu that offers the command menu's own command, and any menu while
    // the execute option "CommonViewer" is set, get none.
    for (const bool common : {false, true}) {
        CQelMenu menu;
        menu.AppendItem(0x7300, u"&Entry");
        if (!common) menu.AppendItem(24128, u"&Add");
        auto popup = MakePopup();
        ASSERT_TRUE(popup->BuildFromMenu(menu));
        QelSetExecuteOptionStr(u"CommonViewer", common ? 1 : 0);
        ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
        const LPARAM at = PointIn(popup->GetChildAt(0));
        Arrive(popup->GetPopupWindow());
        SendMessageW(popup->GetPopupWindow(), WM_MOUSEMOVE, 0, at);
        frame.site.commandMenus.clear();
        SendMessageW(popup->GetPopupWindow(), WM_RBUTTONUP, 0, at);
        EXPECT_TRUE(frame.site.commandMenus.empty()) << common;
        frame.host->CloseChain();
    }
    QelSetExecuteOptionStr(u"CommonViewer", 0);
}

TEST(PopupCustomize, DropPositionHalvesEntriesAndOpensSubmenusOnTheWay)
{
    Frame frame;
    frame.site.customizing = true;
    auto popup = SampleMenu();
    QelDropPosition drop;
    EXPECT_FALSE(popup->HitTestDropPosition(POINT{60, 60}, drop)); // not open
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    CQelFrameCtrlItem* beta = popup->GetChildAt(1);
    const RECT r = beta->GetItemRect();
    const int height = r.bottom - r.top;
    struct Case
    {
        int dy;
        bool before;
    };
    for (const Case& c :
         {Case{1, true}, Case{height / 2 - 1, true}, Case{height / 2, false}, Case{height - 1, false}}) {
        ASSERT_TRUE(popup->HitTestDropPosition(ScreenOf(*popup, beta, c.dy), drop)) << c.dy;
        EXPECT_EQ(drop.containerKind, 1);
        EXPECT_EQ(drop.menu, popup.get());
        EXPECT_EQ(drop.index, 1);
        EXPECT_EQ(drop.before, c.before) << c.dy;
        EXPECT_EQ(drop.target, beta);
        EXPECT_EQ(popup->GetDropMark().before, c.before);
    }
    // Off the entries (on the frame of the menu): no place.
    RECT window{};
    EXPECT_TRUE(QelGetWindowScreenRect(popup->GetPopupWindow(), &window));
    EXPECT_FALSE(popup->HitTestDropPosition(POINT{window.left + 1, window.top}, drop));

    // The mark: two lines along the bottom of the entry with ticks at both
    // ends, in the colour of a pressed item; nothing above it.
    const COLORREF mark = QelGetSkinManager().GetColor(kSkinPressedFace);
    const DWORD argb =
        0xFF000000u | DWORD(GetRValue(mark)) << 16 | DWORD(GetGValue(mark)) << 8 | GetBValue(mark);
    {
        CHImageSurface surface(int(window.right - window.left), int(window.bottom - window.top));
        popup->DrawDropTarget(surface.GetContext());
        const int mid = int(r.left + r.right) / 2;
        const int y0 = int(r.bottom) - 6;
        EXPECT_EQ(surface.GetPixel(mid, y0 + 2), argb);
        EXPECT_EQ(surface.GetPixel(mid, y0 + 3), argb);
        EXPECT_NE(surface.GetPixel(mid, y0 + 1), argb);
        EXPECT_NE(surface.GetPixel(mid, y0 + 4), argb);
        EXPECT_EQ(surface.GetPixel(int(r.left), y0), argb);
        EXPECT_EQ(surface.GetPixel(int(r.left), y0 + 5), argb);
        EXPECT_EQ(surface.GetPixel(int(r.right) - 1, y0 + 5), argb);
        EXPECT_NE(surface.GetPixel(mid, int(r.top) + 2), argb);
    }

    // A submenu entry on the way opens its menu; the entry picked (the one
    // dragged) does not.
    CQelPopupItem* go = QelAsPopupItem(popup->GetChildAt(3));
    SendMessageW(popup->GetPopupWindow(), WM_RBUTTONDOWN, 0, PointIn(go));
    ASSERT_EQ(popup->GetDropTargetChild(), go);
    ASSERT_TRUE(popup->HitTestDropPosition(ScreenOf(*popup, go, 2), drop));
    EXPECT_EQ(go->GetPopup(), nullptr);
    popup->EndDropTarget();
    EXPECT_EQ(popup->GetDropMark().containerKind, 0);
    ASSERT_TRUE(popup->HitTestDropPosition(ScreenOf(*popup, go, 2), drop));
    EXPECT_NE(go->GetPopup(), nullptr);
    EXPECT_EQ(frame.host->MenuAtPoint(ScreenOf(*go, go->GetChildAt(0), 2)), go);
    EXPECT_EQ(frame.host->MenuAtPoint(ScreenOf(*popup, beta, 2)), popup.get());

    // An empty menu takes the item as its first entry anywhere.
    frame.host->CloseChain();
    auto empty = MakePopup();
    ASSERT_TRUE(frame.host->OpenContextMenu(empty.get(), POINT{300, 300}));
    EXPECT_TRUE(QelGetWindowScreenRect(empty->GetPopupWindow(), &window));
    ASSERT_TRUE(empty->HitTestDropPosition(POINT{window.left + 4, window.bottom - 3}, drop));
    EXPECT_EQ(drop.index, 0);
    EXPECT_TRUE(drop.before);
    EXPECT_EQ(drop.target, nullptr);
}

TEST(PopupCustomize, MenusStayOpenWhileACustomiseDragHoldsThePointer)
{
    Frame frame;
    RecordingWindow dragger;
    auto popup = SampleMenu();
    ASSERT_TRUE(frame.host->OpenContextMenu(popup.get(), POINT{50, 50}));
    HWND grab = popup->GetPopupWindow();
    ASSERT_EQ(GetCapture(), grab);
    frame.host->SetCustomizeDrag(true);
    // The drag takes the pointer: the menus stay, and a menu opened
    // meanwhile takes no grab.
    SetCapture(dragger.hwnd);
    SendMessageW(grab, WM_CAPTURECHANGED, 0, 0);
    EXPECT_TRUE(frame.host->IsMenuOpen());
    CQelPopupItem* go = QelAsPopupItem(popup->GetChildAt(3));
    ASSERT_TRUE(go->OpenFromPoint(frame.host.get(), QEL_POPUP_NO_SELECTION));
    EXPECT_EQ(GetCapture(), dragger.hwnd);
    ReleaseCapture();
    // The end of the drag gives the grab back to the menus.
    frame.host->SetCustomizeDrag(false);
    EXPECT_EQ(GetCapture(), grab);
    EXPECT_EQ(frame.host->GetLevelCount(), 2);
    frame.host->CloseChain();
    EXPECT_NE(GetCapture(), grab);
}

} // namespace PopupMenuTest
