// The docking panes' places: CQelDockingPane, a pane with the state the bar
// manager's pane operations keep (shown, active, its mode and auto flag, the
// side it docks at), and CQelPaneContainer, the holder of the panes of one
// dock side or of one floating pane window. A container keeps its panes in
// order (the first one leads its group), knows whether its pane area is
// shown, and remembers its mode; the bar manager moves panes between
// containers and decides when the frame lays out again.
#pragma once

#include "frame/manager/docking/panemanager.h"

#include <string>
#include <utility>
#include <vector>

class CQelDockingPane : public IQelDockingPane
{
public:
    // Option flags of the pane-mode rules.
    static constexpr DWORD kKeepShownOnHide = 0x4; // a hide request leaves the pane shown
    static constexpr DWORD kFollowsRequest = 0x8;  // the mode is never changed by requests
    // Flag 2 of the pane's dock flags: the pane lies across a vertical site.
    static constexpr DWORD kVerticalFlag = 0x2;

    CQelDockingPane(int id, std::u16string caption, int dockSide, DWORD options = 0)
        : m_id(id), m_caption(std::move(caption)), m_dockSide(dockSide), m_options(options)
    {}

    // IQelDockingPane.
    int GetPaneId() override { return m_id; }
    bool IsPaneShown() override { return m_shown; }
    DWORD GetOptionFlags() override { return m_options; }
    std::u16string GetPaneCaption() override { return m_caption; }
    int GetPaneDockSide() override { return m_dockSide; }
    void SetPaneShown(bool shown) override { m_shown = shown; }
    bool IsPaneActive() override { return m_active; }
    void ActivatePane(bool active) override { m_active = active; }
    int GetPaneMode() override { return m_mode; }
    void SetPaneMode(int mode) override { m_mode = mode; }
    bool GetAutoFlag() override { return m_auto; }
    void SetAutoFlag(bool on) override { m_auto = on; }
    DWORD GetDockFlags() override { return m_dockFlags; }
    void SetDockFlags(DWORD flags) { m_dockFlags = flags; }
    void SetVertical(bool vertical) override { m_vertical = vertical; }
    bool IsVertical() const { return m_vertical; }

private:
    int m_id;
    std::u16string m_caption;
    int m_dockSide;
    DWORD m_options;
    DWORD m_dockFlags = 0;
    bool m_shown = false;
    bool m_active = false;
    bool m_auto = false;
    bool m_vertical = false;
    int m_mode = 0;
};

class CQelPaneContainer
{
public:
    explicit CQelPaneContainer(int side) : m_side(side) {}
    CQelPaneContainer(const CQelPaneContainer&) = delete;
    CQelPaneContainer& operator=(const CQelPaneContainer&) = delete;

    // The side the panes came from (0 to 3; -1 for none).
    int GetSide() const { return m_side; }
    void SetSide(int side) { m_side = side; }
    bool Contains(const IQelDockingPane* pane) const;
    int GetPaneCount() const { return int(m_panes.size()); }
    IQelDockingPane* GetPaneAt(int index) const;
    IQelDockingPane* GetFirstPane() const { return GetPaneAt(0); }
    bool IsEmpty() const { return m_panes.empty(); }
    // Appends the pane (once); false for none or a pane already held.
    bool AddPane(IQelDockingPane* pane, bool vertical);
    bool RemovePane(IQelDockingPane* pane);
    // Takes every pane of the other container, placed after this one's
    // first pane (or as its first group when it is empty); the other
    // container is left empty and marked emptied.
    void TakePanesOf(CQelPaneContainer& other);
    // Whether a change of the panes' shown state (ruzu, param) is accepted:
    // a container without panes takes none.
    bool AcceptsChange(bool ruzu, int param) const;
    // Shows or hides the pane; false when the container does not hold it.
    bool ApplyVisibility(IQelDockingPane* pane, bool ruzu);
    bool HasVisiblePane() const;
    int CountVisiblePanes() const;
    // The pane area (its place along the side) shown or not.
    bool IsShown() const { return m_shown; }
    void SetShown(bool shown) { m_shown = shown; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    bool IsEmptied() const { return m_emptied; }
    void SetEmptied(bool emptied) { m_emptied = emptied; }
    // The active pane becomes the one given (the others lose it).
    void Activate(IQelDockingPane* pane);
    // The rectangle the container stands in (screen coordinates while it
    // floats, frame client coordinates while it docks).
    RECT GetRect() const { return m_rect; }
    void SetRect(const RECT& rect) { m_rect = rect; }
    // Whether a click at the point (frame client coordinates) is the
    // panes': the pane area is shown with a visible pane and holds it.
    bool TakesClick(POINT point) const;
    // The placement of its panes is computed again (after panes moved or
    // the rectangle changed): each lies across its side (vertical on the
    // left and right sides) and the first leads when none is active; the
    // shown panes share the rectangle in their order, one below the other
    // along a left or right side or in a pane window, side by side along
    // the top or bottom; a hidden pane has no place. The last shown pane
    // takes what the division leaves over.
    void Recompute();
    // The pane's place from the last Recompute; empty for a pane that is
    // hidden, not held or not placed yet.
    RECT GetPanePlacement(const IQelDockingPane* pane) const;

private:
    int m_side;
    std::vector<IQelDockingPane*> m_panes;
    bool m_shown = false;
    int m_mode = 0;
    bool m_emptied = false;
    RECT m_rect{};
    // Each shown pane's place, from the last Recompute.
    std::vector<std::pair<const IQelDockingPane*, RECT>> m_placement;
};
