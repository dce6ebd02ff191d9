// The shape library's drawing surface: placement of bitmap surfaces, the
// colour context handed to offscreen surfaces, pictures in output modes.
#include "../style/themetesthelpers.h"
#include "foundation/string/qelstring.h"
#include "shape/core/colormap.h"
#include "shape/effects/imageeffect.h"
#include "shape/render/renderengine.h"
#include "shape/style/colorscheme.h"
#include "shape/style/effectlist.h"
#include "shape/style/glow.h"
#include "shape/style/renderconverters.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using ShapeTest::PixelOf;

TEST(ShapeSurface, BitmapOriginAndCompatibleSurfacesKeepTheColourContext)
{
    ColorMap map;
    auto s = std::make_unique<Surface>(Render::SizeI{8, 8}, PointF{10, 20}, &map, nullptr);
    ASSERT_TRUE(s->GetImpl());
    Render::SolidBrush red(Render::ResolvedColor::FromRgb(255, 0, 0));
    // The surface starts at (10, 20), so a rectangle at that point lands on pixel (0, 0) of the
    // bitmap.
    s->GetImpl()->FillRect(OptRectF{1, 10, 20, 1, 1}, red.GetImpl());
    std::unique_ptr<Surface> child = s->CreateCompatibleSurface(PointF{0, 0}, Render::SizeI{4, 4});
    EXPECT_EQ(child->GetColorMap(), &map);
    // No theme was passed in and this test starts no engine that could supply a default one, so
    // the child has none either.
    EXPECT_EQ(child->GetTheme(), nullptr);
    // Detaching takes over the surface, so s must not be used from here on.
    std::unique_ptr<Render::Image> image = Render::Surface::DetachSurfaceImage(std::move(s));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelOf(image->GetImpl(), 0, 0), 0xFFFF0000u);
    // Pixels outside the 1 x 1 rectangle stay fully transparent, which shows that the fill was
    // neither shifted nor enlarged.
    EXPECT_EQ(PixelOf(image->GetImpl(), 1, 1), 0u);
}

TEST(ShapeSurface, PicturesInOutputModesAreCopiesAtTheSize)
{
    auto& factory = *Render::GetRenderEngine()->GetImplFactory();
    Render::ImagePtr picture =
        Render::ImagePtr::Adopt(std::make_unique<Render::Image>(factory.CreateImageImplFromData(
            u"p.png", ShapeTest::Bytes(ShapeTest::EncodedPicture(4, 4, 0xFF336699)), SizeF{})));
    Render::ImagePtr same = picture;
    // These modes leave the picture alone: the pointer still names the same object, and the
    // requested 8 x 8 size has no effect.
    for (int mode : {0, 4, 7, -1}) {
        ApplyColorOutputModeToImage(ColorOutputMode(mode), same, SizeF{8, 8});
        EXPECT_EQ(same.Get(), picture.Get()) << mode;
    }
    for (int mode : {1, 2, 3, 5, 6}) {
        // Starts from the shared picture for each mode, because the call replaces the pointer it
        // is given.
        Render::ImagePtr rendition = picture;
        // The size is rounded to the nearest pixel: 7.5 becomes 8 and 2.4 becomes 2. Cutting off
        // would give 7, rounding up would give 3. The 4 x 4 size of the source plays no part.
        ApplyColorOutputModeToImage(ColorOutputMode(mode), rendition, SizeF{7.5f, 2.4f});
        ASSERT_NE(rendition.Get(), picture.Get()) << mode;
        EXPECT_EQ(rendition->GetImpl()->GetWidth(), 8u);
        EXPECT_EQ(rendition->GetImpl()->GetHeight(), 2u);
    }
    Render::ImagePtr none;
    // A null picture stays null even in a mode that would otherwise render a copy.
    ApplyColorOutputModeToImage(kColorOutputGray, none, SizeF{8, 8});
    EXPECT_TRUE(none.IsEmpty());
}

namespace {
// Runs with the engine started, since the default theme exists only while the engine is
// initialized.
class ShapeSurfaceColours : public Testing::EngineTest
{};
} // namespace

TEST_F(ShapeSurfaceColours, SchemeColoursGoThroughTheThemeAndTheColourMapInEveryMode)
{
    // Without a theme of its own a surface takes the engine's default theme.
    ColorMap map; // tx1 -> dk1 ...
    Surface plain(Render::SizeI{2, 2}, PointF{}, &map, nullptr);
    ASSERT_NE(plain.GetTheme(), nullptr);
    EXPECT_EQ(plain.GetTheme(), GetDefaultTheme().Get());
    ASSERT_NE(plain.GetColorScheme(), nullptr);

    // A theme of its own, and a colour map that sends tx1 to accent 1.
    std::unique_ptr<Theme> theme = Theme::CreateDefault(true);
    auto scheme = ColorScheme::CreateDefault();
    scheme->Set(Color::kAccent1, Color::FromRgb(0x4F, 0x81, 0xBD));
    theme->SetColorScheme(std::move(scheme));
    map.Set(Color::kTx1, Color::kAccent1);
    Surface s(Render::SizeI{2, 2}, PointF{}, &map, theme.get());
    const SchemeColorContext context = s.GetColorContext();
    const Color text = Color::FromScheme(Color::kTx1);
    // The lookup runs from tx1 through the map to accent 1 and then to the scheme's 4F 81 BD.
    EXPECT_EQ(text.Resolve(&context, kColorOutputAsIs), Render::ResolvedColor::FromRgb(0x4F, 0x81, 0xBD));
    const BYTE l = Render::GetLuminance(0x4F, 0x81, 0xBD);
    // Indexed by output mode; entry 0 is a filler, as the loop starts at 1. The halved luminance
    // plus 128 is at most 127 + 128 = 255, so it fits a byte.
    const BYTE grey[7] = {0, l, BYTE(l / 2 + 128), BYTE(255 - l), 160, 255, 0};
    for (int mode = 1; mode <= 6; ++mode)
        EXPECT_EQ(text.Resolve(&context, ColorOutputMode(mode)),
                  Render::ResolvedColor::FromRgb(grey[mode], grey[mode], grey[mode]))
            << mode;
    // An index the scheme lacks is opaque black; no scheme at all as well.
    EXPECT_EQ(Color::FromScheme(Color::kPhClr).Resolve(&context, kColorOutputAsIs),
              Render::ResolvedColor::FromRgb(0, 0, 0));
    // Keeps the map but drops the scheme, so tx1 still maps to accent 1 and finds no colour there.
    const SchemeColorContext none(nullptr, &map);
    EXPECT_EQ(text.Resolve(&none, kColorOutputAsIs), Render::ResolvedColor::FromRgb(0, 0, 0));

    // The forms' effects take the surface's colours.
    Effects effects;
    effects.Set(Qel::Memory::SharePtr<Effect>::Adopt(
        std::unique_ptr<Effect>(Qel::Shape::Glow::Create(Color::FromScheme(Color::kTx1), 0).release())));
    // The glow uses tx1, which would be 4F 81 BD as is. The black output mode must win over it,
    // which proves that the mode reaches the effects.
    Render::ImageEffectList glow =
        Render::BuildRenderEffects(&effects, &context, Render::kShadowEffects, kColorOutputBlack, 0);
    ASSERT_EQ(glow.size(), 1u);
    // The cast to a reference throws if the built effect is not a glow, so a wrong type fails the
    // test.
    EXPECT_EQ(dynamic_cast<const Render::Glow&>(*glow[0]).GetParams().color,
              Render::ResolvedColor::FromRgb(0, 0, 0));
    std::unique_ptr<Surface> child = s.CreateCompatibleSurface(PointF{}, Render::SizeI{1, 1});
    // A theme given to the surface is passed on to compatible surfaces by address, not copied.
    EXPECT_EQ(child->GetTheme(), theme.get());
}
