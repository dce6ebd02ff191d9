// What the items that hold a text control (edit, combo box and combo-spin
// items) share: the control follows the item to the window the item is
// shown in (the owner bar's host window or the parent pop-up's window),
// a committed text runs the item's command there, and the combo kinds let
// the user widen the item by dragging its right edge while the frame is
// customised.
#pragma once

#include "frame/controls/ctrlitem.h"
#include "frame/controls/frameeditctrl.h"
#include "frame/controls/resizebar.h"

#include <memory>

class CQelTextControl;

// The grip at the right edge of a widenable item.
constexpr int QEL_WIDTH_GRIP = 8;
// The widest a docked or menu item gets by dragging.
constexpr int QEL_WIDTH_DRAG_MAX = 300;
// The width of the bar that shows the dragged edge.
constexpr int QEL_WIDTH_DRAG_BAR = 2;

class CQelHostedCtrlItem : public CQelFrameCtrlItem, public IQelFrameCtrlOwner
{
public:
    explicit CQelHostedCtrlItem(const CQelCommandInfo& info);

    // The platform control the item holds.
    virtual CQelTextControl& TextControl() = 0;

    void SetOwnerBar(IQelFrameBar* bar) override;
    void SetParentItem(CQelFrameCtrlItem* parent) override;
    void SetMenuMode(bool menuMode) override;
    // The base reset; true also disables the control, false enables it.
    void ResetState(bool reset) override;
    // The control follows the command's enabled state.
    void EnableControlWindow(bool enable) override;
    void AttachControlTo(HWND window) override;

    // IQelFrameCtrlOwner: the command runs in the item's window with the
    // committed text; the frame's view gets the focus back.
    void OnControlCommit() override;

    // The width drag (combo kinds). Whether the point lies in the grip: the
    // 8 pixels left of the item's right edge, top to bottom.
    bool IsInWidthGrip(POINT point) const;
    // Whether the drag may start: the frame is customising and the item is
    // in menu mode or on a horizontal bar.
    bool CanDragWidth(IQelFrameSite* site);
    // The limits of the new right edge: left + the skin's minimum item
    // width up to left + 300, or the floating bar's client width.
    void GetWidthDragLimits(int* minRight, int* maxRight);
    // Starts, follows and ends a drag; EndWidthDrag with accept and a moved
    // pointer widens the item to the last clamped edge and re-lays out the
    // bar; a cancelled or unmoved drag changes nothing. True when the width
    // changed.
    void BeginWidthDrag(int x);
    void TrackWidthDrag(int x);
    bool EndWidthDrag(bool accept);
    bool IsDraggingWidth() const { return m_dragging; }
    // The bar that shows the dragged edge while the drag runs (null
    // otherwise).
    const CQelResizeBar* GetWidthDragBar() const { return m_dragBar.get(); }

    // The control's rectangle inside the item: right of the item's text when
    // the text shows, one pixel in at the top and the bottom.
    RECT GetControlRect();

protected:
    // On a vertical bar (not in menu mode) the item is a button and its
    // control is hidden.
    bool IsVerticalButton();
    // The drawing of the combo kinds: as a button on a vertical bar (true:
    // nothing more to draw), else the item's text left of the control
    // (false: the caller places the control).
    bool DrawButtonOrLabel(CHDrawCtx& ctx);
    // Keeps a shown control on the item after the item moved.
    void FollowItemRect();
    // Places the control at the rectangle and shows it.
    void PlaceControl(const RECT& rect);
    void HideControl();
    // The window the item is shown in.
    void UpdateHost();
    // The drag part of mouse handling for the combo kinds: the size cursor
    // over the grip, the drag's press, moves, release and cancellation.
    // True when the message belonged to the drag.
    bool HandleWidthDragMouse(const CQelFrameItemMsg& msg);

private:
    // Shows (or moves) the bar at the dragged edge.
    void ShowWidthDragBar();

    std::unique_ptr<CQelResizeBar> m_dragBar;
    bool m_dragging = false;
    bool m_dragMoved = false;
    int m_dragStart = 0;
    int m_dragRight = 0;
};
