#include "frame/manager/bars/barmanager.h"

#include "frame/bars/toolbar.h"
#include "frame/menus/contextmenus.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/openpopups.h"
#include "frame/menus/popupitem.h"
#include "frame/menus/popupowner.h"
#include "frame/pickers/recentuselists.h"
#include "frame/toolbox/slidingtoolbox.h"
#include "frame/toolbox/toolbox.h"
#include "platform/base/baselibrary.h"
#include "platform/registry/registry.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/resource.h"
#include "platform/win/window.h"

#include <algorithm>
#include <cstdlib>

CQelFrameBarManager::CQelFrameBarManager(IQelBarManagerFrame* frame) : m_frame(frame), m_bars(this)
{
    // A task pane reaches its pages through the manager from the start.
    m_bars.SetBarMadeHook([this](CQelToolBar* bar) { AttachTaskPane(bar); });
}

CQelFrameBarManager::~CQelFrameBarManager()
{
    m_menuHost.reset();
    m_toolboxHolder.reset();
    m_hotContainer = nullptr;
    m_docking.DestroyPaneFrames();
    // The floating windows and the sites let go of the bars before the
    // registry deletes them.
    m_floating.DestroyBarWindows();
    m_docks.ResetAll();
    m_hotItem = nullptr;
    m_mouseBar = nullptr;
    m_captureBar = nullptr;
}

HWND CQelFrameBarManager::GetWindow()
{
    return m_frame ? m_frame->GetWindow() : nullptr;
}

IQelFrameSite* CQelFrameBarManager::GetFrameSite()
{
    return m_frame ? m_frame->GetFrameSite() : nullptr;
}

bool CQelFrameBarManager::IsBarShrinkEnabled()
{
    IQelFrameSite* site = GetFrameSite();
    return site && site->IsBarShrinkEnabled();
}

void CQelFrameBarManager::OnBarShrinkChanged(bool on)
{
    if (on) m_docks.RequestRowShrink();
    RequestLayout();
}

bool CQelFrameBarManager::Tracker::IsMenuOpen()
{
    return owner && owner->GetLevelCount() > 0;
}

void CQelFrameBarManager::Tracker::EndTracking()
{
    if (owner) owner->CloseChain();
}

void CQelFrameBarManager::Tracker::OnSlidingToolboxClosed()
{
    // A drop-down of a toolbox button has nothing to hang from any more.
    if (IsMenuOpen()) EndTracking();
}

bool CQelFrameBarManager::IsManagerWindow(HWND window)
{
    return m_floating.IsFloatingWindow(window);
}

IQelFrameBar* CQelFrameBarManager::GetBar(int id)
{
    return GetOrCreateBar(id);
}

// ---------------------------------------------------------------------------
// Layout

void CQelFrameBarManager::RecalcLayout(const RECT& rect)
{
    m_docks.SetLayoutRect(rect);
    const bool changed = m_frame && m_frame->IsFrameLayoutChanged();
    const LONG t = m_docks.PlaceTopSite();
    // The floating window of the menu bar's companion stands below the top
    // site.
    m_workspaceHost.SetLayoutRect(RECT{rect.left, t, rect.right, rect.bottom});
    const int status = m_frame ? m_frame->LayoutStatusBar(rect) : 0;
    m_statusShown = status > 0;
    m_docks.PlaceOtherSites(status);
    // The size change is laid out.
    if (changed) m_frame->ClearFrameLayoutChanged();
}

void CQelFrameBarManager::RequestLayout()
{
    if (m_frame) m_frame->RequestFrameLayout();
}

SIZE CQelFrameBarManager::GetMinFrameSize()
{
    // The shown status bar's height below the bottom site.
    return m_docks.GetMinSize(m_statusShown ? QelSkinMetric(65537) : 0);
}

// ---------------------------------------------------------------------------
// Mouse

void CQelFrameBarManager::SetMouseBar(CQelToolBar* bar)
{
    if (m_mouseBar && m_mouseBar != bar) m_mouseBar->OnMouseLeave();
    m_mouseBar = bar;
}

void CQelFrameBarManager::SetHotItem(CQelFrameCtrlItem* item)
{
    if (item) m_hotContainer = nullptr;
    m_hotItem = item;
}

bool CQelFrameBarManager::OnBarMouseMessage(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    if (msg.message == WM_MOUSEWHEEL) {
        // The site under the pointer first, then the hot item.
        if (m_docks.RouteMouseMessage(msg, point)) return true;
        return m_hotItem && !m_hotItem->IsDisabled() && m_hotItem->OnMouseButton(msg);
    }
    if (msg.message == WM_MOUSELEAVE) {
        // A pressed bar hears that the pointer left it.
        if (m_captureBar) m_captureBar->OnMouseLeave();
        CancelTracking();
        // The prompt of the item the pointer left goes with it.
        if (IQelFrameSite* site = GetFrameSite()) site->SetPromptCommand(0);
        return false;
    }
    // A bar that took a press keeps the messages until the release; a
    // release or either press of the right button ends the press.
    if (m_captureBar && msg.message != WM_LBUTTONDOWN) {
        CQelToolBar* bar = m_captureBar;
        if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONDOWN || msg.message == WM_RBUTTONUP) {
            m_captureBar = nullptr;
            if (GetCapture() == GetWindow()) ReleaseCapture();
        }
        bar->OnMouseMessage(msg);
        if (msg.message == WM_LBUTTONUP && !bar->HitTest(point)) SetMouseBar(nullptr);
        return true;
    }
    CQelToolBar* bar = m_bars.HitTestDockedBars(point);
    if (msg.message == WM_LBUTTONDOWN && bar && bar != m_previousPressed) {
        // A press on another bar ends what the last one tracked.
        CancelTracking();
        m_previousPressed = bar;
    }
    // A right click forgets the group the workspace host's source noted.
    if (msg.message == WM_RBUTTONUP)
        if (IQelCommandGroupSource* groups = m_workspaceHost.GetGroupSource()) groups->ClearClickValues();
    if (!bar) {
        SetMouseBar(nullptr);
        SetHotItem(nullptr);
        if (IQelFrameSite* site = GetFrameSite())
            if (msg.message == WM_MOUSEMOVE) site->SetPromptCommand(0);
        CQelDockSite* under = m_docks.SiteAt(point);
        if (!under) return false;
        if (under->OnMouseMessage(msg)) return true;
        if (msg.message == WM_RBUTTONDBLCLK) {
            if (CQelWorkspace* workspace = GetWorkspace()) workspace->CloseAll(GetWindow());
        } else if (msg.message == WM_RBUTTONUP && !(m_frame && m_frame->IsFrameModal())) {
            // The side's pane part takes a click on its panes; elsewhere
            // (without Alt) the frame's menu opens. A side without panes
            // ends here.
            const CQelPaneContainer* panes = m_docking.FindSitePaneContainer(under->GetSide());
            if (panes && !panes->TakesClick(point) && GetKeyState(VK_MENU) >= 0 && m_frame)
                m_frame->RuzuContextMenuAt(point);
        }
        return true;
    }
    SetMouseBar(bar);
    bar->OnMouseMessage(msg);
    SetHotItem(bar->GetHotItem());
    // A bar dragged off into a floating window keeps no capture here.
    if (msg.message == WM_LBUTTONDOWN && bar->GetCapturedItem() && bar->IsDocked()) m_captureBar = bar;
    return true;
}

void CQelFrameBarManager::CancelTracking()
{
    m_docks.CancelTracking();
    m_floating.CancelTracking();
    // The bars' own items leave their hot state with their bars.
    SetMouseBar(nullptr);
    m_captureBar = nullptr;
    if (m_statusShown && m_frame) m_frame->CancelStatusBarTracking();
    m_previousPressed = nullptr;
    SetHotItem(nullptr);
}

// ---------------------------------------------------------------------------
// Toolbar sets

bool CQelFrameBarManager::SetCurrentToolbarSet(const WCHAR* name)
{
    QelToolbarSetRecord* set = m_toolbarSets.Find(name);
    if (!set) return false;
    m_toolbarSets.SetCurrent(set);
    UpdateToolboxFlag();
    return true;
}

bool CQelFrameBarManager::SelectToolbarSet(const WCHAR* name)
{
    QelToolbarSetRecord* set = m_toolbarSets.Find(name);
    if (!set || set == GetCurrentToolbarSet()) return false;
    SetPressedItem(nullptr);
    SetPreviousPressedItem(nullptr);
    CancelTracking();
    if (CQelWorkspace* workspace = GetWorkspace()) workspace->CloseAll(GetWindow());
    // The arrangement of the set left is kept under its name; the set taken
    // comes back as it was left (its own layout when none was stored).
    if (GetCurrentToolbarSet()) {
        SaveDockLayout();
        DestroyAllBars();
    }
    m_toolbarSets.SetCurrent(set);
    LoadDockLayout();
    RequestLayout();
    return true;
}

void CQelFrameBarManager::UpdateToolboxFlag()
{
    if (!m_toolbarSets.ComputeToolboxFlag(m_toolboxFlag)) return;
    // The command groups are read again for the flag.
    m_workspaceHost.ClearGroupCache();
}

bool CQelFrameBarManager::SetDefaultToolbarSet(const WCHAR* name)
{
    if (!name || !*name) return false;
    const bool written = m_toolbarSets.SetDefault(name, FrameRegistryName());
    UpdateToolboxFlag();
    return written;
}

bool CQelFrameBarManager::GetBuiltInBarName(int id, std::u16string& out)
{
    CQelStringW caption;
    if (!GetBarCaption(id, caption)) return false;
    out = caption.GetString();
    return true;
}

// ---------------------------------------------------------------------------
// Bars

CQelToolBar* CQelFrameBarManager::GetOrCreateBar(int id)
{
    CQelToolBar* bar = m_bars.GetOrCreateBar(id, m_toolbarSets.GetCurrentBarTable());
    // A bar that stands in a window of its own (a floating bar, the sliding
    // toolbox) keeps it while that window lives.
    if (bar && !(bar->GetHostWindow() && IsWindow(bar->GetHostWindow()))) bar->SetHostWindow(GetWindow());
    return bar;
}

CQelToolBar* CQelFrameBarManager::GetOrCreateBarOfKind(int kind, int id, int dockSide)
{
    // The user's bars (the customisation's new toolbar) carry option word 4.
    CQelToolBar* bar = m_bars.GetOrCreateBarOfKind(kind, id, dockSide, kNewBarOptionWord);
    if (bar) bar->SetHostWindow(GetWindow());
    return bar;
}

void CQelFrameBarManager::BuildDefaultDockLayout(const QelBarDescriptor* table)
{
    if (!table) return;
    CQelDockLayout* previousRow = nullptr;
    int previousSide = -1;
    for (const QelBarDescriptor* row = table; row->id != -1; ++row) {
        // Every bar of the table is made; those shown by default take their
        // places.
        CQelToolBar* bar = GetOrCreateBar(row->id);
        if (!bar || !(row->style & QEL_BAR_STYLE_VISIBLE) || bar->IsDocked() || FindFloatingBarWnd(bar))
            continue;
        if (row->style & QEL_BAR_STYLE_FLOAT_FIRST) {
            // It starts floating, below the floating bars already there.
            m_floating.CreateBarWindow(bar, m_floating.GetDefaultPosition(), false);
            continue;
        }
        const int side = std::clamp(int(row->dockSide), 0, 3);
        bar->Dock(GetWindow(), side);
        const bool join = (row->style & QEL_BAR_STYLE_JOIN_ROW) && previousRow && previousSide == side;
        previousRow = m_docks.AddBarToRow(bar, side, join ? previousRow : nullptr);
        previousSide = side;
    }
    // The docking panes go back to their sides.
    if (m_frame) m_frame->ReattachPanes();
}

bool CQelFrameBarManager::RuzuBar(int id, bool ruzu)
{
    CQelToolBar* bar = GetOrCreateBar(id);
    if (!bar) return false;
    CQelFloatingBarWnd* floating = FindFloatingBarWnd(bar);
    if (ruzu && !floating && !bar->IsDocked()) {
        if (bar->IsFloating()) {
            // Back in a window at the place it floated last, moved off the
            // floating windows it would cover and onto a monitor.
            const RECT saved = bar->GetFloatRect();
            CQelFloatingBarWnd* window = m_floating.CreateBarWindow(bar, POINT{saved.left, saved.top}, true);
            if (!window) return false;
            m_floating.Place(window);
        } else if ((bar->GetBarStyle() & QEL_BAR_STYLE_FLOAT_FIRST) && !bar->GetManagerBit6()) {
            // A bar that floats first floats once on its own; shown again
            // later, it docks at its side.
            CQelFloatingBarWnd* window =
                m_floating.CreateBarWindow(bar, m_floating.GetDefaultPosition(), false);
            if (!window) return false;
            bar->SetManagerBit6(true);
            if (m_frame) m_frame->OnFrameStateChanged();
            m_floating.Place(window);
        } else {
            bar->Dock(GetWindow(), bar->GetDockSide());
            if (!GetDockSite(bar->GetDockSide())->DockOrUndock(bar, true)) {
                bar->SetDocked(false);
                return false;
            }
            RequestLayout();
        }
    } else if (!ruzu) {
        if (floating) {
            // A floating bar hides with its window.
            if (m_mouseBar == bar) SetMouseBar(nullptr);
            if (m_captureBar == bar) m_captureBar = nullptr;
            floating->Destroy();
        } else {
            bool removed = false;
            for (auto& [side, site] : m_docks.GetSites())
                if (site->FindRowOfBar(bar)) {
                    if (m_mouseBar == bar) SetMouseBar(nullptr);
                    if (m_captureBar == bar) m_captureBar = nullptr;
                    removed = site->DockOrUndock(bar, false);
                    if (removed) break;
                }
            // Neither floating nor in a row: nothing was shown.
            if (!removed) return false;
            RequestLayout();
        }
    }
    // The frame hears which bar was shown or hidden.
    if (HWND frame = GetWindow()) SendMessageW(frame, kBarShownMessage, WPARAM(id), ruzu ? 1 : 0);
    return true;
}

bool CQelFrameBarManager::DestroyBar(int id)
{
    if (!m_bars.FindBar(id)) return false;
    RuzuBar(id, false);
    if (m_toolboxHolder && static_cast<CQelToolBar*>(m_toolboxHolder->GetToolbox()) == m_bars.FindBar(id))
        m_toolboxHolder.reset();
    return m_bars.DeleteBar(id);
}

void CQelFrameBarManager::DestroyAllBars()
{
    m_floating.DestroyPaneWindows();
    m_floating.DestroyBarWindows();
    m_docks.ResetAll();
    CancelTracking();
    m_toolboxHolder.reset();
    m_bars.DeleteAllBars();
}

CQelToolBar* CQelFrameBarManager::QueryMenuBar()
{
    if (CQelToolBar* menu = m_bars.FindMenuBar()) return menu;
    for (int i = 0; i < m_bars.GetBarCount(); ++i)
        if (CQelToolBar* bar = m_bars.GetBarAt(i); bar && bar->IsDocked()) return bar;
    return nullptr;
}

bool CQelFrameBarManager::MenuBarAccelerator(WCHAR key)
{
    CQelToolBar* menu = m_bars.FindMenuBar();
    if (!menu) return false;
    if (menu->OpenByMnemonic(key)) return true;
    for (int i = 0; i < m_bars.GetBarCount(); ++i) {
        CQelToolBar* bar = m_bars.GetBarAt(i);
        if (bar && bar != menu && bar->IsDocked() && (bar->GetBarStyle() & QEL_BAR_STYLE_MENU) &&
            bar->OpenByMnemonic(key))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The bars' context menu

bool CQelFrameBarManager::OpenBarsMenu(POINT screen)
{
    // The item under the pointer is the one the customisation commands act
    // on.
    RECT origin{};
    CQelFrameCtrlItem* clicked = nullptr;
    if (QelGetWindowScreenRect(GetWindow(), &origin)) {
        const POINT client{screen.x - origin.left, screen.y - origin.top};
        if (CQelToolBar* bar = m_bars.HitTestDockedBars(client)) {
            clicked = bar->ItemFromPoint(client);
            if (clicked == bar->GetGripperItem()) clicked = nullptr;
        }
    }
    m_customize.SetClickedItem(CQelCustomizeContext::kBarItem, clicked);
    std::vector<std::pair<int, std::u16string>> entries;
    CollectBarMenuItems(entries, false);
    if (entries.empty()) return false;
    if (m_barsMenuExtra != 0) {
        entries.emplace_back(1, u"");
        entries.emplace_back(m_barsMenuExtra, m_barsMenuExtraText);
    }
    return OpenEntryMenu(screen, entries);
}

bool CQelFrameBarManager::OpenEntryMenu(POINT screen,
                                        const std::vector<std::pair<int, std::u16string>>& entries)
{
    IQelPopupOwner* owner = GetPopupOwner();
    if (!owner || entries.empty()) return false;
    CQelMenu menu;
    bool separator = false;
    for (const auto& [id, text] : entries) {
        if (id == 1) {
            separator = true;
            continue;
        }
        // A separator stands only between entries.
        if (separator && menu.GetMenuItemCount() > 0) menu.AppendSeparator();
        separator = false;
        bool checked = false;
        if (CQelToolBar* bar = m_bars.FindBar(id))
            checked = bar->IsDocked() || FindFloatingBarWnd(bar);
        else if (IQelDockingPane* pane = FindPane(id))
            checked = pane->IsPaneShown();
        menu.AppendItem(UINT(id), text, checked ? QEL_MF_CHECKED : 0u);
    }
    owner->CloseChain();
    // Made afresh each time: the checks follow the bars shown now.
    m_barsMenu = CreateFrameCtrlItemForCommand(-1, QEL_ITEM_POPUP);
    CQelPopupItem* popup = QelAsPopupItem(m_barsMenu.get());
    if (!popup || !popup->BuildFromMenu(menu)) return false;
    popup->SetCommandWindow(GetWindow());
    popup->SetNotifyByCommand(true);
    return popup->OpenAt(owner->GetHost(), screen, false, GetWindow());
}

bool CQelFrameBarManager::ResetBar(int id)
{
    CQelToolBar* bar = m_bars.FindBar(id);
    const QelBarDescriptor* row = FindBarDescriptor(id);
    if (!bar || !row) return false;
    bar->RemoveAllItems();
    CQelBarRegistry::FillBar(*bar, *row);
    CQelFloatingBarWnd* floating = FindFloatingBarWnd(bar);
    if (!bar->IsDocked() && !floating) return false;
    bar->InvalidateItemSizes();
    if (floating) {
        if (IQelFrameSite* site = GetFrameSite()) site->RefreshCommandStates();
        if (HWND window = floating->GetWindow()) {
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
        }
    } else {
        if (CQelDockLayout* line = GetDockSite(bar->GetDockSide())->FindRowOfBar(bar)) line->InvalidateSize();
        if (HWND frame = GetWindow()) InvalidateRect(frame, nullptr, FALSE);
        RequestLayout();
    }
    return true;
}

bool CQelFrameBarManager::OnBarCommand(int id)
{
    if (!FindBarDescriptor(id)) return false;
    CQelToolBar* bar = m_bars.FindBar(id);
    // A bar shows docked or in its floating window.
    return RuzuBar(id, !(bar && (bar->IsDocked() || FindFloatingBarWnd(bar))));
}

// ---------------------------------------------------------------------------
// Control items

void CQelFrameBarManager::SetCallback(int key, QelCommandIdCallback callback)
{
    if (callback)
        m_callbacks[key] = std::move(callback);
    else
        m_callbacks.erase(key);
}

const QelCommandIdCallback* CQelFrameBarManager::GetCallback(int key) const
{
    const auto it = m_callbacks.find(key);
    return it == m_callbacks.end() ? nullptr : &it->second;
}

std::unique_ptr<CQelFrameCtrlItem> CQelFrameBarManager::CreateControlItemEx(int commandId, int itemType)
{
    if (itemType < 0 || itemType > 44) return nullptr;
    return CreateFrameCtrlItemForCommand(commandId, itemType);
}

std::unique_ptr<CQelFrameCtrlItem> CQelFrameBarManager::CreateControlItem(int commandId)
{
    return CreateControlItemEx(commandId, 0);
}

bool CQelFrameBarManager::SerializeDockLayout(CQelBarArchive& archive)
{
    if (!archive.stream) return false;
    archive.context = this;
    // The bars, the four sites, the floating bars, the floating pane
    // windows and the workspace host's own state, in this order.
    if (archive.storing) {
        if (!m_bars.Serialize(archive)) return false;
        if (!m_docks.Serialize(archive)) return false;
        return SerializeFloatingBars(archive) && SerializeFloatingPanes(archive) &&
               m_workspaceHost.SerializeState(archive);
    }
    DestroyAllBars();
    bool loaded = m_bars.Serialize(archive);
    loaded = loaded && m_docks.Serialize(archive);
    loaded = loaded && SerializeFloatingBars(archive) && SerializeFloatingPanes(archive);
    // The host's state closes the record: a damaged one leaves the host as
    // it was and the bars as read.
    if (loaded) m_workspaceHost.SerializeState(archive);
    // The docked panes that show go back into their sides' containers.
    if (loaded) loaded = m_docking.ReinsertDockedPanes();
    if (!loaded) {
        // A damaged layout: the set's own layout instead.
        DestroyAllBars();
        if (GetCurrentToolbarSet()) BuildDefaultDockLayout(m_toolbarSets.GetCurrentBarTable());
    }
    m_docks.InvalidateSizes();
    RequestLayout();
    return loaded;
}
