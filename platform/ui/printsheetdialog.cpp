/*
 * Passes the fields and hooks through to the UI toolkit's own dialog.
 */
#include "platform/ui/printsheetdialog.h"

#include "platform/ui/toolkit.h"
#include "platform/ui/ui.h"

int QelShowPrintSheetDialog(HWND owner, const std::u16string& pageTitle,
                            const std::u16string (&colorNames)[3], QelPrintSheetFields& fields,
                            const QelPrintSheetHooks& hooks)
{
    IQelUiToolkit* toolkit = QelUiToolkit();
    // A null toolkit means cancel, with the fields unchanged and no hook called.
    return toolkit ? toolkit->ShowPrintSheetDialog(owner, pageTitle, colorNames, fields, hooks) : IDCANCEL;
}
