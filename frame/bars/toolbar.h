// CQelToolBar: a command bar, a strip of control items that the frame's bar
// manager creates, docks and lays out. The bar has no window: it draws into
// its host window (the frame window when docked) and receives the host's
// mouse and key messages from the bar manager. It owns its items: after
// FillItems the first is the gripper, the last the chevron, and the command
// items stand between them.
//
// Layout places the items along the bar; a docked bar too short for all of
// them keeps the items that fit (each together with the next or with the
// chevron) and hands the rest to the chevron's overflow list. Input routes
// mouse messages to the item under the pointer (hot tracking, presses,
// tooltips, the frame's prompt), runs the command-state pass over the
// items, opens items by their mnemonic and, in customisation mode (the
// frame's customisation or Alt held), selects items instead of running them.
#pragma once

#include "foundation/string/qelstring.h"
#include "frame/controls/ctrlitem.h"
#include "frame/core/frameaccessible.h"
#include "frame/core/framebarsite.h"

#include <algorithm>
#include <memory>
#include <vector>

class CQelFrameCtrlItem;
class CQelFrameAccessible;
class CHDrawCtx;
class CQelTextControl;

class CQelToolBar : public IQelFrameLayoutPart, public IQelFrameBar
{
public:
    // State word bits.
    static constexpr DWORD kLayoutValid = 1u << 0;
    static constexpr DWORD kOverflowed = 1u << 1;
    static constexpr DWORD kFloating = 1u << 2;
    static constexpr DWORD kFillRow = 1u << 3;
    static constexpr DWORD kDocked = 1u << 4;
    static constexpr DWORD kSizeCached = 1u << 5;
    // Bits the bar keeps, answers and saves for the bar manager.
    static constexpr DWORD kManagerBit6 = 1u << 6;
    static constexpr DWORD kManagerBit7 = 1u << 7;
    // Made of the entries torn off a drop-down.
    static constexpr DWORD kTornOff = 1u << 8;
    static constexpr DWORD kManagerBit10 = 1u << 10;

    // Style bits of the bar descriptor the bar reads.
    static constexpr DWORD kStyleNoFrameClicks = 0x200;
    static constexpr DWORD kStyleFillRow = 0x2000;
    static constexpr DWORD kStyleMenuTracking = 0x4000;

    static constexpr int kGripperCommand = 24192;
    static constexpr int kChevronCommand = 24193;
    static constexpr int kNoRowKey = 1023;

    // A bar from a bar descriptor: kind, id, style, caption, dock side and
    // the bar manager that made it.
    CQelToolBar(int kind, int barId, DWORD style, const WCHAR* name, int dockSide, IQelFrameBarManager* site);
    ~CQelToolBar() override;
    CQelToolBar(const CQelToolBar&) = delete;
    CQelToolBar& operator=(const CQelToolBar&) = delete;

    // IQelFrameLayoutPart.
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    void InvalidateSize() override;
    void Invalidate() override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool HitTest(POINT point) override;

    // IQelFrameBar (what the items see).
    int GetBarId() override { return m_barId; }
    int GetBarKind() override { return m_kind; }
    DWORD GetBarStyle() override { return m_style; }
    bool IsHorizontal() override;
    bool IsFloating() override { return (m_flags & kFloating) != 0; }
    bool IsDocked() override { return (m_flags & kDocked) != 0; }
    HWND GetHostWindow() override { return m_hostWindow; }
    IQelFrameBarManager* GetBarManager() override { return m_site; }
    bool QueryItem(int kind, void** out) override;
    int GetDockSide() override { return m_dockSide; }
    // A press on the gripper: the bar manager drags the bar.
    bool StartDrag(const CQelFrameItemMsg& msg) override;
    // A copy of the item (made by the item factory for its command and given
    // its state, caption and size) before index, never before the gripper
    // nor after the chevron; -1 puts it last.
    CQelFrameCtrlItem* InsertCopyOfItem(CQelFrameCtrlItem* item, int index) override;
    void RecalcBarLayout() override { InvalidateItemSizes(); }

    // Items.
    virtual void RemoveAllItems();
    // Gripper, one item per command id of the list (ended by 0; null: none)
    // and chevron; the item count.
    virtual int FillItems(const int* ids);
    int GetItemCount() const { return int(m_items.size()); }
    CQelFrameCtrlItem* GetItem(int index) const;
    CQelFrameCtrlItem* GetGripperItem() const;
    CQelFrameCtrlItem* GetChevronItem() const;
    bool HasItem(CQelFrameCtrlItem* item) const { return IndexOf(item) >= 0; }
    int IndexOf(CQelFrameCtrlItem* item) const;
    // Takes ownership; false (and the item is deleted) for a null item. The
    // item goes before index when 0 <= index < count, else at the end.
    bool InsertItem(std::unique_ptr<CQelFrameCtrlItem> item, int index);
    bool RemoveItem(CQelFrameCtrlItem* item);
    // Deletes the item at index; false when there are no items or the index
    // is outside the list (an out-of-range index never removes another
    // item).
    bool RemoveItemAt(int index);
    // Moves an item within the bar (exchanging places with the item at
    // index) or to another bar (inserted there before index).
    bool MoveItemTo(CQelFrameCtrlItem* item, CQelToolBar* target, int index);
    // The item leaves the bar for the container (a menu of the bar's, say),
    // which takes it at index; its answer.
    bool MoveItemToContainer(CQelFrameCtrlItem* item, IQelFrameItemContainer* container, int index);
    bool IsSeparatorBefore(int index) const;
    bool CanInsertSeparatorAt(int index) const;
    bool InsertSeparator(int index);
    // Deletes the separator at index and the separators directly before it.
    bool RemoveSeparators(int index);
    // Appends every item of the command to the list.
    virtual void CollectItems(int commandId, std::vector<CQelFrameCtrlItem*>& out) const;
    // The first visible item (the chevron excluded) under the point.
    CQelFrameCtrlItem* ItemFromPoint(POINT point);
    // Items a bar kind draws beside its own list (the menu tab bar's pager
    // and caption group button): none here. Screen readers find them after
    // the bar's items.
    virtual int GetExtraItemCount() const { return 0; }
    virtual CQelFrameCtrlItem* GetExtraItem(int index) const
    {
        (void)index;
        return nullptr;
    }
    // The visible item at the position counted from the first visible one.
    CQelFrameCtrlItem* GetVisibleItem(int index);
    CQelFrameCtrlItem* GetHotItem();
    CQelFrameCtrlItem* GetLastVisibleItem() const { return m_lastVisibleItem; }
    CQelFrameCtrlItem* GetCapturedItem() const { return m_capturedItem; }
    CQelFrameCtrlItem* GetCustomizeItem() const { return m_customizeItem; }
    virtual void NotifyItems(void* source, int value);

    // Sizes and layout.
    void SetSizeCached(bool cached) { SetFlag(kSizeCached, cached); }
    virtual SIZE GetBarSize();
    virtual SIZE GetMinBarSize(bool withChevron);
    virtual SIZE GetFullBarSize();
    int GetThickness();
    // How thick the bar's buttons need it across, margins aside.
    int GetItemsThickness();
    bool IsFillRow() const { return (m_flags & kFillRow) != 0; }
    bool IsOverflowed() const { return (m_flags & kOverflowed) != 0; }
    bool IsLayoutValid() const { return (m_flags & kLayoutValid) != 0; }
    void SetLayoutValid(bool valid) { SetFlag(kLayoutValid, valid); }
    bool IsAtMinSize(bool withChevron);
    bool IsAtFullSize();
    void InvalidateItemSizes();
    void LayoutHorizontal(const RECT& rect);
    void LayoutVertical(const RECT& rect);
    // Floating layouts place the items from this point of the floating
    // window's client area (the window's own caption and border above and
    // beside it).
    void SetFloatingOrigin(POINT origin) { m_floatOrigin = origin; }
    POINT GetFloatingOrigin() const { return m_floatOrigin; }
    // Lays a floating bar's items out in rows within size.cx (nothing for a
    // menu list, style 0x40000).
    void LayoutFloatingGrid(SIZE size);
    // The live resize of a floating bar by a border (edge: 10 left, 11
    // right): out gets the bar's size when it changes (at its full width
    // every item in one row; narrower, the right border halves or doubles
    // the wrap width once the pointer has crossed the new width, from 6
    // pixels of change on); true when the drag may go on, out untouched
    // meaning the rectangle stays as dragged.
    bool CalcFloatingSize(const RECT& rect, int edge, RECT& out);
    // Flows the command items into rows no wider than maxWidth and fits the
    // rectangle to them (edge 10 keeps its right edge, 12 its bottom); the
    // number of row breaks becomes the bar's row count. False for a bar
    // without command items (sized to one empty button).
    bool FlowFloatingRows(int edge, int maxWidth, RECT& rect);
    // The narrowest rectangle at rect's corner whose items wrap into no
    // more than rows + 1 rows; false when none is found or the bar does not
    // float. A menu list answers its stacked size.
    bool FitFloatingRows(int rows, const RECT& rect, RECT& out);
    // Adds a row (grow) or takes one away and sizes out for the new count
    // from the edge dragged (10 left, 11 and 15 right or bottom, 12 top);
    // true when the items then break into exactly that many extra rows. A
    // menu list stacks its entries in one column in their menu look at the
    // widest entry's width.
    bool StepFloatingRows(int edge, const RECT& rect, RECT& out, bool grow);
    int GetFloatRows() const { return m_floatRows; }
    void SetFloatRows(int rows) { m_floatRows = std::max(rows, 0); }
    // The rows a stored layout keeps (the floating window sets them when
    // the user has sized it).
    void SetSavedFloatRows(int rows) { m_savedFloatRows = std::max(rows, 0); }
    int GetSavedFloatRows() const { return m_savedFloatRows; }
    // Whether the last row step settled the row count.
    bool GetRowCountChanged() const { return m_rowCountChanged; }
    void UpdateMetrics();
    const RECT& GetMargins() const { return m_margins; }

    // Docking state.
    void SetDockSide(int side) { m_dockSide = side; }
    virtual void SetDocked(bool docked) { SetFlag(kDocked, docked); }
    // The window the bar draws into; the text boxes of its items move onto
    // a new one with it.
    void SetHostWindow(HWND window);
    void Float(HWND window);
    void Dock(HWND window, int side);
    RECT GetBarRect() const { return m_barRect; }
    void SetBarRect(const RECT& rect) { m_barRect = rect; }
    RECT GetClientRect() const { return m_clientRect; }
    RECT GetContentRect() override { return m_clientRect; }
    IQelItemVisitor* GetDefaultVisitor() override;
    RECT GetFloatRect() const { return m_floatRect; }
    void SetFloatRect(const RECT& rect);
    int GetRowOffset() const { return m_rowOffset; }
    void SetRowOffset(int offset) { m_rowOffset = offset; }
    int GetRowKey() const { return m_rowKey; }
    void SetRowKey(int key) { m_rowKey = key; }
    int GetPrevNeighbourId() const { return m_prevNeighbourId; }
    int GetNextNeighbourId() const { return m_nextNeighbourId; }
    void SetPrevNeighbourId(int id) { m_prevNeighbourId = id; }
    void SetNextNeighbourId(int id) { m_nextNeighbourId = id; }
    bool AddPrevRowBarId(int id);
    bool AddNextRowBarId(int id);
    void ClearPrevRowBarIds() { m_prevRowBarIds.clear(); }
    void ClearNextRowBarIds() { m_nextRowBarIds.clear(); }
    const std::vector<int>& GetPrevRowBarIds() const { return m_prevRowBarIds; }
    const std::vector<int>& GetNextRowBarIds() const { return m_nextRowBarIds; }
    const CQelStringW& GetName() const { return m_name; }
    void SetName(const WCHAR* name) { m_name = name ? name : u""; }
    bool ModifyStyle(DWORD remove, DWORD add) override;
    bool IsTornOff() const { return (m_flags & kTornOff) != 0; }
    void SetTornOff(bool on) { SetFlag(kTornOff, on); }
    // The state bits, value and point the bar keeps for the bar manager:
    // the bits and the value are saved with the bar, the point is not.
    bool GetManagerBit6() const { return (m_flags & kManagerBit6) != 0; }
    void SetManagerBit6(bool on) { SetFlag(kManagerBit6, on); }
    bool GetManagerBit7() const { return (m_flags & kManagerBit7) != 0; }
    void SetManagerBit7(bool on) { SetFlag(kManagerBit7, on); }
    bool GetManagerBit10() const { return (m_flags & kManagerBit10) != 0; }
    void SetManagerBit10(bool on) { SetFlag(kManagerBit10, on); }
    int GetSavedValue2() const { return m_savedValue2; }
    void SetSavedValue2(int value) { m_savedValue2 = value; }
    POINT GetSavedPoint() const { return m_savedPoint; }
    void SetSavedPoint(POINT point) { m_savedPoint = point; }
    DWORD GetFlags() const { return m_flags; }
    bool CanClickFrameItems();
    // The value the bar descriptor gives the bar after creation.
    int GetOptionWord() const { return m_optionWord; }
    void SetOptionWord(int value) { m_optionWord = value; }

    // Stores or loads the bar's record of a dock layout: its state, sizes,
    // name, items (each command id and the item's own record), the ids of
    // the rows around it and its neighbours. A record that cannot be read,
    // or holds counts beyond the limits, fails (false) and leaves the bar
    // without items.
    virtual bool Serialize(CQelBarArchive& archive);
    static constexpr int kMaxStoredItems = 1024;
    static constexpr int kMaxStoredIds = 256;

    // Input.
    virtual bool OnMouseMove(const CQelFrameItemMsg& msg);
    virtual bool OnMouseButton(const CQelFrameItemMsg& msg);
    bool OnCustomizeMouseMove(const CQelFrameItemMsg& msg);
    bool OnCustomizeMouseButton(const CQelFrameItemMsg& msg);
    virtual bool OnMouseLeave();
    // Ends what the bar tracks of the mouse: the item that took a press
    // lets it go and no item stays hot or pressed.
    void CancelTracking();
    virtual bool OnMouseWheel(const CQelFrameItemMsg& msg);
    virtual bool OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The command-state pass: every visible item but separators is handed
    // to the visitor, which sets its enabled, checked and text states.
    virtual void UpdateCommandUI(IQelItemVisitor* target);
    // The number of shown items whose caption holds "&" and the letter (in
    // either case), searched from inOutIndex to the end and then from the
    // start; inOutIndex becomes the first match in that order (-1: none).
    int FindMnemonic(WCHAR ch, int& inOutIndex);
    // Makes the only item of the mnemonic hot and opens its drop-down; true
    // when a drop-down opened.
    virtual bool OpenByMnemonic(WCHAR ch);

    // Customisation.
    virtual void SetCustomizeMode(bool on);
    void ClearCustomizeSelection();
    void DrawCustomizeSelection(CHDrawCtx& ctx);
    // Where a dragged item would go at the point (host-window client
    // coordinates); false when the bar takes no drop there.
    bool TrackDropPosition(POINT clientPoint, QelDropPosition& drop);
    // The insert mark of the last drop position, drawn until the drag leaves
    // the bar or ends.
    void ClearDropMark();
    bool HasDropMark() const { return m_dropMarkShown; }
    RECT GetDropMarkRect();

    // Keyboard mode: the frame hands its keys to the bar; one item at a
    // time is hot and Left/Right move it, Enter or Space runs it.
    void EnterKeyboardMode();
    void LeaveKeyboardMode();
    bool IsInKeyboardMode() const { return m_keyboardMode; }
    // Moves the hot item to the previous (back) or next enabled item
    // within the visible ones, wrapping around.
    virtual void MoveKeyboardSelection(bool back);
    // Runs the hot item's command; true when it ran.
    bool ExecuteHotItem();

    // The text controls of the bar's items (edit, combo and combo-spin
    // boxes). The one that has the keyboard focus (null: none).
    CQelTextControl* GetEditControl();
    // Whether one of them has the focus.
    virtual bool IsEditFocused();
    // Takes the focus from it, back to the host window's area.
    virtual void ReleaseFocus();
    // Puts the keyboard focus into every combo or combo-spin box of the
    // command on the bar (select: its whole text selected); whether one
    // took it.
    bool FocusCommandControl(int commandId, bool select);
    // Tab in one of the boxes: the next shown, enabled box (back: the
    // previous one) takes the focus with its text selected.
    bool MoveControlFocus(CQelFrameCtrlItem* from, bool back) override;
    // Keyboard mode with the item as the hot one; false for an item that is
    // not shown on the bar or is disabled.
    bool FocusItem(CQelFrameCtrlItem* item) override;

protected:
    // The bar's accessible object, made on the first accessibility query.
    virtual std::unique_ptr<CQelFrameAccessible> CreateAccessible();
    std::unique_ptr<CQelFrameAccessible> m_accessible;

    // A kind of bar that lays itself out records the rectangles it took:
    // the bar's size becomes the one cached for the dock rows.
    void SetLaidOut(const RECT& barRect, const RECT& clientRect);

    void SetFlag(DWORD bit, bool on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }
    // The range [first, end) of the visible items (the chevron excluded).
    void VisibleRange(int& first, int& end) const;
    IQelFrameSite* FrameSite() const;
    // Whether a pop-up menu of the frame is open.
    bool IsFrameMenuOpen() const;
    void HandOverflow(int fromIndex);
    void TellChevronNothingOverflows();
    IQelFrameItemContainer* DropDownOf(CQelFrameCtrlItem* item);
    void ForgetItem(CQelFrameCtrlItem* item);

    std::vector<std::unique_ptr<CQelFrameCtrlItem>> m_items;
    CQelStringW m_name;
    CQelFrameCtrlItem* m_lastVisibleItem = nullptr;
    CQelFrameCtrlItem* m_capturedItem = nullptr;
    CQelFrameCtrlItem* m_customizeItem = nullptr;
    IQelFrameBarManager* m_site = nullptr;
    RECT m_margins{};
    std::vector<int> m_prevRowBarIds;
    std::vector<int> m_nextRowBarIds;
    int m_prevNeighbourId = -1;
    int m_nextNeighbourId = -1;
    int m_kind = 1;
    int m_barId = 0;
    int m_dockSide = 1;
    DWORD m_style = 0;
    int m_neededWidth = 0;
    int m_neededHeight = 0;
    RECT m_barRect{};
    RECT m_clientRect{};
    RECT m_floatRect{};
    HWND m_hostWindow = nullptr;
    int m_rowOffset = 0;
    DWORD m_flags = 0;
    int m_rowKey = kNoRowKey;
    int m_optionWord = 0;
    int m_floatRows = 0;
    int m_savedFloatRows = 0;
    bool m_rowCountChanged = false;
    POINT m_floatOrigin{};
    int m_savedValue2 = 2;
    POINT m_savedPoint{};
    bool m_keyboardMode = false;
    QelDropPosition m_lastDrop;
    bool m_dropMarkShown = false;
};
