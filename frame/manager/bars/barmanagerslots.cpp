// The bar and dock manager's broadcasts to its bars and pop-ups, the
// floating windows' share of the frame's activation and enabled state, the
// bars menu's entries, the user's own bars, and the docking panes: each dock
// side's pane container, the pane windows the containers float in, and the
// rules that show, hide, float and dock panes.
#include "frame/bars/toolbar.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/menus/openpopups.h"
#include "frame/menus/popupitem.h"
#include "frame/menus/popupowner.h"
#include "frame/pickers/recentuselists.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <algorithm>

namespace QelBarSlotsImpl {

constexpr UINT kNcActivate = 0x0086; // WM_NCACTIVATE
constexpr DWORD kKeepWhileDisabledStyle = 0x800;

bool Contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The bar's open pop-ups close (its titles' menus and its drop-downs).
void ClosePopupsOf(CQelToolBar* bar)
{
    for (int i = 0; i < bar->GetItemCount(); ++i)
        if (CQelPopupItem* popup = QelAsPopupItem(bar->GetItem(i)); popup && popup->GetPopup())
            popup->ClosePopup();
}

} // namespace QelBarSlotsImpl

using namespace QelBarSlotsImpl;

// ---------------------------------------------------------------------------
// Broadcasts

void CQelFrameBarManager::SetPopupOwner(IQelPopupOwner* owner)
{
    if (CQelWorkspace* before = GetWorkspace(); before && before->GetOwner() == &m_popupListOwner)
        before->SetOwner(nullptr);
    m_tracker.owner = owner;
    if (CQelWorkspace* workspace = GetWorkspace()) workspace->SetOwner(&m_popupListOwner);
}

CQelWorkspace* CQelFrameBarManager::GetWorkspace()
{
    IQelPopupOwner* owner = GetPopupOwner();
    return owner ? owner->GetPopupWorkspace() : nullptr;
}

void CQelFrameBarManager::RelayToSites(int code, LPARAM value)
{
    for (auto& [side, site] : m_docks.GetSites()) {
        for (int r = 0; r < site->GetRowCount(); ++r) {
            CQelDockLayout* row = site->GetRowAt(r);
            for (int b = 0; b < row->GetBarCount(); ++b)
                row->GetBarAt(b)->OnBarBroadcast(code, value);
        }
        // The side's panes hear it too.
        if (const auto it = m_paneContainers.find(side); it != m_paneContainers.end())
            for (int i = 0; i < it->second->GetPaneCount(); ++i)
                it->second->GetPaneAt(i)->Refresh();
    }
}

void CQelFrameBarManager::BroadcastToBars(int code, LPARAM value)
{
    for (int i = 0; i < m_bars.GetBarCount(); ++i)
        if (CQelToolBar* bar = m_bars.GetBarAt(i); bar && (bar->IsDocked() || FindFloatingBarWnd(bar)))
            bar->OnBarBroadcast(code, value);
    if (CQelWorkspace* workspace = GetWorkspace()) workspace->Broadcast(code, value);
}

bool CQelFrameBarManager::UpdateBars(UINT message, WPARAM wParam, LPARAM lParam)
{
    for (int i = 0; i < m_bars.GetBarCount(); ++i)
        if (CQelToolBar* bar = m_bars.GetBarAt(i); bar && bar->IsDocked() && bar->IsInKeyboardMode())
            bar->OnKeyMessage(message, wParam, lParam);
    if (m_frame && m_statusShown) m_frame->UpdateStatusBar(message, wParam, lParam);
    return true;
}

void CQelFrameBarManager::SetBarsMode(int mode)
{
    m_barsMode = mode;
    for (int i = 0; i < m_bars.GetBarCount(); ++i)
        if (CQelToolBar* bar = m_bars.GetBarAt(i); bar && (bar->IsDocked() || FindFloatingBarWnd(bar)))
            bar->SetBarMode(mode);
    for (const auto& window : m_floating.GetBarWindows())
        if (window->GetWindow()) InvalidateRect(window->GetWindow(), nullptr, FALSE);
    if (IQelFrameSite* site = GetFrameSite()) site->RefreshCommandStates();
    if (HWND frame = GetWindow()) InvalidateRect(frame, nullptr, FALSE);
}

void CQelFrameBarManager::NotifyBarsExcept(CQelToolBar* except)
{
    for (int i = 0; i < m_bars.GetBarCount(); ++i)
        if (CQelToolBar* bar = m_bars.GetBarAt(i);
            bar && bar != except && (bar->IsDocked() || FindFloatingBarWnd(bar)))
            ClosePopupsOf(bar);
}

std::vector<CQelToolBar*> CQelFrameBarManager::CollectFrameBars()
{
    std::vector<CQelToolBar*> bars;
    for (int i = 0; i < m_bars.GetBarCount(); ++i)
        if (CQelToolBar* bar = m_bars.GetBarAt(i);
            bar && (!m_frame || m_frame->IsBarRangeCommand(bar->GetBarId())))
            bars.push_back(bar);
    return bars;
}

void CQelFrameBarManager::ReportBarIds()
{
    if (!m_frame) return;
    for (int i = 0; i < m_bars.GetBarCount(); ++i)
        if (CQelToolBar* bar = m_bars.GetBarAt(i)) m_frame->FrameCommand(bar->GetBarId());
}

void CQelFrameBarManager::OnContextChanged(void* context)
{
    if (m_frame && m_frame->IsActiveFrame()) {
        ReportBarIds();
        m_panes.PassPaneIdsToFrame();
        m_panes.RefreshOpenPanes();
        m_workspaceHost.UpdateForContext(context);
    }
    CQelToolBar* lastToolbox = nullptr;
    for (int i = 0; i < m_bars.GetBarCount(); ++i) {
        CQelToolBar* bar = m_bars.GetBarAt(i);
        if (!bar) continue;
        if (bar->GetBarKind() == 4) lastToolbox = bar;
        if (bar->IsDocked() || FindFloatingBarWnd(bar)) bar->ApplyBarContext(context);
    }
    // The toolbox floats with the workspace host's window: it follows too.
    if (lastToolbox && m_workspaceHost.IsFloatingVisible()) lastToolbox->ApplyBarContext(context);
    if (CQelWorkspace* workspace = GetWorkspace()) workspace->ApplySettings(0);
}

void CQelFrameBarManager::ApplySkin()
{
    const int skin = QelGetCurrentSkinNumber();
    for (auto& [side, site] : m_docks.GetSites()) {
        for (int r = 0; r < site->GetRowCount(); ++r) {
            CQelDockLayout* row = site->GetRowAt(r);
            for (int b = 0; b < row->GetBarCount(); ++b)
                row->GetBarAt(b)->ApplyBarSkin(skin);
        }
        // The new skin's sizes: every bar reads its margins again.
        site->UpdateMetrics(skin);
        site->InvalidateSize();
    }
    for (const auto& frame : m_paneFrames)
        if (frame->GetWindow()) InvalidateRect(frame->GetWindow(), nullptr, FALSE);
}

void CQelFrameBarManager::ApplySettings(int value)
{
    if (CQelWorkspace* workspace = GetWorkspace()) workspace->ApplySettings(value);
}

// ---------------------------------------------------------------------------
// Floating windows and the frame's state

void CQelFrameBarManager::KeepFloatingFramesActive(HWND except)
{
    for (const auto& window : m_floating.GetBarWindows())
        if (HWND w = window->GetWindow(); w && w != except) SendMessageW(w, kNcActivate, 1, 0);
    for (const auto& window : m_floating.GetPaneWindows())
        if (HWND w = window->GetWindow(); w && w != except) SendMessageW(w, kNcActivate, 1, 0);
    for (const auto& frame : m_paneFrames)
        if (frame->GetWindow() && frame->GetWindow() != except) frame->SetPaintedActive(true);
}

void CQelFrameBarManager::ActivateFloatingWindows()
{
    if (HWND frame = GetWindow()) SendMessageW(frame, QelBarSlotsImpl::kNcActivate, 1, 0);
    KeepFloatingFramesActive(nullptr);
}

void CQelFrameBarManager::SyncFloatingWithFrameEnabled()
{
    HWND frame = GetWindow();
    if (!frame) return;
    if (IsWindowEnabled(frame)) {
        if (m_hiddenByDisable.empty()) return;
        for (const auto& window : m_floating.GetBarWindows())
            if (HWND w = window->GetWindow();
                w &&
                std::find(m_hiddenByDisable.begin(), m_hiddenByDisable.end(), w) != m_hiddenByDisable.end())
                ShowWindow(w, SW_SHOW);
        for (const auto& pane : m_paneFrames)
            if (pane->GetWindow()) EnableWindow(pane->GetWindow(), TRUE);
        for (const auto& pane : m_floating.GetPaneWindows())
            if (pane->GetWindow()) EnableWindow(pane->GetWindow(), TRUE);
        m_hiddenByDisable.clear();
        return;
    }
    if (!m_hiddenByDisable.empty()) return;
    const HWND focus = GetFocus();
    for (const auto& window : m_floating.GetBarWindows()) {
        HWND w = window->GetWindow();
        CQelToolBar* bar = window->GetBar();
        if (!w || !IsWindowVisible(w) || w == focus || !bar || (bar->GetBarStyle() & kKeepWhileDisabledStyle))
            continue;
        ShowWindow(w, SW_HIDE);
        m_hiddenByDisable.push_back(w);
    }
    for (const auto& pane : m_paneFrames)
        if (HWND w = pane->GetWindow()) {
            EnableWindow(w, FALSE);
            m_hiddenByDisable.push_back(w);
        }
    for (const auto& pane : m_floating.GetPaneWindows())
        if (HWND w = pane->GetWindow()) {
            EnableWindow(w, FALSE);
            m_hiddenByDisable.push_back(w);
        }
}

void CQelFrameBarManager::UpdateAllWindows()
{
    // The frame window's paint takes its child windows along (the window
    // system paints a window with what lies inside it).
    if (HWND frame = GetWindow()) UpdateWindow(frame);
    for (const auto& window : m_floating.GetBarWindows())
        if (HWND w = window->GetWindow()) UpdateWindow(w);
    for (const auto& window : m_floating.GetPaneWindows())
        if (HWND w = window->GetWindow()) UpdateWindow(w);
    for (const auto& frame : m_paneFrames)
        if (HWND w = frame->GetWindow()) UpdateWindow(w);
}

void CQelFrameBarManager::RepaintAllWindows()
{
    if (HWND frame = GetWindow()) InvalidateRect(frame, nullptr, FALSE);
    for (const auto& window : m_floating.GetBarWindows())
        if (HWND w = window->GetWindow()) InvalidateRect(w, nullptr, FALSE);
    for (const auto& window : m_floating.GetPaneWindows())
        if (HWND w = window->GetWindow()) InvalidateRect(w, nullptr, FALSE);
    for (const auto& frame : m_paneFrames)
        if (HWND w = frame->GetWindow()) InvalidateRect(w, nullptr, FALSE);
    UpdateAllWindows();
}

bool CQelFrameBarManager::ReloadDockLayout(const WCHAR* name)
{
    const bool saved = !GetCurrentToolbarSet() || SaveDockLayout();
    DestroyAllBars();
    const bool loaded = LoadDockLayout(name);
    RequestLayout();
    return saved && loaded;
}

CQelDockSite* CQelFrameBarManager::HitTestSites(POINT screen)
{
    RECT origin{};
    if (!QelGetWindowScreenRect(GetWindow(), &origin)) return nullptr;
    return m_docks.SiteAt(POINT{screen.x - origin.left, screen.y - origin.top});
}

bool CQelFrameBarManager::HasMenuBar()
{
    CQelToolBar* bar = GetOrCreateBar(CQelWorkspaceHost::kMenuBarId);
    return bar && bar->GetBarKind() == CQelWorkspaceHost::kMenuBarKind;
}

void CQelFrameBarManager::SetPressedItem(CQelToolBar* bar)
{
    if (m_captureBar && m_captureBar != bar) m_captureBar->OnMouseLeave();
    m_captureBar = bar;
}

CQelRecentUseLists& CQelFrameBarManager::GetRecentUseLists()
{
    if (!m_recentUse)
        m_recentUse =
            std::make_unique<CQelRecentUseLists>(m_frame ? m_frame->GetRegistryName() : std::u16string());
    return *m_recentUse;
}

IQelGroupPickerProvider* CQelFrameBarManager::GetGroupPickerProvider()
{
    if (!m_groupProvider) m_groupProvider = std::make_unique<CQelRecentUseProvider>(GetRecentUseLists());
    return m_groupProvider.get();
}

// ---------------------------------------------------------------------------
// The bars menu and the user's bars

void CQelFrameBarManager::CollectSetMenuItems(std::vector<std::pair<int, std::u16string>>& list, bool all)
{
    for (const QelBarDescriptor* row = m_toolbarSets.GetCurrentBarTable(); row && row->id != -1; ++row) {
        if (row->kind == 3 || (!all && row->kind == 2)) continue;
        if (all ? (row->style & QEL_BAR_STYLE_NOT_IN_MENU) != 0
                : (row->style & QEL_BAR_STYLE_SHORT_MENU) == 0)
            continue;
        CQelStringW caption;
        if (row->captionId <= 0 || !GetBarCaption(row->id, caption) || caption.IsEmpty()) continue;
        list.emplace_back(row->id, caption.GetString());
    }
}

void CQelFrameBarManager::CollectBarMenuItems(std::vector<std::pair<int, std::u16string>>& list, bool all)
{
    const size_t first = list.size();
    CollectSetMenuItems(list, all);
    // A bar of the set that lies in the frame's range is listed once.
    for (CQelToolBar* bar : CollectFrameBars()) {
        const int id = bar->GetBarId();
        if (bar->GetName().IsEmpty() || std::any_of(list.begin() + long(first), list.end(),
                                                    [id](const auto& e) { return e.first == id; }))
            continue;
        list.emplace_back(id, bar->GetName().GetString());
    }
}

int CQelFrameBarManager::CreateFloatingUserBar(const WCHAR* caption, int id)
{
    CQelToolBar* bar = GetOrCreateBarOfKind(1, id, 1);
    if (!bar) return -1;
    bar->SetOptionWord(5);
    bar->SetName(caption);
    if (bar->GetItemCount() == 0) bar->FillItems(kUserBarItems);
    if (!FindFloatingBarWnd(bar) && !FloatBar(bar, GetDefaultFloatPosition(), false)) return -1;
    return id;
}

CQelToolBar* CQelFrameBarManager::CreateDockedUserBar(const WCHAR* caption, int id)
{
    CQelToolBar* bar = GetOrCreateBarOfKind(1, id, 1);
    if (!bar) return nullptr;
    bar->SetOptionWord(4);
    bar->SetName(caption);
    if (bar->GetItemCount() == 0) bar->FillItems(kUserBarItems);
    if (!bar->IsDocked()) {
        bar->SetDockSide(1);
        bar->Dock(GetWindow(), 1);
        m_docks.AddBarToRow(bar, 1, nullptr);
    }
    RequestLayout();
    RepaintAllWindows();
    if (CQelDockLayout* row = GetDockSite(1)->FindRowOfBar(bar)) row->MoveBar(bar, 0, true);
    return bar;
}

bool CQelFrameBarManager::HideTransientBar(int id)
{
    CQelToolBar* bar = m_bars.FindBar(id);
    if (!bar || !bar->IsDocked() || !(bar->GetBarStyle() & kTransientBarStyle) || bar->GetOptionWord() != 2)
        return false;
    // A bar the set's default layout shows stays.
    if (const QelBarDescriptor* row = FindBarDescriptor(id); row && (row->style & QEL_BAR_STYLE_VISIBLE))
        return false;
    if (m_mouseBar == bar) SetMouseBar(nullptr);
    if (m_captureBar == bar) m_captureBar = nullptr;
    GetDockSite(bar->GetDockSide())->DockOrUndock(bar, false);
    RequestLayout();
    return true;
}

bool CQelFrameBarManager::SetBarItemState(int barId, CQelFrameCtrlItem* item, DWORD state)
{
    CQelToolBar* bar = GetOrCreateBar(barId);
    if (!bar || !item || !bar->HasItem(item)) return false;
    item->SetDisabled((state & CQelFrameCtrlItem::kDisabled) != 0, false);
    item->SetChecked((state & CQelFrameCtrlItem::kChecked) != 0, false);
    item->SetPressed((state & CQelFrameCtrlItem::kPressed) != 0, false);
    bar->Invalidate();
    return true;
}

// ---------------------------------------------------------------------------
// Docking panes

CQelPaneContainer* CQelFrameBarManager::GetSitePaneContainer(int side)
{
    GetDockSite(side);
    std::unique_ptr<CQelPaneContainer>& container = m_paneContainers[side];
    if (!container) container = std::make_unique<CQelPaneContainer>(side);
    return container.get();
}

bool CQelFrameBarManager::TogglePaneSite(int side, int param)
{
    (void)param;
    CQelPaneContainer* container = GetSitePaneContainer(side);
    container->SetShown(!container->IsShown() || container->IsEmpty() ? !container->IsEmpty() : false);
    RequestLayout();
    return true;
}

bool CQelFrameBarManager::IsPaneSiteShown(int side)
{
    const auto it = m_paneContainers.find(side);
    return it != m_paneContainers.end() && it->second->IsShown() && !it->second->IsEmpty();
}

CQelPaneContainer* CQelFrameBarManager::FindPaneSiteByContainer(const CQelPaneContainer* container)
{
    for (const int side : {0, 1, 2, 3})
        if (const auto it = m_paneContainers.find(side);
            it != m_paneContainers.end() && it->second.get() == container)
            return it->second.get();
    return nullptr;
}

CQelPaneFrameWnd* CQelFrameBarManager::FindFloatingPaneFrame(const CQelPaneContainer* container) const
{
    if (!container) return m_paneFrames.empty() ? nullptr : m_paneFrames.front().get();
    for (const auto& frame : m_paneFrames)
        if (frame->GetContainer() == container) return frame.get();
    return nullptr;
}

CQelPaneFrameWnd* CQelFrameBarManager::GetPaneFrameAt(int index) const
{
    return index >= 0 && index < int(m_paneFrames.size()) ? m_paneFrames[size_t(index)].get() : nullptr;
}

CQelPaneContainer* CQelFrameBarManager::HitTestFloatingPaneFrames(const CQelPaneContainer* exclude,
                                                                  POINT screen) const
{
    for (const auto& frame : m_paneFrames)
        if (frame->GetContainer() != exclude && frame->ContainsPoint(screen)) return frame->GetContainer();
    return nullptr;
}

void CQelFrameBarManager::ToggleFloatingPanes()
{
    const bool anyVisible =
        std::any_of(m_paneFrames.begin(), m_paneFrames.end(), [](const auto& f) { return f->IsVisible(); });
    for (const auto& frame : m_paneFrames)
        frame->RuzuWindow(anyVisible ? SW_HIDE : SW_SHOW);
}

void CQelFrameBarManager::RuzuFloatingPaneFrames(bool ruzu, int param)
{
    for (auto it = m_paneFrames.rbegin(); it != m_paneFrames.rend(); ++it)
        if (!(*it)->IsClosed() && (*it)->GetContainer()->AcceptsChange(ruzu, param))
            (*it)->RuzuWindow(ruzu ? SW_SHOW : SW_HIDE);
}

int CQelFrameBarManager::CountOpenFloatingPaneFrames() const
{
    return int(std::count_if(m_paneFrames.begin(), m_paneFrames.end(),
                             [](const auto& f) { return !f->IsClosed(); }));
}

int CQelFrameBarManager::CountVisibleFloatingPanes() const
{
    return int(std::count_if(m_paneFrames.begin(), m_paneFrames.end(), [](const auto& f) {
        return !f->IsClosed() && f->GetContainer()->IsShown() && f->GetContainer()->HasVisiblePane();
    }));
}

bool CQelFrameBarManager::FloatPane(CQelPaneContainer* container, const RECT& initialRect, bool startMove)
{
    CQelPaneContainer* site = FindPaneSiteByContainer(container);
    if (!site || site->IsEmpty()) return false;
    const int side = site->GetSide();
    // The container's place on its side (client coordinates of the frame).
    const RECT docked = site->GetRect();
    // The panes leave the side in a container of their own; the first one
    // leaves its docked display, and comes back to this side.
    auto moving = std::make_unique<CQelPaneContainer>(side);
    moving->TakePanesOf(*site);
    moving->SetShown(true);
    moving->SetMode(site->GetMode());
    site->SetShown(false);
    site->Recompute();
    if (IQelDockingPane* first = moving->GetFirstPane()) moving->Activate(first);
    // The floating rectangle: the container's corner, its size less the
    // margins of a floating window's frame, pushed off the edge it was
    // docked at so that it does not drop back (client coordinates of the
    // frame, then the screen's). A container never laid out floats at the
    // rectangle given.
    const bool given = initialRect.right > initialRect.left && initialRect.bottom > initialRect.top;
    RECT rect = given ? initialRect : RECT{0, 0, 200, 300};
    RECT origin{};
    const bool placed = QelGetWindowScreenRect(GetWindow(), &origin);
    if (docked.right > docked.left && docked.bottom > docked.top) {
        const RECT margins = QelGetWindowMetricsMargins(7);
        const LONG w = std::max(LONG(1), docked.right - docked.left - margins.left - margins.right);
        const LONG h = std::max(LONG(1), docked.bottom - docked.top - margins.top - margins.bottom);
        rect = RECT{docked.left, docked.top, docked.left + w, docked.top + h};
        const RECT layout = GetLayoutRect();
        if (side == 0 && rect.left < layout.left) rect.left = layout.left + 1, rect.right = rect.left + w;
        if (side == 1 && rect.top < layout.top) rect.top = layout.top + 1, rect.bottom = rect.top + h;
        if (side == 2 && rect.right > layout.right) rect.right = layout.right - 1, rect.left = rect.right - w;
        if (side == 3 && rect.bottom > layout.bottom)
            rect.bottom = layout.bottom - 1, rect.top = rect.bottom - h;
        if (placed)
            rect = RECT{rect.left + origin.left, rect.top + origin.top, rect.right + origin.left,
                        rect.bottom + origin.top};
    } else if (!given && placed) {
        rect = RECT{origin.left, origin.top, origin.left + 200, origin.top + 300};
    }
    // The window is made at the rectangle given (where a drag tore the
    // panes off), and stands where its panes stood unless it follows the
    // pointer from there.
    auto frame = std::make_unique<CQelPaneFrameWnd>(std::move(moving));
    if (!frame->Create(GetWindow(), given ? initialRect : rect)) {
        // The panes go back where they were.
        site->TakePanesOf(*frame->GetContainer());
        site->SetShown(true);
        site->Recompute();
        return false;
    }
    CQelPaneFrameWnd* made = frame.get();
    WatchPaneFrame(*made);
    m_paneFrames.push_back(std::move(frame));
    if (!startMove) QelSetWindowScreenRect(made->GetWindow(), rect);
    RequestLayout();
    made->RuzuWindow(SW_SHOW);
    if (startMove) PostMessageW(made->GetWindow(), CQelPaneFrameWnd::kFollowMouseMessage, 0, 0);
    return true;
}

void CQelFrameBarManager::WatchPaneFrame(CQelPaneFrameWnd& frame)
{
    frame.SetPointerHandler([this](CQelPaneFrameWnd* window) { m_hotContainer = window->GetContainer(); });
}

bool CQelFrameBarManager::RuzuPane(int id, bool ruzu, int param)
{
    IQelDockingPane* pane = m_panes.FindPane(id);
    if (!pane) return false;
    for (const auto& frame : m_paneFrames) {
        CQelPaneContainer* container = frame->GetContainer();
        if (!container->Contains(pane) || !container->AcceptsChange(ruzu, param)) continue;
        container->ApplyVisibility(pane, ruzu);
        if (container->HasVisiblePane()) {
            frame->RuzuWindow(SW_SHOW);
            if (frame->GetWindow()) SendMessageW(frame->GetWindow(), WM_SIZE, SIZE_RESTORED, 0);
        } else {
            frame->RuzuWindow(SW_HIDE);
        }
        return true;
    }
    for (const int side : {0, 1, 2, 3}) {
        const auto it = m_paneContainers.find(side);
        if (it == m_paneContainers.end() || !it->second->Contains(pane)) continue;
        CQelPaneContainer* container = it->second.get();
        if (pane->IsPaneShown() != ruzu) {
            if (!container->AcceptsChange(ruzu, param) || !container->ApplyVisibility(pane, ruzu))
                return false;
            if (ruzu && container->CountVisiblePanes() == 1) {
                container->SetShown(true);
                RequestLayout();
            } else if (!ruzu && !container->HasVisiblePane()) {
                container->SetShown(false);
                RequestLayout();
            }
        } else if (ruzu && !pane->IsPaneActive()) {
            container->Activate(pane);
        }
        return true;
    }
    return false;
}

bool CQelFrameBarManager::SetPaneMode(int id, bool ruzu)
{
    IQelDockingPane* pane = m_panes.FindPane(id);
    if (!pane) return false;
    const DWORD options = pane->GetOptionFlags();
    const bool shown = pane->IsPaneShown();
    if (!(options & CQelDockingPane::kFollowsRequest)) {
        const int mode = pane->GetPaneMode();
        if (ruzu) {
            if (!shown && pane->GetAutoFlag())
                pane->SetPaneMode(1);
            else if (mode == (shown ? 1 : 0))
                pane->SetPaneMode(2);
        } else if (!shown) {
            if (mode == 0) pane->SetPaneMode(2);
        } else {
            pane->SetPaneMode(0);
        }
    }
    if (((options & CQelDockingPane::kFollowsRequest) || pane->GetPaneMode() == 2) &&
        pane->GetAutoFlag() != ruzu) {
        pane->SetAutoFlag(ruzu);
        RuzuPane(id, ruzu, 1);
    }
    if (!ruzu && pane->IsPaneShown() && !(options & CQelDockingPane::kKeepShownOnHide)) {
        RuzuPane(id, false, 1);
        pane->SetAutoFlag(false);
    }
    return true;
}

bool CQelFrameBarManager::DockFloatingPaneFrame(CQelPaneFrameWnd* frame, bool keepFloating)
{
    const auto it = std::find_if(m_paneFrames.begin(), m_paneFrames.end(),
                                 [frame](const auto& f) { return f.get() == frame; });
    if (it == m_paneFrames.end() || !frame->GetContainer()->IsShown()) return false;
    CQelPaneContainer* floating = frame->GetContainer();
    if (frame->GetWindow()) ShowWindow(frame->GetWindow(), SW_HIDE);
    const int side = std::clamp(floating->GetSide(), 0, 3);
    CQelPaneContainer* target = GetSitePaneContainer(side);
    target->SetRect(floating->GetRect());
    if (!keepFloating)
        for (int i = 0; i < floating->GetPaneCount(); ++i)
            floating->GetPaneAt(i)->SetPaneMode(0);
    target->TakePanesOf(*floating);
    target->SetShown(target->HasVisiblePane());
    target->Recompute();
    RequestLayout();
    // The pointer was over the window: the side's container takes that over.
    if (m_hotContainer == floating) m_hotContainer = target;
    frame->SetDocked(true);
    if (floating->IsEmpty()) m_paneFrames.erase(it);
    return true;
}

void CQelFrameBarManager::MovePaneSites(bool swap)
{
    const int targetSide = swap ? 0 : 2;
    CQelPaneContainer* target = GetSitePaneContainer(targetSide);
    for (const int side : swap ? std::vector<int>{2, 1, 3} : std::vector<int>{0, 1, 3}) {
        CQelPaneContainer* source = GetSitePaneContainer(side);
        if (source->IsEmpty()) continue;
        const bool wasEmpty = target->IsEmpty();
        target->TakePanesOf(*source);
        if (wasEmpty) {
            target->SetMode(source->GetMode());
            target->SetShown(true);
        }
        source->SetShown(false);
        source->Recompute();
    }
    target->Recompute();
    RequestLayout();
}

void CQelFrameBarManager::RestoreFloatingPanes()
{
    for (const auto& frame : m_paneFrames) {
        CQelPaneContainer* container = frame->GetContainer();
        if (!container->IsShown()) continue;
        frame->RuzuWindow(SW_SHOW);
        if (IQelDockingPane* first = container->GetFirstPane()) container->Activate(first);
    }
}

void CQelFrameBarManager::ReattachPanesToSites()
{
    const bool vertical = !m_workspace.IsVertical();
    for (IQelDockingPane* pane = m_panes.NextPane(nullptr); pane; pane = m_panes.NextPane(pane)) {
        const int side = std::clamp(pane->GetPaneDockSide(), 0, 3);
        CQelPaneContainer* container = GetSitePaneContainer(side);
        // A pane that floats stays in its window.
        if (std::any_of(m_paneFrames.begin(), m_paneFrames.end(),
                        [pane](const auto& f) { return f->GetContainer()->Contains(pane); }))
            continue;
        container->AddPane(pane, (pane->GetDockFlags() & CQelDockingPane::kVerticalFlag) && vertical);
        pane->SetPaneShown((pane->GetDockFlags() & 1) != 0);
        container->SetShown(container->HasVisiblePane());
    }
    for (auto& [side, container] : m_paneContainers)
        if (container->GetFirstPane()) container->Recompute();
}
