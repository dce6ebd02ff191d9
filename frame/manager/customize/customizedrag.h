// The customise drag: while the bars are customised (the customisation
// sheet is open, or Alt is held) a button or menu entry is dragged to
// another place on the same or another bar. A plain drag moves it, Ctrl at
// the release copies it, a drop where no bar takes it removes it and Esc
// cancels. The drag runs as a modal loop over the message queue with the
// mouse captured; the drop follows after the loop, never inside a handler
// of the target.
#pragma once

#include "platform/base/wintypes.h"

#include <functional>
#include <map>
#include <memory>

class CQelFrameCtrlItem;
class CQelFrameBarManager;
class CQelPopupItem;
class CQelToolBar;
class IQelCustomizeContainer;

// Where an item comes from or would go: the container kind (0 a bar, 1 a
// pop-up menu, 2 a source outside bars and menus, such as the commands of
// the customisation sheet), the container, the index of the entry, whether
// the item goes before that entry, and the entry itself (for the source:
// the dragged item).
struct QelCustomizeDropRecord
{
    int containerKind = 0;
    IQelCustomizeContainer* container = nullptr;
    int index = 0;
    bool before = false;
    CQelFrameCtrlItem* item = nullptr;
};

// A bar or pop-up menu as the drag sees it.
class IQelCustomizeContainer
{
public:
    virtual int GetContainerKind() = 0;
    // Fills the record with the place at the screen point; false when the
    // container takes no drop there.
    virtual bool DropHitTest(POINT screen, QelCustomizeDropRecord& record) = 0;
    // Inserts a copy of the item before the index; the copy, or null when
    // the container refuses it.
    virtual CQelFrameCtrlItem* InsertCopyOfItem(CQelFrameCtrlItem* item, int index) = 0;
    virtual bool RemoveItem(CQelFrameCtrlItem* item) = 0;
    // Lays the container out again after a change and repaints it.
    virtual void RefreshContainer() = 0;
    // Repaints one entry (its drop mark goes).
    virtual void InvalidateEntry(CQelFrameCtrlItem* entry) = 0;
    // Whether the container is the item itself or lies inside it (a menu
    // inside the menu dragged): the item cannot go there.
    virtual bool IsInside(CQelFrameCtrlItem* item)
    {
        (void)item;
        return false;
    }

protected:
    ~IQelCustomizeContainer() = default;
};

// The frame's bar site as the drag needs it.
class IQelCustomizeSite
{
public:
    // The container under the screen point (null: none).
    virtual IQelCustomizeContainer* ContainerFromPoint(POINT screen) = 0;
    virtual void EnterDragMode() = 0;
    virtual void LeaveDragMode() = 0;
    // The window that holds the capture during the drag.
    virtual HWND GetSiteWindow() = 0;
    // Whether the frame keeps customising after the drag (the sheet is
    // open).
    virtual bool IsFrameCustomizing() = 0;
    // The drag cursor: 1 copy, 2 move, 3 no drop.
    virtual void SetDragCursor(int number) = 0;
    // Redraws the frame and lays it out again.
    virtual void RefreshFrame() = 0;
    // Opens the item's submenu (an item pressed and released in place).
    virtual bool OpenItemMenu(CQelFrameCtrlItem* item) = 0;
    // An item of the user's own was moved.
    virtual void NotifyUserItemMoved(CQelFrameCtrlItem* item) { (void)item; }
    // The Alt drag is over.
    virtual void ResetAltDrag() {}
    // The loop starts (before it takes the mouse) or ended (after it let
    // the mouse go, before the drop).
    virtual void OnDragLoop(bool running) { (void)running; }

protected:
    ~IQelCustomizeSite() = default;
};

struct QelCustomizeDragState
{
    IQelCustomizeSite* site = nullptr;
    QelCustomizeDropRecord source;
    QelCustomizeDropRecord target;
    int mode = 0;      // 0 cancelled, 1 copy, 2 move, 3 no valid target
    int startMode = 0; // 0 Alt drag, 1 in the customise dialog, 2 source filled; -1 not started
};

// The keys and buttons a turn of the loop reads.
struct QelCustomizeDragKeys
{
    bool escape = false;
    bool leftDown = true;
    bool ctrl = false;
    bool alt = false;
};

// Runs the drag and the drop; 0.
int DragCustomizeItem(QelCustomizeDragState* state, int startMode);
// One turn of the loop: the mode from the keys; false stops the loop.
bool UpdateDragMode(QelCustomizeDragState* state, bool validTarget, const QelCustomizeDragKeys& keys);
// Carries the drop out; true when something changed.
bool DropDraggedItem(QelCustomizeDragState* state, const QelCustomizeDragKeys& keys);

// Item types that open a submenu.
bool QelIsSubmenuItemType(int type);

// The frame's bars and open menus as the drag's site: the menus, bars
// (docked in the frame window or floating) under a point, their insert and
// remove operations and the frame's relayout. While the loop runs the open
// menus stay open without their pointer grab.
class CQelBarCustomizeSite final : public IQelCustomizeSite
{
public:
    CQelBarCustomizeSite(CQelFrameBarManager* manager, std::function<bool()> customizing);
    ~CQelBarCustomizeSite();
    CQelBarCustomizeSite(const CQelBarCustomizeSite&) = delete;
    CQelBarCustomizeSite& operator=(const CQelBarCustomizeSite&) = delete;

    IQelCustomizeContainer* ContainerFromPoint(POINT screen) override;
    IQelCustomizeContainer* ContainerOfBar(CQelToolBar* bar);
    IQelCustomizeContainer* ContainerOfMenu(CQelPopupItem* menu);
    // The bar under the screen point: a floating one above the frame's.
    IQelCustomizeContainer* FindBarContainer(POINT screen);
    // Drags the entry of the open menu to another place (a press on it
    // while customising); false when no drag ran.
    bool DragMenuEntry(CQelPopupItem* menu, CQelFrameCtrlItem* entry);
    void OnDragLoop(bool running) override;
    void EnterDragMode() override {}
    void LeaveDragMode() override {}
    HWND GetSiteWindow() override;
    bool IsFrameCustomizing() override { return m_customizing && m_customizing(); }
    void SetDragCursor(int number) override;
    void RefreshFrame() override;
    bool OpenItemMenu(CQelFrameCtrlItem* item) override;
    // Forgets the containers of bars that went.
    void Reset();

private:
    class BarContainer;
    class MenuContainer;
    CQelFrameBarManager* m_manager;
    std::function<bool()> m_customizing;
    std::map<CQelToolBar*, std::unique_ptr<BarContainer>> m_containers;
    std::map<CQelPopupItem*, std::unique_ptr<MenuContainer>> m_menus;
};
