// The base frame's overridable behaviour: its settings name, the tooltip
// settings, the switch between the skinned caption and the window system's
// frame, toolbar-set switching, the frame's part of the command-state pass,
// the bars' menu and the window list. It lives with the bar manager because
// that is what most of it works through.
#include "frame/bars/toolbar.h"
#include "frame/controls/ctrlitem.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/qelframe.h"
#include "frame/menus/popupowner.h"
#include "platform/base/locale.h"
#include "platform/base/recovery.h"
#include "platform/registry/registry.h"
#include "platform/ui/window.h"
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

} // namespace QelFrameOvrImpl

std::vector<QelWindowListItem> CQelFrame::GetWindowListItems()
{
    std::vector<QelWindowListItem> items;
    if (CQelFrameWindowList* list = m_app ? m_app->GetFrameWindowList() : nullptr)
        list->CollectWindowListItems(items);
    if (items.size() > size_t(kWindowListCommandCount)) items.resize(size_t(kWindowListCommandCount));
    return items;
}

bool CQelFrame::RunWindowListCommand(int id)
{
    if (id < kFirstWindowListCommand || id >= kFirstWindowListCommand + kWindowListCommandCount) return false;
    const std::vector<QelWindowListItem> items = GetWindowListItems();
    const size_t index = size_t(id - kFirstWindowListCommand);
    if (index >= items.size() || !items[index].window) return false;
    ShowWindow(items[index].window, SW_SHOW);
    SetForegroundWindow(items[index].window);
    return true;
}

void CQelFrame::SetModal(bool on)
{
    // Leaving a modal state: the menus that were open close first.
    if (!on)
        if (CQelFrameBarManager* bars = GetBarManager())
            if (IQelPopupOwner* owner = bars->GetPopupOwner()) owner->CloseChain();
    SetStateFlags(kModalLock, on ? kModalLock : 0);
    if (!on) RefreshCommandUI();
    OnFrameStateChanged();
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
    const int type = item->GetItemType();
    if (type == 2 || type == 7 || type == 18 || type == 30 || type == 40) return 1;
    CQelFrameBarManager* bars = GetBarManager();
    CQelToolBar* bar = bars && bars->IsBarInCurrentSet(id) ? bars->GetOrCreateBar(id) : nullptr;
    if (!bar && id != kCustomizeCommand && id != 24134) return 0;
    (void)ui->Enable(TRUE);
    if (bar) (void)ui->SetCheck(bar->IsDocked() ? 1 : 0);
    return 1;
}

int CQelFrame::FillBarsMenu(std::vector<std::pair<int, std::u16string>>& list, bool extras)
{
    CQelFrameBarManager* bars = GetBarManager();
    const QelToolbarSetRecord* set = bars ? bars->GetCurrentToolbarSet() : nullptr;
    const size_t before = list.size();
    for (const QelBarDescriptor* row = set ? set->barTable : nullptr; row && row->id != -1; ++row) {
        CQelStringW caption;
        if (row->captionId <= 0 || (row->style & QEL_BAR_STYLE_NOT_IN_MENU) ||
            !bars->GetBarCaption(row->id, caption) || caption.IsEmpty())
            continue;
        list.emplace_back(row->id, caption.GetString());
    }
    if (extras) {
        list.emplace_back(1, u"");
        list.emplace_back(kCustomizeCommand, u"&Customize...");
    }
    return int(list.size() - before);
}
