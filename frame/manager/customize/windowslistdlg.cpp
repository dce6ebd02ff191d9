/*
 * Lists the windows reported by a set of frames and acts on the rows the user selects. FillList
 * asks the frames for records and adds one row per record in the same order, so a selected row
 * number is also an index into m_records. OnCommand turns list notifications into UpdateButtons
 * and button presses into activation, BringSelected or Arrange. Those work through the frame
 * stored in the record, and the arranging itself is left to the m_tile handler given at
 * construction.
 */
#include "frame/manager/customize/windowslistdlg.h"

#include "platform/ui/messageloop.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <algorithm>

namespace QelWindowsListImpl {

const QelDlgItem kWindowsItems[] = {
    {kQelWindowsList, QelDlgCtl::List, nullptr, 12, 12, 420, 260, QEL_DLG_MULTISELECT},
    {kQelWindowsActivate, QelDlgCtl::Button, u"&Activate", 444, 12, 110, 30, QEL_DLG_DEFAULT},
    {kQelWindowsBringButton, QelDlgCtl::Button, u"&Bring Forward", 444, 48, 110, 30, 0},
    {kQelWindowsTileVertical, QelDlgCtl::Button, u"Tile &Vertically", 444, 84, 110, 30, 0},
    {kQelWindowsTileHorizontal, QelDlgCtl::Button, u"Tile &Horizontally", 444, 120, 110, 30, 0},
    {kQelWindowsExtraButton, QelDlgCtl::Button, u"&Save", 444, 156, 110, 30, 0},
    {kQelHelpButtonId, QelDlgCtl::Button, u"&Help", 444, 206, 110, 30, 0},
    {2, QelDlgCtl::Button, u"Close", 444, 242, 110, 30, 0},
};
const QelDlgTemplate kWindowsTemplate = {1216, u"Windows", 566, 284, kWindowsItems, std::size(kWindowsItems)};
// GetHelpIdMap hands this out as a bare pointer without a length, so the {0, 0} pair has to stay
// last.
const QelHelpIdPair kWindowsHelp[] = {{22115, 10293}, {2, 10028},     {22167, 10294},
                                      {22118, 10295}, {22119, 10296}, {0, 0}};

// Handles come from records gathered earlier, so a window may be gone by now; null and dead
// handles are ignored. WM_ACTIVATE is posted, so the window handles it from its queue after this
// call.
void BringForward(HWND window)
{
    if (!window || !IsWindow(window)) return;
    PostMessageW(window, WM_ACTIVATE, WPARAM(1), 0);
    // Bringing a window forward also restores it from the task bar.
    SetForegroundWindow(window);
}

} // namespace QelWindowsListImpl

using namespace QelWindowsListImpl;

// Appends at most one record, and none without a window. The second column and the level keep
// their defaults, so the row is not indented.
void CQelSingleWindowListManager::ListWindows(std::vector<QelFrameWindowRecord>& out)
{
    if (!m_window) return;
    QelFrameWindowRecord record;
    record.frame = this;
    record.window = m_window;
    // A title callback takes precedence over the window's own text and is asked again at each
    // listing.
    record.title = m_title ? m_title() : QelGetWindowText(m_window);
    record.active = GetFocus() == m_window;
    out.push_back(std::move(record));
}

void CQelSingleWindowListManager::ActivateWindow(HWND window)
{
    BringForward(window);
}

// The frame pointers are kept but not owned; they are called again whenever the list is filled, so
// the frames must outlive the dialog.
CQelWindowsListDlg::CQelWindowsListDlg(std::vector<IQelFrameWindowListManager*> frames, UINT buttonSet,
                                       QelTileWindowsHandler tile)
    : TZorDialogEx(&kWindowsTemplate), m_frames(std::move(frames)), m_buttonSet(buttonSet),
      m_tile(std::move(tile))
{}

std::u16string CQelWindowsListDlg::GetCLSID() const
{
    return u"{BFEBC1D6-7C2E-43D2-ABDA-C9418A745A5F}";
}

std::u16string CQelWindowsListDlg::GetHelpTopicPath() const
{
    return u"/Window/windows_list.htm";
}

const QelHelpIdPair* CQelWindowsListDlg::GetHelpIdMap() const
{
    return kWindowsHelp;
}

BOOL CQelWindowsListDlg::OnInitDialog()
{
    // Each button depends on its own bit: a buttonSet of 5 (1 + 4) shows Bring Forward and Tile
    // Vertically and hides the other two.
    ShowItem(kQelWindowsBringButton, (m_buttonSet & 1) != 0);
    ShowItem(kQelWindowsTileHorizontal, (m_buttonSet & 2) != 0);
    ShowItem(kQelWindowsTileVertical, (m_buttonSet & 4) != 0);
    ShowItem(kQelWindowsExtraButton, (m_buttonSet & 16) != 0);
    // Matches the list's width in kWindowsItems. The columns become 140 and 420 - 140 - 2 = 278.
    const int width = 420;
    SetColumns(kQelWindowsList,
               {{QelDialogText(22114), width / 3}, {QelDialogText(22115), width - width / 3 - 2}});
    FillList();
    return TRUE;
}

// Records and rows are rebuilt together. Changing one without the other, or sorting the rows,
// would make the selection handlers pick the wrong record.
void CQelWindowsListDlg::FillList()
{
    m_records.clear();
    for (IQelFrameWindowListManager* frame : m_frames)
        if (frame) frame->ListWindows(m_records);
    ResetRows(kQelWindowsList);
    for (size_t i = 0; i < m_records.size(); ++i) {
        const QelFrameWindowRecord& r = m_records[i];
        // Two spaces per level and then a corner mark: level 2 gives four spaces and the mark,
        // level 0 or below gives the bare title.
        std::u16string first(size_t(std::max(0, r.level)) * 2, u' ');
        if (r.level > 0) first += u'\u2517';
        first += r.title;
        AddRow(kQelWindowsList, QelDlgRow{{first, r.second}, intptr_t(i), false, r.active});
    }
    UpdateButtons();
}

void CQelWindowsListDlg::UpdateButtons()
{
    const std::vector<int> rows = GetSelectedRows(kQelWindowsList);
    EnableItem(kQelWindowsActivate, rows.size() == 1);
    EnableItem(kQelWindowsBringButton, !rows.empty());
    EnableItem(kQelWindowsExtraButton, !rows.empty());
    // Arranging: every selected row belongs to another frame than the row
    // before it, and its frame takes part in arranging.
    bool arrange = true;
    // With nothing selected the loop does not run and arranging stays enabled; Arrange then passes
    // an empty list. Frames A, B, A pass because only neighbours are compared, while A, A fails. A
    // row without a frame fails too.
    const IQelFrameWindowListManager* previous = nullptr;
    for (const int row : rows) {
        const QelFrameWindowRecord& r = m_records[size_t(row)];
        if (r.frame == previous || !r.frame || !r.frame->CanArrange(r.window)) {
            arrange = false;
            break;
        }
        previous = r.frame;
    }
    EnableItem(kQelWindowsTileVertical, arrange);
    EnableItem(kQelWindowsTileHorizontal, arrange);
}

// Handles the selected rows in list order with the dialog hidden, then refills the list, since the
// frames may have changed their windows meanwhile. The records must not be refilled inside the
// loop, because r refers into them.
void CQelWindowsListDlg::BringSelected()
{
    HWND last = nullptr;
    for (const int row : GetSelectedRows(kQelWindowsList)) {
        const QelFrameWindowRecord& r = m_records[size_t(row)];
        HWND frameWindow = r.frame ? r.frame->GetFrameWindow() : nullptr;
        // The frame's window is enabled just while its window is brought forward and is disabled
        // again before the next row.
        if (frameWindow) ::EnableWindow(frameWindow, TRUE);
        ShowWindow(false);
        BringForward(r.window);
        if (r.frame) r.frame->SecondWindowOperation(r.window);
        if (frameWindow) ::EnableWindow(frameWindow, FALSE);
        last = frameWindow ? frameWindow : last;
    }
    // The dialog moves to the last frame that had a window; if none had, the owner stays as it
    // was.
    if (last) SetOwner(last);
    FillList();
    ShowWindow(true);
}

// Collects the frames' own windows, not the listed ones, and asks CanArrange again for each row.
// Mode 1 comes from Tile Vertically, 0 from Tile Horizontally.
void CQelWindowsListDlg::Arrange(int mode)
{
    std::vector<HWND> windows;
    for (const int row : GetSelectedRows(kQelWindowsList)) {
        const QelFrameWindowRecord& r = m_records[size_t(row)];
        if (r.frame && r.frame->CanArrange(r.window) && r.frame->GetFrameWindow())
            windows.push_back(r.frame->GetFrameWindow());
    }
    if (m_tile) m_tile(mode, windows);
    if (!windows.empty()) SetOwner(windows.back());
}

void CQelWindowsListDlg::OnCommand(int id, int code)
{
    switch (id) {
    case kQelWindowsActivate: {
        const std::vector<int> rows = GetSelectedRows(kQelWindowsList);
        // A double click arrives here without passing the button's enabled state, so the count is
        // tested again.
        if (rows.size() != 1) return;
        // Copied, so that the frame and window remain at hand whatever EndDialog does to the
        // dialog's own list.
        const QelFrameWindowRecord record = m_records[size_t(rows[0])];
        EndDialog(IDOK);
        if (record.frame) record.frame->ActivateWindow(record.window);
        return;
    }
    case kQelWindowsBringButton:
        BringSelected();
        return;
    case kQelWindowsTileVertical:
        Arrange(1);
        return;
    case kQelWindowsTileHorizontal:
        Arrange(0);
        return;
    case kQelWindowsExtraButton:
        return;
    case kQelWindowsList:
        if (code == QEL_LVN_ITEMCHANGED || code == QEL_NM_CLICK) UpdateButtons();
        if (code == QEL_NM_DBLCLK) OnCommand(kQelWindowsActivate, QEL_BN_CLICKED);
        return;
    default:
        TZorDialogEx::OnCommand(id, code);
    }
}
