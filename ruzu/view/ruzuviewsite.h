// What a show view needs of the frame that hosts it: the frame's actions
// (the show commands end up there) and the news that a view closes.
#pragma once

#include "platform/base/wintypes.h"

struct IQelParameterSet;

namespace Stsa {

class CZorRuzuRunRuzuView;

class IZorRuzuViewSite
{
public:
    // Runs the frame action with the id for the frame's document with the
    // parameter set (may be null); the action's result.
    virtual int ExecuteFrameCommand(UINT actionId, IQelParameterSet* set) = 0;
    // The view's window is closing (not while the host ends the show).
    virtual void OnViewClosing(CZorRuzuRunRuzuView* view) = 0;

protected:
    ~IZorRuzuViewSite() = default;
};

} // namespace Stsa
