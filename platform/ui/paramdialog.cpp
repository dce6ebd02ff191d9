/*
 * Keeps a dialog's state (texts, checks, rows, tabs, focus) in Control records built from a
 * template, with a toolkit view as an optional mirror. Program-side setters change a record and
 * push it to the view, mostly through Refresh. The User methods apply input to the record and then
 * report it through OnCommand, OnOK or OnCancel. The getters read the records alone, so a dialog
 * also works without a view, as it does under the run hook. Build has to come first; DestroyWindow
 * drops the view but leaves the records readable.
 */
#include "platform/ui/paramdialog.h"

#include "platform/base/convert.h"
#include "platform/ui/dialogtransparency.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/ui.h"
#include "platform/win/window.h"

#include <glib.h>

#include <algorithm>

namespace QelParamDialogImpl {

// A static inside a function is made on first use, so a hook can be set during another file's
// static initialisation. An empty hook means the normal path.
QelDialogRunHook& RunHook()
{
    static QelDialogRunHook hook;
    return hook;
}

QelDialogMessageBoxHook& BoxHook()
{
    static QelDialogMessageBoxHook hook;
    return hook;
}

QelSimpleInputHook& InputHook()
{
    static QelSimpleInputHook hook;
    return hook;
}

// Decides which kinds can be tab stops; a kind not listed, such as Static, is passed over when the
// first focus is chosen.
bool TakesFocus(QelDlgCtl kind)
{
    switch (kind) {
    case QelDlgCtl::Button:
    case QelDlgCtl::Check:
    case QelDlgCtl::Radio:
    case QelDlgCtl::Edit:
    case QelDlgCtl::Combo:
    case QelDlgCtl::CheckList:
    case QelDlgCtl::List:
    case QelDlgCtl::Tabs:
        return true;
    default:
        return false;
    }
}

// Guards AddRow and InsertRow. The other row methods need no such test, since a control of another
// kind has no rows and every index is out of range.
bool HasRows(QelDlgCtl kind)
{
    return kind == QelDlgCtl::Combo || kind == QelDlgCtl::CheckList || kind == QelDlgCtl::List;
}

} // namespace QelParamDialogImpl

using namespace QelParamDialogImpl;

// ---------------------------------------------------------------------------
// The dialog

CQelParamDialogEx::CQelParamDialogEx(const QelDlgTemplate* dialogTemplate) : m_template(dialogTemplate)
{
    if (m_template && m_template->caption) m_caption = m_template->caption;
}

// A derived class's part is already gone here, so its overrides are not reached. One that needs
// its own teardown has to call DestroyWindow earlier.
CQelParamDialogEx::~CQelParamDialogEx()
{
    DestroyWindow();
}

// Refuses to run while the dialog exists, but may run again after DestroyWindow: it refills the
// controls and resets the result and focus, so one object can be shown several times.
bool CQelParamDialogEx::Build(HWND owner)
{
    if (m_created || !m_template) return false;
    m_owner = owner;
    m_controls.clear();
    for (size_t i = 0; i < m_template->count; ++i) {
        Control c;
        c.item = m_template->items[i];
        // A template item without text gets an empty string, as a null pointer must not reach the
        // string's assignment.
        c.text = c.item.text ? c.item.text : u"";
        c.visible = !(c.item.style & QEL_DLG_HIDDEN);
        c.enabled = !(c.item.style & QEL_DLG_DISABLED);
        m_controls.push_back(std::move(c));
    }
    m_created = true;
    m_ended = false;
    m_result = 0;
    m_focus = 0;
    // Takes the first tab stop in template order, so the order of the items decides the starting
    // focus. It stays 0 when there is none.
    for (int id : GetTabStopItems()) {
        m_focus = id;
        break;
    }
    return true;
}

// Succeeds without a toolkit too: the dialog then exists as records only, and OnInitDialog still
// runs.
bool CQelParamDialogEx::Create(HWND owner)
{
    if (!Build(owner)) return false;
    if (IQelUiToolkit* toolkit = QelUiToolkit()) {
        toolkit->MakeParamDialogView(*this);
        // The view first gets the template's state; setters called in OnInitDialog then refresh
        // what they change.
        for (const Control& c : m_controls)
            Refresh(c.item.id);
    }
    OnInitDialog();
    return true;
}

// A page is a dialog of its own that shares the sheet's owner. It gets widgets only if the sheet
// has a view, and counts as created even when none were made.
bool CQelParamDialogEx::CreatePage(CQelParamDialogEx& sheet, int tabsId, int tabIndex)
{
    if (!Build(sheet.GetOwner())) return false;
    if (sheet.m_view && QelUiWidgetToolkit()->MakeParamDialogPage(*this, sheet, tabsId, tabIndex))
        for (const Control& c : m_controls)
            Refresh(c.item.id);
    m_visible = true;
    OnInitDialog();
    return true;
}

int CQelParamDialogEx::DoModal(HWND owner)
{
    // With a run hook set, no toolkit view is made; the hook takes the place of the user and
    // drives the records.
    if (RunHook()) {
        if (!Build(owner)) return -1;
        m_modal = true;
        OnInitDialog();
        const int result = RunHook()(*this);
        // A result given to EndDialog wins over the hook's own: after EndDialog(1), a hook that
        // returns 2 still yields 1.
        const int end = m_ended ? m_result : result;
        m_modal = false;
        DestroyWindow();
        return end;
    }
    IQelUiToolkit* toolkit = QelUiToolkit();
    // Having no toolkit reads as a cancel, while a dialog that cannot be built answers -1.
    if (!toolkit) return IDCANCEL;
    if (!Create(owner)) return -1;
    m_modal = true;
    // The owner takes no input while the dialog runs, and hears of it.
    const bool ownerWasDisabled = owner && ::EnableWindow(owner, FALSE);
    toolkit->RunParamDialogModal(*this);
    // An owner that was disabled before the call, for example by an outer dialog, stays disabled.
    if (owner && !ownerWasDisabled) ::EnableWindow(owner, TRUE);
    m_modal = false;
    // Taken before the teardown, so nothing done in OnDestroyWindow can change the answer.
    const int result = m_result;
    DestroyWindow();
    return result;
}

// The null window leaves no owner to disable; the owning dialog is known through m_ownerDialog,
// which is set just for the length of the call.
int CQelParamDialogEx::DoModal(CQelParamDialogEx& ownerDialog)
{
    m_ownerDialog = &ownerDialog;
    const int result = DoModal(HWND(nullptr));
    m_ownerDialog = nullptr;
    return result;
}

void CQelParamDialogEx::EndDialog(int result)
{
    // Stored before the loop is told to quit, because DoModal reads it once the loop returns.
    m_result = result;
    m_ended = true;
    if (m_view && QelUiWidgetToolkit()->QuitParamDialogLoop(*this)) return;
    // A modal dialog is left for DoModal to tear down; a modeless one is hidden but stays created
    // until DestroyWindow.
    if (!m_modal) ShowWindow(false);
}

// The m_created test makes a second call harmless, as when the destructor follows DoModal.
// OnDestroyWindow runs while the view still exists, so it can still use the controls.
void CQelParamDialogEx::DestroyWindow()
{
    if (!m_created) return;
    OnDestroyWindow();
    if (m_view) QelUiWidgetToolkit()->DropParamDialogView(*this);
    m_created = false;
    m_visible = false;
}

void CQelParamDialogEx::ShowWindow(bool show)
{
    if (!m_created) return;
    m_visible = show;
    if (m_view) QelUiWidgetToolkit()->ShowParamDialogView(*this, show);
}

double CQelParamDialogEx::GetWindowOpacity()
{
    return IsAutoTransparent() ? GetDialogDefaultTransparencyManager().GetWindowOpacity() : 1.0;
}

void CQelParamDialogEx::CenterWindowEx()
{
    if (m_view) QelUiWidgetToolkit()->CenterParamDialog(*this);
}

void CQelParamDialogEx::SetWindowText(const std::u16string& text)
{
    m_caption = text;
    if (m_view) QelUiWidgetToolkit()->SetParamDialogTitle(*this);
}

// Leaves the controls' own enabled flags alone, so enabling the dialog again brings back the
// earlier mix.
void CQelParamDialogEx::EnableWindow(bool enable)
{
    m_windowEnabled = enable;
    if (m_view) QelUiWidgetToolkit()->EnableParamDialog(*this);
}

// ---------------------------------------------------------------------------
// Controls

CQelParamDialogEx::Control* CQelParamDialogEx::FindControl(int id)
{
    // The first control with the id wins, so a later duplicate cannot be reached by id. The
    // pointer holds until Build refills the list.
    for (Control& c : m_controls)
        if (c.item.id == id) return &c;
    return nullptr;
}

const CQelParamDialogEx::Control* CQelParamDialogEx::FindControl(int id) const
{
    for (const Control& c : m_controls)
        if (c.item.id == id) return &c;
    return nullptr;
}

void CQelParamDialogEx::Refresh(int id)
{
    if (!m_view) return;
    const Control* c = FindControl(id);
    if (!c) return;
    // Marks the change as coming from the program while the view is set. A counter, unlike a flag,
    // stays non-zero until the outermost of several nested updates is done.
    ++m_updating;
    QelUiWidgetToolkit()->ShowParamDialogControl(*this, *c);
    --m_updating;
}

bool CQelParamDialogEx::HasItem(int id) const
{
    return FindControl(id) != nullptr;
}

// An unknown id also answers Static; HasItem tells the two apart.
QelDlgCtl CQelParamDialogEx::GetItemKind(int id) const
{
    const Control* c = FindControl(id);
    return c ? c->item.kind : QelDlgCtl::Static;
}

void CQelParamDialogEx::SetItemText(int id, const std::u16string& text)
{
    if (Control* c = FindControl(id)) {
        // The limit counts UTF-16 units and 0 means none: with a limit of 3, "abcd" is stored as
        // "abc".
        c->text = c->limit > 0 && int(text.size()) > c->limit ? text.substr(0, size_t(c->limit)) : text;
        Refresh(id);
    }
}

// A combo answers the first cell of its selected row, and falls back on its own text when no row
// is selected or the row has no cells.
std::u16string CQelParamDialogEx::GetItemText(int id) const
{
    const Control* c = FindControl(id);
    if (!c) return {};
    if (c->item.kind == QelDlgCtl::Combo) {
        const int sel = GetCurSel(id);
        if (sel >= 0 && !c->rows[size_t(sel)].cells.empty()) return c->rows[size_t(sel)].cells[0];
    }
    return c->text;
}

void CQelParamDialogEx::EnableItem(int id, bool enable)
{
    if (Control* c = FindControl(id); c && c->enabled != enable) {
        c->enabled = enable;
        Refresh(id);
    }
}

bool CQelParamDialogEx::IsItemEnabled(int id) const
{
    const Control* c = FindControl(id);
    return c && c->enabled;
}

void CQelParamDialogEx::ShowItem(int id, bool show)
{
    if (Control* c = FindControl(id); c && c->visible != show) {
        c->visible = show;
        Refresh(id);
    }
}

bool CQelParamDialogEx::IsItemVisible(int id) const
{
    const Control* c = FindControl(id);
    return c && c->visible;
}

// Sets this one control and sends no command. Unlike UserClick it does not clear the other radio
// buttons, so the caller has to do that.
void CQelParamDialogEx::SetCheck(int id, bool checked)
{
    if (Control* c = FindControl(id)) {
        c->checked = checked;
        Refresh(id);
    }
}

bool CQelParamDialogEx::GetCheck(int id) const
{
    const Control* c = FindControl(id);
    return c && c->checked;
}

void CQelParamDialogEx::SetTextLimit(int id, int limit)
{
    if (Control* c = FindControl(id)) {
        c->limit = std::max(0, limit);
        // Text already there is shortened at once, not at the next change. A negative limit was
        // turned into 0, no limit.
        if (c->limit > 0 && int(c->text.size()) > c->limit) c->text.resize(size_t(c->limit));
        Refresh(id);
    }
}

int CQelParamDialogEx::GetTextLimit(int id) const
{
    const Control* c = FindControl(id);
    return c ? c->limit : 0;
}

void CQelParamDialogEx::SetFocusItem(int id)
{
    if (!FindControl(id)) return;
    m_focus = id;
    if (m_view) QelUiWidgetToolkit()->FocusParamDialogControl(*this, id);
}

// Worked out afresh on each call, so hidden or disabled controls drop out and return as their
// flags change.
std::vector<int> CQelParamDialogEx::GetTabStopItems() const
{
    std::vector<int> ids;
    for (const Control& c : m_controls)
        if (c.visible && c.enabled && TakesFocus(c.item.kind)) ids.push_back(c.item.id);
    return ids;
}

// Columns go to the view by a call of their own, not by Refresh, and are kept in the record even
// without a view.
void CQelParamDialogEx::SetColumns(int id, const std::vector<std::pair<std::u16string, int>>& columns)
{
    if (Control* c = FindControl(id)) {
        c->columns = columns;
        if (m_view) QelUiWidgetToolkit()->SetParamDialogColumns(*this, *c);
    }
}

int CQelParamDialogEx::AddRow(int id, QelDlgRow row)
{
    Control* c = FindControl(id);
    if (!c || !HasRows(c->item.kind)) return -1;
    c->rows.push_back(std::move(row));
    Refresh(id);
    return int(c->rows.size()) - 1;
}

// An index equal to the row count appends. The selected flag is part of the row, so inserting at 0
// while row 2 is selected makes GetCurSel answer 3.
bool CQelParamDialogEx::InsertRow(int id, int index, QelDlgRow row)
{
    Control* c = FindControl(id);
    if (!c || !HasRows(c->item.kind) || index < 0 || index > int(c->rows.size())) return false;
    c->rows.insert(c->rows.begin() + index, std::move(row));
    Refresh(id);
    return true;
}

// Deleting the selected row takes its flag with it, and no neighbour is selected instead.
bool CQelParamDialogEx::DeleteRow(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || index < 0 || index >= int(c->rows.size())) return false;
    c->rows.erase(c->rows.begin() + index);
    Refresh(id);
    return true;
}

void CQelParamDialogEx::ResetRows(int id)
{
    if (Control* c = FindControl(id)) {
        c->rows.clear();
        Refresh(id);
    }
}

int CQelParamDialogEx::GetRowCount(int id) const
{
    const Control* c = FindControl(id);
    return c ? int(c->rows.size()) : 0;
}

const QelDlgRow* CQelParamDialogEx::GetRow(int id, int index) const
{
    const Control* c = FindControl(id);
    if (!c || index < 0 || index >= int(c->rows.size())) return nullptr;
    return &c->rows[size_t(index)];
}

bool CQelParamDialogEx::SetRowText(int id, int index, int column, const std::u16string& text)
{
    Control* c = FindControl(id);
    // Columns 0 to 16 are accepted, which bounds how far the resize below can grow a row.
    if (!c || index < 0 || index >= int(c->rows.size()) || column < 0 || column > 16) return false;
    auto& cells = c->rows[size_t(index)].cells;
    // Writing column 3 of a row with one cell grows it to four, with the cells between left empty.
    if (int(cells.size()) <= column) cells.resize(size_t(column) + 1);
    cells[size_t(column)] = text;
    Refresh(id);
    return true;
}

bool CQelParamDialogEx::SetRowCheck(int id, int index, bool checked)
{
    Control* c = FindControl(id);
    if (!c || index < 0 || index >= int(c->rows.size())) return false;
    c->rows[size_t(index)].checked = checked;
    Refresh(id);
    return true;
}

bool CQelParamDialogEx::GetRowCheck(int id, int index) const
{
    const QelDlgRow* row = GetRow(id, index);
    return row && row->checked;
}

// With several rows selected this is the lowest index; GetSelectedRows gives them all.
int CQelParamDialogEx::GetCurSel(int id) const
{
    const Control* c = FindControl(id);
    if (!c) return -1;
    for (size_t i = 0; i < c->rows.size(); ++i)
        if (c->rows[i].selected) return int(i);
    return -1;
}

// An index that matches no row, such as -1, clears the selection. No command is sent, unlike in
// UserSelectRow.
void CQelParamDialogEx::SetCurSel(int id, int index)
{
    Control* c = FindControl(id);
    if (!c) return;
    for (size_t i = 0; i < c->rows.size(); ++i)
        c->rows[i].selected = int(i) == index;
    Refresh(id);
}

// Leaves the other rows as they are, so a multiple selection can be built row by row.
void CQelParamDialogEx::SetRowSelected(int id, int index, bool selected)
{
    Control* c = FindControl(id);
    if (!c || index < 0 || index >= int(c->rows.size())) return;
    c->rows[size_t(index)].selected = selected;
    Refresh(id);
}

std::vector<int> CQelParamDialogEx::GetSelectedRows(int id) const
{
    std::vector<int> rows;
    if (const Control* c = FindControl(id))
        for (size_t i = 0; i < c->rows.size(); ++i)
            if (c->rows[i].selected) rows.push_back(int(i));
    return rows;
}

int CQelParamDialogEx::FindRowText(int id, const std::u16string& text, int column) const
{
    const Control* c = FindControl(id);
    if (!c || column < 0) return -1;
    for (size_t i = 0; i < c->rows.size(); ++i)
        if (int(c->rows[i].cells.size()) > column && c->rows[i].cells[size_t(column)] == text) return int(i);
    return -1;
}

int CQelParamDialogEx::FindRowData(int id, intptr_t data) const
{
    const Control* c = FindControl(id);
    if (!c) return -1;
    for (size_t i = 0; i < c->rows.size(); ++i)
        if (c->rows[i].data == data) return int(i);
    return -1;
}

void CQelParamDialogEx::SetComboText(int id, const std::u16string& text)
{
    if (Control* c = FindControl(id)) {
        // Cleared first because GetItemText prefers a selected row to the control's text and would
        // go on answering the old row.
        for (QelDlgRow& row : c->rows)
            row.selected = false;
        c->text = text;
        Refresh(id);
    }
}

// Turning redraw off just sets the flag in the record that Refresh hands to the toolkit. Turning
// it on pushes the control once with all changes made meanwhile.
void CQelParamDialogEx::SetRedraw(int id, bool redraw)
{
    if (Control* c = FindControl(id)) {
        c->redraw = redraw;
        if (redraw) Refresh(id);
    }
}

void CQelParamDialogEx::RedrawItem(int id)
{
    Refresh(id);
}

int CQelParamDialogEx::AddTab(int id, const std::u16string& title)
{
    Control* c = FindControl(id);
    if (!c || c->item.kind != QelDlgCtl::Tabs) return -1;
    c->tabs.push_back(title);
    if (m_view) {
        // Counted as a program change, as in Refresh, for whatever the view reports while the tab
        // is added.
        ++m_updating;
        QelUiWidgetToolkit()->AddParamDialogTab(*this, id, title);
        --m_updating;
    }
    return int(c->tabs.size()) - 1;
}

bool CQelParamDialogEx::RemoveTab(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || index < 0 || index >= int(c->tabs.size())) return false;
    c->tabs.erase(c->tabs.begin() + index);
    // Keeps the selection in range: with three tabs and the last selected, removing it leaves two
    // and moves the selection from 2 to 1. Removing the sole tab gives -1, no tab.
    if (c->selectedTab >= int(c->tabs.size())) c->selectedTab = int(c->tabs.size()) - 1;
    if (m_view) {
        ++m_updating;
        QelUiWidgetToolkit()->RemoveParamDialogTab(*this, id, index);
        --m_updating;
    }
    return true;
}

int CQelParamDialogEx::GetTabCount(int id) const
{
    const Control* c = FindControl(id);
    return c ? int(c->tabs.size()) : 0;
}

// Accepts -1 to select no tab, which UserSelectTab refuses. No command is sent.
void CQelParamDialogEx::SelectTab(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || index < -1 || index >= int(c->tabs.size())) return;
    c->selectedTab = index;
    Refresh(id);
}

int CQelParamDialogEx::GetSelectedTab(int id) const
{
    const Control* c = FindControl(id);
    return c ? c->selectedTab : -1;
}

std::u16string CQelParamDialogEx::GetTabTitle(int id, int index) const
{
    const Control* c = FindControl(id);
    if (!c || index < 0 || index >= int(c->tabs.size())) return {};
    return c->tabs[size_t(index)];
}

// ---------------------------------------------------------------------------
// The user's actions

void CQelParamDialogEx::UserClick(int id)
{
    Control* c = FindControl(id);
    if (!c || !c->enabled || !c->visible) return;
    if (c->item.kind == QelDlgCtl::Check) {
        c->checked = !c->checked;
        Refresh(id);
    } else if (c->item.kind == QelDlgCtl::Radio) {
        // All radio buttons of the dialog form one group. With A on and B clicked, A goes off, B
        // goes on and both are refreshed, while C, already off, is skipped.
        for (Control& other : m_controls)
            if (other.item.kind == QelDlgCtl::Radio && other.checked != (&other == c)) {
                other.checked = &other == c;
                Refresh(other.item.id);
            }
    } else if (c->item.kind != QelDlgCtl::Button) {
        return;
    }
    // The ids 1 and 2 are the values of IDOK and IDCANCEL. Just buttons are diverted, so a check
    // box with id 1 still reports through OnCommand.
    if (c->item.kind == QelDlgCtl::Button && id == 1)
        OnOK();
    else if (c->item.kind == QelDlgCtl::Button && id == 2)
        OnCancel();
    else
        OnCommand(id, QEL_BN_CLICKED);
}

void CQelParamDialogEx::UserSetText(int id, const std::u16string& text)
{
    Control* c = FindControl(id);
    if (!c || c->item.kind != QelDlgCtl::Edit || !c->enabled) return;
    // The record changes before OnCommand, so a handler calling GetItemText reads the new text,
    // cut to the limit.
    c->text = c->limit > 0 && int(text.size()) > c->limit ? text.substr(0, size_t(c->limit)) : text;
    OnCommand(id, QEL_EN_CHANGE);
}

void CQelParamDialogEx::UserSelectRow(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || !c->enabled || index < 0 || index >= int(c->rows.size())) return;
    const std::vector<int> before = GetSelectedRows(id);
    // Choosing the row that is already the sole selection reports nothing. With several rows
    // selected, choosing one of them is still a change.
    if (before.size() == 1 && before[0] == index) return;
    for (size_t i = 0; i < c->rows.size(); ++i)
        c->rows[i].selected = int(i) == index;
    OnCommand(id, c->item.kind == QelDlgCtl::Combo ? QEL_CBN_SELCHANGE : QEL_LVN_ITEMCHANGED);
}

void CQelParamDialogEx::UserSelectRows(int id, const std::vector<int>& rows)
{
    Control* c = FindControl(id);
    if (!c || !c->enabled || c->item.kind == QelDlgCtl::Combo) return;
    // GetSelectedRows lists rows in ascending order, so callers should do the same: {2, 1} is
    // taken as a change even when rows 1 and 2 are already selected.
    if (rows == GetSelectedRows(id)) return;
    for (QelDlgRow& row : c->rows)
        row.selected = false;
    for (int i : rows)
        if (i >= 0 && i < int(c->rows.size())) c->rows[size_t(i)].selected = true;
    OnCommand(id, QEL_LVN_ITEMCHANGED);
}

void CQelParamDialogEx::UserToggleRow(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || !c->enabled || c->item.kind != QelDlgCtl::CheckList || index < 0 ||
        index >= int(c->rows.size()))
        return;
    // Toggling also selects the row, so a handler of the command can find it with GetCurSel.
    for (size_t i = 0; i < c->rows.size(); ++i)
        c->rows[i].selected = int(i) == index;
    c->rows[size_t(index)].checked = !c->rows[size_t(index)].checked;
    Refresh(id);
    OnCommand(id, QEL_CLN_CHECKCHANGE);
}

// OnCommand carries no row, so index is used just for the range check. A handler learns the row
// from the selection, which has to be set beforehand.
void CQelParamDialogEx::UserDoubleClick(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || !c->enabled || index < 0 || index >= int(c->rows.size())) return;
    OnCommand(id, QEL_NM_DBLCLK);
}

void CQelParamDialogEx::UserSelectTab(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || index < 0 || index >= int(c->tabs.size()) || c->selectedTab == index) return;
    c->selectedTab = index;
    OnCommand(id, QEL_TCN_SELCHANGE);
}

void CQelParamDialogEx::UserBeginDrag(int id, int index)
{
    Control* c = FindControl(id);
    if (!c || !c->enabled || index < 0 || index >= int(c->rows.size())) return;
    OnCommand(id, QEL_NM_BEGINDRAG);
}

void CQelParamDialogEx::UserFocus(int id)
{
    Control* c = FindControl(id);
    if (!c || !c->enabled || !c->visible) return;
    // Just the two list kinds report gaining the focus; for other kinds the call has no effect.
    if (c->item.kind == QelDlgCtl::List || c->item.kind == QelDlgCtl::CheckList)
        OnCommand(id, QEL_NM_SETFOCUS);
}

// Answers true when the key was used up. PreTranslateKey comes first, so it can claim even Escape
// and Enter; combinations with Ctrl or Alt are then passed back to the caller, while Shift makes
// no difference.
bool CQelParamDialogEx::UserKey(UINT virtualKey, UINT modifiers)
{
    if (PreTranslateKey(virtualKey, modifiers)) return true;
    if (modifiers & (QEL_KEY_CTRL | QEL_KEY_ALT)) return false;
    if (virtualKey == 0x1B) {
        OnCancel();
        return true;
    }
    // Enter presses the default button (OK) when it can be pressed.
    if (virtualKey == 0x0D) {
        // A missing, hidden or disabled OK button leaves Enter unused, so the caller can still act
        // on it.
        const Control* ok = FindControl(1);
        if (ok && ok->visible && ok->enabled && ok->item.kind == QelDlgCtl::Button) {
            OnOK();
            return true;
        }
    }
    return false;
}

// The hook answers in place of a real box, so a dialog can be driven without anyone to press a
// button.
int CQelParamDialogEx::MessageBox(const std::u16string& text, const std::u16string& caption, UINT type)
{
    if (BoxHook()) return BoxHook()(text, caption, type);
    return QelMessageBox(m_owner, text.c_str(), caption.empty() ? nullptr : caption.c_str(), type);
}

void QelSetDialogRunHook(QelDialogRunHook hook)
{
    RunHook() = std::move(hook);
}

void QelSetDialogMessageBoxHook(QelDialogMessageBoxHook hook)
{
    BoxHook() = std::move(hook);
}

void QelSetSimpleInputHook(QelSimpleInputHook hook)
{
    InputHook() = std::move(hook);
}

// text is passed by reference to whichever side answers. With neither hook nor toolkit the answer
// is a cancel and text stays as it was. The hook does not receive the title.
int QelSimpleInput(HWND, const std::u16string& title, const std::u16string& prompt, std::u16string& text)
{
    if (InputHook()) return InputHook()(prompt, text);
    IQelUiToolkit* toolkit = QelUiToolkit();
    return toolkit ? toolkit->RunSimpleInput(title, prompt, text) : IDCANCEL;
}

// Deleting goes through the toolkit, so this code can own a view without knowing its full type.
void CQelParamDialogEx::ViewDelete::operator()(View* view) const
{
    QelUiWidgetToolkit()->DeleteParamDialogView(view);
}
