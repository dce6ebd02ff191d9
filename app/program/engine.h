// CZorEngine: the one application engine of the process. Through it the rest
// of the program reaches the process-wide services: the global settings, the
// action manager, the site that hosts the program's windows, and the
// engines of shapes, tables, text, documents, file formats and printing,
// which it starts and stops.
//
// It is made at start-up, given its site, initialised and kept until the
// program closes, when it is shut down and released. While it exists the
// file formats and the commands reach it through their own registrations
// (GetZorEngine, GetCommandEngine), the settings, files, window and command
// line through GetViewerEngine (app/settings/viewerservices.h); program/
// itself through GetEngine.
#pragma once

#include "app/program/engineframes.h"
#include "app/settings/global.h"
#include "app/settings/viewerservices.h"
#include "commands/actionmanager.h"
#include "formats/engine/zorengine.h"
#include "platform/win/refcounted.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CZorChartWindowHost;
class CZorClipboard;
class CZorClipboardMarker;
class CZorClipboardManager;
class CZorDocTemplate;
class CZorFilterManager;
class CZorSmartTagManager;
class DesignCatalogue;
struct PrinterList;
class CZorDocTemplateList;
class IZorDocTemplate;
struct IZorDocument;
struct IQelParameterSet;
struct SlideImageExport;

// The administrator settings that the engine reads at start-up.
struct ZorAdminSettings
{
    int userSettingsEnabled = 1;
    int optionsEnabled = 1;
    int toolbarSetKind = 0;
};

class CZorEngine final : public CQelRefCounted<IZorEngine>, public IZorCommandEngine, public IZorViewerEngine
{
public:
    CZorEngine();
    ~CZorEngine() override;
    CZorEngine(const CZorEngine&) = delete;
    CZorEngine& operator=(const CZorEngine&) = delete;

    // Reference counting (AddRef, Release) is the shared one: the last
    // release deletes the engine.

    // Both copy the machine's options when the administrator asks for it and
    // read the online-service policy (app/settings/adminsettings.h).
    // Registers the module's folder as "${Trelk}"; starts no engine.
    int Initialize(HINSTANCE module);
    // Initialize, then the engines (LoadDefaultResources); its result.
    int InitializeEx(float unitsPerInch, HINSTANCE module, HINSTANCE resources);
    // Deletes the temporary files, releases what the settings hold of the
    // shape library and stops the engines.
    void Shutdown();
    int IsInitialized() const { return m_initialized; }
    // Starts the engines (StartEngines, app/startup/engines.h); does nothing
    // when they run. 0 when a service the engines need is missing (reported
    // by its name).
    int LoadDefaultResources(float unitsPerInch, HINSTANCE resources);
    // Stops the engines; does nothing unless LoadDefaultResources started
    // them.
    void ReleaseDefaultResources();
    int AreDefaultResourcesLoaded() const { return m_defaultResourcesLoaded; }

    void SetSite(IZorEngineFrameSite* site) { m_site = site; }
    IZorEngineSite* GetSite() override { return m_site; }
    IZorEngineFrameSite* GetFrameSite() const { return m_site; }
    // The global settings (the document engine is made first).
    CZorGlobal* GetGlobal() override;
    CZorActionManager* GetActionManager() override { return &m_actionManager; }
    // The paste options button (app/window/smarttag.h).
    CZorSmartTagManager* GetSmartTag() { return m_smartTag.get(); }
    // The program's clipboard and the paste code's view of it.
    CZorClipboard* GetClipboard() { return m_clipboard.get(); }
    CZorClipboardMarker* GetClipboardMarker() { return m_clipboardMarker.get(); }
    // The marker engine's history of clipboard contents (null before the
    // default resources are loaded).
    CZorClipboardManager* GetClipboardManager();
    // The marker engine's shared services (null before the engines start).
    CZorFilterManager* GetFilterManager();
    DesignCatalogue* GetDesignCatalogue();
    std::unique_ptr<PrinterList>* GetPrinterCache();

    // Files deleted when the engine shuts down.
    void AddTemporaryFile(const WCHAR* path);
    size_t GetTemporaryFileCount() const { return m_temporaryFiles.size(); }
    void SetOpenUntitled(int untitled) { m_openUntitled = untitled; }
    int GetOpenUntitled() const { return m_openUntitled; }

    // Condition word 0 must pass CheckFirstCondition; of word 1, bit 0x20
    // disables while the administrator disabled the options and bit 0x40
    // while the settings' command block is set.
    int CheckCommandConditions(void* context, const DWORD* words) override;
    int CheckFirstCondition(void* context, DWORD word);
    int IsOnlineServiceEnabled() const { return m_onlineServiceEnabled; }
    ZorAdminSettings* GetAdminSettings() { return &m_adminSettings; }
    // The administrator settings record from the settings store
    // (app/settings/adminsettings.h).
    void ReadAdminSettings();

    // The title of the program's windows, worked out once: the localised
    // title when the texts are of the system's code page, else the other;
    // "Presentation" when the chosen text is empty.
    const WCHAR* GetApplicationTitle() override;

    // The file formats' view.
    int IsActionPreviewRunning() override { return 0; }
    // The paste options button lets go of the last paste (not while it is
    // pasting again itself).
    void DropSmartTag() override;
    // Only the confirmation step of the command's action; 1 when confirmed.
    int ConfirmCommand(int command, IZorMarker* marker, IQelParameterSet* set) override;

    // The commands' view.
    int GetPagePreviewViewState() override;
    void SetPagePreviewViewState(int state) override;
    const ZorStampSetting* GetRuzuStampSetting(int set) override;
    int StoreRuzuEmphasis(int enabled) override;
    int GetRuzuEmphasis() override;
    COLORREF GetRuzuColor() override;

    // Writes the chosen slides of the document as picture files
    // (app/files/slideimages.h), with progress on the site's progress bar; 1 when
    // the export ran; report, when given, gets the files written.
    int ExportSlideImages(IZorDocument* document, IQelParameterSet* set,
                          SlideImageExport* report = nullptr) override;

    // The operations that open, save and close documents in the site's
    // frames (app/program/engineframes.h).
    int OpenDocument(const WCHAR* path) { return ZorEngineFrames::OpenDocument(*this, path); }
    int OpenDocumentEx(const WCHAR* path, const ZorReadOnlyRequests& readOnly, int markModified, int runRuzu,
                       int frameKind)
    {
        return ZorEngineFrames::OpenDocumentEx(*this, path, readOnly, markModified, runRuzu, frameKind);
    }
    IZorFrame* OpenDocumentAsNew(const WCHAR* path)
    {
        return ZorEngineFrames::OpenDocumentAsNew(*this, path);
    }
    int SaveDocument(const WCHAR* path, int options)
    {
        return ZorEngineFrames::SaveDocument(*this, path, options);
    }
    int SaveDocumentSilently(const WCHAR* path) { return ZorEngineFrames::SaveDocumentSilently(*this, path); }
    int SaveDocumentCopy(const WCHAR* path) { return ZorEngineFrames::SaveDocumentCopy(*this, path); }
    int SaveDocumentSilentlyWithCursor(const WCHAR* path)
    {
        return ZorEngineFrames::SaveDocumentSilentlyWithCursor(*this, path);
    }
    void CloseDocument(int kind) { ZorEngineFrames::CloseDocument(*this, kind); }
    int CloseMainFrame() { return ZorEngineFrames::CloseMainFrame(*this); }
    std::u16string GetMainFrameName() { return ZorEngineFrames::GetMainFrameName(*this); }
    void RegisterDocumentPath(IZorFrame* frame, const WCHAR* path, int noRecent)
    {
        ZorEngineFrames::RegisterDocumentPath(*this, frame, path, noRecent);
    }
    IZorFrame* NewFrame(int kind) { return ZorEngineFrames::NewFrame(*this, kind); }
    void RuzuMainWindow(int ruzu, int second, int suppress)
    {
        ZorEngineFrames::RuzuMainWindow(*this, ruzu, second, suppress);
    }

    // Document templates: a new template over a new document (noDefaults
    // passed on), closing one (its document released, the working set
    // trimmed), finding one by its marker.
    CZorDocTemplate* CreateDocTemplate(int noDefaults) override;
    // The same, as the face the frames hold.
    IZorDocTemplate* CreateDocTemplateFace(int noDefaults);
    void CloseDocTemplate(IZorDocTemplate* docTemplate) override;
    CZorDocTemplate* FindDocTemplate(IZorMarker* marker);
    CZorDocTemplateList& GetTemplateList();

private:
    int m_initialized = 0;
    IZorEngineFrameSite* m_site = nullptr; // not owned
    CZorActionManager m_actionManager;
    std::vector<std::u16string> m_temporaryFiles;
    int m_defaultResourcesLoaded = 0;
    int m_openUntitled = 0;
    int m_onlineServiceEnabled = 1;
    ZorAdminSettings m_adminSettings;
    std::unique_ptr<CZorDocTemplateList> m_templates;
    std::unique_ptr<CZorSmartTagManager> m_smartTag;
    // The windows of charts edited in place, while the engines run.
    std::unique_ptr<CZorChartWindowHost> m_chartWindows;
    std::unique_ptr<CZorClipboard> m_clipboard;
    std::unique_ptr<CZorClipboardMarker> m_clipboardMarker;
};

// A new engine with one reference (null when memory runs out).
QelRefHolder<CZorEngine> CreateEngine();
// The engine of the process; null before one is made and after it is gone.
CZorEngine* GetEngine();
