// What the marker needs of the printing layer, which sits above it: its
// print and PDF settings objects and the print operations that run a print
// job. The printing layer registers its implementation at start-up; until
// then markers have no settings and print nothing.
#pragma once

#include "foundation/print/printoutcome.h"
#include "platform/base/wintypes.h"

#include <memory>

class CZorDocPagesContainer;
class CZorDocument;
class IZorMarker;
struct IZorPdfProperty;
struct IZorPrintProperty;

class IZorPrintService
{
public:
    virtual ~IZorPrintService() = default;
    // The settings of a new marker over its document and page container
    // (neither owned); null when they cannot be made.
    [[nodiscard]] virtual std::unique_ptr<IZorPrintProperty>
    CreatePrintProperty(CZorDocument* document, CZorDocPagesContainer* pages) = 0;
    [[nodiscard]] virtual std::unique_ptr<IZorPdfProperty>
    CreatePdfProperty(CZorDocument* document, CZorDocPagesContainer* pages) = 0;
    // The marker was bound to another document.
    virtual void SetDocument(IZorPrintProperty& settings, CZorDocument* document) = 0;
    // The marker's print operations (IZorMarker). PrintTo runs one job into
    // the target and returns how it ended; the others answer whether the
    // document was delivered.
    virtual PrintJobOutcome PrintTo(IZorMarker& marker, int flag, int usePdf, const PrintTarget& target) = 0;
    virtual int Print(IZorMarker& marker, int flag, int usePdf) = 0;
    virtual int PrintToPrinter(IZorMarker& marker, const WCHAR* printerName) = 0;
    virtual int PrintToPdf(IZorMarker& marker, const WCHAR* path) = 0;
};

// Puts the service in place (null: none); the caller keeps it alive. Markers
// made afterwards get their settings from it.
void SetZorPrintService(IZorPrintService* service);
IZorPrintService* GetZorPrintService();
