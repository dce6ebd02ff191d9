// Tests whether typed text is a web or file link or an e-mail address (the
// text editor turns such text into a hyperlink), and the blank-character test.
#pragma once

#include "platform/base/wintypes.h"

class CQelStringW;

// False when the text holds a blank or a tab; true when it starts with
// "http://", "ftp://", "gopher://", "file://", "www.", "ftp." or "gopher." and
// is longer than that prefix.
bool HasUrlPrefix(const CQelStringW& text);
// HasUrlPrefix, or one of the link patterns matching at the text's start (a
// scheme followed by anything, "www."/"ftp."/"gopher." and a name, a drive
// letter with '/').
bool IsUrl(const CQelStringW& text);
// A "mailto:" address, or a text with a character before an '@' that holds an
// address of lower-case local part and domain.
bool IsEmailAddress(const CQelStringW& text);
// Rewrites a wildcard pattern in place: '?' becomes "[^ \t]" and '*'
// becomes "[^ \t]*".
void WildcardToRegex(CQelStringW& pattern);

// U+0000 to U+0020, U+00A0, U+2000 to U+200B, U+3000 and U+FEFF.
bool IsBlankChar(WCHAR c);
