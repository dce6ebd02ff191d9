// Following the file, program and address hyperlinks of a running show:
// the address text becomes a URI, the target goes to the safe launcher
// (platform/ui/launcher.h: web and mail addresses through the desktop,
// files only after the user agreed, programs never), and a failure is
// reported with the message of its code.
#pragma once

#include "foundation/string/qelstring.h"

class IZorHyperlinkAction;
class CZorDocument;
struct HyperlinkSound;

// The file a hyperlink sound plays from: a sound of the program's gallery by
// its name, a sound stored in the document as a file of the binary cache
// (extension "bin"), else the file of the named sound in the document's
// sound list. Empty when there is none.
CQelStringW GetHyperlinkSoundPath(const HyperlinkSound& sound, CZorDocument* document);

// The URI an address text is opened as: a web or file address with its
// scheme and a "mailto:" address as they are, a bare mail address after
// "mailto:", anything else (a "www." address too) after "http://".
CQelStringW ZorHyperlinkAddress(const CQelStringW& text);

// The message of a failure code (9401 to 9411); 0 for a code without one.
UINT ZorShellErrorStringId(int code);

// Shows the message of the code for the target ("%s" in it names the
// target), unless a preset answer stands for error boxes; nothing for a
// code without a message.
void RuzuShellExecuteError(const CQelStringW& target, int code);

// Carries out a file (5), program (6) or address (7) action; relative file
// targets are found from the presentation's folder (may be empty). The
// launcher's result (above 32 opened, QEL_LINK_DECLINED when the user said
// no); any other action kind gives 0 and does nothing.
int ZorOpenHyperlinkTarget(const IZorHyperlinkAction& action, const CQelStringW& documentFolder);
