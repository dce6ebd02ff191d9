// The document engine: the document model's process-wide object
// ("Zor_Doc_Engine"). It owns the binary cache of embedded data (pictures and
// sounds kept in memory, handed out as files on request).
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The binary cache: embedded content kept under cache ids 1, 2, 3 ... in
// the order it came (-2 names no entry, and so do 0 and negative ids). An
// entry holds its bytes in memory, or, for a file added to be kept as a file,
// a copy of that file. Callers that need a real file (a player, an export)
// ask for one. Every file the cache makes lies in a private folder of its own
// (mode 0700) inside the process's temporary folder, is created new (mode
// 0600, never through an existing name or link) and goes with the cache; the
// working folder is never changed.
class CZorBinCacheManager
{
public:
    CZorBinCacheManager() = default;
    CZorBinCacheManager(const CZorBinCacheManager&) = delete;
    CZorBinCacheManager& operator=(const CZorBinCacheManager&) = delete;
    ~CZorBinCacheManager();

    // Keeps a copy of the bytes under a new id; -2 for null bytes or a size
    // of 0.
    int Add(const void* bytes, size_t size);
    // The id of the file's entry: the same path (compared exactly) gives the
    // same entry. A new entry holds the file's bytes, or, when keepAsFile is
    // set or the file cannot be read (or is empty), a copy of the file. -2
    // for an empty path.
    int AddFile(const CQelStringW& path, int keepAsFile);
    bool Contains(int id) const { return id > 0 && static_cast<size_t>(id) <= m_entries.size(); }
    // The entry's bytes; null for an unknown id or an entry kept as a file.
    const BYTE* GetData(int id) const;
    // The entry's size; 0 for an unknown id or an entry kept as a file.
    size_t GetSize(int id) const;
    // The path AddFile was given for the id; empty for other ids.
    CQelStringW GetSourcePath(int id) const;
    // Replaces the entry's bytes with a copy (nothing for an unknown id, null
    // bytes or a size of 0); an entry kept as a file then holds the bytes.
    void SetData(int id, const void* bytes, size_t size);
    // A file holding the entry's content: an entry kept as a file gives its
    // copy; otherwise a new file with the extension (letters and digits only;
    // anything else is dropped) is written on every call, "cifNNNNN.ext" in
    // the folder "cifNNNNN" first and a fresh name beside it when that one
    // exists. Empty for an unknown id, an empty extension or when the file
    // cannot be written.
    CQelStringW GetFilePath(int id, const WCHAR* extension);

    // The cache's private folder; empty until it made a file.
    const std::string& GetFolder() const { return m_folder; }

private:
    struct Entry
    {
        std::vector<BYTE> bytes;
        std::string cacheFile; // the copy of an entry kept as a file
    };
    const Entry* Find(int id) const;
    int NextId() const;
    // Creates a new file for the id with the extension; its open descriptor
    // (the path in path), or -1.
    int CreateCacheFile(int id, const std::u16string& extension, std::string& path);

    std::vector<Entry> m_entries;
    std::map<int, CQelStringW> m_sources;
    std::string m_folder;
    std::vector<std::string> m_madeFolders;
    std::vector<std::string> m_madeFiles;
};

// The process's binary cache (the document engine's); null before the engine
// is initialised, and then "binary cache" is reported as a missing service
// (platform/base/missingservice.h).
CZorBinCacheManager* GetBinaryCache();

class DocEngine
{
public:
    DocEngine();
    ~DocEngine();
    DocEngine(const DocEngine&) = delete;
    DocEngine& operator=(const DocEngine&) = delete;

    // A bin cache manager when there is none. The slide shapes' part of the
    // engine (the page text context and the reader of text hyperlink
    // records) is started beside it (document/shapes/pagetextcontext.h).
    static void Initialize(DocEngine& engine);
    // The cache goes; the global settings' default text brush is reset; the
    // engine counts as not initialised.
    static void Shutdown(DocEngine& engine);

    bool IsInitialized() const { return m_initialized != 0; }
    CZorBinCacheManager* GetBinCacheManager() const { return m_binCache.get(); }

private:
    int32_t m_initialized = 0;
    std::unique_ptr<CZorBinCacheManager> m_binCache;
};

// The process's document engine, made on first use and released at exit.
DocEngine* DocEngineObject();
