/*
 * Keeps the rows of bars docked along one edge of the frame (side 0 left, 1 top, 2 right, 3
 * bottom) and stacks them across that edge. The site owns its rows, while the rows only point to
 * their bars. On every side m_rows runs from left to right or top to bottom, so its first row is
 * the outermost on a left or top site and the innermost on a right or bottom one. Adding or
 * removing a row clears m_layoutValid; the next SetItemRect then splits rows that are too full,
 * places them all and narrows m_siteRect to the thickness they use.
 */
#include "frame/panes/dock/docksite.h"

#include "foundation/stream/qelbufstream.h"
#include "frame/bars/toolbar.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cstdlib>

CQelDockSite::CQelDockSite(IQelDockSiteOwner* owner, int side) : m_owner(owner), m_side(side) {}

CQelDockSite::~CQelDockSite() = default;

// Null without an owner: Invalidate then does nothing, RowFromScreenPoint finds no row and
// DropBarAt refuses the drop.
HWND CQelDockSite::GetWindow() const
{
    return m_owner ? m_owner->GetFrameWindow() : nullptr;
}

void CQelDockSite::SetMouseBar(CQelToolBar* bar)
{
    if (m_owner) m_owner->SetMouseBar(bar);
}

// Only leaves the request with each row. Nothing is laid out here and m_layoutValid stays as it
// is, so the request waits for the next layout.
void CQelDockSite::RequestRowShrink()
{
    for (auto& row : m_rows)
        row->SetShrinkRequested(true);
}

// An index out of range gives null, which AddBarToRow relies on to tell that a new row is needed.
CQelDockLayout* CQelDockSite::GetRowAt(int index) const
{
    return (index >= 0 && index < GetRowCount()) ? m_rows[size_t(index)].get() : nullptr;
}

int CQelDockSite::IndexOfRow(const CQelDockLayout* row) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get() == row) return int(i);
    return -1;
}

CQelDockLayout* CQelDockSite::FindRowOfBar(CQelToolBar* bar) const
{
    for (const auto& row : m_rows)
        if (row->ContainsBar(bar)) return row.get();
    return nullptr;
}

// An index that names no row, such as -1 or the row count, puts the bar in a new row at the end of
// the list. Returns the number of rows, not of bars.
int CQelDockSite::AddBarToRow(CQelToolBar* bar, int rowIndex)
{
    if (CQelDockLayout* row = GetRowAt(rowIndex)) {
        row->AddBar(bar);
    } else {
        auto made = std::make_unique<CQelDockLayout>(this, 0);
        made->AddBar(bar);
        m_rows.push_back(std::move(made));
    }
    m_layoutValid = false;
    return GetRowCount();
}

// With afterRow the new row goes directly behind it and index is ignored; otherwise index is
// clamped to the list, so 0 puts the row first and a value that is too large puts it last. Null
// when there is no bar or afterRow is not in this site.
CQelDockLayout* CQelDockSite::InsertRow(CQelDockLayout* afterRow, CQelToolBar* bar, int dropOffset, int index)
{
    if (!bar) return nullptr;
    // A bar that fills its row has no use for an offset along it, so its row starts at 0.
    auto made = std::make_unique<CQelDockLayout>(this, bar->IsFillRow() ? 0 : dropOffset);
    made->AddBar(bar);
    CQelDockLayout* row = made.get();
    if (afterRow) {
        const int at = IndexOfRow(afterRow);
        if (at < 0) return nullptr;
        m_rows.insert(m_rows.begin() + at + 1, std::move(made));
    } else if (m_rows.empty()) {
        m_rows.push_back(std::move(made));
    } else {
        index = std::clamp(index, 0, GetRowCount());
        m_rows.insert(m_rows.begin() + index, std::move(made));
    }
    m_layoutValid = false;
    return row;
}

// Destroys the row object, so pointers to it must not be used afterwards. A row that is not in
// this site is left alone and gives false.
bool CQelDockSite::RemoveRow(CQelDockLayout* row)
{
    const int at = IndexOfRow(row);
    if (at < 0) return false;
    m_rows.erase(m_rows.begin() + at);
    m_layoutValid = false;
    return true;
}

void CQelDockSite::RemoveAllRows()
{
    m_rows.clear();
    m_layoutValid = false;
}

void CQelDockSite::Reset()
{
    // The task pane lays itself out afresh once it docks again.
    if (CQelToolBar* pane = FindTaskPaneBar()) {
        void* dockBar = nullptr;
        if (pane->QueryItem(CQelDockLayout::kQueryDockBar, &dockBar) && dockBar) pane->SetLayoutValid(false);
    }
    // The bars go with the site: their items go first.
    for (const auto& row : m_rows)
        row->DetachAllBars(true);
    m_rows.clear();
    m_layoutValid = false;
}

// Has to run while the bar is still in its row, since the row's place in the list decides which
// rows are its neighbours. DockOrUndock later reads these ids to bring the bar back near its old
// place.
bool CQelDockSite::RecordNeighbourRows(CQelToolBar* bar)
{
    const int at = [&] {
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i]->ContainsBar(bar)) return int(i);
        return -1;
    }();
    if (at < 0 || !bar) return false;
    // Cleared first so that ids from an earlier place do not linger: a bar in the first row has no
    // previous row to refill the list, one in the last row no next.
    bar->ClearPrevRowBarIds();
    bar->ClearNextRowBarIds();
    if (at > 0) m_rows[size_t(at - 1)]->ReportBarIds(bar, true);
    if (at + 1 < GetRowCount()) m_rows[size_t(at + 1)]->ReportBarIds(bar, false);
    return false;
}

// Keeps the rows in rising order of row key, using position as a hint for where among equal keys
// the row belongs. Keys are compared as unsigned, so a negative key sorts behind the others. The
// caller has to clear m_layoutValid.
CQelDockLayout* CQelDockSite::InsertOrdered(std::unique_ptr<CQelDockLayout> row, int position)
{
    CQelDockLayout* made = row.get();
    const unsigned key = unsigned(made->GetRowKey());
    const int count = GetRowCount();
    // The hint counts only if the key fits between the row at position and the one after it. With
    // keys 1, 3, 5 and position 1, a new key 3 lands at index 2, directly behind the hinted row.
    if (position >= 0 && position + 1 < count && unsigned(m_rows[size_t(position)]->GetRowKey()) <= key &&
        key <= unsigned(m_rows[size_t(position + 1)]->GetRowKey())) {
        m_rows.insert(m_rows.begin() + position + 1, std::move(row));
        return made;
    }
    // Otherwise the row goes behind the last one whose key is not larger. With keys 1, 3, 5 and
    // position 0, a new key 4 fails the hint because 4 > 3, and the scan from the end stops at 3,
    // giving index 2.
    for (int i = count - 1; i >= 0; --i)
        if (unsigned(m_rows[size_t(i)]->GetRowKey()) <= key) {
            m_rows.insert(m_rows.begin() + i + 1, std::move(row));
            return made;
        }
    // Every existing key is larger, or the list is empty.
    m_rows.insert(m_rows.begin(), std::move(row));
    return made;
}

// Docking tries the bar's old neighbours first, then the rows around its old row, then the row key
// alone, so it succeeds for any bar given. Undocking fails when no row here holds the bar.
bool CQelDockSite::DockOrUndock(CQelToolBar* bar, bool dock)
{
    if (!bar) return false;
    m_layoutValid = false;
    if (dock) {
        // Beside a bar it was docked next to.
        for (const int id : {bar->GetPrevNeighbourId(), bar->GetNextNeighbourId()}) {
            // -1 means that the bar had no neighbour on that side.
            if (id == -1) continue;
            for (const auto& row : m_rows)
                for (int i = 0; i < row->GetBarCount(); ++i)
                    if (row->GetBarAt(i)->GetBarId() == id && row->InsertBarByNeighbour(bar)) return true;
        }
        // In a new row next to the row before or after its old one.
        auto made = std::make_unique<CQelDockLayout>(this, 0);
        made->AddBar(bar);
        // The rows before the old one are tried ahead of those after it, and the first id found
        // decides. InsertOrdered takes the row found as a hint, so the row key can still overrule
        // it.
        for (const std::vector<int>* ids : {&bar->GetPrevRowBarIds(), &bar->GetNextRowBarIds()})
            for (const int id : *ids)
                for (size_t r = 0; r < m_rows.size(); ++r)
                    for (int i = 0; i < m_rows[r]->GetBarCount(); ++i)
                        if (m_rows[r]->GetBarAt(i)->GetBarId() == id) {
                            // The return has to follow at once, as made is empty after the move
                            // and the loops would otherwise use it again.
                            InsertOrdered(std::move(made), int(r));
                            return true;
                        }
        // The last index has no row after it, so the hint cannot apply and the key alone decides.
        InsertOrdered(std::move(made), GetRowCount() - 1);
        return true;
    }
    CQelDockLayout* row = FindRowOfBar(bar);
    if (!row || !row->DetachBar(bar)) return false;
    void* dockBar = nullptr;
    // For a bar that answers this query the row is kept even if it holds no other bar.
    if (bar->QueryItem(CQelDockLayout::kQueryDockBar, &dockBar) && dockBar) return true;
    if (row->GetBarCount() == 0) RemoveRow(row);
    return true;
}

CQelDockLayout* CQelDockSite::RowFromScreenPoint(POINT screen)
{
    RECT origin{};
    HWND window = GetWindow();
    if (!window || !QelGetWindowScreenRect(window, &origin)) return nullptr;
    // Row rectangles are relative to the frame window, so the window's screen origin comes off
    // before the hit test.
    const POINT client{screen.x - origin.left, screen.y - origin.top};
    for (const auto& row : m_rows)
        if (row->HitTest(client)) return row.get();
    return nullptr;
}

bool CQelDockSite::SwapRows(CQelDockLayout* a, CQelDockLayout* b)
{
    const int first = IndexOfRow(a), second = IndexOfRow(b);
    if (first < 0 || second < 0) return false;
    std::swap(m_rows[size_t(first)], m_rows[size_t(second)]);
    // Without this SetItemRect would return at once, because the rectangle it gets is the one
    // already laid out.
    m_layoutValid = false;
    SetItemRect(m_siteRect);
    Invalidate();
    return true;
}

// Tells on which side of the occupied band's middle the point lies; after is true toward the
// client area. For a top band from 0 to 60 the middle is 30, so y = 40 gives true and y = 20
// false. Exactly on the middle the result is false and after is left untouched.
bool CQelDockSite::IsBeyondMiddle(POINT client, bool& after) const
{
    const RECT occupied = GetOccupiedRect();
    const bool acrossX = m_side == 0 || m_side == 2;
    const LONG a = acrossX ? occupied.left : occupied.top;
    const LONG b = acrossX ? occupied.right : occupied.bottom;
    const LONG thickness = std::abs(a - b);
    const LONG middle = a + thickness / 2;
    // A band this thin has no usable halves, as with a site without rows, so the point counts as
    // lying on the outer side.
    if (thickness < 2) {
        after = false;
        return true;
    }
    const LONG at = acrossX ? client.x : client.y;
    if (at == middle) return false;
    // Toward the client area is to the right of a left site, below a top
    // one, to the left of a right one and above a bottom one.
    after = (m_side == 0 || m_side == 1) ? at > middle : at < middle;
    return true;
}

// Drops the bar at the pointer, then moves the pointer only if the drop asked for another
// position. A refused drop leaves the pointer where it is.
bool CQelDockSite::DropBarAt(CQelToolBar* bar, int offset)
{
    HWND window = GetWindow();
    POINT cursor{};
    if (!bar || !window || !QelGetCursorClientPos(window, &cursor)) return false;
    POINT moved = cursor;
    if (!DropBarAtPoint(bar, offset, cursor, &moved)) return false;
    if (moved.x != cursor.x || moved.y != cursor.y) (void)QelSetCursorClientPos(window, moved);
    return true;
}

// Puts the bar in a new row of its own, either behind the last row or in front of the first. With
// target left null, InsertRow gets index 0 and the new row goes first.
bool CQelDockSite::DropBarAtPoint(CQelToolBar* bar, int offset, POINT cursor, POINT* moved)
{
    if (!bar) return false;
    HWND window = GetWindow();
    CQelDockLayout* target = nullptr;
    bool after = false;
    if (IsBeyondMiddle(cursor, after) && !m_rows.empty()) {
        // The innermost row of a left or top site, the outermost of a right
        // or bottom one, is the last of the list.
        const bool nearSide = m_side == 0 || m_side == 1;
        if (nearSide == after) target = m_rows.back().get();
    }
    // In front of every row only a bar whose row key does not come after
    // the first row's.
    if (!target && !m_rows.empty() && unsigned(bar->GetRowKey()) > unsigned(m_rows.front()->GetRowKey()))
        return false;
    bar->Dock(window, m_side);
    const SIZE full = bar->GetFullBarSize();
    SIZE gripper{};
    if (CQelFrameCtrlItem* item = bar->GetGripperItem()) gripper = item->CalcSize();
    const RECT owner = m_owner ? m_owner->GetOwnerRect() : RECT{};
    const bool known = owner.right > owner.left && owner.bottom > owner.top;
    if (IsHorizontal()) {
        // Holds the bar's full length inside the owner: with the right edge at 800 and a length of
        // 300, an offset of 600 becomes 500. Half the gripper's width then comes off, so a gripper
        // of 8 gives 496.
        if (known && offset > owner.right - full.cx) offset = int(owner.right - full.cx);
        if (gripper.cx > 0) offset -= int(gripper.cx / 2);
    } else {
        // On a left or right site the offset passed in is not used; the pointer's own height
        // replaces it.
        offset = int(cursor.y);
        if (known && offset > owner.bottom - full.cy) offset = int(owner.bottom - full.cy);
    }
    if (!InsertRow(target, bar, offset, 0)) return false;
    // The pointer stays over the bar in its new row.
    const int across = QelSkinMetric(IsHorizontal() ? 0x10009 : 0x10008);
    POINT to = cursor;
    if (target) {
        if (m_side == 1) to.y += across / 2;
        if (m_side == 3) to.y -= across / 2;
        if (m_side == 0) to.x += across / 2;
        if (m_side == 2) to.x -= across / 2;
    } else {
        if (m_side == 0) to.x += across / 2;
        if (m_side == 2) to.x -= LONG(across / 1.5);
        if (m_side == 3 && after) to.y -= full.cy / 2;
    }
    if (moved) *moved = to;
    bar->SetRowOffset(offset);
    return true;
}

// On a top or bottom site this is the distance from the site's left edge to the dragged window's,
// which may be negative. On a left or right site it is the pointer's distance below the site's
// top, at least 0.
int CQelDockSite::DropOffsetFor(POINT screen, const RECT& window) const
{
    RECT origin{};
    HWND frame = GetWindow();
    if (!frame || !QelGetWindowScreenRect(frame, &origin)) origin = RECT{};
    const LONG siteLeft = origin.left + m_siteRect.left, siteTop = origin.top + m_siteRect.top;
    if (IsHorizontal()) return int(window.left - siteLeft);
    return std::max(0, int(screen.y - siteTop));
}

CQelToolBar* CQelDockSite::FindTaskPaneBar() const
{
    for (const auto& row : m_rows)
        if (CQelToolBar* bar = row->FindTaskPaneBar()) return bar;
    return nullptr;
}

void CQelDockSite::ReleaseFocus()
{
    for (const auto& row : m_rows)
        row->ReleaseFocus();
}

void CQelDockSite::CancelTracking()
{
    for (const auto& row : m_rows)
        for (int i = 0; i < row->GetBarCount(); ++i)
            if (CQelToolBar* bar = row->GetBarAt(i)) bar->CancelTracking();
}

void CQelDockSite::Notify(int value)
{
    for (const auto& row : m_rows)
        row->Notify(value);
}

void CQelDockSite::UpdateMetrics(int value)
{
    for (const auto& row : m_rows)
        row->UpdateMetrics(value);
}

void CQelDockSite::OnValueChanged(void* source, int value)
{
    for (const auto& row : m_rows)
        row->OnValueChanged(source, value);
}

SIZE CQelDockSite::GetMinExtent()
{
    SIZE out{0, 0};
    if (m_rows.empty()) return out;
    // Without this flag the zero in out would win every std::min and the length would come out as
    // 0.
    bool first = true;
    for (const auto& row : m_rows) {
        const SIZE s = row->GetMinExtent(true);
        if (IsHorizontal()) {
            out.cx = first ? s.cx : std::min(out.cx, s.cx);
            out.cy += s.cy;
        } else {
            out.cx += s.cx;
            out.cy = first ? s.cy : std::min(out.cy, s.cy);
        }
        first = false;
    }
    return out;
}

// Lays the rows out inside rect, starting from the site's outer edge. Only the length of rect is
// kept: across the edge m_siteRect shrinks to what the rows use, so a site without rows ends with
// no thickness.
void CQelDockSite::SetItemRect(const RECT& rect)
{
    if (m_layoutValid && rect.left == m_siteRect.left && rect.top == m_siteRect.top &&
        rect.right == m_siteRect.right && rect.bottom == m_siteRect.bottom)
        return;
    m_siteRect = rect;
    // A row whose bars do not fit it even at their smallest gives its last
    // bars rows of their own after it, so that every docked bar stays
    // within reach.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        CQelDockLayout* row = m_rows[i].get();
        const int length = int(IsHorizontal() ? rect.right - rect.left : rect.bottom - rect.top);
        // A site without length is skipped, or each row would be split to single bars. New rows go
        // directly behind row i, so taking C and then B from A, B, C leaves the rows A, B, C in
        // order. A row of one bar gives none up, which ends the loop.
        while (length > 0 && !row->FitsRow(length))
            if (CQelToolBar* bar = row->TakeLastBar()) {
                auto made = std::make_unique<CQelDockLayout>(this, 0);
                made->AddBar(bar);
                m_rows.insert(m_rows.begin() + long(i) + 1, std::move(made));
                row = m_rows[i].get();
            } else {
                break;
            }
    }
    LONG used = 0;
    auto thickness = [&](CQelDockLayout* row) {
        const SIZE s = row->GetCurrentExtent();
        return IsHorizontal() ? s.cy : s.cx;
    };
    switch (m_side) {
    case 0:
        for (const auto& row : m_rows) {
            const LONG t = thickness(row.get());
            row->SetItemRect(RECT{rect.left + used, rect.top, rect.left + used + t, rect.bottom});
            used += t;
        }
        m_siteRect.right = rect.left + used;
        break;
    case 2:
        // Walks from the last row, the outermost here, inward from the right edge. With a right
        // edge of 800 and thicknesses 26 and 30 from the last row on, the rows span 774 to 800 and
        // 744 to 774, and the site's left becomes 744.
        for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) {
            const LONG t = thickness(it->get());
            (*it)->SetItemRect(RECT{rect.right - used - t, rect.top, rect.right - used, rect.bottom});
            used += t;
        }
        m_siteRect.left = rect.right - used;
        break;
    case 3:
        for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) {
            const LONG t = thickness(it->get());
            (*it)->SetItemRect(RECT{rect.left, rect.bottom - used - t, rect.right, rect.bottom - used});
            used += t;
        }
        m_siteRect.top = rect.bottom - used;
        break;
    default:
        for (const auto& row : m_rows) {
            const LONG t = thickness(row.get());
            row->SetItemRect(RECT{rect.left, rect.top + used, rect.right, rect.top + used + t});
            used += t;
        }
        m_siteRect.bottom = rect.top + used;
        break;
    }
    // The mask keeps the index within 0 to 3 whatever m_side holds.
    m_occupied[size_t(m_side & 3)] = m_siteRect;
    Invalidate();
    m_layoutValid = true;
}

// Passes the rectangle already in use, so rows are laid out again only if m_layoutValid was
// cleared before.
void CQelDockSite::InvalidateSize()
{
    SetItemRect(m_siteRect);
}

void CQelDockSite::Invalidate()
{
    if (HWND window = GetWindow()) InvalidateRect(window, &m_siteRect, FALSE);
}

bool CQelDockSite::HitTest(POINT point) const
{
    return point.x >= m_siteRect.left && point.x < m_siteRect.right && point.y >= m_siteRect.top &&
           point.y < m_siteRect.bottom;
}

// With fewer than two rows the site reaches 10 units further toward the client area. A site
// without rows has no thickness, so without this margin no bar could be dropped on it.
bool CQelDockSite::HitTestForDrop(POINT point) const
{
    if (GetRowCount() >= 2) return HitTest(point);
    RECT r = m_siteRect;
    switch (m_side) {
    case 0:
        r.right += 10;
        break;
    case 1:
        r.bottom += 10;
        break;
    case 2:
        r.left -= 10;
        break;
    default:
        r.top -= 10;
        break;
    }
    return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
}

bool CQelDockSite::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    // The first row under the point takes the message and its answer is final; no other row sees
    // it.
    for (const auto& row : m_rows)
        if (row->HitTest(point)) return row->OnMouseMessage(msg);
    return false;
}

void CQelDockSite::Draw(CHDrawCtx& ctx)
{
    if (!ctx.NeedsDrawing(m_siteRect) || m_rows.empty()) return;
    // The band ends where the opposite site begins.
    RECT area = m_siteRect;
    if (m_owner && m_side == 0) area.right = std::min(area.right, m_owner->GetSiteRect(2).left);
    if (m_owner && m_side == 1) area.bottom = std::min(area.bottom, m_owner->GetSiteRect(3).top);
    const CHDSSkinManager& skin = QelGetSkinManager();
    skin.DrawPart(ctx, kSkinPartBar, area, IsHorizontal() ? 0x20000000 : 0);
    for (const auto& row : m_rows)
        row->Draw(ctx);
    // A line along the inner edge parts the band from the client area (the
    // status bar draws its own edge below the bottom site).
    const COLORREF line = skin.GetColor(kSkinBarBorder);
    switch (m_side) {
    case 0:
        ctx.Line(int(area.right) - 1, int(area.top), int(area.right) - 1, int(area.bottom), line, 1);
        break;
    case 1:
        ctx.Line(int(area.left), int(area.bottom) - 1, int(area.right), int(area.bottom) - 1, line, 1);
        break;
    case 2:
        ctx.Line(int(area.left), int(area.top), int(area.left), int(area.bottom), line, 1);
        break;
    default:
        break;
    }
}

// The record holds the side, the row count and then each row in list order. Loading appends to the
// rows already present and does not clear them first.
bool CQelDockSite::Serialize(CQelBarArchive& archive)
{
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing) {
        if (!StreamWriteInt32(stream, m_side) || !StreamWriteInt32(stream, LONG(m_rows.size()))) return false;
        for (const auto& row : m_rows)
            if (!row->Serialize(archive)) return false;
        return true;
    }
    LONG side = 0, count = 0;
    if (!StreamReadInt32(side, stream) || !StreamReadInt32(count, stream)) return false;
    // A record of another side, or with more rows than a frame edge can
    // hold, is not this site's.
    if (side != m_side || count < 0 || count > kMaxStoredRows) return false;
    m_layoutValid = false;
    for (LONG i = 0; i < count; ++i) {
        auto row = std::make_unique<CQelDockLayout>(this, 0);
        CQelDockLayout* made = row.get();
        m_rows.push_back(std::move(row));
        if (!made->Serialize(archive)) {
            // Only the row that failed is taken back, its bars detached before it is destroyed;
            // rows read before it stay in the site.
            made->DetachAllBars();
            RemoveRow(made);
            return false;
        }
        // A row can come back empty when none of its stored ids has a bar any more, and it is then
        // dropped.
        if (made->GetBarCount() == 0) RemoveRow(made);
    }
    return true;
}
