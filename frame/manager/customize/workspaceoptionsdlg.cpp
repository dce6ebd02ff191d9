/*
 * Shows the workspace's panes as a check list and applies changes to them at once through
 * IQelWorkspacePanes. Fill stores the pane id as the data of its row, and the later steps read the
 * id back from there. After a change UpdateButtons counts the docked panes again to decide which
 * gather buttons make sense. Without a panes object the list stays empty and the commands change
 * nothing.
 */
#include "frame/manager/customize/workspaceoptionsdlg.h"

#include <algorithm>

namespace QelWorkspaceOptionsImpl {

const QelDlgItem kWorkspaceItems[] = {
    {22203, QelDlgCtl::Static, u"&Panes shown in the workspace:", 12, 12, 300, 20, 0},
    {kQelWorkspacePaneList, QelDlgCtl::CheckList, nullptr, 12, 36, 260, 220, 0},
    {kQelWorkspaceReset, QelDlgCtl::Button, u"&Reset", 284, 36, 130, 30, 0},
    {kQelWorkspaceAllToLeft, QelDlgCtl::Button, u"All to the &Left", 284, 72, 130, 30, 0},
    {kQelWorkspaceAllToRight, QelDlgCtl::Button, u"All to the Ri&ght", 284, 108, 130, 30, 0},
    {kQelHelpButtonId, QelDlgCtl::Button, u"&Help", 284, 190, 130, 30, 0},
    {1, QelDlgCtl::Button, u"Close", 284, 226, 130, 30, QEL_DLG_DEFAULT},
};
const QelDlgTemplate kWorkspaceTemplate = {22213, u"Workspace Options", 426,
                                           268,   kWorkspaceItems,      std::size(kWorkspaceItems)};
const QelHelpIdPair kWorkspaceHelp[] = {{1, 10028},     {22203, 10349}, {22205, 10350}, {22254, 10351},
                                        {22256, 10352}, {22257, 10353}, {0, 0}};

} // namespace QelWorkspaceOptionsImpl

using namespace QelWorkspaceOptionsImpl;

// For "Files(&F)" the ampersand is at 6 and the bracket at 5, so five characters remain: "Files".
// The test for amp > 0 keeps amp - 1 from wrapping when the name starts with the ampersand; such a
// name gives an empty string.
std::u16string QelWorkspacePaneListName(const std::u16string& name)
{
    const size_t amp = name.find(u'&');
    if (amp == std::u16string::npos) return name;
    if (amp > 0 && name[amp - 1] == u'(') return name.substr(0, amp - 1);
    return name.substr(0, amp);
}

CQelWorkspaceOptionsDlg::CQelWorkspaceOptionsDlg(IQelWorkspacePanes* panes)
    : TZorDialogEx(&kWorkspaceTemplate), m_panes(panes)
{}

std::u16string CQelWorkspaceOptionsDlg::GetCLSID() const
{
    return u"{BFEBC1D6-1596-4C33-8DA3-072C6929AB78}";
}

std::u16string CQelWorkspaceOptionsDlg::GetHelpTopicPath() const
{
    return u"/View/workwindow/workwindow(option).htm";
}

const QelHelpIdPair* CQelWorkspaceOptionsDlg::GetHelpIdMap() const
{
    return kWorkspaceHelp;
}

BOOL CQelWorkspaceOptionsDlg::OnInitDialog()
{
    Fill();
    if (GetRowCount(kQelWorkspacePaneList) > 0) SetCurSel(kQelWorkspacePaneList, 0);
    UpdateButtons();
    return TRUE;
}

// Rebuilds the list with redrawing off, so it must be switched on again at the end. The rows are
// added first and their check marks set in a second pass from the panes' current visibility.
void CQelWorkspaceOptionsDlg::Fill()
{
    SetRedraw(kQelWorkspacePaneList, false);
    ResetRows(kQelWorkspacePaneList);
    std::vector<std::pair<int, std::u16string>> panes;
    if (m_panes) m_panes->ListWorkspacePanes(panes, 1);
    for (const auto& [id, name] : panes)
        AddRow(kQelWorkspacePaneList, QelDlgRow{{QelWorkspacePaneListName(name)}, id, false, false});
    for (int row = 0; m_panes && row < GetRowCount(kQelWorkspacePaneList); ++row)
        SetRowCheck(kQelWorkspacePaneList, row,
                    m_panes->IsPaneVisible(int(GetRow(kQelWorkspacePaneList, row)->data)));
    SetRedraw(kQelWorkspacePaneList, true);
}

void CQelWorkspaceOptionsDlg::UpdateButtons()
{
    int left = 0, right = 0;
    // A side without a dock site reports -1, which must not lower the sum, so it counts as 0.
    auto count = [this](int side) { return m_panes ? std::max(0, m_panes->CountPanesOnSide(side)) : 0; };
    // Each sum leaves out the side the panes would go to. With a single pane docked on the right,
    // left is 0 and right is 1, so only All to the Left is enabled. Panes at the top or bottom
    // count in both sums.
    for (const int side : {0, 1, 3})
        left += count(side);
    for (const int side : {2, 1, 3})
        right += count(side);
    EnableItem(kQelWorkspaceAllToRight, left != 0);
    EnableItem(kQelWorkspaceAllToLeft, right != 0);
}

void CQelWorkspaceOptionsDlg::OnReset()
{
    if (!m_panes) return;
    for (int row = 0; row < GetRowCount(kQelWorkspacePaneList); ++row) {
        const int id = int(GetRow(kQelWorkspacePaneList, row)->data);
        const bool wanted = m_panes->IsPaneVisibleByDefault(id);
        // Panes already in their default state are passed over, which spares a layout and repaint
        // for each of them.
        if (m_panes->IsPaneVisible(id) == wanted) continue;
        SetRowCheck(kQelWorkspacePaneList, row, wanted);
        m_panes->SetPaneVisible(id, wanted, true);
    }
    UpdateButtons();
}

void CQelWorkspaceOptionsDlg::OnCommand(int id, int code)
{
    switch (id) {
    case kQelWorkspacePaneList:
        if (code == QEL_CLN_CHECKCHANGE && m_panes) {
            const QelDlgRow* row = GetRow(id, GetCurSel(id));
            // The new state is the opposite of the pane's actual visibility; the row's check mark
            // is not read.
            if (row) m_panes->SetPaneVisible(int(row->data), !m_panes->IsPaneVisible(int(row->data)), true);
            UpdateButtons();
        }
        return;
    case kQelWorkspaceReset:
        OnReset();
        return;
    case kQelWorkspaceAllToLeft:
        if (m_panes) m_panes->GatherPanes(1);
        // Gathering moves panes between sides, so the counts behind both buttons have to be taken
        // again.
        UpdateButtons();
        return;
    case kQelWorkspaceAllToRight:
        if (m_panes) m_panes->GatherPanes(0);
        UpdateButtons();
        return;
    default:
        TZorDialogEx::OnCommand(id, code);
    }
}
