// Small modal dialogs on GTK 3: choosing files to open, typing a password
// and choosing a colour. Headless, none shows and each answers as
// cancelled (a test may answer the colour dialog in place of the user).
#pragma once

#include "platform/base/wintypes.h"

#include <string>
#include <vector>

// A filter of the open dialog: its name and its patterns ("*.pptx").
struct QelFileFilter
{
    std::u16string name;
    std::vector<std::u16string> patterns;
};

// Lets the user choose one or more existing files; false when cancelled.
bool QelRunOpenFileDialog(HWND owner, const WCHAR* title, const std::vector<QelFileFilter>& filters,
                          std::vector<std::u16string>& chosen);

// Asks for a password (hidden text of at most maxLength characters; OK only
// while something is typed). IDOK with the text, or IDCANCEL.
int QelRunPasswordDialog(HWND owner, const WCHAR* prompt, int maxLength, std::u16string& password);

// Lets the user choose any colour (the desktop's colour chooser with its
// custom editor), starting at initial (0x00BBGGRR); true with the colour
// in *chosen, false when cancelled.
bool QelRunColorDialog(HWND owner, const WCHAR* title, COLORREF initial, COLORREF* chosen);
// Tests answer the colour dialog: the responder gets the initial colour
// and answers as the dialog would. Null: the real dialog.
using QelColorDialogResponder = bool (*)(COLORREF initial, COLORREF* chosen);
void QelSetColorDialogResponder(QelColorDialogResponder responder);
