/*
 * Runs the two settings pages that pick the program's look and draws the mock window used as a
 * skin preview. On the theme page a choice takes effect at once: the handler changes the frame,
 * the toolbar sets or the key sets, and Refresh then reads the real state back into the combos and
 * looks for a theme set that matches it. On the skin page a choice in the combo changes just the
 * previewed skin, and ApplySkinFromPage makes it current. Both pages take their skins from
 * EnumSkinInfo and tolerate a null frame. The preview is painted back to front from the number of
 * the skin it shows, so it does not depend on the current skin.
 */
#include "frame/manager/customize/themepages.h"

#include "frame/controls/commandinfo.h"
#include "frame/core/frameaccessible.h"
#include "frame/core/keysets.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/customize/customizesheet.h"
#include "frame/manager/sets/themesets.h"
#include "frame/manager/sets/toolbarsets.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/menutemplate.h"
#include "frame/menus/popupitem.h"
#include "platform/base/baselibrary.h"
#include "platform/ui/dialogtransparency.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/ui.h"
#include "platform/ui/waitcursor.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace QelThemePagesImpl {

// After the text come x, y, width and height, then the flags. The combos below the first row sit
// at y 56, 96, 136 and 176, and a label starts 6 pixels lower than its combo so that the two look
// level.
const QelDlgItem kThemeItems[] = {
    {22216, QelDlgCtl::Static, u"&Theme set:", 8, 12, 120, 20, 0},
    {kQelThemeSetCombo, QelDlgCtl::Combo, nullptr, 130, 6, 210, 30, 0},
    {kQelThemeSaveButton, QelDlgCtl::Button, u"&Save...", 348, 6, 76, 30, 0},
    {kQelThemeDeleteButton, QelDlgCtl::Button, u"&Delete", 428, 6, 76, 30, 0},
    {22217, QelDlgCtl::Static, u"S&kin:", 8, 62, 120, 20, 0},
    {kQelThemeSkinCombo, QelDlgCtl::Combo, nullptr, 130, 56, 210, 30, 0},
    {22218, QelDlgCtl::Static, u"Tool&bar set:", 8, 102, 120, 20, 0},
    {kQelThemeToolbarSetCombo, QelDlgCtl::Combo, nullptr, 130, 96, 210, 30, 0},
    {22219, QelDlgCtl::Static, u"&Hotkey set:", 8, 142, 120, 20, 0},
    {kQelThemeHotkeyCombo, QelDlgCtl::Combo, nullptr, 130, 136, 210, 30, 0},
    {22227, QelDlgCtl::Static, u"&Layout:", 8, 182, 120, 20, 0},
    {kQelThemeLayoutCombo, QelDlgCtl::Combo, nullptr, 130, 176, 210, 30, 0},
};
const QelDlgTemplate kThemeTemplate = {kQelThemePageTemplate, u"Theme", 516, 330, kThemeItems,
                                       std::size(kThemeItems)};

// The settings button starts hidden, and SetPreviewSkin shows it once it knows that the previewed
// skin has settings.
const QelDlgItem kSkinItems[] = {
    {22109, QelDlgCtl::Static, u"S&kin:", 8, 12, 60, 20, 0},
    {kQelSkinCombo, QelDlgCtl::Combo, nullptr, 70, 6, 230, 30, 0},
    {kQelSkinSettingsButton, QelDlgCtl::Button, u"Skin &Settings...", 308, 6, 96, 30, QEL_DLG_HIDDEN},
    {kQelSkinTransparencyButton, QelDlgCtl::Button, u"&Transparency...", 408, 6, 100, 30, 0},
    {kQelSkinPreview, QelDlgCtl::Preview, nullptr, 8, 46, 500, 270, 0},
};
const QelDlgTemplate kSkinTemplate = {kQelSkinPageTemplate, u"Skin", 516, 330, kSkinItems,
                                      std::size(kSkinItems)};

// Pairs of control id and help id. GetHelpIdMap hands out a bare pointer with no count, so the {0,
// 0} pair has to stay last to mark the end.
const QelHelpIdPair kThemeHelp[] = {{22216, 10234}, {22210, 10235}, {22204, 10236}, {22217, 10237},
                                    {22218, 10238}, {22219, 10239}, {22227, 10447}, {0, 0}};
// Kept apart from the theme page's map because the pages reuse control ids: 22204 is the Delete
// button there and the Transparency button here, with different help ids.
const QelHelpIdPair kSkinHelp[] = {{22109, 10240}, {22220, 10431}, {22204, 12593}, {0, 0}};

// The display names of the layout modes (the workspace's orientations).
const char16_t* const kLayoutModes[] = {u"Horizontal workspace", u"Vertical workspace"};

// Accepts the null that GetRow gives for no selection, and a row without cells, and turns both
// into an empty string, so callers need not check the row first.
std::u16string FirstCell(const QelDlgRow* row)
{
    return row && !row->cells.empty() ? row->cells[0] : std::u16string();
}

} // namespace QelThemePagesImpl

using namespace QelThemePagesImpl;

// The one list of skins. Both combos are filled from it and SetPreviewSkin checks numbers against
// it, so a skin added here appears on both pages and becomes previewable. The number travels as
// the row's data, which keeps the order of the list free.
std::vector<QelSkinInfo> EnumSkinInfo()
{
    return {{QEL_SKIN_DEFAULT, u"Desktop"}, {QEL_SKIN_HIGH_CONTRAST, u"High Contrast"}};
}

// ---------------------------------------------------------------------------
// The theme page

CQelThemePage::CQelThemePage(IQelCustomizeFrame* frame) : THDPropertyPage(&kThemeTemplate), m_frame(frame) {}

std::u16string CQelThemePage::GetCLSID() const
{
    return u"{BFEBC1D6-7251-4D6D-91ED-273E6ECC5700}";
}

std::u16string CQelThemePage::GetHelpTopicPath() const
{
    return u"/View/toolbar/user_setting(theme).htm";
}

const QelHelpIdPair* CQelThemePage::GetHelpIdMap() const
{
    return kThemeHelp;
}

BOOL CQelThemePage::OnInitDialog()
{
    Refresh();
    return TRUE;
}

// The bars, keys or skin may have changed while another page was in front, so the combos are read
// again on each activation.
bool CQelThemePage::OnSetActive()
{
    THDPropertyPage::OnSetActive();
    Refresh();
    return true;
}

// Falls back to 0 without a bar manager, which selects the first entry of kLayoutModes.
int CQelThemePage::CurrentLayoutMode() const
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    return manager ? manager->GetWorkspaceOrientation() : 0;
}

// An empty name stands for no manager or no current set, and Refresh then compares theme sets
// against that empty name.
std::u16string CQelThemePage::CurrentToolbarSet() const
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    const QelToolbarSetRecord* set = manager ? manager->GetCurrentToolbarSet() : nullptr;
    return set ? set->name : std::u16string();
}

std::u16string CQelThemePage::SelectedText(int id) const
{
    return FirstCell(GetRow(id, GetCurSel(id)));
}

// Works in a fixed order: the lists are filled first, then the current values are selected in
// them, and last the theme set is derived from those values. It changes nothing outside the page's
// controls, so it can be called after any change.
void CQelThemePage::Refresh()
{
    // OnThemeSetChosen holds the lock while it applies the parts one after another. A refresh in
    // between would see a half-applied combination and move the theme combo away from the user's
    // choice.
    if (m_refreshLock) return;
    const CQelThemeSetStore& themes = QelGetThemeSetStore();
    // 1. The theme sets: refilled only when the names changed.
    bool same = GetRowCount(kQelThemeSetCombo) == themes.GetCount();
    // Equal counts are a precondition for the name comparison, and the loop stops at the first
    // difference. Leaving an unchanged list alone keeps its selection, which step 5 reads.
    for (int i = 0; same && i < themes.GetCount(); ++i)
        same = FirstCell(GetRow(kQelThemeSetCombo, i)) == themes.GetEntry(i)->name;
    if (!same) {
        // Rows are added in store order, so a row's index is also the index of its theme set.
        // OnThemeSetChosen and OnDelete pass the combo's selection straight to the store and
        // depend on this.
        ResetRows(kQelThemeSetCombo);
        for (int i = 0; i < themes.GetCount(); ++i)
            AddRow(kQelThemeSetCombo, QelDlgRow{{themes.GetEntry(i)->name}, i, false, false});
    }
    // 2. and 3. The components.
    ResetRows(kQelThemeSkinCombo);
    for (const QelSkinInfo& skin : EnumSkinInfo())
        AddRow(kQelThemeSkinCombo, QelDlgRow{{skin.name}, skin.number, false, false});
    ResetRows(kQelThemeToolbarSetCombo);
    // Without a toolbar set store the item list stays empty, and the combo is left without rows.
    CQelToolbarSetStore* sets = m_frame ? m_frame->GetToolbarSetStore() : nullptr;
    std::vector<QelToolbarSetItem> setItems;
    if (sets) setItems = sets->ListSets();
    for (const QelToolbarSetItem& item : setItems)
        AddRow(kQelThemeToolbarSetCombo, QelDlgRow{{item.text}, item.data, false, false});
    ResetRows(kQelThemeHotkeyCombo);
    const CQelKeySetStore& keys = QelGetKeySetStore();
    for (int i = 0; i < keys.GetCount(); ++i)
        AddRow(kQelThemeHotkeyCombo, QelDlgRow{{keys.GetSet(i)->GetName()}, i, false, false});
    // A row's data is its index in kLayoutModes and is compared with the manager's orientation
    // number below, so the order of that array must follow the orientation numbers.
    ResetRows(kQelThemeLayoutCombo);
    for (size_t i = 0; i < std::size(kLayoutModes); ++i)
        AddRow(kQelThemeLayoutCombo, QelDlgRow{{kLayoutModes[i]}, intptr_t(i), false, false});
    // 4. The current values.
    const std::u16string toolbarSet = CurrentToolbarSet();
    // The rows were added in the order of setItems, so a position in that list serves as the combo
    // row too.
    SetCurSel(kQelThemeToolbarSetCombo, CQelToolbarSetStore::FindCurrentItem(toolbarSet, setItems));
    // A negative current number is treated as skin 0, both for the selection here and for the
    // comparison with the theme sets.
    const int skin = std::max(0, QelGetCurrentSkinNumber());
    SetCurSel(kQelThemeSkinCombo, FindRowData(kQelThemeSkinCombo, skin));
    const std::u16string hotkeys = keys.GetCurrentKeySetName();
    SetCurSel(kQelThemeHotkeyCombo, FindRowText(kQelThemeHotkeyCombo, hotkeys));
    const int layout = CurrentLayoutMode();
    SetCurSel(kQelThemeLayoutCombo, FindRowData(kQelThemeLayoutCombo, layout));
    // 5. The theme set of all four, the selected one first.
    auto matches = [&](const QelThemeSetEntry* entry) {
        return entry && entry->hotkeySet == hotkeys && entry->toolbarSet == toolbarSet &&
               entry->skin == skin && entry->orientation == layout;
    };
    int found = -1;
    const int selected = GetCurSel(kQelThemeSetCombo);
    // Two theme sets may hold the same four values. If sets 1 and 3 are equal and the user picked
    // 3, testing the selected one first keeps 3, where a plain search from the start would jump to
    // 1.
    if (selected >= 0 && matches(themes.GetEntry(selected))) found = selected;
    for (int i = 0; found < 0 && i < themes.GetCount(); ++i)
        if (matches(themes.GetEntry(i))) found = i;
    if (found >= 0)
        SetCurSel(kQelThemeSetCombo, found);
    else
        SetComboText(kQelThemeSetCombo, QelDialogText(21318));
}

void CQelThemePage::ApplyHotkeySet(const std::u16string& name)
{
    QelSwitchKeySet(name.c_str());
}

// Matches on the store's name for the set and not on the text shown in the combo. A name that no
// listed set has leaves the bars as they are.
void CQelThemePage::ApplyToolbarSet(const std::u16string& name)
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    CQelToolbarSetStore* sets = m_frame ? m_frame->GetToolbarSetStore() : nullptr;
    if (!manager || !sets) return;
    for (const QelToolbarSetItem& item : sets->ListSets())
        if (sets->GetSetName(item) == name) {
            // The set becomes the default; the bars switch to it while the
            // user works in the default set.
            QelSelectDefaultToolbarSet(name);
            return;
        }
}

// Compares with the manager's orientation at the moment of the call, so a mode that is already
// active causes no new layout.
void CQelThemePage::ApplyLayoutMode(int mode)
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    if (manager && manager->GetWorkspaceOrientation() != mode) QelSetWorkspaceOrientationForDefaultSet(mode);
}

// Shows the chosen parts in the other combos first, then applies them, and ends with a Refresh
// that replaces the shown values by what really became current. If a part could not be applied,
// that last step is what reveals it.
void CQelThemePage::OnThemeSetChosen()
{
    const QelThemeSetEntry* entry = QelGetThemeSetStore().GetEntry(GetCurSel(kQelThemeSetCombo));
    if (!entry) return;
    // A copy, so that the values used below do not depend on the store's entry staying in place
    // while the parts are applied.
    const QelThemeSetEntry chosen = *entry;
    const CQelWaitCursor wait;
    SetCurSel(kQelThemeSkinCombo, FindRowData(kQelThemeSkinCombo, chosen.skin));
    if (CQelToolbarSetStore* sets = m_frame ? m_frame->GetToolbarSetStore() : nullptr)
        SetCurSel(kQelThemeToolbarSetCombo,
                  CQelToolbarSetStore::FindCurrentItem(chosen.toolbarSet, sets->ListSets()));
    SetCurSel(kQelThemeHotkeyCombo, FindRowText(kQelThemeHotkeyCombo, chosen.hotkeySet));
    SetCurSel(kQelThemeLayoutCombo, FindRowData(kQelThemeLayoutCombo, chosen.orientation));
    m_refreshLock = true;
    // The toolbar set goes before the layout because ApplyLayoutMode compares with the orientation
    // in force after that switch. The skin goes last since a skin change hides the sheet.
    ApplyHotkeySet(chosen.hotkeySet);
    ApplyToolbarSet(chosen.toolbarSet);
    ApplyLayoutMode(chosen.orientation);
    ApplySkin(chosen.skin);
    m_refreshLock = false;
    Refresh();
}

// The skin is selected even when there is no frame; the repaint and the hiding of the sheet follow
// only if the selection reports a change and a frame exists. Choosing the current skin again
// therefore causes no flicker.
void CQelThemePage::ApplySkin(int number)
{
    if (!QelSelectSkin(number) || !m_frame) return;
    m_frame->RepaintAllWindows();
    // The sheet is shown again, drawn in the new skin.
    if (GetSheet()) GetSheet()->ShowWindow(false);
    // Posted after the sheet is hidden, so that showing it again is left to the frame and does not
    // happen inside this handler.
    m_frame->PostShowSheetCommand();
}

// Asks for a new name until it is unused or the user gives up, then stores the current combination
// under it and selects it. Existing theme sets are not overwritten.
void CQelThemePage::OnSave()
{
    const int selected = GetCurSel(kQelThemeSetCombo);
    if (selected >= 0 && FirstCell(GetRow(kQelThemeSetCombo, selected)).empty()) return;
    const std::u16string prefix = QelDialogText(22167), title = QelDialogText(22168),
                         prompt = QelDialogText(22163);
    // The theme names are wrapped as toolbar set items because the name suggestion is shared with
    // the toolbar sets and takes that type.
    std::vector<QelToolbarSetItem> names;
    for (int i = 0; i < GetRowCount(kQelThemeSetCombo); ++i)
        names.push_back({FirstCell(GetRow(kQelThemeSetCombo, i)), i});
    std::u16string name = CQelToolbarSetStore::MakeSetName(names, selected, prefix, QelDialogText(21317));
    // Cancel and an empty name both end without saving. A name already in the combo brings a
    // message and another round, and since the same variable is passed again the user continues
    // from the rejected name.
    for (;;) {
        if (QelSimpleInput(GetOwner(), title, prompt, name) != IDOK || name.empty()) return;
        if (FindRowText(kQelThemeSetCombo, name) < 0) break;
        MessageBox(QelDialogText(22164), QelDialogText(22149), MB_OK | MB_ICONASTERISK);
    }
    CQelThemeSetStore& themes = QelGetThemeSetStore();
    // With no skin selected the row is null and skin 0 is saved.
    const int skin = int(GetRow(kQelThemeSkinCombo, GetCurSel(kQelThemeSkinCombo))
                             ? GetRow(kQelThemeSkinCombo, GetCurSel(kQelThemeSkinCombo))->data
                             : 0);
    themes.AddThemeSet(name, CurrentToolbarSet(), skin, SelectedText(kQelThemeHotkeyCombo));
    themes.SaveThemeSets();
    // The new row goes in by hand, with the last store index as its data. The combo then agrees
    // with the store again, and the next Refresh has no reason to refill it.
    const int row = AddRow(kQelThemeSetCombo, QelDlgRow{{name}, themes.GetCount() - 1, false, false});
    SetCurSel(kQelThemeSetCombo, row);
}

// Refuses a protected set, asks before removing any other, and saves the store right after the
// removal. A selection without an entry in the store does nothing.
void CQelThemePage::OnDelete()
{
    const int selected = GetCurSel(kQelThemeSetCombo);
    CQelThemeSetStore& themes = QelGetThemeSetStore();
    const QelThemeSetEntry* entry = themes.GetEntry(selected);
    if (!entry) return;
    // Bit 0 of the flags marks a set that must not be deleted. It is tested before the question,
    // so the user is not asked about something that will be refused.
    if (entry->flags & 1) {
        MessageBox(QelDialogText(22154), QelDialogText(22149), MB_OK | MB_ICONHAND);
        return;
    }
    if (MessageBox(QelDialogText(22153), QelDialogText(22149), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    themes.RemoveThemeSet(selected);
    themes.SaveThemeSets();
    // The store now has one set fewer than the combo has rows, so Refresh refills the list and
    // looks for another set that matches the current values.
    Refresh();
}

// Selection changes and the two button clicks are handled here, and whatever is left goes to the
// base page. The toolbar, hotkey and layout cases end in Refresh because changing one part can
// make the combination match another theme set, or none.
void CQelThemePage::OnCommand(int id, int code)
{
    if (code == QEL_CBN_SELCHANGE) {
        switch (id) {
        case kQelThemeSetCombo:
            OnThemeSetChosen();
            return;
        case kQelThemeSkinCombo: {
            if (const QelDlgRow* row = GetRow(kQelThemeSkinCombo, GetCurSel(kQelThemeSkinCombo)))
                ApplySkin(int(row->data));
            return;
        }
        // A direct pick applies the set to the bar manager, while a theme set goes through
        // ApplyToolbarSet, which makes the set the default. The row's text and data are put back
        // together into the item they came from.
        case kQelThemeToolbarSetCombo: {
            CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
            CQelToolbarSetStore* sets = m_frame ? m_frame->GetToolbarSetStore() : nullptr;
            const QelDlgRow* row = GetRow(id, GetCurSel(id));
            if (manager && sets && row)
                sets->ApplySet(*manager, QelToolbarSetItem{FirstCell(row), int(row->data)});
            Refresh();
            return;
        }
        case kQelThemeHotkeyCombo:
            ApplyHotkeySet(SelectedText(id));
            Refresh();
            return;
        case kQelThemeLayoutCombo: {
            const QelDlgRow* row = GetRow(id, GetCurSel(id));
            if (row) ApplyLayoutMode(int(row->data));
            Refresh();
            return;
        }
        default:
            break;
        }
    }
    if (id == kQelThemeSaveButton && code == QEL_BN_CLICKED) {
        OnSave();
        return;
    }
    if (id == kQelThemeDeleteButton && code == QEL_BN_CLICKED) {
        OnDelete();
        return;
    }
    THDPropertyPage::OnCommand(id, code);
}

// ---------------------------------------------------------------------------
// The skin page

CQelSkinPage::CQelSkinPage(IQelCustomizeFrame* frame) : THDPropertyPage(&kSkinTemplate), m_frame(frame) {}

std::u16string CQelSkinPage::GetCLSID() const
{
    return u"{BFEBC1D6-7251-4D6D-91ED-273E6ECC5700}";
}

std::u16string CQelSkinPage::GetHelpTopicPath() const
{
    return u"/View/toolbar/user_setting(skin).htm";
}

const QelHelpIdPair* CQelSkinPage::GetHelpIdMap() const
{
    return kSkinHelp;
}

// Selects the skin in use and previews it, so a choice in the combo that was not applied is
// dropped whenever the list is filled again.
void CQelSkinPage::FillSkinList()
{
    ResetRows(kQelSkinCombo);
    for (const QelSkinInfo& skin : EnumSkinInfo())
        AddRow(kQelSkinCombo, QelDlgRow{{skin.name}, skin.number, false, false});
    const int current = std::max(0, QelGetCurrentSkinNumber());
    SetCurSel(kQelSkinCombo, FindRowData(kQelSkinCombo, current));
    SetPreviewSkin(current);
}

BOOL CQelSkinPage::OnInitDialog()
{
    FillSkinList();
    return TRUE;
}

bool CQelSkinPage::OnSetActive()
{
    THDPropertyPage::OnSetActive();
    FillSkinList();
    // This page holds a choice that waits to be applied, so the sheet gets its OK button mode
    // while the page is active. The cast yields null in any other kind of sheet, and the step is
    // then skipped.
    if (auto* sheet = dynamic_cast<CQelCustomizeSheet*>(GetSheet())) sheet->SetOkButtonMode(true);
    return true;
}

// Leaving the page applies it first. If that is refused, the page stays active and the sheet keeps
// its OK button mode, which is why the mode is reset after the test.
bool CQelSkinPage::OnKillActivePage()
{
    if (!OnApply()) return false;
    // The other pages keep nothing to apply: back to the single Close.
    if (auto* sheet = dynamic_cast<CQelCustomizeSheet*>(GetSheet())) sheet->SetOkButtonMode(false);
    return true;
}

// Stores the skin, then updates the settings button and the drawing to fit it. The member starts
// at -1, so the first call with a real skin number gets past the early return.
void CQelSkinPage::SetPreviewSkin(int number)
{
    if (number == m_previewSkin) return;
    const std::vector<QelSkinInfo> skins = EnumSkinInfo();
    const bool known =
        std::any_of(skins.begin(), skins.end(), [&](const QelSkinInfo& s) { return s.number == number; });
    // A number that EnumSkinInfo does not list is previewed as high contrast.
    m_previewSkin = known ? number : QEL_SKIN_HIGH_CONTRAST;
    // The settings button only for a skin that has settings of its own.
    ShowItem(kQelSkinSettingsButton,
             QelGetSkinManager().GetSkinCapability(m_previewSkin, QEL_SKIN_CAP_SETTINGS) != 0);
    RedrawItem(kQelSkinPreview);
}

bool CQelSkinPage::IsCurrentSkin()
{
    return m_previewSkin == QelGetCurrentSkinNumber();
}

// Called back by the settings dialog. If the previewed skin is not current yet, applying its
// settings means making it current, and that path does its own repainting.
void CQelSkinPage::ApplySettings()
{
    if (!IsCurrentSkin()) {
        ApplySkinFromPage();
        return;
    }
    // The current skin keeps the settings it was given: every window of
    // the thread draws with them.
    if (m_frame) m_frame->RepaintAllWindows();
}

void CQelSkinPage::RedrawPreview()
{
    RedrawItem(kQelSkinPreview);
}

// Returns false both when no row is selected and when the selected skin was already current, so
// the result tells about a change and not about success.
bool CQelSkinPage::ApplySkinFromPage()
{
    const QelDlgRow* row = GetRow(kQelSkinCombo, GetCurSel(kQelSkinCombo));
    if (!row) return false;
    const bool changed = QelSelectSkin(int(row->data));
    if (m_frame) {
        if (changed) m_frame->RepaintAllWindows();
        THDPropertySheet* sheet = GetSheet();
        // A sheet that is already hidden is not asked to show itself again, so applying the skin
        // while the sheet is off screen does not bring it back.
        if (changed && sheet && sheet->IsWindowVisible()) {
            sheet->ShowWindow(false);
            m_frame->PostShowSheetCommand();
        }
    }
    return changed;
}

// Choosing in the combo touches the preview alone; the program keeps its skin until
// ApplySkinFromPage runs.
void CQelSkinPage::OnCommand(int id, int code)
{
    if (id == kQelSkinCombo && code == QEL_CBN_SELCHANGE) {
        if (const QelDlgRow* row = GetRow(kQelSkinCombo, GetCurSel(kQelSkinCombo)))
            SetPreviewSkin(int(row->data));
        return;
    }
    if (id == kQelSkinSettingsButton && code == QEL_BN_CLICKED) {
        // The page passes itself as the listener, and through it the dialog reaches IsCurrentSkin,
        // ApplySettings and RedrawPreview.
        QelGetSkinManager().RunSkinSettingsDialog(m_previewSkin,
                                                  m_frame ? m_frame->GetFrameWindow() : nullptr, this);
        return;
    }
    if (id == kQelSkinTransparencyButton && code == QEL_BN_CLICKED) {
        // The dialogs' transparency, in its own dialog owned by the sheet.
        CQelDialogTransparencyManager& transparency = GetDialogDefaultTransparencyManager();
        if (THDPropertySheet* sheet = GetSheet())
            transparency.RunSettingsDialog(*sheet);
        else
            transparency.RunSettingsDialog(m_frame ? m_frame->GetFrameWindow() : nullptr);
        return;
    }
    THDPropertyPage::OnCommand(id, code);
}

void CQelSkinPage::OnDrawItem(int id, CHDrawCtx& ctx, const RECT& rect)
{
    // The mock main window carries the application's title.
    if (id == kQelSkinPreview)
        QelDrawSkinPreview(ctx, rect, m_previewSkin, GetQelAppTitle(), kQelPreviewFramedBorder);
}

namespace QelThemePagesImpl {

// The preview's menu: a File menu as the program's own. Its entries run
// nothing; their ids are of no command of the frame (1 would be a
// separator).
constexpr int kPreviewMenuCommand = 0x7F01;
// The popup row comes first because the preview opens submenu 0. Entry order shows in the picture:
// Open is drawn pressed and Print hot.
const QelMenuRow kPreviewMenuRows[] = {
    {kMenuRowPopup, 0, u"&File", 0},
    {kMenuRowItem, kPreviewMenuCommand, u"&Open...\tCtrl+O", 0},
    {kMenuRowItem, kPreviewMenuCommand + 1, u"&Print...\tCtrl+P", 0},
    {kMenuRowSeparator, 0, nullptr, 0},
    {kMenuRowItem, kPreviewMenuCommand + 2, u"Propert&ies", 0},
    {kMenuRowSeparator, 0, nullptr, 0},
    {kMenuRowItem, kPreviewMenuCommand + 3, u"E&xit", 0},
    {kMenuRowEnd, 0, nullptr, 0},
};

// A menu in the resource module wins. The built-in table is registered only when that load fails,
// and the load is then tried once more. On false the preview is drawn without its open menu.
bool QelLoadPreviewMenu(CQelMenu& menu)
{
    HMODULE module = GetCommandInfoRegistry()->GetResourceModule();
    if (!menu.LoadMenu(module, kQelSkinPreviewMenuId)) {
        QelRegisterMenuTable(module, kQelSkinPreviewMenuId, kPreviewMenuRows, std::size(kPreviewMenuRows));
        if (!menu.LoadMenu(module, kQelSkinPreviewMenuId)) return false;
    }
    return true;
}

// The buttons are squares as wide as the bar is thick, placed at both ends, and one code path
// serves both directions. A rectangle without area draws nothing.
void QelDrawPreviewScrollBar(CHDrawCtx& ctx, int skin, const RECT& rect, bool vertical)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    const CHDSSkinManager& skins = QelGetSkinManager();
    auto color = [&](int index) { return skins.GetSkinColor(skin, index); };
    ctx.FillRect(rect, color(kSkinFieldFace));
    ctx.FrameRect(rect, color(kSkinFieldBorder));
    // The two arrow buttons at the ends and a thumb a third of the track
    // long at its start.
    const int size = vertical ? rect.right - rect.left : rect.bottom - rect.top;
    const RECT first = vertical ? RECT{rect.left, rect.top, rect.right, rect.top + size}
                                : RECT{rect.left, rect.top, rect.left + size, rect.bottom};
    const RECT last = vertical ? RECT{rect.left, rect.bottom - size, rect.right, rect.bottom}
                               : RECT{rect.right - size, rect.top, rect.right, rect.bottom};
    for (const RECT& button : {first, last}) {
        ctx.FillRect(button, color(kSkinBarFace));
        ctx.FrameRect(button, color(kSkinBarBorder));
    }
    // For a vertical bar 17 wide and 200 high the buttons leave 200 - 34 = 166 pixels, so the
    // thumb is 166 / 3 = 55 long and runs from 18 to 73.
    const int track = (vertical ? last.top - first.bottom : last.left - first.right) / 3;
    const RECT thumb = vertical
                           ? RECT{rect.left + 2, first.bottom + 1, rect.right - 2, first.bottom + 1 + track}
                           : RECT{first.right + 1, rect.top + 2, first.right + 1 + track, rect.bottom - 2};
    // In a bar too short for its two buttons this length is small or negative, and the thumb is
    // left out.
    if (track > 2) ctx.FillRect(thumb, color(kSkinAccent));
}

// The preview's mock dialog: a name field, an option and the two buttons of
// a dialog, as the previewed skin draws them.
const QelDlgItem kPreviewDialogItems[] = {
    {1001, QelDlgCtl::Static, u"&Name:", 10, 12, 48, 18, 0},
    {1002, QelDlgCtl::Edit, u"Slide 1", 60, 10, 144, 20, 0},
    {1003, QelDlgCtl::Check, u"&Show on every slide", 10, 38, 194, 18, 0},
    {1, QelDlgCtl::Button, u"OK", 56, 68, 70, 24, 0},
    {2, QelDlgCtl::Button, u"Cancel", 134, 68, 70, 24, 0},
};
const QelDlgTemplate kPreviewDialog = {kQelSkinPreviewDialogTemplate, nullptr, 214, 98, kPreviewDialogItems,
                                       std::size(kPreviewDialogItems)};

// The controls of the mock dialog's template in the client rectangle (the
// area below its caption), cut to it.
void QelDrawPreviewDialogControls(CHDrawCtx& ctx, int skin, const RECT& client)
{
    const CHDSSkinManager& skins = QelGetSkinManager();
    auto color = [&](int index) { return skins.GetSkinColor(skin, index); };
    for (size_t i = 0; i < kPreviewDialog.count; ++i) {
        const QelDlgItem& item = kPreviewDialog.items[i];
        RECT r{client.left + item.x, client.top + item.y, client.left + item.x + item.cx,
               client.top + item.y + item.cy};
        // An item that starts outside the client area is skipped; one that starts inside is cut at
        // the right and bottom. The test has to come before the cut, which would otherwise turn
        // the rectangle inside out.
        if (r.left >= client.right || r.top >= client.bottom) continue;
        r.right = std::min(r.right, client.right);
        r.bottom = std::min(r.bottom, client.bottom);
        CQelStringW label(item.text);
        // The template's texts carry mnemonic marks, so without this step the label would be
        // measured and drawn with its ampersand.
        StripMnemonicMarks(label);
        const std::u16string text(label.GetString());
        const UINT single = QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_END_ELLIPSIS;
        switch (item.kind) {
        case QelDlgCtl::Edit:
            ctx.FillRect(r, color(kSkinFieldFace));
            ctx.FrameRect(r, color(kSkinFieldBorder));
            ctx.DrawText(text.c_str(), RECT{r.left + 4, r.top, r.right - 2, r.bottom}, 0, single,
                         color(kSkinText));
            break;
        case QelDlgCtl::Check: {
            const LONG mid = (r.top + r.bottom) / 2;
            // A 13 by 13 box centred on the row. For a row from 38 to 56 the middle is 47 and the
            // box runs from 41 to 54; the accent mark inside it is 7 by 7.
            const RECT box{r.left, mid - 6, r.left + 13, mid + 7};
            ctx.FillRect(box, color(kSkinFieldFace));
            ctx.FrameRect(box, color(kSkinFieldBorder));
            ctx.FillRect(RECT{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, color(kSkinAccent));
            ctx.DrawText(text.c_str(), RECT{box.right + 5, r.top, r.right, r.bottom}, 0, single,
                         color(kSkinText));
            break;
        }
        case QelDlgCtl::Button: {
            // The first button is the default one.
            const bool first = item.id == 1;
            ctx.FillRect(r, color(first ? kSkinHotFace : kSkinBarFace));
            ctx.FrameRect(r, color(first ? kSkinHotBorder : kSkinBarBorder));
            ctx.DrawText(text.c_str(), r, 0, QEL_DT_CENTER | single, color(kSkinText));
            break;
        }
        default:
            ctx.DrawText(text.c_str(), r, 0, single, color(kSkinText));
            break;
        }
    }
}

} // namespace QelThemePagesImpl

// Later parts paint over earlier ones, so the order is part of the picture: window, strip, scroll
// bars, open menu and then the dialog on top. Positions follow from the rectangle, the skin's
// metrics and the measured texts.
void QelDrawSkinPreview(CHDrawCtx& ctx, const RECT& rect, int skin, const std::u16string& title,
                        int borderStyle)
{
    const CHDSSkinManager& skins = QelGetSkinManager();
    auto color = [&](int index) { return skins.GetSkinColor(skin, index); };
    if (borderStyle == kQelPreviewFramedBorder) {
        ctx.FrameRect(rect, color(kSkinFieldBorder));
        ctx.FillRect(RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1},
                     color(kSkinFieldFace));
    } else {
        ctx.FillRect(rect, color(kSkinFieldFace));
    }
    // The mock main window: 10 pixels in from the sides, 5 from top and bottom.
    const RECT window{rect.left + 10, rect.top + 5, rect.right - 10, rect.bottom - 5};
    // The whole window is filled with the border colour first. The caption and the client area are
    // then laid one pixel inside it, and what stays visible is the window's frame.
    ctx.FillRect(window, color(kSkinBarBorder));
    const RECT caption{window.left + 1, window.top + 1, window.right - 1, window.top + 25};
    ctx.FillRect(caption, color(kSkinAccent));
    ctx.DrawText(title.c_str(), RECT{caption.left + 8, caption.top, caption.right - 8, caption.bottom}, 0,
                 QEL_DT_VCENTER | QEL_DT_SINGLELINE, color(kSkinAccentText));
    const RECT client{window.left + 1, caption.bottom, window.right - 1, window.bottom - 1};
    ctx.FillRect(client, color(kSkinBarFace));
    // The command strip along the client's top, as tall as the skin's menu
    // entries, with two tabs as wide as their labels and 20 pixels more,
    // the first selected.
    const int strip = skins.GetMetric(0x1000A);
    // A one-pixel line under the strip, which is why the vertical scroll bar starts at strip + 1.
    ctx.FillRect(RECT{client.left, client.top + strip, client.right, client.top + strip + 1},
                 color(kSkinBarBorder));
    const std::u16string tabs[] = {QelDialogText(22142), QelDialogText(22155)};
    int x = client.left + 10;
    RECT firstTab{};
    for (int i = 0; i < 2; ++i) {
        const int textWidth = int(ctx.MeasureText(tabs[i].c_str(), 0, QEL_DT_SINGLELINE).cx);
        // A label 40 pixels wide gives a tab of 60, and the next tab starts 10 pixels after its
        // right edge.
        const RECT tab{x, client.top, x + textWidth + 20, client.top + strip};
        if (i == 0) {
            // Remembered because the open menu hangs from this tab's lower left corner.
            firstTab = tab;
            ctx.FillRect(tab, color(kSkinCheckedFace));
            ctx.FrameRect(tab, color(kSkinCheckedBorder));
        }
        ctx.DrawText(tabs[i].c_str(), RECT{tab.left + 3, tab.top + 3, tab.right - 3, tab.bottom - 3}, 0,
                     QEL_DT_CENTER | QEL_DT_VCENTER | QEL_DT_SINGLELINE, color(kSkinText));
        x = tab.right + 10;
    }
    // Scroll bars along the client's right and bottom edges.
    const int vertical = skins.GetMetric(2), horizontal = skins.GetMetric(3);
    // The vertical bar stops above the horizontal one and the horizontal one stops left of the
    // vertical, so the corner between them keeps the client's colour.
    QelDrawPreviewScrollBar(
        ctx, skin,
        RECT{client.right - vertical, client.top + strip + 1, client.right, client.bottom - horizontal},
        true);
    QelDrawPreviewScrollBar(
        ctx, skin, RECT{client.left, client.bottom - horizontal, client.right - vertical, client.bottom},
        false);
    // The first menu of the preview's menu resource, made as the pop-up item
    // an open menu shows, below the first tab: the first entry pressed, the
    // second hot, separators as lines.
    CQelMenu menus;
    const CQelMenu* sub = QelLoadPreviewMenu(menus) ? menus.GetSubMenu(0) : nullptr;
    // The unique_ptr owns the item and popup below merely points to it. Without a submenu nothing
    // is created, and the menu part is skipped.
    std::unique_ptr<CQelFrameCtrlItem> made =
        sub ? CreateFrameCtrlItemForCommand(-1, QEL_ITEM_POPUP) : nullptr;
    CQelPopupItem* popup = QelAsPopupItem(made.get());
    if (popup && popup->BuildFromMenu(*sub)) {
        // The entries keep the margins an open menu keeps inside its frame.
        const RECT margin = CQelPopupItem::GetPopupMargins();
        const int row = strip, separator = 7;
        int height = int(margin.top + margin.bottom), width = 120;
        // A first pass measures the box before anything is drawn, since the background has to go
        // under the entries. With rows of 24, the built-in menu's four entries and two separators
        // need 4 * 24 + 2 * 7 = 110 pixels plus the margins.
        for (int i = 0; i < popup->GetChildCount(); ++i) {
            CQelFrameCtrlItem* entry = popup->GetChildAt(i);
            const bool line = entry->GetItemType() == QEL_ITEM_SEPARATOR;
            height += line ? separator : row;
            // Of the 36 extra pixels, 24 lie left of the text, where the entry is indented when
            // drawn, and 12 remain on its right. The width never falls below 120.
            if (!line && entry->GetText())
                width = std::max(width, int(ctx.MeasureText(entry->GetText(), 0, QEL_DT_SINGLELINE).cx) + 36 +
                                            int(margin.left + margin.right));
        }
        const RECT box{firstTab.left, firstTab.bottom + 1, firstTab.left + width,
                       firstTab.bottom + 1 + height};
        ctx.FillRect(box, color(kSkinBarFace));
        ctx.FrameRect(box, color(kSkinBarBorder));
        int y = box.top + margin.top;
        // The second pass must advance y by the same heights the first one added up. The drawn
        // counter skips separators, so the pressed and hot looks go to the first two real entries
        // wherever a separator stands.
        for (int i = 0, drawn = 0; i < popup->GetChildCount(); ++i) {
            CQelFrameCtrlItem* entry = popup->GetChildAt(i);
            if (entry->GetItemType() == QEL_ITEM_SEPARATOR) {
                ctx.Line(box.left + margin.left + 4, y + separator / 2, box.right - margin.right - 4,
                         y + separator / 2, color(kSkinSeparator));
                y += separator;
                continue;
            }
            const RECT r{box.left + margin.left, y, box.right - margin.right, y + row};
            if (drawn <= 1) {
                ctx.FillRect(r, color(drawn == 0 ? kSkinPressedFace : kSkinHotFace));
                ctx.FrameRect(r, color(kSkinHotBorder));
            }
            if (const WCHAR* text = entry->GetText())
                ctx.DrawText(text, RECT{r.left + 24, r.top, r.right, r.bottom}, 0,
                             QEL_DT_VCENTER | QEL_DT_SINGLELINE,
                             color(drawn <= 1 ? kSkinHotText : kSkinText));
            ++drawn;
            y += row;
        }
    }
    // A mock dialog at one third of the width and two fifths of the height.
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The frame adds 2 to the template's width and 23 to its height: a pixel at each edge and 21
    // for the caption. In a preview of 500 by 270 at the origin the dialog starts at 166, 108 and
    // ends at 382, 229. In a smaller one it is cut 8 pixels short of the client's right and bottom
    // edges.
    const RECT dialog{rect.left + w / 3, rect.top + h * 2 / 5,
                      std::min(rect.left + w / 3 + kPreviewDialog.cx + 2, client.right - 8),
                      std::min(rect.top + h * 2 / 5 + kPreviewDialog.cy + 23, client.bottom - 8)};
    ctx.FillRect(dialog, color(kSkinBarFace));
    ctx.FrameRect(dialog, color(kSkinBarBorder));
    const RECT dialogCaption{dialog.left + 1, dialog.top + 1, dialog.right - 1, dialog.top + 22};
    ctx.FillRect(dialogCaption, color(kSkinTitleFace));
    ctx.DrawText(QelDialogText(22141).c_str(),
                 RECT{dialogCaption.left + 6, dialogCaption.top, dialogCaption.right, dialogCaption.bottom},
                 0, QEL_DT_VCENTER | QEL_DT_SINGLELINE, color(kSkinText));
    // Below the caption an uncut dialog leaves exactly the template's 214 by 98, so the items keep
    // their template positions; in a cut one the function trims them to what remains.
    QelDrawPreviewDialogControls(
        ctx, skin, RECT{dialog.left + 1, dialogCaption.bottom, dialog.right - 1, dialog.bottom - 1});
}
