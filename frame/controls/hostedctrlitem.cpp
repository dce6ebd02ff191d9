/*
 * Keeps a text control on the frame item that holds it and lets the user widen that item with the
 * mouse. A change of owner bar, parent or menu mode moves the control to the window the item is
 * shown in, and PlaceControl checks that host again before it positions the control. A width drag
 * goes from HandleWidthDragMouse through BeginWidthDrag and TrackWidthDrag to EndWidthDrag. Until
 * an accepted end only m_dragRight moves; m_itemRect keeps the old edge as the fixed reference.
 */
#include "frame/controls/hostedctrlitem.h"

#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/textcontrol.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <algorithm>

CQelHostedCtrlItem::CQelHostedCtrlItem(const CQelCommandInfo& info) : CQelFrameCtrlItem(info) {}

bool CQelHostedCtrlItem::IsVerticalButton()
{
    return !IsMenuMode() && m_ownerBar && !m_ownerBar->IsHorizontal();
}

RECT CQelHostedCtrlItem::GetControlRect()
{
    RECT r = m_itemRect;
    if (IsRuzuText()) {
        const CQelStringW text = GetDrawText();
        // Leaves a gap of 4 after the text: with the item's left at 10 and a text 30 wide, the
        // control starts at 44.
        r.left += QelMeasureUiText(text.GetString(), QEL_FONT_BAR, QEL_DT_SINGLELINE).cx + 4;
    }
    r.top += 1;
    r.bottom -= 1;
    // A text wider than the item would turn the rectangle inside out; it becomes empty instead,
    // and PlaceControl then hides the control.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

bool CQelHostedCtrlItem::DrawButtonOrLabel(CHDrawCtx& ctx)
{
    if (IsVerticalButton()) {
        HideControl();
        CQelFrameCtrlItem::Draw(ctx);
        return true;
    }
    if (IsRuzuText()) {
        RECT label = m_itemRect;
        label.right = GetControlRect().left;
        QelGetSkinManager().DrawItemText(ctx, label, GetDrawText().GetString(), GetDrawState() & ~0x80u);
    }
    return false;
}

void CQelHostedCtrlItem::FollowItemRect()
{
    // A hidden control is left alone, so one that was hidden for an empty rectangle does not come
    // back through here.
    if (TextControl().IsShown() && !IsVerticalButton()) PlaceControl(GetControlRect());
}

void CQelHostedCtrlItem::UpdateHost()
{
    TextControl().SetHost(GetOwnerWindow());
}

void CQelHostedCtrlItem::SetOwnerBar(IQelFrameBar* bar)
{
    if (bar == m_ownerBar) return;
    // The base call comes first so that UpdateHost looks up the window with the new bar in place.
    CQelFrameCtrlItem::SetOwnerBar(bar);
    UpdateHost();
}

void CQelHostedCtrlItem::SetParentItem(CQelFrameCtrlItem* parent)
{
    if (parent == m_parentItem) return;
    CQelFrameCtrlItem::SetParentItem(parent);
    UpdateHost();
}

void CQelHostedCtrlItem::SetMenuMode(bool menuMode)
{
    CQelFrameCtrlItem::SetMenuMode(menuMode);
    UpdateHost();
}

void CQelHostedCtrlItem::ResetState(bool reset)
{
    CQelFrameCtrlItem::ResetState(reset);
    TextControl().Enable(!reset);
}

void CQelHostedCtrlItem::AttachControlTo(HWND window)
{
    if (window) TextControl().SetHost(window);
}

void CQelHostedCtrlItem::EnableControlWindow(bool enable)
{
    TextControl().Enable(enable);
}

void CQelHostedCtrlItem::OnControlCommit()
{
    CQelFrameItemMsg msg;
    // An item inside a pop-up may have no bar of its own; the parent's bar then supplies the
    // manager, and without either the host is null.
    IQelFrameBar* bar = m_ownerBar ? m_ownerBar : (m_parentItem ? m_parentItem->GetOwnerBar() : nullptr);
    msg.host = bar ? bar->GetBarManager() : nullptr;
    msg.window = GetOwnerWindow();
    // The commit is passed on as a button release without a point, so no position is taken from
    // it.
    msg.message = WM_LBUTTONUP;
    msg.hasPoint = false;
    Execute(msg);
}

void CQelHostedCtrlItem::PlaceControl(const RECT& rect)
{
    CQelTextControl& control = TextControl();
    if (control.GetHost() != GetOwnerWindow()) UpdateHost();
    control.SetRect(rect);
    control.Show(rect.right > rect.left && rect.bottom > rect.top);
}

void CQelHostedCtrlItem::HideControl()
{
    TextControl().Show(false);
}

bool CQelHostedCtrlItem::IsInWidthGrip(POINT point) const
{
    return point.x >= m_itemRect.right - QEL_WIDTH_GRIP && point.x < m_itemRect.right &&
           point.y >= m_itemRect.top && point.y < m_itemRect.bottom;
}

bool CQelHostedCtrlItem::CanDragWidth(IQelFrameSite* site)
{
    if (!site || !site->IsCustomizing()) return false;
    return IsMenuMode() || !m_ownerBar || m_ownerBar->IsHorizontal();
}

void CQelHostedCtrlItem::GetWidthDragLimits(int* minRight, int* maxRight)
{
    const int left = int(m_itemRect.left);
    int low = left + QelSkinMetric(0x10008);
    int high = left + QEL_WIDTH_DRAG_MAX;
    if (m_ownerBar && m_ownerBar->IsFloating()) {
        RECT client{};
        // If the client rectangle cannot be read, the fixed limit set above stays in force.
        if (GetClientRect(m_ownerBar->GetHostWindow(), &client)) {
            const RECT margins = QelGetWindowMetricsMargins(17);
            high = int(client.right) - int(margins.right);
        }
    }
    // A narrow floating window can put the upper limit below the lower one, and std::clamp in
    // TrackWidthDrag requires low <= high.
    high = std::max(high, low);
    if (minRight) *minRight = low;
    if (maxRight) *maxRight = high;
}

void CQelHostedCtrlItem::BeginWidthDrag(int x)
{
    m_dragging = true;
    m_dragMoved = false;
    m_dragStart = x;
    m_dragRight = int(m_itemRect.right);
    ShowWidthDragBar();
}

void CQelHostedCtrlItem::TrackWidthDrag(int x)
{
    if (!m_dragging || x == m_dragStart) return;
    int low = 0, high = 0;
    GetWidthDragLimits(&low, &high);
    m_dragMoved = true;
    // The pointer's distance from the press is added to the unchanged right edge, so moves do not
    // add up. With the edge at 200, a press at 196 and the pointer at 226, the new edge is 230
    // before clamping.
    m_dragRight = std::clamp(int(m_itemRect.right) + (x - m_dragStart), low, high);
    ShowWidthDragBar();
}

void CQelHostedCtrlItem::ShowWidthDragBar()
{
    // The bar stands where the new right edge would be, as high as the
    // item, on the screen over the window the item is shown in.
    HWND window = GetOwnerWindow();
    RECT origin{};
    if (!window || !QelGetWindowScreenRect(window, &origin)) return;
    if (!m_dragBar) m_dragBar = std::make_unique<CQelResizeBar>();
    // One pixel back, so the two-pixel bar straddles the edge: for an edge at 230 it covers 229
    // and 230.
    const LONG x = origin.left + m_dragRight - 1;
    // A bar that cannot be shown is dropped: the drag goes on without it.
    if (!m_dragBar->ShowAt(
            RECT{x, origin.top + m_itemRect.top, x + QEL_WIDTH_DRAG_BAR, origin.top + m_itemRect.bottom}))
        m_dragBar.reset();
}

bool CQelHostedCtrlItem::EndWidthDrag(bool accept)
{
    if (!m_dragging) return false;
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED and a
    // nested call must find the drag already over.
    m_dragging = false;
    m_dragBar.reset();
    if (HWND window = GetOwnerWindow()) {
        if (GetCapture() == window) ReleaseCapture();
    }
    if (!accept || !m_dragMoved || m_dragRight == int(m_itemRect.right)) return false;
    m_itemRect.right = m_dragRight;
    const int width = int(m_itemRect.right - m_itemRect.left);
    const SIZE size = GetDefaultSize();
    SetSize(width, int(size.cy));
    SetSizeValid(false);
    if (m_ownerBar) {
        if (HWND host = m_ownerBar->GetHostWindow()) {
            RECT client{};
            client = QelGetClientRect(host);
            // The host has not changed size; the message, sent with its current client size, makes
            // it lay out its items again with the new width.
            SendMessageW(host, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(client.right), WORD(client.bottom)));
            InvalidateRect(host, nullptr, FALSE);
        }
    }
    return true;
}

bool CQelHostedCtrlItem::HandleWidthDragMouse(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    IQelFrameSite* site = msg.host ? msg.host->GetFrameSite() : nullptr;
    if (m_dragging) {
        switch (msg.message) {
        case WM_MOUSEMOVE:
            TrackWidthDrag(msg.x);
            return true;
        case WM_LBUTTONUP:
            // The release applies the edge of the last move; its own position is not read.
            EndWidthDrag(true);
            return true;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_KEYDOWN:
        case WM_KEYUP:
            EndWidthDrag(false);
            return true;
        default:
            // Other messages are swallowed during a drag so that the item does not react to them.
            return true;
        }
    }
    if (!msg.hasPoint || !IsInWidthGrip(point) || !CanDragWidth(site)) return false;
    if (msg.message == WM_MOUSEMOVE) {
        if (msg.window) QelSetWindowCursor(msg.window, QelStandardCursor(QEL_IDC_SIZEWE));
        return true;
    }
    if (msg.message == WM_LBUTTONDOWN) {
        // With the capture set, the moves and the release still arrive when the pointer leaves the
        // window.
        if (msg.window) SetCapture(msg.window);
        BeginWidthDrag(msg.x);
        return true;
    }
    return false;
}
