/*
 * Converts pens, shadows, reflections, glows, soft edges, styles, lock flags, placements and whole
 * shape formats between parameter sets with numbered items and property bags. Effect objects take
 * a detour through bags: on the way out an effect exports itself and the bag under its slot key is
 * written to a set; on the way in the bag read from a set is put under that slot and imported into
 * an effect list, which builds the object. Functions that return a raw set detach it, so the
 * caller takes it over. Where a writer and a reader exist for the same set, they must agree on
 * item numbers, keys and the extra flag argument of each item.
 */
#include "shape/editor/effectconverter.h"

#include "foundation/params/qelparameterset.h"
#include "shape/core/penstyles.h"
#include "shape/core/rectalignstyle.h"
#include "shape/editor/brushconverter.h"
#include "shape/editor/converterhelpers.h"
#include "shape/editor/pictureeffectconverter.h"
#include "shape/form/formbag.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/effect.h"
#include "shape/style/effectlist.h"
#include "shape/style/pen.h"
#include "shape/style/style.h"

namespace Qel::Shape {

using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyStateAttached;
using Property::PropertyStateExplicit;
using namespace ParameterSet;
namespace Key = EffectKey;

namespace {

PropertyBagPtr FxNewBag()
{
    return PropertyBag::CreateShared(true);
}

// The effect's own bag: its export's nested bag under the slot key.
PropertyBagPtr FxExported(const Effect* effect, LONG slot)
{
    // A missing effect and one that exports nothing under the slot both give an empty pointer,
    // which the callers turn into an empty set of the right kind.
    if (!effect) return {};
    PropertyBagPtr bag = FxNewBag();
    effect->ExportProperties(bag);
    return bag->HasValue(slot) ? bag->GetValue<PropertyBagPtr>(slot) : PropertyBagPtr();
}

// Builds an effect by letting a temporary list import a bag that holds just this slot. The list is
// gone on return, so the shared pointer is what keeps the effect alive. The type is needed besides
// the slot because inner and outer shadows share one slot.
Memory::SharePtr<Effect> FxFromBag(const PropertyBagPtr& nested, LONG slot, int32_t type)
{
    PropertyBagPtr holder = FxNewBag();
    holder->SetValue<PropertyBagPtr>(slot, nested, PropertyStateExplicit);
    std::unique_ptr<Effects> list = Effects::Create();
    if (!list) return {};
    list->ImportProperties(holder);
    return list->Find(type);
}

// A nested set read into a bag key when the item holds a set.
bool FxReadNested(const CQelParameterSet& set, DWORD item, PropertyBag& bag, LONG key,
                  PropertyBagPtr (*read)(const CQelParameterSet&))
{
    CQelParameterSet nested;
    if (!ParamGetSubSet(set, item, nested)) return false;
    PropertyBagPtr value = read(nested);
    // A nested set that yields no properties counts as read, but the key stays absent, so the bag
    // does not gain an empty effect.
    if (value.IsEmpty() || value->GetCount() == 0) return true;
    bag.SetValue<PropertyBagPtr>(key, value, PropertyStateExplicit);
    return true;
}

void FxMark(PropertyBag& bag, LONG key)
{
    // Removal marks are stored as attached values, unlike the nested effect bags beside them,
    // which are explicit.
    bag.SetValue<bool>(key, true, PropertyStateAttached);
}

} // namespace

// Pens.

bool ParameterSet::PenConverter::ToParameterSet(const CQelParameterSet& set, const PropertyBagPtr& bag)
{
    if (!set.Get() || bag.IsEmpty()) return true;
    WriteFloatKey(*bag, PenKey::Width, set, 0xA001);
    WriteIntKey<Render::PenCompoundStyle>(*bag, PenKey::Compound, set, 0xA002);
    WriteIntKey<Render::DashStyle>(*bag, PenKey::Dash, set, 0xA003);
    WriteIntKey<Render::LineCapStyle>(*bag, PenKey::Cap, set, 0xA004);
    WriteIntKey<Render::LineJoinStyle>(*bag, PenKey::Join, set, 0xA005);
    WriteIntKey<Render::ArrowStyle>(*bag, PenKey::HeadArrow, set, 0xA007);
    WriteIntKey<Render::ArrowSizeStyle>(*bag, PenKey::HeadArrowSize, set, 0xA008);
    WriteIntKey<Render::ArrowStyle>(*bag, PenKey::TailArrow, set, 0xA009);
    WriteIntKey<Render::ArrowSizeStyle>(*bag, PenKey::TailArrowSize, set, 0xA00A);
    if (bag->Contains(PenKey::Fill)) {
        IQelParameterSet* fill = BrushBagToParameterSet(bag->GetValue<PropertyBagPtr>(PenKey::Fill));
        // Failure here comes after the other pen items were written, so a caller that gets false
        // holds a partly filled set.
        if (!fill) return false;
        if (!set->SetSubSet(0xA00B, fill)) return false;
    }
    return true;
}

bool ParameterSet::PenConverter::FromParameterSet(const PropertyBagPtr& bag, const CQelParameterSet& set)
{
    if (bag.IsEmpty()) return true;
    // Clearing comes before the set is tested, so an empty set leaves an empty bag and not the
    // values of an earlier pen.
    bag->Clear();
    if (!set.Get()) return true;
    ReadFloatKey(set, 0xA001, *bag, PenKey::Width);
    ReadIntKey<Render::PenCompoundStyle>(set, 0xA002, *bag, PenKey::Compound);
    ReadIntKey<Render::DashStyle>(set, 0xA003, *bag, PenKey::Dash);
    ReadIntKey<Render::LineCapStyle>(set, 0xA004, *bag, PenKey::Cap);
    ReadIntKey<Render::LineJoinStyle>(set, 0xA005, *bag, PenKey::Join);
    ReadFloatKey(set, 0xA006, *bag, PenKey::MiterLimit);
    ReadIntKey<Render::ArrowStyle>(set, 0xA007, *bag, PenKey::HeadArrow);
    ReadIntKey<Render::ArrowSizeStyle>(set, 0xA008, *bag, PenKey::HeadArrowSize);
    ReadIntKey<Render::ArrowStyle>(set, 0xA009, *bag, PenKey::TailArrow);
    ReadIntKey<Render::ArrowSizeStyle>(set, 0xA00A, *bag, PenKey::TailArrowSize);
    CQelParameterSet fill;
    // The fill is nested one level deeper as a brush bag; without that item the key stays absent,
    // and a pen with no fill item can be told from one whose fill reads as empty.
    if (ParamGetSubSet(set, 0xA00B, fill))
        bag->SetValue<PropertyBagPtr>(PenKey::Fill, ParameterSetToBrushBag(fill), PropertyStateAttached);
    return true;
}

// Shadows.

IQelParameterSet* ShadowToParameterSet(const PropertyBagPtr& bag)
{
    CQelParameterSet set = MakeSet(ShadowSetId);
    // The inner flag decides which items are written, so a bag without it gives a set of the
    // shadow kind with no items.
    if (!set.Get() || bag.IsEmpty() || !bag->HasValue(Key::ShadowIsInner)) return set.Detach();
    const bool inner = bag->GetValue<bool>(Key::ShadowIsInner);
    ParamSetInt(set, 0xA001, inner ? 1 : 0, kItemValue);
    // Alignment, skew, scale and rotation with the shape belong to outer shadows. An inner shadow
    // writes 0xA001 as 1 and then goes straight to the common items 0xA002 to 0xA006.
    if (!inner) {
        WriteIntKey<Render::RectAlignStyle>(*bag, Key::Alignment, set, 0xA007);
        WriteAngleKey(*bag, Key::SkewX, set, 0xA008, true);
        WriteAngleKey(*bag, Key::SkewY, set, 0xA009, true);
        WriteFloatKey(*bag, Key::ScaleX, set, 0xA00A);
        WriteFloatKey(*bag, Key::ScaleY, set, 0xA00B);
        WriteIntKey<bool>(*bag, Key::RotateWithShape, set, 0xA00C);
    }
    WriteFloatKey(*bag, Key::ShadowAlpha, set, 0xA002, true);
    WriteColorKey(*bag, Key::ShadowColor, set, 0xA003);
    WriteFloatKey(*bag, Key::BlurRadius, set, 0xA004);
    WriteAngleKey(*bag, Key::Direction, set, 0xA005);
    WriteFloatKey(*bag, Key::Distance, set, 0xA006);
    return set.Detach();
}

PropertyBagPtr ShadowFromParameterSet(const CQelParameterSet& set)
{
    PropertyBagPtr bag = FxNewBag();
    if (!set.Get()) return bag;
    // Stored as attached, unlike the default state the other reads use.
    // ShadowEffectFromParameterSet and EffectsFromParameterSet look at this key to tell the two
    // shadow kinds apart.
    ReadIntKey<bool>(set, 0xA001, *bag, Key::ShadowIsInner, PropertyStateAttached);
    ReadFloatKey(set, 0xA002, *bag, Key::ShadowAlpha, true);
    ReadColorKey(set, 0xA003, *bag, Key::ShadowColor);
    ReadFloatKey(set, 0xA004, *bag, Key::BlurRadius);
    ReadAngleKey(set, 0xA005, *bag, Key::Direction);
    ReadFloatKey(set, 0xA006, *bag, Key::Distance);
    // Mirrors the writer: with 1 in 0xA001, items 0xA007 to 0xA00C are ignored even when the set
    // has them, so an inner shadow does not pick up a leftover skew or scale.
    if (ParamGetInt(set, 0xA001) == 0) {
        ReadIntKey<Render::RectAlignStyle>(set, 0xA007, *bag, Key::Alignment);
        ReadAngleKey(set, 0xA008, *bag, Key::SkewX, true);
        ReadAngleKey(set, 0xA009, *bag, Key::SkewY, true);
        ReadFloatKey(set, 0xA00A, *bag, Key::ScaleX);
        ReadFloatKey(set, 0xA00B, *bag, Key::ScaleY);
        ReadIntKey<bool>(set, 0xA00C, *bag, Key::RotateWithShape);
    }
    return bag;
}

// Reflections.

IQelParameterSet* ReflectionToParameterSet(const PropertyBagPtr& bag)
{
    CQelParameterSet set = MakeSet(ReflectionSetId);
    if (!set.Get() || bag.IsEmpty()) return set.Detach();
    WriteIntKey<Render::RectAlignStyle>(*bag, Key::Alignment, set, 0xA001);
    WriteFloatKey(*bag, Key::BlurRadius, set, 0xA002);
    WriteAngleKey(*bag, Key::Direction, set, 0xA003);
    WriteFloatKey(*bag, Key::Distance, set, 0xA004);
    WriteAngleKey(*bag, Key::SkewX, set, 0xA005, true);
    WriteAngleKey(*bag, Key::SkewY, set, 0xA006, true);
    WriteFloatKey(*bag, Key::ScaleX, set, 0xA007);
    WriteFloatKey(*bag, Key::ScaleY, set, 0xA008);
    WriteIntKey<bool>(*bag, Key::RotateWithShape, set, 0xA009);
    WriteFloatKey(*bag, Key::StartAlpha, set, 0xA00A, true);
    WriteFloatKey(*bag, Key::StartPosition, set, 0xA00B);
    WriteFloatKey(*bag, Key::EndAlpha, set, 0xA00C, true);
    WriteFloatKey(*bag, Key::EndPosition, set, 0xA00D);
    // The direction of the fade is kept apart from the direction of the offset in 0xA003; both are
    // angles.
    WriteAngleKey(*bag, Key::FadeDirection, set, 0xA00E);
    return set.Detach();
}

PropertyBagPtr ReflectionFromParameterSet(const CQelParameterSet& set)
{
    // An empty set gives an empty bag, not an empty pointer, so ReflectionEffectFromParameterSet
    // can pass the result on without a test.
    PropertyBagPtr bag = FxNewBag();
    if (!set.Get()) return bag;
    ReadIntKey<Render::RectAlignStyle>(set, 0xA001, *bag, Key::Alignment);
    ReadFloatKey(set, 0xA002, *bag, Key::BlurRadius);
    ReadAngleKey(set, 0xA003, *bag, Key::Direction);
    ReadFloatKey(set, 0xA004, *bag, Key::Distance);
    ReadAngleKey(set, 0xA005, *bag, Key::SkewX, true);
    ReadAngleKey(set, 0xA006, *bag, Key::SkewY, true);
    ReadFloatKey(set, 0xA007, *bag, Key::ScaleX);
    ReadFloatKey(set, 0xA008, *bag, Key::ScaleY);
    ReadIntKey<bool>(set, 0xA009, *bag, Key::RotateWithShape);
    ReadFloatKey(set, 0xA00A, *bag, Key::StartAlpha, true);
    ReadFloatKey(set, 0xA00B, *bag, Key::StartPosition);
    ReadFloatKey(set, 0xA00C, *bag, Key::EndAlpha, true);
    ReadFloatKey(set, 0xA00D, *bag, Key::EndPosition);
    ReadAngleKey(set, 0xA00E, *bag, Key::FadeDirection);
    return bag;
}

// Glows and soft edges.

IQelParameterSet* GlowToParameterSet(const PropertyBagPtr& bag)
{
    CQelParameterSet set = MakeSet(GlowSetId);
    if (!set.Get()) return nullptr;
    // An empty bag pointer is replaced by a new bag, so the writes below have something to read
    // from. The shadow and reflection writers return early in that case.
    const PropertyBagPtr source = bag.IsEmpty() ? FxNewBag() : bag;
    WriteColorKey(*source, Key::GlowColor, set, 0xA001);
    WriteFloatKey(*source, Key::GlowAlpha, set, 0xA002, true);
    WriteFloatKey(*source, Key::GlowRadius, set, 0xA003);
    return set.Detach();
}

PropertyBagPtr GlowFromParameterSet(const CQelParameterSet& set)
{
    PropertyBagPtr bag = FxNewBag();
    if (!set.Get()) return bag;
    ReadColorKey(set, 0xA001, *bag, Key::GlowColor);
    ReadFloatKey(set, 0xA002, *bag, Key::GlowAlpha, true);
    ReadFloatKey(set, 0xA003, *bag, Key::GlowRadius);
    return bag;
}

IQelParameterSet* SoftEdgeToParameterSet(const PropertyBagPtr& bag)
{
    CQelParameterSet set = MakeSet(SoftEdgeSetId);
    // The soft edge has a single item, numbered 0x8001 and not in the 0xA000 range of the other
    // effects. SoftEdgeFromParameterSet must use the same number.
    if (set.Get() && !bag.IsEmpty()) WriteFloatKey(*bag, Key::SoftEdgeRadius, set, 0x8001);
    return set.Detach();
}

PropertyBagPtr SoftEdgeFromParameterSet(const CQelParameterSet& set)
{
    PropertyBagPtr bag = FxNewBag();
    ReadFloatKey(set, 0x8001, *bag, Key::SoftEdgeRadius);
    return bag;
}

// Effects.

IQelParameterSet* ShadowEffectToParameterSet(const Effect* effect)
{
    const PropertyBagPtr bag = FxExported(effect, Key::ShadowSlot);
    return bag.IsEmpty() ? MakeSet(ShadowSetId).Detach() : ShadowToParameterSet(bag);
}

IQelParameterSet* ReflectionEffectToParameterSet(const Effect* effect)
{
    const PropertyBagPtr bag = FxExported(effect, Key::ReflectionSlot);
    return bag.IsEmpty() ? MakeSet(ReflectionSetId).Detach() : ReflectionToParameterSet(bag);
}

IQelParameterSet* GlowEffectToParameterSet(const Effect* effect)
{
    const PropertyBagPtr bag = FxExported(effect, Key::GlowSlot);
    return bag.IsEmpty() ? MakeSet(GlowSetId).Detach() : GlowToParameterSet(bag);
}

IQelParameterSet* SoftEdgeEffectToParameterSet(const Effect* effect)
{
    const PropertyBagPtr bag = FxExported(effect, Key::SoftEdgeSlot);
    return bag.IsEmpty() ? MakeSet(SoftEdgeSetId).Detach() : SoftEdgeToParameterSet(bag);
}

Memory::SharePtr<Effect> ShadowEffectFromParameterSet(const CQelParameterSet& set)
{
    const PropertyBagPtr bag = ShadowFromParameterSet(set);
    // The list is searched by type, so the type has to match the flag just imported: true looks
    // for an inner shadow, false or a missing flag for an outer one.
    const bool inner = bag->HasValue(Key::ShadowIsInner) && bag->GetValue<bool>(Key::ShadowIsInner);
    return FxFromBag(bag, Key::ShadowSlot, inner ? EffectType::InnerShadow : EffectType::OuterShadow);
}

Memory::SharePtr<Effect> ReflectionEffectFromParameterSet(const CQelParameterSet& set)
{
    return FxFromBag(ReflectionFromParameterSet(set), Key::ReflectionSlot, EffectType::Reflection);
}

Memory::SharePtr<Effect> GlowEffectFromParameterSet(const CQelParameterSet& set)
{
    return FxFromBag(GlowFromParameterSet(set), Key::GlowSlot, EffectType::Glow);
}

Memory::SharePtr<Effect> SoftEdgeEffectFromParameterSet(const CQelParameterSet& set)
{
    return FxFromBag(SoftEdgeFromParameterSet(set), Key::SoftEdgeSlot, EffectType::SoftEdge);
}

// Reads four effects, each with a removal item (0xA005 to 0xA008) and a nested set (0xA009 to
// 0xA00C). A removal item other than 0 wins and the nested set is then not read. Without either,
// the bag says nothing about that effect.
PropertyBagPtr EffectsFromParameterSet(const CQelParameterSet& set)
{
    PropertyBagPtr bag = FxNewBag();
    if (!set.Get()) return bag;
    // One item stands for both shadow kinds, so two marks are needed.
    if (ParamGetInt(set, 0xA005) != 0) {
        FxMark(*bag, Key::RemoveInnerShadow);
        FxMark(*bag, Key::RemoveOuterShadow);
    } else {
        CQelParameterSet shadow;
        if (ParamGetSubSet(set, 0xA009, shadow)) {
            const PropertyBagPtr read = ShadowFromParameterSet(shadow);
            // A shape is to end up with one shadow kind: an inner shadow marks the outer one for
            // removal, and an outer shadow marks the inner one. A set without the flag gives no
            // mark, though its other values are still stored.
            if (read->HasValue(Key::ShadowIsInner))
                FxMark(*bag, read->GetValue<bool>(Key::ShadowIsInner) ? Key::RemoveOuterShadow
                                                                      : Key::RemoveInnerShadow);
            if (read->GetCount() > 0)
                bag->SetValue<PropertyBagPtr>(Key::ShadowSlot, read, PropertyStateExplicit);
        }
    }
    if (ParamGetInt(set, 0xA006) != 0)
        FxMark(*bag, Key::RemoveGlow);
    else
        FxReadNested(set, 0xA00A, *bag, Key::GlowSlot, GlowFromParameterSet);
    if (ParamGetInt(set, 0xA007) != 0)
        FxMark(*bag, Key::RemoveSoftEdge);
    else
        FxReadNested(set, 0xA00B, *bag, Key::SoftEdgeSlot, SoftEdgeFromParameterSet);
    // Returning early skips nothing but the reflection's own set, because the reflection comes
    // last. An effect read after it would have to go before this return.
    if (ParamGetInt(set, 0xA008) != 0) {
        FxMark(*bag, Key::RemoveReflection);
        return bag;
    }
    FxReadNested(set, 0xA00C, *bag, Key::ReflectionSlot, ReflectionFromParameterSet);
    return bag;
}

std::unique_ptr<Style> StyleFromParameterSet(const CQelParameterSet& set)
{
    // A reference needs both its index item and a colour that converts; if either fails it is null
    // and the other references are still made. Asking for the item first tells an absent index
    // from one that holds 0, which does go on to StyleRef::Create.
    auto reference = [&](DWORD indexItem, DWORD colorItem) -> std::unique_ptr<StyleRef> {
        CQelParameterSet colorSet;
        Color color;
        if (!HasItem(set, indexItem) || !ParamGetSubSet(set, colorItem, colorSet) ||
            !ColorFromParameterSet(colorSet, color))
            return nullptr;
        return StyleRef::Create(ParamGetInt(set, indexItem), color);
    };
    std::unique_ptr<StyleRef> line = reference(0xA001, 0xA002);
    std::unique_ptr<StyleRef> fill = reference(0xA003, 0xA004);
    std::unique_ptr<StyleRef> effect = reference(0xA005, 0xA006);
    std::unique_ptr<StyleRef> font = reference(0xA007, 0xA008);
    // The items run line, fill, effect, font, but Create takes the fill before the line. Swapping
    // the first two arguments would compile, since all four have the same type.
    return Style::Create(std::move(fill), std::move(line), std::move(effect), std::move(font));
}

bool FormFlagsFromParameterSet(const CQelParameterSet& set, PropertyBag& bag)
{
    bag.Clear();
    // Fifteen locks lie side by side in both numberings: i = 0 reads 0xA001 into FirstLock, and i
    // = 14 reads 0xA00F into FirstLock + 14. The next item, 0xA010, is not a lock and is read
    // separately.
    for (DWORD i = 0; i < 15; ++i)
        ReadIntKey<bool>(set, 0xA001 + i, bag, FormBagKey::FirstLock + LONG(i));
    ReadIntKey<bool>(set, 0xA010, bag, FormBagKey::ScaleToImage);
    return true;
}

// Reads a placement into numeric bag keys. The item order and the key order differ, so a new item
// cannot be matched by counting on: 0xA003 goes to 415, while 0xA005 goes to 402. Earlier contents
// of the bag are dropped first.
bool TransformFromParameterSet(const CQelParameterSet& set, PropertyBag& bag)
{
    bag.Clear();
    ReadFloatKey(set, 0xA001, bag, 400);
    ReadFloatKey(set, 0xA002, bag, 401);
    ReadFloatKey(set, 0xA003, bag, 415);
    ReadFloatKey(set, 0xA004, bag, 416);
    ReadFloatKey(set, 0xA005, bag, 402);
    ReadFloatKey(set, 0xA006, bag, 403);
    ReadAngleKey(set, 0xA007, bag, 404);
    ReadIntKey<bool>(set, 0xA008, bag, 405);
    ReadIntKey<bool>(set, 0xA009, bag, 406);
    // Six neighbouring values: 0xA00A goes to 407 and 0xA00F to 412. The items after them jump to
    // 417 and then back to 413 and 414.
    for (DWORD i = 0; i < 6; ++i)
        ReadFloatKey(set, 0xA00A + i, bag, 407 + LONG(i));
    ReadIntKey<bool>(set, 0xA010, bag, 417);
    ReadFloatKey(set, 0xA011, bag, 413);
    ReadFloatKey(set, 0xA012, bag, 414);
    return true;
}

// Applies the parts a set holds, in two stages: they are gathered in a bag of their own and handed
// to the form at the end. A false return therefore leaves the form as it was. An empty set is a
// success that changes nothing, and an absent part leaves the form's own value alone.
bool ShapeFormatFromParameterSet(PropertyBag& form, const CQelParameterSet& set)
{
    if (!set.Get()) return true;
    // A colour that does not convert would otherwise leave a part of the
    // format unset and the rest applied.
    if (HasMalformedColor(set)) return false;
    PropertyBagPtr result = FxNewBag();

    if (set->HasItem(0xA002)) {
        CQelParameterSet fillSet;
        // Unlike the parts below, a fill item that holds no nested set is not an error. It gives a
        // fill bag whose one entry is an empty image effects bag.
        const bool nested = ParamGetSubSet(set, 0xA002, fillSet);
        PropertyBagPtr fill = nested ? ParameterSetToBrushBag(fillSet) : FxNewBag();
        CQelParameterSet image, effects;
        // The picture effects lie three levels down: fill 0xA002, image 0xA006, effects 0xA00E.
        // The chain stops at the first level that is missing, so the later calls do not get a set
        // that was not filled.
        const bool path =
            nested && ParamGetSubSet(fillSet, 0xA006, image) && ParamGetSubSet(image, 0xA00E, effects);
        const PropertyBagPtr pictureEffects = path ? PictureEffectsFromParameterSet(effects) : FxNewBag();
        bool effectsSet = false;
        // With no effects set in the fill, an empty bag is stored under ImageEffects, so the fill
        // states that it has none. When the set is there but yields nothing, the key is left as
        // the brush reader made it.
        if (!path || pictureEffects->GetCount() > 0) {
            fill->SetValue<PropertyBagPtr>(BrushKey::ImageEffects, pictureEffects, PropertyStateAttached);
            effectsSet = true;
        }
        if (nested || effectsSet)
            result->SetValue<PropertyBagPtr>(FormBagKey::Fill, fill, PropertyStateAttached);
    }
    if (set->HasItem(0xA003)) {
        CQelParameterSet penSet;
        // An item that is there but is no nested set stops the whole conversion, also for the
        // effects, the flags and the placement below.
        if (!ParamGetSubSet(set, 0xA003, penSet)) return false;
        PropertyBagPtr pen = FxNewBag();
        ParameterSet::PenConverter().FromParameterSet(pen, penSet);
        // The line is stored even when no pen property was read, so a present but empty pen set
        // still reaches the form as an empty bag.
        result->SetValue<PropertyBagPtr>(FormBagKey::Line, pen, PropertyStateAttached);
    }
    if (set->HasItem(0xA004)) {
        CQelParameterSet effectSet;
        if (!ParamGetSubSet(set, 0xA004, effectSet)) return false;
        const PropertyBagPtr effects = EffectsFromParameterSet(effectSet);
        // Other than the line, flags and placement, effects that read as nothing are left out, and
        // the form keeps those it has.
        if (effects->GetCount() > 0)
            result->SetValue<PropertyBagPtr>(FormBagKey::Effects, effects, PropertyStateExplicit);
    }
    if (set->HasItem(0xA005)) {
        CQelParameterSet flagSet;
        if (!ParamGetSubSet(set, 0xA005, flagSet)) return false;
        PropertyBagPtr flags = FxNewBag();
        FormFlagsFromParameterSet(flagSet, *flags);
        result->SetValue<PropertyBagPtr>(FormBagKey::Locks, flags, PropertyStateExplicit);
    }
    // The placement has the lowest item number but is read last; the order has no effect on the
    // result, because the form sees nothing before the final loop.
    if (set->HasItem(0xA001)) {
        CQelParameterSet placementSet;
        if (!ParamGetSubSet(set, 0xA001, placementSet)) return false;
        PropertyBagPtr placement = FxNewBag();
        TransformFromParameterSet(placementSet, *placement);
        result->SetValue<PropertyBagPtr>(FormBagKey::Placement, placement, PropertyStateExplicit);
    }
    // Every part was read: only now does the form bag take them.
    for (LONG key :
         {FormBagKey::Fill, FormBagKey::Line, FormBagKey::Effects, FormBagKey::Locks, FormBagKey::Placement})
        if (result->Contains(key))
            form.SetValue<PropertyBagPtr>(key, result->GetValue<PropertyBagPtr>(key), result->GetState(key));
    return true;
}

} // namespace Qel::Shape
