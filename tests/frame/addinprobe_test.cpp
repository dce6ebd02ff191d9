// The add-in check reads the library's export table from the file: the
// stand-in libraries end the process when loaded, so these checks pass only
// when nothing is loaded.
#include "frame/manager/addins/addinlist.h"
#include "frame/manager/addins/addinprobe.h"
#include "platform/base/convert.h"
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Checks how an add-in library is classified from its exports, and how the list of add-in modules
// is read from and written to the settings store. The probe tests hand QelProbeAddInModule a path
// and a kind that it may rewrite. The list test points the store at a private folder, seeds two
// application keys, then keeps one order: read, edit in memory, save, and read again with a second
// list. The raw bytes of the store's file show when a write took place.
std::string Fixture(const char* name)
{
    return std::string(QEL_ADDIN_FIXTURE_DIR) + "/" + name;
}

} // namespace

// The kind goes in and comes out. An accepted library can have it rewritten to match its exports:
// the action library turns 3 into 2, the path check library 2 into 3, the one with both 4 into 5.
// A refused library leaves it as passed, so 7 stays 7.
TEST(AddInProbe, ReadsExportsWithoutLoadingTheLibrary)
{
    const struct
    {
        const char* file;
        int kind;
        int status;
        int kindAfter;
    } cases[] = {
        {"libqel-addin-action.so", 0, kQelAddInReady, 0},
        {"libqel-addin-action.so", 1, kQelAddInInvalid, 1},
        {"libqel-addin-action.so", 3, kQelAddInReady, 2},
        {"libqel-addin-pathcheck.so", 2, kQelAddInReady, 3},
        {"libqel-addin-pathcheck.so", 0, kQelAddInInvalid, 0},
        {"libqel-addin-both.so", 4, kQelAddInReady, 5},
        {"libqel-addin-none.so", 2, kQelAddInInvalid, 2},
        {"libqel-addin-action.so", 7, kQelAddInInvalid, 7},
    };
    for (const auto& c : cases) {
        int kind = c.kind;
        EXPECT_EQ(QelProbeAddInModule(Fixture(c.file), kind), c.status) << c.file << " " << c.kind;
        EXPECT_EQ(kind, c.kindAfter) << c.file << " " << c.kind;
    }
}

TEST(AddInProbe, RefusesFilesThatAreNoLibraries)
{
    const std::string folder = testing::TempDir();
    const std::string text = folder + "/qel-addin-text.so";
    const std::string cut = folder + "/qel-addin-cut.so";
    {
        std::ofstream(text) << "not a library";
        std::ifstream in(Fixture("libqel-addin-action.so"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An ELF header takes at most 64 bytes, so 200 bytes still begin like a library while
        // tables the header points to lie past the end. The probe has to check offsets against the
        // file size.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 200);
    }
    for (const std::string& path : {text, cut, folder + "/qel-addin-missing.so", folder}) {
        int kind = 0;
        EXPECT_EQ(QelProbeAddInModule(path, kind), kQelAddInInvalid) << path;
    }
    std::filesystem::remove(text);
    std::filesystem::remove(cut);
}

// The first argument is the kind, the second the application. A pair that does not belong together
// gives null and no fallback key: application 3 has a key for kind 1 but none for kind 0.
TEST(AddInProbe, KeysOfTheApplications)
{
    EXPECT_STREQ(reinterpret_cast<const char*>(QelGetAddInModulesKey(3, 1)),
                 reinterpret_cast<const char*>(QelGetAddInModulesKey(2, 1)));
    EXPECT_EQ(std::u16string(QelGetAddInModulesKey(1, 3)), u"Software\\QEL\\TrelkUserWorkspace\\Modules");
    EXPECT_EQ(std::u16string(QelGetAddInModulesKey(5, 4)), u"Software\\QEL\\DruCtrl\\Modules");
    EXPECT_EQ(QelGetAddInModulesKey(0, 3), nullptr);
    EXPECT_EQ(QelGetAddInModulesKey(4, 1), nullptr);
    EXPECT_EQ(QelGetAddInModulesKey(0, 4), nullptr);
    EXPECT_EQ(QelGetAddInModulesKey(4, 5), nullptr);
    EXPECT_EQ(QelGetAddInModulesKey(0, 0), nullptr);
    EXPECT_EQ(QelGetAddInModulesKey(-1, 7), nullptr);
}

TEST(AddInList, EditsAreWrittenOnlyOnSaveAndKeepEveryKey)
{
    char pattern[] = "/tmp/qel-addins-XXXXXX";
    // mkdtemp writes the final name into its argument, so the pattern has to be a writable array.
    const std::string folder = mkdtemp(pattern) ? pattern : "";
    ASSERT_FALSE(folder.empty());
    QelRegistrySetFiles(folder + "/registry", "");
    const std::u16string action = QelUtf8ToUtf16(Fixture("libqel-addin-action.so"));
    const std::u16string both = QelUtf8ToUtf16(Fixture("libqel-addin-both.so"));
    {
        // Only Gone gets an in-use value here. Actions and Control lack theirs, which gives Read
        // something to fill in.
        CQelRegistry words(u"Software\\QEL\\DruUserAction\\Modules", HKEY_CURRENT_USER);
        ASSERT_TRUE(words.WriteStringValue(nullptr, u"Actions", action.c_str()));
        ASSERT_TRUE(words.WriteStringValue(nullptr, u"Gone", u"/nonexistent/addin.so"));
        ASSERT_TRUE(words.WriteDwordValue(u"Uses", u"Gone", 0));
        CQelRegistry control(u"Software\\QEL\\DruCtrl\\Modules", HKEY_CURRENT_USER);
        ASSERT_TRUE(control.WriteStringValue(nullptr, u"Control", both.c_str()));
    }
    const std::string before = QelRegistryGetFilePath(HKEY_CURRENT_USER);
    auto readFile = [&before] {
        std::ifstream in(before, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string stored = readFile();

    CQelAddInModuleList list;
    list.Read();
    ASSERT_EQ(list.GetEntries().size(), 3u);
    // A missing in-use value reads as in use and is written as 1 there and
    // then; the values that were there stay as they were.
    {
        DWORD uses = 0;
        CQelRegistry control(u"Software\\QEL\\DruCtrl\\Modules", HKEY_CURRENT_USER);
        EXPECT_TRUE(control.GetDwordValue(u"Uses", u"Control", &uses));
        EXPECT_EQ(uses, 1u);
        CQelRegistry words(u"Software\\QEL\\DruUserAction\\Modules", HKEY_CURRENT_USER);
        EXPECT_TRUE(words.GetDwordValue(u"Uses", u"Gone", &uses));
        EXPECT_EQ(uses, 0u);
    }
    // This second snapshot, taken after Read has filled in the in-use values, is the baseline for
    // the edits below.
    const std::string read = readFile();
    EXPECT_NE(read, stored);
    QelAddInModule gone, control;
    for (const auto& entry : list.GetEntries()) {
        if (entry.name == u"Gone") gone = entry;
        if (entry.name == u"Control") control = entry;
    }
    // The list tells a missing file apart from a bad one, although the probe itself answers
    // kQelAddInInvalid for both.
    EXPECT_EQ(gone.status, kQelAddInMissing);
    EXPECT_FALSE(gone.inUse);
    EXPECT_EQ(control.status, kQelAddInReady);
    EXPECT_EQ(control.kind, 5);
    EXPECT_EQ(control.application, 4);

    // Edits stay in memory until the list is saved (a cancelled dialog).
    ASSERT_TRUE(list.MarkRemoved(gone));
    QelAddInModule added;
    added.application = 3;
    added.kind = 1;
    added.name = u"Pane";
    added.path = u"/opt/pane.so";
    ASSERT_TRUE(list.AddEntry(added));
    EXPECT_FALSE(list.AddEntry(added));
    EXPECT_EQ(readFile(), read);

    ASSERT_TRUE(list.Save());
    // A fresh list sees only what reached the store, not what the first list still holds in
    // memory.
    CQelAddInModuleList again;
    again.Read();
    std::vector<std::u16string> names;
    for (const auto& entry : again.GetEntries())
        names.push_back(entry.name);
    // Sorting keeps the check independent of the order in which the application keys are read.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Actions", u"Control", u"Pane"}));
    QelRegistrySetFiles("", "");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
