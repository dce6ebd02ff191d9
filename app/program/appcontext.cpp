#include "app/program/appcontext.h"

#include "app/files/docload.h"
#include "app/files/doctemplate.h"
#include "app/files/opendialogs.h"
#include "app/program/engine.h"
#include "app/program/viewerapp.h"
#include "app/settings/registrypaths.h"
#include "app/settings/usagedataprocessor.h"
#include "app/window/viewerframe.h"
#include "commands/actionmanager.h"
#include "commands/actionmodule.h"
#include "commands/ruzuhost.h"
#include "document/pages/document.h"
#include "document/shapes/oleclientitem.h"
#include "editing/shapes/contentscursormanager.h"
#include "editing/shapes/markertableactor.h"
#include "formats/filter/filtermanager.h"
#include "formats/marker/izormarker.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/print/printerinfo.h"
#include "foundation/string/qelstring.h"
#include "platform/base/baselibrary.h"
#include "platform/base/convert.h"
#include "platform/base/log.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/printdialog.h"
#include "platform/ui/skin.h"
#include "platform/ui/systemclipboard.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/resource.h"
#include "print/core/printercache.h"
#include "print/dialog/printsheet.h"
#include "print/job/printjob.h"
#include "shape/core/emu.h"
#include "shape/editor/editorengine.h"
#include "shape/table/tableengine.h"

#include <memory>
#include <new>

namespace ZorAppContextImpl {

constexpr int kPasswordCommand = kZorOpenPasswordCommand;
constexpr int kPasswordLength = 44;
constexpr UINT kNoPasswordPromptText = 424;
constexpr UINT kUnattendedPasswordText = 428;

// What the splash says while the engine and its actions start.
constexpr const char16_t* kEngineStatus = u"Initializing Trelk Engine ...";
constexpr const char16_t* kActionsStatus = u"Initializing Trelk Actions ...";

IZorDocument* DocumentFace(CZorViewerFrame* frame)
{
    return frame ? frame->GetCurrentDocument() : nullptr;
}

bool ChoosePrintFile(IQelParameterSet* set)
{
    return ChooseFileDialog(set) != 0;
}

// The look-up of the show host by a document's marker that the site
// registers with the commands: the show host of the frame that shows the
// marker's document.
IZorFrameRuzuManager* FindFrameRuzuHost(IZorMarker* marker)
{
    IZorFrame* frame = FindFrameOfMarker(marker);
    return frame ? frame->GetRuzuManager() : nullptr;
}

} // namespace ZorAppContextImpl

CZorFrameAppDemon::CZorFrameAppDemon()
{
    SetZorViewerHost(this);
    SetViewerSite(this);
    SetRuzuHostLookup(&ZorAppContextImpl::FindFrameRuzuHost);
}

CZorFrameAppDemon::~CZorFrameAppDemon()
{
    if (GetZorViewerHost() == this) SetZorViewerHost(nullptr);
    if (GetViewerSite() == this) SetViewerSite(nullptr);
    SetRuzuHostLookup(nullptr);
}

int CZorFrameAppDemon::GetDocumentKind()
{
    if (m_kindOverride) return m_kindOverride;
    IZorDocument* face = ZorAppContextImpl::DocumentFace(m_frame);
    CZorDocument* document = face ? face->GetDocument() : nullptr;
    return document ? DocumentKindOfPath(document->GetPath().GetString()) : 0;
}

IZorFrame* CZorFrameAppDemon::GetFrame()
{
    return m_frame ? m_frame->GetFrameFace() : nullptr;
}

IZorFrame* CZorFrameAppDemon::GetNextFrame(int* position)
{
    if (!position) return nullptr;
    if (*position != 1) {
        *position = 0;
        return nullptr;
    }
    *position = 0;
    return GetFrame();
}

void CZorFrameAppDemon::RunFrameCommand(int* command)
{
    if (!command) return;
    const int id = *command;
    *command = 0;
    IQelActionManager* manager = GetAppActionManager();
    if (!manager) return;
    // The password prompt acts on the document being loaded.
    IZorMarker* marker = id == ZorAppContextImpl::kPasswordCommand ? GetLoadingMarker() : nullptr;
    if (!marker && m_frame && m_frame->GetDocTemplate()) marker = m_frame->GetDocTemplate()->GetMarker();
    const QelCommandRecord record{UINT(id), marker};
    *command = manager->ExecuteCommand(&record);
}

void CZorFrameAppDemon::RefreshFrameUI()
{
    if (m_frame) m_frame->RefreshCommandUI();
}

HWND CZorFrameAppDemon::GetMainFrameWindow()
{
    return m_frame ? m_frame->GetHwnd() : nullptr;
}

IZorMarker* CZorFrameAppDemon::GetActiveMarker()
{
    return m_frame ? m_frame->GetActiveMarker() : nullptr;
}

IZorDocument* CZorFrameAppDemon::OpenNativeDocument(const WCHAR* path, const WCHAR* password)
{
    if (CZorEngine* engine = GetEngine()) engine->GetGlobal()->SetErrorReported(0);
    GetDocSerializeToken();
    return ::OpenNativeDocument(path, password);
}

IZorDocument* CZorFrameAppDemon::OpenViewerDocument(const WCHAR* path, const WCHAR* password, bool printOnly)
{
    return ::OpenViewerPath(path, password, printOnly);
}

int CZorFrameAppDemon::RunOpenDocumentWorkflow(IQelParameterSet* set)
{
    return OpenDocumentsDialog(kCmdOpenDocumentViewer, set);
}

void CZorFrameAppDemon::SetOpenPassword(const WCHAR* password)
{
    GetZorFilterManager().SetDocumentPassword(password && *password ? password : nullptr);
}

const WCHAR* CZorFrameAppDemon::GetRegPath(int row)
{
    return ZorRegPath(row);
}

int CZorFrameAppDemon::AskOpenPassword(const WCHAR* path, CQelStringW& password)
{
    if (QelUiIsHeadless()) {
        // Printing from a script: say why the file does not open. The print
        // and picture roads never wait for a person, also with a display.
        const CZorViewerApp* app = GetViewerApp();
        const ZorRequestMode mode = app ? app->GetViewRequest().mode : ZorRequestMode::Open;
        const bool unattended = mode == ZorRequestMode::Print || mode == ZorRequestMode::ExportImages;
        CQelStringW format, text;
        format.LoadShortString(QelGetProgramInstance(), unattended
                                                            ? ZorAppContextImpl::kUnattendedPasswordText
                                                            : ZorAppContextImpl::kNoPasswordPromptText);
        text.Format(format.GetString(), path ? path : u"");
        QelMessageBox(nullptr, text.GetString(), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return 2;
    }
    CQelStringW prompt;
    prompt.Format(u"Type the password that opens %s.", path ? path : u"");
    std::u16string typed;
    const int answer = QelRunPasswordDialog(GetMainFrameWindow(), prompt.GetString(),
                                            ZorAppContextImpl::kPasswordLength, typed);
    if (answer != IDOK) return 2;
    password = typed.c_str();
    std::fill(typed.begin(), typed.end(), u'\0');
    return 1;
}

int CZorFrameAppDemon::RunPrintDialog(IZorMarker* marker)
{
    // The print sheet reads the marker's settings, shows the printers and
    // writes the choices back on OK.
    return ::RunPrintDialog(marker);
}

CZorViewerAppCtx::~CZorViewerAppCtx() = default;

CZorViewerAppCtx& GetViewerAppContext()
{
    static CZorViewerAppCtx context;
    return context;
}

bool CZorViewerAppCtx::InitEngineAndActions(CZorViewerApp& app)
{
    CZorBaseApp& base = app.GetBaseApp();
    if (!m_site) m_site = std::make_unique<CZorFrameAppDemon>();
    app.SetSplashStatus(ZorAppContextImpl::kEngineStatus);
    if (base.GetEngine()) return true;
    QelRefHolder<CZorEngine> made = CreateEngine();
    if (!made) return false;
    CZorEngine* engine = made.get();
    // The application holds the engine's reference while it is set.
    base.SetEngine(made.release());
    engine->SetSite(m_site.get());
    CZorActionManager* manager = engine->GetActionManager();
    base.SetActionManager(manager);
    m_closed = false;
    // A missing service has been reported by its name: the program does not
    // go on to show blank pages.
    if (!engine->InitializeEx(Qel::Shape::kEmuPerInchF, QelGetProgramInstance(), app.GetResourceInstance()))
        return false;
    app.SetSplashStatus(ZorAppContextImpl::kActionsStatus);
    // The table editor's edits go through the active document's marker, and
    // the editor shows the text cursor over text.
    Qel::Shape::Table::TableEngine::Instance()->SetActorFactory(
        std::make_unique<CZorTableActorFactory>(m_site.get()));
    Qel::Shape::EditorEngine::Instance()->SetContentsCursorManager(
        Qel::Memory::SharePtr<Qel::Shape::Editor::ContentsCursorManager>::Adopt(
            std::make_unique<CZorContentsCursorManager>()));
    const QelRefHolder<IQelActionModule> module = CreateActionRuzuModule();
    if (!module || !manager->AddModule(module.get())) return false;
    // Embedded objects get their client item (which keeps their storage).
    SetOleClientItemFactory(&CreateOleItem);
    // The paste options button's re-paste commands.
    if (IQelActionModule* paste = CreateActionPasteModule()) {
        if (!manager->AddModule(paste)) QelLogWarning("the paste options commands were not added");
        paste->Release();
    }
    // An empty default accelerator table; frames add their own.
    manager->SetAcceleratorTable(nullptr, nullptr, -1);
    engine->ReadAdminSettings();
    // Usage data only when the user turned it on.
    if (GetQelExecuteOption(0)) GetUsageDataProcessor();
    // What the program copies reaches other programs through the desktop.
    QelInstallDesktopClipboard();
    // A print to a file asks for the file in the program's file dialog.
    SetPrintToFileDialog(&ZorAppContextImpl::ChoosePrintFile);
    return CreateMainFrame(app);
}

bool CZorViewerAppCtx::CreateMainFrame(CZorViewerApp& app)
{
    auto made = std::make_unique<CZorViewerFrame>();
    CZorViewerFrame* frame = made.get();
    m_site->SetMainFrame(frame);
    frame->SetApp(app.GetBaseAppFace());
    if (!frame->Create(RECT{})) {
        m_site->SetMainFrame(nullptr);
        return false;
    }
    // From here the frame ends with its window: the window's destruction
    // hands it to the application's deferred deletes (or the application
    // deletes a frame whose window is gone when it exits).
    static_cast<void>(made.release());
    ShowWindow(frame->GetHwnd(), SW_HIDE);
    frame->SetCreationState(CQelFrame::kCreatedHidden);
    return true;
}

void CZorViewerAppCtx::Close(CZorViewerApp& app)
{
    if (m_closed) return;
    QelCleanDrawCache();
    SetPrintToFileDialog(nullptr);
    CZorBaseApp& base = app.GetBaseApp();
    CZorEngine* engine = base.GetEngine();
    if (engine) engine->GetGlobal()->SaveOptions();
    // The actor factory knows the site that goes now.
    Qel::Shape::Table::TableEngine::Instance()->SetActorFactory(nullptr);
    Qel::Shape::EditorEngine::Instance()->SetContentsCursorManager({});
    m_site.reset();
    if (engine) {
        engine->Shutdown();
        base.SetActionManager(nullptr);
        base.SetEngine(nullptr);
        engine->Release();
    }
    m_closed = true;
}
