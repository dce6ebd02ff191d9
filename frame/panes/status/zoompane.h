// The zoom pane of the status bar: a quick button (fit the view), an edit
// box with the zoom as a percentage, a drop button that opens the zoom
// slider pop-up, and zoom-out and zoom-in buttons that step the zoom (and
// repeat while held, on a UI-thread timer). It zooms
// nothing itself: every change goes to the frame as the registered message
// "HCWN_STATUS_PANE_COMMAND" with the pane id and MAKELONG(mode, zoom), and
// the frame reports the zoom it applied back through SetPaneZoom.
#pragma once

#include "frame/panes/status/statusbar.h"
#include "frame/panes/status/zoomslider.h"

#include <memory>

class CQelZoomPaneAccessible;

// The zoom buttons' auto-repeat: the wait before the first repeated step and
// the time between steps, in milliseconds.
struct QelZoomRepeatTiming
{
    UINT firstWait;
    UINT interval;
};
// The timing from the keyboard's repeat delay and interval when the desktop
// gives them (known), else the fixed 750 and 61 ms of a keyboard at its
// default settings. Values out of reason are held to 1 ms to 5 s.
QelZoomRepeatTiming QelZoomRepeatTimingOf(bool known, UINT delay, UINT interval);

class CQelStatusZoomPane : public CQelStatusPaneCtrl, public IQelZoomPaneSite
{
public:
    // The width the buttons add to the record's width.
    static constexpr int kExtraWidth = 3 * 20 + 27;

    // The tooltips of the zoom-out, quick and zoom-in buttons.
    static constexpr int kZoomOutTipString = 20544;
    static constexpr int kZoomInTipString = 20545;
    static constexpr int kQuickTipString = 20546;

    CQelStatusZoomPane(CQelStatusBar* bar, const StatusPaneInfo& info);
    ~CQelStatusZoomPane() override;

    [[nodiscard]] HRESULT QueryInterface(REFIID riid, void** ppv) override;
    void DrawContent(CHDrawCtx& ctx, const RECT& rect, DWORD state) override;
    void SetRect(const RECT& rect) override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool OnKeyMessage(UINT message, WPARAM key, LPARAM flags) override;
    void KillFocus() override;
    void OnClick(int x, int y) override;
    // Typing into the edit box, or the pop-up shown.
    bool HasFocus() override { return m_editing || IsPopupShown(); }
    bool IsEnabled() override { return true; }
    void SetZoom(int mode, int zoom) override;
    int GetZoomMode() override { return m_mode; }
    int GetZoom() override { return m_zoom; }
    const WCHAR* GetText() override { return m_editText.GetString(); }

    // One step out (direction 0) or in (1) from the current zoom: the new
    // zoom, shown and sent.
    int Step(int direction);
    // IQelZoomPaneSite. ApplyZoom sends the zoom to the frame; false when a
    // percentage lies outside the frame's limits (nothing is sent).
    int GetItemCount() override;
    const ZoomItemRecord* GetItem(int index) override;
    bool ApplyZoom(int mode, int zoom) override;
    void RuzuZoom(int mode, int zoom) override;
    // The name of the item in force (the fitting mode's "Fit"), else the
    // percentage: the pop-up checks the item of that name.
    std::u16string GetZoomText() override;
    void OnPopupHidden() override;

    // Opens the zoom slider pop-up above the pane (the drop button's press
    // with its key state: Ctrl starts a thumb drag at once).
    void OpenPopup(WPARAM keyState);
    bool IsPopupShown() const { return m_popup && m_popup->IsShown(); }
    CQelZoomSliderWnd* GetPopup() const { return m_popup.get(); }
    // The next zoom of a step from zoom (direction 0 out, 1 in).
    static int StepZoom(int zoom, int direction, int step, int minZoom, int maxZoom);
    // The parts' rectangles (quick, edit, out, in).
    RECT GetQuickRect() const { return m_quick; }
    RECT GetEditRect() const { return m_edit; }
    RECT GetZoomOutRect() const { return m_zoomOut; }
    RECT GetZoomInRect() const { return m_zoomIn; }
    RECT GetDropRect() const { return m_drop; }
    // The pane's accessible object (made on first use).
    CQelZoomPaneAccessible* GetAccessible();
    // The tooltip of the button under the pointer (empty: none).
    const std::u16string& GetShownToolTip() const { return m_shownTip; }

private:
    class XZoomPaneUI final : public XPaneFace<IQelStatusZoomPaneUI, CQelStatusZoomPane>
    {
    public:
        using XPaneFace::XPaneFace;
        [[nodiscard]] HRESULT SetZoom(int mode, int zoom) override
        {
            m_outer->SetZoom(mode, zoom);
            return S_OK;
        }
        int GetZoomMode() override { return m_outer->GetZoomMode(); }
        int GetZoom() override { return m_outer->GetZoom(); }
    };
    // Shows the tooltip of the part (the three image buttons have one) at
    // the part, or hides the pane's tooltip.
    void ShowToolTip(int part);

    void ShowZoom();
    // What the edit box shows for (mode, zoom): the name of the pop-up's
    // item of the mode, else the percentage.
    std::u16string ZoomTextOf(int mode, int zoom) const;
    // The caret place nearest to the x of the owner's window.
    int CaretFromX(int x) const;
    void StartRepeat(int direction);
    void StopRepeat();
    static void OnRepeat(void* context, UINT_PTR id);

    int m_mode = 0;
    int m_zoom = 100;
    bool m_editing = false;
    bool m_selectAll = false;
    // Where typing goes in the box, and whether it replaces the character
    // there (Insert switches).
    int m_caret = 0;
    bool m_overwrite = false;
    CQelStringW m_editText;
    RECT m_quick{};
    RECT m_edit{};
    RECT m_zoomOut{};
    RECT m_zoomIn{};
    RECT m_drop{};
    std::unique_ptr<CQelZoomSliderWnd> m_popup;
    std::unique_ptr<CQelZoomPaneAccessible> m_accessible;
    bool m_applied = false;
    int m_hotPart = -1;
    int m_pressedPart = -1;
    CQelTimer m_repeat;
    int m_repeatDirection = 0;
    bool m_repeatStarted = false;
    UINT m_repeatInterval = 0;
    // The buttons' tooltips: zoom out, quick, zoom in.
    std::u16string m_toolTips[3];
    std::u16string m_shownTip;
    XZoomPaneUI m_zoomPaneUI{this};
};
