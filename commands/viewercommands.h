// The factories of the viewer's command classes that are built (the rest of
// the class registry makes pending actions).
#pragma once

struct IQelAction;

IQelAction* CreateRunShowsViewer();
IQelAction* CreateOpenDocumentViewer();
IQelAction* CreateOpenPasswordViewer();
IQelAction* CreatePrintViewer();
IQelAction* CreatePrintCommandViewer();
