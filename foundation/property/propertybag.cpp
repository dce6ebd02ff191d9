/*
 * Keeps settings in a vector sorted by key, so that lookups are binary searches and two bags can
 * be compared position by position. Code that adds entries has to preserve that order. The merged
 * flag steers MergeFrom: while it is false the next source is cloned in, and once it is true later
 * sources are compared with what is stored and disagreements become mixed. Apply works in the
 * other direction, writing an edited bag onto a target. Properties sit behind shared handles, so a
 * change made through one handle is seen by its other holders.
 */
#include "foundation/property/propertybag.h"

#include "foundation/string/qelstring.h"

#include <algorithm>
#include <stdexcept>

namespace Qel::Property {

namespace {

// The text of a duplicate key, as the bag has always reported it.
constexpr const char* kDuplicateKey = "이미 등록된 키";

bool sameProperty(const Property* a, const Property* b)
{
    // Two null properties count as the same; a null never equals a real one.
    if (!a || !b) return !a && !b;
    return a == b || a->Equals(*b);
}

Memory::SharePtr<Property> cloneOf(const Memory::SharePtr<Property>& property)
{
    // An entry may hold an empty handle, and its copy is then an empty handle too.
    if (property.IsEmpty()) return {};
    return Memory::SharePtr<Property>::Adopt(property->Clone());
}

bool keyLess(const PropertyBag::Entry& entry, const PropertyKey& key)
{
    return entry.first < key;
}

} // namespace

// Keys.

namespace {

std::unique_ptr<CQelStringW> copyOf(const CQelStringW* name)
{
    return name ? std::make_unique<CQelStringW>(*name) : nullptr;
}

} // namespace

// A null name makes a nameless key, but an empty non-null text still makes a named one.
PropertyKey::PropertyKey(LONG id, const WCHAR* name)
    : m_id(id), m_name(name ? std::make_unique<CQelStringW>(name) : nullptr)
{}

PropertyKey::PropertyKey(const PropertyKey& other) : m_id(other.m_id), m_name(copyOf(other.m_name.get())) {}

PropertyKey& PropertyKey::operator=(const PropertyKey& other)
{
    if (this != &other) {
        // The name is copied before the id is touched, because the copy can throw on allocation;
        // the key then keeps both old parts.
        m_name = copyOf(other.m_name.get());
        m_id = other.m_id;
    }
    return *this;
}

PropertyKey& PropertyKey::operator=(PropertyKey&& other) noexcept
{
    if (this != &other) {
        // The source is left nameless with its old id, so a moved-from named key compares as a
        // plain number until it is assigned again.
        m_name = std::move(other.m_name);
        m_id = other.m_id;
    }
    return *this;
}

// Defined here because the header only forward-declares CQelStringW, and unique_ptr needs the
// complete type to delete it.
PropertyKey::~PropertyKey() = default;

bool operator==(const PropertyKey& a, const PropertyKey& b)
{
    // Ids count only when both keys are nameless: id 5 named "a" equals id 9 named "a", but
    // differs from a nameless 5.
    if (!a.m_name || !b.m_name) return !a.m_name && !b.m_name && a.m_id == b.m_id;
    return *a.m_name == *b.m_name;
}

bool operator<(const PropertyKey& a, const PropertyKey& b)
{
    // Reached when at least one key is nameless. A named a is never less, a nameless a is less
    // than a named b, and two nameless keys compare ids, so 7 sorts before 9 and both before "a".
    if (!a.m_name || !b.m_name) return a.m_name ? false : (b.m_name ? true : a.m_id < b.m_id);
    return *a.m_name < *b.m_name;
}

// Properties.

Property::~Property() = default;

bool Property::StatesMatch(LONG a, LONG b)
{
    return a == b || (a == PropertyStateExplicit && b == PropertyStateDefault) ||
           (a == PropertyStateDefault && b == PropertyStateExplicit);
}

bool Property::Equals(const Property& other) const
{
    return StatesMatch(m_state, other.m_state);
}

bool Property::Less(const Property& other) const
{
    // Uses the raw state numbers, without the pairing of explicit and default that Equals applies.
    return m_state < other.m_state;
}

void MergeNestedBag(PropertyBagPtr& mine, const PropertyBagPtr& other, LONG& state)
{
    // Also covers two empty handles, so past this line at least one side has a bag.
    if (mine.Get() == other.Get()) return;
    if (mine.IsEmpty() || other.IsEmpty()) {
        // A bag on one side only: the objects disagree.
        state = PropertyStateMixed;
        return;
    }
    // The nested bag's own merged flag decides what happens here: while it is false, a key present
    // in both bags throws.
    mine->MergeFrom(*other);
}

void ApplyNestedBag(PropertyBagPtr& mine, const PropertyBagPtr& other, bool takeDefaults)
{
    if (other.IsEmpty() || mine.Get() == other.Get()) return;
    if (mine.IsEmpty()) {
        // A clone is stored instead of the handle, so later edits to this bag's entries do not
        // reach the source's bag.
        mine = other->CloneShared();
        return;
    }
    mine->Apply(*other, takeDefaults);
}

// Bags.

PropertyBag::~PropertyBag() = default;

PropertyBagPtr PropertyBag::CreateShared(bool collect)
{
    return PropertyBagPtr::Adopt(std::make_unique<PropertyBag>(!collect));
}

PropertyBagPtr PropertyBag::CloneShared() const
{
    // The unique_ptr owns the half-built copy, so a clone that throws frees it. Entries are
    // appended in source order, which is already sorted.
    auto copy = std::make_unique<PropertyBag>(m_merged);
    copy->m_entries.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        copy->m_entries.emplace_back(entry.first, cloneOf(entry.second));
    return PropertyBagPtr::Adopt(std::move(copy));
}

Memory::SharePtr<Property>* PropertyBag::Find(const PropertyKey& key)
{
    // lower_bound gives the first entry not less than the key, which may be a larger key or the
    // end, hence the equality test. The returned slot points into the vector and must not be used
    // after an entry is added or removed.
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key, keyLess);
    return it != m_entries.end() && it->first == key ? &it->second : nullptr;
}

const Memory::SharePtr<Property>* PropertyBag::Find(const PropertyKey& key) const
{
    return const_cast<PropertyBag*>(this)->Find(key);
}

void PropertyBag::ThrowMissing(const char* operation)
{
    throw std::out_of_range(operation);
}

void PropertyBag::ThrowBadCast(const char* operation)
{
    // BadCast stores the pointer and not the text, so operation must outlive the exception; the
    // callers pass string literals.
    throw BadCast(operation);
}

void PropertyBag::Insert(const PropertyKey& key, Memory::SharePtr<Property> property)
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key, keyLess);
    // Checked before the vector is touched, so a throw leaves the entries as they were.
    if (it != m_entries.end() && it->first == key) throw std::invalid_argument(kDuplicateKey);
    m_entries.emplace(it, key, std::move(property));
}

LONG PropertyBag::GetState(const PropertyKey& key) const
{
    const Memory::SharePtr<Property>* slot = Find(key);
    // An empty handle reads the same as a missing key; use Contains to tell them apart.
    return slot && !slot->IsEmpty() ? (*slot)->GetState() : PropertyStateNotSet;
}

bool PropertyBag::HasValue(const PropertyKey& key) const
{
    const Memory::SharePtr<Property>* slot = Find(key);
    if (!slot || slot->IsEmpty()) return false;
    const LONG state = (*slot)->GetState();
    // States 1, 2, 4 and 5 pass, so a remove or attached entry also counts as having a value.
    return state != PropertyStateNotSet && state != PropertyStateMixed;
}

void PropertyBag::MarkMixed(const PropertyKey& key)
{
    Memory::SharePtr<Property>* slot = Find(key);
    if (slot && !slot->IsEmpty()) (*slot)->SetState(PropertyStateMixed);
}

void PropertyBag::Remove(const PropertyKey& key)
{
    Take(key);
}

Memory::SharePtr<Property> PropertyBag::Take(const PropertyKey& key)
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key, keyLess);
    if (it == m_entries.end() || !(it->first == key)) return {};
    // The handle is moved out before erase, which destroys the entry and shifts the later ones
    // down.
    Memory::SharePtr<Property> property = std::move(it->second);
    m_entries.erase(it);
    return property;
}

Memory::SharePtr<Property> PropertyBag::Exchange(const PropertyKey& key, Memory::SharePtr<Property> property)
{
    if (property.IsEmpty()) return property;
    Memory::SharePtr<Property>* slot = Find(key);
    if (!slot) {
        Insert(key, std::move(property));
        return {};
    }
    // After the swap the parameter holds the old property. An empty result can therefore mean that
    // the key was missing, that its slot was empty, or that the caller passed an empty handle.
    std::swap(*slot, property);
    return property;
}

void PropertyBag::Clear()
{
    // The merged flag stays as it is. If it was true, the next MergeFrom treats the source's keys
    // as one-sided and adds them as mixed, apart from attached ones.
    m_entries.clear();
}

void PropertyBag::MergeFrom(const PropertyBag& source)
{
    if (&source == this) {
        // Copying a non-empty bag into itself would repeat its keys, so this fails just as a
        // duplicate from another bag does.
        if (!m_merged && !m_entries.empty()) throw std::invalid_argument(kDuplicateKey);
        m_merged = true; // merging a bag with itself changes nothing more
        return;
    }
    if (!m_merged) {
        // The first bag is copied. Every key is checked before anything is
        // inserted, so a duplicate leaves the bag as it was.
        std::vector<Entry> copies;
        copies.reserve(source.m_entries.size());
        for (const Entry& entry : source.m_entries) {
            if (Find(entry.first)) throw std::invalid_argument(kDuplicateKey);
            copies.emplace_back(entry.first, cloneOf(entry.second));
        }
        const size_t middle = m_entries.size();
        // Reserving up front means the appends below cannot reallocate halfway through.
        m_entries.reserve(middle + copies.size());
        for (Entry& entry : copies)
            m_entries.push_back(std::move(entry));
        // Old and new entries are two sorted runs, and this joins them: keys 1, 4 followed by 2, 3
        // become 1, 2, 3, 4.
        std::inplace_merge(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(middle),
                           m_entries.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
        m_merged = true;
        return;
    }

    // Keys only the source has join as mixed (attached ones keep their
    // state); keys only this bag has become mixed; common keys merge.
    std::vector<Entry> added;
    // Both bags are walked in key order. With keys 1, 2, 4 here and 2, 3 in the source, 1 turns
    // mixed, 2 merges, 3 is added as mixed, and 4 is handled by the loop after this one. New
    // entries wait in added because inserting them now would invalidate mine.
    auto mine = m_entries.begin();
    for (const Entry& entry : source.m_entries) {
        while (mine != m_entries.end() && mine->first < entry.first) {
            Property* p = mine->second.Get();
            if (p && p->GetState() != PropertyStateMixed && p->GetState() != PropertyStateAttached)
                p->SetState(PropertyStateMixed);
            ++mine;
        }
        if (mine != m_entries.end() && mine->first == entry.first) {
            if (!mine->second.IsEmpty() && !entry.second.IsEmpty()) mine->second->Merge(*entry.second);
            ++mine;
            continue;
        }
        Memory::SharePtr<Property> clone = cloneOf(entry.second);
        if (!clone.IsEmpty() && clone->GetState() != PropertyStateAttached)
            clone->SetState(PropertyStateMixed);
        added.emplace_back(entry.first, std::move(clone));
    }
    for (; mine != m_entries.end(); ++mine) {
        Property* p = mine->second.Get();
        if (p && p->GetState() != PropertyStateMixed && p->GetState() != PropertyStateAttached)
            p->SetState(PropertyStateMixed);
    }
    if (added.empty()) return;
    const size_t middle = m_entries.size();
    m_entries.reserve(middle + added.size());
    for (Entry& entry : added)
        m_entries.push_back(std::move(entry));
    std::inplace_merge(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(middle),
                       m_entries.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
}

void PropertyBag::Apply(const PropertyBag& source, bool takeDefaults)
{
    // Applying a bag onto itself works on a snapshot of its entries.
    std::vector<Entry> snapshot;
    // Removing a key during the loop would invalidate iteration over the live vector. The snapshot
    // also holds the handles, so from stays alive after its entry is erased.
    if (&source == this) snapshot = m_entries;
    for (const Entry& entry : &source == this ? snapshot : source.m_entries) {
        const Property* from = entry.second.Get();
        if (!from) continue;
        switch (from->GetState()) {
        // These states carry nothing to write back, so the target keeps what it has; a mixed entry
        // in particular stands for objects that disagree.
        case PropertyStateNotSet:
        case PropertyStateMixed:
        case PropertyStateAttached:
            break;
        case PropertyStateExplicit:
        case PropertyStateDefault:
            // takeDefaults matters only where the target already holds a property. A missing key
            // or an empty slot receives a clone with its state, explicit or default.
            if (Memory::SharePtr<Property>* slot = Find(entry.first)) {
                if (slot->IsEmpty()) {
                    *slot = cloneOf(entry.second);
                } else {
                    (*slot)->Apply(*from, takeDefaults);
                }
            } else {
                Insert(entry.first, cloneOf(entry.second));
            }
            break;
        // PropertyStateRemove arrives here, as does any number outside the named states. Removing
        // a key the target lacks does nothing.
        default:
            Remove(entry.first);
            break;
        }
    }
}

void PropertyBag::MergeValue(const PropertyKey& key, const PropertyBagPtr& value, LONG state)
{
    Memory::SharePtr<Property>* slot = Find(key);
    if (!slot) {
        // In a merged bag a missing key means the earlier objects did not have it, so the new
        // value cannot be common to all.
        if (m_merged && state != PropertyStateAttached) state = PropertyStateMixed;
        Insert(key, Memory::SharePtr<Property>::Adopt(
                        std::make_unique<ValueProperty<PropertyBagPtr>>(value, state)));
        return;
    }
    ValueProperty<PropertyBagPtr>& stored = Cast<PropertyBagPtr>(*slot, "MergeValue");
    if (state == PropertyStateMixed) {
        stored.SetState(PropertyStateMixed);
        return;
    }
    // Mixed is final while merging: a later matching value cannot undo an earlier disagreement.
    if (stored.GetState() == PropertyStateMixed) return;
    // MergeNestedBag reports a disagreement through a reference, so the state goes through a local
    // and is stored afterwards. Values merge inside the nested bag itself.
    LONG storedState = stored.GetState();
    MergeNestedBag(stored.GetValue(), value, storedState);
    stored.SetState(storedState);
}

// Comparisons of bag handles.

bool PropertyBagPtrEquals(const PropertyBagPtr& a, const PropertyBagPtr& b)
{
    const PropertyBag* x = a.Get();
    const PropertyBag* y = b.Get();
    if (!x || !y) return !x && !y;
    if (x == y) return true;
    if (x->IsMerged() != y->IsMerged() || x->GetCount() != y->GetCount()) return false;
    const auto& ex = x->GetEntries();
    const auto& ey = y->GetEntries();
    // Counts are equal and both vectors are sorted, so equal bags must match index by index; keys
    // 1, 2 against 1, 3 fail at the second entry.
    for (size_t i = 0; i < ex.size(); ++i) {
        if (!(ex[i].first == ey[i].first) || !sameProperty(ex[i].second.Get(), ey[i].second.Get()))
            return false;
    }
    return true;
}

bool PropertyBagPtrLess(const PropertyBagPtr& a, const PropertyBagPtr& b)
{
    const PropertyBag* x = a.Get();
    const PropertyBag* y = b.Get();
    // A null handle orders before any bag, and two nulls are not less than each other.
    if (!x || !y) return !x && y;
    if (x == y) return false;
    if (x->IsMerged() != y->IsMerged()) return !x->IsMerged();
    const auto& ex = x->GetEntries();
    const auto& ey = y->GetEntries();
    const size_t n = std::min(ex.size(), ey.size());
    for (size_t i = 0; i < n; ++i) {
        // The first position where the keys differ decides the order, before any later property is
        // looked at.
        if (!(ex[i].first == ey[i].first)) return ex[i].first < ey[i].first;
        const Property* p = ex[i].second.Get();
        const Property* q = ey[i].second.Get();
        if (p == q) continue;
        if (!p || !q) return !p;
        // Less is asked both ways; when neither side is less, this entry does not decide and the
        // next one is compared.
        if (p->Less(*q)) return true;
        if (q->Less(*p)) return false;
    }
    // With no difference in the shared part, the shorter bag comes first: keys 1 before keys 1, 2.
    return ex.size() < ey.size();
}

bool PropertyBagPtrIsSet(const PropertyBagPtr& bag, LONG id)
{
    if (bag.IsEmpty()) return false;
    const LONG state = bag->GetState(PropertyKey(id));
    // A default value does not count as set here, although HasValue accepts it.
    return state == PropertyStateExplicit || state == PropertyStateAttached;
}

} // namespace Qel::Property
