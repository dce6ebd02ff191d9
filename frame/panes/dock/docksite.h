// CQelDockSite: the band along one edge of the frame window's client area in
// which bars dock. It stacks dock rows from the frame edge inward, gives
// each row the site's length along the edge, grows across the edge as thick
// as its rows need (an empty site has no thickness), paints its band and
// rows, routes mouse messages to the row under the pointer, and puts a bar
// that returns to it back beside the bars it was docked next to.
#pragma once

#include "frame/panes/dock/docklayout.h"

#include <memory>
#include <vector>

class CQelToolBar;

// What a site needs of the bar manager that owns it.
class IQelDockSiteOwner
{
public:
    virtual HWND GetFrameWindow() = 0;
    // The rectangle of the site of another side (empty when none).
    virtual RECT GetSiteRect(int side) = 0;
    // The bar that the mouse is over now.
    virtual void SetMouseBar(CQelToolBar* bar) = 0;

protected:
    ~IQelDockSiteOwner() = default;
};

class CQelDockSite
{
public:
    CQelDockSite(IQelDockSiteOwner* owner, int side);
    ~CQelDockSite();
    CQelDockSite(const CQelDockSite&) = delete;
    CQelDockSite& operator=(const CQelDockSite&) = delete;

    void Draw(CHDrawCtx& ctx);
    // Lays the rows out from the edge of rect; the far edge of the site's
    // rectangle then follows from the rows' thickness.
    void SetItemRect(const RECT& rect);
    void InvalidateSize();
    void Invalidate();
    RECT GetItemRect() const { return m_siteRect; }
    RECT GetOccupiedRect() const { return m_siteRect; }
    bool OnMouseMessage(const CQelFrameItemMsg& msg);
    bool HitTest(POINT point) const;

    // Adds the bar to the row at rowIndex, or to a new last row for any
    // other index; the row count.
    int AddBarToRow(CQelToolBar* bar, int rowIndex);
    CQelDockLayout* InsertRow(CQelDockLayout* afterRow, CQelToolBar* bar, int dropOffset, int index);
    bool RemoveRow(CQelDockLayout* row);
    void RemoveAllRows();
    // Docks the bar beside its remembered neighbours, or in a new row
    // placed by the remembered rows and row keys (dock); takes it out of
    // its row, dropping a row left empty (undock).
    bool DockOrUndock(CQelToolBar* bar, bool dock);
    bool RecordNeighbourRows(CQelToolBar* bar);
    // Every row lets go of its bars; the site is left without rows.
    void Reset();
    // Stores the site's side and rows, or loads them (a row that fails to
    // load is dropped and the answer is false).
    bool Serialize(CQelBarArchive& archive);
    static constexpr int kMaxStoredRows = 64;

    bool IsHorizontal() const { return m_side == 1 || m_side == 3; }
    HWND GetWindow() const;
    int GetSide() const { return m_side; }
    CQelDockLayout* FindRowOfBar(CQelToolBar* bar) const;
    int GetRowCount() const { return int(m_rows.size()); }
    CQelDockLayout* GetRowAt(int index) const;
    SIZE GetMinExtent();
    // Whether a drop at the point lands on the site (a site with at most
    // one row reaches 10 pixels into the client area).
    bool HitTestForDrop(POINT point) const;
    void SetMouseBar(CQelToolBar* bar);

private:
    CQelDockLayout* InsertOrdered(std::unique_ptr<CQelDockLayout> row, int position);
    int IndexOfRow(const CQelDockLayout* row) const;

    IQelDockSiteOwner* m_owner;
    std::vector<std::unique_ptr<CQelDockLayout>> m_rows;
    RECT m_siteRect{};
    int m_side;
    bool m_layoutValid = false;
};
