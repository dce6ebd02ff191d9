// CZorViewerApp: the program's application object. The entry point hands it
// the command line; it starts the program in a fixed order (version check of
// the base library, module initialisation, engine and actions, command
// line), runs the message loop only when start-up left something to show,
// and always shuts down in the reverse order.
//
// Its CZorBaseApp part keeps the process's list of frame windows (the first
// is the active one) and the action manager, and answers the frame library
// through the IQelBaseApp face.
#pragma once

#include "app/commandline/commandline.h"
#include "app/settings/viewerservices.h"
#include "frame/core/frameapp.h"
#include "frame/core/keysets.h"
#include "frame/manager/framewindowlist.h"
#include "platform/ui/messageloop.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CZorEngine;
class CZorSplashWnd;
class CZorViewerApp;

class CZorBaseApp : public IQelBaseApp
{
public:
    IQelBaseAppFrame* GetActiveFrame() override;
    IQelBaseAppFrame* GetFrameAt(int index) override;
    IQelBaseAppFrame* GetFrameById(UINT id) override;
    int AddFrame(IQelBaseAppFrame* frame) override;
    [[nodiscard]] BOOL RemoveFrame(IQelBaseAppFrame* frame) override;
    int GetFrameCount() override { return int(m_frames.size()); }
    void ActivateFrame(IQelBaseAppFrame* frame) override;
    int GetValue(int which) override { return m_values[which == 1 ? 1 : 0]; }
    void SetValue(int which, int value) override { m_values[which == 1 ? 1 : 0] = value; }
    IQelActionManager* GetActionManager() override { return m_actionManager; }
    void DeferDelete(CQelDeferredDelete* object) override;
    // Made on the first request; frames enter it when added and leave it
    // when removed, and move to its front when activated.
    CQelFrameWindowList* GetFrameWindowList() override;
    // Every frame lays its bars out and paints again (a new skin).
    void RefreshFrames() override;

    void SetOwner(CZorViewerApp* app) { m_owner = app; }
    void SetActionManager(IQelActionManager* manager) { m_actionManager = manager; }
    CZorEngine* GetEngine() const { return m_engine; }
    void SetEngine(CZorEngine* engine) { m_engine = engine; }
    // The hotkey sets' dispatcher: the action manager of the moment.
    IQelKeyDispatcher* GetKeyDispatcher() { return &m_keys; }

private:
    class XKeys final : public IQelKeyDispatcher
    {
    public:
        explicit XKeys(CZorBaseApp* owner) : m_owner(owner) {}
        int GetMenuText(UINT id, WCHAR* buffer, int size, int withAccelerator) override;
        int SetAcceleratorTable(const DWORD* contexts, const QEL_ACCEL* entries, int count) override;

    private:
        CZorBaseApp* m_owner;
    };
    XKeys m_keys{this};
    int m_values[2] = {0, 0};
    std::vector<IQelBaseAppFrame*> m_frames;
    IQelActionManager* m_actionManager = nullptr;
    CZorEngine* m_engine = nullptr; // holds one reference while set
    CZorViewerApp* m_owner = nullptr;
    std::unique_ptr<CQelFrameWindowList> m_windowList;
};

class CZorMessageLoop;

class CZorViewerApp final : public IZorViewerProgram
{
public:
    // The answer of the base library's version question: true to go on.
    using VersionQuestion = std::function<bool(const std::u16string& text)>;

    CZorViewerApp();
    ~CZorViewerApp();
    CZorViewerApp(const CZorViewerApp&) = delete;
    CZorViewerApp& operator=(const CZorViewerApp&) = delete;

    // The entry point's work: start-up, the message loop when start-up asks
    // for it, shut-down; the result is the process's exit status.
    int Main(int argc, const char* const* argv);

    // Non-zero when the message loop must run.
    int InitInstance();
    // The program's icon for its windows, from the data folder.
    static void SetProgramIcons();
    // Runs the message loop of the calling thread until the quit message and
    // answers its code.
    int Run();
    // Shut-down; answers the exit status.
    int ExitInstance();

    // Message loop: the active frame's filter; idle work (true while more is
    // wanted); whether a message may start idle work again.
    [[nodiscard]] BOOL PreTranslateMessage(MSG* msg);
    bool OnIdle(int count);
    bool IsIdleMessage(const MSG* msg) const;

    // Deferred work of the frame library: objects deleted at the next idle
    // time, messages posted one per idle call.
    void DeferDelete(CQelDeferredDelete* object);
    size_t GetDeferredDeleteCount() const { return m_deferredDeletes.size(); }
    void DeferPostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    CZorBaseApp& GetBaseApp() { return m_baseApp; }
    IQelBaseApp* GetBaseAppFace() { return &m_baseApp; }
    HINSTANCE GetResourceInstance() const { return m_resources; }
    void SetVersionQuestion(VersionQuestion question) { m_versionQuestion = std::move(question); }
    void SetCommandLine(int argc, const char* const* argv);
    // What the command line asks for (read once by SetCommandLine).
    const ZorViewRequest& GetViewRequest() const { return m_request; }
    // The frame library's generic record of the same line, filled by
    // start-up (mode 0 before it); what the program does follows the
    // request above.
    const CQelFrameCommandLineInfo& GetFrameCommandLineInfo() const { return m_frameCommandLine; }
    void SetExitStatus(int status) override { m_exitStatus = status; }
    IQelActionManager* GetAppActions() override { return m_baseApp.GetActionManager(); }

    // The message loop of a thread while it runs (null otherwise).
    CZorMessageLoop* GetMessageLoop(std::thread::id thread);
    // The splash of start-up (null when none was shown or it is gone).
    CZorSplashWnd* GetSplash() const { return m_splash.get(); }
    // The splash's status line (nothing without a splash).
    void SetSplashStatus(const char16_t* text);

private:
    bool InitEngineAndActions();
    // Waits until the font system read ahead at start is ready.
    void WaitForFontSetup();
    void CloseAppContext();
    void DeleteDeferred();
    void DestroyFrames();

    std::vector<std::string> m_arguments;
    std::string m_program = "pellimore-viewer";
    ZorViewRequest m_request;
    CQelFrameCommandLineInfo m_frameCommandLine;
    int m_exitStatus = 0;
    HINSTANCE m_resources = nullptr;
    CZorBaseApp m_baseApp;
    std::vector<CQelDeferredDelete*> m_deferredDeletes;
    struct PostedMessage
    {
        HWND window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::deque<PostedMessage> m_postedMessages;
    VersionQuestion m_versionQuestion;
    std::mutex m_loopLock;
    std::map<std::thread::id, CZorMessageLoop*> m_loops;
    std::unique_ptr<CZorSplashWnd> m_splash;
    // Reads the font system while the window system starts (see Main).
    std::thread m_fontSetup;
};

// The message loop of the UI thread: idle calls and messages, each under its
// crash-recovery label. An exception that leaves either is caught there only
// while the recovery mode says the program recovers; otherwise it ends the
// program.
class CZorMessageLoop final : public IQelMessageLoopHandler
{
public:
    explicit CZorMessageLoop(CZorViewerApp& app) : m_app(app) {}
    // Runs until the quit message; answers its code.
    int Run();

    bool RunIdle() override;
    void RunMessage(const MSG& msg) override;

private:
    CZorViewerApp& m_app;
    int m_idleCount = 0;
};

// The application object of the process (null while there is none).
CZorViewerApp* GetViewerApp();

// The base library version check: passes when the found version (two
// words: major << 16 | minor, build << 16 | revision) is 8.11.2.1232 or
// later; otherwise the question decides.
bool CheckCommonLibraryVersion(DWORD mostSignificant, DWORD leastSignificant,
                               const CZorViewerApp::VersionQuestion& question);
