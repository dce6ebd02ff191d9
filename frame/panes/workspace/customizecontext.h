// The frame's customisation context: the content tree of the user's
// workspaces (made on first use) and the item the user last right-clicked
// on a bar or in a menu, whose command the frame's command "add to the
// workspace" puts into the user workspace.
#pragma once

#include "frame/panes/workspace/workspacetree.h"

#include <memory>
#include <string>

class CQelFrameCtrlItem;

// The frame's command that adds the right-clicked command to the user
// workspace.
constexpr int kQelAddToWorkspaceCommand = 24128;
// The string resources it reads: the new workspace's and page's captions,
// and the message shown when the workspace is full.
constexpr UINT kQelUserWorkspaceCaptionId = 24204;
constexpr UINT kQelWorkspacePageCaptionId = 24205;
constexpr UINT kQelWorkspaceFullMessageId = 24225;

class CQelCustomizeContext
{
public:
    // Which kind of container the right-clicked item stood in.
    static constexpr int kBarItem = 1;
    static constexpr int kPopupItem = 2;

    CQelWorkspaceNode& GetRoot();
    // The item the user right-clicked: its command and text are kept (the
    // item itself may go with its bar). A null item forgets the last one.
    void SetClickedItem(int kind, CQelFrameCtrlItem* item);
    int GetClickedKind() const { return m_clickedKind; }
    int GetClickedCommand() const { return m_clickedCommand; }

    // Puts the right-clicked command into the user workspace, made with its
    // first page and group when missing. A full workspace takes nothing and
    // says so in a message owned by the window. False when nothing was
    // right-clicked or nothing was added.
    bool AddClickedCommand(HWND owner);

private:
    std::unique_ptr<CQelWorkspaceNode> m_root;
    int m_clickedKind = 0;
    int m_clickedCommand = 0;
    std::u16string m_clickedText;
};
