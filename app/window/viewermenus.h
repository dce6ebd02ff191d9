// The viewer's own menus, as tables of rows: the menu bar's menu, the
// slide view's context menu and the show's popup menu.
#pragma once

#include "frame/controls/ctrlitem.h"
#include "frame/menus/menutemplate.h"

#include <cstddef>
#include <memory>
#include <vector>

class CQelFrameBarManager;
class CQelPopupItem;
class CZorViewerFrame;

// The context menu of the slide view. Its "Go to Slide" submenu holds the
// page list placeholder, which the frame replaces by one entry per slide.
const QelMenuRow* GetSlideContextMenuRows(size_t* count);

// The context menu for the frame's slide on screen, as a pop-up item: one
// "Go to Slide" entry per slide with the current one checked, the steps
// that lead nowhere from this slide disabled. Null when it cannot be made.
std::unique_ptr<CQelFrameCtrlItem> BuildSlideContextMenu(CZorViewerFrame& frame);

// The menu of the main window's menu bar: File, View, Slide Show, Window
// and Help, each entry one of the viewer's own commands with its
// accelerator shown. View's "Go to Slide" submenu lists the slides of the
// document on screen; Window lists the program's windows, the active one
// first and checked.
constexpr int kViewerMainMenuId = 23552;
constexpr const char16_t* kSlideListMenuName = u"&Go to Slide";
constexpr const char16_t* kWindowMenuName = u"&Window";
const QelMenuRow* GetViewerMainMenuRows(size_t* count);
// The slide view's context menu among the frame's menu tables (the frame
// keeps it with its context menus, which the user may change).
constexpr int kViewerSlideMenuId = 23560;
// The menu of the caption group button at the right end of the toolbox's
// tab bar (the button's item opens this menu's first submenu): in the
// toolbox's set, where there is no menu bar, it holds "Go to Slide" and
// Window (filled as the menu bar's are), the show's keys and Close.
constexpr int kViewerCaptionGroupMenuId = 22221;
// Registers the menu bar's menu, the slide view's context menu and the tab
// bar's caption group menu with the frame's menu tables (once).
void RegisterViewerMenus();
// Makes the entries of the slide list submenu anew: one per slide of the
// frame's document (none without one).
bool RebuildSlideListMenu(CQelPopupItem& menu, CZorViewerFrame& frame);
// The last entry of the bars' menu (a right click on a bar), after a
// separator: it opens the customisation sheet.
constexpr const char16_t* kViewerCustomizeMenuText = u"&Customize...";
// The pop-up items that hold the window's menus: the menu bar's titles and,
// in the toolbox's set, the tab bar's caption group button.
std::vector<CQelPopupItem*> GetViewerMenuTitles(CQelFrameBarManager* bars);
// Makes the entries of the Window menu anew: "&1 caption" ... one per
// window of the frame's window list; a caption longer than
// kWindowEntryLength is shortened in the middle (ShortenInTheMiddle).
constexpr size_t kWindowEntryLength = 64;
std::u16string ShortenInTheMiddle(const std::u16string& text);
bool RebuildWindowListMenu(CQelPopupItem& menu, CZorViewerFrame& frame);
// What the frame's menu service does to a menu that opens: the Window
// menu's window entries become the windows as they are now ("&1 caption"
// ...), and a list placeholder a menu still holds (a slide or document list
// in a menu the user arranged) becomes its entries. The entries made are
// the menu's own until it is next rebuilt.
void FilterViewerMenuItems(CZorViewerFrame& frame, std::vector<CQelFrameCtrlItem*>& displayList,
                           std::vector<std::unique_ptr<CQelFrameCtrlItem>>& dynamicItems);

// The show's popup menu (menu 24125) of a kind, as a pop-up item whose
// entries run the show's commands: the right button's menu (kind 2; 38 adds
// the list of presentations) with the steps, the last viewed slide, the
// slides and custom shows, the pointer options, the screen, help and the
// end of the show; the toolbar's pointer menu (5), slides menu (4) and its
// third menu (3; 41 adds the list of presentations) with the screen, help
// and the end; a memo's menu (39). Entries the show cannot run now are
// disabled, the current tool, slide and states checked. Null for another
// kind or when it cannot be made.
std::unique_ptr<CQelFrameCtrlItem> BuildRuzuPopupMenu(CZorViewerFrame& frame, int kind);
// The rows of that menu before its lists are filled and its states set:
// the lists stand as one entry each with the ids below.
std::vector<QelMenuRow> GetRuzuPopupMenuRows(int kind);
constexpr int kRuzuMenuSlideList = 1;
constexpr int kRuzuMenuCustomShowList = 2;
constexpr int kRuzuMenuDocumentList = 3;
