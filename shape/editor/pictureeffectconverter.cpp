/*
 * Turns a picture's effect bag into a parameter set and back. Each effect has a pair of functions
 * for its own nested set, and the two picture-level functions join them: writing picks one mode
 * number from the slots the bag holds, and reading uses that number to choose which nested sets to
 * take and which removal keys to mark. Both directions have to agree on the mode numbers, the item
 * ids and the item types, so a change on one side needs the same change on the other.
 */
#include "shape/editor/pictureeffectconverter.h"

#include "foundation/params/qelparameterset.h"
#include "shape/editor/brushconverter.h"
#include "shape/editor/converterhelpers.h"
#include "shape/style/art.h"
#include "shape/style/color.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effect.h"

namespace Qel::Shape {

using Property::PropertyBag;
using Property::PropertyBagPtr;
using namespace ParameterSet;
namespace Key = EffectKey;

namespace {

// Gives an empty pointer both for an empty bag and for a missing key, so the writers below have a
// single case to test.
PropertyBagPtr PicNested(const PropertyBagPtr& bag, LONG key)
{
    return bag.IsEmpty() || !bag->HasValue(key) ? PropertyBagPtr() : bag->GetValue<PropertyBagPtr>(key);
}

// The nested set the writer made, stored under the item.
void PicStore(const CQelParameterSet& set, DWORD item, IQelParameterSet* nested)
{
    // A nested set that could not be made is left out, and the caller goes on with its other
    // items.
    if (nested) (void)set->SetSubSet(item, nested);
}

void PicMark(PropertyBag& bag, std::initializer_list<LONG> keys)
{
    // Attached, where the effect slots are set as explicit: the state keeps the markers apart from
    // real effects.
    for (LONG key : keys)
        bag.SetValue<bool>(key, true, Property::PropertyStateAttached);
}

bool PicInherited(const PropertyBag& bag, LONG key)
{
    // Asks for the state and not for a value, so it can answer for a slot that HasValue reports as
    // absent.
    return bag.GetState(key) == Property::PropertyStateMixed;
}

} // namespace

IQelParameterSet* AlphaModFixToParameterSet(const PropertyBagPtr& bag)
{
    CQelParameterSet set = MakeSet(AlphaModFixSetId);
    // An empty bag still gives a set, only without the amount.
    if (set.Get() && !bag.IsEmpty()) WriteFloatKey(*bag, Key::AlphaAmount, set, 0xA001, true);
    return set.Detach();
}

PropertyBagPtr AlphaModFixFromParameterSet(const CQelParameterSet& set)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    ReadFloatKey(set, 0xA001, *bag, Key::AlphaAmount, true);
    return bag;
}

IQelParameterSet* BiLevelToParameterSet(const PropertyBagPtr& bag)
{
    CQelParameterSet set = MakeSet(BiLevelSetId);
    if (set.Get() && !bag.IsEmpty()) WriteFloatKey(*bag, Key::Threshold, set, 0xA001);
    return set.Detach();
}

PropertyBagPtr BiLevelFromParameterSet(const CQelParameterSet& set)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    ReadFloatKey(set, 0xA001, *bag, Key::Threshold);
    return bag;
}

IQelParameterSet* DuotoneToParameterSet(const PropertyBagPtr& bag)
{
    CQelParameterSet set = MakeSet(DuotoneSetId);
    if (set.Get() && !bag.IsEmpty() && bag->HasValue(Key::DuotoneColor1) &&
        bag->HasValue(Key::DuotoneColor2)) {
        WriteColorKey(*bag, Key::DuotoneColor1, set, 0xA001);
        WriteColorKey(*bag, Key::DuotoneColor2, set, 0xA002);
    }
    return set.Detach();
}

PropertyBagPtr DuotoneFromParameterSet(const CQelParameterSet& set)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    // Reading does not insist on the pair as writing does; each colour is handled by itself.
    ReadColorKey(set, 0xA001, *bag, Key::DuotoneColor1);
    ReadColorKey(set, 0xA002, *bag, Key::DuotoneColor2);
    return bag;
}

IQelParameterSet* DuotoneEffectToParameterSet(const Duotone& effect)
{
    return DuotoneToParameterSet(effect.GetBag());
}

IQelParameterSet* LuminanceToParameterSet(const PropertyBagPtr& bag)
{
    CQelParameterSet set = MakeSet(LuminanceSetId);
    if (set.Get() && !bag.IsEmpty()) {
        WriteFloatKey(*bag, Key::Brightness, set, 0xA001);
        WriteFloatKey(*bag, Key::Contrast, set, 0xA002);
    }
    return set.Detach();
}

PropertyBagPtr LuminanceFromParameterSet(const CQelParameterSet& set)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    ReadFloatKey(set, 0xA001, *bag, Key::Brightness);
    ReadFloatKey(set, 0xA002, *bag, Key::Contrast);
    return bag;
}

IQelParameterSet* ArtToParameterSet(const PropertyBagPtr& bag)
{
    CQelParameterSet set = MakeSet(ArtSetId);
    if (!set.Get() || bag.IsEmpty()) return set.Detach();
    // Items run parallel to the keys: the style is 0xA001 and key ArtStyle + 2 goes to 0xA003. A
    // key put in the middle would shift the ids after it.
    for (LONG key = Key::ArtStyle; key <= Key::ArtLastParameter; ++key) {
        const DWORD item = DWORD(0xA001 + (key - Key::ArtStyle));
        // The key decides the item's type. ArtFromParameterSet has to branch the same way, or an
        // item would be read as another type than it was written.
        if (key == Key::ArtStyle)
            WriteIntKey<Art::Style>(*bag, key, set, item, kItemUnsigned);
        else if (key == Key::ArtTransparency)
            WriteFloatKey(*bag, key, set, item);
        else if (key == 960 || key == 965)
            WriteAngleKey(*bag, key, set, item);
        else
            WriteIntKey<uint32_t>(*bag, key, set, item, kItemUnsigned);
    }
    return set.Detach();
}

PropertyBagPtr ArtFromParameterSet(const CQelParameterSet& set)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    if (!HasItem(set, 0xA001)) return bag;
    for (LONG key = Key::ArtStyle; key <= Key::ArtLastParameter; ++key) {
        const DWORD item = DWORD(0xA001 + (key - Key::ArtStyle));
        if (key == Key::ArtStyle)
            ReadIntKey<Art::Style>(set, item, *bag, key);
        else if (key == Key::ArtTransparency)
            ReadFloatKey(set, item, *bag, key);
        else if (key == 960 || key == 965)
            ReadAngleKey(set, item, *bag, key);
        else
            ReadIntKey<uint32_t>(set, item, *bag, key);
    }
    return bag;
}

IQelParameterSet* PictureEffectsToParameterSet(const PropertyBagPtr& bag)
{
    CQelParameterSet set = MakeSet(PictureEffectsSetId);
    if (!set.Get()) return nullptr;
    // Mode 0 with the no-art flag: read back, this marks RemoveArt and nothing else.
    if (bag.IsEmpty()) {
        ParamSetInt(set, 0xA001, 0, kItemUnsigned);
        ParamSetInt(set, 0xA008, 1, kItemUnsigned);
        return set.Detach();
    }
    if (bag->HasValue(Key::AlphaModFixSlot))
        PicStore(set, 0xA002, AlphaModFixToParameterSet(PicNested(bag, Key::AlphaModFixSlot)));

    // Mode 0 stands until an effect is found. The first slot present wins, so a bag with both
    // greyscale and bi-level is written as mode 2 and the bi-level threshold is not stored.
    int mode = 0;
    if (bag->HasValue(Key::GrayscaleSlot)) {
        ParamSetInt(set, 0xA006, 1, kItemValue);
        mode = 2;
    } else if (bag->HasValue(Key::DuotoneSlot)) {
        PicStore(set, 0xA005, DuotoneToParameterSet(PicNested(bag, Key::DuotoneSlot)));
        mode = 3;
    } else if (bag->HasValue(Key::BiLevelSlot)) {
        PicStore(set, 0xA003, BiLevelToParameterSet(PicNested(bag, Key::BiLevelSlot)));
        mode = 4;
    }
    // Luminance is stored beside any mode, but it decides the mode only when none of the three
    // slots above did.
    if (bag->HasValue(Key::LuminanceSlot)) {
        IQelParameterSet* luminance = LuminanceToParameterSet(PicNested(bag, Key::LuminanceSlot));
        PicStore(set, 0xA007, luminance);
        if (mode == 0) {
            mode = 5;
            CQelParameterSet written(luminance);
            // Brightness 0 with contrast 0 gives mode 1, while brightness 0.2 with contrast 0
            // keeps mode 5. If one of the other slots is in the mixed state, the mode goes back to
            // 0, for which the reader marks no colour removals.
            if (HasItem(written, 0xA001) && HasItem(written, 0xA002) &&
                ParamGetFloat(written, 0xA001) == 0.0f && ParamGetFloat(written, 0xA002) == 0.0f) {
                const bool inherited = PicInherited(*bag, Key::GrayscaleSlot) ||
                                       PicInherited(*bag, Key::DuotoneSlot) ||
                                       PicInherited(*bag, Key::BiLevelSlot);
                mode = inherited ? 0 : 1;
            }
        }
    }
    ParamSetInt(set, 0xA001, mode, kItemUnsigned);
    if (bag->HasValue(Key::ArtSlot))
        PicStore(set, 0xA009, ArtToParameterSet(PicNested(bag, Key::ArtSlot)));
    else
        ParamSetInt(set, 0xA008, 1, kItemUnsigned);
    return set.Detach();
}

PropertyBagPtr PictureEffectsFromParameterSet(const CQelParameterSet& set)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    if (!set.Get()) return bag;
    // Tells whether the nested set was there, so that modes 3 and 4 mark removals only when they
    // have an effect to put in place.
    auto nested = [&](DWORD item, PropertyBagPtr (*read)(const CQelParameterSet&), LONG key) {
        CQelParameterSet sub;
        if (!ParamGetSubSet(set, item, sub)) return false;
        bag->SetValue<PropertyBagPtr>(key, read(sub), Property::PropertyStateExplicit);
        return true;
    };
    nested(0xA002, AlphaModFixFromParameterSet, Key::AlphaModFixSlot);
    switch (ParamGetInt(set, 0xA001)) {
    case 1:
        // The luminance set written with mode 1 is still read after the switch, so its two zero
        // amounts reach the bag too.
        PicMark(*bag, {Key::RemoveBiLevel, Key::RemoveGrayscale, Key::ResetLuminance, Key::RemoveDuotone});
        break;
    case 2:
        if (ParamGetInt(set, 0xA006) != 0) {
            // An empty bag is enough, because the writer only asks whether the slot has a value.
            bag->SetValue<PropertyBagPtr>(Key::GrayscaleSlot, PropertyBag::CreateShared(true),
                                          Property::PropertyStateExplicit);
            PicMark(*bag, {Key::RemoveBiLevel, Key::RemoveDuotone});
        }
        break;
    case 3:
        if (nested(0xA005, DuotoneFromParameterSet, Key::DuotoneSlot))
            PicMark(*bag, {Key::RemoveBiLevel, Key::RemoveGrayscale});
        break;
    case 4:
        if (nested(0xA003, BiLevelFromParameterSet, Key::BiLevelSlot))
            PicMark(*bag, {Key::RemoveGrayscale, Key::RemoveDuotone});
        break;
    case 5:
        // ResetLuminance is not marked here, as the luminance set read after the switch carries
        // the amounts.
        PicMark(*bag, {Key::RemoveBiLevel, Key::RemoveGrayscale, Key::RemoveDuotone});
        break;
    default:
        break;
    }
    nested(0xA007, LuminanceFromParameterSet, Key::LuminanceSlot);
    if (ParamGetInt(set, 0xA008) != 0) {
        PicMark(*bag, {Key::RemoveArt});
    } else {
        CQelParameterSet art;
        // An art set without a style gives no slot at all, not a slot with an empty bag.
        if (ParamGetSubSet(set, 0xA009, art) && HasItem(art, 0xA001))
            bag->SetValue<PropertyBagPtr>(Key::ArtSlot, ArtFromParameterSet(art),
                                          Property::PropertyStateExplicit);
    }
    return bag;
}

} // namespace Qel::Shape
