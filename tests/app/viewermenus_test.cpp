// The viewer's menus against what the window can do: every command the
// window runs is an entry of the menu bar, each entry shows the key the
// window gives its command, the Window menu lists the windows and runs its
// entries, and Help shows the show's keys.
#include "apptestsupport.h"

#include "app/commandline/shellcommand.h"
#include "app/program/appcontext.h"
#include "app/program/viewerapp.h"
#include "app/window/viewerbars.h"
#include "app/window/viewerframe.h"
#include "app/window/viewermenus.h"
#include "commands/viewerhost.h"
#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/bars/toolbar.h"
#include "frame/controls/fixmenuroot.h"
#include "frame/controls/pickeritems.h"
#include "frame/core/framebarsite.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/menus/contextmenus.h"
#include "frame/menus/popupitem.h"
#include "platform/base/convert.h"
#include "platform/registry/registry.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "ruzu/view/ruzukeytable.h"
#include "ruzu/view/ruzuviewsite.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <glib.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ViewerMenusTest {

// The text a menu shows for a key: modifiers, then the key's name.
std::u16string KeyName(DWORD key)
{
    const int vk = int(key & 0xFFFF);
    const DWORD modifiers = key >> 16;
    std::u16string name;
    if (modifiers & QEL_HOTKEY_CONTROL) name += u"Ctrl+";
    if (modifiers & QEL_HOTKEY_ALT) name += u"Alt+";
    if (modifiers & QEL_HOTKEY_SHIFT) name += u"Shift+";
    static const std::map<int, std::u16string> names = {
        {VK_NEXT, u"Page Down"}, {VK_PRIOR, u"Page Up"},  {VK_HOME, u"Home"},    {VK_END, u"End"},
        {VK_LEFT, u"Left"},      {VK_RIGHT, u"Right"},    {VK_UP, u"Up"},        {VK_DOWN, u"Down"},
        {VK_SPACE, u"Space"},    {VK_BACK, u"Backspace"}, {VK_OEM_MINUS, u"-"},  {VK_OEM_PERIOD, u"."},
        {VK_OEM_COMMA, u","},    {VK_APPS, u"Menu"},      {VK_RETURN, u"Enter"}, {VK_ESCAPE, u"Esc"},
    };
    if (const auto it = names.find(vk); it != names.end()) return name + it->second;
    if (vk >= VK_F1 && vk <= VK_F24) {
        const std::string number = std::to_string(vk - VK_F1 + 1);
        return name + u"F" + std::u16string(number.begin(), number.end());
    }
    return name + char16_t(vk);
}

// The commands the window runs for the show keys while no show runs: the
// steps of the show move through the slides, and the end of the show closes
// the window.
UINT WindowCommand(UINT command)
{
    if (command == kRuzuActionNextStepPastTransition || command == kRuzuActionNextStep)
        return kRuzuActionNextPage;
    if (command == kRuzuActionPreviousStep) return kRuzuActionPreviousPage;
    if (command == kRuzuActionEnd) return kCmdCloseWindow;
    return command;
}

// Every key of the window bound to its command: the frame's table and the
// keys the frame takes itself.
std::map<UINT, std::set<std::u16string>> KeysOfCommands()
{
    std::map<UINT, std::set<std::u16string>> keys;
    for (const QEL_ACCEL* a = GetRuzuAcceleratorTable(); a->key || a->command; ++a)
        keys[WindowCommand(a->command)].insert(KeyName(a->key));
    // The keys the frame takes itself.
    keys[kCmdRunShowsViewer].insert(u"F5");
    keys[kCmdOpenDocumentViewer].insert(u"Ctrl+O");
    keys[kRuzuActionPopupMenu].insert(u"Menu");
    return keys;
}

struct Entry
{
    int command;
    std::u16string key; // after the tab; empty when none is shown
};

std::vector<Entry> MainMenuEntries()
{
    size_t count = 0;
    const QelMenuRow* rows = GetViewerMainMenuRows(&count);
    std::vector<Entry> entries;
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].kind != kMenuRowItem) continue;
        const std::u16string text = rows[i].text ? rows[i].text : u"";
        const size_t tab = text.find(u'\t');
        entries.push_back({rows[i].id, tab == std::u16string::npos ? u"" : text.substr(tab + 1)});
    }
    return entries;
}

class ViewerWindow : public StartedViewer
{
protected:
    void SetUp() override
    {
        StartedViewer::SetUp();
        frame = GetMainFrame();
        ASSERT_NE(frame, nullptr);
    }
    CQelPopupItem* MenuTitle(const char16_t* name)
    {
        CQelToolBar* bar = frame->GetBarManager()->GetBars().FindBar(kViewerMenuBarId);
        for (int i = 0; bar && i < bar->GetItemCount(); ++i) {
            CQelPopupItem* title = QelAsPopupItem(bar->GetItem(i));
            if (title && title->GetCommandName() && std::u16string(title->GetCommandName()) == name)
                return title;
        }
        return nullptr;
    }
    // View's "Go to Slide" submenu.
    CQelPopupItem* SlideList()
    {
        CQelToolBar* bar = frame->GetBarManager()->GetBars().FindBar(kViewerMenuBarId);
        for (int i = 0; bar && i < bar->GetItemCount(); ++i) {
            CQelPopupItem* title = QelAsPopupItem(bar->GetItem(i));
            for (int k = 0; title && k < title->GetChildCount(); ++k) {
                CQelPopupItem* menu = QelAsPopupItem(title->GetChildAt(k));
                if (menu && menu->GetCommandName() &&
                    std::u16string(menu->GetCommandName()) == kSlideListMenuName)
                    return menu;
            }
        }
        return nullptr;
    }
    CZorViewerFrame* frame = nullptr;
};

TEST(ViewerMenus, EveryWindowCommandIsAnEntryShowingItsKey)
{
    const std::vector<Entry> entries = MainMenuEntries();
    std::set<int> inMenu;
    for (const Entry& e : entries)
        inMenu.insert(e.command);

    // What the window runs: the toolbar's buttons, the slide view's context
    // menu, the Window menu's list and Help.
    std::set<int> wanted{int(kRuzuActionHelp), CQelFrame::kFirstWindowListCommand};
    for (const int* c = GetViewerToolbarCommands(); *c; ++c)
        if (*c != 1) wanted.insert(*c);
    size_t count = 0;
    const QelMenuRow* context = GetSlideContextMenuRows(&count);
    for (size_t i = 0; i < count; ++i)
        if (context[i].kind == kMenuRowItem && UINT(context[i].id) != kPageListPlaceholder)
            wanted.insert(context[i].id);
    for (const int command : wanted)
        EXPECT_TRUE(inMenu.count(command)) << "command " << command << " is in no menu";
    // The window's own commands in the menu's View: the slide list.
    EXPECT_TRUE(inMenu.count(int(kPageListPlaceholder)));

    // Each entry whose command has a key shows one of its keys, and an entry
    // shows no key that does not run its command.
    const auto keys = KeysOfCommands();
    for (const Entry& e : entries) {
        const auto it = keys.find(UINT(e.command));
        if (it == keys.end()) {
            EXPECT_TRUE(e.key.empty()) << "command " << e.command << " shows a key it does not have";
            continue;
        }
        EXPECT_FALSE(e.key.empty()) << "command " << e.command << " does not show its key";
        EXPECT_TRUE(it->second.count(e.key)) << "command " << e.command << " shows a key of another command";
    }
}

// The show's popup menu of each kind: the entries a presenter expects, each
// key it shows runs its command in the show (Esc ends the show through the
// show's own key entry), and no two entries of one menu share a mnemonic.
TEST(ViewerMenus, TheShowsPopupMenuOfEachKind)
{
    auto commandsOf = [](int kind) {
        std::set<int> commands;
        for (const QelMenuRow& row : GetRuzuPopupMenuRows(kind))
            if (row.kind == kMenuRowItem) commands.insert(row.id);
        return commands;
    };
    const std::set<int> steps{int(kRuzuActionNextStepPastTransition), int(kRuzuActionPreviousStep),
                              int(kRuzuActionLastWorkingPage), kRuzuMenuSlideList, kRuzuMenuCustomShowList};
    const std::set<int> pointer{int(kRuzuActionCursorArrow), int(kRuzuActionInkPen),
                                int(kRuzuActionSpotLaser), int(kRuzuActionInkErase),
                                int(kRuzuActionFirstArrowMode)};
    const std::set<int> screen{int(kRuzuActionBlackScreen), int(kRuzuActionWhiteScreen), int(kRuzuActionHelp),
                               int(kRuzuActionEnd)};
    auto holds = [](const std::set<int>& menu, const std::set<int>& wanted) {
        return std::includes(menu.begin(), menu.end(), wanted.begin(), wanted.end());
    };
    for (const int kind : {ZorRuzuMenuKind::Context, ZorRuzuMenuKind::ContextSections}) {
        const std::set<int> menu = commandsOf(kind);
        EXPECT_TRUE(holds(menu, steps) && holds(menu, pointer) && holds(menu, screen)) << kind;
        EXPECT_EQ(menu.count(kRuzuMenuDocumentList), kind == ZorRuzuMenuKind::ContextSections ? 1u : 0u);
    }
    EXPECT_TRUE(holds(commandsOf(ZorRuzuMenuKind::Slides), steps));
    EXPECT_TRUE(holds(commandsOf(ZorRuzuMenuKind::Pointer), pointer));
    for (const int kind : {ZorRuzuMenuKind::More, ZorRuzuMenuKind::MoreSections}) {
        EXPECT_TRUE(holds(commandsOf(kind), screen)) << kind;
        EXPECT_EQ(commandsOf(kind).count(kRuzuMenuDocumentList),
                  kind == ZorRuzuMenuKind::MoreSections ? 1u : 0u);
    }
    EXPECT_TRUE(holds(commandsOf(ZorRuzuMenuKind::Memo),
                      {int(kRuzuActionEditMemo), int(kRuzuActionCopyMemo), int(kRuzuActionRemoveMemo)}));
    EXPECT_TRUE(GetRuzuPopupMenuRows(7).empty());

    for (const int kind : {2, 38, 3, 41, 4, 5, 39}) {
        const std::vector<QelMenuRow> rows = GetRuzuPopupMenuRows(kind);
        std::vector<std::set<char16_t>> levels(1);
        for (const QelMenuRow& row : rows) {
            if (row.kind == kMenuRowEnd) {
                levels.pop_back();
                continue;
            }
            const std::u16string text = row.text ? row.text : u"";
            const size_t amp = text.find(u'&');
            if (amp != std::u16string::npos && amp + 1 < text.size()) {
                const char16_t letter = char16_t(std::towupper(wint_t(text[amp + 1])));
                EXPECT_TRUE(levels.back().insert(letter).second)
                    << "kind " << kind << ": the mnemonic of " << QelUtf16ToUtf8(text) << " is taken";
            }
            if (row.kind == kMenuRowPopup) levels.emplace_back();
            const size_t tab = text.find(u'\t');
            if (row.kind != kMenuRowItem || tab == std::u16string::npos) continue;
            const std::u16string key = text.substr(tab + 1);
            if (key == u"Esc") {
                EXPECT_EQ(row.id, int(kRuzuActionEnd));
                continue;
            }
            const int vk = key.size() == 1 ? int(key[0]) : key == u"F1" ? VK_F1 : 0;
            EXPECT_EQ(int(RuzuKeyAction(vk, 0)), row.id) << "kind " << kind << ": " << QelUtf16ToUtf8(text);
        }
        EXPECT_EQ(levels.size(), 1u) << kind;
    }
}

// The slide list reads every slide: a presentation's list is made after its
// first slide is painted, or when the first key or mouse message comes before.
TEST_F(ViewerWindow, TheSlideListIsMadeAfterTheFirstSlideOrBeforeInput)
{
    CZorViewerShellCommand shell;
    ASSERT_EQ(OpenInWindow(shell, QelUtf8ToUtf16(QEL_SAMPLES_DIR "/welcome.pptx")), 1);
    CQelPopupItem* list = SlideList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetChildCount(), 0);
    cairo_surface_t* painted = QelPaintWindowTo(frame->GetHwnd());
    ASSERT_NE(painted, nullptr);
    QelFreeWindowPicture(painted);
    EXPECT_EQ(list->GetChildCount(), 0);
    for (int turn = 0; turn < 1000 && list->GetChildCount() == 0; ++turn)
        if (!g_main_context_iteration(nullptr, FALSE)) break;
    ASSERT_EQ(list->GetChildCount(), 6);
    EXPECT_EQ(std::u16string(list->GetChildAt(0)->GetText()), u"1. Welcome to Pellimore Viewer");
    EXPECT_EQ(std::u16string(list->GetChildAt(5)->GetText()), u"6. Thank you");
    // A slide list placeholder a menu still holds when it opens (one the
    // user arranged) shows the same entries, made for that opening.
    {
        std::unique_ptr<CQelFrameCtrlItem> placeholder =
            QelCreateMenuEntryItem(int(kPageListPlaceholder), u"", 0);
        std::unique_ptr<CQelFrameCtrlItem> alpha = QelCreateMenuEntryItem(0xDB01, u"&Alpha", 0);
        std::vector<CQelFrameCtrlItem*> shownList{alpha.get(), placeholder.get()};
        std::vector<std::unique_ptr<CQelFrameCtrlItem>> made;
        FilterViewerMenuItems(*frame, shownList, made);
        ASSERT_EQ(shownList.size(), 7u);
        EXPECT_EQ(made.size(), 6u);
        EXPECT_EQ(shownList[0], alpha.get());
        EXPECT_EQ(std::u16string(shownList[1]->GetText()), u"1. Welcome to Pellimore Viewer");
        EXPECT_EQ(std::u16string(shownList[6]->GetText()), u"6. Thank you");
    }

    // Shown anew, with a key before any paint: the list is there for it.
    CZorDocument* shown = frame->GetShownDocument();
    ASSERT_NE(shown, nullptr);
    frame->ShowDocument(shown);
    list = SlideList();
    ASSERT_NE(list, nullptr);
    MSG msg{};
    msg.hwnd = frame->GetHwnd();
    msg.message = WM_KEYUP;
    msg.wParam = WPARAM(VK_SHIFT);
    EXPECT_FALSE(frame->PreTranslateMessage(&msg)); // a Shift release is the window's
    EXPECT_EQ(list->GetChildCount(), 6);
}

TEST_F(ViewerWindow, WindowMenuListsTheWindowsAndHelpShowsTheShowKeys)
{
    // The Window menu holds this window, first and checked.
    frame->UpdateCaption();
    CQelPopupItem* windows = MenuTitle(kWindowMenuName);
    ASSERT_NE(windows, nullptr);
    ASSERT_EQ(windows->GetChildCount(), 1);
    CQelFrameCtrlItem* entry = windows->GetChildAt(0);
    EXPECT_EQ(entry->GetCommandId(), CQelFrame::kFirstWindowListCommand);
    EXPECT_EQ(std::u16string(entry->GetText()), u"&1 " + QelGetWindowText(frame->GetHwnd()));
    // When the menu opens, the frame's menu service shows the windows as
    // they are then, whatever the entries were made with; a list
    // placeholder without a document on screen shows nothing.
    {
        std::unique_ptr<CQelFrameCtrlItem> stale =
            QelCreateMenuEntryItem(CQelFrame::kFirstWindowListCommand, u"&1 An old caption", 0);
        std::unique_ptr<CQelFrameCtrlItem> second =
            QelCreateMenuEntryItem(CQelFrame::kFirstWindowListCommand + 1, u"&2 A closed window", 0);
        std::unique_ptr<CQelFrameCtrlItem> placeholder =
            QelCreateMenuEntryItem(int(kPageListPlaceholder), u"", 0);
        std::vector<CQelFrameCtrlItem*> shown{stale.get(), second.get(), placeholder.get()};
        std::vector<std::unique_ptr<CQelFrameCtrlItem>> made;
        FilterViewerMenuItems(*frame, shown, made);
        ASSERT_EQ(shown.size(), 1u);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(shown[0], made[0].get());
        EXPECT_EQ(shown[0]->GetCommandId(), CQelFrame::kFirstWindowListCommand);
        EXPECT_EQ(std::u16string(shown[0]->GetText()), u"&1 " + QelGetWindowText(frame->GetHwnd()));
    }
    // Its state as the menu gets it when it opens.
    frame->GetCommandStateVisitor()->VisitItem(0, entry);
    EXPECT_TRUE(entry->IsChecked());
    EXPECT_FALSE(entry->IsDisabled());
    // Its command brings that window forward; one past the list does
    // nothing.
    EXPECT_TRUE(frame->RunWindowListCommand(CQelFrame::kFirstWindowListCommand));
    EXPECT_FALSE(frame->RunWindowListCommand(CQelFrame::kFirstWindowListCommand + 1));
    ASSERT_NE(app->GetBaseApp().GetFrameWindowList(), nullptr);
    EXPECT_EQ(app->GetBaseApp().GetFrameWindowList()->GetFirst(), frame);

    // F1 in the window shows the keys of the show.
    testing::internal::CaptureStderr();
    MSG msg{};
    msg.hwnd = frame->GetHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = WPARAM(VK_F1);
    if (!app->PreTranslateMessage(&msg)) DispatchMessageW(&msg);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Show keys"), std::string::npos) << said;
}

TEST_F(ViewerWindow, ContextMenusAreKeptWithTheUsersChangesAcrossStarts)
{
    CQelContextMenuSet* menus = frame->GetBarManager()->GetMenuHost();
    ASSERT_NE(menus, nullptr);
    CQelContextMenuSet::Entry* entry = menus->FindMenu(kViewerSlideMenuId);
    ASSERT_NE(entry, nullptr);
    // One item per position of the table's top level.
    ASSERT_GE(entry->items.size(), 5u);
    EXPECT_EQ(entry->items[0]->GetCommandId(), int(kRuzuActionNextPage));
    // The user renames the first entry; the window closes and a new start
    // finds the renamed entry.
    ASSERT_TRUE(entry->items[0]->SetText(u"Onward"));
    const size_t items = entry->items.size();
    EXPECT_EQ(app->ExitInstance(), 1); // nothing could be shown
    app = std::make_unique<CZorViewerApp>();
    app->SetCommandLine(1, std::vector<const char*>{"pellimore-viewer"}.data());
    EXPECT_EQ(app->InitInstance(), 0);
    frame = GetMainFrame();
    ASSERT_NE(frame, nullptr);
    entry = frame->GetBarManager()->GetMenuHost()->FindMenu(kViewerSlideMenuId);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->items.size(), items);
    EXPECT_EQ(std::u16string(entry->items[0]->GetText()), u"Onward");
}

// The window's dock layout as the settings keep it: stored, read back and
// stored again it is the same record, and the menu bar's titles keep their
// text.
TEST_F(ViewerWindow, TheDockLayoutReadsBackAsItWasStored)
{
    CQelFrameBarManager* manager = frame->GetBarManager();
    ASSERT_NE(manager, nullptr);
    const auto store = [manager]() {
        CQelMemoryIO io(std::malloc(1), 0);
        {
            CQelBufStream stream(&io, 4096);
            CQelBarArchive archive;
            archive.stream = &stream;
            archive.storing = true;
            EXPECT_TRUE(manager->SerializeDockLayout(archive));
        }
        const auto* bytes = static_cast<const uint8_t*>(io.GetData());
        return std::vector<uint8_t>(bytes, bytes + io.GetSize());
    };
    const std::vector<uint8_t> once = store();
    ASSERT_FALSE(once.empty());
    {
        void* block = std::malloc(once.size());
        std::memcpy(block, once.data(), once.size());
        CQelMemoryIO io(block, LONG(once.size()));
        CQelBufStream stream(&io, 4096);
        CQelBarArchive archive;
        archive.stream = &stream;
        ASSERT_TRUE(manager->SerializeDockLayout(archive));
    }
    EXPECT_EQ(store(), once);
    CQelPopupItem* show = MenuTitle(u"&Slide Show");
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(show->GetFlags() & CQelFrameCtrlItem::kRuzuText);
}

// The menus that can be fixed open keep that state below the window's own
// settings key: a state saved is found there, and one stored there loads.
TEST_F(ViewerWindow, FixedMenuStatesLiveBelowTheWindowsSettingsKey)
{
    const std::u16string key = frame->GetRegistryRoot();
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(QelGetFixMenuItemsRoot(), key);
    CQelFixMenuStore* store = CQelFixMenuStore::Acquire();
    ASSERT_NE(store, nullptr);
    store->Record(4400).fixed = 1;
    EXPECT_TRUE(store->SaveState(4400));
    {
        CQelRegistry settings((key + u"\\FixMenu").c_str(), HKEY_CURRENT_USER);
        DWORD value = 0;
        ASSERT_TRUE(settings.GetDwordValue(nullptr, u"4400", &value));
        EXPECT_EQ(value, 1u);
        ASSERT_TRUE(settings.WriteDwordValue(nullptr, u"4401", 0x00010001));
    }
    EXPECT_TRUE(store->LoadState(4401));
    ASSERT_NE(store->Find(4401), nullptr);
    EXPECT_EQ(store->Find(4401)->fixed, 1);
    EXPECT_EQ(store->GetSecondState(4401), 1);
    CQelFixMenuStore::Release();
}

} // namespace ViewerMenusTest
