/*
 * Checks a request's number, turns it into an action id and hands the id to the show's site
 * through one helper that ignores a null site. Pages and cursors are offsets from the first id of
 * their range, so the bounds are tested before adding.
 */
#include "ruzu/view/ruzucommandshortcuts.h"

#include "foundation/params/qelparameterset.h"
#include "ruzu/view/ruzuviewsite.h"

namespace Stsa {

namespace RuzuShortcutsImpl {

// The page list has commands for its first 255 pages.
constexpr LONG kNavigatorPages = 255;

void Run(IZorRuzuViewSite* runner, UINT id)
{
    if (runner) runner->RunAction(ZorRuzuAction(id), nullptr);
}

} // namespace RuzuShortcutsImpl

void RunRuzuAction(IZorRuzuViewSite* runner, ZorRuzuAction action)
{
    if (action != kRuzuActionNone) RuzuShortcutsImpl::Run(runner, action);
}

void RunRuzuGoToPage(IZorRuzuViewSite* runner, const CQelParameterSet& set)
{
    using namespace RuzuShortcutsImpl;
    if (!runner) return;
    const LONG page = set ? ParamGetInt(set, ZorRuzuCommandKey::Page) : 0;
    // Any other number would name another command.
    if (page < 0 || page >= kNavigatorPages) return;
    Run(runner, kRuzuActionFirstNavigatorPage + UINT(page));
}

void RunRuzuImageCursor(IZorRuzuViewSite* runner, int number)
{
    // Cursor 1 is the first id itself and 9 is that id plus 8.
    if (number >= 1 && number <= 9)
        RuzuShortcutsImpl::Run(runner, kRuzuActionFirstImageCursor + UINT(number) - 1);
}

} // namespace Stsa
