// What the toolbox asks of the user's workspaces, whose pages are toolbox
// pages too: a workspace's value and its pages in order, each with its
// number, its value and its caption. The frame's workspace tree answers.
#pragma once

#include <string>
#include <vector>

struct QelUserWorkspacePage
{
    int pageNumber = -1;
    int value = 0;
    std::u16string caption;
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
