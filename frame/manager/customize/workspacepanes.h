// IQelWorkspacePanes: the frame's workspace as the workspace options dialog
// sees it: the frame's docking panes with their shown state, the number of
// panes docked on each side and the gathering of the panes on one side.
#pragma once

#include <string>
#include <utility>
#include <vector>

class IQelWorkspacePanes
{
public:
    // Appends the panes as (pane id, name) in the frame's order; the dialog
    // asks with kind 1, every pane.
    virtual void ListWorkspacePanes(std::vector<std::pair<int, std::u16string>>& out, int kind) = 0;
    virtual bool IsPaneVisible(int paneId) = 0;
    virtual bool IsPaneVisibleByDefault(int paneId) = 0;
    // Shows or hides the pane; with redraw the frame is laid out and
    // repainted at once.
    virtual void SetPaneVisible(int paneId, bool visible, bool redraw) = 0;
    // The number of panes docked on a side (0 left, 1 top, 2 right, 3
    // bottom); -1 when the side has no dock site.
    virtual int CountPanesOnSide(int side) = 0;
    // Gathers the panes on one side (argument 1 or 0; which side each means
    // is the workspace's).
    virtual void GatherPanes(int argument) = 0;

protected:
    ~IQelWorkspacePanes() = default;
};
