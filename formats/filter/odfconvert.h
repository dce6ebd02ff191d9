// OpenDocument presentations through an installed office suite's headless
// converter ("soffice"): the system has no reader or writer of its own for
// them. The converter runs as a child process with its own profile in a
// private temporary folder and a time limit; every file it makes stays in
// that folder, which goes when the conversion ends.
#pragma once

#include "platform/base/wintypes.h"

#include <string>

class CZorDocument;
class CZorFileSource;
class ProgressSink;

// Whether a converter is installed.
bool OpenDocumentConverterAvailable();

// Converts the OpenDocument presentation at the path into a private
// temporary OOXML presentation (0600) and returns its path; empty when
// there is no converter or the conversion failed.
// The presentation is read through its source (the file the detection
// opened), not opened again by name.
[[nodiscard]] std::string ConvertOpenDocumentToPackage(CZorFileSource& source);

// Converts the OOXML presentation at packagePath into an OpenDocument
// presentation written to the target (beside it first, then renamed over
// it, so a failed conversion leaves the target as it was). False when there
// is no converter or the conversion failed.
[[nodiscard]] bool ConvertPackageToOpenDocument(const std::string& packagePath, const WCHAR* target);
