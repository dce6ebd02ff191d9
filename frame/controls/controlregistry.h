// The registry in which the frame's controls announce themselves under
// their command ids, so that the program's command handlers find a bar's
// combo box by its command: the program's frame UI manager implements it
// and installs itself; a control registers when it is built and leaves when
// it goes.
#pragma once

#include "platform/base/wintypes.h"

struct IUnknown;

class IQelFrameControlRegistry
{
public:
    virtual void RegisterControl(UINT commandId, IUnknown* control) = 0;
    virtual void UnregisterControl(UINT commandId, IUnknown* control) = 0;
    // A control just made, registered under its command, is prepared (a
    // combo box gets the items it starts with).
    virtual void InitControl(UINT commandId, IUnknown* control) = 0;

protected:
    ~IQelFrameControlRegistry() = default;
};

// The registry of the process (null: none).
void QelSetFrameControlRegistry(IQelFrameControlRegistry* registry);
IQelFrameControlRegistry* QelGetFrameControlRegistry();
