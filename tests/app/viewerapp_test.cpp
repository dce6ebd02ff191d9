#include "app/commandline/commandline.h"
#include "app/program/engine.h"
#include "app/program/viewerapp.h"
#include "apptestsupport.h"
#include "commands/actionmanager.h"
#include "frame/core/keysets.h"
#include "platform/base/recovery.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "ruzu/view/ruzukeytable.h"

#include <stdexcept>

namespace ViewerAppTest {

class Frame final : public IQelBaseAppFrame
{
public:
    explicit Frame(UINT id) : id(id) {}
    UINT GetFrameId() override { return id; }
    void SetFrameIndex(int i) override { index = i; }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        filtered.push_back(msg->message);
        seenLabel = QelGetRecoveryName() ? QelGetRecoveryName() : u"";
        if (throwOnMessage && msg->message == throwOnMessage) throw std::runtime_error("filter failed");
        if (msg->message == WM_USER + 9) PostQuitMessage(4);
        return TRUE;
    }
    BOOL WantsIdle() override { return wantsIdle; }
    void OnIdle() override
    {
        ++idleCalls;
        idleLabel = QelGetRecoveryName() ? QelGetRecoveryName() : u"";
        if (throwOnIdle) {
            throwOnIdle = false;
            // Something to wake the loop after the failed idle call.
            PostMessageW(nullptr, WM_USER + 3, 0, 0);
            throw std::runtime_error("idle failed");
        }
        if (quitFromIdle) PostMessageW(nullptr, WM_USER + 9, 0, 0);
    }
    UINT id;
    int index = -1;
    BOOL wantsIdle = FALSE;
    int idleCalls = 0;
    UINT throwOnMessage = 0;
    bool throwOnIdle = false;
    bool quitFromIdle = false;
    std::vector<UINT> filtered;
    std::u16string seenLabel, idleLabel;
};

int g_deleted = 0;
struct Deferred final : CQelDeferredDelete
{
    ~Deferred() override { ++g_deleted; }
};

// A window whose procedure runs the application's idle pass, as a nested
// loop (a dialog, a wait) inside a message does.
struct NestedIdleWindow final : IQelWindowProc
{
    explicit NestedIdleWindow(CZorViewerApp& app) : app(app) {}
    LRESULT WindowProc(HWND, UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_USER + 7) {
            depth = QelWindowProcDepth();
            app.OnIdle(0);
            deletedInside = g_deleted;
        }
        return 0;
    }
    CZorViewerApp& app;
    int depth = 0;
    int deletedInside = -1;
};

TEST(ViewerApp, DeferredObjectsOutliveAnIdlePassInsideAWindowProcedure)
{
    CZorViewerApp app;
    NestedIdleWindow proc(app);
    QelWindowCreate create;
    create.proc = &proc;
    const HWND window = QelCreateWindow(create);
    ASSERT_NE(window, nullptr);
    g_deleted = 0;
    app.DeferDelete(new Deferred);
    EXPECT_EQ(QelWindowProcDepth(), 0);
    SendMessageW(window, WM_USER + 7, 0, 0);
    EXPECT_EQ(proc.depth, 1);
    EXPECT_EQ(proc.deletedInside, 0);
    EXPECT_EQ(app.GetDeferredDeleteCount(), 1u);
    // The next pass outside every procedure deletes it.
    app.OnIdle(0);
    EXPECT_EQ(g_deleted, 1);
    DestroyWindow(window);
}

// The same inside a nested pass of the main context: an event handler runs
// a loop of its own (a message box) whose pass runs the application's idle.
TEST(ViewerApp, DeferredObjectsOutliveAnIdlePassOfANestedLoop)
{
    struct Nested
    {
        CZorViewerApp* app;
        int deletedInside = -1;
    };
    CZorViewerApp app;
    Nested nested{&app};
    g_deleted = 0;
    app.DeferDelete(new Deferred);
    auto outer = [](gpointer data) -> gboolean {
        auto* n = static_cast<Nested*>(data);
        g_idle_add(
            +[](gpointer d) -> gboolean {
                auto* m = static_cast<Nested*>(d);
                m->app->OnIdle(0);
                m->deletedInside = g_deleted;
                return G_SOURCE_REMOVE;
            },
            n);
        while (n->deletedInside < 0)
            g_main_context_iteration(nullptr, TRUE);
        return G_SOURCE_REMOVE;
    };
    g_idle_add(+outer, &nested);
    while (nested.deletedInside < 0)
        g_main_context_iteration(nullptr, TRUE);
    EXPECT_EQ(nested.deletedInside, 0);
    EXPECT_EQ(app.GetDeferredDeleteCount(), 1u);
    app.OnIdle(0);
    EXPECT_EQ(g_deleted, 1);
}

TEST(ViewerApp, TheBaseLibraryVersionCheck)
{
    int asked = 0;
    auto answer = [&](bool yes) {
        return [&asked, yes](const std::u16string& text) {
            ++asked;
            EXPECT_NE(text.find(u"8.11.2.1232 or higher"), std::u16string::npos);
            EXPECT_NE(text.find(u"current version : 8.11.2.1231"), std::u16string::npos);
            return yes;
        };
    };
    const DWORD ms = 8u << 16 | 11u;
    EXPECT_TRUE(CheckCommonLibraryVersion(ms, 2u << 16 | 1232u, answer(false)));
    EXPECT_TRUE(CheckCommonLibraryVersion(ms, 3u << 16, answer(false)));
    EXPECT_TRUE(CheckCommonLibraryVersion(9u << 16, 0, answer(false)));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(CheckCommonLibraryVersion(ms, 2u << 16 | 1231u, answer(false)));
    EXPECT_TRUE(CheckCommonLibraryVersion(ms, 2u << 16 | 1231u, answer(true)));
    EXPECT_EQ(asked, 2);
    // The question is the base library's own text (the user's locale is the
    // library's), the program's words only where that text is missing.
    std::u16string asked300;
    ASSERT_TRUE(QelLoadProgramStringTable());
    EXPECT_FALSE(CheckCommonLibraryVersion(ms, 2u << 16 | 1231u, [&](const std::u16string& text) {
        asked300 = text;
        return false;
    }));
    EXPECT_NE(asked300.find(u"Do you want to continue?"), std::u16string::npos);
    EXPECT_NE(asked300.find(u"8.11.2.1232 or higher"), std::u16string::npos);
    EXPECT_NE(asked300.find(u"current version : 8.11.2.1231"), std::u16string::npos);
}

TEST(ViewerApp, FrameList)
{
    CZorBaseApp app;
    Frame a(10), b(20), c(30);
    EXPECT_EQ(app.GetActiveFrame(), nullptr);
    EXPECT_EQ(app.AddFrame(&a), 1);
    EXPECT_EQ(app.AddFrame(&b), 2);
    EXPECT_EQ(app.AddFrame(&c), 3);
    EXPECT_EQ(c.index, 2);
    EXPECT_EQ(app.GetActiveFrame(), &a);
    // Activating swaps with the first; the others stay where they are.
    app.ActivateFrame(&c);
    EXPECT_EQ(app.GetFrameAt(0), &c);
    EXPECT_EQ(app.GetFrameAt(1), &b);
    EXPECT_EQ(app.GetFrameAt(2), &a);
    EXPECT_EQ(app.GetFrameAt(3), nullptr);
    EXPECT_EQ(app.GetFrameAt(-1), nullptr);
    Frame stranger(40);
    app.ActivateFrame(&stranger);
    EXPECT_EQ(app.GetActiveFrame(), &c);
    EXPECT_EQ(app.GetFrameById(20), &b);
    EXPECT_EQ(app.GetFrameById(99), nullptr);
    EXPECT_TRUE(app.RemoveFrame(&b));
    EXPECT_FALSE(app.RemoveFrame(&b));
    EXPECT_EQ(app.GetFrameCount(), 2);
    app.SetValue(1, 5);
    EXPECT_EQ(app.GetValue(1), 5);
    EXPECT_EQ(app.GetValue(0), 0);
}

TEST(ViewerApp, IdleWork)
{
    CZorViewerApp app;
    Frame frame(1);
    frame.wantsIdle = TRUE;
    app.GetBaseApp().AddFrame(&frame);
    g_deleted = 0;
    app.DeferDelete(new Deferred);
    app.DeferPostMessage(nullptr, WM_USER + 5, 1, 2);

    // A deferred message is posted, one per call, before anything else.
    EXPECT_TRUE(app.OnIdle(0));
    MSG posted;
    ASSERT_TRUE(PeekMessageW(&posted, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(posted.message, WM_USER + 5u);
    EXPECT_EQ(frame.idleCalls, 0);
    // Count 0: the frames' idle calls and the deferred deletions.
    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_EQ(frame.idleCalls, 1);
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(app.GetDeferredDeleteCount(), 0u);
    EXPECT_TRUE(app.OnIdle(1));
    EXPECT_TRUE(app.OnIdle(2)); // trims the working set once
    EXPECT_TRUE(app.OnIdle(2)); // then counts as any call of count 2
    EXPECT_FALSE(app.OnIdle(3));
    EXPECT_EQ(frame.idleCalls, 1);

    MSG timer;
    timer.message = WM_TIMER;
    EXPECT_FALSE(app.IsIdleMessage(&timer));
    QelSetKeyState(VK_LBUTTON, true);
    EXPECT_TRUE(app.IsIdleMessage(&timer));
    QelSetKeyState(VK_LBUTTON, false);
    MSG move;
    move.message = WM_MOUSEMOVE;
    EXPECT_TRUE(app.IsIdleMessage(&move));
}

TEST(ViewerApp, TheMessageLoopLabelsItsSectionsAndRecoversOnlyWhenAsked)
{
    CZorViewerApp app;
    Frame frame(1);
    frame.throwOnMessage = WM_USER + 1;
    app.GetBaseApp().AddFrame(&frame);
    QelSetRecoveryName(u"before");
    QelSetRecoveryMode(QEL_RECOVERY_KEEP);
    PostMessageW(nullptr, WM_USER + 1, 0, 0);
    PostMessageW(nullptr, WM_USER + 1, 0, 0);
    PostMessageW(nullptr, WM_USER + 9, 0, 0);
    EXPECT_EQ(app.GetMessageLoop(std::this_thread::get_id()), nullptr);
    EXPECT_EQ(app.Run(), 4);
    EXPECT_EQ(app.GetMessageLoop(std::this_thread::get_id()), nullptr);
    // Both failing messages were handled: the loop went on to the quit.
    EXPECT_EQ(frame.filtered, (std::vector<UINT>{WM_USER + 1, WM_USER + 1, WM_USER + 9}));
    EXPECT_EQ(frame.seenLabel, u"Application message loop");
    EXPECT_EQ(std::u16string(QelGetRecoveryName()), u"before");

    // Recover once: the first failure is handled, and the mode asks again.
    frame.filtered.clear();
    QelSetRecoveryMode(QEL_RECOVERY_ONCE);
    PostMessageW(nullptr, WM_USER + 1, 0, 0);
    PostMessageW(nullptr, WM_USER + 9, 0, 0);
    EXPECT_EQ(app.Run(), 4);
    EXPECT_EQ(QelGetRecoveryMode(), QEL_RECOVERY_ARMED);
    EXPECT_EQ(frame.filtered.size(), 2u);

    // Idle work runs under its own label; a failed idle call is handled and
    // the next message starts idle work again.
    frame.wantsIdle = TRUE;
    frame.throwOnIdle = true;
    frame.quitFromIdle = true;
    QelSetRecoveryMode(QEL_RECOVERY_KEEP);
    EXPECT_EQ(app.Run(), 4);
    EXPECT_EQ(frame.idleCalls, 2);
    EXPECT_EQ(frame.idleLabel, u"Application idle");
    EXPECT_EQ(std::u16string(QelGetRecoveryName()), u"before");
    QelSetRecoveryMode(QEL_RECOVERY_OFF);
    QelSetRecoveryName(nullptr);
}

TEST(ViewerApp, AnUnhandledExceptionAsksToGoOnInSafeMode)
{
    // Recovery is on and nothing failed yet: the first failure asks (the
    // headless box answers its first button, recover), the loop goes on, and
    // the next failure is recovered without asking; after that it asks again.
    QelUiSetHeadless(true);
    CZorViewerApp app;
    Frame frame(1);
    frame.throwOnMessage = WM_USER + 1;
    app.GetBaseApp().AddFrame(&frame);
    QelSetRecoveryMode(1);
    PostMessageW(nullptr, WM_USER + 1, 0, 0);
    PostMessageW(nullptr, WM_USER + 9, 0, 0);
    EXPECT_EQ(app.Run(), 4);
    EXPECT_EQ(QelGetRecoveryMode(), QEL_RECOVERY_ONCE);
    PostMessageW(nullptr, WM_USER + 1, 0, 0);
    PostMessageW(nullptr, WM_USER + 9, 0, 0);
    EXPECT_EQ(app.Run(), 4);
    EXPECT_EQ(QelGetRecoveryMode(), QEL_RECOVERY_ARMED);
    EXPECT_EQ(frame.filtered.size(), 4u);
    QelSetRecoveryMode(QEL_RECOVERY_OFF);
    QelUiSetHeadless(false);
}

TEST(ViewerAppDeathTest, AnExceptionIsFatalWithoutRecovery)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CZorViewerApp app;
            Frame frame(1);
            frame.throwOnMessage = WM_USER + 1;
            app.GetBaseApp().AddFrame(&frame);
            QelSetRecoveryMode(QEL_RECOVERY_OFF);
            PostMessageW(nullptr, WM_USER + 1, 0, 0);
            app.Run();
        },
        "filter failed");
}

class StartUp : public SettingsFiles
{};

TEST_F(StartUp, StartsTheEngineRunsCommandsByIdAndShutsDown)
{
    CZorViewerApp app;
    app.SetCommandLine(1, std::vector<const char*>{"pellimore-viewer"}.data());
    EXPECT_EQ(app.InitInstance(), 0); // nothing to show: no message loop
    ASSERT_NE(GetEngine(), nullptr);
    IQelActionManager* manager = GetAppActionManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, GetEngine()->GetActionManager());
    EXPECT_EQ(manager->GetCommandCount("SlideRuzu"), 46);
    EXPECT_EQ(manager->GetAcceleratorCount(0), 0); // the empty default table
    // Commands run by id and by name; unknown ones fail cleanly.
    const QelCommandRecord quit{34499, nullptr}, unknown{12345, nullptr};
    EXPECT_EQ(manager->ExecuteCommand(&quit), 0); // not written yet: failure, not success
    EXPECT_EQ(manager->ExecuteCommand(&unknown), kActionFailed);
    EXPECT_EQ(manager->FindCommandId("RuzuQuit"), 34499u);
    EXPECT_EQ(manager->FindCommandId("NoSuchCommand"), 0u);
    WCHAR text[64];
    EXPECT_EQ(manager->GetMenuText(34564, text, 64, 0), 1);
    EXPECT_EQ(std::u16string(text), u"Print...");
    // The show's keys, as the main frame installs them.
    const DWORD showContext[] = {1, 0};
    ASSERT_EQ(manager->SetAcceleratorTable(showContext, GetRuzuAcceleratorTable(), -1), 1);
    EXPECT_EQ(manager->GetAcceleratorCount(1), 44);
    EXPECT_EQ(manager->GetMenuText(34497, text, 64, 1), 1);
    EXPECT_EQ(std::u16string(text), u"Show Help\tF1");
    EXPECT_EQ(manager->GetMenuText(34479, text, 64, 1), 1);
    EXPECT_EQ(std::u16string(text), u"Large Arrow Pointer\tCtrl+3");
    EXPECT_EQ(manager->GetTooltipText(34564, text, 64, 1, 1), 1);
    EXPECT_EQ(std::u16string(text), u"Print <Alt+P>");
    EXPECT_EQ(manager->GetTooltipText(34520, text, 64, 1, 1), 1);
    EXPECT_EQ(std::u16string(text), u"Next <N>"); // the first key bound to it
    // A hotkey set switched to (as the customisation sheet's theme page
    // does) reaches the program's commands: its keys are the main table's
    // then, and the next set's replace them.
    CQelKeySetStore& keys = QelGetKeySetStore();
    keys.Clear();
    for (const auto& [name, key] : {std::pair{u"Keys A", DWORD(0x70)}, std::pair{u"Keys B", DWORD(0x71)}}) {
        auto set = std::make_unique<CQelKeySet>(name);
        set->AddGroup(QelKeyCommandGroup{34564, {QEL_ACCEL{key, 0, 34564}}, u"Print"});
        keys.AddSet(std::move(set));
    }
    DWORD bound = 0;
    EXPECT_EQ(manager->FindAcceleratorBinding(34564, &bound, 0), 0);
    for (const auto& [name, key] : {std::pair{u"Keys B", DWORD(0x71)}, std::pair{u"Keys A", DWORD(0x70)}}) {
        ASSERT_TRUE(QelSwitchKeySet(name));
        ASSERT_EQ(manager->FindAcceleratorBinding(34564, &bound, 0), 1);
        EXPECT_EQ(LOWORD(bound), key);
    }
    keys.Clear();
    EXPECT_EQ(app.ExitInstance(), 1); // nothing could be shown
    EXPECT_EQ(GetEngine(), nullptr);
    EXPECT_EQ(GetAppActionManager(), nullptr);
    // The options were written once at the close.
    EXPECT_NE(ReadText(user).find("OptionEditUndoCount"), std::string::npos);

    // A second run in the same process starts from the settings written.
    CZorViewerApp again;
    again.SetCommandLine(1, std::vector<const char*>{"pellimore-viewer"}.data());
    EXPECT_EQ(again.InitInstance(), 0);
    EXPECT_NE(GetEngine(), nullptr);
    EXPECT_EQ(again.ExitInstance(), 1);
}

TEST_F(StartUp, AnsweringNoToTheVersionQuestionEndsBeforeTheEngine)
{
    CZorViewerApp app;
    // The found version is the required one, so nobody is asked: the check
    // passes. A refusing question is never reached.
    int asked = 0;
    app.SetVersionQuestion([&](const std::u16string&) {
        ++asked;
        return false;
    });
    app.SetCommandLine(1, std::vector<const char*>{"pellimore-viewer"}.data());
    app.InitInstance();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(app.ExitInstance(), 1); // it went on, and without a display had nothing to show
}

} // namespace ViewerAppTest
