// What a show view needs of the show host that holds it: the show's actions
// (every click, key and toolbar button of the show ends up there, by its
// named action), its popup menus and the news that a view closes.
#pragma once

#include "commands/ruzuactionids.h"

struct IQelParameterSet;

// The show's popup menu and the kinds it opens in: the right button (the
// second number when the show has two or more sections), the three menu
// buttons of the show's toolbar (more, slides, pointer) and a memo's menu.
constexpr int kRuzuPopupMenuId = 24125;
namespace ZorRuzuMenuKind {
constexpr int Context = 2;
constexpr int ContextSections = 38;
constexpr int More = 3;
constexpr int MoreSections = 41;
constexpr int Slides = 4;
constexpr int Pointer = 5;
constexpr int Memo = 39;
} // namespace ZorRuzuMenuKind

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
    // Opens the show's popup menu (menu 0: the show's own) of the kind at
    // the screen point, over the active view: 2 or 38 for the right button,
    // 3 or 41, 4 and 5 for the toolbar's menu buttons (the larger number
    // when the show has two or more sections), 39 for a memo. The menu stays
    // open while the show goes on; its entries run the show's commands.
    // Non-zero when it opened.
    virtual int RuzuPopupMenu(int menuId, int kind, POINT screen)
    {
        (void)menuId, (void)kind, (void)screen;
        return 0;
    }

protected:
    ~IZorRuzuViewSite() = default;
};

} // namespace Stsa
