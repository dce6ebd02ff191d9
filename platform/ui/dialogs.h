// Small modal dialogs on GTK 3: choosing files to open, and typing a
// password. Headless, neither shows and both answer as cancelled.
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
