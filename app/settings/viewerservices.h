// The faces through which the settings, the files, the window and the
// command line reach the program's objects above them: the application
// engine, the site that holds the main frame, and the application object.
// app/program/ implements them (CZorEngine, CZorFrameAppDemon, CZorViewerApp)
// and registers each while it exists, so that these folders depend on what
// they use and not on the program that ties them together. Each getter gives
// null before its object is made and after it is gone.
#pragma once

#include "platform/base/wintypes.h"

class CZorActionManager;
class CZorDocTemplate;
class CZorGlobal;
class CZorViewerFrame;
struct IQelActionManager;
class IZorDocTemplate;
class IZorEngineSite;
class ProgressSink;
struct IQelParameterSet;
struct IZorDocument;
struct SlideImageExport;

// The application engine's services.
class IZorViewerEngine
{
public:
    // The global settings (the document engine is made first).
    virtual CZorGlobal* GetGlobal() = 0;
    virtual IZorEngineSite* GetSite() = 0;
    virtual CZorActionManager* GetActionManager() = 0;
    // Writes the chosen slides of the document as picture files, with
    // progress on the site's progress bar; 1 when the export ran; report,
    // when given, gets the files written.
    virtual int ExportSlideImages(IZorDocument* document, IQelParameterSet* set,
                                  SlideImageExport* report) = 0;
    // A new document template over a new document (noDefaults passed on),
    // and closing one (its document released).
    virtual CZorDocTemplate* CreateDocTemplate(int noDefaults) = 0;
    virtual void CloseDocTemplate(IZorDocTemplate* docTemplate) = 0;
    // The title of the program's windows.
    virtual const WCHAR* GetApplicationTitle() = 0;

protected:
    ~IZorViewerEngine() = default;
};

// The site that holds the main frame and the progress sink of the moment.
class IZorViewerSite
{
public:
    virtual CZorViewerFrame* GetMainFrameObject() const = 0;
    virtual void SetMainFrame(CZorViewerFrame* frame) = 0;
    virtual ProgressSink* GetProgress() = 0;
    virtual void SetProgress(ProgressSink* sink) = 0;

protected:
    ~IZorViewerSite() = default;
};

// The application object.
class IZorViewerProgram
{
public:
    // The status the process exits with.
    virtual void SetExitStatus(int status) = 0;
    // The action manager the application's commands run through.
    virtual IQelActionManager* GetAppActions() = 0;

protected:
    ~IZorViewerProgram() = default;
};

IZorViewerEngine* GetViewerEngine();
void SetViewerEngine(IZorViewerEngine* engine);
IZorViewerSite* GetViewerSite();
void SetViewerSite(IZorViewerSite* site);
IZorViewerProgram* GetViewerProgram();
void SetViewerProgram(IZorViewerProgram* program);

// The main frame the site holds (null when none).
CZorViewerFrame* GetMainFrame();
// The site lets go of a frame that is being deleted.
void ForgetMainFrame(CZorViewerFrame* frame);
// The action manager, asked of the application (null without one).
IQelActionManager* GetAppActionManager();
