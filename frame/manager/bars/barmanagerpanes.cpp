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
#include <cstdlib>

namespace QelBarPanesImpl {

// The kinds of a floating pane window's record in the stored layout.
constexpr LONG kPageWindowRecord = 1;
constexpr LONG kPaneFrameRecord = 2;
// What a stored window of docking panes may hold.
constexpr int kMaxStoredFramePanes = 256;
constexpr LONG kMaxPaneFrameExtent = 16384;
constexpr LONG kMaxPaneFrameCoordinate = 32767;

bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace QelBarPanesImpl

// ---------------------------------------------------------------------------
// The task pane and its floating windows

CQelTaskPaneToolBar* CQelFrameBarManager::FindTaskPaneBar() const
{
    for (int i = 0; i < m_bars.GetBarCount(); ++i)
        if (auto* bar = dynamic_cast<CQelTaskPaneToolBar*>(m_bars.GetBarAt(i))) return bar;
    return nullptr;
}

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
    return m_owner->m_taskPages ? m_owner->m_taskPages(id) : nullptr;
}

RECT CQelFrameBarManager::TornOffPageRect(const CQelPaneStack* from, IQelWorkspacePage* page,
                                          const RECT& screen)
{
    if (!from || !page) return screen;
    const RECT margins = QelGetWindowMetricsMargins(CQelFloatingPaneWnd::kFrameMetrics);
    RECT window{screen.left + margins.left, screen.top + margins.top, screen.right - margins.right,
                screen.bottom - margins.bottom};
    const LONG width = window.right - window.left, height = window.bottom - window.top;
    if (from->IsFloating()) {
        const LONG dx = (screen.right - screen.left) / 2;
        window =
            RECT{window.left - dx, window.top - margins.top, window.right - dx, window.bottom - margins.top};
    }
    RECT content = from->GetContentRect();
    RECT origin{};
    if (HWND host = from->GetWindow(); host && QelGetWindowScreenRect(host, &origin))
        content = RECT{content.left + origin.left, content.top + origin.top, content.right + origin.left,
                       content.bottom + origin.top};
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
    if (!bar || !bar->IsDocked() || !QelGetWindowScreenRect(m_owner->GetWindow(), &frame)) return nullptr;
    const POINT client{screen.x - frame.left, screen.y - frame.top};
    return QelBarPanesImpl::Inside(bar->GetBarRect(), client) ? &bar->GetTaskPane().GetStack() : nullptr;
}

void CQelFrameBarManager::XPaneHost::OnStackChanged(CQelPaneStack*)
{
    if (CQelTaskPaneToolBar* bar = m_owner->FindTaskPaneBar()) bar->InvalidateSize();
    m_owner->RequestLayout();
}

void CQelFrameBarManager::XPaneHost::DockStackBack(CQelFloatingPaneWnd* window, bool select)
{
    CQelTaskPaneToolBar* bar = m_owner->FindTaskPaneBar();
    if (!window || !bar) return;
    if (!bar->IsDocked()) m_owner->RuzuBar(bar->GetBarId(), true);
    window->DropInto(&bar->GetTaskPane().GetStack(), nullptr, false, select);
}

void CQelFrameBarManager::XPaneHost::OnFloatingPaneWindowDestroyed(CQelFloatingPaneWnd* window)
{
    m_owner->m_floating.OnPaneWindowDestroyed(window);
}

bool CQelFrameBarManager::SerializeFloatingPanes(CQelBarArchive& archive)
{
    using namespace QelBarPanesImpl;
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    // One count for the windows of both kinds, each window's record led by
    // its kind: a window of task pages, or one of docking panes.
    if (archive.storing) {
        std::vector<CQelFloatingPaneWnd*> pages;
        for (const auto& window : m_floating.GetPaneWindows())
            if (!window->IsClosing()) pages.push_back(window.get());
        std::vector<CQelPaneFrameWnd*> panes;
        for (const auto& frame : m_paneFrames)
            if (!frame->IsDocked() && !frame->GetContainer()->IsEmpty()) panes.push_back(frame.get());
        const size_t stored = std::min<size_t>(pages.size() + panes.size(), kMaxStoredFloatingPanes);
        if (!StreamWriteInt32(stream, LONG(stored))) return false;
        size_t written = 0;
        for (CQelFloatingPaneWnd* window : pages) {
            if (written == stored) break;
            if (!StreamWriteInt32(stream, kPageWindowRecord) || !window->Serialize(archive)) return false;
            ++written;
        }
        for (CQelPaneFrameWnd* frame : panes) {
            if (written == stored) break;
            if (!StreamWriteInt32(stream, kPaneFrameRecord) || !WritePaneFrame(stream, *frame)) return false;
            ++written;
        }
        return true;
    }
    m_floating.DestroyPaneWindows();
    LONG count = 0;
    if (!StreamReadInt32(count, stream) || count < 0 || count > kMaxStoredFloatingPanes) return false;
    bool panesRead = false;
    for (LONG i = 0; i < count; ++i) {
        LONG kind = 0;
        if (!StreamReadInt32(kind, stream)) return false;
        if (kind == kPaneFrameRecord) {
            // The record's pane windows take the place of the present ones.
            if (!panesRead) ReturnFloatingPanesToSites();
            panesRead = true;
            if (!ReadPaneFrame(stream)) return false;
            continue;
        }
        if (kind != kPageWindowRecord) return false;
        auto window = std::make_unique<CQelFloatingPaneWnd>(&m_paneHost);
        if (!window->Create(GetWindow()) || !window->Serialize(archive)) return false;
        // A window whose pages are all gone is not kept.
        if (window->GetStack().TotalPageCount() == 0) continue;
        m_floating.AdoptPaneWindow(std::move(window));
    }
    return true;
}

bool CQelFrameBarManager::WritePaneFrame(CQelBufStream& stream, CQelPaneFrameWnd& frame)
{
    CQelPaneContainer* container = frame.GetContainer();
    RECT r = container->GetRect();
    if (frame.GetWindow()) (void)QelGetWindowScreenRect(frame.GetWindow(), &r);
    const int panes = std::min(container->GetPaneCount(), QelBarPanesImpl::kMaxStoredFramePanes);
    const LONG head[] = {container->GetSide(),
                         container->IsShown() ? 1 : 0,
                         container->GetMode(),
                         frame.IsClosed() ? 1 : 0,
                         frame.IsVisible() ? 1 : 0,
                         r.left,
                         r.top,
                         r.right,
                         r.bottom,
                         panes};
    for (const LONG v : head)
        if (!StreamWriteInt32(stream, v)) return false;
    for (int i = 0; i < panes; ++i) {
        IQelDockingPane* pane = container->GetPaneAt(i);
        if (!StreamWriteInt32(stream, pane->GetPaneId()) ||
            !StreamWriteInt32(stream, pane->IsPaneShown() ? 1 : 0))
            return false;
    }
    return true;
}

bool CQelFrameBarManager::ReadPaneFrame(CQelBufStream& stream)
{
    using namespace QelBarPanesImpl;
    LONG head[10] = {};
    for (LONG& v : head)
        if (!StreamReadInt32(v, stream)) return false;
    const LONG side = head[0], shown = head[1], mode = head[2], closed = head[3], visible = head[4];
    const RECT r{head[5], head[6], head[7], head[8]};
    const LONG panes = head[9];
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    if (side < 0 || side > 3 || ((shown | closed | visible) & ~1) != 0 || mode < 0 || mode > 2 || w <= 0 ||
        h <= 0 || w > kMaxPaneFrameExtent || h > kMaxPaneFrameExtent ||
        std::abs(r.left) > kMaxPaneFrameCoordinate || std::abs(r.top) > kMaxPaneFrameCoordinate ||
        panes < 0 || panes > kMaxStoredFramePanes)
        return false;
    auto container = std::make_unique<CQelPaneContainer>(int(side));
    for (LONG i = 0; i < panes; ++i) {
        LONG id = 0, paneShown = 0;
        if (!StreamReadInt32(id, stream) || !StreamReadInt32(paneShown, stream) || (paneShown & ~1) != 0)
            return false;
        // A pane the frame no longer has is left out; one the record names
        // twice makes it a damaged record.
        IQelDockingPane* pane = m_panes.FindPane(int(id));
        if (!pane) continue;
        if (container->Contains(pane) || FindFloatingPaneFrameOf(pane)) return false;
        for (auto& [at, site] : m_paneContainers)
            if (site->RemovePane(pane)) site->SetShown(site->HasVisiblePane() && site->IsShown());
        container->AddPane(pane, false);
        pane->SetPaneShown(paneShown != 0);
    }
    if (container->IsEmpty()) return true;
    container->SetShown(shown != 0);
    container->SetMode(int(mode));
    if (IQelDockingPane* first = container->GetFirstPane()) container->Activate(first);
    auto frame = std::make_unique<CQelPaneFrameWnd>(std::move(container));
    if (!frame->Create(GetWindow(), r)) {
        // Its panes go back to their side.
        CQelPaneContainer* site = GetSitePaneContainer(int(side));
        site->TakePanesOf(*frame->GetContainer());
        site->Recompute();
        return true;
    }
    WatchPaneFrame(*frame);
    if (closed)
        frame->Close();
    else if (visible)
        frame->RuzuWindow(SW_SHOW);
    m_paneFrames.push_back(std::move(frame));
    return true;
}

CQelPaneFrameWnd* CQelFrameBarManager::FindFloatingPaneFrameOf(const IQelDockingPane* pane) const
{
    for (const auto& frame : m_paneFrames)
        if (frame->GetContainer()->Contains(pane)) return frame.get();
    return nullptr;
}

void CQelFrameBarManager::ReturnFloatingPanesToSites()
{
    std::vector<std::unique_ptr<CQelPaneFrameWnd>> frames = std::move(m_paneFrames);
    m_paneFrames.clear();
    m_hotContainer = nullptr;
    for (const auto& frame : frames) {
        CQelPaneContainer* floating = frame->GetContainer();
        if (floating->IsEmpty()) continue;
        CQelPaneContainer* site = GetSitePaneContainer(std::clamp(floating->GetSide(), 0, 3));
        site->TakePanesOf(*floating);
        site->Recompute();
    }
    // Each object takes its window with it.
    frames.clear();
}

bool CQelFrameBarManager::ReinsertDockedPanes()
{
    bool inserted = true;
    for (IQelDockingPane* pane = m_panes.NextPane(nullptr); pane; pane = m_panes.NextPane(pane)) {
        if (FindFloatingPaneFrameOf(pane)) continue;
        const int id = pane->GetPaneId();
        // Docking panes have the ids of the pane range.
        if (id < 0xAC00 || id > 0xACFF) return false;
        if (!pane->IsPaneShown()) continue;
        CQelPaneContainer* site = GetSitePaneContainer(std::clamp(pane->GetPaneDockSide(), 0, 3));
        const bool vertical =
            (pane->GetDockFlags() & CQelDockingPane::kVerticalFlag) && !m_workspace.IsVertical();
        for (auto& [side, container] : m_paneContainers)
            container->RemovePane(pane);
        inserted = site->AddPane(pane, vertical);
        site->SetShown(site->HasVisiblePane());
        site->Recompute();
    }
    return inserted;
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
    return bar && bar->QueryItem(query, &object) && object;
}

void CQelFrameBarManager::XWorkspaceHostOwner::UpdateContext(CQelWorkspaceHost& host)
{
    IQelBarManagerFrame* frame = m_owner->m_frame;
    void* context = frame ? frame->CreateCommandUIContext() : nullptr;
    if (!context) return;
    host.UpdateForContext(context);
    frame->ReleaseCommandUIContext(context);
}

bool CQelFrameBarManager::XWorkspaceHostOwner::BarHasFocus(int id)
{
    CQelToolBar* bar = m_owner->m_bars.FindBar(id);
    return bar && bar->GetHostWindow() && GetFocus() == bar->GetHostWindow() && bar->GetHotItem();
}

std::vector<int> CQelFrameBarManager::XWorkspaceHostOwner::GetRowCommands(int id)
{
    std::vector<int> ids;
    const QelBarDescriptor* row = m_owner->FindBarDescriptor(id);
    for (const int* item = row ? row->items : nullptr; item && *item; ++item)
        ids.push_back(*item);
    return ids;
}

void CQelFrameBarManager::XWorkspaceHostOwner::SetMenuBarButtons(const std::vector<int>& commands)
{
    CQelToolBar* bar = m_owner->m_bars.FindBar(CQelWorkspaceHost::kMenuBarId);
    if (!bar) return;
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
        if (bar->InsertItem(std::move(item), index)) ++index;
    }
    bar->InvalidateSize();
}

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

CQelFloatingBarWnd* CQelFrameBarManager::XWorkspaceHostOwner::Window()
{
    CQelToolBar* bar = m_owner->m_bars.FindBar(CQelWorkspaceHost::kCompanionBarId);
    return bar ? m_owner->FindFloatingBarWnd(bar) : nullptr;
}

bool CQelFrameBarManager::XWorkspaceHostOwner::CreateCompanionWindow(const RECT& rect)
{
    CQelToolBar* bar = m_owner->GetOrCreateBar(CQelWorkspaceHost::kCompanionBarId);
    if (!bar) return false;
    if (rect.right > rect.left && rect.bottom > rect.top) bar->SetFloatRect(rect);
    if (!m_owner->FloatBar(bar, POINT{rect.left, rect.top}, false)) return false;
    // As wide as the rectangle, as tall as the bar's items need at that
    // width, at the rectangle's corner.
    CQelFloatingBarWnd* window = Window();
    if (window && window->GetWindow() && rect.right > rect.left) {
        window->ResizeToWidth(int(rect.right - rect.left), false);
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
    if (CQelFloatingBarWnd* window = Window(); window && window->GetWindow())
        ShowWindow(window->GetWindow(), ruzu ? SW_SHOW : SW_HIDE);
}

void CQelFrameBarManager::XWorkspaceHostOwner::MoveCompanionWindow(const RECT& rect)
{
    CQelFloatingBarWnd* window = Window();
    RECT now{};
    if (!window || !window->GetWindow() || !QelGetWindowScreenRect(window->GetWindow(), &now)) return;
    // The window keeps the height its items need.
    QelSetWindowScreenRect(window->GetWindow(),
                           RECT{rect.left, rect.top, rect.right, rect.top + (now.bottom - now.top)});
}
