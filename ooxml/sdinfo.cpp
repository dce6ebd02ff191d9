/*
 * Finds out what kind of document a file is by looking at its content, using the extension where
 * the content cannot tell. ProbeSource checks the leading bytes: a compound file is searched for
 * the encryption streams, while a zip archive is tried as OpenDocument and then opened as a
 * package whose main part gives the type. GetSDDocInfo runs this once per source, stores record,
 * result and error in the source, and answers later calls from there. A package recognised on the
 * way is left with the source for the next opener.
 */
#include "ooxml/sdinfo.h"
#include "ooxml/utf.h"

#include "ooxml/filesource.h"
#include "ooxml/ooxmlerror.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/partname.h"
#include "ooxml/zipfile.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/readfile.h"
#include "platform/storage/msoleopen.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using OOXML::ToUtf8;
using OOXML::ToWide;

using namespace OOXML;

bool IsNativeExtension(const std::string& ext)
{
    return ext == "tolv" || ext == "kxp";
}

// Used for encrypted files, whose main part cannot be read. An extension not listed counts as a
// presentation; comparisons are in lower case, as PartName::Extension returns it.
int TypeOfExtension(const std::string& ext)
{
    if (IsNativeExtension(ext)) return sd::SD_DOCTYPE_PRESENTATION_NATIVE;
    if (ext == "potx" || ext == "potm" || ext == "vmtp") return sd::SD_DOCTYPE_TEMPLATE;
    if (ext == "ppsx" || ext == "ppsm") return sd::SD_DOCTYPE_SHOW;
    if (ext == "thmx" || ext == "ztheme") return sd::SD_DOCTYPE_THEME;
    return sd::SD_DOCTYPE_PRESENTATION;
}

// Returns 0 for a content type that cannot be a main part, which ProbeSource turns into a failure.
// Under a native extension a template or show becomes the OTHER type, while a theme stays a theme.
int TypeOfMainPart(int contentType, bool native)
{
    switch (contentType) {
    case OOX_CONTENTTYPE_PRESENTATION:
    case OOX_CONTENTTYPE_PRESENTATION_MACRO:
        return native ? sd::SD_DOCTYPE_PRESENTATION_NATIVE : sd::SD_DOCTYPE_PRESENTATION;
    case OOX_CONTENTTYPE_TEMPLATE:
    case OOX_CONTENTTYPE_TEMPLATE_MACRO:
        return native ? sd::SD_DOCTYPE_PRESENTATION_OTHER : sd::SD_DOCTYPE_TEMPLATE;
    case OOX_CONTENTTYPE_SLIDESHOW:
    case OOX_CONTENTTYPE_SLIDESHOW_MACRO:
        return native ? sd::SD_DOCTYPE_PRESENTATION_OTHER : sd::SD_DOCTYPE_SHOW;
    case OOX_CONTENTTYPE_THEMEMANAGER:
    case OOX_CONTENTTYPE_THEME:
        return sd::SD_DOCTYPE_THEME;
    default:
        return 0;
    }
}

// Whether a compound file holds the two streams of an encrypted package.
bool IsEncryptedPackage(CZorFileSource& source)
{
    const QelGsfLibrary* gsf = QelGsf();
    if (!gsf) return false;
    FILE* stream = source.NewStream();
    if (!stream) return false;
    // The input owns the stream from here on.
    GsfInput* input = gsf->input_stdio_new_FILE(ToUtf8(source.GetPath()).c_str(), stream, FALSE);
    if (!input) {
        fclose(stream);
        return false;
    }
    GError* error = nullptr;
    GsfInfile* storage = QelOpenMsoleInfile(*gsf, input, &error);
    g_object_unref(input);
    if (!storage) {
        if (error) g_error_free(error);
        return false;
    }
    GsfInput* info = gsf->infile_child_by_name(storage, "EncryptionInfo");
    GsfInput* package = gsf->infile_child_by_name(storage, "EncryptedPackage");
    // Both streams are required; a compound file with one or neither is not taken as encrypted.
    bool encrypted = info && package;
    if (info) g_object_unref(info);
    if (package) g_object_unref(package);
    g_object_unref(storage);
    return encrypted;
}

BOOL ProbeSource(CZorFileSource& source, sd::CSDInfo* info)
{
    info->path = source.GetPath();
    std::string ext = PartName::Extension(ToUtf8(source.GetPath()));

    unsigned char magic[8] = {};
    if (!source.Open()) return FALSE;
    const size_t n = source.ReadAt(0, magic, sizeof magic);

    static const unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // The length is checked first, so a file shorter than eight bytes cannot match on the zeros
    // that fill the rest of the buffer.
    if (n == 8 && memcmp(magic, kCompound, 8) == 0) {
        if (!IsEncryptedPackage(source)) return FALSE;
        info->encrypted = 1;
        info->docType = TypeOfExtension(ext);
        return TRUE;
    }
    if (n < 4 || magic[0] != 'P' || magic[1] != 'K') return FALSE;

    // OpenDocument: a "mimetype" entry; everything else must be a package.
    if (auto zip = source.GetZip(nullptr, nullptr)) {
        for (const CZipFile::Entry& e : zip->GetEntries()) {
            if (e.rawName != "mimetype") continue;
            std::string mime;
            if (zip->Read(e, mime, 256) == S_OK &&
                (mime == "application/vnd.oasis.opendocument.presentation" ||
                 mime == "application/vnd.oasis.opendocument.presentation-template")) {
                info->docType = sd::SD_DOCTYPE_ODP;
                info->contentType = ToWide(mime);
                return TRUE;
            }
        }
    }
    // Allocated on the heap because ownership passes to the source when the probe succeeds.
    auto kept = std::make_unique<COOXMLPackage>();
    COOXMLPackage& package = *kept;
    const HRESULT opened = package.Open(source);
    if (opened != S_OK) {
        // A zip archive that is no package is another kind of file; one that
        // cannot be read, or whose package index cannot, is damaged.
        if (opened == OOXML_E_TOOLARGE)
            QelSetError(ERROR_FILE_TOO_LARGE);
        else if (opened != OOXML_E_NOCONTENTTYPES)
            QelSetError(sd::kSDDamagedPackage);
        return FALSE;
    }
    COOXMLPart* main = package.GetRootPart()->GetPartByRelationType(
        OOXMLUtil::GetRelationshipType(OOX_RELATIONSHIP_OFFICEDOCUMENT));
    if (!main) {
        // A strict package names its main document by another relationship type. The record notes
        // that, but the probe still fails.
        info->strict = package.GetRootPart()->GetPartByRelationType(
                           u"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument")
                           ? 1
                           : 0;
        return FALSE;
    }
    info->docType = TypeOfMainPart(main->GetContentTypeId(), IsNativeExtension(ext));
    info->contentType = main->GetContentType();
    info->mainPart = main->GetName();
    // The content type and part name are already in the record at this point, so a failed probe
    // can still show what was found. They are also read before the package is handed over.
    if (info->docType == 0) return FALSE;
    // The import that usually follows opens the same package: it takes this one.
    source.KeepProbedPackage(std::move(kept));
    return TRUE;
}

} // namespace

// The source lives only for this call, so its probe record and opened package are not reused;
// callers that go on to import should use the other overload.
BOOL GetSDDocInfo(const WCHAR* path, sd::CSDInfo* info)
{
    if (!path || !info) return FALSE;
    CZorFileSource source(path);
    return GetSDDocInfo(source, info);
}

BOOL GetSDDocInfo(CZorFileSource& source, sd::CSDInfo* info)
{
    if (!info) return FALSE;
    CZorFileSource::ProbeRecord& probe = source.GetProbeRecord();
    if (!probe.done) {
        // The probe's own error is told apart from one set before it.
        const DWORD before = QelGetError();
        // Clearing the error makes any non-zero value after the probe the probe's own. If it set
        // none, the earlier error is put back.
        QelSetError(0);
        probe.result = ProbeSource(source, &probe.info);
        probe.error = QelGetError();
        probe.done = true;
        if (!probe.error) QelSetError(before);
    }
    // A repeated call leaves the stored error again, so it looks to the caller like the first one.
    if (probe.error) QelSetError(probe.error);
    *info = probe.info;
    return probe.result;
}
