/*
 * Keeps the menus as constant tables of rows and turns them into pop-up items for the frame. A
 * builder copies a table row by row, puts the frame's current slides, shows or documents where a
 * list's placeholder stands, sets the disabled and checked bits, then loads the rows into a
 * CQelMenu from which the pop-up item is made. Menus that already exist are refilled by the
 * Rebuild functions or edited by FilterViewerMenuItems as they open. Rows hold bare text pointers,
 * so the strings behind them must outlive the loading.
 */
#include "app/window/viewermenus.h"

#include "app/window/viewerbars.h"
#include "app/window/viewerframe.h"
#include "commands/viewerhost.h"
#include "frame/controls/commandinfo.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/qelframe.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/popupitem.h"
#include "frame/toolbox/menutabbar.h"
#include "ruzu/view/ruzuviewsite.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ZorViewerMenusImpl {

// A popup row opens a submenu that runs to its end row, so the two must stay paired. The
// placeholder has no text because BuildSlideContextMenu puts the slides in its place. The part of
// a text after the tab is the shortcut shown beside the entry.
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
    {kMenuRowItem, int(kCmdOpenDocumentViewer), u"&Open...\tCtrl+O", 0},
};

// The menu bar: what the window can do, grouped as desktop viewers do.
const QelMenuRow kMainMenu[] = {
    {kMenuRowPopup, -1, u"&File", 0},
    {kMenuRowItem, int(kCmdOpenDocumentViewer), u"&Open...\tCtrl+O", 0},
    {kMenuRowItem, int(kCmdPrintViewer), u"&Print...\tAlt+P", 0},
    {kMenuRowSeparator, 0, nullptr, 0},
    {kMenuRowItem, int(kCmdCloseWindow), u"&Close\t-", 0},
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
    {kMenuRowSeparator, 0, nullptr, 0},
    {kMenuRowItem, int(kCmdHomepageViewer), u"&Home Page", 0},
    {kMenuRowEnd, 0, nullptr, 0},
};

// The menu of the toolbox's tab bar (its caption group button at the
// bar's right end): what the toolbox's pages do not hold, the window's
// other commands.
const QelMenuRow kCaptionGroupMenu[] = {
    {kMenuRowPopup, -1, u"", 0},
    {kMenuRowPopup, -1, kSlideListMenuName, 0},
    {kMenuRowItem, int(kPageListPlaceholder), nullptr, 0},
    {kMenuRowEnd, 0, nullptr, 0},
    {kMenuRowPopup, -1, kWindowMenuName, 0},
    {kMenuRowItem, CQelFrame::kFirstWindowListCommand, u"&1 Pellimore Viewer", 0},
    {kMenuRowEnd, 0, nullptr, 0},
    {kMenuRowSeparator, 0, nullptr, 0},
    {kMenuRowItem, int(kRuzuActionHelp), u"Slide Show &Keys...\tF1", 0},
    {kMenuRowSeparator, 0, nullptr, 0},
    {kMenuRowItem, int(kCmdCloseWindow), u"&Close\t-", 0},
    {kMenuRowEnd, 0, nullptr, 0},
};

// The show's popup menu, in pieces the kinds share.
const QelMenuRow kRuzuStepRows[] = {
    {kMenuRowItem, kRuzuActionNextStepPastTransition, u"&Next\tN", 0},
    {kMenuRowItem, kRuzuActionPreviousStep, u"&Previous\tP", 0},
    {kMenuRowItem, kRuzuActionLastWorkingPage, u"&Last Viewed", 0},
    {kMenuRowPopup, -1, u"&Go to Slide", 0},
    {kMenuRowItem, kRuzuMenuSlideList, nullptr, 0},
    {kMenuRowEnd, 0, nullptr, 0},
    {kMenuRowPopup, -1, u"&Custom Show", 0},
    {kMenuRowItem, kRuzuMenuCustomShowList, nullptr, 0},
    {kMenuRowEnd, 0, nullptr, 0},
};

// BuildRuzuPopupMenu recognises a list by this exact shape: the popup row, the placeholder
// directly after it, then the end row. A row put between them would leave the placeholder
// unfilled.
const QelMenuRow kRuzuDocumentRows[] = {
    {kMenuRowPopup, -1, u"P&resentations", 0},
    {kMenuRowItem, kRuzuMenuDocumentList, nullptr, 0},
    {kMenuRowEnd, 0, nullptr, 0},
};

// Used twice by GetRuzuPopupMenuRows: as a whole menu for the Pointer kind and inside a "Pointer
// Options" submenu for the context kinds. The submenus in here must therefore be closed within the
// table. The picture pointers take consecutive ids from kRuzuActionFirstImageCursor, so their
// order follows the ids.
const QelMenuRow kRuzuPointerRows[] = {
    {kMenuRowItem, kRuzuActionCursorArrow, u"&Arrow", 0},
    {kMenuRowPopup, -1, u"Picture Poi&nters", 0},
    {kMenuRowItem, kRuzuActionFirstImageCursor, u"&1 Finger", 0},
    {kMenuRowItem, kRuzuActionFirstImageCursor + 1, u"&2 Light Bulb", 0},
    {kMenuRowItem, kRuzuActionFirstImageCursor + 2, u"&3 Large Arrow", 0},
    {kMenuRowItem, kRuzuActionFirstImageCursor + 3, u"&4 Circle", 0},
    {kMenuRowItem, kRuzuActionFirstImageCursor + 4, u"&5 Cross", 0},
    {kMenuRowItem, kRuzuActionFirstImageCursor + 5, u"&6 Cat", 0},
    {kMenuRowItem, kRuzuActionFirstImageCursor + 6, u"&7 Mouse", 0},
    {kMenuRowItem, kRuzuActionFirstImageCursor + 7, u"&8 Star", 0},
    {kMenuRowItem, kRuzuActionLastImageCursor, u"&9 Baton", 0},
    {kMenuRowEnd, 0, nullptr, 0},
    {kMenuRowItem, kRuzuActionInkPen, u"&Pen", 0},
    {kMenuRowItem, kRuzuActionInkThickPen, u"&Thick Pen", 0},
    {kMenuRowItem, kRuzuActionInkHighlighter, u"&Highlighter", 0},
    {kMenuRowItem, kRuzuActionSpotLaser, u"&Laser Pointer", 0},
    {kMenuRowItem, kRuzuActionSpotlighting, u"&Spotlight", 0},
    {kMenuRowSeparator, 0, nullptr, 0},
    {kMenuRowItem, kRuzuActionInkColor, u"Ink &Color...", 0},
    {kMenuRowItem, kRuzuActionInkErase, u"&Erase All Ink on Slide", 0},
    {kMenuRowItem, kRuzuActionVisibleInk, u"Show Ink &Markup", 0},
    // The outline around the shape or paragraph under the pointer.
    {kMenuRowPopup, -1, u"Emphas&is", 0},
    {kMenuRowItem, kRuzuActionEmphasisOn, u"&Outline What Is Under the Pointer", 0},
    {kMenuRowItem, kRuzuActionEmphasisOff, u"&No Outline", 0},
    {kMenuRowEnd, 0, nullptr, 0},
    {kMenuRowPopup, -1, u"Arrow &Options", 0},
    {kMenuRowItem, kRuzuActionFirstArrowMode, u"&Automatic", 0},
    {kMenuRowItem, kRuzuActionFirstArrowMode + 1, u"&Visible", 0},
    {kMenuRowItem, kRuzuActionLastArrowMode, u"&Hidden", 0},
    {kMenuRowEnd, 0, nullptr, 0},
};

// Shared by the context and the More kinds, with or without the document list.
const QelMenuRow kRuzuScreenRows[] = {
    {kMenuRowPopup, -1, u"&Screen", 0},
    {kMenuRowItem, kRuzuActionBlackScreen, u"&Black Screen\tB", 0},
    {kMenuRowItem, kRuzuActionWhiteScreen, u"&White Screen\tW", 0},
    {kMenuRowEnd, 0, nullptr, 0},
};

// Has no separator at its start; GetRuzuPopupMenuRows adds one before it.
const QelMenuRow kRuzuEndRows[] = {
    {kMenuRowItem, kRuzuActionHelp, u"&Help\tF1", 0},
    {kMenuRowSeparator, 0, nullptr, 0},
    {kMenuRowItem, kRuzuActionEnd, u"&End Show\tEsc", 0},
};

// The rows carry no states. BuildRuzuPopupMenu asks the frame for each one's state when the menu
// is made.
const QelMenuRow kRuzuMemoRows[] = {
    {kMenuRowItem, kRuzuActionEditMemo, u"&Edit Memo", 0},
    {kMenuRowItem, kRuzuActionCopyMemo, u"&Copy Memo", 0},
    {kMenuRowItem, kRuzuActionRemoveMemo, u"&Remove Memo", 0},
    {kMenuRowSeparator, 0, nullptr, 0},
    {kMenuRowItem, kRuzuActionAddMemo, u"&New Memo", 0},
    {kMenuRowItem, kRuzuActionVisibleMemo, u"&Show Memos", 0},
};

// Taking the table as an array reference lets the compiler deduce N, so the length cannot disagree
// with the table. The rows are copied, but their texts still point at the string literals, which
// last as long as the program.
template <size_t N>
void AppendRows(std::vector<QelMenuRow>& rows, const QelMenuRow (&table)[N])
{
    rows.insert(rows.end(), std::begin(table), std::end(table));
}

// Separators are added by the caller and not kept in the shared tables, since the same piece can
// stand first in one menu and in the middle of another.
void AppendSeparator(std::vector<QelMenuRow>& rows)
{
    rows.push_back({kMenuRowSeparator, 0, nullptr, 0});
}

} // namespace ZorViewerMenusImpl

using namespace ZorViewerMenusImpl;

// No row marks the end of the table, so a caller that walks it needs the count. A null count is
// accepted.
const QelMenuRow* GetSlideContextMenuRows(size_t* count)
{
    if (count) *count = std::size(kSlideContextMenu);
    return kSlideContextMenu;
}

// Walks the constant table and writes a second list of rows, leaving the table itself unchanged.
// The states are fixed at this moment, so the menu has to be built again after a slide change.
std::unique_ptr<CQelFrameCtrlItem> BuildSlideContextMenu(CZorViewerFrame& frame)
{
    size_t count = 0;
    const QelMenuRow* table = GetSlideContextMenuRows(&count);
    // A list holding just the placeholder is handed to the frame, which replaces it with the
    // entries of the slides. RebuildSlideListMenu gets its entries the same way.
    std::vector<ZorMenuItem> pages{{kPageListPlaceholder, u""}};
    frame.ExpandListPlaceholders(pages, nullptr);
    const int slide = frame.GetCurrentSlide();
    // With five slides last is 4. With one slide both slide and last are 0, so all four steps are
    // disabled; with none last is -1, and a slide of 0 or -1 disables them too.
    const int last = frame.GetSlideCount() - 1;
    std::vector<QelMenuRow> rows;
    for (size_t i = 0; i < count; ++i) {
        QelMenuRow row = table[i];
        if (row.kind == kMenuRowItem && UINT(row.id) == kPageListPlaceholder) {
            // The rows point into the texts of pages, so pages must not change before LoadFromRows
            // has read them. An entry's distance from kFirstPageItem is its slide's index counted
            // from 0: with slide at 2, the entry kFirstPageItem + 2 is checked.
            for (const ZorMenuItem& page : pages)
                rows.push_back({kMenuRowItem, int(page.command), page.text.c_str(),
                                int(page.command - kFirstPageItem) == slide ? QEL_MF_CHECKED : 0u});
            continue;
        }
        // Disabled by comparing with the slide's position, not by asking GetCommandState as the
        // show's menu does. The bit is added to the copied row, so the table keeps its own state.
        if ((row.id == int(kRuzuActionPreviousPage) || row.id == int(kRuzuActionFirstPage)) && slide <= 0)
            row.state |= QEL_MF_GRAYED;
        if ((row.id == int(kRuzuActionNextPage) || row.id == int(kRuzuActionLastPage)) && slide >= last)
            row.state |= QEL_MF_GRAYED;
        rows.push_back(row);
    }
    CQelMenu menu;
    // From here on a failure returns null, and the unique_ptr frees an item that was made but not
    // filled.
    if (!menu.LoadFromRows(rows.data(), rows.size())) return nullptr;
    std::unique_ptr<CQelFrameCtrlItem> item(CreateFrameCtrlItemForCommand(-1, QEL_ITEM_POPUP));
    CQelPopupItem* popup = QelAsPopupItem(item.get());
    if (!popup || !popup->BuildFromMenu(menu)) return nullptr;
    return item;
}

// Gives the same table that RegisterViewerMenus registers, with its placeholder and sample window
// entry still unfilled.
const QelMenuRow* GetViewerMainMenuRows(size_t* count)
{
    if (count) *count = std::size(kMainMenu);
    return kMainMenu;
}

// Each table goes in under the same resource module with its own menu id. The tables are constants
// of static lifetime, so the pointers passed here stay valid until the program ends.
void RegisterViewerMenus()
{
    QelRegisterMenuTable(GetCommandInfoRegistry()->GetResourceModule(), kViewerMainMenuId, kMainMenu,
                         std::size(kMainMenu));
    QelRegisterMenuTable(GetCommandInfoRegistry()->GetResourceModule(), kViewerSlideMenuId, kSlideContextMenu,
                         std::size(kSlideContextMenu));
    QelRegisterMenuTable(GetCommandInfoRegistry()->GetResourceModule(), kViewerCaptionGroupMenuId,
                         kCaptionGroupMenu, std::size(kCaptionGroupMenu));
}

// The pointers returned belong to the bar, not to the caller, so they must not be kept past a
// change of its items. Without a manager or a bar the list is empty.
std::vector<CQelPopupItem*> GetViewerMenuTitles(CQelFrameBarManager* bars)
{
    std::vector<CQelPopupItem*> titles;
    if (!bars) return titles;
    // Both sets' first bar has the same id: the menu bar, or the tab bar.
    CQelToolBar* bar = bars->GetBars().FindBar(kViewerMenuBarId);
    // The test of bar is part of the loop's condition, so a bar that was not found gives no
    // titles. Items that are not pop-ups are passed over.
    for (int i = 0; bar && i < bar->GetItemCount(); ++i)
        if (CQelPopupItem* title = QelAsPopupItem(bar->GetItem(i))) titles.push_back(title);
    // Trailing items are counted apart from the ordinary ones, so the loop above does not reach
    // them. The cast gives null for a plain menu bar and for a null bar alike.
    if (auto* tabs = dynamic_cast<CQelMenuTabBar*>(bar))
        for (int i = 0; i < tabs->GetTrailingCount(); ++i)
            if (CQelPopupItem* group = QelAsPopupItem(tabs->GetTrailingItem(i))) titles.push_back(group);
    return titles;
}

// Lengths are counted in UTF-16 units, not in characters. The result has at most
// kWindowEntryLength units, the ellipsis included.
std::u16string ShortenInTheMiddle(const std::u16string& text)
{
    if (text.size() <= kWindowEntryLength) return text;
    // Both ends stay: the folder's start and the file's name with the
    // program's name after it. A pair of UTF-16 units is not cut.
    size_t head = (kWindowEntryLength - 1) / 2;
    // For a text of 100 units and the limit of 64, head is 31 and tail is 100 - 32 = 68: 31 units,
    // the ellipsis and the last 32 make 64.
    size_t tail = text.size() - (kWindowEntryLength - 1 - head);
    // A high surrogate just before the cut would lose its other half, so it is dropped as well.
    // The next line does the same for a low surrogate at the start of the tail. Each makes the
    // result one unit shorter.
    if (head > 0 && text[head - 1] >= 0xD800 && text[head - 1] <= 0xDBFF) --head;
    if (tail < text.size() && text[tail] >= 0xDC00 && text[tail] <= 0xDFFF) ++tail;
    return text.substr(0, head) + u"\u2026" + text.substr(tail);
}

namespace ZorViewerMenusImpl {

// The number counts from 1, so index 0 gives "&1 " and the caption. Only the caption is shortened;
// the number in front comes on top of the limit.
std::u16string WindowEntryText(size_t index, const std::u16string& caption)
{
    // The digits are plain ASCII, so copying them char by char into the UTF-16 string is a correct
    // conversion.
    const std::string number = std::to_string(index + 1);
    return u"&" + std::u16string(number.begin(), number.end()) + u" " + ShortenInTheMiddle(caption);
}

// The range is half open: the first command belongs to it, first plus kWindowListCommandCount does
// not.
bool IsWindowEntry(int command)
{
    return command >= CQelFrame::kFirstWindowListCommand &&
           command < CQelFrame::kFirstWindowListCommand + CQelFrame::kWindowListCommandCount;
}

} // namespace ZorViewerMenusImpl

// The new entries are complete before the old ones are removed.
bool RebuildWindowListMenu(CQelPopupItem& menu, CZorViewerFrame& frame)
{
    CQelMenu entries;
    const std::vector<QelWindowListItem> items = frame.GetViewerWindowList();
    for (size_t i = 0; i < items.size(); ++i)
        entries.AppendItem(CQelFrame::kFirstWindowListCommand + int(i), WindowEntryText(i, items[i].caption));
    // Returning before RemoveAll leaves the menu's present entries in place when the frame lists
    // no window.
    if (items.empty()) return false;
    menu.RemoveAll();
    return menu.BuildFromMenu(entries);
}

// Works on the list of items about to be shown, not on the menu's stored items. displayList holds
// bare pointers, so erasing from it deletes nothing; dynamicItems owns what is made here and must
// live as long as displayList is used.
void FilterViewerMenuItems(CZorViewerFrame& frame, std::vector<CQelFrameCtrlItem*>& displayList,
                           std::vector<std::unique_ptr<CQelFrameCtrlItem>>& dynamicItems)
{
    // When no item can be made, both lists stay as they were and the caller learns it from the
    // result. Otherwise the pointer goes into displayList and the ownership into dynamicItems;
    // moving the unique_ptr does not move the item.
    const auto insert = [&](size_t at, int command, const std::u16string& text) {
        std::unique_ptr<CQelFrameCtrlItem> made = QelCreateMenuEntryItem(command, text, 0);
        if (!made) return false;
        displayList.insert(displayList.begin() + long(at), made.get());
        dynamicItems.push_back(std::move(made));
        return true;
    };
    // The window entries: the windows as they are when the menu opens.
    const auto first = std::find_if(displayList.begin(), displayList.end(), [](CQelFrameCtrlItem* item) {
        return IsWindowEntry(item->GetCommandId());
    });
    if (first != displayList.end()) {
        // Kept as an index because the erasing below makes the iterator invalid. Nothing before
        // the first window entry is erased, so the index still marks the right place.
        const size_t at = size_t(first - displayList.begin());
        const std::vector<QelWindowListItem> windows = frame.GetViewerWindowList();
        // With no windows listed, the entries the menu came with stay.
        if (!windows.empty()) {
            std::erase_if(displayList,
                          [](CQelFrameCtrlItem* item) { return IsWindowEntry(item->GetCommandId()); });
            // Stops at the last command of the window range, beyond which an entry would run some
            // other command. It also stops at the first failed insert, since at + i is the right
            // place only when all the earlier ones went in.
            for (size_t i = 0; i < windows.size() && int(i) < CQelFrame::kWindowListCommandCount; ++i)
                if (!insert(at + i, CQelFrame::kFirstWindowListCommand + int(i),
                            WindowEntryText(i, windows[i].caption)))
                    break;
        }
    }
    // A list placeholder becomes its entries.
    for (size_t i = 0; i < displayList.size();) {
        // Only a row that is no placeholder moves i on here.
        const UINT command = UINT(displayList[i]->GetCommandId());
        if (command != kPageListPlaceholder && command != kDocumentListPlaceholder) {
            ++i;
            continue;
        }
        std::vector<ZorMenuItem> entries{{command, u""}};
        frame.ExpandListPlaceholders(entries, nullptr);
        // i now stands at the item after the placeholder. With the placeholder at 2 and three
        // entries, they go in at 2, 3 and 4 and i ends at 5, so they are not themselves searched
        // for placeholders. With no entries the placeholder just disappears.
        displayList.erase(displayList.begin() + long(i));
        for (const ZorMenuItem& entry : entries)
            if (insert(i, int(entry.command), entry.text)) ++i;
    }
}

// Unlike RebuildWindowListMenu it also empties the menu when there are no entries, so slides of a
// closed document do not linger.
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

// Puts the shared pieces together for one kind. The lists are still placeholders and no states are
// set; BuildRuzuPopupMenu does both.
std::vector<QelMenuRow> GetRuzuPopupMenuRows(int kind)
{
    std::vector<QelMenuRow> rows;
    // The two Sections kinds share their case with the plain kind and differ only in the list of
    // presentations.
    const bool documents = kind == ZorRuzuMenuKind::ContextSections || kind == ZorRuzuMenuKind::MoreSections;
    switch (kind) {
    case ZorRuzuMenuKind::Context:
    case ZorRuzuMenuKind::ContextSections:
        AppendRows(rows, kRuzuStepRows);
        if (documents) AppendRows(rows, kRuzuDocumentRows);
        AppendSeparator(rows);
        // Wraps the pointer rows in a submenu; the end row pushed after them closes it.
        rows.push_back({kMenuRowPopup, -1, u"P&ointer Options", 0});
        AppendRows(rows, kRuzuPointerRows);
        rows.push_back({kMenuRowEnd, 0, nullptr, 0});
        AppendRows(rows, kRuzuScreenRows);
        AppendSeparator(rows);
        AppendRows(rows, kRuzuEndRows);
        break;
    case ZorRuzuMenuKind::Pointer:
        AppendRows(rows, kRuzuPointerRows);
        break;
    case ZorRuzuMenuKind::Slides:
        AppendRows(rows, kRuzuStepRows);
        break;
    case ZorRuzuMenuKind::More:
    case ZorRuzuMenuKind::MoreSections:
        if (documents) {
            AppendRows(rows, kRuzuDocumentRows);
            AppendSeparator(rows);
        }
        AppendRows(rows, kRuzuScreenRows);
        AppendSeparator(rows);
        AppendRows(rows, kRuzuEndRows);
        break;
    case ZorRuzuMenuKind::Memo:
        AppendRows(rows, kRuzuMemoRows);
        break;
    // An unknown kind gives no rows, which BuildRuzuPopupMenu turns into null.
    default:
        break;
    }
    return rows;
}

// Copies the rows of the kind, replacing each list's three rows with a filled submenu and asking
// the frame for the state of the other commands.
std::unique_ptr<CQelFrameCtrlItem> BuildRuzuPopupMenu(CZorViewerFrame& frame, int kind)
{
    const std::vector<QelMenuRow> table = GetRuzuPopupMenuRows(kind);
    if (table.empty()) return nullptr;
    // Stays -1 unless the frame sets it, and -1 matches no entry, so nothing is checked.
    int currentSlide = -1;
    const std::vector<ZorMenuItem> slides = frame.GetRuzuSlideItems(&currentSlide);
    const std::vector<ZorMenuItem> customShows = frame.GetCustomShowItems();
    std::vector<ZorMenuItem> documents{{kDocumentListPlaceholder, u""}};
    frame.ExpandListPlaceholders(documents, nullptr);
    IZorFrameRuzuManager* host = frame.GetRuzuHost();
    // Either the host or the marker may be null; then no document is checked.
    IZorRuzuMarker* marker = host ? host->GetRuzuMarker() : nullptr;
    const int currentDocument = marker ? marker->GetCurrentDocumentIndex() : -1;

    // The texts live as long as the rows are read.
    std::vector<QelMenuRow> rows;
    for (size_t i = 0; i < table.size(); ++i) {
        QelMenuRow row = table[i];
        // The range test needs the three list ids to be consecutive, with the slide list lowest
        // and the document list highest. An id added between them would be treated as the document
        // list below. The size test makes sure that the end row to be skipped is there.
        if (row.kind == kMenuRowPopup && i + 2 < table.size() && table[i + 1].kind == kMenuRowItem &&
            table[i + 1].id >= kRuzuMenuSlideList && table[i + 1].id <= kRuzuMenuDocumentList) {
            // A list's submenu: its entries, or one disabled entry when the
            // list is empty.
            const int list = table[i + 1].id;
            const std::vector<ZorMenuItem>& entries = list == kRuzuMenuSlideList        ? slides
                                                      : list == kRuzuMenuCustomShowList ? customShows
                                                                                        : documents;
            // Custom shows have no current entry, so -1 leaves them all unchecked.
            const int checked = list == kRuzuMenuSlideList      ? currentSlide
                                : list == kRuzuMenuDocumentList ? currentDocument
                                                                : -1;
            rows.push_back(row);
            // These entries are pushed directly and do not pass through GetCommandState, so they
            // are enabled.
            for (size_t k = 0; k < entries.size(); ++k)
                rows.push_back({kMenuRowItem, int(entries[k].command), entries[k].text.c_str(),
                                int(k) == checked ? QEL_MF_CHECKED : 0u});
            if (entries.empty()) rows.push_back({kMenuRowItem, list, u"(none)", QEL_MF_GRAYED});
            rows.push_back({kMenuRowEnd, 0, nullptr, 0});
            // Skips the placeholder and the end row; the loop's own step passes the popup row. "Go
            // to Slide" at row 3 thus continues at row 6, "Custom Show".
            i += 2;
            continue;
        }
        // Submenus have the id -1 and separators 0, so the frame is asked only about real
        // commands. The defaults leave an entry enabled and unchecked if the frame does not write
        // them.
        if (row.kind == kMenuRowItem && row.id > 0) {
            bool enabled = true, checked = false;
            frame.GetCommandState(UINT(row.id), &enabled, &checked);
            if (!enabled) row.state |= QEL_MF_GRAYED;
            if (checked) row.state |= QEL_MF_CHECKED;
        }
        rows.push_back(row);
    }
    CQelMenu menu;
    if (!menu.LoadFromRows(rows.data(), rows.size())) return nullptr;
    std::unique_ptr<CQelFrameCtrlItem> item(CreateFrameCtrlItemForCommand(-1, QEL_ITEM_POPUP));
    CQelPopupItem* popup = QelAsPopupItem(item.get());
    if (!popup || !popup->BuildFromMenu(menu)) return nullptr;
    return item;
}
