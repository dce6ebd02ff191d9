// The zoom pane of the status bar: a quick button (fit the view), an edit
// box with the zoom as a percentage, and zoom-out and zoom-in buttons that
// step the zoom (and repeat while held, on a UI-thread timer). It zooms
// nothing itself: every change goes to the frame as the registered message
// "HCWN_STATUS_PANE_COMMAND" with the pane id and MAKELONG(mode, zoom), and
// the frame reports the zoom it applied back through SetPaneZoom.
#pragma once

#include "frame/panes/status/statusbar.h"

// Mode 255: a plain percentage; the quick button's mode fits the view.
constexpr int QEL_ZOOM_MODE_PERCENT = 255;
constexpr int QEL_ZOOM_MODE_FIT = 1;

class CQelStatusZoomPane : public CQelStatusPaneCtrl
{
public:
    // The width the buttons add to the record's width.
    static constexpr int kExtraWidth = 3 * 20 + 27;

    CQelStatusZoomPane(CQelStatusBar* bar, const StatusPaneInfo& info);
    ~CQelStatusZoomPane() override;

    void DrawContent(CHDrawCtx& ctx, const RECT& rect, DWORD state) override;
    void SetRect(const RECT& rect) override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool OnKeyMessage(UINT message, WPARAM key, LPARAM flags) override;
    void KillFocus() override;
    void OnClick(int x, int y) override;
    bool HasFocus() override { return m_editing; }
    bool IsEnabled() override { return true; }
    void SetZoom(int mode, int zoom) override;
    int GetZoomMode() override { return m_mode; }
    int GetZoom() override { return m_zoom; }
    const WCHAR* GetText() override { return m_editText.GetString(); }

    // One step out (direction 0) or in (1) from the current zoom: the new
    // zoom, shown and sent.
    int Step(int direction);
    // Sends the zoom to the frame; false when a percentage lies outside
    // the frame's limits (nothing is sent).
    bool ApplyZoom(int mode, int zoom);
    // The next zoom of a step from zoom (direction 0 out, 1 in).
    static int StepZoom(int zoom, int direction, int step, int minZoom, int maxZoom);
    // The parts' rectangles (quick, edit, out, in).
    RECT GetQuickRect() const { return m_quick; }
    RECT GetEditRect() const { return m_edit; }
    RECT GetZoomOutRect() const { return m_zoomOut; }
    RECT GetZoomInRect() const { return m_zoomIn; }

private:
    void ShowZoom();
    void StartRepeat(int direction);
    void StopRepeat();
    static void OnRepeat(void* context, UINT_PTR id);

    int m_mode = 0;
    int m_zoom = 100;
    bool m_editing = false;
    bool m_selectAll = false;
    CQelStringW m_editText;
    RECT m_quick{};
    RECT m_edit{};
    RECT m_zoomOut{};
    RECT m_zoomIn{};
    int m_hotPart = -1;
    int m_pressedPart = -1;
    CQelTimer m_repeat;
    int m_repeatDirection = 0;
    bool m_repeatStarted = false;
};
