/*
 * Keeps one dock site per side and fits them into the layout rectangle, from which the document
 * area follows. A layout sets the rectangle, places the top site and then the others, since each
 * step reads edges the one before has settled. The remaining calls are passed on to the sites, in
 * side order where they run over the map and in a chosen order where the sides are written out.
 */
#include "frame/manager/bars/docksites.h"

#include "frame/panes/dock/docklayout.h"

#include <algorithm>

namespace QelDockSitesImpl {

bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace QelDockSitesImpl

CQelDockSites::CQelDockSites(IQelDockSiteOwner* owner) : m_owner(owner)
{
    for (const int side : {1, 0, 2, 3})
        m_sites[side] = std::make_unique<CQelDockSite>(m_owner, side);
}

CQelDockSite* CQelDockSites::Get(int side)
{
    // The index operator adds an empty entry for an unknown side, which is filled at once, so the
    // loops over the map can rely on a site being there.
    auto& site = m_sites[side];
    if (!site) site = std::make_unique<CQelDockSite>(m_owner, side);
    return site.get();
}

bool CQelDockSites::GetRect(int side, RECT* out) const
{
    const auto it = m_sites.find(side);
    if (it == m_sites.end() || !out) return false;
    *out = it->second->GetItemRect();
    return true;
}

RECT CQelDockSites::GetRect(int side) const
{
    RECT r{};
    GetRect(side, &r);
    return r;
}

LONG CQelDockSites::PlaceTopSite()
{
    CQelDockSite* top = Get(1);
    // The site is offered the whole rectangle, and its bottom edge is read back from what it made
    // of it.
    top->SetItemRect(m_layoutRect);
    return top->GetItemRect().bottom;
}

// PlaceTopSite must have run for the same rectangle, because its bottom edge is the upper limit of
// the side sites.
void CQelDockSites::PlaceOtherSites(int statusHeight)
{
    const RECT& rect = m_layoutRect;
    const LONG t = Get(1)->GetItemRect().bottom;
    RECT lower = rect;
    // A rectangle from 0 to 600 with a status height of 20 ends at 580. If it is only 10 high, the
    // limit keeps the bottom at 0 instead of -10.
    if (statusHeight > 0) lower.bottom = std::max(lower.top, LONG(lower.bottom - statusHeight));
    CQelDockSite* bottom = Get(3);
    bottom->SetItemRect(lower);
    // In a low frame the top and bottom sites can overlap. With t at 60 and the bottom site
    // starting at 40, b becomes 60 and the side sites get height 0, not a negative one.
    const LONG b = std::max(t, bottom->GetItemRect().top);
    Get(0)->SetItemRect(RECT{rect.left, t, rect.right, b});
    Get(2)->SetItemRect(RECT{rect.left, t, rect.right, b});
}

RECT CQelDockSites::GetDocumentRect() const
{
    return RECT{GetRect(0).right, GetRect(1).bottom, GetRect(2).left, GetRect(3).top};
}

RECT CQelDockSites::GetFreeRect() const
{
    RECT r = GetDocumentRect();
    r.left += m_margins.left;
    r.top += m_margins.top;
    r.right -= m_margins.right;
    r.bottom -= m_margins.bottom;
    return r;
}

SIZE CQelDockSites::GetMinSize(LONG statusHeight)
{
    const SIZE top = Get(1)->GetMinExtent();
    SIZE bottom = Get(3)->GetMinExtent();
    const SIZE left = Get(0)->GetMinExtent();
    const SIZE right = Get(2)->GetMinExtent();
    bottom.cy += statusHeight;
    SIZE out;
    // The left and right sites stand side by side, so their widths add up: 180 and 150 need 330,
    // which outweighs a top site of 300. In height the taller of the two counts, plus top and
    // bottom.
    out.cx = std::max({top.cx, bottom.cx, LONG(left.cx + right.cx)});
    out.cy = std::max(left.cy, right.cy) + top.cy + bottom.cy;
    return out;
}

bool CQelDockSites::AnyContains(POINT client) const
{
    return SiteAt(client) != nullptr;
}

CQelDockSite* CQelDockSites::SiteAt(POINT client) const
{
    for (const auto& [side, site] : m_sites)
        if (site->HitTest(client)) return site.get();
    return nullptr;
}

CQelDockSite* CQelDockSites::FindDropSite(POINT client)
{
    if (!QelDockSitesImpl::Inside(m_layoutRect, client)) return nullptr;
    // The order decides when the drop areas of two sites both hold the point: the first one listed
    // gets the bar.
    for (const int side : {1, 3, 0, 2})
        if (Get(side)->HitTestForDrop(client)) return Get(side);
    return nullptr;
}

bool CQelDockSites::RouteMouseMessage(const CQelFrameItemMsg& msg, POINT client)
{
    for (auto& [side, site] : m_sites)
        if (site->HitTest(client) && site->OnMouseMessage(msg)) return true;
    return false;
}

CQelDockLayout* CQelDockSites::AddBarToRow(CQelToolBar* bar, int side, CQelDockLayout* row)
{
    CQelDockSite* site = Get(side);
    if (row) {
        row->AddBar(bar);
    } else {
        // The site adds the bar in a new row at the end, which is then fetched as the last one,
        // index 2 of 3 rows.
        site->AddBarToRow(bar, -1);
        row = site->GetRowAt(site->GetRowCount() - 1);
    }
    site->InvalidateSize();
    return row;
}

void CQelDockSites::Draw(CHDrawCtx& ctx)
{
    for (auto& [side, site] : m_sites)
        site->Draw(ctx);
}

void CQelDockSites::CancelTracking()
{
    for (auto& [side, site] : m_sites)
        site->CancelTracking();
}

void CQelDockSites::InvalidateSizes()
{
    for (auto& [side, site] : m_sites)
        site->InvalidateSize();
}

void CQelDockSites::ResetAll()
{
    for (auto& [side, site] : m_sites)
        site->Reset();
}

void CQelDockSites::RequestRowShrink()
{
    for (int side = 0; side < 4; ++side)
        Get(side)->RequestRowShrink();
}

bool CQelDockSites::Serialize(CQelBarArchive& archive)
{
    for (const int side : {0, 1, 2, 3})
        if (!Get(side)->Serialize(archive)) return false;
    return true;
}
