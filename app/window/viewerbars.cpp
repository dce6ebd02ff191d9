#include "app/window/viewerbars.h"

#include "app/window/viewermenus.h"
#include "app/window/viewertoolbox.h"
#include "frame/core/framebarsite.h"
#include "frame/manager/sets/toolbarsettables.h"

#include "commands/ruzuactionids.h"
#include "commands/viewerhost.h"

namespace ZorViewerBarsImpl {

constexpr int kSeparator = 1;

// Open and print; the slide steps of the window; the show of the
// presentations.
const int kToolbarCommands[] = {
    int(kCmdOpenDocumentViewer),
    int(kCmdPrintViewer),
    kSeparator,
    int(kRuzuActionFirstPage),
    int(kRuzuActionPreviousPage),
    int(kRuzuActionNextPage),
    int(kRuzuActionLastPage),
    kSeparator,
    int(kCmdRunShowsViewer),
    0,
};

// Picture buttons, as desktop toolbars show them: the built-in image set
// holds a picture for each of these commands, and the command's name comes
// as the button's tooltip.
const QelCtrlItemDesc kItemDescs[] = {
    {int(kCmdOpenDocumentViewer), 0, 0, 0, 0, 0, {}}, {int(kCmdPrintViewer), 0, 0, 0, 0, 0, {}},
    {int(kRuzuActionFirstPage), 0, 0, 0, 0, 0, {}},   {int(kRuzuActionPreviousPage), 0, 0, 0, 0, 0, {}},
    {int(kRuzuActionNextPage), 0, 0, 0, 0, 0, {}},    {int(kRuzuActionLastPage), 0, 0, 0, 0, 0, {}},
    {int(kCmdRunShowsViewer), 0, 0, 0, 0, 0, {}},     {0, 0, 0, 0, 0, 0, {}},
};

// The menu bar fills the top row and never floats; the toolbar docks below
// it, and its gripper drags it along its row or off into a floating window.
const QelBarDescriptor kBarTable[] = {
    {kViewerMenuBarId, 0, nullptr, 0, QEL_BAR_MENUBAR, kViewerMainMenuId, 1, 0,
     QEL_BAR_STYLE_VISIBLE | QEL_BAR_STYLE_NEVER_FLOAT | QEL_BAR_STYLE_FILL_ROW | QEL_BAR_STYLE_MENU},
    {kViewerToolbarId, kViewerToolbarId, kToolbarCommands, 0, QEL_BAR_TOOLBAR, 0, 1, 0,
     QEL_BAR_STYLE_SHORT_MENU | QEL_BAR_STYLE_VISIBLE},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};

const QelBuiltinToolbarSet kSetRows[] = {
    {kViewerToolbarSetName, kBarTable, nullptr, nullptr, 1},
    {kViewerToolboxSetName, nullptr, nullptr, nullptr, 1},
};

const QelToolbarSetRemap kRemap[] = {{nullptr, {}}};
const QelToolbarStyleEntry kStyles[] = {{nullptr, 23456}};

} // namespace ZorViewerBarsImpl

const QelBarDescriptor* GetViewerBarTable()
{
    return ZorViewerBarsImpl::kBarTable;
}

const QelCtrlItemDesc* GetViewerItemDescs()
{
    return ZorViewerBarsImpl::kItemDescs;
}

const int* GetViewerToolbarCommands()
{
    return ZorViewerBarsImpl::kToolbarCommands;
}

const QelBuiltinToolbarSet* GetViewerToolbarSetRows(size_t* count)
{
    // The toolbox's table lives with the toolbox.
    static const QelBuiltinToolbarSet* rows = [] {
        static QelBuiltinToolbarSet made[std::size(ZorViewerBarsImpl::kSetRows)];
        for (size_t i = 0; i < std::size(made); ++i)
            made[i] = ZorViewerBarsImpl::kSetRows[i];
        made[1].barTable = GetViewerToolboxBarTable();
        return made;
    }();
    if (count) *count = std::size(ZorViewerBarsImpl::kSetRows);
    return rows;
}

const QelToolbarSetRemap* GetViewerRemapTable(size_t* count)
{
    if (count) *count = std::size(ZorViewerBarsImpl::kRemap);
    return ZorViewerBarsImpl::kRemap;
}

const QelToolbarStyleEntry* GetViewerStyleTable(size_t* count)
{
    if (count) *count = std::size(ZorViewerBarsImpl::kStyles);
    return ZorViewerBarsImpl::kStyles;
}
