/*
 * Keeps an ordered list of panes it does not own and divides its rectangle among the shown ones.
 * Changes to the list, the shown states or the rectangle leave the stored placement as it was, so
 * Recompute has to follow them. The first pane matters most: taken panes go in behind it, and it
 * becomes active when no other is.
 */
#include "frame/manager/docking/panecontainer.h"

#include <algorithm>

bool CQelPaneContainer::Contains(const IQelDockingPane* pane) const
{
    return pane && std::find(m_panes.begin(), m_panes.end(), pane) != m_panes.end();
}

IQelDockingPane* CQelPaneContainer::GetPaneAt(int index) const
{
    return index >= 0 && index < int(m_panes.size()) ? m_panes[size_t(index)] : nullptr;
}

bool CQelPaneContainer::AddPane(IQelDockingPane* pane, bool vertical)
{
    if (!pane || Contains(pane)) return false;
    pane->SetVertical(vertical);
    m_panes.push_back(pane);
    m_emptied = false;
    return true;
}

bool CQelPaneContainer::RemovePane(IQelDockingPane* pane)
{
    // Only the list entry goes; the pane lives on, and the emptied mark is not set even when this
    // was the last one.
    const auto it = std::find(m_panes.begin(), m_panes.end(), pane);
    if (it == m_panes.end()) return false;
    m_panes.erase(it);
    return true;
}

void CQelPaneContainer::TakePanesOf(CQelPaneContainer& other)
{
    if (&other == this) return;
    // The position stays valid because m_panes is not touched until the insert. A container
    // holding A, B that takes C, D ends as A, C, D, B.
    const auto at = m_panes.empty() ? m_panes.end() : m_panes.begin() + 1;
    std::vector<IQelDockingPane*> moved;
    // A pane held by both containers is skipped here, so it is never listed twice.
    for (IQelDockingPane* pane : other.m_panes)
        if (!Contains(pane)) moved.push_back(pane);
    m_panes.insert(at, moved.begin(), moved.end());
    other.m_panes.clear();
    other.m_emptied = true;
    if (!m_panes.empty()) m_emptied = false;
}

bool CQelPaneContainer::AcceptsChange(bool ruzu, int param) const
{
    (void)ruzu, (void)param;
    return !m_panes.empty();
}

bool CQelPaneContainer::ApplyVisibility(IQelDockingPane* pane, bool ruzu)
{
    if (!Contains(pane)) return false;
    pane->SetPaneShown(ruzu);
    // A hidden pane gives up its active mark; no successor is picked until Recompute or Activate
    // runs.
    if (!ruzu && pane->IsPaneActive()) pane->ActivatePane(false);
    return true;
}

bool CQelPaneContainer::HasVisiblePane() const
{
    return CountVisiblePanes() > 0;
}

int CQelPaneContainer::CountVisiblePanes() const
{
    return int(
        std::count_if(m_panes.begin(), m_panes.end(), [](IQelDockingPane* p) { return p->IsPaneShown(); }));
}

bool CQelPaneContainer::TakesClick(POINT point) const
{
    return m_shown && HasVisiblePane() && point.x >= m_rect.left && point.x < m_rect.right &&
           point.y >= m_rect.top && point.y < m_rect.bottom;
}

void CQelPaneContainer::Activate(IQelDockingPane* pane)
{
    // Null, or a pane not held here, leaves no pane active.
    for (IQelDockingPane* p : m_panes)
        p->ActivatePane(p == pane);
}

void CQelPaneContainer::Recompute()
{
    // Each pane lies across its side (vertical on the left and right
    // sides); the first leads when none is active.
    const bool vertical = m_side == 0 || m_side == 2;
    bool active = false;
    for (IQelDockingPane* pane : m_panes) {
        pane->SetVertical(vertical);
        active = active || pane->IsPaneActive();
    }
    if (!active && !m_panes.empty()) m_panes.front()->ActivatePane(true);
    // Old places are dropped before the early return, so a container with no shown pane answers
    // empty rectangles; that return also keeps the division below from dividing by zero.
    m_placement.clear();
    const int shown = CountVisiblePanes();
    if (shown == 0) return;
    // The top and bottom sides lay their panes side by side.
    const bool across = m_side == 1 || m_side == 3;
    const LONG length = across ? m_rect.right - m_rect.left : m_rect.bottom - m_rect.top;
    // A rectangle turned inside out counts as length 0, so the share is never negative.
    const LONG share = std::max<LONG>(length, 0) / shown;
    LONG start = across ? m_rect.left : m_rect.top;
    int placed = 0;
    for (IQelDockingPane* pane : m_panes) {
        if (!pane->IsPaneShown()) continue;
        // The last shown pane ends at the edge itself to take up the remainder: a width of 100
        // from 0 for three panes gives 0 to 33, 33 to 66 and 66 to 100.
        const LONG end = ++placed == shown ? (across ? m_rect.right : m_rect.bottom) : start + share;
        m_placement.emplace_back(pane, across ? RECT{start, m_rect.top, end, m_rect.bottom}
                                              : RECT{m_rect.left, start, m_rect.right, end});
        start = end;
    }
}

RECT CQelPaneContainer::GetPanePlacement(const IQelDockingPane* pane) const
{
    // A pane taken out since keeps no place.
    if (!Contains(pane)) return RECT{};
    for (const auto& [placed, rect] : m_placement)
        if (placed == pane) return rect;
    return RECT{};
}
