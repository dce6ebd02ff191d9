// CQelDockingPanes: a frame's docking panes as its bar manager keeps them:
// the pane list (CQelPaneManager), the pane container of each dock side
// (made on the first request) and the floating frames the containers float
// in once torn off their side. It holds the rules that show, hide, float,
// dock and gather panes, and the floating frames' share of the stored dock
// layout. What it needs of the frame it asks its owner (the bar manager).
// The viewer registers no docking pane. Its frame reaches them through the
// bar manager (a pane's side container, floating a side's panes, showing or
// hiding a pane, the panes back to their sides after a default layout) and,
// for the workspace options, counts a side's panes and gathers them here.
#pragma once

#include "frame/manager/docking/floatingpaneframe.h"
#include "frame/manager/docking/panecontainer.h"
#include "frame/manager/docking/panemanager.h"

#include <map>
#include <memory>
#include <vector>

class CQelBufStream;

// What the docking panes need of their bar manager.
class IQelDockingPanesOwner
{
public:
    // The frame window (null: none), the parent of the floating frames.
    virtual HWND GetPaneFrameWindow() = 0;
    // The frame lays itself out again.
    virtual void RequestPaneLayout() = 0;
    // The rectangle the frame was last laid out in (client coordinates).
    virtual RECT GetPaneLayoutRect() = 0;
    // The workspace lies along a side of the frame.
    virtual bool IsWorkspaceVertical() = 0;
    // The side's dock site exists (it is made when missing).
    virtual void PrepareDockSite(int side) = 0;
    // The pane container that is the manager's hot item (null: none).
    virtual CQelPaneContainer* GetHotPaneContainer() = 0;
    virtual void SetHotPaneContainer(CQelPaneContainer* container) = 0;

protected:
    ~IQelDockingPanesOwner() = default;
};

class CQelDockingPanes
{
public:
    CQelDockingPanes(IQelDockingPanesOwner* owner, CQelPaneManager::FrameCommand frameCommand);
    ~CQelDockingPanes();
    CQelDockingPanes(const CQelDockingPanes&) = delete;
    CQelDockingPanes& operator=(const CQelDockingPanes&) = delete;

    // The docking pane list.
    CQelPaneManager& GetPaneManager() { return m_panes; }
    IQelDockingPane* FindPane(int id) const { return m_panes.FindPane(id); }

    // The side's pane container: GetSitePaneContainer makes it on the first
    // request, FindSitePaneContainer answers null until then.
    CQelPaneContainer* GetSitePaneContainer(int side);
    CQelPaneContainer* FindSitePaneContainer(int side) const;
    // Turns the side's pane area on when it is hidden or empty, off
    // otherwise, and lays out.
    bool TogglePaneSite(int side, int param);
    bool IsPaneSiteShown(int side) const;
    // The container of sides 0 to 3, in that order, that is the one given.
    CQelPaneContainer* FindPaneSiteByContainer(const CQelPaneContainer* container) const;
    // Moves the container off its side into a new floating frame at the
    // rectangle (screen; startMove: it follows the pointer from there).
    bool FloatPane(CQelPaneContainer* container, const RECT& initialRect, bool startMove);
    // Shows or hides a pane in the side or floating frame that holds it.
    bool RuzuPane(int id, bool ruzu, int param);
    // The pane-mode rules of a show or hide request for the pane.
    bool SetPaneMode(int id, bool ruzu);
    // Puts a floating frame's panes back into their side (keepFloating:
    // they remember they may float again).
    bool DockFloatingPaneFrame(CQelFloatingPaneFrame* frame, bool keepFloating);
    // Gathers the panes of three sides into side 0 (swap) or side 2.
    void MovePaneSites(bool swap);
    // Every floating frame whose container is shown opens again with its
    // first pane active.
    void RestoreFloatingPanes();
    // The floating frame of the container (the first one for null); null
    // when none holds it.
    CQelFloatingPaneFrame* FindFloatingPaneFrame(const CQelPaneContainer* container) const;
    CQelPaneContainer* HitTestFloatingPaneFrames(const CQelPaneContainer* exclude, POINT screen) const;
    // Shows the floating frames when none is visible, hides them otherwise.
    void ToggleFloatingPanes();
    void RuzuFloatingPaneFrames(bool ruzu, int param);
    int CountOpenFloatingPaneFrames() const;
    int CountVisibleFloatingPanes() const;
    int GetPaneFrameCount() const { return int(m_frames.size()); }
    CQelFloatingPaneFrame* GetPaneFrameAt(int index) const;
    // The windows of the floating frames that have one, in list order.
    std::vector<HWND> GetPaneFrameWindows() const;
    // The floating frames are painted as active (all but the window given).
    void PaintFramesActive(HWND except);
    // Every floating frame and its window go.
    void DestroyPaneFrames() { m_frames.clear(); }

    // Each pane handed to the container of its side (after a default
    // layout was built), those in a floating frame left there.
    void ReattachPanesToSites();

    // The stored layout's floating frames: those to store (not docked, with
    // panes), one frame's record written, and one read into a new frame.
    std::vector<CQelFloatingPaneFrame*> GetStoredPaneFrames() const;
    bool WritePaneFrame(CQelBufStream& stream, CQelFloatingPaneFrame& frame) const;
    bool ReadPaneFrame(CQelBufStream& stream);
    // Every floating frame's panes back into their sides; the frames go.
    void ReturnFloatingPanesToSites();
    // After a load: each docked pane that shows is put into its side's
    // container again; false for a docked pane outside the pane ids. True
    // without a container on any side.
    bool ReinsertDockedPanes();

private:
    // The floating frame tells the owner when the pointer is over it.
    void WatchPaneFrame(CQelFloatingPaneFrame& frame);
    CQelFloatingPaneFrame* FindFloatingPaneFrameOf(const IQelDockingPane* pane) const;

    IQelDockingPanesOwner* m_owner;
    CQelPaneManager m_panes;
    std::map<int, std::unique_ptr<CQelPaneContainer>> m_containers;
    std::vector<std::unique_ptr<CQelFloatingPaneFrame>> m_frames;
};
