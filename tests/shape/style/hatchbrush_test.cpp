/*
 * Tests a two-colour pattern brush and its passage through property bags, painting and colour
 * resolution. On export each colour is split into an opaque colour and a separate alpha, so that
 * two brushes can agree on one and differ in the other; import joins the parts again. A brush may
 * exist without colours, in which case painting is refused while resolving does nothing.
 */
#include "shape/style/hatchbrush.h"

#include "shape/style/solidbrush.h"
#include "tests/shape/style/colortestcontext.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;
namespace State = Qel::Property;

TEST(HatchBrush, ExportSplitsTheColourAlphas)
{
    // The foreground alpha 0.25 is exact in binary, so the float comparison below can be exact
    // too.
    const HatchBrush brush(Render::HatchDnDiag, Color(255, 0, 0, 0.25f), Color::FromRgb(0, 0, 255));
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    brush.ExportProperties(bag);
    EXPECT_EQ(bag->GetValue<Brush::Type>(BrushKey::Type), Brush::kHatch);
    EXPECT_EQ(bag->GetValue<Render::HatchStyle>(BrushKey::HatchStyle), Render::HatchDnDiag);
    // The exported colour is opaque; its 0.25 travels under the alpha key alone.
    EXPECT_EQ(bag->GetValue<Color>(BrushKey::HatchForeground), Color::FromRgb(255, 0, 0));
    EXPECT_EQ(bag->GetValue<Color>(BrushKey::HatchBackground), Color::FromRgb(0, 0, 255));
    EXPECT_EQ(bag->GetValue<float>(BrushKey::HatchForegroundAlpha), 0.25f);
    EXPECT_EQ(bag->GetValue<float>(BrushKey::HatchBackgroundAlpha), 1.0f);

    // A second equal brush keeps every key unmixed; a different pattern mixes only the pattern.
    brush.ExportProperties(bag);
    // The keys are plain numbers here, so the message prints the one that failed.
    for (LONG key : {602, 603, 604, 605, 606})
        EXPECT_NE(bag->GetState(key), State::PropertyStateMixed) << key;
    HatchBrush(Render::HatchCross, Color(255, 0, 0, 0.25f), Color::FromRgb(0, 0, 255)).ExportProperties(bag);
    EXPECT_EQ(bag->GetState(BrushKey::HatchStyle), State::PropertyStateMixed);
    EXPECT_NE(bag->GetState(BrushKey::HatchForeground), State::PropertyStateMixed);

    // The export joins again on import.
    PropertyBagPtr single = PropertyBag::CreateShared(true);
    // A fresh bag is needed: the first one now holds a mixed pattern and no longer describes a
    // single brush.
    brush.ExportProperties(single);
    // The target starts with another pattern and other colours, so equality afterwards can come
    // only from the import.
    HatchBrush target(Render::HatchPct5, Color::FromRgb(1, 1, 1), Color::FromRgb(2, 2, 2));
    target.ImportProperties(single);
    EXPECT_TRUE(target.Equals(brush));
}

TEST(HatchBrush, ImportOfOnlyThePatternKeepsTheColours)
{
    HatchBrush brush(static_cast<Render::HatchStyle>(6), Color::FromRgb(1, 2, 3), Color::FromRgb(4, 5, 6));
    PropertyBagPtr bag = PropertyBag::CreateShared(false);
    // The bag has neither colours nor alphas; missing keys must leave the receiver's values
    // untouched instead of resetting them.
    bag->SetValue<Render::HatchStyle>(BrushKey::HatchStyle, Render::HatchDiagCross, 1);
    brush.ImportProperties(bag);
    EXPECT_EQ(brush.GetStyle(), Render::HatchDiagCross);
    EXPECT_EQ(brush.GetForeground(), Color::FromRgb(1, 2, 3));
    EXPECT_EQ(brush.GetBackground(), Color::FromRgb(4, 5, 6));
}

TEST(HatchBrush, PaintNeedsBothColours)
{
    int hatch = -1;
    Render::ResolvedColor fg;
    Render::ResolvedColor bg;
    HatchBrush none;
    // Without colours the result is false, so callers must check it before they use the pattern
    // and the two colours.
    EXPECT_FALSE(none.ResolvePaint(nullptr, kColorOutputAsIs, hatch, fg, bg));
    EXPECT_FALSE(none.GetRepresentativeColor().set);
    none.ResolveColors(nullptr); // nothing to resolve, nothing thrown

    HatchBrush grid(Render::HatchLgGrid, Color(255, 0, 0, 0.5f), Color::FromRgb(0, 255, 0));
    ASSERT_TRUE(grid.ResolvePaint(nullptr, kColorOutputAsIs, hatch, fg, bg));
    EXPECT_EQ(hatch, 4);
    // The foreground alpha is 0.5 * 255 = 127.5, cut to 127 or 0x7F; the opaque background gets
    // 0xFF.
    EXPECT_EQ(fg.ToArgb(), 0x7FFF0000u);
    EXPECT_EQ(bg.ToArgb(), 0xFF00FF00u);
    // The fill alpha is 0.5 although the background is opaque.
    EXPECT_EQ(grid.GetFillAlpha(), 0.5f);
    grid.SetStyle(static_cast<Render::HatchStyle>(60));
    ASSERT_TRUE(grid.ResolvePaint(nullptr, kColorOutputAsIs, hatch, fg, bg));
    // The style value 60 comes out as pattern 7, and painting still succeeds.
    EXPECT_EQ(hatch, 7);
}

TEST(HatchBrush, PlaceholderCloneAndResolution)
{
    HatchBrush style(Render::HatchPct5, Color::FromScheme(Color::kPhClr), Color::FromScheme(Color::kLt1));
    std::unique_ptr<Brush> clone = style.CloneWithPlaceholderColor(Color::FromScheme(Color::kAccent2));
    // A reference into the object that clone owns, so clone has to stay alive to the end of the
    // test.
    HatchBrush& h = static_cast<HatchBrush&>(*clone);
    EXPECT_EQ(h.GetForeground(), Color::FromScheme(Color::kAccent2));
    // Only the placeholder is swapped; the other scheme colour stays unresolved until
    // ResolveColors runs with a context.
    EXPECT_EQ(h.GetBackground(), Color::FromScheme(Color::kLt1));
    Testing::MapColorContext ctx;
    ctx.scheme[Color::kAccent2] = Color::FromRgb(9, 8, 7);
    ctx.scheme[Color::kLt1] = Color::FromRgb(255, 255, 255);
    h.ResolveColors(&ctx);
    EXPECT_EQ(h.GetForeground(), Color(9, 8, 7, 1.0f));
    EXPECT_EQ(h.GetBackground(), Color(255, 255, 255, 1.0f));
    EXPECT_EQ(Brush::CreateOfType(Brush::kHatch)->GetType(), Brush::kHatch);
}
