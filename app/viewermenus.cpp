/*
 * Holds the viewer's main menu and slide context menu as constant rows and turns them into live
 * menus. The tables are registered as menu resources, while the context menu is built afresh from
 * its table for the frame's current slide. The slide lists come from one placeholder item that the
 * frame expands into an entry per slide, and the window list comes from the frame's window items.
 * The rebuild functions refill a popup that already exists, replacing its entries and not the
 * popup itself.
 */
#include "app/viewermenus.h"

#include "app/viewerframe.h"
#include "commands/viewerhost.h"
#include "frame/controls/commandinfo.h"
#include "frame/core/qelframe.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/popupitem.h"

#include <string>
#include <vector>

namespace ZorViewerMenusImpl {

// A popup row opens a submenu that runs to the matching end row. The placeholder has no text
// because BuildSlideContextMenu puts the slide entries in its place.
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

// The menu bar: what the window can do, grouped as desktop viewers do.
const QelMenuRow kMainMenu[] = {
    {kMenuRowPopup, -1, u"&File", 0},
    {kMenuRowItem, int(kCmdOpenDocumentViewer), u"&Open...", 0},
    {kMenuRowItem, int(kCmdPrintViewer), u"&Print...\tAlt+P", 0},
    {kMenuRowSeparator, 0, nullptr, 0},
    {kMenuRowItem, int(kRuzuActionEnd), u"&Close\t-", 0},
    {kMenuRowEnd, 0, nullptr, 0},
    {kMenuRowPopup, -1, u"&View", 0},
    {kMenuRowItem, kRuzuActionNextPage, u"&Next Slide\tPage Down", 0},
    {kMenuRowItem, kRuzuActionPreviousPage, u"&Previous Slide\tPage Up", 0},
    {kMenuRowItem, kRuzuActionFirstPage, u"&First Slide\tHome", 0},
    {kMenuRowItem, kRuzuActionLastPage, u"&Last Slide\tEnd", 0},
    {kMenuRowSeparator, 0, nullptr, 0},
    {kMenuRowPopup, -1, kSlideListMenuName, 0},
    {kMenuRowItem, int(kPageListPlaceholder), nullptr, 0},
    {kMenuRowEnd, 0, nullptr, 0},
    {kMenuRowEnd, 0, nullptr, 0},
    {kMenuRowPopup, -1, u"&Slide Show", 0},
    {kMenuRowItem, int(kCmdRunShowsViewer), u"&Show Presentations\tF5", 0},
    {kMenuRowEnd, 0, nullptr, 0},
    {kMenuRowPopup, -1, kWindowMenuName, 0},
    {kMenuRowItem, CQelFrame::kFirstWindowListCommand, u"&1 Pellimore Viewer", 0},
    {kMenuRowEnd, 0, nullptr, 0},
    {kMenuRowPopup, -1, u"&Help", 0},
    {kMenuRowItem, int(kRuzuActionHelp), u"Slide Show &Keys...\tF1", 0},
    {kMenuRowEnd, 0, nullptr, 0},
};

} // namespace ZorViewerMenusImpl

using namespace ZorViewerMenusImpl;

const QelMenuRow* GetSlideContextMenuRows(size_t* count)
{
    if (count) *count = std::size(kSlideContextMenu);
    return kSlideContextMenu;
}

// The caller owns the returned popup item; null means that the rows did not load or the popup
// could not be built. Check marks and greyed rows describe the frame at this moment, so a menu
// kept for later would show an old state.
std::unique_ptr<CQelFrameCtrlItem> BuildSlideContextMenu(CZorViewerFrame& frame)
{
    size_t count = 0;
    const QelMenuRow* table = GetSlideContextMenuRows(&count);
    // The rows below point into these texts, so pages must stay alive and unchanged until
    // LoadFromRows has read them.
    std::vector<ZorMenuItem> pages{{kPageListPlaceholder, u""}};
    frame.ExpandListPlaceholders(pages, nullptr);
    const int slide = frame.GetCurrentSlide();
    // With five slides last is 4; with none it is -1, so a current slide of 0 greys all four
    // moves.
    const int last = frame.GetSlideCount() - 1;
    std::vector<QelMenuRow> rows;
    for (size_t i = 0; i < count; ++i) {
        QelMenuRow row = table[i];
        if (row.kind == kMenuRowItem && UINT(row.id) == kPageListPlaceholder) {
            // Slide commands count up from kFirstPageItem, so the entry with kFirstPageItem + 2 is
            // checked when slide is 2, the third slide.
            for (const ZorMenuItem& page : pages)
                rows.push_back({kMenuRowItem, int(page.command), page.text.c_str(),
                                int(page.command - kFirstPageItem) == slide ? QEL_MF_CHECKED : 0u});
            continue;
        }
        if ((row.id == int(kRuzuActionPreviousPage) || row.id == int(kRuzuActionFirstPage)) && slide <= 0)
            row.state |= QEL_MF_GRAYED;
        if ((row.id == int(kRuzuActionNextPage) || row.id == int(kRuzuActionLastPage)) && slide >= last)
            row.state |= QEL_MF_GRAYED;
        rows.push_back(row);
    }
    CQelMenu menu;
    if (!menu.LoadFromRows(rows.data(), rows.size())) return nullptr;
    std::unique_ptr<CQelFrameCtrlItem> item(CreateFrameCtrlItemForCommand(-1, QEL_ITEM_POPUP));
    CQelPopupItem* popup = QelAsPopupItem(item.get());
    if (!popup || !popup->BuildFromMenu(menu)) return nullptr;
    return item;
}

const QelMenuRow* GetViewerMainMenuRows(size_t* count)
{
    if (count) *count = std::size(kMainMenu);
    return kMainMenu;
}

void RegisterViewerMenus()
{
    QelRegisterMenuTable(GetCommandInfoRegistry()->GetResourceModule(), kViewerMainMenuId, kMainMenu,
                         std::size(kMainMenu));
    QelRegisterMenuTable(GetCommandInfoRegistry()->GetResourceModule(), kViewerSlideMenuId, kSlideContextMenu,
                         std::size(kSlideContextMenu));
}

bool RebuildWindowListMenu(CQelPopupItem& menu, CZorViewerFrame& frame)
{
    CQelMenu entries;
    const std::vector<QelWindowListItem> items = frame.GetWindowListItems();
    for (size_t i = 0; i < items.size(); ++i) {
        // Labels are numbered from 1 and commands from 0: the second window is labelled with 2 and
        // has the command kFirstWindowListCommand + 1.
        const std::string number = std::to_string(i + 1);
        entries.AppendItem(CQelFrame::kFirstWindowListCommand + int(i),
                           u"&" + std::u16string(number.begin(), number.end()) + u" " + items[i].caption);
    }
    // Tested before RemoveAll, so with no windows the menu keeps the entries it had.
    if (items.empty()) return false;
    menu.RemoveAll();
    return menu.BuildFromMenu(entries);
}

bool RebuildSlideListMenu(CQelPopupItem& menu, CZorViewerFrame& frame)
{
    std::vector<ZorMenuItem> pages{{kPageListPlaceholder, u""}};
    frame.ExpandListPlaceholders(pages, nullptr);
    CQelMenu entries;
    for (const ZorMenuItem& page : pages)
        entries.AppendItem(int(page.command), page.text);
    menu.RemoveAll();
    return menu.BuildFromMenu(entries);
}
