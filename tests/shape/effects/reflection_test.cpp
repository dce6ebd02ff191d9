// The reflection layer: the mirrored copy on its own canvas, its fade, its
// blur and where it is placed.
#include "shape/effects/imageeffect.h"
#include "shape/render/renderengine.h"
#include "shape/render/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;
namespace Util = Qel::Util;

namespace {

// The words go row by row from the top and must not number more than w x h, since the copy runs
// for their count.
ImagePtr ReflectionTestPicture(int32_t w, int32_t h, const std::vector<uint32_t>& words)
{
    ImageImplBase* impl = GetRenderEngine()->GetImplFactory()->CreateBitmapImageImpl(SizeI{w, h});
    ImagePtr image = ImagePtr::Adopt(std::make_unique<Image>(impl));
    Pixels pixels(image);
    std::copy(words.begin(), words.end(), pixels.GetBits());
    return pixels.Detach();
}

// A reflection straight below the picture (bottom-left alignment, mirrored
// upside down), without fade or blur unless the test sets them.
ReflectionParams ReflectionTestParams()
{
    // The values are positional and must follow the order of the struct's fields. The scale of -1
    // is what turns the picture upside down.
    return ReflectionParams{0.0f,
                            Util::Degree(0),
                            0.0f,
                            kRectAlignBottomLeft,
                            1.0f,
                            0.0f,
                            1.0f,
                            1.0f,
                            Util::Degree(90),
                            1.0f,
                            -1.0f,
                            Util::Degree(0),
                            Util::Degree(0),
                            false};
}

// When the effect yields no layer, the sizes are 0 and the words stay empty.
struct ReflectionResult
{
    Point offset;
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> words;
};

ReflectionResult ReflectionApply(const ReflectionParams& params, int32_t w, int32_t h,
                                 const std::vector<uint32_t>& words, SizeF scale = SizeF{1, 1})
{
    Reflection reflection(params);
    ImagePtr picture = ReflectionTestPicture(w, h, words);
    Pixels pixels(picture);
    ReflectionResult r;
    // Apply replaces what pixels holds, so the size and bits below are the layer's, not those of
    // the picture that went in.
    r.offset = reflection.Apply(pixels, OptRect{1, 0, 0, w, h}, scale);
    r.width = pixels.GetWidth();
    r.height = pixels.GetHeight();
    // An empty result has no bits, and copying from a null pointer must be avoided. The size is
    // widened before the product so it is not formed in 32 bits.
    if (const DWORD* bits = pixels.GetBits()) r.words.assign(bits, bits + size_t(r.width) * r.height);
    return r;
}

} // namespace

TEST(ReflectionEffect, MirroredBelowThePicture)
{
    // The blue byte numbers the pixels. Rows (1 2)(3 4)(5 6) must come out as (5 6)(3 4)(1 2): the
    // rows reversed, the order within each kept.
    const std::vector<uint32_t> picture = {0xFF000001u, 0xFF000002u, 0xFF000003u,
                                           0xFF000004u, 0xFF000005u, 0xFF000006u};
    const ReflectionResult r = ReflectionApply(ReflectionTestParams(), 2, 3, picture);
    EXPECT_EQ(r.width, 2u);
    EXPECT_EQ(r.height, 3u);
    EXPECT_EQ(r.words, (std::vector<uint32_t>{0xFF000005u, 0xFF000006u, 0xFF000003u, 0xFF000004u, 0xFF000001u,
                                              0xFF000002u}));
    EXPECT_EQ(r.offset.x, 0);
    // The layer starts right under the picture, at its height of 3.
    EXPECT_EQ(r.offset.y, 3);

    // A radius of 0 is never blurred, whatever the scale.
    const ReflectionResult large = ReflectionApply(ReflectionTestParams(), 2, 3, picture, SizeF{4, 4});
    EXPECT_EQ(large.words, r.words);

    // A blurred reflection grows by the radius on each side.
    ReflectionParams blurred = ReflectionTestParams();
    blurred.blur = 2.0f;
    const ReflectionResult soft = ReflectionApply(blurred, 2, 3, picture);
    // The radius of 2 is added on both sides: 2 + 4 = 6 wide, 3 + 4 = 7 high.
    EXPECT_EQ(soft.width, 6u);
    EXPECT_EQ(soft.height, 7u);
}

TEST(ReflectionEffect, FadesAlongItsDirection)
{
    // From half alpha at the top to nothing at the bottom.
    ReflectionParams p = ReflectionTestParams();
    p.startAlpha = 0.5f;
    p.endAlpha = 0.0f;
    const ReflectionResult r = ReflectionApply(p, 1, 8, std::vector<uint32_t>(8, 0xFFFFFFFFu));
    ASSERT_EQ(r.words.size(), 8u);
    // Half of 255 is 127.5, cut to 127. Below it the test asks just that alpha never rises and
    // ends under 32, not for exact steps.
    EXPECT_EQ(r.words[0] >> 24, 127u);
    for (size_t i = 1; i < 8; ++i)
        EXPECT_LE(r.words[i] >> 24, r.words[i - 1] >> 24) << i;
    EXPECT_LT(r.words[7] >> 24, 32u);
    // The fade lowers alpha alone; the colour is not multiplied by it and stays white.
    EXPECT_EQ(r.words[3] & 0xFFFFFFu, 0xFFFFFFu);

    // No positions at all: no layer.
    p.startPosition = 0.0f;
    // With start and end both at 0 the visible range is empty.
    p.endPosition = 0.0f;
    const ReflectionResult none = ReflectionApply(p, 1, 8, std::vector<uint32_t>(8, 0xFFFFFFFFu));
    EXPECT_EQ(none.width, 0u);
    EXPECT_TRUE(none.words.empty());
}

TEST(ReflectionEffect, BoundsAndEquality)
{
    ReflectionParams p = ReflectionTestParams();
    // Half of the mirrored picture is shown, so the height is 50 x 0.5 = 25.
    p.endPosition = 0.5f;
    const OptRectF rect{1, 10.3f, 20.6f, 100.0f, 50.0f};
    const OptRectF b = Reflection(p).GetOutputBounds(rect, rect);
    EXPECT_EQ(b.x, 10.0f);
    // The reflection begins at the lower edge, 20.6 + 50 = 70.6, and the corner is rounded to the
    // nearest whole pixel: 71, and 10.3 to 10.
    EXPECT_EQ(b.y, 71.0f);
    EXPECT_FLOAT_EQ(b.width, 100.0f);
    EXPECT_FLOAT_EQ(b.height, 25.0f);

    // Each variant differs from the base in one scale alone, so a comparison that skipped either
    // field would be caught.
    ReflectionParams wider = ReflectionTestParams();
    wider.scaleX = 0.5f;
    ReflectionParams shorter = ReflectionTestParams();
    shorter.scaleY = -0.5f;
    EXPECT_TRUE(Reflection(ReflectionTestParams()).Equals(Reflection(ReflectionTestParams())));
    EXPECT_FALSE(Reflection(ReflectionTestParams()).Equals(Reflection(wider)));
    EXPECT_FALSE(Reflection(ReflectionTestParams()).Equals(Reflection(shorter)));
}
