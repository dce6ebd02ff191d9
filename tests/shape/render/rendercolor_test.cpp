/*
 * Checks the colour arithmetic of the renderer, together with fractional rectangle insets and
 * alignment. Colours move between RGB, CMYK, hue-saturation-luminance and float forms, and the
 * tests pin down where values are clamped, how they round to bytes and what NaN becomes.
 * Comparisons go component by component in declaration order, with the first difference deciding.
 */
#include "shape/render/rendercolor.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
}

TEST(RenderColor, CmykToRgbCapsTheSums)
{
    // Red is 255 less 200 + 100 capped at 255, so 0; green and blue are 255 - 100 = 155.
    EXPECT_EQ(CmykToRgb(200, 0, 0, 100), (Rgb{0, 155, 155}));
    EXPECT_EQ(CmykToRgb(0, 0, 0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(ResolvedColor::FromCmyk(255, 0, 0, 0).GetRgb(), (Rgb{0, 255, 255}));
}

TEST(RenderColor, LuminanceAndGreyRenditionsKeepAlpha)
{
    EXPECT_EQ(GetLuminance(255, 255, 255), 255);
    // Red alone contributes about 0.21 of the full brightness: 54 of 255.
    EXPECT_EQ(GetLuminance(255, 0, 0), 54);

    ResolvedColor black = ResolvedColor::FromRgb(0, 0, 0, 77);
    black.ToLightGray();
    EXPECT_EQ(black, ResolvedColor::FromRgb(128, 128, 128, 77));

    ResolvedColor white = ResolvedColor::FromRgb(255, 255, 255, 12);
    white.ToInverseGray();
    EXPECT_EQ(white, ResolvedColor::FromRgb(0, 0, 0, 12));

    // CMYK is converted first and the result is RGB.
    ResolvedColor cyan = ResolvedColor::FromCmyk(255, 0, 0, 0, 200);
    cyan.ToGray();
    EXPECT_EQ(cyan, ResolvedColor::FromRgb(GetLuminance(0, 255, 255), GetLuminance(0, 255, 255),
                                           GetLuminance(0, 255, 255), 200));
}

TEST(RenderColor, ResolvedColorComparisonAndArgb)
{
    EXPECT_NE(ResolvedColor::FromCmyk(1, 2, 3, 4), ResolvedColor::FromCmyk(1, 2, 3, 5));
    // The colour model takes part in the comparison, not just the component bytes.
    EXPECT_NE(ResolvedColor::FromRgb(1, 2, 3), ResolvedColor::FromCmyk(1, 2, 3, 0));
    EXPECT_NE(ResolvedColor::FromRgb(1, 2, 3, 255), ResolvedColor::FromRgb(1, 2, 3, 254));
    // The fourth byte of an RGB colour takes no part.
    ResolvedColor a = ResolvedColor::FromRgb(1, 2, 3);
    a.value[3] = 9;
    EXPECT_EQ(a, ResolvedColor::FromRgb(1, 2, 3));

    EXPECT_EQ(ResolvedColor::FromRgb(0x12, 0x34, 0x56, 0x78).ToArgb(), 0x78123456u);
    // CMYK is converted to RGB first; the alpha not given here counts as 255 and fills the top
    // byte.
    EXPECT_EQ(ResolvedColor::FromCmyk(0, 255, 0, 0).ToArgb(), 0xFFFF00FFu);
}

TEST(RenderColor, PayloadSettersClamp)
{
    RgbF f;
    f.Set(1.5f, -0.25f, 0.5f);
    EXPECT_EQ(f.red, 1.0f);
    EXPECT_EQ(f.green, 0.0f);
    EXPECT_EQ(f.blue, 0.5f);

    HueSatLum h;
    h.Set(Qel::Util::Degree(200.0f), 1.2f, -0.1f);
    EXPECT_EQ(h, HueSatLum(200.0f, 1.0f, 0.0f));
    HueSatLum g(200.0f, 0.5f, 0.9f);
    g.SetLuminance(0.4f);
    EXPECT_EQ(g, HueSatLum(200.0f, 0.5f, 0.4f));
    g.SetSaturation(0.8f + 0.5f);
    EXPECT_EQ(g.saturation, 1.0f);
    g.SetSaturation(0.8f - 1.0f);
    EXPECT_EQ(g.saturation, 0.0f);
    // Hues wrap into one turn, -90 + 360 = 270, where saturation and luminance are clamped.
    EXPECT_FLOAT_EQ(HueSatLum(-90.0f, 0.0f, 0.0f).hue.Value(), 270.0f);
}

TEST(RenderColor, FloatTripleOrderAndNaN)
{
    RgbF a, b, z, nz, n;
    a.Set(0.2f, 0.5f, 0.9f);
    b.Set(0.2f, 0.6f, 0.0f);
    z.Set(0.0f, 0.0f, 0.0f);
    // The fields are set directly so that the negative zero reaches the comparison without passing
    // through Set.
    nz.red = 0.0f;
    nz.green = -0.0f;
    nz.blue = 0.0f;
    n.Set(0.2f, kNaN, 0.9f);

    // Red ties and green decides, 0.5 against 0.6; the larger blue of a is not looked at.
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(b > a);
    EXPECT_FALSE(a < a);
    EXPECT_FALSE(a > a);
    EXPECT_EQ(nz, z);
    EXPECT_NE(n, n);
    // Only the NaN component differs: the pair hands on, nothing decides.
    RgbF m;
    m.Set(0.2f, 0.3f, 0.9f);
    // Red and blue are equal and a NaN is neither below nor above 0.3, so both orders are false
    // although the two values are not equal.
    EXPECT_FALSE(n < m);
    EXPECT_FALSE(n > m);

    EXPECT_TRUE((Cmyk{0, 0, 0, 255}) < (Cmyk{0, 0, 1, 0}));
    EXPECT_TRUE((Rgb{1, 255, 255}) < (Rgb{2, 0, 0}));
}

TEST(RenderColor, HueSatLumConversions)
{
    HueSatLum red = RgbToHueSatLum(Rgb{255, 0, 0});
    EXPECT_EQ(red, HueSatLum(0.0f, 1.0f, 0.5f));
    EXPECT_EQ(RgbToHueSatLum(Rgb{128, 128, 128}).saturation, 0.0f);
    EXPECT_FLOAT_EQ(RgbToHueSatLum(Rgb{255, 255, 0}).hue.Value(), 60.0f);
    EXPECT_FLOAT_EQ(RgbToHueSatLum(Rgb{255, 0, 255}).hue.Value(), 300.0f);

    EXPECT_EQ(HueSatLumToRgb(120.0f, 1.0f, 0.5f, 1.0f, 1.0f), (Rgb{0, 255, 0}));
    // A hue of 360 gives the same red as 0.
    EXPECT_EQ(HueSatLumToRgb(360.0f, 1.0f, 0.5f, 1.0f, 1.0f), (Rgb{255, 0, 0}));
    // Without saturation the hue has no effect, and 0.5 * 255 = 127.5 rounds up to 128.
    EXPECT_EQ(HueSatLumToRgb(0.0f, 0.0f, 0.5f, 1.0f, 1.0f), (Rgb{128, 128, 128}));
    // The factors are applied without clamping; the components are clamped.
    EXPECT_EQ(HueSatLumToRgb(0.0f, 1.0f, 0.5f, 1.0f, 3.0f), (Rgb{255, 255, 255}));
    // NaN inputs give defined bytes.
    Rgb nan = HueSatLumToRgb(0.0f, kNaN, kNaN, 1.0f, 1.0f);
    // NaN has no defined conversion to an integer type in C++, so it has to be turned into 0
    // before the cast to a byte.
    EXPECT_EQ(nan, (Rgb{0, 0, 0}));

    RgbF f;
    f.Set(0.5f, 1.0f, kNaN);
    EXPECT_EQ(RgbFToRgb(f), (Rgb{128, 255, 0}));
    // Bytes survive the trip through floats unchanged, which needs rounding and not truncation on
    // the way back.
    EXPECT_EQ(RgbFToRgb(RgbToRgbF(Rgb{1, 128, 254})), (Rgb{1, 128, 254}));
}

TEST(RenderColor, OffsetRectAndAlignment)
{
    OffsetRect inset{0.1f, 0.1f, 0.1f, 0.1f};
    // Each inset is a fraction of the rectangle's own size: 0.1 of 100 and of 50 moves the corner
    // to (10, 5), and taking both sides off leaves 80 by 40.
    OptRectF r = inset.Apply(OptRectF{1, 0.0f, 0.0f, 100.0f, 50.0f});
    EXPECT_EQ(r.valid, 1);
    EXPECT_FLOAT_EQ(r.x, 10.0f);
    EXPECT_FLOAT_EQ(r.y, 5.0f);
    EXPECT_FLOAT_EQ(r.width, 80.0f);
    EXPECT_FLOAT_EQ(r.height, 40.0f);

    // Negative insets enlarge: half of 20 on either side moves x from 10 to 0 and makes the width
    // 40. The result is marked valid even though the input was not.
    OptRectF grown = OffsetRect{-0.5f, 0.0f, -0.5f, 0.0f}.Apply(OptRectF{0, 10.0f, 0.0f, 20.0f, 10.0f});
    EXPECT_EQ(grown.valid, 1);
    EXPECT_FLOAT_EQ(grown.x, 0.0f);
    EXPECT_FLOAT_EQ(grown.width, 40.0f);

    OffsetRect c{-2.0f, 0.5f, 3.0f, 0.0f};
    c.Clamp(-1.0f, 1.0f);
    EXPECT_EQ(c, (OffsetRect{-1.0f, 0.5f, 1.0f, 0.0f}));
    EXPECT_TRUE((OffsetRect{0.0f, 0.1f, 0.0f, 0.0f}) < (OffsetRect{0.0f, 0.2f, -1.0f, 0.0f}));

    // Mode 1 centres: 10 + (100 - 40) / 2 = 40. Mode 2 aligns to the far end and adds the last
    // argument: 10 + 100 - 40 + 5 = 75. The unknown mode 7 falls back to the start, 10.
    EXPECT_FLOAT_EQ(AlignOffset(1, 10.0f, 100.0f, 40.0f, 0.0f), 40.0f);
    EXPECT_FLOAT_EQ(AlignOffset(2, 10.0f, 100.0f, 40.0f, 5.0f), 75.0f);
    EXPECT_FLOAT_EQ(AlignOffset(7, 10.0f, 100.0f, 40.0f, 0.0f), 10.0f);

    // The conversion sets the valid flag whatever the source held, here 0.
    OptRectF fromInt = OptRect{0, 1, 2, 3, 4}.ToOptRectF();
    EXPECT_EQ(fromInt, (OptRectF{1, 1.0f, 2.0f, 3.0f, 4.0f}));
}
