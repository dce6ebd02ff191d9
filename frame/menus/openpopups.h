// CQelWorkspace: the open pop-up windows of a frame. The cascade of open
// menus (outermost first) and the other open pop-ups are registered here so
// that the frame can close them all at once, close a cascade down to one
// level, find the pop-up of a command and hit-test them.
#pragma once

#include "frame/menus/popupowner.h"

#include <vector>

// The frame as its list of open pop-ups sees it: told after the list
// closed windows on its own, so that the frame's state follows.
class IQelPopupListOwner
{
public:
    virtual void OnFrameStateChanged() = 0;

protected:
    ~IQelPopupListOwner() = default;
};

// The open pop-ups of a frame: its cascade of menus and its other pop-ups.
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
    // The frame told after the list closed windows (null: none).
    void SetOwner(IQelPopupListOwner* owner) { m_owner = owner; }
    IQelPopupListOwner* GetOwner() const { return m_owner; }
    // The first open menu (or pop-up) whose item runs the command, its
    // content laid out anew and the window brought to the front.
    IQelFramePopup* ActivateMenuForCommand(int id);
    IQelFramePopup* ActivatePopupForCommand(int id);
    // Closes every window, last first; the parent of a closed window that
    // is not the frame gets the focus. Re-entered, it only forgets the
    // pending window.
    void CloseAll(HWND frame);
    // Closes every window but the one of the handle, then tells the owner.
    void CloseAllExcept(HWND window);
    // Closes the menus after the one of the window (all but the first when
    // the window is none of them); the first menu always stays.
    void CloseMenusAbove(HWND window);
    // Closes the pop-ups (the menus stay), then tells the owner.
    void ClosePopups();
    void CloseMenuChain();
    // To the content of every window (the menus first): a broadcast code
    // with its value, and a settings value.
    void Broadcast(int code, LPARAM value);
    void ApplySettings(int value);
    // Every window's content but the given window's closes its pop-up.
    void CloseOthers(IQelFramePopup* keep);
    // A window to close later (ClosePending), forgotten by CloseAll.
    void SetPending(IQelFramePopup* popup) { m_pending = popup; }
    IQelFramePopup* GetPending() const { return m_pending; }
    void ClosePending();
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
    bool OwnsContent(const class CQelPopupItem* content) const;
    static IQelFramePopup* FindForCommand(const std::vector<IQelFramePopup*>& list, int id);

    std::vector<IQelFramePopup*> m_menuChain;
    std::vector<IQelFramePopup*> m_popups;
    IQelFramePopup* m_pending = nullptr;
    IQelPopupListOwner* m_owner = nullptr;
    bool m_closing = false;
};
