// The bar manager's task pane: the floating windows of pages torn off it,
// their part of the stored dock layout, and the workspace host's view of
// the bars.
#include "foundation/stream/qelbufstream.h"
#include "frame/bars/toolbar.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/panes/taskpane/slidingtabpanel.h"
#include "frame/toolbox/toolbox.h"
#include "frame/toolbox/toolboxdata.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skin.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace QelBarPanesImpl {

// The kinds of a floating pane window's record in the stored layout.
constexpr LONG kPageWindowRecord = 1;
// These numbers are written into stored layouts, so changing one makes the reader refuse or
// misread records already saved.
constexpr LONG kPaneFrameRecord = 2;

// Left and top edges count as inside, right and bottom do not: for a span of 0 to 10, 9 is inside
// and 10 is outside. An empty rectangle therefore holds no point.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace QelBarPanesImpl

// ---------------------------------------------------------------------------
// The task pane and its floating windows

CQelTaskPaneToolBar* CQelFrameBarManager::FindTaskPaneBar() const
{
    // The first bar of this type in the list wins. The cast also passes over a null entry, so the
    // result needs only one check by the caller.
    for (int i = 0; i < m_bars.GetBarCount(); ++i)
        if (auto* bar = dynamic_cast<CQelTaskPaneToolBar*>(m_bars.GetBarAt(i))) return bar;
    return nullptr;
}

// Called with a bar of any type; one that is neither a task pane nor the toolbox is left alone.
// The toolbox must match by type and by id, and its new holder replaces the one kept before.
// ResetDockLayout lets go of the holder before it deletes the bars.
void CQelFrameBarManager::AttachTaskPane(CQelToolBar* bar)
{
    if (auto* pane = dynamic_cast<CQelTaskPaneToolBar*>(bar)) pane->SetPageHost(&m_paneHost);
    // The toolbox stands in the holder of the workspace's orientation.
    if (auto* toolbox = dynamic_cast<CQelToolBox*>(bar); toolbox && bar->GetBarId() == QEL_TOOLBOX_BAR_ID)
        m_toolboxHolder = m_workspace.CreateToolboxHost(this, toolbox);
}

std::unique_ptr<CQelTabPanelBase> CQelFrameBarManager::XPaneHost::CreatePane(CQelPaneStack* stack)
{
    return std::make_unique<CQelTabPanelBase>(stack);
}

IQelWorkspacePage* CQelFrameBarManager::XPaneHost::FindTaskPage(int id)
{
    // The page lookup is optional; while none is set, no id has a page.
    return m_owner->m_taskPages ? m_owner->m_taskPages(id) : nullptr;
}

// Works out where the window of a torn off page goes. The given screen rectangle loses the frame
// margins, is shifted when the page comes from a floating stack, and is then pushed inside the
// source's content on the page's dock side. Without a source or a page the rectangle comes back
// unchanged.
RECT CQelFrameBarManager::TornOffPageRect(const CQelPaneStack* from, IQelWorkspacePage* page,
                                          const RECT& screen)
{
    if (!from || !page) return screen;
    const RECT margins = QelGetWindowMetricsMargins(CQelFloatingPaneWnd::kFrameMetrics);
    RECT window{screen.left + margins.left, screen.top + margins.top, screen.right - margins.right,
                screen.bottom - margins.bottom};
    const LONG width = window.right - window.left, height = window.bottom - window.top;
    // From a floating stack the window moves left by half the full width and up by the top margin,
    // its size unchanged. With a screen rectangle from 100 to 300 and a left margin of 4, the left
    // edge goes from 104 to 4, and the top ends level with the rectangle's own top.
    if (from->IsFloating()) {
        const LONG dx = (screen.right - screen.left) / 2;
        window =
            RECT{window.left - dx, window.top - margins.top, window.right - dx, window.bottom - margins.top};
    }
    // The content rectangle is relative to the host window, while the window's is in screen
    // coordinates, so it is moved by the host's corner before the two are compared. If there is no
    // host or its position cannot be read, it is used as it stands.
    RECT content = from->GetContentRect();
    RECT origin{};
    if (HWND host = from->GetWindow(); host && QelGetWindowScreenRect(host, &origin))
        content = RECT{content.left + origin.left, content.top + origin.top, content.right + origin.left,
                       content.bottom + origin.top};
    // Only the edge on the page's dock side is held, one pixel inside the content; the other axis
    // is not touched. The window is moved, not cut: with a content left of 50, a window from 20 to
    // 220 on side 0 becomes 51 to 251. Any other side value leaves it where it is.
    switch (page->GetPageDockSide()) {
    case 0:
        if (window.left < content.left + 1)
            window = RECT{content.left + 1, window.top, content.left + 1 + width, window.bottom};
        break;
    case 1:
        if (window.top < content.top + 1)
            window = RECT{window.left, content.top + 1, window.right, content.top + 1 + height};
        break;
    case 2:
        if (window.right > content.right - 1)
            window = RECT{content.right - 1 - width, window.top, content.right - 1, window.bottom};
        break;
    case 3:
        if (window.bottom > content.bottom - 1)
            window = RECT{window.left, content.bottom - 1 - height, window.right, content.bottom - 1};
        break;
    default:
        break;
    }
    return CQelFloatingPaneWnd::KeptRectOf(window);
}

bool CQelFrameBarManager::XPaneHost::FloatTaskPage(CQelPaneStack* from, IQelWorkspacePage* page,
                                                   const RECT& screen, bool startMoving)
{
    const bool made =
        m_owner->FloatTaskPage(page, TornOffPageRect(from, page, screen), startMoving) != nullptr;
    // The page has left its stack only if a window was made, so a failed attempt asks for no new
    // layout.
    if (made) m_owner->RequestLayout();
    return made;
}

CQelPaneStack* CQelFrameBarManager::XPaneHost::FindFloatingStackAt(CQelPaneStack* own, POINT screen)
{
    return m_owner->m_floating.FindStackAt(own, screen);
}

CQelPaneStack* CQelFrameBarManager::XPaneHost::FindTaskPaneStackAt(POINT screen)
{
    CQelTaskPaneToolBar* bar = m_owner->FindTaskPaneBar();
    RECT frame{};
    // Only a docked bar has a place in the frame to be hit. Its rectangle counts from the corner
    // of the frame window, so the screen point is brought to that origin first.
    if (!bar || !bar->IsDocked() || !QelGetWindowScreenRect(m_owner->GetWindow(), &frame)) return nullptr;
    const POINT client{screen.x - frame.left, screen.y - frame.top};
    return QelBarPanesImpl::Inside(bar->GetBarRect(), client) ? &bar->GetTaskPane().GetStack() : nullptr;
}

void CQelFrameBarManager::XPaneHost::OnStackChanged(CQelPaneStack*)
{
    // The bar's size is marked stale before the layout is requested, so that the layout measures
    // the changed stack again. The request goes out even when there is no task pane bar.
    if (CQelTaskPaneToolBar* bar = m_owner->FindTaskPaneBar()) bar->InvalidateSize();
    m_owner->RequestLayout();
}

void CQelFrameBarManager::XPaneHost::DockStackBack(CQelFloatingPaneWnd* window, bool select)
{
    CQelTaskPaneToolBar* bar = m_owner->FindTaskPaneBar();
    if (!window || !bar) return;
    // The bar is brought back into the frame before it receives the pages, so that they do not
    // land in a pane that is not shown. With no task pane bar the window simply keeps its pages.
    if (!bar->IsDocked()) m_owner->RuzuBar(bar->GetBarId(), true);
    window->DropInto(&bar->GetTaskPane().GetStack(), nullptr, false, select);
}

void CQelFrameBarManager::XPaneHost::OnFloatingPaneWindowDestroyed(CQelFloatingPaneWnd* window)
{
    m_owner->m_floating.OnPaneWindowDestroyed(window);
}

// Writes or reads the floating pane windows, as archive.storing says. Two page windows and one
// pane frame are stored as 3, then 1 and a window, 1 and a window, 2 and a frame. Both directions
// must keep the same order of fields, since nothing in the stream marks where a record ends. Any
// failure stops at once and answers false.
bool CQelFrameBarManager::SerializeFloatingPanes(CQelBarArchive& archive)
{
    using namespace QelBarPanesImpl;
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    // One count for the windows of both kinds, each window's record led by
    // its kind: a window of task pages, or one of docking panes.
    if (archive.storing) {
        std::vector<CQelFloatingPaneWnd*> pages;
        // A window that is closing is left out, or it would come back with the next load. The list
        // only borrows the pointers; m_floating keeps the windows.
        for (const auto& window : m_floating.GetPaneWindows())
            if (!window->IsClosing()) pages.push_back(window.get());
        const std::vector<CQelFloatingPaneFrame*> panes = m_docking.GetStoredPaneFrames();
        // The reader refuses a count above this limit, so the surplus is dropped here rather than
        // making the whole record unreadable. Pages are written first, so pane frames are the
        // first to fall out.
        const size_t stored = std::min<size_t>(pages.size() + panes.size(), kMaxStoredFloatingPanes);
        if (!StreamWriteInt32(stream, LONG(stored))) return false;
        size_t written = 0;
        for (CQelFloatingPaneWnd* window : pages) {
            if (written == stored) break;
            if (!StreamWriteInt32(stream, kPageWindowRecord) || !window->Serialize(archive)) return false;
            ++written;
        }
        for (CQelFloatingPaneFrame* frame : panes) {
            if (written == stored) break;
            if (!StreamWriteInt32(stream, kPaneFrameRecord) || !m_docking.WritePaneFrame(stream, *frame))
                return false;
            ++written;
        }
        return true;
    }
    // The present page windows go before anything is read, so a read that fails afterwards does
    // not bring them back.
    m_floating.DestroyPaneWindows();
    LONG count = 0;
    if (!StreamReadInt32(count, stream) || count < 0 || count > kMaxStoredFloatingPanes) return false;
    // Set at the first pane frame, so that the present panes are sent back once only. Doing it for
    // each frame would undo the frames just read from the same record. A record without pane
    // frames leaves the docking panes as they are.
    bool panesRead = false;
    for (LONG i = 0; i < count; ++i) {
        LONG kind = 0;
        if (!StreamReadInt32(kind, stream)) return false;
        if (kind == kPaneFrameRecord) {
            // The record's pane windows take the place of the present ones.
            if (!panesRead) m_docking.ReturnFloatingPanesToSites();
            panesRead = true;
            if (!m_docking.ReadPaneFrame(stream)) return false;
            continue;
        }
        // An unknown kind cannot be skipped, because the length of its data is not known.
        if (kind != kPageWindowRecord) return false;
        // The window is owned here until it is adopted below, so a failed read or a window without
        // pages destroys it on the way out.
        auto window = std::make_unique<CQelFloatingPaneWnd>(&m_paneHost);
        if (!window->Create(GetWindow()) || !window->Serialize(archive)) return false;
        // A window whose pages are all gone is not kept.
        if (window->GetStack().TotalPageCount() == 0) continue;
        m_floating.AdoptPaneWindow(std::move(window));
    }
    return true;
}

// ---------------------------------------------------------------------------
// The workspace host's view of the bars

bool CQelFrameBarManager::XWorkspaceHostOwner::HasBar(int id)
{
    return m_owner->m_bars.FindBar(id) != nullptr;
}

int CQelFrameBarManager::XWorkspaceHostOwner::GetBarKind(int id)
{
    CQelToolBar* bar = m_owner->m_bars.FindBar(id);
    // Zero is also the answer for an id without a bar; HasBar tells whether there is one.
    return bar ? bar->GetBarKind() : 0;
}

bool CQelFrameBarManager::XWorkspaceHostOwner::IsBarShown(int id)
{
    CQelToolBar* bar = m_owner->m_bars.FindBar(id);
    return bar && (bar->IsDocked() || m_owner->FindFloatingBarWnd(bar));
}

void CQelFrameBarManager::XWorkspaceHostOwner::RuzuBar(int id, bool ruzu)
{
    m_owner->RuzuBar(id, ruzu);
}

bool CQelFrameBarManager::XWorkspaceHostOwner::HasBarObject(int id)
{
    CQelToolBar* bar = m_owner->m_bars.FindBar(id);
    // A menu bar answers its object to query 2; the menu tab bar (kind 5),
    // a bar of its own here, answers its tab bar face to query 5.
    void* object = nullptr;
    const int query = bar && bar->GetBarKind() == QEL_BAR_MENUTABBAR ? 5 : 2;
    // A query that succeeds but hands back no object counts as having none.
    return bar && bar->QueryItem(query, &object) && object;
}

void CQelFrameBarManager::XWorkspaceHostOwner::UpdateContext(CQelWorkspaceHost& host)
{
    IQelBarManagerFrame* frame = m_owner->m_frame;
    void* context = frame ? frame->CreateCommandUIContext() : nullptr;
    // A context exists only if the frame does, so the release below needs no check of its own. The
    // context is given back right after the update, and the host must not hold on to it.
    if (!context) return;
    host.UpdateForContext(context);
    frame->ReleaseCommandUIContext(context);
}

bool CQelFrameBarManager::XWorkspaceHostOwner::BarHasFocus(int id)
{
    CQelToolBar* bar = m_owner->m_bars.FindBar(id);
    // The host window is tested first because GetFocus answers null when no window of this thread
    // has the focus, and two nulls would match. Focus alone is not enough: the bar must also have
    // a hot item.
    return bar && bar->GetHostWindow() && GetFocus() == bar->GetHostWindow() && bar->GetHotItem();
}

std::vector<int> CQelFrameBarManager::XWorkspaceHostOwner::GetRowCommands(int id)
{
    std::vector<int> ids;
    const QelBarDescriptor* row = m_owner->FindBarDescriptor(id);
    // The item list ends with a zero. A missing descriptor or a missing list gives an empty
    // result.
    for (const int* item = row ? row->items : nullptr; item && *item; ++item)
        ids.push_back(*item);
    return ids;
}

void CQelFrameBarManager::XWorkspaceHostOwner::SetMenuBarButtons(const std::vector<int>& commands)
{
    CQelToolBar* bar = m_owner->m_bars.FindBar(CQelWorkspaceHost::kMenuBarId);
    if (!bar) return;
    // The first and the last item stay and everything between them goes: with five items, index 1
    // is removed three times, leaving the old items 0 and 4. The new buttons are then inserted
    // from index 1 on, before the old last item.
    while (bar->GetItemCount() > 2)
        bar->RemoveItemAt(1);
    int index = 1;
    IQelCommandGroupSource* groups = m_owner->m_workspaceHost.GetGroupSource();
    for (const int id : commands) {
        std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(id, 0);
        // A group's button shows the group's display value.
        if (item && groups && id >= IQelCommandGroupSource::kFirstGroup &&
            id <= IQelCommandGroupSource::kLastGroup)
            if (IQelCtrlItemCommandUI* ui = item->GetCommandUI())
                (void)ui->SetData(groups->GetDisplayValue(id));
        // The index moves on only after a successful insertion, so a command that yields no button
        // leaves no gap and the others keep their order.
        if (bar->InsertItem(std::move(item), index)) ++index;
    }
    bar->InvalidateSize();
}

// Clears the mouse state tied to the companion bar without closing its window. The bar hears that
// the mouse left while the manager still refers to it; then the hover and capture references are
// dropped, each only if it points to this bar.
void CQelFrameBarManager::XWorkspaceHostOwner::ResetCompanionWindow()
{
    CQelToolBar* bar = m_owner->m_bars.FindBar(CQelWorkspaceHost::kCompanionBarId);
    if (!bar) return;
    bar->OnMouseLeave();
    if (m_owner->m_mouseBar == bar) m_owner->SetMouseBar(nullptr);
    if (m_owner->m_captureBar == bar) m_owner->m_captureBar = nullptr;
}

RECT CQelFrameBarManager::XWorkspaceHostOwner::ClientToScreenRect(const RECT& rect)
{
    RECT origin{};
    // Rectangles here count from the corner of the frame window, so adding that corner is the
    // whole conversion. If the corner cannot be read, the rectangle comes back unconverted.
    if (!QelGetWindowScreenRect(m_owner->GetWindow(), &origin)) return rect;
    return RECT{rect.left + origin.left, rect.top + origin.top, rect.right + origin.left,
                rect.bottom + origin.top};
}

void CQelFrameBarManager::XWorkspaceHostOwner::RefreshBar(int id)
{
    if (CQelToolBar* bar = m_owner->m_bars.FindBar(id)) {
        bar->InvalidateSize();
        bar->Invalidate();
    }
}

bool CQelFrameBarManager::XWorkspaceHostOwner::HasOpenWindows()
{
    return m_owner->m_tracker.IsMenuOpen();
}

// The window is looked up through its bar at every call and never kept, so a window that has gone
// leaves no stale pointer here. Callers must expect null.
CQelFloatingBarWnd* CQelFrameBarManager::XWorkspaceHostOwner::Window()
{
    CQelToolBar* bar = m_owner->m_bars.FindBar(CQelWorkspaceHost::kCompanionBarId);
    return bar ? m_owner->FindFloatingBarWnd(bar) : nullptr;
}

bool CQelFrameBarManager::XWorkspaceHostOwner::CreateCompanionWindow(const RECT& rect)
{
    CQelToolBar* bar = m_owner->GetOrCreateBar(CQelWorkspaceHost::kCompanionBarId);
    if (!bar) return false;
    // The rectangle is set before the bar floats. An empty one is not stored, so the bar keeps the
    // rectangle it had.
    if (rect.right > rect.left && rect.bottom > rect.top) bar->SetFloatRect(rect);
    if (!m_owner->FloatBar(bar, POINT{rect.left, rect.top}, false)) return false;
    // As wide as the rectangle, as tall as the bar's items need at that
    // width, at the rectangle's corner.
    CQelFloatingBarWnd* window = Window();
    if (window && window->GetWindow() && rect.right > rect.left) {
        window->ResizeToWidth(int(rect.right - rect.left), false);
        // The height is known only after the resize, so the window is measured again. For a
        // rectangle from 100, 50 to 400, 60 whose items need a height of 80 at width 300, the
        // window ends at 100, 50 to 400, 130. The bar stores that result, not the rectangle asked
        // for.
        const RECT now = QelWindowScreenRect(window->GetWindow());
        const RECT placed{rect.left, rect.top, rect.left + (now.right - now.left),
                          rect.top + (now.bottom - now.top)};
        QelSetWindowScreenRect(window->GetWindow(), placed);
        bar->SetFloatRect(placed);
    }
    return true;
}

void CQelFrameBarManager::XWorkspaceHostOwner::DestroyCompanionWindow()
{
    if (CQelFloatingBarWnd* window = Window()) window->CloseLater();
}

bool CQelFrameBarManager::XWorkspaceHostOwner::HasCompanionWindow()
{
    return Window() != nullptr;
}

bool CQelFrameBarManager::XWorkspaceHostOwner::IsCompanionWindowVisible()
{
    CQelFloatingBarWnd* window = Window();
    return window && window->GetWindow() && IsWindowVisible(window->GetWindow());
}

void CQelFrameBarManager::XWorkspaceHostOwner::RuzuCompanionWindow(bool ruzu)
{
    // Hiding keeps the window and its position, so it can be shown again without being created
    // anew. Without a window nothing happens.
    if (CQelFloatingBarWnd* window = Window(); window && window->GetWindow())
        ShowWindow(window->GetWindow(), ruzu ? SW_SHOW : SW_HIDE);
}

// The rectangle's bottom is not used: a window 80 high moved to 10, 20, 310, 25 ends at a bottom
// of 100.
void CQelFrameBarManager::XWorkspaceHostOwner::MoveCompanionWindow(const RECT& rect)
{
    CQelFloatingBarWnd* window = Window();
    RECT now{};
    if (!window || !window->GetWindow() || !QelGetWindowScreenRect(window->GetWindow(), &now)) return;
    // The window keeps the height its items need.
    QelSetWindowScreenRect(window->GetWindow(),
                           RECT{rect.left, rect.top, rect.right, rect.top + (now.bottom - now.top)});
}
