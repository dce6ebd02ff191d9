// The document engine: the document model's process-wide object
// ("Zor_Doc_Engine"). It owns the binary cache of embedded data (pictures and
// sounds kept in memory, handed out as files on request) and the page text
// context: the formatting context of the page whose shapes are being
// scanned, with a template text box whose empty text stands in for the text
// of shapes that have none.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "shape/style/color.h"
#include "text/edit/linebreakrule.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CQelParameterSet;
class CZorBaseSlide;
class CZorShape;

namespace Qel::Shape {
class ObjectDefaults;
class Theme;
} // namespace Qel::Shape

// The binary cache: embedded data kept under cache ids, written to a private
// temporary file when a caller needs it as a file. The files go with the
// cache.
class CZorBinCacheManager
{
public:
    CZorBinCacheManager() = default;
    CZorBinCacheManager(const CZorBinCacheManager&) = delete;
    CZorBinCacheManager& operator=(const CZorBinCacheManager&) = delete;
    ~CZorBinCacheManager();

    // Keeps a copy of the bytes under a new cache id (from 0 up); -2 (no
    // entry) for null bytes or a size of 0.
    int Add(const void* bytes, size_t size);
    bool Contains(int id) const { return id >= 0 && static_cast<size_t>(id) < m_entries.size(); }
    // The entry's bytes; null for an unknown id (-1 and -2 name no entry).
    const BYTE* GetData(int id) const;
    // The entry's size; 0 for an unknown id.
    size_t GetSize(int id) const;
    // Replaces the entry's bytes with a copy (nothing for an unknown id, null
    // bytes or a size of 0). Files already written for the entry are removed,
    // so that a later request writes the new bytes.
    void SetData(int id, const void* bytes, size_t size);
    // GetFilePath, with an empty path for an empty extension.
    CQelStringW WriteToFile(int id, const WCHAR* extension);
    // The full path of a file holding the bytes of the cache id, with the
    // extension (letters and digits only; anything else is dropped). The same
    // id and extension give the same file. Empty for an unknown id or when
    // the file cannot be written.
    CQelStringW GetFilePath(int id, const WCHAR* extension);

private:
    std::vector<std::vector<BYTE>> m_entries;
    std::map<std::pair<int, std::u16string>, CQelStringW> m_files;
};

// The process's binary cache (the document engine's); null before the engine
// is initialised, and then "binary cache" is reported as a missing service
// (platform/base/missingservice.h).
CZorBinCacheManager* GetBinaryCache();

// The formatting context of the page whose shapes are scanned.
struct PageTextContext
{
    PageTextContext();
    ~PageTextContext();
    PageTextContext(const PageTextContext&) = delete;
    PageTextContext& operator=(const PageTextContext&) = delete;

    // Takes the page's kinsoku settings, master, page type, object defaults,
    // theme and background colour; a change of the first four makes the
    // context dirty. Nothing for a null page.
    static void Fill(PageTextContext& context, CZorBaseSlide* page);
    // Saves the empty text of the template shape into the sink, rebuilding
    // the template first when the context is dirty; the text's save result,
    // 0 when no template text can be made.
    static int SaveEmptyText(PageTextContext& context, CQelParameterSet& sink);

    std::unique_ptr<CZorShape> templateShape;
    LineBreakRuleRecord kinsoku;
    GUID masterId{};
    int pageType = 0;
    std::unique_ptr<Qel::Shape::ObjectDefaults> objectDefaults;
    Qel::Memory::SharePtr<Qel::Shape::Theme> theme;
    Qel::Shape::Color backgroundColor;
    int dirty = 1;
};

class DocEngine
{
public:
    DocEngine();
    ~DocEngine();
    DocEngine(const DocEngine&) = delete;
    DocEngine& operator=(const DocEngine&) = delete;

    // A bin cache manager when there is none; a new page text context in
    // place of the previous one.
    static void Initialize(DocEngine& engine);
    // The context and its template shape go; the global settings' default
    // text brush is reset.
    static void Shutdown(DocEngine& engine);

    bool IsInitialized() const { return m_initialized != 0; }
    CZorBinCacheManager* GetBinCacheManager() const { return m_binCache.get(); }
    PageTextContext* GetPageTextContext() const { return m_context.get(); }

private:
    int32_t m_initialized = 0;
    std::unique_ptr<CZorBinCacheManager> m_binCache;
    std::unique_ptr<PageTextContext> m_context;
};

// The process's document engine, made on first use and released at exit.
DocEngine* DocEngineObject();
