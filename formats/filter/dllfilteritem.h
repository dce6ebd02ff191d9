// Formats of external filter libraries: shared libraries with the extension
// ".DFT" in the program's own library folder, loaded only by absolute path.
// A library describes its formats through the C entry points "EnumInfo" and
// "NextInfo" (a FilterInfo record each) and converts files either directly
// ("ImportDirect", "ExportDirect") or through a temporary file in the format
// of a built-in item ("Import", "Export"); "DetectFormat" and "Setup" serve
// the detection and the set-up. A library that fails to load or lacks the
// two enumeration entry points is skipped with a log line.
//
// The items load their library again on use through a process-wide cache
// that keeps at most ten libraries loaded, evicting the least recently used
// one no item is using.
#pragma once

#include "formats/filter/filteritem.h"
#include "foundation/string/qelstring.h"

#include <functional>
#include <string>

class CZorFilterManager;

// The entry points, as the libraries export them (extern "C").
extern "C" {
using ZorFilterEnumInfoFn = int (*)();
using ZorFilterNextInfoFn = int (*)(int* more, FilterInfo* info);
using ZorFilterDetectFn = int (*)(const WCHAR* path, const WCHAR* format);
using ZorFilterSetupFn = int (*)(int flags, const WCHAR* path, const WCHAR* format);
using ZorFilterImportDirectFn = int (*)(IZorMarker* marker, const WCHAR* path, const WCHAR* format,
                                        const WCHAR* options);
using ZorFilterImportFn = int (*)(IZorMarker* marker, const WCHAR* source, const WCHAR* temporary,
                                  const WCHAR* format, const WCHAR* options);
using ZorFilterExportDirectFn = int (*)(IZorMarker* marker, const WCHAR* path, const WCHAR* format,
                                        const WCHAR* options, int variant);
using ZorFilterExportFn = int (*)(IZorMarker* marker, const WCHAR* temporary, const WCHAR* target,
                                  const WCHAR* format, const WCHAR* options);
}

class CZorDllFilterItem final : public CQelFilterItem<IZorMarker>
{
public:
    CZorDllFilterItem(const WCHAR* libraryPath, CZorFilterManager* manager);

    // The library reads the file itself: it gets the source's path.
    [[nodiscard]] int Detect(CZorFileSource& source) override;
    [[nodiscard]] int Setup(int flags, const WCHAR* path) override;
    [[nodiscard]] int ImportEx(IZorMarker* marker, CZorFileSource& source, WCHAR* options,
                               int capacity) override;
    [[nodiscard]] int Export(IZorMarker* marker, const WCHAR* path, const WCHAR* options) override;

    const CQelStringW& GetLibraryPath() const { return m_path; }

private:
    // The entry point of the item's library, loaded through the cache (its
    // use count rises); null when the library or the entry point is missing.
    void* GetFilterProc(const char* name);
    void ReleaseFilterProc(void* function);

    CQelStringW m_path;
    CZorFilterManager* m_manager;
};

// Reads the formats of one library into new items (made by the manager's
// CreateLibraryItem and added to its lists by the callback); the library
// is released again. Only absolute paths are loaded.
// addItem answers false to stop (no item could be made).
void ZorLoadFilterLibrary(const std::u16string& path, const std::function<bool(const FilterInfo&)>& addItem);

// The library cache.
constexpr size_t kFilterDllCacheLimit = 10;
// Makes the cache (dropping a previous one).
void CreateFilterDllCache();
// Makes the cache when there is none.
void EnsureFilterDllCache();
// Frees every cached library.
void EmptyFilterDllCache();
void DeleteFilterDllCache();
// The cached entry's module for the path, loaded when missing; null without
// a cache or when the library cannot be loaded.
void* AcquireFilterLibrary(const CQelStringW& path);
void ReleaseFilterLibrary(const CQelStringW& path);
// Use count of the path's entry; -1 when it is not cached.
int FilterLibraryUseCount(const CQelStringW& path);
size_t FilterDllCacheCount();
