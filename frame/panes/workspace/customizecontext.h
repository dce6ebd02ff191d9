// The frame's customisation context: the content tree of the user's
// workspaces (made on first use) and the item the user last right-clicked
// on a bar or in a menu, whose command the frame's command "add to the
// workspace" puts into the user workspace.
#pragma once

#include "frame/panes/workspace/workspacetree.h"
#include "frame/toolbox/userworkspaces.h"
#include "platform/win/timer.h"

#include <memory>
#include <string>

class CQelFrameCtrlItem;
class CQelPopupItem;
class IQelFrameBarManager;
class IQelPopupOwner;

// The frame's command that adds the right-clicked command to the user
// workspace.
constexpr int kQelAddToWorkspaceCommand = 24128;
// The string resources it reads: the new workspace's and page's captions,
// and the message shown when the workspace is full.
constexpr UINT kQelUserWorkspaceCaptionId = 24204;
constexpr UINT kQelWorkspacePageCaptionId = 24205;
constexpr UINT kQelWorkspaceFullMessageId = 24225;
// The command of the customisation menu's entry: it shows the
// customisation sheet.
constexpr int kQelCustomizeSheetCommand = 24103;

class CQelCustomizeContext final : public IQelUserWorkspaces
{
public:
    // The user workspace of the toolbox page id (its page table rebuilt
    // when it changed), its pages with their captions.
    bool FindUserWorkspace(int pageId, int& workspaceValue,
                           std::vector<QelUserWorkspacePage>& pages) override;

    // Which kind of container the right-clicked item stood in.
    static constexpr int kBarItem = 1;
    static constexpr int kPopupItem = 2;

    CQelWorkspaceNode& GetRoot();
    // The item the user right-clicked: its command and text are kept (the
    // item itself may go with its bar). A null item forgets the last one;
    // an entry of the context's own menu changes nothing.
    void SetClickedItem(int kind, CQelFrameCtrlItem* item);
    int GetClickedKind() const { return m_clickedKind; }
    int GetClickedCommand() const { return m_clickedCommand; }

    // Puts the right-clicked command into the user workspace, made with its
    // first page and group when missing. A full workspace takes nothing and
    // says so in a message owned by the window. False when nothing was
    // right-clicked or nothing was added.
    bool AddClickedCommand(HWND owner);

    CQelCustomizeContext() = default;
    ~CQelCustomizeContext();
    CQelCustomizeContext(const CQelCustomizeContext&) = delete;
    CQelCustomizeContext& operator=(const CQelCustomizeContext&) = delete;

    // The customisation menu of the right-clicked item: the entry of the
    // command that shows the customisation sheet, in menu mode, opened at
    // the screen point over the window through the host's pop-up owner; its
    // command goes to commandWindow. An item of the window list or of the
    // toolbox's pages gets no menu. One such menu is open at a time: asked
    // again for the window it is open for, nothing new opens; open for
    // another window, it closes first. While it is open a timer looks every
    // 100 ms whether the keyboard focus is still where it was when the menu
    // opened (or in one of the open menus) and closes the menu when not.
    // False when no menu opened.
    bool OpenContextMenu(IQelFrameBarManager* host, HWND window, POINT screen, HWND commandWindow);
    bool IsContextMenuOpen() const;
    // The window the open menu was opened for (null: none open).
    HWND GetContextMenuWindow() const { return IsContextMenuOpen() ? m_menuWindow : nullptr; }
    CQelPopupItem* GetContextMenu() const;
    void CloseContextMenu();
    bool IsMenuTimerRunning() const { return m_menuTimer.IsRunning(); }
    // One turn of the focus timer (the timer's work, also for tests).
    void OnMenuTimer();
    static constexpr UINT kMenuTimerPeriod = 100;

private:
    static void MenuTick(void* context, UINT_PTR id);

    std::unique_ptr<CQelFrameCtrlItem> m_menu;
    IQelPopupOwner* m_menuOwner = nullptr;
    HWND m_menuWindow = nullptr;
    HWND m_menuFocus = nullptr;
    CQelTimer m_menuTimer;
    std::unique_ptr<CQelWorkspaceNode> m_root;
    int m_clickedKind = 0;
    int m_clickedCommand = 0;
    std::u16string m_clickedText;
};
