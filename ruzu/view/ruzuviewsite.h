// What a show view needs of the show host that holds it: the show's actions
// (every click, key and toolbar button of the show ends up there, by its
// named action) and the news that a view closes.
#pragma once

#include "commands/ruzuactionids.h"

struct IQelParameterSet;

namespace Stsa {

class CZorRuzuRunRuzuView;

class IZorRuzuViewSite
{
public:
    // Runs the show action with the parameter set (may be null) as it is;
    // the action's result.
    virtual int RunAction(ZorRuzuAction action, IQelParameterSet* set) = 0;
    // Runs the action of a key of the show's key table as a command of the
    // menus runs: only while enabled, with the parameters it gathers itself,
    // recorded; the command's result.
    virtual int RunKeyAction(ZorRuzuAction action) { return RunAction(action, nullptr); }
    // The view's window is closing (not while the host ends the show).
    virtual void OnViewClosing(CZorRuzuRunRuzuView* view) = 0;

protected:
    ~IZorRuzuViewSite() = default;
};

} // namespace Stsa
