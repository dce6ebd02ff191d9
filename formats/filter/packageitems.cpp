#include "formats/filter/packageitems.h"

#include "document/pages/document.h"
#include "formats/engine/zorengine.h"
#include "formats/filter/odfconvert.h"
#include "formats/marker/izormarker.h"
#include "formats/ooxml/drivers/exportdriver.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/drivers/themeexport.h"
#include "formats/ooxml/drivers/themeimport.h"
#include "foundation/file/filenames.h"
#include "foundation/string/qelstring.h"
#include "foundation/ui/messagebox.h"
#include "ooxml/filesource.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/tempfile.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"

#include <string>
#include <unistd.h>

namespace {

// The path's extension upper-cased (ASCII); empty when there is none.
CQelStringW UpperExtension(const WCHAR* path)
{
    std::u16string ext = PathExtension(std::u16string_view(path ? path : u""));
    for (char16_t& c : ext)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return CQelStringW(ext.c_str());
}

// The document type the probe must report for each package row.
int ProbeTypeOf(int row)
{
    switch (row) {
    case kFilterVMTP:
    case kFilterPOTX:
        return sd::SD_DOCTYPE_TEMPLATE;
    case kFilterPPTX:
        return sd::SD_DOCTYPE_PRESENTATION;
    case kFilterPPSX:
        return sd::SD_DOCTYPE_SHOW;
    case kFilterZTHEME:
    case kFilterTHMX:
        return sd::SD_DOCTYPE_THEME;
    case kFilterODP:
        return sd::SD_DOCTYPE_ODP;
    default:
        return 0;
    }
}

// Tells the user why a file cannot be taken; the filter manager then shows
// no second message.
int Refuse(UINT textId)
{
    CQelStringW text;
    text.LoadShortString(QelProgramStringModule(), textId);
    RuzuMessageBox(MB_ICONEXCLAMATION, text.GetString(), nullptr);
    if (IZorEngine* engine = GetZorEngine())
        if (IZorGlobal* global = engine->GetGlobal()) global->SetErrorReported(1);
    return 0;
}

// A refusal that names the file; the filter manager then shows no second
// message.
int RefuseNamed(UINT textId, const WCHAR* path)
{
    CQelStringW format;
    format.LoadShortString(QelProgramStringModule(), textId);
    CQelStringW text;
    text.Format(format.GetString(), path ? path : u"");
    RuzuMessageBox(MB_ICONEXCLAMATION, text.GetString(), nullptr);
    if (IZorEngine* engine = GetZorEngine())
        if (IZorGlobal* global = engine->GetGlobal()) global->SetErrorReported(1);
    return 0;
}

// The message of a file that is no presentation this program reads.
constexpr UINT kNotPresentationText = 421;

// An encrypted theme or OpenDocument file cannot be opened: the user is told
// once, with the file's name, and the detection stops.
int RefuseEncrypted(const WCHAR* path)
{
    RefuseNamed(280, path);
    QelSetError(ERROR_ACCESS_DENIED);
    return 0;
}

// A file written over between its detection and its import.
int RefuseChanged(const WCHAR* path)
{
    return RefuseNamed(425, path);
}

// OpenDocument presentations need the office suite's converter.
int RefuseWithoutConverter()
{
    return Refuse(17613);
}

} // namespace

int CZorFilterItemPackage::Detect(CZorFileSource& source)
{
    const int row = GetRow();
    if (row == kFilterPDF) return 1;
    if (!source.HasPath()) return 0;
    const WCHAR* path = source.GetPath();
    if (row == kFilterVMTP || row == kFilterPOTX) {
        const CQelStringW ext = UpperExtension(path);
        if (ext.IsEmpty() || ext.Compare(info.name) != 0) return 0;
    }
    if (row == kFilterZTHEME || row == kFilterTHMX || row == kFilterODP) {
        sd::CSDInfo local;
        if (!GetSDDocInfo(source, &local) || local.docType != ProbeTypeOf(row)) return 0;
        return local.encrypted ? RefuseEncrypted(path) : 1;
    }
    if (!GetSDDocInfo(source, &m_docInfo) || m_docInfo.docType != ProbeTypeOf(row)) return 0;
    return CheckEncryptedPackage(source) ? 1 : 0;
}

bool CZorFilterItemPackage::IsPresentationRow() const
{
    const int row = GetRow();
    return row == kFilterVMTP || row == kFilterPPTX || row == kFilterPOTX || row == kFilterPPSX;
}

int CZorFilterItemPackage::PrepareImport(IZorMarker* marker, CZorFileSource& source, const WCHAR* password)
{
    if (!IsPresentationRow()) return 1;
    if (!source.HasPath()) return 0;
    const WCHAR* path = source.GetPath();
    // The source's probe, kept since the detection (or made now for a file
    // imported without one).
    if (!GetSDDocInfo(source, &m_docInfo)) return 0;
    SetWorkingPath(CQelStringW(path));
    if (!m_docInfo.encrypted) return 1;
    if (!DecryptPackage(path, marker, password)) return 0;
    // What the password opened may be no presentation at all (a
    // word-processor file with a password): refused as what it is. A
    // damaged package is left to the import, which says so.
    sd::CSDInfo decrypted;
    QelSetError(0);
    const bool probed = GetSDDocInfo(GetWorkingPath().GetString(), &decrypted) != FALSE;
    const bool presentation = decrypted.docType == sd::SD_DOCTYPE_PRESENTATION ||
                              decrypted.docType == sd::SD_DOCTYPE_TEMPLATE ||
                              decrypted.docType == sd::SD_DOCTYPE_SHOW;
    if ((probed && !presentation) || (!probed && QelGetError() != sd::kSDDamagedPackage))
        return RefuseNamed(kNotPresentationText, path);
    return 1;
}

int CZorFilterItemPackage::ImportEx(IZorMarker* marker, CZorFileSource& source, WCHAR*, int)
{
    const int row = GetRow();
    // A file written over since the detection opened it is refused with
    // its own message.
    if (source.Open() && !source.IsUnchanged()) return RefuseChanged(source.GetPath());
    if (IsPresentationRow()) return ImportPresentation(marker, source, 100);
    if (row == kFilterZTHEME || row == kFilterTHMX) {
        CZorDocument* document = MarkerDocument(marker);
        return document && source.HasPath() && ImportThemePackage(source, document) ? 1 : 0;
    }
    if (row == kFilterODP) return ImportOpenDocument(marker, source);
    return 0;
}

int CZorFilterItemPackage::Export(IZorMarker* marker, const WCHAR* path, const WCHAR* options)
{
    switch (GetRow()) {
    case kFilterVMTP:
        // The screen option counts for an encrypted design template only.
        return ExportPresentation(marker, path, kExportDesignTemplate, MatchesExportOption(options), false);
    case kFilterPPTX:
        return ExportPresentation(marker, path, kExportPresentation, MatchesExportOption(options));
    case kFilterPOTX:
        return ExportPresentation(marker, path, kExportTemplate, MatchesExportOption(options));
    case kFilterPPSX:
        return ExportPresentation(marker, path, kExportShow, MatchesExportOption(options));
    case kFilterODP:
        return ExportOpenDocument(marker, path);
    case kFilterPDF:
        // The printing layer answers whether the file was written.
        return marker && path && marker->PrintToPdfFile(path) ? 1 : 0;
    case kFilterZTHEME:
        return WriteThemePackage(MarkerDocument(marker), path, kExportTheme, MatchesExportOption(options),
                                 GetPictureResolution())
                   ? 1
                   : 0;
    case kFilterTHMX:
        return WriteThemePackage(MarkerDocument(marker), path, kExportOfficeTheme,
                                 MatchesExportOption(options), GetPictureResolution())
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

int CZorFilterItemPackage::ImportOpenDocument(IZorMarker* marker, CZorFileSource& source)
{
    CZorDocument* document = MarkerDocument(marker);
    IZorEngine* engine = marker ? marker->GetEngine() : nullptr;
    if (!document || !engine || !source.HasPath()) return 0;
    if (!OpenDocumentConverterAvailable()) return RefuseWithoutConverter();
    ProgressSink* progress = EngineProgress(engine);
    ShowProgress(progress, 10, 319);
    // The converted package is a private temporary file that goes with the
    // document once nothing is read from it any more.
    const std::string package = ConvertOpenDocumentToPackage(source);
    const bool read = !package.empty() &&
                      ImportPresentationPackage(QelUtf8ToUtf16(package).c_str(), document, progress, true);
    ShowProgress(progress, 100, 0);
    return read ? 1 : 0;
}

int CZorFilterItemPackage::ExportOpenDocument(IZorMarker* marker, const WCHAR* path)
{
    CZorDocument* document = MarkerDocument(marker);
    IZorEngine* engine = marker ? marker->GetEngine() : nullptr;
    if (!document || !engine || !path) return 0;
    if (!OpenDocumentConverterAvailable()) return RefuseWithoutConverter();
    ProgressSink* progress = EngineProgress(engine);
    ShowProgress(progress, 10, 320);
    const std::string package = QelCreateTempFile("~odp", "pptx");
    if (package.empty()) return 0;
    bool ok = WritePresentationPackage(document, QelUtf8ToUtf16(package).c_str(), kExportPresentation, false,
                                       0.0f, progress);
    if (ok) {
        ShowProgress(progress, 95, 320);
        ok = ConvertPackageToOpenDocument(package, path);
    }
    // The parts still pending keep their data open; the file itself goes.
    ::unlink(package.c_str());
    ShowProgress(progress, 100, 0);
    return ok ? 1 : 0;
}

bool IsPackageFilterRow(int row)
{
    return row >= kFilterVMTP && row <= kFilterPDF;
}

std::unique_ptr<CZorFilterItem> CreatePackageFilterItem(int row)
{
    return std::make_unique<CZorFilterItemPackage>(row);
}
