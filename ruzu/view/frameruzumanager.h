// CZorFrameRuzuManager: the show host of a main frame. It keeps the
// documents the frame was given, starts full-screen shows of them (their
// show documents, the navigator, the view on the chosen monitor), owns the
// container of open show views, runs the show's actions for the views
// (through the command engine's action manager, on the frame's document),
// ends shows and releases what each show was asked to keep alive until its
// end. The frame reaches it through IZorFrameRuzuManager; the views through
// IZorRuzuViewSite.
#pragma once

#include "commands/ruzuhost.h"
#include "foundation/params/qelparameterset.h"
#include "platform/win/refcounted.h"
#include "ruzu/view/ruzuviewsite.h"

#include <memory>
#include <vector>

class CZorDocument;
struct IQelActionManager;
struct IUnknown;

namespace Stsa {
class CZorRuzuMarker;
class CZorRuzuViewContainer;
class CZorRuzuRunRuzuView;
} // namespace Stsa

// What the host needs of its frame.
class IZorRuzuHostFrame
{
public:
    // The marker of the frame's document (the show actions' record).
    virtual IZorMarker* GetActiveMarker() = 0;
    // The monitor index the settings choose for shows.
    virtual int GetRuzuMonitorIndex() = 0;
    // A show is ending: its views are still there, its navigator on the
    // page the show ends on (the frame keeps where that is).
    virtual void OnRuzuEnding(IZorRuzuMarker* marker) { (void)marker; }
    // A show ended: the frame takes the focus back and repaints.
    virtual void OnRuzuEnded() = 0;
    // Shows the show's popup menu of the kind (the frame's menus, over the
    // owner window) at the screen point; non-zero when it opened.
    virtual int OpenRuzuMenu(int menuId, int kind, HWND owner, POINT screen)
    {
        (void)menuId, (void)kind, (void)owner, (void)screen;
        return 0;
    }

protected:
    ~IZorRuzuHostFrame() = default;
};

// When the document's show settings hold a pen colour, pens 0 and 1 take
// it (its alpha included).
void ApplyDocumentPenColor(CZorDocument* document);

// The rectangle of the monitor at the index (the first monitor when the
// index is past the last one); false when no monitor can be read.
bool FindRuzuMonitor(int index, RECT* rect);

class CZorFrameRuzuManager final : public IZorFrameRuzuManager, public Stsa::IZorRuzuViewSite
{
public:
    explicit CZorFrameRuzuManager(IZorRuzuHostFrame* frame);
    ~CZorFrameRuzuManager();
    CZorFrameRuzuManager(const CZorFrameRuzuManager&) = delete;
    CZorFrameRuzuManager& operator=(const CZorFrameRuzuManager&) = delete;

    // IZorFrameRuzuManager.
    IZorRuzuMarker* GetRuzuMarker() override;
    IZorRuzuView* GetActiveView() override;
    IZorRuzuViewContainer* GetViewContainer() override;
    COLORREF GetPenColor(int penIndex, BYTE* alpha) override;
    // A show of the frame's own document (wait cursor while it starts): its
    // toolbar hide-only, its arrow starting with the pointer hidden, nothing
    // kept alive for it. 1 when the show runs.
    int RunRuzu() override;
    // Keeps the documents (a reference each) and starts one show over all
    // of them; 1 when the show runs. Whoever asks shows the first in the
    // frame (the presenter is back on it when the show ends): the host
    // never calls its frame to show a document.
    int RunShows(int mode, const std::vector<CZorDocument*>& documents,
                 const std::vector<CZorDocument*>& views) override;
    // Keeps the documents (a reference each) and writes the list of shows
    // into the host's list set; 1 when one is kept.
    int OpenShows(const std::vector<CZorDocument*>& documents) override;
    void EndRuzu(int flag) override;
    // The running show's views show or hide the coming page's picture at
    // once; the state is kept for later shows too.
    void SetPagePreviewViewState(int state) override;
    int GetPagePreviewViewState() const { return m_pagePreview; }
    // The show's popup menu through the frame (the pointer's place for the
    // point {-1, -1}); the extra menu is not read.
    void RuzuContextMenu(int menu, int flags, POINT screenPoint, HMENU extra) override;

    // Starts a show of the documents the host keeps, in the order of the
    // list of shows read back from the host's list set; 1 when it runs.
    int RunKeptShows();
    // The list of shows (set 12469) the host wrote when it was given its
    // documents: one entry per kept document, its file name and its handle
    // (its place among the kept documents, from 1).
    const CQelParameterSet& GetShowsListSet() const { return m_showsList; }
    const std::vector<CZorDocument*>& GetDocuments() const { return m_documents; }
    Stsa::CZorRuzuViewContainer* GetContainer() const { return m_container.get(); }
    Stsa::CZorRuzuRunRuzuView* GetActiveRunView() const;
    // The window of the active show view; null when no show runs.
    HWND GetActiveViewWindow() const;

    // IZorRuzuViewSite: the actions run through the command engine's action
    // manager on the frame's document; 0 when no engine or no such action
    // is there.
    int RunAction(ZorRuzuAction action, IQelParameterSet* set) override;
    int RunKeyAction(ZorRuzuAction action) override;
    void OnViewClosing(Stsa::CZorRuzuRunRuzuView* view) override;
    // Menu 0 is the show's own (24125); nothing without a frame or an
    // active view.
    int RuzuPopupMenu(int menuId, int kind, POINT screen) override;

private:
    struct ReleaseRecord
    {
        IZorRuzuMarker* key = nullptr;
        std::vector<QelRefHolder<CZorDocument>> keep;
    };
    // The run settings and tool settings from the global settings, and the
    // pens' colour from the document's show settings.
    void PrepareRuzu(Stsa::CZorRuzuMarker& marker, CZorDocument* penSource);
    void KeepDocuments(const std::vector<CZorDocument*>& documents);
    void ReleaseDocuments();
    void ReleaseRecordOf(IZorRuzuMarker* key);
    static IQelActionManager* ActionManager();

    IZorRuzuHostFrame* m_frame;
    std::unique_ptr<Stsa::CZorRuzuViewContainer> m_container;
    int m_ending = 0;
    // The page-preview view state given last (-1: none, the engine's then
    // counts).
    int m_pagePreview = -1;
    std::vector<ReleaseRecord> m_releases;
    // The documents the host keeps, each held by one reference, and the same
    // documents as the shows take them.
    std::vector<QelRefHolder<CZorDocument>> m_held;
    std::vector<CZorDocument*> m_documents;
    CQelParameterSet m_showsList;
};
