// The show view's on-screen toolbar runs the show's commands through the
// view's site (the show host), by their named action (ZorRuzuAction), so a
// command behaves the same whichever way the presenter reaches it. A null
// site runs nothing.
#pragma once

#include "commands/ruzuactionids.h"

class CQelParameterSet;

namespace Stsa {

class IZorRuzuViewSite;

void RunRuzuAction(IZorRuzuViewSite* runner, ZorRuzuAction action);
// The page list's command of page n (integer item 0x7000 of the set, 0 when
// missing); nothing for an n the page list has no command for (0 to 254).
void RunRuzuGoToPage(IZorRuzuViewSite* runner, const CQelParameterSet& set);
// The picture cursors 1 to 9; nothing for another number.
void RunRuzuImageCursor(IZorRuzuViewSite* runner, int number);

} // namespace Stsa
