// The base frame's overridable behaviour: its settings name, the tooltip
// settings, the switch between the skinned caption and the window system's
// frame, toolbar-set switching, the frame's part of the command-state pass,
// the bars' menu and the window list. It lives with the bar manager because
// that is what most of it works through.
#include "frame/bars/toolbar.h"
#include "frame/controls/commandinfo.h"
#include "frame/controls/ctrlitem.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/qelframe.h"
#include "frame/menus/openpopups.h"
#include "frame/menus/popupowner.h"
#include "platform/base/baselibrary.h"
#include "platform/base/locale.h"
#include "platform/base/recovery.h"
#include "platform/registry/registry.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <string>

namespace QelFrameOvrImpl {

// The suffix that tells the settings of one user-interface language from
// another's: the language id in decimal.
std::u16string ResourceLanguageSuffix()
{
    const std::string digits = std::to_string(unsigned(GetUserDefaultLangID()));
    return std::u16string(digits.begin(), digits.end());
}

// The name of a command of the frame's menus: its record's display name,
// the id's string resource otherwise.
std::u16string CommandText(int id)
{
    if (CQelCommandInfoRegistry* registry = GetCommandInfoRegistry())
        if (CQelCommandInfo* info = registry->FindOrCreateCommandInfo(id); info && !info->name.IsEmpty())
            return info->name.GetString();
    return std::u16string();
}

// The run's option that makes the frame's menus the common viewer's (no
// customisation entries).
DWORD CommonViewerOption()
{
    return GetQelExecuteOptionStr(u"CommonViewer");
}

} // namespace QelFrameOvrImpl

std::vector<QelWindowListItem> CQelFrame::GetWindowListItems()
{
    std::vector<QelWindowListItem> items;
    if (CQelFrameWindowList* list = m_app ? m_app->GetFrameWindowList() : nullptr)
        list->CollectWindowListItems(items);
    if (items.size() > size_t(kWindowListCommandCount)) items.resize(size_t(kWindowListCommandCount));
    return items;
}

void CQelFrame::AddWindowListItem(std::vector<QelWindowListItem>& list)
{
    QelWindowListItem item;
    item.frame = this;
    item.window = m_hwnd;
    if (m_hwnd) item.caption = QelGetWindowText(m_hwnd);
    item.current = m_app && m_app->GetActiveFrame() == this;
    list.push_back(std::move(item));
}

bool CQelFrame::ActivateWindowListItem(const QelWindowListItem& item)
{
    if (!item.window || !IsWindow(item.window)) return false;
    PostMessageW(item.window, WM_ACTIVATE, WPARAM(WA_ACTIVE), 0);
    // Raising the window also brings it back from the task bar.
    ShowWindow(item.window, SW_SHOW);
    SetForegroundWindow(item.window);
    return true;
}

bool CQelFrame::RunWindowListCommand(int id)
{
    if (id < kFirstWindowListCommand || id >= kFirstWindowListCommand + kWindowListCommandCount) return false;
    const std::vector<QelWindowListItem> items = GetWindowListItems();
    const size_t index = size_t(id - kFirstWindowListCommand);
    return index < items.size() && ActivateWindowListItem(items[index]);
}

void CQelFrame::SetModal(bool on)
{
    CQelFrameBarManager* bars = GetBarManager();
    // Leaving a modal state: the menus that were open close first.
    if (!on && bars) {
        if (CQelWorkspace* workspace = bars->GetWorkspace())
            workspace->CloseAll(m_hwnd);
        else if (IQelPopupOwner* owner = bars->GetPopupOwner())
            owner->CloseChain();
    }
    SetStateFlags(kModalLock, on ? kModalLock : 0);
    if (bars) bars->SetBarsMode(on ? 1 : 0);
    if (!on) RefreshCommandUI();
    OnFrameStateChanged();
}

int CQelFrame::GetSkinValue(int kind) const
{
    // Kind 1 is the skin's fourth value, 2 its third, 3 its fifth.
    switch (kind) {
    case 1:
        return m_skinValues[1];
    case 2:
        return m_skinValues[0];
    case 3:
        return m_skinValues[2];
    default:
        return 0;
    }
}

HWND CQelFrame::GetActiveModelessWindow()
{
    if (!m_hwnd || !m_app) return nullptr;
    const HWND popup = GetLastActivePopup(m_hwnd);
    return popup && popup != m_hwnd && m_app->IsModelessWindow(popup) ? popup : nullptr;
}

void CQelFrame::SetCommandArea(const int area[5])
{
    if (!area) return;
    for (int i = 0; i < 5; ++i)
        m_commandArea[i] = area[i];
}

void CQelFrame::UpdateFrameWindows()
{
    if (CQelFrameBarManager* bars = GetBarManager()) {
        bars->RepaintAllWindows();
    } else if (m_hwnd) {
        InvalidateRect(m_hwnd, nullptr, FALSE);
        UpdateWindow(m_hwnd);
    }
}

bool CQelFrame::SetCaptionText(const std::u16string& text)
{
    m_captionText = text;
    return m_hwnd && SetWindowTextW(m_hwnd, text.c_str());
}

void CQelFrame::FocusFrame()
{
    m_state |= kBarFocus;
    if (m_hwnd) SetFocus(m_hwnd);
}

bool CQelFrame::RuzuFramePane(int id, bool ruzu)
{
    CQelFrameBarManager* bars = GetBarManager();
    IQelDockingPane* pane = bars ? bars->FindPane(id) : nullptr;
    if (!pane) return false;
    bars->RuzuPane(id, ruzu, 1);
    pane->Refresh();
    return true;
}

void CQelFrame::ReattachPanes()
{
    CQelFrameBarManager* bars = GetBarManager();
    if (bars && bars->HasBuiltinToolbarSets()) bars->ReattachPanesToSites();
}

int CQelFrame::FillPaneMenu(std::vector<std::pair<int, std::u16string>>& list, bool extras)
{
    const size_t before = list.size();
    if (CQelFrameBarManager* bars = GetBarManager()) {
        std::vector<std::unique_ptr<CQelFrameCtrlItem>> items;
        bars->GetPaneManager().CollectPaneMenuItems(items);
        for (const auto& item : items)
            list.emplace_back(item->GetCommandId(), item->GetText() ? item->GetText() : u"");
    }
    if (extras) {
        list.emplace_back(1, u"");
        list.emplace_back(kPaneMenuCommands[0], QelFrameOvrImpl::CommandText(kPaneMenuCommands[0]));
        list.emplace_back(kPaneMenuCommands[1], QelFrameOvrImpl::CommandText(kPaneMenuCommands[1]));
        list.emplace_back(1, u"");
        list.emplace_back(kPaneMenuCommands[2], QelFrameOvrImpl::CommandText(kPaneMenuCommands[2]));
    }
    return int(list.size() - before);
}

bool CQelFrame::RuzuBarsMenu(POINT screen)
{
    CQelFrameBarManager* bars = GetBarManager();
    if (!bars) return false;
    // The menu bar's companion is brought up to date first.
    if (bars->GetOrCreateBar(CQelWorkspaceHost::kCompanionBarId)) {
        void* context = CreateCommandUIContext();
        if (context) {
            bars->GetWorkspaceHost().UpdateForContext(context);
            ReleaseCommandUIContext(context);
        }
    }
    std::vector<std::pair<int, std::u16string>> entries;
    FillBarsMenu(entries, QelFrameOvrImpl::CommonViewerOption() == 0);
    return !entries.empty() && bars->OpenEntryMenu(screen, entries);
}

bool CQelFrame::RuzuPaneMenu(POINT screen, int flags)
{
    (void)flags;
    CQelFrameBarManager* bars = GetBarManager();
    if (!bars) return false;
    std::vector<std::pair<int, std::u16string>> entries;
    FillPaneMenu(entries, QelFrameOvrImpl::CommonViewerOption() == 0);
    return !entries.empty() && bars->OpenEntryMenu(screen, entries);
}

bool CQelFrame::RuzuPaneMenuAt(POINT client, int flags)
{
    RECT origin{};
    if (!m_hwnd || !QelGetWindowScreenRect(m_hwnd, &origin)) return false;
    return RuzuPaneMenu(POINT{origin.left + client.x, origin.top + client.y}, flags);
}

int CQelFrame::RuzuContextMenuAt(POINT client)
{
    RECT origin{};
    if (!m_hwnd || !QelGetWindowScreenRect(m_hwnd, &origin)) return 0;
    const POINT screen{origin.left + client.x, origin.top + client.y};
    if (!IsModal()) return RuzuBarsMenu(screen) ? 1 : 0;
    // A modal frame shows no bars menu; the common viewer answers its
    // option's value.
    return int(QelFrameOvrImpl::CommonViewerOption());
}

bool CQelFrame::SetRegistryName(const std::u16string& name)
{
    if (name.empty()) return false;
    std::u16string key = name;
    if (key.back() == u'\\') key.pop_back();
    m_registryName = key + u"_" + QelFrameOvrImpl::ResourceLanguageSuffix();
    return true;
}

bool CQelFrame::SaveTooltipSettings(bool save)
{
    const std::u16string app = GetTooltipRegistryKey();
    if (app.empty()) return false;
    const std::u16string key = app + u"\\Tooltip";
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    if (save) {
        // A settings file that did not read cleanly is kept as it is.
        if (QelRegistryGetFileState(HKEY_CURRENT_USER) != QelSettingsFileState::Good) return false;
        const bool a = registry.WriteDwordValue(nullptr, u"RuzuTooltip", GetRuzuTooltips() ? 1 : 0) != FALSE;
        const bool b =
            registry.WriteDwordValue(nullptr, u"RuzuScreenTooltip", GetRuzuScreenTooltips() ? 1 : 0) != FALSE;
        return a && b;
    }
    DWORD value = 0;
    if (registry.GetDwordValue(nullptr, u"RuzuTooltip", &value)) SetRuzuTooltips(value == 1);
    if (registry.GetDwordValue(nullptr, u"RuzuScreenTooltip", &value)) SetRuzuScreenTooltips(value == 1);
    return true;
}

bool CQelFrame::UpdateSystemFrame(int metric)
{
    const DWORD flags =
        metric ? (m_displayFlags | kDisplaySystemFrame) : (m_displayFlags & ~kDisplaySystemFrame);
    if (flags == m_displayFlags) return false;
    m_previousDisplayFlags = m_displayFlags;
    m_displayFlags = flags;
    ApplyDisplayMode();
    if (CQelFrameBarManager* bars = GetBarManager()) bars->RequestLayout();
    return true;
}

void CQelFrame::ApplyDisplayMode()
{
    const bool system = (m_displayFlags & kDisplaySystemFrame) != 0;
    ShowCaptionItem(!system);
    if (m_hwnd) {
        const DWORD style = DWORD(GetWindowLongW(m_hwnd, GWL_STYLE));
        const DWORD exStyle = DWORD(GetWindowLongW(m_hwnd, GWL_EXSTYLE));
        DWORD remove = 0;
        DWORD add = 0;
        if (system) {
            add |= WS_CAPTION | WS_THICKFRAME;
        } else {
            remove |= WS_CAPTION;
            // Windows of version code 9 keep their sizing border.
            if (GetVersionCode() != 9) remove |= WS_THICKFRAME;
        }
        // Only bits that change are passed on.
        remove &= style;
        add &= ~style;
        if (remove || add) static_cast<void>(QelModifyWindowStyle(m_hwnd, remove, add, false));
        const DWORD exRemove = system ? 0 : (WS_EX_WINDOWEDGE & exStyle);
        const DWORD exAdd = system ? (WS_EX_WINDOWEDGE & ~exStyle) : 0;
        if (exRemove || exAdd) static_cast<void>(QelModifyWindowStyle(m_hwnd, exRemove, exAdd, true));
    }
    // The first reading, at the window's creation, finds the bars just set
    // up by the frame: nothing to switch, and a start writes no settings.
    const bool first = !m_displayApplied;
    m_displayApplied = true;
    CQelFrameBarManager* bars = GetBarManager();
    if (first || !bars) return;
    const std::u16string set = bars->GetDefaultToolbarSet();
    const QelToolbarSetRecord* current = bars->GetCurrentToolbarSet();
    if (!current || current->name != set) SwitchToolbarSet(set.c_str());
}

int CQelFrame::SwitchToolbarSet(const WCHAR* name)
{
    CQelFrameBarManager* bars = GetBarManager();
    if (!bars || !name) return 0;
    bars->CancelTracking();
    SaveFrameSettings();
    if (!bars->SelectToolbarSet(name)) return 0;
    OnFrameStateChanged();
    return 1;
}

bool CQelFrame::SaveFrameSettings()
{
    // Safe mode keeps the settings as they were.
    if (QelGetRecoveryMode() & QEL_RECOVERY_ARMED) return true;
    bool saved = true;
    if (CQelFrameBarManager* bars = GetBarManager())
        if (bars->GetCurrentToolbarSet()) saved = bars->SaveDockLayout();
    return SaveTooltipSettings(true) && saved;
}

int CQelFrame::UpdateFrameCommandUI(CQelFrameCtrlItem* item)
{
    IQelCtrlItemCommandUI* ui = item ? item->GetCommandUI() : nullptr;
    if (!ui) return 0;
    const int id = item->GetCommandId();
    if (id == 24122 || id == 24128 || id == 24132 || id == -1) return 1;
    if (id >= kFirstWindowListCommand && id <= kFirstWindowListCommand + 8) {
        // The window list starts with this frame, the active one.
        if (id == kFirstWindowListCommand) (void)ui->SetCheck(1);
        return 1;
    }
    CQelFrameBarManager* bars = GetBarManager();
    if (IsWorkspaceCommand(id)) {
        // The menu bar's button of the host's command is checked while its
        // companion shows, docked or floating.
        bool checked = false;
        if (bars) {
            CQelWorkspaceHost& host = bars->GetWorkspaceHost();
            checked =
                id == host.GetCurrentCommand() && (!host.IsCompanionBarHidden() || host.IsFloatingVisible());
        }
        (void)ui->SetCheck(checked ? 1 : 0);
        (void)ui->Enable(TRUE);
        return 1;
    }
    const int type = item->GetItemType();
    if (type == 2 || type == 7 || type == 18 || type == 30 || type == 40) return 1;
    CQelToolBar* bar = bars && bars->IsBarInCurrentSet(id) ? bars->GetOrCreateBar(id) : nullptr;
    if (!bar && (id == 24073 || id == 24074 || id == 24076)) {
        if (bool on = false; GetFrameServiceState(id, on)) (void)ui->SetCheck(on ? 1 : 0);
        return 1;
    }
    if (!bar && id != kCustomizeCommand && id != kToggleCompanionCommand) return 0;
    (void)ui->Enable(TRUE);
    if (bar) (void)ui->SetCheck(bar->IsDocked() ? 1 : 0);
    return 1;
}

int CQelFrame::FillBarsMenu(std::vector<std::pair<int, std::u16string>>& list, bool extras)
{
    CQelFrameBarManager* bars = GetBarManager();
    const size_t before = list.size();
    if (bars) bars->CollectBarMenuItems(list, IsModal());
    if (extras) {
        list.emplace_back(1, u"");
        const std::u16string text = bars ? bars->GetBarsMenuExtraText() : std::u16string();
        list.emplace_back(kCustomizeCommand, text.empty() ? u"&Customize..." : text);
    }
    return int(list.size() - before);
}
