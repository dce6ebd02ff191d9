/*
 * Runs the customise sheet, its toolbar page and the small dialog that asks for a toolbar name.
 * RuzuSheet puts the frame into customise mode and keeps a snapshot of the bar layout; the toolbar
 * page then changes the live bars at once through the frame's bar manager. CloseSheet either
 * stores the layout as it is or restores the snapshot, and ApplyChanges stores it and takes a new
 * snapshot. On the page, m_toolbars mirrors the toolbars the check list shows, so the two are
 * refreshed together whenever the set or its bars change. Commands reach a bar through the same
 * drop code as a drag, by mouse or by double-click.
 */
#include "frame/manager/customize/customizesheet.h"

#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "foundation/string/qelstring.h"
#include "frame/bars/toolbar.h"
#include "frame/controls/ctrlitem.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/customize/themepages.h"
#include "frame/manager/sets/toolbarsets.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/panes/floating/floatingbarwnd.h"
#include "platform/base/log.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace QelCustomizeSheetImpl {

// Each row gives id, kind, text, position, size and flags. Ids 1 and 2 are OK and Cancel. Cancel
// and Apply start hidden, and SetOkButtonMode shows them for the skin page.
const QelDlgItem kSheetItems[] = {
    {kQelCustomizeTabsId, QelDlgCtl::Tabs, nullptr, 8, 8, 524, 372, 0},
    {kQelHelpButtonId, QelDlgCtl::Button, u"&Help", 8, 392, 80, 30, 0},
    {1, QelDlgCtl::Button, u"Close", 272, 392, 80, 30, QEL_DLG_DEFAULT},
    {2, QelDlgCtl::Button, u"Cancel", 362, 392, 80, 30, QEL_DLG_HIDDEN},
    {kQelApplyButtonId, QelDlgCtl::Button, u"&Apply", 452, 392, 80, 30, QEL_DLG_HIDDEN},
};
// The tabs run from 8 to 532, which leaves a margin of 8 on both sides of the 540 width. A change
// of one size needs the other adjusted.
const QelDlgTemplate kSheetTemplate = {kQelCustomizeSheetTemplate, u"Customize", 540, 430, kSheetItems,
                                       std::size(kSheetItems)};

// The ids tie these rows to OnCommand and to the help table below. The command list is the source
// of drags: its begin-drag code leads to DragCommand and its double-click to AddCommandToToolbar.
const QelDlgItem kToolbarPageItems[] = {
    {22208, QelDlgCtl::Static, u"Toolbar set:", 8, 12, 90, 20, 0},
    {kQelToolbarSetCombo, QelDlgCtl::Combo, nullptr, 100, 6, 210, 30, 0},
    {kQelNewSetButton, QelDlgCtl::Button, u"Ne&w Set...", 318, 6, 96, 30, 0},
    {kQelDeleteSetButton, QelDlgCtl::Button, u"Delete S&et", 418, 6, 90, 30, 0},
    {22109, QelDlgCtl::Static, u"Tool&bars:", 8, 46, 200, 20, 0},
    {kQelToolbarCheckList, QelDlgCtl::CheckList, nullptr, 8, 66, 196, 210, 0},
    {kQelNewToolbarButton, QelDlgCtl::Button, u"&New...", 212, 66, 96, 30, 0},
    {kQelRenameToolbarButton, QelDlgCtl::Button, u"&Rename...", 212, 100, 96, 30, 0},
    {kQelDeleteToolbarButton, QelDlgCtl::Button, u"&Delete", 212, 134, 96, 30, 0},
    {kQelResetToolbarButton, QelDlgCtl::Button, u"Re&set", 212, 168, 96, 30, 0},
    {kQelResetAllButton, QelDlgCtl::Button, u"Reset &All", 212, 202, 96, 30, 0},
    {22110, QelDlgCtl::Static, u"&Commands:", 318, 46, 190, 20, 0},
    {kQelCommandList, QelDlgCtl::List, nullptr, 318, 66, 190, 210, QEL_DLG_DRAGSOURCE | QEL_DLG_WANTRETURN},
    {22270, QelDlgCtl::Static, u"Button &labels:", 8, 292, 110, 20, 0},
    {kQelLabelCombo, QelDlgCtl::Combo, nullptr, 120, 286, 240, 30, 0},
};
const QelDlgTemplate kToolbarPageTemplate = {
    kQelToolbarPageTemplate, u"Toolbars", 516, 330, kToolbarPageItems, std::size(kToolbarPageItems)};

// OnInitDialog changes the text or the state of button 1 depending on whether a name was passed
// in, so the OK text here is the one shown for a new toolbar.
const QelDlgItem kNameItems[] = {
    {22112, QelDlgCtl::Static, u"Toolbar &name:", 12, 12, 300, 20, 0},
    {kQelToolbarNameEdit, QelDlgCtl::Edit, nullptr, 12, 36, 300, 30, 0},
    {1, QelDlgCtl::Button, u"OK", 132, 80, 86, 30, QEL_DLG_DEFAULT},
    {2, QelDlgCtl::Button, u"Cancel", 226, 80, 86, 30, 0},
};
const QelDlgTemplate kNameTemplate = {kQelToolbarNameTemplate, u"Toolbar", 324, 120, kNameItems,
                                      std::size(kNameItems)};

// Pairs of control id and help id. The pair of zeros ends the table, so new pairs go before it.
const QelHelpIdPair kSheetHelp[] = {{1, 10118}, {2, 10119}, {1081, 10241}, {0, 0}};
const QelHelpIdPair kToolbarPageHelp[] = {{22208, 10242}, {22207, 10243}, {22204, 10244}, {22109, 10270},
                                          {22101, 10245}, {22102, 10246}, {22104, 10247}, {22105, 10248},
                                          {22106, 10249}, {22110, 10250}, {22270, 10251}, {0, 0}};
const QelHelpIdPair kNameHelp[] = {{1, 10118}, {2, 10119}, {22112, 10309}, {0, 0}};

// Used twice: as the typing limit of the edit field and again in OnOK. It counts UTF-16 units, not
// visible characters.
constexpr size_t kMaxToolbarName = 259;

// "%s" of the format replaced by the argument.
std::u16string Format(const std::u16string& format, const std::u16string& argument)
{
    // Only the first mark is replaced, and the argument is not searched, so a toolbar whose own
    // name contains the mark is shown unchanged.
    const size_t at = format.find(u"%s");
    if (at == std::u16string::npos) return format;
    // The 2 skips the mark itself. For "Reset %s now?" and "Main", at is 6, the rest starts at 8
    // and the result is "Reset Main now?".
    return format.substr(0, at) + argument + format.substr(at + 2);
}

} // namespace QelCustomizeSheetImpl

using namespace QelCustomizeSheetImpl;

// ---------------------------------------------------------------------------
// The layout record

std::vector<BYTE> QelSnapshotDockLayout(CQelFrameBarManager& manager)
{
    // An empty result means that there is no snapshot. CloseSheet tests for this and then leaves
    // the bars alone.
    std::vector<BYTE> record;
    // The memory object starts with a block of one byte and a logical size of 0, so GetSize later
    // counts just what the archive wrote.
    CQelMemoryIO io(std::malloc(1), 0);
    {
        // The stream buffers its output. Its scope ends before the size is read, so that the last
        // buffered bytes are in the memory object by then.
        CQelBufStream stream(&io, 10240);
        CQelBarArchive archive;
        archive.stream = &stream;
        archive.storing = true;
        if (!manager.SerializeDockLayout(archive)) return {};
    }
    const LONG size = io.GetSize();
    // A record over the limit is dropped whole rather than cut, as a partial layout could not be
    // read back.
    if (size <= 0 || DWORD(size) > CQelFrameBarManager::kMaxLayoutSize) return {};
    record.assign(io.GetData(), io.GetData() + size);
    return record;
}

// Reads a record made by QelSnapshotDockLayout. The same SerializeDockLayout serves both
// directions; here storing is left at its default, where the snapshot sets it to true.
bool QelRestoreDockLayout(CQelFrameBarManager& manager, const std::vector<BYTE>& record)
{
    if (record.empty()) return false;
    void* block = std::malloc(record.size());
    if (!block) return false;
    // The memory object gets a block of its own, so the caller's record stays unchanged and does
    // not depend on what the stream does.
    std::memcpy(block, record.data(), record.size());
    CQelMemoryIO io(block, LONG(record.size()));
    CQelBufStream stream(&io, 10240);
    CQelBarArchive archive;
    archive.stream = &stream;
    return manager.SerializeDockLayout(archive);
}

// ---------------------------------------------------------------------------
// The toolbar name dialog

CQelToolbarNameDlg::CQelToolbarNameDlg(std::u16string caption, std::u16string name)
    : TZorDialogEx(&kNameTemplate), m_caption(std::move(caption)), m_name(std::move(name))
{}

std::u16string CQelToolbarNameDlg::GetCLSID() const
{
    return u"{BFEBC1D6-28FB-4487-874D-CDA415374DB2}";
}

std::u16string CQelToolbarNameDlg::GetHelpTopicPath() const
{
    return u"/View/toolbar/user_setting(toolbar).htm";
}

const QelHelpIdPair* CQelToolbarNameDlg::GetHelpIdMap() const
{
    return kNameHelp;
}

// The name decides the use: with a name the dialog renames and button 1 gets another text, without
// one it creates and OK stays disabled until something is typed.
BOOL CQelToolbarNameDlg::OnInitDialog()
{
    SetTextLimit(kQelToolbarNameEdit, int(kMaxToolbarName));
    SetItemText(kQelToolbarNameEdit, m_name);
    if (!m_name.empty())
        SetItemText(1, QelDialogText(22116));
    else
        EnableItem(1, false);
    SetWindowText(m_caption);
    SetFocusItem(kQelToolbarNameEdit);
    // FALSE, as in WM_INITDIALOG handling, because the focus has been set here and must not be
    // moved to the first control.
    return FALSE;
}

void CQelToolbarNameDlg::OnCommand(int id, int code)
{
    // Any change enables OK, even one that empties the field, so OnOK has to test the text again.
    if (id == kQelToolbarNameEdit && code == QEL_EN_CHANGE) {
        EnableItem(1, true);
        return;
    }
    TZorDialogEx::OnCommand(id, code);
}

void CQelToolbarNameDlg::OnOK()
{
    const std::u16string name = GetItemText(kQelToolbarNameEdit);
    // The dialog stays open on a name that cannot be used: 259 units are accepted, 0 or 260 put
    // the focus back into the field.
    if (name.empty() || name.size() > kMaxToolbarName) {
        SetFocusItem(kQelToolbarNameEdit);
        return;
    }
    m_name = name;
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------
// The toolbar page

CQelToolbarPage::CQelToolbarPage(IQelCustomizeFrame* frame)
    : THDPropertyPage(&kToolbarPageTemplate), m_frame(frame)
{}

CQelToolbarPage::~CQelToolbarPage() = default;

std::u16string CQelToolbarPage::GetCLSID() const
{
    return u"{BFEBC1D6-7251-4D6D-91ED-273E6ECC5700}";
}

std::u16string CQelToolbarPage::GetHelpTopicPath() const
{
    return u"/View/toolbar/user_setting(toolbar).htm";
}

const QelHelpIdPair* CQelToolbarPage::GetHelpIdMap() const
{
    return kToolbarPageHelp;
}

BOOL CQelToolbarPage::OnInitDialog()
{
    // The order of these rows is their meaning: OnSetActive selects and OnLabelChanged reads them
    // by position 0, 1 and 2.
    for (const UINT id : {21319u, 21320u, 21321u})
        AddRow(kQelLabelCombo, QelDlgRow{{QelDialogText(id)}, 0, false, false});
    SetColumns(kQelCommandList, {{QelDialogText(22110), 180}});
    // The command id is stored as the row's data, from which DragCommand and AddCommandToToolbar
    // later build the item. The list is filled once, unlike the toolbar lists, which OnSetActive
    // refills.
    if (m_frame)
        for (const int command : m_frame->GetCustomizeCommands())
            AddRow(kQelCommandList, QelDlgRow{{m_frame->GetCommandName(command)}, command, false, false});
    return TRUE;
}

// Runs each time the page is shown, since bars and sets may have changed meanwhile. The toolbar
// list is read before the check list, which is filled from it, and the buttons come after the
// selection they depend on.
bool CQelToolbarPage::OnSetActive()
{
    THDPropertyPage::OnSetActive();
    FillToolbarSetCombo();
    ReloadToolbarList();
    FillToolbarCheckList();
    if (GetRowCount(kQelToolbarCheckList) > 0) SetCurSel(kQelToolbarCheckList, 0);
    UpdateButtons();
    // Two options map to three rows: text off gives 2 whatever the label option says, text and
    // label on give 0, text on with label off gives 1.
    int label = 2;
    if (m_frame && m_frame->GetButtonTextOption()) label = m_frame->GetButtonLabelOption() ? 0 : 1;
    SetCurSel(kQelLabelCombo, label);
    return true;
}

void CQelToolbarPage::FillToolbarSetCombo()
{
    // The rows go first, so that without a manager or store the combo is empty rather than out of
    // date.
    ResetRows(kQelToolbarSetCombo);
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    CQelToolbarSetStore* store = m_frame ? m_frame->GetToolbarSetStore() : nullptr;
    if (!manager || !store) return;
    const std::vector<QelToolbarSetItem> items = store->ListSets();
    for (const QelToolbarSetItem& item : items)
        AddRow(kQelToolbarSetCombo, QelDlgRow{{item.text}, item.data, false, false});
    // Without a current set the selection is -1, and OnSetChanged and OnDeleteSet then find no row
    // and return.
    const QelToolbarSetRecord* current = manager->GetCurrentToolbarSet();
    SetCurSel(kQelToolbarSetCombo, current ? CQelToolbarSetStore::FindCurrentItem(current->name, items) : -1);
}

// Collects the toolbars the page offers: first those in the current set's own table, then the
// user's. The check list, the duplicate test of OnNewToolbar and OnResetAll all work on this
// result.
void CQelToolbarPage::ReloadToolbarList()
{
    m_toolbars.clear();
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    if (!manager) return;
    // The table has no count; a row with id -1 ends it. Rows without a caption cannot be named in
    // the list and are skipped.
    if (const QelToolbarSetRecord* set = manager->GetCurrentToolbarSet(); set && set->barTable)
        for (const QelBarDescriptor* row = set->barTable; row->id != -1; ++row) {
            CQelStringW caption;
            if (row->captionId <= 0 || !manager->GetBarCaption(row->id, caption) || caption.IsEmpty())
                continue;
            m_toolbars.emplace_back(row->id, caption.GetString());
        }
    // IsUserToolbar excludes bars that are in the set's table, so a bar added by the first loop is
    // not added again here.
    for (int i = 0; i < manager->GetBars().GetBarCount(); ++i) {
        CQelToolBar* bar = manager->GetBarAt(i);
        if (bar && IsUserToolbar(bar->GetBarId()))
            m_toolbars.emplace_back(bar->GetBarId(), bar->GetName().GetString());
    }
}

// The first toolbar is reported as shown without looking at its bar. Another bar counts as shown
// when it is docked or has a floating window; one that was never created is not shown.
bool CQelToolbarPage::IsToolbarShown(int id) const
{
    if (id == kQelFirstToolbarId) return true;
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    CQelToolBar* bar = manager ? manager->GetBars().FindBar(id) : nullptr;
    return bar && (bar->IsDocked() || manager->FindFloatingBarWnd(bar) != nullptr);
}

void CQelToolbarPage::FillToolbarCheckList()
{
    // Drawing is off while the rows are rebuilt, so the list is painted once instead of after
    // every row. Both calls are needed, or the list would stay frozen.
    SetRedraw(kQelToolbarCheckList, false);
    ResetRows(kQelToolbarCheckList);
    for (const auto& [id, name] : m_toolbars)
        AddRow(kQelToolbarCheckList, QelDlgRow{{name}, id, IsToolbarShown(id), false});
    SetRedraw(kQelToolbarCheckList, true);
}

void CQelToolbarPage::RereadChecks()
{
    // The bars may have been shown or hidden on the frame meanwhile.
    for (int row = 0; row < GetRowCount(kQelToolbarCheckList); ++row) {
        // The row's data is the toolbar id, so the state is read from the bar itself. A row is
        // written only when its check mark differs.
        const bool shown = IsToolbarShown(int(GetRow(kQelToolbarCheckList, row)->data));
        if (GetRowCheck(kQelToolbarCheckList, row) != shown) SetRowCheck(kQelToolbarCheckList, row, shown);
    }
    UpdateButtons();
}

// Looks at the first row of the set's table, not at the list's selection. An empty table, whose
// first row is already the end row, gives false.
bool CQelToolbarPage::FirstEntryHasKind(int kind) const
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    const QelToolbarSetRecord* set = manager ? manager->GetCurrentToolbarSet() : nullptr;
    return set && set->barTable && set->barTable->id != -1 && set->barTable->kind == kind;
}

// Must be called after each change of the selection, the rows or the set. User toolbars can be
// renamed and deleted, built-in ones can be reset.
void CQelToolbarPage::UpdateButtons()
{
    const int row = GetCurSel(kQelToolbarCheckList);
    const QelDlgRow* selected = GetRow(kQelToolbarCheckList, row);
    // No selection gives no row, and the three buttons that act on a selected toolbar are
    // disabled.
    if (!selected) {
        for (const int id : {kQelRenameToolbarButton, kQelDeleteToolbarButton, kQelResetToolbarButton})
            EnableItem(id, false);
        return;
    }
    const int id = int(selected->data);
    const bool user = IsUserToolbar(id);
    EnableItem(kQelRenameToolbarButton, user);
    EnableItem(kQelDeleteToolbarButton, user);
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    const QelToolbarSetRecord* set = manager ? manager->GetCurrentToolbarSet() : nullptr;
    bool reset = !user;
    // Two built-in cases cannot be reset: the first row when the set's table starts with a bar of
    // kind 5 with style bit 30 set, and the first toolbar while the frame's toolbar mode check is
    // on. OnResetAll repeats the second test, so change both together.
    if (row == 0 && set && set->barTable && set->barTable->kind == 5 && (set->barTable->style & (1u << 30)))
        reset = false;
    if (id == kQelFirstToolbarId && m_frame && m_frame->GetToolbarModeCheck()) reset = false;
    EnableItem(kQelResetToolbarButton, reset);
}

// An id is free when neither an existing bar nor the set's table uses it. The table counts even if
// its bar has not been created. The result is -1 when the range is full, which OnNewToolbar
// reports to the user.
int CQelToolbarPage::FindFreeUserToolbarId() const
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    for (int id = kQelFirstUserToolbarId; id <= kQelLastUserToolbarId; ++id)
        if (!manager || (!manager->GetBars().FindBar(id) && !manager->FindBarDescriptor(id))) return id;
    return -1;
}

bool CQelToolbarPage::IsUserToolbar(int id) const
{
    // A bar of the set's own table is built in, whatever its id.
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    return QelIsUserToolbarId(id) && !(manager && manager->FindBarDescriptor(id));
}

void CQelToolbarPage::OnCommand(int id, int code)
{
    // Each control handles its own notification codes and returns, so codes it does not know are
    // not passed to the base class. Ids outside this list are.
    switch (id) {
    case kQelToolbarSetCombo:
        if (code == QEL_CBN_SELCHANGE) OnSetChanged();
        return;
    case kQelNewSetButton:
        if (code == QEL_BN_CLICKED) {
            CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
            CQelToolbarSetStore* store = m_frame ? m_frame->GetToolbarSetStore() : nullptr;
            if (!manager || !store) return;
            const std::vector<QelToolbarSetItem> items = store->ListSets();
            // Proposes a name built from the existing sets and the selected one; the user can
            // change it in the input box.
            std::u16string name = CQelToolbarSetStore::MakeSetName(
                items, GetCurSel(kQelToolbarSetCombo), QelDialogText(22167), QelDialogText(21317));
            // A duplicate name brings the input box back. A failed write or a missing current set
            // ends the loop after the message, since another name would not help there.
            for (;;) {
                if (QelSimpleInput(GetOwner(), QelDialogText(22168), QelDialogText(22163), name) != IDOK)
                    return;
                const auto result = store->CreateUserSet(*manager, items, name);
                if (result == CQelToolbarSetStore::CreateResult::Created) break;
                MessageBox(
                    QelDialogText(result == CQelToolbarSetStore::CreateResult::Duplicate ? 22164 : 22180),
                    QelDialogText(22149), MB_OK | MB_ICONASTERISK);
                if (result == CQelToolbarSetStore::CreateResult::WriteFailed ||
                    result == CQelToolbarSetStore::CreateResult::NoCurrentSet)
                    return;
            }
            // The set combo, the toolbar list and the check list are rebuilt in this order,
            // because the check list takes its rows from the toolbar list.
            FillToolbarSetCombo();
            ReloadToolbarList();
            FillToolbarCheckList();
            UpdateButtons();
        }
        return;
    case kQelDeleteSetButton:
        if (code == QEL_BN_CLICKED) OnDeleteSet();
        return;
    // A click on the check mark changes the bar, a new selection changes the buttons, and on
    // getting the focus the list reads the bars again.
    case kQelToolbarCheckList:
        if (code == QEL_CLN_CHECKCHANGE)
            OnCheckChanged();
        else if (code == QEL_LVN_ITEMCHANGED)
            UpdateButtons();
        else if (code == QEL_NM_SETFOCUS)
            RereadChecks();
        return;
    case kQelNewToolbarButton:
        if (code == QEL_BN_CLICKED) OnNewToolbar();
        return;
    case kQelRenameToolbarButton:
        if (code == QEL_BN_CLICKED) OnRenameToolbar();
        return;
    case kQelDeleteToolbarButton:
        if (code == QEL_BN_CLICKED) OnDeleteToolbar();
        return;
    case kQelResetToolbarButton:
        if (code == QEL_BN_CLICKED) OnResetToolbar();
        return;
    case kQelResetAllButton:
        if (code == QEL_BN_CLICKED) OnResetAll();
        return;
    case kQelLabelCombo:
        if (code == QEL_CBN_SELCHANGE) OnLabelChanged();
        return;
    case kQelCommandList:
        if (code == QEL_NM_BEGINDRAG)
            DragCommand(GetCurSel(kQelCommandList));
        else if (code == QEL_NM_DBLCLK)
            AddCommandToToolbar(GetCurSel(kQelCommandList));
        return;
    default:
        THDPropertyPage::OnCommand(id, code);
    }
}

// OnDeleteSet also calls this directly after changing the selection, so it reads the set from the
// combo and takes no argument.
void CQelToolbarPage::OnSetChanged()
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    CQelToolbarSetStore* store = m_frame ? m_frame->GetToolbarSetStore() : nullptr;
    const QelDlgRow* row = GetRow(kQelToolbarSetCombo, GetCurSel(kQelToolbarSetCombo));
    if (!manager || !store || !row) return;
    // The text and data of the row identify the set. Applying it replaces the table that
    // ReloadToolbarList reads, so the lists are rebuilt afterwards.
    store->ApplySet(*manager, QelToolbarSetItem{row->cells.empty() ? u"" : row->cells[0], int(row->data)});
    ReloadToolbarList();
    FillToolbarCheckList();
    UpdateButtons();
}

void CQelToolbarPage::OnDeleteSet()
{
    const int selected = GetCurSel(kQelToolbarSetCombo);
    const QelDlgRow* row = GetRow(kQelToolbarSetCombo, selected);
    CQelToolbarSetStore* store = m_frame ? m_frame->GetToolbarSetStore() : nullptr;
    if (!row || !store) return;
    // Rows with data of 0 or more are sets that cannot be deleted; the user's own sets carry
    // negative data.
    if (row->data >= 0) {
        MessageBox(QelDialogText(22151), QelDialogText(22149), MB_OK | MB_ICONHAND);
        return;
    }
    if (MessageBox(QelDialogText(22152), QelDialogText(22149), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    // Copied now, because the row belongs to the combo and is deleted further down.
    const std::u16string name = row->cells.empty() ? u"" : row->cells[0];
    // The first set is selected and applied before the deletion, so the set being deleted is no
    // longer the one in use.
    SetCurSel(kQelToolbarSetCombo, 0);
    OnSetChanged();
    // If the selected row was itself the first one, the switch above led back to it, and it is
    // kept.
    if (selected != 0) {
        store->DeleteUserSet(name);
        DeleteRow(kQelToolbarSetCombo, selected);
    }
}

void CQelToolbarPage::OnCheckChanged()
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    // The notification does not say which row changed; the selected row is taken.
    const int row = GetCurSel(kQelToolbarCheckList);
    const QelDlgRow* entry = GetRow(kQelToolbarCheckList, row);
    if (!manager || !entry) return;
    // When the set's table starts with a bar of kind 2, the first row cannot be switched off: its
    // check mark is put back and the bar is left alone.
    if (row == 0 && FirstEntryHasKind(2)) {
        SetRowCheck(kQelToolbarCheckList, 0, true);
        return;
    }
    // The list has already changed the check mark, so the new state is read from the row and
    // carried over to the bar.
    manager->RuzuBar(int(entry->data), entry->checked);
    manager->RequestLayout();
    UpdateButtons();
}

void CQelToolbarPage::OnNewToolbar()
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    if (!manager) return;
    CQelToolbarNameDlg dialog(QelDialogText(22126), u"");
    if (dialog.DoModal(GetOwner()) != IDOK) return;
    const std::u16string name = dialog.GetName();
    // The id is looked up after the dialog has closed, so it reflects the bars as they are now and
    // nothing is reserved if the user cancels.
    const int id = FindFreeUserToolbarId();
    const bool taken = std::any_of(m_toolbars.begin(), m_toolbars.end(),
                                   [&](const auto& entry) { return entry.second == name; });
    // A name already in the list and a full id range share one message. The comparison is exact,
    // so names differing only in case are both allowed.
    if (taken || id < 0) {
        MessageBox(QelDialogText(22180), QelDialogText(22146), MB_OK | MB_ICONHAND);
        return;
    }
    CQelToolBar* bar = manager->GetOrCreateBarOfKind(1, id, 1);
    if (!bar) return;
    bar->SetName(name.c_str());
    // A user toolbar has no descriptor whose items could fill it, so no item table is passed.
    bar->FillItems(nullptr);
    manager->RuzuBar(id, true);
    manager->RequestLayout();
    const int row = AddRow(kQelToolbarCheckList, QelDlgRow{{name}, id, true, false});
    SetCurSel(kQelToolbarCheckList, row);
    // The new row was added to the check list by hand; this brings m_toolbars level with it, so
    // that the next duplicate test knows the name.
    ReloadToolbarList();
    UpdateButtons();
}

void CQelToolbarPage::OnRenameToolbar()
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    const int row = GetCurSel(kQelToolbarCheckList);
    const QelDlgRow* entry = GetRow(kQelToolbarCheckList, row);
    if (!manager || !entry) return;
    // The id is copied before the dialog runs. Messages are handled while it is open, so
    // afterwards the bar is looked up again by id and may turn out to be gone.
    const int id = int(entry->data);
    CQelToolbarNameDlg dialog(QelDialogText(22136), entry->cells.empty() ? u"" : entry->cells[0]);
    if (dialog.DoModal(GetOwner()) != IDOK) return;
    CQelToolBar* bar = manager->GetBars().FindBar(id);
    if (!bar) return;
    const int other = FindRowText(kQelToolbarCheckList, dialog.GetName());
    // Finding the name in the row being renamed is no conflict, so OK with an unchanged name goes
    // through.
    if (other >= 0 && other != row) {
        MessageBox(QelDialogText(22180), QelDialogText(22146), MB_OK | MB_ICONHAND);
        UpdateButtons();
        return;
    }
    bar->SetName(dialog.GetName().c_str());
    // A floating bar shows its name as its window's title, which does not follow SetName by
    // itself.
    if (CQelFloatingBarWnd* floating = manager->FindFloatingBarWnd(bar))
        if (floating->GetWindow() && ::IsWindowVisible(floating->GetWindow()))
            SetWindowTextW(floating->GetWindow(), dialog.GetName().c_str());
    // Only the text of the row changes, which keeps the selection and the check marks; m_toolbars
    // is then read again to match.
    SetRowText(kQelToolbarCheckList, row, 0, dialog.GetName());
    ReloadToolbarList();
    UpdateButtons();
}

void CQelToolbarPage::OnDeleteToolbar()
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    const int row = GetCurSel(kQelToolbarCheckList);
    const QelDlgRow* entry = GetRow(kQelToolbarCheckList, row);
    if (!manager || !entry) return;
    // Taken before the question is shown, as the row pointer need not outlast the message box.
    const int id = int(entry->data);
    const std::u16string question =
        u"'" + (entry->cells.empty() ? u"" : entry->cells[0]) + u"' " + QelDialogText(22143);
    // Only the user's own toolbars go; the last id of their range is
    // kQelLastUserToolbarId, never the one after it.
    if (MessageBox(question, QelDialogText(22149), MB_YESNO | MB_ICONEXCLAMATION) == IDYES &&
        IsUserToolbar(id) && QelDeleteUserToolbar(*manager, id)) {
        // These steps follow a successful deletion only. The first row is selected because the
        // selected one has gone, and UpdateButtons must see the new selection.
        manager->RequestLayout();
        DeleteRow(kQelToolbarCheckList, row);
        ReloadToolbarList();
        SetCurSel(kQelToolbarCheckList, 0);
        UpdateButtons();
    }
    // The button gives the focus up (it is disabled when the row now
    // selected is a built-in toolbar's): the list of toolbars takes it.
    SetFocusItem(kQelToolbarCheckList);
}

// Works for bars that exist and are described by the current set. A user toolbar has no descriptor
// and is left untouched, which is why OnResetAll can pass its id too. The caller asks for the
// layout afterwards.
void CQelToolbarPage::ResetToolbar(int id)
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    const QelBarDescriptor* descriptor = manager ? manager->FindBarDescriptor(id) : nullptr;
    CQelToolBar* bar = manager ? manager->GetBars().FindBar(id) : nullptr;
    if (!descriptor || !bar) return;
    // A reset bar goes back where it started (a menu bar keeps its items).
    if (descriptor->kind != QEL_BAR_MENUBAR) {
        // The old items go before the descriptor's are added, or the bar would hold both. The
        // stored size is then discarded, as it belonged to the old items.
        bar->RemoveAllItems();
        bar->FillItems(descriptor->items);
        bar->InvalidateSize();
    }
    manager->ReturnBarToDefaultPlace(id);
}

void CQelToolbarPage::OnResetToolbar()
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    const QelDlgRow* entry = GetRow(kQelToolbarCheckList, GetCurSel(kQelToolbarCheckList));
    if (!manager || !entry) return;
    const std::u16string question =
        Format(QelDialogText(22121), entry->cells.empty() ? u"" : entry->cells[0]);
    if (MessageBox(question, QelDialogText(22146), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
    // Tracking ends before ResetToolbar removes the bar's items, so none of them is being tracked
    // when it goes.
    manager->CancelTracking();
    ResetToolbar(int(entry->data));
    manager->RequestLayout();
}

void CQelToolbarPage::OnResetAll()
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    if (!manager) return;
    if (MessageBox(QelDialogText(22150), QelDialogText(22149), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    manager->CancelTracking();
    for (const auto& [id, name] : m_toolbars) {
        // Skips the first toolbar in the same case in which UpdateButtons disables its Reset
        // button.
        if (id == kQelFirstToolbarId && m_frame->GetToolbarModeCheck()) continue;
        ResetToolbar(id);
    }
    // One layout request after the loop covers all the bars that were reset.
    manager->RequestLayout();
}

void CQelToolbarPage::OnLabelChanged()
{
    if (!m_frame) return;
    // The reverse of the mapping in OnSetActive: choosing row 1 sets text on and label off, which
    // selects row 1 again the next time the page is shown. Without a selection nothing changes.
    switch (GetCurSel(kQelLabelCombo)) {
    case 0:
        m_frame->SetButtonTextOption(true);
        m_frame->SetButtonLabelOption(true);
        break;
    case 1:
        m_frame->SetButtonTextOption(true);
        m_frame->SetButtonLabelOption(false);
        break;
    case 2:
        m_frame->SetButtonTextOption(false);
        m_frame->SetButtonLabelOption(false);
        break;
    default:
        break;
    }
}

void CQelToolbarPage::DragCommand(int row)
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    const QelDlgRow* entry = GetRow(kQelCommandList, row);
    if (!manager || !entry) return;
    // This item stands for the command during the drag. It stays owned here, and the drop only
    // makes copies of it, so it must live until DragCustomizeItem returns.
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(int(entry->data), 0);
    if (!item) return;
    // Created at the first use and kept for later drags. Its callback returns true because the
    // sheet is open whenever this page starts a drag, so the loop does not leave drag mode at its
    // end.
    if (!m_dragSite) m_dragSite = std::make_unique<CQelBarCustomizeSite>(manager, [] { return true; });
    m_dragSite->Reset();
    QelCustomizeDragState state;
    state.site = m_dragSite.get();
    state.source.containerKind = 2;
    state.source.item = item.get();
    // Start mode 2 says that the source record is already filled, so the loop does not look for an
    // item under the pointer.
    DragCustomizeItem(&state, 2);
    // The wrappers are dropped after the drag, since bars may be deleted before the next one.
    m_dragSite->Reset();
}

void CQelToolbarPage::AddCommandToToolbar(int row)
{
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    const QelDlgRow* entry = GetRow(kQelCommandList, row);
    const QelDlgRow* toolbar = GetRow(kQelToolbarCheckList, GetCurSel(kQelToolbarCheckList));
    // The target is the toolbar selected in the check list. Without a selection, or when its bar
    // has not been created, nothing is added.
    CQelToolBar* bar = manager && toolbar ? manager->GetBars().FindBar(int(toolbar->data)) : nullptr;
    if (!entry || !bar) return;
    std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(int(entry->data), 0);
    if (!item) return;
    if (!m_dragSite) m_dragSite = std::make_unique<CQelBarCustomizeSite>(manager, [] { return true; });
    m_dragSite->Reset();
    // The drop of a drag from the list, copied onto the bar: before the
    // bar's selected button (a click on a button while the sheet is open
    // selects it), else at its end.
    QelCustomizeDragState state;
    state.site = m_dragSite.get();
    state.source.containerKind = 2;
    state.source.item = item.get();
    // The state is filled in by hand as a finished copy drag. No loop runs, so mode and target
    // have to be complete before DropDraggedItem is called.
    state.mode = 1;
    state.target.container = m_dragSite->ContainerOfBar(bar);
    // With before set, the insert position equals the item count, and BarContainer then limits it
    // to the place before the last item: 6 becomes 5 on a bar with six items.
    state.target.index = bar->GetItemCount();
    state.target.before = true;
    // The selected item is tested for null first, so a bar without a selection keeps the position
    // at its end.
    for (int i = 0; i < bar->GetItemCount(); ++i)
        if (bar->GetCustomizeItem() && bar->GetItem(i) == bar->GetCustomizeItem()) state.target.index = i;
    DropDraggedItem(&state, QelCustomizeDragKeys{});
    m_dragSite->Reset();
}

// ---------------------------------------------------------------------------
// The sheet

CQelCustomizeSheet::CQelCustomizeSheet() : THDPropertySheet(&kSheetTemplate) {}

// The window is destroyed here, while the page members still exist, because OnDestroyWindow goes
// through them.
CQelCustomizeSheet::~CQelCustomizeSheet()
{
    DestroyWindow();
}

std::u16string CQelCustomizeSheet::GetCLSID() const
{
    return u"{BFEBC1D6-84D7-4E3C-9D11-49D3365F2EA3}";
}

const QelHelpIdPair* CQelCustomizeSheet::GetHelpIdMap() const
{
    return kSheetHelp;
}

bool CQelCustomizeSheet::RuzuSheet(IQelCustomizeFrame* frame)
{
    // The frame window becomes the sheet's parent, so it must exist. On failure nothing has been
    // changed yet.
    if (!frame || !frame->GetFrameWindow() || !IsWindow(frame->GetFrameWindow())) return false;
    m_frame = frame;
    // Each opening takes a new snapshot of the bars, also when the window already exists. It is
    // what Cancel goes back to.
    frame->SetCustomizeMode(true);
    if (CQelFrameBarManager* manager = frame->GetCustomizeBarManager())
        m_savedLayout = QelSnapshotDockLayout(*manager);
    // CloseSheet only hides the window, so a later call finds it with its pages. The active page
    // then reads its contents again.
    if (HasWindow()) {
        if (THDPropertyPage* page = GetActivePage()) page->OnSetActive();
    } else {
        // Page slots: theme, toolbar, skin; the tabs read theme, skin, toolbar.
        m_themePage = std::make_unique<CQelThemePage>(frame);
        m_toolbarPage = std::make_unique<CQelToolbarPage>(frame);
        m_skinPage = std::make_unique<CQelSkinPage>(frame);
        AddPage(m_themePage.get());
        AddPage(m_skinPage.get());
        AddPage(m_toolbarPage.get());
        Create(frame->GetFrameWindow());
        // The theme and toolbar pages apply each change at once: their
        // sheet shows the single Close button. The skin page switches to
        // OK, Cancel and Apply while it is shown. Escape still cancels on
        // every page: Cancel undoes the bar changes made since the sheet
        // opened or Apply was last pressed.
        SetOkButtonMode(false);
        CenterWindowEx();
    }
    ShowWindow(true);
    return true;
}

// Switches the buttons between one that closes the sheet and the set of OK, Cancel and Apply.
// Cancel is only hidden, not disabled.
void CQelCustomizeSheet::SetOkButtonMode(bool skinMode)
{
    SetItemText(1, QelDialogText(skinMode ? 22166 : 22157));
    ShowItem(2, skinMode);
    ShowItem(kQelApplyButtonId, skinMode);
}

void CQelCustomizeSheet::ApplySkinIfCurrent()
{
    // Skin changes are applied from the page itself, and only while it is the one shown.
    if (m_skinPage && GetActivePage() == m_skinPage.get()) m_skinPage->ApplySkinFromPage();
}

void CQelCustomizeSheet::ApplyChanges()
{
    ApplySkinIfCurrent();
    // The bars as they are now are kept (stored at once) and are what a
    // later Cancel goes back to.
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    if (!manager) return;
    // A failed save is logged and does not stop the method, so the new snapshot replaces the old
    // one either way.
    if (!manager->SaveDockLayout()) QelLogWarning("the customised bar layout was not saved");
    m_savedLayout = QelSnapshotDockLayout(*manager);
}

void CQelCustomizeSheet::OnCommand(int id, int code)
{
    // Apply has no meaning in the base class's handling here and is caught first; other commands
    // go on to the base class.
    if (id == kQelApplyButtonId && code == QEL_BN_CLICKED) {
        ApplyChanges();
        return;
    }
    THDPropertySheet::OnCommand(id, code);
}

// Takes the sheet off the screen and settles the changes: IDOK keeps and stores the layout, any
// other result restores the snapshot. The window is kept for the next opening.
void CQelCustomizeSheet::CloseSheet(int result)
{
    ShowWindow(false);
    // Must come before the first page is made active, because ApplySkinIfCurrent tests which page
    // is shown and would then no longer find the skin page.
    if (result == IDOK) ApplySkinIfCurrent();
    SetActivePage(0);
    CQelFrameBarManager* manager = m_frame ? m_frame->GetCustomizeBarManager() : nullptr;
    if (manager && result == IDOK) {
        // The bars as they are now are what the user chose: stored at once.
        if (!manager->SaveDockLayout()) QelLogWarning("the customised bar layout was not saved");
    } else if (manager && !m_savedLayout.empty()) {
        // Skipped when the snapshot is empty, as after a failed serialisation; the bars then stay
        // as they are.
        QelRestoreDockLayout(*manager, m_savedLayout);
    }
    // The snapshot belongs to one opening of the sheet, and the next one takes its own.
    m_savedLayout.clear();
    if (m_frame) {
        // Customise mode ends after the layout has been stored or restored. The frame is told
        // last, when the bars and the mode are final.
        m_frame->SetCustomizeMode(false);
        if (manager) manager->RequestLayout();
        m_frame->OnCustomizeSheetClosed();
    }
}

void CQelCustomizeSheet::OnDestroyWindow()
{
    // The page objects stay until RuzuSheet replaces them or the sheet is destroyed; only their
    // windows go here. They are null if the sheet was never opened.
    THDPropertySheet::OnDestroyWindow();
    if (m_themePage) m_themePage->DestroyWindow();
    if (m_toolbarPage) m_toolbarPage->DestroyWindow();
    if (m_skinPage) m_skinPage->DestroyWindow();
}
