#include "print/core/printercache.h"

#include "editing/marker/markerengine.h"
#include "foundation/print/printerinfo.h"

PrinterList& ZorPrinterCache()
{
    // The marker engine's cache while the engine runs; before it starts (and
    // in programs without one) a list of this layer's own.
    if (MarkerEngine* engine = GetMarkerEngine(); engine && engine->printerCache && *engine->printerCache)
        return **engine->printerCache;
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
