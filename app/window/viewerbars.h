// The viewer's bars, written once as data: the toolbar set of the main
// window (its bar table: the menu bar and the toolbar) and the look of the
// toolbar's items (text buttons of the viewer's own commands). The window
// registers the set when it is made and shows the bars the table marks
// visible; the menu bar's menu is in viewermenus.
#pragma once

#include "frame/controls/commandinfo.h"
#include "frame/manager/bars/barregistry.h"
#include "frame/manager/sets/toolbarsets.h"

#include <cstddef>

struct QelToolbarSetRemap;
struct QelToolbarStyleEntry;

// The menu bar (its titles from the viewer's menu table).
constexpr int kViewerMenuBarId = 0x5C00;
// The toolbar of the common viewer commands.
constexpr int kViewerToolbarId = 23680;
// The name of the viewer's toolbar set.
constexpr const WCHAR* kViewerToolbarSetName = u"ViewerSet";

// The bar table of the viewer's toolbar set (ended by a row of id -1).
const QelBarDescriptor* GetViewerBarTable();
// The item descriptors of the toolbar's commands (ended by a row of id 0).
const QelCtrlItemDesc* GetViewerItemDescs();
// The command ids of the standard toolbar, ended by 0 (1: a separator).
const int* GetViewerToolbarCommands();

// The viewer's built-in toolbar sets (the toolbar's and the toolbox's), as
// the frame registers them at start-up and offers them for the user's sets.
const QelBuiltinToolbarSet* GetViewerToolbarSetRows(size_t* count);
// The remap table of the viewer's sets (its closing entry only: no set shows
// another command in a command's place) and the style table (one entry of
// no set).
const QelToolbarSetRemap* GetViewerRemapTable(size_t* count);
const QelToolbarStyleEntry* GetViewerStyleTable(size_t* count);
