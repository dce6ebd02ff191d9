// The customisation stores: toolbar sets kept in the settings store (names
// encoded as key names, create / choose / delete), hotkey sets and their
// configuration file, and theme sets.
#include "barframefixtures.h"
#include "frame/core/keysets.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/sets/themesets.h"
#include "frame/manager/sets/toolbarsets.h"
#include "frame/manager/sets/toolbarsettables.h"
#include "framefakes.h"
#include "platform/base/baselibrary.h"
#include "platform/registry/registry.h"
#include "platform/ui/skin.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kItems[] = {0x7300, 0x7301, 0};
const QelBarDescriptor kTable[] = {
    {100, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};
// A set with a toolbox that only Korean users are offered.
const QelBarDescriptor kKoreanTable[] = {
    {0x5C01, 0, nullptr, 0, 1, 0, 0, 0, QEL_BAR_STYLE_VISIBLE | 0x80000000u},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};
constexpr const char16_t* kRoot = u"Software\\Pellimore\\Test\\Frame";

std::vector<QelBuiltinToolbarSet> Builtins()
{
    return {{u"DefaultSet", kTable, nullptr, nullptr, 1},
            {u"Hidden", kTable, nullptr, nullptr, 0},
            {u"KoreanSet", kKoreanTable, nullptr, u"Korean", 1}};
}

// A frame with a window of its own (a record without a display).
struct Frame final : QelFrameFakes::BarFrame
{
    Frame() : BarFrame(kRoot) {}
};

// The settings store in a folder of the test's own.
struct Settings final : QelFrameFakes::SettingsFolder
{
    Settings() : SettingsFolder("qelcustomsets") {}
};

std::unique_ptr<CQelFrameBarManager> MakeManager(Frame& frame)
{
    auto manager = std::make_unique<CQelFrameBarManager>(&frame);
    manager->RegisterToolbarSet(u"DefaultSet", kTable, nullptr, 0);
    manager->SelectToolbarSet(u"DefaultSet");
    manager->RecalcLayout(RECT{0, 0, 800, 600});
    manager->LoadDockLayout();
    return manager;
}

std::vector<std::u16string> Texts(const std::vector<QelToolbarSetItem>& items)
{
    std::vector<std::u16string> texts;
    for (const auto& item : items)
        texts.push_back(item.text);
    return texts;
}

} // namespace

TEST(ToolbarSetStore, NamesEncodeToKeyNamesAndBack)
{
    EXPECT_EQ(QelEncodeToolbarSetName(u"Ab"), u"00410062");
    EXPECT_EQ(QelDecodeToolbarSetName(u"00410062"), u"Ab");
    EXPECT_EQ(QelDecodeToolbarSetName(u"00C400e4"), u"\u00c4\u00e4");
    const std::u16string longest(kQelMaxToolbarSetNameLength, u'x');
    EXPECT_EQ(QelDecodeToolbarSetName(QelEncodeToolbarSetName(longest)), longest);
    // No key name for an empty or too long name, and none read from junk.
    EXPECT_EQ(QelEncodeToolbarSetName(u""), u"");
    EXPECT_EQ(QelEncodeToolbarSetName(longest + u"x"), u"");
    EXPECT_EQ(QelDecodeToolbarSetName(u"004"), u"");
    EXPECT_EQ(QelDecodeToolbarSetName(u"00zz"), u"");
}

TEST(ToolbarSetStore, CreateChooseAndDeleteUserSets)
{
    Settings settings;
    Frame frame;
    auto manager = MakeManager(frame);
    CQelToolbarSetStore store(kRoot, Builtins(), {}, u"en-US");

    auto items = store.ListSets();
    // The unselectable set and the Korean-only one are not offered.
    EXPECT_EQ(Texts(items), (std::vector<std::u16string>{u"DefaultSet"}));
    EXPECT_EQ(CQelToolbarSetStore(kRoot, Builtins(), {}, u"KOR").ListSets().size(), 2u);
    // Only the sets a theme set names are offered; when it names none, every
    // selectable set is, as at start-up.
    auto names = [](const std::u16string& name) {
        return [name](const QelBuiltinToolbarSet& row) { return row.name && row.name == name; };
    };
    EXPECT_EQ(Texts(CQelToolbarSetStore(kRoot, Builtins(), names(u"KoreanSet"), u"KOR").ListSets()),
              (std::vector<std::u16string>{u"Korean"}));
    EXPECT_EQ(Texts(CQelToolbarSetStore(kRoot, Builtins(), names(u"KoreanSet"), u"en-US").ListSets()),
              (std::vector<std::u16string>{u"DefaultSet"}));
    EXPECT_EQ(Texts(CQelToolbarSetStore(kRoot, Builtins(), names(u"Other"), u"KOR").ListSets()),
              (std::vector<std::u16string>{u"DefaultSet", u"Korean"}));
    // The theme-set store's test, as the program gives it.
    QelGetThemeSetStore().AddThemeSet(u"Theme", u"KoreanSet", 0, u"");
    EXPECT_EQ(Texts(CQelToolbarSetStore(kRoot, Builtins(), QelIsThemeSetToolbarSet, u"KOR").ListSets()),
              (std::vector<std::u16string>{u"Korean"}));
    QelGetThemeSetStore().RemoveThemeSet(QelGetThemeSetStore().GetCount() - 1);
    EXPECT_EQ(CQelToolbarSetStore::FindCurrentItem(u"DefaultSet", items), 0);

    const std::u16string proposal = CQelToolbarSetStore::MakeSetName(items, 0, u"Copy", u"My set");
    EXPECT_EQ(proposal, u"Copy-DefaultSet");
    ASSERT_EQ(store.CreateUserSet(*manager, items, proposal), CQelToolbarSetStore::CreateResult::Created);
    EXPECT_EQ(manager->GetCurrentToolbarSet()->name, u"UserTBSet\\" + QelEncodeToolbarSetName(proposal));
    items = store.ListSets();
    EXPECT_EQ(CQelToolbarSetStore::MakeSetName(items, 0, u"Copy", u"My set"), u"Copy2-DefaultSet");
    ASSERT_EQ(store.CreateUserSet(*manager, items, u"Ab"), CQelToolbarSetStore::CreateResult::Created);
    items = store.ListSets();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].data, -1);

    // The sets are stored with their base set and come back at the next
    // start; the chooser finds the current one.
    CQelRegistry registry(kRoot, HKEY_CURRENT_USER);
    WCHAR base[260] = {};
    ASSERT_TRUE(registry.GetStringValue(u"UserTBSet\\00410062", u"BaseSet", base, 260));
    EXPECT_EQ(std::u16string(base), u"DefaultSet");
    Frame second;
    auto next = MakeManager(second);
    EXPECT_EQ(store.RegisterUserToolbarSets(*next), 2);
    const int ab = CQelToolbarSetStore::FindCurrentItem(u"UserTBSet\\00410062", items);
    ASSERT_GE(ab, 0);
    EXPECT_EQ(items[size_t(ab)].text, u"Ab");
    EXPECT_TRUE(store.ApplySet(*next, items[size_t(ab)]));
    EXPECT_EQ(next->GetCurrentToolbarSet()->name, u"UserTBSet\\00410062");
    // The chosen set is the next start's.
    EXPECT_EQ(next->GetDefaultToolbarSet(), u"UserTBSet\\00410062");

    // Refused names: duplicates, empty and too long ones.
    EXPECT_EQ(store.CreateUserSet(*manager, items, u"Ab"), CQelToolbarSetStore::CreateResult::Duplicate);
    EXPECT_EQ(store.CreateUserSet(*manager, items, u""), CQelToolbarSetStore::CreateResult::EmptyName);
    EXPECT_EQ(store.CreateUserSet(*manager, items, std::u16string(65, u'n')),
              CQelToolbarSetStore::CreateResult::NameTooLong);

    // Deleting with a name that has no key name deletes nothing (it used to
    // name the key of every user set); a real delete takes one set only.
    EXPECT_FALSE(store.DeleteUserSet(u""));
    EXPECT_FALSE(store.DeleteUserSet(std::u16string(65, u'n')));
    EXPECT_FALSE(store.DeleteToolbarSetKey(u"UserTBSet\\"));
    EXPECT_FALSE(store.DeleteToolbarSetKey(u"UserTBSet"));
    EXPECT_FALSE(store.DeleteToolbarSetKey(u""));
    EXPECT_EQ(store.ListSets().size(), 3u);
    EXPECT_TRUE(store.DeleteUserSet(u"Ab"));
    EXPECT_EQ(Texts(store.ListSets()), (std::vector<std::u16string>{u"DefaultSet", u"Copy-DefaultSet"}));
}

TEST(ToolbarSetStore, UserSetWithUnknownBaseIsListedButNotRegistered)
{
    Settings settings;
    Frame frame;
    auto manager = MakeManager(frame);
    CQelRegistry registry(kRoot, HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.WriteStringValue(u"UserTBSet\\0058", u"BaseSet", u"Gone"));
    ASSERT_TRUE(registry.WriteStringValue(u"UserTBSet\\0059", u"Other", u"x"));
    CQelToolbarSetStore store(kRoot, Builtins(), {}, u"en-US");
    EXPECT_EQ(store.RegisterUserToolbarSets(*manager), 0);
    EXPECT_EQ(Texts(store.ListSets()), (std::vector<std::u16string>{u"DefaultSet", u"X", u"Y"}));
}

TEST(ToolbarSetStore, OnlyUserToolbarIdsAreDeleted)
{
    Settings settings;
    Frame frame;
    auto manager = MakeManager(frame);
    ASSERT_NE(manager->GetOrCreateBarOfKind(1, kQelLastUserToolbarId, 1), nullptr);
    ASSERT_NE(manager->GetOrCreateBarOfKind(1, kQelLastUserToolbarId + 1, 1), nullptr);
    EXPECT_FALSE(QelDeleteUserToolbar(*manager, 100));
    EXPECT_FALSE(QelDeleteUserToolbar(*manager, kQelFirstUserToolbarId - 1));
    // The id after the last user toolbar's belongs to the program.
    EXPECT_FALSE(QelDeleteUserToolbar(*manager, kQelLastUserToolbarId + 1));
    EXPECT_NE(manager->GetBars().FindBar(kQelLastUserToolbarId + 1), nullptr);
    EXPECT_TRUE(QelDeleteUserToolbar(*manager, kQelLastUserToolbarId));
    EXPECT_EQ(manager->GetBars().FindBar(kQelLastUserToolbarId), nullptr);
}

namespace {

struct Dispatcher final : IQelKeyDispatcher
{
    int menuTextCalls = 0;
    std::vector<std::vector<QEL_ACCEL>> tables;
    int GetMenuText(UINT id, WCHAR* buffer, int size, int) override
    {
        ++menuTextCalls;
        const std::u16string text = u"Command " + std::u16string(1, char16_t(u'0' + id % 10));
        if (size <= int(text.size())) return 0;
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = 0;
        return int(text.size());
    }
    int SetAcceleratorTable(const DWORD*, const QEL_ACCEL* entries, int count) override
    {
        tables.emplace_back(entries, entries + count);
        return 1;
    }
};

const QEL_ACCEL kDefaultKeys[] = {
    {0x70, 0, 34497},
    {0x20071, 0, 501},
    {0x40071, 0, 34497},
    {0, 0, 0},
};

} // namespace

TEST(KeySetStore, MergesSwitchesAndWritesOnlyUserSets)
{
    Dispatcher dispatcher;
    CQelKeySetStore store;
    store.AddSet(std::make_unique<CQelKeySet>(u"Built-in", kDefaultKeys));
    auto user = std::make_unique<CQelKeySet>(u"Mine");
    user->MergeTable(kDefaultKeys, &dispatcher);
    const QEL_ACCEL none[] = {{0x41, 0, 0}, {0x42, 0, 7}, {0, 0, 0}};
    user->MergeTable(none, &dispatcher); // ends at its first entry
    store.AddSet(std::move(user));
    // Two commands, one caption asked for each.
    EXPECT_EQ(dispatcher.menuTextCalls, 2);
    ASSERT_EQ(store.GetSet(1)->GetGroups().size(), 2u);
    EXPECT_EQ(store.GetSet(1)->GetGroups()[0].entries.size(), 2u);

    EXPECT_EQ(store.GetCurrentKeySetName(), u"");
    EXPECT_FALSE(store.SwitchKeySet(nullptr, &dispatcher));
    EXPECT_FALSE(store.SwitchKeySet(u"built-in", &dispatcher)); // names are case-sensitive
    EXPECT_TRUE(store.SwitchKeySet(u"Built-in", &dispatcher));
    EXPECT_FALSE(store.SwitchKeySet(u"Built-in", &dispatcher));
    ASSERT_EQ(dispatcher.tables.size(), 1u);
    // Installed group by group: both bindings of 34497, then 501.
    ASSERT_EQ(dispatcher.tables[0].size(), 3u);
    EXPECT_EQ(dispatcher.tables[0][1].key, 0x40071u);
    EXPECT_EQ(dispatcher.tables[0][2].command, 501u);

    const std::string text = store.FormatFile();
    EXPECT_EQ(text.rfind(";Dru 8.0 Hotkey Configuration File\n", 0), 0u);
    EXPECT_EQ(text.find("[Built-in]"), std::string::npos);
    EXPECT_NE(text.find("[Mine]\n34497={34497 112 0 0}{34497 262257 0 0}:Command 7\n"), std::string::npos);
}

TEST(KeySetStore, ASwitchDropsTheSharedTooltipsFirst)
{
    struct Cache final : IQelTooltipCache
    {
        int drops = 0;
        void DropCachedTooltips() override { ++drops; }
    } cache;
    Dispatcher dispatcher;
    CQelKeySetStore store;
    store.AddSet(std::make_unique<CQelKeySet>(u"One", kDefaultKeys));
    store.AddSet(std::make_unique<CQelKeySet>(u"Two", kDefaultKeys));
    QelSetSharedTooltipCache(&cache);
    // Every switch the page asks for drops them, also one that changes
    // nothing.
    EXPECT_TRUE(store.SwitchKeySet(u"One", &dispatcher));
    EXPECT_FALSE(store.SwitchKeySet(u"One", &dispatcher));
    EXPECT_TRUE(store.SwitchKeySet(u"Two", &dispatcher));
    EXPECT_EQ(cache.drops, 3);
    QelSetSharedTooltipCache(nullptr);
    EXPECT_TRUE(store.SwitchKeySet(u"One", &dispatcher));
    EXPECT_EQ(cache.drops, 3);
}

TEST(KeySetStore, FileRoundTripAndDamagedFileRefused)
{
    Settings settings;
    Dispatcher dispatcher;
    CQelKeySetStore store;
    store.SetFilePath(settings.folder + "/config/hotkeys.cfg");
    store.SetRegistryPath(u"Software\\Pellimore\\Test\\Keys");
    // An empty store writes nothing.
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(std::filesystem::exists(store.GetFilePath()));

    auto user = std::make_unique<CQelKeySet>(u"Mine \u00e9");
    user->MergeTable(kDefaultKeys, &dispatcher);
    store.AddSet(std::move(user));
    ASSERT_TRUE(store.SwitchKeySet(u"Mine \u00e9", &dispatcher));
    ASSERT_TRUE(store.Save());

    CQelRegistry registry(u"Software\\Pellimore\\Test\\Keys", HKEY_CURRENT_USER);
    char16_t name[16] = {};
    DWORD size = sizeof name;
    ASSERT_TRUE(registry.GetBinaryValue(nullptr, u"CurrentKeySet", name, &size));
    EXPECT_EQ(std::u16string(name, size / 2), u"Mine \u00e9");

    CQelKeySetStore loaded;
    loaded.SetFilePath(store.GetFilePath());
    std::string error;
    ASSERT_TRUE(loaded.LoadFile(error)) << error;
    ASSERT_EQ(loaded.GetCount(), 1);
    const CQelKeySet* set = loaded.GetSet(0);
    EXPECT_EQ(set->GetName(), u"Mine \u00e9");
    ASSERT_EQ(set->GetGroups().size(), 2u);
    EXPECT_EQ(set->GetGroups()[0].caption, u"Command 7");
    EXPECT_EQ(set->GetGroups()[0].entries[1].key, 0x40071u);
    EXPECT_EQ(loaded.FormatFile(), store.FormatFile());

    // Damaged files are refused whole with a message naming the fault; the
    // file is kept as it is.
    const struct
    {
        const char* what;
        std::string text;
    } damaged[] = {
        {"no header", "[Mine]\n1={1 2 0 0}:x\n"},
        {"binding outside a set", std::string(CQelKeySetStore::kFileHeader) + "\n1={1 2 0 0}:x\n"},
        {"command mismatch", std::string(CQelKeySetStore::kFileHeader) + "\n[A]\n1={2 2 0 0}:x\n"},
        {"number too large", std::string(CQelKeySetStore::kFileHeader) + "\n[A]\n1={1 99999999999 0 0}:x\n"},
        {"cut off", std::string(CQelKeySetStore::kFileHeader) + "\n[A]\n1={1 2 0"},
        {"open section", std::string(CQelKeySetStore::kFileHeader) + "\n[A\n"},
        {"empty", ""},
    };
    for (const auto& c : damaged) {
        {
            std::ofstream out(store.GetFilePath(), std::ios::binary | std::ios::trunc);
            out << c.text;
        }
        CQelKeySetStore again;
        again.SetFilePath(store.GetFilePath());
        std::string message;
        EXPECT_FALSE(again.LoadFile(message)) << c.what;
        EXPECT_EQ(again.GetCount(), 0) << c.what;
        EXPECT_NE(message.find("is damaged"), std::string::npos) << c.what << ": " << message;
    }
}

TEST(ThemeSetStore, WritesUserEntriesNumberedFromZero)
{
    Settings settings;
    CQelThemeSetStore store;
    EXPECT_FALSE(store.SaveThemeSets()); // no path
    store.SetRegistryPath(u"Software\\Pellimore\\Test\\Themes");
    store.AddThemeSet(u"One", u"DefaultSet", 1, u"Mine");
    QelThemeSetEntry builtin;
    builtin.name = u"Built";
    builtin.flags = 1;
    store.AddEntry(builtin);
    store.AddThemeSet(u"", u"DefaultSet", 2, u"");
    EXPECT_FALSE(store.RemoveThemeSet(3));
    EXPECT_FALSE(store.RemoveThemeSet(-1));
    ASSERT_TRUE(store.SaveThemeSets());

    CQelRegistry registry(u"Software\\Pellimore\\Test\\Themes", HKEY_CURRENT_USER);
    DWORD count = 0, skin = 0;
    ASSERT_TRUE(registry.GetDwordValue(nullptr, u"Count", &count));
    EXPECT_EQ(count, 2u);
    ASSERT_TRUE(registry.GetDwordValue(nullptr, u"1_SkinNumber", &skin));
    EXPECT_EQ(skin, 2u);
    BYTE bytes[16] = {};
    DWORD size = sizeof bytes;
    ASSERT_TRUE(registry.GetBinaryValue(nullptr, u"0_ThemeName", bytes, &size));
    EXPECT_EQ(size, 7u); // "One": three units and one zero byte
    size = sizeof bytes;
    ASSERT_TRUE(registry.GetBinaryValue(nullptr, u"1_ThemeName", bytes, &size));
    EXPECT_EQ(size, 1u);
    EXPECT_TRUE(store.RemoveThemeSet(0));
    EXPECT_EQ(store.GetCount(), 2);
}

TEST(ThemeSetStore, SkinSwitchTellsTheWindowsOnlyOnChange)
{
    const int before = QelGetCurrentSkinNumber();
    int told = 0;
    const auto notify = [&told] { ++told; };
    EXPECT_TRUE(QelSelectSkin(before + 1, notify));
    EXPECT_EQ(QelGetCurrentSkinNumber(), before + 1);
    EXPECT_FALSE(QelSelectSkin(before + 1, notify));
    EXPECT_EQ(told, 1);
    QelSetCurrentSkinNumber(before);
}

TEST(ThemeSetStore, DefaultToolbarSetSwitchesWhileTheUserWorksInIt)
{
    Settings settings;
    Frame frame;
    auto manager = MakeManager(frame);
    manager->RegisterToolbarSet(u"Other", kTable, nullptr, 0);
    EXPECT_FALSE(QelSelectDefaultToolbarSet(*manager, u"DefaultSet"));
    EXPECT_TRUE(QelSelectDefaultToolbarSet(*manager, u"Other"));
    EXPECT_EQ(manager->GetCurrentToolbarSet()->name, u"Other");
    EXPECT_EQ(manager->GetDefaultToolbarSet(), u"Other");
}

TEST(ThemeSetStore, ANewDefaultEmptiesTheGroupsAndTheOrientationFollowsOnlyTheDefaultSet)
{
    Settings settings;
    Frame frame;
    auto manager = MakeManager(frame);
    manager->RegisterToolbarSet(u"Other", kTable, nullptr, 0);
    auto* groups = dynamic_cast<CQelCommandGroupTable*>(manager->GetWorkspaceHost().GetGroupSource());
    ASSERT_NE(groups, nullptr);
    ASSERT_TRUE(groups->SetGroup(QelCommandTableRow{IQelCommandGroupSource::kFirstGroup, {4, 0, 0}}));
    // The default already: nothing changes, the groups stay.
    EXPECT_FALSE(QelSelectDefaultToolbarSet(*manager, manager->GetDefaultToolbarSet()));
    EXPECT_NE(groups->FindGroupRow(IQelCommandGroupSource::kFirstGroup), nullptr);
    // Working in the default set, the orientation changes.
    EXPECT_TRUE(QelSetWorkspaceOrientationForDefaultSet(*manager, QEL_WORKSPACE_VERTICAL));
    EXPECT_EQ(manager->GetWorkspaceOrientation(), QEL_WORKSPACE_VERTICAL);
    EXPECT_TRUE(QelSetWorkspaceOrientationForDefaultSet(*manager, QEL_WORKSPACE_HORIZONTAL));
    // A new default reads the groups again.
    EXPECT_TRUE(QelSelectDefaultToolbarSet(*manager, u"Other"));
    EXPECT_EQ(groups->FindGroupRow(IQelCommandGroupSource::kFirstGroup), nullptr);
    // Working in a set other than the default, the orientation stays.
    ASSERT_TRUE(manager->SelectToolbarSet(u"DefaultSet"));
    EXPECT_TRUE(QelSetWorkspaceOrientationForDefaultSet(*manager, QEL_WORKSPACE_VERTICAL));
    EXPECT_EQ(manager->GetWorkspaceOrientation(), QEL_WORKSPACE_HORIZONTAL);
}

TEST(ToolbarSets, TheDefaultSetComesFromTheSettingsTheRunTheThemeSetsOrTheFirstChoosableSet)
{
    // Built-in sets: two that may be chosen and two that may not, one of
    // them with a name no settings key can carry; none shows bars by
    // default, so both choosable sets are registered when no theme set
    // lists one.
    const QelBarDescriptor hidden[] = {
        {100, 0, kItems, 0, 1, 0, 1, 0, 0},
        {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
    };
    const QelBuiltinToolbarSet rows[] = {{u"Plain", hidden, nullptr, nullptr, 1},
                                         {u"Themed", hidden, nullptr, nullptr, 1},
                                         {u"Fixed", hidden, nullptr, nullptr, 0},
                                         {u"Odd\\Set", hidden, nullptr, nullptr, 0}};
    const QelBuiltinToolbarSet fixedOnly[] = {{u"Fixed", hidden, nullptr, nullptr, 0}};
    const struct
    {
        const char* what;
        const char16_t* stored; // the settings value (null: none)
        const char16_t* option; // the run's text option (null: none)
        const char16_t* themed; // the set a theme set lists (null: none)
        bool noChoosable;       // only a set that may not be chosen
        const char16_t* expected;
        // The settings value afterwards (null: none): the choice is not
        // written, a start writes no settings.
        const char16_t* written;
    } cases[] = {
        {"nothing given", nullptr, nullptr, nullptr, false, u"Plain", nullptr},
        {"a theme set lists one", nullptr, nullptr, u"Themed", false, u"Themed", nullptr},
        {"the run names a set", nullptr, u"Fixed", u"Themed", false, u"Fixed", nullptr},
        {"the settings win over the run", u"Themed", u"Plain", nullptr, false, u"Themed", u"Themed"},
        {"a name no key can carry", nullptr, u"Odd\\Set", nullptr, false, u"Plain", nullptr},
        {"no set may be chosen", nullptr, nullptr, nullptr, true, u"DefaultSet", nullptr},
    };
    for (const auto& c : cases) {
        Settings settings;
        Frame frame;
        if (c.option) QelSetExecuteOptionText(u"DefaultToolbarSet", c.option);
        if (c.stored) {
            CQelRegistry registry(kRoot, HKEY_CURRENT_USER);
            ASSERT_TRUE(registry.WriteStringValue(nullptr, u"DefaultToolbarSet", c.stored));
        }
        CQelFrameBarManager manager(&frame);
        const std::u16string themed = c.themed ? c.themed : u"";
        const auto listed = [themed](const QelBuiltinToolbarSet& row) { return row.name == themed; };
        if (c.noChoosable)
            QelRegisterStartupToolbarSets(manager, fixedOnly, 1, u"en-US", listed);
        else
            QelRegisterStartupToolbarSets(manager, rows, std::size(rows), u"en-US", listed);
        EXPECT_EQ(manager.GetDefaultToolbarSet(), std::u16string(c.expected)) << c.what;
        CQelRegistry registry(kRoot, HKEY_CURRENT_USER);
        std::u16string written;
        const bool found = registry.GetStringValue(nullptr, u"DefaultToolbarSet", written) != FALSE;
        EXPECT_EQ(found, c.written != nullptr) << c.what;
        if (c.written && found) {
            EXPECT_EQ(written, std::u16string(c.written)) << c.what;
        }
        QelSetExecuteOptionText(u"DefaultToolbarSet", u"");
    }
    EXPECT_TRUE(GetQelExecuteOptionText(u"DefaultToolbarSet").empty());
}

TEST(ToolbarSets, ASwitchKeepsEachSetsArrangementAndTheToolboxFlagFollowsTheChosenSet)
{
    const QelBarDescriptor twoBars[] = {
        {100, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
        {101, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
        {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
    };
    // Two bars and a toolbox row (not shown by default) marked with bit 31.
    const QelBarDescriptor withToolbox[] = {
        {200, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
        {202, 0, kItems, 0, 1, 0, 3, 0, QEL_BAR_STYLE_VISIBLE},
        {201, 0, nullptr, 0, QEL_BAR_TOOLBOX, 0, 0, 0, 0x80000000u},
        {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
    };
    const QelCommandTableRow noCommands[] = {{0, {}}};
    Settings settings;
    Frame frame;
    CQelFrameBarManager manager(&frame);
    manager.RegisterToolbarSet(u"First", twoBars, nullptr, 0);
    manager.RegisterToolbarSet(u"Second", withToolbox, noCommands, 0);
    manager.RegisterToolbarSet(u"Third", twoBars, noCommands, 0);
    ASSERT_TRUE(manager.SelectToolbarSet(u"First"));
    ASSERT_TRUE(manager.GetOrCreateBar(101)->IsDocked());
    ASSERT_TRUE(manager.RuzuBar(101, false));
    ASSERT_TRUE(manager.SelectToolbarSet(u"Second"));
    ASSERT_TRUE(manager.GetOrCreateBar(200)->IsDocked());
    ASSERT_TRUE(manager.RuzuBar(200, false));
    // Each set comes back as it was left.
    ASSERT_TRUE(manager.SelectToolbarSet(u"First"));
    EXPECT_TRUE(manager.GetOrCreateBar(100)->IsDocked());
    EXPECT_FALSE(manager.GetOrCreateBar(101)->IsDocked());
    ASSERT_TRUE(manager.SelectToolbarSet(u"Second"));
    EXPECT_FALSE(manager.GetOrCreateBar(200)->IsDocked());
    EXPECT_FALSE(manager.SelectToolbarSet(u"Second"));
    // A layout under a name never stored leaves the present one.
    EXPECT_TRUE(manager.LoadDockLayout(u"Elsewhere"));
    EXPECT_EQ(manager.GetCurrentToolbarSet()->name, u"Second");
    EXPECT_NE(manager.GetBars().FindBar(200), nullptr);

    // The toolbox flag: a switch leaves it; making a set with a workspace
    // table current or default reads its first toolbox row; a set without
    // one leaves the flag as it is.
    EXPECT_EQ(manager.GetToolboxFlag(), 0);
    ASSERT_TRUE(manager.SetDefaultToolbarSet(u"Second"));
    EXPECT_EQ(manager.GetToolboxFlag(), 1);
    ASSERT_TRUE(manager.SetCurrentToolbarSet(u"First"));
    EXPECT_EQ(manager.GetToolboxFlag(), 1);
    ASSERT_TRUE(manager.SetCurrentToolbarSet(u"Third"));
    EXPECT_EQ(manager.GetToolboxFlag(), 0);
}

TEST(ThemeSetStore, ListsValuesByCategory)
{
    CQelThemeSetStore store;
    store.AddThemeSet(u"Work", u"Viewer", 1, u"Keys");
    EXPECT_TRUE(store.IsThemeSetValue(u"ToolbarSet", u"Viewer"));
    EXPECT_FALSE(store.IsThemeSetValue(u"ToolbarSet", u"Keys"));
    EXPECT_TRUE(store.IsThemeSetValue(u"HotKeySet", u"Keys"));
    EXPECT_FALSE(store.IsThemeSetValue(u"Skin", u"Viewer"));
    EXPECT_FALSE(store.IsThemeSetValue(u"HotKeySet", u""));
    EXPECT_EQ(QelThemeEntryKeyName(u"Viewer"), u"Viewer");
    EXPECT_EQ(QelThemeEntryKeyName(u"A\\B"), u"");
    EXPECT_EQ(QelThemeEntryKeyName(std::u16string(260, u'x')), u"");
}
