// The workspace options: a modal dialog in which the user shows or hides
// each pane of the frame's workspace, puts their visibility back to the
// defaults and gathers the panes on one side of the frame.
#pragma once

#include "frame/core/dialogtemplates.h"
#include "frame/manager/customize/workspacepanes.h"

#include <string>

constexpr int kQelWorkspacePaneList = 22204;
constexpr int kQelWorkspaceReset = 22205;
constexpr int kQelWorkspaceAllToLeft = 22256;
constexpr int kQelWorkspaceAllToRight = 22257;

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
