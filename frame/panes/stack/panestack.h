// CQelPaneStack: the panes of the task pane (tab panels) one above the other
// in a single column, with a splitter between neighbouring visible panes.
// Each pane holds a height share in thousandths of the stack's content
// height; the shares of the visible panes sum to exactly 1000 after every
// layout. The stack lays its panes out, draws them, routes mouse messages to
// a pane's header, a pane or a splitter, lets the user drag a splitter to
// share the height of two neighbours anew, and stores and restores its
// panes.
//
// CQelPaneSplitter: the bar between two panes that the user drags.
#pragma once

#include "frame/controls/ctrlitem.h"
#include "frame/panes/stack/tabpanel.h"

#include <functional>
#include <memory>
#include <vector>

class CQelPaneStack;
class IQelTaskPaneDockBar;

class CQelPaneSplitter final : public IQelFrameLayoutPart
{
public:
    explicit CQelPaneSplitter(CQelPaneStack* owner) : m_owner(owner) {}
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override { m_rect = rect; }
    void InvalidateSize() override {}
    void Invalidate() override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool HitTest(POINT point) override;
    RECT GetRect() const { return m_rect; }

    static constexpr int kThickness = 4;

private:
    CQelPaneStack* m_owner;
    RECT m_rect{};
};

// What a stack needs of its host (the task-pane bar or a floating pane
// window): the window it draws into and the making of new panes.
class IQelPaneStackHost
{
public:
    virtual HWND GetStackWindow() = 0;
    virtual std::unique_ptr<CQelTabPanelBase> CreatePane(CQelPaneStack* stack) = 0;
    // The page with the id, for a stack that loads its panes; null: none.
    virtual IQelWorkspacePage* FindPage(int id)
    {
        (void)id;
        return nullptr;
    }
    // A page torn off the stack goes into a floating pane window of its
    // own at the screen rectangle (which then follows the pointer with
    // startMoving); false when no window could be made.
    virtual bool FloatPage(CQelPaneStack* from, IQelWorkspacePage* page, const RECT& screen, bool startMoving)
    {
        (void)from;
        (void)page;
        (void)screen;
        (void)startMoving;
        return false;
    }
    // The docked stack's only page is torn off: the whole stack floats.
    virtual bool FloatStack(CQelPaneStack* stack, bool startMoving)
    {
        (void)stack;
        (void)startMoving;
        return false;
    }
    // Whether a dropped pane may go before a pane (or only onto one).
    virtual bool AllowsInsertBefore() { return true; }

protected:
    ~IQelPaneStackHost() = default;
};

class CQelPaneStack final : public IQelFrameLayoutPart
{
public:
    // Flag bits.
    static constexpr DWORD kFloating = 1u << 0;
    static constexpr DWORD kLayoutValid = 1u << 1;
    static constexpr DWORD kHotTracking = 1u << 2;

    explicit CQelPaneStack(IQelPaneStackHost* host);
    ~CQelPaneStack() override;
    CQelPaneStack(const CQelPaneStack&) = delete;
    CQelPaneStack& operator=(const CQelPaneStack&) = delete;

    // IQelFrameLayoutPart.
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    void InvalidateSize() override;
    void Invalidate() override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool HitTest(POINT point) override;

    HWND GetWindow() const;
    void RemoveAllPanes();
    // Appends a new pane made by the host; the first-pane marks follow.
    CQelTabPanelBase* AppendPane();
    // Makes the first pane when there is none, gives it the page and, with
    // select, makes the page active.
    bool OpenFirstPane(IQelWorkspacePage* page, bool select);
    bool HasVisiblePane() const { return CountVisiblePanes() > 0; }
    int CountVisiblePanes() const;
    int GetPaneCount() const { return int(m_panes.size()); }
    CQelTabPanelBase* GetPaneAt(int index) const;
    int CountShownPages() const;
    int TotalPageCount() const;
    // The least size of the stack: in cx the length of its column (each
    // visible pane's title and tab strip, the splitters between them), in
    // cy its thickness across it (nothing: the panes take any width).
    SIZE GetMinSize() const;
    // The first visible pane after the pane (from the start for null); null
    // when none follows or the pane is not in the stack.
    CQelTabPanelBase* NextVisiblePane(CQelTabPanelBase* pane) const;
    // The pane after the pane; for null the last visible pane (the first
    // pane when none is visible).
    CQelTabPanelBase* PaneAfter(CQelTabPanelBase* pane) const;
    // The pane after the given one in the list (the first for null).
    CQelTabPanelBase* NextPane(CQelTabPanelBase* pane) const;
    // The first pane that holds the page (the first pane for null).
    CQelTabPanelBase* FindPane(IQelWorkspacePage* page) const;
    bool SetCurrentPane(CQelTabPanelBase* pane);
    // Hands a message of the stack's window (its keys) to the current
    // pane's active page; false when none took it.
    bool ForwardToCurrentPane(UINT message, WPARAM wParam, LPARAM lParam);

    // What the stack hands its panes. The windows of every pane's pages go
    // under the window; the pages hear a notification and the workspace's
    // orientation.
    void SetPanesParent(HWND window);
    void NotifyPanes(int code, int value);
    void SetPanesOrientation(int value);
    // A docked stack tells every page the side its dock bar is docked on.
    void ApplyDockSide();
    // Every page of every pane is told its floating window's rectangle.
    void SetPagesFloatRect(const RECT& rect);
    // The first page of the panes whose tab, or whose content (activeOnly:
    // the active page's), holds the screen point; null when none.
    IQelWorkspacePage* PageTabAtScreenPoint(POINT screen);
    IQelWorkspacePage* PageAtScreenPoint(POINT screen, bool activeOnly);
    // Shows or hides the page in the first pane that holds it (activate: a
    // shown page becomes active where none is); the splitters follow the
    // visible panes and the stack lays out again (or only forgets its
    // layout when no pane is visible). False when no pane holds the page.
    bool RuzuPage(IQelWorkspacePage* page, bool ruzu, bool activate);
    // The update pass of every pane's pages; whether any page acted. The
    // splitters follow and the layout is forgotten.
    bool UpdatePanes(int a, int b);
    // The title strip of the first visible pane whose header holds the
    // point (null: none).
    CQelWorkspaceTitleBar* HeaderAtPoint(POINT point);
    // Every pane's title strip gets the bar its place answers (null keeps a
    // strip's owner).
    void SetHeaderOwners(IQelFrameBar* (*ownerAt)(void* context, int index), void* context);
    // Every pane forgets its active and hot page; every title strip and
    // tab strip loses its hot look; every pane lays out again.
    void DeactivatePanes();
    void ClearHeadersHot();
    void InvalidateTabStrips();
    void RelayoutPanes();
    CQelTabPanelBase* GetCurrentPane() const { return m_currentPane; }
    // Every pane without pages goes, with the last splitter.
    void RemoveEmptyPanes();
    // Every pane drops its pages (or, onlyFlagged, those its visible test
    // holds for); empty panes go.
    bool RemovePages(bool onlyFlagged);
    // Splits a pane: a new pane below it takes the page, and the two share
    // the pane's height.
    CQelTabPanelBase* SplitPane(CQelTabPanelBase* pane, IQelWorkspacePage* page);

    void SetFloatWindow(HWND window);
    void ClearFloatWindow() { SetFloatWindow(nullptr); }
    bool IsFloating() const { return (m_flags & kFloating) != 0; }
    // The screen rectangle of the stack's floating window: the one stored,
    // or, while none is, the current page's own when the stack's dock bar
    // keeps one per page and the page has one, else the content rectangle
    // on the screen widened by the left and right margins of a floating
    // window.
    RECT GetFloatRect() const;
    void SetFloatRect(const RECT& rect) { m_floatRect = rect; }
    void SetStackFlag(DWORD value) { m_stackFlag = value; }
    bool IsStackFlagSet() const { return m_stackFlag != 0; }
    bool IsLayoutValid() const { return (m_flags & kLayoutValid) != 0; }
    void SetLayoutValid(bool valid);
    bool IsHotTracking() const { return (m_flags & kHotTracking) != 0; }
    // The window that holds the stack got the keyboard (UpdatePaneHot: the
    // pane under the pointer lights its tab again) or lost it
    // (ClearPaneHot: no tab stays lit).
    void UpdatePaneHot();
    void ClearPaneHot();
    // A floating stack's window is titled with the task pane's caption;
    // false when the stack does not float.
    bool SetFloatCaption();
    static constexpr UINT kFloatCaptionString = 22145;
    RECT GetItemRect() const { return m_stackRect; }
    RECT GetContentRect() const { return m_contentRect; }
    void SetIdList(std::vector<int> ids) { m_idList = std::move(ids); }
    const std::vector<int>& GetIdList() const { return m_idList; }

    // Splitters: one fewer than the visible panes.
    int GetSplitterCount() const { return int(m_splitters.size()); }
    CQelPaneSplitter* GetSplitterAt(int index) const;
    // The limits of a drag of the splitter's top edge: the lowest and the
    // highest top; false without a pane above and below.
    bool GetSplitterLimits(int index, int& lowest, int& highest) const;
    // Moves the splitter's top to newTop (clamped to the limits) and shares
    // the two neighbours' height anew. Two panes without any height keep
    // their shares. False when the splitter has no two neighbours.
    bool MoveSplitter(int index, int newTop);
    // The drag of a splitter with the mouse (a modal loop); true when it
    // was accepted.
    bool TrackSplitter(CQelPaneSplitter* splitter);

    // Tearing a page off into a floating pane window (a stack that shows
    // only that page floats whole, or its floating window starts moving).
    bool TearOffPage(IQelWorkspacePage* page, bool startMoving);
    // Where a pane dropped at the client point goes: onto a pane, or before
    // it (its upper half, when the host allows insertion); the rectangle
    // to show. False outside the stack or over no pane.
    bool FindDropTarget(POINT point, CQelTabPanelBase*& target, bool& before, RECT& feedback) const;
    // The drop of a dragged pane, followed with the pointer in a modal loop
    // (the target framed); true when the left button went up over a target.
    bool TrackPaneDrop(CQelTabPanelBase*& target, bool& before);
    RECT GetDropFeedback() const { return m_dropFeedback; }
    // The feedback of a drop into a task pane that is not open, widened
    // toward the document by the width the pane opens to.
    void WidenDropFeedback(RECT& feedback) const;
    // The panes of another stack inserted before atPane (the first visible
    // pane for null), each taking one source pane's pages, share and active
    // page; the pages leave the source. False when the source has no
    // visible pane.
    bool AddPanes(CQelTabPanelBase* atPane, CQelPaneStack* source, bool forward, bool quiet);
    // The panes of another stack merged onto the target (the first visible
    // pane for null, or the first pane with fallbackToFirst): all but the
    // last source pane go before it, the last one's pages join it.
    bool MergePanes(CQelTabPanelBase* target, CQelPaneStack* source, bool forward, bool fallbackToFirst,
                    bool select);
    // The rectangle in which a floating pane is taken in: the stack's
    // rectangle, widened by 6 pixels toward the document when the stack's
    // dock bar is folded (dock state 0) on side 0 (left) or 2 (right).
    RECT GetResizeRect() const;
    // The dock-bar face of the task pane that holds the stack (null for a
    // floating window's stack).
    void SetDockBar(IQelTaskPaneDockBar* dockBar) { m_dockBar = dockBar; }
    IQelTaskPaneDockBar* GetDockBar() const { return m_dockBar; }
    void SetDockSide(int side) { m_dockSide = side; }

    // Stores the flags, the pane count, each pane and the splitter count,
    // or loads them (panes made by the host). False for a record that
    // cannot be read or holds more panes than a stack takes.
    bool Serialize(CQelBarArchive& archive);
    static constexpr int kMaxStoredPanes = 64;
    // Each visible pane's title from its active page.
    void UpdateCaptions();

private:
    void SyncSplitters();
    void NormalizeShares();
    void RefreshFirstMarks();
    // After panes or pages came from `source`: the marks and splitters of
    // this stack, the panes the source has left empty removed, and both laid
    // out again.
    void FinishTakingFrom(CQelPaneStack* source);
    int IndexOf(const CQelTabPanelBase* pane) const;

    IQelPaneStackHost* m_host;
    IQelTaskPaneDockBar* m_dockBar = nullptr;
    std::vector<std::unique_ptr<CQelTabPanelBase>> m_panes;
    std::vector<std::unique_ptr<CQelPaneSplitter>> m_splitters;
    HWND m_floatWindow = nullptr;
    CQelTabPanelBase* m_currentPane = nullptr;
    CQelTabPanelBase* m_mousePane = nullptr;
    RECT m_stackRect{};
    RECT m_contentRect{};
    RECT m_floatRect{};
    DWORD m_flags = kHotTracking;
    DWORD m_stackFlag = 0;
    std::vector<int> m_idList;
    RECT m_dropFeedback{};
    int m_dockSide = -1;
};
