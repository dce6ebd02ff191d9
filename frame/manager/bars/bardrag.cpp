#include "frame/manager/bars/bardrag.h"

#include "frame/bars/toolbar.h"
#include "frame/core/dragloop.h"
#include "frame/manager/bars/barmanager.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/window.h"

#include <cstdlib>
#include <vector>

int QelClassifyBarDrag(const QelBarDragSituation& s)
{
    if (s.overOwnRow) {
        if (s.aloneInRow) return QEL_BAR_DRAG_ALONG_ROW;
        return s.outsideLayout && !s.neverFloats ? QEL_BAR_DRAG_TEAR_OFF : QEL_BAR_DRAG_ALONG_ROW;
    }
    if (s.aloneInRow && s.overOtherRow) {
        if (!s.eitherRowLocked) return QEL_BAR_DRAG_JOIN_ROW;
        return s.nearTargetMiddle ? QEL_BAR_DRAG_SWAP_ROWS : QEL_BAR_DRAG_NOTHING;
    }
    if (s.aloneInRow) return s.neverFloats ? QEL_BAR_DRAG_ALONG_ROW : QEL_BAR_DRAG_TEAR_OFF;
    return QEL_BAR_DRAG_LEAVE_ROW;
}

bool QelBarDragStuck::Holds(POINT cursor, const RECT& barRect, bool horizontal)
{
    if (!stuck) return false;
    if (direction == 0) {
        const LONG along = horizontal ? cursor.x - anchor.x : cursor.y - anchor.y;
        if (along == 0) return true;
        direction = horizontal ? (along < 0 ? 1 : 2) : (along < 0 ? 3 : 4);
        return true;
    }
    // Beyond the anchor in the stuck direction, far from it and off the bar:
    // still stuck.
    LONG beyond = 0;
    switch (direction) {
    case 1:
        beyond = anchor.x - cursor.x;
        break;
    case 2:
        beyond = cursor.x - anchor.x;
        break;
    case 3:
        beyond = anchor.y - cursor.y;
        break;
    default:
        beyond = cursor.y - anchor.y;
        break;
    }
    const LONG distance = std::abs(cursor.x - anchor.x) + std::abs(cursor.y - anchor.y);
    const bool onBar = cursor.x >= barRect.left && cursor.x < barRect.right && cursor.y >= barRect.top &&
                       cursor.y < barRect.bottom;
    if (beyond > 5 && distance > 10 && !onBar) return true;
    stuck = false;
    direction = 0;
    return false;
}

void QelBarDragStuck::StickBeside(POINT cursor, const RECT& barRect, bool horizontal, int grab)
{
    stuck = true;
    if (horizontal) {
        if (cursor.x < barRect.left)
            direction = 1;
        else if (cursor.x >= barRect.right)
            direction = 2;
        else
            direction = cursor.x < (barRect.left + barRect.right) / 2 ? 1 : 2;
        anchor = POINT{barRect.left + grab, cursor.y};
    } else {
        if (cursor.y < barRect.top)
            direction = 3;
        else if (cursor.y >= barRect.bottom)
            direction = 4;
        else
            direction = cursor.y < (barRect.top + barRect.bottom) / 2 ? 3 : 4;
        anchor = POINT{cursor.x, barRect.top + grab};
    }
}

// ---------------------------------------------------------------------------
// The drag of a docked bar

namespace QelBarDragImpl {

bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace QelBarDragImpl

bool CQelDockedBarDrag::Run(const CQelFrameItemMsg& press)
{
    if (!Start(press)) return false;
    QelDragLoopOptions options;
    options.captureWindow = m_frame;
    options.cursor = QEL_IDC_SIZEALL;
    // Any key, pressed or released, ends the drag where the bar is.
    options.keyUpCancels = true;
    QelRunDragLoop(options, [this](POINT screen) { return OnMove(screen); });
    if (m_tornOff && m_bar->GetBarKind() != QEL_BAR_TASKPANE) HandToWindow();
    return true;
}

bool CQelDockedBarDrag::Start(const CQelFrameItemMsg& press)
{
    m_site = m_manager.GetDockSite(m_bar->GetDockSide());
    if (!m_site->FindRowOfBar(m_bar)) return false;
    m_frame = m_manager.GetWindow();
    if (!m_frame || !QelGetWindowScreenRect(m_frame, &m_origin)) return false;
    // The site notes the rows around the bar, where it goes back to.
    m_site->RecordNeighbourRows(m_bar);
    // The bar is held where the press took it, not where the pointer is by
    // now: a busy program handles the press late, after the pointer moved on.
    POINT cursor{m_origin.left + press.x, m_origin.top + press.y};
    if ((!press.hasPoint || press.window != m_frame) && !QelGetCursorScreenPos(&cursor)) return false;
    m_horizontal = m_site->IsHorizontal();
    m_side = m_site->GetSide();
    const RECT barRect = m_bar->GetBarRect();
    m_previous = POINT{cursor.x - m_origin.left, cursor.y - m_origin.top};
    m_grab = std::max(0, int(m_horizontal ? m_previous.x - barRect.left : m_previous.y - barRect.top));
    m_neverFloat = (m_bar->GetBarStyle() & QEL_BAR_STYLE_NEVER_FLOAT) != 0;
    // The anchor follows the bar along its row.
    m_stuck.anchor = m_previous;
    return true;
}

bool CQelDockedBarDrag::OnMove(POINT screen)
{
    POINT client{screen.x - m_origin.left, screen.y - m_origin.top};
    CQelDockLayout* own = m_site->FindRowOfBar(m_bar);
    if (!own) return false;
    CQelDockLayout* target = RowUnder(client);
    switch (QelClassifyBarDrag(Situate(*own, target, client))) {
    case QEL_BAR_DRAG_ALONG_ROW:
        MoveAlongRow(*own, client);
        return true;
    case QEL_BAR_DRAG_JOIN_ROW:
        // A row that cannot hold the bar beside its own, even with every
        // bar at its smallest, refuses it.
        if (!target->CanFitBar(m_bar)) return true;
        JoinRow(*own, *target, client);
        break;
    case QEL_BAR_DRAG_LEAVE_ROW:
        LeaveRow(*own, target, client);
        break;
    case QEL_BAR_DRAG_SWAP_ROWS:
        SwapRows(*own, *target);
        m_previous = client;
        return true;
    case QEL_BAR_DRAG_TEAR_OFF:
        if (TearOff(screen)) return false;
        m_previous = client;
        return true;
    default:
        m_previous = client;
        return true;
    }
    // After a change of rows: held beside its new place until the pointer
    // comes back to it.
    m_previous = client;
    m_stuck.StickBeside(client, m_bar->GetBarRect(), m_horizontal, m_grab);
    return true;
}

CQelDockLayout* CQelDockedBarDrag::RowUnder(POINT client) const
{
    CQelDockLayout* target = nullptr;
    for (int i = 0; i < m_site->GetRowCount(); ++i)
        if (m_site->GetRowAt(i)->HitTest(client)) target = m_site->GetRowAt(i);
    return target;
}

QelBarDragSituation CQelDockedBarDrag::Situate(const CQelDockLayout& own, const CQelDockLayout* target,
                                               POINT client) const
{
    QelBarDragSituation situation;
    situation.overOwnRow = target == &own;
    situation.overOtherRow = target && target != &own;
    situation.aloneInRow = own.GetBarCount() == 1;
    situation.eitherRowLocked = own.IsLocked() || (target && target->IsLocked());
    if (target) {
        const RECT t = target->GetRowRect();
        const LONG middle = m_horizontal ? (t.top + t.bottom) / 2 : (t.left + t.right) / 2;
        situation.nearTargetMiddle = std::abs((m_horizontal ? client.y : client.x) - middle) <= 1;
    }
    situation.outsideLayout = !QelBarDragImpl::Inside(m_manager.GetLayoutRect(), client);
    situation.neverFloats = m_neverFloat;
    return situation;
}

void CQelDockedBarDrag::MoveAlongRow(CQelDockLayout& own, POINT client)
{
    const int delta = Along(client) - Along(m_previous);
    m_previous = client;
    if (m_stuck.Holds(client, m_bar->GetBarRect(), m_horizontal)) return;
    const LONG before = Leading(m_bar->GetBarRect());
    if (delta) own.MoveBar(m_bar, delta, false);
    const LONG after = Leading(m_bar->GetBarRect());
    if (after != before) {
        (m_horizontal ? m_stuck.anchor.x : m_stuck.anchor.y) += after - before;
        own.Invalidate();
        InvalidateRect(m_frame, nullptr, FALSE);
        UpdateWindow(m_frame);
    } else {
        // Against something that does not give way: the bar waits until
        // the pointer comes back towards it.
        m_stuck.StickHere(client);
    }
}

void CQelDockedBarDrag::JoinRow(const CQelDockLayout& own, CQelDockLayout& target, POINT& client)
{
    // The pointer moves by half the bar's row towards where the row under
    // it will be once the bar's own row is gone: towards the frame edge of
    // the site, as the rows beyond the gone one move that way and the rows
    // before it stay.
    const int half = RowDepth(own.GetRowRect()) / 2;
    const int edgeward = m_side == 1 || m_side == 0 ? -half : half;
    MovePointer(client, m_horizontal ? 0 : edgeward, m_horizontal ? edgeward : 0);
    m_site->DockOrUndock(m_bar, false);
    m_bar->Dock(m_frame, m_side);
    m_bar->SetRowOffset(PositionFor(client));
    target.AddBar(m_bar);
    // The row wraps its last bar when it is too long; the bar that joins it
    // stays in it. A bar that fills its row gives the others the room they
    // take (the row then squeezes them).
    bool filled = false;
    for (int i = 0; i < target.GetBarCount(); ++i)
        filled = filled || target.GetBarAt(i)->IsFillRow();
    if (!filled && target.GetBarCount() > 1 && target.IsOverfull()) {
        CQelToolBar* last = target.TakeLastBar();
        if (last == m_bar) {
            last = target.TakeLastBar();
            target.AddBar(m_bar);
        }
        if (last) m_site->InsertRow(&target, last, 0, 0);
    }
    m_site->InvalidateSize();
    m_manager.RequestLayout();
    if (CQelDockLayout* row = m_site->FindRowOfBar(m_bar);
        row && !row->IsFillRow() && !QelBarDragImpl::Inside(m_bar->GetBarRect(), client)) {
        row->MoveBar(m_bar, PositionFor(client), true);
        m_manager.RequestLayout();
    }
}

bool CQelDockedBarDrag::TowardEdge(const RECT& r, const RECT& ownRect) const
{
    return m_side == 1   ? r.top < ownRect.top
           : m_side == 3 ? r.top > ownRect.top
           : m_side == 0 ? r.left < ownRect.left
                         : r.left > ownRect.left;
}

CQelDockLayout* CQelDockedBarDrag::NextRowTowardEdge(const RECT& ownRect) const
{
    CQelDockLayout* next = nullptr;
    for (int i = 0; i < m_site->GetRowCount(); ++i) {
        CQelDockLayout* row = m_site->GetRowAt(i);
        const RECT r = row->GetRowRect();
        if (!TowardEdge(r, ownRect)) continue;
        const RECT n = next ? next->GetRowRect() : RECT{};
        if (!next || (m_side == 1   ? r.top > n.top
                      : m_side == 3 ? r.top < n.top
                      : m_side == 0 ? r.left > n.left
                                    : r.left < n.left))
            next = row;
    }
    return next;
}

void CQelDockedBarDrag::LeaveRow(CQelDockLayout& own, CQelDockLayout* target, POINT& client)
{
    // Out of a shared row. Towards the frame edge it goes into the next row
    // on that side (the pointer moved by a third of its row so that it stays
    // there); the other way the top and left sites open a row beside its
    // own, the bottom and right sites take the row under the pointer.
    const RECT ownRect = own.GetRowRect();
    int ownIndex = -1;
    for (int i = 0; i < m_site->GetRowCount(); ++i)
        if (m_site->GetRowAt(i) == &own) ownIndex = i;
    CQelDockLayout* destination = nullptr;
    if (target && TowardEdge(target->GetRowRect(), ownRect)) {
        CQelDockLayout* next = NextRowTowardEdge(ownRect);
        destination = next ? next : target;
        const int third = RowDepth(ownRect) / 3;
        const int away = m_side == 1 || m_side == 0 ? third : -third;
        MovePointer(client, m_horizontal ? 0 : away, m_horizontal ? away : 0);
    } else if (m_side == 1 || m_side == 0) {
        destination = &own;
    } else {
        destination = target;
    }
    const int position = PositionFor(client);
    const bool inside = m_site->HitTest(client);
    m_site->DockOrUndock(m_bar, false);
    m_bar->Dock(m_frame, m_side);
    m_bar->SetRowOffset(position);
    // The site decides the row: the destination when the pointer is inside
    // the site and it is another row, else a new row beside the bar's own
    // on the side the pointer is (rows count from the frame edge on the left
    // and top sites, towards it on the others).
    if (destination && inside && destination != &own) {
        destination->AddBar(m_bar);
    } else {
        const bool inner = m_side == 1   ? client.y >= ownRect.bottom
                           : m_side == 3 ? client.y < ownRect.top
                           : m_side == 0 ? client.x >= ownRect.right
                                         : client.x < ownRect.left;
        if (inner == (m_side == 0 || m_side == 1))
            m_site->InsertRow(&own, m_bar, position, 0);
        else
            m_site->InsertRow(nullptr, m_bar, position, std::max(ownIndex, 0));
    }
    // The row it left wraps its last bar when it is too long.
    if (own.GetBarCount() > 1 && own.IsOverfull())
        if (CQelToolBar* last = own.TakeLastBar()) m_site->InsertRow(&own, last, 0, 0);
    m_site->InvalidateSize();
    m_manager.RequestLayout();
    UpdateWindow(m_frame);
    // Not under the pointer: placed once more where the pointer is.
    if (CQelDockLayout* row = m_site->FindRowOfBar(m_bar);
        row && !QelBarDragImpl::Inside(m_bar->GetBarRect(), client)) {
        row->MoveBar(m_bar, position, true);
        m_manager.RequestLayout();
    }
}

void CQelDockedBarDrag::SwapRows(CQelDockLayout& own, CQelDockLayout& target)
{
    int ownIndex = -1, targetIndex = -1;
    for (int i = 0; i < m_site->GetRowCount(); ++i) {
        if (m_site->GetRowAt(i) == &own) ownIndex = i;
        if (m_site->GetRowAt(i) == &target) targetIndex = i;
    }
    if (targetIndex < ownIndex) return;
    // The rows change places: each takes the other's bars.
    std::vector<CQelToolBar*> ownBars, targetBars;
    for (int i = 0; i < own.GetBarCount(); ++i)
        ownBars.push_back(own.GetBarAt(i));
    for (int i = 0; i < target.GetBarCount(); ++i)
        targetBars.push_back(target.GetBarAt(i));
    own.DetachAllBars();
    target.DetachAllBars();
    for (CQelToolBar* b : targetBars)
        own.AddBar(b);
    for (CQelToolBar* b : ownBars)
        target.AddBar(b);
    m_site->InvalidateSize();
    m_manager.RequestLayout();
    InvalidateRect(m_frame, nullptr, FALSE);
    UpdateWindow(m_frame);
}

bool CQelDockedBarDrag::TearOff(POINT screen)
{
    if (m_bar->GetBarKind() == QEL_BAR_TASKPANE) {
        // The task pane's panes float in a pane window that follows the
        // pointer; the bar stays.
        CQelPaneContainer* container = m_manager.GetSitePaneContainer(m_side);
        const RECT r = container ? container->GetRect() : RECT{};
        const LONG w = std::max(LONG(200), r.right - r.left), h = std::max(LONG(300), r.bottom - r.top);
        m_tornOff =
            container && !container->IsEmpty() &&
            m_manager.FloatPane(container, RECT{screen.x, screen.y, screen.x + w, screen.y + h}, true);
    } else {
        // Off into a floating window that follows the pointer from here: its
        // caption comes under the pointer at the grab offset.
        m_caption = POINT{(m_horizontal ? m_grab : 10) + CQelFloatingBarWnd::kBorder,
                          CQelFloatingBarWnd::kBorder + CQelFloatingBarWnd::kCaptionHeight / 2};
        m_tornOff = m_manager.FloatBar(m_bar, POINT{screen.x - m_caption.x, screen.y - m_caption.y}, false);
    }
    return m_tornOff;
}

void CQelDockedBarDrag::HandToWindow()
{
    // The floating window takes the pointer over once the loop's grab is
    // gone, held at the same place of its caption.
    if (CQelFloatingBarWnd* window = m_manager.FindFloatingBarWnd(m_bar))
        PostMessageW(window->GetWindow(), CQelFloatingBarWnd::kStartMoveMessage,
                     CQelFloatingBarWnd::kMoveAtGrab, MAKELPARAM(WORD(m_caption.x), WORD(m_caption.y)));
}

void CQelDockedBarDrag::MovePointer(POINT& client, int dx, int dy) const
{
    const POINT moved{client.x + dx, client.y + dy};
    if ((dx || dy) && QelSetCursorClientPos(m_frame, moved)) client = moved;
}
