// Pens, shape effects, picture effects, picture fills and whole shape
// formats as parameter sets, in both directions.
#include "shape/editor/effectconverter.h"

#include "foundation/params/qelparameterset.h"
#include "shape/core/degree.h"
#include "shape/core/rectalignstyle.h"
#include "shape/core/tilestyle.h"
#include "shape/editor/brushconverter.h"
#include "shape/editor/converterhelpers.h"
#include "shape/editor/pictureeffectconverter.h"
#include "shape/editor/shapeuiengine.h"
#include "shape/form/formbag.h"
#include "shape/render/imagesource.h"
#include "shape/render/rendercolor.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/effect.h"
#include "shape/style/pen.h"
#include "shape/style/style.h"

#include <gtest/gtest.h>

namespace Qel::Shape {
namespace {

using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyStateExplicit;
namespace FxKey = EffectKey;

// Takes over the reference that comes with a converter's raw result, so the set is released with
// the holder. A set that is handed on to another set must not go through here without a Detach.
CQelParameterSet Own(IQelParameterSet* set)
{
    CQelParameterSet holder;
    holder.Attach(set);
    return holder;
}

PropertyBagPtr NewBag()
{
    return PropertyBag::CreateShared(true);
}

// Builds the bag that sits in an effect's slot. The values are stored as explicit ones, as if set
// on the picture itself.
PropertyBagPtr FxNested(std::initializer_list<std::pair<LONG, float>> floats)
{
    PropertyBagPtr bag = NewBag();
    for (const auto& [key, value] : floats)
        bag->SetValue<float>(key, value, PropertyStateExplicit);
    return bag;
}

// A filled slot is what makes an effect present; even an empty nested bag counts, as the greyscale
// cases show.
void Put(PropertyBag& bag, LONG key, const PropertyBagPtr& nested)
{
    bag.SetValue<PropertyBagPtr>(key, nested, PropertyStateExplicit);
}

// The colour mode is not stored in the bag but worked out from the slots that are filled, so the
// cases also fix which effect wins when several are there.
TEST(PictureEffectConverter, ColourModeFromTheEffectsPresent)
{
    struct Case
    {
        const char* name;
        std::function<void(PropertyBag&)> fill;
        LONG mode;
    };
    // Shared by two cases: alone it gives mode 3, below a greyscale effect it is passed over and
    // mode 2 results.
    PropertyBagPtr duotone = NewBag();
    duotone->SetValue<Color>(FxKey::DuotoneColor1, Color::FromRgb(0, 0, 0), PropertyStateExplicit);
    duotone->SetValue<Color>(FxKey::DuotoneColor2, Color::FromScheme(4), PropertyStateExplicit);
    const Case cases[] = {
        {"greyscale over duotone",
         [&](PropertyBag& b) { Put(b, FxKey::GrayscaleSlot, NewBag()), Put(b, FxKey::DuotoneSlot, duotone); },
         2},
        {"duotone", [&](PropertyBag& b) { Put(b, FxKey::DuotoneSlot, duotone); }, 3},
        {"black and white",
         [&](PropertyBag& b) {
             Put(b, FxKey::BiLevelSlot, FxNested({{FxKey::Threshold, 0.5f}}));
         },
         4},
        {"automatic",
         [&](PropertyBag& b) {
             // A luminance effect that changes nothing still counts: brightness 0 and contrast 0
             // give mode 1, while an empty bag gives 0.
             Put(b, FxKey::LuminanceSlot, FxNested({{FxKey::Brightness, 0}, {FxKey::Contrast, 0}}));
         },
         1},
        {"adjusted",
         [&](PropertyBag& b) {
             // One value other than 0 is enough to turn automatic into adjusted, mode 5.
             Put(b, FxKey::LuminanceSlot, FxNested({{FxKey::Brightness, 0.2f}, {FxKey::Contrast, 0}}));
         },
         5},
        {"inherited greyscale",
         [&](PropertyBag& b) {
             Put(b, FxKey::LuminanceSlot, FxNested({{FxKey::Brightness, 0}, {FxKey::Contrast, 0}}));
             Put(b, FxKey::GrayscaleSlot, NewBag());
             // Marking the slot as mixed takes the answer back to 0. Neither the greyscale's 2 nor
             // the 1 that the zero luminance gives by itself may come out.
             b.MarkMixed(FxKey::GrayscaleSlot);
         },
         0},
        {"nothing", [](PropertyBag&) {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropertyBagPtr bag = NewBag();
        c.fill(*bag);
        const CQelParameterSet set = Own(PictureEffectsToParameterSet(bag));
        EXPECT_EQ(ParamGetInt(set, 0xA001), c.mode);
        // The duotone set is written for mode 3 alone. In the first case the bag holds a duotone
        // as well, yet the item must be absent because greyscale won.
        EXPECT_EQ(set->HasItem(0xA005) != 0, c.mode == 3);
        EXPECT_EQ(ParamGetInt(set, 0xA008), 1); // no artistic effect
    }
}

TEST(PictureEffectConverter, ReadingBackSetsTheMarkersOfTheMode)
{
    PropertyBagPtr bag = NewBag();
    Put(*bag, FxKey::AlphaModFixSlot, FxNested({{FxKey::AlphaAmount, 0.8f}}));
    const CQelParameterSet set = Own(PictureEffectsToParameterSet(bag));
    CQelParameterSet alpha;
    ASSERT_TRUE(ParamGetSubSet(set, 0xA002, alpha));
    // The bag holds opacity and the set holds transparency, so 0.8 is written as 1 - 0.8 = 0.2 and
    // turned round again on reading.
    EXPECT_FLOAT_EQ(ParamGetFloat(alpha, 0xA001), 0.2f);
    const PropertyBagPtr back = PictureEffectsFromParameterSet(set);
    EXPECT_FLOAT_EQ(
        back->GetValue<PropertyBagPtr>(FxKey::AlphaModFixSlot)->GetValue<float>(FxKey::AlphaAmount), 0.8f);
    // The set says that there is no artistic effect, which reads back as an order to remove one
    // and not as silence.
    EXPECT_TRUE(back->GetValue<bool>(FxKey::RemoveArt));

    // Mode 3 without its duotone set, mode 2 without its flag: nothing.
    const CQelParameterSet bare = Own(CreateParameterSet(ParameterSet::PictureEffectsSetId));
    // A mode whose data is missing must leave the bag empty, without even a removal marker;
    // otherwise a half-filled set would strip the picture's present colours.
    for (LONG mode : {3, 2}) {
        ParamSetInt(bare, 0xA001, mode, PARAM_ULONG);
        ParamSetInt(bare, 0xA006, 0, PARAM_UINT8);
        EXPECT_EQ(PictureEffectsFromParameterSet(bare)->GetCount(), 0u) << mode;
    }
    // The same set is used again with only the mode changed. Automatic has no effect of its own to
    // store, so it reads as markers that clear the other colour effects.
    ParamSetInt(bare, 0xA001, 1, PARAM_ULONG);
    const PropertyBagPtr automatic = PictureEffectsFromParameterSet(bare);
    for (LONG marker :
         {FxKey::RemoveBiLevel, FxKey::RemoveGrayscale, FxKey::ResetLuminance, FxKey::RemoveDuotone})
        EXPECT_TRUE(automatic->GetValue<bool>(marker));

    // A duotone with one colour gives an empty duotone set.
    PropertyBagPtr half = NewBag();
    half->SetValue<Color>(FxKey::DuotoneColor1, Color::FromRgb(1, 2, 3), PropertyStateExplicit);
    EXPECT_EQ(Own(DuotoneToParameterSet(half))->GetCount(), 0);
}

TEST(EffectConverter, ShadowsSkewsAndSoftEdges)
{
    // No inner flag: no items at all.
    PropertyBagPtr loose = NewBag();
    // The blur radius alone does not make a shadow: without the flag nobody can tell inner from
    // outer, so the radius is not written either.
    loose->SetValue<float>(FxKey::BlurRadius, 5.0f, PropertyStateExplicit);
    EXPECT_EQ(Own(ShadowToParameterSet(loose))->GetCount(), 0);

    // The gallery's perspective shadow round trips; its skew 335 travels as -25.
    const Memory::SharePtr<Effect> shadow = ShapeUIEngine::Instance()->GetShadow(1, 2);
    const CQelParameterSet set = Own(ShadowEffectToParameterSet(shadow.Get()));
    // The item is present with 0, which marks an outer shadow; reading needs it to choose the
    // effect's type.
    EXPECT_EQ(ParamGetInt(set, 0xA001), 0);
    EXPECT_FLOAT_EQ(ParamGetFloat(set, 0xA008), -25.0f);
    EXPECT_FLOAT_EQ(ParamGetFloat(set, 0xA002), 0.5f);
    const Memory::SharePtr<Effect> back = ShadowEffectFromParameterSet(set);
    ASSERT_FALSE(back.IsEmpty());
    EXPECT_EQ(back->GetType(), EffectType::OuterShadow);
    // Degrees are compared after the round trip, so the skew stored as -25 has to come back as
    // 335.
    for (LONG key : {FxKey::SkewX, FxKey::Direction})
        EXPECT_FLOAT_EQ(back->GetBag()->GetValue<Util::Degree>(key).Value(),
                        shadow->GetBag()->GetValue<Util::Degree>(key).Value());
    EXPECT_FLOAT_EQ(back->GetBag()->GetValue<float>(FxKey::ScaleY), 0.25f);

    // An inner shadow carries no outer items, and reading ignores them.
    const CQelParameterSet inner =
        Own(ShadowEffectToParameterSet(ShapeUIEngine::Instance()->GetShadow(0, 1).Get()));
    for (DWORD item = 0xA007; item <= 0xA00C; ++item)
        EXPECT_FALSE(inner->HasItem(item)) << item;
    // An outer item is planted in the inner shadow's set by hand. Reading has to go by the inner
    // flag and not by the items it happens to find.
    ParamSetInt(inner, 0xA007, 3, PARAM_UINT8);
    EXPECT_FALSE(ShadowFromParameterSet(inner)->Contains(FxKey::Alignment));

    // Skews by the skew rule.
    for (const auto& [degrees, stored] : {std::pair{300.0f, -60.0f}, {200.0f, 200.0f}}) {
        PropertyBagPtr bag = NewBag();
        bag->SetValue<Util::Degree>(FxKey::SkewX, Util::Degree(degrees), PropertyStateExplicit);
        const CQelParameterSet reflection = Own(ReflectionToParameterSet(bag));
        EXPECT_FLOAT_EQ(ParamGetFloat(reflection, 0xA005), stored);
        EXPECT_FLOAT_EQ(ReflectionFromParameterSet(reflection)->GetValue<Util::Degree>(FxKey::SkewX).Value(),
                        degrees);
    }

    // The soft edge's radius travels under 0x8001 only.
    const CQelParameterSet edge = Own(SoftEdgeToParameterSet(FxNested({{FxKey::SoftEdgeRadius, 5}})));
    EXPECT_FLOAT_EQ(ParamGetFloat(edge, 0x8001), 5.0f);
    // The same radius under 0xA001, the number where other sets begin, must not be taken for the
    // soft edge's.
    const CQelParameterSet wrong = Own(CreateParameterSet(ParameterSet::SoftEdgeSetId));
    ParamSetFloat(wrong, 0xA001, 5.0f);
    EXPECT_FALSE(SoftEdgeFromParameterSet(wrong)->Contains(FxKey::SoftEdgeRadius));
}

TEST(EffectConverter, PensContainersAndStyles)
{
    PropertyBagPtr pen = NewBag();
    pen->SetValue<float>(PenKey::Width, 12700.0f, PropertyStateExplicit);
    pen->SetValue<float>(PenKey::MiterLimit, 8.0f, PropertyStateExplicit);
    pen->SetValue<Render::ArrowStyle>(PenKey::TailArrow, Render::ArrowStyle(2), PropertyStateExplicit);
    const CQelParameterSet set = Own(CreateParameterSet(0x8005));
    ParameterSet::PenConverter converter;
    EXPECT_TRUE(converter.ToParameterSet(set, pen));
    // The miter limit works in one direction here: this pen's 8 is not written, but a set that
    // carries the item is read, as the value put in by hand below shows.
    EXPECT_FALSE(set->HasItem(0xA006));
    EXPECT_EQ(ParamGetInt(set, 0xA009), 2);
    ParamSetFloat(set, 0xA006, 8.0f);
    PropertyBagPtr read = NewBag();
    // A stray key put in beforehand: reading replaces the whole content of the bag, so a caller
    // cannot count on keeping earlier values.
    read->SetValue<float>(999, 1.0f, PropertyStateExplicit);
    EXPECT_TRUE(converter.FromParameterSet(read, set));
    EXPECT_FALSE(read->Contains(999));
    EXPECT_FLOAT_EQ(read->GetValue<float>(PenKey::MiterLimit), 8.0f);
    EXPECT_EQ(read->GetValue<Render::ArrowStyle>(PenKey::TailArrow), 2);

    // Removing the shadow wins over a shadow in the same container.
    const CQelParameterSet container = Own(CreateParameterSet(0x8019));
    ParamSetInt(container, 0xA005, 1, PARAM_UINT8);
    // SetSubSet takes over the reference of the new set, which is why the raw result is passed on
    // without Own.
    EXPECT_TRUE(container->SetSubSet(
        0xA009, ShadowEffectToParameterSet(ShapeUIEngine::Instance()->GetShadow(0, 0).Get())));
    const PropertyBagPtr effects = EffectsFromParameterSet(container);
    // Exactly the two markers and no shadow slot. The one removal flag does not say which kind of
    // shadow is meant, so it clears both.
    EXPECT_EQ(effects->GetCount(), 2u);
    EXPECT_TRUE(effects->GetValue<bool>(FxKey::RemoveInnerShadow));
    EXPECT_TRUE(effects->GetValue<bool>(FxKey::RemoveOuterShadow));

    // A style with only the line index has no line reference.
    const CQelParameterSet style = Own(CreateParameterSet(0x801A));
    // The line gets its index but no colour, and a reference needs both. The fill below gets index
    // 1 under 0xA003 and its colour under 0xA004, so it becomes one.
    ParamSetInt(style, 0xA001, 2, PARAM_UINT8);
    const CQelParameterSet fillColor = Own(CreateParameterSet(ParameterSet::ColorSetId));
    ColorToParameterSet(Color::FromScheme(4), fillColor);
    ParamSetInt(style, 0xA003, 1, PARAM_UINT8);
    EXPECT_TRUE(style->SetSubSet(0xA004, fillColor.Get()));
    // The style set has taken over a reference that fillColor still holds and will release. This
    // adds the second one, without which the colour set would be released twice.
    fillColor->AddRef();
    const std::unique_ptr<Style> made = StyleFromParameterSet(style);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetLineRef(), nullptr);
    ASSERT_NE(made->GetFillRef(), nullptr);
    EXPECT_EQ(made->GetFillRef()->idx, 1);
}

TEST(EffectConverter, AShapeFormatIsTakenWholeOrNotAtAll)
{
    // Makes a fill set by way of a brush bag, so that its nesting is the converter's own. The
    // caller gets an owner and has to Detach it before handing the set to a format.
    auto solidFill = [](const Color& color) {
        PropertyBagPtr fill = NewBag();
        fill->SetValue<Brush::Type>(BrushKey::Type, Brush::kSolid, Property::PropertyStateAttached);
        fill->SetValue<Color>(BrushKey::SolidColor, color, PropertyStateExplicit);
        return Own(BrushBagToParameterSet(fill));
    };
    // A good format: fill, line and an empty effect container (no key 104).
    const CQelParameterSet format = Own(CreateParameterSet(0x801B));
    EXPECT_TRUE(format->SetSubSet(0xA002, solidFill(Color::FromRgb(10, 20, 30)).Detach()));
    // Both parts are created empty in place. An empty line set still puts a line into the form
    // bag, while an empty effect container puts nothing there.
    format->CreateSubSet(0xA003, 0x8005);
    format->CreateSubSet(0xA004, 0x8019);
    PropertyBag form(true);
    EXPECT_TRUE(ShapeFormatFromParameterSet(form, format));
    ASSERT_TRUE(form.HasValue(FormBagKey::Fill));
    EXPECT_EQ(form.GetValue<PropertyBagPtr>(FormBagKey::Fill)->GetValue<Color>(BrushKey::SolidColor),
              Color::FromRgb(10, 20, 30));
    EXPECT_TRUE(form.Contains(FormBagKey::Line));
    EXPECT_FALSE(form.Contains(FormBagKey::Effects));

    // A colour set lacking a value item, or a part that is not a set: false,
    // and the form bag gets nothing (no black fill, no half format).
    const CQelParameterSet broken = Own(CreateParameterSet(0x801B));
    CQelParameterSet fill = solidFill(Color::FromRgb(10, 20, 30));
    CQelParameterSet solid, colour;
    // Goes down from the fill to its solid part and on to the colour. These are the nested sets
    // themselves and not copies, so taking an item out of the colour also changes the fill.
    ASSERT_TRUE(ParamGetSubSet(fill, 0xA003, solid));
    ASSERT_TRUE(ParamGetSubSet(solid, 0xA002, colour));
    colour->RemoveItem(0xA007);
    // As a fill alone it makes no brush (rather than one without colour).
    EXPECT_TRUE(CreateBrushFromParameterSet(fill).IsEmpty());
    // Detach empties the holder, so the check of the fill on its own has to come first.
    EXPECT_TRUE(broken->SetSubSet(0xA002, fill.Detach()));
    PropertyBag untouched(true);
    // The search has to go down through the levels: the damaged colour lies below the format's
    // fill and its solid part.
    EXPECT_TRUE(ParameterSet::HasMalformedColor(broken));
    EXPECT_FALSE(ShapeFormatFromParameterSet(untouched, broken));
    EXPECT_EQ(untouched.GetCount(), 0u);

    // Here the fill is good and only the line is wrong. The good fill must not reach the bag
    // either, so all parts have to be checked before the first one is written.
    const CQelParameterSet partial = Own(CreateParameterSet(0x801B));
    EXPECT_TRUE(partial->SetSubSet(0xA002, solidFill(Color::FromRgb(1, 1, 1)).Detach()));
    ParamSetInt(partial, 0xA003, 1, PARAM_UINT8); // a line that is not a set
    // The bag from the failed call above is used again; its count of 0 now covers both refusals.
    EXPECT_FALSE(ShapeFormatFromParameterSet(untouched, partial));
    EXPECT_EQ(untouched.GetCount(), 0u);
}

TEST(ImageBrushConverter, PicturesTravelByPathAndAreNeverFetched)
{
    // A web address becomes a linked source that is not downloaded.
    const CQelParameterSet set = Own(CreateParameterSet(ParameterSet::ImageSetId));
    ParamSetInt(set, 0xA001, 1, PARAM_UINT8);
    ParamSetString(set, 0xA003, u"http://127.0.0.1:9/picture.png");
    ParamSetInt(set, 0xA005, 0, PARAM_UINT8);
    // The converter only records where the picture is. Reading a set must therefore work without a
    // network and must not wait for one.
    const PropertyBagPtr bag = ParameterSet::ImageBrushConverter().FromParameterSet(set);
    ASSERT_TRUE(bag->HasValue(BrushKey::ImageSource));
    const Render::ImageSourcePtr& source = bag->GetValue<Render::ImageSourcePtr>(BrushKey::ImageSource);
    ASSERT_TRUE(source.Get());
    EXPECT_EQ(source->GetPath(), CQelStringW(u"http://127.0.0.1:9/picture.png"));
    EXPECT_FALSE(source->IsEmbedded());
    // Having no byte object and having an empty one both count as not loaded.
    EXPECT_TRUE(source->GetBytes().IsEmpty() || source->GetBytes()->GetSize() == 0);

    // And back: origin 1 with the path; the tiling group is complete or absent.
    bag->SetValue<Render::TileStyle>(BrushKey::ImageTileStyle, Render::TileNone, PropertyStateExplicit);
    const CQelParameterSet written = Own(ParameterSet::ImageBrushConverter().ToParameterSet(bag));
    EXPECT_EQ(ParamGetInt(written, 0xA001), 1);
    EXPECT_EQ(CQelStringW(ParamGetString(written, 0xA003)), CQelStringW(u"http://127.0.0.1:9/picture.png"));
    EXPECT_FALSE(written->HasItem(0xA006)); // stretched without a fill rectangle
    // The bag is filled step by step from here on, so the order matters. With a tile style and one
    // offset the group is incomplete, and the tile style is left out too.
    bag->SetValue<Render::TileStyle>(BrushKey::ImageTileStyle, Render::TileNoFlip, PropertyStateExplicit);
    bag->SetValue<float>(BrushKey::ImageOffsetX, 1, PropertyStateExplicit);
    EXPECT_FALSE(Own(ParameterSet::ImageBrushConverter().ToParameterSet(bag))->HasItem(0xA006));
    // Completes the group: tile style, two offsets, two scales and the alignment make six values,
    // which fill the six items 0xA006 to 0xA00B.
    for (LONG key : {BrushKey::ImageOffsetY, BrushKey::ImageScaleX, BrushKey::ImageScaleY})
        bag->SetValue<float>(key, 1, PropertyStateExplicit);
    bag->SetValue<Render::RectAlignStyle>(BrushKey::ImageAlignment, Render::kRectAlignCenter,
                                          PropertyStateExplicit);
    const CQelParameterSet tiled = Own(ParameterSet::ImageBrushConverter().ToParameterSet(bag));
    for (DWORD item = 0xA006; item <= 0xA00B; ++item)
        EXPECT_TRUE(tiled->HasItem(item)) << item;
    // The alignment is the last item of the group, so a shift in the numbering would show here.
    EXPECT_EQ(ParamGetInt(tiled, 0xA00B), Render::kRectAlignCenter);
}

} // namespace
} // namespace Qel::Shape
