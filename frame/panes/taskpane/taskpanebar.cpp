/*
 * Lays out, draws and drives a pane bar docked at one side of a frame: a stack of panes with an
 * edge strip beside it. SetItemRect splits the bar's rectangle between the two, and mouse messages
 * are offered to the edge first, then to the stack. Workspace type 1 puts a fold edge in place of
 * the plain resize edge, and with it the folded and tabs-only states take up less room. A drag on
 * either edge previews a position, turns it into an extent, stores that through SetPaneExtent and
 * then requests a layout. The edges read side, window and extent from the bar that owns them.
 */
#include "frame/panes/taskpane/taskpanebar.h"

#include "foundation/stream/qelbufstream.h"
#include "frame/bars/toolbar.h"
#include "frame/controls/commandinfo.h"
#include "frame/core/dragloop.h"
#include "frame/core/framebarsite.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/syscolor.h"

#include <algorithm>

namespace QelTaskPaneBarImpl {

// Skin sizes: the resize edge's width by workspace type, the tab column,
// the fold button and its hit strip.
constexpr int kEdgeMetric = 0x10026;
constexpr int kColumnMetric = 0x10023;
constexpr int kFoldButtonWidth = 0x10046;
constexpr int kFoldButtonHeight = 0x10047;
constexpr int kFoldHitStrip = 0x10056;
constexpr int kVerticalExtra = 0x10057;
constexpr int kTitleMetric = 0x1000B;
// The window metrics class of the task pane's margins.
constexpr int kMarginsClass = 25;

// Right and bottom are outside, so neighbouring rectangles never share a point and an empty
// rectangle holds none.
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
    // A one-pixel line along the strip: on its left for a pane docked on
    // the left, at its bottom for one docked at the top or bottom, on its
    // right for one docked on the right.
    switch (m_owner ? m_owner->GetDockSide() : 2) {
    case 0:
        ctx.Line(int(m_rect.left), int(m_rect.top), int(m_rect.left), int(m_rect.bottom) + 1, line);
        break;
    case 2:
        ctx.Line(int(m_rect.right) - 1, int(m_rect.top), int(m_rect.right) - 1, int(m_rect.bottom) + 1, line);
        break;
    default:
        ctx.Line(int(m_rect.left), int(m_rect.bottom) - 1, int(m_rect.right), int(m_rect.bottom) - 1, line);
        break;
    }
}

void CQelPaneResizeEdge::Invalidate()
{
    // Only the strip's present rectangle is marked, so code that moves the strip has to call this
    // both before and after the move.
    if (HWND window = m_owner ? m_owner->GetHostWindow() : nullptr) InvalidateRect(window, &m_rect, FALSE);
}

bool CQelPaneResizeEdge::HitTest(POINT point)
{
    return QelTaskPaneBarImpl::Inside(m_rect, point);
}

bool CQelPaneResizeEdge::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    if (!m_owner) return false;
    // The cursor is left alone while some window of this thread has the mouse captured, since a
    // drag in progress sets its own.
    if (msg.message == WM_MOUSEMOVE && !GetCapture() && m_owner->GetHostWindow())
        QelSetWindowCursor(m_owner->GetHostWindow(),
                           QelStandardCursor(m_owner->IsHorizontal() ? QEL_IDC_SIZENS : QEL_IDC_SIZEWE));
    // The whole drag runs inside this call, which returns only when the drag has ended.
    if (msg.message == WM_LBUTTONDOWN) TrackResize();
    return false;
}

// Gives the limits for the line that faces the document, in the host window's coordinates. The
// pane keeps its minimum size and the document 100 pixels: docked left with the bar at 0, a
// minimum of 50 and the document ending at 800, the range is 50 to 700. An empty range returns
// false, which also keeps TrackResize from calling std::clamp with its limits reversed.
bool CQelPaneResizeEdge::GetRange(int& low, int& high) const
{
    if (!m_owner) return false;
    const RECT m = m_owner->GetDocumentRect();
    const RECT b = m_owner->GetBarRect();
    const int s = m_owner->GetMinPaneSize();
    switch (m_owner->GetDockSide()) {
    case 0:
        low = int(b.left) + s;
        high = int(m.right) - 100;
        break;
    case 1:
        low = int(b.top) + s;
        high = int(m.bottom) - 100;
        break;
    case 2:
        low = int(m.left) + 100;
        high = int(b.right) - s;
        break;
    default:
        low = int(m.top) + 100;
        high = int(b.bottom) - s;
        break;
    }
    return high > low;
}

// On the left or top a growing coordinate widens the pane, on the right or bottom it narrows it.
// With extent 200, moving from 200 to 250 on the left gives 250, and moving from 600 to 550 on the
// right gives 200 - (-50) = 250 too.
int CQelPaneResizeEdge::ExtentFor(int from, int to) const
{
    const int side = m_owner ? m_owner->GetDockSide() : 2;
    const int extent = m_owner ? m_owner->GetExtent() : 0;
    // Towards the document area the pane grows.
    return side == 0 || side == 1 ? extent + (to - from) : extent - (to - from);
}

bool CQelPaneResizeEdge::TrackResize()
{
    int low = 0, high = 0;
    HWND window = m_owner ? m_owner->GetHostWindow() : nullptr;
    RECT origin{};
    POINT press{};
    // Everything the drag needs is fetched first, so a missing window, an empty range or a failed
    // query ends the call before anything is captured or moved.
    if (!window || !GetRange(low, high) || !QelGetWindowScreenRect(window, &origin) ||
        !QelGetCursorScreenPos(&press))
        return false;
    const bool horizontal = m_owner->IsHorizontal();
    const int side = m_owner->GetDockSide();
    // The strip's line that faces the document follows the pointer, inside
    // the range.
    const RECT start = m_rect;
    const int from = side == 0   ? int(start.right)
                     : side == 1 ? int(start.bottom)
                     : side == 2 ? int(start.left)
                                 : int(start.top);
    // Where the press fell on the strip is remembered, so the line does not jump to the pointer.
    // With the line at 200 and the press at 203, a pointer at 253 puts the line at 250.
    const int pressAt = horizontal ? int(press.y - origin.top) : int(press.x - origin.left);
    int position = from;
    QelDragLoopOptions options;
    options.captureWindow = window;
    options.keyUpCancels = true;
    options.rightUpCancels = true;
    options.cursor = horizontal ? QEL_IDC_SIZENS : QEL_IDC_SIZEWE;
    const QelDragEnd end = QelRunDragLoop(options, [&](POINT screen) {
        const int at = horizontal ? int(screen.y - origin.top) : int(screen.x - origin.left);
        const int next = std::clamp(from + (at - pressAt), low, high);
        // Moves that leave the clamped position as it was, such as those beyond a limit, cause no
        // repaint.
        if (next == position) return true;
        Invalidate();
        const int shift = next - from;
        // Each step starts again from the original rectangle and adds the whole shift, so the
        // steps never add up on top of each other.
        m_rect = start;
        if (horizontal) {
            m_rect.top += shift;
            m_rect.bottom += shift;
        } else {
            m_rect.left += shift;
            m_rect.right += shift;
        }
        position = next;
        Invalidate();
        return true;
    });
    // The moved strip was only a preview. It goes back to its old place whether or not the drag
    // was accepted; the layout that follows an accepted drag places it by the new extent.
    m_rect = start;
    const int extent = ExtentFor(from, position);
    // If the line never moved, position still equals from and ExtentFor returns the present
    // extent, so a plain click stores nothing.
    if (end != QelDragEnd::Accepted || extent == m_owner->GetExtent()) {
        Invalidate();
        return false;
    }
    // The extent is stored before the layout is requested, so that the layout can already use the
    // new size.
    m_owner->SetPaneExtent(extent);
    m_owner->RequestLayout();
    Invalidate();
    return true;
}

// ---------------------------------------------------------------------------
// Fold edge

void CQelWorkspaceFoldEdge::SetItemRect(const RECT& rect)
{
    using namespace QelTaskPaneBarImpl;
    // The hit strip and the button are both derived from the edge rectangle and lie at its side
    // facing the document. Docked left with the edge ending at 300 and a strip of 10, the hit
    // strip starts at 290; otherwise, with the edge starting at 500, it ends at 510.
    m_rect = rect;
    m_hitStrip = rect;
    const int side = m_owner ? m_owner->GetDockSide() : 2;
    const int strip = QelSkinMetric(kFoldHitStrip);
    if (side == 0)
        m_hitStrip.left = rect.right - strip;
    else
        m_hitStrip.right = rect.left + strip;
    const int width = QelSkinMetric(kFoldButtonWidth);
    const int height = QelSkinMetric(kFoldButtonHeight);
    // Centres the button on the edge: from 0 to 400 with a height of 60, it runs from 170 to 230.
    // Its width does not depend on that of the edge, which is why HitTest tries both rectangles.
    const LONG top = rect.top + (rect.bottom - rect.top) / 2 - height / 2;
    const LONG left = side == 0 ? rect.right - width : rect.left;
    m_button = RECT{left, top, left + width, top + height};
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
        ctx.Line(int(m_rect.left), int(m_rect.top), int(m_rect.left), int(m_rect.bottom) + 1, line);
    else
        ctx.Line(int(m_rect.right) - 1, int(m_rect.top), int(m_rect.right) - 1, int(m_rect.bottom) + 1, line);
    // The button: an arrow toward where the pane goes when it is pressed
    // (out of the frame's edge to fold, into the frame to unfold).
    const bool folded = m_owner && m_owner->GetDockState() == CQelTaskPaneBar::kFolded;
    // Docked left, the arrow points left while the pane is not folded and right once it is; on the
    // other side this is reversed. The tabs-only state counts as not folded, since the next toggle
    // folds it.
    const bool pointsLeft = side == 0 ? !folded : folded;
    const CHDSSkinManager& skin = QelGetSkinManager();
    ctx.FillRect(m_button, m_pressed ? skin.GetColor(kSkinPressedFace)
                           : m_hot   ? skin.GetColor(kSkinHotFace)
                                     : GetSysColor(COLOR_BTNFACE));
    ctx.FrameRect(m_button, m_hot || m_pressed ? skin.GetColor(kSkinHotBorder) : line);
    const int cx = int(m_button.left + m_button.right) / 2;
    const int cy = int(m_button.top + m_button.bottom) / 2;
    POINT arrow[3];
    if (pointsLeft) {
        // The tip lies on the side pointed to: around a centre of (50, 100) an arrow to the left
        // has its tip at (48, 100) and its base at x 52, from y 96 to 104.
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

void CQelWorkspaceFoldEdge::RefreshButton()
{
    // HitTest calls this for each point off the button, so it returns without a repaint when there
    // is no look to clear.
    if (!m_hot && !m_pressed) return;
    m_hot = false;
    m_pressed = false;
    Invalidate();
}

bool CQelWorkspaceFoldEdge::HitTest(POINT point)
{
    // Without panes there is nothing to fold or resize, so no point hits. The test also changes
    // state: a point off the button ends its hot and pressed looks.
    const bool inside =
        m_owner && m_owner->GetStack().GetPaneCount() > 0 &&
        (QelTaskPaneBarImpl::Inside(m_rect, point) || QelTaskPaneBarImpl::Inside(m_button, point));
    // The button keeps no hot or pressed look once the pointer is off it.
    if (!QelTaskPaneBarImpl::Inside(m_button, point)) RefreshButton();
    return inside;
}

void CQelWorkspaceFoldEdge::ToggleFold()
{
    if (m_owner) m_owner->ToggleDockState();
}

bool CQelWorkspaceFoldEdge::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    if (!m_owner) return false;
    const POINT point{msg.x, msg.y};
    const bool onButton = QelTaskPaneBarImpl::Inside(m_button, point);
    HWND window = m_owner->GetHostWindow();
    // The button first: hot under the pointer with its tooltip, a click
    // folds or unfolds.
    if (msg.message == WM_MOUSELEAVE) {
        // The tooltip has to go before RefreshButton, which clears the m_hot flag that tells
        // whether one was set.
        if (m_hot && window) QelSetWindowItemTooltip(window, nullptr, nullptr);
        RefreshButton();
        return false;
    }
    if (onButton) {
        switch (msg.message) {
        case WM_MOUSEMOVE:
            if (!GetCapture() && window) QelSetWindowCursor(window, QelStandardCursor(QEL_IDC_ARROW));
            if (!m_hot) {
                // The text is loaded and the tooltip set only when the button turns hot, not on
                // each later move over it.
                m_hot = true;
                if (window) {
                    CQelStringW tip;
                    tip.LoadString(GetCommandInfoRegistry() ? GetCommandInfoRegistry()->GetResourceModule()
                                                            : nullptr,
                                   kButtonTip);
                    // The last line of the text is the tip.
                    int cut = tip.GetLength() - 1;
                    // Searches backwards for the last line break. With a break at index 4 the tip
                    // starts at 5; with no break, or an empty text, cut ends at -1 and the text
                    // stays whole.
                    while (cut >= 0 && tip[cut] != u'\n')
                        --cut;
                    if (cut >= 0) tip = tip.Mid(cut + 1);
                    QelSetWindowItemTooltip(window, tip.GetString(), &m_button);
                }
            }
            Invalidate();
            return true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The second press of a double click arrives as WM_LBUTTONDBLCLK and is treated as a
            // press too, so two quick clicks toggle twice.
            m_pressed = true;
            Invalidate();
            return true;
        case WM_LBUTTONUP:
            // A release counts only if the press is still held. Moving off the button clears
            // m_pressed, so pressing, leaving and coming back before the release does not toggle.
            if (m_pressed) {
                m_pressed = false;
                Invalidate();
                ToggleFold();
            }
            return true;
        default:
            return true;
        }
    }
    // A release off the button ends the press without folding.
    if (msg.message == WM_LBUTTONUP && m_pressed) {
        m_pressed = false;
        Invalidate();
        return true;
    }
    if (msg.message == WM_MOUSEMOVE) {
        // As on leaving the window, m_hot is read here before RefreshButton clears it.
        if (m_hot && window) QelSetWindowItemTooltip(window, nullptr, nullptr);
        RefreshButton();
        Invalidate();
    }
    // The edge itself: only an open pane resizes, or folds on a double
    // click.
    if (m_owner->GetDockState() != CQelTaskPaneBar::kOpen) return false;
    if (msg.message == WM_LBUTTONDBLCLK) {
        ToggleFold();
        return true;
    }
    if (msg.message == WM_MOUSEMOVE && !GetCapture() && window)
        QelSetWindowCursor(window, QelStandardCursor(QEL_IDC_SIZEWE));
    if (msg.message == WM_LBUTTONDOWN) TrackResize();
    return false;
}

// Reaching the limit nearest the pane's own side means fold. Docked left with a range of 50 to 700
// and a fold position of 30, x 20 is clamped to 50 and answers 30 with snapped set, while x 120
// stays 120. The limit itself snaps too. The inner std::max keeps std::clamp defined when high
// lies below low.
int CQelWorkspaceFoldEdge::SnapPosition(int x, int low, int high, int foldPosition, int side, bool& snapped)
{
    x = std::clamp(x, low, std::max(low, high));
    snapped = (side == 0 && x == low) || (side == 2 && x == high);
    return snapped ? foldPosition : x;
}

bool CQelWorkspaceFoldEdge::GetRange(int& low, int& high, int& foldPosition) const
{
    using namespace QelTaskPaneBarImpl;
    if (!m_owner) return false;
    const int side = m_owner->GetDockSide();
    // Folding by dragging exists only for the left and right sides.
    if (side != 0 && side != 2) return false;
    RECT b = m_owner->GetBarRect();
    if (m_owner->IsAltExtentMode()) {
        // In auto-hide mode the bar is measured by its stack's window.
        HWND stackWindow = m_owner->GetStack().GetWindow();
        HWND managerWindow = m_owner->GetHostWindow();
        RECT r{}, origin{};
        // Both rectangles are in screen coordinates, so subtracting the host window's corner gives
        // host coordinates: 140 with an origin of 100 becomes 40. If a window is missing or a
        // query fails, the bar's own rectangle stays in use.
        if (stackWindow && managerWindow && QelGetWindowScreenRect(stackWindow, &r) &&
            QelGetWindowScreenRect(managerWindow, &origin))
            b = RECT{r.left - origin.left, r.top - origin.top, r.right - origin.left, r.bottom - origin.top};
    }
    const RECT m = m_owner->GetDocumentRect();
    const int s = m_owner->GetMinPaneSize();
    const int edge = QelSkinPartMetric(kEdgeMetric, 1);
    const int column = QelSkinPartMetric(kColumnMetric, 1);
    if (side == 0) {
        low = int(b.left) + s;
        high = int(m.right) - 100;
        // With an edge of 4 and a column of 22 this gives 34; on the other side, with the bar
        // ending at 800, it gives 800 + 4 - 22 + 8 = 790.
        foldPosition = edge + column + 8;
    } else {
        low = int(m.left) + 100;
        high = int(b.right) - s;
        foldPosition = int(b.right) + edge - column + 8;
    }
    return high > low;
}

bool CQelWorkspaceFoldEdge::TrackResize()
{
    int low = 0, high = 0, foldPosition = 0;
    if (!GetRange(low, high, foldPosition)) return false;
    const int side = m_owner->GetDockSide();
    HWND window = m_owner->GetHostWindow();
    RECT origin{};
    if (!window || !QelGetWindowScreenRect(window, &origin)) return false;
    // The hit strip follows the pointer (its left edge at the pointer), the
    // edge with it.
    const RECT start = m_hitStrip;
    const RECT startEdge = m_rect;
    RECT strip = start;
    bool snapped = false;
    QelDragLoopOptions options;
    options.captureWindow = window;
    options.keyUpCancels = true;
    options.rightUpCancels = true;
    options.cursor = QEL_IDC_SIZEWE;
    const QelDragEnd end = QelRunDragLoop(options, [&](POINT screen) {
        // Snapped is set anew on each move, before the test for an unchanged position, so after
        // the loop it tells about the last move. A drag without moves leaves it false.
        const int x = SnapPosition(int(screen.x - origin.left), low, high, foldPosition, side, snapped);
        if (x == strip.left) return true;
        Invalidate();
        const LONG dx = x - start.left;
        strip = RECT{start.left + dx, start.top, start.right + dx, start.bottom};
        m_rect = RECT{startEdge.left + dx, startEdge.top, startEdge.right + dx, startEdge.bottom};
        Invalidate();
        return true;
    });
    // Puts back the edge, and with it the hit strip and the button. The local strip keeps its
    // dragged place, from which the new extent is worked out below.
    SetItemRect(startEdge);
    const RECT b = m_owner->GetBarRect();
    const int current = int(b.right - b.left);
    // Movement towards the document counts as growth. Docked left, a right end going from 300 to
    // 350 gives 50; docked right, one going from 510 to 460 gives 50 as well.
    const int moved = side == 0 ? int(strip.right - start.right) : int(start.right - strip.right);
    const int extent = current + moved;
    if (end != QelDragEnd::Accepted || extent == current) {
        m_owner->RequestLayout();
        return false;
    }
    // A snapped drag changes only the dock state. The dragged extent is not stored, so the bar
    // keeps its earlier width for when it is opened again.
    if (snapped)
        m_owner->ToggleDockState();
    else
        m_owner->SetPaneExtent(extent);
    m_owner->RequestLayout();
    Invalidate();
    return true;
}

// ---------------------------------------------------------------------------
// Bar

CQelTaskPaneBar::CQelTaskPaneBar(HWND hostWindow, IQelPaneStackHost* stackHost, int dockSide,
                                 CQelToolBar* bar, IQelWorkspacePanelSite* site)
    : m_host(hostWindow), m_side(std::clamp(dockSide, 0, 3)), m_bar(bar), m_site(site),
      m_stack(std::make_unique<CQelPaneStack>(stackHost)), m_edge(std::make_unique<CQelPaneResizeEdge>(this))
{
    // The stack gets its side and its bar first, because the calls below already work on it.
    m_stack->SetDockSide(m_side);
    m_stack->SetDockBar(this);
    m_margins = QelGetWindowMetricsMargins(QelTaskPaneBarImpl::kMarginsClass);
    // A sliding workspace starts folded; any other pane is opened.
    m_dockState = kFolded;
    // The state was set directly just before, so SetDockState(kOpen) sees a change from folded and
    // does not return early.
    if (m_site && m_site->GetWorkspaceType() == 1)
        SetWorkspaceType(1);
    else
        SetDockState(kOpen);
}

CQelTaskPaneBar::~CQelTaskPaneBar() = default;

void CQelTaskPaneBar::SetPanelSite(IQelWorkspacePanelSite* site)
{
    m_site = site;
    // Taking the site away leaves the workspace type as it was.
    if (m_site) SetWorkspaceType(m_site->GetWorkspaceType());
}

int CQelTaskPaneBar::GetEdgeWidth() const
{
    return QelSkinPartMetric(QelTaskPaneBarImpl::kEdgeMetric, m_workspaceType);
}

RECT CQelTaskPaneBar::GetDocumentRect() const
{
    RECT m = m_documentRect;
    // Until a document rectangle with some width is set, the host's whole client area stands in
    // for it.
    if (m.right <= m.left && m_host) (void)::GetClientRect(m_host, &m);
    return m;
}

void CQelTaskPaneBar::RequestLayout()
{
    if (m_request) m_request(m_requestContext);
    if (m_site) m_site->RecalcLayout();
}

void CQelTaskPaneBar::SetExtent(int extent)
{
    m_extent = std::clamp(extent, kMinExtent, kMaxExtent);
}

int CQelTaskPaneBar::GetPlacedExtent() const
{
    // These shorter extents exist only with a fold edge; without one the stored extent applies in
    // every state. With a column of 22 and an edge of 4, tabs-only gives 22 + 6 + 4 = 32 and the
    // open state in alt mode gives 26. Folded is tested first and wins over alt mode.
    if (m_foldEdge) {
        if (m_dockState == kFolded) return kFoldedExtent;
        // The tab column with the edge.
        if (m_dockState == kTabsOnly || m_altMode)
            return QelSkinPartMetric(QelTaskPaneBarImpl::kColumnMetric, 1) +
                   (m_dockState == kTabsOnly ? 6 : 0) + GetEdgeWidth();
    }
    return m_extent;
}

RECT CQelTaskPaneBar::PlaceIn(const RECT& area) const
{
    RECT r = area;
    const LONG across = IsHorizontal() ? area.bottom - area.top : area.right - area.left;
    // The extent is cut to the room there is, and a reversed area counts as 0. In an area from 0
    // to 1000 an extent of 200 docked right gives 800 to 1000.
    const LONG extent = std::min<LONG>(GetPlacedExtent(), std::max<LONG>(0, across));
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

void CQelTaskPaneBar::PlaceStackAndEdge(int side)
{
    // The stack is cut from the rectangle inside the margins, the edge from the full bar. Docked
    // left with a bar from 0 to 200, margins of 2 and an edge of 4, the stack runs from 2 to 194
    // and the edge from 196 to 200.
    const int w = GetEdgeWidth();
    RECT stack = m_clientRect;
    RECT edge = m_barRect;
    switch (side) {
    case 0:
        stack.right -= w;
        edge.left = m_barRect.right - w;
        break;
    case 1:
        stack.bottom -= w;
        edge.top = m_barRect.bottom - w;
        break;
    case 2:
        stack.left += w;
        edge.right = m_barRect.left + w;
        break;
    default:
        stack.top += w;
        edge.bottom = m_barRect.top + w;
        break;
    }
    // A bar narrower than its margins and edge gives the stack a size of zero, never a negative
    // one.
    stack.right = std::max(stack.left, stack.right);
    stack.bottom = std::max(stack.top, stack.bottom);
    ActiveEdge().SetItemRect(edge);
    m_stack->SetItemRect(stack);
}

void CQelTaskPaneBar::SetItemRect(const RECT& rect)
{
    m_barRect = rect;
    m_clientRect = RECT{rect.left + m_margins.left, rect.top + m_margins.top, rect.right - m_margins.right,
                        rect.bottom - m_margins.bottom};
    if (m_foldEdge && m_dockState == kFolded) {
        // Folded: the edge with its button is all there is.
        m_foldEdge->SetItemRect(rect);
        m_stack->SetItemRect(RECT{});
        return;
    }
    PlaceStackAndEdge(m_side);
}

void CQelTaskPaneBar::SetDockSide(int side)
{
    m_side = std::clamp(side, 0, 3);
    m_stack->SetDockSide(m_side);
    // Nothing is moved yet: the new side takes effect in the rectangles at the next SetItemRect.
    m_stack->SetLayoutValid(false);
}

IQelFrameLayoutPart& CQelTaskPaneBar::ActiveEdge()
{
    // The fold edge takes over while it exists, and m_edge is kept beside it. The reference must
    // not be held across SetWorkspaceType, which can destroy the fold edge.
    if (m_foldEdge) return *m_foldEdge;
    return *m_edge;
}

IQelFrameSite* CQelTaskPaneBar::GetFrameSite()
{
    IQelFrameBarManager* manager = m_bar ? m_bar->GetBarManager() : nullptr;
    if (IQelFrameSite* site = manager ? manager->GetFrameSite() : nullptr) return site;
    return m_site ? m_site->GetPanelFrameSite() : nullptr;
}

void CQelTaskPaneBar::SetDockState(int state)
{
    state = std::clamp(state, int(kFolded), int(kOpen));
    const int before = m_dockState;
    // Folded to the tabs, or out of the open state: the sliding windows go.
    if ((before == kFolded && state == kTabsOnly) || (before == kOpen && state != kOpen))
        for (int i = 0; i < m_stack->GetPaneCount(); ++i)
            m_stack->GetPaneAt(i)->HideSliding(false);
    // The stack is marked even when the state stays the same; only a real change goes on to mark
    // the panes and request a layout.
    m_stack->SetLayoutValid(false);
    if (state == before) return;
    m_dockState = state;
    for (int i = 0; i < m_stack->GetPaneCount(); ++i)
        m_stack->GetPaneAt(i)->SetLayoutValid(false);
    RequestLayout();
}

void CQelTaskPaneBar::ToggleDockState()
{
    // From open the bar goes to tabs-only, or straight to folded with Shift held, and after that
    // it switches between folded and tabs-only. Toggling never leads back to open.
    switch (m_dockState) {
    case kFolded:
        SetDockState(kTabsOnly);
        break;
    case kTabsOnly:
        SetDockState(kFolded);
        break;
    default:
        SetDockState(GetKeyState(VK_SHIFT) < 0 ? kFolded : kTabsOnly);
        break;
    }
    InvalidateStack();
    RequestLayout();
}

int CQelTaskPaneBar::HideOrGetPaneState()
{
    // The first pane with an answer other than 0 ends the search, so the panes after it are not
    // asked.
    for (int i = 0; i < m_stack->GetPaneCount(); ++i)
        if (const int answer = m_stack->GetPaneAt(i)->HideOrGetState()) return answer;
    return 0;
}

void CQelTaskPaneBar::TogglePaneSliding()
{
    for (int i = 0; i < m_stack->GetPaneCount(); ++i)
        m_stack->GetPaneAt(i)->ToggleSliding();
}

void CQelTaskPaneBar::SetAltExtentMode(bool on)
{
    if (on == m_altMode) return;
    m_altMode = on;
    m_stack->SetLayoutValid(false);
    for (int i = 0; i < m_stack->GetPaneCount(); ++i)
        m_stack->GetPaneAt(i)->SetLayoutValid(false);
    RequestLayout();
}

void CQelTaskPaneBar::InvalidateStack()
{
    // The layout is marked invalid first, then the stack is handed its present rectangle again, so
    // it is placed anew without a change of size.
    m_stack->SetLayoutValid(false);
    m_stack->SetItemRect(m_stack->GetItemRect());
}

void CQelTaskPaneBar::SetPaneExtent(int extent)
{
    // In alt mode the new size goes to m_altExtent and m_extent is left alone, so the ordinary
    // extent survives until that mode ends.
    if (m_altMode) {
        if (IsHorizontal())
            m_altExtent = SIZE{m_barRect.right - m_barRect.left, extent};
        else
            m_altExtent = SIZE{extent, m_barRect.bottom - m_barRect.top};
    } else {
        SetExtent(extent);
    }
    // The needed size is handed to the frame's next measure once.
    m_paneExtent = IsHorizontal() ? SIZE{m_barRect.right - m_barRect.left, m_extent}
                                  : SIZE{m_extent, m_barRect.bottom - m_barRect.top};
}

SIZE CQelTaskPaneBar::GetSavedExtent()
{
    // A width of 0 means that no alt size has been set, and the ordinary size is answered instead.
    if (m_altMode && m_altExtent.cx != 0) return m_altExtent;
    return IsHorizontal() ? SIZE{m_barRect.right - m_barRect.left, m_extent}
                          : SIZE{m_extent, m_barRect.bottom - m_barRect.top};
}

void CQelTaskPaneBar::SetSavedExtent(SIZE size)
{
    if (m_altMode)
        m_altExtent = size;
    else
        SetExtent(int(IsHorizontal() ? size.cy : size.cx));
}

SIZE CQelTaskPaneBar::GetFullBarSize()
{
    using namespace QelTaskPaneBarImpl;
    if (m_altMode && m_altExtent.cx != 0) return m_paneExtent;
    // Reading the size uses it up: it is copied and cleared, so the next call falls through to the
    // standard size. The alt-mode answer above does not clear it.
    if (m_paneExtent.cx != 0) {
        const SIZE once = m_paneExtent;
        m_paneExtent = SIZE{};
        return once;
    }
    if (m_stack->GetPaneCount() == 0) return SIZE{0, 0};
    SIZE size{kFullSize, kFullSize};
    if (IsHorizontal()) {
        size.cx += QelSkinMetric(kTitleMetric);
        size.cy += GetEdgeWidth();
    } else {
        size.cy += QelSkinMetric(kTitleMetric);
        size.cx += GetEdgeWidth();
        // With an edge of 4 already added, an extra of 30, a column of 22 and a type 1 edge of 5,
        // the width grows by 4 + 30 - 22 - 5 = 7 in all.
        if (m_workspaceType == 0)
            size.cx += QelSkinMetric(kVerticalExtra) - QelSkinPartMetric(kColumnMetric, 1) -
                       QelSkinPartMetric(kEdgeMetric, 1);
    }
    size.cx += m_margins.left + m_margins.right;
    size.cy += m_margins.top + m_margins.bottom;
    return size;
}

SIZE CQelTaskPaneBar::GetMinBarSize()
{
    if (m_stack->GetPaneCount() == 0) return SIZE{0, 0};
    const LONG least = GetMinPaneSize();
    // The stack's own least size goes along the bar: a horizontal bar
    // takes it as it is, a vertical one turned.
    const SIZE stack = m_stack->GetMinSize();
    // With a least size of 50 and a stack minimum of 120 by 40, a horizontal bar needs 170 by 90
    // and a vertical one 90 by 170, before margins.
    SIZE size =
        IsHorizontal() ? SIZE{least + stack.cx, least + stack.cy} : SIZE{least + stack.cy, least + stack.cx};
    size.cx += m_margins.left + m_margins.right;
    size.cy += m_margins.top + m_margins.bottom;
    return size;
}

void CQelTaskPaneBar::SetWorkspaceType(int type)
{
    // Every type other than 1 is treated as 0.
    m_workspaceType = type == 1 ? 1 : 0;
    if (m_workspaceType == 1 && !m_foldEdge) {
        m_foldEdge = std::make_unique<CQelWorkspaceFoldEdge>(this);
        // Set directly and not through SetDockState, so no layout is requested here; the
        // SetItemRect at the end places the folded edge.
        m_dockState = kFolded;
    } else if (m_workspaceType == 0 && m_foldEdge) {
        // The fold edge goes before the state changes, so that a layout set off by SetDockState
        // already finds the plain edge active.
        m_foldEdge.reset();
        SetDockState(kOpen);
    }
    m_stack->SetLayoutValid(false);
    SetItemRect(m_barRect);
}

void CQelTaskPaneBar::UpdateMetrics(int value)
{
    (void)value;
    // The new margins reach m_clientRect only at the next SetItemRect.
    m_margins = QelGetWindowMetricsMargins(QelTaskPaneBarImpl::kMarginsClass);
    m_stack->InvalidateSize();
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
    if (!ctx.NeedsDrawing(GetBarRect())) return;
    // Folded, only the edge shows (whichever edge the workspace has).
    if (m_dockState != kFolded) {
        // A bar without a toolbar counts as docked. The background is painted first, then the
        // stack, and the edge last.
        const bool floating = m_bar && !m_bar->IsDocked();
        QelGetSkinManager().DrawPart(ctx, kSkinPartTaskPane, m_barRect,
                                     (floating ? 0x10000000u : 0u) | (IsHorizontal() ? 0x20000000u : 0u));
        m_stack->Draw(ctx);
    }
    ActiveEdge().Draw(ctx);
}

bool CQelTaskPaneBar::HitTest(POINT point)
{
    return QelTaskPaneBarImpl::Inside(m_barRect, point);
}

bool CQelTaskPaneBar::RuzuPage(IQelWorkspacePage* page, int value)
{
    if (!page) return false;
    CQelTabPanelBase* pane = m_stack->FindPane(page);
    // A page that is in no pane yet is opened first, and its pane is then looked up again. The
    // value argument matters only on this path.
    if (!pane || !pane->ContainsPage(page)) {
        if (!m_stack->OpenFirstPane(page, value != 0)) return false;
        pane = m_stack->FindPane(page);
    }
    const bool shown = pane && pane->RuzuPage(page, true, true);
    // The page is activated even when the call before it returned false; only the return value
    // depends on that answer.
    if (pane) pane->ActivatePage(page, false, true);
    m_stack->SetLayoutValid(false);
    return shown;
}

bool CQelTaskPaneBar::RuzuContextMenu(POINT client)
{
    // The site is offered the menu first, and the frame's customize menu comes up only when it
    // declines.
    if (m_site && m_site->OpenContextMenu(client, m_host)) return true;
    IQelFrameSite* site = GetFrameSite();
    return site && site->RuzuCustomizeMenu(client);
}

void CQelTaskPaneBar::OnMouseLeave()
{
    // Builds a message without a valid point and sends it to both stack and edge, since either may
    // still show a hot item.
    CQelFrameItemMsg leave;
    leave.window = m_host;
    leave.message = WM_MOUSELEAVE;
    leave.x = -1;
    leave.y = -1;
    leave.hasPoint = false;
    m_stack->OnMouseMessage(leave);
    ActiveEdge().OnMouseMessage(leave);
}

bool CQelTaskPaneBar::OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a current pane, the first visible one becomes current before the key is forwarded.
    if (!m_stack->GetCurrentPane()) m_stack->SetCurrentPane(m_stack->NextVisiblePane(nullptr));
    return m_stack->ForwardToCurrentPane(message, wParam, lParam);
}

bool CQelTaskPaneBar::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    IQelFrameSite* site = GetFrameSite();
    if (site && site->IsCustomizing()) return false;
    if (msg.message == WM_MOUSELEAVE) {
        OnMouseLeave();
        return false;
    }
    if (ActiveEdge().HitTest(point)) {
        // The edge's own answer is ignored: a message over the edge never reaches the stack.
        ActiveEdge().OnMouseMessage(msg);
        return true;
    }
    // The buttons' messages (0x201 to 0x20D) but the left release.
    const bool button = msg.message >= WM_LBUTTONDOWN && msg.message <= 0x20D &&
                        msg.message != WM_MOUSEWHEEL && msg.message != WM_LBUTTONUP;
    // WM_MOUSEWHEEL lies inside the range of button messages and is left out above, so turning the
    // wheel does not take the keyboard.
    if (button) {
        // A press on the pane takes the keyboard for it: the frame keeps
        // the focus and the stack becomes the manager's active object.
        if (site) site->BeginPaneKeyboardEntry();
        if (m_site) m_site->SetActiveObject(m_stack.get());
    }
    const bool ours = button || msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP;
    if (!ours) return false;
    // The press tracked since the last button-down lasts one message: the
    // next one, whatever it is, drops it.
    m_pressTracked = false;
    bool started = false;
    if (msg.message == WM_LBUTTONDOWN) {
        // A press starts a new one at its screen point.
        RECT origin{};
        // The client point is kept if the window's place can't be found. With the window at (100,
        // 50), a press at (10, 20) is stored as (110, 70).
        m_pressPoint = point;
        if (m_host && QelGetWindowScreenRect(m_host, &origin))
            m_pressPoint = POINT{point.x + origin.left, point.y + origin.top};
        m_pressTracked = true;
        started = true;
    }
    if (!m_stack->HitTest(point)) return false;
    const bool handled = m_stack->OnMouseMessage(msg);
    // A left press on the stack is claimed even when the stack did not handle it; other messages
    // follow the stack's answer.
    return started || handled;
}

// Position is where the line facing the document should lie, in the same coordinates as the bar.
// Docked right and ending at 1000, position 750 gives an extent of 250. Only the extent is stored
// and clamped; the caller has to request the layout.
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
    return m_foldEdge ? m_foldEdge->TrackResize() : m_edge->TrackResize();
}

bool CQelTaskPaneBar::Serialize(CQelBarArchive& archive)
{
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing) {
        const SIZE needed = IsHorizontal() ? SIZE{m_barRect.right - m_barRect.left, m_extent}
                                           : SIZE{m_extent, m_barRect.bottom - m_barRect.top};
        // The reading side below takes these by index, so their order and number must stay the
        // same in both.
        const LONG values[] = {needed.cx,      needed.cy,       m_dockState,    m_altExtent.cx,
                               m_altExtent.cy, m_paneExtent.cx, m_paneExtent.cy};
        for (const LONG v : values)
            if (!StreamWriteInt32(stream, v)) return false;
        return m_stack->Serialize(archive);
    }
    LONG values[7] = {};
    // All seven values are read before any is used, so a short stream leaves the bar as it was.
    for (LONG& v : values)
        if (!StreamReadInt32(v, stream)) return false;
    // An unknown dock state is refused before any member changes.
    if (values[2] < kFolded || values[2] > kOpen) return false;
    SetExtent(int(IsHorizontal() ? values[1] : values[0]));
    // Limits stored sizes to a sane range. A negative value becomes 0, and a width of 0 then reads
    // as not set.
    const auto bounded = [](LONG v) { return std::clamp<LONG>(v, 0, kMaxExtent * 8); };
    m_altExtent = SIZE{bounded(values[3]), bounded(values[4])};
    m_paneExtent = SIZE{bounded(values[5]), bounded(values[6])};
    // The bar's own state comes back before the stack's record is read.
    SetDockState(int(values[2]));
    return m_stack->Serialize(archive);
}
