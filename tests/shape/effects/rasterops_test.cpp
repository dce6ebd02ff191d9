// The raster work of the layer effects: the alpha blur, masks, resampling,
// affine placement, and glow, soft edge and outer shadow on real pixels.
#include "shape/effects/imageeffect.h"
#include "shape/effects/rasterops.h"
#include "shape/render/renderengine.h"
#include "shape/render/surface.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;
namespace Util = Qel::Util;

namespace {

PixelBuffer Opaque(int32_t w, int32_t h, uint32_t word = 0xFF102030u)
{
    PixelBuffer b(w, h);
    b.words.assign(b.words.size(), word);
    return b;
}

uint32_t Alpha(uint32_t w)
{
    return w >> 24;
}

// A shared w x h picture of one colour.
ImagePtr Picture(int32_t w, int32_t h, uint32_t argb)
{
    ImageImplBase* impl = GetRenderEngine()->GetImplFactory()->CreateBitmapImageImpl(SizeI{w, h});
    ImagePtr image = ImagePtr::Adopt(std::make_unique<Image>(impl));
    Pixels pixels(image);
    std::fill(pixels.GetBits(), pixels.GetBits() + size_t(w) * size_t(h), DWORD(argb));
    return pixels.Detach();
}

} // namespace

TEST(RasterOps, AlphaBlurFadesTheBorderOnly)
{
    PixelBuffer none = Opaque(20, 20);
    AlphaGaussianBlur(none, 0, 0);
    EXPECT_EQ(none.words, Opaque(20, 20).words);

    for (float radius : {2.0f, 8.0f}) { // the kernel and the recursive filter
        PixelBuffer b = Opaque(60, 60);
        AlphaGaussianBlur(b, radius, radius);
        EXPECT_EQ(Alpha(b.Row(30)[30]), 255u) << radius;
        EXPECT_LT(Alpha(b.Row(30)[0]), 230u) << radius;
        EXPECT_GT(Alpha(b.Row(30)[0]), 100u) << radius;
        EXPECT_LT(Alpha(b.Row(0)[0]), Alpha(b.Row(30)[0])) << radius;
        EXPECT_EQ(b.Row(30)[30] & 0xFFFFFFu, 0x102030u) << radius; // colours stay
    }
}

TEST(RasterOps, MasksAndPointOperations)
{
    PixelBuffer b(4, 1);
    b.words = {0x00000000u, 0x01000000u, 0xFE000000u, 0xFF000000u};
    PixelBuffer solid = b;
    SolidifyAlpha(solid);
    EXPECT_EQ(solid.words, (std::vector<uint32_t>{0x00000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}));
    ClearPartialAlpha(b);
    EXPECT_EQ(b.words, (std::vector<uint32_t>{0, 0, 0, 0xFF000000u}));

    PixelBuffer source(10, 1);
    source.words.assign(10, 0x80123456u);
    PixelBuffer mask(10, 1);
    MaskFromAlpha(mask, source, -5, 0);
    EXPECT_EQ(mask.Row(0)[4], 0x80FFFFFFu);
    EXPECT_EQ(mask.Row(0)[5], 0u);
    ColorizeMask(0x80FF0000u, mask, mask);
    EXPECT_EQ(mask.Row(0)[0], 0x40FF0000u);

    PixelBuffer dest(3, 1);
    dest.words = {0x00000000u, 0xFF000000u, 0x80000000u};
    PixelBuffer pic(3, 1);
    pic.words.assign(3, 0xC0ABCDEFu);
    ApplyAlphaMask(pic, dest);
    EXPECT_EQ(dest.words, (std::vector<uint32_t>{0x00ABCDEFu, 0xC0ABCDEFu, 0x60ABCDEFu}));
}

TEST(RasterOps, ResamplingAndPlacement)
{
    PixelBuffer four(4, 1);
    four.words = {0xFF000000u, 0xFF000002u, 0x00000010u, 0x02000020u};
    PixelBuffer two(2, 1);
    ResizeImage(four, two);
    EXPECT_EQ(two.words, (std::vector<uint32_t>{0xFF000001u, 0x01000018u}));
    PixelBuffer pair(2, 1);
    pair.words = {0xFF000000u, 0xFF000010u};
    PixelBuffer stretched(4, 1);
    ResizeImage(pair, stretched);
    EXPECT_EQ(stretched.words, (std::vector<uint32_t>{0xFF000000u, 0xFF000008u, 0xFF000010u, 0xFF000010u}));

    PixelBuffer row(3, 1);
    row.words = {1, 2, 3};
    PixelBuffer copy(3, 1), mirror(3, 1);
    TransformImage(copy, row, 1, 1, Util::Degree(0), Util::Degree(0), 0, false);
    TransformImage(mirror, row, -1, 1, Util::Degree(0), Util::Degree(0), 0, false);
    EXPECT_EQ(copy.words, row.words);
    EXPECT_EQ(mirror.words, (std::vector<uint32_t>{3, 2, 1}));

    const OptRectF frame{1, 0, 0, 10, 10};
    EXPECT_EQ(PlaceEffectImage(frame, 9, frame, 0, Util::Degree(0), 0, 1, 1, Util::Degree(0), Util::Degree(0),
                               1, 1),
              PlaceEffectImage(frame, 4, frame, 0, Util::Degree(0), 0, 1, 1, Util::Degree(0), Util::Degree(0),
                               1, 1));
    const OptRectF moved = PlaceEffectImage(frame, 4, frame, 2, Util::Degree(90), 5, 1, 1, Util::Degree(0),
                                            Util::Degree(0), 1, 1);
    EXPECT_NEAR(moved.x, -2, 1e-4);
    EXPECT_NEAR(moved.y, 3, 1e-4);
    EXPECT_NEAR(moved.width, 14, 1e-4);
}

TEST(RasterOps, GlowSoftEdgeAndShadowLayers)
{
    const ResolvedColor orange = ResolvedColor::FromRgb(255, 128, 0);
    Glow glow(orange, 3);
    EXPECT_EQ(glow.GetOutputBounds(OptRectF{1, 0, 0, 10, 10}, OptRectF{}), (OptRectF{1, -3, -3, 16, 16}));
    {
        Pixels pixels(Picture(10, 10, 0xFF0000FFu));
        EXPECT_EQ(glow.Apply(pixels, OptRect{1, 0, 0, 10, 10}, SizeF{1, 1}), (Point{-3, -3}));
        ASSERT_EQ(pixels.GetWidth(), 16u);
        const DWORD centre = pixels.GetBits()[8 * 16 + 8];
        EXPECT_EQ(centre & 0xFFFFFFu, 0xFF8000u);
        EXPECT_GT(Alpha(pixels.GetBits()[8 * 16 + 1]), 0u);
    }
    {
        Glow none(orange, 0);
        Pixels pixels(Picture(10, 10, 0xFF0000FFu));
        EXPECT_EQ(none.Apply(pixels, OptRect{1, 0, 0, 10, 10}, SizeF{1, 1}), (Point{0, 0}));
        EXPECT_EQ(Alpha(pixels.GetBits()[55]), 0u); // nothing to draw
    }
    {
        SoftEdge soft(4);
        Pixels pixels(Picture(40, 40, 0xFF00FF00u));
        soft.Apply(pixels, OptRect{1, 0, 0, 40, 40}, SizeF{1, 1});
        ASSERT_EQ(pixels.GetWidth(), 40u);
        EXPECT_EQ(pixels.GetBits()[20 * 40 + 20], 0xFF00FF00u);
        EXPECT_LT(Alpha(pixels.GetBits()[20 * 40]), 128u);
        SoftEdge none(0);
        Pixels same(Picture(4, 4, 0xFF00FF00u));
        none.Apply(same, OptRect{1, 0, 0, 4, 4}, SizeF{1, 1});
        EXPECT_EQ(same.GetBits()[0], 0xFF00FF00u);
    }
    {
        OuterShadowParams p{ResolvedColor::FromRgb(0, 0, 0, 128),
                            0,
                            Util::Degree(0),
                            6,
                            kRectAlignCenter,
                            1,
                            1,
                            Util::Degree(0),
                            Util::Degree(0),
                            false};
        OuterShadow shadow(p);
        const OptRectF bounds = shadow.GetOutputBounds(OptRectF{1, 0, 0, 10, 10}, OptRectF{1, 0, 0, 10, 10});
        EXPECT_NEAR(bounds.x, 6, 1e-4);
        EXPECT_NEAR(bounds.width, 10, 1e-4);
        Pixels pixels(Picture(10, 10, 0xFFFFFFFFu));
        EXPECT_EQ(shadow.Apply(pixels, OptRect{1, 0, 0, 10, 10}, SizeF{1, 1}), (Point{6, 0}));
        ASSERT_EQ(pixels.GetWidth(), 10u);
        EXPECT_EQ(pixels.GetBits()[55], 0x7F000000u); // alpha 255 x 128 / 256
    }
}
