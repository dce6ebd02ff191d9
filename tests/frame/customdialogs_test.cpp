// The customisation dialogs without a display: the property sheet's page
// switching and OK, the customise drag and drop on a real bar, the
// customisation sheet's toolbar page, theme and skin pages, the fixed-menu
// settings, the add-in dialogs, the windows list and the workspace options.
#include "barframefixtures.h"
#include "frame/bars/toolbar.h"
#include "frame/core/dialogtemplates.h"
#include "frame/core/keysets.h"
#include "frame/manager/addins/addindialogs.h"
#include "frame/manager/addins/addinprobe.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/customize/customizedrag.h"
#include "frame/manager/customize/customizesheet.h"
#include "frame/manager/customize/themepages.h"
#include "frame/manager/customize/windowslistdlg.h"
#include "frame/manager/customize/workspaceoptionsdlg.h"
#include "frame/manager/sets/themesets.h"
#include "frame/manager/sets/toolbarsets.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/popuphost.h"
#include "frame/menus/popupitem.h"
#include "frame/panes/floating/floatingbarwnd.h"
#include "framefakes.h"
#include "platform/registry/registry.h"
#include "platform/ui/dialogtransparency.h"
#include "platform/ui/gesture.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/ui.h"
#include "platform/ui/waitcursor.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CustomDialogsTest {

constexpr const char16_t* kRoot = u"Software\\Pellimore\\Test\\Customize";
const int kItems[] = {0x7300, 0x7301, 0};
const QelBarDescriptor kTable[] = {
    {23680, 23680, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};

// The settings store in a private folder of this test's own.
struct Settings : QelFrameFakes::SettingsFolder
{
    Settings() : SettingsFolder("qel-customdialogs") {}
};

// What the dialogs ask of the user, answered by the test; cleared at the end.
struct Answers
{
    std::vector<std::u16string> boxes;
    int boxAnswer = IDOK;
    std::vector<std::u16string> inputs;
    QelDialogRunHook run;
    Answers()
    {
        QelUiSetHeadless(true);
        QelSetDialogMessageBoxHook([this](const std::u16string& text, const std::u16string&, UINT) {
            boxes.push_back(text);
            return boxAnswer;
        });
        QelSetSimpleInputHook([this](const std::u16string&, std::u16string& text) {
            if (inputs.empty()) return IDCANCEL;
            text = inputs.front();
            inputs.erase(inputs.begin());
            return IDOK;
        });
        QelSetDialogRunHook([this](CQelParamDialogEx& dialog) { return run ? run(dialog) : IDCANCEL; });
    }
    ~Answers()
    {
        QelSetDialogMessageBoxHook(nullptr);
        QelSetSimpleInputHook(nullptr);
        QelSetDialogRunHook(nullptr);
    }
};

struct NullWindow final : IQelWindowProc
{
    LRESULT WindowProc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
};

struct Frame final : IQelBarManagerFrame, IQelCustomizeFrame
{
    QelFrameFakes::Site site;
    NullWindow proc;
    HWND window = nullptr;
    std::unique_ptr<CQelFrameBarManager> manager;
    std::unique_ptr<CQelToolbarSetStore> sets;
    bool customizing = false;
    bool text = true;
    bool label = false;
    int closed = 0;
    Frame()
    {
        QelUiSetHeadless(true);
        QelWindowCreate create;
        create.proc = &proc;
        create.rect = RECT{0, 0, 800, 600};
        window = QelCreateWindow(create);
        site.window = window;
        manager = std::make_unique<CQelFrameBarManager>(this);
        manager->RegisterToolbarSet(u"DefaultSet", kTable, nullptr, 0);
        manager->SelectToolbarSet(u"DefaultSet");
        manager->RecalcLayout(RECT{0, 0, 800, 600});
        manager->LoadDockLayout();
        manager->RecalcLayout(RECT{0, 0, 800, 600});
        sets = std::make_unique<CQelToolbarSetStore>(
            kRoot, std::vector<QelBuiltinToolbarSet>{{u"DefaultSet", kTable, nullptr, nullptr, 1}});
    }
    ~Frame()
    {
        manager.reset();
        DestroyWindow(window);
    }
    CQelToolBar* Bar() { return manager->GetBars().FindBar(23680); }
    std::vector<int> Commands()
    {
        std::vector<int> ids;
        CQelToolBar* bar = Bar();
        for (int i = 1; bar && i + 1 < bar->GetItemCount(); ++i)
            ids.push_back(bar->GetItem(i)->GetCommandId());
        return ids;
    }
    // IQelBarManagerFrame.
    HWND GetWindow() override { return window; }
    IQelFrameSite* GetFrameSite() override { return &site; }
    int LayoutStatusBar(const RECT&) override { return 0; }
    std::u16string GetRegistryName() override { return kRoot; }
    void RequestFrameLayout() override { manager->RecalcLayout(RECT{0, 0, 800, 600}); }
    // IQelCustomizeFrame.
    HWND GetFrameWindow() override { return window; }
    CQelFrameBarManager* GetCustomizeBarManager() override { return manager.get(); }
    CQelToolbarSetStore* GetToolbarSetStore() override { return sets.get(); }
    void SetCustomizeMode(bool on) override { customizing = on; }
    void OnCustomizeSheetClosed() override { ++closed; }
    std::vector<int> GetCustomizeCommands() override { return {0x7300, 0x7302}; }
    std::u16string GetCommandName(int command) override { return command == 0x7302 ? u"Third" : u"First"; }
    bool GetButtonTextOption() override { return text; }
    void SetButtonTextOption(bool on) override { text = on; }
    bool GetButtonLabelOption() override { return label; }
    void SetButtonLabelOption(bool on) override { label = on; }
    void PostShowSheetCommand() override { ++showSheetPosts; }
    void RepaintAllWindows() override
    {
        if (onRepaint) onRepaint();
    }
    int showSheetPosts = 0;
    std::function<void()> onRepaint;
};

// A drag from outside the bars (the sheet's command list) run through the
// real loop: the pointer's way is posted to the frame window first.
void DragOntoBar(Frame& frame, int command, POINT client, bool ctrl = false)
{
    CQelBarCustomizeSite site(frame.manager.get(), [] { return true; });
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(command, 0);
    QelCustomizeDragState state;
    state.site = &site;
    state.source.containerKind = 2;
    state.source.item = item.get();
    const LPARAM at = MAKELPARAM(WORD(client.x), WORD(client.y));
    const WPARAM keys = ctrl ? 0x0008 : 0;
    PostMessageW(frame.window, WM_MOUSEMOVE, keys, MAKELPARAM(WORD(client.x + 1), WORD(client.y + 1)));
    PostMessageW(frame.window, WM_MOUSEMOVE, keys, at);
    PostMessageW(frame.window, WM_LBUTTONUP, keys, at);
    DragCustomizeItem(&state, 2);
}

POINT ItemCentre(CQelToolBar* bar, int index, int dx = 0)
{
    const RECT r = bar->GetItem(index)->GetItemRect();
    return POINT{(r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2};
}

// ---------------------------------------------------------------------------
// Templates

const QelDlgItem kSheetItems[] = {{30, QelDlgCtl::Tabs, nullptr, 0, 0, 100, 100, 0},
                                  {kQelHelpButtonId, QelDlgCtl::Button, u"Help", 0, 0, 10, 10, 0}};
const QelDlgTemplate kSheet = {1, u"Sheet", 100, 100, kSheetItems, std::size(kSheetItems)};
const QelDlgItem kPageItems[] = {{40, QelDlgCtl::Edit, nullptr, 0, 0, 10, 10, 0}};
const QelDlgTemplate kPage = {2, u"Page", 100, 100, kPageItems, std::size(kPageItems)};

struct Page final : THDPropertyPage
{
    Page() : THDPropertyPage(&kPage) {}
    bool refuseLeave = false;
    bool refuseApply = false;
    int activations = 0;
    bool OnSetActive() override
    {
        ++activations;
        return THDPropertyPage::OnSetActive();
    }
    bool OnKillActivePage() override { return !refuseLeave; }
    bool OnApply() override { return !refuseApply; }
};

struct Sheet final : THDPropertySheet
{
    Sheet() : THDPropertySheet(&kSheet) {}
    std::u16string GetHelpTopicPath() const override { return u"/sheet.htm"; }
};

TEST(DialogTemplates, SheetSwitchesPagesByKeysAndAsksThePageItLeaves)
{
    Answers answers;
    Sheet sheet;
    Page pages[3];
    for (Page& page : pages)
        sheet.AddPage(&page);
    sheet.AddPage(nullptr);
    ASSERT_TRUE(sheet.Create(nullptr));
    EXPECT_EQ(sheet.GetTabCount(30), 3);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(pages[0].HasWindow());
    EXPECT_FALSE(pages[1].HasWindow());

    struct Key
    {
        UINT key;
        UINT modifiers;
        int expected;
    };
    const Key keys[] = {
        {0x09, QEL_KEY_CTRL | QEL_KEY_SHIFT, 2}, // backwards from the first page: the last
        {0x09, QEL_KEY_CTRL, 0},                 // forwards from the last page: the first
        {'5', QEL_KEY_CTRL, 0},                  // no fifth page
        {'2', QEL_KEY_CTRL, 1},
    };
    for (const Key& k : keys) {
        EXPECT_TRUE(sheet.UserKey(k.key, k.modifiers));
        EXPECT_EQ(sheet.GetActiveIndex(), k.expected) << k.key;
        EXPECT_EQ(sheet.GetSelectedTab(30), k.expected);
    }
    // A page that refuses to be left keeps the tab on itself.
    pages[1].refuseLeave = true;
    sheet.UserSelectTab(30, 2);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.GetSelectedTab(30), 1);
    pages[1].refuseLeave = false;
    EXPECT_EQ(sheet.SetActivePage(0), 1);
    EXPECT_EQ(sheet.SetActivePage(3), 0);
    // Each showing activates the page (three times for the first page).
    EXPECT_EQ(pages[0].activations, 3);

    // Removing a page before the current one moves the current index.
    sheet.SetActivePage(2);
    sheet.RemovePage(0);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.GetPage(1), &pages[2]);
    EXPECT_EQ(sheet.GetTabCount(30), 2);
    EXPECT_EQ(sheet.GetPageIndex(&pages[0]), -1);
}

// F3 and F4 go on to the current page as WM_KEYDOWN; Alt+F4 is no page's.
TEST(DialogTemplates, FunctionKeysThreeAndFourGoToTheCurrentPage)
{
    Answers answers;
    struct KeyPage final : THDPropertyPage
    {
        KeyPage() : THDPropertyPage(&kPage) {}
        std::vector<WPARAM> keys;
        bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
        {
            if (message == WM_KEYDOWN) {
                keys.push_back(wParam);
                return true;
            }
            return THDPropertyPage::ProcessWindowMessage(message, wParam, lParam, result);
        }
    };
    Sheet sheet;
    KeyPage first, second;
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create(nullptr));
    EXPECT_TRUE(sheet.UserKey(0x72, 0));
    ASSERT_EQ(sheet.SetActivePage(1), 1);
    EXPECT_TRUE(sheet.UserKey(0x73, QEL_KEY_SHIFT));
    EXPECT_FALSE(sheet.SheetKey(0x73, QEL_KEY_ALT));
    EXPECT_FALSE(sheet.SheetKey(0x74, 0)); // F5 is the framework's
    EXPECT_EQ(first.keys, std::vector<WPARAM>{0x72});
    EXPECT_EQ(second.keys, std::vector<WPARAM>{0x73});
    // A touch gesture over the sheet is left to its own widgets.
    EXPECT_FALSE(sheet.GestureFromWindow(WM_GESTURE, QEL_GID_PAN, 0));
}

// The dialogs' transparency: its own dialog, kept in the settings, and the
// opacity the dialogs that take it are shown with.
TEST(DialogTemplates, DialogTransparencyIsChosenInItsDialogAndKept)
{
    Settings settings;
    Answers answers;
    CQelDialogTransparencyManager manager;
    EXPECT_FALSE(manager.IsEnabled());
    EXPECT_DOUBLE_EQ(manager.GetWindowOpacity(), 1.0);
    // The user turns it on at 60 percent.
    answers.run = [](CQelParamDialogEx& dialog) {
        dialog.UserClick(1001);
        dialog.UserSelectRow(1002, dialog.FindRowData(1002, 60));
        dialog.UserClick(1);
        return 1;
    };
    ASSERT_TRUE(manager.RunSettingsDialog(nullptr));
    EXPECT_TRUE(manager.IsEnabled());
    EXPECT_DOUBLE_EQ(manager.GetWindowOpacity(), 0.6);
    CQelDialogTransparencyManager loaded;
    loaded.Load();
    EXPECT_TRUE(loaded.IsEnabled());
    EXPECT_EQ(loaded.GetOpacity(), 60);
    // Cancelled: nothing changes; out-of-range values are held in range.
    answers.run = [](CQelParamDialogEx& dialog) {
        dialog.UserClick(1001);
        return 2;
    };
    EXPECT_FALSE(manager.RunSettingsDialog(nullptr));
    EXPECT_TRUE(manager.IsEnabled());
    manager.SetOpacity(5);
    EXPECT_EQ(manager.GetOpacity(), CQelDialogTransparencyManager::kLeastOpacity);
    manager.SetOpacity(400);
    EXPECT_EQ(manager.GetOpacity(), 100);
    // A dialog that does not take the default stays opaque.
    struct Opaque final : CQelParamDialogEx
    {
        Opaque() : CQelParamDialogEx(&kPage) {}
        bool IsAutoTransparent() override { return false; }
    } opaque;
    EXPECT_DOUBLE_EQ(opaque.GetWindowOpacity(), 1.0);
}

TEST(DialogTemplates, OkNeedsEveryMadePageAndHelpKeepsTheDialogOpen)
{
    Answers answers;
    std::vector<std::u16string> topics;
    QelSetHelpTopicHandler([&topics](const std::u16string& topic) { topics.push_back(topic); });
    Sheet sheet;
    Page first, second;
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create(nullptr));
    sheet.ShowWindow(true);
    sheet.UserClick(kQelHelpButtonId);
    EXPECT_EQ(topics, (std::vector<std::u16string>{u"/sheet.htm"}));
    EXPECT_TRUE(sheet.IsWindowVisible());
    // The second page was never made: only the first is asked.
    second.refuseApply = true;
    first.refuseApply = true;
    EXPECT_FALSE(sheet.SheetOK());
    EXPECT_TRUE(sheet.IsWindowVisible());
    first.refuseApply = false;
    EXPECT_TRUE(sheet.SheetOK());
    EXPECT_FALSE(sheet.IsWindowVisible());
    QelSetHelpTopicHandler(nullptr);
}

// A help topic can be shown only where a page of it is installed (the
// program ships none) or a handler takes topics; a dialog offers its Help
// button by that.
TEST(DialogTemplates, AHelpTopicIsThereOnlyWhereItCanBeShown)
{
    EXPECT_FALSE(QelHasHelpTopic(u"/View/toolbar/user_setting(toolbar).htm"));
    EXPECT_FALSE(QelHasHelpTopic(u"/../strings.txt"));
    EXPECT_FALSE(QelHasHelpTopic(u""));
    QelSetHelpTopicHandler([](const std::u16string&) {});
    EXPECT_TRUE(QelHasHelpTopic(u"/View/toolbar/user_setting(toolbar).htm"));
    QelSetHelpTopicHandler(nullptr);
}

TEST(DialogTemplates, StringsAreReadFromTheirBlock)
{
    HMODULE module = reinterpret_cast<HMODULE>(uintptr_t(0x5100));
    QelRegisterStringResource(module, 35, u"thirty-five");
    QelRegisterStringResource(module, 47, u"forty-seven");
    std::u16string text = u"kept";
    EXPECT_EQ(LoadResourceStdString(35, module, text), 11);
    EXPECT_EQ(text, u"thirty-five");
    EXPECT_EQ(LoadResourceStdString(47, module, text), 11);
    EXPECT_EQ(text, u"forty-seven");
    // An empty entry of a present block, and a missing block.
    text = u"kept";
    EXPECT_EQ(LoadResourceStdString(36, module, text), 0);
    EXPECT_EQ(LoadResourceStdString(400, module, text), 0);
    EXPECT_EQ(text, u"kept");
    QelUnregisterStringResources(module);
    EXPECT_EQ(QelExpandEscapes(u"a\\nb\\\\c\\x"), u"a\nb\\c\\x");
}

// ---------------------------------------------------------------------------
// The customise drag

TEST(CustomizeDrag, CommandsDropBeforeOrAfterTheEntryUnderThePointer)
{
    Settings settings;
    Frame frame;
    CQelToolBar* bar = frame.Bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(frame.Commands(), (std::vector<int>{0x7300, 0x7301}));
    // The left half of the second button: before it; the right half: after.
    DragOntoBar(frame, 0x7302, ItemCentre(bar, 2, -2));
    EXPECT_EQ(frame.Commands(), (std::vector<int>{0x7300, 0x7302, 0x7301}));
    frame.manager->RecalcLayout(RECT{0, 0, 800, 600});
    DragOntoBar(frame, 0x7303, ItemCentre(bar, 3, 2));
    EXPECT_EQ(frame.Commands(), (std::vector<int>{0x7300, 0x7302, 0x7301, 0x7303}));
    frame.manager->RecalcLayout(RECT{0, 0, 800, 600});
    // Released where no bar is: nothing comes.
    DragOntoBar(frame, 0x7304, POINT{400, 500});
    EXPECT_EQ(frame.Commands(), (std::vector<int>{0x7300, 0x7302, 0x7301, 0x7303}));
}

// A container of command ids for the drop's cases.
struct FakeContainer final : IQelCustomizeContainer
{
    std::vector<std::unique_ptr<CQelFrameCtrlItem>> items;
    bool refuse = false;
    int refreshes = 0;
    int invalidated = 0;
    explicit FakeContainer(std::vector<int> commands)
    {
        for (int c : commands)
            items.push_back(CreateFrameCtrlItemForCommand(c, 0));
    }
    std::vector<int> Commands() const
    {
        std::vector<int> ids;
        for (const auto& item : items)
            ids.push_back(item->GetCommandId());
        return ids;
    }
    int GetContainerKind() override { return 0; }
    bool DropHitTest(POINT, QelCustomizeDropRecord&) override { return true; }
    CQelFrameCtrlItem* InsertCopyOfItem(CQelFrameCtrlItem* item, int index) override
    {
        if (refuse) return nullptr;
        auto copy = CreateFrameCtrlItemForCommand(item->GetCommandId(), 0);
        CQelFrameCtrlItem* made = copy.get();
        items.insert(items.begin() + std::min<size_t>(size_t(index), items.size()), std::move(copy));
        return made;
    }
    bool RemoveItem(CQelFrameCtrlItem* item) override
    {
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->get() == item) {
                items.erase(it);
                return true;
            }
        return false;
    }
    void RefreshContainer() override { ++refreshes; }
    void InvalidateEntry(CQelFrameCtrlItem*) override { ++invalidated; }
};

struct FakeSite final : IQelCustomizeSite
{
    int cursor = 0;
    int menus = 0;
    IQelCustomizeContainer* ContainerFromPoint(POINT) override { return nullptr; }
    void EnterDragMode() override {}
    void LeaveDragMode() override {}
    HWND GetSiteWindow() override { return nullptr; }
    bool IsFrameCustomizing() override { return true; }
    void SetDragCursor(int number) override { cursor = number; }
    void RefreshFrame() override {}
    bool OpenItemMenu(CQelFrameCtrlItem*) override { return ++menus > 0; }
};

TEST(CustomizeDrag, DropMovesCopiesRemovesOrLeavesTheItem)
{
    struct Case
    {
        const char* what;
        int mode;
        bool before;
        bool refuse;
        std::vector<int> source;
        std::vector<int> target;
    };
    // The dragged item is the source's second (2); the target entry is the
    // target's first (7).
    const Case cases[] = {
        {"move after", 2, false, false, {1, 3}, {7, 2, 8}},
        {"copy before", 1, true, false, {1, 2, 3}, {2, 7, 8}},
        {"dropped off every bar", 3, false, false, {1, 3}, {7, 8}},
        {"cancelled", 0, false, false, {1, 2, 3}, {7, 8}},
        {"refused copy", 2, false, true, {1, 2, 3}, {7, 8}},
    };
    for (const Case& c : cases) {
        FakeSite site;
        FakeContainer source({1, 2, 3}), target({7, 8});
        target.refuse = c.refuse;
        QelCustomizeDragState state;
        state.site = &site;
        state.mode = c.mode;
        state.source = {0, &source, 1, false, source.items[1].get()};
        state.target = {0, &target, 0, c.before, target.items[0].get()};
        DropDraggedItem(&state, QelCustomizeDragKeys{});
        EXPECT_EQ(source.Commands(), c.source) << c.what;
        EXPECT_EQ(target.Commands(), c.target) << c.what;
    }
}

TEST(CustomizeDrag, KeysDecideTheModeAndAPressInPlaceOpensASubmenu)
{
    FakeSite site;
    FakeContainer target({7});
    QelCustomizeDragState state;
    state.site = &site;
    state.target = {0, &target, 0, false, target.items[0].get()};
    EXPECT_TRUE(UpdateDragMode(&state, true, QelCustomizeDragKeys{false, true, true, false}));
    EXPECT_EQ(state.mode, 1);
    EXPECT_EQ(site.cursor, 1);
    EXPECT_TRUE(UpdateDragMode(&state, true, QelCustomizeDragKeys{false, true, false, false}));
    EXPECT_EQ(state.mode, 2);
    EXPECT_TRUE(UpdateDragMode(&state, false, QelCustomizeDragKeys{}));
    EXPECT_EQ(state.mode, 3);
    EXPECT_EQ(target.invalidated, 1);
    // Released: stop with the mode of the last turn; Esc cancels.
    EXPECT_FALSE(UpdateDragMode(&state, true, QelCustomizeDragKeys{false, false, false, false}));
    EXPECT_EQ(state.mode, 3);
    EXPECT_FALSE(UpdateDragMode(&state, true, QelCustomizeDragKeys{true, true, false, false}));
    EXPECT_EQ(state.mode, 0);

    // No target was ever hit: a submenu entry opens its menu (not with Alt).
    FakeContainer bar({1});
    auto submenu = CreateFrameCtrlItemForCommand(-1, QEL_ITEM_POPUP);
    QelCustomizeDragState press;
    press.site = &site;
    press.mode = 2;
    press.source = {0, &bar, 0, false, submenu.get()};
    DropDraggedItem(&press, QelCustomizeDragKeys{false, false, false, true});
    EXPECT_EQ(site.menus, 0);
    DropDraggedItem(&press, QelCustomizeDragKeys{});
    EXPECT_EQ(site.menus, 1);
    EXPECT_EQ(bar.Commands(), (std::vector<int>{1}));
}

// Two menus open side by side over the frame: "&Alpha", "&Beta" and
// "&One", "&Go" (a submenu with "&Two").
struct OpenMenus
{
    Frame& frame;
    CQelPopupHost host;
    std::unique_ptr<CQelFrameCtrlItem> first;
    std::unique_ptr<CQelFrameCtrlItem> second;
    explicit OpenMenus(Frame& owner) : frame(owner), host(owner.window, &owner.site)
    {
        QelUiSetHeadlessMonitors({RECT{0, 0, 1024, 768}});
        frame.manager->SetPopupOwner(&host);
        CQelMenu a;
        a.AppendItem(0xDB01, u"&Alpha");
        a.AppendItem(0xDB02, u"&Beta");
        CQelMenu b;
        b.AppendItem(0xDC01, u"&One");
        b.AppendSubMenu(u"&Go")->AppendItem(0xDC02, u"&Two");
        first = CreateFrameCtrlItemForCommand(-1, QEL_ITEM_POPUP);
        second = CreateFrameCtrlItemForCommand(-1, QEL_ITEM_POPUP);
        EXPECT_TRUE(First()->BuildFromMenu(a));
        EXPECT_TRUE(Second()->BuildFromMenu(b));
        EXPECT_TRUE(First()->OpenAt(&host, POINT{100, 300}, false, frame.window));
        EXPECT_TRUE(Second()->OpenAt(&host, POINT{500, 300}, false, frame.window));
    }
    ~OpenMenus()
    {
        host.CloseChain();
        frame.manager->SetPopupOwner(nullptr);
        QelUiSetHeadlessMonitors({});
    }
    CQelPopupItem* First() { return QelAsPopupItem(first.get()); }
    CQelPopupItem* Second() { return QelAsPopupItem(second.get()); }
    static std::vector<int> Ids(CQelPopupItem* menu)
    {
        std::vector<int> ids;
        for (int i = 0; i < menu->GetChildCount(); ++i)
            ids.push_back(menu->GetChildAt(i)->GetCommandId());
        return ids;
    }
};

TEST(CustomizeDrag, MenuEntryMovesIntoAnotherOpenMenuThroughTheLoop)
{
    Settings settings;
    Frame frame;
    frame.site.customizing = true;
    OpenMenus menus(frame);
    CQelPopupItem* second = menus.Second();
    CQelBarCustomizeSite site(frame.manager.get(), [] { return true; });
    // The pointer goes to the upper half of "&One" and is released there.
    HWND target = second->GetPopupWindow();
    const RECT one = second->GetChildAt(0)->GetItemRect();
    const LPARAM at = MAKELPARAM(WORD(one.left + 5), WORD(one.top + 2));
    PostMessageW(target, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(one.left + 6), WORD(one.top + 2)));
    PostMessageW(target, WM_MOUSEMOVE, 0, at);
    PostMessageW(target, WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(site.DragMenuEntry(menus.First(), menus.First()->GetChildAt(1)));
    EXPECT_EQ(OpenMenus::Ids(menus.First()), (std::vector<int>{0xDB01}));
    EXPECT_EQ(OpenMenus::Ids(second), (std::vector<int>{0xDB02, 0xDC01, -1}));
    EXPECT_TRUE(second->GetChildAt(0)->IsMenuMode());
    EXPECT_EQ(std::u16string(second->GetChildAt(0)->GetText()), u"&Beta");
    // Both menus stay open, the mark is gone and the menus hold the
    // pointer again.
    EXPECT_EQ(menus.host.GetLevelCount(), 2);
    EXPECT_EQ(second->GetDropMark().containerKind, 0);
    EXPECT_FALSE(menus.host.IsCustomizeDragging());
    EXPECT_EQ(GetCapture(), menus.First()->GetPopupWindow());
}

// A button dropped onto a floating bar gives its window the height the
// bar's rows now need at its width.
TEST(CustomizeDrag, AFloatingBarsWindowGrowsForADroppedButton)
{
    Settings settings;
    Frame frame;
    CQelToolBar* bar = frame.Bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(frame.manager->FloatBar(bar, POINT{200, 200}, false));
    CQelFloatingBarWnd* window = frame.manager->FindFloatingBarWnd(bar);
    ASSERT_NE(window, nullptr);
    // As narrow as it goes, its two buttons in one row.
    window->ResizeToWidth(window->GetMinWidth(), false);
    const RECT before = QelWindowScreenRect(window->GetWindow());
    CQelBarCustomizeSite site(frame.manager.get(), [] { return true; });
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(0x7302, 0);
    FakeSite quiet;
    // Three more buttons do not fit in that row.
    for (int drop = 0; drop < 3; ++drop) {
        QelCustomizeDragState state;
        state.site = &quiet;
        state.mode = 1;
        state.source = {2, nullptr, 0, false, item.get()};
        state.target = {0, site.ContainerOfBar(bar), 1, true, bar->GetItem(1)};
        ASSERT_TRUE(DropDraggedItem(&state, QelCustomizeDragKeys{}));
    }
    const RECT after = QelWindowScreenRect(window->GetWindow());
    const int width = int(after.right - after.left);
    EXPECT_EQ(width, int(before.right - before.left));
    EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
    EXPECT_EQ(int(after.bottom - after.top), window->HeightForWidth(width));
}

TEST(CustomizeDrag, ButtonsGoIntoMenusAndMenusNeverIntoThemselves)
{
    Settings settings;
    Frame frame;
    frame.site.customizing = true;
    OpenMenus menus(frame);
    CQelBarCustomizeSite site(frame.manager.get(), [] { return true; });
    CQelPopupItem* second = menus.Second();
    CQelPopupItem* go = QelAsPopupItem(second->GetChildAt(1));
    ASSERT_NE(go, nullptr);

    // A button of the bar moved after the first entry of a menu: an entry
    // of the menu now, gone from the bar.
    CQelToolBar* bar = frame.Bar();
    FakeSite quiet;
    QelCustomizeDragState state;
    state.site = &quiet;
    state.mode = 2;
    state.source = {0, site.ContainerOfBar(bar), 1, true, bar->GetItem(1)};
    state.target = {1, site.ContainerOfMenu(second), 0, false, second->GetChildAt(0)};
    EXPECT_TRUE(DropDraggedItem(&state, QelCustomizeDragKeys{}));
    EXPECT_EQ(frame.Commands(), (std::vector<int>{0x7301}));
    EXPECT_EQ(OpenMenus::Ids(second), (std::vector<int>{0xDC01, 0x7300, -1}));
    EXPECT_TRUE(second->GetChildAt(1)->IsMenuMode());

    // A submenu dropped into its own menu (moved or copied) changes nothing.
    for (const int mode : {1, 2}) {
        QelCustomizeDragState self;
        self.site = &quiet;
        self.mode = mode;
        self.source = {1, site.ContainerOfMenu(second), 2, true, go};
        self.target = {1, site.ContainerOfMenu(go), 0, true, go->GetChildAt(0)};
        EXPECT_FALSE(DropDraggedItem(&self, QelCustomizeDragKeys{})) << mode;
        EXPECT_EQ(OpenMenus::Ids(second), (std::vector<int>{0xDC01, 0x7300, -1})) << mode;
        EXPECT_EQ(OpenMenus::Ids(go), (std::vector<int>{0xDC02})) << mode;
    }
}

// ---------------------------------------------------------------------------
// The customisation sheet

TEST(CustomizeSheet, CancelPutsTheBarsBackAndOkStoresThem)
{
    Settings settings;
    Answers answers;
    {
        Frame frame;
        auto sheet = std::make_unique<CQelCustomizeSheet>();
        ASSERT_TRUE(sheet->RuzuSheet(&frame));
        EXPECT_TRUE(frame.customizing);
        EXPECT_EQ(sheet->GetTabTitle(kQelCustomizeTabsId, 1), u"Skin");
        DragOntoBar(frame, 0x7302, ItemCentre(frame.Bar(), 1));
        EXPECT_EQ(frame.Commands().size(), 3u);
        sheet->SheetCancel();
        EXPECT_FALSE(frame.customizing);
        EXPECT_EQ(frame.closed, 1);
        EXPECT_EQ(frame.Commands(), (std::vector<int>{0x7300, 0x7301}));
        // Shown again, a drag and OK: the layout is stored at once.
        ASSERT_TRUE(sheet->RuzuSheet(&frame));
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
        frame.manager->RecalcLayout(RECT{0, 0, 800, 600});
        DragOntoBar(frame, 0x7302, ItemCentre(frame.Bar(), 1, 3));
        EXPECT_TRUE(sheet->SheetOK());
        EXPECT_EQ(frame.Commands().size(), 3u);
    }
    Frame again;
    EXPECT_EQ(again.Commands(), (std::vector<int>{0x7300, 0x7302, 0x7301}));
}

// The sheet shown for a frame, on its toolbar page (null when it did not
// open there).
struct ToolbarPageShown
{
    Settings settings;
    Answers answers;
    Frame frame;
    CQelCustomizeSheet sheet;
    CQelToolbarPage* page = nullptr;
    ToolbarPageShown()
    {
        if (sheet.RuzuSheet(&frame) && sheet.SetActivePage(2) == 1) page = sheet.GetToolbarPage();
    }
};

TEST(CustomizeSheet, ToolbarPageMakesRenamesAndDeletesUserToolbars)
{
    ToolbarPageShown shown;
    ASSERT_NE(shown.page, nullptr);
    CQelToolbarPage* page = shown.page;
    Answers& answers = shown.answers;
    Frame& frame = shown.frame;
    ASSERT_EQ(page->GetRowCount(kQelToolbarCheckList), 1);
    EXPECT_TRUE(page->GetRowCheck(kQelToolbarCheckList, 0));
    // The set's own toolbar stays built in, though its id is in the user range.
    EXPECT_FALSE(page->IsItemEnabled(kQelDeleteToolbarButton));
    EXPECT_EQ(page->GetCurSel(kQelLabelCombo), 1);
    EXPECT_EQ(page->GetRowCount(kQelCommandList), 2);

    auto typeName = [](const std::u16string& name) {
        return [name](CQelParamDialogEx& dialog) {
            EXPECT_FALSE(dialog.IsItemEnabled(1));
            dialog.UserSetText(kQelToolbarNameEdit, name);
            dialog.UserClick(1);
            return IDCANCEL;
        };
    };
    answers.run = typeName(u"Mine");
    page->UserClick(kQelNewToolbarButton);
    ASSERT_NE(frame.manager->GetBars().FindBar(23681), nullptr);
    EXPECT_TRUE(frame.manager->GetBars().FindBar(23681)->IsDocked());
    // A user's bar carries option word 4, in the layout record too.
    EXPECT_EQ(frame.manager->GetBars().FindBar(23681)->GetOptionWord(), 4);
    ASSERT_TRUE(QelRestoreDockLayout(*frame.manager, QelSnapshotDockLayout(*frame.manager)));
    ASSERT_NE(frame.manager->GetBars().FindBar(23681), nullptr);
    EXPECT_EQ(frame.manager->GetBars().FindBar(23681)->GetOptionWord(), 4);
    ASSERT_EQ(page->GetRowCount(kQelToolbarCheckList), 2);
    EXPECT_TRUE(page->IsItemEnabled(kQelDeleteToolbarButton));
    // A second toolbar of that name is refused with the conflict message.
    page->UserClick(kQelNewToolbarButton);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0], QelDialogText(22180));
    EXPECT_EQ(frame.manager->GetBars().FindBar(23682), nullptr);

    // Renamed: the row keeps its check.
    answers.run = [](CQelParamDialogEx& dialog) {
        EXPECT_EQ(dialog.GetItemText(kQelToolbarNameEdit), u"Mine");
        dialog.UserSetText(kQelToolbarNameEdit, u"Yours");
        dialog.UserClick(1);
        return IDCANCEL;
    };
    page->UserClick(kQelRenameToolbarButton);
    EXPECT_EQ(page->GetRow(kQelToolbarCheckList, 1)->cells[0], u"Yours");
    EXPECT_TRUE(page->GetRowCheck(kQelToolbarCheckList, 1));
    EXPECT_EQ(frame.manager->GetBars().FindBar(23681)->GetName(), u"Yours");

    // Unchecked: hidden; deleted on Yes.
    page->UserToggleRow(kQelToolbarCheckList, 1);
    EXPECT_FALSE(frame.manager->GetBars().FindBar(23681)->IsDocked());
    answers.boxAnswer = IDYES;
    page->UserSelectRow(kQelToolbarCheckList, 1);
    page->SetFocusItem(kQelDeleteToolbarButton);
    page->UserClick(kQelDeleteToolbarButton);
    EXPECT_EQ(frame.manager->GetBars().FindBar(23681), nullptr);
    EXPECT_EQ(page->GetRowCount(kQelToolbarCheckList), 1);
    // The button, disabled now for the built-in toolbar selected, gave the
    // focus to the list.
    EXPECT_FALSE(page->IsItemEnabled(kQelDeleteToolbarButton));
    EXPECT_EQ(page->GetFocusItem(), kQelToolbarCheckList);

    // With every user id taken, New shows the conflict message.
    for (int id = kQelFirstUserToolbarId; id <= kQelLastUserToolbarId; ++id)
        if (!frame.manager->GetBars().FindBar(id)) frame.manager->GetOrCreateBarOfKind(1, id, 1);
    EXPECT_EQ(page->FindFreeUserToolbarId(), -1);
    answers.boxes.clear();
    answers.run = typeName(u"Another");
    page->UserClick(kQelNewToolbarButton);
    EXPECT_EQ(answers.boxes, (std::vector<std::u16string>{QelDialogText(22180)}));

    // Toolbar sets: a built-in set is not deleted; a user set made here is.
    answers.boxes.clear();
    answers.boxAnswer = IDOK;
    page->UserClick(kQelDeleteSetButton);
    EXPECT_EQ(answers.boxes, (std::vector<std::u16string>{QelDialogText(22151)}));
    answers.inputs = {u"Mine"};
    page->UserClick(kQelNewSetButton);
    ASSERT_EQ(page->GetRowCount(kQelToolbarSetCombo), 2);
    EXPECT_EQ(page->GetCurSel(kQelToolbarSetCombo), 1);
    EXPECT_EQ(frame.sets->ListSets().size(), 2u);
    page->UserClick(kQelDeleteSetButton);
    EXPECT_EQ(answers.boxes.back(), QelDialogText(22152));
    EXPECT_EQ(page->GetRowCount(kQelToolbarSetCombo), 1);
    EXPECT_EQ(frame.sets->ListSets().size(), 1u);
    EXPECT_EQ(frame.manager->GetCurrentToolbarSet()->name, u"DefaultSet");

    // The label choices set the two options.
    const std::pair<bool, bool> labels[] = {{true, true}, {true, false}, {false, false}};
    for (int item = 0; item < 3; ++item) {
        page->UserSelectRow(kQelLabelCombo, item);
        EXPECT_EQ(std::make_pair(frame.text, frame.label), labels[item]) << item;
    }
    frame.label = true;
    page->OnSetActive();
    EXPECT_EQ(page->GetCurSel(kQelLabelCombo), 2);
}

// A toolbar shown or hidden on the frame while the sheet is open: the list's
// check follows once the list gets the focus.
TEST(CustomizeSheet, ToolbarChecksFollowTheFrameWhenTheListGetsTheFocus)
{
    ToolbarPageShown shown;
    ASSERT_NE(shown.page, nullptr);
    CQelToolbarPage* page = shown.page;
    Frame& frame = shown.frame;
    ASSERT_TRUE(page->GetRowCheck(kQelToolbarCheckList, 0));
    for (const bool visible : {false, true}) {
        frame.manager->RuzuBar(23680, visible);
        page->UserFocus(kQelToolbarCheckList);
        EXPECT_EQ(page->GetRowCheck(kQelToolbarCheckList, 0), visible);
        // Toggled from there, the row does what its check now shows.
        page->UserToggleRow(kQelToolbarCheckList, 0);
        EXPECT_EQ(frame.Bar()->IsDocked(), !visible);
        frame.manager->RuzuBar(23680, visible);
    }
    shown.sheet.SheetCancel();
}

// The sheet has no help topic of its own: Help opens the current page's,
// and the sheet stays.
TEST(CustomizeSheet, HelpOpensTheTopicOfTheCurrentPage)
{
    Settings settings;
    Answers answers;
    Frame frame;
    std::vector<std::u16string> topics;
    QelSetHelpTopicHandler([&topics](const std::u16string& topic) { topics.push_back(topic); });
    CQelCustomizeSheet sheet;
    ASSERT_TRUE(sheet.RuzuSheet(&frame));
    EXPECT_TRUE(sheet.GetHelpTopicPath().empty());
    const std::pair<int, const char16_t*> pages[] = {
        {0, u"/View/toolbar/user_setting(theme).htm"},
        {1, u"/View/toolbar/user_setting(skin).htm"},
        {2, u"/View/toolbar/user_setting(toolbar).htm"},
    };
    for (const auto& [index, topic] : pages) {
        ASSERT_EQ(sheet.SetActivePage(index), 1);
        topics.clear();
        sheet.UserClick(kQelHelpButtonId);
        EXPECT_EQ(topics, std::vector<std::u16string>{topic}) << index;
        EXPECT_TRUE(sheet.IsWindowVisible());
    }
    sheet.SheetCancel();
    QelSetHelpTopicHandler(nullptr);
}

TEST(CustomizeSheet, SkinPageChangesTheSkinOnlyOnOkOrApply)
{
    Settings settings;
    Answers answers;
    Frame frame;
    QelSetCurrentSkinNumber(QEL_SKIN_DEFAULT);
    CQelCustomizeSheet sheet;
    ASSERT_TRUE(sheet.RuzuSheet(&frame));
    // The theme page (and the toolbar page) apply each change at once: the
    // single Close. The skin page shows OK, Cancel and Apply.
    auto closeOnly = [&] {
        return sheet.GetItemText(1) == u"Close" && !sheet.IsItemVisible(2) &&
               !sheet.IsItemVisible(kQelApplyButtonId);
    };
    auto skinMode = [&] {
        return sheet.GetItemText(1) == u"OK" && sheet.IsItemVisible(2) &&
               sheet.IsItemVisible(kQelApplyButtonId);
    };
    EXPECT_TRUE(closeOnly());
    ASSERT_EQ(sheet.SetActivePage(2), 1);
    EXPECT_TRUE(closeOnly());
    ASSERT_EQ(sheet.SetActivePage(1), 1);
    CQelSkinPage* page = sheet.GetSkinPage();
    EXPECT_TRUE(skinMode());
    // Leaving the skin page switches back.
    ASSERT_EQ(sheet.SetActivePage(2), 1);
    EXPECT_TRUE(closeOnly());
    ASSERT_EQ(sheet.SetActivePage(1), 1);
    EXPECT_TRUE(skinMode());
    page->UserSelectRow(kQelSkinCombo, page->FindRowData(kQelSkinCombo, QEL_SKIN_HIGH_CONTRAST));
    EXPECT_EQ(page->GetPreviewSkin(), QEL_SKIN_HIGH_CONTRAST);
    EXPECT_EQ(QelGetCurrentSkinNumber(), QEL_SKIN_DEFAULT);
    sheet.SheetCancel();
    EXPECT_EQ(QelGetCurrentSkinNumber(), QEL_SKIN_DEFAULT);

    ASSERT_TRUE(sheet.RuzuSheet(&frame));
    ASSERT_EQ(sheet.SetActivePage(1), 1);
    page->UserSelectRow(kQelSkinCombo, page->FindRowData(kQelSkinCombo, QEL_SKIN_HIGH_CONTRAST));
    sheet.UserClick(kQelApplyButtonId);
    EXPECT_EQ(QelGetCurrentSkinNumber(), QEL_SKIN_HIGH_CONTRAST);
    page->UserSelectRow(kQelSkinCombo, page->FindRowData(kQelSkinCombo, QEL_SKIN_DEFAULT));
    EXPECT_TRUE(sheet.SheetOK());
    EXPECT_EQ(QelGetCurrentSkinNumber(), QEL_SKIN_DEFAULT);
    // OK made the theme page current again: the next showing has Close.
    ASSERT_TRUE(sheet.RuzuSheet(&frame));
    EXPECT_TRUE(closeOnly());
    sheet.SheetCancel();
}

// The skin page offers the dialogs' transparency, in a dialog of its own.
TEST(CustomizeSheet, SkinPageOpensTheDialogTransparency)
{
    Settings settings;
    Answers answers;
    Frame frame;
    CQelCustomizeSheet sheet;
    ASSERT_TRUE(sheet.RuzuSheet(&frame));
    ASSERT_EQ(sheet.SetActivePage(1), 1);
    CQelSkinPage* page = sheet.GetSkinPage();
    ASSERT_TRUE(page->IsItemVisible(kQelSkinTransparencyButton));
    // No built-in skin has settings of its own: their button stays hidden
    // whichever skin is previewed.
    for (const int skin : {QEL_SKIN_HIGH_CONTRAST, QEL_SKIN_DEFAULT}) {
        page->UserSelectRow(kQelSkinCombo, page->FindRowData(kQelSkinCombo, skin));
        EXPECT_EQ(page->GetPreviewSkin(), skin);
        EXPECT_FALSE(page->IsItemVisible(kQelSkinSettingsButton)) << skin;
    }
    std::u16string opened;
    const CQelParamDialogEx* ownerDialog = nullptr;
    HWND owner = nullptr;
    answers.run = [&](CQelParamDialogEx& dialog) {
        opened = dialog.GetWindowText();
        ownerDialog = dialog.GetOwnerDialog();
        owner = dialog.GetOwner();
        return 2;
    };
    page->UserClick(kQelSkinTransparencyButton);
    EXPECT_EQ(opened, u"Dialog Transparency");
    // The sheet's window owns it, not the frame's.
    EXPECT_EQ(ownerDialog, static_cast<const CQelParamDialogEx*>(&sheet));
    EXPECT_EQ(owner, nullptr);
    sheet.SheetCancel();
}

// The skin preview's mock dialog shows the controls of its template in the
// previewed skin's colours: the name field, the option's box and the
// default button, at a third of the width and two fifths of the height;
// the menu's entries show pressed, hot and as a separator, inside the open
// menu's margins; the mock window's client area has its scroll bars along
// the right and bottom edges, as wide as the skin's metrics; a framed
// preview keeps its one-pixel border.
TEST(CustomizeSheet, SkinPreviewDrawsTheMockDialogsControlsInTheSkinsColours)
{
    const RECT area{0, 0, 500, 270};
    for (const int skin : {QEL_SKIN_DEFAULT, QEL_SKIN_HIGH_CONTRAST}) {
        SCOPED_TRACE(skin);
        CHImageSurface surface(500, 270, 1);
        QelDrawSkinPreview(surface.GetContext(), area, skin, u"Viewer", kQelPreviewFramedBorder);
        const CHDSSkinManager& skins = QelGetSkinManager();
        auto rgb = [&](int index) {
            const COLORREF c = skins.GetSkinColor(skin, index);
            return DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
        };
        auto at = [&](int x, int y) { return surface.GetPixel(x, y) & 0xFFFFFF; };
        // The dialog's client area starts below its 22-pixel caption.
        const int left = 500 / 3 + 1, top = 270 * 2 / 5 + 22;
        EXPECT_EQ(at(left + 200, top + 12), rgb(kSkinFieldFace));
        EXPECT_EQ(at(left + 60, top + 10), rgb(kSkinFieldBorder));
        EXPECT_EQ(at(left + 16, top + 47), rgb(kSkinAccent));
        EXPECT_EQ(at(left + 60, top + 90), rgb(kSkinHotFace));
        // The open menu below the first tab: its first entry (Open...)
        // pressed, the second (Print...) hot, then a separator line.
        const int strip = skins.GetMetric(0x1000A);
        const RECT margin = CQelPopupItem::GetPopupMargins();
        const int x = 11 + 10 + int(margin.left) + 4, first = 30 + strip + 1 + int(margin.top);
        EXPECT_EQ(at(x, first + strip / 2), rgb(kSkinPressedFace));
        EXPECT_EQ(at(x, first + strip + strip / 2), rgb(kSkinHotFace));
        EXPECT_EQ(at(x + 10, first + 2 * strip + 3), rgb(kSkinSeparator));

        // The mock window's client area: 11 to 489 across, 30 to 264 down.
        // Each scroll bar begins with its frame where the client's face
        // ends, and shows its thumb in the first third of its track and the
        // bare track after it.
        const int vertical = skins.GetMetric(2), horizontal = skins.GetMetric(3);
        ASSERT_GT(vertical, 8);
        ASSERT_GT(horizontal, 8);
        const int right = 489, bottom = 264;
        const int barX = right - vertical, barY = bottom - horizontal;
        const int trackTop = 30 + strip + 1 + vertical, trackBottom = barY - vertical;
        const int trackLeft = 11 + horizontal, trackRight = barX - horizontal;
        const struct
        {
            int x, y, color;
            const char* what;
        } probes[] = {
            {barX - 1, 150, kSkinBarFace, "the client's face left of the vertical bar"},
            {barX, 150, kSkinFieldBorder, "the vertical bar's edge"},
            {right - vertical / 2, trackTop + (trackBottom - trackTop) / 6, kSkinAccent,
             "the vertical thumb"},
            {right - vertical / 2, trackBottom - 4, kSkinFieldFace, "the vertical track"},
            {300, barY - 1, kSkinBarFace, "the client's face above the horizontal bar"},
            {300, barY, kSkinFieldBorder, "the horizontal bar's edge"},
            {trackLeft + (trackRight - trackLeft) / 6, bottom - horizontal / 2, kSkinAccent,
             "the horizontal thumb"},
            {trackRight - 4, bottom - horizontal / 2, kSkinFieldFace, "the horizontal track"},
            // The framed preview's border and the fill inside it.
            {0, 0, kSkinFieldBorder, "the border's corner"},
            {250, 269, kSkinFieldBorder, "the border's bottom"},
            {1, 1, kSkinFieldFace, "the fill inside the border"},
        };
        for (const auto& probe : probes)
            EXPECT_EQ(at(probe.x, probe.y), rgb(probe.color)) << probe.what;
        // Without the framed border the fill reaches the edge.
        CHImageSurface plain(500, 270, 1);
        QelDrawSkinPreview(plain.GetContext(), area, skin, u"Viewer");
        EXPECT_EQ(plain.GetPixel(0, 0) & 0xFFFFFF, rgb(kSkinFieldFace));
    }
}

TEST(CustomizeSheet, ThemePageFindsTheThemeSetOfTheCurrentChoices)
{
    Settings settings;
    Answers answers;
    Frame frame;
    QelSetCurrentSkinNumber(QEL_SKIN_DEFAULT);
    CQelKeySetStore& keys = QelGetKeySetStore();
    keys.Clear();
    keys.AddSet(std::make_unique<CQelKeySet>(u"Keys A"));
    keys.AddSet(std::make_unique<CQelKeySet>(u"Keys B"));
    ASSERT_TRUE(keys.SelectKeySet(u"Keys A"));
    CQelThemeSetStore& themes = QelGetThemeSetStore();
    while (themes.GetCount() > 0)
        themes.RemoveThemeSet(0);
    themes.AddEntry(QelThemeSetEntry{u"Plain", u"DefaultSet", QEL_SKIN_DEFAULT, u"Keys A", 0, 1});
    themes.AddEntry(QelThemeSetEntry{u"Bright", u"DefaultSet", QEL_SKIN_HIGH_CONTRAST, u"Keys A", 0, 1});

    CQelCustomizeSheet sheet;
    ASSERT_TRUE(sheet.RuzuSheet(&frame));
    CQelThemePage* page = sheet.GetThemePage();
    EXPECT_EQ(page->GetCurSel(kQelThemeSetCombo), 0);
    // A hotkey set no theme set uses: none selected, the combo says so.
    page->UserSelectRow(kQelThemeHotkeyCombo, 1);
    EXPECT_EQ(keys.GetCurrentKeySetName(), u"Keys B");
    EXPECT_EQ(page->GetCurSel(kQelThemeSetCombo), -1);
    EXPECT_EQ(page->GetItemText(kQelThemeSetCombo), QelDialogText(21318));
    // Choosing a theme set applies its parts under the wait cursor, its
    // parts shown in their combos first; the new skin hides the sheet,
    // which the frame shows again.
    bool busy = false;
    std::vector<int> shown;
    frame.onRepaint = [&] {
        busy = CQelWaitCursor::Current() && CQelWaitCursor::Current()->IsShown();
        shown = {page->GetCurSel(kQelThemeSkinCombo), page->GetCurSel(kQelThemeToolbarSetCombo)};
    };
    page->SetCurSel(kQelThemeToolbarSetCombo, -1);
    ASSERT_TRUE(sheet.IsWindowVisible());
    page->UserSelectRow(kQelThemeSetCombo, 1);
    EXPECT_EQ(keys.GetCurrentKeySetName(), u"Keys A");
    EXPECT_EQ(QelGetCurrentSkinNumber(), QEL_SKIN_HIGH_CONTRAST);
    EXPECT_EQ(page->GetCurSel(kQelThemeSetCombo), 1);
    EXPECT_TRUE(busy);
    EXPECT_EQ(shown, (std::vector<int>{page->FindRowData(kQelThemeSkinCombo, QEL_SKIN_HIGH_CONTRAST), 0}));
    EXPECT_EQ(CQelWaitCursor::Current(), nullptr);
    EXPECT_FALSE(sheet.IsWindowVisible());
    EXPECT_EQ(frame.showSheetPosts, 1);
    // The same theme set again changes nothing.
    ASSERT_TRUE(sheet.RuzuSheet(&frame));
    page->UserSelectRow(kQelThemeSetCombo, 1);
    EXPECT_EQ(page->GetCurSel(kQelThemeSetCombo), 1);
    EXPECT_TRUE(sheet.IsWindowVisible());
    EXPECT_EQ(frame.showSheetPosts, 1);
    // Built-in sets are not deleted; a saved set records layout mode 0.
    page->UserClick(kQelThemeDeleteButton);
    EXPECT_EQ(answers.boxes, (std::vector<std::u16string>{QelDialogText(22154)}));
    answers.inputs = {u"Plain", u"Mine"};
    page->UserClick(kQelThemeSaveButton);
    ASSERT_EQ(themes.GetCount(), 3);
    EXPECT_EQ(answers.boxes.back(), QelDialogText(22164));
    EXPECT_EQ(themes.GetEntry(2)->name, u"Mine");
    EXPECT_EQ(themes.GetEntry(2)->skin, QEL_SKIN_HIGH_CONTRAST);
    EXPECT_EQ(themes.GetEntry(2)->orientation, 0);
    while (themes.GetCount() > 0)
        themes.RemoveThemeSet(0);
    keys.Clear();
    QelSetCurrentSkinNumber(QEL_SKIN_DEFAULT);
}

// Choosing a hotkey set on the theme page (or with a theme set) installs
// its shortcuts in the application's dispatcher and lets the shared
// tooltips go, which show the old ones.
TEST(CustomizeSheet, ThemePageInstallsTheChosenHotkeySet)
{
    Settings settings;
    Answers answers;
    Frame frame;
    struct Dispatcher final : IQelKeyDispatcher
    {
        std::vector<std::vector<DWORD>> installed;
        int GetMenuText(UINT, WCHAR*, int, int) override { return 0; }
        int SetAcceleratorTable(const DWORD* contexts, const QEL_ACCEL* entries, int count) override
        {
            if (contexts) return 1;
            std::vector<DWORD> keys;
            for (int i = 0; i < count; ++i)
                keys.push_back(entries[i].key);
            installed.push_back(keys);
            return 1;
        }
    } dispatcher;
    struct Tooltips final : IQelTooltipCache
    {
        int dropped = 0;
        void DropCachedTooltips() override { ++dropped; }
    } tooltips;
    QelSetKeyDispatcher(&dispatcher);
    QelSetSharedTooltipCache(&tooltips);
    CQelKeySetStore& keys = QelGetKeySetStore();
    keys.Clear();
    for (const auto& [name, key] : {std::pair{u"Keys A", DWORD(0x70)}, std::pair{u"Keys B", DWORD(0x71)}}) {
        auto set = std::make_unique<CQelKeySet>(name);
        set->AddGroup(QelKeyCommandGroup{0x7300, {QEL_ACCEL{key, 0, 0x7300}}, u"First"});
        keys.AddSet(std::move(set));
    }
    ASSERT_TRUE(keys.SelectKeySet(u"Keys A"));
    CQelThemeSetStore& themes = QelGetThemeSetStore();
    while (themes.GetCount() > 0)
        themes.RemoveThemeSet(0);
    themes.AddEntry(QelThemeSetEntry{u"Plain", u"DefaultSet", QEL_SKIN_DEFAULT, u"Keys A", 0, 1});

    CQelCustomizeSheet sheet;
    ASSERT_TRUE(sheet.RuzuSheet(&frame));
    CQelThemePage* page = sheet.GetThemePage();
    page->UserSelectRow(kQelThemeHotkeyCombo, 1);
    EXPECT_EQ(keys.GetCurrentKeySetName(), u"Keys B");
    EXPECT_EQ(dispatcher.installed, (std::vector<std::vector<DWORD>>{{0x71}}));
    EXPECT_EQ(tooltips.dropped, 1);
    // The theme set's hotkey set goes in the same way.
    page->UserSelectRow(kQelThemeSetCombo, 0);
    EXPECT_EQ(keys.GetCurrentKeySetName(), u"Keys A");
    EXPECT_EQ(dispatcher.installed, (std::vector<std::vector<DWORD>>{{0x71}, {0x70}}));
    EXPECT_EQ(tooltips.dropped, 2);
    sheet.SheetCancel();
    QelSetSharedTooltipCache(nullptr);
    QelSetKeyDispatcher(nullptr);
    while (themes.GetCount() > 0)
        themes.RemoveThemeSet(0);
    keys.Clear();
    QelSetCurrentSkinNumber(QEL_SKIN_DEFAULT);
}

// ---------------------------------------------------------------------------
// Add-ins

QelAddInModule Module(int application, int kind, const std::u16string& name, int status = 0)
{
    QelAddInModule m;
    m.application = application;
    m.kind = kind;
    m.name = name;
    m.path = u"/nowhere/" + name + u".so";
    m.status = status;
    return m;
}

TEST(AddInDialogs, ListShowsTheEntriesOfTheApplicationUnder)
{
    Answers answers;
    EXPECT_EQ(QelAddInApplicationCode(u"DruApp : 8.0"), 1);
    EXPECT_EQ(QelAddInApplicationCode(u"ZorFrame_8"), 3);
    EXPECT_EQ(QelAddInApplicationCode(u"Other"), 0);
    struct Case
    {
        const char16_t* windowClass;
        std::vector<std::u16string> names;
    };
    const Case cases[] = {
        {u"DruApp : 8.0", {u"w1", u"wc"}},
        {u"Other", {u"w1", u"s2", u"wc"}},
    };
    for (const Case& c : cases) {
        CQelAddInDlg dialog(c.windowClass, false);
        dialog.GetList().AddEntry(Module(4, 4, u"wc"));
        dialog.GetList().AddEntry(Module(2, 0, u"s2"));
        dialog.GetList().AddEntry(Module(1, 0, u"w1"));
        dialog.GetList().AddEntry(Module(1, 0, u"gone", kQelAddInRemoved));
        std::vector<std::u16string> shown;
        answers.run = [&shown](CQelParamDialogEx& d) {
            for (int i = 0; i < d.GetRowCount(kQelAddInList); ++i)
                shown.push_back(d.GetRow(kQelAddInList, i)->cells[0]);
            return IDCANCEL;
        };
        dialog.DoModal(nullptr);
        EXPECT_EQ(shown, c.names);
    }
}

TEST(AddInDialogs, RegisterDialogChecksThePathAndKeepsEqualEntriesOnce)
{
    Answers answers;
    int app = 1, group = 0;
    QelNormalizeAddIn(4, app, group);
    EXPECT_EQ(std::make_pair(app, group), std::make_pair(4, 2));
    QelNormalizeAddIn(2, app, group);
    EXPECT_EQ(std::make_pair(app, group), std::make_pair(1, 1));

    CQelAddInDlg owner(u"ZorFrame_8", false);
    owner.GetList().AddEntry(Module(3, 1, u"listed"));
    // The presentation program offers one kind.
    answers.run = [](CQelParamDialogEx& d) {
        EXPECT_EQ(d.GetRowCount(kQelRegisterKindCombo), 1);
        EXPECT_EQ(d.GetCurSel(kQelRegisterKindCombo), 0);
        EXPECT_FALSE(d.IsItemEnabled(kQelRegisterOK));
        d.UserSetText(kQelRegisterNameEdit, u"new");
        d.UserSetText(kQelRegisterPathEdit, u"/nowhere/new.so");
        d.UserClick(kQelRegisterOK);
        return IDCANCEL;
    };
    CQelAddInRegisterDlg missing(&owner, true, Module(3, 1, u""));
    EXPECT_EQ(missing.DoModal(nullptr), IDCANCEL);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0], u"/nowhere/new.so\n" + QelDialogText(21355));
    EXPECT_EQ(owner.GetList().GetEntries().size(), 1u);
}

TEST(AddInDialogs, RemoveIsKeptInMemoryUntilOk)
{
    Answers answers;
    CQelAddInDlg dialog(u"Other", false);
    dialog.GetList().AddEntry(Module(1, 0, u"a"));
    dialog.GetList().AddEntry(Module(1, 0, u"b"));
    answers.boxAnswer = IDYES;
    answers.run = [](CQelParamDialogEx& d) {
        d.UserSelectRows(kQelAddInList, {0, 1});
        d.UserClick(kQelAddInRemove); // two rows: refused with the message
        d.UserSelectRows(kQelAddInList, {1});
        d.UserClick(kQelAddInRemove);
        EXPECT_EQ(d.GetRowCount(kQelAddInList), 1);
        // The list still has a row: Change and Remove stay offered.
        EXPECT_TRUE(d.IsItemEnabled(kQelAddInChange));
        EXPECT_TRUE(d.IsItemEnabled(kQelAddInRemove));
        d.UserClick(2);
        return IDCANCEL;
    };
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[0], QelDialogText(21325));
    EXPECT_EQ(answers.boxes[1], QelDialogText(21362));
    EXPECT_EQ(dialog.GetList().GetEntries()[1].status, kQelAddInRemoved);
}

// ---------------------------------------------------------------------------
// Windows list and workspace options

struct Windows final : IQelFrameWindowListManager
{
    std::vector<QelFrameWindowRecord> records;
    bool arrange = true;
    HWND window = reinterpret_cast<HWND>(uintptr_t(0x77));
    void ListWindows(std::vector<QelFrameWindowRecord>& out) override
    {
        for (QelFrameWindowRecord r : records) {
            r.frame = this;
            out.push_back(r);
        }
    }
    void ActivateWindow(HWND) override {}
    bool CanArrange(HWND) override { return arrange; }
    HWND GetFrameWindow() override { return window; }
};

TEST(WindowsList, ArrangingNeedsOneWindowPerFrame)
{
    Answers answers;
    Windows one, two;
    one.records = {{nullptr, nullptr, u"a", u"", true, 0}, {nullptr, nullptr, u"nested", u"", false, 1}};
    two.records = {{nullptr, nullptr, u"b", u"", false, 0}};
    std::vector<size_t> tiled;
    CQelWindowsListDlg dialog({&one, &two}, 7, [&tiled](int, const std::vector<HWND>& windows) {
        tiled.push_back(windows.size());
    });
    answers.run = [&](CQelParamDialogEx& d) {
        EXPECT_EQ(d.GetRow(kQelWindowsList, 1)->cells[0], u"  \u2517nested");
        EXPECT_EQ(d.GetSelectedRows(kQelWindowsList), (std::vector<int>{0}));
        EXPECT_FALSE(d.IsItemVisible(kQelWindowsExtraButton));
        d.UserSelectRows(kQelWindowsList, {0, 2});
        EXPECT_TRUE(d.IsItemEnabled(kQelWindowsTileVertical));
        EXPECT_FALSE(d.IsItemEnabled(kQelWindowsActivate));
        d.UserClick(kQelWindowsTileVertical);
        d.UserSelectRows(kQelWindowsList, {0, 1});
        EXPECT_FALSE(d.IsItemEnabled(kQelWindowsTileHorizontal));
        return IDCANCEL;
    };
    dialog.DoModal(nullptr);
    EXPECT_EQ(tiled, (std::vector<size_t>{2}));
}

struct Panes final : IQelWorkspacePanes
{
    std::map<int, bool> visible{{1, true}, {2, false}};
    std::map<int, int> sides{{0, 2}, {2, 0}};
    std::vector<int> gathered;
    void ListWorkspacePanes(std::vector<std::pair<int, std::u16string>>& out, int kind) override
    {
        EXPECT_EQ(kind, 1);
        out = {{1, u"&Slides"}, {2, u"Notes(&N)"}};
    }
    bool IsPaneVisible(int id) override { return visible[id]; }
    bool IsPaneVisibleByDefault(int id) override { return id == 1; }
    void SetPaneVisible(int id, bool on, bool) override { visible[id] = on; }
    int CountPanesOnSide(int side) override { return sides.count(side) ? sides[side] : -1; }
    void GatherPanes(int argument) override { gathered.push_back(argument); }
};

TEST(WorkspaceOptions, ListsPanesAndOffersTheSideThatHasThem)
{
    Answers answers;
    EXPECT_EQ(QelWorkspacePaneListName(u"&Slides"), u"");
    EXPECT_EQ(QelWorkspacePaneListName(u"Notes(&N)"), u"Notes");
    EXPECT_EQ(QelWorkspacePaneListName(u"Plain"), u"Plain");
    Panes panes;
    CQelWorkspaceOptionsDlg dialog(&panes);
    answers.run = [&panes](CQelParamDialogEx& d) {
        EXPECT_EQ(d.GetRowCount(kQelWorkspacePaneList), 2);
        EXPECT_TRUE(d.GetRowCheck(kQelWorkspacePaneList, 0));
        EXPECT_TRUE(d.IsItemEnabled(kQelWorkspaceAllToRight));
        EXPECT_FALSE(d.IsItemEnabled(kQelWorkspaceAllToLeft));
        // Reset with every pane at its default changes nothing.
        d.UserClick(kQelWorkspaceReset);
        EXPECT_EQ(panes.visible, (std::map<int, bool>{{1, true}, {2, false}}));
        d.UserToggleRow(kQelWorkspacePaneList, 1);
        EXPECT_TRUE(panes.visible[2]);
        d.UserClick(kQelWorkspaceReset);
        EXPECT_FALSE(panes.visible[2]);
        EXPECT_FALSE(d.GetRowCheck(kQelWorkspacePaneList, 1));
        d.UserClick(kQelWorkspaceAllToRight);
        return IDOK;
    };
    dialog.DoModal(nullptr);
    EXPECT_EQ(panes.gathered, (std::vector<int>{0}));
}

} // namespace CustomDialogsTest
