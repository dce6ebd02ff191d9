// The pick controls that the picker items of the bars and drop-downs embed:
// windowless grids drawn into the window of their host item (a bar's host
// window or a pop-up window), fed with that window's mouse messages and,
// while their pop-up is open, its keys. A pick reaches the control's command
// target as WM_COMMAND carrying the control id; a change of the focused
// cell (a hover preview) as one of the registered pick notifications.
//
// CQelPickCtrl is the shared base: id, style, host window, client origin,
// command target, focus walking. CQelMenuPickCtrl adds an optional list of
// menu entries below the grid. The kinds are the colour grid, the image
// grid, the list of recently used symbol codes, the table-size grid and the
// grouped gallery (CQelGroupPickCtrl, in groupctrl.h).
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <memory>
#include <string>
#include <vector>

class CHDrawCtx;
class CQelImageList;
class CQelMenu;

// The command target of a control: one operation that takes the control's
// commands and notifications (the item is the control, window its host).
class CHDlgCtrlCmdTarget
{
public:
    virtual LRESULT OnCtrlCommand(void* item, HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~CHDlgCtrlCmdTarget() = default;
};

// A mouse message in the host window's client coordinates.
struct CHMouseEvent
{
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    int x = 0;
    int y = 0;
};

// Control style bits the framework shares.
constexpr DWORD QEL_PICK_WS_DISABLED = 0x08000000;

// The geometry of a grid of equal cells: columns, cell size, the gap
// between cells and the grid's top-left corner. Cells run left to right,
// then top to bottom.
struct QelPickGrid
{
    int count = 0;
    int columns = 1;
    int cellWidth = 16;
    int cellHeight = 16;
    int gap = 2;
    POINT origin{};

    int Rows() const;
    SIZE Extent() const;
    // The cell's rectangle; empty for an index outside the grid.
    RECT CellRect(int index) const;
    // The cell under the point; -1 between cells and outside.
    int HitTest(POINT point) const;
    // The cell a key moves the focus to from index: Left and Right walk
    // the cells in order (across rows), Up and Down move one row and stay
    // when that would leave the grid, Home and End go to the first and last
    // cell. From no focus (-1) every walking key goes to the first cell.
    // -1 for any other key or an empty grid.
    int Walk(int index, int key) const;
};

class CQelPickCtrl
{
public:
    CQelPickCtrl();
    virtual ~CQelPickCtrl();
    CQelPickCtrl(const CQelPickCtrl&) = delete;
    CQelPickCtrl& operator=(const CQelPickCtrl&) = delete;

    void SetCtrlID(int id) { m_id = id; }
    // The framework's type id of the control (0: a plain pick control).
    virtual int GetCtrlTypeID() const { return 0; }
    int GetCtrlID() const { return m_id; }
    DWORD GetStyle() const { return m_style; }
    void ModifyStyle(DWORD remove, DWORD add, int flags = 0);
    bool IsDisabled() const { return (m_style & QEL_PICK_WS_DISABLED) != 0; }
    void SetWindowHandle(HWND window) { m_window = window; }
    HWND GetWindowHandle() const { return m_window; }
    // The client area's top-left corner in the host window.
    void SetClientOrg(int x, int y);
    POINT GetClientOrg() const { return m_origin; }
    RECT GetClientRect();
    CHDlgCtrlCmdTarget* SetCmdTarget(CHDlgCtrlCmdTarget* target);
    CHDlgCtrlCmdTarget* GetCmdTarget() const { return m_target; }

    // The size of the client area; false when the control has none.
    virtual bool GetClientSize(SIZE* size) = 0;
    virtual bool GetMinClientSize(SIZE* size) { return GetClientSize(size); }
    virtual void OnReSize(int cx, int cy) { (void)cx, (void)cy; }
    // Paints the control into the rectangle (its client origin moves there).
    virtual void OnDraw(CHDrawCtx& ctx, const RECT& rect);
    // Whether the control took the message.
    virtual bool OnMouseEvent(const CHMouseEvent& event) = 0;
    // A key while the control's pop-up is open (VK_*); whether it took it.
    virtual bool OnKey(int key) = 0;
    // Repaints the control's area of its host window.
    void UpdateWindow();
    void Invalidate();

    // Callbacks of the host: the control's size changed; a pick wants the
    // pop-up that holds the control closed.
    virtual void OnMove() {}
    virtual void ClosePopupFromChild() {}

protected:
    virtual void Paint(CHDrawCtx& ctx) = 0;
    // Sends WM_COMMAND (control id, code) to the command target.
    LRESULT SendCommand(int code);
    // Sends a registered notification with the control id as wParam.
    LRESULT SendNotify(UINT message, LPARAM lParam);
    // The point of an event in client coordinates.
    POINT ClientPoint(const CHMouseEvent& event) const;

    int m_id = 0;
    DWORD m_style = 0;
    HWND m_window = nullptr;
    POINT m_origin{};
    CHDlgCtrlCmdTarget* m_target = nullptr;
};

// A pick control with an optional menu part: entries below the grid that
// send their own command ids.
class CQelMenuPickCtrl : public CQelPickCtrl
{
public:
    struct MenuEntry
    {
        int id = 0;
        std::u16string text;
        DWORD style = 0; // 0x1 disabled, 0x2 checked
    };

    // Takes a copy of the menu's entries (separators and submenus left out);
    // false for an empty menu.
    bool LoadMenuW(const CQelMenu& menu);
    int GetMenuEntryCount() const { return int(m_menu.size()); }
    const MenuEntry* GetMenuEntry(int index) const;
    void ModifyMenuItemStyle(int index, DWORD remove, DWORD add);
    DWORD GetMenuItemStyle(int index) const;

protected:
    static constexpr int kMenuRowHeight = 24;
    int MenuHeight() const { return int(m_menu.size()) * kMenuRowHeight; }
    // The entry under a client point below the grid top; -1 when none.
    int MenuEntryAt(POINT client, int top) const;
    void PaintMenu(CHDrawCtx& ctx, int top, int width, int hot);
    // Runs the entry's command; false when it is disabled or missing.
    bool RunMenuEntry(int index);

    std::vector<MenuEntry> m_menu;
};

// The colour-well flags: 0x1 a "No Colour" button above the grid, 0x2 a
// "More Colours..." button below it; 0x4, 0x8 and 0x1000 are kept for the
// caller.
constexpr DWORD QEL_COLORWELL_NONE_BUTTON = 0x1;
constexpr DWORD QEL_COLORWELL_OTHER_BUTTON = 0x2;
// No colour (a negative COLORREF).
constexpr COLORREF QEL_NO_COLOR = 0xFFFFFFFF;
// The code of the command of the "More Colours..." button.
constexpr int QEL_COLOR_PICK_OTHER = 2;
// The notification code of a transparency set with the slider.
constexpr int QEL_COLOR_PICK_TRANSPARENCY = 3;

// A picked colour as the grid keeps it: the RGB value, or none.
struct CQelPickColor
{
    COLORREF rgb = QEL_NO_COLOR;
    bool operator==(const CQelPickColor&) const = default;
};

class CQelColorPickCtrl : public CQelMenuPickCtrl
{
public:
    static constexpr int kColumns = 10;
    static constexpr int kRows = 6;

    CQelColorPickCtrl();

    void SetColorWellFlag(DWORD flags);
    DWORD GetColorWellFlag() const { return m_wellFlags; }
    void SetNotifyColorFocusChange(bool on) { m_notifyFocus = on; }
    bool GetNotifyColorFocusChange() const { return m_notifyFocus; }
    void SetColor(COLORREF color);
    void SetColor(const CQelPickColor& color) { SetColor(color.rgb); }
    COLORREF GetColor() const { return m_color; }
    CQelPickColor GetQelColor() const { return CQelPickColor{m_color}; }
    void SetCurrentColorSchemeMap(void* scheme, void* map)
    {
        m_scheme = scheme;
        m_map = map;
    }
    void* GetCurrentColorScheme() const { return m_scheme; }
    void* GetCurrentColorMap() const { return m_map; }
    // The colour source the frame gives the grid of its command (0: none).
    void SetColorSource(int source) { m_colorSource = source; }
    int GetColorSource() const { return m_colorSource; }
    // The transparency in percent (0 opaque to 100), shown by the slider
    // row under the grid while it is enabled.
    void SetTransparencyPos(int position);
    int GetTransparencyPos() const { return m_transparency; }
    void EnableTransparencySlider(bool enable);
    bool IsTransparencySliderEnabled() const { return m_sliderEnabled; }
    void SetNoneButtonText(const WCHAR* text);
    const WCHAR* GetNoneButtonText() const { return m_noneText.c_str(); }
    void SetOtherButtonText(const WCHAR* text);
    const WCHAR* GetOtherButtonText() const { return m_otherText.c_str(); }
    // The palette's colour of a cell.
    static COLORREF PaletteColor(int index);
    // The focused entry: a cell, kFocusNone or kFocusOther; -1 none.
    int GetFocus() const { return m_focus; }

    bool GetClientSize(SIZE* size) override;
    bool OnMouseEvent(const CHMouseEvent& event) override;
    bool OnKey(int key) override;

    static constexpr int kFocusNone = 1000;
    static constexpr int kFocusOther = 1001;
    static constexpr int kFocusMenu = 2000;

protected:
    void Paint(CHDrawCtx& ctx) override;

private:
    QelPickGrid Grid() const;
    RECT NoneRect() const;
    RECT OtherRect() const;
    // The slider row's rectangle and its track (empty without the slider).
    RECT SliderRect() const;
    RECT SliderTrack() const;
    int SliderHeight() const;
    // The position under the point's x on the track, 0 to 100.
    int SliderPosAt(int x) const;
    int GridBottom() const;
    int EntryAt(POINT client) const;
    void SetFocus(int focus);
    bool Pick(int entry);

    DWORD m_wellFlags = 0;
    bool m_notifyFocus = false;
    COLORREF m_color = QEL_NO_COLOR;
    void* m_scheme = nullptr;
    int m_colorSource = 0;
    void* m_map = nullptr;
    int m_transparency = 0;
    bool m_sliderEnabled = false;
    bool m_sliding = false;
    std::u16string m_noneText = u"No Colour";
    std::u16string m_otherText = u"More Colours...";
    int m_focus = -1;
    int m_pressed = -1;
};

// A grid of images (cells of an image list) with optional texts.
class CQelImagePickCtrl : public CQelMenuPickCtrl
{
public:
    // Item style bits: 0x2 unsupported (drawn faint).
    static constexpr DWORD kItemUnsupported = 0x2;

    void SetImagePickCtrlData(int columns, int reserved, int imageCount);
    // The same with the images of a list (not owned; null: no cells): one
    // cell for each image, drawn with it.
    void SetImagePickCtrlData(int columns, int reserved, const CQelImageList* images);
    // The list the cells draw (null: none, the cells show their texts);
    // the cells' number stays as it is.
    void _SetImageList(const CQelImageList* images);
    const CQelImageList* GetImageList() const { return m_images; }
    void SetNotifyListFocusChange(bool on) { m_notifyFocus = on; }
    bool GetNotifyListFocusChange() const { return m_notifyFocus; }
    int GetItemCount() const { return int(m_items.size()); }
    void SetIndex(int index);
    int GetIndex() const { return m_index; }
    void ModifyItemStyle(int index, DWORD remove, DWORD add);
    DWORD GetItemStyle(int index) const;
    // Splits the text at line feeds into the texts of the first count items.
    void AutoFillItemText(int count, const WCHAR* text);
    const WCHAR* GetItemText(int index) const;

    bool GetClientSize(SIZE* size) override;
    bool OnMouseEvent(const CHMouseEvent& event) override;
    bool OnKey(int key) override;

protected:
    void Paint(CHDrawCtx& ctx) override;

private:
    struct Item
    {
        std::u16string text;
        DWORD style = 0;
    };
    QelPickGrid Grid() const;

    std::vector<Item> m_items;
    const CQelImageList* m_images = nullptr;
    int m_columns = 4;
    int m_index = -1;
    int m_focus = -1;
    bool m_notifyFocus = false;
};

// The list of recently used symbol codes: codes the program recorded, most
// recent first, shown as a row of cells; Initialize re-reads the list from
// the record.
class CQelRecentCodePickCtrl : public CQelMenuPickCtrl
{
public:
    // The configuration the item copies from its descriptor before
    // Initialize: the number of codes shown, the cell width, the cell height
    // (twice), the columns and a reserved value.
    int m_shown = 0;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_cellHeight2 = 0;
    int m_columns = 0;
    int m_reserved = 0;

    // Records a code as the most recently used one.
    void RecordCode(const WCHAR* code);
    // Rebuilds the displayed list from the record.
    void Initialize();
    int GetIndex(const WCHAR* code) const;
    void SetIndex(int index) { m_index = index; }
    int GetIndex() const { return m_index; }
    int GetCount() const { return int(m_codes.size()); }
    // The most recent code shown; null when the list is empty.
    const WCHAR* GetMostRecentCode() const;

    bool GetClientSize(SIZE* size) override;
    bool OnMouseEvent(const CHMouseEvent& event) override;
    bool OnKey(int key) override;

protected:
    void Paint(CHDrawCtx& ctx) override;

private:
    QelPickGrid Grid() const;

    std::vector<std::u16string> m_record;
    std::vector<std::u16string> m_codes;
    int m_index = -1;
    int m_focus = -1;
};

// The table-size grid: the user sweeps out columns by rows. The seven
// values of SetTablePickCtrlData are the columns and rows shown, the
// largest columns and rows the keyboard may reach, the smallest columns and
// rows shown, and a bitmap drawn in the caption (null: none).
class CQelTablePickCtrl : public CQelPickCtrl
{
public:
    struct Data
    {
        int columns = 0;
        int rows = 0;
        int maxColumns = 0;
        int maxRows = 0;
        int minColumns = 0;
        int minRows = 0;
        // Drawn at the caption's left, shared with whoever made it.
        std::shared_ptr<const CQelImageList> bitmap;
    };

    void SetTablePickCtrlData(const Data& data);
    const Data& GetTablePickCtrlData() const { return m_data; }
    void SetNotifyListFocusChange(bool on) { m_notifyFocus = on; }
    bool GetNotifyListFocusChange() const { return m_notifyFocus; }
    // The swept size (0 by 0: none).
    int GetSelColumns() const { return m_columns; }
    int GetSelRows() const { return m_rows; }
    void SetSelection(int columns, int rows);
    // Columns and rows drawn now (the sweep widens the grid up to the
    // largest size).
    int GetShownColumns() const;
    int GetShownRows() const;

    // A window of its own in the pop-up window: the control is placed there
    // and keeps it until CloseEmbedded.
    bool CreateEmbedded(HWND window, const RECT& rect);
    void CloseEmbedded();
    bool IsEmbedded() const { return m_window != nullptr; }

    bool GetClientSize(SIZE* size) override;
    bool OnMouseEvent(const CHMouseEvent& event) override;
    bool OnKey(int key) override;
    // The caption: "Insert Table" or "3 x 4 Table".
    std::u16string GetCaption() const;

    static constexpr int kCell = 18;
    static constexpr int kGap = 2;
    static constexpr int kCaption = 24;
    static constexpr int kMargin = 4;

protected:
    void Paint(CHDrawCtx& ctx) override;

private:
    bool Track(int columns, int rows);

    Data m_data;
    int m_columns = 0;
    int m_rows = 0;
    bool m_notifyFocus = false;
    bool m_pressed = false;
};

// The eight pick notifications: hover previews and right clicks that reach
// the frame without closing its menus. A message number of 0 (the table not
// registered) is never one of them.
bool IsPickNotification(UINT message);
