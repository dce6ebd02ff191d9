// The blend modes on single pixels and the blend effect of fill overlays.
#include "shape/effects/imageeffect.h"
#include "shape/effects/primitives/blendmodes.h"
#include "shape/render/renderengine.h"
#include "shape/render/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;

namespace {

using BlendOperation = void (*)(uint32_t, uint32_t*, const uint32_t*, uint32_t, float);

struct BlendModeCase
{
    const char* name;
    BlendOperation operation;
    uint32_t expected; // of base 0xFF804020 under layer 0xFF408060 at opacity 1
};

const BlendModeCase blendModeCases[] = {
    {"darken", BlendDarken, 0xFF404020u},
    {"lighten", BlendLighten, 0xFF808060u},
    {"multiply", BlendMultiply, 0xFF20200Cu},
    {"screen", BlendScreen, 0xFFA0A074u},
    {"hard light", BlendHardLight, 0xFF404118u},
    {"overlay", BlendOverlay, 0xFF414018u},
    {"hard light, shifts", BlendHardLightFast, 0xFF404218u},
    {"colour dodge", BlendColorDodge, 0xFFAB8133u},
    {"normal", BlendNormal, 0xFF408060u},
};

uint32_t BlendOnePixel(BlendOperation operation, uint32_t base, uint32_t layer, float opacity)
{
    operation(1, &base, &layer, 1, opacity);
    return base;
}

// A shared picture of w x h words of one value.
ImagePtr BlendTestPicture(int32_t w, int32_t h, uint32_t word)
{
    ImageImplBase* impl = GetRenderEngine()->GetImplFactory()->CreateBitmapImageImpl(SizeI{w, h});
    ImagePtr image = ImagePtr::Adopt(std::make_unique<Image>(impl));
    Pixels pixels(image);
    std::fill(pixels.GetBits(), pixels.GetBits() + size_t(w) * size_t(h), word);
    return pixels.Detach();
}

uint32_t BlendFirstWord(const ImagePtr& image)
{
    Pixels pixels(image);
    return pixels.GetBits()[0];
}

} // namespace

TEST(BlendModes, ChannelFormulas)
{
    for (const BlendModeCase& c : blendModeCases) {
        EXPECT_EQ(BlendOnePixel(c.operation, 0xFF804020u, 0xFF408060u, 1.0f), c.expected) << c.name;
        // A clear layer pixel leaves the base as it is.
        EXPECT_EQ(BlendOnePixel(c.operation, 0xFF804020u, 0x00408060u, 1.0f), 0xFF804020u) << c.name;
        // Nothing happens without a layer.
        uint32_t base = 0xFF804020u;
        c.operation(1, &base, nullptr, 1, 1.0f);
        EXPECT_EQ(base, 0xFF804020u) << c.name;
    }
    // The dodge of a full layer channel, and of 254 over 1 (256, limited).
    EXPECT_EQ(BlendOnePixel(BlendColorDodge, 0xFF010101u, 0xFFFEFF00u, 1.0f), 0xFFFFFF01u);
    // Black screened and white multiplied keep the base.
    EXPECT_EQ(BlendOnePixel(BlendScreen, 0xFF336699u, 0xFF000000u, 1.0f), 0xFF336699u);
    EXPECT_EQ(BlendOnePixel(BlendMultiply, 0xFF336699u, 0xFFFFFFFFu, 1.0f), 0xFF336699u);
    // Half opacity: the layer's alpha scaled to 127 and composited.
    EXPECT_EQ(BlendOnePixel(BlendNormal, 0xFF000000u, 0xFFFFFFFFu, 0.5f), 0xFF7F7F7Fu);
    EXPECT_EQ(BlendScreenPixel(0xFF804020u, 0xFF408060u, 1.0f), 0xFFA0A074u);
    EXPECT_EQ(ClampUnit(1.7f), 1.0f);
    EXPECT_EQ(ClampUnit(-0.2f), 0.0f);
}

TEST(BlendEffect, OverlayOfThePicturesSize)
{
    const ImagePtr overlay = BlendTestPicture(3, 2, 0xFF408060u);
    EXPECT_EQ(Blend(overlay, Blend::kMultiply, 1.7f).GetParams().opacity, 1.0f);

    struct
    {
        int32_t mode;
        int32_t overlayWidth;
        uint32_t expected;
    } cases[] = {
        {Blend::kDarken, 3, 0xFF404020u},
        {Blend::kLighten, 3, 0xFF808060u},
        {Blend::kMultiply, 3, 0xFF20200Cu},
        {Blend::kOverlay, 3, 0xFF404118u},
        {Blend::kScreen, 3, 0xFFA0A074u},
        {Blend::kNormal, 3, 0xFF408060u},
        {6, 3, 0xFF804020u},
        {-1, 3, 0xFF804020u},
        {Blend::kDarken, 2, 0xFF804020u}, // one pixel narrower: unchanged
    };
    for (const auto& c : cases) {
        Blend blend(BlendTestPicture(c.overlayWidth, 2, 0xFF408060u), c.mode, 1.0f);
        ImagePtr picture = BlendTestPicture(3, 2, 0xFF804020u);
        Pixels pixels(picture);
        const Point offset = blend.Apply(pixels, OptRect{1, 0, 0, 3, 2}, SizeF{1, 1});
        EXPECT_EQ(offset.x, 0);
        EXPECT_EQ(offset.y, 0);
        EXPECT_EQ(pixels.GetBits()[5], c.expected) << c.mode << " " << c.overlayWidth;
    }
    // Without an overlay nothing changes.
    Blend none(ImagePtr(), Blend::kNormal, 1.0f);
    ImagePtr picture = BlendTestPicture(3, 2, 0xFF804020u);
    {
        Pixels pixels(picture);
        none.Apply(pixels, OptRect{1, 0, 0, 3, 2}, SizeF{1, 1});
    }
    EXPECT_EQ(BlendFirstWord(picture), 0xFF804020u);

    // The same overlay object compares equal; a copy of its pixels does not.
    EXPECT_TRUE(Blend(overlay, Blend::kScreen, 0.5f).Equals(Blend(overlay, Blend::kScreen, 0.5f)));
    EXPECT_FALSE(Blend(overlay, Blend::kScreen, 0.5f)
                     .Equals(Blend(BlendTestPicture(3, 2, 0xFF408060u), Blend::kScreen, 0.5f)));
    EXPECT_FALSE(Blend(overlay, Blend::kScreen, 0.5f).Equals(Blend(overlay, Blend::kDarken, 0.5f)));
}
