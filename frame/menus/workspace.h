// CQelWorkspace: the open pop-up windows of a frame. The cascade of open
// menus (outermost first) and the other open pop-ups are registered here so
// that the frame can close them all at once, close a cascade down to one
// level, find the pop-up of a command and hit-test them.
#pragma once

#include "frame/menus/popupowner.h"

#include <vector>

class CQelWorkspace
{
public:
    CQelWorkspace() = default;
    CQelWorkspace(const CQelWorkspace&) = delete;
    CQelWorkspace& operator=(const CQelWorkspace&) = delete;

    void AddMenuWindow(IQelFramePopup* popup);
    bool RemoveMenuWindow(IQelFramePopup* popup);
    void AddPopupWindow(IQelFramePopup* popup);
    bool RemovePopupWindow(IQelFramePopup* popup);
    // The first open menu (or pop-up) whose item runs the command.
    IQelFramePopup* ActivateMenuForCommand(int id);
    IQelFramePopup* ActivatePopupForCommand(int id);
    // Closes every window, last first; the parent of a closed window that
    // is not the frame gets the focus. Re-entered, it does nothing.
    void CloseAll(HWND frame);
    void CloseAllExcept(HWND window);
    // Closes the menus after the one of the window (all but the first when
    // the window is none of them); the first menu always stays.
    void CloseMenusAbove(HWND window);
    void ClosePopups();
    void CloseMenuChain();
    bool OwnsWindow(HWND window) const;
    size_t GetMenuWindowCount() const { return m_menuChain.size(); }
    size_t GetPopupWindowCount() const { return m_popups.size(); }
    bool HasOpenWindows() const { return !m_menuChain.empty() || !m_popups.empty(); }
    // The first menu, then pop-up, whose window holds the screen point.
    IQelFramePopup* WindowAtPoint(POINT screen) const;
    IQelFramePopup* GetMenuWindowAt(size_t index) const;
    IQelFramePopup* GetPopupWindowAt(size_t index) const;
    bool IsClosing() const { return m_closing; }

private:
    static IQelFramePopup* FindForCommand(const std::vector<IQelFramePopup*>& list, int id);

    std::vector<IQelFramePopup*> m_menuChain;
    std::vector<IQelFramePopup*> m_popups;
    bool m_closing = false;
};
