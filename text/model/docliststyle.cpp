/*
 * Keeps the records of a list style's levels and, beside them, the saved paragraph each was
 * converted into. PrepareLevel runs the registered converter and stores its result in the cache;
 * the getters for paragraph data, font and brush only read that cache, so they answer 0 until the
 * level has been prepared. A record's converted flag and the cache entry together decide whether a
 * level is converted again.
 */
#include "text/model/docliststyle.h"

#include "platform/base/missingservice.h"
#include "shape/style/imagebrush.h"
#include "text/model/doctextprops.h"
#include "text/model/textparagraph.h"

using Qel::Memory::SharePtr;

namespace {

ListLevelConverter g_listStyleConverter = nullptr;

bool ValidLevel(int level)
{
    return level >= 0 && level < CZorDocTextListStyle::kLevels;
}

} // namespace

void SetListLevelConverter(ListLevelConverter converter)
{
    g_listStyleConverter = converter;
}

ListLevelConverter GetListLevelConverter()
{
    return g_listStyleConverter;
}

CZorDocTextListStyle::CZorDocTextListStyle(const CZorDocTextListStyle& other)
    : m_cache(other.m_cache), m_kept(other.m_kept)
{
    // Each record is cloned, so a change to the copy's levels leaves the other style alone. Empty
    // handles are not carried over.
    for (const auto& [level, record] : other.m_levels)
        if (record.Get()) m_levels[level] = SharePtr<DocTextParagraphProperties>::Adopt(record->Clone());
}

CZorDocTextListStyle::CZorDocTextListStyle() = default;

CZorDocTextListStyle::~CZorDocTextListStyle() = default;

std::unique_ptr<CZorDocTextListStyle> CZorDocTextListStyle::Clone() const
{
    return std::make_unique<CZorDocTextListStyle>(*this);
}

void CZorDocTextListStyle::Assign(const CZorDocTextListStyle& other)
{
    if (this == &other) return;
    // The copy is complete before any member changes; the old levels and conversions go with it
    // when it leaves scope.
    CZorDocTextListStyle copy(other);
    m_levels.swap(copy.m_levels);
    m_cache.swap(copy.m_cache);
    m_kept = copy.m_kept;
}

DocTextParagraphProperties* CZorDocTextListStyle::GetLevelProperties(int level) const
{
    const auto it = m_levels.find(level);
    return it == m_levels.end() ? nullptr : it->second.Get();
}

void CZorDocTextListStyle::SetLevelProperties(int level, std::unique_ptr<DocTextParagraphProperties> record)
{
    if (!ValidLevel(level) || !record) return;
    // The caller has wrapped the very record this level already holds. The level's handle goes on
    // owning it, so the unique_ptr must let go or the record would be deleted twice.
    if (record.get() == GetLevelProperties(level)) {
        record.release();
        return;
    }
    auto handle = SharePtr<DocTextParagraphProperties>::Adopt(std::move(record));
    if (handle.Get()) m_levels[level] = std::move(handle);
}

void CZorDocTextListStyle::ClearLevel(int level)
{
    m_cache.erase(level);
    // After InheritFrom the record may be shared with another style, which then converts its level
    // again too.
    if (DocTextParagraphProperties* record = GetLevelProperties(level)) record->converted = 0;
}

void CZorDocTextListStyle::ClearLevels()
{
    for (int level = 0; level < kLevels; ++level)
        ClearLevel(level);
}

int CZorDocTextListStyle::InheritFrom(const CZorDocTextListStyle& source)
{
    if (this == &source) return 1;
    // This path clones the records and also takes the conversions and kept markup; the loop below
    // does neither.
    if (m_levels.empty()) {
        Assign(source);
        return 1;
    }
    for (int level = 0; level < kLevels; ++level) {
        const auto from = source.m_levels.find(level);
        if (from == source.m_levels.end() || !from->second.Get()) continue;
        auto own = m_levels.find(level);
        // A missing level shares the source's record, so a later change to it shows in both
        // styles. A level already shared by an earlier call is not merged into itself.
        if (own == m_levels.end() || !own->second.Get())
            m_levels[level] = from->second;
        else if (own->second.Get() != from->second.Get())
            own->second->MergeFrom(from->second.Get());
    }
    return 1;
}

bool CZorDocTextListStyle::LevelsEqual(const CZorDocTextListStyle& other) const
{
    if (m_levels.size() != other.m_levels.size()) return false;
    // The maps are ordered by level and equally long, so walking them in step is enough: levels 0,
    // 1 against 0, 2 differ at the second pair. Conversions and kept markup are not compared.
    for (auto a = m_levels.begin(), b = other.m_levels.begin(); a != m_levels.end(); ++a, ++b)
        if (a->first != b->first || !SameDocParagraphProperties(a->second.Get(), b->second.Get()))
            return false;
    return true;
}

int CZorDocTextListStyle::FindCachedLevel(int level, CQelParameterSet& out) const
{
    if (IsEmpty() || !GetLevelProperties(level)) return 0;
    const auto it = m_cache.find(level);
    if (it == m_cache.end() || !it->second.Get()) return 0;
    out = it->second.Get();
    return 1;
}

int CZorDocTextListStyle::GetLevelParaDataSet(int level, CQelParameterSet& out) const
{
    CQelParameterSet cached;
    if (!FindCachedLevel(level, cached)) return 0;
    IQelParameterSet* data = cached->GetSubSet(ZorParagraphKey::Data);
    if (!data) return 0;
    out = data;
    return 1;
}

int CZorDocTextListStyle::GetFormatPart(int level, DWORD key, CQelParameterSet& out) const
{
    CQelParameterSet cached;
    if (!FindCachedLevel(level, cached)) return 0;
    // The saved paragraph's mark, the mark's format reference, its format.
    IQelParameterSet* mark = cached->GetSubSet(ZorParagraphKey::Mark);
    // Null is passed down the chain, so a gap at any step ends in the single check of part.
    IQelParameterSet* reference = mark ? mark->GetSubSet(ZorCharKey::RunFormat) : nullptr;
    IQelParameterSet* format = reference ? reference->GetSubSet(ZorTextFormatRefKey::Format) : nullptr;
    IQelParameterSet* part = format ? format->GetSubSet(key) : nullptr;
    if (!part) return 0;
    out = part;
    return 1;
}

int CZorDocTextListStyle::GetLevelFontSet(int level, CQelParameterSet& out) const
{
    return GetFormatPart(level, ZorTextFormatKey::Font, out);
}

int CZorDocTextListStyle::GetLevelBrushSet(int level, CQelParameterSet& out) const
{
    return GetFormatPart(level, ZorTextFormatKey::Brush, out);
}

// Read from the record, not the conversion, so it needs no PrepareLevel. The record's bullet keeps
// ownership of the brush.
Qel::Shape::ImageBrush* CZorDocTextListStyle::GetLevelBulletPicture(int level) const
{
    const DocTextParagraphProperties* record = GetLevelProperties(level);
    const TextBullet* bullet = record ? record->GetBullet().Get() : nullptr;
    return bullet && bullet->kind == TextBullet::kPicture ? bullet->picture.Get() : nullptr;
}

void CZorDocTextListStyle::PrepareLevel(int level, const FaceTableKey* key)
{
    DocTextParagraphProperties* record = GetLevelProperties(level);
    if (!record) return;
    CQelParameterSet found;
    // The flag alone is not enough: a shared record may have been converted for another style,
    // whose cache is not this one. The key is not compared, so a level converted under another key
    // needs ClearLevel first.
    if (record->converted && FindCachedLevel(level, found)) return;
    // A new set: holders of the old conversion keep it as it was.
    CQelParameterSet converted;
    if (!g_listStyleConverter) QelReportMissingService("text conversions");
    if (g_listStyleConverter && g_listStyleConverter(*record, converted, key) && converted.Get())
        m_cache[level] = converted;
    // Set even when nothing was converted; a level without a cache entry still fails the test
    // above and is tried again on the next call.
    record->converted = 1;
}

void CZorDocTextListStyle::PrepareLevels(const FaceTableKey* key)
{
    for (int level = 0; level < kLevels; ++level)
        PrepareLevel(level, key);
}
