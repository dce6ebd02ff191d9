// The bar manager's floating bars, the drag of docked bars and the dock
// layout in the settings store.
#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/bars/toolbar.h"
#include "frame/core/dragloop.h"
#include "frame/core/frameutils.h"
#include "frame/manager/bars/bardrag.h"
#include "frame/manager/bars/barmanager.h"
#include "platform/registry/registry.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace QelBarFloatImpl {

bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool Intersect(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Moves a rectangle larger than the bounds so that its top-left corner lies
// inside them (the window's caption stays reachable).
RECT PinTopLeftInside(RECT r, const RECT& bounds)
{
    const LONG w = r.right - r.left;
    const LONG h = r.bottom - r.top;
    if (r.right > bounds.right) r.left = bounds.right - w;
    if (r.bottom > bounds.bottom) r.top = bounds.bottom - h;
    r.left = std::max(r.left, bounds.left);
    r.top = std::max(r.top, bounds.top);
    return RECT{r.left, r.top, r.left + w, r.top + h};
}

// The stored placement of a floating window: the size of the record, flags,
// the show command, the minimised and maximised positions and the normal
// rectangle, eleven 32-bit values (44 bytes).
constexpr LONG kPlacementLength = 44;
constexpr LONG kMaxWindowExtent = 16384;
constexpr LONG kMaxCoordinate = 32767;

// The name of a piece of the stored record: "DockInfo" and its index.
std::u16string PieceName(int index)
{
    std::u16string name = u"DockInfo";
    for (const char c : std::to_string(index))
        name.push_back(char16_t(c));
    return name;
}

} // namespace QelBarFloatImpl

// ---------------------------------------------------------------------------
// Floating windows

CQelFloatingBarWnd* CQelFrameBarManager::FindFloatingBarWnd(const CQelToolBar* bar) const
{
    for (const auto& window : m_floatingBars)
        if (window->GetBar() == bar && !window->IsClosing()) return window.get();
    return nullptr;
}

CQelFloatingBarWnd* CQelFrameBarManager::GetFloatingBarAt(int index) const
{
    return index >= 0 && index < GetFloatingBarCount() ? m_floatingBars[size_t(index)].get() : nullptr;
}

CQelFloatingBarWnd* CQelFrameBarManager::CreateFloatingWindow(CQelToolBar* bar, POINT screen,
                                                              bool useSavedRect)
{
    if (!bar || FindFloatingBarWnd(bar)) return nullptr;
    m_floatingBars.push_back(std::make_unique<CQelFloatingBarWnd>(bar, &m_floatingHost));
    CQelFloatingBarWnd* window = m_floatingBars.back().get();
    if (!window->Create(GetWindow(), screen, useSavedRect)) {
        // The bar stays hidden; it floats again the next time it is shown.
        std::erase_if(m_floatingBars, [&](const auto& w) { return w.get() == window; });
        bar->SetDocked(false);
        return nullptr;
    }
    return window;
}

void CQelFrameBarManager::DestroyFloatingBarWindows()
{
    std::vector<std::unique_ptr<CQelFloatingBarWnd>> windows = std::move(m_floatingBars);
    m_floatingBars.clear();
    for (const auto& window : windows) {
        RECT rect{};
        if (window->GetWindow() && QelGetWindowScreenRect(window->GetWindow(), &rect) && window->GetBar())
            window->GetBar()->SetFloatRect(rect);
    }
    // Each object takes its window with it.
    windows.clear();
}

POINT CQelFrameBarManager::GetDefaultFloatPosition()
{
    RECT frame{};
    frame = QelWindowScreenRect(GetWindow());
    POINT point{frame.left + 10, frame.top + 140};
    for (const auto& window : m_floatingBars) {
        RECT r{};
        if (window->IsClosing() || !window->GetWindow() || !QelGetWindowScreenRect(window->GetWindow(), &r))
            continue;
        if (QelBarFloatImpl::Inside(r, point)) point.y += std::max(0L, long(r.bottom - r.top));
    }
    if (point.x < 1) point.x = 0;
    if (point.y < 1) point.y = 0;
    return point;
}

void CQelFrameBarManager::PlaceFloatingWindow(CQelFloatingBarWnd* window)
{
    HWND handle = window ? window->GetWindow() : nullptr;
    RECT r{};
    if (!handle || !QelGetWindowScreenRect(handle, &r)) return;
    const RECT original = r;
    const LONG h = r.bottom - r.top;
    // Below every floating window it would cover (each can push it once).
    for (size_t pass = 0; pass <= m_floatingBars.size(); ++pass) {
        bool moved = false;
        for (const auto& other : m_floatingBars) {
            RECT o{};
            if (other.get() == window || other->IsClosing() || !other->GetWindow() ||
                !QelGetWindowScreenRect(other->GetWindow(), &o))
                continue;
            if (QelBarFloatImpl::Intersect(o, r)) {
                r.top = o.bottom;
                r.bottom = r.top + h;
                moved = true;
                break;
            }
        }
        if (!moved) break;
    }
    // Off every monitor: onto the first one.
    const RECT monitor = QelMonitorAreaFromPoint(int(r.left), int(r.top));
    if (!QelBarFloatImpl::Contains(monitor, r)) {
        const RECT first = QelMonitorAreaFromPoint(0, 0);
        if (!ConstrainRectToBounds(first, r)) r = QelBarFloatImpl::PinTopLeftInside(r, first);
    }
    if (r.left != original.left || r.top != original.top) {
        QelSetWindowScreenRect(handle, r);
        if (window->GetBar()) window->GetBar()->SetFloatRect(r);
    }
}

bool CQelFrameBarManager::FloatBar(CQelToolBar* bar, POINT screen, bool startMoving)
{
    if (!bar || FindFloatingBarWnd(bar)) return false;
    // The site notes where the bar stood, as when a drag starts.
    if (bar->IsDocked()) GetDockSite(bar->GetDockSide())->RecordNeighbourRows(bar);
    // The task pane and a bar of style 0x200 stay where they are.
    if (bar->GetBarKind() == QEL_BAR_TASKPANE || (bar->GetBarStyle() & QEL_BAR_STYLE_NEVER_FLOAT))
        return false;
    if (m_mouseBar == bar) SetMouseBar(nullptr);
    if (m_captureBar == bar) m_captureBar = nullptr;
    SetHotItem(nullptr);
    if (bar->IsDocked()) {
        GetDockSite(bar->GetDockSide())->DockOrUndock(bar, false);
        bar->SetDocked(false);
    }
    CQelFloatingBarWnd* window = CreateFloatingWindow(bar, screen, false);
    RequestLayout();
    if (!window) return false;
    if (startMoving)
        PostMessageW(window->GetWindow(), CQelFloatingBarWnd::kStartMoveMessage, 0, 0);
    else
        PlaceFloatingWindow(window);
    return true;
}

IQelFrameBar* CQelFrameBarManager::CreateTearOffBar(int id, const WCHAR* caption)
{
    if (CQelToolBar* bar = m_bars.FindBar(id)) return bar;
    CQelToolBar* bar = m_bars.GetOrCreateBarOfKind(QEL_BAR_TOOLBAR, id, 1, 0);
    if (!bar) return nullptr;
    bar->SetName(caption);
    bar->FillItems(nullptr);
    bar->SetDocked(false);
    bar->SetTornOff(true);
    return bar;
}

bool CQelFrameBarManager::FloatTearOffBar(IQelFrameBar* face, POINT screen, int width)
{
    CQelToolBar* bar = face ? m_bars.FindBar(face->GetBarId()) : nullptr;
    if (!bar || static_cast<IQelFrameBar*>(bar) != face) return false;
    bar->SetTornOff(true);
    const RECT before = bar->GetFloatRect();
    bar->SetFloatRect(RECT{screen.x, screen.y, screen.x + (before.right - before.left),
                           screen.y + (before.bottom - before.top)});
    CQelFloatingBarWnd* window = FindFloatingBarWnd(bar);
    if (!window) {
        if (!FloatBar(bar, screen, false)) return false;
        window = FindFloatingBarWnd(bar);
        if (!window) return false;
    }
    if (width > 0) window->ResizeToWidth(width, false);
    RECT rect{};
    if (QelGetWindowScreenRect(window->GetWindow(), &rect)) {
        // The window stands where the drop-down stood and follows the
        // pointer from there.
        const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
        rect = RECT{screen.x, screen.y, screen.x + w, screen.y + h};
        QelSetWindowScreenRect(window->GetWindow(), rect);
        bar->SetFloatRect(rect);
    }
    if (!IsWindowVisible(window->GetWindow())) ShowWindow(window->GetWindow(), SW_SHOW);
    PostMessageW(window->GetWindow(), CQelFloatingBarWnd::kStartMoveMessage, 0, 0);
    return true;
}

bool CQelFrameBarManager::DockFloatingBar(CQelToolBar* bar)
{
    CQelFloatingBarWnd* window = FindFloatingBarWnd(bar);
    if (!window) return false;
    RECT rect{};
    if (QelGetWindowScreenRect(window->GetWindow(), &rect)) bar->SetFloatRect(rect);
    const int side = std::clamp(bar->GetDockSide(), 0, 3);
    // The site of the bar's side takes it, or it keeps floating.
    bar->Dock(GetWindow(), side);
    if (!GetDockSite(side)->DockOrUndock(bar, true)) {
        bar->Float(window->GetWindow());
        bar->SetDocked(false);
        return false;
    }
    window->CloseLater();
    GetDockSite(side)->InvalidateSize();
    RequestLayout();
    return true;
}

bool CQelFrameBarManager::ReturnBarToDefaultPlace(int id)
{
    const QelBarDescriptor* descriptor = FindBarDescriptor(id);
    CQelToolBar* bar = m_bars.FindBar(id);
    if (!descriptor || !bar) return false;
    CQelFloatingBarWnd* window = FindFloatingBarWnd(bar);
    // A hidden bar stays hidden; it shows at its place when it is shown.
    if (!window && !bar->IsDocked()) return false;
    CancelTracking();
    if (window) window->CloseLater();
    if (bar->IsDocked()) GetDockSite(bar->GetDockSide())->DockOrUndock(bar, false);
    const int side = std::clamp(int(descriptor->dockSide), 0, 3);
    CQelDockSite* site = GetDockSite(side);
    bar->SetRowOffset(0);
    bar->Dock(GetWindow(), side);
    // Where the default layout puts it: in the row of the bar listed before
    // it on the same side when it joins that row, else in a row of its own
    // after that bar's row (first on the side when none comes before it).
    CQelDockLayout* after = nullptr;
    bool join = false;
    for (const QelBarDescriptor* row = m_toolbarSets.GetCurrentBarTable(); row && row->id != -1; ++row) {
        if (row == descriptor) break;
        CQelToolBar* other = m_bars.FindBar(row->id);
        if (std::clamp(int(row->dockSide), 0, 3) != side || !other || !other->IsDocked() ||
            other->GetDockSide() != side)
            continue;
        after = site->FindRowOfBar(other);
        join = (descriptor->style & QEL_BAR_STYLE_JOIN_ROW) != 0;
    }
    if (after && join)
        after->AddBar(bar);
    else
        site->InsertRow(after, bar, 0, 0);
    site->InvalidateSize();
    RequestLayout();
    return true;
}

void CQelFrameBarManager::RefreshBars(IQelItemVisitor* visitor)
{
    m_bars.RefreshBars(visitor);
    for (const auto& window : m_floatingBars)
        if (CQelToolBar* bar = window->GetBar(); bar && window->GetWindow()) {
            bar->UpdateCommandUI(visitor);
            InvalidateRect(window->GetWindow(), nullptr, FALSE);
        }
}

CQelDockSite* CQelFrameBarManager::FindDockSiteAt(POINT screen)
{
    RECT frame{};
    if (!QelGetWindowScreenRect(GetWindow(), &frame)) return nullptr;
    return m_docks.FindDropSite(POINT{screen.x - frame.left, screen.y - frame.top});
}

bool CQelFrameBarManager::DockBarAt(CQelToolBar* bar, CQelDockSite* site, int offset)
{
    if (!bar || !site || !site->DropBarAt(bar, offset)) return false;
    site->InvalidateSize();
    RequestLayout();
    return true;
}

bool CQelFrameBarManager::XFloatingHost::DropFloatingBar(CQelFloatingBarWnd* window, POINT screen)
{
    CQelDockSite* site = m_owner->FindDockSiteAt(screen);
    CQelToolBar* bar = window ? window->GetBar() : nullptr;
    RECT rect{};
    if (!site || !bar || !QelGetWindowScreenRect(window->GetWindow(), &rect)) return false;
    bar->SetFloatRect(rect);
    return m_owner->DockBarAt(bar, site, site->DropOffsetFor(screen, rect));
}

bool CQelFrameBarManager::XFloatingHost::IsOverDockSite(POINT screen)
{
    return m_owner->FindDockSiteAt(screen) != nullptr;
}

bool CQelFrameBarManager::XFloatingHost::IsInsideLayout(POINT screen)
{
    RECT frame{};
    if (!QelGetWindowScreenRect(m_owner->GetWindow(), &frame)) return true;
    const RECT layout = m_owner->GetLayoutRect();
    const POINT client{screen.x - frame.left, screen.y - frame.top};
    return client.x >= layout.left && client.x < layout.right && client.y >= layout.top &&
           client.y < layout.bottom;
}

void CQelFrameBarManager::XFloatingHost::ReturnFocusToView()
{
    if (IQelFrameSite* site = m_owner->m_frame ? m_owner->m_frame->GetFrameSite() : nullptr)
        site->ReturnFocusToView();
}

void CQelFrameBarManager::XFloatingHost::DockBarBack(CQelFloatingBarWnd* window)
{
    if (window) m_owner->DockFloatingBar(window->GetBar());
}

void CQelFrameBarManager::XFloatingHost::OnFloatingBarClosed(CQelFloatingBarWnd* window)
{
    // The bar is hidden; it floats again when it is shown.
    if (window) window->CloseLater();
}

void CQelFrameBarManager::XFloatingHost::OnFloatingWindowDestroyed(CQelFloatingBarWnd* window)
{
    // Released first, deleted after: the list is consistent while the
    // object goes.
    std::unique_ptr<CQelFloatingBarWnd> gone;
    for (auto it = m_owner->m_floatingBars.begin(); it != m_owner->m_floatingBars.end(); ++it)
        if (it->get() == window) {
            gone = std::move(*it);
            m_owner->m_floatingBars.erase(it);
            break;
        }
}

// ---------------------------------------------------------------------------
// Dragging a docked bar

bool CQelFrameBarManager::TrackBarDrag(IQelFrameBar* face, const CQelFrameItemMsg& press)
{
    using QelBarFloatImpl::Inside;
    CQelToolBar* bar = face ? m_bars.FindBar(face->GetBarId()) : nullptr;
    if (!bar || static_cast<IQelFrameBar*>(bar) != face || !bar->IsDocked()) return false;
    CQelDockSite* site = GetDockSite(bar->GetDockSide());
    if (!site->FindRowOfBar(bar)) return false;
    HWND frame = GetWindow();
    RECT origin{};
    if (!frame || !QelGetWindowScreenRect(frame, &origin)) return false;
    // The site notes the rows around the bar, where it goes back to.
    site->RecordNeighbourRows(bar);
    // The bar is held where the press took it, not where the pointer is by
    // now: a busy program handles the press late, after the pointer moved on.
    POINT cursor{origin.left + press.x, origin.top + press.y};
    if ((!press.hasPoint || press.window != frame) && !QelGetCursorScreenPos(&cursor)) return false;
    const bool horizontal = site->IsHorizontal();
    const int side = site->GetSide();
    const RECT barRect = bar->GetBarRect();
    POINT previous{cursor.x - origin.left, cursor.y - origin.top};
    const int grab = std::max(0, int(horizontal ? previous.x - barRect.left : previous.y - barRect.top));
    const bool neverFloat = (bar->GetBarStyle() & QEL_BAR_STYLE_NEVER_FLOAT) != 0;
    bool tornOff = false;
    POINT caption{};
    QelBarDragStuck stuck;
    // The anchor follows the bar along its row.
    stuck.anchor = previous;
    auto along = [horizontal](POINT p) { return int(horizontal ? p.x : p.y); };
    auto leading = [horizontal](const RECT& r) { return horizontal ? r.left : r.top; };
    // The pointer moved by the program (it stays over the bar that changed
    // rows); the client point of the move follows it where it could be
    // moved.
    auto movePointer = [&](POINT& client, int dx, int dy) {
        const POINT moved{client.x + dx, client.y + dy};
        if ((dx || dy) && QelSetCursorClientPos(frame, moved)) client = moved;
    };
    QelDragLoopOptions options;
    options.captureWindow = frame;
    options.cursor = QEL_IDC_SIZEALL;
    // Any key, pressed or released, ends the drag where the bar is.
    options.keyUpCancels = true;
    QelRunDragLoop(options, [&](POINT screen) {
        POINT client{screen.x - origin.left, screen.y - origin.top};
        CQelDockLayout* own = site->FindRowOfBar(bar);
        if (!own) return false;
        CQelDockLayout* target = nullptr;
        for (int i = 0; i < site->GetRowCount(); ++i)
            if (site->GetRowAt(i)->HitTest(client)) target = site->GetRowAt(i);
        QelBarDragSituation situation;
        situation.overOwnRow = target == own;
        situation.overOtherRow = target && target != own;
        situation.aloneInRow = own->GetBarCount() == 1;
        situation.eitherRowLocked = own->IsLocked() || (target && target->IsLocked());
        if (target) {
            const RECT t = target->GetRowRect();
            const LONG middle = horizontal ? (t.top + t.bottom) / 2 : (t.left + t.right) / 2;
            situation.nearTargetMiddle = std::abs((horizontal ? client.y : client.x) - middle) <= 1;
        }
        situation.outsideLayout = !Inside(GetLayoutRect(), client);
        situation.neverFloats = neverFloat;
        const int code = QelClassifyBarDrag(situation);
        if (code == QEL_BAR_DRAG_ALONG_ROW) {
            const int delta = along(client) - along(previous);
            previous = client;
            if (stuck.Holds(client, bar->GetBarRect(), horizontal)) return true;
            const LONG before = leading(bar->GetBarRect());
            if (delta) own->MoveBar(bar, delta, false);
            const LONG after = leading(bar->GetBarRect());
            if (after != before) {
                (horizontal ? stuck.anchor.x : stuck.anchor.y) += after - before;
                own->Invalidate();
                InvalidateRect(frame, nullptr, FALSE);
                UpdateWindow(frame);
            } else {
                // Against something that does not give way: the bar waits
                // until the pointer comes back towards it.
                stuck.StickHere(client);
            }
            return true;
        }
        const RECT ownRect = own->GetRowRect();
        if (code == QEL_BAR_DRAG_JOIN_ROW) {
            // A row that cannot hold the bar beside its own, even with every
            // bar at its smallest, refuses it.
            if (!target->CanFitBar(bar)) return true;
            // The pointer moves by half the bar's row towards where the row
            // under it will be once the bar's own row is gone: towards the
            // frame edge of the site, as the rows beyond the gone one move
            // that way and the rows before it stay.
            const int half =
                int(horizontal ? ownRect.bottom - ownRect.top : ownRect.right - ownRect.left) / 2;
            const int edgeward = side == 1 || side == 0 ? -half : half;
            movePointer(client, horizontal ? 0 : edgeward, horizontal ? edgeward : 0);
            site->DockOrUndock(bar, false);
            bar->Dock(frame, side);
            bar->SetRowOffset(std::max(0, along(client) - grab));
            target->AddBar(bar);
            // The row wraps its last bar when it is too long; the bar that
            // joins it stays in it. A bar that fills its row gives the
            // others the room they take (the row then squeezes them).
            bool filled = false;
            for (int i = 0; i < target->GetBarCount(); ++i)
                filled = filled || target->GetBarAt(i)->IsFillRow();
            if (!filled && target->GetBarCount() > 1 && target->IsOverfull()) {
                CQelToolBar* last = target->TakeLastBar();
                if (last == bar) {
                    last = target->TakeLastBar();
                    target->AddBar(bar);
                }
                if (last) site->InsertRow(target, last, 0, 0);
            }
            site->InvalidateSize();
            RequestLayout();
            if (CQelDockLayout* row = site->FindRowOfBar(bar);
                row && !row->IsFillRow() && !Inside(bar->GetBarRect(), client)) {
                row->MoveBar(bar, std::max(0, along(client) - grab), true);
                RequestLayout();
            }
        } else if (code == QEL_BAR_DRAG_LEAVE_ROW) {
            // Out of a shared row. Towards the frame edge it goes into the
            // next row on that side (the pointer moved by a third of its
            // row so that it stays there); the other way the top and left
            // sites open a row beside its own, the bottom and right sites
            // take the row under the pointer.
            const int third =
                int(horizontal ? ownRect.bottom - ownRect.top : ownRect.right - ownRect.left) / 3;
            int ownIndex = -1;
            for (int i = 0; i < site->GetRowCount(); ++i)
                if (site->GetRowAt(i) == own) ownIndex = i;
            CQelDockLayout* destination = nullptr;
            const RECT t = target ? target->GetRowRect() : RECT{};
            const bool towardEdge = target && (side == 1   ? t.top < ownRect.top
                                               : side == 3 ? t.top > ownRect.top
                                               : side == 0 ? t.left < ownRect.left
                                                           : t.left > ownRect.left);
            if (towardEdge) {
                // The row next to the bar's own on the edge's side.
                CQelDockLayout* next = nullptr;
                for (int i = 0; i < site->GetRowCount(); ++i) {
                    CQelDockLayout* row = site->GetRowAt(i);
                    const RECT r = row->GetRowRect();
                    const bool beyond = side == 1   ? r.top < ownRect.top
                                        : side == 3 ? r.top > ownRect.top
                                        : side == 0 ? r.left < ownRect.left
                                                    : r.left > ownRect.left;
                    if (!beyond) continue;
                    const RECT n = next ? next->GetRowRect() : RECT{};
                    if (!next || (side == 1   ? r.top > n.top
                                  : side == 3 ? r.top < n.top
                                  : side == 0 ? r.left > n.left
                                              : r.left < n.left))
                        next = row;
                }
                destination = next ? next : target;
                const int away = side == 1 || side == 0 ? third : -third;
                movePointer(client, horizontal ? 0 : away, horizontal ? away : 0);
            } else if (side == 1 || side == 0) {
                destination = own;
            } else {
                destination = target;
            }
            const int position = std::max(0, along(client) - grab);
            const bool inside = site->HitTest(client);
            site->DockOrUndock(bar, false);
            bar->Dock(frame, side);
            bar->SetRowOffset(position);
            // The site decides the row: the destination when the pointer is
            // inside the site and it is another row, else a new row beside
            // the bar's own on the side the pointer is (rows count from the
            // frame edge on the left and top sites, towards it on the
            // others).
            if (destination && inside && destination != own) {
                destination->AddBar(bar);
            } else {
                const bool inner = side == 1   ? client.y >= ownRect.bottom
                                   : side == 3 ? client.y < ownRect.top
                                   : side == 0 ? client.x >= ownRect.right
                                               : client.x < ownRect.left;
                if (inner == (side == 0 || side == 1))
                    site->InsertRow(own, bar, position, 0);
                else
                    site->InsertRow(nullptr, bar, position, std::max(ownIndex, 0));
            }
            // The row it left wraps its last bar when it is too long.
            if (own->GetBarCount() > 1 && own->IsOverfull())
                if (CQelToolBar* last = own->TakeLastBar()) site->InsertRow(own, last, 0, 0);
            site->InvalidateSize();
            RequestLayout();
            UpdateWindow(frame);
            // Not under the pointer: placed once more where the pointer is.
            if (CQelDockLayout* row = site->FindRowOfBar(bar); row && !Inside(bar->GetBarRect(), client)) {
                row->MoveBar(bar, position, true);
                RequestLayout();
            }
        } else if (code == QEL_BAR_DRAG_SWAP_ROWS) {
            int ownIndex = -1, targetIndex = -1;
            for (int i = 0; i < site->GetRowCount(); ++i) {
                if (site->GetRowAt(i) == own) ownIndex = i;
                if (site->GetRowAt(i) == target) targetIndex = i;
            }
            if (targetIndex >= ownIndex) {
                // The rows change places: each takes the other's bars.
                std::vector<CQelToolBar*> ownBars, targetBars;
                for (int i = 0; i < own->GetBarCount(); ++i)
                    ownBars.push_back(own->GetBarAt(i));
                for (int i = 0; i < target->GetBarCount(); ++i)
                    targetBars.push_back(target->GetBarAt(i));
                own->DetachAllBars();
                target->DetachAllBars();
                for (CQelToolBar* b : targetBars)
                    own->AddBar(b);
                for (CQelToolBar* b : ownBars)
                    target->AddBar(b);
                site->InvalidateSize();
                RequestLayout();
                InvalidateRect(frame, nullptr, FALSE);
                UpdateWindow(frame);
            }
            previous = client;
            return true;
        } else if (code == QEL_BAR_DRAG_TEAR_OFF) {
            if (bar->GetBarKind() == QEL_BAR_TASKPANE) {
                // The task pane's panes float in a pane window that follows
                // the pointer; the bar stays.
                CQelPaneContainer* container = GetSitePaneContainer(side);
                const RECT r = container ? container->GetRect() : RECT{};
                const LONG w = std::max(LONG(200), r.right - r.left),
                           h = std::max(LONG(300), r.bottom - r.top);
                tornOff = container && !container->IsEmpty() &&
                          FloatPane(container, RECT{screen.x, screen.y, screen.x + w, screen.y + h}, true);
            } else {
                // Off into a floating window that follows the pointer from
                // here: its caption comes under the pointer at the grab
                // offset.
                caption = POINT{(horizontal ? grab : 10) + CQelFloatingBarWnd::kBorder,
                                CQelFloatingBarWnd::kBorder + CQelFloatingBarWnd::kCaptionHeight / 2};
                tornOff = FloatBar(bar, POINT{screen.x - caption.x, screen.y - caption.y}, false);
            }
            if (tornOff) return false;
            previous = client;
            return true;
        } else {
            previous = client;
            return true;
        }
        // After a change of rows: held beside its new place until the
        // pointer comes back to it.
        previous = client;
        stuck.StickBeside(client, bar->GetBarRect(), horizontal, grab);
        return true;
    });
    if (tornOff && bar->GetBarKind() != QEL_BAR_TASKPANE) {
        // The floating window takes the pointer over once this loop's grab
        // is gone, held at the same place of its caption.
        if (CQelFloatingBarWnd* window = FindFloatingBarWnd(bar))
            PostMessageW(window->GetWindow(), CQelFloatingBarWnd::kStartMoveMessage,
                         CQelFloatingBarWnd::kMoveAtGrab, MAKELPARAM(WORD(caption.x), WORD(caption.y)));
        if (m_captureBar == bar) m_captureBar = nullptr;
    }
    // The task pane's side is what the pointer was over.
    if (!tornOff && bar->GetBarKind() == QEL_BAR_TASKPANE) m_hotContainer = GetSitePaneContainer(side);
    RequestLayout();
    if (tornOff) {
        InvalidateRect(frame, nullptr, FALSE);
        if (m_frame) m_frame->OnFrameStateChanged();
    }
    return true;
}

// ---------------------------------------------------------------------------
// The floating bars' part of the layout record

bool CQelFrameBarManager::SerializeFloatingBars(CQelBarArchive& archive)
{
    using namespace QelBarFloatImpl;
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing) {
        const auto open = std::count_if(m_floatingBars.begin(), m_floatingBars.end(),
                                        [](const auto& window) { return !window->IsClosing(); });
        if (!StreamWriteInt32(stream, LONG(open))) return false;
        for (const auto& window : m_floatingBars) {
            if (window->IsClosing()) continue;
            CQelToolBar* bar = window->GetBar();
            RECT r = bar->GetFloatRect();
            if (window->GetWindow()) (void)QelGetWindowScreenRect(window->GetWindow(), &r);
            const LONG placement[] = {kPlacementLength, 0,     SW_SHOWNORMAL, -1,      -1, -1, -1,
                                      r.left,           r.top, r.right,       r.bottom};
            if (!StreamWriteInt32(stream, bar->GetBarId())) return false;
            for (const LONG v : placement)
                if (!StreamWriteInt32(stream, v)) return false;
            if (!StreamWriteInt32(stream, CQelFloatingBarWnd::GetStoredFlagWord(bar))) return false;
        }
        return true;
    }
    LONG count = 0;
    if (!StreamReadInt32(count, stream) || count < 0 || count > kMaxStoredFloatingBars) return false;
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0, placement[11] = {}, flag = 0;
        if (!StreamReadInt32(id, stream)) return false;
        for (LONG& v : placement)
            if (!StreamReadInt32(v, stream)) return false;
        if (!StreamReadInt32(flag, stream)) return false;
        const RECT r{placement[7], placement[8], placement[9], placement[10]};
        const LONG w = r.right - r.left;
        const LONG h = r.bottom - r.top;
        if (placement[0] != kPlacementLength || w <= 0 || h <= 0 || w > kMaxWindowExtent ||
            h > kMaxWindowExtent || std::abs(r.left) > kMaxCoordinate || std::abs(r.top) > kMaxCoordinate)
            return false;
        CQelToolBar* bar = m_bars.FindBar(int(id));
        if (!bar) bar = GetOrCreateBar(int(id));
        // A bar that does not exist, that a row holds already or that
        // floats twice makes the record a damaged one.
        if (!bar || bar->IsDocked() || FindFloatingBarWnd(bar)) return false;
        bar->SetFloatRect(r);
        if (placement[2] == SW_HIDE || !CQelFloatingBarWnd::KeepsStoredWindow(bar, flag)) continue;
        CQelFloatingBarWnd* window = CreateFloatingWindow(bar, POINT{r.left, r.top}, true);
        if (!window) return false;
        PlaceFloatingWindow(window);
    }
    return true;
}

// ---------------------------------------------------------------------------
// The layout in the settings store

std::u16string CQelFrameBarManager::GetDockLayoutKey(const WCHAR* key) const
{
    const std::u16string root = m_frame ? m_frame->GetRegistryName() : std::u16string();
    // The key given names the layout in place of the current set.
    const QelToolbarSetRecord* current = GetCurrentToolbarSet();
    const std::u16string name = key && *key ? std::u16string(key) : current ? current->name : u"";
    if (root.empty() || name.empty()) return {};
    // Every orientation of the workspace keeps its own arrangement.
    return root + u"\\" + name + u"\\" + m_workspace.GetOrientationName();
}

std::u16string CQelFrameBarManager::XWorkspaceOwner::GetWorkspaceRegistryName()
{
    return m_owner->m_frame ? m_owner->m_frame->GetRegistryName() : std::u16string();
}

bool CQelFrameBarManager::XWorkspaceOwner::RelayoutWorkspace()
{
    m_owner->m_docks.InvalidateSizes();
    m_owner->RequestLayout();
    return true;
}

bool CQelFrameBarManager::SaveDockLayout()
{
    // A layout that was never read is never written over.
    if (!m_loadTried) return false;
    const std::u16string key = GetDockLayoutKey();
    if (key.empty()) return false;
    // A settings file that could not be read whole is left as it is.
    if (QelRegistryGetFileState(HKEY_CURRENT_USER) != QelSettingsFileState::Good) return false;
    // An empty stream opened for writing; its block is taken out whole once
    // the record is written.
    CQelMemoryIO io(nullptr, 0);
    ResetMemoryStreamForWrite(io);
    {
        CQelBufStream stream(&io, 10240);
        CQelBarArchive archive;
        archive.stream = &stream;
        archive.storing = true;
        if (!SerializeDockLayout(archive)) return false;
    }
    LONG size = 0;
    const std::unique_ptr<void, void (*)(void*)> block(DetachMemoryStreamBuffer(io, &size), std::free);
    if (!block || size < 0 || DWORD(size) > kMaxLayoutSize) return false;
    const BYTE* bytes = static_cast<const BYTE*>(block.get());
    const std::vector<BYTE> record(bytes, bytes + size);
    CQelRegistryTransaction transaction;
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    if (!registry.WriteDwordValue(nullptr, u"InfoSize", DWORD(record.size()))) return false;
    DWORD offset = 0;
    int index = 0;
    do {
        const DWORD piece = std::min<DWORD>(kLayoutPieceSize, DWORD(record.size()) - offset);
        const std::u16string name = QelBarFloatImpl::PieceName(index);
        if (!registry.WriteBinaryValue(nullptr, name.c_str(), record.data() + offset, piece)) return false;
        offset += piece;
        ++index;
    } while (offset < record.size());
    return transaction.Commit() != FALSE;
}

bool CQelFrameBarManager::LoadDockLayout(const WCHAR* name)
{
    m_loadTried = true;
    // The menu bar's companion window goes with the bars it shows.
    m_workspaceHost.RuzuFloatingWindow(false);
    // The stored orientation names the layout's key.
    m_workspace.GetOrientation();
    const bool named = name && *name;
    const std::u16string key = GetDockLayoutKey(name);
    std::vector<BYTE> record;
    bool read = !key.empty();
    if (read) {
        CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
        DWORD size = 0;
        read = registry.GetDwordValue(nullptr, u"InfoSize", &size) && size <= kMaxLayoutSize;
        // A named layout that was never stored leaves the present one.
        if (!read && named) return true;
        if (read) record.resize(size);
        DWORD offset = 0;
        for (int index = 0; read && (offset < size || index == 0); ++index) {
            const DWORD want = std::min<DWORD>(kLayoutPieceSize, size - offset);
            std::vector<BYTE> piece(std::max<DWORD>(want, 1));
            DWORD got = DWORD(piece.size());
            const std::u16string name = QelBarFloatImpl::PieceName(index);
            read = registry.GetBinaryValue(nullptr, name.c_str(), piece.data(), &got) && got == want;
            if (read && want) std::memcpy(record.data() + offset, piece.data(), want);
            offset += want;
        }
    }
    bool loaded = false;
    if (read && !record.empty()) {
        void* block = std::malloc(record.size());
        if (block) {
            std::memcpy(block, record.data(), record.size());
            CQelMemoryIO io(block, LONG(record.size()));
            CQelBufStream stream(&io, 10240);
            CQelBarArchive archive;
            archive.stream = &stream;
            loaded = SerializeDockLayout(archive);
        }
    }
    // A layout that shows no bar at all leaves the frame without a way to
    // its commands: the set's own layout instead.
    bool anyShown = !m_floatingBars.empty();
    for (int i = 0; i < m_bars.GetBarCount() && !anyShown; ++i)
        anyShown = m_bars.GetBarAt(i) && m_bars.GetBarAt(i)->IsDocked();
    if (loaded && anyShown) {
        HandWorkspaceTable();
        return true;
    }
    ResetDockLayout();
    if (GetCurrentToolbarSet()) BuildDefaultDockLayout(m_toolbarSets.GetCurrentBarTable());
    HandWorkspaceTable();
    m_docks.InvalidateSizes();
    RequestLayout();
    // A named layout answers whether it was found; the set's own layout
    // stands in for a damaged one.
    return named;
}

void CQelFrameBarManager::HandWorkspaceTable()
{
    if (const QelToolbarSetRecord* current = GetCurrentToolbarSet())
        m_workspaceHost.SetCommandTable(static_cast<const QelCommandTableRow*>(current->workspaceTable));
}

void CQelFrameBarManager::ResetDockLayout()
{
    m_docks.ResetAll();
    DestroyFloatingBarWindows();
    CancelTracking();
    m_toolboxHolder.reset();
    m_bars.DeleteAllBars();
    m_previousPressed = nullptr;
}
