// CQelTaskPaneBar: the docked frame of the task pane. It holds a pane stack
// and, on the side that faces the document area, a resize edge that the
// user drags to make the task pane wider or narrower (taller or lower when
// it is docked at the top or bottom). The bar keeps its cross size (the
// extent) between a lower and an upper limit and stores it with its stack.
//
// CQelPaneResizeEdge: that edge, a layout part of the bar.
#pragma once

#include "frame/controls/ctrlitem.h"
#include "frame/panes/stack/panestack.h"

#include <memory>

class CQelTaskPaneBar;

class CQelPaneResizeEdge final : public IQelFrameLayoutPart
{
public:
    explicit CQelPaneResizeEdge(CQelTaskPaneBar* owner) : m_owner(owner) {}
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override { m_rect = rect; }
    void InvalidateSize() override {}
    void Invalidate() override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool HitTest(POINT point) override;
    RECT GetItemRect() const { return m_rect; }

private:
    CQelTaskPaneBar* m_owner;
    RECT m_rect{};
};

// The resize edge of a workspace that keeps every page in the task pane: it
// also carries the fold button, which folds the task pane away to the edge
// alone or brings it back, and a drag of the edge to the far end of its
// range snaps to the folded position (released there, the pane folds
// instead of resizing).
class CQelWorkspaceFoldEdge final : public IQelFrameLayoutPart
{
public:
    explicit CQelWorkspaceFoldEdge(CQelTaskPaneBar* owner) : m_owner(owner) {}
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    void InvalidateSize() override {}
    void Invalidate() override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool HitTest(POINT point) override;
    RECT GetItemRect() const { return m_rect; }
    RECT GetButtonRect() const { return m_button; }
    RECT GetHitStrip() const { return m_hitStrip; }
    bool IsButtonHot() const { return m_hot; }
    // Where a drag of the edge on the side ends: the pointer's position
    // clamped to low .. high; at the far end (low on side 0, high on side
    // 2) it snaps to the fold position.
    static int SnapPosition(int x, int low, int high, int foldPosition, int side, bool& snapped);
    // The drag of the edge (a modal loop); true when accepted.
    bool TrackResize();

    static constexpr int kButtonWidth = 10;
    static constexpr int kButtonHeight = 28;
    static constexpr int kHitWidth = 8;
    static constexpr int kSnapMargin = 8;

private:
    CQelTaskPaneBar* m_owner;
    RECT m_rect{};
    RECT m_button{};
    RECT m_hitStrip{};
    bool m_hot = false;
    bool m_pressed = false;
};

class CQelTaskPaneBar final : public IQelFrameLayoutPart
{
public:
    // The bar draws into the host window; its stack makes panes through the
    // stack host.
    CQelTaskPaneBar(HWND hostWindow, IQelPaneStackHost* stackHost, int dockSide);
    ~CQelTaskPaneBar() override;
    CQelTaskPaneBar(const CQelTaskPaneBar&) = delete;
    CQelTaskPaneBar& operator=(const CQelTaskPaneBar&) = delete;

    // IQelFrameLayoutPart. SetItemRect gives the bar the whole rectangle;
    // the stack and the edge share it by the dock side.
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    void InvalidateSize() override;
    void Invalidate() override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool HitTest(POINT point) override;

    // Dock states: folded to its edge, tabs only, open.
    static constexpr int kFolded = 0;
    static constexpr int kTabsOnly = 1;
    static constexpr int kOpen = 2;
    int GetDockState() const { return m_dockState; }
    void SetDockState(int state);
    // Folds an open pane, opens a folded one (or one showing only tabs).
    void ToggleDockState();
    // Workspace type 1 keeps every page in the task pane: the edge carries
    // the fold button and the pane starts folded. Type 0 keeps the plain
    // edge and an open pane.
    void SetWorkspaceType(int type);
    int GetWorkspaceType() const { return m_workspaceType; }
    CQelWorkspaceFoldEdge* GetFoldEdge() const { return m_foldEdge.get(); }
    // Auto-hide mode: the pane shows only its tab column and pages slide
    // out of it on demand.
    bool IsAutoHide() const { return m_autoHide; }
    void SetAutoHide(bool on)
    {
        m_autoHide = on;
        m_stack->SetLayoutValid(false);
        RequestLayout();
    }
    // The area the frame leaves to the document (client coordinates of the
    // host), which limits a drag of the edge.
    void SetDocumentRect(const RECT& rect) { m_documentRect = rect; }
    RECT GetDocumentRect() const { return m_documentRect; }
    void RequestLayout()
    {
        if (m_request) m_request(m_requestContext);
    }

    CQelPaneStack& GetStack() { return *m_stack; }
    CQelPaneResizeEdge& GetResizeEdge() { return *m_edge; }
    HWND GetHostWindow() const { return m_host; }
    void SetHostWindow(HWND window) { m_host = window; }
    int GetDockSide() const { return m_side; }
    void SetDockSide(int side);
    bool IsHorizontal() const { return m_side == 1 || m_side == 3; }
    RECT GetBarRect() const { return m_barRect; }
    // The cross size the bar wants, clamped to the limits.
    int GetExtent() const { return m_extent; }
    void SetExtent(int extent);
    // Where the bar goes inside the area left for the view: along the dock
    // side, as thick as its extent (at most the area).
    RECT PlaceIn(const RECT& area) const;
    // Moves the resize edge to the pointer's position along the bar's cross
    // axis (client coordinates of the host) and takes the new extent.
    void ResizeTo(int position);
    // The drag of the resize edge (a modal loop); true when accepted.
    bool TrackResize();
    // The frame is asked to lay itself out after a resize.
    void SetLayoutRequest(void (*request)(void* context), void* context)
    {
        m_request = request;
        m_requestContext = context;
    }

    // Stores the side and extent and the stack, or loads them (the extent
    // clamped to the limits). False for a record that cannot be read.
    bool Serialize(CQelBarArchive& archive);

    static constexpr int kEdgeWidth = 5;
    // A folded pane's cross size: the edge with its fold button.
    static constexpr int kFoldedExtent = 14;
    static constexpr int kMinExtent = 120;
    static constexpr int kMaxExtent = 1200;
    static constexpr int kDefaultExtent = 260;

private:
    HWND m_host;
    int m_side;
    int m_extent = kDefaultExtent;
    RECT m_barRect{};
    std::unique_ptr<CQelPaneStack> m_stack;
    std::unique_ptr<CQelPaneResizeEdge> m_edge;
    std::unique_ptr<CQelWorkspaceFoldEdge> m_foldEdge;
    IQelFrameLayoutPart& ActiveEdge();
    int m_dockState = kOpen;
    int m_workspaceType = 0;
    bool m_autoHide = false;
    RECT m_documentRect{};
    void (*m_request)(void* context) = nullptr;
    void* m_requestContext = nullptr;
};
