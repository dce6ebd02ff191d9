/*
 * Tests the start and end of the marker engine's record, which owns the filter manager, the design
 * catalogue and the printer cache. Initialising fills the record and sets its flag, a second call
 * leaves a filled record as it is, and shutting down empties it again. The catalogue is read from
 * the shared data folder while initialising, so the second test points that folder variable at a
 * temporary folder beforehand and restores it afterwards.
 */
#include "editing/marker/markerengine.h"
#include "tests/support/tempfolder.h"

#include "formats/catalog/designcatalog.h"
#include "foundation/file/filenames.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(MarkerEngineTest, InitialisingTwiceKeepsTheMembersAndShutDownEmptiesTheRecord)
{
    MarkerEngine never;
    // The flag is set by hand while the members stay empty, to show that shutting down copes with
    // null members and still clears the flag.
    never.initialised = 1;
    ShutdownMarkerEngine(&never);
    EXPECT_EQ(never.initialised, 0);
    EXPECT_EQ(never.filterManager.get(), nullptr);

    MarkerEngine engine;
    InitMarkerEngine(&engine);
    ASSERT_EQ(engine.initialised, 1);
    ASSERT_NE(engine.filterManager.get(), nullptr);
    ASSERT_NE(engine.designCatalogue.get(), nullptr);
    ASSERT_NE(engine.printerCache.get(), nullptr);
    EXPECT_NE(engine.printerCache->get(), nullptr);
    // The addresses are noted so that a second initialisation that rebuilt the members would be
    // noticed.
    const auto* filters = engine.filterManager.get();
    const auto* catalogue = engine.designCatalogue.get();
    const auto* printers = engine.printerCache.get();
    InitMarkerEngine(&engine);
    EXPECT_EQ(engine.filterManager.get(), filters);
    EXPECT_EQ(engine.designCatalogue.get(), catalogue);
    EXPECT_EQ(engine.printerCache.get(), printers);
    ShutdownMarkerEngine(&engine);
    EXPECT_EQ(engine.initialised, 0);
    EXPECT_EQ(engine.filterManager.get(), nullptr);
    EXPECT_EQ(engine.designCatalogue.get(), nullptr);
    EXPECT_EQ(engine.printerCache.get(), nullptr);
}

TEST(MarkerEngineTest, TheDesignCatalogueIsReadFromTheSharedDataFolder)
{
    // Read before the variable is changed, because it is needed to put the old folder back.
    const std::u16string shared = QelPathToAbsolute(std::u16string(u"${SharedData}"));
    const QelTest::TempFolder temp("markerengine");
    const std::string& folder = temp.Path();
    ASSERT_FALSE(folder.empty());
    std::filesystem::create_directories(folder + "/RuzuTemplate/Design");
    CQelStringW language;
    GetLanguageSuffix(language);
    // The section carries the suffix of the current language, so the entry is found whatever
    // language the test runs in.
    const std::string text = "[" + QelUtf16ToUtf8(language.GetString()) + "]\nMine = " + folder + "\n";
    {
        std::ofstream out(folder + "/RuzuTemplate/Design/category.ini", std::ios::binary);
        // A zero byte after each character turns plain ASCII into little-endian UTF-16, so "["
        // becomes 5B 00. Characters beyond ASCII in the folder's path would not come out right
        // this way.
        for (char c : text)
            out.put(c).put('\0');
    }
    ASSERT_TRUE(QelSetFolderVariable(u"${SharedData}", QelUtf8ToUtf16(folder).c_str()));
    MarkerEngine engine;
    InitMarkerEngine(&engine);
    // Puts the folder back; refused (nothing to restore) when there was none.
    (void)QelSetFolderVariable(u"${SharedData}", shared.c_str());
    ASSERT_NE(engine.designCatalogue.get(), nullptr);
    ASSERT_EQ(engine.designCatalogue->categories.size(), 1u);
    EXPECT_EQ(QelUtf16ToUtf8(engine.designCatalogue->categories[0].name.GetString()), "Mine");
    ShutdownMarkerEngine(&engine);
    std::filesystem::remove_all(folder);
}
