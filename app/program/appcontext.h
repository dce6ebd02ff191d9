// The engine site and the application context. The engine asks the
// application for its main frame and the kind of the current document
// through the site, CZorFrameAppDemon, which also owns the main frame and
// answers what the commands and the file formats need of the program (the
// viewer host). The application context starts the engine with its actions
// and the hidden main frame, and closes them at shut-down.
#pragma once

#include "app/files/docload.h"
#include "app/program/engineframes.h"
#include "app/settings/viewerservices.h"
#include "commands/viewerhost.h"
#include "formats/engine/zorengine.h"

#include <memory>
#include <string>

class CZorEngine;
class CZorViewerApp;
class CZorViewerFrame;
class IZorMarker;

class CZorFrameAppDemon final : public IZorEngineFrameSite, public IZorViewerHost, public IZorViewerSite
{
public:
    CZorFrameAppDemon();
    ~CZorFrameAppDemon();
    CZorFrameAppDemon(const CZorFrameAppDemon&) = delete;
    CZorFrameAppDemon& operator=(const CZorFrameAppDemon&) = delete;

    // The kind of the active document: the override when set, else by the
    // extension of its path (1 native, 2 older template, 3 OOXML, 4 binary,
    // 5 OpenDocument, 0 otherwise or without frame or document).
    int GetDocumentKind() override;
    void SetDocumentKind(int kind) { m_kindOverride = kind; }
    // The main frame's face; null without a frame.
    IZorFrame* GetFrame() override;
    // Position 1 gives the frame and becomes 0; any other gives null and 0.
    IZorFrame* GetNextFrame(int* position) override;
    // The viewer makes no frames of its own for documents: no frame manager,
    // no document reported open, nothing done when frames change.

    CZorViewerFrame* GetMainFrameObject() const override { return m_frame; }
    void SetMainFrame(CZorViewerFrame* frame) override { m_frame = frame; }

    // IZorEngineSite (the file formats' view).
    // The frame shows no progress; a road without windows may set a sink of
    // its own (null: none).
    ProgressSink* GetProgress() override { return m_progress; }
    void SetProgress(ProgressSink* sink) override { m_progress = sink; }
    void RunFrameCommand(int* command) override;
    // The frame's command states and status panes.
    void RefreshFrameUI() override;
    HWND GetMainFrameWindow() override;
    IZorMarker* GetActiveMarker() override;

    // IZorViewerHost (the commands' view).
    IZorFrame* GetMainFrame() override { return GetFrame(); }
    IZorDocument* OpenNativeDocument(const WCHAR* path, const WCHAR* password) override;
    IZorDocument* OpenViewerDocument(const WCHAR* path, const WCHAR* password, bool printOnly) override;
    bool IsEncryptedFile(const WCHAR* path) override { return IsEncryptedPresentation(path); }
    int RunOpenDocumentWorkflow(IQelParameterSet* set) override;
    void SetOpenPassword(const WCHAR* password) override;
    const WCHAR* GetRegPath(int row) override;
    int AskOpenPassword(const WCHAR* path, CQelStringW& password) override;
    int RunPrintDialog(IZorMarker* marker) override;

private:
    int m_kindOverride = 0;
    ProgressSink* m_progress = nullptr; // not owned
    CZorViewerFrame* m_frame = nullptr; // the frame deletes itself with its window
};

class CZorViewerAppCtx
{
public:
    virtual ~CZorViewerAppCtx();
    // Engine, action module, clipboard formats and the hidden main frame, in
    // that order; false when a step failed (the later ones did not run).
    bool InitEngineAndActions(CZorViewerApp& app);
    // Once: the drawing cache, the settings written back, the site deleted,
    // the engine shut down and released.
    void Close(CZorViewerApp& app);
    bool IsClosed() const { return m_closed; }
    CZorFrameAppDemon* GetSite() const { return m_site.get(); }

private:
    bool CreateMainFrame(CZorViewerApp& app);

    bool m_closed = true;
    std::unique_ptr<CZorFrameAppDemon> m_site;
};

CZorViewerAppCtx& GetViewerAppContext();
