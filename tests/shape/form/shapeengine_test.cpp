#include "shape/form/shapeengine.h"

#include "shape/form/formsloader.h"
#include "shape/render/renderengine.h"

#include "platform/win/module.h"
#include "platform/win/resource.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Qel::Shape;

namespace {

// Records what the catalog hands it and yields a fixed number of forms.
class FakeLoader : public FormsLoader
{
public:
    void Load(const Qel::Shape::StreamDataPtr& data) override
    {
        ++loads;
        ULONG n = 0;
        const BYTE* p = data->GetBytes(&n);
        bytes.assign(reinterpret_cast<const char*>(p), n);
    }
    void LoadFile(const CQelStringW&) override {}
    unsigned GetCount() override { return count; }
    Qel::Memory::SharePtr<Form> GetAt(unsigned) override { return {}; }

    int loads = 0;
    unsigned count = 3;
    std::string bytes;
};

} // namespace

TEST(PresetCatalog, IndexAndNameArithmetic)
{
    EXPECT_EQ(PresetCatalog::IndexOfPreset(300), 105u);
    EXPECT_EQ(PresetCatalog::IndexOfPreset(999), 0u);
    EXPECT_EQ(PresetCatalog::IndexOfPreset(1005), 187u);
    EXPECT_EQ(PresetCatalog::NameStringId(300), 24596u);
    EXPECT_EQ(PresetCatalog::NameStringId(99), 24576u);

    // The 188 presets fill catalog indexes 0..187 exactly once, and their name
    // ids run 24577..24764 in the numeric order of the ids.
    std::set<unsigned> indexes;
    unsigned expectedName = 24577;
    for (int id = 100; id <= 1005; ++id) {
        if (PresetCatalog::NameStringId(id) == 24576) continue;
        indexes.insert(PresetCatalog::IndexOfPreset(id));
        EXPECT_EQ(PresetCatalog::NameStringId(id), expectedName++) << id;
    }
    EXPECT_EQ(indexes.size(), 188u);
    EXPECT_EQ(*indexes.rbegin(), 187u);
    EXPECT_EQ(expectedName, 24765u);
}

TEST(ShapeEngine, InitializeBuildsAnUnloadedCatalog)
{
    ShapeEngine* engine = ShapeEngine::Instance();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine, ShapeEngine::Instance());
    EXPECT_EQ(engine->unitsPerInch, 914400.0f);
    // The folder outlives the engine's shut-down; the other tests find their
    // resources where it pointed before.
    const CQelStringW folderBefore = engine->GetResourceFolder();

    auto loader = Qel::Memory::SharePtr<FormsLoader>::Adopt(std::make_unique<FakeLoader>());
    auto* fake = static_cast<FakeLoader*>(loader.Get());
    HMODULE names = QelRegisterModule(u"presetnames.dll");
    QelRegisterStringResource(names, 24596, u"Rectangle");

    EXPECT_NE(engine->Initialize(loader, 914400.0f, CQelStringW(u"/nowhere/lib"), names), 0);
    EXPECT_TRUE(engine->initialised);
    EXPECT_TRUE(Render::GetRenderEngine()->GetEngineImpl()->IsStarted());
    ASSERT_TRUE(engine->catalog);
    EXPECT_EQ(std::u16string(engine->catalog->GetLibraryPath().GetString()), u"/nowhere/lib/catalog.dll");
    EXPECT_EQ(std::u16string(engine->GetResourceFolder().GetString()), u"/nowhere/lib");
    EXPECT_EQ(std::u16string(engine->catalog->GetPresetName(300).GetString()), u"Rectangle");
    EXPECT_TRUE(engine->catalog->GetPresetName(301).IsEmpty());

    // No catalog library registered yet: the catalog stays empty.
    engine->catalog->Load();
    EXPECT_EQ(engine->catalog->GetCount(), 0u);
    EXPECT_EQ(fake->loads, 0);

    // The library's resource bytes go to the loader whole; its forms become the entries.
    HMODULE lib = QelRegisterModule(u"catalog.dll");
    const std::u16string fixture = u"" QEL_TEST_DATA_DIR "/shape/catalog-fixture.xml";
    QelRegisterResourceFile(lib, u"XML_BINARY", MAKEINTRESOURCEW(101), fixture.c_str());
    engine->catalog->Load();
    EXPECT_EQ(fake->loads, 1);
    EXPECT_EQ(fake->bytes, "<catalog/>");
    EXPECT_EQ(engine->catalog->GetCount(), 3u);

    // A relative folder never reaches the current directory.
    engine->Initialize(loader, 914400.0f, CQelStringW(u"lib"), names);
    EXPECT_EQ(engine->catalog->GetLibraryPath().GetString()[0], u'/');
    EXPECT_EQ(engine->catalog->GetCount(), 0u); // a fresh, unloaded catalog

    engine->Uninitialize();
    EXPECT_FALSE(engine->initialised);
    EXPECT_FALSE(Render::GetRenderEngine()->GetEngineImpl()->IsStarted());
    EXPECT_FALSE(engine->catalog);
    EXPECT_EQ(engine->unitsPerInch, 914400.0f);
    // The folder outlives the shut-down: resources are still found there.
    EXPECT_EQ(std::u16string(engine->GetResourceFolder().GetString()), u"lib");
    engine->resourceFolder = folderBefore;
    QelRegisterResourceFile(lib, u"XML_BINARY", MAKEINTRESOURCEW(101), nullptr);
}
