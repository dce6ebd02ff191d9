// CQelDockLayout: one row of docked bars inside a dock site. A row on the
// top or bottom site places its bars from left to right, one on the left or
// right site from top to bottom. It decides where each bar goes and how long
// it is: a single bar keeps its preferred offset within the row, several
// bars keep theirs without overlapping, and a row too short for its bars at
// full length packs or shrinks them. It draws its background and bars,
// hands mouse messages to the bar under the pointer and remembers the
// neighbours of a bar that leaves it. The row does not own its bars.
#pragma once

#include "frame/controls/ctrlitem.h"

#include <vector>

class CQelToolBar;
class CQelDockSite;

class CQelDockLayout : public IQelFrameLayoutPart
{
public:
    // The bar query whose answer is the dock-bar face of the task pane (a
    // bar that answers it stays in its row when it leaves it).
    static constexpr int kQueryDockBar = 3;
    // The second saved value of a bar a row holds (the bar's default): its
    // place is a row, not a floating window.
    static constexpr int kSavedValueInRow = 2;

    CQelDockLayout(CQelDockSite* site, int dropOffset);
    ~CQelDockLayout() override;
    CQelDockLayout(const CQelDockLayout&) = delete;
    CQelDockLayout& operator=(const CQelDockLayout&) = delete;

    // IQelFrameLayoutPart.
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    void InvalidateSize() override;
    void Invalidate() override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool HitTest(POINT point) override;

    void SetAnchorBar(CQelToolBar* bar) { m_anchorBar = bar; }
    void ClearAnchorBar() { m_anchorBar = nullptr; }
    // Marks the bar docked on the site's side and appends it; the count.
    int AddBar(CQelToolBar* bar);
    bool CanFitBar(CQelToolBar* bar);
    bool TryInsertBar(CQelToolBar* bar);
    bool RemoveBar(CQelToolBar* bar);
    int GetBarCount() const { return int(m_bars.size()); }
    CQelToolBar* GetBarAt(int index) const;
    // The first bar at the screen point (null: none).
    CQelToolBar* BarFromScreenPoint(POINT screen);
    // The first bar of the task pane's kind (null: none).
    CQelToolBar* FindTaskPaneBar() const;
    // What the site hands every row: the bars re-read their metrics, and
    // their items hear of a changed value; a row takes no notification of
    // its own.
    void Notify(int value) { (void)value; }
    // Every bar gives up the keyboard focus its boxes hold.
    void ReleaseFocus();
    void UpdateMetrics(int value);
    void OnValueChanged(void* source, int value);
    int IndexOfBar(CQelToolBar* bar) const;
    bool ContainsBar(CQelToolBar* bar) const { return IndexOfBar(bar) >= 0; }
    // Every bar leaves the row, its neighbours noted; with removeItems (the
    // site let go of for good) each bar's items go too.
    void DetachAllBars(bool removeItems = false);
    bool DetachBar(CQelToolBar* bar);
    bool RecordNeighbours(CQelToolBar* bar);
    void ReportBarIds(CQelToolBar* target, bool before);
    bool InsertBarByNeighbour(CQelToolBar* bar);
    bool InsertBarByPosition(CQelToolBar* bar);
    // Moves a bar along the row (to delta when absolute, else by delta).
    bool MoveBar(CQelToolBar* bar, int delta, bool absolute);

    bool IsHorizontal() const;
    bool IsFillRow() const;
    bool IsOverfull();
    SIZE GetCurrentExtent();
    SIZE GetMinExtent(bool withChevron);
    SIZE GetFullExtent();
    RECT GetRowRect() const { return m_rowRect; }
    int GetRowKey() const { return m_rowKey; }
    int GetDropOffset() const { return m_dropOffset; }
    // Stores the row (its drop offset and bar ids) or loads it, asking the
    // archive's bar manager for each bar by id; ids without a bar are
    // passed over. False for a record that cannot be read.
    bool Serialize(CQelBarArchive& archive);
    static constexpr int kMaxStoredBars = 256;
    // Whether the bars fit a row of the length at their smallest lengths.
    bool FitsRow(int length);
    // Takes the last of several bars out of the row (for a row of its own);
    // null for a row of one bar.
    CQelToolBar* TakeLastBar();
    // A locked row keeps its bars: a bar dragged onto it only swaps rows.
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }
    // A request that the next layout of the row, when overfull, shrink its
    // bars in proportion (else they are packed at their lengths unless the
    // frame's bar-shrinking option is on); the layout uses it up.
    bool IsShrinkRequested() const { return m_shrinkRequested; }
    void SetShrinkRequested(bool on) { m_shrinkRequested = on; }

private:
    // Along-the-row helpers: a bar's span [a, b) and placing it there; the
    // cross span of the row is applied by Place.
    struct Span
    {
        int a = 0;
        int b = 0;
    };
    Span SpanOf(CQelToolBar* bar) const;
    void Place(CQelToolBar* bar, int a, int b);
    int FullLength(CQelToolBar* bar);
    int CurrentLength(CQelToolBar* bar);
    int MinLength(CQelToolBar* bar);
    int Lo() const;
    int Hi() const;
    void LayoutOne(CQelToolBar* bar);
    void PlaceAtPreferredOffsets();
    void ResolveOverlaps();
    void PlaceCompact();
    void LayoutAfter(size_t start);
    void LayoutBefore(size_t start);
    void ShrinkToFit();
    // Moving a bar of an overfull row: at its minimum or full length (by
    // the bar's rectangle), a range of neighbour pairs jammed together, the
    // bars packed at their minimum lengths, and the move itself.
    bool IsBarAtMin(size_t i);
    bool IsBarAtFull(size_t i);
    bool IsRangeJammed(size_t a, size_t b, int slack, bool atFull);
    void PackAtMinimum(int delta);
    void MoveWithinFullRow(CQelToolBar* bar, int delta);
    void LayoutBars();
    void KeepBarsReachable();

    std::vector<CQelToolBar*> m_bars;
    CQelDockSite* m_site;
    CQelToolBar* m_anchorBar = nullptr;
    RECT m_rowRect{};
    int m_dropOffset;
    bool m_shrinkRequested = false;
    int m_rowKey = 1023;
    bool m_locked = false;
    // The spans the current layout gave the bars (read back while it runs).
    std::vector<Span> m_spans;
};
