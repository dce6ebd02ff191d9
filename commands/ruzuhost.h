// What the commands read of a running slide show. The show player
// implements these faces; the frame that shows a document hosts its show,
// and the application context registers the look-up from a document's
// marker to that host. Without a registered look-up (a program or test that
// makes no application context) no document has a show, and every command
// and state callback that needs one finds nothing to act on.
#pragma once

#include "editing/comments/commentmanager.h"
#include "platform/base/wintypes.h"

#include <string>
#include <vector>

class CZorDocument;
class CZorSlidePage;
class IZorMarker;
struct IQelParameterSet;

// The run settings of a show.
struct ZorRuzuRunSettings
{
    COLORREF color = 255;
    int reserved = 0;
    int emphasis = 1; // clicked shapes are emphasised
    // The page-preview view state: 2 shows a small picture of the coming
    // page in a corner of the show; 0 shows none.
    int pagePreview = 0;
};

// One of the two stamp settings of the show (kept by the global settings).
struct ZorStampSetting
{
    std::u16string path; // the own picture (kind 10)
    int kind = 0;        // stamp picture 0 to 9, or 10 for the own picture
    int width = -1;      // pixels; -1: the picture's own size
    int height = -1;
    int extra = 0;
};

// A page of the show; the end page after the last slide has no slide.
class IZorRuzuPage
{
public:
    virtual CZorSlidePage* GetSlide() = 0;

protected:
    ~IZorRuzuPage() = default;
};

// The show's navigator: its list of documents, each with its sequence of
// pages and a current page.
class IZorRuzuMarker
{
public:
    // Index of the current page in the show sequence, of the current
    // document in the list of shows.
    virtual int GetCurrentPageIndex() = 0;
    virtual int GetCurrentDocumentIndex() = 0;
    // Non-zero when the move is possible.
    virtual int CanGoToNextPage() = 0;
    virtual int CanGoToPreviousPage() = 0;
    virtual int CanGoToFirstPage() = 0;
    virtual int CanGoToLastPage() = 0;
    virtual int CanGoToFollowingPage() = 0;
    // Null before the show has a page.
    virtual IZorRuzuPage* GetCurrentPage() = 0;
    // 3 forbids the memo commands.
    virtual int GetMode() = 0;
    // Scope 0: any page of the show holds pen drawings or stamps; 1: the
    // current page holds them.
    virtual int HasInkOrStamps(int scope) = 0;
    // Scope 1: the current page holds pen drawings.
    virtual int HasInkOnPage(int scope) = 0;
    virtual int HasStampsOnPage() = 0;
    virtual int IsInkVisible() = 0;
    // 0 automatic, 1 always shown, 2 always hidden.
    virtual int GetArrowMode() = 0;
    // Null when the show has no run settings.
    virtual ZorRuzuRunSettings* GetRuzuSettings() = 0;
    virtual int CanAdvanceAutomatically() = 0;
    virtual int IsAutoAdvanceEnabled() = 0;
    virtual int IsPaused() = 0;
    // The moves the page commands make: 1 when the current page changed.
    virtual int GoToNextPage() { return 0; }
    virtual int GoToPreviousPage() { return 0; }
    virtual int GoToFirstPage() { return 0; }
    virtual int GoToLastPage() { return 0; }
    // Onto the hidden slide that follows the current one.
    virtual int GoToFollowingPage() { return 0; }
    // Any entry of the current sequence, hidden slides and the end page
    // included; 0 outside it.
    virtual int GoToPageAt(int position)
    {
        (void)position;
        return 0;
    }
    // Entries of the current sequence (the end page included).
    virtual int GetPageTotal() { return 0; }
    virtual void SetPaused(int paused) { (void)paused; }
    // The page at the index of the current document's show sequence; 0 past
    // its end.
    virtual int GoToPage(int index) { return GoToPageAt(index); }
    // The first page to show of the document at the index of the list of
    // shows; 0 past the end or for the current document.
    virtual int GoToDocument(int index)
    {
        (void)index;
        return 0;
    }
    // The index-th page of the current page's document, when the sequence
    // holds it; 0 otherwise.
    virtual int GoToDocumentPage(int index)
    {
        (void)index;
        return 0;
    }
    // Swaps the current and the previously shown page; 0 without one.
    virtual int GoToLastViewedPage() { return 0; }
    void Pause() { SetPaused(1); }
    void Resume() { SetPaused(0); }
    virtual void EnableAutoAdvance() {}
    virtual void DisableAutoAdvance() {}
    virtual void SetArrowMode(int mode) { (void)mode; }
    // Pen drawings shown or hidden on every page of the show.
    virtual void SetInkVisible(int visible) { (void)visible; }
    // The pen drawings (only those) of the current page go.
    virtual void EraseInk() {}
    // The stamps of the current page go.
    virtual void EraseStamps() {}
    // The number of documents in the list of shows.
    virtual int GetDocumentCount() { return 1; }
    // The show goes on as the custom show of the id (its place in the
    // presentation's list) from its first slide to show; 0 (nothing
    // changed) when there is no such custom show.
    virtual int StartCustomRuzu(int customRuzuId)
    {
        (void)customRuzuId;
        return 0;
    }

protected:
    ~IZorRuzuMarker() = default;
};

// The tool a show view is in (pointer, pen, spotlight ...): its mode and
// the command that chose it.
class IZorRuzuStateEditor
{
public:
    // 1 default, 2 arrow, 3 ink, 4 break, 5 spotlight, 6 stamp.
    virtual int GetMode() = 0;
    virtual UINT GetCommandId() = 0;

protected:
    ~IZorRuzuStateEditor() = default;
};

class IZorRuzuStateEditorHolder
{
public:
    // Null when the view has no tool yet.
    virtual IZorRuzuStateEditor* GetCurrentEditor() = 0;

protected:
    ~IZorRuzuStateEditorHolder() = default;
};

class IZorRuzuView
{
public:
    // The kind of view: the full-screen show view answers 4.
    virtual int GetKind() { return 4; }
    // Slide units to view pixels.
    virtual float GetZoom() const { return 1.0f; }
    virtual IZorRuzuMarker* GetRuzuMarker() = 0;
    // Null before the view is set up.
    virtual IZorRuzuStateEditorHolder* GetStateEditorHolder() = 0;
    // Null when the view has no memo manager.
    virtual IZorViewComment* GetCommentManager() = 0;
    // A notification code of the show (3 shows the current page again, 7
    // pause, 8 resume, 9 and 11 next step, 10 previous step ...) with its
    // parameter set (may be null).
    virtual void Notify(int code, IQelParameterSet* set) { (void)code, (void)set; }

protected:
    ~IZorRuzuView() = default;
};

class IZorRuzuViewContainer
{
public:
    // The views that show the marker (none for a null marker).
    virtual void GetViewsOf(std::vector<IZorRuzuView*>& views, IZorRuzuMarker* marker) = 0;
    // Sends the notification to every view of the marker's show, in order.
    virtual void Broadcast(IZorRuzuMarker* marker, int code, IQelParameterSet* set)
    {
        std::vector<IZorRuzuView*> views;
        GetViewsOf(views, marker);
        for (IZorRuzuView* view : views)
            if (view) view->Notify(code, set);
    }

protected:
    ~IZorRuzuViewContainer() = default;
};

// The show host of a frame.
class IZorFrameRuzuManager
{
public:
    // The show marker and the active view; null when no show runs.
    virtual IZorRuzuMarker* GetRuzuMarker() = 0;
    virtual IZorRuzuView* GetActiveView() = 0;
    virtual IZorRuzuViewContainer* GetViewContainer() = 0;
    // The colour of a pen preset (0 to 3) and its opacity (255: opaque).
    virtual COLORREF GetPenColor(int penIndex, BYTE* alpha) = 0;
    // Runs the show of the frame's own document: its toolbar only ever
    // hides, and its pointer starts hidden. Non-zero when it runs.
    virtual int RunRuzu() { return 0; }
    // Runs the shows of the documents in order (mode 1); the two lists hold
    // the same documents. Non-zero when the documents are shown.
    virtual int RunShows(int mode, const std::vector<CZorDocument*>& documents,
                         const std::vector<CZorDocument*>& views)
    {
        (void)mode, (void)documents, (void)views;
        return 0;
    }
    // Keeps the documents without starting a show (the caller shows the
    // first in its frame). Non-zero when a document is kept.
    virtual int OpenShows(const std::vector<CZorDocument*>& documents)
    {
        (void)documents;
        return 0;
    }
    // Ends a running show.
    virtual void EndRuzu(int flag) { (void)flag; }
    // The page-preview view state (0 or 2) for the shows of the host: the
    // running one shows it at once, later ones start with it.
    virtual void SetPagePreviewViewState(int state) { (void)state; }
    // What the host does when the show's quit command runs (nothing in the
    // viewer's frame).
    virtual void QuitRuzu() {}
    // Shows a context menu of the show (menu 0: the show's own) with its
    // option flags (2; 38 when the list of shows holds two or more
    // documents) at the screen point ({-1, -1}: where the pointer is), with
    // the items of the extra menu when there is one; returns when the menu
    // closes (a command chosen runs afterwards).
    virtual void RuzuContextMenu(int menu, int flags, POINT screenPoint, HMENU extra)
    {
        (void)menu, (void)flags, (void)screenPoint, (void)extra;
    }
    // The mode of the active view's current tool (1 default, 2 arrow, 3 ink,
    // 4 break, 5 spotlight, 6 stamp); 0 without a view or a tool.
    int GetEditorMode()
    {
        IZorRuzuView* view = GetActiveView();
        IZorRuzuStateEditorHolder* holder = view ? view->GetStateEditorHolder() : nullptr;
        IZorRuzuStateEditor* editor = holder ? holder->GetCurrentEditor() : nullptr;
        return editor ? editor->GetMode() : 0;
    }

protected:
    ~IZorFrameRuzuManager() = default;
};

// The show host of the frame whose document's marker is the given one.
using ZorRuzuHostLookup = IZorFrameRuzuManager* (*)(IZorMarker* marker);
void SetRuzuHostLookup(ZorRuzuHostLookup lookup);
// Null without a marker, a registered look-up or a frame of that marker.
IZorFrameRuzuManager* FindRuzuHostOfMarker(IZorMarker* marker);

// The pen the pen commands chose last (0 to 3), for the whole process.
int GetCurrentInkPenIndex();
void SetCurrentInkPenIndex(int index);

// The four pens of the show's ink tool: a thin and a thick red pen, and a
// yellow highlighter (alpha 0.7) thin and wide. They live for the process:
// a colour chosen for a pen stays until the program ends.
struct ZorInkPenPreset
{
    COLORREF color;
    float alpha;
    int width;
};
// The preset of the index (0 to 3; any other index reads preset 0).
ZorInkPenPreset GetInkPenPreset(int index);
// A new colour for the pen, keeping its alpha and width (nothing for an
// index outside 0 to 3).
void SetInkPenColor(int index, COLORREF color);
// A new colour and alpha (0 to 1) for the pen, keeping its width.
void SetInkPenColorAndAlpha(int index, COLORREF color, float alpha);
