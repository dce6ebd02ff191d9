// The picture effects on locked pictures: the colour effects, soft edge and
// glow, inner and outer shadow. The tables of pixels are the effects' values
// (the masks blurred by the filters computed in double precision); layers of
// large pictures stay within the canvas limit.
#include "shape/effects/glowmasks.h"
#include "shape/effects/imageeffect.h"
#include "shape/render/effectbuffers.h"
#include "shape/render/gdiplus/gdiplusimpl.h"
#include "shape/render/renderengine.h"
#include "shape/render/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;
namespace Util = Qel::Util;

namespace {

using EffectWords = std::vector<uint32_t>;

// A shared picture of the words (w x h).
ImagePtr EffectTestPicture(int32_t w, int32_t h, const EffectWords& words)
{
    // The image takes over the raw implementation, and the shared pointer then adopts the image.
    // The words go in through locked pixels, row by row from the top.
    ImageImplBase* impl = GetRenderEngine()->GetImplFactory()->CreateBitmapImageImpl(SizeI{w, h});
    ImagePtr image = ImagePtr::Adopt(std::make_unique<Image>(impl));
    // The copy below takes its length from the words, not from the picture, so a caller must pass
    // at most w x h of them.
    Pixels pixels(image);
    std::copy(words.begin(), words.end(), pixels.GetBits());
    return pixels.Detach();
}

ImagePtr EffectTestPicture(int32_t w, int32_t h, uint32_t word)
{
    // Round brackets matter here: in braces the size and the word would become a list of two
    // pixels. The size is multiplied as size_t, as the wide test pictures have 20000 columns.
    return EffectTestPicture(w, h, EffectWords(size_t(w) * size_t(h), word));
}

// Copies the pixels out row by row, so that the pixel at (x, y) is word y * width + x. The result
// is a value of its own and can be compared after the picture is gone.
EffectWords EffectTestWords(Pixels& pixels)
{
    const DWORD* bits = pixels.GetBits();
    // An effect that draws nothing leaves no bits. That case gives an empty vector rather than a
    // read through a null pointer.
    return bits ? EffectWords(bits, bits + size_t(pixels.GetWidth()) * pixels.GetHeight()) : EffectWords();
}

// Keeps the top byte of each word, 0x80FF0000 giving 128, so that the tables for masks can ignore
// the colours.
std::vector<uint8_t> EffectTestAlpha(Pixels& pixels)
{
    std::vector<uint8_t> alpha;
    for (uint32_t w : EffectTestWords(pixels))
        alpha.push_back(uint8_t(w >> 24));
    return alpha;
}

// The 8 x 6 picture the layer effects are tried on: a 4 x 4 block of colours,
// one corner half transparent and one nearly clear.
const EffectWords effectTestPicture = {
    0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u,
    0x00000000u, 0x00000000u, 0x80FF0000u, 0xFF5A28AAu, 0xFF7828A0u, 0xFF962896u, 0x00000000u, 0x00000000u,
    0x00000000u, 0x00000000u, 0xFF3C50B4u, 0xFF5A50AAu, 0xFF7850A0u, 0xFF965096u, 0x00000000u, 0x00000000u,
    0x00000000u, 0x00000000u, 0xFF3C78B4u, 0xFF5A78AAu, 0xFF7878A0u, 0xFF967896u, 0x00000000u, 0x00000000u,
    0x00000000u, 0x00000000u, 0xFF3CA0B4u, 0xFF5AA0AAu, 0xFF78A0A0u, 0x4000FF00u, 0x00000000u, 0x00000000u,
    0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u,
};

// Pictures of many pixels whose effects would need far more than the canvas limit.
constexpr int32_t kEffectTestWide = 20000, kEffectTestTall = 4;

} // namespace

TEST(ColourEffects, ParametersAreLimitedAndCompared)
{
    EXPECT_EQ(AlphaModFix(1.5f).GetParams().amount, 1.0f);
    EXPECT_EQ(AlphaModFix(-0.2f).GetParams().amount, 0.0f);
    // NaN passes through the limits unchanged. It has to be asked for with isnan, since NaN
    // compares unequal even to itself.
    EXPECT_TRUE(std::isnan(AlphaModFix(std::nanf("")).GetParams().amount));
    EXPECT_EQ(BiLevel(2.0f).GetParams().threshold, 1.0f);
    // Both numbers are limited to -1..1, unlike the amounts above, which stop at 0.
    EXPECT_EQ(Luminance(2, -3).GetParams(), (LuminanceParams{1, -1}));

    EXPECT_TRUE(AlphaModFix(0.5f).Equals(AlphaModFix(0.5f)));
    // Two effects holding the same number are still unequal when their types differ, so the
    // comparison has to look at the type before the parameters.
    EXPECT_FALSE(AlphaModFix(0.5f).Equals(BiLevel(0.5f)));
    const Duotone duo(ResolvedColor::FromRgb(1, 2, 3), ResolvedColor::FromCmyk(0, 0, 0, 255));
    EXPECT_FALSE(duo.NotEquals(*duo.Clone()));
    // The two differ by 1 in a single CMYK component beneath a full fourth one. The comparison
    // must notice this even though the colours would look alike.
    EXPECT_TRUE(
        duo.NotEquals(Duotone(ResolvedColor::FromRgb(1, 2, 3), ResolvedColor::FromCmyk(0, 0, 1, 255))));
}

// Runs each colour effect over the same four pixels and compares whole words, so that a change of
// alpha shows as well as a change of colour. The pixels have different alphas because most of
// these effects must keep them.
TEST(ColourEffects, EachPixelChangesByItself)
{
    // Black and white try the ends of each range, red at half alpha is the colour that the colour
    // change looks for, and the last pixel has two unequal channels and a low alpha.
    const EffectWords source = {0xFF000000u, 0xFFFFFFFFu, 0x80FF0000u, 0x400080FFu};
    struct Case
    {
        std::unique_ptr<ImageEffect> effect;
        EffectWords expected;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<AlphaModFix>(1.0f), source});
    cases.push_back(
        {std::make_unique<AlphaModFix>(0.0f), {0x00000000u, 0x00FFFFFFu, 0x00FF0000u, 0x000080FFu}});
    // Alpha 255 halved is 127.5 and comes out as 128; 128 and 64 halve exactly. The colour bits
    // stay, even at amount 0 above, where the pixels become fully transparent.
    cases.push_back(
        {std::make_unique<AlphaModFix>(0.5f), {0x80000000u, 0x80FFFFFFu, 0x40FF0000u, 0x200080FFu}});
    // Reaching the threshold is enough to become white: at 0 even black does, and at 1 white still
    // does while everything darker turns black.
    cases.push_back({std::make_unique<BiLevel>(0.0f), {0xFFFFFFFFu, 0xFFFFFFFFu, 0x80FFFFFFu, 0x40FFFFFFu}});
    cases.push_back({std::make_unique<BiLevel>(1.0f), {0xFF000000u, 0xFFFFFFFFu, 0x80000000u, 0x40000000u}});
    // The greys fit the usual luma weights 0.2126, 0.7152 and 0.0722. Red gives 0.2126 x 255 =
    // 54.2, so 0x36; the last pixel gives 0.7152 x 128 + 0.0722 x 255 = 109.96 and becomes 109
    // (0x6D), the fraction being dropped.
    cases.push_back(
        {std::make_unique<Grayscale>(false), {0xFF000000u, 0xFFFFFFFFu, 0x80363636u, 0x406D6D6Du}});
    // The flag moves each grey halfway to white: 128 plus half the grey. Black becomes 128, 54
    // becomes 155 (0x9B) and 109 becomes 182 (0xB6).
    cases.push_back(
        {std::make_unique<Grayscale>(true), {0xFF808080u, 0xFFFFFFFFu, 0x809B9B9Bu, 0x40B6B6B6u}});
    // The colours' own alpha is ignored: pixels keep theirs.
    cases.push_back({std::make_unique<Duotone>(ResolvedColor::FromRgb(0, 0, 128, 10),
                                               ResolvedColor::FromRgb(255, 255, 0, 20)),
                     {0xFF000080u, 0xFFFFFF00u, 0x80363665u, 0x406D6D49u}});
    // Red is found although its pixel is half transparent, so the match goes by colour alone. With
    // the last argument false the pixel also keeps its alpha 0x80 instead of taking the new
    // colour's 0x30.
    cases.push_back({std::make_unique<ColorChange>(ResolvedColor::FromRgb(255, 0, 0),
                                                   ResolvedColor::FromRgb(0, 255, 0, 0x30), false),
                     {0xFF000000u, 0xFFFFFFFFu, 0x8000FF00u, 0x400080FFu}});
    // Brightness 0.1 adds 25 to each channel: 0 becomes 0x19 and 0x80 becomes 0x99, while 255
    // stays at its limit.
    cases.push_back(
        {std::make_unique<Luminance>(0.1f, 0.0f), {0xFF191919u, 0xFFFFFFFFu, 0x80FF1919u, 0x401999FFu}});
    for (Case& c : cases) {
        Pixels pixels(EffectTestPicture(4, 1, source));
        EXPECT_EQ(c.effect->Apply(pixels, OptRect{1, 0, 0, 4, 1}, SizeF{1, 1}), (Point{0, 0}));
        // Through a reference to the base, typeid names the effect's real class, so that a failure
        // tells which entry of the list it came from.
        const ImageEffect& effect = *c.effect;
        EXPECT_EQ(EffectTestWords(pixels), c.expected) << typeid(effect).name();
        // A colour effect moves no pixel, so the bounds come back as given and the empty second
        // rectangle has no influence.
        EXPECT_EQ(c.effect->GetOutputBounds(OptRectF{1, 1, 2, 3, 4}, OptRectF{}), (OptRectF{1, 1, 2, 3, 4}));
    }
    // A picture without pixels stays as it is.
    Pixels none{ImagePtr()};
    EXPECT_EQ(Grayscale().Apply(none, OptRect{1, 0, 0, 0, 0}, SizeF{1, 1}), (Point{0, 0}));
}

TEST(SoftEdge, FadesTheBorder)
{
    // The alphas of a 12 x 10 picture softened by 2. The fades from opposite sides meet in the
    // middle, which is why even the centre reaches 232 and not 255.
    const std::vector<uint8_t> softAtScale1 = {
        0,   0,   0,   0,   1,   1,   1,   1,   0,   0,  0,  0,   0,   0,   5,   11,  16,  17,  17,  16,
        11,  5,   0,   0,   0,   5,   24,  54,  73,  78, 78, 73,  54,  24,  5,   0,   0,   11,  54,  119,
        162, 173, 173, 162, 119, 54,  11,  0,   1,   16, 73, 160, 217, 232, 232, 217, 160, 73,  16,  1,
        1,   16,  73,  160, 217, 232, 232, 217, 160, 73, 16, 1,   0,   11,  54,  119, 162, 173, 173, 162,
        119, 54,  11,  0,   0,   5,   24,  54,  73,  78, 78, 73,  54,  24,  5,   0,   0,   0,   5,   11,
        16,  17,  17,  16,  11,  5,   0,   0,   0,   0,  0,  0,   1,   1,   1,   1,   0,   0,   0,   0,
    };
    // The mask is made at 8 x 6 and enlarged to 16 x 12. Every second value is a pixel of the
    // small mask and those between are halfway: 6, 27, 48, 85, 121. The last row and column repeat
    // the ones before them, having no further pixel to mix with.
    const std::vector<uint8_t> softAtScale2 = {
        0,   1,   2,   5,   7,   8,   9,   9,   9,   8,   7,   5,   2,   1,   0,   0,   1,   6,   11,  20,
        29,  34,  39,  39,  39,  34,  29,  20,  11,  6,   1,   1,   2,   11,  20,  36,  51,  60,  68,  68,
        68,  60,  51,  36,  20,  11,  2,   2,   4,   19,  34,  60,  86,  101, 116, 116, 116, 101, 86,  60,
        34,  19,  4,   4,   6,   27,  48,  85,  121, 142, 163, 163, 163, 142, 121, 85,  48,  27,  6,   6,
        6,   27,  48,  85,  121, 142, 163, 163, 163, 142, 121, 85,  48,  27,  6,   6,   6,   27,  48,  85,
        121, 142, 163, 163, 163, 142, 121, 85,  48,  27,  6,   6,   4,   19,  34,  60,  86,  101, 116, 116,
        116, 101, 86,  60,  34,  19,  4,   4,   2,   11,  20,  36,  51,  60,  68,  68,  68,  60,  51,  36,
        20,  11,  2,   2,   1,   6,   11,  20,  29,  34,  39,  39,  39,  34,  29,  20,  11,  6,   1,   1,
        0,   1,   2,   5,   7,   8,   9,   9,   9,   8,   7,   5,   2,   1,   0,   0,   0,   1,   2,   5,
        7,   8,   9,   9,   9,   8,   7,   5,   2,   1,   0,   0,
    };
    {
        Pixels pixels(EffectTestPicture(12, 10, 0xFF336699u));
        EXPECT_EQ(SoftEdge(2).Apply(pixels, OptRect{1, 0, 0, 12, 10}, SizeF{1, 1}), (Point{0, 0}));
        EXPECT_EQ(EffectTestAlpha(pixels), softAtScale1);
        // Word 55 is column 7 of row 4, where the alpha has dropped to 217. The colour beside it
        // must be as before, since a soft edge changes alpha alone.
        EXPECT_EQ(EffectTestWords(pixels)[55] & 0xFFFFFFu, 0x336699u);
    }
    {
        // Enlarged both ways: the mask is made at one pixel per unit.
        Pixels pixels(EffectTestPicture(16, 12, 0xFF336699u));
        SoftEdge(1.5f).Apply(pixels, OptRect{1, 0, 0, 16, 12}, SizeF{2, 2});
        EXPECT_EQ(EffectTestAlpha(pixels), softAtScale2);
    }
    // A radius of 0 or below has nothing to fade, and the picture keeps every pixel instead of
    // being emptied.
    for (float none : {0.0f, -1.0f}) {
        Pixels pixels(EffectTestPicture(4, 4, 0xFF00FF00u));
        SoftEdge(none).Apply(pixels, OptRect{1, 0, 0, 4, 4}, SizeF{1, 1});
        EXPECT_EQ(EffectTestWords(pixels), EffectWords(16, 0xFF00FF00u));
    }
    // Too large to make a mask of: the picture stays.
    Pixels large(EffectTestPicture(kEffectTestWide, kEffectTestTall, 0xFF00FF00u));
    SoftEdge(2).Apply(large, OptRect{1, 0, 0, kEffectTestWide, kEffectTestTall}, SizeF{1000, 1000});
    EXPECT_EQ(large.GetWidth(), uint32_t(kEffectTestWide));
}

// Any enlargement both ways takes the reduced copy, 150 % as much as 200 %;
// one way only keeps the picture's own pixels. A row and a column through
// the middle of an 18 x 12 picture softened by 1.5.
TEST(SoftEdge, EveryEnlargementBothWaysBlursAReducedCopy)
{
    struct Case
    {
        SizeF scale;
        std::vector<uint8_t> row, column;
    };
    // Enlarged both ways, the 18 x 12 picture is blurred at 12 x 8 and stretched again, which
    // makes the row uneven: it starts 10, 49, 104 but ends 69, 30, 10. Enlarged across only, the
    // row is symmetrical and reaches 255. Its fade is also wider than the column's, as the radius
    // is 1.5 x 1.5 = 2.25 pixels across and 1.5 down.
    const Case cases[] = {
        {SizeF{1.5f, 1.5f},
         {10, 49, 104, 173, 213, 236, 243, 243, 243, 243, 243, 240, 233, 193, 138, 69, 30, 10},
         {10, 51, 108, 181, 222, 243, 243, 202, 145, 72, 31, 10}},
        {SizeF{1.5f, 1.0f},
         {2, 20, 81, 172, 233, 251, 255, 255, 255, 255, 255, 255, 251, 233, 172, 81, 20, 2},
         {10, 72, 181, 243, 255, 255, 255, 255, 243, 181, 72, 10}},
    };
    for (const Case& c : cases) {
        Pixels pixels(EffectTestPicture(18, 12, 0xFF336699u));
        SoftEdge(1.5f).Apply(pixels, OptRect{1, 0, 0, 18, 12}, c.scale);
        const std::vector<uint8_t> alpha = EffectTestAlpha(pixels);
        std::vector<uint8_t> row, column;
        // Row 6 and column 9 cross in the middle of the picture, away from the corners, so each
        // shows the fade of one direction.
        for (size_t x = 0; x < 18; ++x)
            row.push_back(alpha[6 * 18 + x]);
        for (size_t y = 0; y < 12; ++y)
            column.push_back(alpha[y * 18 + 9]);
        // The height of the scale labels the case because the width is 1.5 in both.
        EXPECT_EQ(row, c.row) << c.scale.height;
        EXPECT_EQ(column, c.column) << c.scale.height;
    }
}

TEST(Glow, GrowsTheSilhouetteInItsColour)
{
    // The layer is 12 x 10: the 8 x 6 picture with 2 pixels added on every side. The plateau is
    // 191 and not the colour's 192, which fits a full mask value scaled as 255 x 192 / 256 =
    // 191.25 with the fraction dropped.
    const std::vector<uint8_t> glowAtScale1 = {
        0, 0, 0, 0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0,   3,   3,   3,   3,   0,   0, 0, 0,
        0, 0, 0, 6,   184, 187, 187, 184, 6,   0, 0, 0, 0, 0, 3, 184, 191, 191, 191, 191, 184, 3, 0, 0,
        0, 0, 3, 187, 191, 191, 191, 191, 187, 3, 0, 0, 0, 0, 3, 187, 191, 191, 191, 191, 187, 3, 0, 0,
        0, 0, 3, 184, 191, 191, 191, 191, 184, 3, 0, 0, 0, 0, 0, 6,   184, 187, 187, 184, 6,   0, 0, 0,
        0, 0, 0, 0,   3,   3,   3,   3,   0,   0, 0, 0, 0, 0, 0, 0,   0,   0,   0,   0,   0,   0, 0, 0,
    };
    // At scale 2 the radius of 2 units is 4 pixels, so the layer is 16 x 14. The values between
    // two pixels of the reduced mask are again their means, as 95 between 6 and 184.
    const std::vector<uint8_t> glowAtScale2 = {
        0,   0,   0,   0,   0,   2,   3,   3,   3,   2,   0,   0,   0,   0,   0,   0,   0,   0,   0,
        2,   3,   49,  94,  94,  94,  49,  3,   2,   0,   0,   0,   0,   0,   0,   0,   3,   6,   95,
        184, 184, 184, 95,  6,   3,   0,   0,   0,   0,   0,   1,   2,   49,  95,  142, 188, 188, 188,
        142, 95,  49,  2,   1,   0,   0,   0,   2,   3,   94,  184, 188, 191, 191, 191, 188, 184, 94,
        3,   2,   0,   0,   0,   2,   3,   95,  186, 189, 191, 191, 191, 189, 186, 95,  3,   2,   0,
        0,   0,   2,   3,   95,  187, 189, 191, 191, 191, 189, 187, 95,  3,   2,   0,   0,   0,   2,
        3,   95,  186, 189, 191, 191, 191, 189, 186, 95,  3,   2,   0,   0,   0,   2,   3,   94,  184,
        188, 191, 191, 191, 188, 184, 94,  3,   2,   0,   0,   0,   1,   2,   49,  95,  142, 188, 188,
        188, 142, 95,  49,  2,   1,   0,   0,   0,   0,   0,   3,   6,   95,  184, 184, 184, 95,  6,
        3,   0,   0,   0,   0,   0,   0,   0,   2,   3,   49,  94,  94,  94,  49,  3,   2,   0,   0,
        0,   0,   0,   0,   0,   0,   0,   2,   3,   3,   3,   2,   0,   0,   0,   0,   0,   0,   0,
        0,   0,   0,   0,   2,   3,   3,   3,   2,   0,   0,   0,   0,   0,   0,
    };
    const Glow glow(ResolvedColor::FromRgb(255, 128, 0, 0xC0), 2);
    // The bounds grow by the radius on each side: 10 + 2 x 2 = 14, starting at -2. They are in
    // units and take no scale.
    EXPECT_EQ(glow.GetOutputBounds(OptRectF{1, 0, 0, 10, 10}, OptRectF{}), (OptRectF{1, -2, -2, 14, 14}));
    {
        // Each block applies a copy, so that all of them start from the same glow.
        Glow g = glow;
        Pixels pixels(EffectTestPicture(8, 6, effectTestPicture));
        // The offset says where the new layer lies relative to the picture: its first pixel is 2
        // to the left and 2 above.
        EXPECT_EQ(g.Apply(pixels, OptRect{1, 0, 0, 8, 6}, SizeF{1, 1}), (Point{-2, -2}));
        ASSERT_EQ(pixels.GetWidth(), 12u);
        EXPECT_EQ(EffectTestAlpha(pixels), glowAtScale1);
        // The colour is wholly the glow's, 255, 128, 0. Nothing of the picture's own colours may
        // remain in the layer.
        EXPECT_EQ(EffectTestWords(pixels)[5 * 12 + 5] & 0xFFFFFFu, 0xFF8000u);
    }
    {
        // Enlarged both ways: made at one pixel per unit; the offset counts
        // from the frame.
        Glow g = glow;
        Pixels pixels(EffectTestPicture(8, 6, effectTestPicture));
        // The reach is 2 x 2 = 4 pixels, and the frame's origin is taken off as well: -4 - 3 = -7
        // across and -4 - 1 = -5 down.
        EXPECT_EQ(g.Apply(pixels, OptRect{1, 3, 1, 8, 6}, SizeF{2, 2}), (Point{-7, -5}));
        ASSERT_EQ(pixels.GetWidth(), 16u);
        EXPECT_EQ(EffectTestAlpha(pixels), glowAtScale2);
    }
    {
        // Enlarged by half both ways: made at one pixel per unit too.
        const std::vector<uint8_t> glowAtScale15 = {
            0,   0,   0,   0,   3,   3,   3,   3,   3,   2,   0,   0,   0,   0,   0,   0,   2,   21,  107,
            125, 126, 126, 125, 73,  3,   1,   0,   0,   0,   1,   28,  82,  169, 187, 188, 188, 187, 134,
            56,  10,  0,   0,   0,   2,   81,  185, 190, 191, 191, 191, 191, 188, 158, 29,  1,   0,   0,
            2,   81,  187, 190, 191, 191, 191, 191, 189, 160, 29,  1,   0,   0,   2,   82,  188, 190, 191,
            191, 191, 191, 189, 160, 29,  1,   0,   0,   2,   82,  188, 190, 191, 191, 191, 191, 188, 158,
            29,  1,   0,   0,   2,   81,  186, 190, 191, 191, 191, 187, 134, 56,  10,  0,   0,   0,   1,
            55,  134, 180, 190, 190, 189, 143, 73,  3,   1,   0,   0,   0,   0,   3,   31,  159, 186, 186,
            184, 57,  3,   0,   0,   0,   0,   0,   0,   1,   11,  54,  64,  64,  63,  19,  1,   0,   0,
            0,   0,   0,   0,   0,   0,   3,   3,   3,   3,   1,   0,   0,   0,   0,   0,
        };
        Glow g = glow;
        Pixels pixels(EffectTestPicture(8, 6, effectTestPicture));
        // The reach is 2 x 1.5 = 3 pixels on every side, hence the offset of -3 and the width of 8
        // + 2 x 3 = 14.
        EXPECT_EQ(g.Apply(pixels, OptRect{1, 0, 0, 8, 6}, SizeF{1.5f, 1.5f}), (Point{-3, -3}));
        ASSERT_EQ(pixels.GetWidth(), 14u);
        EXPECT_EQ(EffectTestAlpha(pixels), glowAtScale15);
    }
    {
        // A glow of no radius draws nothing.
        Glow none(ResolvedColor::FromRgb(255, 128, 0), 0);
        Pixels pixels(EffectTestPicture(8, 6, effectTestPicture));
        EXPECT_EQ(none.Apply(pixels, OptRect{1, 0, 0, 8, 6}, SizeF{1, 1}), (Point{0, 0}));
        // A glow replaces the picture by its layer, so drawing nothing means an empty picture. The
        // soft edge without a radius leaves the picture in place instead.
        EXPECT_TRUE(pixels.Detach().IsEmpty());
    }
    {
        // A canvas beyond the limit is not made: nothing is drawn.
        Glow big(ResolvedColor::FromRgb(255, 128, 0), 20);
        Pixels pixels(EffectTestPicture(kEffectTestWide, kEffectTestTall, 0xFF00FF00u));
        // A reach of 20 x 1000 pixels on every side would ask for a layer of 60000 x 40004. The
        // offset must come back as 0 together with the empty picture.
        EXPECT_EQ(big.Apply(pixels, OptRect{1, 0, 0, kEffectTestWide, kEffectTestTall}, SizeF{1000, 1000}),
                  (Point{0, 0}));
        EXPECT_TRUE(pixels.Detach().IsEmpty());
    }
}

// Glow masks are kept for the next glow of the same silhouette: a glow
// drawn again is the glow made afresh, and another silhouette, radius, scale
// or alpha never takes a kept mask.
TEST(Glow, AKeptMaskIsTheMaskMadeAfresh)
{
    // An 80 x 60 picture: a block reaching to the right edge given, its
    // corner half transparent.
    const auto silhouette = [](int32_t right) {
        // The block leaves at least 10 clear pixels on each side, more than the largest radius.
        // Its 4 x 4 corner at half alpha makes the silhouette more than a plain yes or no for each
        // pixel.
        EffectWords words(80 * 60, 0);
        for (int32_t y = 10; y < 50; ++y)
            for (int32_t x = 10; x < right; ++x)
                words[size_t(y) * 80 + size_t(x)] = x < 14 && y < 14 ? 0x80102030u : 0xFF336699u;
        return words;
    };
    struct Case
    {
        const char* name;
        int32_t right;
        float radius;
        SizeF scale;
        uint8_t alpha;
    };
    // Each case departs from the first in one value, so a mask kept under too few of these values
    // would be taken for the wrong glow. The scale has two cases: one enlarges across only, the
    // other both ways and so goes through the reduced copy.
    const Case cases[] = {
        {"first", 70, 6, SizeF{1, 1}, 0xC0},          {"another silhouette", 50, 6, SizeF{1, 1}, 0xC0},
        {"another radius", 70, 5, SizeF{1, 1}, 0xC0}, {"another scale", 70, 6, SizeF{1.5f, 1}, 0xC0},
        {"reduced copy", 70, 6, SizeF{2, 2}, 0xC0},   {"another alpha", 70, 6, SizeF{1, 1}, 0x60},
    };
    // Draws one case from a new effect and a new picture each time. Whatever two calls share can
    // therefore only come from the kept masks.
    const auto glowOf = [&silhouette](const Case& c) {
        Glow glow(ResolvedColor::FromRgb(255, 128, 0, c.alpha), c.radius);
        Pixels pixels(EffectTestPicture(80, 60, silhouette(c.right)));
        glow.Apply(pixels, OptRect{1, 0, 0, 80, 60}, c.scale);
        return EffectTestWords(pixels);
    };
    std::vector<EffectWords> afresh;
    for (const Case& c : cases) {
        // Dropping the masks before each case makes these glows the reference: none of them can
        // have used a mask of an earlier case.
        DropGlowMasks();
        afresh.push_back(glowOf(c));
        // Two empty layers would compare equal, and the comparisons below would then prove
        // nothing.
        ASSERT_FALSE(afresh.back().empty()) << c.name;
    }
    // Every case after every other one, with the masks of all kept: each is
    // its own glow, and the second of two alike takes the kept mask.
    DropGlowMasks();
    // All six cases are drawn during the first pass of i. At i = 1 and j = 0 the mask of case 1
    // must still be there although cases 2 to 5 were drawn since, so this loop also asks that the
    // store hold them side by side.
    for (size_t i = 0; i < std::size(cases); ++i)
        for (size_t j = 0; j < std::size(cases); ++j) {
            glowOf(cases[j]);
            // The count is read after case j is drawn, because that drawing may take a kept mask
            // too. The next one must then add exactly one.
            const uint64_t hits = GlowMaskHits();
            EXPECT_EQ(glowOf(cases[i]), afresh[i]) << cases[i].name << " after " << cases[j].name;
            EXPECT_EQ(GlowMaskHits(), hits + 1) << cases[i].name;
            // The reference glows have to differ from one another; otherwise a mask taken from the
            // wrong case would go unnoticed.
            if (i != j) {
                EXPECT_NE(afresh[i], afresh[j]) << cases[i].name << " and " << cases[j].name;
            }
        }
}

TEST(InnerShadow, DarkensTheInsideAlongItsEdges)
{
    // The right and lower edges darken most: 0xFF5A28AA in the top row of the block becomes
    // 0xFF5626A6, while 0xFF3CA0B4 in the bottom row becomes 0xFF1A4572. Clear pixels end up with
    // the shadow's colour at alpha 0, and that counts here because whole words are compared.
    const EffectWords innerAtScale1 = {
        0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u,
        0x00000040u, 0x00000040u, 0x00000040u, 0x82F30002u, 0xFF5626A6u, 0xFF5F1F8Bu, 0xFF411165u,
        0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0xFF394DAFu, 0xFF544BA3u, 0xFF583B86u,
        0xFF3C2062u, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0xFF2F5F9Cu, 0xFF42588Eu,
        0xFF404073u, 0xFF31275Bu, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0xFF1A4572u,
        0xFF24416Au, 0xFF27345Fu, 0x6200871Du, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u,
        0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u,
    };
    // At twice the scale the reach in pixels doubles and covers the whole 4 x 4 block, so that
    // even its top row is now strongly coloured.
    const EffectWords innerAtScale2 = {
        0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u,
        0x00000040u, 0x00000040u, 0x00000040u, 0x9AA60016u, 0xFF2B1373u, 0xFF2B0E62u, 0xFF2D0C59u,
        0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0xFF1D2779u, 0xFF25216Cu, 0xFF271A5Fu,
        0xFF2B1758u, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0xFF172F6Du, 0xFF1F2A65u,
        0xFF23235Cu, 0xFF292057u, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0xFF123063u,
        0xFF1A2E5Eu, 0xFF202B59u, 0x6200861Eu, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u,
        0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u, 0x00000040u,
    };
    // The shadow comes from the inverse of the picture's alpha. Opaque pixels have no inverse and
    // stay, clear ones stay clear, and those between gain both colour and alpha: 0x80 becomes 0x9E
    // and 0x40 becomes 0x62.
    const EffectWords innerWithoutReach = {
        0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u,
        0x00000000u, 0x00000000u, 0x00000000u, 0x9E9A0000u, 0xFF5A28AAu, 0xFF7828A0u, 0xFF962896u,
        0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0xFF3C50B4u, 0xFF5A50AAu, 0xFF7850A0u,
        0xFF965096u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0xFF3C78B4u, 0xFF5A78AAu,
        0xFF7878A0u, 0xFF967896u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0xFF3CA0B4u,
        0xFF5AA0AAu, 0xFF78A0A0u, 0x62008600u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u,
        0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u, 0x00000000u,
    };
    const ResolvedColor navy = ResolvedColor::FromRgb(0, 0, 0x40, 0xC0);
    struct Case
    {
        InnerShadow shadow;
        SizeF scale;
        // A pointer to one of the tables above, which must outlive the cases.
        const EffectWords* expected;
    } cases[] = {
        {InnerShadow(navy, 1.5f, Util::Degree(45), 2), SizeF{1, 1}, &innerAtScale1},
        {InnerShadow(navy, 1.5f, Util::Degree(45), 2), SizeF{2, 2}, &innerAtScale2},
        // No blur, no distance: only pixels partly transparent take colour.
        {InnerShadow(ResolvedColor::FromRgb(0, 0, 0), 0, Util::Degree(0), 0), SizeF{1, 1},
         &innerWithoutReach},
    };
    for (Case& c : cases) {
        Pixels pixels(EffectTestPicture(8, 6, effectTestPicture));
        EXPECT_EQ(c.shadow.Apply(pixels, OptRect{1, 0, 0, 8, 6}, c.scale), (Point{0, 0}));
        // An inner shadow lies within the picture, so neither the blur nor the distance may
        // enlarge it.
        ASSERT_EQ(pixels.GetWidth(), 8u);
        EXPECT_EQ(EffectTestWords(pixels), *c.expected) << c.scale.width;
    }
    // Too large: the picture stays.
    InnerShadow wide(navy, 4, Util::Degree(0), 2);
    Pixels large(EffectTestPicture(kEffectTestWide, kEffectTestTall, 0xFF00FF00u));
    wide.Apply(large, OptRect{1, 0, 0, kEffectTestWide, kEffectTestTall}, SizeF{1, 100000});
    // The inner shadow is drawn into the picture itself. Giving up therefore leaves the pixels as
    // they were, not an empty picture as with a glow or an outer shadow.
    EXPECT_EQ(EffectTestWords(large)[0], 0xFF00FF00u);
}

TEST(OuterShadow, CastsTheSilhouetteOnACanvasOfItsOwn)
{
    // The 12 x 10 alphas of a shadow at half alpha. The block is only 4 pixels wide, so the blur
    // spreads it until its peak is 105, below the 127 or so that an unblurred shadow would have.
    const std::vector<uint8_t> outerAtScale1 = {
        0, 0, 0, 0,  0,  1,   1,   1,  0,  0, 0, 0, 0, 0, 0, 2,  5,  7,   8,   6,  3,  1, 0, 0,
        0, 0, 2, 9,  22, 33,  36,  27, 12, 3, 0, 0, 0, 0, 5, 22, 51, 75,  79,  60, 27, 6, 1, 0,
        0, 1, 7, 33, 75, 104, 105, 78, 35, 8, 1, 0, 0, 1, 8, 36, 79, 105, 102, 72, 31, 7, 1, 0,
        0, 1, 6, 27, 60, 78,  72,  47, 19, 4, 0, 0, 0, 0, 3, 12, 27, 35,  31,  19, 7,  1, 0, 0,
        0, 0, 1, 3,  6,  8,   7,   4,  1,  0, 0, 0, 0, 0, 0, 0,  1,  1,   1,   0,  0,  0, 0, 0,
    };
    const std::vector<uint8_t> outerAtScale2 = {
        0,  0,  0,  1,  1,  2,  3,  3,  3,  2,  1,  1,  0,  0,  0,  0,  0,  1,  1,  3,  4,  6,  8,  9,  9,
        7,  4,  3,  1,  1,  0,  0,  0,  1,  1,  4,  6,  10, 13, 14, 14, 11, 7,  5,  2,  1,  0,  0,  0,  2,
        3,  7,  11, 17, 23, 24, 24, 18, 12, 8,  3,  2,  0,  0,  0,  2,  4,  10, 16, 25, 33, 34, 34, 26, 17,
        11, 4,  2,  0,  0,  0,  3,  5,  13, 20, 30, 39, 40, 40, 30, 20, 13, 5,  3,  0,  0,  0,  3,  5,  14,
        23, 34, 45, 45, 45, 34, 22, 14, 5,  3,  0,  0,  0,  3,  5,  13, 20, 30, 39, 39, 39, 29, 19, 12, 5,
        3,  0,  0,  0,  2,  4,  11, 17, 25, 33, 33, 32, 24, 15, 10, 4,  2,  0,  0,  0,  2,  3,  8,  12, 18,
        23, 23, 22, 17, 11, 7,  3,  2,  0,  0,  0,  1,  2,  5,  7,  10, 13, 13, 12, 9,  6,  4,  1,  1,  0,
        0,  0,  1,  1,  3,  4,  6,  8,  8,  7,  6,  4,  3,  1,  1,  0,  0,  0,  0,  0,  1,  1,  2,  3,  3,
        2,  2,  1,  1,  0,  0,  0,  0,  0,  0,  0,  1,  1,  2,  3,  3,  2,  2,  1,  1,  0,  0,  0,  0,
    };
    // A blur of 2 and a distance of 3 at angle 0, which is to the right. With both scales 1 the
    // silhouette keeps its size.
    OuterShadowParams p{ResolvedColor::FromRgb(0, 0, 0, 0x80),
                        2,
                        Util::Degree(0),
                        3,
                        kRectAlignCenter,
                        1,
                        1,
                        Util::Degree(0),
                        Util::Degree(0),
                        false};
    OuterShadow shadow(p);
    // The distance moves the frame 3 to the right and the blur widens it by 2 on each side: x = 3
    // - 2 = 1, y = -2, and 8 x 6 becomes 12 x 10.
    EXPECT_EQ(shadow.GetOutputBounds(OptRectF{1, 0, 0, 8, 6}, OptRectF{1, 0, 0, 8, 6}),
              (OptRectF{1, 1, -2, 12, 10}));
    {
        Pixels pixels(EffectTestPicture(8, 6, effectTestPicture));
        EXPECT_EQ(shadow.Apply(pixels, OptRect{1, 0, 0, 8, 6}, SizeF{1, 1}), (Point{1, -2}));
        ASSERT_EQ(pixels.GetWidth(), 12u);
        EXPECT_EQ(EffectTestAlpha(pixels), outerAtScale1);
    }
    {
        Pixels pixels(EffectTestPicture(8, 6, effectTestPicture));
        // Both lengths double with the scale: 3 x 2 - 2 x 2 = 2 across and -4 down, on a layer 8 +
        // 2 x 4 = 16 wide.
        EXPECT_EQ(shadow.Apply(pixels, OptRect{1, 0, 0, 8, 6}, SizeF{2, 2}), (Point{2, -4}));
        ASSERT_EQ(pixels.GetWidth(), 16u);
        EXPECT_EQ(EffectTestAlpha(pixels), outerAtScale2);
    }
    {
        // Mirrored: made small first (|-1| = 1 keeps the size), then turned over.
        OuterShadowParams m = p;
        m.scaleX = -1;
        // Without blur and distance the layer has the picture's own size, so each pixel can be
        // followed to its mirrored place. A blur of 0 still draws a shadow, unlike the negative
        // one below.
        m.blur = 0;
        m.distance = 0;
        m.color = ResolvedColor::FromRgb(0, 0, 0);
        OuterShadow mirrored(m);
        Pixels pixels(EffectTestPicture(8, 6, effectTestPicture));
        mirrored.Apply(pixels, OptRect{1, 0, 0, 8, 6}, SizeF{1, 1});
        ASSERT_EQ(pixels.GetWidth(), 8u);
        const EffectWords words = EffectTestWords(pixels);
        // Column 2 of the 8 moves to column 7 - 2 = 5. Its alpha goes from 0x80 to 0x7F, as 128 x
        // 255 / 256 is 127.5 and the fraction is dropped.
        EXPECT_EQ(words[1 * 8 + 5] >> 24, 0x7Fu); // the half-transparent corner, now on the right
        // The nearly clear corner moves from column 5 to column 2 in the same way, 64 x 255 / 256
        // = 63.75 giving 0x3F.
        EXPECT_EQ(words[4 * 8 + 2] >> 24, 0x3Fu);
    }
    {
        // A negative blur draws nothing; a canvas beyond the limit neither.
        OuterShadowParams n = p;
        n.blur = -1;
        Pixels pixels(EffectTestPicture(8, 6, effectTestPicture));
        EXPECT_EQ(OuterShadow(n).Apply(pixels, OptRect{1, 0, 0, 8, 6}, SizeF{1, 1}), (Point{0, 0}));
        EXPECT_TRUE(pixels.Detach().IsEmpty());
        OuterShadowParams big = p;
        // Scaled by 1000 the silhouette alone would be 20 million pixels wide and 4000 high.
        big.scaleX = big.scaleY = 1000;
        Pixels large(EffectTestPicture(kEffectTestWide, kEffectTestTall, 0xFF00FF00u));
        EXPECT_EQ(
            OuterShadow(big).Apply(large, OptRect{1, 0, 0, kEffectTestWide, kEffectTestTall}, SizeF{1, 1}),
            (Point{0, 0}));
        EXPECT_TRUE(large.Detach().IsEmpty());
    }
}

// Shadow and glow layers keep an 8-bit plane in one colour (a quarter of a
// colour bitmap) and are drawn as the colour bitmap they stand for.
TEST(OuterShadow, LayersAreMasksDrawnInTheirColour)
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
    // The list names its element type because a shadow pointer and a glow pointer have no common
    // type that could be deduced from bare braces.
    for (ImageEffect* effect : std::initializer_list<ImageEffect*>{&shadow, &glow}) {
        Pixels pixels(EffectTestPicture(12, 8, 0xFF0000FFu));
        effect->Apply(pixels, OptRect{1, 0, 0, 12, 8}, SizeF{1, 1});
        // The layer must stay alive for the whole pass, since the mask pointer below looks into
        // its implementation.
        const ImagePtr layer = pixels.Detach();
        const auto* mask = dynamic_cast<const GdiplusImpl::MaskImageImpl*>(layer->GetImpl());
        // The cast gives null for any other kind of picture. The test then stops here instead of
        // reading through the pointer.
        ASSERT_NE(mask, nullptr);
        ASSERT_NE(mask->GetMask(), nullptr);
        const AlphaPlane plane = *mask->GetMask();
        const int w = plane.width, h = plane.height;

        // Over white, each pixel is the colour at the plane's alpha.
        auto surface = std::make_unique<Surface>(SizeI{w, h});
        std::unique_ptr<BrushImplBase> whiteBrush(
            GetRenderEngine()->GetImplFactory()->CreateSolidBrushImpl(ResolvedColor::FromRgb(255, 255, 255)));
        // A known opaque background makes the expected result computable from the colour and the
        // plane alone.
        ASSERT_TRUE(surface->GetImpl()->FillRect(OptRect{1, 0, 0, w, h}, whiteBrush.get()));
        ASSERT_TRUE(surface->GetImpl()->DrawImage(Point{0, 0}, layer->GetImpl(), 1.0f));
        // The surface is handed over to become a picture, whose pixels can then be locked and
        // read. It must not be used after this.
        Pixels drawn(ImagePtr::Adopt(Surface::DetachSurfaceImage(std::move(surface))));
        const uint32_t rgb = mask->GetColor();
        int worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t a = plane.Row(y)[x], got = drawn.GetBits()[y * w + x];
                for (int c = 0; c < 3; ++c) {
                    // Plain source-over on white for one channel. A channel of 60 at alpha 200
                    // gives 60 x 200 / 255 + 55 = 102.06. The shift by 8 x c picks the same
                    // channel from the mask's colour and from the drawn word.
                    const double want = ((rgb >> (8 * c)) & 0xFF) * a / 255.0 + 255.0 * (255 - a) / 255.0;
                    worst = std::max(worst, int(std::lround(std::fabs(want - ((got >> (8 * c)) & 0xFF)))));
                }
            }
        // One step of difference is allowed for rounding in the drawing. The worst pixel is
        // gathered first, so that a failure reports one number rather than one for every pixel.
        EXPECT_LE(worst, 1);
        // An empty plane drawn over white would pass the comparison above, so the middle of the
        // mask has to hold something.
        EXPECT_GT(plane.Row(h / 2)[w / 2], 0u);
    }
}
