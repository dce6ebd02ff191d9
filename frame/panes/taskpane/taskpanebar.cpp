#include "frame/panes/taskpane/taskpanebar.h"

#include "foundation/stream/qelbufstream.h"
#include "frame/core/dragloop.h"
#include "frame/core/framebarsite.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/window.h"
#include "platform/win/syscolor.h"

#include <algorithm>

namespace QelTaskPaneBarImpl {

bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace QelTaskPaneBarImpl

// ---------------------------------------------------------------------------
// Resize edge

void CQelPaneResizeEdge::Draw(CHDrawCtx& ctx)
{
    if (m_rect.right <= m_rect.left || m_rect.bottom <= m_rect.top) return;
    ctx.FillRect(m_rect, GetSysColor(COLOR_BTNFACE));
    const COLORREF line = GetSysColor(COLOR_BTNSHADOW);
    switch (m_owner ? m_owner->GetDockSide() : 2) {
    case 0:
        ctx.Line(int(m_rect.right) - 1, int(m_rect.top), int(m_rect.right) - 1, int(m_rect.bottom), line);
        break;
    case 2:
        ctx.Line(int(m_rect.left), int(m_rect.top), int(m_rect.left), int(m_rect.bottom), line);
        break;
    case 1:
        ctx.Line(int(m_rect.left), int(m_rect.bottom) - 1, int(m_rect.right), int(m_rect.bottom) - 1, line);
        break;
    default:
        ctx.Line(int(m_rect.left), int(m_rect.top), int(m_rect.right), int(m_rect.top), line);
        break;
    }
}

void CQelPaneResizeEdge::Invalidate()
{
    if (HWND window = m_owner ? m_owner->GetHostWindow() : nullptr) InvalidateRect(window, &m_rect, FALSE);
}

bool CQelPaneResizeEdge::HitTest(POINT point)
{
    return QelTaskPaneBarImpl::Inside(m_rect, point);
}

bool CQelPaneResizeEdge::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    if (!m_owner) return false;
    if (msg.message == WM_MOUSEMOVE && !GetCapture() && m_owner->GetHostWindow())
        QelSetWindowCursor(m_owner->GetHostWindow(),
                           QelStandardCursor(m_owner->IsHorizontal() ? QEL_IDC_SIZENS : QEL_IDC_SIZEWE));
    if (msg.message == WM_LBUTTONDOWN) m_owner->TrackResize();
    return false;
}

// ---------------------------------------------------------------------------
// Fold edge

void CQelWorkspaceFoldEdge::SetItemRect(const RECT& rect)
{
    m_rect = rect;
    m_hitStrip = rect;
    const int side = m_owner ? m_owner->GetDockSide() : 2;
    if (side == 0)
        m_hitStrip.left = std::max(rect.left, rect.right - kHitWidth);
    else
        m_hitStrip.right = std::min(rect.right, rect.left + kHitWidth);
    const LONG top = rect.top + (rect.bottom - rect.top) / 2 - kButtonHeight / 2;
    const LONG left = side == 0 ? rect.right - kButtonWidth : rect.left;
    m_button = RECT{left, top, left + kButtonWidth, top + kButtonHeight};
}

void CQelWorkspaceFoldEdge::Invalidate()
{
    if (HWND window = m_owner ? m_owner->GetHostWindow() : nullptr) InvalidateRect(window, &m_rect, FALSE);
}

void CQelWorkspaceFoldEdge::Draw(CHDrawCtx& ctx)
{
    if (m_rect.right <= m_rect.left || m_rect.bottom <= m_rect.top) return;
    ctx.FillRect(m_rect, GetSysColor(COLOR_BTNFACE));
    const int side = m_owner ? m_owner->GetDockSide() : 2;
    const COLORREF line = GetSysColor(COLOR_BTNSHADOW);
    if (side == 0)
        ctx.Line(int(m_rect.right) - 1, int(m_rect.top), int(m_rect.right) - 1, int(m_rect.bottom), line);
    else
        ctx.Line(int(m_rect.left), int(m_rect.top), int(m_rect.left), int(m_rect.bottom), line);
    // The button: an arrow toward where the pane goes when it is pressed
    // (out of the frame's edge to fold, into the frame to unfold).
    const bool folded = m_owner && m_owner->GetDockState() == CQelTaskPaneBar::kFolded;
    const bool pointsLeft = side == 0 ? !folded : folded;
    ctx.FillRect(m_button, m_hot || m_pressed ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE));
    ctx.FrameRect(m_button, line);
    const int cx = int(m_button.left + m_button.right) / 2;
    const int cy = int(m_button.top + m_button.bottom) / 2;
    POINT arrow[3];
    if (pointsLeft) {
        arrow[0] = POINT{cx - 2, cy};
        arrow[1] = POINT{cx + 2, cy - 4};
        arrow[2] = POINT{cx + 2, cy + 4};
    } else {
        arrow[0] = POINT{cx + 2, cy};
        arrow[1] = POINT{cx - 2, cy - 4};
        arrow[2] = POINT{cx - 2, cy + 4};
    }
    ctx.FillPolygon(arrow, 3, GetSysColor(COLOR_BTNTEXT));
}

bool CQelWorkspaceFoldEdge::HitTest(POINT point)
{
    if (!m_owner || m_owner->GetStack().GetPaneCount() == 0) return false;
    return QelTaskPaneBarImpl::Inside(m_rect, point) || QelTaskPaneBarImpl::Inside(m_button, point);
}

bool CQelWorkspaceFoldEdge::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    if (!m_owner) return false;
    const POINT point{msg.x, msg.y};
    const bool onButton = QelTaskPaneBarImpl::Inside(m_button, point);
    // The button first: hot under the pointer, a click folds or unfolds.
    if (msg.message == WM_MOUSELEAVE || msg.message == WM_MOUSEMOVE) {
        const bool hot = msg.message == WM_MOUSEMOVE && onButton;
        if (hot != m_hot) {
            m_hot = hot;
            Invalidate();
        }
        if (msg.message == WM_MOUSELEAVE) {
            m_pressed = false;
            return false;
        }
    }
    if (onButton && msg.message == WM_LBUTTONDOWN) {
        m_pressed = true;
        Invalidate();
        return true;
    }
    if (msg.message == WM_LBUTTONUP && m_pressed) {
        m_pressed = false;
        Invalidate();
        if (onButton) m_owner->ToggleDockState();
        return true;
    }
    if (onButton) return true;
    // The edge itself: only an open pane resizes, or folds on a double
    // click.
    if (m_owner->GetDockState() != CQelTaskPaneBar::kOpen) return false;
    if (msg.message == WM_LBUTTONDBLCLK) {
        m_owner->ToggleDockState();
        return true;
    }
    if (msg.message == WM_MOUSEMOVE && !GetCapture() && m_owner->GetHostWindow())
        QelSetWindowCursor(m_owner->GetHostWindow(), QelStandardCursor(QEL_IDC_SIZEWE));
    if (msg.message == WM_LBUTTONDOWN) TrackResize();
    return false;
}

int CQelWorkspaceFoldEdge::SnapPosition(int x, int low, int high, int foldPosition, int side, bool& snapped)
{
    x = std::clamp(x, low, std::max(low, high));
    snapped = (side == 0 && x == low) || (side == 2 && x == high);
    return snapped ? foldPosition : x;
}

bool CQelWorkspaceFoldEdge::TrackResize()
{
    const int side = m_owner ? m_owner->GetDockSide() : 1;
    // Only a pane docked on the left or right folds by a drag.
    if (side != 0 && side != 2) return false;
    HWND window = m_owner->GetHostWindow();
    RECT origin{};
    if (!window || !QelGetWindowScreenRect(window, &origin)) return false;
    const RECT b = m_owner->GetBarRect();
    RECT m = m_owner->GetDocumentRect();
    if (m.right <= m.left) (void)GetClientRect(window, &m);
    const int least = CQelTaskPaneBar::kMinExtent;
    const int low = side == 0 ? int(b.left) + least : int(m.left) + 100;
    const int high = side == 0 ? int(m.right) - 100 : int(b.right) - least;
    if (high <= low) return false;
    const int foldPosition = side == 0 ? int(b.left) + CQelTaskPaneBar::kFoldedExtent + kSnapMargin
                                       : int(b.right) - CQelTaskPaneBar::kFoldedExtent - kSnapMargin;
    // The edge's outer line follows the pointer.
    const int start = side == 0 ? int(m_rect.right) : int(m_rect.left);
    int position = start;
    bool snapped = false;
    QelDragLoopOptions options;
    options.captureWindow = window;
    options.cursor = QEL_IDC_SIZEWE;
    const QelDragEnd end = QelRunDragLoop(options, [&](POINT screen) {
        const int x = SnapPosition(int(screen.x - origin.left), low, high, foldPosition, side, snapped);
        if (x == position) return true;
        position = x;
        Invalidate();
        RECT r = m_rect;
        const LONG width = r.right - r.left;
        if (side == 0) {
            r.right = x;
            r.left = x - width;
        } else {
            r.left = x;
            r.right = x + width;
        }
        m_rect = r;
        Invalidate();
        return true;
    });
    if (end != QelDragEnd::Accepted || position == start) {
        m_owner->RequestLayout();
        return false;
    }
    if (snapped) {
        m_owner->ToggleDockState();
    } else {
        const int extent = side == 0 ? position - int(b.left) : int(b.right) - position;
        m_owner->SetExtent(extent);
        m_owner->RequestLayout();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Bar

CQelTaskPaneBar::CQelTaskPaneBar(HWND hostWindow, IQelPaneStackHost* stackHost, int dockSide)
    : m_host(hostWindow), m_side(std::clamp(dockSide, 0, 3)),
      m_stack(std::make_unique<CQelPaneStack>(stackHost)), m_edge(std::make_unique<CQelPaneResizeEdge>(this))
{
    m_stack->SetDockSide(m_side);
}

CQelTaskPaneBar::~CQelTaskPaneBar() = default;

void CQelTaskPaneBar::SetExtent(int extent)
{
    m_extent = std::clamp(extent, kMinExtent, kMaxExtent);
}

RECT CQelTaskPaneBar::PlaceIn(const RECT& area) const
{
    RECT r = area;
    const LONG across = IsHorizontal() ? area.bottom - area.top : area.right - area.left;
    const LONG wanted = m_dockState == kFolded && m_foldEdge ? kFoldedExtent : m_extent;
    const LONG extent = std::min<LONG>(wanted, std::max<LONG>(0, across));
    switch (m_side) {
    case 0:
        r.right = r.left + extent;
        break;
    case 1:
        r.bottom = r.top + extent;
        break;
    case 2:
        r.left = r.right - extent;
        break;
    default:
        r.top = r.bottom - extent;
        break;
    }
    return r;
}

void CQelTaskPaneBar::SetItemRect(const RECT& rect)
{
    m_barRect = rect;
    if (m_foldEdge && m_dockState == kFolded) {
        // Folded: the edge with its button is all there is.
        m_foldEdge->SetItemRect(rect);
        m_stack->SetItemRect(RECT{});
        return;
    }
    RECT stack = rect;
    RECT edge = rect;
    const int w = m_foldEdge ? CQelWorkspaceFoldEdge::kButtonWidth : kEdgeWidth;
    switch (m_side) {
    case 0:
        stack.right -= w;
        edge.left = rect.right - w;
        break;
    case 1:
        stack.bottom -= w;
        edge.top = rect.bottom - w;
        break;
    case 2:
        stack.left += w;
        edge.right = rect.left + w;
        break;
    default:
        stack.top += w;
        edge.bottom = rect.top + w;
        break;
    }
    stack.right = std::max(stack.left, stack.right);
    stack.bottom = std::max(stack.top, stack.bottom);
    ActiveEdge().SetItemRect(edge);
    m_stack->SetItemRect(stack);
}

void CQelTaskPaneBar::SetDockSide(int side)
{
    m_side = std::clamp(side, 0, 3);
    m_stack->SetDockSide(m_side);
    m_stack->SetLayoutValid(false);
}

IQelFrameLayoutPart& CQelTaskPaneBar::ActiveEdge()
{
    if (m_foldEdge) return *m_foldEdge;
    return *m_edge;
}

void CQelTaskPaneBar::SetDockState(int state)
{
    state = std::clamp(state, int(kFolded), int(kOpen));
    if (state == m_dockState) return;
    m_dockState = state;
    m_stack->SetLayoutValid(false);
    RequestLayout();
}

void CQelTaskPaneBar::ToggleDockState()
{
    SetDockState(m_dockState == kOpen ? kFolded : kOpen);
}

void CQelTaskPaneBar::SetWorkspaceType(int type)
{
    m_workspaceType = type == 1 ? 1 : 0;
    if (m_workspaceType == 1 && !m_foldEdge) {
        m_foldEdge = std::make_unique<CQelWorkspaceFoldEdge>(this);
        m_dockState = kFolded;
    } else if (m_workspaceType == 0 && m_foldEdge) {
        m_foldEdge.reset();
        m_dockState = kOpen;
    }
    m_stack->SetLayoutValid(false);
    SetItemRect(m_barRect);
}

void CQelTaskPaneBar::InvalidateSize()
{
    m_stack->SetLayoutValid(false);
    SetItemRect(m_barRect);
}

void CQelTaskPaneBar::Invalidate()
{
    if (m_host) InvalidateRect(m_host, &m_barRect, FALSE);
}

void CQelTaskPaneBar::Draw(CHDrawCtx& ctx)
{
    if (!ctx.NeedsDrawing(m_barRect)) return;
    ctx.FillRect(m_barRect, GetSysColor(COLOR_BTNFACE));
    if (!(m_foldEdge && m_dockState == kFolded)) m_stack->Draw(ctx);
    ActiveEdge().Draw(ctx);
}

bool CQelTaskPaneBar::HitTest(POINT point)
{
    return QelTaskPaneBarImpl::Inside(m_barRect, point);
}

bool CQelTaskPaneBar::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    if (msg.message == WM_MOUSELEAVE) {
        m_stack->OnMouseMessage(msg);
        if (m_foldEdge) m_foldEdge->OnMouseMessage(msg);
        return false;
    }
    if (ActiveEdge().HitTest(point)) {
        ActiveEdge().OnMouseMessage(msg);
        return true;
    }
    if (m_foldEdge) {
        // The button leaves its hot look once the pointer is elsewhere.
        CQelFrameItemMsg leave = msg;
        leave.message = WM_MOUSELEAVE;
        m_foldEdge->OnMouseMessage(leave);
    }
    if (m_stack->HitTest(point)) {
        m_stack->OnMouseMessage(msg);
        return true;
    }
    return HitTest(point);
}

void CQelTaskPaneBar::ResizeTo(int position)
{
    int extent = m_extent;
    switch (m_side) {
    case 0:
        extent = position - int(m_barRect.left);
        break;
    case 1:
        extent = position - int(m_barRect.top);
        break;
    case 2:
        extent = int(m_barRect.right) - position;
        break;
    default:
        extent = int(m_barRect.bottom) - position;
        break;
    }
    SetExtent(extent);
}

bool CQelTaskPaneBar::TrackResize()
{
    RECT origin{};
    if (!m_host || !QelGetWindowScreenRect(m_host, &origin)) return false;
    const int before = m_extent;
    QelDragLoopOptions options;
    options.captureWindow = m_host;
    options.cursor = IsHorizontal() ? QEL_IDC_SIZENS : QEL_IDC_SIZEWE;
    const QelDragEnd end = QelRunDragLoop(options, [&](POINT screen) {
        const int position = IsHorizontal() ? int(screen.y - origin.top) : int(screen.x - origin.left);
        const int previous = m_extent;
        ResizeTo(position);
        if (m_extent != previous && m_request) m_request(m_requestContext);
        return true;
    });
    if (end != QelDragEnd::Accepted) {
        // A cancelled drag puts the width back.
        m_extent = before;
        if (m_request) m_request(m_requestContext);
        return false;
    }
    return true;
}

bool CQelTaskPaneBar::Serialize(CQelBarArchive& archive)
{
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing)
        return StreamWriteInt32(stream, m_side) && StreamWriteInt32(stream, m_extent) &&
               m_stack->Serialize(archive);
    LONG side = 0, extent = 0;
    if (!StreamReadInt32(side, stream) || !StreamReadInt32(extent, stream)) return false;
    if (side < 0 || side > 3) return false;
    m_side = int(side);
    m_stack->SetDockSide(m_side);
    SetExtent(int(extent));
    return m_stack->Serialize(archive);
}
