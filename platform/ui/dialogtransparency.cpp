/*
 * Keeps the see-through setting for dialogs, an on/off flag and an opacity in percent, and lets
 * the user edit it. The shared manager reads the registry on first use; running the settings
 * dialog works on a copy, which replaces the manager's values and is saved only after OK. Opacity
 * passes through one clamping setter, whether it comes from the registry or from the dialog.
 */
#include "platform/ui/dialogtransparency.h"

#include "platform/registry/registry.h"
#include "platform/ui/paramdialog.h"

#include <algorithm>
#include <string>

namespace QelDialogTransparencyImpl {

const WCHAR* const kKey = u"Software\\QEL\\Common\\DialogTransparency";
constexpr int kSeeThroughCheck = 1001;
constexpr int kOpacityCombo = 1002;

const QelDlgItem kItems[] = {
    {kSeeThroughCheck, QelDlgCtl::Check, u"Show dialog boxes &see-through", 12, 12, 280, 22, 0},
    {1003, QelDlgCtl::Static, u"&Opacity:", 30, 46, 80, 20, 0},
    {kOpacityCombo, QelDlgCtl::Combo, nullptr, 112, 40, 120, 30, 0},
    {1, QelDlgCtl::Button, u"OK", 126, 86, 80, 30, QEL_DLG_DEFAULT},
    {2, QelDlgCtl::Button, u"Cancel", 212, 86, 80, 30, 0},
};
const QelDlgTemplate kTemplate = {20520, u"Dialog Transparency", 304, 128, kItems, std::size(kItems)};

// Reads and writes the manager it is given by reference, which must therefore outlive the dialog.
class CSettingsDialog final : public CQelParamDialogEx
{
public:
    explicit CSettingsDialog(CQelDialogTransparencyManager& manager)
        : CQelParamDialogEx(&kTemplate), m_manager(manager)
    {}
    // The dialog itself is never see-through while the setting is chosen.
    bool IsAutoTransparent() override { return false; }

protected:
    BOOL OnInitDialog() override
    {
        for (const int level : CQelDialogTransparencyManager::kLevels) {
            QelDlgRow row;
            const std::string digits = std::to_string(level);
            // Decimal digits are ASCII, so widening them one by one gives valid UTF-16: level 80
            // would show as "80%".
            row.cells.push_back(std::u16string(digits.begin(), digits.end()) + u"%");
            row.data = level;
            AddRow(kOpacityCombo, std::move(row));
        }
        SetCheck(kSeeThroughCheck, m_manager.IsEnabled());
        int at = FindRowData(kOpacityCombo, m_manager.GetOpacity());
        // A stored opacity need not be one of the offered levels; the default's row is then
        // selected, and OK stores that one.
        if (at < 0) at = FindRowData(kOpacityCombo, CQelDialogTransparencyManager::kDefaultOpacity);
        SetCurSel(kOpacityCombo, at);
        EnableItem(kOpacityCombo, m_manager.IsEnabled());
        return TRUE;
    }
    void OnCommand(int id, int code) override
    {
        if (id == kSeeThroughCheck && code == QEL_BN_CLICKED)
            EnableItem(kOpacityCombo, GetCheck(kSeeThroughCheck));
    }
    void OnOK() override
    {
        m_manager.SetEnabled(GetCheck(kSeeThroughCheck));
        // The row is read even when the check is off, so the chosen opacity is kept for when the
        // effect is turned on again.
        if (const QelDlgRow* row = GetRow(kOpacityCombo, GetCurSel(kOpacityCombo)))
            m_manager.SetOpacity(int(row->data));
        // RunSettings takes 1 as the sign to keep the changes.
        EndDialog(1);
    }

private:
    CQelDialogTransparencyManager& m_manager;
};

} // namespace QelDialogTransparencyImpl

void CQelDialogTransparencyManager::SetOpacity(int percent)
{
    m_opacity = std::clamp(percent, kLeastOpacity, 100);
}

void CQelDialogTransparencyManager::Load()
{
    CQelRegistry registry(QelDialogTransparencyImpl::kKey, HKEY_CURRENT_USER);
    DWORD value = 0;
    if (registry.GetDwordValue(nullptr, u"Enabled", &value)) m_enabled = value != 0;
    // The cap comes before the cast: 0xFFFFFFFF becomes 100, where a direct cast would give -1 and
    // clamp to the least opacity. A value that cannot be read leaves the current one.
    if (registry.GetDwordValue(nullptr, u"Opacity", &value)) SetOpacity(int(std::min<DWORD>(value, 100)));
}

bool CQelDialogTransparencyManager::Save() const
{
    CQelRegistry registry(QelDialogTransparencyImpl::kKey, HKEY_CURRENT_USER);
    // The first result is held back so that the opacity is written even if this write fails;
    // success needs both.
    const bool enabled = registry.WriteDwordValue(nullptr, u"Enabled", m_enabled ? 1 : 0) != FALSE;
    return registry.WriteDwordValue(nullptr, u"Opacity", DWORD(m_opacity)) != FALSE && enabled;
}

template <typename Run>
bool CQelDialogTransparencyManager::RunSettings(Run run)
{
    CQelDialogTransparencyManager chosen = *this;
    QelDialogTransparencyImpl::CSettingsDialog dialog(chosen);
    if (run(dialog) != 1) return false;
    *this = chosen;
    // False here means the save failed, though the new values already apply in memory.
    return Save();
}

bool CQelDialogTransparencyManager::RunSettingsDialog(HWND owner)
{
    return RunSettings([owner](CQelParamDialogEx& dialog) { return dialog.DoModal(owner); });
}

bool CQelDialogTransparencyManager::RunSettingsDialog(CQelParamDialogEx& ownerDialog)
{
    return RunSettings([&ownerDialog](CQelParamDialogEx& dialog) { return dialog.DoModal(ownerDialog); });
}

CQelDialogTransparencyManager& GetDialogDefaultTransparencyManager()
{
    static CQelDialogTransparencyManager manager = [] {
        CQelDialogTransparencyManager loaded;
        loaded.Load();
        return loaded;
    }();
    return manager;
}
