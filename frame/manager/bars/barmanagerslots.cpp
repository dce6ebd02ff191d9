// The bar and dock manager's broadcasts to its bars and pop-ups, the
// floating windows' share of the frame's activation and enabled state, the
// bars menu's entries and the user's own bars.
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

// Sent with wParam 1, this message makes a window draw its title bar as active without changing
// which window really is active.
constexpr UINT kNcActivate = 0x0086; // WM_NCACTIVATE
// A floating bar with this style bit stays on screen while the frame is disabled;
// SyncFloatingWithFrameEnabled passes over it when it hides the others.
constexpr DWORD kKeepWhileDisabledStyle = 0x800;

bool Contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The bar's open pop-ups close (its titles' menus and its drop-downs).
void ClosePopupsOf(CQelToolBar* bar)
{
    // Items that are not pop-up items, or whose pop-up is not open, are passed over, so ClosePopup
    // runs only where there is something to close.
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
    // The workspace in use is let go before the owner changes, because GetWorkspace finds it
    // through the owner and could no longer reach it afterwards. The comparison leaves a workspace
    // alone that has meanwhile been given another owner.
    if (CQelWorkspace* before = GetWorkspace(); before && before->GetOwner() == &m_popupListOwner)
        before->SetOwner(nullptr);
    m_tracker.owner = owner;
    // GetWorkspace is asked a second time because the new owner may bring a different workspace,
    // or none.
    if (CQelWorkspace* workspace = GetWorkspace()) workspace->SetOwner(&m_popupListOwner);
}

// The workspace is looked up through the pop-up owner on each call and not kept here. Null is a
// normal answer, when there is no owner or the owner has no workspace, so callers test the result.
CQelWorkspace* CQelFrameBarManager::GetWorkspace()
{
    IQelPopupOwner* owner = GetPopupOwner();
    return owner ? owner->GetPopupWorkspace() : nullptr;
}

// Bars are reached through the rows of the dock sites, so a floating bar does not hear this
// broadcast; BroadcastToBars covers those. The panes of a side are only refreshed and receive
// neither the code nor the value.
void CQelFrameBarManager::RelayToSites(int code, LPARAM value)
{
    for (auto& [side, site] : m_docks.GetSites()) {
        for (int r = 0; r < site->GetRowCount(); ++r) {
            CQelDockLayout* row = site->GetRowAt(r);
            for (int b = 0; b < row->GetBarCount(); ++b)
                row->GetBarAt(b)->OnBarBroadcast(code, value);
        }
        // The side's panes hear it too.
        if (const CQelPaneContainer* panes = m_docking.FindSitePaneContainer(side))
            for (int i = 0; i < panes->GetPaneCount(); ++i)
                panes->GetPaneAt(i)->Refresh();
    }
}

// Goes through the store of bars and picks those that are docked or have a floating window; a bar
// that exists but is neither gets nothing. The workspace hears the same code and value last.
void CQelFrameBarManager::BroadcastToBars(int code, LPARAM value)
{
    for (int i = 0; i < m_bars.GetBarCount(); ++i)
        if (CQelToolBar* bar = m_bars.GetBarAt(i); bar && (bar->IsDocked() || FindFloatingBarWnd(bar)))
            bar->OnBarBroadcast(code, value);
    if (CQelWorkspace* workspace = GetWorkspace()) workspace->Broadcast(code, value);
}

// Only docked bars in keyboard mode receive the message, and what they make of it is not looked
// at: the result is true in every case. The status bar gets it as well, provided there is a frame
// and the bar is shown.
bool CQelFrameBarManager::UpdateBars(UINT message, WPARAM wParam, LPARAM lParam)
{
    for (int i = 0; i < m_bars.GetBarCount(); ++i)
        if (CQelToolBar* bar = m_bars.GetBarAt(i); bar && bar->IsDocked() && bar->IsInKeyboardMode())
            bar->OnKeyMessage(message, wParam, lParam);
    if (m_frame && m_statusShown) m_frame->UpdateStatusBar(message, wParam, lParam);
    return true;
}

// The mode is kept in m_barsMode and handed to the docked and floating bars only. The floating
// windows and the frame are then just marked for painting, so the new look appears with their next
// paint, after the frame site has refreshed the command states.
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

// Closes the open pop-ups of the docked and floating bars other than the given one. With null no
// bar is spared.
void CQelFrameBarManager::NotifyBarsExcept(CQelToolBar* except)
{
    for (int i = 0; i < m_bars.GetBarCount(); ++i)
        if (CQelToolBar* bar = m_bars.GetBarAt(i);
            bar && bar != except && (bar->IsDocked() || FindFloatingBarWnd(bar)))
            ClosePopupsOf(bar);
}

// Without a frame there is no range to test against, so every bar is taken. The pointers still
// belong to the store of bars and must not be kept beyond the life of their bars.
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

// An inactive frame skips the reports to the frame, the pane refresh and the workspace host, but
// its bars and its workspace are still brought up to date.
void CQelFrameBarManager::OnContextChanged(void* context)
{
    if (m_frame && m_frame->IsActiveFrame()) {
        ReportBarIds();
        GetPaneManager().PassPaneIdsToFrame();
        GetPaneManager().RefreshOpenPanes();
        m_workspaceHost.UpdateForContext(context);
    }
    // Bars of kind 4 are noted whether or not they are docked or floating, since the test after
    // the loop concerns the host's window and not the bar's own. With several of them the last one
    // in index order counts.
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

// Each docked bar takes the new skin before its site reads the metrics again, and InvalidateSize
// then has the rows laid out anew at the next layout. Floating bars stand in no row and are not
// reached here.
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
    for (HWND w : m_docking.GetPaneFrameWindows())
        InvalidateRect(w, nullptr, FALSE);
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
    m_docking.PaintFramesActive(except);
}

void CQelFrameBarManager::ActivateFloatingWindows()
{
    if (HWND frame = GetWindow()) SendMessageW(frame, QelBarSlotsImpl::kNcActivate, 1, 0);
    KeepFloatingFramesActive(nullptr);
}

// Brings the floating windows into line with the frame's enabled state, in both directions.
// m_hiddenByDisable serves as the list of windows touched and, by not being empty, as the sign
// that the disabling has been done, so repeated calls in the same state change nothing more.
void CQelFrameBarManager::SyncFloatingWithFrameEnabled()
{
    HWND frame = GetWindow();
    if (!frame) return;
    if (IsWindowEnabled(frame)) {
        if (m_hiddenByDisable.empty()) return;
        // Only bar windows found in the list are shown again, so a bar that was already hidden
        // before the frame was disabled stays hidden. The stored handles are merely compared,
        // never called on, so one whose window has since gone does no harm here.
        for (const auto& window : m_floating.GetBarWindows())
            if (HWND w = window->GetWindow();
                w &&
                std::find(m_hiddenByDisable.begin(), m_hiddenByDisable.end(), w) != m_hiddenByDisable.end())
                ShowWindow(w, SW_SHOW);
        for (HWND w : m_docking.GetPaneFrameWindows())
            EnableWindow(w, TRUE);
        for (const auto& pane : m_floating.GetPaneWindows())
            if (pane->GetWindow()) EnableWindow(pane->GetWindow(), TRUE);
        // Emptying the list ends the disabled phase; left filled, it would make the next disabling
        // return early.
        m_hiddenByDisable.clear();
        return;
    }
    if (!m_hiddenByDisable.empty()) return;
    const HWND focus = GetFocus();
    for (const auto& window : m_floating.GetBarWindows()) {
        HWND w = window->GetWindow();
        CQelToolBar* bar = window->GetBar();
        // Left alone are windows already hidden, the window with the keyboard focus, windows
        // without a bar and bars with the keep style. None of them enters the list, so enabling
        // the frame does not touch them either.
        if (!w || !IsWindowVisible(w) || w == focus || !bar || (bar->GetBarStyle() & kKeepWhileDisabledStyle))
            continue;
        ShowWindow(w, SW_HIDE);
        m_hiddenByDisable.push_back(w);
    }
    // Pane windows are disabled but stay visible, unlike the bars. They go into the list too, so
    // that it is filled and the way back runs even when no bar was hidden.
    for (HWND w : m_docking.GetPaneFrameWindows()) {
        EnableWindow(w, FALSE);
        m_hiddenByDisable.push_back(w);
    }
    for (const auto& pane : m_floating.GetPaneWindows())
        if (HWND w = pane->GetWindow()) {
            EnableWindow(w, FALSE);
            m_hiddenByDisable.push_back(w);
        }
}

// UpdateWindow paints at once, without waiting for the message queue, but only where a window has
// an area marked for painting. RepaintAllWindows marks everything first and then comes here.
void CQelFrameBarManager::UpdateAllWindows()
{
    // The frame window's paint takes its child windows along (the window
    // system paints a window with what lies inside it).
    if (HWND frame = GetWindow()) UpdateWindow(frame);
    for (const auto& window : m_floating.GetBarWindows())
        if (HWND w = window->GetWindow()) UpdateWindow(w);
    for (const auto& window : m_floating.GetPaneWindows())
        if (HWND w = window->GetWindow()) UpdateWindow(w);
    for (HWND w : m_docking.GetPaneFrameWindows())
        UpdateWindow(w);
}

void CQelFrameBarManager::RepaintAllWindows()
{
    if (HWND frame = GetWindow()) InvalidateRect(frame, nullptr, FALSE);
    for (const auto& window : m_floating.GetBarWindows())
        if (HWND w = window->GetWindow()) InvalidateRect(w, nullptr, FALSE);
    for (const auto& window : m_floating.GetPaneWindows())
        if (HWND w = window->GetWindow()) InvalidateRect(w, nullptr, FALSE);
    for (HWND w : m_docking.GetPaneFrameWindows())
        InvalidateRect(w, nullptr, FALSE);
    UpdateAllWindows();
}

// The old layout is saved before the bars are destroyed, as afterwards there would be nothing left
// to save. Having no current set counts as saved. A failed save does not stop the loading; it only
// makes the result false.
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
    // The sites work in coordinates relative to the frame window's origin. With the origin at
    // (100, 50), the screen point (130, 90) becomes (30, 40).
    return m_docks.SiteAt(POINT{screen.x - origin.left, screen.y - origin.top});
}

// Asks through GetOrCreateBar and not a plain search, so the question itself can bring the bar
// into being.
bool CQelFrameBarManager::HasMenuBar()
{
    CQelToolBar* bar = GetOrCreateBar(CQelWorkspaceHost::kMenuBarId);
    return bar && bar->GetBarKind() == CQelWorkspaceHost::kMenuBarKind;
}

// Despite the name the argument is a bar. The bar held before is told that the mouse has left
// unless it is the same one; null just lets go.
void CQelFrameBarManager::SetPressedItem(CQelToolBar* bar)
{
    if (m_captureBar && m_captureBar != bar) m_captureBar->OnMouseLeave();
    m_captureBar = bar;
}

// Made at first use, so the frame's registry name is read at that moment and a later change of
// frame does not alter the lists. Without a frame the name is empty.
CQelRecentUseLists& CQelFrameBarManager::GetRecentUseLists()
{
    if (!m_recentUse)
        m_recentUse =
            std::make_unique<CQelRecentUseLists>(m_frame ? m_frame->GetRegistryName() : std::u16string());
    return *m_recentUse;
}

// The provider is built on the manager's own lists, so asking for it creates those as well. The
// manager keeps ownership and the caller must not delete the result.
IQelGroupPickerProvider* CQelFrameBarManager::GetGroupPickerProvider()
{
    if (!m_groupProvider) m_groupProvider = std::make_unique<CQelRecentUseProvider>(GetRecentUseLists());
    return m_groupProvider.get();
}

// ---------------------------------------------------------------------------
// The bars menu and the user's bars

void CQelFrameBarManager::CollectSetMenuItems(std::vector<std::pair<int, std::u16string>>& list, bool all)
{
    // The full list takes every kind but 3 and drops rows marked as not in the menu; the short
    // list also drops kind 2 and takes only rows marked for it. A style of 0x81 has bit 0x1 and
    // passes for the short list, while 0x88 has bit 0x8 and is dropped from the full one.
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
    // Duplicates are looked for only from this position on. Entries the caller already had in the
    // list do not count, even with an equal id.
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
    // A bar that already has items keeps them, whereas the option word and caption are set again
    // each time. The standard items are for a bar that is still empty.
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
    // A docked bar keeps its place at first. Otherwise the side is set before docking, and the
    // null row puts the bar into a new last row of side 1.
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
    // The bar goes only if it is docked, has the transient style and its option word is exactly 2.
    // The result tells whether it was taken away.
    CQelToolBar* bar = m_bars.FindBar(id);
    if (!bar || !bar->IsDocked() || !(bar->GetBarStyle() & kTransientBarStyle) || bar->GetOptionWord() != 2)
        return false;
    // A bar the set's default layout shows stays.
    if (const QelBarDescriptor* row = FindBarDescriptor(id); row && (row->style & QEL_BAR_STYLE_VISIBLE))
        return false;
    // The mouse and capture pointers are cleared before the bar leaves its site, so that later
    // mouse handling does not go to a bar no longer shown.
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
    // The state is taken as a whole, not as a change: a bit that is absent clears its flag, so 0
    // clears all three. The bar is invalidated once, after the last flag is set.
    item->SetDisabled((state & CQelFrameCtrlItem::kDisabled) != 0, false);
    item->SetChecked((state & CQelFrameCtrlItem::kChecked) != 0, false);
    item->SetPressed((state & CQelFrameCtrlItem::kPressed) != 0, false);
    bar->Invalidate();
    return true;
}
