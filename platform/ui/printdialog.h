// The settings dialog of a printer: copies, collation, orientation, two-sided
// printing and the paper source of a DEVMODEW.
#pragma once

#include "platform/base/devmode.h"

// Shows the dialog on the settings (changed in place on OK). IDOK or IDCANCEL;
// headless: IDCANCEL without showing anything.
int QelShowPrinterSettingsDialog(HWND owner, const WCHAR* printerName, DEVMODEW* settings);
