// CQelPopupItem: the control item that owns a list of child items and shows
// them in a pop-up window when it opens: a menu title, a menu button, a
// cascading submenu entry inside another pop-up, a context menu and the
// base of every drop-down button. Children are ordinary control items made
// by the item factory; a child may itself be a pop-up item (nested menus).
//
// The open pop-up shows the display list: the children as rebuilt when it
// opens (all children while the frame customises its menus). The item lays
// the list out in one column, or in a grid of a fixed number of items per
// row, paints it, scrolls it when it is taller than its window, tracks the
// pointer and the keyboard over it (hot child, submenus after the desktop's
// delay, wrap-around, mnemonics) and runs the child chosen.
#pragma once

#include "frame/controls/latchitems.h"

#include <memory>
#include <string>
#include <vector>

class CQelMenu;
class IQelFramePopup;
class IQelPopupOwner;

// The item message of a keyboard-made request carries no point.
constexpr int QEL_POPUP_NO_SELECTION = -1;

// QueryItem kind answered by an entry that measures (CalcMenuItemSize) and
// draws (Draw) itself in a menu's column, as the picker grids do.
constexpr int QEL_QUERY_SELF_DRAWN_ENTRY = 0x51;

class CQelPopupItem : public CQelLatchTextButtonItem, public IQelFrameItemContainer
{
public:
    using ChildPtr = std::unique_ptr<CQelFrameCtrlItem>;

    // A scroll button of a pop-up taller than its window.
    struct ScrollButton
    {
        int kind = 0; // 0 up, 1 down
        bool visible = false;
        bool hot = false;
        RECT rect{};
    };

    explicit CQelPopupItem(const CQelCommandInfo& info);
    ~CQelPopupItem() override;

    // CQelFrameCtrlItem.
    bool QueryItem(int kind, void** out) override;
    bool Serialize(CQelBarArchive& archive) override;
    void SetSizeValid(bool valid) override;
    void SetNotifyByCommand(bool on) override;
    void SetCommandName(const WCHAR* text) override;
    const WCHAR* GetCommandName() override;
    bool IsContainer() override { return true; }
    bool CopyFrom(CQelFrameCtrlItem* other) override;
    void ResetState(bool reset) override;
    void VisitItems(int code, IQelItemVisitor* visitor) override;
    bool OnMouseMove(const CQelFrameItemMsg& msg) override;
    bool OnMouseButton(const CQelFrameItemMsg& msg) override;
    // A title on a bar run from the keyboard (a message without a point)
    // opens its menu with the first entry selected.
    bool Execute(const CQelFrameItemMsg& msg) override;
    HWND GetOwnerWindow() override;

    // IQelFrameItemContainer.
    HWND GetPopupWindow() override;
    CQelFrameAccessible* GetPopupAccessible() override;
    bool SelectChildAccessible(CQelFrameCtrlItem* child) override;
    bool SelectChildOn(IQelFrameSite* site, CQelFrameCtrlItem* child) override;
    int CountChildItems() override { return GetChildCount(); }
    CQelFrameCtrlItem* GetChildItem(int index) override { return GetChildAt(index); }
    bool InsertChildItem(std::unique_ptr<CQelFrameCtrlItem> item, int index) override
    {
        return item && InsertChild(std::move(item), index) != nullptr;
    }
    void RelayoutPopup() override;

    // Children.
    bool BuildFromMenu(const CQelMenu& menu);
    // Builds the children from menu menuId of the frame's resource module
    // (the submenu at subIndex); nothing for the ids 0 and -1.
    virtual void LoadMenuResource(int menuId, int textId, int subIndex);
    void RemoveAll();
    int GetChildCount() const { return int(m_children.size()); }
    CQelFrameCtrlItem* GetChildAt(int index) const;
    bool ContainsChild(const CQelFrameCtrlItem* child) const { return IndexOfChild(child) >= 0; }
    int IndexOfChild(const CQelFrameCtrlItem* child) const;
    // Parents the child, puts it in menu mode and inserts it before index
    // (0 <= index < count) or appends it (any other index). The item owns it.
    CQelFrameCtrlItem* InsertChild(ChildPtr child, int index);
    // Deletes the child; false when it is not a child.
    bool RemoveChild(CQelFrameCtrlItem* child);
    // Deletes the child at the position; false (nothing removed) for a
    // position out of range.
    bool RemoveChildAt(int index);
    // A new item for the source's command, a copy of it, inserted.
    CQelFrameCtrlItem* InsertChildFor(CQelFrameCtrlItem* source, int index);
    // Copies of the other container's children, appended.
    void AddChildrenFrom(CQelPopupItem* other);
    // Takes the child out of the list without deleting it; null when it is
    // not a child.
    ChildPtr TakeChild(CQelFrameCtrlItem* child);
    // Into another container at the index, or, within this one, swapped
    // with the child at the index (0 <= index < count).
    bool MoveChild(CQelFrameCtrlItem* child, CQelPopupItem* target, int index);
    bool IsSeparatorBefore(int index) const;
    bool IsNotSeparatorBefore(int index) const;
    bool InsertSeparator(int index);
    // Removes the separator at the index and the separators right before it.
    bool RemoveSeparatorRun(int index);
    void CollectById(int id, std::vector<CQelFrameCtrlItem*>& out) const;
    CQelFrameCtrlItem* FindChildById(int id) const;
    void ReparentChildren();
    // The first child container whose pop-up is open.
    CQelPopupItem* FindDroppedChild();

    // The display list.
    virtual void RebuildDisplayList();
    // A copy: callers may open and close pop-ups while they walk it.
    std::vector<CQelFrameCtrlItem*> GetDisplayList();
    bool IsFullListForced();

    // Layout and painting.
    void LayoutPopupContent();
    SIZE GetContentSize();
    void SetLayoutDirty(bool dirty);
    void DrawContent(CHDrawCtx& ctx);
    // Extra room above the children (a drop-down's content object).
    virtual SIZE GetContentExtent() { return SIZE{0, 0}; }
    // Places the content object in the pop-up window as it is shown; 0 when
    // there is none.
    virtual int PlaceContent(HWND window)
    {
        (void)window;
        return 0;
    }
    // Whether the content object lets the pop-up go (asked as it closes).
    virtual bool ReleaseContent() { return true; }
    // What the frame's list of open pop-ups hands every open pop-up: a
    // broadcast code with its value, and a settings value. The entries are
    // laid out again for either; a content that keeps state for them
    // takes them.
    virtual void OnPopupBroadcast(int code, LPARAM value)
    {
        (void)code, (void)value;
        RelayoutPopup();
    }
    virtual void ApplyPopupSettings(int value)
    {
        (void)value;
        RelayoutPopup();
    }
    // The frame's context menus update a submenu for their owner with a
    // value: the part keeps the value, builds its display list again and
    // answers 1; the answer is handed back to it (UpdateAnswer). The value
    // is what GetPartValue reads.
    virtual int UpdateForOwner(IQelFrameBarManager* owner, int value)
    {
        (void)owner;
        m_partValue = value;
        RebuildDisplayList();
        return 1;
    }
    virtual void SetUpdateAnswer(int answer) { m_updateAnswer = answer; }
    int GetUpdateAnswer() const { return m_updateAnswer; }
    int GetPartValue() const { return m_partValue; }
    // Three values the opener hands to the pop-up as it shows (the
    // content's business).
    void SetOpenValues(int a, int b, int c)
    {
        m_openValues[0] = a;
        m_openValues[1] = b;
        m_openValues[2] = c;
    }
    const int* GetOpenValues() const { return m_openValues; }
    // Draws the content object of a windowless content (after the children).
    virtual void DrawContentObject(CHDrawCtx& ctx) { (void)ctx; }
    int GetItemsPerRow() const;
    CQelFrameCtrlItem* FindChildAtPoint(POINT point);

    // Scrolling of a pop-up window taller than the screen (a kind may lay
    // its window out otherwise).
    virtual bool SetupScrolling();
    bool OnScrollPoint(POINT point);
    bool ScrollUp(int step);
    bool ScrollDown(int step);
    int GetScrollOffset() const { return m_scrollOffset; }
    int GetScrollRange() const { return m_scrollRange; }
    const ScrollButton* GetScrollButton(int kind) const { return (kind ? m_downScroll : m_upScroll).get(); }

    // Opening and closing.
    virtual bool OpenPopup(const CQelFrameItemMsg& msg);
    bool OpenFromPoint(IQelFrameBarManager* host, int initialSelection);
    bool OpenIfAllowed(IQelFrameBarManager* host, int initialSelection);
    virtual bool CanOpen() { return true; }
    // Opens at a screen point (a context menu), or beside the exclusion
    // rectangle when it is a proper one.
    bool OpenAtRect(IQelFrameBarManager* host, HWND parentWindow, POINT screen, const RECT* exclude,
                    bool filteredOnly);
    bool OpenAt(IQelFrameBarManager* host, POINT screen, bool filteredOnly, HWND parentWindow);
    // Opens the menu as a captioned window of its own at the screen point,
    // its caption the item's text; true when it is open (also when it was).
    bool OpenAsWindow(IQelFrameBarManager* host, POINT screen);
    // Opens at the point and runs a modal loop until the menu closes; the
    // command chosen, 0 when none.
    int TrackPopup(IQelFrameBarManager* host, POINT screen, HWND parentWindow);
    IQelFramePopup* ClosePopup();
    void DetachPopup();
    void CloseChildPopups(bool notify);
    void SetPopup(IQelFramePopup* popup);
    IQelFramePopup* GetPopup() const { return m_popup; }
    // Whether the point lies in this item's pop-up or a submenu's.
    bool ContainsScreenPoint(POINT screen);
    bool IsTopLevel();
    IQelFrameBar* FindOwnerBar();
    // Told that the item's pop-up opened: a menu bar that holds the item
    // notes the title's place; an entry of a menu bar's menu has its parent
    // hand it to the target.
    void NotifyOwner(IQelFrameSite* target);
    int GetLastExecutedId();
    // The window that receives the commands of a menu that no bar holds.
    void SetCommandWindow(HWND window) { m_commandWindow = window; }

    // Input from the open pop-up.
    bool OnPopupMessage(const CQelFrameItemMsg& msg);
    virtual bool OnPopupMouseMove(const CQelFrameItemMsg& msg);
    virtual bool OnPopupMouseButton(const CQelFrameItemMsg& msg);
    // Customisation mode: the pointer over the open pop-up reports the
    // entry's command to the frame's prompt, and a press picks an entry
    // (a left press drags it, a right click opens the frame's customisation
    // menu).
    bool OnPopupMouseMoveStatus(const CQelFrameItemMsg& msg);
    bool OnPopupCustomizeMouse(const CQelFrameItemMsg& msg);
    // The command menu of the hot entry at the message's point (the right
    // button released on it); false when none opened.
    bool OpenCommandMenu(const CQelFrameItemMsg& msg);
    // Whether an entry of the command is never offered a command menu.
    static bool IsCommandMenuExcluded(int id);
    bool OnPopupKeyMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool OnPopupKey(int key);
    bool OnMnemonic(int key);
    bool ExecuteHotChild();
    bool OnKeyRight();
    bool OnKeyLeft();
    // The menu of the next (previous) title of the menu bar this menu drops
    // from replaces the open ones; false for a menu of no menu bar.
    // The menu bar's controller moves to the next (previous) menu and opens
    // it: kNeighbourNone when there is no controller (or the next menu did
    // not open), kNeighbourRefused when it cannot move from this menu.
    int MoveToNeighbourMenu(bool backward);
    static constexpr int kNeighbourNone = 0;
    static constexpr int kNeighbourOpened = 1;
    static constexpr int kNeighbourRefused = 2;
    // The entry whose box has the keyboard (null: none).
    class CQelHostedCtrlItem* FindFocusedControlChild() const;
    bool SelectFirst();
    bool SelectLast();
    bool SelectNext(bool up);
    int FindMnemonic(int key, int& start);
    void SelectHot(int index);
    int GetHotIndex();
    CQelFrameCtrlItem* GetHotChild() const { return m_hotChild; }
    static bool IsSubmenuType(CQelFrameCtrlItem* item);

    // The customise drag over the open pop-up: the place at the screen
    // point (kind 1, this item, the index of the entry under the point,
    // whether the point is in its upper half, the entry; index 0 and no
    // entry in an empty menu). A submenu entry under the point opens its
    // menu, so that the drag can go on into it. The insertion mark shows
    // the place. False without an open pop-up or with no entry under the
    // point.
    bool HitTestDropPosition(POINT screen, QelDropPosition& drop);
    // The entry picked in customisation mode (outlined) and the insertion
    // mark of a drag (kind 1 when one shows).
    CQelFrameCtrlItem* GetDropTargetChild() const { return m_dropTargetChild; }
    const QelDropPosition& GetDropMark() const { return m_dropMark; }
    // The outline of the picked entry and the insertion mark.
    void DrawDropTarget(CHDrawCtx& ctx);
    // The picked entry and the insertion mark go; the frame is told that no
    // entry is picked.
    void EndDropTarget();
    // The insertion mark alone goes (the drag left the menu).
    void ClearDropMark();
    // The rectangle of the insertion mark of the place (upper: along the
    // top of the rectangle, else along its bottom).
    static RECT GetDropMarkRect(const RECT& target, bool upper);

    void SetFilteredOnly(bool on) { m_filteredOnly = on; }
    bool GetFilteredOnly() const { return m_filteredOnly; }
    void SetFlagB(bool on) { m_flagB = on; }
    bool GetFlagB() const { return m_flagB; }
    // A context menu opened at a point with this set stands with its bottom
    // edge at the point and keeps off the rectangle (screen coordinates):
    // above it, or below it when there is no room above. An empty rectangle
    // puts the menu's top-left corner at the point again.
    void SetBottomAlignedExclusion(const RECT& exclude) { m_bottomExclude = exclude; }
    const RECT& GetBottomAlignedExclusion() const { return m_bottomExclude; }
    // The pop-up margins shared by every pop-up (left, top, right, bottom).
    static RECT GetPopupMargins();

protected:
    IQelPopupOwner* GetPopupOwner(IQelFrameBarManager* host);
    // The message a child runs with: from the pop-up's host to the window
    // that takes the menu's commands.
    CQelFrameItemMsg MakeExecuteMessage(IQelFrameBarManager* host, UINT message);
    bool ExecuteChild(CQelFrameCtrlItem* child, const CQelFrameItemMsg& msg);
    void MoveDisplayed(int dy);
    void InvalidatePopup(const RECT* rect);

    std::vector<ChildPtr> m_children;
    std::vector<ChildPtr> m_dynamicItems;
    std::vector<CQelFrameCtrlItem*> m_displayList;
    IQelFramePopup* m_popup = nullptr;
    CQelFrameCtrlItem* m_hotChild = nullptr;
    CQelFrameCtrlItem* m_dropTargetChild = nullptr;
    QelDropPosition m_dropMark;
    RECT m_dropMarkTarget{};
    std::unique_ptr<ScrollButton> m_upScroll;
    std::unique_ptr<ScrollButton> m_downScroll;
    int m_scrollRange = 0;
    int m_scrollOffset = 0;
    int m_partValue = 0;
    int m_updateAnswer = 0;
    int m_openValues[3] = {};
    bool m_layoutValid = false;
    int m_contentWidth = 0;
    int m_contentHeight = 0;
    bool m_filteredOnly = false;
    bool m_flagB = false;
    RECT m_bottomExclude{};
    CQelStringW m_name;
    int m_lastExecutedId = 0;
    int m_menuId = 0;
    // The menu the entries were last built from (the host may map m_menuId
    // to another).
    int m_shownMenuId = 0;
    int m_menuTextId = 0;
    int m_subMenuIndex = 0;
    IQelFrameBarManager* m_host = nullptr;
    HWND m_commandWindow = nullptr;
    bool m_tracking = false;
};

// The item of a menu entry's command: a separator (command 1) or a submenu
// (command -1) is made as that kind whatever the command's record says. The
// caller owns it; null when memory runs out.
std::unique_ptr<CQelFrameCtrlItem> QelCreateMenuChildItem(int id);
// The entry of a menu's item as a menu shows it: the command's item with
// the menu text (its accelerator after a tab shown at the right, a leading
// '*' showing the command's picture) and the menu state's check mark and
// grey look, in menu mode. Null when memory runs out.
std::unique_ptr<CQelFrameCtrlItem> QelCreateMenuEntryItem(int id, const std::u16string& menuText, UINT state);

// A menu text that begins with "U+" becomes the characters its hexadecimal
// groups denote; one that begins with "F+" loses the two characters; both
// answer true; any other text is left alone (false).
bool QelDecodeMenuText(std::u16string& text);

// The pop-up item face of an item (null for other kinds).
CQelPopupItem* QelAsPopupItem(CQelFrameCtrlItem* item);

// The measure and look of one entry of a menu: the check or image column,
// the text with its mnemonic, the accelerator at the right and a submenu
// arrow; separators are a line.
SIZE QelMeasureMenuEntry(CQelFrameCtrlItem* item);
void QelDrawMenuEntry(CHDrawCtx& ctx, CQelFrameCtrlItem* item);
