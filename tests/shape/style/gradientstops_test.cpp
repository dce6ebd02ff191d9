/*
 * Covers the ordered list of colour stops behind a gradient: building it, comparing it, swapping
 * placeholder colours and storing it in a property bag. The list keeps the order given by the
 * insert index and does not sort by position. Copies own their stops, whether made directly or by
 * applying one bag to another, so the tests check for equal values at different addresses.
 * Replacement and resolution change the stops in place, and the placeholder has to be replaced
 * before its colour can resolve to the chosen accent.
 */
#include "shape/style/gradientstops.h"

#include "foundation/property/propertybag.h"
#include "tests/shape/style/colortestcontext.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;

namespace {

GradientStops Stops(std::initializer_list<std::pair<Color, float>> entries)
{
    GradientStops stops;
    // Inserting at the current count appends, so the list has the order of the initializer.
    for (const auto& e : entries)
        stops.Insert(stops.GetCount(), e.first, e.second);
    return stops;
}

} // namespace

TEST(GradientStops, CreateClampsPosition)
{
    EXPECT_EQ(GradientStop::Create(Color(), 1.5f)->position, 1.0f);
    EXPECT_EQ(GradientStop::Create(Color(), -0.2f)->position, 0.0f);
    EXPECT_EQ(GradientStop::Create(Color(), 0.25f)->position, 0.25f);
    // NaN compares false with both limits, so a simple range check would let it through; it has to
    // end up as 0.
    EXPECT_EQ(GradientStop::Create(Color(), std::numeric_limits<float>::quiet_NaN())->position, 0.0f);
}

TEST(GradientStops, InsertAddAndCopy)
{
    GradientStops stops = Stops(
        {{Color::FromRgb(1, 0, 0), 0.0f}, {Color::FromRgb(2, 0, 0), 0.5f}, {Color::FromRgb(3, 0, 0), 1.0f}});
    // Index 5 is beyond the three existing stops, so the new one is appended and lands at index 3.
    stops.Insert(5, Color::FromRgb(4, 0, 0), 0.2f);
    ASSERT_EQ(stops.GetCount(), 4u);
    EXPECT_EQ(stops.GetStop(3)->color, Color::FromRgb(4, 0, 0));
    // The index wins over the position: the stop at 0.1 now stands before the one at 0.0.
    stops.Insert(0, Color::FromRgb(5, 0, 0), 0.1f);
    EXPECT_EQ(stops.GetStop(0)->color, Color::FromRgb(5, 0, 0));
    EXPECT_EQ(stops.GetStop(1)->color, Color::FromRgb(1, 0, 0));
    stops.Add(nullptr);
    EXPECT_EQ(stops.GetCount(), 5u);
    // An index equal to the count yields null rather than an exception, so callers can test the
    // pointer.
    EXPECT_EQ(stops.GetStop(5), nullptr);

    GradientStops copy(stops);
    EXPECT_EQ(copy, stops);
    EXPECT_NE(copy.GetStop(0), stops.GetStop(0));
    copy.ReplacePlaceholder(Color::FromRgb(9, 9, 9));
    EXPECT_EQ(copy, stops); // no placeholder colours
}

TEST(GradientStops, EqualityAndOrder)
{
    const GradientStops ab = Stops({{Color::FromRgb(1, 0, 0), 0.0f}, {Color::FromRgb(2, 0, 0), 1.0f}});
    const GradientStops a = Stops({{Color::FromRgb(1, 0, 0), 0.0f}});
    const GradientStops aLater = Stops({{Color::FromRgb(1, 0, 0), 0.5f}});
    const GradientStops b = Stops({{Color::FromRgb(2, 0, 0), 0.0f}});
    // A list that is a prefix of another sorts first, as a shorter word does in a dictionary.
    EXPECT_TRUE(a < ab);
    EXPECT_FALSE(ab < a);
    // With equal colours the position decides, 0.0 before 0.5.
    EXPECT_TRUE(a < aLater);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(ab < b); // the first stops decide
    EXPECT_FALSE(a < a);
    EXPECT_NE(a, aLater);
    EXPECT_TRUE(GradientStops() < a);
    EXPECT_EQ(GradientStops(), GradientStops());
}

TEST(GradientStops, PlaceholderAndResolution)
{
    Color placeholder = Color::FromScheme(Color::kPhClr);
    placeholder.SetModifiers(CreateModifierList());
    // The tint sits on the placeholder itself and must carry over to the colour that replaces it.
    AddColorModifier(*placeholder.GetModifiers(), ColorMod::Tint, 0.5f);
    GradientStops stops = Stops({{placeholder, 0.0f}, {Color::FromScheme(Color::kAccent1), 1.0f}});
    stops.ReplacePlaceholder(Color::FromScheme(Color::kAccent2));
    // Compares the index and not the whole colour, which now also carries the tint and would
    // differ from a plain kAccent2.
    EXPECT_EQ(stops.GetStop(0)->color.GetIndex(), Color::kAccent2);
    ASSERT_NE(stops.GetStop(0)->color.GetModifiers(), nullptr);
    EXPECT_EQ(stops.GetStop(0)->color.GetModifiers()->size(), 1u);

    Testing::MapColorContext context;
    context.scheme[Color::kAccent1] = Color::FromRgb(10, 20, 30);
    context.scheme[Color::kAccent2] = Color::FromRgb(40, 50, 60);
    stops.ResolveToRgb(&context);
    EXPECT_EQ(stops.GetStop(1)->color.GetKind(), Color::kSrgb);
    EXPECT_EQ(stops.GetStop(1)->color.GetRgb(), (Rgb{10, 20, 30}));
    // Stop 0 still had a tint to apply, so its kind is checked here but not its channel values.
    EXPECT_EQ(stops.GetStop(0)->color.GetKind(), Color::kSrgb);
}

TEST(GradientStops, BagValueCopiesOnApplyAndMergesToMixed)
{
    using namespace Qel::Property;
    const GradientStops one = Stops({{Color::FromRgb(1, 0, 0), 0.0f}});
    const GradientStops two = Stops({{Color::FromRgb(2, 0, 0), 0.0f}});
    PropertyBagPtr target = PropertyBag::CreateShared(true);
    PropertyBagPtr a = PropertyBag::CreateShared(false);
    a->SetValue(614, one, PropertyStateDefault);
    PropertyBagPtr b = PropertyBag::CreateShared(false);
    b->SetValue(614, one, PropertyStateExplicit);
    target->MergeFrom(*a);
    target->MergeFrom(*b);
    // Equal values with different states do not conflict; the explicit state prevails over the
    // default.
    EXPECT_EQ(target->GetState(614), PropertyStateExplicit);
    // Changing b's value makes it disagree with what the target already merged, and that, not the
    // state, turns the key mixed.
    b->SetValue(614, two, PropertyStateExplicit);
    target->MergeFrom(*b);
    EXPECT_EQ(target->GetState(614), PropertyStateMixed);

    a->Apply(*b, false);
    EXPECT_EQ(a->GetValue<GradientStops>(614), two);
    // The applied value must be a copy, or changing the stops of one bag would show up in the
    // other.
    EXPECT_NE(a->GetValue<GradientStops>(614).GetStop(0), b->GetValue<GradientStops>(614).GetStop(0));
}
