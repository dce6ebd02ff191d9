// The desktop's clipboard (GTK) behind the process's clipboard
// (platform/win/oleclipboard.h): what the program puts on the clipboard is
// offered to other programs by format name and rendered only when one of
// them asks (text as UTF-8, pictures by their MIME types, the program's own
// formats under their registered names); when another program takes the
// clipboard over, the program's content is let go.
#pragma once

#include <string>
#include <vector>

// Installs the bridge when there is a display (again after it was taken
// away); nothing when headless. True when installed.
bool QelInstallDesktopClipboard();

// The names under which a clipboard format is offered on the desktop; none
// for a format that cannot travel as bytes.
std::vector<std::string> QelDesktopClipboardTargets(unsigned format);
