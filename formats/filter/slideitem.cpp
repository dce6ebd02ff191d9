/*
 * Takes a native presentation file through probe, prepare and import, in that order, with the
 * shared OOXML base doing the reading and writing. Probe leaves its findings in m_docInfo, and
 * Prepare relies on them to decide whether to decrypt. Export needs none of these steps.
 */
#include "formats/filter/slideitem.h"

#include "document/pages/document.h"
#include "formats/ooxml/drivers/exportdriver.h"
#include "ooxml/filesource.h"
#include "platform/base/error.h"

#include <new>

int CZorFilterItemSlide::Probe(CZorFileSource& source)
{
    if (!source.HasPath() || !GetSDDocInfo(source, &m_docInfo)) return 0;
    if (m_docInfo.docType != sd::SD_DOCTYPE_PRESENTATION_NATIVE &&
        m_docInfo.docType != sd::SD_DOCTYPE_PRESENTATION_OTHER)
        return 0;
    return CheckEncryptedPackage(source) ? 1 : 0;
}

int CZorFilterItemSlide::Prepare(CZorFileSource& source, IZorMarker* marker, const WCHAR* password)
{
    if (!source.HasPath()) return 0;
    SetWorkingPath(CQelStringW(source.GetPath()));
    if (!m_docInfo.encrypted) return 1;
    return DecryptPackage(source.GetPath(), marker, password) ? 1 : 0;
}

int CZorFilterItemSlide::Import(IZorMarker* marker, CZorFileSource& source)
{
    return ImportPresentation(marker, source, 99);
}

int CZorFilterItemSlide::Export(IZorMarker* marker, const WCHAR* path, const WCHAR* options)
{
    return ExportPresentation(marker, path, kExportPresentation, MatchesExportOption(options));
}

// fetch_add returns the value before the increase: a counter at 4 numbers this document 4 and then
// holds 5. A failed creation leaves the counter alone.
CZorDocumentPtr CZorFilterItemSlide::NewViewerDocument(std::atomic<int>* counter)
{
    CZorDocumentPtr document = CreateDocument();
    if (!document) {
        QelSetError(ERROR_NOT_ENOUGH_MEMORY);
        return document;
    }
    // The counter's value names the document among the open ones.
    if (counter) document->SetSequenceNumber(counter->fetch_add(1));
    return document;
}
