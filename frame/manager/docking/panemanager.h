// CQelPaneManager: the list of the frame's docking panes, owned by the bar
// manager. It registers panes under unique ids, finds and enumerates them in
// registration order, builds the entries of the panes menu (one checked
// entry per shown pane, or per pane that asks to be listed while hidden),
// passes the pane ids to the frame as commands and refreshes the open panes.
#pragma once

#include "platform/base/wintypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQelFrameCtrlItem;
class CQelPaneManager;

// A docking pane as the pane manager sees it.
class IQelDockingPane
{
public:
    virtual ~IQelDockingPane() = default;
    virtual int GetPaneId() = 0;
    // Called once, when the pane is registered.
    virtual void Attach(CQelPaneManager* manager) { (void)manager; }
    virtual bool IsPaneShown() = 0;
    // Option bits: kListedWhenHidden lists the pane in the panes menu even
    // while it is hidden.
    virtual DWORD GetOptionFlags() { return 0; }
    virtual std::u16string GetPaneCaption() = 0;
    virtual bool IsPaneOpen() { return IsPaneShown(); }
    virtual void Refresh() {}
    // The side the pane docks at (0 left, 1 top, 2 right, 3 bottom).
    virtual int GetPaneDockSide() { return 0; }
    // What the bar manager's pane operations change: the shown state, the
    // active pane of a group, the mode (0, 1 or 2) and auto flag of the
    // pane-mode rules, and whether it lies across a vertical site.
    virtual void SetPaneShown(bool shown) { (void)shown; }
    virtual bool IsPaneActive() { return false; }
    virtual void ActivatePane(bool active) { (void)active; }
    virtual int GetPaneMode() { return 0; }
    virtual void SetPaneMode(int mode) { (void)mode; }
    virtual bool GetAutoFlag() { return false; }
    virtual void SetAutoFlag(bool on) { (void)on; }
    // Flag 1: shown by default; flag 2: vertical where the site allows.
    virtual DWORD GetDockFlags() { return 0; }
    virtual void SetVertical(bool vertical) { (void)vertical; }

    static constexpr DWORD kListedWhenHidden = 0x10;
};

class CQelPaneManager
{
public:
    // The frame's command for a pane id (the bar manager's FrameCommand).
    using FrameCommand = std::function<void(int id)>;

    explicit CQelPaneManager(FrameCommand frameCommand = {}) : m_frameCommand(std::move(frameCommand)) {}
    ~CQelPaneManager();
    CQelPaneManager(const CQelPaneManager&) = delete;
    CQelPaneManager& operator=(const CQelPaneManager&) = delete;

    // False (and the pane is neither attached nor kept) when a pane with
    // the same id is registered. No caller in this program: the viewer
    // registers no docking pane.
    bool AddPane(std::unique_ptr<IQelDockingPane> pane);
    IQelDockingPane* FindPane(int id) const;
    // The first pane for null; the pane after the given one (null after
    // the last one or for a pane that is not registered).
    IQelDockingPane* NextPane(IQelDockingPane* pane) const;
    int GetPaneCount() const { return int(m_panes.size()); }
    // Appends a checked entry per listed pane: its caption (at most 259
    // characters) on an item made for its id.
    void CollectPaneMenuItems(std::vector<std::unique_ptr<CQelFrameCtrlItem>>& list) const;
    void PassPaneIdsToFrame() const;
    void RefreshOpenPanes() const;

    static constexpr size_t kMaxCaption = 259;

private:
    std::vector<std::unique_ptr<IQelDockingPane>> m_panes;
    FrameCommand m_frameCommand;
};
