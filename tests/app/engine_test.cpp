#include "app/engine.h"
#include "apptestsupport.h"
#include "commands/actionmanager.h"
#include "foundation/ui/messagebox.h"
#include "platform/win/resource.h"
#include "shape/form/shapeengine.h"

namespace EngineTest {

class Engine : public SettingsFiles
{};

TEST_F(Engine, IsTheProcessEngineFromCreationToRelease)
{
    EXPECT_EQ(GetEngine(), nullptr);
    CZorEngine* engine = CreateEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(GetEngine(), engine);
    EXPECT_EQ(GetZorEngine(), engine);
    EXPECT_EQ(GetCommandEngine(), engine);
    EXPECT_EQ(engine->GetActionManager()->GetEngine(), engine);
    EXPECT_EQ(engine->GetGlobal(), GlobalObject());
    EXPECT_EQ(engine->GetGlobal(), engine->GetGlobal());
    engine->AddRef();
    EXPECT_EQ(engine->Release(), 1u);
    EXPECT_EQ(engine->Release(), 0u);
    // Nothing points at the released engine.
    EXPECT_EQ(GetEngine(), nullptr);
    EXPECT_EQ(GetZorEngine(), nullptr);
    EXPECT_EQ(GetCommandEngine(), nullptr);
}

TEST_F(Engine, StartsAndStopsTheEnginesInOrder)
{
    CZorEngine* engine = CreateEngine();
    ASSERT_NE(engine, nullptr);
    // Releasing what was never loaded, and a shut-down after Initialize, stop
    // nothing.
    engine->ReleaseDefaultResources();
    EXPECT_EQ(engine->Initialize(nullptr), 1);
    EXPECT_EQ(engine->IsInitialized(), 1);
    EXPECT_EQ(engine->AreDefaultResourcesLoaded(), 0);
    engine->Shutdown();
    EXPECT_EQ(engine->IsInitialized(), 0);

    const std::string leftover = folder + "/leftover.tmp";
    WriteText(leftover, "x");
    engine->AddTemporaryFile(std::u16string(leftover.begin(), leftover.end()).c_str());
    EXPECT_EQ(engine->InitializeEx(914400.0f, nullptr, nullptr), 1);
    EXPECT_EQ(engine->AreDefaultResourcesLoaded(), 1);
    EXPECT_TRUE(Qel::Shape::ShapeEngine::Instance()->initialised);
    engine->Shutdown();
    EXPECT_FALSE(Qel::Shape::ShapeEngine::Instance()->initialised);
    EXPECT_EQ(engine->AreDefaultResourcesLoaded(), 0);
    EXPECT_EQ(engine->GetTemporaryFileCount(), 0u);
    EXPECT_TRUE(ReadText(leftover).empty()); // deleted
    EXPECT_FALSE(engine->GetGlobal()->GetFontColorBrush()->IsSet());
    engine->ReleaseDefaultResources(); // twice: nothing
    engine->Release();
}

TEST_F(Engine, CommandConditions)
{
    CZorEngine* engine = CreateEngine();
    const struct
    {
        DWORD word0, word1;
        int optionsEnabled, commandBlock, expected;
    } cases[] = {
        {0, 0, 1, 0, 1},           {0x80000000u, 0, 1, 0, 0}, {0x7FFFFFFFu, 0, 1, 0, 1},
        {0, 0x20, 0, 0, 0},        {0, 0x20, 1, 0, 1},        {0, 0x40, 1, 1, 0},
        {0, 0x40, 1, 0, 1},        {0, 0x20000040, 1, 1, 0},  {0, 0x20000000, 0, 1, 1},
        {0xFFFFFFFFu, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        engine->GetAdminSettings()->optionsEnabled = c.optionsEnabled;
        engine->GetGlobal()->SetCommandBlockFlag(c.commandBlock);
        const DWORD words[2] = {c.word0, c.word1};
        EXPECT_EQ(engine->CheckCommandConditions(nullptr, words), c.expected)
            << std::hex << c.word0 << " " << c.word1;
    }
    engine->GetGlobal()->SetCommandBlockFlag(0);
    EXPECT_EQ(engine->CheckFirstCondition(nullptr, 0), 1);
    EXPECT_EQ(engine->CheckFirstCondition(nullptr, 0x80000001u), 0);

    // The manager asks the engine: the memo commands go off while the
    // command block is set.
    IQelActionModule* module = CreateActionRuzuModule();
    engine->GetActionManager()->AddModule(module);
    module->Release();
    engine->GetAdminSettings()->optionsEnabled = 1;
    const QelCommandRecord sync{34515, nullptr}, memo{34469, nullptr};
    EXPECT_EQ(engine->GetActionManager()->IsEnabled(&sync), 1);
    engine->GetGlobal()->SetCommandBlockFlag(1);
    EXPECT_EQ(engine->GetActionManager()->IsEnabled(&sync), 1);
    EXPECT_EQ(engine->GetActionManager()->ExecuteCommand(&memo), kActionFailed);
    engine->GetGlobal()->SetCommandBlockFlag(0);
    engine->Release();
}

TEST_F(Engine, PresetMessageBoxAnswersComeFromTheManager)
{
    CZorEngine* engine = CreateEngine();
    EXPECT_EQ(GetPresetMessageBoxAnswer(MB_YESNO), 0);
    engine->GetActionManager()->SetMessageBoxAnswers(0x00020000); // the "No" of a yes/no box
    EXPECT_EQ(GetPresetMessageBoxAnswer(MB_YESNO), IDNO);
    engine->Release();
    EXPECT_EQ(GetPresetMessageBoxAnswer(MB_YESNO), 0);
}

TEST_F(Engine, TheApplicationTitle)
{
    QelLoadProgramStringTable();
    CZorEngine* engine = CreateEngine();
    const std::u16string title = engine->GetApplicationTitle();
    EXPECT_EQ(title, u"Pellimore Viewer");
    EXPECT_EQ(engine->GetApplicationTitle(), engine->GetApplicationTitle()); // worked out once
    engine->Release();
}

} // namespace EngineTest
