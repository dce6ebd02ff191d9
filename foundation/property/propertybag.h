// Property bags: an ordered map from a property key to a shared, typed
// property with a state. Shape-library objects keep their settings in a bag
// held through SharePtr<PropertyBag>; bags compare and order as wholes (for
// interning), copy deeply, merge the bags of several objects into one bag of
// common values (MergeFrom) and write an edited bag back (Apply).
//
// States: 0 not set, 1 explicit, 2 default (equal to 1 in comparisons),
// 3 mixed, 4 remove, 5 attached (kept out of merging and applying).
// UI thread only.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "platform/base/wintypes.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

class CQelStringW;

namespace Qel::Shape {
class Shape;
class Style;
} // namespace Qel::Shape

namespace Qel::Property {

constexpr LONG PropertyStateNotSet = 0;
constexpr LONG PropertyStateExplicit = 1;
constexpr LONG PropertyStateDefault = 2;
constexpr LONG PropertyStateMixed = 3;
constexpr LONG PropertyStateRemove = 4;
constexpr LONG PropertyStateAttached = 5;

// std::bad_cast whose what() names the failed operation ("GetValue").
class BadCast : public std::bad_cast
{
public:
    explicit BadCast(const char* operation) noexcept : m_operation(operation) {}
    const char* what() const noexcept override { return m_operation; }

private:
    const char* m_operation;
};

// A key number, or a text name (keys with a name are told apart by the name
// alone). Nameless keys order by id before every named key; named keys order
// by their texts unit by unit.
class PropertyKey
{
public:
    PropertyKey(LONG id = 0) noexcept : m_id(id) {}
    PropertyKey(LONG id, const WCHAR* name);
    PropertyKey(const PropertyKey& other);
    PropertyKey(PropertyKey&& other) noexcept : m_id(other.m_id), m_name(std::move(other.m_name)) {}
    PropertyKey& operator=(const PropertyKey& other);
    PropertyKey& operator=(PropertyKey&& other) noexcept;
    ~PropertyKey();

    LONG GetId() const { return m_id; }
    const CQelStringW* GetName() const { return m_name.get(); }

    friend bool operator==(const PropertyKey& a, const PropertyKey& b);
    friend bool operator<(const PropertyKey& a, const PropertyKey& b);

private:
    LONG m_id;
    std::unique_ptr<CQelStringW> m_name; // may be null
};

class Property
{
public:
    explicit Property(LONG state) : m_state(state) {}
    virtual ~Property();
    // States equal, or one explicit and the other default.
    virtual bool Equals(const Property& other) const;
    virtual bool Less(const Property& other) const;
    [[nodiscard]] virtual std::unique_ptr<Property> Clone() const = 0;
    // Meets the other object's property while bags are merged.
    virtual void Merge(const Property& other) = 0;
    // Takes the other's value when it is explicit (or a default, when
    // defaults are taken).
    virtual void Apply(const Property& other, bool takeDefaults) = 0;

    LONG GetState() const { return m_state; }
    void SetState(LONG state) { m_state = state; }

protected:
    // Equal states for Equals: the same, or the pair explicit and default.
    static bool StatesMatch(LONG a, LONG b);
    // The fixed order of different value types, the same for a whole run.
    static bool TypeLess(const std::type_info& a, const std::type_info& b) { return a.before(b); }

    LONG m_state;
};

class PropertyBag;
using PropertyBagPtr = Memory::SharePtr<PropertyBag>;

bool PropertyBagPtrEquals(const PropertyBagPtr& a, const PropertyBagPtr& b);
bool PropertyBagPtrLess(const PropertyBagPtr& a, const PropertyBagPtr& b);
// True when the nameless key is present with state 1 or 5.
bool PropertyBagPtrIsSet(const PropertyBagPtr& bag, LONG id);

// How a property's value compares. Values of other types use their own ==,
// < and copy constructor; a type may specialize this.
template <class T>
struct PropertyValueTraits
{
    static bool Equals(const T& a, const T& b) { return a == b; }
    static bool Less(const T& a, const T& b) { return a < b; }
    // The test of a merge: the values differ.
    static bool Differs(const T& a, const T& b) { return !Equals(a, b); }
    // A state every SetValue stores whatever the caller asks; -1: none.
    static constexpr LONG ForcedState = -1;
};

template <>
struct PropertyValueTraits<float>
{
    static bool Equals(float a, float b) { return a - b < 0.00001f && b - a < 0.00001f; }
    static bool Less(float a, float b) { return a < b; }
    static bool Differs(float a, float b) { return a != b; } // exact in merges
    static constexpr LONG ForcedState = -1;
};

template <class P>
struct PointerValueTraits
{
    static bool Equals(P a, P b) { return a == b; }
    static bool Less(P a, P b) { return std::less<P>()(a, b); }
    static bool Differs(P a, P b) { return a != b; }
    static constexpr LONG ForcedState = -1;
};
template <class T>
struct PropertyValueTraits<T*> : PointerValueTraits<T*>
{};

template <class H>
struct UniquePtrValueTraits
{
    static bool Equals(const H& a, const H& b) { return H::Equals(a, b.Get()); }
    static bool Less(const H& a, const H& b) { return H::Less(a, b); }
    static bool Differs(const H& a, const H& b) { return !Equals(a, b); }
    static constexpr LONG ForcedState = -1;
};
template <class T>
struct PropertyValueTraits<Memory::UniquePtr<T>> : UniquePtrValueTraits<Memory::UniquePtr<T>>
{};

// Nested bags are held by handle: a clone shares the nested bag.
template <>
struct PropertyValueTraits<PropertyBagPtr>
{
    static bool Equals(const PropertyBagPtr& a, const PropertyBagPtr& b)
    {
        return PropertyBagPtrEquals(a, b);
    }
    static bool Less(const PropertyBagPtr& a, const PropertyBagPtr& b) { return PropertyBagPtrLess(a, b); }
    static bool Differs(const PropertyBagPtr& a, const PropertyBagPtr& b) { return !Equals(a, b); }
    static constexpr LONG ForcedState = -1;
};

// Style references and shape pointers are always stored as attached values.
template <>
struct PropertyValueTraits<Memory::UniquePtr<Shape::Style>>
    : UniquePtrValueTraits<Memory::UniquePtr<Shape::Style>>
{
    static constexpr LONG ForcedState = PropertyStateAttached;
};
template <>
struct PropertyValueTraits<Shape::Shape*> : PointerValueTraits<Shape::Shape*>
{
    static constexpr LONG ForcedState = PropertyStateAttached;
};

// The nested-bag steps of merging and applying (in place, so every holder of
// the nested bag sees them).
void MergeNestedBag(PropertyBagPtr& mine, const PropertyBagPtr& other, LONG& state);
void ApplyNestedBag(PropertyBagPtr& mine, const PropertyBagPtr& other, bool takeDefaults);

template <class T>
class ValueProperty final : public Property
{
public:
    using Traits = PropertyValueTraits<T>;

    ValueProperty(const T& value, LONG state) : Property(state), m_value(value) {}

    T& GetValue() { return m_value; }
    const T& GetValue() const { return m_value; }
    void SetValue(const T& value) { m_value = value; }

    bool Equals(const Property& other) const override
    {
        const ValueProperty* o = Same(other);
        return o && StatesMatch(m_state, o->m_state) && Traits::Equals(m_value, o->m_value);
    }

    bool Less(const Property& other) const override
    {
        const ValueProperty* o = Same(other);
        if (!o) return TypeLess(typeid(ValueProperty), typeid(other));
        if (m_state != o->m_state) return m_state < o->m_state;
        return Traits::Less(m_value, o->m_value);
    }

    [[nodiscard]] std::unique_ptr<Property> Clone() const override
    {
        return std::make_unique<ValueProperty>(m_value, m_state);
    }

    void Merge(const Property& other) override
    {
        const ValueProperty* o = Same(other);
        if (m_state == PropertyStateMixed || !o) return;
        if constexpr (std::is_same_v<T, PropertyBagPtr>) {
            MergeNestedBag(m_value, o->m_value, m_state);
        } else if (Traits::Differs(m_value, o->m_value)) {
            m_state = PropertyStateMixed;
        }
        if (m_state == PropertyStateDefault && o->m_state == PropertyStateExplicit)
            m_state = PropertyStateExplicit;
    }

    void Apply(const Property& other, bool takeDefaults) override
    {
        const ValueProperty* o = Same(other);
        if (!o) return;
        if (o->m_state != PropertyStateExplicit && !(takeDefaults && o->m_state == PropertyStateDefault))
            return;
        if constexpr (std::is_same_v<T, PropertyBagPtr>) {
            m_state = o->m_state;
            ApplyNestedBag(m_value, o->m_value, takeDefaults);
        } else {
            if (o != this) m_value = o->m_value;
            m_state = PropertyStateExplicit;
        }
    }

private:
    const ValueProperty* Same(const Property& other) const
    {
        return typeid(other) == typeid(ValueProperty) ? static_cast<const ValueProperty*>(&other) : nullptr;
    }

    T m_value;
};

class PropertyBag
{
public:
    using Entry = std::pair<PropertyKey, Memory::SharePtr<Property>>;

    // merged false: the next MergeFrom copies its source.
    explicit PropertyBag(bool merged) : m_merged(merged) {}
    PropertyBag(const PropertyBag&) = delete;
    PropertyBag& operator=(const PropertyBag&) = delete;
    ~PropertyBag();

    // A new empty bag that collects (merged false) when collect is true.
    [[nodiscard]] static PropertyBagPtr CreateShared(bool collect);
    // A deep copy: same merged flag, every key copied, every property cloned.
    [[nodiscard]] PropertyBagPtr CloneShared() const;

    // Adds an entry; a key already present throws std::invalid_argument and
    // leaves the bag unchanged.
    void Insert(const PropertyKey& key, Memory::SharePtr<Property> property);

    // Stores a value: a new ValueProperty<T> for a missing key, else the
    // stored one (which must be a ValueProperty<T>: else BadCast "SetValue")
    // takes the value and the state.
    template <class T>
    void SetValue(const PropertyKey& key, const T& value, LONG state)
    {
        if constexpr (PropertyValueTraits<T>::ForcedState >= 0) state = PropertyValueTraits<T>::ForcedState;
        Memory::SharePtr<Property>* slot = Find(key);
        if (!slot) {
            Insert(key, Memory::SharePtr<Property>::Adopt(std::make_unique<ValueProperty<T>>(value, state)));
            return;
        }
        ValueProperty<T>& property = Cast<T>(*slot, "SetValue");
        property.SetValue(value);
        property.SetState(state);
    }

    // The stored value, which may be changed through the reference. A missing
    // key throws std::out_of_range "GetValue", an empty or foreign property
    // BadCast "GetValue".
    template <class T>
    T& GetValue(const PropertyKey& key)
    {
        Memory::SharePtr<Property>* slot = Find(key);
        if (!slot) ThrowMissing("GetValue");
        return Cast<T>(*slot, "GetValue").GetValue();
    }
    template <class T>
    const T& GetValue(const PropertyKey& key) const
    {
        return const_cast<PropertyBag*>(this)->GetValue<T>(key);
    }

    // The state; 0 for a missing key.
    LONG GetState(const PropertyKey& key) const;
    // Present with a state other than 0 and 3.
    bool HasValue(const PropertyKey& key) const;
    bool Contains(const PropertyKey& key) const { return Find(key) != nullptr; }
    // Sets the state of a present key to 3.
    void MarkMixed(const PropertyKey& key);
    void Remove(const PropertyKey& key);
    // Erases the entry and returns its property (null when missing).
    Memory::SharePtr<Property> Take(const PropertyKey& key);
    // Swaps in a non-empty property and returns the old one; an empty one
    // changes nothing and is returned.
    Memory::SharePtr<Property> Exchange(const PropertyKey& key, Memory::SharePtr<Property> property);
    void Clear();

    // Collects the common values of several bags, one call per bag.
    void MergeFrom(const PropertyBag& source);
    // Writes the explicit (and, with takeDefaults, default) values of an
    // edited bag onto this one; state 4 removes keys.
    void Apply(const PropertyBag& source, bool takeDefaults);
    // The merge of one nested-bag value.
    void MergeValue(const PropertyKey& key, const PropertyBagPtr& value, LONG state);
    // The merge of one plain value: a missing key takes it with state 5; a
    // present one (which must hold a value of the same type, else BadCast
    // "MergeValue") keeps its value and turns mixed when the two differ.
    template <class T>
    void MergeValue(const PropertyKey& key, const T& value)
    {
        Memory::SharePtr<Property>* slot = Find(key);
        if (!slot) {
            Insert(key, Memory::SharePtr<Property>::Adopt(
                            std::make_unique<ValueProperty<T>>(value, PropertyStateAttached)));
            return;
        }
        ValueProperty<T>& stored = Cast<T>(*slot, "MergeValue");
        if (stored.GetState() == PropertyStateMixed) return;
        if (PropertyValueTraits<T>::Differs(stored.GetValue(), value)) stored.SetState(PropertyStateMixed);
    }

    bool IsMerged() const { return m_merged; }
    // Exports set the flag after writing their values, so that later exports
    // into the same bag merge instead of copying.
    void SetMerged(bool merged) { m_merged = merged; }
    size_t GetCount() const { return m_entries.size(); }
    const std::vector<Entry>& GetEntries() const { return m_entries; }

private:
    Memory::SharePtr<Property>* Find(const PropertyKey& key);
    const Memory::SharePtr<Property>* Find(const PropertyKey& key) const;
    [[noreturn]] static void ThrowMissing(const char* operation);
    [[noreturn]] static void ThrowBadCast(const char* operation);

    template <class T>
    static ValueProperty<T>& Cast(const Memory::SharePtr<Property>& slot, const char* operation)
    {
        Property* property = slot.Get();
        if (!property || typeid(*property) != typeid(ValueProperty<T>)) ThrowBadCast(operation);
        return static_cast<ValueProperty<T>&>(*property);
    }

    bool m_merged;
    std::vector<Entry> m_entries; // sorted by key, one entry per key
};

} // namespace Qel::Property
