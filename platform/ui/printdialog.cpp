/*
 * Forwards the request to the UI toolkit, which does the showing.
 */
#include "platform/ui/printdialog.h"

#include "platform/ui/toolkit.h"
#include "platform/ui/ui.h"

int QelShowPrinterSettingsDialog(HWND owner, const WCHAR* printerName, DEVMODEW* settings)
{
    // Null settings cancel before the toolkit is asked.
    if (!settings) return IDCANCEL;
    IQelUiToolkit* toolkit = QelUiToolkit();
    return toolkit ? toolkit->ShowPrinterSettingsDialog(owner, printerName, settings) : IDCANCEL;
}
