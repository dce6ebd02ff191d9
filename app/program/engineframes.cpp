/*
 * Opens, saves and closes documents in the frames of the engine's site. The functions keep no
 * state of their own: they walk from the engine to its site, a frame, the frame's template, and on
 * to the document or marker, and helpers that find a link missing give null, which callers turn
 * into a failure result or a skipped step. An open checks the path, picks or makes a frame, loads
 * the file, and then settles title, path and views. A save first flushes the frame's editors, so
 * that the template writes their latest work. Autosave is suspended around loads, most saves and
 * closing, and small guard objects bring it back.
 */
#include "app/program/engineframes.h"

#include "app/program/engine.h"
#include "commands/ruzuhost.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "editing/services/pageviews.h"
#include "editing/shapes/shapestateeditor.h"
#include "formats/marker/izorautosavemanager.h"
#include "formats/marker/izormarker.h"
#include "foundation/file/filenames.h"
#include "foundation/string/qelstring.h"
#include "foundation/ui/messagebox.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/window.h"
#include "platform/win/resource.h"
#include "text/model/textdatetime.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ZorEngineFramesImpl {

constexpr UINT kMissingFileText = 360;
constexpr UINT kMissingFileAsNewText = 368;
constexpr UINT kReadOnlySuffixText = 10003;
// A path must be shorter than this to be registered, so the longest one accepted has 259 units.
constexpr size_t kMaxRegisteredPath = 260;
// The kind of frame OpenDocumentAsNew asks for.
constexpr int kAsNewFrameKind = 5;
// Where the program keeps links to the documents it opened.
constexpr const char16_t* kRecentFolder = u"${UserData}/Office/Recent/";

// Null, an empty path, a folder and a failed stat all give false. Since stat follows links, a link
// to a regular file passes and a dangling one does not.
bool IsFile(const WCHAR* path)
{
    struct stat st
    {};
    return path && *path && stat(QelUtf16ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The message of a missing file, with the path.
void TellMissing(UINT textId, const WCHAR* path)
{
    // With a preset answer for this kind of box nothing is shown; the caller still reports its
    // failure through its own result.
    if (GetPresetMessageBoxAnswer(MB_ICONEXCLAMATION)) return;
    CQelStringW format, text;
    format.LoadShortString(QelGetProgramInstance(), textId);
    text.Format(format.GetString(), path ? path : u"");
    QelMessageBox(GetDialogOwnerWindow(), text.GetString(), nullptr, MB_OK | MB_ICONEXCLAMATION);
}

// Gives the extension in lower case with its dot, so "Deck.PPSX" becomes ".ppsx". A null path or a
// name without extension gives an empty string, not a lone dot; callers compare against dotted
// literals.
std::u16string LowerExtensionOf(const WCHAR* path)
{
    const std::u16string ext = LowerPathExtension(std::u16string_view(path ? path : u""));
    return ext.empty() ? ext : u"." + ext;
}

// Both kinds of slash separate, whichever comes last: "/a/b\c.pptx" gives "c.pptx". A path ending
// in a slash gives an empty name.
std::u16string FileNameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Keeps the closing slash, so that the folder and FileNameOf joined give the path back:
// "/a/c.pptx" splits into "/a/" and "c.pptx". Without a slash the folder is empty.
std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

IZorEngineFrameSite* FrameSite(CZorEngine& engine)
{
    return engine.GetFrameSite();
}

IZorFrame* MainFrame(CZorEngine& engine)
{
    IZorEngineFrameSite* site = FrameSite(engine);
    return site ? site->GetFrame() : nullptr;
}

IZorDocFrameManager* FrameManager(CZorEngine& engine)
{
    IZorEngineFrameSite* site = FrameSite(engine);
    return site ? site->GetFrameManager() : nullptr;
}

CZorDocument* DocumentOf(IZorDocTemplate* docTemplate)
{
    IZorDocument* face = docTemplate ? docTemplate->GetDocument() : nullptr;
    return face ? face->GetDocument() : nullptr;
}

IZorAutoSaveManager* AutoSaveOf(IZorDocTemplate* docTemplate)
{
    IZorMarker* marker = docTemplate ? docTemplate->GetMarker() : nullptr;
    return marker ? marker->GetAutoSaveManager() : nullptr;
}

// The wait cursor over the frame's window while an operation runs.
class WaitCursor
{
public:
    // A frame that is null or has no window makes the guard do nothing. The cursor found here is
    // put back at the end, so a guard inside another one restores the outer wait cursor.
    explicit WaitCursor(IZorFrame* frame) : m_window(frame ? frame->GetWindow() : nullptr)
    {
        if (!m_window) return;
        m_previous = QelGetWindowCursor(m_window);
        QelSetWindowCursor(m_window, QelStandardCursor(QEL_IDC_WAIT));
    }
    ~WaitCursor()
    {
        if (m_window) QelSetWindowCursor(m_window, m_previous);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HWND m_window = nullptr;
    HCURSOR m_previous = nullptr;
};

// The document's autosave held while the operation runs.
class AutoSaveHold
{
public:
    // The manager is looked up once, and the same pointer is resumed at the end. It must therefore
    // outlive the guard, even when the operation changes what the template holds. A template
    // without a marker or manager makes the guard do nothing.
    explicit AutoSaveHold(IZorDocTemplate* docTemplate) : m_manager(AutoSaveOf(docTemplate))
    {
        if (m_manager) m_manager->Suspend();
    }
    ~AutoSaveHold()
    {
        if (m_manager) m_manager->Resume();
    }
    AutoSaveHold(const AutoSaveHold&) = delete;
    AutoSaveHold& operator=(const AutoSaveHold&) = delete;

private:
    IZorAutoSaveManager* m_manager;
};

// One load of a file into a template. The load runs on the calling thread:
// the filters' messages and the password prompt are windows, which only the
// interface thread may make on this desktop.
struct LoadProc
{
    // Neither pointer is owned; the template must not be null, and the path must stay valid until
    // Run returns. The result stays 0, which callers read as failure, until Open has answered.
    IZorDocTemplate* docTemplate;
    const WCHAR* path;
    int result = 0;
    void Run()
    {
        // The document's date fields read the language formats; the
        // template's open makes sure of the serialize token.
        CZorDateTimeManager::Instance();
        result = docTemplate->Open(path);
    }
};

void BringToFront(IZorFrame* frame)
{
    if (HWND window = frame ? frame->GetWindow() : nullptr) SetForegroundWindow(window);
}

void SetFrameCaption(CZorEngine& engine, const WCHAR* path, IZorFrame* frame, bool readOnly)
{
    IZorDocFrameManager* manager = FrameManager(engine);
    if (!manager || !frame) return;
    const std::u16string caption = FrameCaptionOf(path, readOnly);
    manager->SetFrameTitle(frame, caption.c_str(), 0);
}

void TitleUntitled(CZorEngine& engine, IZorFrame* frame)
{
    if (IZorDocFrameManager* manager = FrameManager(engine))
        manager->SetFrameTitle(frame, engine.GetApplicationTitle(), 0);
}

// Puts a link named by the file in the program's folder of recent
// documents; a file of that name that is no link is left alone.
void AddToRecentFolder(const std::u16string& path)
{
    const std::u16string folder = QelPathToAbsolute(std::u16string(kRecentFolder));
    if (folder.empty() || path.empty()) return;
    const std::string narrowFolder = QelUtf16ToUtf8(folder);
    std::string made;
    // Makes each missing level of the folder in turn, since mkdir makes only one. For "/a/b" it
    // stops at 2 and 4 and makes "/a", then "/a/b". Starting at 1 skips the leading slash, which
    // would otherwise give an empty name. A level that exists already is fine; another error gives
    // up on the link.
    for (size_t start = 1; start <= narrowFolder.size(); ++start) {
        if (start != narrowFolder.size() && narrowFolder[start] != '/') continue;
        made = narrowFolder.substr(0, start);
        if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
    std::string link = narrowFolder;
    if (link.back() != '/') link += '/';
    link += QelUtf16ToUtf8(FileNameOf(path));
    struct stat st
    {};
    // The entry itself is examined, not what it points to, so a link whose document has gone still
    // counts as a link and can be replaced. Links are named by file name alone: after "/a/x.pptx",
    // opening "/b/x.pptx" takes over the link "x.pptx".
    if (lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) return;
    // Made beside its place and renamed over an older link of that name, so
    // the name always holds a whole link.
    const std::string fresh = link + ".new" + std::to_string(getpid());
    // The process id keeps two running programs from sharing this name. A leftover from an earlier
    // process with the same id has to go first, because symlink fails on a name that exists.
    unlink(fresh.c_str());
    if (symlink(QelUtf16ToUtf8(path).c_str(), fresh.c_str()) != 0) return;
    if (rename(fresh.c_str(), link.c_str()) != 0) unlink(fresh.c_str());
}

} // namespace ZorEngineFramesImpl

// Walks the site's frames until the position becomes 0 and gives the first one whose template has
// this very marker. Null comes back when no frame matches, the marker is null, or there is no
// engine or site.
IZorFrame* FindFrameOfMarker(IZorMarker* marker)
{
    CZorEngine* engine = GetEngine();
    IZorEngineFrameSite* site = engine ? engine->GetFrameSite() : nullptr;
    if (!site || !marker) return nullptr;
    int position = site->GetFirstFramePosition();
    while (position) {
        IZorFrame* frame = site->GetNextFrame(&position);
        IZorDocTemplate* docTemplate = frame ? frame->GetDocTemplate() : nullptr;
        if (docTemplate && docTemplate->GetMarker() == marker) return frame;
    }
    return nullptr;
}

// One request is enough. A ".ppsx" file, in upper or lower case, opens read-only even when nobody
// asked for it.
bool OpensReadOnly(const WCHAR* path, const ZorReadOnlyRequests& requests)
{
    return requests.first || requests.second || requests.third ||
           ZorEngineFramesImpl::LowerExtensionOf(path) == u".ppsx";
}

// Builds the caption from the file name without its folder: "/a/x.pptx" gives "[x.pptx]", and
// read-only puts the resource suffix before the closing bracket. A null path gives "[]".
std::u16string FrameCaptionOf(const WCHAR* path, bool readOnly)
{
    const std::u16string name = ZorEngineFramesImpl::FileNameOf(path ? path : u"");
    CQelStringW text;
    if (readOnly) {
        CQelStringW suffix;
        suffix.LoadShortString(QelGetProgramInstance(), ZorEngineFramesImpl::kReadOnlySuffixText);
        text.Format(u"[%s%s]", name.c_str(), suffix.GetString());
    } else {
        text.Format(u"[%s]", name.c_str());
    }
    return text.GetString();
}

namespace ZorEngineFrames {

using namespace ZorEngineFramesImpl;

// Loads straight into the main frame's template and gives back the template's own result, 0 on
// failure. Unlike OpenDocumentEx it does not look for the document in other frames, hold the
// autosave, or register the path and title.
int OpenDocument(CZorEngine& engine, const WCHAR* path)
{
    if (!IsFile(path)) {
        TellMissing(kMissingFileText, path);
        return 0;
    }
    IZorFrame* frame = MainFrame(engine);
    if (!frame) return 0;
    IZorDocTemplate* docTemplate = frame->GetDocTemplate();
    if (!docTemplate) docTemplate = engine.CreateDocTemplateFace(1);
    if (!docTemplate) return 0;
    BringToFront(frame);
    WaitCursor wait(frame);
    LoadProc load{docTemplate, path};
    load.Run();
    return load.result;
}

ZorOpenResult OpenDocumentEx(CZorEngine& engine, const WCHAR* path,
                             const ZorReadOnlyRequests& readOnlyRequests, int markModified, int runRuzu,
                             int frameKind)
{
    if (!IsFile(path)) {
        TellMissing(kMissingFileText, path);
        return ZorOpenResult::Failed;
    }
    IZorEngineFrameSite* site = FrameSite(engine);
    // Asked before any frame is made or changed, so a document that is already open leaves the
    // frames as they were.
    if (site && site->IsDocumentOpen(path)) return ZorOpenResult::AlreadyOpen;
    const bool readOnly = OpensReadOnly(path, readOnlyRequests);

    // The main frame is reused while it shows an untouched new document.
    IZorFrame* frame = MainFrame(engine);
    CZorDocument* shown = frame ? DocumentOf(frame->GetDocTemplate()) : nullptr;
    // The main frame is free only when its document has no path and no changes. A new document the
    // user has typed in is modified, so the file gets a frame of its own.
    const bool needsFrame = !frame || !shown || !shown->GetPath().IsEmpty() || shown->IsModified();
    bool created = false;
    if (!needsFrame) {
        IZorFrameEditHost* host = frame->GetEditHost();
        if (!host) return ZorOpenResult::Failed;
        host->HostEnd(1);
        // The template needs no null check here: the frame is reused only when DocumentOf found a
        // document through it.
        if (IZorMarker* marker = frame->GetDocTemplate()->GetMarker()) UpdateAllViews(*marker, 0);
    } else {
        IZorDocFrameManager* manager = FrameManager(engine);
        frame = manager ? manager->CreateFrameForPath(path, frameKind, 1) : nullptr;
        if (!frame) return ZorOpenResult::Failed;
        // Remembered for a failed load, which may close only a frame made here. A reused main
        // frame has to stay.
        created = true;
    }
    BringToFront(frame);
    if (IZorDocFrameManager* manager = FrameManager(engine)) manager->ActivateFrame(frame);
    IZorDocTemplate* docTemplate = frame->GetDocTemplate();
    if (!docTemplate) return ZorOpenResult::Failed;

    // Taken before the load so that a failure can give the frame its earlier name back.
    const std::u16string name = frame->GetName();
    frame->Refresh();
    int loaded = 0;
    {
        // The inner block ends the cursor and the autosave hold before the result is examined. A
        // failed load may close the frame, and the guards must be done with its window and manager
        // by then.
        WaitCursor wait(frame);
        AutoSaveHold hold(docTemplate);
        LoadProc load{docTemplate, path};
        load.Run();
        loaded = load.result;
    }
    if (!loaded) {
        frame->SetProgress(0, 0, nullptr);
        frame->SetName(name);
        if (created) frame->CloseWith(0, 0);
        return ZorOpenResult::Failed;
    }

    CZorDocument* document = DocumentOf(docTemplate);
    IZorMarker* marker = docTemplate->GetMarker();
    const std::u16string full = path;
    if (IZorDocFrameManager* manager = FrameManager(engine))
        manager->RegisterFrameDocument(frame, FileNameOf(full).c_str(), FolderOf(full).c_str());
    frame->Refresh();
    const std::u16string ext = LowerExtensionOf(path);
    // A theme file is shown under the program's title. The path, modified, read-only and file lock
    // steps of the other branches are passed over.
    if (ext == u".ztheme" || ext == u".thmx") {
        TitleUntitled(engine, frame);
    } else if (engine.GetOpenUntitled()) {
        TitleUntitled(engine, frame);
        if (document) document->SetPath(u"");
        if (marker) marker->SetModified(1);
        // The request counts for one open: left set, the next document would lose its path as
        // well.
        engine.SetOpenUntitled(0);
    } else {
        // The 1 keeps this open out of the recent lists; the document still gets its name and
        // path.
        RegisterDocumentPath(engine, frame, path, 1);
        if (markModified && marker) {
            marker->SetModified(1);
            // The file read stands in for the document until its first save,
            // which deletes it.
            marker->SetTempCopyPath(CQelStringW(path));
        }
        if (document && readOnly) document->SetReadOnly(true);
        // The file is locked only for editing; a document opened read-only leaves it unlocked.
        if (marker && !readOnly) marker->LockDocumentFile();
        SetFrameCaption(engine, path, frame, readOnly);
    }
    IZorFrameEditHost* host = frame->GetEditHost();
    if (!host) return ZorOpenResult::Failed;
    host->HostFlush(0);

    if (marker) {
        if (IZorDocPages* pages = marker->GetCurrentPages(); pages && pages->GetCount() > 0)
            pages->Select(0, TRUE);
        UpdateAllViews(*marker, 0);
    }
    IZorFrameCompanion* companion = frame->GetCompanion();
    if (!companion) return ZorOpenResult::Failed;
    companion->Signal(1);
    // The show of the opened document, in its frame.
    if (runRuzu)
        if (IZorFrameRuzuManager* shows = frame->GetRuzuManager(); shows && document) shows->RunRuzu();
    return ZorOpenResult::Succeeded;
}

// Opens the file as a starting point for a new document: a new frame each time, the program's
// title, an empty path and the modified mark, so the document is no longer tied to the file it
// came from. Null means that the file is missing, is already open (no message is shown for that),
// or that no frame or marker was to be had.
IZorFrame* OpenDocumentAsNew(CZorEngine& engine, const WCHAR* path)
{
    if (!IsFile(path)) {
        TellMissing(kMissingFileAsNewText, path);
        return nullptr;
    }
    IZorEngineFrameSite* site = FrameSite(engine);
    if (site && site->IsDocumentOpen(path)) return nullptr;
    IZorDocFrameManager* manager = FrameManager(engine);
    IZorFrame* frame = manager ? manager->CreateFrameForPath(path, kAsNewFrameKind, 1) : nullptr;
    if (!frame) return nullptr;
    BringToFront(frame);
    // The manager cannot be null here, since the frame came from it.
    manager->ActivateFrame(frame);
    IZorDocTemplate* docTemplate = frame->GetDocTemplate();
    IZorMarker* marker = docTemplate ? docTemplate->GetMarker() : nullptr;
    if (!marker) return nullptr;
    frame->Refresh();
    {
        WaitCursor wait(frame);
        AutoSaveHold hold(docTemplate);
        LoadProc load{docTemplate, path};
        // What the load gave is what the frame shows: its result is not
        // looked at.
        load.Run();
    }
    TitleUntitled(engine, frame);
    if (CZorDocument* document = DocumentOf(docTemplate)) document->SetPath(u"");
    marker->SetModified(1);
    if (IZorDocPages* pages = marker->GetCurrentPages(); pages && pages->GetCount() > 0)
        pages->Select(0, TRUE);
    UpdateAllViews(*marker, 0);
    if (IZorFrameCompanion* companion = frame->GetCompanion()) companion->Signal(1);
    return frame;
}

namespace {

// The main frame's template and edit host, its editors' work handed to the
// document first; null when there is none of them.
IZorDocTemplate* SavingTemplate(CZorEngine& engine, IZorFrame** frameOut)
{
    IZorFrame* frame = MainFrame(engine);
    IZorDocTemplate* docTemplate = frame ? frame->GetDocTemplate() : nullptr;
    IZorFrameEditHost* host = frame ? frame->GetEditHost() : nullptr;
    if (!docTemplate || !host) return nullptr;
    // Flushing has to come before the caller's Save, or edits still held by the frame's editors
    // would be left out of the file. The frame is handed out only on success; callers start with
    // null and leave when no template comes back.
    host->HostFlush(1);
    *frameOut = frame;
    return docTemplate;
}

} // namespace

int SaveDocument(CZorEngine& engine, const WCHAR* path, int options)
{
    IZorFrame* frame = nullptr;
    IZorDocTemplate* docTemplate = SavingTemplate(engine, &frame);
    if (!docTemplate) return 0;
    // The result is worked out before the guards end; they then end in reverse order, the autosave
    // resuming first and the cursor coming back after it.
    WaitCursor wait(frame);
    AutoSaveHold hold(docTemplate);
    return docTemplate->Save(path, 0, options);
}

// Passes 1 as Save's second argument where SaveDocument passes 0, and fixes the options at 1. It
// sets no wait cursor and does not hold the autosave.
int SaveDocumentSilently(CZorEngine& engine, const WCHAR* path)
{
    IZorFrame* frame = nullptr;
    IZorDocTemplate* docTemplate = SavingTemplate(engine, &frame);
    return docTemplate ? docTemplate->Save(path, 1, 1) : 0;
}

int SaveDocumentCopy(CZorEngine& engine, const WCHAR* path)
{
    IZorFrame* frame = nullptr;
    IZorDocTemplate* docTemplate = SavingTemplate(engine, &frame);
    if (!docTemplate) return 0;
    WaitCursor wait(frame);
    AutoSaveHold hold(docTemplate);
    return docTemplate->SaveCopy(path);
}

int SaveDocumentSilentlyWithCursor(CZorEngine& engine, const WCHAR* path)
{
    // Set before the call, so the wait cursor also covers the flush of the editors; in
    // SaveDocument the flush comes first.
    WaitCursor wait(MainFrame(engine));
    return SaveDocumentSilently(engine, path);
}

// Closes the main frame's document and, for some kinds, puts a new one in the same frame. Kind 2
// always asks for the new document, kind 1 only when this is the only frame, and other kinds only
// close. With kind 1 and two frames the work ends after CloseWith; with one frame it goes on to
// NewDocument.
void CloseDocument(CZorEngine& engine, int kind)
{
    IZorFrame* frame = MainFrame(engine);
    IZorDocTemplate* docTemplate = frame ? frame->GetDocTemplate() : nullptr;
    IZorMarker* marker = docTemplate ? docTemplate->GetMarker() : nullptr;
    IZorAutoSaveManager* autoSave = marker ? marker->GetAutoSaveManager() : nullptr;
    if (autoSave) autoSave->Suspend();
    // The autosave comes back whichever way this ends.
    struct Resume
    {
        IZorAutoSaveManager* manager;
        ~Resume()
        {
            if (manager) manager->Resume();
        }
    } resume{autoSave};
    // Settled before CloseWith, since closing can change the number of frames that kind 1 depends
    // on.
    bool reset = kind == 2;
    if (kind == 1)
        if (IZorDocFrameManager* manager = FrameManager(engine)) reset = manager->GetFrameCount() == 1;
    // A result of 0 means the frame did not close, so its document must not be replaced.
    if (frame && !frame->CloseWith(0, kind)) return;
    if (!reset || !frame || !docTemplate) return;
    // The view goes back to selecting.
    if (marker && marker->GetSite())
        if (CZorShapeStateEditor* state = marker->GetShapeStateEditor()) state->ResetState();
    if (IZorEngineFrameSite* site = FrameSite(engine)) site->NotifyFramesChanged();
    IZorFrameEditHost* host = frame->GetEditHost();
    if (!host) return;
    // The edit host is begun before the document is exchanged and ended after the frame shows the
    // new one; a new step that touches the document belongs between the two calls.
    host->HostBegin();
    TitleUntitled(engine, frame);
    CZorDocument* document = DocumentOf(docTemplate);
    // Kept as a local string because NewDocument comes before it is used. The document is then
    // looked up again rather than reusing the earlier pointer, which may no longer be the
    // template's document.
    const CQelStringW name = document ? document->GetName() : CQelStringW();
    docTemplate->NewDocument();
    frame->Refresh();
    if (CZorDocument* fresh = DocumentOf(docTemplate)) fresh->SetName(name.GetString());
    if (IZorFrameCompanion* companion = frame->GetCompanion()) companion->Signal(1);
    host->HostEnd(1);
}

// The answer is 1 even when there is no main frame or CloseWith gives 0, so it does not tell
// whether the frame closed.
int CloseMainFrame(CZorEngine& engine)
{
    if (IZorFrame* frame = MainFrame(engine)) frame->CloseWith(0, 0);
    return 1;
}

std::u16string GetMainFrameName(CZorEngine& engine)
{
    IZorFrame* frame = MainFrame(engine);
    return frame ? frame->GetName() : std::u16string();
}

// Gives the document and the frame manager the name and folder of the path, then adds the path to
// the recent lists unless noRecent is set. A path that is empty or too long is passed over without
// a message, and the document keeps its earlier name and path.
void RegisterDocumentPath(CZorEngine& engine, IZorFrame* frame, const WCHAR* path, int noRecent)
{
    const std::u16string full = path ? path : u"";
    if (full.empty() || full.size() >= kMaxRegisteredPath || !frame) return;
    const std::u16string name = FileNameOf(full);
    CZorDocument* document = DocumentOf(frame->GetDocTemplate());
    if (document) document->SetName(name.c_str());
    if (IZorDocFrameManager* manager = FrameManager(engine))
        manager->RegisterFrameDocument(frame, name.c_str(), FolderOf(full).c_str());
    if (document) document->SetPath(full.c_str());
    if (noRecent) return;
    // Three separate records: the frame's own list, the platform's recent documents and the
    // program's folder of links. A failure to make the link is not reported.
    frame->AddRecentFile(full.c_str());
    QelAddRecentDocument(full);
    AddToRecentFolder(full);
}

IZorFrame* NewFrame(CZorEngine& engine, int kind)
{
    IZorDocFrameManager* manager = FrameManager(engine);
    // The open-untitled request is passed on but not cleared here; OpenDocumentEx clears it when
    // it uses it.
    return manager ? manager->NewFrame(kind, engine.GetOpenUntitled()) : nullptr;
}

void RuzuMainWindow(CZorEngine& engine, int ruzu, int second, int suppress)
{
    IZorDocFrameManager* manager = FrameManager(engine);
    IZorFrame* frame = nullptr;
    if (manager) {
        manager->Prepare();
        // Suppressing turns the show value into 0 here and again below, so this function does not
        // show the window itself, while the title and the companion's signal still follow.
        frame = manager->CreateMainFrame(suppress ? 0 : ruzu, second);
    }
    CZorGlobal* global = engine.GetGlobal();
    // Cleared ahead of the frame check, so the flag goes even when no main frame could be made.
    if (global->GetMainWindowFlag()) global->SetMainWindowFlag(0);
    if (!frame) return;
    if (manager) manager->SetFrameTitle(frame, engine.GetApplicationTitle(), 0);
    const int shown = suppress ? 0 : ruzu;
    // The value serves directly as the ShowWindow command. A window that is already visible is
    // left alone, so its present state is not changed by a second show.
    if (HWND window = frame->GetWindow(); shown && window && !IsWindowVisible(window))
        ShowWindow(window, shown);
    if (IZorFrameCompanion* companion = frame->GetCompanion()) companion->Signal(1);
}

} // namespace ZorEngineFrames
