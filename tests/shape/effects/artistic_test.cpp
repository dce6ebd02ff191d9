// The artistic effects: their parameters as each limits them, the frame that
// mixes a recipe's result back by the transparency, and every effect on a
// small picture.
#include "shape/effects/imageeffect.h"
#include "shape/effects/primitives/gaussianblur.h"
#include "shape/effects/primitives/neighbourhood.h"
#include "shape/render/renderengine.h"
#include "shape/render/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;

namespace {

ImagePtr ArtisticTestPicture(int32_t w, int32_t h, const std::vector<uint32_t>& words)
{
    ImageImplBase* impl = GetRenderEngine()->GetImplFactory()->CreateBitmapImageImpl(SizeI{w, h});
    ImagePtr image = ImagePtr::Adopt(std::make_unique<Image>(impl));
    Pixels pixels(image);
    std::copy(words.begin(), words.end(), pixels.GetBits());
    return pixels.Detach();
}

// A 9 x 7 picture of colours, its last row half transparent unless opaque
// (pictures keep their colours premultiplied, so that only opaque pixels
// come back exactly as they were written).
std::vector<uint32_t> ArtisticTestWords(bool opaque = false)
{
    std::vector<uint32_t> words;
    for (uint32_t y = 0; y < 7; ++y)
        for (uint32_t x = 0; x < 9; ++x)
            words.push_back((y == 6 && !opaque ? 0x80000000u : 0xFF000000u) | (x * 28) << 16 | (y * 40) << 8 |
                            ((x + y) % 3) * 120);
    return words;
}

std::vector<uint32_t> ArtisticApply(ImageEffect& effect, int32_t w, int32_t h,
                                    const std::vector<uint32_t>& words, SizeF scale = SizeF{1, 1})
{
    ImagePtr picture = ArtisticTestPicture(w, h, words);
    Pixels pixels(picture);
    const Point offset = effect.Apply(pixels, OptRect{1, 0, 0, w, h}, scale);
    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(offset.y, 0);
    EXPECT_EQ(pixels.GetWidth(), uint32_t(w));
    const DWORD* bits = pixels.GetBits();
    return std::vector<uint32_t>(bits, bits + size_t(w) * size_t(h));
}

} // namespace

TEST(ArtisticEffects, ParametersAreLimited)
{
    struct
    {
        const char* name;
        ArtisticParams made, expected;
    } cases[] = {
        {"marker", Marker(25, 0.5f).GetParams(), {10, 0, 0.5f}},
        {"paint brush", PaintBrush(25, 2.0f).GetParams(), {10, 0, 1.0f}},
        {"glow diffused", GlowDiffused(11, 150, -1.0f).GetParams(), {10, 100, 0.0f}},
        {"blur", Blur(250).GetParams(), {100, 0, 0.0f}},
        // Cells of gridSize + 5, at most 20; a negative size is a large one.
        {"patchwork", Patchwork(3, 12, 0.0f).GetParams(), {8, 10, 0.0f}},
        {"patchwork, negative", Patchwork(uint32_t(-2), 2, 0.0f).GetParams(), {20, 2, 0.0f}},
        {"film grain", FilmGrain(150, 0.0f).GetParams(), {100, 0, 0.0f}},
        {"texturizer", Texturizer(120, 0.0f).GetParams(), {100, 0, 0.0f}},
        {"photocopy", Photocopy(11, 0.0f).GetParams(), {10, 0, 0.0f}},
        {"glow edges", GlowEdges(11, 0.0f).GetParams(), {10, 0, 0.0f}},
        {"motion", MotionalMoment(30, 400, 0.0f).GetParams(), {20, 360, 0.0f}},
        {"aging", AgingPrintout(101, 0.0f).GetParams(), {100, 0, 0.0f}},
        {"watercolour", Watercolor(11, 101, 0.0f).GetParams(), {10, 100, 0.0f}},
        // The back angle comes from the angle as given.
        {"afterimage", Afterimage(10, 300, 0.0f).GetParams(), {10, 300, 0.0f, 120}},
        {"afterimage, beyond 360", Afterimage(10, 400, 0.0f).GetParams(), {10, 360, 0.0f, 220}},
        {"sketch, negative", Sketch(uint32_t(-3), 0.0f).GetParams(), {20, 0, 0.0f}},
        {"soft portrait", SoftPortrait(12, 50, 0.0f).GetParams(), {10, 20, 0.0f}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.made, c.expected) << c.name;
    EXPECT_FALSE(Marker(3, 0.0f).Equals(PaintBrush(3, 0.0f)));
    EXPECT_TRUE(Sketch(30, 0.5f).Equals(Sketch(20, 0.5f)));
}

TEST(ArtisticEffects, TransparencyMixesTheResultBack)
{
    // Glow edges of a flat picture: no edges, brightened to 9.
    const std::vector<uint32_t> flat(12, 0xFF808080u);
    struct
    {
        float transparency;
        uint32_t expected;
    } cases[] = {
        {0.0f, 0xFF090909u},  // the result replaces the picture
        {1.0f, 0xFF808080u},  // the picture stays
        {0.25f, 0xFF262626u}, // the result at alpha 191 over the picture
    };
    for (const auto& c : cases) {
        GlowEdges effect(0, c.transparency);
        EXPECT_EQ(ArtisticApply(effect, 4, 3, flat), std::vector<uint32_t>(12, c.expected)) << c.transparency;
    }
}

TEST(ArtisticEffects, Recipes)
{
    const std::vector<uint32_t> words = ArtisticTestWords(true);
    // A marker of size 0 is the 3 x 3 median alone.
    std::vector<uint32_t> median = words;
    MedianFilter(3, median.data(), 9, 7);
    Marker marker(0, 0.0f);
    EXPECT_EQ(ArtisticApply(marker, 9, 7, words), median);
    // The blur's radius times the scale across and down.
    std::vector<uint32_t> blurred = words;
    GaussianBlur(blurred.data(), blurred.data(), 9, 7, 4.0f, 2.0f);
    Blur blur(2);
    EXPECT_EQ(ArtisticApply(blur, 9, 7, words, SizeF{2, 1}), blurred);
    // Noise repeats from one drawing to the next.
    FilmGrain grain(20, 0.0f);
    const std::vector<uint32_t> once = ArtisticApply(grain, 9, 7, words);
    EXPECT_NE(once, words);
    EXPECT_EQ(ArtisticApply(grain, 9, 7, words), once);
    // Without a texture the texturizer changes nothing.
    Texturizer bare(50, 0.0f);
    EXPECT_EQ(ArtisticApply(bare, 9, 7, words), words);
    // A soft portrait without softness is the tinted grey: warmth 20 makes
    // red 1.2 and blue 0.8 times the grey (100 becomes 120, 100, 80).
    SoftPortrait portrait(0, 50, 0.0f);
    EXPECT_EQ(ArtisticApply(portrait, 2, 1, {0xFF646464u, 0x40646464u}),
              (std::vector<uint32_t>{0xFF786450u, 0x40786450u}));
}

TEST(ArtisticEffects, TexturizersCompareTheirNumbersAndKeepAPictureTheyCannotTile)
{
    // Every texturizer draws the one canvas picture, loaded for each effect
    // made: texturizers of equal numbers are equal whatever texture object
    // they hold, and differ by their numbers alone.
    const std::vector<uint32_t> checks(9, 0xFF808080u);
    const Texturizer one(34, 0.5f, ArtisticTestPicture(3, 3, checks));
    EXPECT_TRUE(one.Equals(Texturizer(34, 0.5f, ArtisticTestPicture(3, 3, checks))));
    EXPECT_TRUE(one.Equals(Texturizer(34, 0.5f)));
    EXPECT_FALSE(one.Equals(Texturizer(35, 0.5f, ArtisticTestPicture(3, 3, checks))));
    EXPECT_FALSE(one.Equals(Texturizer(34, 0.25f, ArtisticTestPicture(3, 3, checks))));
    // A one-pixel texture scaled by 0.6 leaves no pixel to repeat: the
    // picture stays as it is, its half transparent row too, at any
    // transparency.
    const std::vector<uint32_t> words = ArtisticTestWords();
    Texturizer bare(0, 0.5f);
    const std::vector<uint32_t> unchanged = ArtisticApply(bare, 9, 7, words);
    for (float transparency : {0.0f, 0.5f}) {
        Texturizer tiny(0, transparency, ArtisticTestPicture(1, 1, {0xFFFFFFFFu}));
        EXPECT_EQ(ArtisticApply(tiny, 9, 7, words), unchanged) << transparency;
    }
}

TEST(ArtisticEffects, EveryEffectOnSmallPictures)
{
    const std::vector<uint32_t> words = ArtisticTestWords();
    // A texture of 3 x 3 checks.
    std::vector<uint32_t> checks;
    for (int i = 0; i < 9; ++i)
        checks.push_back(i % 2 ? 0xFFFFFFFFu : 0xFF202020u);
    std::vector<std::unique_ptr<ImageEffect>> effects;
    effects.push_back(std::make_unique<Marker>(3, 0.0f));
    effects.push_back(std::make_unique<PaintBrush>(2, 0.0f));
    effects.push_back(std::make_unique<GlowDiffused>(5, 40, 0.0f));
    effects.push_back(std::make_unique<Blur>(10));
    effects.push_back(std::make_unique<Patchwork>(4, 2, 0.0f));
    effects.push_back(std::make_unique<FilmGrain>(40, 0.0f));
    effects.push_back(std::make_unique<Texturizer>(34, 0.0f, ArtisticTestPicture(3, 3, checks)));
    effects.push_back(std::make_unique<Photocopy>(3, 0.0f));
    effects.push_back(std::make_unique<GlowEdges>(3, 0.0f));
    effects.push_back(std::make_unique<MotionalMoment>(10, 45, 0.0f));
    effects.push_back(std::make_unique<AgingPrintout>(10, 0.0f));
    effects.push_back(std::make_unique<Watercolor>(6, 50, 0.0f));
    effects.push_back(std::make_unique<Afterimage>(10, 45, 0.0f));
    effects.push_back(std::make_unique<Sketch>(2, 0.0f));
    effects.push_back(std::make_unique<SoftPortrait>(5, 10, 0.0f));
    for (const auto& effect : effects) {
        const auto& applied = *effect;
        const char* name = typeid(applied).name();
        EXPECT_NE(ArtisticApply(*effect, 9, 7, words), words) << name;
        // One pixel, smaller than every window.
        ArtisticApply(*effect, 1, 1, {0xFF336699u});
        // A clone does the same.
        std::unique_ptr<ImageEffect> copy = effect->Clone();
        EXPECT_TRUE(copy->Equals(*effect)) << name;
    }
}
