/*
 * Keeps at most one effect handle per type id in an ordered map and carries whole lists to and
 * from property bags. An import works in passes over one bag: entries that stand for effects are
 * read first, then removal requests are met, and on a form's list the quick colours come last, so
 * a later pass overrides an earlier one. An export gathers the effects in a fresh bag and merges
 * that into the target once. Copies differ in depth: Copy shares the effects, while the clones own
 * theirs. Imports and ResolveColors change effects in place, so they need a list whose effects no
 * other list shares.
 */
#include "shape/style/effectlist.h"

#include "shape/core/shapeenvironment.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/coloreffects.h"
#include "shape/style/glow.h"
#include "shape/style/shadow.h"

#include <functional>
#include <new>
#include <stdexcept>

namespace Qel::Shape {

using Memory::SharePtr;
using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyStateDefault;
using Property::PropertyStateExplicit;
using Property::PropertyStateMixed;
using Property::PropertyStateNotSet;
namespace Key = EffectKey;

namespace {

// The fixed alpha stands first here but after the soft edge in the edge order. The colour order is
// this one without the fixed alpha and the art effect, so a change of sequence here belongs there
// too.
constexpr int32_t kPictureEffectOrder[] = {
    EffectType::AlphaModFix, EffectType::BiLevel,     EffectType::ColorChange,
    EffectType::Duotone,     EffectType::Grayscale,   EffectType::Luminance,
    EffectType::FillOverlay, EffectType::InnerShadow, EffectType::Art,
};
constexpr int32_t kColorEffectOrder[] = {
    EffectType::BiLevel,   EffectType::ColorChange, EffectType::Duotone,     EffectType::Grayscale,
    EffectType::Luminance, EffectType::FillOverlay, EffectType::InnerShadow,
};
constexpr int32_t kEdgeEffectOrder[] = {EffectType::SoftEdge, EffectType::AlphaModFix};
constexpr int32_t kOuterEffectOrder[] = {EffectType::Glow, EffectType::OuterShadow, EffectType::Reflection};

// Two empty handles are equal, and one empty handle differs from any effect. The pointer test
// spares the value comparison for effects shared through Copy.
bool SameEffect(const SharePtr<Effect>& a, const SharePtr<Effect>& b)
{
    if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
    return a.Get() == b.Get() || a->Equals(*b);
}

float EngineResolution()
{
    return ShapeEnvironment::Instance()->unitsPerInch;
}

// Step 1 of both imports: every entry with a value that stands for an effect
// is imported by the list's effect of that type, made first when missing.
void ImportEntries(Effects& effects, const PropertyBagPtr& source, bool pictureEffects)
{
    // Not-set and mixed entries are passed over because they carry no single value to import; a
    // key with an empty value object counts as not set.
    for (const PropertyBag::Entry& entry : source->GetEntries()) {
        LONG state = entry.second.IsEmpty() ? PropertyStateNotSet : entry.second->GetState();
        if (state == PropertyStateNotSet || state == PropertyStateMixed) continue;
        int32_t type = KeyToEffectType(source, entry.first);
        if (type == 0) continue;
        // Exported defaults do not create a fixed alpha or a luminance effect.
        if (pictureEffects && state == PropertyStateDefault &&
            (type == EffectType::Luminance || type == EffectType::AlphaModFix))
            continue;
        // Several keys may stand for one type. The first makes the effect and the later ones find
        // it again, so values already imported are kept.
        SharePtr<Effect> effect = effects.Find(type);
        if (effect.IsEmpty()) {
            effect = CreateDefaultEffect(type);
            if (effect.IsEmpty()) continue;
            effects.Set(effect);
        }
        // The effect receives the whole bag, not just this entry, and is changed in place.
        effect->ImportProperties(source);
    }
}

// A bag holding one nested bag under the slot key.
PropertyBagPtr SlotBag(LONG slotKey, const PropertyBagPtr& nested)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(false);
    bag->SetValue<PropertyBagPtr>(slotKey, nested, PropertyStateExplicit);
    return bag;
}

template <class T>
SharePtr<Effect> EffectListShare(std::unique_ptr<T> effect)
{
    return SharePtr<Effect>::Adopt(std::unique_ptr<Effect>(std::move(effect)));
}

} // namespace

// An entry whose handle is empty stays in the copy as an empty entry, so the count and the type
// ids match the original.
Effects::Effects(const Effects& other) : m_kept(other.m_kept)
{
    for (const auto& [type, effect] : other.m_effects) {
        SharePtr<Effect> copy;
        if (!effect.IsEmpty()) copy = SharePtr<Effect>::Adopt(effect->Clone());
        m_effects.emplace(type, copy);
    }
}

std::unique_ptr<Effects> Effects::Create()
{
    return std::unique_ptr<Effects>(new (std::nothrow) Effects());
}

std::unique_ptr<Effects> Effects::Copy(const Effects& list)
{
    std::unique_ptr<Effects> copy = Create();
    if (!copy) return copy;
    copy->m_effects = list.m_effects;
    copy->m_kept = list.m_kept;
    return copy;
}

// Colours are resolved on the clones, so the given list keeps its unresolved colours and can be
// resolved again against another context. Empty entries are carried over.
std::unique_ptr<Effects> Effects::CloneResolved(const Effects& list, const ColorContext* context)
{
    std::unique_ptr<Effects> copy = Create();
    if (!copy) return copy;
    copy->m_kept = list.m_kept;
    for (const auto& [type, effect] : list.m_effects) {
        SharePtr<Effect> resolved;
        if (!effect.IsEmpty()) {
            resolved = SharePtr<Effect>::Adopt(effect->Clone());
            if (!resolved.IsEmpty()) resolved->ResolveColors(context);
        }
        copy->m_effects[type] = resolved;
    }
    return copy;
}

// The effect's own type is not compared with the id, and an empty handle is accepted. The caller
// must pass an effect that belongs under this id, since lookups go by the id alone.
void Effects::SetAt(int32_t type, const SharePtr<Effect>& effect)
{
    auto it = m_effects.find(type);
    if (it == m_effects.end()) throw std::out_of_range("SetAt");
    if (it->second.Get() != effect.Get()) it->second = effect;
}

// Erase is the variant for callers that do not know whether the type is present.
void Effects::Remove(int32_t type)
{
    if (m_effects.erase(type) == 0) throw std::out_of_range("Remove");
}

// An existing entry stays untouched when this throws. The message is Korean for "key already
// registered".
void Effects::Insert(int32_t type, const SharePtr<Effect>& effect)
{
    if (!m_effects.emplace(type, effect).second) throw std::invalid_argument("이미 등록된 키");
}

// The id comes from the effect itself, and an earlier effect of that type is replaced.
void Effects::Set(const SharePtr<Effect>& effect)
{
    if (effect.IsEmpty()) return;
    m_effects[effect->GetType()] = effect;
}

// An empty handle can mean a missing type or an entry that holds no effect; Contains tells the two
// apart.
SharePtr<Effect> Effects::Find(int32_t type) const
{
    auto it = m_effects.find(type);
    return it == m_effects.end() ? SharePtr<Effect>() : it->second;
}

// The sizes are compared first, so the second iterator cannot run past its end while the loop
// watches only the first.
bool Effects::operator==(const Effects& other) const
{
    if (m_effects.size() != other.m_effects.size() || m_kept != other.m_kept) return false;
    for (auto a = m_effects.begin(), b = other.m_effects.begin(); a != m_effects.end(); ++a, ++b) {
        if (a->first != b->first || !SameEffect(a->second, b->second)) return false;
    }
    return true;
}

// The first difference decides. With ids {1001, 3000} against {3000}, 1001 is below 3000 and the
// first list is less; {1001} sorts before {1001, 3000} when the shared entry is equal, because it
// ends first.
bool Effects::Less(const Effects& other) const
{
    auto a = m_effects.begin();
    auto b = other.m_effects.begin();
    for (; a != m_effects.end() && b != other.m_effects.end(); ++a, ++b) {
        if (a->first != b->first) return a->first < b->first;
        const SharePtr<Effect>& x = a->second;
        const SharePtr<Effect>& y = b->second;
        // An empty entry sorts before a filled one of the same type; two empty ones are level and
        // the walk goes on.
        if (x.IsEmpty() || y.IsEmpty()) {
            if (x.IsEmpty() != y.IsEmpty()) return x.IsEmpty();
            continue;
        }
        if (x.Get() == y.Get()) continue;
        // Both directions are asked, since a false answer to the first alone may also mean that
        // the effects are equal.
        if (x->Less(*y)) return true;
        if (y->Less(*x)) return false;
    }
    // Lists with equivalent entries are ordered by the address of their kept markup, in agreement
    // with operator==, which also tells them apart. The order therefore holds only within one run
    // of the program.
    if (a == m_effects.end() && b == other.m_effects.end())
        return std::less<const KeptMarkup*>()(m_kept.get(), other.m_kept.get());
    return a == m_effects.end() && b != other.m_effects.end();
}

std::unique_ptr<Effects> Effects::Clone() const
{
    return std::unique_ptr<Effects>(new (std::nothrow) Effects(*this));
}

// Unlike CloneResolved, this drops empty entries, so the new list may have fewer entries than this
// one.
std::unique_ptr<Effects> Effects::CloneWithPlaceholderColor(const Color& color) const
{
    std::unique_ptr<Effects> list = Create();
    if (!list) return list;
    list->m_kept = m_kept;
    for (const auto& entry : m_effects) {
        if (!entry.second.IsEmpty())
            list->Set(SharePtr<Effect>::Adopt(entry.second->CloneWithPlaceholderColor(color)));
    }
    return list;
}

void Effects::ExportProperties(const PropertyBagPtr& target) const
{
    PropertyBagPtr fresh = PropertyBag::CreateShared(true);
    for (const auto& entry : m_effects) {
        if (!entry.second.IsEmpty()) entry.second->ExportProperties(fresh);
    }
    target->MergeFrom(*fresh);
    target->SetMerged(true);
}

// The order matters: a bag with both RemoveGlow and QuickGlowColor first loses its glow, then gets
// a new one in the quick colour.
void Effects::ImportProperties(const PropertyBagPtr& source)
{
    if (source.IsEmpty()) return;
    // With false, entries in the default state also create a fixed alpha or a luminance effect.
    ImportEntries(*this, source, false);

    static constexpr std::pair<LONG, int32_t> kRemovals[] = {
        {Key::RemoveInnerShadow, EffectType::InnerShadow},
        {Key::RemoveOuterShadow, EffectType::OuterShadow},
        {Key::RemoveGlow, EffectType::Glow},
        {Key::RemoveReflection, EffectType::Reflection},
        {Key::RemoveSoftEdge, EffectType::SoftEdge},
        {Key::RemoveFillOverlay, EffectType::FillOverlay},
    };
    for (const auto& [key, type] : kRemovals) {
        if (source->HasValue(key)) Erase(type);
    }

    // A list without a glow gets one of alpha 0.6 and a ninth of an inch, which is 8 points. An
    // existing glow is sent a bag that names the colour alone, and there the colour keeps the
    // alpha it came with.
    if (source->HasValue(Key::QuickGlowColor)) {
        const Color& color = source->GetValue<Color>(Key::QuickGlowColor);
        SharePtr<Effect> glow = Find(EffectType::Glow);
        if (glow.IsEmpty()) {
            Color c = color;
            c.SetAlpha(0.6f);
            Set(EffectListShare(Glow::Create(c, EngineResolution() / 9.0f)));
        } else {
            PropertyBagPtr nested = PropertyBag::CreateShared(false);
            nested->SetValue<Color>(Key::GlowColor, color, PropertyStateExplicit);
            glow->ImportProperties(SlotBag(Key::GlowSlot, nested));
        }
    }

    // Without any shadow, an outer one is made at 45 degrees with alpha 0.5 and both lengths a
    // twelfth of an inch, which is 6 points.
    if (source->HasValue(Key::QuickShadowColor)) {
        const Color& color = source->GetValue<Color>(Key::QuickShadowColor);
        SharePtr<Effect> outer = Find(EffectType::OuterShadow);
        SharePtr<Effect> inner = Find(EffectType::InnerShadow);
        if (outer.IsEmpty() && inner.IsEmpty()) {
            Color c = color;
            c.SetAlpha(0.5f);
            float length = EngineResolution() / 12.0f;
            std::unique_ptr<OuterShadow> shadow =
                OuterShadow::Create(c, length, Util::Degree(45.0f), length, false);
            if (shadow) shadow->SetAlignment(Render::kRectAlignCenter);
            Set(EffectListShare(std::move(shadow)));
        } else {
            // With both shadows present the outer one takes the colour and the inner one is left
            // alone. Both kinds share one slot key, so ShadowIsInner states which is meant: it is
            // true only when there is no outer shadow.
            SharePtr<Effect> target = outer.IsEmpty() ? inner : outer;
            PropertyBagPtr nested = PropertyBag::CreateShared(false);
            nested->SetValue<Color>(Key::ShadowColor, color, PropertyStateExplicit);
            nested->SetValue<bool>(Key::ShadowIsInner, outer.IsEmpty(), Property::PropertyStateAttached);
            target->ImportProperties(SlotBag(Key::ShadowSlot, nested));
        }
    }
}

void Effects::ResolveColors(const ColorContext* context)
{
    for (auto& entry : m_effects) {
        if (!entry.second.IsEmpty()) entry.second->ResolveColors(context);
    }
}

// The removals follow the entries, so a removal wins over values in the same bag. ResetLuminance
// likewise replaces a luminance effect just imported with a newly created one.
void PictureEffects::ImportProperties(Effects& effects, const PropertyBagPtr& source)
{
    if (source.IsEmpty()) return;
    ImportEntries(effects, source, true);
    if (source->Contains(Key::RemoveBiLevel)) effects.Erase(EffectType::BiLevel);
    if (source->Contains(Key::RemoveGrayscale)) effects.Erase(EffectType::Grayscale);
    if (source->Contains(Key::ResetLuminance)) effects.Set(EffectListShare(Luminance::Create()));
    if (source->Contains(Key::RemoveDuotone)) effects.Erase(EffectType::Duotone);
    if (source->Contains(Key::RemoveArt)) effects.Erase(EffectType::Art);
}

void ExportImageEffects(const Effects& effects, const PropertyBagPtr& target)
{
    // This must precede the merge, as it asks whether the target held a style before this list was
    // added.
    if (target->HasValue(Key::ArtStyle)) target->MarkMixed(Key::ArtStyle);
    PropertyBagPtr fresh = PropertyBag::CreateShared(true);
    for (const auto& entry : effects.GetEffects()) {
        if (!entry.second.IsEmpty()) entry.second->ExportProperties(fresh);
    }
    // The defaults of these two always appear, so that a dialog shows them.
    // They are marked as defaults (state 2), which the import passes over, so
    // that exporting and importing an unchanged list creates no effect.
    for (const auto& [slot, type] : {std::pair<LONG, int32_t>{Key::AlphaModFixSlot, EffectType::AlphaModFix},
                                     std::pair<LONG, int32_t>{Key::LuminanceSlot, EffectType::Luminance}}) {
        // The list's own value takes precedence; defaults fill only a slot that is still without
        // one.
        if (fresh->HasValue(slot)) continue;
        SharePtr<Effect> defaults = CreateDefaultEffect(type);
        if (defaults.IsEmpty()) continue;
        defaults->ExportProperties(fresh);
        // The same nested bag is stored again; only its state changes.
        if (fresh->Contains(slot))
            fresh->SetValue<PropertyBagPtr>(slot, fresh->GetValue<PropertyBagPtr>(slot),
                                            PropertyStateDefault);
    }
    target->MergeFrom(*fresh);
    target->SetMerged(true);
}

// A null list is not the same as an empty one, which still goes through ExportImageEffects and its
// defaults.
void ExportImageEffectsBag(const Effects* effects, PropertyBag& fillBag)
{
    if (effects) {
        PropertyBagPtr nested = PropertyBag::CreateShared(true);
        ExportImageEffects(*effects, nested);
        fillBag.MergeValue(BrushKey::ImageEffects, nested, Property::PropertyStateAttached);
    } else {
        fillBag.MergeValue(BrushKey::ImageEffects, PropertyBag::CreateShared(false), PropertyStateMixed);
    }
}

// The spans returned here and below view constant arrays with static storage, so callers may keep
// them.
std::span<const int32_t> PictureEffectOrder()
{
    return kPictureEffectOrder;
}

std::span<const int32_t> ColorEffectOrder()
{
    return kColorEffectOrder;
}

std::span<const int32_t> EdgeEffectOrder()
{
    return kEdgeEffectOrder;
}

std::span<const int32_t> OuterEffectOrder()
{
    return kOuterEffectOrder;
}

} // namespace Qel::Shape
