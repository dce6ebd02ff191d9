// The end of a one-shot print road (the command line's print, the render
// tool's PDF): the printed document is left for the program's exit to take.
// Cairo copies every picture a PDF page painted when the picture is
// destroyed, even after the PDF is finished (the snapshot the page took is
// copied out), so tearing a picture-heavy document down right before the
// process ends would copy all its pictures for nothing. The document stays
// reachable, so that the leak checker of the sanitizer build still reports
// whatever else is lost.
#pragma once

#include "document/pages/document.h"

// Takes over one reference of a printed document (null: nothing) and keeps
// it until the process ends.
void LeavePrintedDocumentToExit(IUnknown* document);
// The same for the handle of a document.
void LeavePrintedDocumentToExit(CZorDocumentPtr document);
