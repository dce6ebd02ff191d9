// What the viewer's document and print commands need of the application:
// the main frame with its document template and show host, and the open
// steps of the engine (the viewer's own open road and the open-file
// workflow). The application registers its host at start-up; until then the
// commands find nothing and answer 0.
#pragma once

#include "foundation/print/printoutcome.h"
#include "platform/base/wintypes.h"

#include <string>

class CQelStringW;
class CZorDocument;
class IZorFrameRuzuManager;
class IZorMarker;
struct IQelAction;
struct IQelParameterSet;
struct IZorDocument;

// A document bound to its marker: the frame shows the template's current
// document.
class IZorDocTemplate
{
public:
    // The current document's face (no reference of its own); null when none.
    virtual IZorDocument* GetDocument() = 0;
    // Makes the document current (the template takes its own reference);
    // null does nothing.
    virtual void SetDocument(IZorDocument* document) = 0;
    virtual void NewDocument() = 0;
    virtual IZorMarker* GetMarker() = 0;
    // Reads the file into a new document that becomes current; non-zero on
    // success.
    virtual int Open(const WCHAR* path) = 0;
    // 1 saved, 0 failed.
    [[nodiscard]] virtual int Save(const WCHAR* path, int keepPath, int rememberPath) = 0;
    [[nodiscard]] virtual int SaveCopy(const WCHAR* path) = 0;

protected:
    ~IZorDocTemplate() = default;
};

// What a document frame does around an edit of its whole document: begins
// and ends it (with 1 the views show the document again), and hands what
// its editors hold to the document (with 1 before a save).
class IZorFrameEditHost
{
public:
    virtual void HostBegin() = 0;
    virtual void HostEnd(int redraw) = 0;
    virtual void HostFlush(int saving) = 0;

protected:
    ~IZorFrameEditHost() = default;
};

// An object a frame keeps beside itself that is told when the frame shows a
// new document (signal 1).
class IZorFrameCompanion
{
public:
    virtual void Signal(int value) = 0;

protected:
    ~IZorFrameCompanion() = default;
};

// The face through which the engine and the commands reach a frame.
class IZorFrame
{
public:
    virtual HWND GetWindow() = 0;
    // 1 when the frame closed.
    virtual int Close() = 0;
    virtual IZorDocTemplate* GetDocTemplate() = 0;
    // The document template's document; null without template.
    virtual IZorDocument* GetCurrentDocument() = 0;
    virtual IZorFrameRuzuManager* GetRuzuManager() = 0;

    // What the engine's frame operations ask beyond that. The viewer's frame
    // has no edit host and no companion, keeps no save context, name or
    // recent files and shows no progress: it answers null, 0 and nothing.
    virtual IZorFrameEditHost* GetEditHost() { return nullptr; }
    virtual IZorFrameCompanion* GetCompanion() { return nullptr; }
    // Closes the frame, asked with a flag and the kind of close; 0 when the
    // frame refuses.
    virtual int CloseWith(int flag, int kind)
    {
        (void)flag, (void)kind;
        return Close();
    }
    virtual std::u16string GetName() { return {}; }
    virtual void SetName(const std::u16string& name) { (void)name; }
    // Shows the window again (its views and bars).
    virtual void Refresh() {}
    // Shows the document template's current document in the window, and
    // the window when it is hidden.
    virtual void ShowCurrentDocument() {}
    // position out of range, with a text (null: none); 0 of 0 resets it.
    virtual void SetProgress(int position, int range, const WCHAR* text)
    {
        (void)position, (void)range, (void)text;
    }
    virtual void AddRecentFile(const WCHAR* path) { (void)path; }
    // What a save of the frame's document remembers of the frame (0: none),
    // and whether the document stays modified after a save.
    virtual int GetSaveContext() { return 0; }
    virtual int KeepModifiedAfterSave() { return 0; }

protected:
    ~IZorFrame() = default;
};

// The sets the command line and the open dialog hand to the viewer's
// commands, and their keys.
namespace ZorViewerSetId {
// The documents picked: an array of paths.
constexpr DWORD OpenDocuments = 12393;
// Shows to run: an open-documents set and whether they play at once.
constexpr DWORD RunShows = 12480;
// A document printed from the command line and its options.
constexpr DWORD PrintCommand = 12481;
} // namespace ZorViewerSetId

namespace ZorOpenDocumentsKey {
constexpr DWORD Paths = 0x7000;
} // namespace ZorOpenDocumentsKey

namespace ZorRunShowsKey {
constexpr DWORD Documents = 0x7000;
constexpr DWORD AutoPlay = 0x7001;
} // namespace ZorRunShowsKey

namespace ZorPrintCommandKey {
constexpr DWORD Path = 0x7000;
constexpr DWORD PrintWhat = 0x7001;
constexpr DWORD HandoutNoteLines = 0x7002;
constexpr DWORD ColorMode = 0x7003;
} // namespace ZorPrintCommandKey

// What a print from the command line asks beyond the command's set, and
// what it learns: the PDF file the document is printed into through the PDF
// file printer (empty: the current printer, which stays current) and, once
// the command ran, how its job ended.
struct ZorCommandLinePrint
{
    std::u16string pdfOutput;
    PrintJobOutcome outcome = PrintJobOutcome::NotStarted;
};
// Runs the print command of the command line ("PrintCommandViewer") with
// its set and the request; the command's answer. Any other action runs with
// the set alone and leaves the request as it was, unless the request names a
// PDF file, which only that command can write (then nothing runs: 0).
[[nodiscard]] int ExecuteCommandLinePrint(IQelAction& action, IQelParameterSet* set,
                                          ZorCommandLinePrint& request);

class IZorViewerHost
{
public:
    // The main frame; null when there is none.
    virtual IZorFrame* GetMainFrame() = 0;
    // A new document read from the file, with a reference for the caller;
    // null when it cannot be opened (the user has been told why).
    virtual IZorDocument* OpenNativeDocument(const WCHAR* path, const WCHAR* password) = 0;
    // The same for a path a command names: a missing path, a folder and a
    // path of 260 units or more are refused with a message first. printOnly:
    // opened only to be printed and let go, never shown, changed or saved.
    virtual IZorDocument* OpenViewerDocument(const WCHAR* path, const WCHAR* password, bool printOnly) = 0;
    // Whether the file is a package encrypted with a password.
    virtual bool IsEncryptedFile(const WCHAR* path) = 0;
    // The open-documents workflow: fills item 0x7000 of the set with the
    // chosen paths; non-zero when something was chosen.
    virtual int RunOpenDocumentWorkflow(IQelParameterSet* set) = 0;
    // The open password the filter manager remembers (null or empty: none).
    virtual void SetOpenPassword(const WCHAR* password) = 0;
    // A key path of the program's registry path table; null for an unused
    // row.
    virtual const WCHAR* GetRegPath(int row) = 0;
    // Asks the user for a document's open password (the dialog of
    // "OpenPasswordViewer"): 1 entered (in password), 2 cancelled.
    virtual int AskOpenPassword(const WCHAR* path, CQelStringW& password) = 0;
    // The print settings dialog of the print command: 1 print, 2 cancelled.
    virtual int RunPrintDialog(IZorMarker* marker) = 0;

protected:
    ~IZorViewerHost() = default;
};

void SetZorViewerHost(IZorViewerHost* host);
IZorViewerHost* GetZorViewerHost();

// The commands of the viewer's document and print roads.
// Opens a document for a command through the host (IZorViewerHost::
// OpenViewerDocument); null when nothing opened or no host is registered.
// The caller owns the reference.
IZorDocument* OpenViewerDocument(const WCHAR* path, const WCHAR* password, bool printOnly = false);
// Runs "RunShowsViewer" for the marker's document with the open-documents
// set (its paths under 0x7000) and the automatic play: the command opens the
// documents, the first becomes the main frame's, and the frame's show host
// plays them full screen in order. The manager (null: the command engine's)
// gives the command and takes it back. The command's result; 0 when there is
// no command, or GetParameters failed (no path opened).
struct IQelActionManager;
int RunShowsCommand(IQelActionManager* manager, IZorMarker* marker, IQelParameterSet* documents,
                    int autoPlay);
// The settings value "PrintProperty" applied to print settings (values 1-9
// and 11-19; anything else changes nothing). Answers whether it applied.
struct IZorPrintProperty;
bool ApplyPrintPreset(IZorPrintProperty* settings, DWORD value);
// The "PrintProperty" value (row 25 of the registry path table); false when
// it is absent.
bool ReadPrintPresetValue(DWORD* value);
constexpr int kZorRegRowParameters = 25;

// Command ids of these commands.
constexpr UINT kCmdOpenDocumentViewer = 34560;
constexpr UINT kCmdPagePreviewViewStateViewer = 34561;
constexpr UINT kCmdRunShowsViewer = 34562;
constexpr UINT kCmdHomepageViewer = 34563;
constexpr UINT kCmdPrintViewer = 34564;
constexpr UINT kCmdOpenPasswordViewer = 34565;
constexpr UINT kCmdPrintCommandViewer = 34566;
constexpr UINT kCmdBuyProduct = 53483;
// The paste options button: the last paste again in another form.
constexpr UINT kCmdRepasteSource = 32948;
constexpr UINT kCmdRepasteTextOnly = 32950;
