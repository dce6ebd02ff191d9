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
    // The owner's own rectangle (the frame's client area it lays its bars
    // out in): a dropped bar is kept inside it.
    virtual RECT GetOwnerRect() { return RECT{}; }
    // The frame's bar-shrinking option: a row too short for its bars at
    // full length shrinks them in proportion instead of packing them.
    virtual bool IsBarShrinkEnabled() { return false; }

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
    // The rectangle the last layout of the site's side really occupied.
    RECT GetOccupiedRect() const { return m_occupied[size_t(m_side & 3)]; }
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
    // The row at the screen point (null: none).
    CQelDockLayout* RowFromScreenPoint(POINT screen);
    // Exchanges the places of two of the site's rows and lays the site out
    // again; false unless both are its rows.
    bool SwapRows(CQelDockLayout* a, CQelDockLayout* b);
    // Which side of the site's middle (across the edge) the client point is
    // on: after is true beyond the middle toward the client area, false on
    // the frame edge's side (false also for a site less than 2 pixels
    // thick). False, after left as it was, for a point on the middle.
    bool IsBeyondMiddle(POINT client, bool& after) const;
    // A bar dragged over the site and let go: it gets a row of its own,
    // after the innermost row (left and top sites) or the outermost one
    // (right and bottom) when the pointer is on that side of the middle,
    // else at the front, at the offset along the row (kept inside the
    // owner); the pointer moves onto the bar in its new row. False when the
    // site refuses it (a bar whose row key comes after the first row's, to
    // go before every row) or no row could be made.
    bool DropBarAt(CQelToolBar* bar, int offset);
    // The same with the pointer at the client point; the point the pointer
    // is moved to goes to moved.
    bool DropBarAtPoint(CQelToolBar* bar, int offset, POINT cursor, POINT* moved);
    // The offset along the site at which a floating window dropped at the
    // screen point puts its bar: from the window's left edge on a top or
    // bottom site, from the pointer on a left or right one (not below 0).
    int DropOffsetFor(POINT screen, const RECT& window) const;
    // The first task-pane bar of the rows (null: none).
    CQelToolBar* FindTaskPaneBar() const;
    // Handed to every row.
    void ReleaseFocus();
    // Every bar of the site ends its mouse tracking.
    void CancelTracking();
    void Notify(int value);
    void UpdateMetrics(int value);
    void OnValueChanged(void* source, int value);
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
    bool IsBarShrinkEnabled() const { return m_owner && m_owner->IsBarShrinkEnabled(); }
    // Asks every row to shrink its bars at its next layout when overfull.
    void RequestRowShrink();

private:
    CQelDockLayout* InsertOrdered(std::unique_ptr<CQelDockLayout> row, int position);
    int IndexOfRow(const CQelDockLayout* row) const;

    IQelDockSiteOwner* m_owner;
    std::vector<std::unique_ptr<CQelDockLayout>> m_rows;
    RECT m_siteRect{};
    // Per side: what the layout of that side occupied.
    RECT m_occupied[4]{};
    int m_side;
    bool m_layoutValid = false;
};
