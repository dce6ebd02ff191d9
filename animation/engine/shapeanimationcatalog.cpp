/*
 * Keeps the shape animations, each paired with the id it reported, and answers lookups, random
 * picks and questions about options from them. Instance fills the process-wide catalog from the
 * animation table on first use, and again after Clear. The option questions have the animation
 * fill a record and then test its option words, using the process-wide catalog when the caller
 * passes none.
 */
#include "animation/engine/shapeanimationcatalog.h"

#include "animation/core/animationrandom.h"
#include "animation/shapes/shapeanimationtable.h"
#include "document/pages/animationrecords.h"

#include <initializer_list>
#include <memory>

namespace Stsa {

namespace ShapeAnimationCatalogImpl {

std::unique_ptr<CShapeAnimationCatalog>& ProcessCatalog()
{
    static std::unique_ptr<CShapeAnimationCatalog> catalog;
    return catalog;
}

// The record of the id's animation, with the option words cleared and the
// available word set before the animation fills it; false when missing.
bool RecordOf(int id, const IShapeAnimationCatalog* catalog, ShapeAnimationInfo& record)
{
    if (!catalog) catalog = CShapeAnimationCatalog::Instance();
    IShapeAnimation* animation = catalog ? catalog->Find(id) : nullptr;
    InitShapeAnimationInfo(record);
    return animation && animation->GetInfo(&record);
}

// Returns 1 if at least one of the listed option words is set; an unknown id gives 0.
int AnyWord(int id, const IShapeAnimationCatalog* catalog, std::initializer_list<int> words)
{
    ShapeAnimationInfo record;
    if (!RecordOf(id, catalog, record)) return 0;
    for (int word : words)
        if (record.options.words[word]) return 1;
    return 0;
}

class CatalogIdQuery final : public IAnimationIdQuery
{
public:
    bool IsKnownAnimation(int animationId) const override
    {
        return CShapeAnimationCatalog::Instance()->Find(animationId) != nullptr;
    }
    bool HasOptions(int animationId) const override { return AnimationHasOptions(animationId) != 0; }
};

} // namespace ShapeAnimationCatalogImpl

CShapeAnimationCatalog* CShapeAnimationCatalog::Instance()
{
    auto& catalog = ShapeAnimationCatalogImpl::ProcessCatalog();
    if (!catalog) catalog = std::make_unique<CShapeAnimationCatalog>();
    if (!catalog->IsBuilt()) catalog->Build();
    return catalog.get();
}

CShapeAnimationCatalog::~CShapeAnimationCatalog()
{
    Clear();
}

void CShapeAnimationCatalog::Build()
{
    m_built = true;
    // Table rows without a factory are skipped, so Find returns null for their ids.
    for (int i = 0; i < ShapeAnimationRowCount(); ++i)
        if (const auto make = ShapeAnimationRowAt(i).make) Register(make());
    m_motionPathId = kMotionPathId;
    m_mediaControlId = kMediaControlId;
    m_randomId = kRandomId;
}

void CShapeAnimationCatalog::Clear()
{
    // The list is empty before the animations go.
    std::vector<std::pair<int, std::unique_ptr<IShapeAnimation>>> entries;
    entries.swap(m_entries);
    // Lets the next Instance call build the list again.
    m_built = false;
}

// The id is read once, before ownership moves into the list. An animation that gives no record is
// still kept, under id 0, and duplicate ids are not refused: Find returns the one registered
// first.
void CShapeAnimationCatalog::Register(std::unique_ptr<IShapeAnimation> animation)
{
    if (!animation) return;
    ShapeAnimationInfo record;
    const int id = animation->GetInfo(&record) ? record.id : 0;
    m_entries.emplace_back(id, std::move(animation));
}

// Destroys the first animation with this id, so pointers obtained from Find for it end here. The
// result is 1 even when nothing matched.
int CShapeAnimationCatalog::Remove(int id)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->first == id) {
            m_entries.erase(it);
            break;
        }
    return 1;
}

int CShapeAnimationCatalog::IdAt(int index) const
{
    return index >= 0 && index < Count() ? m_entries[size_t(index)].first : 0;
}

IShapeAnimation* CShapeAnimationCatalog::Find(int id) const
{
    for (const auto& entry : m_entries)
        if (entry.first == id) return entry.second.get();
    return nullptr;
}

int CShapeAnimationCatalog::PickRandom(CAnimationRandom& random, int classMask)
{
    // Entrance and exit animations only, and never the random animation
    // itself, which would draw nothing.
    std::vector<int> ids;
    for (const auto& entry : m_entries) {
        ShapeAnimationInfo record;
        if (!entry.second || !entry.second->GetInfo(&record)) continue;
        if (record.kind != ShapeAnimationInfo::kEntranceExit || entry.first == m_randomId) continue;
        // A class mask of 0 accepts every class. With mask 2, an animation whose class word is 3
        // passes (3 & 2 = 2), while one with 1 is left out (1 & 2 = 0).
        if (classMask && !(record.options.words[AnimationOptionBlock::kClassMask] & classMask)) continue;
        ids.push_back(entry.first);
    }
    // An empty choice returns 0 before Below is asked for a number under zero entries.
    if (ids.empty()) return 0;
    return ids[size_t(random.Below(static_cast<int>(ids.size())))];
}

int IsFontNameAnimation(int id, const IShapeAnimationCatalog* catalog)
{
    return ShapeAnimationCatalogImpl::AnyWord(id, catalog, {4});
}

int AnimationHasOptions(int id, const IShapeAnimationCatalog* catalog)
{
    ShapeAnimationInfo record;
    return ShapeAnimationCatalogImpl::RecordOf(id, catalog, record) && RecordHasOptions(record) ? 1 : 0;
}

// Works on a record that is already filled, so callers that get theirs from the table rather than
// the catalog apply the same test.
bool RecordHasOptions(const ShapeAnimationInfo& record)
{
    for (int word : {4, 5, 11, 13, 26, 29})
        if (record.options.words[word]) return true;
    return false;
}

// Overlaps the words in RecordHasOptions without matching them: a record with only word 6 set is a
// font animation but has no options there, and one with only word 26 is the reverse.
int IsFontAnimation(int id, const IShapeAnimationCatalog* catalog)
{
    return ShapeAnimationCatalogImpl::AnyWord(id, catalog, {4, 5, 6, 7, 8, 9, 11, 13, 14});
}

int IsFillColorAnimation(int id, const IShapeAnimationCatalog* catalog)
{
    return ShapeAnimationCatalogImpl::AnyWord(id, catalog, {24});
}

int IsLineColorAnimation(int id, const IShapeAnimationCatalog* catalog)
{
    return ShapeAnimationCatalogImpl::AnyWord(id, catalog, {25});
}

namespace ShapeAnimationCatalogImpl {

// One static object, so its address stays the same and UnregisterShapeAnimationIdQuery can tell by
// comparison whether this query is still the one in place.
const CatalogIdQuery& IdQuery()
{
    static const CatalogIdQuery query;
    return query;
}

} // namespace ShapeAnimationCatalogImpl

void RegisterShapeAnimationIdQuery()
{
    SetAnimationIdQuery(&ShapeAnimationCatalogImpl::IdQuery());
}

void UnregisterShapeAnimationIdQuery()
{
    if (GetAnimationIdQuery() == &ShapeAnimationCatalogImpl::IdQuery()) SetAnimationIdQuery(nullptr);
}

} // namespace Stsa
