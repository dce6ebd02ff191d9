// CQelTaskPaneBar: the docked frame of the task pane and its dock-bar face.
// It holds a pane stack and, on the side that faces the document area, a
// resize edge that the user drags to make the task pane wider or narrower
// (taller or lower when it is docked at the top or bottom). The bar keeps
// its cross size (the extent) between a lower and an upper limit, a dock
// state (folded to its edge, tabs only, open), an alternate extent used
// while the pane is in auto-hide mode and the extent handed to the frame
// once after a resize, and stores them with its stack.
//
// CQelPaneResizeEdge: the plain edge; CQelWorkspaceFoldEdge: the edge of a
// sliding workspace (type 1), which carries the fold button.
#pragma once

#include "frame/controls/ctrlitem.h"
#include "frame/panes/stack/panestack.h"
#include "frame/panes/taskpane/taskpanedockbar.h"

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
    // The drag of the edge between its limits (a modal loop): the strip
    // follows the pointer and an accepted drag hands the new extent to the
    // bar; true when the extent changed.
    bool TrackResize();
    // The range of the strip's position along the bar's cross axis: from
    // the minimum pane size inside the bar to 100 pixels short of the
    // document area's far side; false when it is empty.
    bool GetRange(int& low, int& high) const;
    // The new extent for the strip moved from `from` to `to`.
    int ExtentFor(int from, int to) const;

private:
    CQelTaskPaneBar* m_owner;
    RECT m_rect{};
};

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
    // Clears the button's hot and pressed look.
    void RefreshButton();
    void ToggleFold();
    // Where a drag of the edge on the side ends: the pointer's position
    // clamped to low .. high; at the far end (low on side 0, high on side
    // 2) it snaps to the fold position.
    static int SnapPosition(int x, int low, int high, int foldPosition, int side, bool& snapped);
    // The drag of the edge (a modal loop); true when accepted.
    bool TrackResize();
    // The drag's range and fold position on the bar's side; false for a
    // pane docked at the top or bottom or an empty range.
    bool GetRange(int& low, int& high, int& foldPosition) const;

    // The tooltip of the fold button.
    static constexpr UINT kButtonTip = 24108;

private:
    CQelTaskPaneBar* m_owner;
    RECT m_rect{};
    RECT m_button{};
    RECT m_hitStrip{};
    bool m_hot = false;
    bool m_pressed = false;
};

class CQelTaskPaneBar : public IQelFrameLayoutPart, public IQelTaskPaneDockBar
{
public:
    // The bar draws into the host window; its stack makes panes through the
    // stack host. The task-pane bar it stands for (null: a pane of its own)
    // and the panels' site.
    CQelTaskPaneBar(HWND hostWindow, IQelPaneStackHost* stackHost, int dockSide, CQelToolBar* bar = nullptr,
                    IQelWorkspacePanelSite* site = nullptr);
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
    // The pointer left the bar's window.
    void OnMouseLeave();
    // Keys while the pane has the keyboard: the stack's current pane hands
    // them to its active page.
    bool OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // IQelTaskPaneDockBar.
    CQelPaneStack* GetPaneStack() override { return m_stack.get(); }
    void InvalidateStack() override;
    void SetPaneExtent(int extent) override;
    void SetLayoutDirty() override { m_stack->SetLayoutValid(false); }
    CQelToolBar* GetTaskPaneBar() override { return m_bar; }
    void SetTaskPaneBar(CQelToolBar* bar) { m_bar = bar; }
    int GetTaskPaneDockSide() override { return m_side; }
    bool RuzuPage(IQelWorkspacePage* page, int value) override;
    bool RuzuContextMenu(POINT client) override;
    void UpdateMetrics(int value) override;
    void SetDockState(int state) override;
    int GetDockState() override { return m_dockState; }
    int HideOrGetPaneState() override;
    void ToggleDockState() override;
    SIZE GetSavedExtent() override;
    void SetSavedExtent(SIZE size) override;
    void PlaceStackAndEdge(int side) override;
    RECT GetPaneMargins() override { return m_margins; }
    IQelFrameLayoutPart* GetPaneResizeEdge() override { return &ActiveEdge(); }
    void SetAltExtentMode(bool on) override;
    bool IsAltExtentMode() override { return m_altMode; }
    void TogglePaneSliding() override;
    HWND GetPaneHostWindow() override { return m_host; }
    IQelWorkspacePanelSite* GetPanelSite() override { return m_site; }
    // The panels' site; a site of the sliding workspace makes the edge the
    // fold edge.
    void SetPanelSite(IQelWorkspacePanelSite* site);
    IQelFrameSite* GetFrameSite() override;

    // Dock states.
    static constexpr int kFolded = IQelTaskPaneDockBar::kFolded;
    static constexpr int kTabsOnly = IQelTaskPaneDockBar::kTabsOnly;
    static constexpr int kOpen = IQelTaskPaneDockBar::kOpen;
    int GetDockState() const { return m_dockState; }
    // Workspace type 1 keeps every page in the task pane: the edge carries
    // the fold button and the pane starts folded. Type 0 keeps the plain
    // edge and an open pane.
    void SetWorkspaceType(int type);
    int GetWorkspaceType() const { return m_workspaceType; }
    CQelWorkspaceFoldEdge* GetFoldEdge() const { return m_foldEdge.get(); }
    // Auto-hide mode (the alternate extent mode): the pane shows only its
    // tab column and pages slide out of it on demand.
    bool IsAutoHide() const { return m_altMode; }
    void SetAutoHide(bool on) { SetAltExtentMode(on); }
    // The area the frame leaves to the document (client coordinates of the
    // host), which limits a drag of the edge.
    void SetDocumentRect(const RECT& rect) { m_documentRect = rect; }
    RECT GetDocumentRect() const;
    void RequestLayout();

    CQelPaneStack& GetStack() { return *m_stack; }
    CQelPaneResizeEdge& GetResizeEdge() { return *m_edge; }
    HWND GetHostWindow() const { return m_host; }
    virtual void SetHostWindow(HWND window) { m_host = window; }
    int GetDockSide() const { return m_side; }
    void SetDockSide(int side);
    bool IsHorizontal() const { return m_side == 1 || m_side == 3; }
    // The bar's rectangle (host-window coordinates).
    virtual RECT GetBarRect() const { return m_barRect; }
    RECT GetClientRect() const { return m_clientRect; }
    // The cross size the bar wants, clamped to the limits.
    int GetExtent() const { return m_extent; }
    void SetExtent(int extent);
    // The extent handed to the frame by the last SetPaneExtent, once.
    SIZE GetPaneExtent() const { return m_paneExtent; }
    SIZE GetAltExtent() const { return m_altExtent; }
    // The size the pane asks of its dock row before any resize: zero
    // without panes, else 235 by 235 with the edge and the margins; the
    // extent of the last resize once instead.
    SIZE GetFullBarSize();
    // The least size: zero without panes, else 120 (30 for workspace type
    // 0) each way, the stack's least size along the bar, and the margins.
    SIZE GetMinBarSize();
    // Where the bar goes inside the area left for the view: along the dock
    // side, as thick as its extent (at most the area).
    RECT PlaceIn(const RECT& area) const;
    // The cross size the bar takes now (by the dock state and mode).
    int GetPlacedExtent() const;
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
    // The least pane size a drag of the edge leaves: 120 for workspace
    // type 1, else 30.
    int GetMinPaneSize() const { return m_workspaceType == 1 ? 120 : 30; }
    // The resize edge's width for the workspace type.
    int GetEdgeWidth() const;

    // Stores the needed size, the dock state, the alternate and the handed
    // extents and the stack, or loads them (the extent clamped to the
    // limits). False for a record that cannot be read.
    bool Serialize(CQelBarArchive& archive);

    // A folded pane's cross size: the edge with its fold button.
    static constexpr int kFoldedExtent = 14;
    static constexpr int kMinExtent = 120;
    static constexpr int kMaxExtent = 1200;
    static constexpr int kFullSize = 235;
    static constexpr int kDefaultExtent = kFullSize + 5;

protected:
    IQelFrameLayoutPart& ActiveEdge();

    HWND m_host;
    int m_side;
    int m_extent = kDefaultExtent;
    SIZE m_paneExtent{};
    SIZE m_altExtent{};
    RECT m_barRect{};
    RECT m_clientRect{};
    RECT m_margins{};
    CQelToolBar* m_bar;
    IQelWorkspacePanelSite* m_site;
    std::unique_ptr<CQelPaneStack> m_stack;
    std::unique_ptr<CQelPaneResizeEdge> m_edge;
    std::unique_ptr<CQelWorkspaceFoldEdge> m_foldEdge;
    int m_dockState = kOpen;
    int m_workspaceType = 0;
    bool m_altMode = false;
    RECT m_documentRect{};
    void (*m_request)(void* context) = nullptr;
    void* m_requestContext = nullptr;
    // A press on the pane: the pointer's screen position, kept until the
    // next mouse message.
    bool m_pressTracked = false;
    POINT m_pressPoint{};
};
