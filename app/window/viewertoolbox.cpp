#include "app/window/viewertoolbox.h"

#include "commands/ruzuactionids.h"
#include "commands/viewerhost.h"
#include "frame/controls/ctrlitem.h"
#include "frame/core/framebarsite.h"
#include "frame/toolbox/toolbox.h"

#include <iterator>

namespace ZorViewerToolboxImpl {

// Section captions (string ids).
constexpr int kCaptionPresentation = 23310;
constexpr int kCaptionShow = 23311;
constexpr int kCaptionGoTo = 23312;
constexpr int kCaptionHelp = 23313;

// Commands without a constant of their own in the command headers.

constexpr int kOpen = int(kCmdOpenDocumentViewer);
constexpr int kPrint = int(kCmdPrintViewer);
constexpr int kShow = int(kCmdRunShowsViewer);
constexpr int kSlidePreview = int(kCmdPagePreviewViewStateViewer);
constexpr int kHomePage = int(kCmdHomepageViewer);
constexpr int kFirst = int(kRuzuActionFirstPage);
constexpr int kPrevious = int(kRuzuActionPreviousPage);
constexpr int kNext = int(kRuzuActionNextPage);
constexpr int kLast = int(kRuzuActionLastPage);

// A group row: kind, flags, rows, columns.
constexpr QelPanelLayoutRecord Group(int kind, int flags, int rows, int columns)
{
    return QelPanelLayoutRecord{kind, flags, rows, uint32_t(columns), 0, nullptr, 0};
}
// An item row of a command, its caption shown.
constexpr QelPanelLayoutRecord Item(int command)
{
    return QelPanelLayoutRecord{QEL_PANEL_ITEM, command, 0, QEL_PANEL_STYLE_TEXT, 0, nullptr, 0};
}

// Presentation: small buttons in one column; wide, two large buttons.
const QelPanelLayoutRecord kPresentationSmall[] = {
    Group(QEL_PANEL_GROUP_SMALL2, QEL_PANEL_FILL_BY_COLUMN, 3, 1), Item(kOpen), Item(kPrint)};
const QelPanelLayoutRecord kPresentationLarge[] = {Group(QEL_PANEL_GROUP_LARGE, 0, 1, 2), Item(kOpen),
                                                   Item(kPrint)};
const QelToolboxLevel kPresentationLevels[] = {
    {0, 0, int(std::size(kPresentationSmall)), kPresentationSmall},
    {1, QEL_TOOLBOX_LEVEL_DEFAULT, int(std::size(kPresentationLarge)), kPresentationLarge},
};

// The show: one small button; wide, the show as a large button and the
// slide preview beside it.
const QelPanelLayoutRecord kShowSmall[] = {Group(QEL_PANEL_GROUP_SMALL2, QEL_PANEL_FILL_BY_COLUMN, 3, 1),
                                           Item(kShow), Item(kSlidePreview)};
const QelPanelLayoutRecord kShowLarge[] = {Group(QEL_PANEL_GROUP_LARGE, 0, 1, 1), Item(kShow),
                                           Group(QEL_PANEL_GROUP_SMALL2, QEL_PANEL_FILL_BY_COLUMN, 3, 1),
                                           Item(kSlidePreview)};
const QelToolboxLevel kShowLevels[] = {
    {0, 0, int(std::size(kShowSmall)), kShowSmall},
    {1, QEL_TOOLBOX_LEVEL_DEFAULT, int(std::size(kShowLarge)), kShowLarge},
};

// Going to a slide: two columns of small buttons; wide, the previous and
// next slide as large buttons between the first and the last.
const QelPanelLayoutRecord kGoToSmall[] = {
    Group(QEL_PANEL_GROUP_SMALL2_BY_COLUMN, QEL_PANEL_FILL_BY_COLUMN, 2, 2), Item(kFirst), Item(kPrevious),
    Item(kNext), Item(kLast)};
const QelPanelLayoutRecord kGoToLarge[] = {Group(QEL_PANEL_GROUP_LARGE, 0, 1, 2),
                                           Item(kPrevious),
                                           Item(kNext),
                                           Group(QEL_PANEL_SEPARATOR, 0, 1, 1),
                                           Group(QEL_PANEL_GROUP_SMALL2, QEL_PANEL_FILL_BY_COLUMN, 3, 1),
                                           Item(kFirst),
                                           Item(kLast)};
const QelToolboxLevel kGoToLevels[] = {
    {0, 0, int(std::size(kGoToSmall)), kGoToSmall},
    {1, QEL_TOOLBOX_LEVEL_DEFAULT, int(std::size(kGoToLarge)), kGoToLarge},
};

const QelPanelLayoutRecord kHelpSmall[] = {Group(QEL_PANEL_GROUP_SMALL2, 0, 3, 1), Item(kHomePage)};
const QelPanelLayoutRecord kHelpLarge[] = {Group(QEL_PANEL_GROUP_LARGE, 0, 1, 1), Item(kHomePage)};
const QelToolboxLevel kHelpLevels[] = {
    {0, 0, int(std::size(kHelpSmall)), kHelpSmall},
    {1, QEL_TOOLBOX_LEVEL_DEFAULT, int(std::size(kHelpLarge)), kHelpLarge},
};

const QelToolboxEntry kHomeEntries[] = {
    {1, kCaptionPresentation, int(std::size(kPresentationLevels)), kPresentationLevels},
    {2, kCaptionShow, int(std::size(kShowLevels)), kShowLevels},
    {-1, 0, 0, nullptr},
};
const QelToolboxEntry kSlidesEntries[] = {
    {1, kCaptionGoTo, int(std::size(kGoToLevels)), kGoToLevels},
    {2, kCaptionShow, int(std::size(kShowLevels)), kShowLevels},
    {-1, 0, 0, nullptr},
};
const QelToolboxEntry kHelpEntries[] = {
    {1, kCaptionHelp, int(std::size(kHelpLevels)), kHelpLevels},
    {-1, 0, 0, nullptr},
};

const QelToolboxPageRecord kPages[] = {
    {kViewerPageHome, 0, 0, kHomeEntries},
    {kViewerPageSlides, 0, 0, kSlidesEntries},
    {kViewerPageHelp, 0, 0, kHelpEntries},
    {0, 0, 0, nullptr},
};

const int kPageIds[] = {kViewerPageHome, kViewerPageSlides, kViewerPageHelp, 0};

// Tabs and the toolbox buttons without a picture of their own show their
// text only. The tabs are plain buttons: the tab bar takes a click on an
// item of a button kind as a click on a tab (the current tab's double click
// folds the toolbox).
const QelCtrlItemDesc kItemDescs[] = {
    {kViewerPageHome, 0, 0, QEL_ITEM_PLAIN, 0, QEL_ITEM_TEXT_ONLY, {}},
    {kViewerPageSlides, 0, 0, QEL_ITEM_PLAIN, 0, QEL_ITEM_TEXT_ONLY, {}},
    {kViewerPageHelp, 0, 0, QEL_ITEM_PLAIN, 0, QEL_ITEM_TEXT_ONLY, {}},
    {kSlidePreview, 0, 0, 0, 0, QEL_ITEM_TEXT_ONLY, {}},
    {0, 0, 0, 0, 0, 0, {}},
};

// The menu tab bar and the toolbox below it, each filling its row at the
// top; the tab bar takes the keyboard's menu mode.
const QelBarDescriptor kBarTable[] = {
    {QEL_MENU_TAB_BAR_ID, QEL_MENU_TAB_BAR_ID, kPageIds, 0, QEL_BAR_MENUTABBAR, 0, 1, 0,
     QEL_BAR_STYLE_VISIBLE | QEL_BAR_STYLE_NEVER_FLOAT | QEL_BAR_STYLE_FILL_ROW | QEL_BAR_STYLE_MENU},
    {QEL_TOOLBOX_BAR_ID, QEL_TOOLBOX_BAR_ID, nullptr, 0, QEL_BAR_TOOLBOX, 0, 1, 0,
     QEL_BAR_STYLE_VISIBLE | QEL_BAR_STYLE_NEVER_FLOAT | QEL_BAR_STYLE_FILL_ROW |
         CQelToolBox::kStyleFitLevels},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};

} // namespace ZorViewerToolboxImpl

const QelToolboxPageRecord* GetViewerToolboxPages()
{
    return ZorViewerToolboxImpl::kPages;
}

const QelBarDescriptor* GetViewerToolboxBarTable()
{
    return ZorViewerToolboxImpl::kBarTable;
}

const QelCtrlItemDesc* GetViewerToolboxItemDescs()
{
    return ZorViewerToolboxImpl::kItemDescs;
}

bool IsViewerToolboxPage(int id)
{
    for (const int* page = ZorViewerToolboxImpl::kPageIds; *page; ++page)
        if (*page == id) return true;
    return false;
}
