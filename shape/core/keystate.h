// The state of the Ctrl and Shift keys as the window layer last reported it.
// The desktop reports each modifier once, whichever of its two keys is held,
// so either key of a pair counts.
#pragma once

#include "platform/win/message.h"

namespace Qel::Util {

inline bool IsControlKeyDown()
{
    return GetKeyState(VK_CONTROL) < 0;
}

inline bool IsShiftKeyDown()
{
    return GetKeyState(VK_SHIFT) < 0;
}

} // namespace Qel::Util
