// The viewer's toolbox, written once as data: the pages of the menu tab bar
// (each a tab and a row of toolbox sections), the sections' width levels
// and their command panels, built from the viewer's own commands. The
// toolbox belongs to a toolbar set of its own: the menu tab bar with the
// toolbox below it, which the window shows when the user's default toolbar
// set ("DefaultToolbarSet" in the frame's settings) names it.
#pragma once

#include "frame/controls/commandinfo.h"
#include "frame/manager/bars/barregistry.h"
#include "frame/toolbox/toolboxdata.h"

// The name of the toolbar set with the toolbox.
constexpr const WCHAR* kViewerToolboxSetName = u"ViewerToolboxSet";
// The toolbox pages (the command ids of their tabs).
constexpr int kViewerPageHome = 23300;
constexpr int kViewerPageSlides = 23301;
constexpr int kViewerPageHelp = 23302;

// The page table of the frame's tab controller (ended by a row of id 0).
const QelToolboxPageRecord* GetViewerToolboxPages();
// The bar table of the toolbox set (ended by a row of id -1).
const QelBarDescriptor* GetViewerToolboxBarTable();
// The item descriptors of the tabs and the toolbox's commands (ended by a
// row of id 0).
const QelCtrlItemDesc* GetViewerToolboxItemDescs();
// Whether the command id is a page of the toolbox.
bool IsViewerToolboxPage(int id);
