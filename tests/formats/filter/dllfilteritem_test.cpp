// External filter libraries: formats read from the libraries of the filter
// folder, detection and import through them (directly or through a PPTX
// file), libraries that cannot serve skipped, and the cache of loaded
// libraries.
#include "formats/filter/dllfilteritem.h"

#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "formats/filter/filtermanager.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "platform/ui/ui.h"
#include "tests/formats/ooxml/package/testreaders.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace DllFilterItemTest {

using Item = CQelFilterItem<IZorMarker>;

// A manager whose filter folder is the test's.
class FolderFilterManager final : public CZorFilterManager
{
public:
    explicit FolderFilterManager(const std::string& folder) : m_folder(QelUtf8ToUtf16(folder)) {}
    int GetFilterFolderEx(WCHAR* out, int capacity) override
    {
        if (int(m_folder.size()) >= capacity) return 0;
        std::copy(m_folder.begin(), m_folder.end(), out);
        out[m_folder.size()] = 0;
        return 1;
    }

private:
    std::u16string m_folder;
};

class DllFilterItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QelUiSetHeadless(true);
        folder = QelCreateTempFolder("filters");
        ASSERT_FALSE(folder.empty());
        std::filesystem::copy_file(QEL_TEST_FILTER_LIBRARY, folder + "/testfilter.dft");
        std::filesystem::copy_file(QEL_TEST_BARE_FILTER_LIBRARY, folder + "/bare.DFT");
        std::ofstream(folder + "/broken.dft") << "not a library";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Write(const std::string& name, const std::string& content)
    {
        std::ofstream(folder + "/" + name, std::ios::binary) << content;
        return folder + "/" + name;
    }
    static std::vector<std::string> Names(const std::vector<Item*>& list)
    {
        std::vector<std::string> names;
        for (const Item* item : list)
            names.push_back(QelUtf16ToUtf8(item->info.name));
        return names;
    }
    std::string folder;
};

// The working library's two formats follow every built-in one in the file
// list; the broken and the bare library add nothing. Both formats share
// one cache entry, and files are detected through the library.
TEST_F(DllFilterItems, LibraryFormatsAreListedDetectedAndShareOneLibrary)
{
    FolderFilterManager manager(folder);
    const std::vector<std::string> files = Names(manager.GetList(0));
    ASSERT_GE(files.size(), 3u);
    const std::vector<std::string> last(files.end() - 2, files.end());
    EXPECT_EQ(last, (std::vector<std::string>{"TESTDIRECT", "TESTVIAPPTX"}));
    size_t library = 0;
    for (Item* item : manager.GetList(0))
        if (dynamic_cast<CZorDllFilterItem*>(item)) ++library;
    EXPECT_EQ(library, 2u);

    struct Case
    {
        const char* content;
        const char16_t* format;
    };
    for (const Case& c : {Case{"TESTFMTA", u"TESTDIRECT"}, Case{"TESTFMTB", u"TESTVIAPPTX"}}) {
        const std::string path = Write("file.bin", c.content);
        WCHAR name[32] = {};
        ASSERT_EQ(manager.DetectFormatEx(QelUtf8ToUtf16(path).c_str(), name, 32), 1) << c.content;
        EXPECT_EQ(std::u16string(name), c.format);
    }
    const CQelStringW libraryPath(QelUtf8ToUtf16(folder + "/testfilter.dft").c_str());
    EXPECT_EQ(FilterDllCacheCount(), 1u);
    EXPECT_EQ(FilterLibraryUseCount(libraryPath), 0);
}

// A manager's library items are its own: another manager does not list
// them, and it keeps detecting after the first one is gone.
TEST_F(DllFilterItems, LibraryItemsBelongToTheManagerThatLoadedThem)
{
    auto loading = std::make_unique<FolderFilterManager>(folder);
    ASSERT_EQ(Names(loading->GetList(0)).back(), "TESTVIAPPTX");
    const std::string other = QelCreateTempFolder("nofilters");
    FolderFilterManager plain(other);
    auto hasLibraryItem = [](const std::vector<Item*>& list) {
        for (Item* item : list)
            if (dynamic_cast<CZorDllFilterItem*>(item)) return true;
        return false;
    };
    EXPECT_FALSE(hasLibraryItem(plain.GetList(0)));
    loading.reset();
    const std::string path = Write("deck.pptx", "not a package");
    WCHAR name[32] = {};
    // The detection only loads the lists here: what it finds does not matter.
    static_cast<void>(plain.DetectFormatEx(QelUtf8ToUtf16(path).c_str(), name, 32));
    EXPECT_FALSE(hasLibraryItem(plain.GetList(2)));
    std::filesystem::remove_all(other);
}

// A format converted through a temporary PPTX file is read by the built-in
// PPTX item; a direct import fills the document the library was given.
TEST_F(DllFilterItems, ImportsThroughAnIntermediatePptx)
{
    FormatsTest::TestEngine engine;
    FormatsTest::TestReaders readers;
    FolderFilterManager manager(folder);
    const std::string source = Write("deck.tdb", std::string("TESTFMTB") + QEL_SAMPLES_DIR + "/text.pptx");
    CZorDocumentPtr document = CreateDocument();
    FormatsTest::TestMarker marker(document.get());
    engine.progress.clear();
    ASSERT_EQ(manager.ImportEx(&marker, QelUtf8ToUtf16(source).c_str(), u"TESTVIAPPTX", nullptr, 0), 1);
    ASSERT_NE(document->GetPresentation(), nullptr);
    EXPECT_GT(document->GetPresentation()->GetSlides().GetCount(), 0u);
    // The progress bar shows the library's conversion, then the reading of
    // the converted file.
    ASSERT_GE(engine.progress.size(), 3u);
    EXPECT_EQ(std::vector<int>(engine.progress.begin(), engine.progress.begin() + 3),
              (std::vector<int>{10, 100, 10}));
    EXPECT_EQ(engine.progress.back(), 100);

    const std::string direct = Write("deck.tda", "TESTFMTA");
    CZorDocumentPtr other = CreateDocument();
    FormatsTest::TestMarker otherMarker(other.get());
    engine.progress.clear();
    ASSERT_EQ(manager.ImportEx(&otherMarker, QelUtf8ToUtf16(direct).c_str(), u"TESTDIRECT", nullptr, 0), 1);
    EXPECT_EQ(engine.progress, (std::vector<int>{10, 100}));
    // The document was prepared with one slide for the library to fill.
    EXPECT_EQ(other->GetPresentation()->GetSlides().GetCount(), 1u);
    // The library offers no export: the export fails.
    EXPECT_EQ(manager.Export(&marker, QelUtf8ToUtf16(folder + "/out.tdb").c_str(), u"TESTVIAPPTX", nullptr),
              0);
}

// With ten libraries cached, an eleventh frees the least recently used one
// that is not in use; relative paths are never loaded.
TEST_F(DllFilterItems, TheCacheEvictsTheLeastRecentlyUsedIdleLibrary)
{
    CreateFilterDllCache();
    std::vector<CQelStringW> paths;
    for (int i = 0; i < 11; ++i) {
        const std::string path = folder + "/copy" + std::to_string(i) + ".dft";
        std::filesystem::copy_file(QEL_TEST_FILTER_LIBRARY, path);
        paths.emplace_back(QelUtf8ToUtf16(path).c_str());
    }
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(AcquireFilterLibrary(paths[size_t(i)]), nullptr);
    // The oldest is used again: the second becomes the least recent.
    ASSERT_NE(AcquireFilterLibrary(paths[0]), nullptr);
    ASSERT_NE(AcquireFilterLibrary(paths[10]), nullptr);
    EXPECT_EQ(FilterDllCacheCount(), 10u);
    EXPECT_EQ(FilterLibraryUseCount(paths[1]), -1);
    EXPECT_EQ(FilterLibraryUseCount(paths[0]), 0);
    EXPECT_EQ(AcquireFilterLibrary(CQelStringW(u"testfilter.dft")), nullptr);
    DeleteFilterDllCache();
    EXPECT_EQ(AcquireFilterLibrary(paths[0]), nullptr);
}

} // namespace DllFilterItemTest
