/*
 * Arranges the toolbars of one row of a dock site along the row's axis, horizontal or vertical.
 * The geometry is worked out as one-dimensional spans: Lo and Hi give the row's ends, SpanOf reads
 * a bar's rectangle and Place writes it back. SetItemRect stores the row's rectangle, lets
 * LayoutBars choose a strategy and then has KeepBarsReachable correct the result. A drag enters
 * through MoveBar, which either gives the bar a new preferred offset and makes it the anchor of
 * the next layout, or shifts length between neighbours when the row is overfull. Bars that leave
 * take their neighbours' ids with them, so that they can be put back in the same place later.
 */
#include "frame/panes/dock/docklayout.h"

#include "foundation/stream/qelbufstream.h"
#include "frame/bars/toolbar.h"
#include "frame/panes/dock/docksite.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cstdlib>

CQelDockLayout::CQelDockLayout(CQelDockSite* site, int dropOffset) : m_site(site), m_dropOffset(dropOffset) {}

CQelDockLayout::~CQelDockLayout() = default;

// A row without a site counts as horizontal, so the axis-dependent code below works before a site
// is known.
bool CQelDockLayout::IsHorizontal() const
{
    return !m_site || m_site->IsHorizontal();
}

CQelToolBar* CQelDockLayout::GetBarAt(int index) const
{
    return (index >= 0 && index < GetBarCount()) ? m_bars[size_t(index)] : nullptr;
}

// Bar rectangles are relative to the site's window, so the screen point is first reduced by that
// window's top left corner. Without a window there is no such origin and no bar is found.
CQelToolBar* CQelDockLayout::BarFromScreenPoint(POINT screen)
{
    RECT origin{};
    HWND window = m_site ? m_site->GetWindow() : nullptr;
    if (!window || !QelGetWindowScreenRect(window, &origin)) return nullptr;
    const POINT client{screen.x - origin.left, screen.y - origin.top};
    for (CQelToolBar* bar : m_bars)
        if (bar->HitTest(client)) return bar;
    return nullptr;
}

CQelToolBar* CQelDockLayout::FindTaskPaneBar() const
{
    for (CQelToolBar* bar : m_bars)
        if (bar->GetBarKind() == QEL_BAR_TASKPANE) return bar;
    return nullptr;
}

void CQelDockLayout::ReleaseFocus()
{
    for (CQelToolBar* bar : m_bars)
        bar->ReleaseFocus();
}

void CQelDockLayout::UpdateMetrics(int value)
{
    for (CQelToolBar* bar : m_bars)
        bar->UpdateMetrics(value);
}

void CQelDockLayout::OnValueChanged(void* source, int value)
{
    for (CQelToolBar* bar : m_bars)
        bar->NotifyItems(source, value);
}

int CQelDockLayout::IndexOfBar(CQelToolBar* bar) const
{
    const auto at = std::find(m_bars.begin(), m_bars.end(), bar);
    return at == m_bars.end() ? -1 : int(at - m_bars.begin());
}

// Appends the bar at the end and returns the new number of bars; a null bar leaves the row as it
// is. No layout runs here, so the caller has to give the row its rectangle afterwards.
int CQelDockLayout::AddBar(CQelToolBar* bar)
{
    if (!bar) return GetBarCount();
    if (m_site) bar->SetDockSide(m_site->GetSide());
    bar->SetDocked(true);
    // The bar's place is a row again (not a floating window).
    bar->SetSavedValue2(kSavedValueInRow);
    m_bars.push_back(bar);
    // While the row's key is still 1023 it is taken from the bar that joins; later bars no longer
    // change it.
    if (m_rowKey == 1023) m_rowKey = bar->GetRowKey();
    return GetBarCount();
}

// Takes only the pointer out of the row; the bar lives on. The anchor is cleared with it, so that
// the row keeps no pointer to a bar that has left. The result tells whether the bar was in the
// row.
bool CQelDockLayout::RemoveBar(CQelToolBar* bar)
{
    const size_t before = m_bars.size();
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
    if (m_anchorBar == bar) m_anchorBar = nullptr;
    return m_bars.size() != before;
}

// Stores the ids of the bars directly before and after, with -1 at either end of the row. In a row
// of the ids 5, 7, 9, bar 7 records 5 and 9, and bar 5 records -1 and 7. InsertBarByNeighbour
// reads these ids again, so they must be recorded while the bar is still in the list.
bool CQelDockLayout::RecordNeighbours(CQelToolBar* bar)
{
    const int index = IndexOfBar(bar);
    if (index < 0) return false;
    bar->SetPrevNeighbourId(index > 0 ? m_bars[size_t(index - 1)]->GetBarId() : -1);
    bar->SetNextNeighbourId(index + 1 < GetBarCount() ? m_bars[size_t(index + 1)]->GetBarId() : -1);
    return true;
}

// The order matters: neighbour rows and neighbours are recorded first, because both describe the
// place the bar is about to lose. Only then is the bar removed and the space shared out among the
// remaining bars.
bool CQelDockLayout::DetachBar(CQelToolBar* bar)
{
    if (!ContainsBar(bar)) return false;
    bar->SetDocked(false);
    if (m_site) m_site->RecordNeighbourRows(bar);
    RecordNeighbours(bar);
    // The task pane keeps its place in the row while it is away.
    void* dockBar = nullptr;
    if (bar->QueryItem(kQueryDockBar, &dockBar) && dockBar) return true;
    RemoveBar(bar);
    if (!m_bars.empty()) InvalidateSize();
    return true;
}

// The list is cleared only after the loop, so that each bar still finds its neighbours when its
// turn comes to record them.
void CQelDockLayout::DetachAllBars(bool removeItems)
{
    for (CQelToolBar* bar : m_bars) {
        if (m_site) m_site->RecordNeighbourRows(bar);
        RecordNeighbours(bar);
        if (removeItems) bar->RemoveAllItems();
        bar->SetDocked(false);
    }
    m_bars.clear();
    m_anchorBar = nullptr;
}

void CQelDockLayout::ReportBarIds(CQelToolBar* target, bool before)
{
    if (!target) return;
    for (CQelToolBar* bar : m_bars) {
        if (before)
            target->AddPrevRowBarId(bar->GetBarId());
        else
            target->AddNextRowBarId(bar->GetBarId());
    }
}

// Puts a bar back beside a neighbour it recorded when it left: behind the previous one or in front
// of the next one. The first match in row order decides. With the recorded ids 5 and 9 and a row
// of 5, 9, the match on 5 gives position 1, between the two. When neither neighbour is in the row,
// the bar is left untouched and the result is false, so that the caller can try another way.
bool CQelDockLayout::InsertBarByNeighbour(CQelToolBar* bar)
{
    if (!bar) return false;
    for (size_t i = 0; i < m_bars.size(); ++i) {
        const int id = m_bars[i]->GetBarId();
        size_t at = 0;
        if (id == bar->GetPrevNeighbourId())
            at = i + 1;
        else if (id == bar->GetNextNeighbourId())
            at = i;
        else
            continue;
        if (m_site) bar->SetDockSide(m_site->GetSide());
        m_bars.insert(m_bars.begin() + long(at), bar);
        bar->SetDocked(true);
        bar->SetSavedValue2(kSavedValueInRow);
        // The predecessor may have grown over the returning bar's place. It is cut back to the new
        // bar's left edge: a predecessor of 0 to 300 and a bar of 200 to 260 leave the predecessor
        // at 0 to 200.
        if (at > 0) {
            CQelToolBar* prev = m_bars[at - 1];
            RECT p = prev->GetBarRect();
            const RECT b = bar->GetBarRect();
            if (p.top == b.top && p.bottom == b.bottom && p.left < b.left && p.right > b.left) {
                p.right = b.left;
                prev->SetBarRect(p);
            }
        }
        return true;
    }
    return false;
}

// Keeps the list ordered by left edge: the bar goes before the first one that starts at or right
// of it, so on a tie the newcomer comes first. Only the list changes; no bar is placed.
bool CQelDockLayout::InsertBarByPosition(CQelToolBar* bar)
{
    if (!bar) return false;
    const LONG left = bar->GetBarRect().left;
    auto at = std::find_if(m_bars.begin(), m_bars.end(),
                           [&](CQelToolBar* other) { return other->GetBarRect().left >= left; });
    m_bars.insert(at, bar);
    return true;
}

// Compares the smallest lengths, not the current ones, because the layout can shrink bars that
// far. In a row of 400, minimums of 100 and 120 leave room for a bar with a minimum of 150 (370 in
// all). The bar must not be in the row yet, or its minimum counts twice.
bool CQelDockLayout::CanFitBar(CQelToolBar* bar)
{
    if (!bar) return false;
    int sum = 0;
    for (CQelToolBar* other : m_bars)
        sum += MinLength(other);
    return sum + MinLength(bar) <= Hi() - Lo();
}

bool CQelDockLayout::TryInsertBar(CQelToolBar* bar)
{
    if (!CanFitBar(bar)) return false;
    return InsertBarByPosition(bar);
}

// A bar that wants the whole row gets it only while it is alone there.
bool CQelDockLayout::IsFillRow() const
{
    return m_bars.size() == 1 && m_bars.front()->IsFillRow();
}

// ---------------------------------------------------------------------------
// Extents

int CQelDockLayout::Lo() const
{
    // Lo and Hi are the row's two ends on its own axis; the layout code works with these and so
    // needs no separate branch for vertical rows.
    return int(IsHorizontal() ? m_rowRect.left : m_rowRect.top);
}

int CQelDockLayout::Hi() const
{
    return int(IsHorizontal() ? m_rowRect.right : m_rowRect.bottom);
}

int CQelDockLayout::FullLength(CQelToolBar* bar)
{
    const SIZE s = bar->GetFullBarSize();
    return int(IsHorizontal() ? s.cx : s.cy);
}

int CQelDockLayout::CurrentLength(CQelToolBar* bar)
{
    const SIZE s = bar->GetBarSize();
    return int(IsHorizontal() ? s.cx : s.cy);
}

// The smallest length includes the chevron, through which the hidden items stay available.
int CQelDockLayout::MinLength(CQelToolBar* bar)
{
    const SIZE s = bar->GetMinBarSize(true);
    return int(IsHorizontal() ? s.cx : s.cy);
}

// Lengths add up along the row, while across it the thickest bar decides. GetFullExtent and
// GetMinExtent follow the same rule with other bar sizes. The one-pixel gaps between bars are not
// counted.
SIZE CQelDockLayout::GetCurrentExtent()
{
    SIZE out{0, 0};
    for (CQelToolBar* bar : m_bars) {
        const SIZE s = bar->GetBarSize();
        if (IsHorizontal()) {
            out.cx += s.cx;
            out.cy = std::max(out.cy, s.cy);
        } else {
            out.cy += s.cy;
            out.cx = std::max(out.cx, s.cx);
        }
    }
    return out;
}

SIZE CQelDockLayout::GetFullExtent()
{
    SIZE out{0, 0};
    for (CQelToolBar* bar : m_bars) {
        const SIZE s = bar->GetFullBarSize();
        if (IsHorizontal()) {
            out.cx += s.cx;
            out.cy = std::max(out.cy, s.cy);
        } else {
            out.cy += s.cy;
            out.cx = std::max(out.cx, s.cx);
        }
    }
    return out;
}

SIZE CQelDockLayout::GetMinExtent(bool withChevron)
{
    SIZE out{0, 0};
    for (CQelToolBar* bar : m_bars) {
        const SIZE s = bar->GetMinBarSize(withChevron);
        if (IsHorizontal()) {
            out.cx += s.cx;
            out.cy = std::max(out.cy, s.cy);
        } else {
            out.cy += s.cy;
            out.cx = std::max(out.cx, s.cx);
        }
    }
    return out;
}

// Bars whose full lengths add up to exactly the row's length still count as fitting.
bool CQelDockLayout::IsOverfull()
{
    const SIZE full = GetFullExtent();
    return int(IsHorizontal() ? full.cx : full.cy) > Hi() - Lo();
}

// ---------------------------------------------------------------------------
// Layout

CQelDockLayout::Span CQelDockLayout::SpanOf(CQelToolBar* bar) const
{
    const RECT r = bar->GetBarRect();
    return IsHorizontal() ? Span{int(r.left), int(r.right)} : Span{int(r.top), int(r.bottom)};
}

// Across the axis a bar always takes the row's whole thickness. An end before the start is raised
// to the start, so 50 to 40 becomes an empty span at 50 and never a reversed rectangle. Callers
// read the result back with SpanOf instead of relying on the span they asked for.
void CQelDockLayout::Place(CQelToolBar* bar, int a, int b)
{
    if (b < a) b = a;
    const RECT r = IsHorizontal() ? RECT{a, m_rowRect.top, b, m_rowRect.bottom}
                                  : RECT{m_rowRect.left, a, m_rowRect.right, b};
    bar->SetItemRect(r);
}

// Places the only bar of a row at its preferred offset and full length. In a row from 0 to 400, a
// bar of 150 with offset 300 would end at 450; if it is at full size it is moved back to 250 to
// 400, but never to before the row's start. A bar that already shows its minimum stays where it
// was placed.
void CQelDockLayout::LayoutOne(CQelToolBar* bar)
{
    const int lo = Lo(), hi = Hi();
    if (bar->IsFillRow()) {
        Place(bar, lo, hi);
        return;
    }
    const int full = FullLength(bar);
    int x = bar->GetRowOffset();
    if (x <= lo) x = lo;
    Place(bar, x, x + full);
    Span s = SpanOf(bar);
    if (s.b >= hi) {
        const bool startedAtLo = x <= lo;
        if (bar->IsAtFullSize()) {
            Place(bar, std::max(hi - full, lo), hi);
        } else if (!bar->IsAtMinSize(true)) {
            Place(bar, startedAtLo ? lo : std::max(hi - full, lo), hi);
        }
        return;
    }
    if (s.a > lo || bar->IsAtMinSize(true)) return;
    // A bar at the row's start reaches to its end when it has a chevron, so
    // that it can show more of its items when the row grows.
    Place(bar, lo, bar->GetChevronItem() ? hi : s.b);
}

// First step when no bar is anchored: from the start on, each bar takes its preferred offset or
// the first pixel after its predecessor. A bar that would pass the row's end is moved back as a
// whole, which may put it over its predecessor: with the row ending at 300, a bar of 100 at offset
// 250 goes to 200 to 300. ResolveOverlaps has to run afterwards for that reason.
void CQelDockLayout::PlaceAtPreferredOffsets()
{
    const int hi = Hi();
    int prevEnd = Lo() - 1;
    for (CQelToolBar* bar : m_bars) {
        int x = bar->GetRowOffset();
        if (x <= prevEnd) x = prevEnd + 1;
        const int w = CurrentLength(bar);
        if (x + w >= hi) x = hi - w;
        Place(bar, x, x + w);
        prevEnd = SpanOf(bar).b;
    }
}

// Each bar is measured against the start of the next one, or the row's end for the last. With room
// left it grows, at most to its full length. Otherwise it moves back to end one pixel before the
// limit, without passing its predecessor: a bar of 100 to 200 before one starting at 180 ends at
// 179 and would start at 79, but with a predecessor ending at 90 it starts at 91 and gets shorter.
void CQelDockLayout::ResolveOverlaps()
{
    const int hi = Hi();
    for (size_t i = 0; i < m_bars.size(); ++i) {
        CQelToolBar* bar = m_bars[i];
        const bool last = i + 1 == m_bars.size();
        const int limit = last ? hi : SpanOf(m_bars[i + 1]).a;
        const Span s = SpanOf(bar);
        const int full = FullLength(bar);
        if (s.b < limit) {
            Place(bar, s.a, std::min(s.a + full, limit));
            continue;
        }
        const bool squeezed =
            last ? (s.b - hi < full) : (CurrentLength(m_bars[i + 1]) < FullLength(m_bars[i + 1]));
        if (!squeezed) continue;
        const int w = CurrentLength(bar);
        int a = limit - 1 - w;
        if (i > 0) a = std::max(a, SpanOf(m_bars[i - 1]).b + 1);
        Place(bar, a, std::max(a, limit - 1));
    }
}

// Layout of an overfull row that is not to be shrunk. Bars keep their present start and length as
// far as they can, pushed on behind their predecessor and held back at the row's end. Overlaps
// that remain are settled by KeepBarsReachable, which SetItemRect runs next.
void CQelDockLayout::PlaceCompact()
{
    const int lo = Lo(), hi = Hi();
    int prevEnd = lo - 1;
    for (size_t i = 0; i < m_bars.size(); ++i) {
        CQelToolBar* bar = m_bars[i];
        int x = SpanOf(bar).a;
        if (x <= prevEnd) x = prevEnd + 1;
        const int w = CurrentLength(bar);
        int right = x + w;
        if (right >= hi) {
            right = hi;
            x = hi - w;
        }
        // The last bar reaches to the row's end, so no empty strip stays behind it.
        if (i + 1 == m_bars.size()) right = hi;
        if (x <= lo) x = lo;
        Place(bar, x, right);
        prevEnd = SpanOf(bar).b;
    }
}

// Lays out the bars from start on, behind bars that are already placed. Needs at least one bar in
// the row, since it reads the last one.
void CQelDockLayout::LayoutAfter(size_t start)
{
    const int lo = Lo(), hi = Hi();
    for (size_t i = start; i < m_bars.size(); ++i) {
        CQelToolBar* bar = m_bars[i];
        int x = bar->GetRowOffset();
        const int prevEnd = i > 0 ? SpanOf(m_bars[i - 1]).b : lo - 1;
        if (x <= prevEnd) x = prevEnd + 1;
        const int full = FullLength(bar);
        Place(bar, x, x + full);
        if (SpanOf(bar).b >= hi && bar->IsAtFullSize()) Place(bar, hi - full, hi);
    }
    CQelToolBar* last = m_bars.back();
    // The last bar met the row's end, so it is set flush with it and the shift is passed back. In
    // a row ending at 400, a last bar of 100 at 320 goes to 300 to 400, and a predecessor of 60
    // ending at 310 goes to 239 to 299. This walk reaches bars before start too, the anchor
    // included.
    if (SpanOf(last).b >= hi) {
        const int w = CurrentLength(last);
        Place(last, hi - w, hi);
        for (size_t i = m_bars.size() - 1; i-- > 0;) {
            const int next = SpanOf(m_bars[i + 1]).a;
            if (SpanOf(m_bars[i]).b >= next) {
                const int cw = CurrentLength(m_bars[i]);
                Place(m_bars[i], std::max(next - 1 - cw, lo), next - 1);
            }
        }
    }
}

// Counterpart of LayoutAfter: works from start back to the first bar, so the bar after start must
// have its final place already. A bar that would run into its successor moves back at full length:
// with offset 150, length 100 and a successor at 200 it lands on 99 to 199.
void CQelDockLayout::LayoutBefore(size_t start)
{
    const int lo = Lo(), hi = Hi();
    for (size_t i = start + 1; i-- > 0;) {
        CQelToolBar* bar = m_bars[i];
        const int full = FullLength(bar);
        int x = bar->GetRowOffset();
        int b = x + full;
        if (i + 1 < m_bars.size()) {
            const int next = SpanOf(m_bars[i + 1]).a;
            if (b >= next) {
                b = next - 1;
                x = b - full;
            }
        }
        if (x <= lo) {
            x = lo;
            b = lo + full;
        }
        Place(bar, x, b);
    }
    // The bars were pushed up against the row's start and may overlap there, because a bar stopped
    // at the start keeps its full length. A pass forward moves each one behind its predecessor and
    // cuts it at the row's end.
    if (SpanOf(m_bars.front()).a <= lo) {
        int prevEnd = lo - 1;
        for (CQelToolBar* bar : m_bars) {
            Span s = SpanOf(bar);
            const int w = CurrentLength(bar);
            if (s.a <= prevEnd) s.a = prevEnd + 1;
            Place(bar, s.a, std::min(s.a + w, hi));
            prevEnd = SpanOf(bar).b;
        }
    }
    CQelToolBar* last = m_bars.back();
    const Span s = SpanOf(last);
    if (s.a + FullLength(last) <= hi) Place(last, s.a, s.a + FullLength(last));
}

// Shares the row out in proportion to the bars' current lengths, with each bar's minimum as the
// lower bound. Lengths of 300 and 100 in a row of 200 become 150 and 50. Gaps and raised minimums
// are not deducted from the shares, so the bars may run past the end; SetItemRect and MoveBar call
// KeepBarsReachable afterwards to bring them back.
void CQelDockLayout::ShrinkToFit()
{
    const int lo = Lo(), hi = Hi();
    int extent = 0;
    for (CQelToolBar* bar : m_bars)
        extent += CurrentLength(bar);
    // Keeps the division below valid when no bar has a length yet.
    if (extent <= 0) extent = 1;
    // Proportional pass.
    int prevEnd = lo - 1;
    for (CQelToolBar* bar : m_bars) {
        const float ratio = float(CurrentLength(bar)) / float(extent);
        const int w = std::max(int(ratio * float(hi - lo)), MinLength(bar));
        const int a = prevEnd + 1 < lo ? lo : prevEnd + 1;
        Place(bar, a, a + w);
        prevEnd = SpanOf(bar).b;
    }
    // Gap pass: a bar short of its full length that leaves a gap of more
    // than a pixel to its neighbour grows into it; the bars after it follow.
    for (size_t i = 0; i + 1 < m_bars.size(); ++i) {
        CQelToolBar* bar = m_bars[i];
        const Span first = SpanOf(bar);
        const int gap = std::abs(SpanOf(m_bars[i + 1]).a - first.b);
        const int lacking = FullLength(bar) - (first.b - first.a);
        if (gap <= 1 || lacking <= 0) continue;
        Place(bar, first.a, first.b + std::min(gap, lacking));
        for (size_t k = i + 1; k < m_bars.size(); ++k) {
            const int a = SpanOf(m_bars[k - 1]).b + 1;
            Place(m_bars[k], a, a + std::max(CurrentLength(m_bars[k]), MinLength(m_bars[k])));
        }
    }
    // End pass: the last bar ends at the row's end, given up by an earlier
    // bar when it would fall below its minimum.
    if (m_bars.size() >= 3) {
        CQelToolBar* last = m_bars.back();
        const Span s = SpanOf(last);
        Place(last, s.a, hi);
        // What the last bar lacks to its minimum. If it holds 370 to 400 with a minimum of 50, d
        // is 20; a first bar of 0 to 120 with a minimum of 80 gives that up, ends at 100, and the
        // bars after it move up by 20.
        const int d = MinLength(last) - (SpanOf(last).b - SpanOf(last).a);
        if (d > 0) {
            bool given = false;
            for (size_t i = 0; i + 1 < m_bars.size() && !given; ++i) {
                CQelToolBar* bar = m_bars[i];
                const Span b = SpanOf(bar);
                // One bar has to give the whole amount; the shortage is not split among several.
                if (b.b - b.a - d < MinLength(bar)) continue;
                Place(bar, b.a, b.b - d);
                for (size_t k = i + 1; k < m_bars.size(); ++k) {
                    const int a = SpanOf(m_bars[k - 1]).b + 1;
                    const int w = std::max(CurrentLength(m_bars[k]), MinLength(m_bars[k]));
                    Place(m_bars[k], a, k + 1 == m_bars.size() ? hi : a + w);
                }
                given = true;
            }
            if (!given) Place(last, SpanOf(last).a, SpanOf(last).a + MinLength(last));
        }
    }
}

// ---------------------------------------------------------------------------
// Moving a bar along an overfull row

bool CQelDockLayout::IsBarAtMin(size_t i)
{
    // Measured on the rectangle the bar holds now, as in IsBarAtFull, so the answer changes with
    // every Place during a move.
    const Span s = SpanOf(m_bars[i]);
    return MinLength(m_bars[i]) >= s.b - s.a;
}

bool CQelDockLayout::IsBarAtFull(size_t i)
{
    const Span s = SpanOf(m_bars[i]);
    return s.b - s.a >= FullLength(m_bars[i]);
}

// Tells whether the bars from a to b leave a move nothing to work with: all at their minimum (or
// full length, with atFull) and no gap wider than slack. With slack 5, a bar ending at 100 and the
// next at 104 are jammed, while a next one at 106 is not. When a equals b, the pair of a and its
// successor is tested. A range beyond the last bar is not jammed.
bool CQelDockLayout::IsRangeJammed(size_t a, size_t b, int slack, bool atFull)
{
    const size_t n = m_bars.size();
    if (a == b && atFull) {
        // A single pair at full size counts only at the row's start, and
        // there only the first bar needs its full length.
        if (a != 0 || n < 2) return false;
        return IsBarAtFull(0) && SpanOf(m_bars[0]).b >= SpanOf(m_bars[1]).a - slack;
    }
    const size_t last = a == b ? a + 1 : b;
    if (last >= n || a >= last) return false;
    for (size_t i = a; i < last; ++i) {
        const bool both = atFull ? IsBarAtFull(i) && IsBarAtFull(i + 1) : IsBarAtMin(i) && IsBarAtMin(i + 1);
        if (!both || SpanOf(m_bars[i]).b < SpanOf(m_bars[i + 1]).a - slack) return false;
    }
    return true;
}

// Closes up bars at their minimum in the direction of the move, so that the gaps between them go
// to a neighbour. Moving towards the start, such a bar is cut to its minimum and the next one
// starts a pixel behind it but keeps its end; the last bar is not touched.
void CQelDockLayout::PackAtMinimum(int delta)
{
    const int lo = Lo(), hi = Hi();
    const size_t n = m_bars.size();
    if (n < 2) return;
    if (delta < 0) {
        for (size_t i = 0; i + 2 < n; ++i) {
            if (!IsBarAtMin(i)) continue;
            const bool nextAtMin = IsBarAtMin(i + 1);
            const int a = std::max(SpanOf(m_bars[i]).a, lo);
            Place(m_bars[i], a, a + MinLength(m_bars[i]));
            const int start = SpanOf(m_bars[i]).b + 1;
            int right = SpanOf(m_bars[i + 1]).b;
            if (nextAtMin && right >= hi) right = hi;
            Place(m_bars[i + 1], start, right);
        }
        return;
    }
    // The mirrored pass from the row's end: a bar with a minimum of 60 ending at 400 takes 340 to
    // 400, and its predecessor keeps its start and ends at 339.
    for (size_t i = n - 1; i-- > 0;) {
        if (!IsBarAtMin(i + 1)) continue;
        const bool firstAtMin = IsBarAtMin(i);
        const int b = std::min(SpanOf(m_bars[i + 1]).b, hi);
        const int a = b - MinLength(m_bars[i + 1]);
        Place(m_bars[i + 1], a, b);
        int first = SpanOf(m_bars[i]).a;
        if (firstAtMin && first <= lo) first = lo;
        Place(m_bars[i], first, a - 1);
    }
}

// Moves a bar in a row without free space by taking length from the bars ahead of it and giving it
// to those behind. The four cases are the two directions, each for a bar with a successor and for
// the last bar. Where one side has nothing to give or cannot take more, the row is packed or
// shared out anew instead. The first bar has none before it to trade with and stays.
void CQelDockLayout::MoveWithinFullRow(CQelToolBar* bar, int delta)
{
    const int lo = Lo(), hi = Hi();
    const int index = IndexOfBar(bar);
    const size_t n = m_bars.size();
    if (index < 0 || n < 2 || delta == 0) return;
    const size_t k = size_t(index);
    const int slack = std::abs(delta);
    // A bar that ends before its successor ends one pixel before it.
    auto endBefore = [&](size_t i) { return SpanOf(m_bars[i + 1]).a - 1; };
    if (delta < 0 && k + 1 < n) {
        if (k == 0) return;
        if (IsRangeJammed(0, k - 1, slack, false)) {
            PackAtMinimum(delta);
            return;
        }
        if ((k + 2 == n && IsBarAtFull(n - 1)) || IsRangeJammed(k + 1, n - 1, slack, true)) {
            ShrinkToFit();
            return;
        }
        // The first bar gives up the distance at its end, down to its minimum, and the bars up to
        // the moved one close up behind it. With a delta of -10, a first bar of 0 to 100 ends at
        // 90 and the next starts at 91. Behind the moved bar, a bar below full length starts
        // earlier but keeps its end, and so gains the length.
        const Span s0 = SpanOf(m_bars[0]);
        const int min0 = MinLength(m_bars[0]);
        if (IsBarAtMin(0) || s0.b + delta - s0.a <= min0)
            Place(m_bars[0], lo, lo + min0);
        else
            Place(m_bars[0], s0.a, s0.b + delta);
        for (size_t i = 1; i <= k; ++i) {
            const int a = SpanOf(m_bars[i - 1]).b + 1;
            const int min = MinLength(m_bars[i]);
            const int w = IsBarAtMin(i) ? min : std::max(CurrentLength(m_bars[i]), min);
            Place(m_bars[i], a, a + w);
        }
        for (size_t i = k + 1; i < n; ++i) {
            const int a = SpanOf(m_bars[i - 1]).b + 1;
            Place(m_bars[i], a, IsBarAtFull(i) ? a + FullLength(m_bars[i]) : SpanOf(m_bars[i]).b);
        }
        return;
    }
    if (delta < 0) {
        if (n == 2 && IsBarAtMin(0)) {
            ShrinkToFit();
            return;
        }
        if (IsRangeJammed(0, k - 1, slack, false)) {
            ShrinkToFit();
            return;
        }
        // The last bar grows towards the start, or stays flush with the end when it has its full
        // length already.
        const Span s = SpanOf(bar);
        if (!IsBarAtFull(k))
            Place(bar, s.a + delta, s.b);
        else
            Place(bar, hi - FullLength(bar), hi);
        // Runs backwards because each end depends on the start its successor has just received.
        // Bars at their minimum are shifted whole; the others keep their start and get shorter.
        for (size_t i = k; i-- > 0;) {
            const int b = endBefore(i);
            Place(m_bars[i], IsBarAtMin(i) ? b - MinLength(m_bars[i]) : SpanOf(m_bars[i]).a, b);
        }
        return;
    }
    if (k + 1 < n) {
        if (k == 0) return;
        if (IsRangeJammed(k, n - 1, slack, false)) {
            PackAtMinimum(delta);
            return;
        }
        if ((k == 1 && IsBarAtFull(0)) || (k >= 2 && IsRangeJammed(0, k - 1, slack, true))) {
            ShrinkToFit();
            return;
        }
        // Moving towards the end, the last bar makes room first: at full length it shifts, above
        // its minimum it loses length at its start, and at its minimum it only keeps that length.
        CQelToolBar* last = m_bars.back();
        const Span s = SpanOf(last);
        if (IsBarAtFull(n - 1)) {
            const int full = FullLength(last);
            if (s.a + delta + full >= hi)
                Place(last, hi - full, hi);
            else
                Place(last, s.a + delta, s.a + delta + full);
        } else if (!IsBarAtMin(n - 1)) {
            Place(last, s.a + delta, s.b);
        } else {
            const int b = std::min(s.b, hi);
            Place(last, b - MinLength(last), b);
        }
        for (size_t i = n - 1; i-- > k;) {
            const int b = endBefore(i);
            const int min = MinLength(m_bars[i]);
            // The start follows the move but leaves at least the minimum. With a delta of 10, a
            // start of 200 and a minimum of 60, an end of 310 gives 210, while an end of 264 gives
            // 204.
            const int a = IsBarAtMin(i) ? b - min : std::min(SpanOf(m_bars[i]).a + delta, b - min);
            Place(m_bars[i], a, b);
        }
        for (size_t i = k; i-- > 0;) {
            const int b = endBefore(i);
            Place(m_bars[i], IsBarAtFull(i) ? b - FullLength(m_bars[i]) : SpanOf(m_bars[i]).a, b);
        }
        return;
    }
    // The last bar moves towards the end by giving up length at its start, as long as some bar
    // before it can take that length. The bars before it then follow backwards, and those below
    // full length keep their start and grow.
    if (!IsRangeJammed(0, k - 1, slack, true)) {
        const Span s = SpanOf(bar);
        if (!IsBarAtMin(k))
            Place(bar, s.a + delta, s.b);
        else
            Place(bar, hi - MinLength(bar), hi);
        for (size_t i = k; i-- > 0;) {
            const int full = FullLength(m_bars[i]);
            if (i == 0 && IsBarAtFull(0)) {
                Place(m_bars[0], lo, lo + full);
                continue;
            }
            const int b = endBefore(i);
            Place(m_bars[i], IsBarAtFull(i) ? b - full : SpanOf(m_bars[i]).a, b);
        }
        return;
    }
    // With only two bars, the moved one simply closes up to the first.
    if (n == 2) {
        Place(bar, SpanOf(m_bars[0]).b + 1, SpanOf(bar).b);
        return;
    }
    ShrinkToFit();
}

void CQelDockLayout::KeepBarsReachable()
{
    // Every bar keeps at least its smallest length (gripper, first item and
    // chevron) inside the row, without overlapping another: whatever the
    // layout and the offsets a drag or a stored layout gave, no bar is out
    // of reach. From the row's end back, each bar ends before the next one
    // starts; from its start on, each starts after the previous one ends.
    const int lo = Lo(), hi = Hi();
    const size_t count = m_bars.size();
    std::vector<Span> spans(count);
    std::vector<int> least(count);
    for (size_t i = 0; i < count; ++i) {
        spans[i] = SpanOf(m_bars[i]);
        // (A bar shorter at full length than its smallest with a chevron
        // needs no more than its full length.)
        const int smallest = std::min(MinLength(m_bars[i]), FullLength(m_bars[i]));
        // At least one pixel, so that no bar is planned with an empty span, and at most the row's
        // length, so that a single bar cannot ask for more than there is.
        least[i] = std::min(std::max(smallest, 1), std::max(hi - lo, 0));
    }
    // Both passes work on copies, and the bars are placed once at the end. In a row of 0 to 200
    // with a least length of 40, a last bar of 190 to 240 is first cut to end at 200 and then
    // starts at 160. Starts pushed before the row's start by this pass are corrected by the next
    // one.
    int limit = hi;
    for (size_t i = count; i-- > 0;) {
        spans[i].b = std::min(spans[i].b, limit);
        spans[i].a = std::min(spans[i].a, spans[i].b - least[i]);
        limit = spans[i].a;
    }
    int start = lo;
    for (size_t i = 0; i < count; ++i) {
        spans[i].a = std::max(spans[i].a, start);
        spans[i].b = std::min(std::max(spans[i].b, spans[i].a + least[i]), hi);
        start = spans[i].b;
    }
    for (size_t i = 0; i < count; ++i) {
        const Span now = SpanOf(m_bars[i]);
        if (now.a != spans[i].a || now.b != spans[i].b) Place(m_bars[i], spans[i].a, spans[i].b);
    }
}

// Tests a length given by the caller against the sum of the minimums, independent of the rectangle
// the row has now.
bool CQelDockLayout::FitsRow(int length)
{
    int sum = 0;
    for (CQelToolBar* bar : m_bars)
        sum += MinLength(bar);
    return sum <= length;
}

// Gives up the last bar so that it can go elsewhere, but never the only one: with fewer than two
// bars the result is null. The remaining bars are not laid out again here.
CQelToolBar* CQelDockLayout::TakeLastBar()
{
    if (m_bars.size() < 2) return nullptr;
    CQelToolBar* bar = m_bars.back();
    m_bars.pop_back();
    if (m_anchorBar == bar) m_anchorBar = nullptr;
    return bar;
}

// The rectangle is stored first because the whole layout reads the row's ends from it. An empty
// row stops there, since the layout functions read the first and last bar without a check.
void CQelDockLayout::SetItemRect(const RECT& rect)
{
    m_rowRect = rect;
    if (m_bars.empty()) return;
    LayoutBars();
    KeepBarsReachable();
}

void CQelDockLayout::LayoutBars()
{
    if (m_bars.size() == 1) {
        LayoutOne(m_bars.front());
        return;
    }
    if (IsOverfull()) {
        // The shrink request holds for one layout only; after that the site's setting decides
        // again.
        if (!m_shrinkRequested && !(m_site && m_site->IsBarShrinkEnabled())) {
            PlaceCompact();
        } else {
            m_shrinkRequested = false;
            ShrinkToFit();
        }
        return;
    }
    // The anchor is the bar moved last. It is placed first, at its offset or as near as the row's
    // end allows, and the others are arranged around it; so a dragged bar stays under the pointer
    // while its neighbours give way. Without an anchor the index is -1.
    const int anchor = IndexOfBar(m_anchorBar);
    if (anchor >= 0) {
        const int lo = Lo(), hi = Hi();
        int x = std::max(m_anchorBar->GetRowOffset(), lo);
        const int w = CurrentLength(m_anchorBar);
        if (x + w >= hi) x = hi - w;
        Place(m_anchorBar, x, x + w);
    }
    if (anchor < 0) {
        PlaceAtPreferredOffsets();
        ResolveOverlaps();
    } else if (anchor == 0) {
        LayoutAfter(1);
    } else if (anchor + 1 == GetBarCount()) {
        LayoutBefore(size_t(anchor - 1));
    } else {
        LayoutBefore(size_t(anchor - 1));
        LayoutAfter(size_t(anchor + 1));
        ResolveOverlaps();
    }
}

// Lays the row out again in the same rectangle without an anchor, so that all bars go by their own
// preferred offsets.
void CQelDockLayout::InvalidateSize()
{
    m_anchorBar = nullptr;
    SetItemRect(m_rowRect);
}

void CQelDockLayout::Invalidate()
{
    if (HWND window = m_site ? m_site->GetWindow() : nullptr) InvalidateRect(window, &m_rowRect, FALSE);
}

// The right and bottom edges are outside, so a point on the border of two adjoining rows belongs
// to one of them only.
bool CQelDockLayout::HitTest(POINT point)
{
    return point.x >= m_rowRect.left && point.x < m_rowRect.right && point.y >= m_rowRect.top &&
           point.y < m_rowRect.bottom;
}

// The site learns which bar has the pointer before the bar handles the message. In a gap between
// bars the message stays unhandled.
bool CQelDockLayout::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    const POINT point{msg.x, msg.y};
    for (CQelToolBar* bar : m_bars)
        if (bar->HitTest(point)) {
            if (m_site) m_site->SetMouseBar(bar);
            return bar->OnMouseMessage(msg);
        }
    return false;
}

bool CQelDockLayout::MoveBar(CQelToolBar* bar, int delta, bool absolute)
{
    if (!ContainsBar(bar) || bar->IsFillRow() || delta == 0) return false;
    if (m_bars.size() > 1 && IsOverfull()) {
        // The bars are shrunk: the move shifts length between neighbours.
        MoveWithinFullRow(bar, delta);
        KeepBarsReachable();
        return true;
    }
    // In a row with room the move only changes the bar's preferred offset, and the layout does the
    // rest: a bar at 120 with a delta of -15 asks for 105. Only the lower end is checked here;
    // LayoutBars holds the anchor back at the row's end.
    int x = absolute ? delta : SpanOf(bar).a + delta;
    if (x <= Lo()) x = Lo();
    bar->SetRowOffset(x);
    m_anchorBar = bar;
    SetItemRect(m_rowRect);
    return true;
}

void CQelDockLayout::Draw(CHDrawCtx& ctx)
{
    QelGetSkinManager().DrawPart(ctx, kSkinPartBar, m_rowRect, IsHorizontal() ? 0x20000000 : 0);
    for (CQelToolBar* bar : m_bars)
        bar->Draw(ctx);
}

// Stores the drop offset, the number of bars and their ids in row order, as 32-bit values. The
// bars themselves are not stored; on loading they are looked up by id through the archive's
// context, so they must exist by then. A read that fails midway returns false and leaves the bars
// added so far in the row.
bool CQelDockLayout::Serialize(CQelBarArchive& archive)
{
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing) {
        if (!StreamWriteInt32(stream, m_dropOffset) || !StreamWriteInt32(stream, LONG(m_bars.size())))
            return false;
        for (CQelToolBar* bar : m_bars)
            if (!StreamWriteInt32(stream, bar->GetBarId())) return false;
        return true;
    }
    LONG offset = 0, count = 0;
    if (!StreamReadInt32(offset, stream) || !StreamReadInt32(count, stream)) return false;
    // The count is checked before anything is taken over, so a damaged value neither drives the
    // loop nor changes the drop offset.
    if (count < 0 || count > kMaxStoredBars) return false;
    m_dropOffset = int(offset);
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        if (!StreamReadInt32(id, stream)) return false;
        IQelFrameBar* face = archive.context ? archive.context->GetBar(int(id)) : nullptr;
        void* self = nullptr;
        // An id without a bar is skipped, and the ids after it are still read. The cast below
        // relies on QEL_QUERY_SELF handing out a CQelToolBar pointer.
        if (!face || !face->QueryItem(QEL_QUERY_SELF, &self) || !self) continue;
        auto* bar = static_cast<CQelToolBar*>(self);
        // A damaged layout may name a bar twice: it docks once.
        if (!ContainsBar(bar) && !(m_site && m_site->FindRowOfBar(bar))) AddBar(bar);
    }
    return true;
}
