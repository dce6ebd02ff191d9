#include "frame/panes/workspace/customizecontext.h"

#include "frame/controls/commandinfo.h"
#include "frame/controls/ctrlitem.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"

namespace {

std::u16string LoadFrameString(UINT id)
{
    CQelStringW text;
    text.LoadString(GetCommandInfoRegistry()->GetResourceModule(), id);
    return text.GetString();
}

} // namespace

CQelWorkspaceNode& CQelCustomizeContext::GetRoot()
{
    if (!m_root) m_root = CreateWorkspaceNode(QEL_WSNODE_PLAIN);
    return *m_root;
}

void CQelCustomizeContext::SetClickedItem(int kind, CQelFrameCtrlItem* item)
{
    m_clickedKind = item ? kind : 0;
    m_clickedCommand = item ? item->GetCommandId() : 0;
    const WCHAR* text = item ? item->GetText() : nullptr;
    m_clickedText = text ? text : u"";
}

bool CQelCustomizeContext::AddClickedCommand(HWND owner)
{
    if (!m_clickedKind || m_clickedCommand <= 0) return false;
    QelAddToWorkspaceRequest request;
    request.commandId = m_clickedCommand;
    request.text = m_clickedText;
    request.desc = GetCommandInfoRegistry()->FindDesc(m_clickedCommand);
    request.workspaceCaption = LoadFrameString(kQelUserWorkspaceCaptionId);
    request.pageCaption = LoadFrameString(kQelWorkspacePageCaptionId);
    if (AddCommandToWorkspace(GetRoot(), request) == QelAddToWorkspaceResult::Added) return true;
    const std::u16string message = LoadFrameString(kQelWorkspaceFullMessageId);
    QelMessageBox(owner, message.c_str(), nullptr, MB_ICONEXCLAMATION);
    return false;
}
