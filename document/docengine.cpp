/*
 * Keeps the process-wide document engine, which holds a binary cache and a page text context. The
 * cache stores byte blocks under their index and writes one to a temporary file when a path is
 * asked for, remembering the path per id and extension. The text context works in two steps: Fill
 * compares a page's settings with the stored ones and sets the dirty flag on a difference, then
 * SaveEmptyText rebuilds the template shape if dirty and saves its text. Initialize must run
 * before the cache or context can be used; until then their getters return null.
 */
#include "document/docengine.h"

#include "document/baseslide.h"
#include "document/docglobals.h"
#include "document/presentation.h"
#include "document/shapes/zorshape.h"
#include "document/textservices.h"
#include "foundation/process/qelprocessobjectgetter.h"
#include "platform/base/convert.h"
#include "platform/base/missingservice.h"
#include "platform/base/tempfile.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/theme.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textdrawattribute.h"
#include "text/model/textfont.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <cstdio>
#include <unistd.h>

using Qel::Memory::SharePtr;

namespace {

// The preset of the template text box.
constexpr int kTemplatePreset = 200;
// The face slot the template's empty text is given.
constexpr WORD kTemplateFaceIndex = 7;

bool SameRules(const LineBreakRuleRecord& a, const LineBreakRuleRecord& b)
{
    return a.reserved == b.reserved && a.ownSets == b.ownSets &&
           a.lineStartProhibited == b.lineStartProhibited && a.lineEndProhibited == b.lineEndProhibited;
}

// Two missing defaults count as equal and one missing as different, so a page that gains or loses
// them makes the context dirty.
bool SameDefaults(const Qel::Shape::ObjectDefaults* a, const Qel::Shape::ObjectDefaults* b)
{
    if (!a || !b) return !a && !b;
    return *a == *b;
}

} // namespace

// ---- CZorBinCacheManager ----

CZorBinCacheManager::~CZorBinCacheManager()
{
    for (const auto& [key, path] : m_files)
        ::unlink(QelUtf16ToUtf8(path.GetString()).c_str());
}

int CZorBinCacheManager::Add(const void* bytes, size_t size)
{
    if (!bytes || size == 0) return -2;
    const BYTE* data = static_cast<const BYTE*>(bytes);
    m_entries.emplace_back(data, data + size);
    // The id is the entry's index: the first block gets 0, the second 1. No method removes
    // entries, so an id stays valid for the life of the cache.
    return static_cast<int>(m_entries.size() - 1);
}

const BYTE* CZorBinCacheManager::GetData(int id) const
{
    return Contains(id) ? m_entries[static_cast<size_t>(id)].data() : nullptr;
}

size_t CZorBinCacheManager::GetSize(int id) const
{
    return Contains(id) ? m_entries[static_cast<size_t>(id)].size() : 0;
}

void CZorBinCacheManager::SetData(int id, const void* bytes, size_t size)
{
    if (!Contains(id) || !bytes || size == 0) return;
    const BYTE* data = static_cast<const BYTE*>(bytes);
    m_entries[static_cast<size_t>(id)].assign(data, data + size);
    // One id can have several files, one per extension, so the whole map is walked. erase returns
    // the next iterator, so only the other branch advances.
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (it->first.first == id) {
            ::unlink(QelUtf16ToUtf8(it->second.GetString()).c_str());
            it = m_files.erase(it);
        } else {
            ++it;
        }
    }
}

CQelStringW CZorBinCacheManager::WriteToFile(int id, const WCHAR* extension)
{
    if (!extension || !*extension) return CQelStringW();
    return GetFilePath(id, extension);
}

CQelStringW CZorBinCacheManager::GetFilePath(int id, const WCHAR* extension)
{
    if (!Contains(id)) return CQelStringW();
    std::u16string clean;
    // The key uses the cleaned extension, so ".png" and "png" share one file, while "PNG" gets
    // another because case is kept. Cleaning stops at 16 characters.
    for (const WCHAR* c = extension; c && *c && clean.size() < 16; ++c)
        if ((*c >= u'a' && *c <= u'z') || (*c >= u'A' && *c <= u'Z') || (*c >= u'0' && *c <= u'9'))
            clean.push_back(*c);
    const auto key = std::make_pair(id, clean);
    if (auto it = m_files.find(key); it != m_files.end()) return it->second;

    int fd = -1;
    const std::string path = QelCreateTempFile("cache", QelUtf16ToUtf8(clean), &fd);
    if (path.empty()) return CQelStringW();
    const std::vector<BYTE>& bytes = m_entries[static_cast<size_t>(id)];
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    ::close(fd);
    // A short file is removed and not recorded in m_files, so the next request tries again and no
    // caller is given a truncated file.
    if (written != bytes.size()) {
        ::unlink(path.c_str());
        return CQelStringW();
    }
    const std::u16string wide = QelUtf8ToUtf16(path);
    CQelStringW result(wide.c_str(), static_cast<int>(wide.size()));
    m_files.emplace(key, result);
    return result;
}

// ---- PageTextContext ----

PageTextContext::PageTextContext() = default;
// Defined here, where CZorShape and ObjectDefaults are complete types; the header only declares
// them, and unique_ptr needs the full type to delete.
PageTextContext::~PageTextContext() = default;

void PageTextContext::Fill(PageTextContext& context, CZorBaseSlide* page)
{
    if (!page) return;
    const SharePtr<KinsokuHolder> kinsoku = page->GetKinsoku();
    const LineBreakRuleRecord rules = kinsoku.Get() ? kinsoku->settings : LineBreakRuleRecord();
    if (!SameRules(context.kinsoku, rules)) {
        context.kinsoku = rules;
        context.dirty = 1;
    }
    const GUID master = page->GetMasterId();
    if (!IsEqualGUID(master, context.masterId)) {
        context.masterId = master;
        context.dirty = 1;
    }
    const int pageType = page->GetPageType();
    if (pageType != context.pageType) {
        context.pageType = pageType;
        context.dirty = 1;
    }
    const SharePtr<Qel::Shape::Theme>& theme = page->GetTheme();
    const Qel::Shape::ObjectDefaults* defaults = theme.Get() ? theme->GetObjectDefaults(true) : nullptr;
    if (!SameDefaults(context.objectDefaults.get(), defaults)) {
        context.objectDefaults = Qel::Shape::ObjectDefaults::Clone(defaults);
        context.dirty = 1;
    }
    // Theme and background colour are refreshed on each call without setting dirty, so a change in
    // these alone reaches the template at its next rebuild.
    context.theme = theme;
    context.backgroundColor = GetSlideBackgroundColor(*page, theme.Get());
}

int PageTextContext::SaveEmptyText(PageTextContext& context, CQelParameterSet& sink)
{
    // dirty starts at 1, so the first call builds the template; later calls save the text of the
    // kept one until Fill finds a difference.
    if (!context.dirty) {
        if (!context.templateShape) return 0;
        SharePtr<Qel::Shape::Contents> contents;
        context.templateShape->GetContents(contents);
        auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
        return text ? text->Save(sink) : 0;
    }

    Qel::Shape::ShapeEngine* engine = Qel::Shape::ShapeEngine::Instance();
    SharePtr<Qel::Shape::Form> form;
    // Without a catalog (an engine not started) the template is a plain
    // shape, as the catalog itself answers for a preset it cannot make.
    if (engine->catalog)
        form = SharePtr<Qel::Shape::Form>::Adopt(
            engine->catalog->CreateForm(kTemplatePreset, context.theme.Get()));
    else
        form = SharePtr<Qel::Shape::Form>::Adopt(Qel::Shape::Shape::Create(
            Qel::Memory::UniquePtr<Qel::Shape::Brush>(), Qel::Memory::UniquePtr<Qel::Shape::Pen>(),
            Qel::Memory::UniquePtr<Qel::Shape::Effects>(), Qel::Memory::UniquePtr<Qel::Shape::Scene3D>(),
            Qel::Memory::UniquePtr<Qel::Shape::Sp3D>()));
    context.templateShape = form.Get() ? NewZorShape(form) : nullptr;
    // The early returns from here on leave dirty set, so the next call builds the template afresh.
    if (!context.templateShape) return 0;

    CZorShape& shape = *context.templateShape;
    shape.SetContents(CZorTextObject::Create(&TextFontManagerObject()->GetFaceNameTable(), &shape,
                                             &context.kinsoku, context.pageType,
                                             MasterFaceKey(context.masterId)));
    SharePtr<Qel::Shape::Contents> contents;
    shape.GetContents(contents);
    auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
    if (!text || !text->GetDrawAttribute()) return 0;
    text->GetDrawAttribute()->SetColor(std::make_unique<Qel::Shape::Color>(context.backgroundColor));

    CZorTextString* string = text->GetString();
    if (!string) return 0;
    for (auto it = string->Begin(); it != string->End(); ++it) {
        CZorTextFont font = it->GetRunFormat().GetFont();
        font.SetFaceIndex(kTemplateFaceIndex);
        it->SetFontWithMask(font, static_cast<WORD>(ZorFontApplied::Faces));
    }
    if (context.objectDefaults) context.objectDefaults->ApplyTo(*form, true);
    // Cleared only once the template is complete, but before the save, so the save's result has no
    // bearing on whether the template is rebuilt.
    context.dirty = 0;
    return text->Save(sink);
}

// ---- DocEngine ----

DocEngine::DocEngine() = default;
DocEngine::~DocEngine() = default;

void DocEngine::Initialize(DocEngine& engine)
{
    // A second call keeps the cache, and with it the ids handed out, but replaces the context with
    // a new one that starts dirty.
    if (!engine.m_binCache) engine.m_binCache = std::make_unique<CZorBinCacheManager>();
    engine.m_context = std::make_unique<PageTextContext>();
    engine.m_initialized = 1;
}

void DocEngine::Shutdown(DocEngine& engine)
{
    // The template goes first, while the rest of the context still exists: its text was created
    // with the address of context.kinsoku. Left to the struct's destructor it would go last, since
    // members are destroyed in reverse order and templateShape is declared first.
    if (engine.m_context) engine.m_context->templateShape.reset();
    engine.m_context.reset();
    if (IZorDocGlobals* globals = GetDocGlobals()) globals->ResetDefaultTextBrush();
}

DocEngine* DocEngineObject()
{
    static CQelProcessObjectGetter getter(u"Zor_Doc_Engine", &QelNewProcessObject<DocEngine>,
                                          &QelDeleteProcessObject<DocEngine>);
    return static_cast<DocEngine*>(getter.Get());
}

CZorBinCacheManager* GetBinaryCache()
{
    DocEngine* engine = DocEngineObject();
    CZorBinCacheManager* cache = engine ? engine->GetBinCacheManager() : nullptr;
    // The report covers both a missing engine and one that Initialize has not yet given a cache.
    if (!cache) QelReportMissingService("binary cache");
    return cache;
}
