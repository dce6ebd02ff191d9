#include "formats/filter/packageitems.h"

#include "document/document.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izormarker.h"
#include "formats/ooxml/package/importdriver.h"
#include "formats/strings.h"
#include "foundation/string/qelstring.h"
#include "foundation/ui/messagebox.h"
#include "platform/base/error.h"
#include "platform/ui/ui.h"

namespace {

// The text after the last '.' when that dot follows the last separator,
// upper-cased (ASCII); empty when there is none.
CQelStringW UpperExtension(const WCHAR* path)
{
    const WCHAR* dot = nullptr;
    for (const WCHAR* p = path; *p; ++p) {
        if (*p == u'.')
            dot = p;
        else if (*p == u'\\' || *p == u'/')
            dot = nullptr;
    }
    CQelStringW ext;
    if (!dot) return ext;
    for (const WCHAR* p = dot + 1; *p; ++p) {
        const WCHAR c = (*p >= u'a' && *p <= u'z') ? static_cast<WCHAR>(*p - u'a' + u'A') : *p;
        ext.Append(&c, 1);
    }
    return ext;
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

// An encrypted theme or OpenDocument file cannot be opened: the user is told
// once, the filter manager shows no second message, and the detection stops.
int RefuseEncrypted()
{
    CQelStringW text;
    text.LoadShortString(FormatsResourceModule(), 280);
    RuzuMessageBox(MB_ICONEXCLAMATION, text.GetString(), nullptr);
    if (IZorEngine* engine = GetZorEngine())
        if (IZorGlobal* global = engine->GetGlobal()) global->SetErrorReported(1);
    QelSetError(ERROR_ACCESS_DENIED);
    return 0;
}

} // namespace

int CZorFilterItemPackage::Detect(const WCHAR* path)
{
    const int row = GetRow();
    if (row == kFilterPDF) return 1;
    if (!path) return 0;
    if (row == kFilterVMTP || row == kFilterPOTX) {
        const CQelStringW ext = UpperExtension(path);
        if (ext.IsEmpty() || ext.Compare(info.name) != 0) return 0;
    }
    if (row == kFilterZTHEME || row == kFilterTHMX || row == kFilterODP) {
        sd::CSDInfo local;
        if (!GetSDDocInfo(path, &local) || local.docType != ProbeTypeOf(row)) return 0;
        return local.encrypted ? RefuseEncrypted() : 1;
    }
    if (!GetSDDocInfo(path, &m_docInfo) || m_docInfo.docType != ProbeTypeOf(row)) return 0;
    return CheckEncryptedPackage(path) ? 1 : 0;
}

bool CZorFilterItemPackage::IsPresentationRow() const
{
    const int row = GetRow();
    return row == kFilterVMTP || row == kFilterPPTX || row == kFilterPOTX || row == kFilterPPSX;
}

int CZorFilterItemPackage::PrepareImport(IZorMarker* marker, const WCHAR* path, const WCHAR* password)
{
    if (!IsPresentationRow()) return 1;
    if (!path) return 0;
    // A file the item did not detect last is probed now.
    if (m_docInfo.path.Compare(path) != 0 && !GetSDDocInfo(path, &m_docInfo)) return 0;
    SetWorkingPath(CQelStringW(path));
    if (!m_docInfo.encrypted) return 1;
    return DecryptPackage(path, marker, password) ? 1 : 0;
}

int CZorFilterItemPackage::ImportEx(IZorMarker* marker, const WCHAR* path, WCHAR*, int)
{
    if (!IsPresentationRow() || !marker) return 0;
    if (GetWorkingPath().IsEmpty() && path) SetWorkingPath(CQelStringW(path));
    IZorEngine* engine = marker->GetEngine();
    if (!engine) return 0;
    IZorDocument* face = marker->GetDocumentInterface();
    CZorDocument* document = face ? face->GetDocument() : nullptr;
    if (!document) return 0;
    IZorEngineSite* site = engine->GetSite();
    ProgressSink* progress = site ? site->GetProgress() : nullptr;
    CQelStringW text;
    text.LoadShortString(FormatsResourceModule(), 319);
    if (progress) progress->SetProgress(10, 100, text.GetString());
    // A decrypted copy goes with the package that reads from it.
    const bool copy = HasTemporaryCopy();
    if (copy) ReleaseTemporaryCopy();
    const int result =
        ImportPresentationPackage(GetWorkingPath().GetString(), document, progress, copy) ? 1 : 0;
    if (progress) progress->SetProgress(100, 100, nullptr);
    return result;
}

bool IsPackageFilterRow(int row)
{
    return row >= kFilterVMTP && row <= kFilterPDF;
}

CZorFilterItem* CreatePackageFilterItem(int row)
{
    return new CZorFilterItemPackage(row);
}
