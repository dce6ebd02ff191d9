// CQelParamDialogEx: the dialog framework's dialog, made from a template
// table of controls (id, kind, text, place). Every control keeps its state
// in the dialog (text, check, enabled, shown, rows of combos and lists,
// selection), so the dialogs' logic runs the same with and without a
// display; with a display the dialog is a GTK window whose widgets show
// that state and report the user's changes back as the framework's
// notifications (OnCommand with the control id and the notification code).
//
// A dialog can also be a page: its controls then live inside a tab of
// another dialog's tab control (a property sheet).
#pragma once

#include "platform/base/wintypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CHDrawCtx;

enum class QelDlgCtl
{
    Static,
    Button,
    Check,
    Radio,
    Edit,
    Combo,     // a drop-down list; rows hold the item texts and data
    CheckList, // a list of rows with a check box each
    List,      // a report list: rows of cells under column titles
    Group,     // a framed group box
    Preview,   // a drawn area (OnDrawItem)
    Tabs,      // the tab control of a property sheet
};

// Template styles.
constexpr DWORD QEL_DLG_HIDDEN = 0x1;
constexpr DWORD QEL_DLG_DISABLED = 0x2;
constexpr DWORD QEL_DLG_MULTISELECT = 0x4;
constexpr DWORD QEL_DLG_DEFAULT = 0x8;     // the default button (Enter)
constexpr DWORD QEL_DLG_DRAGSOURCE = 0x10; // a press on a row of the list starts a drag
// Enter in the list activates its row (as a double click does: QEL_NM_DBLCLK)
// instead of pressing the default button.
constexpr DWORD QEL_DLG_WANTRETURN = 0x20;

struct QelDlgItem
{
    int id;
    QelDlgCtl kind;
    const char16_t* text;
    int x, y, cx, cy;
    DWORD style;
};

struct QelDlgTemplate
{
    int id;
    const char16_t* caption;
    int cx, cy;
    const QelDlgItem* items;
    size_t count;
};

// Notification codes of OnCommand.
constexpr int QEL_BN_CLICKED = 0;
constexpr int QEL_CBN_SELCHANGE = 1;
constexpr int QEL_EN_CHANGE = 0x300;
constexpr int QEL_CLN_CHECKCHANGE = 40; // a row of a check list was checked or unchecked
constexpr int QEL_LVN_ITEMCHANGED = -101;
constexpr int QEL_NM_CLICK = -2;
constexpr int QEL_NM_DBLCLK = -3;
constexpr int QEL_NM_BEGINDRAG = -109; // a row of a list is pressed for dragging
constexpr int QEL_NM_SETFOCUS = -7;    // a list or check list got the keyboard focus
constexpr int QEL_TCN_SELCHANGE = -551;

// Key modifiers of PreTranslateKey.
constexpr UINT QEL_KEY_SHIFT = 1;
constexpr UINT QEL_KEY_CTRL = 2;
constexpr UINT QEL_KEY_ALT = 4;

struct QelDlgRow
{
    std::vector<std::u16string> cells;
    intptr_t data = 0;
    bool checked = false;
    bool selected = false;
};

class CQelParamDialogEx
{
public:
    explicit CQelParamDialogEx(const QelDlgTemplate* dialogTemplate);
    virtual ~CQelParamDialogEx();
    CQelParamDialogEx(const CQelParamDialogEx&) = delete;
    CQelParamDialogEx& operator=(const CQelParamDialogEx&) = delete;

    const QelDlgTemplate* GetTemplate() const { return m_template; }

    // The window. Create makes a modeless dialog (hidden until ShowWindow);
    // CreatePage makes the dialog a page inside a tab of the sheet's tab
    // control. Both run OnInitDialog; false when the dialog exists already.
    bool Create(HWND owner);
    bool CreatePage(CQelParamDialogEx& sheet, int tabsId, int tabIndex);
    // Runs the dialog modally: IDOK, IDCANCEL or the value EndDialog gave.
    int DoModal(HWND owner);
    // Runs the dialog modally over another dialog, whose window owns it
    // (the window that owns that dialog is left as it is).
    int DoModal(CQelParamDialogEx& ownerDialog);
    // The dialog whose window owns this one while it runs (null: none).
    const CQelParamDialogEx* GetOwnerDialog() const { return m_ownerDialog; }
    void EndDialog(int result);
    bool HasWindow() const { return m_created; }
    void DestroyWindow();
    void ShowWindow(bool show);
    bool IsWindowVisible() const { return m_created && m_visible; }
    void CenterWindowEx();
    void SetWindowText(const std::u16string& text);
    const std::u16string& GetWindowText() const { return m_caption; }
    bool IsModal() const { return m_modal; }
    // Enables or disables the whole window.
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const { return m_windowEnabled; }
    // The owner the dialog was made for (null: none).
    HWND GetOwner() const { return m_owner; }
    void SetOwner(HWND owner) { m_owner = owner; }

    // Controls.
    bool HasItem(int id) const;
    QelDlgCtl GetItemKind(int id) const;
    void SetItemText(int id, const std::u16string& text);
    std::u16string GetItemText(int id) const;
    void EnableItem(int id, bool enable);
    bool IsItemEnabled(int id) const;
    void ShowItem(int id, bool show);
    bool IsItemVisible(int id) const;
    void SetCheck(int id, bool checked);
    bool GetCheck(int id) const;
    void SetTextLimit(int id, int limit);
    int GetTextLimit(int id) const;
    void SetFocusItem(int id);
    int GetFocusItem() const { return m_focus; }
    // The ids of the controls in tab order that are shown, enabled and take
    // the focus (buttons, checks, edits, combos, lists).
    std::vector<int> GetTabStopItems() const;

    // Rows of combos and lists.
    void SetColumns(int id, const std::vector<std::pair<std::u16string, int>>& columns);
    int AddRow(int id, QelDlgRow row);
    bool InsertRow(int id, int index, QelDlgRow row);
    bool DeleteRow(int id, int index);
    void ResetRows(int id);
    int GetRowCount(int id) const;
    const QelDlgRow* GetRow(int id, int index) const;
    bool SetRowText(int id, int index, int column, const std::u16string& text);
    bool SetRowCheck(int id, int index, bool checked);
    bool GetRowCheck(int id, int index) const;
    // The selected row (combos and lists: the first selected), -1 when none.
    int GetCurSel(int id) const;
    // Selects only that row (-1: none).
    void SetCurSel(int id, int index);
    void SetRowSelected(int id, int index, bool selected);
    std::vector<int> GetSelectedRows(int id) const;
    int FindRowText(int id, const std::u16string& text, int column = 0) const;
    int FindRowData(int id, intptr_t data) const;
    // Shows the combo's text without a selected row (a combo with an entry).
    void SetComboText(int id, const std::u16string& text);
    // Stops (false) or resumes redrawing of a control while it is refilled.
    void SetRedraw(int id, bool redraw);
    void RedrawItem(int id);

    // The tab control of a sheet.
    int AddTab(int id, const std::u16string& title);
    bool RemoveTab(int id, int index);
    int GetTabCount(int id) const;
    void SelectTab(int id, int index);
    int GetSelectedTab(int id) const;
    std::u16string GetTabTitle(int id, int index) const;

    // What the user does, as the widgets report it (and tests act it out):
    // the state changes as the user's action changes it, then the dialog
    // hears the notification.
    void UserClick(int id);
    void UserSetText(int id, const std::u16string& text);
    void UserSelectRow(int id, int index);
    void UserSelectRows(int id, const std::vector<int>& rows);
    void UserToggleRow(int id, int index);
    void UserDoubleClick(int id, int index);
    void UserSelectTab(int id, int index);
    void UserBeginDrag(int id, int index);
    // The keyboard focus came to the control (by the user or by the
    // window's activation); a list or check list hears QEL_NM_SETFOCUS.
    void UserFocus(int id);
    // A key pressed in the dialog; true when the dialog took it.
    bool UserKey(UINT virtualKey, UINT modifiers);

    // A message box over the dialog (tests answer through the hook).
    int MessageBox(const std::u16string& text, const std::u16string& caption, UINT type);

    // Whether the dialog takes the dialogs' default transparency
    // (dialogtransparency.h); the opacity its window is shown with.
    virtual bool IsAutoTransparent() { return true; }
    double GetWindowOpacity();

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnCommand(int id, int code)
    {
        (void)id;
        (void)code;
    }
    // The buttons with ids 1 (OK) and 2 (Cancel) and the window's close.
    virtual void OnOK() { EndDialog(1); }
    virtual void OnCancel() { EndDialog(2); }
    virtual void OnDrawItem(int id, CHDrawCtx& ctx, const RECT& rect)
    {
        (void)id;
        (void)ctx;
        (void)rect;
    }
    // A key before the controls see it; true when taken.
    virtual bool PreTranslateKey(UINT virtualKey, UINT modifiers)
    {
        (void)virtualKey;
        (void)modifiers;
        return false;
    }
    // The window is going (once, before the widgets go).
    virtual void OnDestroyWindow() {}
    // A touch gesture over the dialog (WM_GESTURENOTIFY, WM_GESTURE of
    // gesture.h); true when the dialog took it (else its widgets do).
    virtual bool OnGestureMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        (void)message, (void)wParam, (void)lParam;
        return false;
    }
    // The user closed the window by its frame: Cancel.
    virtual void OnClose() { OnCancel(); }

public:
    // The display side (paramdialog.cpp): opaque to everything else.
    struct View;
    struct Control
    {
        QelDlgItem item{};
        std::u16string text;
        bool enabled = true;
        bool visible = true;
        bool checked = false;
        int limit = 0;
        bool redraw = true;
        std::vector<std::pair<std::u16string, int>> columns;
        std::vector<QelDlgRow> rows;
        std::vector<std::u16string> tabs;
        int selectedTab = -1;
    };
    Control* FindControl(int id);
    const Control* FindControl(int id) const;
    void DrawItemFor(int id, CHDrawCtx& ctx, const RECT& rect) { OnDrawItem(id, ctx, rect); }
    void CloseFromWindow() { OnClose(); }
    bool GestureFromWindow(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return OnGestureMessage(message, wParam, lParam);
    }
    bool KeyFromWindow(UINT virtualKey, UINT modifiers) { return UserKey(virtualKey, modifiers); }
    // True while the dialog itself changes a widget (its signals are then
    // not the user's).
    bool IsUpdating() const { return m_updating > 0; }

private:
    bool Build(HWND owner);
    void Refresh(int id);

    const QelDlgTemplate* m_template;
    std::vector<Control> m_controls;
    std::u16string m_caption;
    HWND m_owner = nullptr;
    const CQelParamDialogEx* m_ownerDialog = nullptr;
    bool m_created = false;
    bool m_visible = false;
    bool m_modal = false;
    bool m_ended = false;
    bool m_windowEnabled = true;
    int m_result = 0;
    int m_focus = 0;
    int m_updating = 0;
    // The view belongs to the toolkit that made it, which also ends it.
    struct ViewDelete
    {
        void operator()(View* view) const;
    };
    std::unique_ptr<View, ViewDelete> m_view;
    friend class CQelGtkToolkit;
};

// Test hooks. A run hook replaces the modal loop of DoModal (the dialog is
// initialised, the hook acts as the user and returns the dialog's result);
// a message-box hook answers the dialogs' message boxes. Null: none.
using QelDialogRunHook = std::function<int(CQelParamDialogEx& dialog)>;
void QelSetDialogRunHook(QelDialogRunHook hook);
using QelDialogMessageBoxHook =
    std::function<int(const std::u16string& text, const std::u16string& caption, UINT type)>;
void QelSetDialogMessageBoxHook(QelDialogMessageBoxHook hook);

// Asks for one line of text (title, prompt, proposed text in and the typed
// text out): IDOK or IDCANCEL. The input hook answers in its place when it
// is set; headless without one: IDCANCEL.
using QelSimpleInputHook = std::function<int(const std::u16string& prompt, std::u16string& text)>;
void QelSetSimpleInputHook(QelSimpleInputHook hook);
int QelSimpleInput(HWND owner, const std::u16string& title, const std::u16string& prompt,
                   std::u16string& text);
