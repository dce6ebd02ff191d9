/*
 * Implements what the effects have in common: ordering, cloning, colour handling and the exchange
 * of property bags, all on the bag that an effect holds. On export that bag or a copy of it is
 * merged under a slot key of the target; on import a nested bag is applied, with some keys stashed
 * away meanwhile. The colour keys come from one table by type, so placeholder replacement and
 * resolving touch the same keys. KeyToEffectType leads from slot keys back to types, and the last
 * functions turn lengths into limited pixel values.
 */
#include "shape/style/effect.h"

#include "shape/core/units.h"
#include "shape/style/bagmerge.h"
#include "shape/style/color.h"

#include <initializer_list>
#include <span>

namespace Qel::Shape {

using Memory::SharePtr;
using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyKey;
using Property::PropertyStateAttached;
using Property::PropertyStateExplicit;

namespace {

// Position of each class in the order of the class names.
int ClassRank(int32_t type)
{
    // The ranks follow the names, not the ids: Glow (3001) gets 6 and sorts before Grayscale
    // (1003) with 7. Less compares them first, so a new type needs a rank of its own; types in the
    // default case share 13 and would be told apart by their bags alone.
    switch (type) {
    case EffectType::AlphaModFix:
        return 0;
    case EffectType::Art:
        return 1;
    case EffectType::BiLevel:
        return 2;
    case EffectType::ColorChange:
        return 3;
    case EffectType::Duotone:
        return 4;
    case EffectType::FillOverlay:
        return 5;
    case EffectType::Glow:
        return 6;
    case EffectType::Grayscale:
        return 7;
    case EffectType::InnerShadow:
        return 8;
    case EffectType::Luminance:
        return 9;
    case EffectType::OuterShadow:
        return 10;
    case EffectType::Reflection:
        return 11;
    case EffectType::SoftEdge:
        return 12;
    default:
        return 13;
    }
}

// The colour keys an effect class keeps.
std::span<const LONG> ColorKeys(int32_t type)
{
    static constexpr LONG kColorChange[] = {EffectKey::ColorFrom, EffectKey::ColorTo};
    static constexpr LONG kDuotone[] = {EffectKey::DuotoneColor1, EffectKey::DuotoneColor2};
    static constexpr LONG kShadow[] = {EffectKey::ShadowColor};
    static constexpr LONG kGlow[] = {EffectKey::GlowColor};
    switch (type) {
    case EffectType::ColorChange:
        return kColorChange;
    case EffectType::Duotone:
        return kDuotone;
    case EffectType::InnerShadow:
    case EffectType::OuterShadow:
        return kShadow;
    case EffectType::Glow:
        return kGlow;
    default:
        return {};
    }
}

} // namespace

Effect::Effect() : m_bag(PropertyBag::CreateShared(false)) {}

// The bag is cloned, since two effects holding one bag would see each other's changes.
Effect::Effect(const Effect& other) : m_bag(other.m_bag->CloneShared()) {}

Effect::~Effect() = default;

bool Effect::Equals(const Effect& other) const
{
    return GetType() == other.GetType() && Property::PropertyBagPtrEquals(m_bag, other.m_bag);
}

bool Effect::Less(const Effect& other) const
{
    int a = ClassRank(GetType());
    int b = ClassRank(other.GetType());
    if (a != b) return a < b;
    return Property::PropertyBagPtrLess(m_bag, other.m_bag);
}

std::unique_ptr<Effect> Effect::CloneWithPlaceholderColor(const Color& color) const
{
    std::unique_ptr<Effect> clone = Clone();
    if (!clone) return clone;
    for (LONG key : ColorKeys(GetType())) {
        // A colour the effect lacks is not created. The others are read as a copy, changed and
        // written back, which also makes their state explicit.
        if (!clone->m_bag->Contains(key)) continue;
        Color c = clone->m_bag->GetValue<Color>(key);
        c.ReplacePlaceholder(color);
        clone->m_bag->SetValue<Color>(key, c, PropertyStateExplicit);
    }
    return clone;
}

void Effect::ResolveColors(const ColorContext* context)
{
    // A colour that is missing stays missing: resolving happens on the way to
    // a drawing, which must not fail on an incomplete effect.
    for (LONG key : ColorKeys(GetType())) {
        if (!m_bag->Contains(key)) continue;
        Color c = m_bag->GetValue<Color>(key);
        c.ResolveToRgb(context);
        m_bag->SetValue<Color>(key, c, PropertyStateExplicit);
    }
}

bool Effect::IsSet(const PropertyKey& key) const
{
    LONG state = m_bag->GetState(key);
    return state == PropertyStateExplicit || state == PropertyStateAttached;
}

void Effect::ExportWhole(const PropertyBagPtr& target, LONG slotKey) const
{
    // The first export inserts a copy, so that later merges into the target
    // never reach this effect's bag.
    PropertyBagPtr value = target->Contains(slotKey) ? m_bag : m_bag->CloneShared();
    target->MergeValue(slotKey, value, PropertyStateExplicit);
}

void Effect::ExportWithSplitColor(const PropertyBagPtr& target, LONG slotKey, LONG colorKey,
                                  LONG alphaKey) const
{
    PropertyBagPtr copy = m_bag->CloneShared();
    // Written as a first export: the colour without its alpha and the alpha.
    copy->SetMerged(false);
    // The clone still holds the colour joined with its alpha. It is dropped here and written anew
    // from m_bag, which stays unsplit.
    copy->Remove(colorKey);
    ExportColorWithAlpha(*m_bag, colorKey, *copy, alphaKey);
    copy->SetMerged(true);
    target->MergeValue(slotKey, copy, PropertyStateExplicit);
}

PropertyBagPtr Effect::NestedBag(const PropertyBagPtr& source, LONG slotKey)
{
    if (source.IsEmpty() || !source->HasValue(slotKey)) return PropertyBagPtr();
    return source->GetValue<PropertyBagPtr>(slotKey);
}

void Effect::ImportWithSplitColor(const PropertyBagPtr& nested, LONG colorKey, LONG alphaKey,
                                  std::initializer_list<LONG> stashed)
{
    ImportColorWithAlpha(*m_bag, *nested, colorKey, alphaKey);
    // The stash is a local, so its destructor returns the taken keys to the nested bag after Apply
    // has run without them, and the caller can still read them there.
    PropertyStash stash(nested);
    for (LONG key : stashed)
        stash.Take(key);
    m_bag->Apply(*nested, true);
}

bool Effect::HasValues(std::initializer_list<LONG> keys) const
{
    for (LONG key : keys)
        if (!m_bag->HasValue(key)) return false;
    return true;
}

bool Effect::ResolveColorKey(LONG key, const ColorContext* context, ColorOutputMode outputMode,
                             Render::ResolvedColor& out) const
{
    // Tested before the key: without a context even a missing colour yields black and true, while
    // with one it yields false and leaves out untouched.
    if (!context) {
        out = Render::ResolvedColor::FromRgb(0, 0, 0);
        return true;
    }
    if (!m_bag->Contains(key)) return false;
    out = m_bag->GetValue<Color>(key).Resolve(context, outputMode);
    return true;
}

PropertyStash::PropertyStash(const PropertyBagPtr& bag) : m_bag(bag) {}

PropertyStash::~PropertyStash()
{
    // Records are replayed in the order of taking. A filled one goes back over whatever the key
    // holds now; an empty one means that the key was absent, so anything written there since is
    // removed. Take a key only once per stash, as a second, empty record would remove what the
    // first had put back.
    for (auto& record : m_records) {
        if (!record.second.IsEmpty())
            m_bag->Exchange(record.first, record.second);
        else
            m_bag->Remove(record.first);
    }
}

void PropertyStash::Take(const PropertyKey& key)
{
    m_records.emplace_back(key, m_bag->Take(key));
}

int32_t KeyToEffectType(const PropertyBagPtr& source, const PropertyKey& key)
{
    // Slots are told by numeric id, so a key with a name stands for no effect.
    if (key.GetName()) return 0;
    switch (key.GetId()) {
    case EffectKey::ShadowSlot: {
        PropertyBagPtr nested = Effect::NestedBag(source, EffectKey::ShadowSlot);
        // Both kinds of shadow share the slot, so the flag inside must decide; without it the kind
        // is unknown and the entry counts as no effect.
        if (nested.IsEmpty() || !nested->HasValue(EffectKey::ShadowIsInner)) return 0;
        return nested->GetValue<bool>(EffectKey::ShadowIsInner) ? EffectType::InnerShadow
                                                                : EffectType::OuterShadow;
    }
    case EffectKey::AlphaModFixSlot:
        return EffectType::AlphaModFix;
    case EffectKey::BiLevelSlot:
        return EffectType::BiLevel;
    case EffectKey::ColorChangeSlot:
        return EffectType::ColorChange;
    case EffectKey::DuotoneSlot:
        return EffectType::Duotone;
    case EffectKey::GrayscaleSlot:
        return EffectType::Grayscale;
    case EffectKey::LuminanceSlot:
        return EffectType::Luminance;
    case EffectKey::FillOverlaySlot:
        return EffectType::FillOverlay;
    case EffectKey::ArtSlot:
        return EffectType::Art;
    case EffectKey::GlowSlot:
        return EffectType::Glow;
    case EffectKey::SoftEdgeSlot:
        return EffectType::SoftEdge;
    case EffectKey::ReflectionSlot:
        return EffectType::Reflection;
    default:
        return 0;
    }
}

float EffectLengthToPixels(float length)
{
    return UnitsToPixelsScalar(length);
}

namespace {

float LimitedPixels(float length, float maximum)
{
    const float pixels = EffectLengthToPixels(length);
    // The negated comparison also catches NaN, which would pass a test for pixels <= 0 and then
    // come out as the maximum. For a radius, 700 pixels become 500 and -3 become 0.
    if (!(pixels > 0.0f)) return 0.0f;
    return pixels < maximum ? pixels : maximum;
}

} // namespace

float EffectRadiusToPixels(float length)
{
    return LimitedPixels(length, kMaxEffectRadiusPixels);
}

float EffectDistanceToPixels(float length)
{
    return LimitedPixels(length, kMaxEffectDistancePixels);
}

} // namespace Qel::Shape
