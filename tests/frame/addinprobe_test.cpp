// The add-in check reads the library's export table from the file: the
// stand-in libraries end the process when loaded, so these checks pass only
// when nothing is loaded.
#include "frame/manager/addinprobe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Fixture(const char* name)
{
    return std::string(QEL_ADDIN_FIXTURE_DIR) + "/" + name;
}

} // namespace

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
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 200);
    }
    for (const std::string& path : {text, cut, folder + "/qel-addin-missing.so", folder}) {
        int kind = 0;
        EXPECT_EQ(QelProbeAddInModule(path, kind), kQelAddInInvalid) << path;
    }
    std::filesystem::remove(text);
    std::filesystem::remove(cut);
}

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
