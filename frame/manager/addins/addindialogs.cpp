/*
 * Implements two modal dialogs: one lists the registered add-ins, and the other registers a new
 * one or changes an existing one. The list dialog shows the entries that belong to the active
 * application and opens the register dialog for Add and Change. That dialog edits its own values,
 * probes the module file and, if it passes, writes the entry into the owner's list. All this
 * happens in memory: the list is saved only when the list dialog is closed with OK. Kind,
 * application and group depend on each other and are kept in step by one shared function.
 */
#include "frame/manager/addins/addindialogs.h"

#include "frame/manager/addins/addinprobe.h"
#include "platform/base/convert.h"
#include "platform/base/log.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <sys/stat.h>

namespace QelAddInDialogsImpl {

// Each row gives id, control, text, position, size and flags. Items with null text are filled in
// OnInitDialog. The width adds up as 12 + 600 + 12 = 624, so a wider list needs a wider template.
const QelDlgItem kAddInItems[] = {
    {kQelAddInHeader, QelDlgCtl::Static, nullptr, 12, 10, 600, 20, 0},
    {kQelAddInList, QelDlgCtl::List, nullptr, 12, 36, 600, 260, QEL_DLG_MULTISELECT},
    {kQelAddInAdd, QelDlgCtl::Button, u"&Add...", 12, 306, 96, 30, 0},
    {kQelAddInChange, QelDlgCtl::Button, u"&Change...", 114, 306, 96, 30, 0},
    {kQelAddInRemove, QelDlgCtl::Button, u"&Remove", 216, 306, 96, 30, 0},
    {kQelHelpButtonId, QelDlgCtl::Button, u"&Help", 12, 350, 86, 30, 0},
    {1, QelDlgCtl::Button, u"OK", 434, 350, 86, 30, QEL_DLG_DEFAULT},
    {2, QelDlgCtl::Button, u"Cancel", 526, 350, 86, 30, 0},
};
const QelDlgTemplate kAddInTemplate = {22237, u"Add-ins", 624, 390, kAddInItems, std::size(kAddInItems)};

const QelDlgItem kRegisterItems[] = {
    {kQelRegisterKindLabel, QelDlgCtl::Static, u"&Kind:", 12, 16, 90, 20, 0},
    {kQelRegisterKindCombo, QelDlgCtl::Combo, nullptr, 104, 10, 330, 30, 0},
    {22288, QelDlgCtl::Static, u"&Name:", 12, 56, 90, 20, 0},
    {kQelRegisterNameEdit, QelDlgCtl::Edit, nullptr, 104, 50, 330, 30, 0},
    {22289, QelDlgCtl::Static, u"&Path:", 12, 96, 90, 20, 0},
    {kQelRegisterPathEdit, QelDlgCtl::Edit, nullptr, 104, 90, 290, 30, 0},
    {kQelRegisterBrowse, QelDlgCtl::Button, u"...", 398, 90, 36, 30, 0},
    {22291, QelDlgCtl::Static, u"Group:", 12, 136, 90, 20, 0},
    {kQelRegisterGroupText, QelDlgCtl::Static, nullptr, 104, 136, 330, 20, 0},
    {kQelRegisterInUse, QelDlgCtl::Radio, u"&In use", 104, 166, 120, 24, 0},
    {kQelRegisterNotInUse, QelDlgCtl::Radio, u"N&ot in use", 230, 166, 120, 24, 0},
    {kQelRegisterOK, QelDlgCtl::Button, u"OK", 256, 206, 86, 30, 0},
    {kQelRegisterCancel, QelDlgCtl::Button, u"Cancel", 348, 206, 86, 30, 0},
};
const QelDlgTemplate kRegisterTemplate = {22238, u"Add-in",      446,
                                          246,   kRegisterItems, std::size(kRegisterItems)};

// The pair of zeros ends the table, which carries no count; new pairs go before it.
const QelHelpIdPair kAddInHelp[] = {{22293, 12509}, {1, 12507},     {2, 12508}, {22220, 12510},
                                    {22221, 12511}, {22222, 12512}, {0, 0}};
const QelHelpIdPair kRegisterHelp[] = {{22204, 10118}, {22206, 10119}, {22288, 12513}, {22289, 12514},
                                       {22220, 12515}, {22291, 12516}, {22290, 12517}, {22292, 12518},
                                       {22275, 12519}, {22276, 12520}, {22294, 12521}, {0, 0}};

// Limits in characters for the two edit fields. OnBrowse applies the path limit itself to the
// chosen file.
constexpr size_t kMaxName = 259;
constexpr size_t kMaxPath = 260;

// Puts the argument in place of the first "%s" only. This is no printf: other percent signs stay
// as they are, and a text without "%s" is returned without the argument.
std::u16string ApplyFormat(UINT formatId, const std::u16string& argument)
{
    const std::u16string format = QelDialogText(formatId);
    const size_t at = format.find(u"%s");
    return at == std::u16string::npos ? format : format.substr(0, at) + argument + format.substr(at + 2);
}

// The texts of the six kinds are consecutive, so kind 2 uses 21342 + 2 = 21344. The group texts
// start right after them at 21348, which leaves no room for a seventh kind.
std::u16string KindText(int kind, int application)
{
    return kind >= 0 && kind <= 5 ? ApplyFormat(UINT(21342 + kind), QelAddInApplicationName(application))
                                  : std::u16string();
}

std::u16string StatusText(int status)
{
    // Indexed by status. These ids are not consecutive, so they need a table where the kinds can
    // be computed.
    static const UINT ids[] = {21353, 21354, 21368, 21355, 21370};
    return status >= 0 && status <= 4 ? QelDialogText(ids[status]) : std::u16string();
}

// Only a regular file counts: an empty path, a folder or a failed stat gives false. stat follows
// symbolic links, so a link to a file passes.
bool FileExists(const std::u16string& path)
{
    struct stat info
    {};
    return !path.empty() && stat(QelUtf16ToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace QelAddInDialogsImpl

using namespace QelAddInDialogsImpl;

// The class name must match exactly. Any other window gives 0, for which FillList shows the
// entries of all six codes.
int QelAddInApplicationCode(const std::u16string& windowClass)
{
    if (windowClass == u"DruApp : 8.0") return 1;
    if (windowClass == u"VintuApp : 8.0") return 2;
    if (windowClass == u"ZorFrame_8") return 3;
    return 0;
}

std::u16string QelAddInApplicationName(int code)
{
    return code >= 0 && code <= 6 ? QelDialogText(UINT(21333 + code)) : std::u16string();
}

// Brings application and group in line with the kind. Kinds 0 to 3 go with applications 1 to 3,
// kinds 4 and 5 with the same applications shifted to 4 to 6. Kind 4 with application 2 gives
// application 5 and group 2; going back to kind 0 gives application 2 and group 0. Application 0
// is not shifted, and a kind outside 0 to 5 changes nothing.
void QelNormalizeAddIn(int kind, int& application, int& group)
{
    if ((kind == 4 || kind == 5) && application >= 1 && application <= 3) application += 3;
    if (kind >= 0 && kind <= 3 && application >= 4 && application <= 6) application -= 3;
    if (kind == 2 || kind == 3)
        group = 1;
    else if (kind == 4)
        group = 2;
    else if (kind == 5)
        group = 3;
    else if (kind == 0 || kind == 1)
        group = 0;
}

// ---------------------------------------------------------------------------
// The add-in dialog

CQelAddInDlg::CQelAddInDlg(const std::u16string& activeWindowClass, bool readList)
    : TZorDialogEx(&kAddInTemplate), m_application(QelAddInApplicationCode(activeWindowClass))
{
    if (readList) m_list.Read();
}

std::u16string CQelAddInDlg::GetCLSID() const
{
    return u"{BFEBC1D6-F974-40BE-85F3-DF0207CFCEB5}";
}

std::u16string CQelAddInDlg::GetHelpTopicPath() const
{
    return u"/tools/add-in/add-in.htm";
}

const QelHelpIdPair* CQelAddInDlg::GetHelpIdMap() const
{
    return kAddInHelp;
}

BOOL CQelAddInDlg::OnInitDialog()
{
    SetItemText(kQelAddInHeader, ApplyFormat(21364, QelAddInApplicationName(m_application)));
    // The columns stand in the order in which FillList writes its cells: name, kind, in use, path
    // and status.
    SetColumns(kQelAddInList, {{QelDialogText(21329), 100},
                               {QelDialogText(21328), 120},
                               {QelDialogText(21327), 80},
                               {QelDialogText(21330), 250},
                               {QelDialogText(21332), 200}});
    FillList();
    if (GetRowCount(kQelAddInList) > 0) SetCurSel(kQelAddInList, 0);
    // Comes after the selection, because FillList enables the buttons by row count and this call
    // sets them by what is selected.
    UpdateButtons();
    return TRUE;
}

// A row's data holds the entry's index, since filtering and grouping make row numbers differ from
// it. The pointer leads into the list's own storage, so it must not be used after the list has
// changed.
const QelAddInModule* CQelAddInDlg::GetRowEntry(int row) const
{
    const QelDlgRow* entry = GetRow(kQelAddInList, row);
    if (!entry || entry->data < 0 || size_t(entry->data) >= m_list.GetEntries().size()) return nullptr;
    return &m_list.GetEntries()[size_t(entry->data)];
}

void CQelAddInDlg::FillList()
{
    ResetRows(kQelAddInList);
    std::vector<int> codes;
    // Application 1 also shows code 4, the code its add-ins get when they are of kind 4 or 5.
    // Applications 2 and 3 need no such partner, as the register dialog offers them no kind above
    // 2.
    if (m_application == 1)
        codes = {1, 4};
    else if (m_application == 2 || m_application == 3)
        codes = {m_application};
    else
        codes = {1, 2, 3, 4, 5, 6};
    const std::vector<QelAddInModule>& entries = m_list.GetEntries();
    // The codes form the outer loop, so rows are grouped by application and keep the list's order
    // within a group.
    for (const int code : codes)
        for (size_t i = 0; i < entries.size(); ++i) {
            const QelAddInModule& e = entries[i];
            // Removed entries stay in the list but get no row.
            if (e.application != code || e.status == kQelAddInRemoved) continue;
            AddRow(kQelAddInList,
                   QelDlgRow{{e.name, KindText(e.kind, e.application), QelDialogText(e.inUse ? 21341 : 21340),
                              e.path, StatusText(e.status)},
                             intptr_t(i),
                             false,
                             false});
        }
    // A filled list offers Change and Remove whenever it has rows; a click
    // in it then follows the selection.
    const bool rows = GetRowCount(kQelAddInList) > 0;
    EnableItem(kQelAddInChange, rows);
    EnableItem(kQelAddInRemove, rows);
}

void CQelAddInDlg::UpdateButtons()
{
    const bool any = !GetSelectedRows(kQelAddInList).empty();
    EnableItem(kQelAddInChange, any);
    EnableItem(kQelAddInRemove, any);
}

// Returns the selected row, or -1 after telling the user that none or more than one is selected.
// The list allows multiple selection, but Change and Remove work on one entry.
int CQelAddInDlg::SingleSelection()
{
    const std::vector<int> rows = GetSelectedRows(kQelAddInList);
    if (rows.size() == 1) return rows[0];
    MessageBox(QelDialogText(rows.empty() ? 21324 : 21325), u"", MB_OK | MB_ICONEXCLAMATION);
    return -1;
}

void CQelAddInDlg::OnAdd()
{
    QelAddInModule entry;
    entry.application = m_application;
    entry.inUse = true;
    // Application 3 starts with kind 1 because that is the only kind the register dialog offers
    // it.
    entry.kind = m_application == 3 || m_application == 6 ? 1 : 0;
    const int before = GetRowCount(kQelAddInList);
    CQelAddInRegisterDlg dialog(this, true, entry);
    if (dialog.DoModal(GetOwner()) != IDOK) return;
    FillList();
    // The old row count is the index of a row added at the end. The minimum keeps it in range if
    // the list did not grow; an empty list gives -1.
    SetCurSel(kQelAddInList, std::min(before, GetRowCount(kQelAddInList) - 1));
    UpdateButtons();
}

void CQelAddInDlg::OnChange()
{
    const int row = SingleSelection();
    const QelAddInModule* entry = row >= 0 ? GetRowEntry(row) : nullptr;
    if (!entry) return;
    CQelAddInRegisterDlg dialog(this, false, *entry);
    if (dialog.DoModal(GetOwner()) != IDOK) return;
    FillList();
    // Selects by row number again, as the entry pointer may no longer hold once the dialog has
    // changed the list.
    SetCurSel(kQelAddInList, std::min(row, GetRowCount(kQelAddInList) - 1));
    UpdateButtons();
}

void CQelAddInDlg::OnRemove()
{
    const int row = SingleSelection();
    const QelAddInModule* entry = row >= 0 ? GetRowEntry(row) : nullptr;
    if (!entry) return;
    if (MessageBox(QelDialogText(21362), QelDialogText(21363), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    // A copy, because the pointer leads into the very list that MarkRemoved is about to change.
    const QelAddInModule removed = *entry;
    m_list.MarkRemoved(removed);
    FillList();
}

void CQelAddInDlg::OnCommand(int id, int code)
{
    switch (id) {
    case kQelAddInAdd:
        if (code == QEL_BN_CLICKED) OnAdd();
        return;
    case kQelAddInChange:
        if (code == QEL_BN_CLICKED) OnChange();
        return;
    case kQelAddInRemove:
        if (code == QEL_BN_CLICKED) OnRemove();
        return;
    case kQelAddInList:
        // Any change of the selection sets Change and Remove anew; a double click acts as Change.
        if (code == QEL_NM_CLICK || code == QEL_LVN_ITEMCHANGED)
            UpdateButtons();
        else if (code == QEL_NM_DBLCLK)
            OnChange();
        return;
    default:
        TZorDialogEx::OnCommand(id, code);
    }
}

void CQelAddInDlg::OnOK()
{
    // Nothing is written before OK, and a failed write is said, not
    // passed over: the dialog stays open.
    if (!m_list.Save()) {
        MessageBox(u"The add-in list could not be saved.", u"", MB_OK | MB_ICONHAND);
        return;
    }
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------
// The register dialog

CQelAddInRegisterDlg::CQelAddInRegisterDlg(CQelAddInDlg* owner, bool registerMode,
                                           const QelAddInModule& entry)
    : TZorDialogEx(&kRegisterTemplate), m_owner(owner), m_register(registerMode), m_changed(entry),
      m_values(entry)
{}

std::u16string CQelAddInRegisterDlg::GetCLSID() const
{
    return u"{BFEBC1D6-82EC-4DAC-B62A-875D46C68D79}";
}

std::u16string CQelAddInRegisterDlg::GetHelpTopicPath() const
{
    return m_register ? u"/tools/add-in/add-in(register).htm" : u"/tools/add-in/add-in(change).htm";
}

const QelHelpIdPair* CQelAddInRegisterDlg::GetHelpIdMap() const
{
    return kRegisterHelp;
}

BOOL CQelAddInRegisterDlg::OnInitDialog()
{
    if (m_register) {
        SetItemText(kQelRegisterOK, QelDialogText(21371));
        SetWindowText(QelDialogText(21365));
    } else {
        // An existing entry keeps its kind: the combo box is filled and selected as usual but
        // cannot be changed.
        EnableItem(kQelRegisterKindCombo, false);
        EnableItem(kQelRegisterKindLabel, false);
        SetItemText(kQelRegisterOK, QelDialogText(21372));
        SetWindowText(QelDialogText(21366));
    }
    SetTextLimit(kQelRegisterNameEdit, int(kMaxName));
    SetTextLimit(kQelRegisterPathEdit, int(kMaxPath));
    std::vector<int> kinds;
    const int code = m_values.application;
    // The kinds each application may register. Codes 5 and 6 are the shifted forms of 2 and 3 and
    // get the same choice.
    if (code == 2 || code == 5)
        kinds = {0, 1, 2};
    else if (code == 3 || code == 6)
        kinds = {1};
    else
        kinds = {0, 1, 2, 3, 4, 5};
    for (const int kind : kinds)
        AddRow(kQelRegisterKindCombo, QelDlgRow{{KindText(kind, code)}, kind, false, false});
    SetCheck(m_values.inUse ? kQelRegisterInUse : kQelRegisterNotInUse, true);
    // Finds the row by its data, since the row number need not equal the kind: with only kind 1 on
    // offer, it stands in row 0.
    SetCurSel(kQelRegisterKindCombo, FindRowData(kQelRegisterKindCombo, m_values.kind));
    Normalize();
    SetItemText(kQelRegisterNameEdit, m_values.name);
    SetItemText(kQelRegisterPathEdit, m_values.path);
    UpdateOK();
    return TRUE;
}

// Has to run after each change of m_values.kind, so that application, group and the group text on
// screen agree with it. Group 2, for instance, shows text 21350.
void CQelAddInRegisterDlg::Normalize()
{
    QelNormalizeAddIn(m_values.kind, m_values.application, m_values.group);
    SetItemText(kQelRegisterGroupText,
                m_values.group >= 0 && m_values.group <= 3
                    ? ApplyFormat(UINT(21348 + m_values.group), QelAddInApplicationName(m_values.application))
                    : std::u16string());
}

void CQelAddInRegisterDlg::UpdateOK()
{
    EnableItem(kQelRegisterOK,
               !GetItemText(kQelRegisterNameEdit).empty() && !GetItemText(kQelRegisterPathEdit).empty());
}

void CQelAddInRegisterDlg::OnBrowse()
{
    std::vector<std::u16string> chosen;
    std::vector<QelFileFilter> filters;
    // The filter text: name|patterns|name|patterns|...
    const std::u16string text = QelDialogText(21361);
    std::vector<std::u16string> parts;
    size_t from = 0;
    // Only text ended by a bar becomes a part, so the filter text needs its closing bar.
    // "A|*.a|B|*.b|" gives four parts and two filters; without the last bar, the second filter
    // would be lost.
    for (size_t at = text.find(u'|'); at != std::u16string::npos; at = text.find(u'|', from)) {
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].empty()) filters.push_back(QelFileFilter{parts[i], {parts[i + 1]}});
    // A cancelled dialog leaves the path field as it was.
    if (!QelRunOpenFileDialog(GetOwner(), QelDialogText(21367).c_str(), filters, chosen) || chosen.empty())
        return;
    SetItemText(kQelRegisterPathEdit, chosen[0].substr(0, kMaxPath));
    UpdateOK();
}

// Reads the controls, checks the module and stores the entry with the owner. If the check fails,
// the dialog stays open with the input intact.
void CQelAddInRegisterDlg::OnRegister()
{
    m_values.name = GetItemText(kQelRegisterNameEdit);
    m_values.path = GetItemText(kQelRegisterPathEdit);
    m_values.inUse = GetCheck(kQelRegisterInUse);
    // Without a selected row, the kind already held is kept.
    if (const QelDlgRow* row = GetRow(kQelRegisterKindCombo, GetCurSel(kQelRegisterKindCombo)))
        m_values.kind = int(row->data);
    Normalize();
    // Starts as missing, so a path that is no regular file is refused without being probed.
    int status = kQelAddInMissing;
    if (FileExists(m_values.path)) {
        int kind = m_values.kind; // the probe's change of kind is not kept
        status = QelProbeAddInModule(QelUtf16ToUtf8(m_values.path), kind);
    }
    if (status == kQelAddInMissing || status == kQelAddInInvalid) {
        MessageBox(m_values.path + u"\n" + QelDialogText(21355), u"", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Only missing and invalid are refused above; any other probe result is stored as ready.
    m_values.status = kQelAddInReady;
    if (m_owner) {
        // This changes the owner's list in memory. Cancel in the list dialog can still drop it,
        // since only that dialog's OnOK saves.
        if (m_register)
            m_owner->GetList().AddEntry(m_values);
        else
            m_owner->GetList().ReplaceEntry(m_values, m_changed);
    }
    // IDOK makes the list dialog refill its rows; any other result leaves them alone.
    EndDialog(IDOK);
}

void CQelAddInRegisterDlg::OnCommand(int id, int code)
{
    switch (id) {
    case kQelRegisterKindCombo:
        if (code == QEL_CBN_SELCHANGE)
            if (const QelDlgRow* row = GetRow(id, GetCurSel(id))) {
                // Taken over at once so that the group text follows the choice; OnRegister reads
                // the combo box again.
                m_values.kind = int(row->data);
                Normalize();
            }
        return;
    case kQelRegisterInUse:
        // Provisional like the kind: OnRegister takes the final value from the radio button.
        m_values.inUse = true;
        return;
    case kQelRegisterNotInUse:
        m_values.inUse = false;
        return;
    case kQelRegisterNameEdit:
    case kQelRegisterPathEdit:
        if (code == QEL_EN_CHANGE) UpdateOK();
        return;
    case kQelRegisterBrowse:
        if (code == QEL_BN_CLICKED) OnBrowse();
        return;
    case kQelRegisterOK:
        if (code == QEL_BN_CLICKED) OnRegister();
        return;
    case kQelRegisterCancel:
        // Nothing has reached the owner's list by now, so there is nothing to undo.
        if (code == QEL_BN_CLICKED) EndDialog(IDCANCEL);
        return;
    default:
        TZorDialogEx::OnCommand(id, code);
    }
}
