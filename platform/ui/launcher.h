// Opening the targets of hyperlinks: web and mail addresses, files and
// programs. Nothing is ever handed to a shell:
// - an address must be an http, https or mailto URI; it goes to the
//   desktop's handler for its scheme (GIO), the URI as one argument. A
//   "file:" URI is treated as the file it names.
// - a file is opened with the desktop's handler for its type, and only
//   after the user said yes to the question; a file that is a program (an
//   executable, a desktop entry) is refused.
// - a program is refused.
// Without a display the question answers its default button, "No".
#pragma once

#include "platform/base/wintypes.h"

#include <string>

enum class QelLinkKind
{
    Address,
    File,
    Program,
};

// Results: above 32 the target was opened (as the shell answers); declined
// means the user said no (nothing to report); anything else is a failure code
// in the shell's numbering: 2 no such file, or no target that could be found
// (a malformed address, a relative path without a folder), 5 refused, 31 no
// handler for it on the desktop.
constexpr int QEL_LINK_OPENED = 33;
constexpr int QEL_LINK_DECLINED = -1;
constexpr int QEL_LINK_NOT_FOUND = 2;
constexpr int QEL_LINK_BAD_TARGET = QEL_LINK_NOT_FOUND;
constexpr int QEL_LINK_REFUSED = 5;
constexpr int QEL_LINK_NO_HANDLER = 31;

// Opens the target. A relative file path is taken from baseFolder (null or
// empty: refused as not found); backslashes separate folders as slashes do.
// question is asked before a file opens, its "%s" replaced by the file's full
// path (null: a plain English question).
int QelOpenLinkTarget(HWND owner, QelLinkKind kind, const WCHAR* target, const WCHAR* baseFolder,
                      const WCHAR* question = nullptr);

// The absolute, normalised path a file target names ("." and ".." resolved
// by name, repeated slashes folded); empty when it cannot name one.
std::string QelResolveLinkPath(const WCHAR* target, const WCHAR* baseFolder);

// What opens URIs: the desktop (GIO) unless a test put its own in. The
// opener gets a checked URI and answers QEL_LINK_OPENED or a failure code.
using QelUriOpener = int (*)(const std::string& uri);
void QelSetUriOpener(QelUriOpener opener);
// What asks the question before a file opens: a message box with Yes and No
// (No the default) unless a test put its own in; answers IDYES to go on.
using QelLinkAsker = int (*)(HWND owner, const WCHAR* question);
void QelSetLinkAsker(QelLinkAsker asker);
