// Loading and saving documents: the viewer's own open road, the template's
// load and save roads, and the engine's operations that open, save and close
// documents in frames.
#pragma once

#include "document/pages/document.h"
#include "platform/base/wintypes.h"

#include <string>
#include <vector>

class CZorDocument;
class CZorFilterManager;
class IZorFrameRuzuManager;
class IZorMarker;
class IZorDocTemplate;
struct IZorDocument;

// The process's filter manager, made on first use.
CZorFilterManager& GetZorFilterManager();

// The process-wide token "Zor_DocSerialize" every load and save makes sure
// of first: made on first use, it lives until the process ends.
void* GetDocSerializeToken();

// The viewer's open road: a new document (with the next document number)
// read from the file, with the reference it was made with for the caller;
// null when it cannot be opened. Files under the native extensions go
// through the native item, others through the filter manager, which is
// given the password. A file that is no presentation this program reads, a
// package of the strict conformance class or a damaged file is refused with
// a message that names the file and the reason. printOnly: the document is
// opened only to be printed and let go (CZorDocument::SetPrintOnly).
IZorDocument* OpenNativeDocument(const WCHAR* path, const WCHAR* password, bool printOnly = false);
// The same for a path the viewer is asked to show: a missing path, a folder
// and a path of 260 units or more are refused with a message (no document is
// made for them); the engine's reported-error flag is cleared first.
IZorDocument* OpenViewerPath(const WCHAR* path, const WCHAR* password, bool printOnly = false);

// Whether the file is a package encrypted with a password.
bool IsEncryptedPresentation(const WCHAR* path);

// Tells the main frame (when there is one) that a load is done: its
// progress at 100 of 100, without a text.
void ReportLoadDone();

// The marker of the document being read (the password step acts on it);
// null outside a load.
IZorMarker* GetLoadingMarker();

// The open dialog's preview road: the file read into a new document that
// nothing else sees, without a word to the user. A file that is no
// presentation this program reads, one protected with a password, or one
// that cannot be read gives null.
CZorDocumentPtr LoadDocumentForPreview(const WCHAR* path);

// The template's load: the file into the document; non-zero on success.
int LoadIntoDocument(const WCHAR* path, CZorDocument* document);
// A package under a native extension into the marker's document.
int LoadNativePackage(const WCHAR* path, IZorMarker* marker);

// Saves the marker's document at the path; 1 saved, 0 failed. The file is
// written beside the target and renamed over it, so a failed save leaves
// the target as it was; the document's path and modified state change only
// after a successful save.
[[nodiscard]] int SaveThroughMarker(IZorMarker* marker, const WCHAR* path, int keepPath, int rememberPath);
// Saves a copy; the document's path and modified state do not change.
[[nodiscard]] int SaveCopyThroughMarker(IZorMarker* marker, const WCHAR* path);
[[nodiscard]] int SaveNativePackage(IZorMarker* marker, const WCHAR* path, int copy);

// The kind of the active document by its extension: 1 native, 2 older
// template, 3 OOXML, 4 binary, 5 OpenDocument, 0 anything else.
int DocumentKindOfPath(const WCHAR* path);
