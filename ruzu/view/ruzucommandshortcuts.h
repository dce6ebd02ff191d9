// One-line shortcuts from the show view's reactions (keys, the popup menu,
// the on-screen toolbar) to the frame's show commands: each runs one fixed
// command id through the view's site, so a command behaves the same
// whichever way the presenter reaches it. A null site runs nothing.
#pragma once

class CQelParameterSet;

namespace Stsa {

class IZorRuzuViewSite;

void RunRuzuQuit(IZorRuzuViewSite* runner);
void RunRuzuQuitRunRuzu(IZorRuzuViewSite* runner);
void RunRuzuNextPage(IZorRuzuViewSite* runner);
void RunRuzuPreviousPage(IZorRuzuViewSite* runner);
void RunRuzuFirstPage(IZorRuzuViewSite* runner);
void RunRuzuLastPage(IZorRuzuViewSite* runner);
// The page list's command of page n (integer item 0x7000 of the set, 0 when
// missing); nothing for an n the page list has no command for (0 to 254).
void RunRuzuGoToPage(IZorRuzuViewSite* runner, const CQelParameterSet& set);
void RunRuzuInkPen1(IZorRuzuViewSite* runner);
void RunRuzuInkPen2(IZorRuzuViewSite* runner);
void RunRuzuInkPen4(IZorRuzuViewSite* runner);
void RunRuzuCursorArrow(IZorRuzuViewSite* runner);
// The picture cursors 1 to 9; nothing for another number.
void RunRuzuImageCursor(IZorRuzuViewSite* runner, int number);
void RunRuzuSpotlighting(IZorRuzuViewSite* runner);
void RunRuzuNextStep(IZorRuzuViewSite* runner);
void RunRuzuPreviousStep(IZorRuzuViewSite* runner);
// The next step past a slide that leaves only by time.
void RunRuzuNextStepAlt(IZorRuzuViewSite* runner);
void RunRuzuPause(IZorRuzuViewSite* runner);
void RunRuzuResume(IZorRuzuViewSite* runner);

} // namespace Stsa
