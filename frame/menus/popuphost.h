// CQelPopupHost: the frame's owner of its open menus and drop-downs. It
// keeps the pop-up window objects, the list of open pop-ups (a cascade of
// menus that closes together), takes the pointer grab while a menu is open
// and hands it back when the last one closes, routes the frame's keys to
// the innermost menu and closes everything on a press outside the menus or
// when the window system takes the grab away. It is also the bar-manager
// face (window, menu tracker, frame site) that the items receive in their
// messages.
#pragma once

#include "frame/menus/openpopups.h"
#include "frame/menus/popupowner.h"
#include "platform/win/message.h"
#include "platform/win/timer.h"

#include <functional>
#include <memory>
#include <vector>

class CQelFramePopupWnd;

class CQelPopupHost final : public IQelFrameBarManager, public IQelMenuTracker, public IQelPopupOwner
{
public:
    // The frame window and its site (null: none).
    CQelPopupHost(HWND frame, IQelFrameSite* site);
    ~CQelPopupHost();
    CQelPopupHost(const CQelPopupHost&) = delete;
    CQelPopupHost& operator=(const CQelPopupHost&) = delete;

    // IQelFrameBarManager.
    HWND GetWindow() override { return m_frame; }
    IQelMenuTracker* GetMenuTracker() override { return this; }
    IQelFrameSite* GetFrameSite() override { return m_site; }
    IQelPopupOwner* GetPopupOwner() override { return this; }

    // IQelMenuTracker.
    bool IsMenuOpen() override { return m_workspace.HasOpenWindows(); }
    void EndTracking() override { CloseChain(); }

    // IQelPopupOwner.
    IQelFrameBarManager* GetHost() override { return this; }
    IQelFramePopup* CreatePopup(CQelPopupItem* content, HWND parent) override;
    IQelFramePopup* CreateFramedPopup(CQelPopupItem* content, HWND parent) override;
    void OnPopupOpened(IQelFramePopup* popup) override;
    void OnPopupClosed(IQelFramePopup* popup) override;
    void CloseChain() override;
    bool OwnsWindow(HWND window) override { return m_workspace.OwnsWindow(window); }
    int GetLevelCount() override { return int(m_workspace.GetMenuWindowCount()); }
    CQelPopupItem* MenuAtPoint(POINT screen) override;
    void SetCustomizeDrag(bool on) override;
    bool IsCustomizeDragging() const { return m_dragging; }

    // Opens the item as a context menu at the screen point (its commands go
    // to the frame window); false when it cannot open.
    bool OpenContextMenu(CQelPopupItem* item, POINT screen);
    // A message of the frame's loop while menus are open: keys go to the
    // innermost menu, a press outside the menus closes them. True when the
    // message was taken.
    bool PreTranslate(const MSG& msg);
    // The window system took the pointer grab away: the menus close and
    // whoever held the capture before gets it back.
    void OnCaptureLost(HWND window);
    // The window object is done with (after its window was destroyed).
    void OnPopupDestroyed(CQelFramePopupWnd* popup);
    CQelWorkspace& GetWorkspace() { return m_workspace; }
    CQelWorkspace* GetPopupWorkspace() override { return &m_workspace; }
    // The pointer moved outside the open menus to the screen point: when the
    // menus drop from a menu bar and the point is over another of its
    // titles, that title's menu replaces them (moving along a menu bar with
    // a menu open switches menus). True when it did.
    bool TrackMenuBarPoint(POINT screen);
    // The innermost open menu's content; null when none is open.
    CQelPopupItem* GetInnermostMenu();
    // Called once when the last open menu closes, however it closes (then
    // forgotten); set after the menus it concerns are open.
    void SetClosedHandler(std::function<void()> handler) { m_closedHandler = std::move(handler); }

private:
    static void Reap(void* context, UINT_PTR id);
    // The last menu closed: the pointer grab goes back to whoever held it.
    void ReleaseMenuGrab();
    // After a key in the menus: the frame shows the prompt of the entry
    // the keyboard now rests on (none when the menus closed).
    void PromptHotEntry();

    HWND m_frame;
    IQelFrameSite* m_site;
    CQelWorkspace m_workspace;
    std::vector<std::unique_ptr<CQelFramePopupWnd>> m_windows;
    std::vector<std::unique_ptr<CQelFramePopupWnd>> m_done;
    CQelTimer m_reaper;
    HWND m_grabWindow = nullptr;
    HWND m_captureBefore = nullptr;
    bool m_dragging = false;
    std::function<void()> m_closedHandler;
};
