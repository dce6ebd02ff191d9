/*
 * Checks brushes as values: how they compare, are shared, travel through property bags, inherit
 * and resolve their colours. Each export writes into a bag and merges with what is there, and an
 * import applies a bag to an existing brush. In these bags state 1 marks a set value and 3 a mixed
 * one. Adopting a brush into a UniquePtr swaps it for the one shared instance of its value, so a
 * shared brush is changed only through a clone that is adopted again.
 */
#include "shape/style/brush.h"

#include "foundation/memory/uniqueptr.h"
#include "shape/style/solidbrush.h"
#include "tests/shape/style/colortestcontext.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qel::Shape;
using Qel::Memory::UniquePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;
using Qel::Shape::Render::ResolvedColor;

namespace {

Color Red(float alpha)
{
    return Color(255, 0, 0, alpha);
}

// Writes the brushes one after another into the same bag, so from the second on an export is
// merged with the earlier ones. A single brush shows its plain settings.
PropertyBagPtr Export(std::initializer_list<const Brush*> brushes)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    for (const Brush* b : brushes)
        b->ExportProperties(bag);
    return bag;
}

} // namespace

TEST(Brush, KindsCompareAndOrderByClassName)
{
    EmptyBrush empty;
    GroupBrush group;
    SolidBrush solid(Red(1.0f));
    EXPECT_TRUE(empty.Equals(EmptyBrush()));
    EXPECT_TRUE(group.Equals(GroupBrush()));
    EXPECT_FALSE(empty.Equals(group));
    EXPECT_TRUE(empty.NotEquals(group));
    // Empty < Group < Solid; equal kinds without settings are never less.
    EXPECT_TRUE(empty < group);
    EXPECT_TRUE(group < solid);
    EXPECT_FALSE(solid < group);
    EXPECT_FALSE(empty < EmptyBrush());
    // Solid brushes by their bags.
    SolidBrush blue(Color(0, 0, 255, 1.0f));
    // Which colour comes first is left open. The test asks only that exactly one is less than the
    // other, as a strict order needs for unequal values.
    EXPECT_NE(solid < blue, blue < solid);
    EXPECT_TRUE(solid.Equals(SolidBrush(Red(1.0f))));
}

TEST(Brush, CreateOfType)
{
    EXPECT_EQ(Brush::CreateOfType(0)->GetType(), Brush::kEmpty);
    EXPECT_EQ(Brush::CreateOfType(1)->GetType(), Brush::kSolid);
    EXPECT_EQ(Brush::CreateOfType(5)->GetType(), Brush::kGroup);
    // Numbers just past either end give null and not an empty brush, so a caller has to check the
    // result.
    EXPECT_EQ(Brush::CreateOfType(6), nullptr);
    EXPECT_EQ(Brush::CreateOfType(-1), nullptr);
}

TEST(Brush, EqualBrushesAreInternedOnce)
{
    UniquePtr<Brush> a = UniquePtr<Brush>::Adopt(SolidBrush::Create(Red(0.5f)));
    UniquePtr<Brush> b = UniquePtr<Brush>::Adopt(SolidBrush::Create(Red(0.5f)));
    UniquePtr<Brush> c = UniquePtr<Brush>::Adopt(SolidBrush::Create(Red(0.4f)));
    UniquePtr<Brush> e = UniquePtr<Brush>::Adopt(EmptyBrush::Create());
    // The two brushes were created apart, yet adopting the second gives back the instance of the
    // first.
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(a.GetRefCount(), 3); // two handles and the collection
    EXPECT_NE(a.Get(), c.Get());
    EXPECT_NE(a.Get(), e.Get());

    // A change clones, changes and interns again; the shared value stays.
    std::unique_ptr<Brush> copy = a->Clone();
    static_cast<SolidBrush&>(*copy).SetColor(Red(0.4f));
    UniquePtr<Brush> changed = UniquePtr<Brush>::Adopt(std::move(copy));
    // The changed clone now equals the value held by c, so adopting it yields that instance and no
    // further copy.
    EXPECT_EQ(changed.Get(), c.Get());
    EXPECT_EQ(static_cast<const SolidBrush*>(b.Get())->GetColor(), Red(0.5f));
}

TEST(Brush, ExportMergesTheKind)
{
    SolidBrush red(Red(1.0f));
    SolidBrush blue(Color(0, 0, 255, 1.0f));
    GroupBrush group;

    PropertyBagPtr same = Export({&red, &blue});
    // The two brushes share their kind, so it stays readable in the merged bag, while their
    // different colours leave the colour key mixed.
    EXPECT_EQ(same->GetState(BrushKey::Type), 5);
    EXPECT_EQ(same->GetValue<Brush::Type>(BrushKey::Type), Brush::kSolid);
    EXPECT_EQ(same->GetState(BrushKey::SolidColor), 3);
    EXPECT_TRUE(same->IsMerged());

    PropertyBagPtr mixed = Export({&red, &group});
    EXPECT_EQ(mixed->GetState(BrushKey::Type), 3);

    // A group brush has no settings of its own, so its kind is the one entry in the bag.
    PropertyBagPtr emptyOnly = Export({&group});
    EXPECT_EQ(emptyOnly->GetCount(), 1u);
    EXPECT_EQ(emptyOnly->GetValue<Brush::Type>(BrushKey::Type), Brush::kGroup);
}

TEST(SolidBrush, ColourTravelsSplitFromItsAlpha)
{
    SolidBrush red(Red(0.4f));
    PropertyBagPtr bag = Export({&red});
    // The brush holds red with its alpha as one colour. The bag gets opaque red under one key and
    // 0.4 under another, so either can be mixed or imported without the other.
    EXPECT_EQ(bag->GetValue<Color>(BrushKey::SolidColor), Color::FromRgb(255, 0, 0));
    EXPECT_EQ(bag->GetState(BrushKey::SolidColor), 1);
    EXPECT_FLOAT_EQ(bag->GetValue<float>(BrushKey::SolidAlpha), 0.4f);
    EXPECT_EQ(bag->GetState(BrushKey::SolidAlpha), 1);

    SolidBrush blue(Color(0, 0, 255, 1.0f));
    // The import joins the two keys again: opaque red and 0.4 replace both the blue and its alpha
    // of 1.
    blue.ImportProperties(bag);
    EXPECT_EQ(blue.GetColor(), Red(0.4f));
    EXPECT_EQ(blue.GetBag()->GetState(BrushKey::SolidColor), 1);

    // An exported brush without colour exports only its kind.
    SolidBrush none;
    EXPECT_EQ(Export({&none})->GetCount(), 1u);
}

TEST(SolidBrush, ImportOfAlphaOnly)
{
    PropertyBagPtr opaque = PropertyBag::CreateShared(false);
    opaque->SetValue<float>(BrushKey::SolidAlpha, 1.0f, 1);
    SolidBrush half(Red(0.5f));
    // The imported alpha replaces the old one and is not multiplied with it, as 0.5 times 1 would
    // stay at 0.5. Full alpha is kept as no modifier at all, so the result equals a plain RGB
    // colour.
    half.ImportProperties(opaque);
    EXPECT_EQ(half.GetColor(), Color::FromRgb(255, 0, 0)); // no alpha modifier left

    PropertyBagPtr third = PropertyBag::CreateShared(false);
    third->SetValue<float>(BrushKey::SolidAlpha, 0.3f, 1);
    half.ImportProperties(third);
    EXPECT_EQ(half.GetColor(), Red(0.3f));

    // Only the colour keys are taken; without a colour an alpha does nothing.
    SolidBrush none;
    none.ImportProperties(third);
    EXPECT_FALSE(none.HasValue(BrushKey::SolidColor));

    // A mixed colour is not taken.
    PropertyBagPtr mixed = PropertyBag::CreateShared(false);
    mixed->SetValue<Color>(BrushKey::SolidColor, Color::FromRgb(0, 255, 0), 3);
    half.ImportProperties(mixed);
    EXPECT_EQ(half.GetColor(), Red(0.3f));
}

TEST(SolidBrush, ImportOfAnotherKindIsIgnored)
{
    PropertyBagPtr gradientBag = PropertyBag::CreateShared(false);
    gradientBag->SetValue<Brush::Type>(BrushKey::Type, Brush::kGradient, 5);
    // The green sits under a key that a solid brush does read, so it is the gradient kind alone
    // that keeps it out.
    gradientBag->SetValue<Color>(BrushKey::SolidColor, Color::FromRgb(0, 255, 0), 1);
    SolidBrush red(Red(1.0f));
    red.ImportProperties(gradientBag);
    EXPECT_EQ(red.GetColor(), Red(1.0f));

    // Without the kind, or with a mixed kind, the bag is applied.
    gradientBag->MarkMixed(BrushKey::Type);
    red.ImportProperties(gradientBag);
    EXPECT_EQ(red.GetColor(), Color(0, 255, 0, 1.0f));
}

TEST(SolidBrush, InheritFromAParentOfTheSameKind)
{
    SolidBrush parent(Red(1.0f));
    SolidBrush child;
    child.InheritFrom(parent);
    EXPECT_EQ(child.GetColor(), Red(1.0f));

    SolidBrush own(Color::FromRgb(0, 0, 255));
    // Inheriting fills only what is missing, so the child's own blue stays.
    own.InheritFrom(parent);
    EXPECT_EQ(own.GetColor(), Color::FromRgb(0, 0, 255));

    SolidBrush untouched;
    untouched.InheritFrom(EmptyBrush());
    EXPECT_FALSE(untouched.HasValue(BrushKey::SolidColor));
}

TEST(SolidBrush, PlaceholderColourAndResolution)
{
    Color ph = Color::FromScheme(Color::kPhClr);
    // The shade belongs to the placeholder and not to the colour that fills it. It has to survive
    // the exchange, so the expected colour is the accent with the same shade.
    ph.SetModifiers(std::make_unique<ColorModifierList>(ColorModifierList{{ColorMod::Shade, 0.5f}}));
    SolidBrush style(ph);
    std::unique_ptr<Brush> filled = style.CloneWithPlaceholderColor(Color::FromScheme(Color::kAccent1));
    Color expected = Color::FromScheme(Color::kAccent1);
    expected.SetModifiers(std::make_unique<ColorModifierList>(ColorModifierList{{ColorMod::Shade, 0.5f}}));
    EXPECT_EQ(static_cast<SolidBrush&>(*filled).GetColor(), expected);
    EXPECT_EQ(style.GetColor(), ph); // the original keeps its placeholder

    Testing::MapColorContext ctx;
    ctx.scheme[Color::kAccent1] = Color::FromRgb(200, 100, 0);
    // Resolving replaces the scheme colour by fixed channels. A shade of 0.5 does not halve them:
    // the result fits a factor of 0.5 to the power 1 / 2.2, about 0.73, which takes 200 to 145 and
    // 100 to 72, cut down to whole numbers.
    filled->ResolveColors(&ctx);
    EXPECT_EQ(static_cast<SolidBrush&>(*filled).GetColor(), Color(145, 72, 0, 1.0f));

    OptionalColor rep = style.GetRepresentativeColor();
    EXPECT_TRUE(rep.set);
    // The representative colour is handed out unresolved, so a caller may get a placeholder.
    EXPECT_EQ(rep.color, ph);
    EXPECT_FALSE(EmptyBrush().GetRepresentativeColor().set);
}

// A solid brush that never got a colour has nothing to paint with (drawn in
// BrushFill.SolidFillsPaintTheirColourOrNothing).
TEST(SolidBrush, NoColourIsPassedOver)
{
    SolidBrush none;
    ResolvedColor out;
    // False means that there is nothing to paint with, and the output colour is not to be used.
    EXPECT_FALSE(none.ResolvePaintColor(nullptr, kColorOutputAsIs, out));
    none.ResolveColors(nullptr);
    EXPECT_FALSE(none.HasValue(BrushKey::SolidColor));
    EXPECT_FALSE(none.GetRepresentativeColor().set);
    EXPECT_EQ(none.GetFillAlpha(), 1.0f);
    // Reading a colour that is not there throws, so callers ask HasValue first or go through
    // ResolvePaintColor.
    EXPECT_THROW(none.GetColor(), std::out_of_range);
    EXPECT_NE(none.CloneWithPlaceholderColor(Color::FromRgb(1, 2, 3)), nullptr);

    SolidBrush red(Red(0.5f));
    ASSERT_TRUE(red.ResolvePaintColor(nullptr, kColorOutputGray, out));
    // Alpha 0.5 gives 127.5, cut to 0x7F. The grey 0x36 is 54, which fits a weight of 0.2126 for
    // red: 255 * 0.2126 = 54.2.
    EXPECT_EQ(out.ToArgb(), 0x7F363636u);
}

TEST(Brush, FillPathsAndShading)
{
    // The two subsets divide the paths between them: a path in mode none belongs to the unfilled
    // ones, and the normal and darkened ones do not.
    EXPECT_TRUE(FillsPath(kPathFillNormal, PathSubset::kFilledPaths));
    EXPECT_FALSE(FillsPath(kPathFillNone, PathSubset::kFilledPaths));
    EXPECT_TRUE(FillsPath(kPathFillNone, PathSubset::kUnfilledPaths));
    EXPECT_FALSE(FillsPath(kPathFillDarken, PathSubset::kUnfilledPaths));

    EXPECT_EQ(FillShadingAlpha(1.0f), 255);
    EXPECT_EQ(FillShadingAlpha(0.5f), 127);
    // A negative alpha from a directly built list must not wrap to opaque.
    EXPECT_EQ(FillShadingAlpha(-0.01f), 0);
    EXPECT_EQ(FillShadingAlpha(-1.0f), 0);
    EXPECT_EQ(FillShadingAlpha(3.0f), 255);

    struct Case
    {
        int32_t mode;
        bool shaded;
        DWORD argb;
    };
    // Darkening lays black over the fill and lightening lays white. The alphas fit shares of 0.5,
    // 0.25, 0.3 and 0.15 of 255, cut to whole numbers, such as 0.3 * 255 = 76.5 to 0x4C.
    const Case cases[] = {
        {kPathFillNormal, false, 0},
        {kPathFillDarken, true, 0x7F000000},
        {kPathFillDarkenLess, true, 0x3F000000},
        {kPathFillLighten, true, 0x4CFFFFFF},
        {kPathFillLightenLess, true, 0x26FFFFFF},
        {kPathFillNone, false, 0},
    };
    for (const Case& c : cases) {
        ResolvedColor shade;
        ASSERT_EQ(PathShading(c.mode, 255, shade), c.shaded) << c.mode;
        // Without shading the output colour has no meaning, so it is compared only when the call
        // returned true.
        if (c.shaded) {
            EXPECT_EQ(shade.ToArgb(), c.argb) << c.mode;
        }
    }
    ResolvedColor half;
    PathShading(kPathFillDarken, FillShadingAlpha(0.5f), half);
    // The shading fades with the fill: an alpha of 0.5 becomes 127, and half of that is 63.
    EXPECT_EQ(half.alpha, 63);
}
