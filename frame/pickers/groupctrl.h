// CQelGroupPickCtrl: the grouped gallery control. Groups of entries, each
// with a title row that folds it away, under an optional title row of the
// whole gallery; the entries of an unfolded group flow left to right in
// rows as wide as the client area. The client area has a size of its own
// (set in columns of entries or in pixels) that the user or the program
// may change, never below its minimum. Entries are drawn by OnDrawItem,
// which the engines of the frame replace by the owner-draw routine of the
// group picker filler. The entry under the pointer shows its tooltip (the
// rich tooltip record of the entry when there is one, else its text), and
// a gallery with a resize area has a grip strip along its bottom edge that
// the user drags to resize the client area.
#pragma once

#include "frame/pickers/pickctrl.h"

#include <memory>
#include <string>
#include <vector>

class CQelImageList;
class CQelToolTipStyleStore;

// One entry of a gallery (the framework's item record): its id, text, two
// values and two further values; the image of its group's image list it
// shows (-1: the one at the entry's position) and a tooltip text of its
// own (empty: none).
struct CGPItem
{
    int id = -1;
    std::u16string text;
    int value1 = 0;
    int value2 = 0;
    int value3 = -1;
    int value4 = -1;
    DWORD style = 0;
    int image = -1;
    std::u16string tooltip;
};

// The flags of SetClientSize and SetMinClientSize: the first value counts
// columns of entries (else pixels), the second counts rows (else pixels).
constexpr DWORD QEL_GROUP_SIZE_COLUMNS = 0x1;
constexpr DWORD QEL_GROUP_SIZE_ROWS = 0x10;

class CQelGroupPickCtrl : public CQelMenuPickCtrl
{
public:
    // Group and entry of a place in the gallery.
    struct Position
    {
        int group = -1;
        int item = -1;
        bool operator==(const Position&) const = default;
    };

    // Groups.
    int InsertGroup(int index, const WCHAR* title, int id);
    int GetGroupCount() const { return int(m_groups.size()); }
    int GetGroupID(int group) const;
    const WCHAR* GetGroupTitleText(int group) const;
    bool SetGroupTitleText(int group, const WCHAR* title);
    bool SetVisibleGroup(int group, bool visible);
    bool IsVisibleGroup(int group) const;
    bool SetFoldGroup(int group, bool folded);
    bool IsFoldGroup(int group) const;
    bool DeleteGroup(int group);

    // Entries.
    int InsertItem(int group, int index, const CGPItem& item);
    bool DeleteItem(int group, int item);
    int GetItemCount(int group) const;
    int GetItemID(int group, int item) const;
    const CGPItem* GetItem(int group, int item) const;
    void ModifyItemStyle(int group, int item, DWORD remove, DWORD add);
    DWORD GetItemStyle(int group, int item) const;
    bool SetItemText(int group, int item, const WCHAR* text);
    bool SetItemToolTipText(int group, int item, const WCHAR* text);

    // The image lists of the entries: a group's entries show the images of
    // the group's list (group -1: every group without one of its own).
    // The list's number, -1 for a null list.
    int InsertImageList(std::shared_ptr<CQelImageList> list, int group);
    // The list cut from a bitmap resource into images of the width (the
    // mask colour transparent); -1 when the resource has no picture.
    int InsertImageList(int resourceId, int width, COLORREF mask, int group);
    int GetImageListCount() const { return int(m_imageLists.size()); }
    // The list the group's entries show; null when none.
    const CQelImageList* GetGroupImageList(int group) const;
    // The colour map a colour-set list draws its sets with (not owned).
    void SetCurrentColorMap(const void* map) { m_colorMap = map; }
    const void* GetCurrentColorMap() const { return m_colorMap; }
    // Shows the entry's tooltip for the rectangle of the window; false
    // when the entry has none.
    bool RuzuToolTip(HWND window, POINT point, int group, int item, const RECT& rect);

    // Selection.
    void SetCurSel(int group, int item);
    Position GetCurSel() const { return m_sel; }
    Position GetHot() const { return m_hot; }

    // Sizes.
    void SetItemSize(int cx, int cy);
    SIZE GetItemSize() const { return m_itemSize; }
    // The entry's size with its margins: the step of the grid.
    SIZE GetBoundItemSize() const;
    void SetItemMarginSize(int left, int top, int right, int bottom);
    RECT GetItemMarginSize() const { return m_margins; }
    void SetClientSize(int a, int b, DWORD flags);
    void SetMinClientSize(int a, int b, DWORD flags);
    bool GetClientSize(SIZE* size) override;
    bool GetMinClientSize(SIZE* size) override;
    void OnReSize(int cx, int cy) override;
    // Whether the entries are taller than the client area.
    bool IsVisibleScroll();
    // Makes the client area as tall as the entries need.
    void _AutoResize();

    // Looks.
    void SetTitleText(const WCHAR* text) { m_title = text ? text : u""; }
    const WCHAR* GetTitleText() const { return m_title.c_str(); }
    void SetTitleHeight(int height) { m_titleHeight = height; }
    void SetGroupTitleHeight(int height) { m_groupTitleHeight = height; }
    int GetGroupTitleHeight() const { return m_groupTitleHeight; }
    void SetVisibleTitle(bool on) { m_visibleTitle = on; }
    bool GetVisibleTitle() const { return m_visibleTitle; }
    void SetExistFoldGroups(bool on) { m_foldGroups = on; }
    bool GetExistFoldGroups() const { return m_foldGroups; }
    void SetVisibleItemString(bool on) { m_itemStrings = on; }
    bool GetVisibleItemString() const { return m_itemStrings; }
    void SetViewStyle(int style) { m_viewStyle = style; }
    int GetViewStyle() const { return m_viewStyle; }
    void SetResizeArea(int area) { m_resizeArea = area; }
    int GetResizeArea() const { return m_resizeArea; }
    void SetStyleFlag(int flag) { m_styleFlag = flag; }
    int GetStyleFlag() const { return m_styleFlag; }
    void SetToolTipContent(CQelToolTipStyleStore* content) { m_tooltip = content; }
    CQelToolTipStyleStore* GetToolTipContent() const { return m_tooltip; }
    // The tooltip of an entry: the title (when its record shows one), the
    // body and the help text of the entry's record (key: the group's id in
    // the high 16 bits, the entry's id in the low 16 bits), else the entry's
    // text; empty when it has none.
    std::u16string GetItemToolTip(int group, int item);
    // The tooltip shown now (empty: none).
    const std::u16string& GetShownToolTip() const { return m_shownTip; }
    void OnWindowCreate() { m_created = true; }

    // Draws one entry (state: QEL_SKIN_* bits) through OnDrawItem.
    void DirectDrawItem(CHDrawCtx& ctx, const RECT& rect, int group, int item, DWORD state);

    // The entry or group title under a client point.
    Position HitTestItem(POINT client);
    int HitTestGroupTitle(POINT client);
    // The rectangle of an entry in client coordinates (empty when hidden).
    RECT GetItemRect(int group, int item);
    // The resize grip: a strip of kGripHeight along the bottom of the
    // client area while the resize area is not 0 (empty otherwise). Area 5
    // resizes the height only; any other area the width and the height.
    static constexpr int kGripHeight = 10;
    RECT GetGripRect() const;
    bool IsSizing() const { return m_sizing; }

    bool OnMouseEvent(const CHMouseEvent& event) override;
    bool OnKey(int key) override;

protected:
    void Paint(CHDrawCtx& ctx) override;
    // The window that shows the tooltips (the host window by default).
    virtual HWND GetToolTipWindow() { return GetWindowHandle(); }
    // Draws an entry; the default draws its text or value as a cell.
    virtual void OnDrawItem(CHDrawCtx& ctx, const RECT& rect, int group, int item, DWORD state);
    void DefaultDrawItem(CHDrawCtx& ctx, const RECT& rect, int group, int item, DWORD state);

private:
    struct Group
    {
        int id = 0;
        std::u16string title;
        bool visible = true;
        bool folded = false;
        std::vector<CGPItem> items;
    };
    struct Placed
    {
        Position pos;
        RECT rect{};
    };
    struct Layout
    {
        std::vector<Placed> items;
        std::vector<std::pair<int, RECT>> titles;
        int height = 0;
        int columns = 1;
    };
    Layout ComputeLayout();
    bool ValidGroup(int group) const { return group >= 0 && group < int(m_groups.size()); }
    void SetHot(Position hot);
    void Pick(Position pos);
    void ShowToolTip(Position pos);

    struct ImageList
    {
        std::shared_ptr<CQelImageList> list;
        int group = -1;
    };
    std::vector<ImageList> m_imageLists;
    const void* m_colorMap = nullptr;
    std::vector<Group> m_groups;
    Position m_sel;
    Position m_hot;
    SIZE m_itemSize{32, 32};
    RECT m_margins{2, 2, 2, 2};
    SIZE m_client{0, 0};
    SIZE m_minClient{0, 0};
    std::u16string m_title;
    int m_titleHeight = 0;
    int m_groupTitleHeight = 20;
    bool m_visibleTitle = false;
    bool m_foldGroups = false;
    bool m_itemStrings = false;
    int m_viewStyle = 1;
    int m_resizeArea = 0;
    int m_styleFlag = 0;
    CQelToolTipStyleStore* m_tooltip = nullptr;
    std::u16string m_shownTip;
    bool m_created = false;
    bool m_pressed = false;
    // A drag of the grip: where it started and the client size then.
    bool m_sizing = false;
    POINT m_dragStart{};
    SIZE m_dragSize{};
};
