#include "ruzu/view/ruzucommandshortcuts.h"

#include "foundation/params/qelparameterset.h"
#include "ruzu/view/ruzuviewsite.h"

namespace Stsa {

namespace RuzuShortcutsImpl {

constexpr UINT kFirstNavigatorPage = 35073;
// The page list has commands for its first 255 pages.
constexpr LONG kNavigatorPages = 255;
constexpr UINT kFirstImageCursor = 34477;

void Run(IZorRuzuViewSite* runner, UINT id)
{
    if (runner) runner->ExecuteFrameCommand(id, nullptr);
}

} // namespace RuzuShortcutsImpl

void RunRuzuQuit(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34499);
}

void RunRuzuQuitRunRuzu(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34500);
}

void RunRuzuNextPage(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34505);
}

void RunRuzuPreviousPage(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34506);
}

void RunRuzuFirstPage(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34507);
}

void RunRuzuLastPage(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34508);
}

void RunRuzuGoToPage(IZorRuzuViewSite* runner, const CQelParameterSet& set)
{
    using namespace RuzuShortcutsImpl;
    if (!runner) return;
    const LONG page = set ? ParamGetInt(set, 0x7000) : 0;
    // Any other number would name another command.
    if (page < 0 || page >= kNavigatorPages) return;
    Run(runner, kFirstNavigatorPage + UINT(page));
}

void RunRuzuInkPen1(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34470);
}

void RunRuzuInkPen2(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34471);
}

void RunRuzuInkPen4(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34473);
}

void RunRuzuCursorArrow(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34476);
}

void RunRuzuImageCursor(IZorRuzuViewSite* runner, int number)
{
    if (number >= 1 && number <= 9)
        RuzuShortcutsImpl::Run(runner, RuzuShortcutsImpl::kFirstImageCursor + number - 1);
}

void RunRuzuSpotlighting(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34486);
}

void RunRuzuNextStep(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34501);
}

void RunRuzuPreviousStep(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34502);
}

void RunRuzuNextStepAlt(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34520);
}

void RunRuzuPause(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34503);
}

void RunRuzuResume(IZorRuzuViewSite* runner)
{
    RuzuShortcutsImpl::Run(runner, 34504);
}

} // namespace Stsa
