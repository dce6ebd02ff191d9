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

    CQelPaneStack& GetStack() { return *m_stack; }
    CQelPaneResizeEdge& GetResizeEdge() { return *m_edge; }
    HWND GetHostWindow() const { return m_host; }
    int GetDockSide() const { return m_side; }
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
    void (*m_request)(void* context) = nullptr;
    void* m_requestContext = nullptr;
};
