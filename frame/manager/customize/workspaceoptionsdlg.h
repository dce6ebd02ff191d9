// The workspace options: a modal dialog in which the user shows or hides
// each pane of the frame's workspace, puts their visibility back to the
// defaults and gathers the panes on one side of the frame.
#pragma once

#include "frame/core/dialogtemplates.h"

#include <string>
#include <utility>
#include <vector>

// The frame's workspace as the dialog sees it. No frame of this program has
// workspace panes or a workspace menu, so nothing here opens the dialog.
class IQelWorkspacePanes
{
public:
    // The panes as (pane id, name) in order.
    virtual std::vector<std::pair<int, std::u16string>> ListPanes() = 0;
    virtual bool IsPaneVisible(int paneId) = 0;
    virtual bool IsPaneVisibleByDefault(int paneId) = 0;
    virtual void SetPaneVisible(int paneId, bool visible, bool redraw) = 0;
    // The number of panes docked on a side (0 left, 1 top, 2 right, 3
    // bottom); -1 when the side has no dock site.
    virtual int CountPanesOnSide(int side) = 0;
    // Gathers the panes on one side (argument 1 or 0).
    virtual void GatherPanes(int argument) = 0;

protected:
    ~IQelWorkspacePanes() = default;
};

constexpr int kQelWorkspacePaneList = 22204;
constexpr int kQelWorkspaceReset = 22205;
constexpr int kQelWorkspaceGatherRight = 22256;
constexpr int kQelWorkspaceGatherLeft = 22257;

// A pane's name as listed: cut at the first "&" (and at the "(" just
// before it, when there is one).
std::u16string QelWorkspacePaneListName(const std::u16string& name);

class CQelWorkspaceOptionsDlg final : public TZorDialogEx
{
public:
    explicit CQelWorkspaceOptionsDlg(IQelWorkspacePanes* panes);
    std::u16string GetCLSID() const override;
    std::u16string GetHelpTopicPath() const override;
    const QelHelpIdPair* GetHelpIdMap() const override;
    void UpdateButtons();

protected:
    BOOL OnInitDialog() override;
    void OnCommand(int id, int code) override;

private:
    void Fill();
    void OnReset();

    IQelWorkspacePanes* m_panes;
};
