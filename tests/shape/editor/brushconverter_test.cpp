#include "shape/editor/brushconverter.h"

#include "foundation/params/qelparameterset.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/hatchbrush.h"
#include "shape/style/solidbrush.h"

#include <gtest/gtest.h>

namespace Qel::Shape {
namespace {

CQelParameterSet Holder(IQelParameterSet* set)
{
    CQelParameterSet holder;
    holder.Attach(set);
    return holder;
}

CQelParameterSet ColorSet()
{
    return Holder(CreateParameterSet(ParameterSet::ColorSetId));
}

TEST(BrushConverter, ColoursOfEveryKindRoundTrip)
{
    Color modified = Color::FromScheme(Color::kAccent2);
    modified.SetModifiers(CreateModifierList());
    AddColorModifier(*modified.GetModifiers(), ColorMod::LumMod, 0.75f);
    AddColorModifier(*modified.GetModifiers(), ColorMod::Alpha, 0.5f);
    Color emptyList = Color::FromPreset(12);
    emptyList.SetModifiers(CreateModifierList());
    const Color colours[] = {Color::FromRgb(1, 2, 3),
                             Color::FromCmyk(4, 5, 6, 7),
                             Color::FromSystem(8),
                             Color::FromScRgb(0.25f, 0.5f, 1.0f),
                             Color::FromHueSatLum(-30, 0.5f, 0.25f),
                             modified,
                             emptyList};
    for (const Color& colour : colours) {
        const CQelParameterSet set = ColorSet();
        ASSERT_TRUE(ColorToParameterSet(colour, set));
        EXPECT_EQ(set->GetSetId(), ParameterSet::ColorSetId);
        Color back = Color::FromRgb(99, 99, 99);
        ASSERT_TRUE(ColorFromParameterSet(set, back));
        EXPECT_TRUE(back == colour) << colour.GetKind();
    }
    // An empty modifier list writes an empty array; no list writes none.
    const CQelParameterSet withEmpty = ColorSet();
    ColorToParameterSet(emptyList, withEmpty);
    ASSERT_NE(withEmpty->GetArray(0xA012), nullptr);
    EXPECT_EQ(withEmpty->GetArray(0xA012)->GetCount(), 0);
    const CQelParameterSet without = ColorSet();
    ColorToParameterSet(Color::FromRgb(1, 1, 1), without);
    EXPECT_EQ(without->GetArray(0xA012), nullptr);
    // A hue of -30 degrees reads back as 330.
    const CQelParameterSet hsl = ColorSet();
    ColorToParameterSet(Color::FromHueSatLum(-30, 0, 0), hsl);
    EXPECT_FLOAT_EQ(ParamGetFloat(hsl, 0xA00F), 330.0f);
}

TEST(BrushConverter, IncompleteColourSets)
{
    const Color original = Color::FromRgb(9, 8, 7);
    Color colour = original;
    EXPECT_FALSE(ColorFromParameterSet(CQelParameterSet(), colour));
    const CQelParameterSet missing = ColorSet();
    ParamSetInt(missing, 0xA004, 0, PARAM_UINT8);
    ParamSetInt(missing, 0xA005, 1, PARAM_UINT8);
    ParamSetInt(missing, 0xA006, 1, PARAM_UINT8);
    EXPECT_FALSE(ColorFromParameterSet(missing, colour)); // no blue
    EXPECT_TRUE(colour == original);

    // An unknown kind keeps the colour and takes the modifiers; a modifier
    // without its value ends the list.
    const CQelParameterSet unknown = ColorSet();
    ParamSetInt(unknown, 0xA004, 7, PARAM_UINT8);
    IQelParameterArray* array = unknown->CreateArray(0xA012, 2);
    for (int i = 0; i < 2; ++i) {
        CQelParameterSet element = Holder(CreateParameterSet(ParameterSet::ColorModifierSetId));
        ParamSetInt(element, 0xA001, ColorMod::Tint, PARAM_UINT32);
        if (i == 0) ParamSetFloat(element, 0xA002, 0.5f);
        EXPECT_TRUE(array->SetSubSetAt(i, element.Detach()));
    }
    ASSERT_TRUE(ColorFromParameterSet(unknown, colour));
    EXPECT_EQ(colour.GetKind(), Color::kSrgb);
    ASSERT_NE(colour.GetModifiers(), nullptr);
    EXPECT_EQ(colour.GetModifiers()->size(), 1u);
    EXPECT_FALSE(ColorToParameterSet(original, CQelParameterSet()));
}

TEST(BrushConverter, FillsRoundTripThroughBrushSets)
{
    GradientStops stops;
    stops.Insert(0, Color(255, 0, 0, 0.25f), 0.0f);
    stops.Insert(1, Color::FromScheme(Color::kAccent1), 1.0f);
    std::unique_ptr<Brush> brushes[] = {
        SolidBrush::Create(Color(1, 2, 3, 0.25f)),
        GradientBrush::Create(stops, 30.0f, {}, {}),
        HatchBrush::Create(Render::HatchPct10, Color(0, 0, 255, 0.5f), Color::FromRgb(255, 255, 255)),
        EmptyBrush::Create(),
    };
    for (const std::unique_ptr<Brush>& brush : brushes) {
        const CQelParameterSet set = Holder(BrushToParameterSet(*brush));
        ASSERT_NE(set.Get(), nullptr);
        EXPECT_EQ(set->GetSetId(), ParameterSet::BrushSetId);
        const Memory::UniquePtr<Brush> back = CreateBrushFromParameterSet(set);
        ASSERT_FALSE(back.IsEmpty()) << brush->GetType();
        EXPECT_TRUE(back->Equals(*brush)) << brush->GetType();
    }
    // Transparency travels as 1 - alpha.
    const CQelParameterSet solid = Holder(BrushToParameterSet(*brushes[0]));
    CQelParameterSet nested;
    ASSERT_TRUE(ParamGetSubSet(solid, 0xA003, nested));
    EXPECT_FLOAT_EQ(ParamGetFloat(nested, 0xA001), 0.75f);
    // A linear gradient carries no focus rectangle.
    const CQelParameterSet gradient = Holder(GradientBrushToParameterSet(*brushes[1]));
    EXPECT_FALSE(gradient->HasItem(0xA004));
    EXPECT_EQ(GradientBrushToParameterSet(*brushes[0]), nullptr);
    EXPECT_EQ(HatchBrushToParameterSet(*brushes[1]), nullptr);
}

TEST(BrushConverter, GroupFillsAndBagsWithoutATypeNameNoFill)
{
    GroupBrush group;
    const CQelParameterSet set = Holder(BrushToParameterSet(group));
    EXPECT_EQ(ParamGetInt(set, 0xA001), 1);
    EXPECT_FALSE(set->HasItem(0xA002));
    EXPECT_TRUE(CreateBrushFromParameterSet(set).IsEmpty());
    const CQelParameterSet none = Holder(BrushBagToParameterSet(Property::PropertyBag::CreateShared(true)));
    EXPECT_EQ(ParamGetInt(none, 0xA001), 1);
    EXPECT_TRUE(CreateBrushFromParameterSet(CQelParameterSet()).IsEmpty());
}

} // namespace
} // namespace Qel::Shape
