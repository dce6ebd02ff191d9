/*
 * Runs external filter libraries: lists their formats at load time, then finds and calls their
 * entry points on each use. An item's operation asks GetFilterProc for a function, which loads the
 * library through the cache and raises its use count, and gives it back through ReleaseFilterProc
 * when the call is over. Direct formats work on the marker in one call, while the others pass
 * through a temporary file that the filter manager reads or writes in the intermediate format. The
 * cache is one process-wide object and must be made before an item can reach its library.
 */
#include "formats/filter/dllfilteritem.h"

#include "document/operations/slidefromlayout.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "formats/engine/zorengine.h"
#include "formats/filter/filtermanager.h"
#include "formats/marker/izormarker.h"
#include "formats/ooxml/drivers/themeimport.h"
#include "ooxml/filesource.h"
#include "platform/base/baselibrary.h"
#include "platform/base/convert.h"
#include "platform/base/log.h"
#include "platform/base/tempfile.h"
#include "platform/win/resource.h"

#include <dlfcn.h>
#include <list>
#include <memory>
#include <unistd.h>

namespace ZorDllFilterImpl {

// Progress texts: reading, writing, converting a file.
constexpr UINT kProgressReading = 319;
constexpr UINT kProgressWriting = 320;
constexpr UINT kProgressConverting = 321;

// Progress of a conversion on the engine's progress bar: the position in
// percent and the text of the string id (none for 0).
void ShowConversionProgress(IZorMarker* marker, int position, UINT textId)
{
    IZorEngine* engine = marker ? marker->GetEngine() : nullptr;
    IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
    ProgressSink* progress = site ? site->GetProgress() : nullptr;
    // Progress is optional: a marker, engine or site missing on the way only means that nothing is
    // shown.
    if (!progress) return;
    CQelStringW text;
    if (textId) text.LoadShortString(QelProgramStringModule(), textId);
    progress->SetProgress(position, 100, textId ? text.GetString() : nullptr);
}

struct Entry
{
    // The key of the entry: look-ups, releases and use counts all go by this path.
    CQelStringW path;
    void* module = nullptr;
    // Entry points handed out by GetFilterProc and not yet released; only an entry at 0 may be
    // evicted.
    int uses = 0;
};

// Entries in the order of their last use, the oldest first.
struct Cache
{
    std::list<Entry> entries;
    ~Cache()
    {
        for (Entry& entry : entries)
            if (entry.module) ::dlclose(entry.module);
    }
};

// Null until CreateFilterDllCache runs and again after DeleteFilterDllCache; meanwhile
// GetFilterProc finds nothing and the items answer 0.
std::unique_ptr<Cache> g_cache;

void* Open(const std::u16string& path)
{
    // Only absolute paths: a bare name would send the loader searching.
    if (path.empty() || path[0] != u'/') {
        QelLogWarning("filter library skipped (not an absolute path): " + QelUtf16ToUtf8(path.c_str()));
        return nullptr;
    }
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a conversion.
    // RTLD_LOCAL keeps the entry points, which have the same names in every library, from being
    // bound to by libraries loaded later.
    void* module = ::dlopen(QelUtf16ToUtf8(path.c_str()).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        // Read before any other dl call, which could replace or clear the message.
        const char* why = ::dlerror();
        QelLogWarning("filter library skipped: " + QelUtf16ToUtf8(path.c_str()) + ": " +
                      (why ? why : "cannot load"));
    }
    return module;
}

// Turns ".PPTX" into "PPTX"; null gives an empty text, and a text without a leading dot stays as
// it is.
std::u16string WithoutDot(const WCHAR* extension)
{
    std::u16string text = extension ? extension : u"";
    if (!text.empty() && text[0] == u'.') text.erase(0, 1);
    return text;
}

// The document gets the built-in default presentation and one slide on the
// first layout of its first master, for the library to fill.
bool PrepareDocumentForLibraryImport(IZorMarker* marker)
{
    IZorDocument* face = marker->GetDocumentInterface();
    CZorDocument* document = face ? face->GetDocument() : nullptr;
    // The masters and layouts used below come from this default presentation; without one of each
    // there is nothing to base a slide on, and the import stops.
    if (!document || !ImportDefaultPresentation(document)) return false;
    PresentationModel* presentation = document->GetPresentation();
    if (!presentation || presentation->GetMasters().GetCount() == 0) return false;
    CZorSlideMaster* master = presentation->GetMasters().GetAt(0).Get();
    if (!master || master->GetLayouts().GetCount() == 0) return false;
    std::unique_ptr<CZorSlidePage> slide =
        CreateSlideFromLayout(master->GetLayouts().GetAt(0).Get(), document);
    if (!slide) return false;
    // Ownership of the slide passes to the shared pointer, so the local pointer is empty from here
    // on.
    presentation->AddSlide(Qel::Memory::SharePtr<CZorSlidePage>::Adopt(std::move(slide)));
    return true;
}

// A conversion may have used much memory: what the heap keeps free goes back
// to the system.
int TrimAfterConversion(int result)
{
    SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1));
    return result;
}

} // namespace ZorDllFilterImpl

// Opens the library by itself, outside the cache. The loader counts its handles, so the close at
// the end does not unload a library that the cache holds too.
void ZorLoadFilterLibrary(const std::u16string& path, const std::function<bool(const FilterInfo&)>& addItem)
{
    void* module = ZorDllFilterImpl::Open(path);
    if (!module) return;
    auto enumInfo = reinterpret_cast<ZorFilterEnumInfoFn>(::dlsym(module, "EnumInfo"));
    auto nextInfo = reinterpret_cast<ZorFilterNextInfoFn>(::dlsym(module, "NextInfo"));
    if (!enumInfo || !nextInfo) {
        QelLogWarning("filter library skipped (no EnumInfo/NextInfo): " + QelUtf16ToUtf8(path.c_str()));
    } else {
        FilterInfo record{};
        record.size = FILTER_INFO_SIZE;
        if (enumInfo()) {
            int more = 1;
            while (more) {
                // Reset before each call, so a library that leaves it alone ends the loop. The
                // record is taken even when it stays 0: a library with three formats sets 1, 1, 0
                // and gives three items.
                more = 0;
                nextInfo(&more, &record);
                // The texts end inside their arrays whatever the library wrote.
                FilterInfo copy = record;
                // Only the copy is corrected; the library gets its own record back, untouched, on
                // the next call.
                copy.size = FILTER_INFO_SIZE;
                copy.name[31] = copy.description[127] = copy.intermediateFormat[31] = 0;
                copy.pattern[63] = copy.defaultExtension[7] = 0;
                if (!addItem(copy)) break;
            }
        }
    }
    ::dlclose(module);
}

void CreateFilterDllCache()
{
    // The assignment destroys a previous cache, whose destructor closes its libraries, so function
    // pointers taken from them must not be used any more.
    ZorDllFilterImpl::g_cache = std::make_unique<ZorDllFilterImpl::Cache>();
}

void EnsureFilterDllCache()
{
    if (!ZorDllFilterImpl::g_cache) CreateFilterDllCache();
}

void EmptyFilterDllCache()
{
    // Replaces the cache with an empty one but never makes a first one.
    if (ZorDllFilterImpl::g_cache) CreateFilterDllCache();
}

void DeleteFilterDllCache()
{
    ZorDllFilterImpl::g_cache.reset();
}

void* AcquireFilterLibrary(const CQelStringW& path)
{
    using namespace ZorDllFilterImpl;
    if (!g_cache) return nullptr;
    std::list<Entry>& entries = g_cache->entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!(it->path == path)) continue;
        // The most recently used stand last.
        entries.splice(entries.end(), entries, it);
        return entries.back().module;
    }
    // Makes room before loading: the oldest entry with no use goes. With ten entries all in use
    // none is closed, and the list grows to eleven.
    if (entries.size() >= kFilterDllCacheLimit) {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->uses != 0) continue;
            if (it->module) ::dlclose(it->module);
            entries.erase(it);
            // The erase has invalidated the iterator, so the loop must end here.
            break;
        }
    }
    void* module = Open(path.GetString());
    if (!module) return nullptr;
    // A new entry starts unused; acquiring alone does not protect it from eviction, only the count
    // raised in GetFilterProc does.
    entries.push_back(Entry{path, module, 0});
    return module;
}

void ReleaseFilterLibrary(const CQelStringW& path)
{
    if (!ZorDllFilterImpl::g_cache) return;
    for (ZorDllFilterImpl::Entry& entry : ZorDllFilterImpl::g_cache->entries)
        if (entry.path == path && entry.uses > 0) {
            --entry.uses;
            return;
        }
}

int FilterLibraryUseCount(const CQelStringW& path)
{
    if (!ZorDllFilterImpl::g_cache) return -1;
    for (const ZorDllFilterImpl::Entry& entry : ZorDllFilterImpl::g_cache->entries)
        if (entry.path == path) return entry.uses;
    return -1;
}

size_t FilterDllCacheCount()
{
    return ZorDllFilterImpl::g_cache ? ZorDllFilterImpl::g_cache->entries.size() : 0;
}

// The manager is not owned and must outlive the item; it is needed only for conversions through a
// temporary file.
CZorDllFilterItem::CZorDllFilterItem(const WCHAR* libraryPath, CZorFilterManager* manager)
    : m_path(libraryPath), m_manager(manager)
{}

void* CZorDllFilterItem::GetFilterProc(const char* name)
{
    void* module = AcquireFilterLibrary(m_path);
    void* function = module ? ::dlsym(module, name) : nullptr;
    if (!function || !ZorDllFilterImpl::g_cache) return nullptr;
    // Counted only once the function is found, so a null result holds no use and ReleaseFilterProc
    // can ignore it.
    for (ZorDllFilterImpl::Entry& entry : ZorDllFilterImpl::g_cache->entries)
        if (entry.path == m_path) ++entry.uses;
    return function;
}

void CZorDllFilterItem::ReleaseFilterProc(void* function)
{
    if (function) ReleaseFilterLibrary(m_path);
}

int CZorDllFilterItem::Detect(CZorFileSource& source)
{
    auto detect = reinterpret_cast<ZorFilterDetectFn>(GetFilterProc("DetectFormat"));
    // A library may list several formats; the name tells it which one this item stands for.
    const int result = detect ? detect(source.GetPath(), info.name) : 0;
    ReleaseFilterProc(reinterpret_cast<void*>(detect));
    return result;
}

int CZorDllFilterItem::Setup(int flags, const WCHAR* path)
{
    auto setup = reinterpret_cast<ZorFilterSetupFn>(GetFilterProc("Setup"));
    const int result = setup ? setup(flags, path, info.name) : 0;
    ReleaseFilterProc(reinterpret_cast<void*>(setup));
    return result;
}

int CZorDllFilterItem::ImportEx(IZorMarker* marker, CZorFileSource& source, WCHAR* options, int capacity)
{
    using namespace ZorDllFilterImpl;
    const WCHAR* path = source.HasPath() ? source.GetPath() : nullptr;
    if (!marker || !marker->GetEngine() || !path) return 0;
    // Both routes below start from this prepared document.
    if (!PrepareDocumentForLibraryImport(marker)) return 0;
    if (info.flags & FILTER_DIRECT) {
        auto import = reinterpret_cast<ZorFilterImportDirectFn>(GetFilterProc("ImportDirect"));
        ShowConversionProgress(marker, 10, kProgressReading);
        const int result = import ? import(marker, path, info.name, options) : 0;
        ShowConversionProgress(marker, 100, 0);
        ReleaseFilterProc(reinterpret_cast<void*>(import));
        return TrimAfterConversion(result);
    }
    auto import = reinterpret_cast<ZorFilterImportFn>(GetFilterProc("Import"));
    int result = 0;
    if (import && m_manager) {
        ShowConversionProgress(marker, 10, kProgressConverting);
        WCHAR extension[8] = {};
        // The intermediate format's extension becomes the temporary file's suffix.
        m_manager->GetDefaultExtensionEx(info.intermediateFormat, extension, 8);
        const std::string temporary = QelCreateTempFile("IMP", QelUtf16ToUtf8(WithoutDot(extension).c_str()));
        if (!temporary.empty()) {
            const std::u16string temp = QelUtf8ToUtf16(temporary);
            const int converted = import(marker, path, temp.c_str(), info.name, options);
            ShowConversionProgress(marker, 100, 0);
            // The library has only converted the file so far; the manager now reads the result as
            // the intermediate format, and its answer is the result.
            if (converted)
                result =
                    m_manager->ImportEx(marker, temp.c_str(), info.intermediateFormat, options, capacity);
            ::unlink(temporary.c_str());
        }
    }
    // Released only after the nested import, so that a library loaded meanwhile cannot evict this
    // one.
    ReleaseFilterProc(reinterpret_cast<void*>(import));
    return TrimAfterConversion(result);
}

int CZorDllFilterItem::Export(IZorMarker* marker, const WCHAR* path, const WCHAR* options)
{
    using namespace ZorDllFilterImpl;
    if (!marker || !marker->GetEngine() || !path) return 0;
    if (info.flags & FILTER_DIRECT) {
        CQelStringW variant;
        variant.LoadShortString(QelProgramStringModule(), 427);
        // 1 only when the options equal program string 427; null options or an empty string give
        // 0.
        const int flag = options && !variant.IsEmpty() && variant == CQelStringW(options) ? 1 : 0;
        auto exportDirect = reinterpret_cast<ZorFilterExportDirectFn>(GetFilterProc("ExportDirect"));
        ShowConversionProgress(marker, 10, kProgressWriting);
        const int result = exportDirect ? exportDirect(marker, path, info.name, options, flag) : 0;
        ShowConversionProgress(marker, 100, 0);
        ReleaseFilterProc(reinterpret_cast<void*>(exportDirect));
        return TrimAfterConversion(result);
    }
    auto exportFn = reinterpret_cast<ZorFilterExportFn>(GetFilterProc("Export"));
    int result = 0;
    if (exportFn && m_manager) {
        const std::string temporary = QelCreateTempFile("EXP", "TMP");
        if (!temporary.empty()) {
            const std::u16string temp = QelUtf8ToUtf16(temporary);
            // The reverse of the import: the manager writes the intermediate file first, and the
            // library converts it to the target only if that succeeded.
            if (m_manager->Export(marker, temp.c_str(), info.intermediateFormat, options)) {
                ShowConversionProgress(marker, 10, kProgressConverting);
                result = exportFn(marker, temp.c_str(), path, info.name, options);
                ShowConversionProgress(marker, 100, 0);
            }
            ::unlink(temporary.c_str());
        }
    }
    ReleaseFilterProc(reinterpret_cast<void*>(exportFn));
    return TrimAfterConversion(result);
}
