// What the frame's controls ask of the frame window core: the bar and dock
// manager that hosts every bar (its window, its pop-up tracker, the frame
// site, the tab controller and the bars by id), the bar that shows an item,
// and the record in which bars and pop-ups hand a mouse message on to their
// items. The frame's bar manager and the bars implement these faces; items
// and panes only ever see them.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>
#include <string>
#include <vector>

class CQelFrameCtrlItem;
class IQelFrameBar;
class IQelGroupPickerProvider;
class IQelItemVisitor;
class IQelPopupOwner;
struct CQelFrameItemMsg;

// The frame's pop-up tracker: which menus and drop-downs are open.
class IQelMenuTracker
{
public:
    // One of the tracker's open pop-up lists holds an entry.
    virtual bool IsMenuOpen() = 0;
    // Ends the tracking of the open menus (a menu entry ran).
    virtual void EndTracking() = 0;
    // The sliding toolbox window closed: what was opened from it goes too.
    virtual void OnSlidingToolboxClosed() {}

protected:
    ~IQelMenuTracker() = default;
};

// What happened to a window of the frame's own (a sliding window).
constexpr int QEL_FRAME_WINDOW_CREATED = 0;
constexpr int QEL_FRAME_WINDOW_SHOWN = 1;
constexpr int QEL_FRAME_WINDOW_HIDDEN = 2;

// The frame as its controls see it.
class IQelFrameSite
{
public:
    // A window of the frame's own was made, shown or hidden
    // (QEL_FRAME_WINDOW_*).
    virtual void OnFrameWindowChanged(HWND window, int change) { (void)window, (void)change; }
    // The frame is in customisation mode of bars and menus.
    virtual bool IsCustomizing() = 0;
    // The frame's command-UI pass (enabled and checked states).
    virtual void RefreshCommandStates() = 0;
    // Gives the keyboard focus back to the frame's view when it lies below.
    virtual void ReturnFocusToView() = 0;
    // The frame window.
    virtual HWND GetWindow() = 0;
    // The frame's command-state query for an item's look: 2 or 3 for a
    // command shown in a second or third state, 0 otherwise.
    virtual int QueryCommandState(UINT command)
    {
        (void)command;
        return 0;
    }
    // Whether bars show the tooltips of the items under the pointer.
    virtual bool IsToolTipTracking() { return true; }
    // The frame's command-state visitor (null: none): the default visitor
    // of its bars.
    virtual IQelItemVisitor* GetCommandStateVisitor() { return nullptr; }
    // The command the pointer is over (0: none); the frame shows its prompt.
    virtual void SetPromptCommand(UINT command) { (void)command; }
    // A press on a bar's window control while the frame window has the focus.
    virtual void BeginPaneKeyboardEntry() {}
    // A floating window (a bar's or panes') was just made: the frame's title
    // bar stays active when the new window takes the activation. The
    // viewer's frame keeps no such mark: its title bar is the window
    // manager's, which the frame does not paint.
    virtual void NoteFloatingWindowCreated() {}
    // The user closed the floating window of the bar (the bar is hidden).
    virtual void OnFloatingBarClosed(IQelFrameBar* bar) { (void)bar; }
    // The frame's bar-shrinking option (one bit of its options): dock rows
    // too short for their bars shrink them instead of packing them.
    virtual bool IsBarShrinkEnabled() { return false; }
    // The item selected in customisation mode (null: none).
    virtual void SetCustomizeSelection(const struct QelDropPosition* selection) { (void)selection; }
    // Customisation mode: the frame's customisation menu at the point (in
    // the frame window's client coordinates); false when none opened.
    virtual bool RuzuCustomizeMenu(POINT client)
    {
        (void)client;
        return false;
    }
    // Customisation mode: the drag of a menu's entry to another place (the
    // menu's pop-up item and the entry), run to its end; false when no drag
    // ran.
    virtual bool DragMenuEntry(CQelFrameCtrlItem* menu, CQelFrameCtrlItem* entry)
    {
        (void)menu, (void)entry;
        return false;
    }
    // Customisation mode: an item drag runs that the bar cannot take part
    // in (a press reached it meanwhile).
    virtual bool IsItemDragBlocking(IQelFrameBar* bar)
    {
        (void)bar;
        return false;
    }
    // Customisation mode: the frame takes no item of the bar as the
    // customisation selection.
    virtual bool RefusesCustomizeBar(IQelFrameBar* bar)
    {
        (void)bar;
        return false;
    }
    // Customisation mode: the drag of the bar item under the pointer (start
    // mode 1 with the customisation sheet open, 0 with Alt held), run to its
    // end; false when no drag ran.
    virtual bool DragBarItem(int startMode)
    {
        (void)startMode;
        return false;
    }
    // The command menu of a menu's entry (the right button released on it),
    // opened at the screen point over the menu's window; false when the
    // frame declines.
    virtual bool OpenEntryCommandMenu(CQelFrameCtrlItem* entry, HWND window, POINT screen)
    {
        (void)entry, (void)window, (void)screen;
        return false;
    }
    // The frame's menu service, asked when a pop-up opens: it may take
    // entries out of the list the pop-up shows and add entries of its own
    // (recent files, the window list) to both lists; the pop-up owns those
    // in dynamicItems until it is next rebuilt.
    virtual void FilterMenuItems(std::vector<CQelFrameCtrlItem*>& displayList,
                                 std::vector<std::unique_ptr<CQelFrameCtrlItem>>& dynamicItems)
    {
        (void)displayList, (void)dynamicItems;
    }
    // The index of the entry a menu bar last reported (-1: none).
    void SetMenuItemIndex(int index) { m_menuItemIndex = index; }
    int GetMenuItemIndex() const { return m_menuItemIndex; }

protected:
    ~IQelFrameSite() = default;

private:
    int m_menuItemIndex = -1;
};

// A place in a bar or menu where a dragged item would go, or the item
// selected in customisation mode: the container kind (0 a bar, 1 a pop-up
// menu), the bar (of a menu: the bar it drops from, null for none), the
// menu's pop-up item (kind 1), the index, the side of the target item and
// the target item (null in an empty menu).
struct QelDropPosition
{
    int containerKind = 0;
    IQelFrameBar* bar = nullptr;
    CQelFrameCtrlItem* menu = nullptr;
    int index = -1;
    bool before = false;
    CQelFrameCtrlItem* target = nullptr;
};

// The frame's tab controller of the toolbox pages.
struct QelToolboxPageRecord;
class IQelTabController
{
public:
    // A sliding toolbox window exists or the toolbox is not docked.
    virtual bool IsToolboxOutOfDock() = 0;
    // The command id of the current toolbox page (-1 before any) and its
    // record in the page table (null when there is none).
    virtual int GetCurrentPage() { return -1; }
    virtual const QelToolboxPageRecord* GetCurrentPageRecord() { return nullptr; }
    // Makes the page current and refills the toolbox.
    virtual void SwitchPage(int pageId) { (void)pageId; }
    // How many tabs each of the three tab groups holds.
    virtual void GetTabGroups(int counts[3]) { counts[0] = counts[1] = counts[2] = 0; }
    // The sliding toolbox window exists and is shown.
    virtual bool IsSlidingToolboxOpen() { return false; }
    // Shows the sliding toolbox window, or hides it at once.
    virtual void RuzuSlidingToolbox(bool ruzu) { (void)ruzu; }
    // 1 while the toolbox is shown in its sliding form, else 0.
    virtual int GetToolboxMode() { return 0; }
    // The user's workspaces (their pages are toolbox pages); null: none.
    virtual class IQelUserWorkspaces* GetUserWorkspaces() { return nullptr; }
    // Whether the bar that last took a press of a mouse button is the
    // toolbox.
    void SetToolboxClicked(bool toolbox) { m_toolboxClicked = toolbox; }
    bool IsToolboxClicked() const { return m_toolboxClicked; }

protected:
    ~IQelTabController() = default;

private:
    bool m_toolboxClicked = false;
};

// The bar and dock manager of a frame window.
class IQelFrameBarManager
{
public:
    // The frame window: host of the docked bars and of the status bar.
    virtual HWND GetWindow() = 0;
    virtual IQelMenuTracker* GetMenuTracker() = 0;
    // Null when the manager has no frame.
    virtual IQelFrameSite* GetFrameSite() = 0;
    virtual IQelTabController* GetTabController() { return nullptr; }
    // The bar with the id; null when there is none.
    virtual IQelFrameBar* GetBar(int id)
    {
        (void)id;
        return nullptr;
    }
    // The built-in name of a bar id (its descriptor's caption); false for
    // an id without one (a user's bar keeps the name it was given).
    virtual bool GetBuiltInBarName(int id, std::u16string& out) { return (void)id, (void)out, false; }
    // The owner of the open menus and drop-downs; null when the manager
    // opens none.
    virtual IQelPopupOwner* GetPopupOwner() { return nullptr; }
    // Lays the frame out again.
    virtual void RequestLayout() {}
    // Shows (docks) or hides a bar; false when there is no such bar.
    virtual bool RuzuBar(int id, bool ruzu)
    {
        (void)id, (void)ruzu;
        return false;
    }
    // The settings key (below HKEY_CURRENT_USER) of the current toolbar
    // set: the frame key and the set's name; empty when there is none.
    virtual std::u16string GetToolbarSetKey() { return {}; }
    // The menu id a context menu's key stands for in the current toolbar
    // set (the key itself when the set maps nothing).
    virtual int MapMenuKey(int key) { return key; }
    // Drags the docked bar with the mouse (its gripper was pressed by
    // press): along its row, into another row or off into a floating window.
    // True when the drag ran.
    virtual bool TrackBarDrag(IQelFrameBar* bar, const CQelFrameItemMsg& press)
    {
        (void)bar, (void)press;
        return false;
    }
    // A bar of the id with the caption for the entries torn off a
    // drop-down: a command bar with no entries yet, not shown. The bar that
    // has the id when there is one; null when none can be made.
    virtual IQelFrameBar* CreateTearOffBar(int id, const WCHAR* caption)
    {
        (void)id, (void)caption;
        return nullptr;
    }
    // Shows the torn-off bar floating with its window's top-left corner at
    // the screen point (a docked or hidden bar is floated, a floating one
    // moved), the window as wide as width when width is positive, and lets
    // the window follow the pointer at once. False when the bar cannot float.
    virtual bool FloatTearOffBar(IQelFrameBar* bar, POINT screen, int width)
    {
        (void)bar, (void)screen, (void)width;
        return false;
    }
    // The provider of the galleries on the manager's bars (the recently
    // used entries they show first); null when there is none.
    virtual IQelGroupPickerProvider* GetGroupPickerProvider() { return nullptr; }
    // The window is one of the manager's own (a floating bar or pane
    // window).
    virtual bool IsManagerWindow(HWND window)
    {
        (void)window;
        return false;
    }
    // The object among the panes that has the frame's keyboard (a pane
    // stack the user pressed on; null: none, as after a press on a bar).
    virtual void SetActiveObject(void* object) { (void)object; }

protected:
    ~IQelFrameBarManager() = default;
};

// Bar kinds.
constexpr int QEL_BAR_TOOLBAR = 1;
constexpr int QEL_BAR_MENUBAR = 2;
constexpr int QEL_BAR_TASKPANE = 3;
constexpr int QEL_BAR_TOOLBOX = 4;
constexpr int QEL_BAR_MENUTABBAR = 5;

// A bar as the items on it see it.
class IQelFrameBar
{
public:
    virtual int GetBarId() = 0;
    // QEL_BAR_*.
    virtual int GetBarKind() = 0;
    virtual DWORD GetBarStyle() = 0;
    virtual bool IsHorizontal() = 0;
    virtual bool IsFloating() = 0;
    // Docked in a dock site (not floating, not hidden).
    virtual bool IsDocked() = 0;
    // The window the bar is drawn in.
    virtual HWND GetHostWindow() = 0;
    virtual IQelFrameBarManager* GetBarManager() = 0;
    // Typed faces of the bar by kind (2 menu bar, 3 dock-bar face ...);
    // false and null for a kind it does not have.
    virtual bool QueryItem(int kind, void** out)
    {
        if (out) *out = nullptr;
        (void)kind;
        return false;
    }
    // Makes the item the bar's one hot item, as the keyboard would (an
    // assistive tool moving the focus); false when the bar cannot.
    virtual bool FocusItem(CQelFrameCtrlItem* item)
    {
        (void)item;
        return false;
    }
    // Tab in the text box of one of the bar's items: the focus goes to the
    // next (back: the previous) shown and enabled box of the bar, round the
    // ends; false when the item's box is none of the bar's.
    virtual bool MoveControlFocus(CQelFrameCtrlItem* from, bool back)
    {
        (void)from, (void)back;
        return false;
    }
    // The rectangle the bar's items lie in (its window's coordinates).
    virtual RECT GetContentRect() { return RECT{}; }
    // The visitor an item of the bar is visited with when none is given
    // (the frame's command states); null when there is none.
    virtual IQelItemVisitor* GetDefaultVisitor() { return nullptr; }
    // The bar shows its gripper (docked, without style 0x200).
    virtual bool ShowsGripper() { return IsDocked() && !(GetBarStyle() & 0x200); }
    // The docking side (0 left, 1 top, 2 right, 3 bottom).
    virtual int GetDockSide() { return 1; }
    // Starts dragging the docked bar from the message's point; whether a
    // drag started.
    virtual bool StartDrag(const CQelFrameItemMsg& msg)
    {
        (void)msg;
        return false;
    }
    // Toggles the bar between docked and floating; whether it changed.
    virtual bool ToggleDocking() { return false; }
    // Opens the bar's own pop-up menu at a point of its window.
    virtual bool OpenBarMenu(POINT point)
    {
        (void)point;
        return false;
    }
    // Inserts a copy of the item (an entry of another bar or of a menu)
    // before index, or last; the copy, or null when the bar takes none.
    virtual CQelFrameCtrlItem* InsertCopyOfItem(CQelFrameCtrlItem* item, int index)
    {
        (void)item, (void)index;
        return nullptr;
    }
    // Changes the bar's style bits; false when the bar keeps its style.
    virtual bool ModifyStyle(DWORD remove, DWORD add)
    {
        (void)remove, (void)add;
        return false;
    }
    // Lays the bar's items out again (after entries were added).
    virtual void RecalcBarLayout() {}
    // What the bar manager tells every shown bar: a broadcast code with its
    // value (a setting or state of the frame changed), the frame's modal
    // mode (1 while a modal operation runs), the new context of the
    // frame's commands and the skin's value. A bar that keeps state for
    // them takes them; the base keeps none. No bar of this program keeps
    // such state: every bar here has the base's.
    virtual void OnBarBroadcast(int code, LPARAM value) { (void)code, (void)value; }
    virtual void SetBarMode(int mode) { (void)mode; }
    virtual void ApplyBarContext(void* context) { (void)context; }
    virtual void ApplyBarSkin(int skin) { (void)skin; }

protected:
    ~IQelFrameBar() = default;
};

// The dock-bar face of a bar (QueryItem kind 3): the frame state its glyph
// buttons show and toggle.
class IQelDockBarFace
{
public:
    virtual int GetFrameState() = 0;
    virtual void ToggleFrameState() = 0;
    virtual void TogglePin() = 0;
    virtual IQelFrameSite* GetFrameSite() = 0;

protected:
    ~IQelDockBarFace() = default;
};

// A mouse message handed from the frame to a bar and from a bar to an item:
// its source (the frame's bar manager, which also gives the host window,
// the menu tracker and the frame site), the window it arrived at, the
// message, its parameters and the point in that window's client
// coordinates.
struct CQelFrameItemMsg
{
    IQelFrameBarManager* host = nullptr;
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    int x = 0;
    int y = 0;
    int initialSelection = 0;
    // Whether the message carries a pointer position (an execute from the
    // keyboard has none).
    bool hasPoint = true;
};

// Fills the record from a window message (the point from lParam's signed
// low and high words).
CQelFrameItemMsg InitFrameMouseEvent(IQelFrameBarManager* host, HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam);

// The archive of a bar layout: a stream, the bar manager as its context and
// whether it stores or loads.
class CQelBufStream;
struct CQelBarArchive
{
    CQelBufStream* stream = nullptr;
    IQelFrameBarManager* context = nullptr;
    bool storing = false;
};
