// The engine's operations that open, save and close documents in frames:
// the open on the main frame's template, the open that finds or makes a
// frame for a path with its read-only and title rules, the open as a new
// untitled document, the saves, the reset of the main frame to a new empty
// document, and the path a frame's document is registered under. They work
// on the frames of the engine's site; the ones that make, title or count
// frames need the site's document frame manager. The viewer's site has
// none, and its frame no edit host: there those operations stop at that
// step with their failure result. The viewer's own open road (the shows
// run from the command line and the open dialog) does not come through
// here.
#pragma once

#include "commands/viewerhost.h"
#include "formats/engine/zorengine.h"
#include "platform/base/wintypes.h"

#include <string>

class CZorEngine;
class IZorMarker;

// What makes and keeps a site's document frames.
class IZorDocFrameManager
{
public:
    virtual void Prepare() = 0;
    // The main frame: made with the show value and the second argument, or
    // the one there is; null when none can be had.
    virtual IZorFrame* CreateMainFrame(int ruzu, int second) = 0;
    virtual IZorFrame* CreateFrameForPath(const WCHAR* path, int kind, int flag) = 0;
    virtual IZorFrame* NewFrame(int kind, int untitled) = 0;
    virtual void ActivateFrame(IZorFrame* frame) = 0;
    virtual void RegisterFrameDocument(IZorFrame* frame, const WCHAR* name, const WCHAR* folder) = 0;
    virtual void SetFrameTitle(IZorFrame* frame, const WCHAR* text, int flag) = 0;
    virtual int GetFrameCount() = 0;

protected:
    ~IZorDocFrameManager() = default;
};

// The engine site's frames, as the frame operations reach them.
class IZorEngineFrameSite : public IZorEngineSite
{
public:
    // The main frame's face; null without one.
    virtual IZorFrame* GetFrame() = 0;
    virtual int GetFirstFramePosition() { return 1; }
    // The frame at the position, which moves on (0 after the last).
    virtual IZorFrame* GetNextFrame(int* position) = 0;
    // Null: the site makes no frames.
    virtual IZorDocFrameManager* GetFrameManager() { return nullptr; }
    // Whether a frame shows the file already.
    virtual int IsDocumentOpen(const WCHAR* path)
    {
        (void)path;
        return 0;
    }
    virtual void NotifyFramesChanged() {}

protected:
    ~IZorEngineFrameSite() = default;
};

// Results of OpenDocumentEx (the numbers are the codes it has always
// answered).
enum class ZorOpenResult : int
{
    Succeeded = 0,
    Failed = 10,
    AlreadyOpen = 15,
};

// The reasons OpenDocumentEx opens a file read-only.
struct ZorReadOnlyRequests
{
    int first = 0;
    int second = 0;
    int third = 0;
};

// The frame of the site whose template's marker is the given one; null
// without an engine, a site or such a frame.
IZorFrame* FindFrameOfMarker(IZorMarker* marker);

// Whether the file is opened read-only: any request, or a show file
// (".ppsx", in any case).
bool OpensReadOnly(const WCHAR* path, const ZorReadOnlyRequests& requests);
// The frame caption of a path: "[name]", or "[name (read-only)]" with the
// read-only suffix of the string table.
std::u16string FrameCaptionOf(const WCHAR* path, bool readOnly);

// The operations themselves; CZorEngine forwards to them.
namespace ZorEngineFrames {

// The template's open of the path on the main frame's template (made when
// the frame has none), under the wait cursor; 0 for a missing file (told),
// no frame or no template.
int OpenDocument(CZorEngine& engine, const WCHAR* path);
ZorOpenResult OpenDocumentEx(CZorEngine& engine, const WCHAR* path, const ZorReadOnlyRequests& readOnly,
                             int markModified, int runRuzu, int frameKind);
// The file as a new untitled document in a new frame; null when the file is
// missing (told) or open, or no frame can be made.
IZorFrame* OpenDocumentAsNew(CZorEngine& engine, const WCHAR* path);
// The saves of the main frame's document: 0 without a frame, template or
// edit host; else the template's result.
int SaveDocument(CZorEngine& engine, const WCHAR* path, int options);
int SaveDocumentSilently(CZorEngine& engine, const WCHAR* path);
int SaveDocumentCopy(CZorEngine& engine, const WCHAR* path);
int SaveDocumentSilentlyWithCursor(CZorEngine& engine, const WCHAR* path);
// Closes (kind 0) or resets to a new empty document (kind 2, and kind 1
// when the main frame is the only one).
void CloseDocument(CZorEngine& engine, int kind);
int CloseMainFrame(CZorEngine& engine);
std::u16string GetMainFrameName(CZorEngine& engine);
// The frame's document takes the path's file name as its name and the path
// as its file path, registered with the frame manager; unless noRecent the
// path goes on the frame's, the desktop's and the program's recent lists.
// Nothing for an empty path, one of 260 units or more, or no frame.
void RegisterDocumentPath(CZorEngine& engine, IZorFrame* frame, const WCHAR* path, int noRecent);
IZorFrame* NewFrame(CZorEngine& engine, int kind);
// The main frame through the frame manager (prepared, then made or
// returned), titled, shown when asked and its companion told; the settings'
// main-window flag is cleared in any case.
void RuzuMainWindow(CZorEngine& engine, int ruzu, int second, int suppress);

} // namespace ZorEngineFrames
