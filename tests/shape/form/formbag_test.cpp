#include "shape/form/formbag.h"

#include "shape/style/color.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace Qel::Shape;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;

TEST(FormBag, TypedMergesTurnDisagreementsMixed)
{
    PropertyBagPtr bag = PropertyBag::CreateShared(true); // waiting for its first export

    MergeFloat(*bag, 1, 0.5f, 1);
    MergeColor(*bag, 2, Color::FromRgb(1, 2, 3));
    MergeBool(3, *bag, true);
    EXPECT_EQ(bag->GetState(1), 1);
    EXPECT_EQ(bag->GetState(2), 1);
    EXPECT_EQ(bag->GetState(3), 5);

    bag->SetMerged(true);
    MergeFloat(*bag, 1, 0.5f, 1);
    MergeColor(*bag, 2, Color::FromRgb(1, 2, 3));
    MergeBool(3, *bag, true);
    EXPECT_EQ(bag->GetState(1), 1);
    EXPECT_EQ(bag->GetState(2), 1);
    EXPECT_EQ(bag->GetState(3), 5);

    MergeFloat(*bag, 1, 0.500001f, 1); // exact comparison
    MergeColor(*bag, 2, Color(1, 2, 3, 1.0f));
    MergeBool(3, *bag, false);
    EXPECT_EQ(bag->GetState(1), 3);
    EXPECT_EQ(bag->GetState(2), 3);
    EXPECT_EQ(bag->GetState(3), 3);
    EXPECT_EQ(bag->GetValue<float>(1), 0.5f); // the first value stays

    // Keys first seen once the bag is merged arrive mixed, unless attached.
    MergeFloat(*bag, 4, 1.0f, 1);
    MergeFloat(*bag, 5, 1.0f, 5);
    MergeColor(*bag, 6, Color::FromRgb(0, 0, 0));
    MergeBool(7, *bag, false);
    EXPECT_EQ(bag->GetState(4), 3);
    EXPECT_EQ(bag->GetState(5), 5);
    EXPECT_EQ(bag->GetState(6), 3);
    EXPECT_EQ(bag->GetState(7), 5);
    MergeFloat(*bag, 5, 1.0f, 3);
    EXPECT_EQ(bag->GetState(5), 3);

    // A key of another type fails as a merge.
    try {
        MergeFloat(*bag, 2, 1.0f, 1);
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_cast& e) {
        EXPECT_STREQ(e.what(), "MergeValue");
    }
}

TEST(FormBag, ColourWithAlphaExportAndImport)
{
    PropertyBagPtr own = PropertyBag::CreateShared(false);
    Color tinted = Color::FromScheme(Color::kAccent1);
    auto list = CreateModifierList();
    AddColorModifier(*list, ColorMod::Tint, 0.5f);
    AddColorModifier(*list, ColorMod::Alpha, 0.5f);
    AddColorModifier(*list, ColorMod::AlphaMod, 0.5f);
    tinted.SetModifiers(std::move(list));
    own->SetValue<Color>(10, tinted, 2);

    PropertyBagPtr exported = PropertyBag::CreateShared(true);
    ExportColorWithAlpha(*own, 10, *exported, 11);
    Color bare = Color::FromScheme(Color::kAccent1);
    bare.SetModifiers(std::make_unique<ColorModifierList>(ColorModifierList{{ColorMod::Tint, 0.5f}}));
    EXPECT_EQ(exported->GetValue<Color>(10), bare);
    EXPECT_FLOAT_EQ(exported->GetValue<float>(11), 0.25f);

    // A source without the colour exports nothing.
    PropertyBagPtr nothing = PropertyBag::CreateShared(true);
    ExportColorWithAlpha(*PropertyBag::CreateShared(false), 10, *nothing, 11);
    EXPECT_EQ(nothing->GetCount(), 0u);

    // The imported colour takes over the own colour's alpha modifiers ...
    PropertyBagPtr edit = PropertyBag::CreateShared(false);
    edit->SetValue<Color>(10, Color::FromRgb(0, 255, 0), 1);
    ImportColorWithAlpha(*own, *edit, 10, 11);
    const ColorModifierList* mods = own->GetValue<Color>(10).GetModifiers();
    ASSERT_NE(mods, nullptr);
    EXPECT_EQ(*mods, (ColorModifierList{{ColorMod::Alpha, 0.5f}, {ColorMod::AlphaMod, 0.5f}}));
    EXPECT_EQ(own->GetState(10), 1);

    // ... and an imported alpha replaces them; 1.0 leaves none, a negative
    // alpha is clamped.
    edit->Remove(10);
    edit->SetValue<float>(11, -2.0f, 1);
    ImportColorWithAlpha(*own, *edit, 10, 11);
    EXPECT_EQ(own->GetValue<Color>(10), Color(0, 255, 0, 0.0f));
    edit->SetValue<float>(11, 1.0f, 1);
    ImportColorWithAlpha(*own, *edit, 10, 11);
    EXPECT_EQ(own->GetValue<Color>(10), Color::FromRgb(0, 255, 0));
}
