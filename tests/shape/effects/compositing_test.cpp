// Masks taken from alpha, their placement, and compositing.
#include "shape/effects/primitives/compositing.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;

namespace {
using CompositingWords = std::vector<uint32_t>;
}

TEST(Compositing, MasksPlacedAtAnOffset)
{
    // A 10-wide source placed 5 to the left: destination columns 0..4 take
    // source columns 5..9, the rest stays.
    CompositingWords src(10), dst(8, 0x12345678u);
    for (uint32_t i = 0; i < 10; ++i)
        src[i] = (i * 20) << 24 | 0x00ABCDEFu;
    EXPECT_EQ(MaskFromAlpha(dst.data(), 8, 1, src.data(), 10, 1, -5, 0), 0);
    EXPECT_EQ(dst, (CompositingWords{0x64FFFFFFu, 0x78FFFFFFu, 0x8CFFFFFFu, 0xA0FFFFFFu, 0xB4FFFFFFu,
                                     0x12345678u, 0x12345678u, 0x12345678u}));

    // In a colour: an opaque mask in an opaque colour gives 254.
    CompositingWords mask = {0xFF000000u, 0x80000000u, 0x00FFFFFFu};
    CompositingWords coloured(3);
    ColorizeMask(0xFF102030u, coloured.data(), 3, 1, mask.data(), 3, 1);
    EXPECT_EQ(coloured, (CompositingWords{0xFE102030u, 0x7F102030u, 0x00102030u}));

    // The inverse: the colour at its own alpha outside the placed mask.
    CompositingWords inverse(4);
    ColorizeInverseMask(0xC0102030u, inverse.data(), 4, 1, mask.data(), 3, 1, 2, 0);
    EXPECT_EQ(inverse, (CompositingWords{0xC0102030u, 0xC0102030u, 0x00102030u, 0x5F102030u}));

    // The alpha scaled by the placed mask; 0 clears it.
    CompositingWords multiplied = {0xFF111111u, 0xFF222222u, 0x80333333u, 0xFF444444u};
    MultiplyAlphaByMask(multiplied.data(), 4, 1, mask.data(), 3, 1, 1, 0);
    EXPECT_EQ(multiplied, (CompositingWords{0xFF111111u, 0xFE222222u, 0x40333333u, 0x00444444u}));

    // The same on alpha planes.
    AlphaPlane plane(4, 1), small(3, 1);
    small.bytes = {0xFF, 0x80, 0x00, 0};
    ColorizeInverseMask(plane, 0xC0, small, 2, 0);
    EXPECT_EQ((std::vector<uint8_t>(plane.bytes.begin(), plane.bytes.begin() + 4)),
              (std::vector<uint8_t>{0xC0, 0xC0, 0x00, 0x5F}));
    AlphaPlane placed(4, 1);
    PlaceAlpha(placed, small, -1, 0);
    EXPECT_EQ((std::vector<uint8_t>(placed.bytes.begin(), placed.bytes.begin() + 4)),
              (std::vector<uint8_t>{0x80, 0x00, 0x00, 0x00}));
    ColorizeMask(small, 0xFF);
    EXPECT_EQ(small.bytes[0], 0xFE);
}

TEST(Compositing, SourceOverDestination)
{
    struct Case
    {
        uint32_t src, dst, out;
    } cases[] = {
        {0xFF102030u, 0x80FFFFFFu, 0xFF102030u}, // an opaque source
        {0x80102030u, 0x00FFFFFFu, 0x80102030u}, // onto nothing
        {0x80C80000u, 0xFF00C864u, 0xFF646331u}, // over opaque: (s x 128 + d x 127) / 256
        {0x00FFFFFFu, 0xFFC80000u, 0xFFC80000u}, // a transparent source leaves the destination
        {0x00FFFFFFu, 0x80C80000u, 0x80C80000u}, {0x80FF0000u, 0x800000FFu, 0xBFAA0054u}, // both weigh
    };
    for (const Case& c : cases) {
        uint32_t d = c.dst;
        CompositeOver(OptRect{1, 0, 0, 1, 1}, &c.src, 1, 1, OptRect{1, 0, 0, 1, 1}, &d, 1, 1);
        EXPECT_EQ(d, c.out) << std::hex << c.src << " over " << c.dst;
    }
    // The rectangles: the source origin, the destination origin and size,
    // cut to both buffers.
    const CompositingWords src = {1u << 24, 2u << 24, 3u << 24, 4u << 24};
    CompositingWords dst(3, 0x00FFFFFFu);
    CompositeOver(OptRect{1, 1, 0, 0, 0}, src.data(), 4, 1, OptRect{1, 1, 0, 9, 1}, dst.data(), 3, 1);
    EXPECT_EQ(dst, (CompositingWords{0x00FFFFFFu, 2u << 24, 3u << 24}));

    // A mask in a colour over pixel words.
    AlphaPlane shade(3, 1);
    shade.bytes = {0x00, 0x80, 0xFF, 0};
    CompositingWords picture = {0xFFC80000u, 0xFFC80000u, 0x00000000u};
    CompositeOver(shade, 0x000000FFu, 0, 0, picture.data(), 3, 1);
    EXPECT_EQ(picture, (CompositingWords{0xFFC80000u, 0xFF63007Fu, 0xFF0000FFu}));
}

TEST(Compositing, AlphaMasksAndPixelBlends)
{
    // The destination's alpha masks the source that replaces it.
    const CompositingWords src = {0xC0ABCDEFu, 0xC0ABCDEFu, 0xC0ABCDEFu};
    CompositingWords dst = {0x00000000u, 0xFF000000u, 0x80000000u};
    ApplyAlphaMask(OptRect{1, 0, 0, 3, 1}, src.data(), 3, 1, OptRect{1, 0, 0, 3, 1}, dst.data(), 3, 1);
    EXPECT_EQ(dst, (CompositingWords{0x00ABCDEFu, 0xC0ABCDEFu, 0x60ABCDEFu}));
    AlphaPlane mask(3, 1);
    mask.bytes = {0x00, 0xFF, 0x80, 0};
    CompositingWords picture = src;
    ApplyAlphaMask(mask, picture.data(), 3, 1);
    EXPECT_EQ(picture, dst);

    // Opacity 0 leaves the destination, also where it is partly transparent.
    EXPECT_EQ(CompositePixel(0xFF102030u, 0xFFFFFFFFu, 0.0f), 0xFF102030u);
    EXPECT_EQ(CompositePixel(0x80102030u, 0xFFFFFFFFu, 0.0f), 0x80102030u);
    EXPECT_EQ(CompositePixel(0x80102030u, 0xFFFFFFFFu, 1.0f), 0xFFFFFFFFu);
    EXPECT_EQ(CompositePixel(0x00000000u, 0x00000000u, 1.0f), 0x00000000u);

    // Overlay: dark base multiplies, light base screens.
    CompositingWords base = {0xFF40C000u};
    const CompositingWords layer = {0xFF808080u};
    OverlayBlend(1, base.data(), layer.data(), 1, 1.0f);
    EXPECT_EQ(base[0], 0xFF40C100u);
    CompositingWords darker = {0xFF40C0FFu};
    const CompositingWords black = {0xFF000000u};
    OverlayBlend(1, darker.data(), black.data(), 1, 1.0f);
    EXPECT_EQ(darker[0], 0xFF0082FFu);
}

TEST(Compositing, FadeAlongALine)
{
    // A row of 10 opaque pixels fading from 0 to 255 between x = 2 and x = 6.
    CompositingWords row(10, 0xFF102030u);
    row[9] = 0x80102030u;
    EXPECT_EQ(FadeAlongLine(row.data(), 10, 1, 2, 0, 6, 0, 0, 255), 0);
    EXPECT_EQ(row[0] >> 24, 0u); // before the start: the first entry
    EXPECT_EQ(row[2] >> 24, 0u);
    EXPECT_EQ(row[4] >> 24, 113u); // 128 of 288 steps
    EXPECT_EQ(row[8] >> 24, 254u); // beyond the end: the last entry
    EXPECT_EQ(row[9] >> 24, 127u); // scaled: 254 x 128 / 256
    EXPECT_EQ(row[4] & 0xFFFFFFu, 0x102030u);
    CompositingWords same(4, 0xFF000000u);
    FadeAlongLine(same.data(), 4, 1, 1, 1, 1, 1, 0, 255);
    EXPECT_EQ(same, CompositingWords(4, 0xFF000000u));
}
