#include "app/files/docload.h"

#include "app/crash/crashrecord.h"
#include "app/files/doctemplate.h"
#include "app/settings/viewerservices.h"
#include "commands/ruzuhost.h"
#include "commands/viewerhost.h"

#include "document/operations/presentationstats.h"
#include "document/pages/document.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "editing/marker/marker.h"
#include "editing/marker/markerengine.h"
#include "formats/engine/zorengine.h"
#include "formats/filter/builtinitems.h"
#include "formats/filter/filtermanager.h"
#include "formats/filter/slideitem.h"
#include "formats/marker/izorautosavemanager.h"
#include "formats/marker/izormarker.h"
#include "foundation/file/filenames.h"
#include "foundation/process/qelprocessobjectgetter.h"
#include "foundation/string/qelstring.h"
#include "foundation/ui/messagebox.h"
#include "ooxml/filesource.h"
#include "ooxml/sdinfo.h"
#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/processobject.h"
#include "platform/base/readfile.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ZorDocLoadImpl {

// Messages of the open road: the file is no presentation this program
// reads, a package of the strict conformance class, one over the size
// limits, or a damaged one.
constexpr UINT kNotPresentationText = 421;
constexpr UINT kStrictPackageText = 422;
constexpr UINT kTooLargeText = 423;
constexpr UINT kDamagedText = 291;
constexpr UINT kChangedText = 425;
constexpr UINT kEmptyText = 429;

IZorMarker* g_loadingMarker = nullptr;

// The marker being read, for the length of a load.
class LoadingMarkerScope
{
public:
    explicit LoadingMarkerScope(IZorMarker* marker) : m_previous(g_loadingMarker)
    {
        g_loadingMarker = marker;
    }
    ~LoadingMarkerScope() { g_loadingMarker = m_previous; }
    LoadingMarkerScope(const LoadingMarkerScope&) = delete;
    LoadingMarkerScope& operator=(const LoadingMarkerScope&) = delete;

private:
    IZorMarker* m_previous;
};

// The document-serialize token: an empty process-wide object, made on
// first use and released at exit. A load on the engine's worker thread may
// ask for it while the UI thread waits.
struct DocSerializeToken
{};
std::mutex g_tokenLock;

// The extension with its dot (".pptx"), lower-cased; empty without one.
std::u16string LowerExtension(const WCHAR* path)
{
    const std::u16string ext = LowerPathExtension(std::u16string_view(path ? path : u""));
    return ext.empty() ? ext : u"." + ext;
}

bool IsNativeExtension(const std::u16string& ext)
{
    return ext == u".tolv" || ext == u".kxp";
}

bool IsThemeExtension(const std::u16string& ext)
{
    return ext == u".ztheme" || ext == u".thmx";
}

IZorDocument* FaceOf(CZorDocument* document)
{
    IZorDocument* face = nullptr;
    if (!document || FAILED(document->QueryInterface(IID_IZorDocument, reinterpret_cast<void**>(&face))))
        return nullptr;
    // The face is the document's own: the reference the query took goes at
    // once, and the face lives as long as the document.
    QelRefHolder<IZorDocument>(face).reset();
    return face;
}

void Tell(UINT textId, const WCHAR* path)
{
    CQelStringW format;
    format.LoadShortString(QelGetProgramInstance(), textId);
    CQelStringW text;
    text.Format(format.GetString(), path ? path : u"");
    RuzuMessageBox(MB_ICONEXCLAMATION, text.GetString(), nullptr);
    // Said once: the roads around this one say nothing more of the file.
    if (IZorEngine* engine = GetZorEngine())
        if (IZorGlobal* global = engine->GetGlobal()) global->SetErrorReported(1);
}

// The formats this road opens: presentations, templates, shows, themes and
// OpenDocument presentations.
bool IsOpenableFormat(const WCHAR* name)
{
    for (int row :
         {kFilterVMTP, kFilterPPTX, kFilterPOTX, kFilterPPSX, kFilterODP, kFilterTHMX, kFilterZTHEME}) {
        const BuiltInFilterRow& r = GetBuiltInFilterRow(row);
        CQelStringW text;
        if (r.nameId)
            text.LoadShortString(QelGetProgramInstance(), r.nameId);
        else
            text = r.name;
        if (!text.IsEmpty() && text.Compare(name) == 0) return true;
    }
    return false;
}

// The message for a file the open road refuses: the probe of the file
// tells a damaged or too large package and the strict conformance class
// from a file of another kind (the source's probe is not run again).
UINT RefusalText(CZorFileSource& source)
{
    // An empty file holds nothing at all, of no kind.
    if (source.Open() && source.GetSize() == 0) return kEmptyText;
    sd::CSDInfo info;
    QelSetError(0);
    (void)GetSDDocInfo(source, &info);
    if (info.strict) return kStrictPackageText;
    if (QelGetError() == sd::kSDDamagedPackage) return kDamagedText;
    if (QelGetError() == ERROR_FILE_TOO_LARGE) return kTooLargeText;
    return kNotPresentationText;
}

bool ErrorReported()
{
    IZorEngine* engine = GetZorEngine();
    IZorGlobal* global = engine ? engine->GetGlobal() : nullptr;
    return global && global->IsErrorReported();
}

// Reads the file through the filter manager; a file it cannot take is
// refused with the reason. The detection and the import read the one
// opened file of the source.
int ImportThroughFilters(IZorMarker* marker, CZorFileSource& source, const WCHAR* password)
{
    CZorFilterManager& filters = GetZorFilterManager();
    const WCHAR* path = source.GetPath();
    WCHAR format[32] = {};
    // What the filters said themselves (an encryption they do not read, a
    // wrong password, a cancelled one) is the one message.
    if (!filters.DetectFormatEx(source, format, 32) || !IsOpenableFormat(format)) {
        if (!ErrorReported()) Tell(RefusalText(source), path);
        return 0;
    }
    filters.SetDocumentPassword(password);
    // A failed import is said by the filters (the filter manager names a
    // file that could not be read).
    return filters.ImportEx(marker, source, format, u"", 260);
}

// The program's own packages: probe, preparation and import read the one
// opened file of the source. A package that probes well and then cannot be
// read is refused with a message: written over since the probe, or damaged
// past its index.
int ImportNative(IZorMarker* marker, CZorFileSource& source, const WCHAR* password)
{
    const WCHAR* path = source.GetPath();
    sd::CSDInfo info;
    if (!GetSDDocInfo(source, &info) || (info.docType != sd::SD_DOCTYPE_PRESENTATION_NATIVE &&
                                         info.docType != sd::SD_DOCTYPE_PRESENTATION_OTHER)) {
        Tell(RefusalText(source), path);
        return 0;
    }
    CZorFilterItemSlide item;
    if (!item.Probe(source)) {
        Tell(RefusalText(source), path);
        return 0;
    }
    if (!item.Prepare(source, marker, password)) return 0;
    const int imported = item.Import(marker, source);
    if (!imported && !ErrorReported()) Tell(source.IsUnchanged() ? kDamagedText : kChangedText, path);
    return imported;
}

// Writes the document through write(tempPath) into a fresh file beside the
// target (same extension, so the writers know the format) and moves the
// result over the target once it is on disk; the target is untouched unless
// the write succeeded.
template <class Write>
int WriteBeside(const WCHAR* path, Write&& write)
{
    const std::string target = QelUtf16ToUtf8(path);
    return QelWriteFileAtomicAt(target,
                                [&](const std::string& temp) {
                                    const std::u16string tempWide = QelUtf8ToUtf16(temp);
                                    return bool(write(tempWide.c_str()));
                                }) == 0
               ? 1
               : 0;
}

int ExportThroughFilters(IZorMarker* marker, const WCHAR* path, const WCHAR* options)
{
    std::u16string ext = LowerExtension(path);
    std::u16string name;
    for (size_t i = 1; i < ext.size(); ++i)
        name += (ext[i] >= u'a' && ext[i] <= u'z') ? char16_t(ext[i] - u'a' + u'A') : ext[i];
    return WriteBeside(path, [&](const WCHAR* temp) {
        return GetZorFilterManager().Export(marker, temp, name.c_str(), options) != 0;
    });
}

CZorDocument* MarkerDocument(IZorMarker* marker)
{
    IZorDocument* face = marker ? marker->GetDocumentInterface() : nullptr;
    return face ? face->GetDocument() : nullptr;
}

// After a successful save the marker's temporary copy goes, unless it is
// the file just written.
void DropTemporaryCopy(IZorMarker* marker, const WCHAR* path)
{
    auto* own = dynamic_cast<CZorMarker*>(marker);
    const CQelStringW copy = own ? own->GetHeldTempCopyPath() : CQelStringW();
    if (!copy.IsEmpty() && copy.Compare(path) == 0) {
        marker->SetTempCopyPath(CQelStringW());
        return;
    }
    marker->UnlockDocumentFile(1);
}

} // namespace ZorDocLoadImpl

IZorMarker* GetLoadingMarker()
{
    return ZorDocLoadImpl::g_loadingMarker;
}

CZorFilterManager& GetZorFilterManager()
{
    // The marker engine's manager while the engine runs.
    if (MarkerEngine* engine = GetMarkerEngine(); engine && engine->filterManager)
        return *engine->filterManager;
    static CZorFilterManager manager;
    return manager;
}

void* GetDocSerializeToken()
{
    using ZorDocLoadImpl::DocSerializeToken;
    static CQelProcessObjectGetter getter(u"Zor_DocSerialize", &QelNewProcessObject<DocSerializeToken>,
                                          &QelDeleteProcessObject<DocSerializeToken>);
    std::lock_guard<std::mutex> g(ZorDocLoadImpl::g_tokenLock);
    return getter.Get();
}

IZorDocument* OpenNativeDocument(const WCHAR* path, const WCHAR* password, bool printOnly)
{
    using namespace ZorDocLoadImpl;
    if (!path) return nullptr;
    // A crash while the file is read names it in the crash record.
    NoteCrashRecordDocument(path);
    // Whether this file's refusal was said (by the filters or here).
    if (IZorEngine* engine = GetZorEngine())
        if (IZorGlobal* global = engine->GetGlobal()) global->SetErrorReported(0);
    CZorDocumentPtr document = CZorFilterItemSlide::NewViewerDocument(&DocumentNumberCounter());
    if (!document) return nullptr;
    document->SetPath(path);
    const std::u16string text = path;
    const size_t slash = text.find_last_of(u"\\/");
    document->SetName((slash == std::u16string::npos ? text : text.substr(slash + 1)).c_str());
    document->SetPrintOnly(printOnly);
    QelRefHolder<CZorMarker> marker = CZorMarker::Create(document.get());
    if (!marker) return nullptr;
    const std::u16string ext = LowerExtension(path);
    LoadingMarkerScope loading(marker.get());
    // The file is opened once, here, for the whole road.
    CZorFileSource source(path);
    const int imported = IsNativeExtension(ext) ? ImportNative(marker.get(), source, password)
                                                : ImportThroughFilters(marker.get(), source, password);
    GetZorFilterManager().SetDocumentPassword(nullptr);
    marker.reset();
    if (!imported || !document->GetPresentation()) return nullptr;
    IZorDocument* face = FaceOf(document.get());
    if (!face) return nullptr;
    // The document's reference goes out with its face.
    document.release();
    ReportLoadDone();
    return face;
}

CZorDocumentPtr LoadDocumentForPreview(const WCHAR* path)
{
    using namespace ZorDocLoadImpl;
    CZorDocumentPtr none(nullptr, [](CZorDocument*) {});
    if (!path || !*path) return none;
    CZorFileSource source(path);
    if (!source.Open()) return none;
    // A protected file would ask for its password: it shows no preview.
    sd::CSDInfo info;
    const bool probed = GetSDDocInfo(source, &info);
    if (probed && info.encrypted) return none;
    CZorDocumentPtr document = CreateDocument();
    if (!document) return none;
    document->SetPath(path);
    QelRefHolder<CZorMarker> marker = CZorMarker::Create(document.get());
    if (!marker) return none;
    int imported = 0;
    if (IsNativeExtension(LowerExtension(path))) {
        CZorFilterItemSlide item;
        if (probed &&
            (info.docType == sd::SD_DOCTYPE_PRESENTATION_NATIVE ||
             info.docType == sd::SD_DOCTYPE_PRESENTATION_OTHER) &&
            item.Probe(source) && item.Prepare(source, marker.get(), u""))
            imported = item.Import(marker.get(), source);
    } else {
        CZorFilterManager& filters = GetZorFilterManager();
        WCHAR format[32] = {};
        if (filters.DetectFormatEx(source, format, 32) && IsOpenableFormat(format)) {
            filters.SetDocumentPassword(u"");
            imported = filters.ImportEx(marker.get(), source, format, u"", 260);
            filters.SetDocumentPassword(nullptr);
        }
    }
    marker.reset();
    if (!imported || !document->GetPresentation()) return none;
    return document;
}

int LoadNativePackage(const WCHAR* path, IZorMarker* marker)
{
    CZorFileSource source(path);
    return ZorDocLoadImpl::ImportNative(marker, source, u"");
}

int LoadIntoDocument(const WCHAR* path, CZorDocument* document)
{
    using namespace ZorDocLoadImpl;
    if (!path || !document) return 0;
    const std::u16string ext = LowerExtension(path);
    if (!IsThemeExtension(ext)) document->SetPath(path);
    QelRefHolder<CZorMarker> marker = CZorMarker::Create(document);
    if (!marker) return 0;
    int result = 0;
    LoadingMarkerScope loading(marker.get());
    CZorFileSource source(path);
    if (IsNativeExtension(ext) || ext == u".slide" || ext == u".vma" || ext == u".vmbk")
        result = ImportNative(marker.get(), source, u"");
    else
        result = ImportThroughFilters(marker.get(), source, u"");
    marker.reset();
    return result;
}

int SaveNativePackage(IZorMarker* marker, const WCHAR* path, int)
{
    return ZorDocLoadImpl::WriteBeside(path, [&](const WCHAR* temp) {
        CZorFilterItemSlide item;
        return item.Export(marker, temp, u"") != 0;
    });
}

int SaveThroughMarker(IZorMarker* marker, const WCHAR* path, int keepPath, int rememberPath)
{
    using namespace ZorDocLoadImpl;
    CZorDocument* document = MarkerDocument(marker);
    if (!document || !path || !*path) return 0;
    // The summary is stamped, and an untitled deck takes its first slide's
    // title.
    CompleteSummaryForSave(*document);
    const std::u16string ext = LowerExtension(path);
    // The main frame leaves what it remembers on the document while it is
    // written.
    IZorViewerHost* host = GetZorViewerHost();
    IZorFrame* frame = host ? host->GetMainFrame() : nullptr;
    if (frame) document->SetSaveContext(frame->GetSaveContext());
    // The file is let go for the save; the temporary copy stays until the
    // new file is in place.
    marker->UnlockDocumentFile(0);
    const bool native = IsNativeExtension(ext) || ext == u".vma";
    // No autosave tick while the document is being written.
    IZorAutoSaveManager* autoSave = marker->GetAutoSaveManager();
    if (autoSave) autoSave->Suspend();
    const int written = native ? SaveNativePackage(marker, path, 0) : ExportThroughFilters(marker, path, u"");
    if (autoSave) autoSave->Resume();
    if (written) DropTemporaryCopy(marker, path);
    marker->LockDocumentFile();
    if (!written) {
        if (frame) document->SetSaveContext(0);
        return 0;
    }
    if (!keepPath && !IsThemeExtension(ext) && ext != u".pdf" && rememberPath) document->SetPath(path);
    if (ext != u".pdf" && rememberPath) {
        if (!keepPath && IsNativeExtension(ext)) {
            marker->SetModified(0);
            document->SetStoredState(0);
        }
        if (frame && !frame->KeepModifiedAfterSave()) marker->SetModified(0);
    }
    if (frame) document->SetSaveContext(0);
    return 1;
}

int SaveCopyThroughMarker(IZorMarker* marker, const WCHAR* path)
{
    using namespace ZorDocLoadImpl;
    CZorDocument* document = MarkerDocument(marker);
    if (!document || !path || !*path) return 0;
    document->LoadAllSlides();
    CompleteSummaryForSave(*document);
    marker->UnlockDocumentFile(0);
    const std::u16string ext = LowerExtension(path);
    int written = 0;
    if (IsNativeExtension(ext) || ext == u".vma") {
        written = SaveNativePackage(marker, path, 1);
    } else {
        CQelStringW options;
        options.LoadShortString(QelGetProgramInstance(), 427);
        written = ExportThroughFilters(marker, path, options.GetString());
    }
    if (written) DropTemporaryCopy(marker, path);
    marker->LockDocumentFile();
    return written ? 1 : 0;
}

void ReportLoadDone()
{
    IZorViewerHost* host = GetZorViewerHost();
    if (IZorFrame* frame = host ? host->GetMainFrame() : nullptr) frame->SetProgress(100, 100, nullptr);
}

int DocumentKindOfPath(const WCHAR* path)
{
    const std::u16string ext = ZorDocLoadImpl::LowerExtension(path);
    if (ext == u".tolv" || ext == u".kxp" || ext == u".ztheme" || ext == u".vmtp") return 1;
    if (ext == u".vqt") return 2;
    if (ext == u".pptx" || ext == u".thmx" || ext == u".potx" || ext == u".ppsx") return 3;
    if (ext == u".ppt" || ext == u".pps") return 4;
    if (ext == u".odp") return 5;
    return 0;
}

namespace ZorDocLoadImpl {

constexpr UINT kMissingFileText = 361;
constexpr UINT kFolderText = 363;
constexpr UINT kSystemReasonText = 367;
constexpr UINT kLongPathText = 419;
constexpr size_t kMaxViewerPath = 260;
// The inherited placeholder parts an opened slide takes again.
constexpr uint32_t kRefreshedPlaceholderParts = 0x22;

void RefuseWithMessage(const CQelStringW& text)
{
    if (GetPresetMessageBoxAnswer(MB_ICONEXCLAMATION)) return;
    QelMessageBox(GetDialogOwnerWindow(), text.GetString(), nullptr, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace ZorDocLoadImpl

IZorDocument* OpenViewerPath(const WCHAR* path, const WCHAR* password, bool printOnly)
{
    using namespace ZorDocLoadImpl;
    const std::u16string text = path ? path : u"";
    // What stands in the way of reading the file is said with its reason:
    // missing, a folder, or what the system answers (no right to read, a
    // plain file where a folder belongs).
    UINT refusal = 0;
    int error = 0;
    struct stat st
    {};
    const std::string narrow = QelUtf16ToUtf8(text);
    if (text.empty() || stat(narrow.c_str(), &st) != 0) {
        error = text.empty() ? ENOENT : errno;
        refusal = error == ENOENT ? kMissingFileText : kSystemReasonText;
    } else if (S_ISDIR(st.st_mode)) {
        refusal = kFolderText;
    } else if (const int fd = open(narrow.c_str(), O_RDONLY | O_CLOEXEC); fd < 0) {
        error = errno;
        refusal = kSystemReasonText;
    } else {
        close(fd);
    }
    if (refusal) {
        CQelStringW format;
        format.LoadShortString(QelGetProgramInstance(), refusal);
        CQelStringW message;
        const std::u16string reason = QelUtf8ToUtf16(std::strerror(error));
        message.Format(format.GetString(), text.c_str(), reason.c_str());
        RefuseWithMessage(message);
        return nullptr;
    }
    if (text.size() >= kMaxViewerPath) {
        CQelStringW message;
        message.LoadShortString(QelGetProgramInstance(), kLongPathText);
        RefuseWithMessage(message);
        return nullptr;
    }
    if (IZorViewerEngine* engine = GetViewerEngine()) engine->GetGlobal()->SetErrorReported(0);
    GetDocSerializeToken();
    IZorDocument* face = OpenNativeDocument(text.c_str(), password ? password : u"", printOnly);
    // The slides that follow their placeholders take the inherited parts
    // again; a slide still to be read takes them when it is read.
    CZorDocument* document = face ? face->GetDocument() : nullptr;
    for (UINT i = 0; document && i < document->GetSlideCount(); ++i)
        if (CZorSlidePage* slide = document->GetSlideAt(i).Get();
            slide && !slide->IsPending() && slide->GetPlaceholderSync())
            UpdatePlaceholders(*slide, kRefreshedPlaceholderParts);
    return face;
}

bool IsEncryptedPresentation(const WCHAR* path)
{
    sd::CSDInfo info;
    return path && GetSDDocInfo(path, &info) && info.encrypted;
}
