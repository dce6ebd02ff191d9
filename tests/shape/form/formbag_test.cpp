/*
 * Checks how form properties travel through keyed property bags: merged from several forms,
 * exported into sub-bags, and imported back onto a form or brush. A key carries a value and a
 * state, and the tests check both, because a mixed key still holds its first value. Fill, line,
 * effects, scene and locks sit in nested bags under keys of their own, so the queries go through
 * the outer bag first. Imports write to a target that starts out null, and a target still null
 * afterwards means that nothing changed. The last tests cover two questions that need no bag:
 * which presets allow three-D and whether a form contains a picture.
 */
#include "shape/form/formbag.h"

#include "shape/form/picture.h"
#include "shape/render/imagesource.h"
#include "shape/style/color.h"
#include "shape/style/effectlist.h"
#include "shape/style/glow.h"
#include "shape/style/imagebrush.h"
#include "shape/style/scene3d.h"
#include "shape/style/solidbrush.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/form/testform.h"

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
    // MergeBool takes the key before the bag, unlike the other two merges. It is also given no
    // state and stores 5 by itself.
    MergeBool(3, *bag, true);
    EXPECT_EQ(bag->GetState(1), 1);
    EXPECT_EQ(bag->GetState(2), 1);
    EXPECT_EQ(bag->GetState(3), 5);

    // From here on the bag counts as having been through its first export. Equal values keep their
    // state, and a differing value turns the key mixed.
    bag->SetMerged(true);
    MergeFloat(*bag, 1, 0.5f, 1);
    MergeColor(*bag, 2, Color::FromRgb(1, 2, 3));
    MergeBool(3, *bag, true);
    EXPECT_EQ(bag->GetState(1), 1);
    EXPECT_EQ(bag->GetState(2), 1);
    EXPECT_EQ(bag->GetState(3), 5);

    MergeFloat(*bag, 1, 0.500001f, 1); // exact comparison
    // The same channels with an explicit alpha of 1.0 count as a different colour, so this is a
    // disagreement as well.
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
    // The value agrees with the stored one, yet the key turns mixed because the incoming state is
    // already 3.
    MergeFloat(*bag, 5, 1.0f, 3);
    EXPECT_EQ(bag->GetState(5), 3);

    // A key of another type fails as a merge.
    try {
        // Key 2 holds a colour, so merging a float into it throws. The text names the failing
        // operation, which tells it from the SetValue error in the scene test.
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
    // Two modifiers act on alpha and one on the colour itself. The export must separate them: tint
    // stays with the colour, and 0.5 times 0.5 gives the alpha of 0.25.
    auto list = CreateModifierList();
    AddColorModifier(*list, ColorMod::Tint, 0.5f);
    AddColorModifier(*list, ColorMod::Alpha, 0.5f);
    AddColorModifier(*list, ColorMod::AlphaMod, 0.5f);
    tinted.SetModifiers(std::move(list));
    own->SetValue<Color>(10, tinted, 2);

    PropertyBagPtr exported = PropertyBag::CreateShared(true);
    // The colour goes out under its own key without alpha modifiers, and the combined alpha goes
    // out as a float under the second key.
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
    // The edit has a colour but no alpha key. Green replaces the accent colour, the old tint goes
    // with it, and both old alpha modifiers are carried over. The state changes from 2 to 1.
    ImportColorWithAlpha(*own, *edit, 10, 11);
    const ColorModifierList* mods = own->GetValue<Color>(10).GetModifiers();
    ASSERT_NE(mods, nullptr);
    EXPECT_EQ(*mods, (ColorModifierList{{ColorMod::Alpha, 0.5f}, {ColorMod::AlphaMod, 0.5f}}));
    EXPECT_EQ(own->GetState(10), 1);

    // ... and an imported alpha replaces them; 1.0 leaves none, a negative
    // alpha is clamped.
    edit->Remove(10);
    // With key 10 gone, only the alpha is imported, and it applies to the green left in own by the
    // step above. The value -2.0 ends up as 0.0.
    edit->SetValue<float>(11, -2.0f, 1);
    ImportColorWithAlpha(*own, *edit, 10, 11);
    EXPECT_EQ(own->GetValue<Color>(10), Color(0, 255, 0, 0.0f));
    edit->SetValue<float>(11, 1.0f, 1);
    ImportColorWithAlpha(*own, *edit, 10, 11);
    EXPECT_EQ(own->GetValue<Color>(10), Color::FromRgb(0, 255, 0));
}

TEST(FormBag, LocksGoOutAndComeBackKeyByKey)
{
    TestForm form(OptRectF{1, 0, 0, 10, 10});
    // A lock's key is 300 plus its index, so lock 5 goes out as 305. Lock 17 is set as well, to
    // show that a set lock beyond index 16 still does not appear: the 17 keys are 300 to 316.
    form.SetLocked(5, true);
    form.SetLocked(17, true);
    PropertyBagPtr locks = ExportLocks(form);
    EXPECT_TRUE(locks->IsMerged());
    EXPECT_EQ(locks->GetCount(), 17u); // locks 17 to 19 stay out
    EXPECT_TRUE(locks->GetValue<bool>(305));
    EXPECT_FALSE(locks->GetValue<bool>(300));

    // Only the keys with a value change their lock.
    TestForm target(OptRectF{1, 0, 0, 10, 10});
    target.SetLocked(3, true);
    PropertyBag bag(false);
    PropertyBagPtr nested = PropertyBag::CreateShared(false);
    nested->SetValue<bool>(305, true, 1);
    // State 3 marks the key as mixed, so its false value must not clear lock 3, which was set
    // above.
    nested->SetValue<bool>(303, false, 3);
    bag.SetValue<PropertyBagPtr>(100, nested, 5);
    ImportLocks(bag, target);
    EXPECT_TRUE(target.IsLocked(5));
    EXPECT_TRUE(target.IsLocked(3));
    EXPECT_FALSE(target.IsLocked(4));

    PropertyBagPtr top = PropertyBag::CreateShared(false);
    top->SetValue<PropertyBagPtr>(100, nested, 5);
    // This key is added after the nested bag went into top, and the query still sees it, because
    // top refers to the same bag.
    nested->SetValue<bool>(301, false, 1);
    // Off needs a value that is really false. True, mixed and absent keys all answer no, so a
    // caller can't read the result as the opposite of on.
    EXPECT_TRUE(FormBagFlagIsOff(top, 301));
    EXPECT_FALSE(FormBagFlagIsOff(top, 305)); // on
    EXPECT_FALSE(FormBagFlagIsOff(top, 303)); // mixed
    EXPECT_FALSE(FormBagFlagIsOff(top, 316)); // absent
}

TEST(FormBag, FillSubBagsAndTheirQueries)
{
    using Qel::Memory::UniquePtr;
    // A form without fill writes an empty bag of state 3: a mixed fill is not empty.
    PropertyBagPtr none = PropertyBag::CreateShared(true);
    ExportFillBag(*none, nullptr);
    EXPECT_EQ(none->GetState(102), 3);
    EXPECT_FALSE(FillBagIsEmpty(none));
    EXPECT_TRUE(FillBagIsEmpty(PropertyBag::CreateShared(false))); // no 102 at all

    PropertyBagPtr solid = PropertyBag::CreateShared(true);
    ExportFillBag(*solid, SolidBrush::Create(Color::FromRgb(255, 0, 0)).get());
    EXPECT_EQ(solid->GetState(102), 5);
    EXPECT_FALSE(FillBagIsEmpty(solid));
    PropertyBagPtr empty = PropertyBag::CreateShared(true);
    ExportFillBag(*empty, EmptyBrush::Create().get());
    EXPECT_TRUE(FillBagIsEmpty(empty));
    PropertyBagPtr line = PropertyBag::CreateShared(false);
    // The bag stored under 103 has its fill under 102 in turn, so the line query goes down two
    // levels. Without a 103 the answer is false, whereas the fill query treats a missing 102 as
    // empty.
    line->SetValue<PropertyBagPtr>(103, empty, 5);
    EXPECT_TRUE(LineBagIsEmpty(line));
    EXPECT_FALSE(LineBagIsEmpty(solid));

    // Import: a blue brush takes the red export; a brush of another kind is
    // replaced by a new one of the exported kind.
    UniquePtr<Brush> target;
    // The third argument is the brush the form has now, and the result goes to the last one.
    ImportFillBag(*solid, 102, SolidBrush::Create(Color::FromRgb(0, 0, 255)), target);
    ASSERT_NE(target.Get(), nullptr);
    EXPECT_EQ(static_cast<const SolidBrush*>(target.Get())->GetColor(), Color::FromRgb(255, 0, 0));
    UniquePtr<Brush> replaced;
    ImportFillBag(*solid, 102, EmptyBrush::Create(), replaced);
    ASSERT_NE(replaced.Get(), nullptr);
    EXPECT_EQ(replaced->GetType(), Brush::kSolid);

    // An empty nested bag, or a mixed brush type, changes nothing.
    UniquePtr<Brush> untouched;
    ImportFillBag(*none, 102, SolidBrush::Create(Color::FromRgb(1, 1, 1)), untouched);
    // This marks the key inside the nested bag that solid refers to, so solid stays changed for
    // the rest of the test.
    solid->GetValue<PropertyBagPtr>(102)->MarkMixed(626);
    ImportFillBag(*solid, 102, SolidBrush::Create(Color::FromRgb(1, 1, 1)), untouched);
    EXPECT_EQ(untouched.Get(), nullptr);

    PropertyBagPtr image = PropertyBag::CreateShared(false);
    EXPECT_FALSE(IsImageFillBag(image));
    EXPECT_FALSE(Key114IsSet(image));
    // Both flags are set, but no image is stored, so the source comes back empty instead of
    // failing.
    image->SetValue<bool>(113, true, 5);
    image->SetValue<bool>(114, true, 5);
    EXPECT_TRUE(IsImageFillBag(image));
    EXPECT_TRUE(Key114IsSet(image));
    EXPECT_TRUE(GetFillImageSource(image).IsEmpty());

    PropertyBagPtr placement = PropertyBag::CreateShared(false);
    // Placement values sit in a nested bag under 101. A key missing there gives no value at all,
    // so callers can tell it from a stored zero.
    placement->SetValue<float>(402, 25.0f, 1);
    image->SetValue<PropertyBagPtr>(101, placement, 5);
    EXPECT_EQ(GetPlacementValue402(image), std::optional<float>(25.0f));
    EXPECT_FALSE(GetPlacementValue403(image).has_value());
}

TEST(FormBag, EffectsAndSceneSubBags)
{
    using Qel::Memory::SharePtr;
    using Qel::Memory::UniquePtr;
    std::unique_ptr<Effects> list = Effects::Create();
    list->Set(SharePtr<Effect>::Adopt(std::unique_ptr<Effect>(Glow::Create(Color::FromRgb(1, 2, 3), 9.0f))));
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    ExportEffectsBag(list.get(), *bag);
    EXPECT_EQ(bag->GetState(104), 5);
    EXPECT_FALSE(EffectsBagHasReflection(bag));

    UniquePtr<Effects> imported;
    // There is no current effect list to start from, so the import has to create one.
    ImportEffectsBag(*bag, nullptr, imported);
    ASSERT_NE(imported.Get(), nullptr);
    EXPECT_TRUE(imported->Contains(EffectType::Glow));

    // Only the scene keys with an own value reach the scene; a removal removes.
    PropertyBagPtr scene = PropertyBag::CreateShared(false);
    SetCameraStyle(1100, *scene, Qel::Shape::Render::CameraPerspectiveFront);
    // State 3 keeps this zoom out of the import, so the scene shows 1.0 and not 3.0 below.
    scene->SetValue<float>(1102, 3.0f, 3);
    PropertyBag top(false);
    top.SetValue<PropertyBagPtr>(105, scene, 5);
    UniquePtr<Scene3D> target;
    ImportScene3DBag(top, nullptr, target);
    ASSERT_NE(target.Get(), nullptr);
    EXPECT_EQ(target->GetCameraStyle(), Qel::Shape::Render::CameraPerspectiveFront);
    EXPECT_EQ(target->GetCameraZoom(), 1.0f);

    // This bag holds only part of the camera keys, one of them mixed, so it does not count as
    // having a style and the extract is empty. The bag of the imported scene is complete and gives
    // five keys.
    EXPECT_FALSE(HasCameraStyle(*scene));
    EXPECT_EQ(ExtractCameraStyle(*scene)->GetCount(), 0u);
    const PropertyBagPtr& full = target->GetProperties();
    EXPECT_TRUE(HasCameraStyle(*full));
    PropertyBagPtr camera = ExtractCameraStyle(*full);
    EXPECT_EQ(camera->GetCount(), 5u);
    EXPECT_EQ(camera->GetValue<Qel::Shape::Render::CameraStyle>(1100),
              Qel::Shape::Render::CameraPerspectiveFront);

    try {
        // Key 1102 already holds a float, so storing a camera style there throws.
        SetCameraStyle(1102, *scene, Qel::Shape::Render::CameraPerspectiveFront);
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_cast& e) {
        EXPECT_STREQ(e.what(), "SetValue");
    }
}

TEST(FormBag, PresetsWithoutThreeD)
{
    // The ids sit on both sides of the limits: 109 is refused and 110 allowed, 324 allowed and 325
    // refused, and 802 is allowed between 801 and 803.
    for (int id : {0, 100, 109, 325, 326, 341, 348, 607, 800, 801, 803, 815})
        EXPECT_FALSE(PresetAllowsThreeD(id)) << id;
    for (int id : {1, 99, 110, 324, 340, 349, 802, 816})
        EXPECT_TRUE(PresetAllowsThreeD(id)) << id;
}

TEST(FormBag, ContainsPictureLooksBelowOnlyWhenAsked)
{
    using namespace FormTest;
    auto picture = AsForm(Picture::CreatePicture(std::make_unique<ImageBrush>(), false));
    // The picture lies two groups deep, behind a plain box, so a deep search must pass a sibling
    // and go down twice to find it.
    auto inner = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    inner->AppendChild(picture);
    auto outer = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    outer->AppendChild(Box(Frame(0, 0, 5, 5), Solid(1, 2, 3)));
    outer->AppendChild(AsForm(std::move(inner)));
    auto plain = NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10));
    plain->AppendChild(Box(Frame(0, 0, 5, 5), Solid(1, 2, 3)));

    const struct
    {
        const char* name;
        // The table holds plain pointers, so the picture and the groups above must outlive it.
        Form* form;
        bool deep;
        bool expected;
    } cases[] = {
        {"the picture itself", picture.Get(), false, true},
        {"a group two levels above it, not searched", outer.get(), false, false},
        {"a group two levels above it, searched", outer.get(), true, true},
        {"a group of shapes only", plain.get(), true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainsPicture(*c.form, c.deep), c.expected) << c.name;
}
