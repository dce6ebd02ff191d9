// The status bar: the strip along the bottom of the frame window, a layout
// part drawn into the frame's own window and fed with its mouse and key
// messages. It holds an ordered list of panes (text panes, button groups,
// the zoom pane)
// laid out by priority into a left group, a right group and one stretching
// message pane; a progress bar over its left part while an operation
// reports progress; and a size grip in the corner. Pane visibility is kept
// in the settings store under the frame's key.
#pragma once

#include "foundation/string/qelstring.h"
#include "frame/core/framebarsite.h"
#include "frame/panes/status/progresssmoother.h"
#include "platform/win/timer.h"

#include <memory>
#include <string>
#include <vector>

class CHDrawCtx;
class CQelFrameCtrlItem;
class CQelMenu;
class CQelPopupItem;
class CQelStatusBar;

// Pane kind flags.
constexpr DWORD PANE_MARKER = 0x1;
constexpr DWORD PANE_FILL = 0x2;
constexpr DWORD PANE_SEPARATORS = 0x4;
constexpr DWORD PANE_BUTTON = 0x8;
constexpr DWORD PANE_AUTOSIZE = 0x10;
constexpr DWORD PANE_MARGINS = 0x20;
constexpr DWORD PANE_BUTTONGROUP = 0x100;
constexpr DWORD PANE_ZOOM = 0x200;

// One pane as the frame describes it (each pane keeps a copy).
struct StatusPaneInfo
{
    int32_t id = 0;
    int32_t reserved1 = 0;
    int32_t width = 0; // without the 3-pixel gap
    int32_t reserved3 = 0;
    uint32_t kind = 0;
    int32_t group = 0;    // markers: 1 left group, 2 right group
    int32_t priority = 0; // 1 to 5; anything else never admits the pane
    int32_t initiallyVisible = 0;
    const void* records = nullptr;
};

// What the status bar needs of the frame that shows it.
class IQelStatusBarOwner
{
public:
    // The frame window: host of the bar, receiver of the pane commands.
    virtual HWND GetWindow() = 0;
    virtual bool IsFrameMaximized() { return false; }
    // The key below HKEY_CURRENT_USER of the bar's stored state: the
    // frame's registry root and the current toolbar set's name.
    virtual std::u16string GetRegistryRoot() = 0;
    virtual std::u16string GetToolbarSetName() { return u"DefaultSet"; }
    // Zoom limits, the step of a direction (0 out, 1 in).
    virtual int GetMinZoom() { return 10; }
    virtual int GetMaxZoom() { return 400; }
    virtual int GetZoomStep(int direction)
    {
        (void)direction;
        return 5;
    }
    // The zoom slider pop-up's preset values, from its top to its bottom.
    virtual std::vector<int> GetZoomPresets() { return {400, 10}; }
    // A zoom typed into the zoom box was refused (out of range, or not a
    // number): the owner says so where the user sees it.
    virtual void OnZoomRefused(int minZoom, int maxZoom)
    {
        (void)minZoom;
        (void)maxZoom;
    }
    virtual void ReturnFocusToView() {}
    // The images and texts that pane records name: a new bitmap (the pane
    // owns and frees it; null when there is none) and a string (empty when
    // there is none).
    virtual HBITMAP LoadPaneBitmap(int bitmapId)
    {
        (void)bitmapId;
        return nullptr;
    }
    virtual std::u16string LoadPaneString(int stringId)
    {
        (void)stringId;
        return {};
    }
    // Typing into a pane starts: the frame keeps the keyboard away from its
    // view.
    virtual void BeginPaneKeyboardEntry() {}
    // Shows the bar's pane menu at the screen point; its commands come back
    // to the frame window as WM_COMMAND (the bar's OnPaneMenuCommand). False
    // when it did not open.
    virtual bool OpenPaneMenu(CQelPopupItem* menu, POINT screen)
    {
        (void)menu, (void)screen;
        return false;
    }
    virtual void RefreshCommandStates() {}

protected:
    ~IQelStatusBarOwner() = default;
};

// The registered message of pane commands: wParam the pane id, lParam the
// pane's value (zoom: MAKELONG(mode, zoom)).
UINT GetStatusPaneCommandMessage();

// The base of the pane controls: the content of one pane.
class CQelStatusPaneCtrl
{
public:
    CQelStatusPaneCtrl(CQelStatusBar* bar, const StatusPaneInfo& info);
    virtual ~CQelStatusPaneCtrl() = default;
    CQelStatusPaneCtrl(const CQelStatusPaneCtrl&) = delete;
    CQelStatusPaneCtrl& operator=(const CQelStatusPaneCtrl&) = delete;

    virtual void DrawContent(CHDrawCtx& ctx, const RECT& rect, DWORD state) = 0;
    virtual void SetRect(const RECT& rect) { m_rect = rect; }
    virtual bool OnMouseMessage(const CQelFrameItemMsg& msg)
    {
        (void)msg;
        return false;
    }
    virtual bool OnKeyMessage(UINT message, WPARAM key, LPARAM flags)
    {
        (void)message, (void)key, (void)flags;
        return false;
    }
    virtual void KillFocus() {}
    virtual void OnClick(int x, int y) { (void)x, (void)y; }
    virtual bool HasFocus() { return false; }
    virtual void SetVisible(bool visible);
    virtual bool IsVisible() { return m_visible; }
    virtual void SetChecked(int state) { (void)state; }
    virtual int GetChecked() { return 0; }
    virtual void SetEnabled(bool enabled) { (void)enabled; }
    virtual bool IsEnabled() { return false; }
    virtual bool SetText(const WCHAR* text, const WCHAR* detail)
    {
        (void)text, (void)detail;
        return false;
    }
    virtual const WCHAR* GetText() { return nullptr; }
    virtual const WCHAR* GetDetailText() { return nullptr; }
    virtual void SetZoom(int mode, int zoom) { (void)mode, (void)zoom; }
    virtual int GetZoomMode() { return 0; }
    virtual int GetZoom() { return 0; }
    // Button groups: the check of the button at index (others: nothing, 0).
    virtual void SetButtonCheck(int index, int state) { (void)index, (void)state; }
    virtual int IsButtonChecked(int index)
    {
        (void)index;
        return 0;
    }

    StatusPaneInfo& GetInfo() { return m_info; }
    const RECT& GetRect() const { return m_rect; }
    CQelStatusBar* GetBar() const { return m_bar; }

protected:
    CQelStatusBar* m_bar;
    StatusPaneInfo m_info;
    RECT m_rect{};
    bool m_visible;
};

// A text pane: its text, left-aligned, cut with an ellipsis.
class CQelStatusTextPane : public CQelStatusPaneCtrl
{
public:
    using CQelStatusPaneCtrl::CQelStatusPaneCtrl;
    void DrawContent(CHDrawCtx& ctx, const RECT& rect, DWORD state) override;
    void SetChecked(int state) override { m_checked = state; }
    int GetChecked() override { return m_checked; }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    bool IsEnabled() override { return m_enabled; }
    bool SetText(const WCHAR* text, const WCHAR* detail) override;
    const WCHAR* GetText() override { return m_text.GetString(); }
    const WCHAR* GetDetailText() override { return m_detail.GetString(); }

private:
    CQelStringW m_text;
    CQelStringW m_detail;
    int m_checked = 0;
    bool m_enabled = true;
};

// One pane of the bar: its record, control, state and place.
class CQelStatusBarPane
{
public:
    static constexpr DWORD kPressed = 1;
    static constexpr DWORD kHot = 2;

    CQelStatusBarPane(CQelStatusBar* bar, const StatusPaneInfo& info);
    void Draw(CHDrawCtx& ctx);
    bool OnMouseMessage(const CQelFrameItemMsg& msg);
    bool HitTest(POINT point) const;
    void ModifyState(DWORD clear, DWORD set);
    DWORD GetState() const { return m_state; }
    // The face state the skin draws the pane with.
    DWORD GetFaceState();

    const StatusPaneInfo& Info() { return m_control->GetInfo(); }
    CQelStatusPaneCtrl* Control() const { return m_control.get(); }
    const RECT& GetItemRect() const { return m_rect; }
    void SetItemRect(const RECT& rect);
    bool IsLaidOut() const { return m_laidOut; }
    void SetLaidOut(bool laidOut) { m_laidOut = laidOut; }

private:
    CQelStatusBar* m_bar;
    std::unique_ptr<CQelStatusPaneCtrl> m_control;
    DWORD m_state = 0;
    RECT m_rect{};
    bool m_laidOut = false;
};

class CQelStatusBar
{
public:
    explicit CQelStatusBar(IQelStatusBarOwner* owner);
    ~CQelStatusBar();
    CQelStatusBar(const CQelStatusBar&) = delete;
    CQelStatusBar& operator=(const CQelStatusBar&) = delete;

    // Layout part.
    void Draw(CHDrawCtx& ctx);
    // Lays the bar out along the bottom of the rectangle (the frame's
    // client area); the bar's own area is its bottom strip.
    void SetItemRect(const RECT& rect);
    void InvalidateSize();
    void Invalidate();
    RECT GetItemRect() const { return m_barRect; }
    bool OnMouseMessage(const CQelFrameItemMsg& msg);
    bool HitTest(POINT point) const;
    // The bar's height (the skin's metric).
    static int GetBarHeight();

    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    void SetPanes(const StatusPaneInfo* infos, int count);
    void RemoveAllPanes();
    // Keys go to the pane that has the keyboard focus (Shift to all);
    // whether a pane took the key.
    bool OnKeyMessage(UINT message, WPARAM key, LPARAM flags);
    void KillPaneFocus();
    bool HasPaneFocus();
    // Writes (true) or reads (false) the stored visibility.
    void SaveState(bool save);

    // The pane menu: one entry per pane (its name and detail text, checked
    // while it shows) and a separator between the groups; its commands are
    // kPaneMenuFirst + the pane's index in the list.
    static constexpr UINT kPaneMenuFirst = 10000;
    void BuildPaneMenu(CQelMenu& menu);
    // Opens the menu at the point of the frame's client area where the
    // user clicked; false when it did not open.
    bool OpenPaneMenu(int x, int y);
    // A command of the pane menu: shows or hides its pane and lays the bar
    // out again; false for any other command.
    bool OnPaneMenuCommand(UINT id);
    // Whether the pane menu changed what shows since the last SaveState: the
    // frame saves only then, so that a settings file is not written for
    // nothing.
    bool IsStateChanged() const { return m_stateChanged; }

    void SetPaneVisible(int id, bool visible);
    bool IsPaneVisible(int id);
    void SetPaneChecked(int id, int state);
    int GetPaneChecked(int id);
    void SetPaneEnabled(int id, bool enabled);
    bool IsPaneEnabled(int id);
    void SetPaneText(int id, const WCHAR* text, const WCHAR* detail = nullptr);
    void SetMessageText(const WCHAR* text);
    const WCHAR* GetPaneText(int id);
    const WCHAR* GetPaneDetailText(int id);
    void SetPaneZoom(int id, int mode, int zoom);
    int GetPaneZoom(int id);
    void SetPaneButtonCheck(int id, int index, int state);
    int IsPaneButtonChecked(int id, int index);

    // Progress of a long operation (value of total, optional text): shown
    // over the bar's left part until value reaches total.
    void SetProgress(int value, int total, const WCHAR* text);
    bool IsProgressVisible() const { return m_progressVisible; }
    // The shown position on the 0 to 1000 scale.
    int GetProgressPos() const { return m_progressPos; }
    RECT GetProgressRect() const { return m_progressRect; }
    const WCHAR* GetProgressText() const { return m_progressText.GetString(); }

    IQelStatusBarOwner* GetOwner() const { return m_owner; }
    size_t GetPaneCount() const { return m_panes.size(); }
    CQelStatusBarPane* GetPane(size_t index)
    {
        return index < m_panes.size() ? m_panes[index].get() : nullptr;
    }
    CQelStatusBarPane* FindPane(int id);
    RECT GetGripRect() const { return m_gripRect; }
    // Tells the bar to lay out and repaint the pane's rectangle.
    void InvalidatePane(const RECT& rect);

private:
    void LayOut();
    void StopProgressTimer();
    static void OnProgressTick(void* context, UINT_PTR id);

    IQelStatusBarOwner* m_owner;
    std::vector<std::unique_ptr<CQelStatusBarPane>> m_panes;
    std::unique_ptr<CQelFrameCtrlItem> m_paneMenu;
    bool m_visible = true;
    bool m_stateChanged = false;
    bool m_layoutValid = false;
    RECT m_layoutRect{};
    RECT m_barRect{};
    RECT m_gripRect{};
    RECT m_progressRect{};

    // Progress: the smoothing record, the UI-thread timer that advances it
    // and what the bar shows.
    CQelProgressSmoother m_smoother;
    CQelTimer m_progressTimer;
    bool m_progressVisible = false;
    int m_progressPos = 0;
    CQelStringW m_progressText;
};
