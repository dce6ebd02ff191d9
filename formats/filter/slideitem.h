// CZorFilterItemSlide: the short-lived item through which the open and save
// commands read and write the program's own presentation documents (and
// packages under its native extensions) without the filter manager: probe,
// prepare (decrypt), import, and export.
#pragma once

#include "document/pages/document.h"
#include "formats/ooxml/drivers/ooxmlfilterbase.h"

#include <atomic>

class CZorDocument;
class CZorFileSource;

class CZorFilterItemSlide : public CZorFilterItemOOXMLBase
{
public:
    // Non-zero when the file is a presentation package under a native
    // extension that another program does not hold beyond reading. The
    // three steps read the one opened file of the source.
    [[nodiscard]] int Probe(CZorFileSource& source);
    // Non-zero when the package can be read (an encrypted one decrypted with
    // the password, or with the one the user enters).
    [[nodiscard]] int Prepare(CZorFileSource& source, IZorMarker* marker, const WCHAR* password);
    // Reads the package into the marker's document; non-zero on success.
    // A file written over since the probe is not read (0).
    [[nodiscard]] int Import(IZorMarker* marker, CZorFileSource& source);
    // Writes the marker's document as a presentation package at the path
    // (encrypted when the document has an open password); non-zero on success.
    [[nodiscard]] int Export(IZorMarker* marker, const WCHAR* path, const WCHAR* options);
    // A new document for the open command; the counter of new documents
    // grows by one. Null with the out-of-memory error when none could be
    // made.
    static CZorDocumentPtr NewViewerDocument(std::atomic<int>* counter);
};
