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

int QelRunPasswordDialog(HWND owner, const WCHAR* prompt, int maxLength, std::u16string& password)
{
    password.clear();
    IQelUiToolkit* toolkit = QelUiToolkit();
    return toolkit ? toolkit->RunPasswordDialog(owner, prompt, maxLength, password) : IDCANCEL;
}
