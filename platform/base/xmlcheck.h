// Whether bytes are an XML document that any strict reader takes: well
// formed, every prefix declared, no attribute (namespace declarations
// included) given twice on an element. libxml2 reads it, loaded by its fixed
// system name on first use; no document type or external entity is ever
// read. A program's own output is checked so (the saved parts of a package
// when QelSavedXmlCheckEnabled says so).
#pragma once

#include <string>
#include <string_view>

// True when libxml2 reads the bytes without an error (warnings aside).
// Otherwise false, with why (when given) naming the first error and its
// line; also false when libxml2 cannot be loaded.
bool QelXmlIsStrictlyWellFormed(std::string_view bytes, std::string* why = nullptr);

// Whether the environment variable QEL_CHECK_SAVED_XML asks (any value but
// empty or "0") that every XML part a package save writes be checked with
// QelXmlIsStrictlyWellFormed; read once. The test runs set it.
bool QelSavedXmlCheckEnabled();

// The check of a written XML part when QelSavedXmlCheckEnabled: a part that
// is not strictly well formed is named with the reason on standard error and
// the process ends at once (abort), so that no run that checks saves goes on
// past one. Nothing when the check is off.
void QelCheckSavedXml(std::string_view partName, std::string_view bytes);
