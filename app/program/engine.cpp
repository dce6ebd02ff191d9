#include "app/program/engine.h"

#include "app/files/clipboard.h"
#include "app/files/docload.h"
#include "app/files/doctemplate.h"
#include "app/files/slideimages.h"
#include "app/program/chartwindowhost.h"
#include "app/settings/adminsettings.h"
#include "app/startup/engines.h"
#include "app/window/smarttag.h"
#include "document/model/docengine.h"
#include "editing/clipboard/clipboardpaste.h"
#include "editing/marker/markerengine.h"
#include "formats/catalog/contentslist.h"
#include "formats/catalog/themecatalog.h"
#include "formats/engine/contentsfactory.h"
#include "formats/filter/clipboardmanager.h"
#include "foundation/string/qelstring.h"
#include "foundation/ui/messagebox.h"
#include "platform/base/baselibrary.h"
#include "platform/base/convert.h"
#include "platform/win/moduledef.h"
#include "platform/win/resource.h"
#include "shape/editor/galleryname.h"
#include "shape/form/shapeengine.h"
#include "text/fonts/fontlistinfo.h"
#include "text/fonts/oldhangul.h"
#include "text/layout/textformater.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

namespace ZorEngineImpl {

std::atomic<CZorEngine*> g_engine{nullptr};

DWORD PresetAnswers()
{
    CZorEngine* engine = g_engine.load();
    return engine ? engine->GetActionManager()->GetMessageBoxAnswers() : 0;
}

// The owner of the program's message boxes is found from the main frame
// window the engine's site gives.
HWND MainFrameWindow()
{
    CZorEngine* engine = g_engine.load();
    IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
    return site ? site->GetMainFrameWindow() : nullptr;
}

HMODULE Resources()
{
    const QEL_MODULE_DEF* module = QelGetModuleDef(0);
    return module && module->resourceInstance ? module->resourceInstance : QelGetProgramInstance();
}

// The theme name mapping asks the galleries' scheme names first.
CQelStringW GalleryNameOfTheme(const CQelStringW& name)
{
    return Qel::Shape::GalleryDisplayName(name, Resources());
}

// The font picker's readiness question goes to the engine's site.
int FontListReady()
{
    IZorEngine* engine = GetZorEngine();
    IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
    return site ? site->IsFontListReady() : 0;
}

} // namespace ZorEngineImpl

CZorEngine::CZorEngine()
    : m_smartTag(std::make_unique<CZorSmartTagManager>()), m_clipboard(std::make_unique<CZorClipboard>()),
      m_clipboardMarker(std::make_unique<CZorClipboardMarker>(m_clipboard.get()))
{
    m_actionManager.Initialize();
    m_actionManager.SetEngine(this);
    ZorEngineImpl::g_engine.store(this);
    SetZorEngine(this);
    SetCommandEngine(this);
    SetViewerEngine(this);
    // Pastes hand their data to the paste options button.
    SetZorPasteOptions(m_smartTag.get());
    // Other programs' pictures and texts paste through the editing layer.
    InstallZorClipboardPasteSite();
    SetPresetAnswerWordSource(&ZorEngineImpl::PresetAnswers);
    SetMainFrameWindowSource(&ZorEngineImpl::MainFrameWindow);
    SetFontListReadyQuery(&ZorEngineImpl::FontListReady);
}

CZorEngine::~CZorEngine()
{
    if (m_defaultResourcesLoaded)
        if (CZorClipboardManager* history = GetClipboardManager()) history->SetOwnDataKind({});
    m_clipboardMarker.reset();
    m_clipboard.reset();
    m_templates.reset();
    if (GetZorPasteOptions() == m_smartTag.get()) SetZorPasteOptions(nullptr);
    m_smartTag.reset();
    m_site = nullptr;
    if (GetZorEngine() == this) SetZorEngine(nullptr);
    if (GetCommandEngine() == this) SetCommandEngine(nullptr);
    if (GetViewerEngine() == this) SetViewerEngine(nullptr);
    CZorEngine* self = this;
    if (ZorEngineImpl::g_engine.compare_exchange_strong(self, nullptr)) {
        SetPresetAnswerWordSource(nullptr);
        SetMainFrameWindowSource(nullptr);
        SetFontListReadyQuery(nullptr);
    }
    m_actionManager.SetEngine(nullptr);
}

int CZorEngine::Initialize(HINSTANCE module)
{
    CopyMachineOptions();
    (void)QelRegisterModulePath(u"Trelk", module);
    m_onlineServiceEnabled = ReadOnlineServicePolicy();
    m_initialized = 1;
    return 1;
}

int CZorEngine::InitializeEx(float unitsPerInch, HINSTANCE module, HINSTANCE resources)
{
    CopyMachineOptions();
    (void)QelRegisterModulePath(u"Trelk", module);
    const int started = LoadDefaultResources(unitsPerInch, resources);
    m_onlineServiceEnabled = ReadOnlineServicePolicy();
    m_initialized = 1;
    return started;
}

int CZorEngine::LoadDefaultResources(float unitsPerInch, HINSTANCE)
{
    if (m_defaultResourcesLoaded) return 1;
    // The program's engines start in one place (app/startup/engines.h); a
    // service that is missing then has been reported by its name.
    const int started = StartEngines(unitsPerInch);
    // The settings serve the document model from here on (the user's name
    // in new and saved documents, the default text of new shapes) and the
    // text layout (the autofit options), also after an earlier start's
    // engines have gone.
    GetGlobal()->ServeTextLayout();
    // The program's own process-wide records: the filter manager, the
    // printers and the design catalogue.
    InitMarkerEngine(GetMarkerEngine());
    // The history keeps the kind of the program's own copies.
    if (CZorClipboardManager* history = GetClipboardManager())
        history->SetOwnDataKind([this] {
            return m_clipboard && m_clipboard->IsOwnDataOnClipboard() ? m_clipboardMarker->GetDataKind(0) : 0;
        });
    SetThemeNameTranslator(&ZorEngineImpl::GalleryNameOfTheme);
    // Old-Hangul syllables are composed only when a face for them is here.
    DetectOldHangulFont();
    // New contents of shapes are text made for the active document's page.
    std::unique_ptr<CZorContentsFactory> factory = CreateContentsFactory(m_site);
    CZorTextFormater::Instance()->SetContentsFactory(factory.get());
    Qel::Shape::ShapeEngine::Instance()->contentsFactory =
        Qel::Memory::SharePtr<Qel::Shape::ContentsFactory>::Adopt(std::move(factory));
    // Charts edited in place open their windows over the view.
    m_chartWindows = std::make_unique<CZorChartWindowHost>();
    SetChartWindowHost(m_chartWindows.get());
    m_defaultResourcesLoaded = 1;
    return started;
}

void CZorEngine::ReleaseDefaultResources()
{
    if (!m_defaultResourcesLoaded) return;
    SetChartWindowHost(nullptr);
    m_chartWindows.reset();
    SetThemeNameTranslator(nullptr);
    CZorTextFormater::Instance()->SetContentsFactory(nullptr);
    Qel::Shape::ShapeEngine::Instance()->contentsFactory = {};
    ShutdownMarkerEngine(GetMarkerEngine());
    StopEngines();
    m_defaultResourcesLoaded = 0;
}

void CZorEngine::Shutdown()
{
    for (const std::u16string& path : m_temporaryFiles)
        std::remove(QelUtf16ToUtf8(path).c_str());
    m_temporaryFiles.clear();
    // The documents go before the engines they were read with, and the
    // settings let go of what they hold of the shape library.
    m_actionManager.ReleaseCachedActions();
    // What the program copied stays on the clipboard, rendered, after the
    // program's data goes.
    if (m_clipboard) m_clipboard->ReleaseData();
    if (m_smartTag) {
        m_smartTag->ReleaseImages();
        // A pasted copy the paste options button owns goes with the documents.
        m_smartTag->Reset();
    }
    if (m_templates) m_templates->Clear();
    ReleaseSoundListManager();
    GlobalObject()->ReleaseShapeValues();
    ReleaseDefaultResources();
    m_initialized = 0;
}

void CZorEngine::DropSmartTag()
{
    if (m_smartTag) m_smartTag->Reset();
}

CZorGlobal* CZorEngine::GetGlobal()
{
    DocEngineObject();
    return GlobalObject();
}

CZorClipboardManager* CZorEngine::GetClipboardManager()
{
    MarkerEngine* engine = GetMarkerEngine();
    return engine ? engine->clipboardManager.get() : nullptr;
}

CZorFilterManager* CZorEngine::GetFilterManager()
{
    MarkerEngine* engine = GetMarkerEngine();
    return engine ? engine->filterManager.get() : nullptr;
}

DesignCatalogue* CZorEngine::GetDesignCatalogue()
{
    MarkerEngine* engine = GetMarkerEngine();
    return engine ? engine->designCatalogue.get() : nullptr;
}

std::unique_ptr<PrinterList>* CZorEngine::GetPrinterCache()
{
    MarkerEngine* engine = GetMarkerEngine();
    return engine ? engine->printerCache.get() : nullptr;
}

void CZorEngine::AddTemporaryFile(const WCHAR* path)
{
    if (path && *path) m_temporaryFiles.emplace_back(path);
}

int CZorEngine::CheckFirstCondition(void*, DWORD word)
{
    return (word & 0x80000000u) ? 0 : 1;
}

int CZorEngine::CheckCommandConditions(void* context, const DWORD* words)
{
    if (!words) return 1;
    if (!CheckFirstCondition(context, words[0])) return 0;
    if ((words[1] & kActionCondOptions) && !m_adminSettings.optionsEnabled) return 0;
    if ((words[1] & kActionCondCommandBlock) && GetGlobal()->GetCommandBlockFlag()) return 0;
    return 1;
}

const WCHAR* CZorEngine::GetApplicationTitle()
{
    static std::once_flag once;
    static std::u16string title;
    std::call_once(once, [] {
        const HMODULE resources = ZorEngineImpl::Resources();
        CQelStringW codePage;
        codePage.LoadShortString(resources, 20480);
        const std::string digits = QelUtf16ToUtf8(codePage.GetString());
        char* end = nullptr;
        const unsigned long value = std::strtoul(digits.c_str(), &end, 10);
        const bool local = !digits.empty() && end && *end == 0 && value == QelGetAnsiCodePage();
        WCHAR text[261] = {};
        LoadResourceString(resources, local ? 359 : 10009, text, 261);
        title = text[0] ? text : u"Presentation";
    });
    return title.c_str();
}

int CZorEngine::ConfirmCommand(int command, IZorMarker* marker, IQelParameterSet* set)
{
    const QelCommandRecord record{UINT(command), marker};
    IQelAction* action = m_actionManager.GetAction(&record);
    if (!action) return 0;
    const int confirmed = action->Confirm(set);
    m_actionManager.ReleaseAction(action);
    return confirmed == 1 ? 1 : 0;
}

int CZorEngine::GetPagePreviewViewState()
{
    return GetGlobal()->GetPagePreviewViewState();
}

void CZorEngine::SetPagePreviewViewState(int state)
{
    GetGlobal()->SetPagePreviewViewState(state);
}

const ZorStampSetting* CZorEngine::GetRuzuStampSetting(int set)
{
    return &GetGlobal()->GetStampSetting(set);
}

int CZorEngine::StoreRuzuEmphasis(int enabled)
{
    return GetGlobal()->SetEmphasisEnabled(enabled).GetEmphasisEnabled();
}

COLORREF CZorEngine::GetRuzuColor()
{
    return GetGlobal()->GetRuzuColor();
}

int CZorEngine::GetRuzuEmphasis()
{
    return GetGlobal()->GetEmphasisEnabled();
}

void CZorEngine::ReadAdminSettings()
{
    ::ReadAdminSettings(m_adminSettings, &m_actionManager);
}

int CZorEngine::ExportSlideImages(IZorDocument* document, IQelParameterSet* set, SlideImageExport* report)
{
    return ::ExportSlideImages(document, set, m_site ? m_site->GetProgress() : nullptr, report);
}

CZorDocTemplateList& CZorEngine::GetTemplateList()
{
    if (!m_templates) m_templates = std::make_unique<CZorDocTemplateList>();
    return *m_templates;
}

CZorDocTemplate* CZorEngine::CreateDocTemplate(int noDefaults)
{
    return GetTemplateList().CreateDocTemplate(noDefaults);
}

IZorDocTemplate* CZorEngine::CreateDocTemplateFace(int noDefaults)
{
    return CreateDocTemplate(noDefaults);
}

void CZorEngine::CloseDocTemplate(IZorDocTemplate* docTemplate)
{
    GetTemplateList().CloseDocTemplate(docTemplate);
    SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1));
}

CZorDocTemplate* CZorEngine::FindDocTemplate(IZorMarker* marker)
{
    return GetTemplateList().FindDocTemplate(marker);
}

QelRefHolder<CZorEngine> CreateEngine()
{
    return QelMakeCountedNoThrow<CZorEngine>();
}

CZorEngine* GetEngine()
{
    return ZorEngineImpl::g_engine.load();
}
