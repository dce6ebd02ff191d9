// CQelFramePopupWnd: the window of an open pop-up item. A pop-up window of
// the window system without frame, placed beside its item (below a button,
// right of a menu entry, at the point of a context menu) inside the work
// area of the monitor that holds it, flipped when it does not fit. It
// paints its content item, hands the pointer's messages to it, opens
// submenus after the desktop's menu delay and scrolls a list taller than
// the screen while the pointer rests on a scroll button.
#pragma once

#include "frame/core/frameaccessible.h"
#include "frame/menus/popupowner.h"
#include "platform/ui/window.h"
#include "platform/win/timer.h"

#include <memory>

class CHDrawCtx;
class CQelPopupHost;

// The private message that fits a pop-up window to its content again
// (answered 1).
constexpr UINT QEL_WM_POPUP_RESIZE = 1724;

// Placement flags of the screen fitting.
constexpr DWORD QEL_POPUP_FLIPPED_LEFT = 0x8;
constexpr DWORD QEL_POPUP_FLIPPED_UP = 0x20;

// The work area of the monitor that holds the point.
RECT QelPopupWorkArea(POINT screen);
// Fits a pop-up of the rectangle's size into the work area beside the
// anchor: below it (or right of it when not below); flipped above (left)
// when it does not fit there, and never outside the work area, nor taller
// than it. The placement flags go to flags.
RECT QelFitPopupRect(const RECT& popup, const RECT& anchor, const RECT& work, bool below, DWORD* flags);
// The edge the pop-up shares with its button (the pop-up moves one pixel
// over it): 0x4000000 left, 0x1000000 right, 0x8000000 top, 0x2000000
// bottom; 0 when they share none.
DWORD QelComputeEdgeFlags(RECT& popup, const RECT& anchor);

// Whether the content shows as a gallery (picker cells on the bar's face
// rather than a menu's column): gallery item types, a grid of several items
// per row, or a drop-down whose style asks for it.
bool QelIsGalleryPopup(CQelPopupItem* content);
// The style of a pop-up's background: the edge flags of QelComputeEdgeFlags
// (that edge is left open towards the button), with QEL_POPUP_GALLERY_LOOK.
constexpr DWORD QEL_POPUP_GALLERY_LOOK = 0x10000000;
// Paints a pop-up's background and border in its client rectangle.
void QelDrawPopupFrame(CHDrawCtx& ctx, const RECT& client, DWORD style);

class CQelFramePopupWnd final : public IQelFramePopup, public IQelWindowProc
{
public:
    CQelFramePopupWnd(CQelPopupItem* content, CQelPopupHost* owner);
    ~CQelFramePopupWnd();
    CQelFramePopupWnd(const CQelFramePopupWnd&) = delete;
    CQelFramePopupWnd& operator=(const CQelFramePopupWnd&) = delete;

    // framed: a captioned window of its own instead of a menu pop-up.
    bool Create(HWND parent, bool framed = false);
    bool IsFramed() override { return m_framed; }

    // IQelFramePopup.
    HWND GetWindow() override { return m_window; }
    CQelPopupItem* GetContent() override { return m_content; }
    void SetContent(CQelPopupItem* item) override;
    void Close(bool notifyContent) override;
    void StartSubmenuTimer(CQelFrameCtrlItem* item) override;
    void StopSubmenuTimer() override;
    void OnMouseLeft() override;
    bool ContainsPoint(POINT screen) override;
    void RuzuAt(const POINT* screen, bool activate) override;
    void Resize() override;
    DWORD GetPlacement() override { return m_placement; }
    void SetScrollTimer(bool on) override;

    HWND GetParentWindow() const { return m_parent; }
    DWORD GetEdgeFlags() const { return m_edgeFlags; }
    bool IsSubmenuTimerRunning() const { return m_submenuTimer.IsRunning(); }
    UINT GetSubmenuDelay() const { return m_submenuDelay; }
    // One tick of the submenu delay (the timer's work, also for tests).
    void OnSubmenuTimer();

    // The pop-up's accessible object, made on first request.
    CQelFrameAccessible* GetAccessible() override;

    // IQelWindowProc.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

private:
    void Paint();
    void OnMouse(UINT message, WPARAM wParam, LPARAM lParam);
    RECT AnchorRect();
    // The menu's name without mnemonic marks ("Menu" when its entry has none).
    CQelStringW MenuTitle() const;
    static void SubmenuTick(void* context, UINT_PTR id);
    static void ScrollTick(void* context, UINT_PTR id);

    CQelPopupItem* m_content;
    CQelPopupHost* m_owner;
    HWND m_window = nullptr;
    HWND m_parent = nullptr;
    bool m_closing = false;
    bool m_framed = false;
    CQelFrameCtrlItem* m_hoverItem = nullptr;
    POINT m_lastMouse{-1, -1};
    DWORD m_placement = 0;
    DWORD m_edgeFlags = 0;
    UINT m_submenuDelay = 300;
    CQelTimer m_submenuTimer;
    CQelTimer m_scrollTimer;
    std::unique_ptr<CQelFrameAccessible> m_accessible;
};
