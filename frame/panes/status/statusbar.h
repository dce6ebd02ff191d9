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
#include "frame/panes/status/statuspaneui.h"
#include "platform/ui/threadsurface.h"
#include "platform/win/refcounted.h"
#include "platform/win/timer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CHDrawCtx;
class CHImageSurface;
class CQelFrameCtrlItem;
class CQelMenu;
class CQelPopupItem;
class CQelStatusBar;
class IQelItemVisitor;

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

// The first record of a text pane: the string of its tooltip and the
// bitmap of its image (the low 16 bits name the bitmap).
struct StatusImageRecord
{
    int32_t stringId = 0;
    int32_t imageId = 0;
};
using StatusImageRecords = std::vector<StatusImageRecord>;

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
    // The values of the pop-up's items that show checked when it opens.
    virtual std::vector<int> GetCheckedZoomItems() { return {}; }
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
    // The frame's command-state pass reaching a pane: the updater and the
    // pane's face (which may be asked for the faces of its kind). The
    // viewer's frame changes nothing here.
    virtual int UpdatePaneUI(IQelItemVisitor* updater, IUnknown* pane)
    {
        (void)updater, (void)pane;
        return 0;
    }
    // Whether the frame takes no input now (a modal dialog is open over
    // it): the progress bar then stands still and the time does not count.
    virtual bool IsFrameDisabled();

protected:
    ~IQelStatusBarOwner() = default;
};

// The registered message of pane commands: wParam the pane id, lParam the
// pane's value (zoom: MAKELONG(mode, zoom)).
UINT GetStatusPaneCommandMessage();

// The base of the pane controls: the content of one pane. A control is
// owned by its pane; its faces (statuspaneui.h) count no references.
class CQelStatusPaneCtrl : public CQelNotCounted<QelNoInterface>
{
public:
    CQelStatusPaneCtrl(CQelStatusBar* bar, const StatusPaneInfo& info);
    virtual ~CQelStatusPaneCtrl() = default;
    CQelStatusPaneCtrl(const CQelStatusPaneCtrl&) = delete;
    CQelStatusPaneCtrl& operator=(const CQelStatusPaneCtrl&) = delete;

    // The faces: IID_IUnknown, the command-UI face under both ids and
    // IQelStatusPaneUI, and the face of the pane's kind.
    [[nodiscard]] virtual HRESULT QueryInterface(REFIID riid, void** ppv);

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
    virtual void OnNotify(int value) { (void)value; }
    // The text the pane shows as its tooltip over its rectangle (null:
    // none; the button and zoom panes show the tooltips of their buttons
    // themselves).
    virtual const WCHAR* GetToolTip() { return nullptr; }
    // The frame's command-state pass: the pane hands its face to the
    // owner's UpdatePaneUI.
    virtual void UpdateCommandUI(IQelItemVisitor* updater);
    virtual void SetVisible(bool visible);
    virtual bool IsVisible() { return m_visible; }
    virtual void SetChecked(int state) { (void)state; }
    virtual int GetChecked() { return 0; }
    virtual void SetEnabled(bool enabled) { (void)enabled; }
    virtual bool IsEnabled() { return false; }
    // Whether the image is drawn, and the image by its bitmap id (text
    // panes); true when the pane's width changed (SetRuzuImage) or the image
    // changed (SetImage).
    virtual bool SetRuzuImage(bool ruzu)
    {
        (void)ruzu;
        return false;
    }
    virtual int IsRuzuImage() { return 0; }
    virtual bool SetImage(int bitmapId)
    {
        (void)bitmapId;
        return false;
    }
    virtual int GetImage() { return 0; }
    // True when the pane's width changed.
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
    IQelStatusPaneUI* GetPaneUI() { return &m_paneUI; }
    int GetData() const { return m_data; }

protected:
    // Sends "HCWN_STATUS_PANE_COMMAND" with the pane id and the value to
    // the frame window; the frame's answer (0 without a frame).
    LRESULT SendPaneCommand(LPARAM value);
    IQelStatusBarOwner* Owner() const;

    // The pane face's operations, shared by the faces of the kinds.
    template <class Face, class Outer>
    class XPaneFace : public CQelTearOff<Face, Outer>
    {
    public:
        using CQelTearOff<Face, Outer>::CQelTearOff;
        using Face::SetText;
        [[nodiscard]] HRESULT Enable(BOOL enable) override
        {
            (void)enable;
            return S_OK;
        }
        [[nodiscard]] HRESULT SetCheck(int state) override
        {
            (void)state;
            return S_OK;
        }
        [[nodiscard]] HRESULT SetText(const WCHAR* text) override
        {
            this->m_outer->SetText(text, nullptr);
            return S_OK;
        }
        int GetData() override { return this->m_outer->m_data; }
        int GetImageId() override { return this->m_outer->m_info.id; }
        [[nodiscard]] BOOL IsEnabled() override { return FALSE; }
        const WCHAR* GetText() override { return this->m_outer->GetText(); }
        [[nodiscard]] HRESULT SetData(int value) override
        {
            this->m_outer->m_data = value;
            return S_OK;
        }
        [[nodiscard]] HRESULT SetVisible(BOOL visible) override
        {
            this->m_outer->SetVisible(visible != FALSE);
            return S_OK;
        }
        [[nodiscard]] BOOL IsVisible() override { return this->m_outer->IsVisible() ? TRUE : FALSE; }
    };

    CQelStatusBar* m_bar;
    StatusPaneInfo m_info;
    RECT m_rect{};
    int m_data = 0;
    bool m_visible;

private:
    XPaneFace<IQelStatusPaneUI, CQelStatusPaneCtrl> m_paneUI{this};
};

// A text pane: an optional image (drawn once SetRuzuImage turns it on; a
// grey copy while the pane is disabled) and its text, left-aligned and cut
// with an ellipsis. A click sends the pane's command; its record's string
// is its tooltip.
class CQelStatusTextPane : public CQelStatusPaneCtrl
{
public:
    CQelStatusTextPane(CQelStatusBar* bar, const StatusPaneInfo& info);
    ~CQelStatusTextPane() override;

    [[nodiscard]] HRESULT QueryInterface(REFIID riid, void** ppv) override;
    void DrawContent(CHDrawCtx& ctx, const RECT& rect, DWORD state) override;
    bool OnKeyMessage(UINT message, WPARAM key, LPARAM flags) override;
    void OnClick(int x, int y) override;
    const WCHAR* GetToolTip() override;
    void SetChecked(int state) override;
    int GetChecked() override { return m_checked; }
    void SetEnabled(bool enabled) override;
    bool IsEnabled() override { return m_enabled; }
    bool SetRuzuImage(bool ruzu) override;
    int IsRuzuImage() override { return m_ruzuImage ? 1 : 0; }
    bool SetImage(int bitmapId) override;
    int GetImage() override { return m_imageId; }
    bool SetText(const WCHAR* text, const WCHAR* detail) override;
    const WCHAR* GetText() override { return m_text.GetString(); }
    const WCHAR* GetDetailText() override { return m_detail.GetString(); }

    // The image drawn now (null: none): the image, its grey copy while the
    // pane is disabled, nothing before SetRuzuImage.
    HBITMAP GetDrawnImage();
    IQelStatusTextPaneUI* GetTextPaneUI() { return &m_textPaneUI; }

private:
    // A pane with PANE_AUTOSIZE takes the width of its text and shown
    // image; true when the width changed (the bar lays out again).
    bool UpdateAutoWidth();
    void Repaint();
    void DropImages();

    class XTextPaneUI final : public XPaneFace<IQelStatusTextPaneUI, CQelStatusTextPane>
    {
    public:
        using XPaneFace::SetText;
        using XPaneFace::XPaneFace;
        [[nodiscard]] BOOL IsEnabled() override { return m_outer->m_enabled ? TRUE : FALSE; }
        [[nodiscard]] HRESULT SetChecked(int state) override;
        int GetChecked() override { return m_outer->m_checked; }
        [[nodiscard]] HRESULT SetEnabled(BOOL enabled) override;
        [[nodiscard]] HRESULT SetRuzuImage(BOOL ruzu) override;
        BOOL IsRuzuImage() override { return m_outer->m_ruzuImage ? TRUE : FALSE; }
        [[nodiscard]] HRESULT SetImage(int bitmapId) override;
        int GetImage() override { return m_outer->m_imageId; }
        [[nodiscard]] HRESULT SetText(const WCHAR* text, const WCHAR* detail) override;
        const WCHAR* GetDetailText() override { return m_outer->GetDetailText(); }
    };

    CQelStringW m_text;
    CQelStringW m_detail;
    std::u16string m_toolTip;
    HBITMAP m_image = nullptr;         // owned
    HBITMAP m_disabledImage = nullptr; // owned, made on first need
    int m_imageId = 0;
    int m_checked = 0;
    bool m_enabled = true;
    bool m_ruzuImage = false;
    XTextPaneUI m_textPaneUI{this};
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
    // The control's tooltip follows the pointer over the pane.
    void RelayToolTip(const CQelFrameItemMsg& msg, bool on);

    CQelStatusBar* m_bar;
    std::unique_ptr<CQelStatusPaneCtrl> m_control;
    DWORD m_state = 0;
    RECT m_rect{};
    bool m_laidOut = false;
    bool m_toolTipShown = false;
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
    // No pane stays hot or pressed (the frame ends all mouse tracking).
    void CancelTracking();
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
    // The frame's command-state pass: every pane with an id hands the
    // updater and its face to the owner's UpdatePaneUI.
    void UpdateCommandUI(IQelItemVisitor* updater);
    void UpdatePaneCommandUI(IQelItemVisitor* updater);
    // Writes (true) or reads (false) the stored visibility.
    void SaveState(bool save);

    // The pane menu: one entry per pane (its name and detail text, checked
    // while it shows) and a separator between the groups; its commands are
    // kPaneMenuFirst + the pane's index in the list.
    static constexpr UINT kPaneMenuFirst = 10000;
    void BuildPaneMenu(CQelMenu& menu);
    // Opens the menu for a click at (x, y) of the frame's client area: above
    // the bar at the clicked x (the height of the click does not matter);
    // false when it did not open.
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
    void SetPaneRuzuImage(int id, bool ruzu);
    int IsPaneRuzuImage(int id);
    void SetPaneImage(int id, int bitmapId);
    int GetPaneImage(int id);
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
    int GetProgressPos() const { return m_progressPos.load(); }
    RECT GetProgressRect() const { return m_progressRect; }
    // Where the smoothing thread paints the bar (empty: nowhere).
    RECT GetThreadPaintRect();
    const WCHAR* GetProgressText() const { return m_progressText.GetString(); }
    // One turn of the smoothing at the time (milliseconds): the record
    // advances (not while the frame takes no input) and the bar is painted.
    // The smoothing thread runs it about 20 times a second while an
    // operation reports; a bar whose owner has no window has no thread.
    void ProgressTick(int64_t now);
    // Whether a smoothing thread runs for the operation.
    bool IsProgressThreadRunning() const { return m_progressThread.joinable() && m_progressRunning.load(); }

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
    // The bar's progress field over the rectangle: the field, the filled
    // share (position of 1000, none at 0) and the text.
    void DrawProgressBar(CHDrawCtx& ctx, const RECT& field, int pos) const;
    // Starts the smoothing thread for the operation the smoothing record
    // holds (nothing while one runs or its handle is kept); false when none
    // started.
    bool StartProgressThread();
    void StopProgressThread();
    void ProgressThreadProc();
    void Tick(int64_t now, bool frameDisabled);
    // Paints the bar's field at the position onto the thread surface at
    // once; a paint while another runs is skipped.
    void PaintProgressNow(int pos);
    // The pictures of the field empty and full (UI thread), made anew when
    // the field's place or text changed.
    void UpdateProgressPictures();
    void DropProgressPictures();
    static void OnProgressTick(void* context, UINT_PTR id);

    IQelStatusBarOwner* m_owner;
    std::vector<std::unique_ptr<CQelStatusBarPane>> m_panes;
    std::unique_ptr<CQelFrameCtrlItem> m_paneMenu;
    bool m_visible = true;
    bool m_stateChanged = false;
    bool m_layoutValid = false;
    bool m_layoutMaximized = false;
    RECT m_layoutRect{};
    RECT m_barRect{};
    RECT m_gripRect{};
    RECT m_progressRect{};

    // Progress. The interface thread reports, the smoothing thread advances
    // the record and paints the field onto a surface of its own over the
    // frame window (threadsurface.h), so that the bar moves while a long
    // operation holds the interface thread. The record, the paint marks and
    // the pause are guarded by m_smootherLock; the pictures by
    // m_pictureLock; the rest the thread reads is atomic.
    std::mutex m_smootherLock;
    CQelProgressSmoother m_smoother;
    int64_t m_lastPaintTick = 0;
    int64_t m_lastPaintPos = 0;
    // When the frame was found disabled (-1: it is not).
    int64_t m_pauseStart = -1;
    std::atomic<int> m_progressPos{0};
    std::atomic<bool> m_progressRunning{false};
    // The frame takes no input (the interface thread keeps it up to date).
    std::atomic<bool> m_frameDisabled{false};
    // Painters of the surface at this moment (one paints, others skip).
    std::atomic<int> m_progressPainters{0};
    std::thread m_progressThread;
    std::unique_ptr<IQelThreadSurface> m_progressSurface;
    std::mutex m_pictureLock;
    RECT m_pictureRect{};
    std::unique_ptr<CHImageSurface> m_emptyPicture;
    std::unique_ptr<CHImageSurface> m_fullPicture;
    CQelStringW m_pictureText;
    // The interface thread's timer: the frame's disabled state for the
    // thread, and the bar's own painting follows the position.
    CQelTimer m_progressTimer;
    int m_timerPos = -1; // the position the timer last had repainted
    bool m_progressVisible = false;
    CQelStringW m_progressText;
};
