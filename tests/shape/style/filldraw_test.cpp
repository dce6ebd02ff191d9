// Gradient, pattern and picture fills drawn on bitmap surfaces, and the fill
// overlay's blends.
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "shape/core/units.h"
#include "shape/render/pathmodel.h"
#include "shape/render/renderbrush.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effectlist.h"
#include "shape/style/fillgeometry.h"
#include "shape/style/filloverlay.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/hatchbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/solidbrush.h"
#include "shape/style/transformation.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using Qel::Gdiplus::ARGB;
using ShapeTest::Canvas;

namespace {

// A rectangle path list of a pixel rectangle, in document units.
std::unique_ptr<PathList> RectPaths(float x, float y, float w, float h)
{
    const OptRectF r{1, PixelsToUnits(x), PixelsToUnits(y), PixelsToUnits(w), PixelsToUnits(h)};
    return PathList::CreateWith(PathCommandListPtr::Adopt(PathCommandList::CreateRect(r)));
}

// Colours are packed as 0xAARRGGBB, so red is in bits 16 to 23: 0xFFFF0000 gives 255 here and 0
// from Blue.
int FillDrawRed(ARGB c)
{
    return (c >> 16) & 0xFF;
}
int Blue(ARGB c)
{
    return c & 0xFF;
}

// The first argument is the index to insert at and the last is the position along the gradient,
// from 0 at the start to 1 at the end.
GradientStops FillDrawRedToBlue()
{
    GradientStops stops;
    stops.Insert(0, Color::FromRgb(255, 0, 0), 0.0f);
    stops.Insert(1, Color::FromRgb(0, 0, 255), 1.0f);
    return stops;
}

// The picture is read from the program data folder, so the tests that use it need that file
// installed. They rely on it being grey and 128 x 128 pixels.
Render::ImageSourcePtr Texture()
{
    const std::u16string path = QelUtf8ToUtf16(QelProgramDataFolder() + "/TexturizerDefault.png");
    return Render::ImageSourceRegistry::AcquireByPath(CQelStringW(path.c_str()), false);
}

} // namespace

TEST(FillDraw, LinearGradientRunsAcrossTheBox)
{
    Canvas canvas(40, 10);
    std::unique_ptr<PathList> paths = RectPaths(0, 0, 40, 10);
    GradientBrush(FillDrawRedToBlue(), 0.0f, {}, {})
        .Fill(*canvas.surface, *paths, nullptr, nullptr, {}, PathSubset::kFilledPaths, kColorOutputAsIs);
    // The centre of pixel 1 is 1.5 / 40 = 0.0375 along the gradient, so linear blending gives red
    // near 245 and blue near 10. The loose limits leave room for rounding and edge handling.
    EXPECT_GT(FillDrawRed(canvas.Pixel(1, 5)), 200);
    EXPECT_LT(Blue(canvas.Pixel(1, 5)), 60);
    EXPECT_GT(Blue(canvas.Pixel(38, 5)), 200);
    EXPECT_LT(FillDrawRed(canvas.Pixel(38, 5)), 60);

    // Without stops: black to white.
    Canvas plain(40, 10);
    GradientBrush().Fill(*plain.surface, *paths, nullptr, nullptr, {}, PathSubset::kFilledPaths,
                         kColorOutputAsIs);
    // The limits are tighter than above: at the same two places a black to white ramp gives about
    // 10 and 245.
    EXPECT_LT(FillDrawRed(plain.Pixel(1, 5)), 30);
    EXPECT_GT(FillDrawRed(plain.Pixel(38, 5)), 225);
}

TEST(FillDraw, ShapeGradientPaintingALineIsACircleGradient)
{
    Canvas canvas(20, 20);
    std::unique_ptr<PathList> paths = RectPaths(0, 0, 20, 20);
    GradientBrush brush(FillDrawRedToBlue(), 0.0f, {}, {});
    brush.SetStyle(GradientBrush::kShape);
    // The outline is selected once and outlives both calls. The same brush, paths and outline go
    // into each, so the differing brush classes below can only come from BrushUse.
    const RenderPathList outline = SelectRenderPaths(*paths, kAllPaths, kAllPaths);
    auto asFill = brush.CreateRenderBrush(*canvas.surface, paths.get(), &outline, nullptr, nullptr,
                                          BrushUse::kFill, {}, kColorOutputAsIs);
    auto asLine = brush.CreateRenderBrush(*canvas.surface, paths.get(), &outline, nullptr, nullptr,
                                          BrushUse::kLine, {}, kColorOutputAsIs);
    EXPECT_NE(dynamic_cast<Render::PathGradientBrush*>(asFill.get()), nullptr);
    EXPECT_NE(dynamic_cast<Render::CircleGradientBrush*>(asLine.get()), nullptr);
    // No box paths: no brush.
    EXPECT_EQ(brush.CreateRenderBrush(*canvas.surface, nullptr, &outline, nullptr, nullptr, BrushUse::kFill,
                                      {}, kColorOutputAsIs),
              nullptr);
}

TEST(FillDraw, BoxOfAFormTurnedBackIsItsFrame)
{
    const OptRectF frame{1, PixelsToUnits(10), PixelsToUnits(20), PixelsToUnits(40), PixelsToUnits(20)};
    const Transformation turned(frame, 30.0f);
    // The rectangle starts at the origin with the frame's size, and the transformation then moves
    // and turns it into place.
    std::unique_ptr<PathList> paths =
        BoundingRectPaths(OptRectF{1, 0, 0, frame.width, frame.height}, &turned);
    ASSERT_TRUE(paths);
    const OptRectF asDrawn = FillBox(*paths, nullptr, nullptr);
    // Given the transformation, FillBox undoes the turn before measuring and returns the frame in
    // pixels: 10, 20, 40 and 20.
    const OptRectF back = FillBox(*paths, nullptr, &turned);
    // A 40 x 20 rectangle turned by 30 degrees is 40 * 0.5 + 20 * 0.866 = 37.3 pixels high, well
    // above its own 20.
    EXPECT_GT(asDrawn.height, 25.0f); // the turned rectangle's bounds are taller
    EXPECT_NEAR(back.x, 10.0f, 0.01f);
    EXPECT_NEAR(back.y, 20.0f, 0.01f);
    EXPECT_NEAR(back.width, 40.0f, 0.01f);
    EXPECT_NEAR(back.height, 20.0f, 0.01f);
    // Both the flag and a transformation are needed; without a transformation there is nothing to
    // turn with.
    EXPECT_TRUE(FillTurnsWithForm(true, &turned));
    EXPECT_FALSE(FillTurnsWithForm(false, &turned));
    EXPECT_FALSE(FillTurnsWithForm(true, nullptr));
    // The angle is 0 here, so the negative width, a mirrored form, is enough on its own for the
    // fill to follow the form.
    const Transformation flipped(OptRectF{1, 0, 0, -5, 5}, 0.0f);
    EXPECT_TRUE(FillTurnsWithForm(true, &flipped));
}

TEST(FillDraw, SimpleLinePatternsDrawTheirOwnLines)
{
    // The canvas is returned through a pointer so that its pixels can still be read after the
    // paths and the brush are gone.
    auto draw = [](Render::HatchStyle style) {
        auto canvas = std::make_unique<Canvas>(16, 16);
        std::unique_ptr<PathList> paths = RectPaths(0, 0, 16, 16);
        HatchBrush(style, Color::FromRgb(0, 0, 0), Color::FromRgb(255, 255, 255))
            .Fill(*canvas->surface, *paths, nullptr, nullptr, {}, PathSubset::kFilledPaths, kColorOutputAsIs);
        return canvas;
    };
    // Horizontal lines: rows are uniform and some row is black.
    auto horz = draw(Render::HatchHorz);
    int blackRows = 0;
    for (int y = 0; y < 16; ++y) {
        const ARGB first = horz->Pixel(0, y);
        for (int x = 1; x < 16; ++x)
            EXPECT_EQ(horz->Pixel(x, y), first) << x << "," << y;
        // The comparison adds 1 for each black row. The count must lie strictly between 0 and 16,
        // since a solid black or a solid white fill would also have uniform rows.
        blackRows += first == 0xFF000000u;
    }
    EXPECT_GT(blackRows, 0);
    EXPECT_LT(blackRows, 16);
    // Vertical lines: columns are uniform.
    auto vert = draw(Render::HatchVert);
    for (int x = 0; x < 16; ++x)
        for (int y = 1; y < 16; ++y)
            EXPECT_EQ(vert->Pixel(x, y), vert->Pixel(x, 0)) << x << "," << y;
    // Without colours a pattern draws nothing.
    Canvas none(4, 4);
    std::unique_ptr<PathList> paths = RectPaths(0, 0, 4, 4);
    HatchBrush().Fill(*none.surface, *paths, nullptr, nullptr, {}, PathSubset::kFilledPaths,
                      kColorOutputAsIs);
    // A new canvas is fully transparent, so a pixel of 0 means that nothing was painted, not that
    // black was.
    EXPECT_EQ(none.Pixel(1, 1), 0u);
}

TEST(FillDraw, PictureFillRendersAndKeepsItsRenderData)
{
    std::unique_ptr<ImageBrush> brush =
        ImageBrush::Create(Texture(), Render::TileNone, 0, 0, 1, 1, nullptr, Render::OffsetRect{});
    Canvas canvas(32, 32);
    std::unique_ptr<PathList> paths = RectPaths(0, 0, 32, 32);
    // Fill paints and also returns the render data it used; an empty pointer means that no picture
    // was rendered.
    Qel::Memory::SharePtr<Render::RenderData> data = brush->Fill(
        *canvas.surface, *paths, nullptr, nullptr, {}, PathSubset::kFilledPaths, kColorOutputAsIs);
    ASSERT_FALSE(data.IsEmpty());
    // The texture is 128 pixels wide, so 32 shows that it was rendered for the target and not at
    // its own size.
    EXPECT_EQ(data->GetSize().width, 32.0f); // rendered at the size it is drawn
    const ARGB c = canvas.Pixel(16, 16);
    EXPECT_EQ(c >> 24, 0xFFu);
    EXPECT_EQ(FillDrawRed(c), Blue(c)); // the grey canvas texture

    // A crop that leaves nothing draws nothing.
    brush->SetSourceRect(Render::OffsetRect{0.6f, 0.0f, 0.6f, 0.0f});
    Canvas cropped(8, 8);
    std::unique_ptr<PathList> small = RectPaths(0, 0, 8, 8);
    EXPECT_TRUE(
        brush
            ->Fill(*cropped.surface, *small, nullptr, nullptr, {}, PathSubset::kFilledPaths, kColorOutputAsIs)
            .IsEmpty());
    EXPECT_EQ(cropped.Pixel(4, 4), 0u);
}

TEST(FillDraw, MissingPictureDrawsThePlaceholder)
{
    std::unique_ptr<ImageBrush> brush =
        ImageBrush::Create(Render::ImageSourceRegistry::AcquireByPath(u"/nonexistent/picture.png", false),
                           Render::TileNone, 0, 0, 1, 1, nullptr, Render::OffsetRect{});
    Canvas canvas(40, 40);
    std::unique_ptr<PathList> paths = RectPaths(0, 0, 40, 40);
    const Transformation frame(OptRectF{1, 0, 0, PixelsToUnits(40), PixelsToUnits(40)}, 0.0f);
    // The returned data is empty because no picture could be rendered, yet the canvas is still
    // painted, so callers cannot take empty data to mean that nothing was drawn.
    EXPECT_TRUE(
        brush->Fill(*canvas.surface, *paths, nullptr, &frame, {}, PathSubset::kFilledPaths, kColorOutputAsIs)
            .IsEmpty());
    // Counts painted pixels in the top row and asks only for more than none, so the placeholder's
    // look may change without breaking this test.
    int drawn = 0;
    for (int i = 0; i < 40; ++i)
        drawn += canvas.Pixel(i, 0) != 0u;
    EXPECT_GT(drawn, 0);
    // No picture at all: nothing drawn, nothing thrown.
    Canvas none(4, 4);
    // Unlike the missing file above, a brush without any image source does not even paint the
    // placeholder, although it gets the same frame.
    ImageBrush().Fill(*none.surface, *paths, nullptr, &frame, {}, PathSubset::kFilledPaths, kColorOutputAsIs);
    EXPECT_EQ(none.Pixel(1, 1), 0u);
}

TEST(FillDraw, PictureFillOverlayBlendsAtThePicturesSize)
{
    const Render::ImageSourcePtr texture = Texture();
    // A new overlay has no fill, so there is nothing to blend and null comes back.
    FillOverlay overlay;
    EXPECT_EQ(
        MakePictureFillOverlay(overlay, texture.Get(), SizeF{50, 50}, nullptr, nullptr, kColorOutputAsIs),
        nullptr);

    overlay.SetFill(Qel::Memory::UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(255, 0, 0))));
    overlay.SetBlendMode(Render::Blend::kMultiply);
    std::unique_ptr<Render::ImageEffect> effect =
        MakePictureFillOverlay(overlay, texture.Get(), SizeF{50, 50}, nullptr, nullptr, kColorOutputAsIs);
    const auto* blend = dynamic_cast<const Render::Blend*>(effect.get());
    ASSERT_NE(blend, nullptr);
    // The effect only records the blend mode and opacity. Its image holds the plain fill, so the
    // pixel below is pure red and not yet multiplied with the texture.
    EXPECT_EQ(blend->GetParams().style, Render::Blend::kMultiply);
    EXPECT_EQ(blend->GetParams().opacity, 1.0f);
    ASSERT_FALSE(blend->GetImage().IsEmpty());
    // A bitmap picture takes no caller size: its own 128 x 128 pixels.
    EXPECT_EQ(blend->GetImage()->GetImpl()->GetWidth(), 128u);
    EXPECT_EQ(blend->GetImage()->GetImpl()->GetHeight(), 128u);
    EXPECT_EQ(ShapeTest::PixelOf(blend->GetImage()->GetImpl(), 64, 64), 0xFFFF0000u);
    // The overlay has a fill by now, so null here is due to the absent picture alone.
    EXPECT_EQ(MakePictureFillOverlay(overlay, nullptr, SizeF{50, 50}, nullptr, nullptr, kColorOutputAsIs),
              nullptr);
}

TEST(FillDraw, FormFillOverlayCoversTheRegion)
{
    FillOverlay overlay;
    overlay.SetFill(Qel::Memory::UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(0, 255, 0))));
    overlay.SetBlendMode(Render::Blend::kScreen);
    Canvas canvas(40, 40);
    // The overlay image is made in device pixels, so the scale must be set on the surface before
    // the overlay is built.
    canvas.surface->SetScale(2.0f, 2.0f);
    std::unique_ptr<PathList> paths = RectPaths(5, 5, 10, 10);
    std::unique_ptr<Render::ImageEffect> effect =
        MakeFormFillOverlay(overlay, *canvas.surface, OptRectF{1, 5, 5, 10, 10}, *paths,
                            PathSubset::kFilledPaths, kColorOutputAsIs);
    const auto* blend = dynamic_cast<const Render::Blend*>(effect.get());
    ASSERT_NE(blend, nullptr);
    ASSERT_FALSE(blend->GetImage().IsEmpty());
    // 10 pixels at scale 2 plus a device pixel on each side.
    EXPECT_EQ(blend->GetImage()->GetImpl()->GetWidth(), 22u);
    // 10 * 2 + 2 = 22, so (11, 11) is near the middle of the fill and (0, 0) lies in the one-pixel
    // margin, which stays transparent.
    EXPECT_EQ(ShapeTest::PixelOf(blend->GetImage()->GetImpl(), 11, 11), 0xFF00FF00u);
    EXPECT_EQ(ShapeTest::PixelOf(blend->GetImage()->GetImpl(), 0, 0), 0u);
    // Without fill nothing is made.
    EXPECT_EQ(MakeFormFillOverlay(FillOverlay(), *canvas.surface, OptRectF{1, 5, 5, 10, 10}, *paths,
                                  PathSubset::kFilledPaths, kColorOutputAsIs),
              nullptr);
}

// Imports may remove settings (state 4); painting then uses the defaults: a
// gradient without stops runs from black to white and turns with the form, a
// picture fills the whole box, and a pattern without colours paints nothing.
TEST(FillDraw, FillsWithRemovedSettingsPaintWithTheirDefaults)
{
    GradientBrush gradient(FillDrawRedToBlue(), 0.0f, {}, {});
    std::unique_ptr<ImageBrush> picture =
        ImageBrush::Create(Texture(), Render::TileNone, 0, 0, 1, 1, nullptr, Render::OffsetRect{});
    HatchBrush hatch(Render::HatchCross, Color(), Color());
    // The loop walks the keys by number, so it covers whatever lies between these two, and each
    // brush also loses keys that belong to the other kinds.
    for (LONG key = BrushKey::HatchStyle; key <= BrushKey::ImageSourceRect; ++key) {
        // The image source is not a setting with a default: without it the picture brush would
        // have nothing to paint.
        if (key == BrushKey::ImageSource) continue;
        gradient.GetBag()->Remove(key);
        picture->GetBag()->Remove(key);
        hatch.GetBag()->Remove(key);
    }
    const auto draw = [](const Brush& brush) {
        auto canvas = std::make_unique<Canvas>(8, 8);
        std::unique_ptr<PathList> paths = RectPaths(0, 0, 8, 8);
        // The frame is turned by 45 degrees but the path is not, so the whole canvas is covered
        // and only the direction of the fill can show the turn.
        const Transformation frame(OptRectF{1, 0, 0, PixelsToUnits(8), PixelsToUnits(8)}, 45.0f);
        brush.Fill(*canvas->surface, *paths, nullptr, &frame, {}, PathSubset::kFilledPaths, kColorOutputAsIs);
        canvas->Finish();
        return canvas;
    };
    // Equal channels alone would also accept an unpainted pixel, whose value is 0, so full alpha
    // is required too.
    const auto grey = [](ARGB c) {
        return (c >> 24) == 0xFF && FillDrawRed(c) == Blue(c) && FillDrawRed(c) == int((c >> 8) & 0xFF);
    };

    std::unique_ptr<Canvas> g = draw(gradient);
    EXPECT_TRUE(grey(g->Pixel(0, 0)) && grey(g->Pixel(7, 7)));
    EXPECT_LT(FillDrawRed(g->Pixel(0, 0)), 0x40);                    // dark at the top left ...
    EXPECT_GT(FillDrawRed(g->Pixel(7, 7)), 0xC0);                    // ... light at the bottom right:
    // With the gradient running from the top left to the bottom right, these two corners are
    // equally far along it and must match, here within a tolerance of 2.
    EXPECT_TRUE(ShapeTest::Near(g->Pixel(7, 0), g->Pixel(0, 7), 2)); // turned by 45 degrees with the form
    // With its stops removed the gradient reports no representative colour, even though it still
    // paints black to white.
    EXPECT_FALSE(gradient.GetRepresentativeColor().set);

    std::unique_ptr<Canvas> p = draw(*picture);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_TRUE(grey(p->Pixel(x, y))) << x << "," << y; // the grey texture, everywhere

    std::unique_ptr<Canvas> h = draw(hatch);
    // Every pixel is checked, since a hatch that painted only its lines could be missed by a
    // single sample.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(h->Pixel(x, y), 0u) << x << "," << y;
    EXPECT_FALSE(hatch.GetRepresentativeColor().set);
}
