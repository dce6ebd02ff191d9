/*
 * Checks the effects of a shape: what they keep in their property bags, how they are written out
 * and read back, how colours are resolved, and what they become for drawing. An export puts a
 * nested bag under the effect's slot in an outer bag; tests change that nested bag and import the
 * outer one into another effect. Keys carry a state number beside their value, and many checks are
 * about the state alone. CreateRenderEffect is the last step and gives null when there is nothing
 * to draw.
 */
#include "shape/style/effect.h"

#include "shape/effects/imageeffect.h"
#include "shape/style/art.h"
#include "shape/style/coloreffects.h"
#include "shape/style/filloverlay.h"
#include "shape/style/glow.h"
#include "shape/style/shadow.h"
#include "shape/style/solidbrush.h"
#include "tests/shape/style/colortestcontext.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;
using Qel::Property::PropertyKey;
using Qel::Util::Degree;
namespace Key = EffectKey;

namespace {

PropertyBagPtr Fresh()
{
    return PropertyBag::CreateShared(true);
}

// The nested bag is shared with the outer one, not copied: tests write through the returned
// pointer and then import the outer bag, expecting the change to arrive.
PropertyBagPtr EffectNested(const PropertyBagPtr& bag, LONG slot)
{
    return bag->GetValue<PropertyBagPtr>(slot);
}

// Null when the effect is of another class or is itself null. The pointer stays owned by the
// unique_ptr passed in, so that one has to outlive it.
template <class R>
const R* As(const std::unique_ptr<Render::ImageEffect>& effect)
{
    return dynamic_cast<const R*>(effect.get());
}

} // namespace

TEST(Effect, TypesSlotKeysAndDefaultFactory)
{
    struct Case
    {
        int32_t type;
        LONG slot;
    };
    // Types 3002 and 1006 share slot 900. The slot number is therefore not enough to find the
    // type, and KeyToEffectType has to look into the nested bag for these two.
    const Case cases[] = {{1000, 801}, {1001, 802}, {1002, 803}, {1003, 804}, {1004, 805},
                          {1005, 806}, {1007, 807}, {2001, 800}, {2003, 902}, {3001, 901},
                          {3003, 903}, {3002, 900}, {1006, 900}};
    for (const Case& c : cases) {
        SharePtr<Effect> effect = CreateDefaultEffect(c.type);
        // Stops the test on an empty pointer, because the next lines dereference it.
        ASSERT_FALSE(effect.IsEmpty()) << c.type;
        EXPECT_EQ(effect->GetType(), c.type);
        PropertyBagPtr bag = Fresh();
        effect->ExportProperties(bag);
        ASSERT_TRUE(bag->Contains(c.slot)) << c.type;
        EXPECT_EQ(KeyToEffectType(bag, c.slot), c.type);
        // A default effect survives its own export and import unchanged.
        SharePtr<Effect> again = CreateDefaultEffect(c.type);
        again->ImportProperties(bag);
        EXPECT_TRUE(again->Equals(*effect)) << c.type;
    }
    // Unknown numbers give an empty pointer, also 2002, which lies between two valid types.
    EXPECT_TRUE(CreateDefaultEffect(999).IsEmpty());
    EXPECT_TRUE(CreateDefaultEffect(2002).IsEmpty());

    PropertyBagPtr any = Fresh();
    // The bag is empty here. Slot 801 belongs to one type and is answered from the number alone,
    // while 900 needs the shadow bag to tell outer from inner. A key that also has a name is no
    // slot, even with the number 801.
    EXPECT_EQ(KeyToEffectType(any, 801), 1000);
    EXPECT_EQ(KeyToEffectType(any, 808), 0);
    EXPECT_EQ(KeyToEffectType(any, 900), 0); // no shadow bag
    EXPECT_EQ(KeyToEffectType(any, PropertyKey(801, u"named")), 0);
}

TEST(Effect, ClassOrderAndEquality)
{
    // By class name: AlphaModFix < Art < BiLevel < ... < Reflection < SoftEdge.
    const int32_t byName[] = {2001, 1007, 1000, 1001, 1002, 1005, 3001, 1003, 1006, 1004, 3002, 3003, 2003};
    // Comparing neighbours gives 12 pairs for the 13 types. The bound is written as i + 1 so that
    // the second index stays inside the array.
    for (size_t i = 0; i + 1 < std::size(byName); ++i) {
        SharePtr<Effect> a = CreateDefaultEffect(byName[i]);
        SharePtr<Effect> b = CreateDefaultEffect(byName[i + 1]);
        EXPECT_TRUE(a->Less(*b)) << byName[i];
        EXPECT_FALSE(b->Less(*a)) << byName[i];
        EXPECT_TRUE(a->NotEquals(*b));
    }
    Glow a(Color::FromRgb(1, 2, 3), 10.0f);
    Glow b(Color::FromRgb(1, 2, 3), 20.0f);
    EXPECT_FALSE(a.Equals(b));
    // Both are of one class and differ in radius, so exactly one must come before the other. Which
    // one is left open.
    EXPECT_NE(a.Less(b), b.Less(a));
    EXPECT_TRUE(a.Equals(*a.Clone()));
}

TEST(Effect, ShadowExportMarksItsKind)
{
    OuterShadow outer;
    PropertyBagPtr bag = Fresh();
    outer.ExportProperties(bag);
    PropertyBagPtr shadow = EffectNested(bag, Key::ShadowSlot);
    // Two groups of states in one export: the plain shadow values carry 2, whereas skews, scales
    // and the flag that tells the kind carry 5.
    for (LONG key : {Key::BlurRadius, Key::Direction, Key::Distance, Key::Alignment, Key::RotateWithShape})
        EXPECT_EQ(shadow->GetState(key), 2) << key;
    for (LONG key : {Key::SkewX, Key::SkewY, Key::ScaleX, Key::ScaleY, Key::ShadowIsInner})
        EXPECT_EQ(shadow->GetState(key), 5) << key;
    EXPECT_FALSE(shadow->GetValue<bool>(Key::ShadowIsInner));
    // A default shadow has no colour, so the export leaves out both the colour and its alpha
    // instead of writing a substitute.
    EXPECT_FALSE(shadow->Contains(Key::ShadowColor));
    EXPECT_FALSE(shadow->Contains(Key::ShadowAlpha));
    EXPECT_EQ(KeyToEffectType(bag, Key::ShadowSlot), EffectType::OuterShadow);

    // Skews and scales come in through the setters, with state 5.
    shadow->SetValue<Degree>(Key::SkewX, Degree(10.0f), 1);
    OuterShadow imported;
    imported.ImportProperties(bag);
    EXPECT_EQ(imported.GetBag()->GetValue<Degree>(Key::SkewX), Degree(10.0f));
    EXPECT_EQ(imported.GetBag()->GetState(Key::SkewX), 5);

    // A shadow bag without its kind imports no shadow; the other kind neither.
    shadow->Remove(Key::ShadowIsInner);
    EXPECT_EQ(KeyToEffectType(bag, Key::ShadowSlot), 0);
    InnerShadow inner;
    // False marks the bag as an outer shadow, so the inner shadow has to refuse it. The copy is
    // taken before the import because the import changes the effect in place.
    shadow->SetValue<bool>(Key::ShadowIsInner, false, 5);
    SharePtr<Effect> before = SharePtr<Effect>::Adopt(inner.Clone());
    inner.ImportProperties(bag);
    EXPECT_TRUE(inner.Equals(*before));
}

TEST(Effect, OuterThenInnerShadowOfTwoFormsIsMixed)
{
    OuterShadow outer(Color::FromRgb(0, 0, 0), 1.0f, Degree(0.0f), 2.0f, true);
    InnerShadow inner(Color::FromRgb(0, 0, 0), 1.0f, Degree(0.0f), 2.0f);
    PropertyBagPtr target = Fresh();
    // The casts give both pointers the common base type, which the braced list needs to have a
    // single element type.
    for (const Effect* e : {static_cast<const Effect*>(&outer), static_cast<const Effect*>(&inner)}) {
        PropertyBagPtr one = Fresh();
        e->ExportProperties(one);
        target->MergeFrom(*one);
    }
    // The two exports disagree on ShadowIsInner, and merging turns the key's state into 3. With
    // the kind undecided the slot names no type, so the answer is 0 and not the type of whichever
    // shadow was merged last.
    EXPECT_EQ(EffectNested(target, Key::ShadowSlot)->GetState(Key::ShadowIsInner), 3);
    EXPECT_EQ(KeyToEffectType(target, Key::ShadowSlot), 0);

    // An inner shadow ignores what only an outer shadow takes.
    PropertyBagPtr bag = Fresh();
    inner.ExportProperties(bag);
    PropertyBagPtr nested = EffectNested(bag, Key::ShadowSlot);
    nested->SetValue<Qel::Shape::Render::RectAlignStyle>(Key::Alignment, Render::kRectAlignTop, 1);
    nested->SetValue<bool>(Key::RotateWithShape, false, 1);
    // Distance is the counterpart to the two ignored keys: its 7 must arrive, which proves that
    // the import ran and did not simply reject the whole bag.
    nested->SetValue<float>(Key::Distance, 7.0f, 1);
    InnerShadow target2;
    target2.ImportProperties(bag);
    EXPECT_FALSE(target2.GetBag()->Contains(Key::Alignment));
    EXPECT_FALSE(target2.GetBag()->Contains(Key::RotateWithShape));
    EXPECT_EQ(target2.GetBag()->GetValue<float>(Key::Distance), 7.0f);
    // The source bag is left as it was.
    EXPECT_TRUE(nested->Contains(Key::Alignment));
    EXPECT_TRUE(nested->Contains(Key::ShadowColor));
}

TEST(Effect, GlowColourRoundTripsWithItsAlpha)
{
    Glow glow(Color(10, 20, 30, 0.6f), 5.0f);
    PropertyBagPtr bag = Fresh();
    glow.ExportProperties(bag);
    PropertyBagPtr nested = EffectNested(bag, Key::GlowSlot);
    // The export splits the colour: 10, 20, 30 is stored opaque under GlowColor, and the 0.6 goes
    // to GlowAlpha. The import joins them again and drops GlowAlpha, since a leftover key would be
    // one that the first glow does not hold in its own bag.
    EXPECT_EQ(nested->GetValue<Color>(Key::GlowColor), Color::FromRgb(10, 20, 30));
    EXPECT_FLOAT_EQ(nested->GetValue<float>(Key::GlowAlpha), 0.6f);
    EXPECT_EQ(glow.GetColor(), Color(10, 20, 30, 0.6f)); // the effect keeps its own

    Glow other;
    other.ImportProperties(bag);
    EXPECT_EQ(other.GetColor(), Color(10, 20, 30, 0.6f));
    EXPECT_EQ(other.GetRadius(), 5.0f);
    EXPECT_FALSE(other.GetBag()->Contains(Key::GlowAlpha));
    EXPECT_TRUE(other.Equals(glow));
}

TEST(Effect, ColourEffectsClampOnImport)
{
    EXPECT_EQ(BiLevel(-0.2f).GetThreshold(), 0.0f);
    EXPECT_EQ(BiLevel(1.7f).GetThreshold(), 1.0f);
    // The constructor of AlphaModFix keeps 1.5 as given, unlike that of BiLevel, which cuts 1.7 to
    // 1. Its setter and its import do limit the amount to 1.
    EXPECT_EQ(AlphaModFix(1.5f).GetAmount(), 1.5f);
    AlphaModFix fix;
    fix.SetAmount(1.5f);
    EXPECT_EQ(fix.GetAmount(), 1.0f);
    Luminance lum(2.0f, -3.0f);
    EXPECT_EQ(lum.GetBrightness(), 1.0f);
    EXPECT_EQ(lum.GetContrast(), -1.0f);

    PropertyBagPtr bag = Fresh();
    PropertyBagPtr nested = PropertyBag::CreateShared(false);
    // Writing straight into a bag gets an out-of-range value past the setter, so the limit seen
    // below is the import's own work.
    nested->SetValue<float>(Key::AlphaAmount, 1.5f, 1);
    bag->SetValue<PropertyBagPtr>(Key::AlphaModFixSlot, nested, 1);
    AlphaModFix imported;
    imported.ImportProperties(bag);
    EXPECT_EQ(imported.GetAmount(), 1.0f);
}

TEST(Effect, PlaceholderClonesAndResolution)
{
    Color ph = Color::FromScheme(Color::kPhClr);
    // The placeholder carries a modifier of its own. Replacing it must swap the base colour and
    // keep the modifier: accent 2 is passed without one, yet the clone's colour has one.
    ph.SetModifiers(std::make_unique<ColorModifierList>(ColorModifierList{{ColorMod::Tint, 0.5f}}));
    OuterShadow shadow(ph, 0.0f, Degree(0.0f), 0.0f, true);
    std::unique_ptr<Effect> clone = shadow.CloneWithPlaceholderColor(Color::FromScheme(Color::kAccent2));
    const Color& c = clone->GetBag()->GetValue<Color>(Key::ShadowColor);
    EXPECT_EQ(c.GetKind(), Color::kScheme);
    EXPECT_EQ(c.GetIndex(), Color::kAccent2);
    ASSERT_NE(c.GetModifiers(), nullptr);
    EXPECT_EQ(c.GetModifiers()->size(), 1u);
    EXPECT_EQ(clone->GetBag()->GetState(Key::ShadowColor), 1);

    // A reflection has no colour to replace, so its clone must equal it.
    Reflection reflection;
    EXPECT_TRUE(reflection.CloneWithPlaceholderColor(Color::FromRgb(1, 1, 1))->Equals(reflection));

    Testing::MapColorContext ctx;
    // White is chosen because a tint leaves it white: the expected result needs no tint
    // arithmetic, and it still shows that the scheme colour was looked up and replaced by a fixed
    // one.
    ctx.scheme[Color::kAccent2] = Color::FromRgb(255, 255, 255);
    clone->ResolveColors(&ctx);
    EXPECT_EQ(clone->GetBag()->GetValue<Color>(Key::ShadowColor), Color(255, 255, 255, 1.0f));

    // An effect whose colour is missing is passed over: it stays as it was
    // and draws nothing.
    Glow noColour;
    noColour.ResolveColors(&ctx);
    EXPECT_TRUE(noColour.Equals(Glow()));
    EXPECT_EQ(noColour.CreateRenderEffect(&ctx, kColorOutputAsIs), nullptr);
}

TEST(Effect, RenderEffectsConvertLengthsAndColours)
{
    Testing::MapColorContext ctx;
    ctx.scheme[Color::kAccent1] = Color::FromRgb(0x4F, 0x81, 0xBD);

    OuterShadow shadow(Color::FromScheme(Color::kAccent1), 457200.0f, Degree(45.0f), 914400.0f, false);
    auto rendered = shadow.CreateRenderEffect(&ctx, kColorOutputAsIs);
    const auto* outer = As<Render::OuterShadow>(rendered);
    ASSERT_NE(outer, nullptr);
    // Model lengths are in EMU, 914400 to the inch, and drawing uses 96 pixels to the inch, so
    // 9525 make a pixel: 457200 / 9525 = 48 and 914400 / 9525 = 96. The glow below follows the
    // same rule with 101600 / 9525 = 10.6667.
    EXPECT_FLOAT_EQ(outer->GetParams().blur, 48.0f);
    EXPECT_FLOAT_EQ(outer->GetParams().distance, 96.0f);
    EXPECT_EQ(outer->GetParams().direction, Degree(45.0f));
    EXPECT_EQ(outer->GetParams().alignment, Render::kRectAlignBottom);
    EXPECT_EQ(outer->GetParams().color.ToArgb(), 0xFF4F81BDu);
    EXPECT_FALSE(outer->GetParams().rotateWithShape);

    // Grey output mode, and black without a context.
    auto grey = shadow.CreateRenderEffect(&ctx, kColorOutputGray);
    // The grey is a weighted sum with the Rec. 709 factors: 0.2126 * 79 + 0.7152 * 129 + 0.0722 *
    // 189 is about 122.7, cut to 122 or 0x7A. The older 0.299, 0.587, 0.114 weights would give
    // 121.
    EXPECT_EQ(As<Render::OuterShadow>(grey)->GetParams().color.ToArgb(), 0xFF7A7A7Au);
    auto black = shadow.CreateRenderEffect(nullptr, kColorOutputAsIs);
    EXPECT_EQ(As<Render::OuterShadow>(black)->GetParams().color.ToArgb(), 0xFF000000u);

    Glow glow(Color::FromRgb(1, 2, 3), 101600.0f);
    auto g = glow.CreateRenderEffect(&ctx, kColorOutputAsIs);
    ASSERT_NE(As<Render::Glow>(g), nullptr);
    EXPECT_NEAR(As<Render::Glow>(g)->GetParams().radius, 10.6667f, 1e-3);
    EXPECT_TRUE(g->Equals(*g->Clone()));
    EXPECT_FALSE(g->Equals(*rendered));

    // Nothing to draw.
    EXPECT_EQ(AlphaModFix(1.0f).CreateRenderEffect(&ctx, kColorOutputAsIs), nullptr);
    EXPECT_EQ(Luminance(0.0f, 0.0f).CreateRenderEffect(&ctx, kColorOutputAsIs), nullptr);
    EXPECT_NE(Luminance(0.0f, 0.01f).CreateRenderEffect(&ctx, kColorOutputAsIs), nullptr);
    Duotone duo(Color::FromRgb(0, 0, 0), Color::FromRgb(255, 255, 255));
    EXPECT_EQ(duo.CreateRenderEffect(&ctx, kColorOutputGray), nullptr);
    EXPECT_NE(duo.CreateRenderEffect(&ctx, kColorOutputAsIs), nullptr);
    EXPECT_EQ(FillOverlay().CreateRenderEffect(&ctx, kColorOutputAsIs), nullptr);
    EXPECT_EQ(Art().CreateRenderEffect(&ctx, kColorOutputAsIs), nullptr);

    // Effects lacking a parameter they need are skipped instead of failing the
    // drawing.
    EXPECT_EQ(SoftEdge().CreateRenderEffect(&ctx, kColorOutputAsIs), nullptr);
    EXPECT_EQ(Glow().CreateRenderEffect(&ctx, kColorOutputAsIs), nullptr);
    SoftEdge soft;
    soft.SetRadius(9144.0f);
    auto s = soft.CreateRenderEffect(&ctx, kColorOutputAsIs);
    EXPECT_FLOAT_EQ(As<Render::SoftEdge>(s)->GetParams().radius, 0.96f);

    // The colours of a colour change are matched in colour whatever the mode.
    ColorChange change(Color::FromScheme(Color::kAccent1), Color::FromRgb(255, 0, 0));
    // Black output would turn the colour to 0xFF000000 if it followed the mode. It has to stay
    // 4F81BD, or it would no longer match the pixels to be exchanged.
    auto cc = change.CreateRenderEffect(&ctx, kColorOutputBlack);
    EXPECT_EQ(As<Render::ColorChange>(cc)->GetParams().from.ToArgb(), 0xFF4F81BDu);
    EXPECT_TRUE(As<Render::ColorChange>(cc)->GetParams().useAlpha);
}

// The keys the shadows and the reflection share are read by one getter
// whichever effect holds them; a missing key throws; setters store state 1,
// the outer shadow's skews and scales state 5.
TEST(Effect, ShadowReflectionAndSoftEdgeAccessors)
{
    using Qel::Property::PropertyStateAttached;
    using Qel::Property::PropertyStateDefault;
    using Qel::Property::PropertyStateExplicit;
    OuterShadow outer;
    InnerShadow inner;
    Reflection reflection;
    // The effects are reached through their common base, so the list type is spelled out: the
    // three pointer types differ and could not be deduced.
    for (OffsetEffect* e : std::initializer_list<OffsetEffect*>{&outer, &inner, &reflection}) {
        EXPECT_EQ(e->GetBlurRadius(), 0.0f);
        EXPECT_EQ(e->GetDirection(), Degree(0.0f));
        EXPECT_EQ(e->GetDistance(), 0.0f);
        e->SetBlurRadius(6350.0f);
        e->SetDirection(Degree(45.0f));
        e->SetDistance(12700.0f);
        EXPECT_EQ(e->GetBlurRadius(), 6350.0f);
        EXPECT_EQ(e->GetDirection(), Degree(45.0f));
        EXPECT_EQ(e->GetDistance(), 12700.0f);
        for (LONG key : {Key::BlurRadius, Key::Direction, Key::Distance})
            EXPECT_EQ(e->GetBag()->GetState(key), PropertyStateExplicit) << key;
    }
    // Defaults of the placement keys, and their states once set.
    for (OffsetEffect* e : std::initializer_list<OffsetEffect*>{&outer, &reflection}) {
        EXPECT_EQ(e->GetAlignment(), Render::kRectAlignBottom);
        EXPECT_EQ(e->GetScaleX(), 1.0f);
        EXPECT_EQ(e->GetScaleY(), 1.0f);
        EXPECT_EQ(e->GetSkewX(), Degree(0.0f));
        EXPECT_EQ(e->GetSkewY(), Degree(0.0f));
        EXPECT_TRUE(e->GetRotateWithShape());
    }
    outer.SetAlignment(Render::kRectAlignTopLeft);
    outer.SetSkewX(Degree(10.0f));
    outer.SetScaleY(0.5f);
    outer.SetRotateWithShape(false);
    reflection.SetAlignment(Render::kRectAlignTopLeft);
    reflection.SetSkewX(Degree(10.0f));
    // A negative scale is stored unclamped, and the same -1 has to turn up in the drawing
    // parameters further down.
    reflection.SetScaleY(-1.0f);
    reflection.SetRotateWithShape(false);
    EXPECT_EQ(outer.GetSkewX(), Degree(10.0f));
    EXPECT_EQ(outer.GetScaleY(), 0.5f);
    EXPECT_EQ(outer.GetBag()->GetState(Key::SkewX), PropertyStateAttached);
    EXPECT_EQ(outer.GetBag()->GetState(Key::ScaleY), PropertyStateAttached);
    EXPECT_EQ(reflection.GetBag()->GetState(Key::SkewX), PropertyStateExplicit);
    EXPECT_EQ(reflection.GetBag()->GetState(Key::ScaleY), PropertyStateExplicit);
    for (OffsetEffect* e : std::initializer_list<OffsetEffect*>{&outer, &reflection}) {
        EXPECT_EQ(e->GetAlignment(), Render::kRectAlignTopLeft);
        EXPECT_FALSE(e->GetRotateWithShape());
        EXPECT_EQ(e->GetBag()->GetState(Key::Alignment), PropertyStateExplicit);
    }
    // The inner shadow keeps no placement keys; neither shadow has a colour yet.
    EXPECT_THROW(inner.GetAlignment(), std::out_of_range);
    EXPECT_THROW(inner.GetScaleX(), std::out_of_range);
    EXPECT_THROW(outer.GetColor(), std::out_of_range);
    EXPECT_THROW(inner.GetColor(), std::out_of_range);
    inner.SetColor(Color::FromRgb(1, 2, 3));
    EXPECT_EQ(inner.GetColor(), Color::FromRgb(1, 2, 3));

    // The fade of the reflection.
    EXPECT_EQ(reflection.GetStartAlpha(), 1.0f);
    EXPECT_EQ(reflection.GetStartPosition(), 0.0f);
    EXPECT_EQ(reflection.GetEndAlpha(), 0.0f);
    EXPECT_EQ(reflection.GetEndPosition(), 1.0f);
    EXPECT_EQ(reflection.GetFadeDirection(), Degree(90.0f));
    EXPECT_EQ(reflection.GetBag()->GetState(Key::FadeDirection), PropertyStateDefault);
    reflection.SetStartAlpha(0.52f);
    reflection.SetStartPosition(0.1f);
    reflection.SetEndAlpha(0.3f);
    reflection.SetEndPosition(0.35f);
    reflection.SetFadeDirection(Degree(80.0f));
    EXPECT_EQ(reflection.GetStartAlpha(), 0.52f);
    EXPECT_EQ(reflection.GetStartPosition(), 0.1f);
    EXPECT_EQ(reflection.GetEndAlpha(), 0.3f);
    EXPECT_EQ(reflection.GetEndPosition(), 0.35f);
    EXPECT_EQ(reflection.GetFadeDirection(), Degree(80.0f));
    for (LONG key :
         {Key::StartAlpha, Key::StartPosition, Key::EndAlpha, Key::EndPosition, Key::FadeDirection})
        EXPECT_EQ(reflection.GetBag()->GetState(key), PropertyStateExplicit) << key;
    // What the accessors stored is what the drawing takes.
    const auto drawn = reflection.CreateRenderEffect(nullptr, kColorOutputAsIs);
    ASSERT_NE(As<Render::Reflection>(drawn), nullptr);
    EXPECT_FLOAT_EQ(As<Render::Reflection>(drawn)->GetParams().endPosition, 0.35f);
    EXPECT_FLOAT_EQ(As<Render::Reflection>(drawn)->GetParams().scaleY, -1.0f);
    const auto innerDrawn = inner.CreateRenderEffect(nullptr, kColorOutputAsIs);
    ASSERT_NE(As<Render::InnerShadow>(innerDrawn), nullptr);

    // The soft edge's radius answers once it is set.
    SoftEdge edge;
    // The getter throws on the missing radius, whereas CreateRenderEffect treats the same gap as
    // nothing to draw and returns null.
    EXPECT_THROW(edge.GetRadius(), std::out_of_range);
    edge.SetRadius(9144.0f);
    EXPECT_EQ(edge.GetRadius(), 9144.0f);
    EXPECT_EQ(edge.GetBag()->GetState(Key::SoftEdgeRadius), PropertyStateExplicit);
}

TEST(Effect, ColourChangeAndDuotoneAccessors)
{
    using Qel::Property::PropertyStateDefault;
    using Qel::Property::PropertyStateExplicit;
    ColorChange change(Color::FromRgb(0, 0, 0), Color::FromRgb(255, 255, 255));
    EXPECT_EQ(change.GetColorFrom(), Color::FromRgb(0, 0, 0));
    EXPECT_EQ(change.GetColorTo(), Color::FromRgb(255, 255, 255));
    EXPECT_TRUE(change.GetUseAlpha());
    // The constructor was given two colours but no alpha flag, so the flag still counts as a
    // default. Setting it moves the state to explicit, even apart from the value.
    EXPECT_EQ(change.GetBag()->GetState(Key::UseAlpha), PropertyStateDefault);
    change.SetColorFrom(Color::FromRgb(1, 2, 3));
    change.SetColorTo(Color::FromRgb(4, 5, 6));
    change.SetUseAlpha(false);
    EXPECT_EQ(change.GetColorFrom(), Color::FromRgb(1, 2, 3));
    EXPECT_EQ(change.GetColorTo(), Color::FromRgb(4, 5, 6));
    EXPECT_FALSE(change.GetUseAlpha());
    for (LONG key : {Key::ColorFrom, Key::ColorTo, Key::UseAlpha})
        EXPECT_EQ(change.GetBag()->GetState(key), PropertyStateExplicit) << key;
    const auto drawn = change.CreateRenderEffect(nullptr, kColorOutputAsIs);
    ASSERT_NE(As<Render::ColorChange>(drawn), nullptr);
    EXPECT_FALSE(As<Render::ColorChange>(drawn)->GetParams().useAlpha);

    Duotone duotone(Color::FromRgb(0, 0, 0), Color::FromRgb(255, 255, 255));
    duotone.SetFirstColor(Color::FromRgb(10, 20, 30));
    duotone.SetSecondColor(Color::FromRgb(40, 50, 60));
    EXPECT_EQ(duotone.GetFirstColor(), Color::FromRgb(10, 20, 30));
    EXPECT_EQ(duotone.GetSecondColor(), Color::FromRgb(40, 50, 60));
    EXPECT_EQ(duotone.GetBag()->GetState(Key::DuotoneColor1), PropertyStateExplicit);
    // A colour change imported from a bag without colours has none.
    const SharePtr<Effect> made = CreateDefaultEffect(EffectType::ColorChange);
    // The factory hands out a base pointer; the cast holds because the type asked for is
    // ColorChange. The test works on a copy of its own, from which it can take the colour away.
    auto bare = std::make_unique<ColorChange>(static_cast<const ColorChange&>(*made));
    bare->GetBag()->Remove(Key::ColorFrom);
    EXPECT_THROW(bare->GetColorFrom(), std::out_of_range);
}

TEST(Effect, ArtStyles)
{
    Art art;
    EXPECT_EQ(art.GetStyle(), Art::kNone);
    art.SetStyle(Art::kBlur);
    auto blur = art.CreateRenderEffect(nullptr, kColorOutputAsIs);
    ASSERT_NE(As<Render::Blur>(blur), nullptr);
    // The test sets no amount, so this 10 is the default that comes with the effect.
    EXPECT_EQ(As<Render::Blur>(blur)->GetParams().first, 10u);

    art.SetStyle(Art::kMotionalMoment);
    // The fraction is cut off, not rounded: 359.9 has to become 359, as rounding would give 360, a
    // full turn.
    art.GetBag()->SetValue<Degree>(960, Degree(359.9f), 1);
    auto motion = art.CreateRenderEffect(nullptr, kColorOutputAsIs);
    ASSERT_NE(As<Render::MotionalMoment>(motion), nullptr);
    EXPECT_EQ(As<Render::MotionalMoment>(motion)->GetParams().first, 10u);
    EXPECT_EQ(As<Render::MotionalMoment>(motion)->GetParams().second, 359u);

    // Goes straight to the bag with a number that has no drawing. The result must be null, not an
    // exception or a guess at another style.
    art.GetBag()->SetValue<Art::Style>(Key::ArtStyle, static_cast<Art::Style>(20), 1);
    EXPECT_EQ(art.CreateRenderEffect(nullptr, kColorOutputAsIs), nullptr);

    // A nested bag without a style changes nothing; with one it is applied.
    PropertyBagPtr bag = Fresh();
    PropertyBagPtr nested = PropertyBag::CreateShared(false);
    nested->SetValue<uint32_t>(952, 3u, 1);
    bag->SetValue<PropertyBagPtr>(Key::ArtSlot, nested, 1);
    Art target;
    target.ImportProperties(bag);
    // The nested bag holds 3 for this key but no style, so the import leaves the default 10 in
    // place. Once the style is added to the same nested bag, the second import takes the 3 as
    // well.
    EXPECT_EQ(target.GetBag()->GetValue<uint32_t>(952), 10u);
    nested->SetValue<Art::Style>(Key::ArtStyle, Art::kBlur, 1);
    target.ImportProperties(bag);
    EXPECT_EQ(target.GetBag()->GetValue<uint32_t>(952), 3u);
    EXPECT_EQ(target.GetStyle(), Art::kBlur);
}

TEST(Effect, FillOverlayCarriesAnInternedFill)
{
    FillOverlay overlay;
    PropertyBagPtr bag = Fresh();
    overlay.ExportProperties(bag);
    PropertyBagPtr nested = EffectNested(bag, Key::FillOverlaySlot);
    EXPECT_EQ(nested->GetValue<float>(Key::OverlayOpacity), 1.0f);
    // The opacity is exported as state 1 although nothing set it, while the missing fill is left
    // out and reads back as an empty pointer.
    EXPECT_EQ(nested->GetState(Key::OverlayOpacity), 1);
    EXPECT_FALSE(nested->Contains(Key::OverlayFill));
    EXPECT_TRUE(overlay.GetFill().IsEmpty());

    overlay.SetFill(UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromScheme(Color::kPhClr))));
    overlay.SetBlendMode(Render::Blend::kMultiply);
    // The placeholder sits inside the overlay's brush, not in a colour of the effect itself. The
    // clone must get a changed brush while the original keeps its placeholder, which the two
    // checks below compare.
    std::unique_ptr<Effect> clone = overlay.CloneWithPlaceholderColor(Color::FromRgb(9, 9, 9));
    UniquePtr<Brush> fill = static_cast<FillOverlay&>(*clone).GetFill();
    EXPECT_EQ(static_cast<const SolidBrush*>(fill.Get())->GetColor(), Color::FromRgb(9, 9, 9));
    EXPECT_EQ(static_cast<const SolidBrush*>(overlay.GetFill().Get())->GetColor(),
              Color::FromScheme(Color::kPhClr));

    PropertyBagPtr exported = Fresh();
    clone->ExportProperties(exported);
    FillOverlay imported;
    imported.ImportProperties(exported);
    EXPECT_TRUE(imported.Equals(*clone));
    // Compares addresses, not values: after the export and import both overlays hold one brush
    // object. Changing such a fill in place would therefore reach the other overlay too.
    EXPECT_EQ(imported.GetFill().Get(), fill.Get()); // the same interned fill
}

TEST(Effect, StashRestoresTakenKeys)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(false);
    bag->SetValue<float>(1, 1.0f, 1);
    {
        // The inner block matters, because the stash puts things back when it is destroyed at the
        // closing brace. Taking a key removes it from the bag and remembers its value, or
        // remembers that it was missing.
        PropertyStash stash(bag);
        stash.Take(1);
        stash.Take(2); // missing
        EXPECT_FALSE(bag->Contains(1));
        bag->SetValue<float>(1, 5.0f, 1);
        bag->SetValue<float>(2, 5.0f, 1);
    }
    // Both keys were overwritten with 5 while stashed. Key 1 gets its old 1.0 back, and key 2
    // disappears again, because it was absent when taken.
    EXPECT_EQ(bag->GetValue<float>(1), 1.0f);
    EXPECT_FALSE(bag->Contains(2));
}
