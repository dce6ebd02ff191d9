// The faces between a pop-up item, the pop-up window that shows its
// children and the frame's owner of the open pop-ups.
#pragma once

#include "frame/core/framebarsite.h"

class CQelFrameAccessible;
class CQelFrameCtrlItem;
class CQelPopupItem;

// A pop-up window as its content item and its owner see it.
class IQelFramePopup
{
public:
    virtual HWND GetWindow() = 0;
    virtual CQelPopupItem* GetContent() = 0;
    virtual void SetContent(CQelPopupItem* item) = 0;
    // Hides and destroys the window; with notifyContent the content also
    // loses its hot state.
    virtual void Close(bool notifyContent) = 0;
    // Opens the item's submenu after the desktop's menu delay.
    virtual void StartSubmenuTimer(CQelFrameCtrlItem* item) = 0;
    virtual void StopSubmenuTimer() = 0;
    // The pointer left the window.
    virtual void OnMouseLeft() = 0;
    // Whether the screen point lies in the window.
    virtual bool ContainsPoint(POINT screen) = 0;
    // Places and shows the window: at the screen point when one is given,
    // else next to the content item's rectangle.
    virtual void RuzuAt(const POINT* screen, bool activate) = 0;
    // Takes the content's new size, keeping the edge next to the anchor.
    virtual void Resize() = 0;
    // The screen fitting's flags: 8 flipped to the left, 0x20 flipped up.
    virtual DWORD GetPlacement() = 0;
    // Runs or stops the scroll timer (every 10 ms the pointer's position
    // goes to the content's OnScrollPoint).
    virtual void SetScrollTimer(bool on) = 0;
    // The window's accessible object (null when it has none).
    virtual CQelFrameAccessible* GetAccessible() { return nullptr; }
    // A captioned window of its own (a menu opened as a window): it stays
    // open when another window becomes active and takes no pointer grab.
    virtual bool IsFramed() { return false; }

protected:
    ~IQelFramePopup() = default;
};

// The frame's owner of the open pop-ups: the chain of open menus closes
// together, keys go to the innermost menu, and a lost pointer grab ends it.
class IQelPopupOwner
{
public:
    // The bar manager face handed to the items in their messages.
    virtual IQelFrameBarManager* GetHost() = 0;
    // A new pop-up window for the item, created and hidden; null when the
    // window system refuses one. The owner keeps the object.
    virtual IQelFramePopup* CreatePopup(CQelPopupItem* content, HWND parent) = 0;
    // The same as a captioned window of its own (null when the owner makes
    // none).
    virtual IQelFramePopup* CreateFramedPopup(CQelPopupItem* content, HWND parent)
    {
        (void)content, (void)parent;
        return nullptr;
    }
    virtual void OnPopupOpened(IQelFramePopup* popup) = 0;
    virtual void OnPopupClosed(IQelFramePopup* popup) = 0;
    // Closes every open menu.
    virtual void CloseChain() = 0;
    // Whether the window is one of the open pop-ups.
    virtual bool OwnsWindow(HWND window) = 0;
    // The number of open menus.
    virtual int GetLevelCount() = 0;
    // The open menu whose window holds the screen point, the innermost
    // first; null when none does.
    virtual CQelPopupItem* MenuAtPoint(POINT screen)
    {
        (void)screen;
        return nullptr;
    }
    // While a customise drag runs it holds the pointer: the open menus stay
    // open without the pointer grab, menus opened meanwhile take none, and
    // the windows of closed menus are kept until it ends (a drag may start
    // in one of them). At the end the open menus take the grab again.
    virtual void SetCustomizeDrag(bool on) { (void)on; }
    // The list of the frame's open pop-up windows (null: the owner keeps
    // none).
    virtual class CQelWorkspace* GetPopupWorkspace() { return nullptr; }

protected:
    ~IQelPopupOwner() = default;
};
