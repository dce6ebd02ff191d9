/*
 * Pastes clipboard packages into the engine's document, and maps item rows and clipboard formats
 * to the items that do it. The presentation items share one import: a virtual reader turns the
 * file at the path into a document, which then goes to the paste site with the item's payload
 * kind. The drawing shape item goes its own way, through an HTML filter that inserts paragraphs at
 * the marker. Both routes answer 0 when the read fails.
 */
#include "formats/filter/clipboardpackageitems.h"

#include "formats/filter/clipboardcontent.h"
#include "formats/filter/msdofilter.h"
#include "formats/filter/nativeclipboard.h"
#include "formats/ooxml/drivers/clipboarddrawingimport.h"
#include "ooxml/filesource.h"
#include "platform/win/clipboard.h"

namespace {

// The payload kinds the items paste as (the clipboard copy kinds).
constexpr int kPackageSlideKind = 1;
constexpr int kPackageShapeKind = 4;
constexpr int kPackageTextKind = 10;
constexpr int kPackageTableKind = 11;

} // namespace

int CZorFilterItemPPTXInternalBase::ImportEx(IZorMarker* marker, CZorFileSource& source, WCHAR*, int)
{
    // The clipboard's package is read by the document reader, from its path.
    const WCHAR* path = source.GetPath();
    IZorClipboardPasteSite* site = GetZorClipboardPasteSite();
    // Checked before the read, so no package is parsed when there is nowhere to paste it.
    if (!site || !marker || !path || !*path) return 0;
    CZorDocumentPtr document = ReadDocument(path);
    if (!document) return 0;
    // The document is moved to the site; nothing here may use it afterwards.
    return site->PasteDocument(marker, m_kind, std::move(document), true) ? 1 : 0;
}

CZorFilterItemPPTXInternalSlides::CZorFilterItemPPTXInternalSlides()
    : CZorFilterItemPPTXInternalBase(kFilterPPTXInternalSlides, kPackageSlideKind)
{}

CZorDocumentPtr CZorFilterItemPPTXInternalSlides::ReadDocument(const WCHAR* path)
{
    return ZorReadEmbeddedPresentation(path);
}

CZorDocumentPtr CZorFilterItemPPTXInternalDrawing::ReadDocument(const WCHAR* path)
{
    return ImportClipboardDrawingPackage(path);
}

CZorFilterItemPPTXInternalShapes::CZorFilterItemPPTXInternalShapes()
    : CZorFilterItemPPTXInternalDrawing(kFilterPPTXInternalShapes, kPackageShapeKind)
{}

CZorFilterItemPPTXInternalText::CZorFilterItemPPTXInternalText()
    : CZorFilterItemPPTXInternalDrawing(kFilterPPTXInternalText, kPackageTextKind)
{}

CZorFilterItemPPTXInternalTable::CZorFilterItemPPTXInternalTable()
    : CZorFilterItemPPTXInternalDrawing(kFilterPPTXInternalTable, kPackageTableKind)
{}

CZorFilterItemMSDO::CZorFilterItemMSDO() : CZorBuiltInFilterItem(kFilterMSDO) {}

int CZorFilterItemMSDO::ImportEx(IZorMarker* marker, CZorFileSource& source, WCHAR*, int)
{
    const WCHAR* path = source.HasPath() ? source.GetPath() : nullptr;
    if (!marker) return 0;
    // One filter object serves both steps, as the insert works on what the import has read.
    CMSDOFilter<IZorMarker> filter(marker);
    if (!filter.ImportFile(path)) return 0;
    return filter.InsertParagraphs();
}

// Must name the same rows as the switch in CreateClipboardPackageItem, which answers null for a
// row it lacks.
bool IsClipboardPackageRow(int row)
{
    return row == kFilterMSDO || row == kFilterPPTXInternalSlides || row == kFilterPPTXInternalShapes ||
           row == kFilterPPTXInternalText || row == kFilterPPTXInternalTable;
}

std::unique_ptr<CZorFilterItem> CreateClipboardPackageItem(int row)
{
    switch (row) {
    case kFilterMSDO:
        return std::make_unique<CZorFilterItemMSDO>();
    case kFilterPPTXInternalSlides:
        return std::make_unique<CZorFilterItemPPTXInternalSlides>();
    case kFilterPPTXInternalShapes:
        return std::make_unique<CZorFilterItemPPTXInternalShapes>();
    case kFilterPPTXInternalText:
        return std::make_unique<CZorFilterItemPPTXInternalText>();
    case kFilterPPTXInternalTable:
        return std::make_unique<CZorFilterItemPPTXInternalTable>();
    default:
        return nullptr;
    }
}

UINT ZorClipboardPackageDataFormat(UINT itemFormat)
{
    // Registration answers 0 when it fails, so a zero format could otherwise match a failed one.
    if (!itemFormat) return 0;
    // Registering a name again yields the same id, so comparing ids compares names.
    const UINT shapes = RegisterClipboardFormatW(u"Tolvira 12.0 Internal Shapes");
    if (itemFormat == RegisterClipboardFormatW(u"Tolvira 12.0 Internal Slides"))
        return RegisterClipboardFormatW(u"Embedded Object");
    if (itemFormat == shapes) return RegisterClipboardFormatW(u"Art::GVML ClipFormat");
    if (itemFormat == RegisterClipboardFormatW(u"Art::Text ClipFormat") ||
        itemFormat == RegisterClipboardFormatW(u"Art::Table ClipFormat"))
        return itemFormat;
    return 0;
}
