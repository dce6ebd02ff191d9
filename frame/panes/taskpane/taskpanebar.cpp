#include "frame/panes/taskpane/taskpanebar.h"

#include "foundation/stream/qelbufstream.h"
#include "frame/core/framebarsite.h"
#include "frame/panes/dock/dragloop.h"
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
    const LONG extent = std::min<LONG>(m_extent, std::max<LONG>(0, across));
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
    RECT stack = rect;
    RECT edge = rect;
    const int w = kEdgeWidth;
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
    m_edge->SetItemRect(edge);
    m_stack->SetItemRect(stack);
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
    m_stack->Draw(ctx);
    m_edge->Draw(ctx);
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
        return false;
    }
    if (m_edge->HitTest(point)) {
        m_edge->OnMouseMessage(msg);
        return true;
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
