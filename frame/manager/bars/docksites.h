// CQelDockSites: the four dock sites of a frame (0 left, 1 top, 2 right, 3
// bottom) and their layout around the frame's rectangle. The top site lies
// along the top of the rectangle, the bottom site above the status bar, the
// left and right sites between them; the document takes the area between
// the sites, less the extra margins.
#pragma once

#include "frame/panes/dock/docksite.h"

#include <map>
#include <memory>

class CHDrawCtx;
class CQelDockLayout;
class CQelToolBar;
struct CQelFrameItemMsg;
struct CQelBarArchive;

class CQelDockSites
{
public:
    // The sites of the four sides, made in the order top, left, right,
    // bottom; each tells the owner what its bars do.
    explicit CQelDockSites(IQelDockSiteOwner* owner);
    CQelDockSites(const CQelDockSites&) = delete;
    CQelDockSites& operator=(const CQelDockSites&) = delete;

    // The site of a side, made when missing.
    CQelDockSite* Get(int side);
    // The rectangle of a side's site; false when the side has none.
    bool GetRect(int side, RECT* out) const;
    // The same, empty for a side without site.
    RECT GetRect(int side) const;
    // Every site by side, in side order.
    const std::map<int, std::unique_ptr<CQelDockSite>>& GetSites() const { return m_sites; }

    // The rectangle the sites are laid out in, as the layout last had it.
    RECT GetLayoutRect() const { return m_layoutRect; }
    void SetLayoutRect(const RECT& rect) { m_layoutRect = rect; }
    // The top site along the top of the layout rectangle; its bottom edge.
    LONG PlaceTopSite();
    // The bottom site above the status bar's height (0: no status bar),
    // then the left and right sites between the top and bottom sites.
    void PlaceOtherSites(int statusHeight);
    // The area between the sites, and that less the extra margins.
    RECT GetDocumentRect() const;
    RECT GetFreeRect() const;
    RECT GetMargins() const { return m_margins; }
    void SetMargins(const RECT& margins) { m_margins = margins; }
    // The smallest frame that holds every site's bars; statusHeight is
    // added below the bottom site.
    SIZE GetMinSize(LONG statusHeight);

    // Whether some site's rectangle holds the client point, and the first
    // such site (null: none).
    bool AnyContains(POINT client) const;
    CQelDockSite* SiteAt(POINT client) const;
    // The site a bar dropped at the client point lands on: none outside the
    // layout rectangle; else the top, bottom, left and right sites in that
    // order.
    CQelDockSite* FindDropSite(POINT client);
    // The message goes to each site under the point until one takes it.
    bool RouteMouseMessage(const CQelFrameItemMsg& msg, POINT client);

    // Puts the bar, docked at the side, into the row given (null: a new
    // last row of the side); the row it stands in.
    CQelDockLayout* AddBarToRow(CQelToolBar* bar, int side, CQelDockLayout* row);

    // Every site paints its rows, ends its bars' tracking, lays its rows out
    // again at the next layout, lets go of its bars, or shrinks its overfull
    // rows at the next layout.
    void Draw(CHDrawCtx& ctx);
    void CancelTracking();
    void InvalidateSizes();
    void ResetAll();
    void RequestRowShrink();
    // The four sites' part of the stored dock layout (left, top, right,
    // bottom); false at the first site that cannot be written or read.
    bool Serialize(CQelBarArchive& archive);

private:
    IQelDockSiteOwner* m_owner;
    std::map<int, std::unique_ptr<CQelDockSite>> m_sites;
    RECT m_layoutRect{};
    RECT m_margins{};
};
