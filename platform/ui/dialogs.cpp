/*
 * Hands each dialog request to the toolkit and answers as cancelled when there is none. Results
 * from an earlier call are cleared first, so a cancelled file or password request does not leave
 * them behind.
 */
#include "platform/ui/dialogs.h"

#include "platform/ui/toolkit.h"
#include "platform/ui/ui.h"

bool QelRunOpenFileDialog(HWND owner, const WCHAR* title, const std::vector<QelFileFilter>& filters,
                          std::vector<std::u16string>& chosen)
{
    chosen.clear();
    IQelUiToolkit* toolkit = QelUiToolkit();
    return toolkit && toolkit->RunOpenFileDialog(owner, title, filters, chosen);
}

namespace {

QelColorDialogResponder g_colorResponder = nullptr;

} // namespace

bool QelRunColorDialog(HWND owner, const WCHAR* title, COLORREF initial, COLORREF* chosen)
{
    if (!chosen) return false;
    // The responder is asked before the toolkit is looked up, so it also answers where no toolkit
    // exists.
    if (g_colorResponder) return g_colorResponder(initial, chosen);
    IQelUiToolkit* toolkit = QelUiToolkit();
    return toolkit && toolkit->RunColorDialog(owner, title, initial, chosen);
}

void QelSetColorDialogResponder(QelColorDialogResponder responder)
{
    g_colorResponder = responder;
}

int QelRunPasswordDialog(HWND owner, const WCHAR* prompt, int maxLength, std::u16string& password)
{
    password.clear();
    IQelUiToolkit* toolkit = QelUiToolkit();
    return toolkit ? toolkit->RunPasswordDialog(owner, prompt, maxLength, password) : IDCANCEL;
}
