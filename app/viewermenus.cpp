#include "app/viewermenus.h"

#include "app/viewerframe.h"
#include "commands/viewerhost.h"

namespace ZorViewerMenusImpl {

const QelMenuRow kSlideContextMenu[] = {
    {kMenuRowItem, kRuzuActionNextPage, u"&Next Slide\tPage Down", 0},
    {kMenuRowItem, kRuzuActionPreviousPage, u"&Previous Slide\tPage Up", 0},
    {kMenuRowItem, kRuzuActionFirstPage, u"&First Slide\tHome", 0},
    {kMenuRowItem, kRuzuActionLastPage, u"&Last Slide\tEnd", 0},
    {kMenuRowPopup, -1, u"&Go to Slide", 0},
    {kMenuRowItem, int(kPageListPlaceholder), nullptr, 0},
    {kMenuRowEnd, 0, nullptr, 0},
    {kMenuRowSeparator, 0, nullptr, 0},
    {kMenuRowItem, int(kCmdRunShowsViewer), u"&Show Presentations\tF5", 0},
    {kMenuRowItem, int(kCmdPrintViewer), u"P&rint...\tAlt+P", 0},
    {kMenuRowSeparator, 0, nullptr, 0},
    {kMenuRowItem, int(kCmdOpenDocumentViewer), u"&Open...", 0},
};

} // namespace ZorViewerMenusImpl

using namespace ZorViewerMenusImpl;

const QelMenuRow* GetSlideContextMenuRows(size_t* count)
{
    if (count) *count = std::size(kSlideContextMenu);
    return kSlideContextMenu;
}
