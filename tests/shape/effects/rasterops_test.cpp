// The raster work of the layer effects: the alpha blur, masks, resampling,
// affine placement, and glow, soft edge and outer shadow on real pixels.
#include "shape/effects/imageeffect.h"
#include "shape/effects/rasterops.h"
#include "shape/render/gdiplus/gdiplusimpl.h"
#include "shape/render/renderengine.h"
#include "shape/render/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;
namespace Util = Qel::Util;

namespace {

// The default colour has three different channels, so a swapped or blurred channel shows up in a
// comparison.
PixelBuffer RasterOpsOpaque(int32_t w, int32_t h, uint32_t word = 0xFF102030u)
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
ImagePtr SolidPicture(int32_t w, int32_t h, uint32_t argb)
{
    // The engine's factory makes the bitmap, Pixels opens it for writing, and Detach hands the
    // filled picture back. The fill runs over w x h words without a gap between rows.
    ImageImplBase* impl = GetRenderEngine()->GetImplFactory()->CreateBitmapImageImpl(SizeI{w, h});
    ImagePtr image = ImagePtr::Adopt(std::make_unique<Image>(impl));
    Pixels pixels(image);
    std::fill(pixels.GetBits(), pixels.GetBits() + size_t(w) * size_t(h), DWORD(argb));
    return pixels.Detach();
}

} // namespace

TEST(RasterOps, AlphaBlurFadesTheBorderOnly)
{
    // Rows of four bytes a multiple of four apart: the drawing layer takes them as they lie.
    EXPECT_EQ(AlphaPlane(5, 2).stride, 8);

    PixelBuffer none = RasterOpsOpaque(20, 20);
    AlphaGaussianBlur(none, 0, 0);
    EXPECT_EQ(none.words, RasterOpsOpaque(20, 20).words);

    for (float radius : {2.0f, 8.0f}) { // the kernel and the recursive filter
        PixelBuffer b = RasterOpsOpaque(60, 60);
        // Beyond the border counts as transparent, so the middle of an edge keeps about half its
        // alpha and a corner, which loses on both axes, keeps less. The centre is 30 pixels from
        // the nearest edge and stays at 255.
        AlphaGaussianBlur(b, radius, radius);
        EXPECT_EQ(Alpha(b.Row(30)[30]), 255u) << radius;
        EXPECT_LT(Alpha(b.Row(30)[0]), 230u) << radius;
        EXPECT_GT(Alpha(b.Row(30)[0]), 100u) << radius;
        EXPECT_LT(Alpha(b.Row(0)[0]), Alpha(b.Row(30)[0])) << radius;
        EXPECT_EQ(b.Row(30)[30] & 0xFFFFFFu, 0x102030u) << radius; // colours stay
    }
}

// The blur's values, each axis in blocks of lines (more lines than a block
// and a partial one): those of the double-precision filter it replaced, for
// the sampled kernel and the recursive filter at two sizes.
TEST(RasterOps, AlphaBlurKeepsTheFiltersValues)
{
    // Rows 15 and 21 (the second in a partial block of rows), columns 20 and
    // 35 (in a partial block of columns), at every third pixel.
    struct Case
    {
        // The horizontal radius; the vertical one is half of it. The arrays hold the expected
        // alphas at columns 0, 3, ... 39 of a row and at rows 0, 3, ... 27 of a column.
        float radius;
        int row15[14], row21[14], column20[10], column35[10];
    } cases[] = {
        {2,
         {0, 0, 0, 79, 200, 254, 255, 255, 255, 253, 80, 0, 0, 0},
         {0, 0, 0, 70, 221, 223, 223, 223, 223, 221, 70, 0, 0, 0},
         {0, 0, 0, 255, 255, 255, 255, 223, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {8,
         {3, 16, 51, 113, 180, 227, 247, 248, 230, 184, 116, 52, 16, 3},
         {2, 9, 31, 69, 109, 137, 148, 148, 137, 109, 69, 31, 10, 2},
         {0, 4, 60, 190, 246, 249, 238, 148, 29, 1},
         {0, 0, 6, 19, 25, 25, 24, 15, 3, 0}},
        {20,
         {38, 54, 73, 94, 112, 126, 133, 133, 126, 113, 94, 74, 54, 38},
         {25, 35, 48, 61, 74, 83, 88, 88, 83, 74, 62, 48, 36, 25},
         {13, 33, 65, 100, 127, 135, 120, 89, 53, 25},
         {6, 15, 29, 45, 57, 61, 54, 40, 24, 11}},
    };
    for (const Case& c : cases) {
        // The opaque block covers columns 10 to 29 and rows 8 to 21, so row 21 is its last row and
        // column 35 lies outside it, reached by the blur at radius 8 but not at 2.
        AlphaPlane b(40, 30);
        for (int y = 8; y < 22; ++y)
            std::fill(b.Row(y) + 10, b.Row(y) + 30, uint8_t(255));
        // One weaker pixel breaks the block's symmetry: at radius 2, row 15 reads 200 at column 12
        // but 253 at its mirror image, column 27. A filter that ran backwards or lost its position
        // would not match.
        b.Row(15)[12] = 0x40;
        // Different radii on the two axes make a swap of the axes visible.
        AlphaGaussianBlur(b, c.radius, c.radius * 0.5f);
        for (int i = 0; i < 14; ++i) {
            // One step of difference is allowed for rounding between the filters.
            EXPECT_NEAR(b.Row(15)[3 * i], c.row15[i], 1) << c.radius << " column " << 3 * i;
            EXPECT_NEAR(b.Row(21)[3 * i], c.row21[i], 1) << c.radius << " column " << 3 * i;
        }
        for (int i = 0; i < 10; ++i) {
            EXPECT_NEAR(b.Row(3 * i)[20], c.column20[i], 1) << c.radius << " row " << 3 * i;
            EXPECT_NEAR(b.Row(3 * i)[35], c.column35[i], 1) << c.radius << " row " << 3 * i;
        }
    }
}

TEST(RasterOps, MasksAndPointOperations)
{
    AlphaPlane b(4, 1);
    b.bytes = {0x00, 0x01, 0xFE, 0xFF};
    AlphaPlane solid = b;
    SolidifyAlpha(solid);
    EXPECT_EQ(solid.bytes, (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0xFF}));
    ClearPartialAlpha(b);
    EXPECT_EQ(b.bytes, (std::vector<uint8_t>{0, 0, 0, 0xFF}));
    AlphaPlane colour(2, 1);
    colour.bytes = {0x80, 0xFF, 0, 0};
    // Here the factor is a byte and the product is cut: 255 x 128 / 256 = 127.5 gives 0x7F, where
    // the float form on colour words rounds up to 0x80.
    ScaleAlpha(colour, 0x80);
    EXPECT_EQ(colour.Row(0)[0], 0x40u);
    EXPECT_EQ(colour.Row(0)[1], 0x7Fu);

    AlphaPlane mask(3, 1);
    // Three pixels take a stride of four, so the last byte is the gap at the row's end and reaches
    // no pixel.
    mask.bytes = {0x00, 0xFF, 0x80, 0};
    PixelBuffer pic(3, 1);
    pic.words.assign(3, 0xC0ABCDEFu);
    // The mask multiplies the alpha that is there: 0xC0 at mask 0x80 gives 0x60, and 0xFF keeps
    // 0xC0 whole. The colour stays even where the alpha falls to 0.
    ApplyAlphaMask(mask, pic);
    EXPECT_EQ(pic.words, (std::vector<uint32_t>{0x00ABCDEFu, 0xC0ABCDEFu, 0x60ABCDEFu}));
}

TEST(RasterOps, ResamplingAndPlacement)
{
    PixelBuffer four(4, 1);
    four.words = {0xFF000000u, 0xFF000002u, 0x00000010u, 0x02000020u};
    PixelBuffer two(2, 1);
    // Each target pixel is the plain mean of two, alpha not used as a weight: blue 0x10 and 0x20
    // give 0x18 although the first is fully transparent.
    ResizeImage(four, two);
    EXPECT_EQ(two.words, (std::vector<uint32_t>{0xFF000001u, 0x01000018u}));
    PixelBuffer pair(2, 1);
    pair.words = {0xFF000000u, 0xFF000010u};
    PixelBuffer stretched(4, 1);
    // The samples lie at 0, 0.5, 1 and 1.5. Nothing follows the last pixel, so it is used for both
    // of the last two.
    ResizeImage(pair, stretched);
    EXPECT_EQ(stretched.words, (std::vector<uint32_t>{0xFF000000u, 0xFF000008u, 0xFF000010u, 0xFF000010u}));

    PixelBuffer row(3, 1);
    // The words serve as labels: they must arrive whole and unmixed, in the same order at scale 1
    // and reversed at scale -1.
    row.words = {1, 2, 3};
    PixelBuffer copy(3, 1), mirror(3, 1);
    TransformImage(copy, row, 1, 1, Util::Degree(0), Util::Degree(0), 0, false);
    TransformImage(mirror, row, -1, 1, Util::Degree(0), Util::Degree(0), 0, false);
    EXPECT_EQ(copy.words, row.words);
    EXPECT_EQ(mirror.words, (std::vector<uint32_t>{3, 2, 1}));

    const OptRectF frame{1, 0, 0, 10, 10};
    // Alignment 9 lands where 4 does, at the centre.
    EXPECT_EQ(PlaceEffectImage(frame, 9, frame, 0, Util::Degree(0), 0, 1, 1, Util::Degree(0), Util::Degree(0),
                               1, 1),
              PlaceEffectImage(frame, 4, frame, 0, Util::Degree(0), 0, 1, 1, Util::Degree(0), Util::Degree(0),
                               1, 1));
    // Direction 90 points down, so the distance of 5 goes to y. The blur of 2 then grows the frame
    // on each side: x = 0 - 2, y = 5 - 2, width = 10 + 4.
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
        Pixels pixels(SolidPicture(10, 10, 0xFF0000FFu));
        // Apply swaps the picture in pixels for the layer and returns where the layer's corner
        // lies relative to the picture, so size and bits must be read after it.
        EXPECT_EQ(glow.Apply(pixels, OptRect{1, 0, 0, 10, 10}, SizeF{1, 1}), (Point{-3, -3}));
        ASSERT_EQ(pixels.GetWidth(), 16u);
        // Row 8, column 8 of the 16-wide layer is pixel (5, 5) of the picture. Its colour is the
        // glow's, not the picture's blue.
        const DWORD centre = pixels.GetBits()[8 * 16 + 8];
        EXPECT_EQ(centre & 0xFFFFFFu, 0xFF8000u);
        // The picture starts at column 3 of the layer, so alpha in column 1 can only come from the
        // spread.
        EXPECT_GT(Alpha(pixels.GetBits()[8 * 16 + 1]), 0u);
    }
    {
        // With radius 0 the glow layer is empty, unlike a soft edge of radius 0 below, which
        // leaves the picture as it was.
        Glow none(orange, 0);
        Pixels pixels(SolidPicture(10, 10, 0xFF0000FFu));
        EXPECT_EQ(none.Apply(pixels, OptRect{1, 0, 0, 10, 10}, SizeF{1, 1}), (Point{0, 0}));
        EXPECT_EQ(Alpha(pixels.GetBits()[55]), 0u); // nothing to draw
    }
    {
        // A soft edge fades inwards: the size stays 40, the middle is untouched, and the border
        // pixel falls below half alpha.
        SoftEdge soft(4);
        Pixels pixels(SolidPicture(40, 40, 0xFF00FF00u));
        soft.Apply(pixels, OptRect{1, 0, 0, 40, 40}, SizeF{1, 1});
        ASSERT_EQ(pixels.GetWidth(), 40u);
        EXPECT_EQ(pixels.GetBits()[20 * 40 + 20], 0xFF00FF00u);
        EXPECT_LT(Alpha(pixels.GetBits()[20 * 40]), 128u);
        SoftEdge none(0);
        Pixels same(SolidPicture(4, 4, 0xFF00FF00u));
        none.Apply(same, OptRect{1, 0, 0, 4, 4}, SizeF{1, 1});
        EXPECT_EQ(same.GetBits()[0], 0xFF00FF00u);
    }
    {
        // No blur, and a distance of 6 in direction 0, so the layer is the picture's shape moved
        // six pixels to the right at its old size.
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
        Pixels pixels(SolidPicture(10, 10, 0xFFFFFFFFu));
        EXPECT_EQ(shadow.Apply(pixels, OptRect{1, 0, 0, 10, 10}, SizeF{1, 1}), (Point{6, 0}));
        ASSERT_EQ(pixels.GetWidth(), 10u);
        EXPECT_EQ(pixels.GetBits()[55], 0x7F000000u); // alpha 255 x 128 / 256
    }
}

// Shadow and glow layers keep an 8-bit plane in one colour (a quarter of a
// colour bitmap) and are drawn as the colour bitmap they stand for.
TEST(RasterOps, ShadowAndGlowLayersAreMasksDrawnInTheirColour)
{
    OuterShadowParams p{ResolvedColor::FromRgb(20, 40, 60, 200),
                        3,
                        Util::Degree(0),
                        0,
                        kRectAlignCenter,
                        1,
                        1,
                        Util::Degree(0),
                        Util::Degree(0),
                        false};
    OuterShadow shadow(p);
    Glow glow(ResolvedColor::FromRgb(255, 128, 0), 3);
    for (ImageEffect* effect : std::initializer_list<ImageEffect*>{&shadow, &glow}) {
        Pixels pixels(SolidPicture(12, 8, 0xFF0000FFu));
        effect->Apply(pixels, OptRect{1, 0, 0, 12, 8}, SizeF{1, 1});
        const ImagePtr layer = pixels.Detach();
        // The cast gives null for a layer of another kind, which the next check stops on. The mask
        // belongs to the layer, so the layer must outlive its use.
        const auto* mask = dynamic_cast<const GdiplusImpl::MaskImageImpl*>(layer->GetImpl());
        ASSERT_NE(mask, nullptr);
        ASSERT_NE(mask->GetMask(), nullptr);
        const AlphaPlane plane = *mask->GetMask();
        const int w = plane.width, h = plane.height;
        EXPECT_EQ(plane.bytes.size(), size_t(plane.stride) * size_t(h));

        // Over white, each pixel is the colour at the plane's alpha.
        auto surface = std::make_unique<Surface>(SizeI{w, h});
        std::unique_ptr<BrushImplBase> whiteBrush(
            GetRenderEngine()->GetImplFactory()->CreateSolidBrushImpl(ResolvedColor::FromRgb(255, 255, 255)));
        ASSERT_TRUE(surface->GetImpl()->FillRect(OptRect{1, 0, 0, w, h}, whiteBrush.get()));
        ASSERT_TRUE(surface->GetImpl()->DrawImage(Point{0, 0}, layer->GetImpl(), 1.0f));
        // The surface is moved into the call and cannot be used afterwards; the drawn pixels are
        // read from the image it gives back.
        Pixels drawn(ImagePtr::Adopt(Surface::DetachSurfaceImage(std::move(surface))));
        const uint32_t rgb = mask->GetColor();
        int worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The plane is read through Row because its rows may end in a gap, while the drawn
                // words lie w to a row.
                const uint32_t a = plane.Row(y)[x], got = drawn.GetBits()[y * w + x];
                for (int c = 0; c < 3; ++c) {
                    // The plane's alpha is the whole opacity: the shadow colour's own alpha of 200
                    // is not applied again. At alpha 0 this gives white, at 255 the layer's
                    // colour.
                    const double want = ((rgb >> (8 * c)) & 0xFF) * a / 255.0 + 255.0 * (255 - a) / 255.0;
                    worst = std::max(worst, int(std::lround(std::fabs(want - ((got >> (8 * c)) & 0xFF)))));
                }
            }
        EXPECT_LE(worst, 1);
        // An empty plane would also pass the comparison, white on white, so the centre must hold
        // something.
        EXPECT_GT(plane.Row(h / 2)[w / 2], 0u);
    }
}
