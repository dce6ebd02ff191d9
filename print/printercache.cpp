/*
 * Holds the process-wide printer list, whose current printer is looked up when first asked for and
 * again after being cleared.
 */
#include "print/printercache.h"

#include "foundation/print/printerinfo.h"

PrinterList& ZorPrinterCache()
{
    static PrinterList list;
    return list;
}

PrinterInfo* GetCurrentPrinter()
{
    PrinterList& list = ZorPrinterCache();
    if (!list.current) list.current = GetPrinterInfo(list, nullptr);
    return list.current;
}

bool SetCurrentPrinterByName(const WCHAR* name)
{
    return SelectPrinter(ZorPrinterCache(), name);
}
