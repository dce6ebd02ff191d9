// HLS to RGB on the two scales the program reads (0 to 240 and 0 to 100).
#include "shape/core/colorhls.h"

#include <gtest/gtest.h>

namespace ColorHlsTest {

TEST(ColorHls, PrimariesGreysAndWrapOnBothScales)
{
    struct Case
    {
        int hue, lightness, saturation, scale;
        COLORREF rgb;
    };
    const Case cases[] = {
        {0, 120, 240, 240, 0x0000FF},   // red
        {80, 120, 240, 240, 0x00FF00},  // green
        {160, 120, 240, 240, 0xFF0000}, // blue
        {240, 120, 240, 240, 0x0000FF}, // the hue wraps at the scale
        {40, 120, 240, 240, 0x00FFFF},  // yellow
        {77, 120, 0, 240, 0x7F7F7F},    // no saturation: the lightness's grey
        {0, 240, 240, 240, 0xFFFFFF},
        {0, 0, 240, 240, 0x000000},
        {0, 50, 100, 100, 0x0000FF},
        {33, 50, 100, 100, 0x00FF00},
        {66, 50, 100, 100, 0xFF0000},
        {10, 100, 0, 100, 0xFFFFFF},
        // Out of range: each channel stays within a byte.
        {0, 400, 240, 240, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.hue << " " << c.lightness << " " << c.saturation << "/" << c.scale);
        EXPECT_EQ(Qel::Shape::HlsToRgb(c.hue, c.lightness, c.saturation, c.scale), c.rgb);
    }
    EXPECT_EQ(Qel::Shape::HlsToRgb(0, 1, 1, 0), 0u); // no scale
}

} // namespace ColorHlsTest
