// What the toolbox asks of the user's workspaces, whose pages are toolbox
// pages too: a workspace's value and its pages in order, each with its
// number, its value, its caption and its layout (the rows of its groups
// and their items, from which the toolbox makes the page's controls). The
// frame's workspace tree answers.
#pragma once

#include "frame/toolbox/toolboxdata.h"

#include <string>
#include <vector>

struct QelUserWorkspacePage
{
    int pageNumber = -1;
    int value = 0;
    std::u16string caption;
    // A group row opens a group, the item rows after it (kind 12, each
    // with its descriptor and the item that configures its control) fill
    // it. The descriptors and items are the workspace's: valid while it
    // keeps them.
    std::vector<QelPanelLayoutRecord> rows;
};

class IQelUserWorkspaces
{
public:
    // The user workspace whose toolbox page is the id; false when there is
    // none.
    virtual bool FindUserWorkspace(int pageId, int& workspaceValue,
                                   std::vector<QelUserWorkspacePage>& pages) = 0;

protected:
    ~IQelUserWorkspaces() = default;
};
