/*
 * Checks the fill of a text run from its creation to the brush that paints it. Equal colours must
 * share one fill object, and a fill saved to a parameter set must load as an equal one. Further
 * tests turn colours into ARGB values with and without a theme, and build the GDI+ brush for a
 * run. The empty brush is followed through these steps, since it counts as a valid state with
 * results of its own.
 */
#include "text/model/textbrush.h"

#include "platform/gdiplus/brush.h"
#include "shape/core/colormap.h"
#include "shape/style/color.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/theme.h"

#include <gtest/gtest.h>

namespace {

using Qel::Shape::Color;

TEST(TextBrush, EqualColoursShareOneInternedFill)
{
    const CZorTextBrush a(Color::FromRgb(10, 20, 30));
    CZorTextBrush b(Color::FromRgb(10, 20, 30));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetBrush().Get(), b.GetBrush().Get());
    // Giving b another colour must swap its fill and not alter the shared one, so a still reads 10
    // below.
    b = CZorTextBrush(Color::FromRgb(1, 1, 1));
    Color colour;
    ASSERT_TRUE(a.GetSolidColor(colour));
    EXPECT_EQ(colour.GetRgb().red, 10);
    EXPECT_TRUE(CZorTextBrush() == CZorTextBrush());
    EXPECT_FALSE(CZorTextBrush() == a);
    EXPECT_FALSE(CZorTextBrush().GetSolidColor(colour));
}

TEST(TextBrush, SavedFillsLoadAsEqualFills)
{
    Qel::Shape::GradientStops stops;
    // One stop is half transparent and the other is a scheme colour, so the round trip has to keep
    // alpha and the scheme reference as well as plain RGB.
    stops.Insert(0, Color(255, 0, 0, 0.5f), 0.0f);
    stops.Insert(1, Color::FromScheme(Color::kAccent1), 1.0f);
    const CZorTextBrush gradient(
        CZorTextBrush::BrushHandle::Adopt(Qel::Shape::GradientBrush::Create(stops, 45.0f, {}, {})));
    for (const CZorTextBrush& brush : {CZorTextBrush(Color(1, 2, 3, 0.25f)), gradient}) {
        CQelParameterSet set;
        // The loop variable is const while Save is not a const method, hence the cast.
        ASSERT_EQ(const_cast<CZorTextBrush&>(brush).Save(set), 1);
        EXPECT_EQ(set->GetSetId(), ZorTextClass::Brush);
        CZorTextBrush loaded;
        ASSERT_EQ(loaded.Load(set), 1);
        EXPECT_TRUE(loaded == brush);
    }
    CZorTextBrush empty;
    CQelParameterSet untouched;
    // An empty brush reports 0 and does not create a set.
    EXPECT_EQ(empty.Save(untouched), 0);
    EXPECT_EQ(untouched.Get(), nullptr);

    CQelParameterSet noFill;
    noFill.Attach(CreateParameterSet(ZorTextClass::Brush));
    CZorTextBrush kept(Color::FromRgb(9, 9, 9));
    // A set without a fill fails to load and leaves the brush with the fill it had.
    EXPECT_EQ(kept.Load(noFill), 0);
    EXPECT_TRUE(kept.IsSet());
}

TEST(TextBrush, ColourUtilities)
{
    // A null colour gives opaque black.
    EXPECT_EQ(ColorToArgb(nullptr, nullptr, nullptr, Qel::Shape::kColorOutputAsIs), 0xFF000000u);
    const Color withAlpha(10, 20, 30, 0.5f);
    EXPECT_EQ(ColorToArgb(nullptr, nullptr, &withAlpha, Qel::Shape::kColorOutputAsIs),
              0xFF0A141Eu); // no theme: stored bytes
    EXPECT_EQ(ColorToArgbRaw(&withAlpha), 0xFF0A141Eu);
    const std::unique_ptr<Color> white = MakeWhiteColor();
    EXPECT_EQ(ColorToArgbRaw(white.get()), 0xFFFFFFFFu);
    EXPECT_EQ(white->GetModifiers(), nullptr);
    EXPECT_EQ(CloneShapeColor(nullptr), nullptr);
    EXPECT_TRUE(*CloneShapeColor(&withAlpha) == withAlpha);

    const Qel::Shape::ColorMap map;
    // Only with a theme is the alpha applied: 0.5 of 255 is 127.5, cut to 0x7F.
    const std::unique_ptr<Qel::Shape::Theme> theme = Qel::Shape::Theme::CreateDefault(true);
    EXPECT_EQ(ColorToArgb(&map, theme.get(), &withAlpha, Qel::Shape::kColorOutputAsIs),
              0x7F0A141Eu); // resolved: the alpha applies
}

TEST(TextBrush, RunFillBrushes)
{
    const Qel::Shape::ColorMap map;
    const std::unique_ptr<Qel::Shape::Theme> theme = Qel::Shape::Theme::CreateDefault(true);
    // Without a theme there is no brush at all, whereas with one an empty fill gives a fully
    // transparent solid brush.
    EXPECT_EQ(MakeTextFillBrush(CZorTextBrush(), &map, nullptr, Qel::Shape::kColorOutputAsIs, {}), nullptr);
    const auto transparent =
        MakeTextFillBrush(CZorTextBrush(), &map, theme.get(), Qel::Shape::kColorOutputAsIs, {});
    ASSERT_NE(transparent, nullptr);
    EXPECT_EQ(static_cast<Qel::Gdiplus::SolidBrush&>(*transparent).GetColor(), 0x00000000u);
    const auto red = MakeTextFillBrush(CZorTextBrush(Color::FromRgb(255, 0, 0)), &map, theme.get(),
                                       Qel::Shape::kColorOutputAsIs, {});
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(static_cast<Qel::Gdiplus::SolidBrush&>(*red).GetColor(), 0xFFFF0000u);
}

} // namespace
