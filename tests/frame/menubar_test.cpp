// The menu bar: its titles made from a menu table, the trailing items at the
// far end, the keyboard face that walks the titles, menus opened by
// mnemonic, from the keyboard and by moving along the bar with a menu open,
// its layout record; and the toolbar's chevron opening the items that do
// not fit as a menu. Windows are headless records.
#include "frame/bars/menubar.h"

#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/controls/commandinfo.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/bars/barregistry.h"
#include "frame/menus/chevronitems.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/popuphost.h"
#include "frame/menus/popupitem.h"
#include "framefakes.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace MenuBarTest {

using QelFrameFakes::RecordingWindow;

constexpr int kMenuId = 0x7E01;

// "&File" (Open, separator, "*&Print"), "&View" (Next, Previous), a
// separator, "*&Tools" (a command on the bar itself), "&Help" (About).
const QelMenuRow kRows[] = {
    {kMenuRowPopup, -1, u"&File", 0},      {kMenuRowItem, 0xDB01, u"&Open...", 0},
    {kMenuRowSeparator, 0, nullptr, 0},    {kMenuRowItem, 0xDB02, u"*&Print\tAlt+P", 0},
    {kMenuRowEnd, 0, nullptr, 0},          {kMenuRowPopup, -1, u"&View", 0},
    {kMenuRowItem, 0xDB03, u"&Next", 0},   {kMenuRowItem, 0xDB04, u"&Previous", 0},
    {kMenuRowEnd, 0, nullptr, 0},          {kMenuRowSeparator, 0, nullptr, 0},
    {kMenuRowItem, 0xDB05, u"*&Tools", 0}, {kMenuRowPopup, -1, u"&Help", 0},
    {kMenuRowItem, 0xDB06, u"&About", 0},  {kMenuRowEnd, 0, nullptr, 0},
};
const int kTrailing[] = {0xDB30, 0xDB31, 0};

// The bar manager of a headless frame whose menus open in its pop-up host
// (which also ends them when an entry runs).
struct Manager : QelFrameFakes::Manager
{
    CQelPopupHost* owner = nullptr;
    IQelPopupOwner* GetPopupOwner() override { return owner; }
    IQelMenuTracker* GetMenuTracker() override { return owner; }
};

struct MenuBarFixture
{
    RecordingWindow window;
    Manager manager;
    std::unique_ptr<CQelPopupHost> host;
    CQelMenuBar bar{0x5C00, QEL_BAR_STYLE_MENU, u"Menu Bar", 1, &manager};

    MenuBarFixture()
    {
        QelUiSetHeadlessMonitors({RECT{0, 0, 1024, 768}});
        manager.window = window.hwnd;
        manager.site.window = window.hwnd;
        host = std::make_unique<CQelPopupHost>(window.hwnd, &manager.site);
        manager.owner = host.get();
        HMODULE module = GetCommandInfoRegistry()->GetResourceModule();
        QelRegisterMenuTable(module, kMenuId, kRows, std::size(kRows));
        bar.SetHostWindow(window.hwnd);
        bar.SetDocked(true);
        bar.FillMenuItems(kTrailing, kMenuId);
        bar.SetItemRect(RECT{0, 0, 600, 24});
    }
    ~MenuBarFixture()
    {
        host->CloseChain();
        host.reset();
        QelRegisterMenuTable(GetCommandInfoRegistry()->GetResourceModule(), kMenuId, nullptr, 0);
        QelUiSetHeadlessMonitors({});
    }
    IQelMenuBarKeyboard* Face()
    {
        void* face = nullptr;
        EXPECT_TRUE(bar.QueryItem(QEL_QUERY_MENUBAR, &face));
        return static_cast<IQelMenuBarKeyboard*>(face);
    }
    CQelPopupItem* Title(int index) { return QelAsPopupItem(bar.GetItem(index)); }
    void Key(int key)
    {
        MSG msg{};
        msg.hwnd = window.hwnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = WPARAM(key);
        host->PreTranslate(msg);
    }
    std::vector<WPARAM> Commands() const
    {
        std::vector<WPARAM> ids;
        for (const auto& m : window.Commands())
            ids.push_back(LOWORD(m.wParam));
        return ids;
    }
};

// Bar items: 0 gripper, 1 File, 2 View, 3 separator, 4 Tools, 5 Help, 6
// chevron.
constexpr int kFile = 1, kView = 2, kTools = 4, kHelp = 5;

int HotId(CQelPopupItem* popup)
{
    CQelFrameCtrlItem* hot = popup ? popup->GetHotChild() : nullptr;
    return hot ? hot->GetCommandId() : 0;
}

TEST(MenuBar, TitlesComeFromTheMenuTable)
{
    MenuBarFixture f;
    ASSERT_EQ(f.bar.GetItemCount(), 7);
    EXPECT_EQ(f.bar.GetItem(0)->GetCommandId(), CQelToolBar::kGripperCommand);
    EXPECT_EQ(f.bar.GetItem(6)->GetCommandId(), CQelToolBar::kChevronCommand);
    // A separator entry is a separator item at its place.
    EXPECT_EQ(f.bar.GetItem(3)->GetCommandId(), 1);
    EXPECT_EQ(f.bar.GetItem(3)->GetItemType(), 2);
    // Submenus are pop-up titles holding their entries.
    CQelPopupItem* file = f.Title(kFile);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::u16string(file->GetText()), u"&File");
    EXPECT_EQ(file->GetOwnerBar(), &f.bar);
    EXPECT_FALSE(file->IsMenuMode());
    ASSERT_EQ(file->GetChildCount(), 3);
    EXPECT_EQ(file->GetChildAt(1)->GetCommandId(), 1);
    // A star shows the image and is no part of the caption.
    EXPECT_TRUE(file->GetChildAt(2)->IsRuzuMenuImage());
    EXPECT_EQ(std::u16string(file->GetChildAt(2)->GetText()), u"&Print");
    CQelFrameCtrlItem* tools = f.bar.GetItem(kTools);
    EXPECT_EQ(QelAsPopupItem(tools), nullptr);
    EXPECT_TRUE(tools->IsRuzuImage());
    EXPECT_EQ(std::u16string(tools->GetText()), u"&Tools");
    // The trailing items belong to the bar but not to its item list.
    ASSERT_EQ(f.bar.GetTrailingCount(), 2);
    EXPECT_EQ(f.bar.GetTrailingItem(0)->GetCommandId(), 0xDB30);
    EXPECT_EQ(f.bar.GetTrailingItem(1)->GetOwnerBar(), &f.bar);
    EXPECT_EQ(f.bar.GetTrailingItem(2), nullptr);
    // A registry row of kind 2 is a menu bar.
    auto made = CQelBarRegistry::MakeBarOfKind(QEL_BAR_MENUBAR, 9, 0, u"", 1, &f.manager);
    EXPECT_NE(dynamic_cast<CQelMenuBar*>(made.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CQelMenuBar*>(CQelBarRegistry::MakeBarOfKind(1, 9, 0, u"", 1, &f.manager).get()),
              nullptr);
}

// A bar filled from a menu handed over whole takes its entries by the short
// rule (a star shows the entry's image in menus) and has no trailing items.
TEST(MenuBar, AMenuHandedOverWholeFillsTheBarByTheShortRule)
{
    MenuBarFixture f;
    CQelMenu menu;
    ASSERT_TRUE(menu.LoadMenu(GetCommandInfoRegistry()->GetResourceModule(), kMenuId));
    EXPECT_TRUE(f.bar.FillFromMenu(menu));
    ASSERT_EQ(f.bar.GetItemCount(), 7);
    EXPECT_EQ(f.bar.GetItem(0)->GetCommandId(), CQelToolBar::kGripperCommand);
    EXPECT_EQ(f.bar.GetItem(6)->GetCommandId(), CQelToolBar::kChevronCommand);
    EXPECT_EQ(f.bar.GetTrailingCount(), 0);
    CQelFrameCtrlItem* tools = f.bar.GetItem(kTools);
    EXPECT_TRUE(tools->IsRuzuMenuImage());
    EXPECT_EQ(std::u16string(tools->GetText()), u"&Tools");
    CQelPopupItem* file = f.Title(kFile);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetChildCount(), 3);
}

TEST(MenuBar, TrailingItemsStayFlushRightAndOnlyTitlesOverflow)
{
    MenuBarFixture f;
    const SIZE full = f.bar.GetFullBarSize();
    for (const int width : {800, int(full.cx) - 10, 90, 40}) {
        SCOPED_TRACE(width);
        f.bar.SetItemRect(RECT{0, 0, width, 24});
        EXPECT_EQ(f.bar.GetBarRect().right, width);
        const RECT far = f.bar.GetTrailingItem(0)->GetItemRect();
        const RECT near = f.bar.GetTrailingItem(1)->GetItemRect();
        EXPECT_EQ(far.right, width - f.bar.GetMargins().right);
        EXPECT_EQ(near.right, far.left);
        void* face = nullptr;
        ASSERT_TRUE(f.bar.GetChevronItem()->QueryItem(QEL_QUERY_OVERFLOW, &face));
        const auto& overflow = static_cast<IQelOverflowList*>(face)->GetItems();
        EXPECT_EQ(f.bar.IsOverflowed(), !overflow.empty());
        for (CQelFrameCtrlItem* item : overflow)
            EXPECT_GE(f.bar.IndexOf(item), 0);
        if (f.bar.IsOverflowed()) {
            EXPECT_LE(f.bar.GetChevronItem()->GetItemRect().right, near.left);
        }
    }
    EXPECT_TRUE(f.bar.IsOverflowed());
}

TEST(MenuBar, KeyboardFaceWalksTheTitlesAndWraps)
{
    MenuBarFixture f;
    IQelMenuBarKeyboard* face = f.Face();
    CQelFrameCtrlItem* file = f.bar.GetItem(kFile);
    CQelFrameCtrlItem* help = f.bar.GetItem(kHelp);
    EXPECT_EQ(face->GetNextItem(nullptr, false), file);
    EXPECT_EQ(face->GetNextItem(help, false), file);
    EXPECT_EQ(face->GetNextItem(file, true), help);
    // The separator is no title.
    EXPECT_EQ(face->GetNextItem(f.bar.GetItem(kView), false), f.bar.GetItem(kTools));
    EXPECT_TRUE(face->SetKeyboardSelection(true));
    EXPECT_EQ(f.bar.GetHotItem(), file);
    face->MoveKeyboardSelection(true);
    EXPECT_EQ(f.bar.GetHotItem(), help);
    // A second press takes the selection away.
    face->SetKeyboardSelection(true);
    EXPECT_EQ(f.bar.GetHotItem(), nullptr);
    EXPECT_TRUE(face->ReportItemIndex(help));
    EXPECT_EQ(f.bar.GetReportedIndex(), kHelp);
    EXPECT_EQ(f.manager.site.GetMenuItemIndex(), kHelp);
    EXPECT_FALSE(face->ReportItemIndex(f.Title(kFile)->GetChildAt(0)));
    // A trailing item's mnemonic is found among the trailing items only.
    f.bar.GetTrailingItem(1)->SetText(u"&Xtra");
    int index = 0;
    EXPECT_EQ(f.bar.FindTrailingMnemonic(u'x', index), 1);
    EXPECT_EQ(index, 1);
    index = 0;
    EXPECT_EQ(f.bar.FindMnemonic(u'x', index), 0);
}

TEST(MenuBar, MenusOpenByMnemonicAndTheArrowsMoveBetweenThem)
{
    MenuBarFixture f;
    ASSERT_TRUE(f.bar.OpenByMnemonic(u'v'));
    CQelPopupItem* view = f.Title(kView);
    ASSERT_NE(view->GetPopup(), nullptr);
    EXPECT_EQ(HotId(view), 0xDB03);
    // The menu opens below its title.
    RECT menu{};
    EXPECT_TRUE(QelGetWindowScreenRect(view->GetPopupWindow(), &menu));
    EXPECT_EQ(menu.left, view->GetItemRect().left);
    EXPECT_GE(menu.top, view->GetItemRect().bottom - 1);
    // Right moves on to the next title (a command title only becomes
    // selected), Left comes back; the menus never pile up.
    f.Key(VK_RIGHT);
    EXPECT_EQ(view->GetPopup(), nullptr);
    EXPECT_EQ(f.bar.GetHotItem(), f.bar.GetItem(kTools));
    EXPECT_FALSE(f.host->IsMenuOpen());
    ASSERT_TRUE(f.Face()->OpenItemAt(kHelp, 0));
    f.Key(VK_LEFT);
    EXPECT_EQ(f.Title(kHelp)->GetPopup(), nullptr);
    EXPECT_EQ(f.bar.GetHotItem(), f.bar.GetItem(kTools));
    ASSERT_TRUE(f.Face()->OpenItemAt(kFile, 0));
    f.Key(VK_LEFT); // wraps round to the last title
    ASSERT_NE(f.Title(kHelp)->GetPopup(), nullptr);
    EXPECT_EQ(f.host->GetLevelCount(), 1);
    f.Key(VK_RETURN);
    EXPECT_EQ(f.Commands(), (std::vector<WPARAM>{0xDB06}));
    EXPECT_FALSE(f.host->IsMenuOpen());
    EXPECT_FALSE(f.Face()->OpenItemAt(kTools, 0));
    EXPECT_FALSE(f.bar.OpenByMnemonic(u'q'));
}

// A bar of one menu: Right and Left find no other menu to move to, and the
// menu closes.
TEST(MenuBar, AMenuTheBarCannotMoveFromClosesOnRightAndLeft)
{
    MenuBarFixture f;
    constexpr int kSingleMenu = 0x7E02;
    static const QelMenuRow single[] = {
        {kMenuRowPopup, -1, u"&File", 0},
        {kMenuRowItem, 0xDB01, u"&Open...", 0},
        {kMenuRowEnd, 0, nullptr, 0},
    };
    QelRegisterMenuTable(GetCommandInfoRegistry()->GetResourceModule(), kSingleMenu, single,
                         std::size(single));
    CQelMenuBar bar{0x5C00, QEL_BAR_STYLE_MENU, u"Menu Bar", 1, &f.manager};
    bar.SetHostWindow(f.window.hwnd);
    bar.SetDocked(true);
    bar.FillMenuItems(nullptr, kSingleMenu);
    bar.SetItemRect(RECT{0, 0, 600, 24});
    for (const int key : {VK_RIGHT, VK_LEFT}) {
        ASSERT_TRUE(bar.OpenByMnemonic(u'f'));
        CQelPopupItem* file = QelAsPopupItem(bar.GetItem(1));
        ASSERT_NE(file, nullptr);
        ASSERT_NE(file->GetPopup(), nullptr);
        f.Key(key);
        EXPECT_EQ(file->GetPopup(), nullptr) << key;
        EXPECT_FALSE(f.host->IsMenuOpen()) << key;
    }
    QelRegisterMenuTable(GetCommandInfoRegistry()->GetResourceModule(), kSingleMenu, nullptr, 0);
}

TEST(MenuBar, TitleRunFromTheKeyboardOpensWithTheFirstEntry)
{
    MenuBarFixture f;
    CQelFrameItemMsg run;
    run.host = &f.manager;
    run.window = f.window.hwnd;
    run.message = WM_LBUTTONUP;
    run.hasPoint = false;
    CQelPopupItem* file = f.Title(kFile);
    ASSERT_TRUE(file->Execute(run));
    ASSERT_NE(file->GetPopup(), nullptr);
    EXPECT_EQ(HotId(file), 0xDB01);
    f.Key(VK_ESCAPE);
    EXPECT_EQ(file->GetPopup(), nullptr);
    EXPECT_TRUE(f.Commands().empty());
    // With the pointer, a press opens the menu without a selection.
    const RECT r = file->GetItemRect();
    CQelFrameItemMsg press = run;
    press.message = WM_LBUTTONDOWN;
    press.hasPoint = true;
    press.x = int(r.left + 3);
    press.y = int(r.top + 3);
    ASSERT_TRUE(f.bar.OnMouseMessage(press));
    ASSERT_NE(file->GetPopup(), nullptr);
    EXPECT_EQ(HotId(file), 0);
}

TEST(MenuBar, MovingAlongTheBarWithAMenuOpenSwitchesMenus)
{
    MenuBarFixture f;
    ASSERT_TRUE(f.Face()->OpenItemAt(kFile, -1));
    RECT origin{};
    ASSERT_TRUE(QelGetWindowScreenRect(f.window.hwnd, &origin));
    const RECT view = f.bar.GetItem(kView)->GetItemRect();
    const POINT overView{origin.left + (view.left + view.right) / 2,
                         origin.top + (view.top + view.bottom) / 2};
    EXPECT_TRUE(f.host->TrackMenuBarPoint(overView));
    EXPECT_EQ(f.Title(kFile)->GetPopup(), nullptr);
    EXPECT_NE(f.Title(kView)->GetPopup(), nullptr);
    EXPECT_EQ(f.host->GetLevelCount(), 1);
    // Over the open title, a command title or nothing: no change.
    EXPECT_FALSE(f.host->TrackMenuBarPoint(overView));
    const RECT tools = f.bar.GetItem(kTools)->GetItemRect();
    EXPECT_FALSE(f.host->TrackMenuBarPoint(POINT{origin.left + tools.left + 2, origin.top + tools.top + 2}));
    EXPECT_FALSE(f.host->TrackMenuBarPoint(POINT{origin.left + 300, origin.top + 300}));
    EXPECT_NE(f.Title(kView)->GetPopup(), nullptr);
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

TEST(MenuBar, LayoutRecordKeepsTheTrailingItems)
{
    MenuBarFixture f;
    Archive a;
    a.archive.storing = true;
    ASSERT_TRUE(f.bar.Serialize(a.archive));
    a.Rewind();
    a.archive.storing = false;
    CQelMenuBar loaded(0x5C00, QEL_BAR_STYLE_MENU, u"", 1, &f.manager);
    ASSERT_TRUE(loaded.Serialize(a.archive));
    EXPECT_EQ(loaded.GetItemCount(), f.bar.GetItemCount());
    ASSERT_EQ(loaded.GetTrailingCount(), 2);
    EXPECT_EQ(loaded.GetTrailingItem(0)->GetCommandId(), 0xDB30);
    EXPECT_EQ(loaded.GetTrailingItem(1)->GetCommandId(), 0xDB31);
    EXPECT_EQ(loaded.GetTrailingItem(1)->GetOwnerBar(), &loaded);
    // A record cut inside the trailing items fails.
    Archive cut;
    cut.archive.storing = true;
    ASSERT_TRUE(f.bar.Serialize(cut.archive));
    cut.Rewind();
    std::vector<char> bytes(size_t(cut.io.GetSize()));
    cut.io.Seek(0, 0);
    cut.io.Read(bytes.data(), LONG(bytes.size()));
    CQelMemoryIO shortIo{std::malloc(1), 0};
    shortIo.Write(bytes.data(), LONG(bytes.size() - 6));
    shortIo.Seek(0, 0);
    CQelBufStream shortStream(&shortIo, 4096);
    CQelBarArchive shortArchive;
    shortArchive.stream = &shortStream;
    CQelMenuBar partial(0x5C00, QEL_BAR_STYLE_MENU, u"", 1, &f.manager);
    EXPECT_FALSE(partial.Serialize(shortArchive));
}

// A toolbar too short for its buttons: a click on its chevron opens the
// buttons that do not fit as a menu, and choosing one runs its command.
TEST(BarChevron, OpensTheItemsThatDoNotFitAsAMenu)
{
    MenuBarFixture f;
    CQelToolBar bar{QEL_BAR_TOOLBAR, 7, 0, u"Test", 1, &f.manager};
    bar.SetHostWindow(f.window.hwnd);
    bar.SetDocked(true);
    std::vector<QelCtrlItemDesc> descs;
    for (int i = 0; i < 5; ++i)
        descs.push_back(QelCtrlItemDesc{0xDB40 + i, 40, 0, 1, 0, 0, {}});
    bar.InsertItem(CreateFrameCtrlItemForCommand(CQelToolBar::kGripperCommand, 0), -1);
    for (QelCtrlItemDesc& desc : descs) {
        CQelCommandInfo info;
        info.id = desc.id;
        info.desc = &desc;
        bar.InsertItem(std::make_unique<CQelFrameCtrlItem>(info), -1);
    }
    bar.InsertItem(CreateFrameCtrlItemForCommand(CQelToolBar::kChevronCommand, 0), -1);
    auto* chevron = dynamic_cast<CQelChevronItem*>(bar.GetChevronItem());
    ASSERT_NE(chevron, nullptr);
    bar.SetItemRect(RECT{0, 0, 120, 24});
    ASSERT_TRUE(bar.IsOverflowed());
    const std::vector<CQelFrameCtrlItem*> hidden = chevron->GetOverflow();
    ASSERT_GE(hidden.size(), 2u);
    const RECT r = chevron->GetItemRect();
    CQelFrameItemMsg press;
    press.host = &f.manager;
    press.window = f.window.hwnd;
    press.message = WM_LBUTTONDOWN;
    press.x = int(r.left + r.right) / 2;
    press.y = int(r.top + r.bottom) / 2;
    bar.OnMouseMessage(press);
    ASSERT_NE(chevron->GetPopup(), nullptr);
    EXPECT_EQ(chevron->GetDisplayList(), hidden);
    for (CQelFrameCtrlItem* item : hidden)
        EXPECT_TRUE(item->IsMenuMode());
    f.Key(VK_DOWN);
    f.Key(VK_DOWN);
    f.Key(VK_RETURN);
    EXPECT_EQ(f.Commands(), (std::vector<WPARAM>{WPARAM(hidden[1]->GetCommandId())}));
    EXPECT_EQ(chevron->GetPopup(), nullptr);
    // Wide again, nothing is behind the chevron and the buttons are the
    // bar's own again.
    bar.SetItemRect(RECT{0, 0, 600, 24});
    EXPECT_TRUE(chevron->GetOverflow().empty());
    EXPECT_FALSE(hidden[0]->IsMenuMode());
    EXPECT_EQ(hidden[0]->GetParentItem(), nullptr);
}

struct ManagerFrame : IQelBarManagerFrame
{
    HWND window = nullptr;
    QelFrameFakes::Site site;
    HWND GetWindow() override { return window; }
    IQelFrameSite* GetFrameSite() override { return &site; }
    int LayoutStatusBar(const RECT&) override { return 0; }
    std::u16string GetRegistryName() override { return u""; }
    void RequestFrameLayout() override {}
};

// The frame's bar manager with its pop-up owner: a menu bar made from its
// table row, the open menus as its tracker sees them, and the bars' menu.
TEST(BarsMenu, ListsTheBarsWithChecksAndTogglesThem)
{
    MenuBarFixture f;
    ManagerFrame frame;
    frame.window = f.window.hwnd;
    frame.site.window = f.window.hwnd;
    CQelFrameBarManager manager(&frame);
    // A caption of the test's own (an id the program does not use).
    constexpr int kCaption = 0x7E10;
    QelRegisterStringResource(QelGetProgramInstance(), kCaption, u"Test Bar\nThe bar of the test");
    const int items[] = {0xDB40, 0xDB41, 0};
    const QelBarDescriptor table[] = {
        {0x5C00, 0, nullptr, 0, QEL_BAR_MENUBAR, kMenuId, 1, 0, QEL_BAR_STYLE_VISIBLE | QEL_BAR_STYLE_MENU},
        {23680, kCaption, items, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
        // Outside the frame's own bar range, which the menu lists whatever
        // the style.
        {0x7E20, kCaption, items, 0, 1, 0, 1, 0, QEL_BAR_STYLE_NOT_IN_MENU},
        {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
    };
    ASSERT_TRUE(manager.RegisterToolbarSet(u"Set", table, nullptr, 0));
    ASSERT_TRUE(manager.SelectToolbarSet(u"Set"));
    auto* menuBar = dynamic_cast<CQelMenuBar*>(manager.GetBars().FindBar(0x5C00));
    ASSERT_NE(menuBar, nullptr);
    EXPECT_EQ(menuBar->GetItemCount(), 7);
    EXPECT_EQ(manager.QueryMenuBar(), menuBar);
    // Without an owner nothing opens; with the frame's, the menus open there.
    EXPECT_EQ(manager.GetPopupOwner(), nullptr);
    EXPECT_FALSE(manager.OpenBarsMenu(POINT{40, 40}));
    manager.SetPopupOwner(f.host.get());
    EXPECT_EQ(manager.GetPopupOwner(), f.host.get());
    ASSERT_TRUE(manager.OpenBarsMenu(POINT{40, 40}));
    EXPECT_TRUE(manager.GetMenuTracker()->IsMenuOpen());
    CQelPopupItem* menu = f.host->GetInnermostMenu();
    ASSERT_NE(menu, nullptr);
    // Only the bar with a caption that may be listed, checked while shown.
    ASSERT_EQ(menu->GetChildCount(), 1);
    EXPECT_EQ(menu->GetChildAt(0)->GetCommandId(), 23680);
    EXPECT_TRUE(menu->GetChildAt(0)->IsChecked());
    f.Key(VK_DOWN);
    f.Key(VK_RETURN);
    EXPECT_FALSE(manager.GetMenuTracker()->IsMenuOpen());
    ASSERT_EQ(f.Commands(), (std::vector<WPARAM>{23680}));
    // The command hides the bar, and shows it again.
    EXPECT_TRUE(manager.OnBarCommand(23680));
    EXPECT_FALSE(manager.GetBars().FindBar(23680)->IsDocked());
    ASSERT_TRUE(manager.OpenBarsMenu(POINT{40, 40}));
    EXPECT_FALSE(f.host->GetInnermostMenu()->GetChildAt(0)->IsChecked());
    manager.GetMenuTracker()->EndTracking();
    EXPECT_FALSE(f.host->IsMenuOpen());
    EXPECT_TRUE(manager.OnBarCommand(23680));
    EXPECT_TRUE(manager.GetBars().FindBar(23680)->IsDocked());
    EXPECT_FALSE(manager.OnBarCommand(0x7777));
    manager.SetPopupOwner(nullptr);
}

} // namespace MenuBarTest
