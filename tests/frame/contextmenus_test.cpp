// The frame's context menus: built from a menu table, shown, and kept in the
// settings store in pieces.

#include "frame/menus/contextmenus.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/popuphost.h"
#include "frame/menus/popupitem.h"
#include "framefakes.h"
#include "platform/registry/registry.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace ContextMenusTest {

// Exercises a set of context menus from table to screen: AddMenu turns registered rows into items,
// Serialize writes them to the settings store or reads them back, and the show calls open them
// through a popup host. Settings has to be constructed before a set is filled, because it
// registers the tables that AddMenu looks up and points the store at a temporary folder. Tests
// that show menus also need a headless monitor and a host that outlives the set.
constexpr int kMenu = 0x7E01;
constexpr int kOtherMenu = 0x7E02;
constexpr const char16_t* kKey = u"Software\\QelTest\\ContextMenus";

// Six rows make four top-level items. The popup row opens a nested level, and the rows up to the
// end row become its children, so 0xDB11 belongs to More and not to the menu itself.
const QelMenuRow kRows[] = {
    {kMenuRowItem, 0xDB01, u"*&Print", 0}, {kMenuRowSeparator, 0, nullptr, 0},
    {kMenuRowPopup, -1, u"&More", 0},      {kMenuRowItem, 0xDB11, u"&One", 0},
    {kMenuRowEnd, 0, nullptr, 0},          {kMenuRowItem, 0xDB02, u"&Close", QEL_MF_CHECKED},
};

// Ties the store's folder and the menu tables to the life of one test, so nothing registered here
// carries over into the next.
struct Settings
{
    std::string folder;
    Settings()
    {
        char pattern[] = "/tmp/qel-contextmenus-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "";
        QelRegistrySetFiles(folder + "/registry", "");
        HMODULE module = GetCommandInfoRegistry()->GetResourceModule();
        QelRegisterMenuTable(module, kMenu, kRows, std::size(kRows));
        // Only the first row is registered, which gives this menu a single item and makes it easy
        // to tell from the other by count.
        QelRegisterMenuTable(module, kOtherMenu, kRows, 1);
    }
    ~Settings()
    {
        HMODULE module = GetCommandInfoRegistry()->GetResourceModule();
        // Registering a null table with no rows takes the place of the real one under the same id.
        QelRegisterMenuTable(module, kMenu, nullptr, 0);
        QelRegisterMenuTable(module, kOtherMenu, nullptr, 0);
        // The store lets go of its file before the folder under it is removed.
        QelRegistrySetFiles("", "");
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// Lists the top level only; children of a submenu do not appear, and the submenu itself shows as
// -1.
std::vector<int> Ids(CQelContextMenuSet::Entry& entry)
{
    std::vector<int> ids;
    for (const auto& item : entry.items)
        ids.push_back(item->GetCommandId());
    return ids;
}

TEST(ContextMenus, BuiltFromTheMenuTable)
{
    Settings settings;
    CQelContextMenuSet set(nullptr, kKey);
    EXPECT_TRUE(set.AddMenu(kMenu, u"Default"));
    // An id that is already in the set is refused, not replaced.
    EXPECT_FALSE(set.AddMenu(kMenu, u"Default"));
    EXPECT_FALSE(set.AddMenu(0x7E99, u"")); // no such table
    CQelContextMenuSet::Entry* entry = set.FindMenu(kMenu);
    ASSERT_NE(entry, nullptr);
    // The separator row carries id 0 in the table but comes out as an item with command id 1.
    EXPECT_EQ(Ids(*entry), (std::vector<int>{0xDB01, 1, -1, 0xDB02}));
    // The leading star is a mark, not text: it is stripped from the caption and sets the menu
    // image flag checked next. The ampersand stays.
    EXPECT_EQ(std::u16string(entry->items[0]->GetText()), u"&Print");
    EXPECT_TRUE(entry->items[0]->IsRuzuMenuImage());
    EXPECT_EQ(entry->items[1]->GetItemType(), 2);
    // The checked flag of the table row is not carried over to the item.
    EXPECT_FALSE(entry->items[3]->IsChecked());
    CQelPopupItem* more = QelAsPopupItem(entry->items[2].get());
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->GetChildCount(), 1);
    EXPECT_TRUE(set.AddMenu(kOtherMenu, u"Slides"));
    EXPECT_EQ(set.GetMenuIdAt(0), kMenu);
    EXPECT_EQ(set.GetMenuIdAt(1), kOtherMenu);
    EXPECT_EQ(set.GetMenuIdAt(2), 0);
    EXPECT_EQ(set.GetMenuIdAt(-1), 0);
    // "Default" counts only while no menu is named after the current set.
    std::vector<CQelFrameCtrlItem*> commands;
    EXPECT_TRUE(set.GetMenuCommands(kMenu, u"Other", commands));
    EXPECT_EQ(commands.size(), 4u);
    EXPECT_FALSE(set.GetMenuCommands(kMenu, u"Slides", commands));
    EXPECT_TRUE(set.GetMenuCommands(kOtherMenu, u"Slides", commands));
    // The count is 1 and not 5, so the four commands from the earlier call do not stay in the
    // vector.
    EXPECT_EQ(commands.size(), 1u);
    EXPECT_TRUE(set.RemoveMenu(kOtherMenu));
    EXPECT_FALSE(set.RemoveMenu(kOtherMenu));
}

TEST(ContextMenus, RecordsAreStoredInPieces)
{
    // A piece holds at most 16300 bytes, and the last takes the rest: 40000 is 16300 + 16300 +
    // 7400. An empty record still makes one piece of length 0.
    const struct
    {
        size_t size;
        std::vector<size_t> pieces;
    } cases[] = {
        {0, {0}}, {100, {100}}, {16300, {16300}}, {16301, {16300, 1}}, {40000, {16300, 16300, 7400}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QelSplitSettingsRecord(c.size), c.pieces) << c.size;
}

TEST(ContextMenus, SavedMenusComeBackAndReplaceTheirNamesakes)
{
    Settings settings;
    {
        CQelContextMenuSet set(nullptr, kKey);
        ASSERT_TRUE(set.AddMenu(kMenu, u"Default"));
        // A change of the user's: the separator goes.
        set.FindMenu(kMenu)->items.erase(set.FindMenu(kMenu)->items.begin() + 1);
        ASSERT_TRUE(set.Serialize(true));
    }
    CQelRegistry registry(kKey, HKEY_CURRENT_USER);
    DWORD size = 0;
    ASSERT_TRUE(registry.GetDwordValue(u"ContextMenu", u"InfoSize", &size));
    EXPECT_GT(size, 0u);
    CQelContextMenuSet loaded(nullptr, kKey);
    // The menu is added with its four items before loading, so the three found afterwards prove
    // that the stored menu replaced it and was not merged or skipped.
    ASSERT_TRUE(loaded.AddMenu(kMenu, u"Default"));
    ASSERT_TRUE(loaded.Serialize(false));
    CQelContextMenuSet::Entry* entry = loaded.FindMenu(kMenu);
    ASSERT_NE(entry, nullptr);
    // With the separator gone, the submenu moves from index 2 to index 1.
    EXPECT_EQ(Ids(*entry), (std::vector<int>{0xDB01, -1, 0xDB02}));
    EXPECT_EQ(entry->name, u"Default");
    EXPECT_EQ(std::u16string(entry->items[0]->GetText()), u"&Print");
    CQelPopupItem* more = QelAsPopupItem(entry->items[1].get());
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->GetChildCount(), 1);
}

TEST(ContextMenus, DamagedRecordsAreRefused)
{
    Settings settings;
    {
        CQelContextMenuSet set(nullptr, kKey);
        ASSERT_TRUE(set.AddMenu(kMenu, u""));
        ASSERT_TRUE(set.Serialize(true));
    }
    CQelRegistry registry(kKey, HKEY_CURRENT_USER);
    DWORD size = 0;
    ASSERT_TRUE(registry.GetDwordValue(u"ContextMenu", u"InfoSize", &size));
    // A length longer than the stored piece, and one too large to be true.
    for (DWORD bad : {size + 1, DWORD(64u << 20)}) {
        ASSERT_TRUE(registry.WriteDwordValue(u"ContextMenu", u"InfoSize", bad));
        CQelContextMenuSet loaded(nullptr, kKey);
        EXPECT_FALSE(loaded.Serialize(false)) << bad;
        // A refused record leaves the set empty.
        EXPECT_EQ(loaded.GetMenuCount(), 0);
    }
    // A record cut short keeps nothing of its broken menu.
    ASSERT_TRUE(registry.WriteDwordValue(u"ContextMenu", u"InfoSize", 10));
    // The stored length and the piece agree at 10 bytes, so the length check has nothing to object
    // to and the refusal has to come from reading the record itself.
    ASSERT_TRUE(registry.WriteBinaryValue(u"ContextMenu", u"DockInfo0", "\x01\0\0\0\x01\x7E\0\0\0\0", 10));
    CQelContextMenuSet cut(nullptr, kKey);
    EXPECT_FALSE(cut.Serialize(false));
    EXPECT_EQ(cut.GetMenuCount(), 0);
}

TEST(ContextMenus, ShowsAMenuAndASubmenu)
{
    Settings settings;
    QelFrameFakes::RecordingWindow window;
    QelUiSetHeadlessMonitors({RECT{0, 0, 800, 600}});
    {
        // The inner block destroys the set before the host it points to, and both before the
        // monitors are reset.
        CQelPopupHost host(window.hwnd, nullptr);
        CQelContextMenuSet set(&host, kKey);
        ASSERT_TRUE(set.AddMenu(kMenu, u""));
        // Position -1 shows the whole menu; a position from 0 up picks the entry whose submenu is
        // shown.
        EXPECT_TRUE(set.RuzuMenu(kMenu, -1, POINT{30, 30}));
        EXPECT_EQ(host.GetLevelCount(), 1);
        host.CloseChain();
        EXPECT_TRUE(set.RuzuMenu(kMenu, 2, POINT{30, 30}));
        EXPECT_EQ(host.GetInnermostMenu(), set.FindMenu(kMenu)->items[2].get());
        // Position 9 lies past the four items.
        EXPECT_FALSE(set.RuzuMenu(kMenu, 9, POINT{30, 30}));
        EXPECT_FALSE(set.RuzuMenu(0x7E99, -1, POINT{30, 30}));
        host.CloseChain();
    }
    QelUiSetHeadlessMonitors({});
}

TEST(ContextMenus, SubmenusUpdateForTheirOwnerAndShowAGivenMenu)
{
    Settings settings;
    QelFrameFakes::RecordingWindow window;
    QelUiSetHeadlessMonitors({RECT{0, 0, 800, 600}});
    {
        CQelPopupHost host(window.hwnd, nullptr);
        CQelContextMenuSet set(&host, kKey);
        ASSERT_TRUE(set.AddMenu(kMenu, u""));
        // Only an entry with a submenu updates; a bad position or menu does
        // nothing and reads 0.
        struct Bad
        {
            int menu;
            int position;
        };
        // Position 0 exists but is a plain item, so it is refused just like -1, 9 and the unknown
        // menu. The value 5 is not kept.
        for (const Bad& bad : {Bad{kMenu, -1}, Bad{kMenu, 0}, Bad{kMenu, 9}, Bad{0x7E99, 2}}) {
            EXPECT_FALSE(set.UpdateSubMenu(bad.menu, bad.position, 5)) << bad.position;
            EXPECT_EQ(set.GetSubMenuValue(bad.menu, bad.position), 0) << bad.position;
        }
        EXPECT_TRUE(set.UpdateSubMenu(kMenu, 2, 42));
        EXPECT_EQ(set.GetSubMenuValue(kMenu, 2), 42);
        CQelPopupItem* more = QelAsPopupItem(set.FindMenu(kMenu)->items[2].get());
        ASSERT_NE(more, nullptr);
        EXPECT_EQ(more->GetUpdateAnswer(), 1);

        // A given menu shows for the submenu in the set's own pop-up, with
        // the values handed over.
        CQelMenu given;
        given.AppendItem(0xDB21, u"&Given");
        given.AppendItem(0xDB22, u"&Other");
        // The values 1, 2 and 3 become the popup's open values in that order, which is why index 2
        // reads 3 below.
        EXPECT_TRUE(set.RuzuSubMenu(kMenu, 2, 1, 2, 3, &given, POINT{30, 30}));
        CQelPopupItem* shown = host.GetInnermostMenu();
        ASSERT_NE(shown, nullptr);
        // The given menu gets a popup item of its own, so More keeps its own child.
        EXPECT_NE(shown, more);
        ASSERT_EQ(shown->GetChildCount(), 2);
        EXPECT_EQ(shown->GetChildAt(0)->GetCommandId(), 0xDB21);
        EXPECT_EQ(shown->GetOpenValues()[2], 3);
        host.CloseChain();
        // An empty menu shows the submenu itself; an entry without a
        // submenu shows no given menu.
        CQelMenu empty;
        EXPECT_TRUE(set.RuzuSubMenu(kMenu, 2, 0, 0, 0, &empty, POINT{30, 30}));
        EXPECT_EQ(host.GetInnermostMenu(), more);
        host.CloseChain();
        // The given menu has items, but the entry at position 0 has no submenu to stand in for, so
        // the call fails.
        EXPECT_FALSE(set.RuzuSubMenu(kMenu, 0, 0, 0, 0, &given, POINT{30, 30}));
    }
    QelUiSetHeadlessMonitors({});
}

} // namespace ContextMenusTest
