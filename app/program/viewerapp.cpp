#include "app/program/viewerapp.h"

#include "app/commandline/shellcommand.h"
#include "app/crash/crashrecord.h"
#include "app/files/autosavestore.h"
#include "app/program/appcontext.h"
#include "app/program/engine.h"
#include "app/settings/adminsettings.h"
#include "app/startup/programstatics.h"
#include "app/window/splash.h"
#include "app/window/tooltipcontentholder.h"
#include "app/window/viewerbuttons.h"
#include "app/window/viewerframe.h"
#include "commands/actionmanager.h"
#include "foundation/string/qelstring.h"
#include "frame/controls/commandinfo.h"
#include "frame/core/framecmdline.h"
#include "frame/core/stores/imageset.h"
#include "platform/base/baselibrary.h"
#include "platform/base/convert.h"
#include "platform/base/locale.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/base/recovery.h"
#include "platform/base/usagedata.h"
#include "platform/gdiplus/startup.h"
#include "platform/ui/gtk/gtkui.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/moduledef.h"
#include "platform/win/resource.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <new>
#include <system_error>

namespace ZorViewerAppImpl {

std::atomic<CZorViewerApp*> g_app{nullptr};
std::atomic<bool> g_workingSetTrimmed{false};
// Tests run the message loop without a display.
bool g_runHeadlessLoop = false;

constexpr UINT kMessageBoxCaptionId = 4005;

// The oldest base library the program works with: 8.11.2.1232.
constexpr DWORD kRequiredMs = 8u << 16 | 11u;
constexpr DWORD kRequiredLs = 2u << 16 | 1232u;
// The base library's version question and the longest it is shown.
constexpr UINT kVersionQuestionText = 300;
constexpr size_t kVersionQuestionLength = 520;

// The base library's question (its string 300) when the user's locale is
// the library's; the program's own words otherwise, or when the library's
// text is missing.
std::u16string FormatVersionQuestion(DWORD foundMs, DWORD foundLs)
{
    const std::u16string common = QelPathToAbsolute(std::u16string(u"${Common}"));
    const int values[8] = {int(kRequiredMs >> 16),    int(kRequiredMs & 0xFFFF), int(kRequiredLs >> 16),
                           int(kRequiredLs & 0xFFFF), int(foundMs >> 16),        int(foundMs & 0xFFFF),
                           int(foundLs >> 16),        int(foundLs & 0xFFFF)};
    CQelStringW library;
    // The base library's texts are in the program's one string table.
    if (GetUserDefaultLCID() == QelGetUserLCID())
        library.LoadShortString(QelProgramStringModule(), kVersionQuestionText);
    if (!library.IsEmpty()) {
        CQelStringW text;
        text.Format(library.GetString(), values[0], values[1], values[2], values[3], common.c_str(),
                    values[4], values[5], values[6], values[7]);
        return std::u16string(text.GetString()).substr(0, kVersionQuestionLength);
    }
    char text[kVersionQuestionLength];
    std::snprintf(
        text, sizeof text,
        "The version of Common Library is low.\r\nPlease check install folder or update status.\r\nIt "
        "requires %d.%d.%d.%d or higher to work properly.\r\nIf you want to continue?\r\n\r\ncurrent "
        "common library folder : %s\r\ncurrent version : %d.%d.%d.%d",
        values[0], values[1], values[2], values[3], QelUtf16ToUtf8(common).c_str(), values[4], values[5],
        values[6], values[7]);
    return QelUtf8ToUtf16(text);
}

bool AskToContinue(const std::u16string& text)
{
    return QelMessageBox(nullptr, text.c_str(), u"Tolvira 2010", MB_YESNO) == IDYES;
}

// The font system (fontconfig's configuration and font list with the
// program's font rules), read on a thread of its own.
void SetUpFonts()
{
    try {
        if (Qel::Gdiplus::Startup() != Qel::Gdiplus::Status::Ok)
            QelLogWarning("the font system could not be set up");
    } catch (const std::bad_alloc&) {
        QelLogWarning("the font system could not be set up: out of memory");
    }
}

// Runs one section of the message loop; an exception that leaves it is
// handled here while the recovery mode says so. Otherwise it is the
// process's unhandled exception: the crash filter decides (with recovery on
// it asks whether to go on in safe mode), and the program ends unless it
// answers to go on.
template <class Section>
bool RunGuarded(Section&& section)
{
    try {
        section();
        return true;
    } catch (...) {
        if (QelRecoveryHandlesException()) return false;
        if (CrashExceptionFilter() == kFrameExceptionContinueExecution) return false;
        std::terminate();
    }
}

} // namespace ZorViewerAppImpl

bool CheckCommonLibraryVersion(DWORD mostSignificant, DWORD leastSignificant,
                               const CZorViewerApp::VersionQuestion& question)
{
    using namespace ZorViewerAppImpl;
    if (mostSignificant > kRequiredMs || (mostSignificant == kRequiredMs && leastSignificant >= kRequiredLs))
        return true;
    const std::u16string text = FormatVersionQuestion(mostSignificant, leastSignificant);
    return question ? question(text) : AskToContinue(text);
}

IQelBaseAppFrame* CZorBaseApp::GetActiveFrame()
{
    return m_frames.empty() ? nullptr : m_frames.front();
}

IQelBaseAppFrame* CZorBaseApp::GetFrameAt(int index)
{
    return index >= 0 && index < int(m_frames.size()) ? m_frames[size_t(index)] : nullptr;
}

IQelBaseAppFrame* CZorBaseApp::GetFrameById(UINT id)
{
    for (IQelBaseAppFrame* frame : m_frames)
        if (frame && frame->GetFrameId() == id) return frame;
    return nullptr;
}

CQelFrameWindowList* CZorBaseApp::GetFrameWindowList()
{
    if (!m_windowList) {
        m_windowList = std::make_unique<CQelFrameWindowList>();
        for (IQelBaseAppFrame* frame : m_frames)
            m_windowList->Add(dynamic_cast<CQelFrame*>(frame));
    }
    return m_windowList.get();
}

void CZorBaseApp::RefreshFrames()
{
    for (IQelBaseAppFrame* frame : m_frames) {
        auto* base = dynamic_cast<CQelFrame*>(frame);
        if (!base || !base->GetHwnd()) continue;
        if (CQelFrameBarManager* bars = base->GetBarManager()) {
            bars->ApplySkin();
            // The bars' items take their states again, each through its
            // bar's own visitor.
            bars->RefreshBars(nullptr);
            bars->RequestLayout();
        }
        base->UpdateFrameWindows();
    }
}

int CZorBaseApp::AddFrame(IQelBaseAppFrame* frame)
{
    if (!frame) return int(m_frames.size());
    m_frames.push_back(frame);
    GetFrameWindowList()->Add(dynamic_cast<CQelFrame*>(frame));
    frame->SetFrameIndex(int(m_frames.size()) - 1);
    return int(m_frames.size());
}

BOOL CZorBaseApp::RemoveFrame(IQelBaseAppFrame* frame)
{
    auto it = std::find(m_frames.begin(), m_frames.end(), frame);
    if (it == m_frames.end()) return FALSE;
    m_frames.erase(it);
    if (m_windowList) m_windowList->Remove(dynamic_cast<CQelFrame*>(frame));
    return TRUE;
}

void CZorBaseApp::DeferDelete(CQelDeferredDelete* object)
{
    if (m_owner)
        m_owner->DeferDelete(object);
    else
        delete object;
}

void CZorBaseApp::ActivateFrame(IQelBaseAppFrame* frame)
{
    auto it = std::find(m_frames.begin(), m_frames.end(), frame);
    if (it != m_frames.end()) std::iter_swap(m_frames.begin(), it);
    if (it != m_frames.end()) GetFrameWindowList()->ActivateFrame(dynamic_cast<CQelFrame*>(frame));
}

int CZorBaseApp::XKeys::GetMenuText(UINT id, WCHAR* buffer, int size, int withAccelerator)
{
    IQelActionManager* manager = m_owner->GetActionManager();
    return manager ? manager->GetMenuText(id, buffer, size, withAccelerator) : 0;
}

int CZorBaseApp::XKeys::SetAcceleratorTable(const DWORD* contexts, const QEL_ACCEL* entries, int count)
{
    IQelActionManager* manager = m_owner->GetActionManager();
    return manager ? manager->SetAcceleratorTable(contexts, entries, count) : 0;
}

CZorViewerApp::CZorViewerApp()
{
    m_baseApp.SetOwner(this);
    ZorViewerAppImpl::g_app.store(this);
    SetViewerProgram(this);
    QelSetFrameApp(&m_baseApp);
    QelSetKeyDispatcher(m_baseApp.GetKeyDispatcher());
}

CZorViewerApp::~CZorViewerApp()
{
    WaitForFontSetup();
    m_splash.reset();
    DestroyFrames();
    DeleteDeferred();
    CloseAppContext();
    if (QelGetFrameApp() == &m_baseApp) QelSetFrameApp(nullptr);
    if (QelGetKeyDispatcher() == m_baseApp.GetKeyDispatcher()) QelSetKeyDispatcher(nullptr);
    if (GetViewerProgram() == this) SetViewerProgram(nullptr);
    CZorViewerApp* self = this;
    ZorViewerAppImpl::g_app.compare_exchange_strong(self, nullptr);
}

CZorViewerApp* GetViewerApp()
{
    return ZorViewerAppImpl::g_app.load();
}

void CZorViewerApp::SetCommandLine(int argc, const char* const* argv)
{
    m_arguments.clear();
    for (int i = 0; i < argc; ++i)
        m_arguments.emplace_back(argv && argv[i] ? argv[i] : "");
    if (!m_arguments.empty() && !m_arguments[0].empty()) {
        const size_t slash = m_arguments[0].find_last_of('/');
        m_program = slash == std::string::npos ? m_arguments[0] : m_arguments[0].substr(slash + 1);
    }
    std::vector<const char*> pointers;
    for (const std::string& a : m_arguments)
        pointers.push_back(a.c_str());
    m_request = ParseViewRequest(int(pointers.size()), pointers.data());
}

int CZorViewerApp::Main(int argc, const char* const* argv)
{
    QelInstallGtkUi();
    BuildProgramStatics();
    SetCommandLine(argc, argv);
    switch (m_request.result) {
    case ZorViewRequest::Result::Help:
        std::fputs(ZorCommandLineUsage(m_program.c_str()).c_str(), stdout);
        return 0;
    case ZorViewRequest::Result::Usage:
        std::fprintf(stderr, "%s: unknown option %s\n%s", m_program.c_str(), m_request.unknownSwitch.c_str(),
                     ZorCommandLineUsage(m_program.c_str()).c_str());
        return 1;
    case ZorViewRequest::Result::UnclosedQuote:
        std::fprintf(stderr, "%s: a quoted file name is not closed\n", m_program.c_str());
        return 1;
    case ZorViewRequest::Result::Run:
        break;
    }
    // Printing and writing pictures from the command line never wait for a
    // person, even when a display is there: no splash, no dialog, and every
    // message goes to standard error.
    if (m_request.mode == ZorRequestMode::Print || m_request.mode == ZorRequestMode::ExportImages)
        QelUiSetHeadless(true);
    // The engines' first need is the font system, which takes fontconfig a
    // good part of start-up to read: it is read on a thread of its own while
    // the window system starts and the splash shows, and the engines wait
    // for it (the font system's set-up is locked).
    try {
        m_fontSetup = std::thread(&ZorViewerAppImpl::SetUpFonts);
    } catch (const std::system_error& e) {
        // Without the thread the engines set the fonts up themselves.
        QelLogWarning(std::string("the fonts are not read ahead: ") + e.what());
    }
    ReadExecuteOptions();
    GetQelExecuteOption(0);
    // A crash from here on leaves its record; an exception that ends the
    // program leaves one too.
    if (InstallCrashRecord(CurrentCrashRecordSetup()))
        SetFrameCrashDumpWriter([] { return QelUtf8ToUtf16(WriteCrashRecordNow("exception")); });
    // The provider of command tooltips, for the whole run.
    CZorToolTipContentHolder tooltips;
    tooltips.Acquire();
    if (InitInstance()) Run();
    return ExitInstance();
}

void CZorViewerApp::SetProgramIcons()
{
    std::vector<std::string> files;
    for (int size : {16, 32, 48, 64, 128})
        files.push_back(QelUtf16ToUtf8(QelPathToAbsolute(u"${SharedData}/ProgramIcon/pellimore-viewer-" +
                                                         QelUtf8ToUtf16(std::to_string(size)) + u".png")));
    if (!QelSetProgramWindowIcons(files))
        QelLogWarning("the program's icon cannot be read: windows show none");
}

int CZorViewerApp::InitInstance()
{
    DWORD ms = 0, ls = 0;
    QelGetBaseLibraryVersion(&ms, &ls);
    // The question lays out its text: the font system is ready first.
    const auto question = [this](const std::u16string& text) {
        WaitForFontSetup();
        return m_versionQuestion ? m_versionQuestion(text) : ZorViewerAppImpl::AskToContinue(text);
    };
    if (!CheckCommonLibraryVersion(ms, ls, question)) return 0;
    // The frame library's generic record of the command line; what the
    // program does follows its own request (read by SetCommandLine).
    {
        std::vector<const char*> pointers;
        for (const std::string& a : m_arguments)
            pointers.push_back(a.c_str());
        m_frameCommandLine = CQelFrameCommandLineInfo{};
        ParseFrameCommandLine(ViewerArguments(int(pointers.size()), pointers.data()), m_frameCommandLine,
                              IsViewerOptionSwitch);
    }

    QEL_MODULE_DEF* module = QelGetModuleDef(0);
    module->instance = QelGetProgramInstance();
    m_resources = QelInitModule(module);
    if (!m_resources) QelLogWarning("the program's string table cannot be read: texts are missing");
    // The viewer's buttons, before the image set of the skin is made.
    RegisterViewerButtons();
    EnsureImageSetForSkin();
    // The item descriptors of the frame's commands, before any bar is built.
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    // Every window of the program shows the program's icon.
    SetProgramIcons();
    // The splash stands while the rest of start-up runs, and goes when it
    // ends, however it ends.
    RuzuSplash(m_splash);
    struct SplashEnd
    {
        std::unique_ptr<CZorSplashWnd>& splash;
        ~SplashEnd()
        {
            if (splash) splash->Close();
        }
    } splashEnd{m_splash};

    WaitForFontSetup();
    if (!InitEngineAndActions()) {
        QelLogWarning("the program's engine could not be started");
        m_exitStatus = 1;
        return 0;
    }

    CQelStringW caption;
    caption.LoadShortString(m_resources ? m_resources : QelGetProgramInstance(),
                            ZorViewerAppImpl::kMessageBoxCaptionId);
    SetQelMessageBoxCaption(caption.GetString());

    // Crashes of earlier runs the user has not heard of, with the
    // presentations that were open then.
    if (IsCrashRecordInstalled()) {
        const std::string folder = DefaultCrashRecordFolder();
        const std::u16string notice = CrashRecordNotice(folder, TakeUnreportedCrashRecords(folder));
        if (!notice.empty()) QelMessageBox(nullptr, notice.c_str(), nullptr, MB_OK | MB_ICONINFORMATION);
    }

    ZorViewRequest request = m_request;
    // Modified presentations are copied into the state folder while they are
    // edited; copies a crashed run left are offered back.
    const std::string autoSaveFolder = DefaultAutoSaveFolder();
    InstallAutoSave(autoSaveFolder);
    if (!QelUiIsHeadless() && request.path.empty()) {
        const std::vector<ZorRecoverableDeck> left = FindRecoverableAutoSaves(autoSaveFolder);
        if (!left.empty()) {
            std::u16string text = u"The program ended unexpectedly while presentations were being edited. "
                                  u"Open the copies saved automatically?";
            for (const ZorRecoverableDeck& deck : left)
                text += u"\n" + (deck.source.empty() ? std::u16string(u"(a new presentation)") : deck.source);
            const bool recover =
                QelMessageBox(nullptr, text.c_str(), nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES;
            std::string opened;
            for (const ZorRecoverableDeck& deck : left) {
                if (!recover) {
                    DiscardAutoSave(deck);
                    continue;
                }
                const std::string copy = AdoptAutoSave(autoSaveFolder, deck);
                if (opened.empty()) opened = copy;
            }
            // The viewer shows one presentation: the first copy.
            if (!opened.empty()) {
                request.mode = ZorRequestMode::Open;
                request.path = QelUtf8ToUtf16(opened);
            }
        }
    }
    // Without a display nothing can be shown, with a file or without one (a
    // show, the open dialog, the frame library's server switches): only
    // printing and writing pictures work. A switch nobody knows is named,
    // since it may be a misspelt print switch.
    if (QelUiIsHeadless() && request.mode != ZorRequestMode::Print &&
        request.mode != ZorRequestMode::ExportImages && !ZorViewerAppImpl::g_runHeadlessLoop) {
        if (!request.ignoredSwitch.empty())
            std::fprintf(stderr, "%s: unknown switch %s\n", m_program.c_str(), request.ignoredSwitch.c_str());
        std::fprintf(stderr,
                     "%s: no display: presentations can only be printed (/print FILE, /pdf FILE OUT.pdf) or "
                     "written as pictures (/images FILE OUT/deck.png)\n",
                     m_program.c_str());
        m_exitStatus = 1;
        return 0;
    }
    const int run = DispatchViewRequest(request);
    // The message loop runs only while the main frame shows something.
    CZorViewerFrame* frame = GetMainFrame();
    if (!run || !frame || !frame->GetShownDocument()) return 0;
    ShowWindow(frame->GetHwnd(), SW_SHOW);
    SetForegroundWindow(frame->GetHwnd());
    // A show started from the command line stays in front of the frame.
    if (CZorFrameRuzuManager* host = frame->GetRuzuHost())
        if (HWND show = host->GetActiveViewWindow()) SetForegroundWindow(show);
    return 1;
}

void CZorViewerApp::SetSplashStatus(const char16_t* text)
{
    if (m_splash) m_splash->SetStatusText(text ? text : u"");
}

bool CZorViewerApp::InitEngineAndActions()
{
    return GetViewerAppContext().InitEngineAndActions(*this);
}

void CZorViewerApp::CloseAppContext()
{
    GetViewerAppContext().Close(*this);
}

void CZorViewerApp::DestroyFrames()
{
    // The main frame goes now if its window is still there (the print road
    // leaves it hidden), before the engine; its deletion waits in the list of
    // destroyed frames.
    CZorViewerFrame* frame = GetMainFrame();
    if (!frame) return;
    if (frame->GetHwnd() && IsWindow(frame->GetHwnd())) {
        DestroyWindow(frame->GetHwnd());
    } else {
        (void)m_baseApp.RemoveFrame(frame);
        delete frame;
    }
}

void CZorViewerApp::WaitForFontSetup()
{
    if (m_fontSetup.joinable()) m_fontSetup.join();
}

int CZorViewerApp::ExitInstance()
{
    WaitForFontSetup();
    // A clean end leaves no copies to recover.
    RemoveOwnAutoSaves(GetAutoSaveFolder());
    m_splash.reset();
    // The run's usage record ends here when usage data is recorded.
    if (GetQelExecuteOption(0)) QelUfbAppEnd(0);
    DestroyFrames();
    DeleteDeferred();
    CloseAppContext();
    QelExitModule(QelGetModuleDef(0));
    m_resources = nullptr;
    DeleteDeferred();
    // Messages left for loops that no longer run (the frames' quit message).
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    return m_exitStatus;
}

void CZorViewerApp::DeleteDeferred()
{
    // Deleting an object may defer others: take the list first.
    while (!m_deferredDeletes.empty()) {
        std::vector<CQelDeferredDelete*> objects;
        objects.swap(m_deferredDeletes);
        for (CQelDeferredDelete* object : objects)
            delete object;
    }
}

void CZorViewerApp::DeferDelete(CQelDeferredDelete* object)
{
    if (object) m_deferredDeletes.push_back(object);
}

void CZorViewerApp::DeferPostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    m_postedMessages.push_back({window, message, wParam, lParam});
}

CZorMessageLoop* CZorViewerApp::GetMessageLoop(std::thread::id thread)
{
    std::lock_guard<std::mutex> g(m_loopLock);
    auto it = m_loops.find(thread);
    return it == m_loops.end() ? nullptr : it->second;
}

int CZorViewerApp::Run()
{
    CZorMessageLoop loop(*this);
    const std::thread::id thread = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> g(m_loopLock);
        m_loops[thread] = &loop;
    }
    const int code = loop.Run();
    {
        std::lock_guard<std::mutex> g(m_loopLock);
        m_loops.erase(thread);
    }
    return code;
}

BOOL CZorViewerApp::PreTranslateMessage(MSG* msg)
{
    IQelBaseAppFrame* frame = m_baseApp.GetActiveFrame();
    return frame ? frame->PreTranslateMessage(msg) : FALSE;
}

bool CZorViewerApp::OnIdle(int count)
{
    if (!m_postedMessages.empty()) {
        const PostedMessage next = m_postedMessages.front();
        m_postedMessages.pop_front();
        PostMessageW(next.window, next.message, next.wParam, next.lParam);
        return true;
    }
    if (count == 2 && !ZorViewerAppImpl::g_workingSetTrimmed.exchange(true)) {
        SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1));
        return true;
    }
    if (count == 0) {
        for (int i = 0; i < m_baseApp.GetFrameCount(); ++i) {
            IQelBaseAppFrame* frame = m_baseApp.GetFrameAt(i);
            if (frame && frame->WantsIdle()) frame->OnIdle();
        }
        // An idle pass inside a window procedure or inside a nested pass of
        // the loop (a dialog's or a wait's loop run by a handler) leaves the
        // deferred objects alone: their own code may still be on the stack.
        if (QelWindowProcDepth() == 0 && !QelInNestedLoopPass()) DeleteDeferred();
    }
    return count <= 2;
}

bool CZorViewerApp::IsIdleMessage(const MSG* msg) const
{
    if (msg && msg->message == WM_TIMER && !(GetKeyState(VK_LBUTTON) & 0xFF00)) return false;
    return true;
}

int CZorMessageLoop::Run()
{
    m_idleCount = 0;
    return QelRunMessageLoop(*this);
}

bool CZorMessageLoop::RunIdle()
{
    CQelRecoveryLabel label(u"Application idle");
    bool more = false;
    ZorViewerAppImpl::RunGuarded([&] { more = m_app.OnIdle(m_idleCount++); });
    return more;
}

void CZorMessageLoop::RunMessage(const MSG& message)
{
    MSG msg = message;
    {
        CQelRecoveryLabel label(u"Application message loop");
        ZorViewerAppImpl::RunGuarded([&] {
            if (!m_app.PreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        });
    }
    if (m_app.IsIdleMessage(&msg) && msg.message != WM_MOUSEMOVE && msg.message != WM_NCMOUSEMOVE &&
        msg.message != WM_PAINT && msg.message != WM_SYSTIMER) {
        m_idleCount = 0;
        QelStartIdle();
    }
}
