#include "ruzu/view/ruzucommandshortcuts.h"

#include "commands/ruzuactionids.h"
#include "foundation/params/qelparameterset.h"
#include "ruzu/view/ruzuviewsite.h"

namespace Stsa {

namespace RuzuShortcutsImpl {

constexpr UINT kFirstNavigatorPage = kRuzuActionFirstNavigatorPage;
// The page list has commands for its first 255 pages.
constexpr LONG kNavigatorPages = 255;
constexpr UINT kFirstImageCursor = kRuzuActionFirstImageCursor;

void Run(IZorRuzuViewSite* runner, UINT id)
{
    if (runner) runner->ExecuteFrameCommand(id, nullptr);
}

} // namespace RuzuShortcutsImpl

void RunRuzuQuit(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionQuit);
}

void RunRuzuQuitRunRuzu(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionEnd);
}

void RunRuzuNextPage(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionNextPage);
}

void RunRuzuPreviousPage(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionPreviousPage);
}

void RunRuzuFirstPage(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionFirstPage);
}

void RunRuzuLastPage(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionLastPage);
}

void RunRuzuGoToPage(IZorRuzuViewSite* runner, const CQelParameterSet& set)
{
    using namespace RuzuShortcutsImpl;
    if (!runner) return;
    const LONG page = set ? ParamGetInt(set, ZorRuzuCommandKey::Page) : 0;
    // Any other number would name another command.
    if (page < 0 || page >= kNavigatorPages) return;
    Run(runner, kFirstNavigatorPage + UINT(page));
}

void RunRuzuInkPen1(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionInkPen1);
}

void RunRuzuInkPen2(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionInkPen2);
}

void RunRuzuInkPen4(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionInkPen4);
}

void RunRuzuCursorArrow(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionCursorArrow);
}

void RunRuzuImageCursor(IZorRuzuViewSite* runner, int number)
{
    if (number >= 1 && number <= 9)
        RuzuShortcutsImpl::Run(runner, RuzuShortcutsImpl::kFirstImageCursor + number - 1);
}

void RunRuzuSpotlighting(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionSpotlighting);
}

void RunRuzuNextStep(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionNextStep);
}

void RunRuzuPreviousStep(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionPreviousStep);
}

void RunRuzuNextStepAlt(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionNextStepPastTransition);
}

void RunRuzuPause(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionPause);
}

void RunRuzuResume(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, kRuzuActionResume);
}

} // namespace Stsa
