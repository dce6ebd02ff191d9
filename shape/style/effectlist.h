// Qel::Shape::Effects: the effects of one owner (a form, a picture fill, an
// effect style), at most one per effect type id, in type-id order. Lists are
// values interned through UniquePtr<Effects>; an interned list and its effects
// are never changed (a change builds a new list).
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/property/propertybag.h"
#include "shape/core/keptmarkup.h"
#include "shape/style/effect.h"

#include <map>
#include <memory>
#include <span>

namespace Qel::Shape {

class Effects
{
public:
    using Map = std::map<int32_t, Memory::SharePtr<Effect>>;

    Effects() = default;
    // A deep copy: every effect is cloned.
    Effects(const Effects& other);
    Effects& operator=(const Effects&) = delete;

    // A new empty list; null when memory runs out.
    [[nodiscard]] static std::unique_ptr<Effects> Create();
    // A new list holding the same entries; the effects are shared, not copied.
    [[nodiscard]] static std::unique_ptr<Effects> Copy(const Effects& list);
    // A new list of every effect's copy with its colours resolved against the
    // context (may be null: opaque black).
    [[nodiscard]] static std::unique_ptr<Effects> CloneResolved(const Effects& list,
                                                                const ColorContext* context);

    // Puts the effect under its type id (nothing for an empty handle).
    void Set(const Memory::SharePtr<Effect>& effect);
    // The effect of the type id, or an empty handle.
    Memory::SharePtr<Effect> Find(int32_t type) const;
    bool Contains(int32_t type) const { return m_effects.count(type) != 0; }
    // Nothing when the type has no entry.
    void Erase(int32_t type) { m_effects.erase(type); }
    // The entry of the type takes the effect; a missing type throws
    // std::out_of_range "SetAt".
    void SetAt(int32_t type, const Memory::SharePtr<Effect>& effect);
    // A missing type throws std::out_of_range "Remove".
    void Remove(int32_t type);
    // Adds an entry; a type already present throws std::invalid_argument.
    void Insert(int32_t type, const Memory::SharePtr<Effect>& effect);
    size_t GetCount() const { return m_effects.size(); }
    const Map& GetEffects() const { return m_effects; }

    bool operator==(const Effects& other) const;
    bool operator!=(const Effects& other) const { return !(*this == other); }
    // Lexicographic over the entries in type-id order.
    bool Less(const Effects& other) const;
    bool operator<(const Effects& other) const { return Less(other); }

    // A deep copy, to be changed (its colours resolved) before it is drawn.
    [[nodiscard]] std::unique_ptr<Effects> Clone() const;
    // A new list of each effect's placeholder-colour clone.
    [[nodiscard]] std::unique_ptr<Effects> CloneWithPlaceholderColor(const Color& color) const;

    // Every effect exports into a fresh bag, which the target then merges.
    void ExportProperties(const Property::PropertyBagPtr& target) const;
    // The import of a form's effects, with the removal requests 904 to 909 and
    // the quick glow and shadow colours 911 and 912.
    void ImportProperties(const Property::PropertyBagPtr& source);
    // Resolves the colours of every effect in place; only for a list that is
    // not shared.
    void ResolveColors(const ColorContext* context);
    void ResolveAll(const ColorContext* context) { ResolveColors(context); }

    // Markup of the file the list was read from that the model does not
    // hold (effects it does not draw); copies share it, and lists with
    // different kept markup never compare equal.
    const KeptMarkupPtr& GetKeptMarkup() const { return m_kept; }
    void SetKeptMarkup(KeptMarkupPtr kept) { m_kept = std::move(kept); }

private:
    Map m_effects;
    KeptMarkupPtr m_kept;
};

namespace PictureEffects {
// The import of a picture fill's effects, with the removal keys 808 to 812.
void ImportProperties(Effects& effects, const Property::PropertyBagPtr& source);
} // namespace PictureEffects

// The export of a picture-effect list: every effect, and the defaults of the
// fixed alpha (800) and of brightness and contrast (805) where the list has
// none, merged into the target, whose artistic style (946) turns mixed.
void ExportImageEffects(const Effects& effects, const Property::PropertyBagPtr& target);
// The list's export merged under 627 of a fill bag with state 5; without a
// list an empty bag with state 3.
void ExportImageEffectsBag(const Effects* effects, Property::PropertyBag& fillBag);
// The import of a picture-effect list (PictureEffects::ImportProperties).
inline void ImportImageEffects(Effects& effects, const Property::PropertyBagPtr& source)
{
    PictureEffects::ImportProperties(effects, source);
}

// The orders in which the render passes apply effects.
std::span<const int32_t> PictureEffectOrder();
std::span<const int32_t> ColorEffectOrder();
std::span<const int32_t> EdgeEffectOrder();
std::span<const int32_t> OuterEffectOrder();

} // namespace Qel::Shape
