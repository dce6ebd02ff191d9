/*
 * Starts, tracks and ends full-screen shows for one main frame. A start builds show documents,
 * hands them to a new marker, copies the current settings and pen colour into place, opens a view
 * on the chosen monitor and broadcasts to the container. RunShows first goes through OpenShows,
 * which takes references and writes the shows list; RunKeptShows reads that list back and feeds it
 * to RunShows. The marker's address identifies a show when its views are removed and its
 * ReleaseRecord is looked up. EndRuzu and OnViewClosing both end a show, and m_ending keeps the
 * second from running inside the first.
 */
#include "ruzu/view/frameruzumanager.h"

#include "commands/actionmanager.h"
#include "commands/ruzuactionids.h"
#include "commands/ruzuuiproperty.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "platform/ui/ui.h"
#include "platform/ui/waitcursor.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"
#include "ruzu/navigation/ruzudocumentbuilder.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/view/ruzuview.h"
#include "ruzu/view/ruzuviewcontainer.h"
#include "shape/style/color.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"

#include <cmath>

namespace ZorFrameRuzuHost {

// EnumDisplayMonitors calls this before it returns, so data may point at a vector on the caller's
// stack.
BOOL CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
    // TRUE keeps the enumeration going; FALSE would end it after the first monitor.
    return TRUE;
}

// The part of the path after its last separator.
CQelStringW FileNameOf(const CQelStringW& path)
{
    const std::u16string text(path.GetString(), size_t(path.GetLength()));
    const size_t slash = text.find_last_of(u"/\\");
    // Whichever separator comes last counts: in "a\b/c.x" slash is 3 and the name is "c.x".
    // Without a separator the whole text is the name, and a path that ends in one gives an empty
    // name.
    return CQelStringW(slash == std::u16string::npos ? text.c_str() : text.substr(slash + 1).c_str());
}

} // namespace ZorFrameRuzuHost

// The index counts monitors in the order Windows enumerates them. The result is the full monitor
// area, not the work area, so a show also covers the taskbar.
bool FindRuzuMonitor(int index, RECT* rect)
{
    std::vector<HMONITOR> monitors;
    (void)EnumDisplayMonitors(nullptr, nullptr, &ZorFrameRuzuHost::CollectMonitor, LPARAM(&monitors));
    if (monitors.empty() || !rect) return false;
    // A negative index falls back to the first monitor as well: with two monitors, -1 and 2 both
    // become 0.
    if (index < 0 || size_t(index) >= monitors.size()) index = 0;
    MONITORINFOEXW info{};
    // GetMonitorInfoW reads cbSize to learn which structure it was given and fails when it is not
    // set.
    info.cbSize = sizeof(MONITORINFOEXW);
    if (!GetMonitorInfoW(monitors[size_t(index)], &info)) return false;
    *rect = info.rcMonitor;
    return rect->right > rect->left && rect->bottom > rect->top;
}

namespace {

// Another reference on the document, held.
QelRefHolder<CZorDocument> HoldAnother(CZorDocument* document)
{
    // The document is used without a null test, so callers filter out nulls first.
    document->AddRef();
    return QelRefHolder<CZorDocument>(document);
}

} // namespace

// The frame is a plain pointer that this class does not own. It is called when shows end, so it
// has to outlive them.
CZorFrameRuzuManager::CZorFrameRuzuManager(IZorRuzuHostFrame* frame)
    : m_frame(frame), m_container(std::make_unique<Stsa::CZorRuzuViewContainer>())
{}

CZorFrameRuzuManager::~CZorFrameRuzuManager()
{
    // reset() sets m_container to null before it deletes the container. With m_ending set, a view
    // that reports its closing during the deletion is turned away by OnViewClosing, which would
    // otherwise call through that null pointer and notify the frame.
    m_ending = 1;
    m_container.reset();
    // What each show kept goes first, then the documents the host keeps.
    std::vector<ReleaseRecord> records;
    // Swapped out first, so m_releases is already empty if letting a document go leads back into
    // this object.
    records.swap(m_releases);
    records.clear();
    ReleaseDocuments();
}

Stsa::CZorRuzuRunRuzuView* CZorFrameRuzuManager::GetActiveRunView() const
{
    // The container is null once the destructor has reset it; a query made while the views are
    // going then gets null.
    return m_container ? m_container->GetActiveView() : nullptr;
}

HWND CZorFrameRuzuManager::GetActiveViewWindow() const
{
    Stsa::CZorRuzuRunRuzuView* view = GetActiveRunView();
    return view ? view->GetWindow() : nullptr;
}

IZorRuzuMarker* CZorFrameRuzuManager::GetRuzuMarker()
{
    Stsa::CZorRuzuRunRuzuView* view = GetActiveRunView();
    return view ? view->GetRuzuMarker() : nullptr;
}

IZorRuzuView* CZorFrameRuzuManager::GetActiveView()
{
    return GetActiveRunView();
}

IZorRuzuViewContainer* CZorFrameRuzuManager::GetViewContainer()
{
    return m_container.get();
}

COLORREF CZorFrameRuzuManager::GetPenColor(int penIndex, BYTE* alpha)
{
    const ZorInkPenPreset pen = GetInkPenPreset(penIndex);
    // Scales 0..1 to 0..255, rounding halves up: 0.5 gives 127.5 and so 128. A value above 1 would
    // not fit the byte.
    if (alpha) *alpha = BYTE(std::lround(pen.alpha * 255.0f));
    return pen.color;
}

void CZorFrameRuzuManager::KeepDocuments(const std::vector<CZorDocument*>& documents)
{
    // The new references are taken before the old ones go, so a document in both the old and the
    // new list never loses its last reference in between. Nulls are dropped; a document given
    // twice is kept twice.
    std::vector<QelRefHolder<CZorDocument>> held;
    std::vector<CZorDocument*> kept;
    for (CZorDocument* document : documents)
        if (document) {
            held.push_back(HoldAnother(document));
            kept.push_back(document);
        }
    // The argument is not read after this point, so it may even be m_documents itself.
    ReleaseDocuments();
    m_held = std::move(held);
    m_documents = std::move(kept);
}

void CZorFrameRuzuManager::ReleaseDocuments()
{
    // The list is emptied before the references go, so that nothing the
    // releases set off sees documents that are going.
    std::vector<QelRefHolder<CZorDocument>> held;
    held.swap(m_held);
    // The references themselves go when held leaves scope, after this line.
    m_documents.clear();
}

// The earlier documents are replaced even when the new list is empty; the result is then 0 and
// nothing stays kept.
int CZorFrameRuzuManager::OpenShows(const std::vector<CZorDocument*>& documents)
{
    KeepDocuments(documents);
    // The list of shows: each document by its file name and its place among
    // the kept documents (never an address, so that a list read back can
    // only name documents the host still holds).
    Stsa::CZorRuzuUIShowsConfig list;
    // Handles start at 1, so three documents get 1, 2 and 3, and RunKeptShows can reject 0 as
    // naming none.
    for (size_t i = 0; i < m_documents.size(); ++i)
        list.AddEntry(
            Stsa::CZorRuzuUIShowsItem(ZorFrameRuzuHost::FileNameOf(m_documents[i]->GetPath()), DWORD(i + 1)));
    m_showsList.Attach(CreateParameterSet(Stsa::kRuzuShowsListSetId));
    // A list that cannot be written does not fail the call: RunShows works from m_documents. Only
    // RunKeptShows needs the set, and it returns 0 when the set is empty.
    if (m_showsList && !list.SaveTo(m_showsList)) m_showsList = CQelParameterSet();
    return m_documents.empty() ? 0 : 1;
}

void CZorFrameRuzuManager::PrepareRuzu(Stsa::CZorRuzuMarker& marker, CZorDocument* penSource)
{
    // The show starts with the emphasis colour and switch chosen last, and
    // with the page preview as the settings (or the last toggle) have it.
    if (IZorCommandEngine* engine = GetCommandEngine()) {
        marker.GetRuzuSettings()->color = engine->GetRuzuColor();
        marker.GetRuzuSettings()->emphasis = engine->GetRuzuEmphasis();
        marker.GetRuzuSettings()->pagePreview = engine->GetPagePreviewViewState();
        const std::shared_ptr<Stsa::RuzuToolSettings> tools = marker.GetToolSettings();
        // The tool settings get the same colour and emphasis as the run settings, so both have to
        // be written together.
        tools->values[0] = int(engine->GetRuzuColor());
        tools->values[2] = engine->GetRuzuEmphasis();
    }
    // Must follow the engine's value to override it: with 1 from the engine and 0 given to
    // SetPagePreviewViewState, the show starts with 0. At -1 the engine's value stands.
    if (m_pagePreview >= 0) marker.GetRuzuSettings()->pagePreview = m_pagePreview;
    ApplyDocumentPenColor(penSource);
}

void ApplyDocumentPenColor(CZorDocument* document)
{
    PresentationProperties* properties = document ? document->GetPresentationProperties() : nullptr;
    const RuzuSettings* settings = properties ? properties->GetRuzuSettings() : nullptr;
    const Qel::Shape::Color* pen = settings ? settings->GetPenColor() : nullptr;
    // Without a pen colour the presets keep what they have. A colour found here also proves that
    // document is not null, so it is used below without a test.
    if (!pen) return;
    // A scheme colour is the first slide's.
    PresentationModel* presentation = document->GetPresentation();
    const Qel::Memory::SharePtr<CZorSlidePage> first =
        presentation && presentation->GetSlides().GetCount() > 0 ? presentation->GetSlides().GetAt(0)
                                                                 : Qel::Memory::SharePtr<CZorSlidePage>();
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme =
        first.Get() ? first->GetTheme() : Qel::Memory::SharePtr<Qel::Shape::Theme>();
    // A deck without slides, or a first slide without a theme, leaves null parts in the context.
    const Qel::Shape::SchemeColorContext context(theme.Get() ? theme->GetColorScheme(true) : nullptr,
                                                 first.Get() ? first->GetColorMap() : nullptr);
    const Qel::Shape::Rgb rgb = pen->Resolve(&context, Qel::Shape::kColorOutputAsIs).GetRgb();
    // Transparency is read from the colour's modifiers because only red, green and blue are taken
    // from the resolved value.
    const float alpha = Qel::Shape::GetModifierListAlpha(pen->GetModifiers());
    for (int preset : {0, 1})
        SetInkPenColorAndAlpha(preset, RGB(rgb.red, rgb.green, rgb.blue), alpha);
}

int CZorFrameRuzuManager::RunRuzu()
{
    const CQelWaitCursor wait(0, QEL_IDC_WAIT);
    IZorMarker* owner = m_frame ? m_frame->GetActiveMarker() : nullptr;
    std::unique_ptr<Stsa::CZorRuzuDocument> show = Stsa::BuildRuzuDocumentOfFrame(owner);
    RECT monitor{};
    if (!show || !FindRuzuMonitor(m_frame->GetRuzuMonitorIndex(), &monitor)) return 0;
    CZorDocument* document = Stsa::RuzuDocumentOfMarker(owner);
    PresentationModel* presentation = document->GetPresentation();
    const std::unique_ptr<Stsa::RuzuRunOptions> options = Stsa::BuildRuzuRunOptions(
        0, document->GetPresentationProperties(), presentation, presentation->GetSlides(), 0);
    if (!options) return 0;
    auto marker = std::make_shared<Stsa::CZorRuzuMarker>(owner);
    marker->StartDocument(std::move(show), *options);
    // A marker without a page has nothing to show, so the start stops before a window opens.
    if (!marker->GetRuzuPage()) return 0;
    // The settings go in before the view is opened on this marker.
    PrepareRuzu(*marker, document);
    Stsa::CZorRuzuRunRuzuView* view =
        Stsa::CZorRuzuRunRuzuView::Open(*m_container, monitor, marker, this, DWORD(WS_POPUP) | WS_VISIBLE, 0);
    if (!view) return 0;
    view->Activate();
    // The show of the frame's own document: its toolbar only ever hides.
    view->SetToolbarHideOnly();
    // The arrow starts with the pointer hidden.
    if (Stsa::CZorRuzuStateEditorHolder* holder = view->GetHolder())
        holder->SetArrowTool(kRuzuActionCursorArrow, nullptr, marker->GetPointerMode(), 0);
    m_container->Broadcast(marker.get(), 3, nullptr);
    view->Activate();
    return 1;
}

int CZorFrameRuzuManager::RunShows(int mode, const std::vector<CZorDocument*>& documents,
                                   const std::vector<CZorDocument*>& views)
{
    // From here on the documents and the list stay kept even if the show fails to start, so
    // RunKeptShows can try again.
    if (!OpenShows(documents)) return 0;
    // Built from m_documents rather than the argument: nulls are gone from it and the host holds a
    // reference on each entry.
    std::vector<std::unique_ptr<Stsa::CZorRuzuDocument>> shows = Stsa::BuildRuzuDocuments(m_documents);
    RECT monitor{};
    if (shows.empty() || !FindRuzuMonitor(m_frame ? m_frame->GetRuzuMonitorIndex() : 0, &monitor)) return 0;
    CZorDocument* first = m_documents.front();
    PresentationModel* presentation = first->GetPresentation();
    const std::unique_ptr<Stsa::RuzuRunOptions> options =
        presentation ? Stsa::BuildRuzuRunOptions(0, first->GetPresentationProperties(), presentation,
                                                 presentation->GetSlides(), 0)
                     : nullptr;
    if (!options) return 0;
    // Read before shows is moved into the marker; afterwards its size no longer tells the number
    // of decks.
    const bool single = shows.size() == 1;
    IZorMarker* owner = m_frame ? m_frame->GetActiveMarker() : nullptr;
    auto marker = std::make_shared<Stsa::CZorRuzuMarker>(owner);
    // Only the lowest bit of mode is passed on: 1 and 3 give 1, 2 gives 0.
    marker->StartRuzuList(std::move(shows), mode & 1);
    // One deck runs as its show settings say: a looping show starts again
    // after its last slide (until the presenter ends it), and slide timings
    // advance only when the settings use them. A list of decks runs once.
    if (single) marker->FollowRunOptions(*options);
    if (!marker->GetRuzuPage()) return 0;
    // The pens take the pen colour of the frame's document (else of the
    // first one shown).
    CZorDocument* active = Stsa::RuzuDocumentOfMarker(owner);
    PrepareRuzu(*marker, active ? active : first);

    Stsa::CZorRuzuRunRuzuView* view =
        Stsa::CZorRuzuRunRuzuView::Open(*m_container, monitor, marker, this, DWORD(WS_POPUP) | WS_VISIBLE, 0);
    if (!view) return 0;
    // The presenter starts with the pointer that hides itself after a rest.
    if (Stsa::CZorRuzuStateEditorHolder* holder = view->GetHolder())
        holder->SetArrowTool(kRuzuActionCursorArrow, nullptr, marker->GetPointerMode(), 1);
    view->Activate();
    m_container->Broadcast(marker.get(), 3, nullptr);
    // The record is made only after the view has opened, so the early returns above leave nothing
    // to release. Its references are separate from m_held and last until this show ends, even if
    // OpenShows replaces the kept documents meanwhile.
    ReleaseRecord record;
    record.key = marker.get();
    for (CZorDocument* document : views)
        if (document) record.keep.push_back(HoldAnother(document));
    m_releases.push_back(std::move(record));
    return 1;
}

int CZorFrameRuzuManager::RunKeptShows()
{
    // A second show is refused while one has an active view.
    if (m_documents.empty() || GetActiveRunView()) return 0;
    // The documents in the order of the list read back (a handle that names
    // no kept document is passed over).
    Stsa::CZorRuzuUIShowsConfig list;
    if (!m_showsList || !list.LoadFrom(m_showsList)) return 0;
    // Collected in a separate vector because RunShows replaces m_documents. With three documents
    // kept, handles 3, 1, 9 give the third and the first; 9 is skipped.
    std::vector<CZorDocument*> documents;
    for (const Stsa::CZorRuzuUIShowsItem& entry : list.GetEntries())
        if (entry.GetDocument() >= 1 && entry.GetDocument() <= m_documents.size())
            documents.push_back(m_documents[entry.GetDocument() - 1]);
    // RunShows keeps just these documents and writes the list anew, so the handles are renumbered:
    // the old 3 and 1 become 1 and 2. Documents the list did not name are no longer kept.
    return documents.empty() ? 0 : RunShows(1, documents, documents);
}

void CZorFrameRuzuManager::ReleaseRecordOf(IZorRuzuMarker* key)
{
    // A show started by RunRuzu has no record, and the loop then ends without doing anything.
    for (auto it = m_releases.begin(); it != m_releases.end(); ++it)
        if (it->key == key) {
            // The record goes before its references do.
            std::vector<QelRefHolder<CZorDocument>> keep;
            keep.swap(it->keep);
            // erase invalidates the iterator, so the loop is left at once; the references in keep
            // go on return, when the list is consistent again.
            m_releases.erase(it);
            return;
        }
}

void CZorFrameRuzuManager::EndRuzu(int)
{
    // Views removed below may report their closing; the flag makes OnViewClosing ignore them, so
    // the frame is not told twice.
    m_ending = 1;
    if (IZorRuzuMarker* key = GetRuzuMarker()) {
        if (m_frame) m_frame->OnRuzuEnding(key);
        m_container->RemoveViewsOfRuzu(key, nullptr);
        // The marker may have gone with its views; key is only compared here, never dereferenced.
        ReleaseRecordOf(key);
    }
    // Cleared before the frame is told, so a view that closes during that call is handled
    // normally. The frame is told even when no show was running.
    m_ending = 0;
    if (m_frame) m_frame->OnRuzuEnded();
}

void CZorFrameRuzuManager::SetPagePreviewViewState(int state)
{
    // Stored before the checks below, so the state counts for the next show even when none is
    // running now.
    m_pagePreview = state;
    IZorRuzuMarker* marker = GetRuzuMarker();
    ZorRuzuRunSettings* settings = marker ? marker->GetRuzuSettings() : nullptr;
    // An unchanged state returns here, which spares the views a needless update.
    if (!settings || settings->pagePreview == state) return;
    settings->pagePreview = state;
    for (int i = 0; i < m_container->GetCount(); ++i)
        if (Stsa::CZorRuzuRunRuzuView* view = m_container->GetAt(i); view && view->GetRuzuMarker() == marker)
            view->OnPagePreviewChanged();
}

void CZorFrameRuzuManager::OnViewClosing(Stsa::CZorRuzuRunRuzuView* view)
{
    if (m_ending || !view) return;
    // Read from the view before any views are removed, since the release of the record still needs
    // it as a key.
    IZorRuzuMarker* key = view->GetRuzuMarker();
    if (!key) return;
    if (m_frame) m_frame->OnRuzuEnding(key);
    m_container->RemoveViewsOfRuzu(key, view);
    ReleaseRecordOf(key);
    if (m_frame) m_frame->OnRuzuEnded();
}

int CZorFrameRuzuManager::RuzuPopupMenu(int menuId, int kind, POINT screen)
{
    const HWND owner = GetActiveViewWindow();
    if (!m_frame || !owner) return 0;
    return m_frame->OpenRuzuMenu(menuId ? menuId : kRuzuPopupMenuId, kind, owner, screen);
}

void CZorFrameRuzuManager::RuzuContextMenu(int menu, int flags, POINT screenPoint, HMENU)
{
    // Windows sends {-1, -1} when a context menu is asked for from the keyboard. Both coordinates
    // must be -1, as {-1, 40} can be a real point on a monitor left of the primary one. If neither
    // the pointer nor the window gives a place, the point stays as it is and the menu is still
    // requested.
    if (screenPoint.x == -1 && screenPoint.y == -1 && !QelGetCursorScreenPos(&screenPoint)) {
        // No pointer to place it at: the active view's top-left corner.
        RECT area{};
        if (QelGetWindowScreenRect(GetActiveViewWindow(), &area)) screenPoint = POINT{area.left, area.top};
    }
    RuzuPopupMenu(menu, flags, screenPoint);
}

IQelActionManager* CZorFrameRuzuManager::ActionManager()
{
    IZorCommandEngine* engine = GetCommandEngine();
    return engine ? engine->GetActionManager() : nullptr;
}

int CZorFrameRuzuManager::RunAction(ZorRuzuAction action, IQelParameterSet* set)
{
    IQelActionManager* manager = ActionManager();
    if (!manager || action == kRuzuActionNone) return 0;
    // The marker in the record is null when there is no frame.
    const QelCommandRecord record{action, m_frame ? m_frame->GetActiveMarker() : nullptr};
    IQelAction* run = manager->GetAction(&record);
    if (!run) return 0;
    const int result = run->Execute(set);
    // An action obtained from GetAction is handed back to the same manager, after its result has
    // been taken.
    manager->ReleaseAction(run);
    return result;
}

int CZorFrameRuzuManager::RunKeyAction(ZorRuzuAction action)
{
    IQelActionManager* manager = ActionManager();
    if (!manager || action == kRuzuActionNone) return 0;
    const QelCommandRecord record{action, m_frame ? m_frame->GetActiveMarker() : nullptr};
    // Unlike RunAction, this passes no parameter set and leaves finding and running the action to
    // the manager, so there is nothing to release here.
    return manager->ExecuteCommand(&record);
}
