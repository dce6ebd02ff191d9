#include "app/files/docload.h"
#include "app/program/engine.h"
#include "app/program/engineframes.h"
#include "app/settings/adminsettings.h"
#include "app/settings/registrypaths.h"
#include "app/window/tooltipcontentholder.h"
#include "apptestsupport.h"
#include "commands/actionmanager.h"
#include "commands/ruzuhost.h"
#include "foundation/ui/messagebox.h"
#include "platform/base/baselibrary.h"
#include "platform/base/convert.h"
#include "platform/base/processobject.h"
#include "platform/win/resource.h"
#include "platform/win/window.h"
#include "print/dialog/tooltipcontent.h"
#include "shape/editor/galleryname.h"
#include "shape/form/shapeengine.h"

namespace EngineTest {

class Engine : public SettingsFiles
{};

TEST_F(Engine, IsTheProcessEngineFromCreationToRelease)
{
    EXPECT_EQ(GetEngine(), nullptr);
    CZorEngine* engine = CreateEngine().release();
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
    CZorEngine* engine = CreateEngine().release();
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
    // The document-serialize token is the process-wide object of its name,
    // made once; it outlives the engine's shut-down.
    void* token = GetDocSerializeToken();
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(GetDocSerializeToken(), token);
    EXPECT_EQ(QelGetProcessObject(u"Zor_DocSerialize"), token);
    EXPECT_TRUE(Qel::Shape::ShapeEngine::Instance()->initialised);
    engine->Shutdown();
    EXPECT_FALSE(Qel::Shape::ShapeEngine::Instance()->initialised);
    EXPECT_EQ(engine->AreDefaultResourcesLoaded(), 0);
    EXPECT_EQ(engine->GetTemporaryFileCount(), 0u);
    EXPECT_TRUE(ReadText(leftover).empty()); // deleted
    EXPECT_EQ(QelGetProcessObject(u"Zor_DocSerialize"), token);
    EXPECT_FALSE(engine->GetGlobal()->GetFontColorBrush()->IsSet());
    engine->ReleaseDefaultResources(); // twice: nothing
    engine->Release();
}

TEST_F(Engine, CommandConditions)
{
    CZorEngine* engine = CreateEngine().release();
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
    IQelActionModule* module = CreateActionRuzuModule().release();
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
    CZorEngine* engine = CreateEngine().release();
    EXPECT_EQ(GetPresetMessageBoxAnswer(MB_YESNO), 0);
    engine->GetActionManager()->SetMessageBoxAnswers(0x00020000); // the "No" of a yes/no box
    EXPECT_EQ(GetPresetMessageBoxAnswer(MB_YESNO), IDNO);
    engine->Release();
    EXPECT_EQ(GetPresetMessageBoxAnswer(MB_YESNO), 0);
}

namespace {

// A site whose main frame is window 7; no other frames.
class FrameSite final : public IZorEngineFrameSite
{
public:
    ProgressSink* GetProgress() override { return nullptr; }
    void RunFrameCommand(int* command) override { *command = 0; }
    HWND GetMainFrameWindow() override { return reinterpret_cast<HWND>(intptr_t(7)); }
    IZorFrame* GetFrame() override { return nullptr; }
    IZorFrame* GetNextFrame(int* position) override
    {
        *position = 0;
        return nullptr;
    }
};

// Two top-level windows: 3 of the viewer's class and 7, whose last active
// pop-up is the dialog 8 it owns.
class TwoFrames final : public IQelWindowSystem
{
public:
    static HWND h(intptr_t i) { return reinterpret_cast<HWND>(i); }
    HWND FindTopLevel(const WCHAR* cls, const WCHAR*) override
    {
        return std::u16string(cls) == u"TrelkViewerApp : 8.0" ? h(3) : nullptr;
    }
    HWND Owner(HWND w) override { return w == h(8) ? h(7) : nullptr; }
    HWND LastActivePopup(HWND w) override { return w == h(7) ? h(8) : w; }
    LONG Style(HWND w) override { return w == h(8) ? WS_POPUP : 0; }
    LONG ExStyle(HWND) override { return 0; }
};

} // namespace

// The program's message boxes belong to the main frame that the engine's
// site names, not to the first window of the viewer's class.
TEST_F(Engine, MessageBoxesAreOwnedFromTheSitesMainFrame)
{
    TwoFrames windows;
    QelSetWindowSystem(&windows);
    EXPECT_EQ(GetDialogOwnerWindow(), TwoFrames::h(3)); // no engine: found by class
    CZorEngine* engine = CreateEngine().release();
    FrameSite site;
    engine->SetSite(&site);
    EXPECT_EQ(GetDialogOwnerWindow(), TwoFrames::h(8)); // the site's frame's dialog
    engine->SetSite(nullptr);
    EXPECT_EQ(GetDialogOwnerWindow(), TwoFrames::h(3));
    engine->Release();
    QelSetWindowSystem(nullptr);
}

TEST_F(Engine, TheApplicationTitle)
{
    QelLoadProgramStringTable();
    CZorEngine* engine = CreateEngine().release();
    const std::u16string title = engine->GetApplicationTitle();
    EXPECT_EQ(title, u"Pellimore Viewer");
    EXPECT_EQ(engine->GetApplicationTitle(), engine->GetApplicationTitle()); // worked out once
    // Started, the engine gives the base library the title (the skin
    // preview's mock window carries it).
    QelSetAppTitle(u"");
    EXPECT_EQ(engine->Initialize(nullptr), 1);
    EXPECT_EQ(GetQelAppTitle(), title);
    engine->Shutdown();
    engine->Release();
}

TEST(StaticTables, GalleryNamesAndInkPens)
{
    QelLoadProgramStringTable();
    const HMODULE strings = QelGetProgramInstance();
    // Every row's display name is its string; the look-up is exact.
    for (int row = 0; row < Qel::Shape::kGalleryNameCount; ++row) {
        const CQelStringW shown = Qel::Shape::GalleryDisplayName(Qel::Shape::GalleryName(row), strings);
        EXPECT_TRUE(shown.IsEqual(Qel::Shape::GalleryName(row))) << row;
    }
    EXPECT_EQ(Qel::Shape::GalleryName(7), std::u16string(u"Deep Sea"));
    WCHAR text[64] = {};
    LoadResourceString(strings, 25402, text, 64);
    EXPECT_EQ(std::u16string(text), u"Deep Sea");
    for (const WCHAR* name : {u"deep sea", u"Deep Sea ", u"Strategy", u""})
        EXPECT_TRUE(Qel::Shape::GalleryDisplayName(name, strings).IsEmpty());
    EXPECT_EQ(Qel::Shape::GalleryName(41), nullptr);

    // Two red pens, opaque, and two yellow ones at 0.7; a new colour keeps
    // the pen's alpha and width.
    const struct
    {
        COLORREF color;
        float alpha;
        int width;
    } pens[] = {{RGB(255, 0, 0), 1.0f, 3},
                {RGB(255, 0, 0), 1.0f, 5},
                {RGB(255, 255, 0), 0.7f, 5},
                {RGB(255, 255, 0), 0.7f, 32}};
    for (int i = 0; i < 4; ++i) {
        const ZorInkPenPreset pen = GetInkPenPreset(i);
        EXPECT_EQ(pen.color, pens[i].color) << i;
        EXPECT_EQ(pen.alpha, pens[i].alpha) << i;
        EXPECT_EQ(pen.width, pens[i].width) << i;
    }
    SetInkPenColor(3, RGB(0, 0, 255));
    EXPECT_EQ(GetInkPenPreset(3).color, RGB(0, 0, 255));
    EXPECT_EQ(GetInkPenPreset(3).alpha, 0.7f);
    EXPECT_EQ(GetInkPenPreset(3).width, 32);
    SetInkPenColor(3, RGB(255, 255, 0));
    SetInkPenColor(4, RGB(1, 2, 3)); // no such pen
    EXPECT_EQ(GetInkPenPreset(4).color, RGB(255, 0, 0));
}

TEST(StaticTables, TheTooltipProviderIsMadeOnlyWhenNoneIsThere)
{
    {
        CZorToolTipContentHolder holder;
        void* made = holder.Acquire();
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(holder.Created());
        EXPECT_EQ(QelGetProcessObject(kTooltipContentKey), made);
        EXPECT_EQ(holder.Acquire(), made);
        // No settings file: no tooltip, and nothing breaks.
        EXPECT_EQ(static_cast<CZorTooltipContent*>(made)->Find(34566), nullptr);
        // The program's own provider drops its tooltips when the hotkey
        // set changes.
        EXPECT_EQ(QelGetSharedTooltipCache(), &holder);
        QelGetSharedTooltipCache()->DropCachedTooltips();
        EXPECT_EQ(static_cast<CZorTooltipContent*>(made)->CachedCount(), 0u);
    }
    EXPECT_EQ(QelGetProcessObject(kTooltipContentKey), nullptr); // removed (and deleted) at the end
    EXPECT_EQ(QelGetSharedTooltipCache(), nullptr);

    // Another module's provider is used as it is and left alone.
    static int other = 0;
    ASSERT_EQ(QelCreateProcessObject(kTooltipContentKey, [] { return static_cast<void*>(&other); }), &other);
    {
        CZorToolTipContentHolder holder;
        EXPECT_EQ(holder.Acquire(), &other);
        EXPECT_FALSE(holder.Created());
    }
    EXPECT_EQ(QelGetProcessObject(kTooltipContentKey), &other);
    EXPECT_TRUE(QelRemoveProcessObject(kTooltipContentKey));
}

// Lines of a settings file: a DWORD or a text value under a key.
std::string Dword(const char* key, const char* name, DWORD value)
{
    char line[96];
    std::snprintf(line, sizeof line, "\"%s\"=dword:%08X\n", name, unsigned(value));
    return std::string("[") + key + "]\n" + line + "\n";
}

std::string Text(const char* key, const char* name, const char* text)
{
    std::string line = std::string("[") + key + "]\n\"" + name + "\"=hex(1):";
    for (const char* c = text;; ++c) {
        char bytes[8];
        std::snprintf(bytes, sizeof bytes, "%02X,00", unsigned(BYTE(*c)));
        line += bytes;
        if (!*c) break;
        line += ',';
    }
    return line + "\n\n";
}

constexpr const char* kProgramKey = "Software\\Brimvale\\PellimoreViewer\\Program";
constexpr const char* kPolicyKey = "Software\\Policies\\Marrowdell\\PellimoreViewer\\Program";
constexpr const char* kAppStateKey =
    "Software\\Brimvale\\PellimoreViewer\\8.0\\PellimoreViewerFrame\\AppState";
constexpr const char* kFrameKey = "Software\\Brimvale\\PellimoreViewer\\8.0\\PellimoreViewerFrame_enu";
constexpr const char* kFramePolicyKey =
    "Software\\Policies\\Marrowdell\\PellimoreViewer\\8.0\\PellimoreViewerFrame_enu";
constexpr const char* kExecuteKey = "Software\\QEL\\Shared\\ExecuteOption";

class AdminSettings : public SettingsFiles
{
protected:
    // A fresh pair of settings files: the machine's text, then the user's
    // values written through the store.
    void Files(const std::string& machineText, int step)
    {
        const std::string suffix = std::to_string(step);
        QelRegistrySetFiles(user + suffix, machine + suffix);
        WriteText(machine + suffix, machineText);
    }
    static void UserDword(const char* key, const WCHAR* name, DWORD value)
    {
        CQelRegistry registry(QelUtf8ToUtf16(key).c_str(), HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.WriteDwordValue(nullptr, name, value));
    }
    static void UserText(const char* key, const WCHAR* name, const WCHAR* text)
    {
        CQelRegistry registry(QelUtf8ToUtf16(key).c_str(), HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.WriteStringValue(nullptr, name, text));
    }
    static bool ReadUserDword(const char* key, const WCHAR* name, DWORD& value)
    {
        CQelRegistry registry(QelUtf8ToUtf16(key).c_str(), HKEY_CURRENT_USER);
        return registry.GetDwordValue(nullptr, name, &value) != FALSE;
    }
};

TEST_F(AdminSettings, MachineOptionsAreCopiedOnlyWhenTheMachineAsks)
{
    EXPECT_EQ(LanguageSuffixedKey(u"A\\B\\"), u"A\\B_enu");
    EXPECT_EQ(LanguageSuffixedKey(u""), u"");
    const std::string options = Dword(kProgramKey, "OptionFileAutoSave", 0) +
                                Dword(kProgramKey, "GrayoutOption", 1) +
                                Dword(kAppStateKey, "SaveDocumenFormat", 3) +
                                Text(kFrameKey, "DefaultToolbarSet", "DefaultSet_Office8");
    const struct
    {
        LONG defineAction; // -1: absent
        bool copied;
    } cases[] = {{-1, false}, {0, false}, {1, true}, {2, false}};
    int step = 0;
    for (const auto& c : cases) {
        Files(options +
                  (c.defineAction >= 0 ? Dword(kProgramKey, "DefineAction", DWORD(c.defineAction)) : ""),
              ++step);
        CopyMachineOptions();
        DWORD autoSave = 7, grayout = 7, format = 7;
        EXPECT_EQ(ReadUserDword(kProgramKey, u"OptionFileAutoSave", autoSave), c.copied) << c.defineAction;
        EXPECT_EQ(ReadUserDword(kProgramKey, u"GrayoutOption", grayout), c.copied);
        EXPECT_EQ(ReadUserDword(kAppStateKey, u"SaveDocumenFormat", format), c.copied);
        CQelRegistry frame(QelUtf8ToUtf16(kFrameKey).c_str(), HKEY_CURRENT_USER);
        std::u16string set;
        EXPECT_EQ(frame.GetStringValue(nullptr, u"DefaultToolbarSet", set) != FALSE, c.copied);
        if (c.copied) {
            EXPECT_EQ(autoSave, 0u);
            EXPECT_EQ(grayout, 1u);
            EXPECT_EQ(format, 3u);
            EXPECT_EQ(set, u"DefaultSet_Office8");
        }
        // Options the machine does not have are not written.
        DWORD backup = 0;
        EXPECT_FALSE(ReadUserDword(kProgramKey, u"OptionFileBackup", backup));
    }
}

TEST_F(AdminSettings, TheRecordTakesTheFirstPlaceThatHasEachValue)
{
    const struct
    {
        LONG userPolicy, userValue, machineValue; // -1: absent
        int expected;
    } grayout[] = {
        {-1, -1, 1, 0}, {-1, 0, 1, 1}, {1, 0, 0, 0}, {-1, -1, -1, 1}, {-1, 5, -1, 0},
    };
    int step = 10;
    for (const auto& c : grayout) {
        Files(c.machineValue >= 0 ? Dword(kProgramKey, "GrayoutOption", DWORD(c.machineValue)) +
                                        Dword(kProgramKey, "GrayoutUserSeting", DWORD(c.machineValue))
                                  : "",
              ++step);
        if (c.userPolicy >= 0) UserDword(kPolicyKey, u"GrayoutOption", DWORD(c.userPolicy));
        if (c.userPolicy >= 0) UserDword(kPolicyKey, u"GrayoutUserSeting", DWORD(c.userPolicy));
        if (c.userValue >= 0) UserDword(kProgramKey, u"GrayoutOption", DWORD(c.userValue));
        if (c.userValue >= 0) UserDword(kProgramKey, u"GrayoutUserSeting", DWORD(c.userValue));
        ZorAdminSettings settings;
        ReadAdminSettings(settings, nullptr);
        EXPECT_EQ(settings.optionsEnabled, c.expected) << c.userPolicy << c.userValue << c.machineValue;
        EXPECT_EQ(settings.userSettingsEnabled, c.expected);
    }

    // The default toolbar set: the policy key before the frame key, names
    // compared exactly; anything else keeps the kind.
    const struct
    {
        const WCHAR* policy;
        const WCHAR* frame;
        int expected;
    } sets[] = {
        {nullptr, u"DefaultSet", 1},
        {nullptr, u"DefaultSet_Office8", 2},
        {u"DefaultSet", u"DefaultSet_Office8", 1},
        {nullptr, u"defaultset", 0},
        {u"Other", u"DefaultSet", 0},
        {nullptr, nullptr, 0},
    };
    for (const auto& c : sets) {
        Files("", ++step);
        if (c.policy) UserText(kFramePolicyKey, u"DefaultToolbarSet", c.policy);
        if (c.frame) UserText(kFrameKey, u"DefaultToolbarSet", c.frame);
        ZorAdminSettings settings;
        ReadAdminSettings(settings, nullptr);
        EXPECT_EQ(settings.toolbarSetKind, c.expected);
    }
}

TEST_F(AdminSettings, OnlineServiceAndExecuteOptions)
{
    const struct
    {
        LONG disable;
        int enabled;
    } online[] = {{-1, 1}, {1, 0}, {2, 1}, {0, 1}};
    int step = 30;
    for (const auto& c : online) {
        Files(c.disable >= 0 ? Dword(kExecuteKey, "DisableOnlineService", DWORD(c.disable)) : "", ++step);
        CZorEngine* engine = CreateEngine().release();
        EXPECT_EQ(engine->Initialize(nullptr), 1);
        EXPECT_EQ(engine->IsOnlineServiceEnabled(), c.enabled) << c.disable;
        engine->Shutdown();
        engine->Release();
    }

    // Usage data and the crash reporter are off and the crash record on
    // until the settings say otherwise; the user's value wins.
    Files("", ++step);
    ReadExecuteOptions();
    EXPECT_EQ(GetQelExecuteOption(0), 0u);
    EXPECT_EQ(GetQelExecuteOption(3), 0u);
    EXPECT_EQ(GetQelExecuteOption(7), 1u);
    Files(Dword(kExecuteKey, "UsageData", 1) + Dword(kExecuteKey, "CrashRecord", 0) +
              Dword(kExecuteKey, "CrashReporter", 1),
          ++step);
    UserDword(kExecuteKey, u"CrashReporter", 0);
    ReadExecuteOptions();
    EXPECT_EQ(GetQelExecuteOption(0), 1u);
    EXPECT_EQ(GetQelExecuteOption(3), 0u);
    EXPECT_EQ(GetQelExecuteOption(7), 0u);
    for (int option : {0, 3, 7})
        QelSetExecuteOption(option, 0);
}

} // namespace EngineTest
