// The program's own clipboard package: a compound file with two streams,
// "Target" (the copied content's kind, a little-endian 32-bit integer) and
// "Package" (the copy's private document as a presentation package). It
// carries copies between documents and between running copies of the
// program; on the desktop it travels as the compound file's bytes.
#pragma once

#include "document/pages/document.h"
#include "platform/base/wintypes.h"

#include <vector>

// The payload document of the kind written as a clipboard package; false
// when it could not be written whole.
[[nodiscard]] bool ZorWriteNativeClipboard(CZorDocument* payload, int kind, std::vector<BYTE>& out);

// The clipboard package in the compound file at the path read back: its
// kind, and its document in a new document (parts the import could not read
// are left out; a package whose presentation part cannot be read gives an
// empty presentation, whose paste then pastes nothing). Null when the file is
// no clipboard package, its package cannot be opened or its kind is none the
// program copies.
[[nodiscard]] CZorDocumentPtr ZorReadNativeClipboard(const WCHAR* path, int& kind);

// The presentation package in the "Package" stream of the compound file at
// the path (an embedded presentation another program put on the clipboard)
// read into a new document. Null when the file is no compound file, has no
// such stream or the stream holds no presentation.
[[nodiscard]] CZorDocumentPtr ZorReadEmbeddedPresentation(const WCHAR* path);
