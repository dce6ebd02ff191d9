// The application's printer records: one process-wide list whose current
// record is the printer that print jobs use.
#pragma once

#include "platform/base/wintypes.h"

class PrinterInfo;
struct PrinterList;

PrinterList& ZorPrinterCache();
// The current printer, made for the system's default printer on first use;
// null when there is none.
PrinterInfo* GetCurrentPrinter();
// Makes the printer of that name current; false for a null name.
bool SetCurrentPrinterByName(const WCHAR* name);
