/*
 * Checks a gradient brush as a bag of keyed settings, where a key can be explicit, default or
 * absent. Reading, equality, import, export and inheritance all depend on that state, so the tests
 * look at HasValue and IsSet next to the plain getters. Exporting several brushes into one bag
 * merges them, and keys that disagree become mixed, which an import then skips. Further tests
 * follow the stops through rendering, placeholder replacement and colour resolution.
 */
#include "shape/style/gradientbrush.h"

#include "foundation/memory/uniqueptr.h"
#include "shape/style/solidbrush.h"
#include "tests/shape/style/colortestcontext.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using Qel::Memory::UniquePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;
namespace State = Qel::Property;

namespace {

GradientStops RedToBlue()
{
    GradientStops stops;
    // The first stop is half transparent and the second opaque, so the alpha checks can tell which
    // one a result reflects.
    stops.Insert(0, Color(255, 0, 0, 0.5f), 0.0f);
    stops.Insert(1, Color::FromRgb(0, 0, 255), 1.0f);
    return stops;
}

} // namespace

TEST(GradientBrush, DefaultsAndValueConstructor)
{
    GradientBrush d;
    EXPECT_EQ(d.GetStyle(), GradientBrush::kLinear);
    EXPECT_EQ(d.GetFillToRect(), (Render::OffsetRect{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(d.GetTileStyle(), Render::TileFlipXY);
    EXPECT_TRUE(d.GetRotateWithShape());
    EXPECT_FALSE(d.HasValue(BrushKey::GradientStops));
    EXPECT_FALSE(d.IsSet(BrushKey::GradientStyle));
    // The stops have no default value, so reading them unset throws; code that may meet such a
    // brush asks HasValue first.
    EXPECT_THROW(d.GetStops(), std::out_of_range);

    GradientBrush v(RedToBlue(), 45.0f, Render::OffsetRect{}, Render::OffsetRect{0.1f, 0, 0, 0});
    EXPECT_TRUE(v.IsSet(BrushKey::GradientAngle));
    EXPECT_TRUE(v.IsSet(BrushKey::GradientStops));
    // The constructor makes the settings it receives explicit; the tile style is not among them
    // and stays a default.
    EXPECT_FALSE(v.IsSet(BrushKey::GradientTileStyle));
    EXPECT_EQ(v.GetStops(), RedToBlue());
    EXPECT_EQ(v.GetAngle().Value(), 45.0f);
}

TEST(GradientBrush, EqualityComparesTheSettingsOfTheStyle)
{
    EXPECT_TRUE(GradientBrush().Equals(GradientBrush()));
    GradientBrush a;
    GradientBrush b;
    b.SetFillToRect(Render::OffsetRect{});
    // A linear gradient ignores the focus rectangle.
    EXPECT_TRUE(a.Equals(b));
    // The circle style brings the focus rectangle into the comparison: a still has the default 0.5
    // on all sides, b has zeros.
    a.SetStyle(GradientBrush::kCircle);
    b.SetStyle(GradientBrush::kCircle);
    EXPECT_FALSE(a.Equals(b));
    // An explicit value equal to a default counts as equal.
    GradientBrush c;
    c.SetAngle(0.0f);
    EXPECT_TRUE(c.Equals(GradientBrush()));
    c.SetStops(RedToBlue());
    // One side has stops and the other has no value for them. Both directions are tried, since the
    // lookup could fail on either operand.
    EXPECT_FALSE(c.Equals(GradientBrush()));
    EXPECT_FALSE(GradientBrush().Equals(c));
    EXPECT_FALSE(c.Equals(SolidBrush(Color())));
    // Order: bags; interning keeps equal brushes once.
    UniquePtr<Brush> x = UniquePtr<Brush>::Adopt(GradientBrush::Create(RedToBlue(), 10.0f, {}, {}));
    UniquePtr<Brush> y = UniquePtr<Brush>::Adopt(GradientBrush::Create(RedToBlue(), 10.0f, {}, {}));
    // Compares addresses, not contents: adopting the second, equal brush must hand back the first
    // one's object.
    EXPECT_EQ(x.Get(), y.Get());
    EXPECT_TRUE(GradientBrush() < SolidBrush(Color()));
}

TEST(GradientBrush, EqualityAfterAnImportRemovedKeysDoesNotThrow)
{
    PropertyBagPtr removal = PropertyBag::CreateShared(false);
    // An entry in the remove state takes the key out of the importing brush, including the default
    // it was built with.
    removal->SetValue<GradientBrush::Style>(BrushKey::GradientStyle, GradientBrush::kLinear,
                                            State::PropertyStateRemove);
    GradientBrush a;
    a.ImportProperties(removal);
    EXPECT_FALSE(a.HasValue(BrushKey::GradientStyle));
    // A key present on one side and absent on the other means unequal; absent on both sides, as
    // for a and b below, means equal.
    EXPECT_FALSE(a.Equals(GradientBrush()));
    GradientBrush b;
    b.ImportProperties(removal);
    EXPECT_TRUE(a.Equals(b));
}

TEST(GradientBrush, StopsDrawAndRepresent)
{
    GradientBrush none;
    // Without a stops value the brush renders a fallback ramp from opaque black at 0 to opaque
    // white at 1.
    std::vector<GradientBrush::RenderStop> stops = none.GetRenderStops(nullptr, kColorOutputAsIs);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].position, 0.0f);
    EXPECT_EQ(stops[0].argb, 0xFF000000u);
    EXPECT_EQ(stops[1].position, 1.0f);
    EXPECT_EQ(stops[1].argb, 0xFFFFFFFFu);
    EXPECT_FALSE(none.GetRepresentativeColor().set);
    float alpha = 0.0f;
    EXPECT_FALSE(none.GetFillAlpha(alpha));

    GradientBrush two(RedToBlue(), 0.0f, {}, {});
    stops = two.GetRenderStops(nullptr, kColorOutputGray);
    ASSERT_EQ(stops.size(), 2u);
    // Alpha 0.5 times 255 is 127.5, and the fraction is dropped, giving 127.
    EXPECT_EQ(stops[0].argb >> 24, 127u);
    EXPECT_EQ(stops[0].argb & 0xFF, (stops[0].argb >> 8) & 0xFF); // grey in output mode 1
    OptionalColor rep = two.GetRepresentativeColor();
    EXPECT_TRUE(rep.set);
    // The first stop stands for the whole gradient, with its alpha kept.
    EXPECT_EQ(rep.color, Color(255, 0, 0, 0.5f));
    EXPECT_TRUE(two.GetFillAlpha(alpha));
    EXPECT_EQ(alpha, 0.5f);

    // An empty stop list that was set is not the same as no list: it renders nothing, where the
    // unset brush gets the black and white fallback.
    GradientBrush empty(GradientStops(), 0.0f, {}, {});
    EXPECT_FALSE(empty.GetRepresentativeColor().set);
    EXPECT_FALSE(empty.GetFillAlpha(alpha));
    EXPECT_TRUE(empty.GetRenderStops(nullptr, kColorOutputAsIs).empty());
}

TEST(GradientBrush, PlaceholderCloneAndResolution)
{
    GradientStops stops;
    stops.Insert(0, Color::FromScheme(Color::kPhClr), 0.0f);
    GradientBrush style(stops, 0.0f, {}, {});
    std::unique_ptr<Brush> filled = style.CloneWithPlaceholderColor(Color::FromScheme(Color::kAccent1));
    // g refers to the object owned by filled, so it sees the later ResolveColors call and must not
    // outlive filled.
    const GradientBrush& g = static_cast<const GradientBrush&>(*filled);
    EXPECT_EQ(g.GetStops().GetStop(0)->color, Color::FromScheme(Color::kAccent1));
    // The placeholder is replaced in the clone alone, so one style brush can serve many accent
    // colours.
    EXPECT_EQ(style.GetStops().GetStop(0)->color, Color::FromScheme(Color::kPhClr));

    Testing::MapColorContext ctx;
    ctx.scheme[Color::kAccent1] = Color::FromRgb(1, 2, 3);
    filled->ResolveColors(&ctx);
    EXPECT_EQ(g.GetStops().GetStop(0)->color, Color(1, 2, 3, 1.0f));
    GradientBrush nothing;
    nothing.ResolveColors(&ctx); // no stops: nothing happens
    EXPECT_FALSE(nothing.HasValue(BrushKey::GradientStops));
}

TEST(GradientBrush, ExportImportAndInherit)
{
    GradientBrush source(RedToBlue(), 30.0f, {}, {});
    source.SetStyle(GradientBrush::kRectangle);
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    source.ExportProperties(bag);
    EXPECT_EQ(bag->GetValue<Brush::Type>(BrushKey::Type), Brush::kGradient);
    EXPECT_EQ(bag->GetState(BrushKey::Type), State::PropertyStateAttached);
    // Settings the source never set are exported too, in the default state, so the bag describes
    // the complete brush.
    EXPECT_EQ(bag->GetState(BrushKey::GradientTileStyle), State::PropertyStateDefault);
    EXPECT_EQ(bag->GetValue<GradientStops>(BrushKey::GradientStops), RedToBlue());

    GradientBrush target;
    target.ImportProperties(bag);
    EXPECT_TRUE(target.Equals(source));
    EXPECT_TRUE(target.IsSet(BrushKey::GradientTileStyle)); // defaults are taken as explicit

    // A second, different brush makes the differing keys mixed; importing
    // leaves those alone.
    GradientBrush other(RedToBlue(), 60.0f, {}, {});
    // The same style as the source keeps that key unmixed, which is why the import below can still
    // take kRectangle.
    other.SetStyle(GradientBrush::kRectangle);
    other.ExportProperties(bag);
    EXPECT_EQ(bag->GetState(BrushKey::GradientAngle), State::PropertyStateMixed);
    GradientBrush kept;
    // The bag saw angles 30 and 60, so it has no single answer and the receiver's 5 must survive.
    kept.SetAngle(5.0f);
    kept.ImportProperties(bag);
    EXPECT_EQ(kept.GetAngle().Value(), 5.0f);
    EXPECT_EQ(kept.GetStyle(), GradientBrush::kRectangle);

    // Inheriting: explicit settings win, defaults fill only what the parent lacks.
    GradientBrush child;
    child.SetScaled(true);
    child.InheritFrom(source);
    EXPECT_TRUE(child.IsScaled());
    EXPECT_EQ(child.GetAngle().Value(), 30.0f);
    // The child's linear style was merely a default, so the parent's explicit rectangle replaces
    // it, while the explicit scaled flag stays.
    EXPECT_EQ(child.GetStyle(), GradientBrush::kRectangle);
    EXPECT_EQ(child.GetStops(), RedToBlue());
}

TEST(GradientBrush, CreatedByType)
{
    std::unique_ptr<Brush> brush = Brush::CreateOfType(Brush::kGradient);
    ASSERT_TRUE(brush);
    EXPECT_TRUE(brush->Equals(GradientBrush()));
}
