/*
 * Scales one of hue, saturation or luminance in packed pixels, and builds small objects for the
 * render pipeline. The buffer version checks its arguments and then hands each pixel to the
 * single-pixel version, which converts to hue, saturation and luminance, changes one of them and
 * converts back. No state is kept between calls.
 */
#include "shape/effects/renderops.h"

#include "shape/effects/imageeffect.h"
#include "shape/render/rendercolor.h"
#include "shape/render/renderlayer.h"

#include <algorithm>
#include <new>

namespace Qel::Shape::Render {

uint32_t AdjustPixelHueSatLum(uint32_t pixel, int mode, float factor)
{
    if (mode != AdjustHue && mode != AdjustSaturation && mode != AdjustLuminance) return pixel;
    const Rgb rgb{BYTE(pixel >> 16), BYTE(pixel >> 8), BYTE(pixel)};
    const HueSatLum hsl = RgbToHueSatLum(rgb);
    float hue = hsl.hue.Value(), saturation = hsl.saturation, luminance = hsl.luminance;
    if (mode == AdjustHue) hue = Util::Degree(hue * factor).Value();
    // The clamp keeps a large factor in range: 0.6 * 2 = 1.2 becomes 1.
    if (mode == AdjustSaturation) saturation = std::clamp(saturation * factor, 0.0f, 1.0f);
    if (mode == AdjustLuminance) luminance = std::clamp(luminance * factor, 0.0f, 1.0f);
    const Rgb out = HueSatLumToRgb(hue, saturation, luminance, 1.0f, 1.0f);
    return (pixel & 0xFF000000u) | uint32_t(out.red) << 16 | uint32_t(out.green) << 8 | out.blue;
}

bool AdjustPixelsHueSatLum(UINT width, UINT height, uint32_t* pixels, int mode, float factor)
{
    // Only the buffer is checked: an unknown mode leaves the pixels as they are and still returns
    // true.
    if (!pixels || width == 0 || height == 0) return false;
    // Widened before multiplying, as 70000 * 70000 would wrap in 32 bits.
    const size_t count = size_t(width) * height;
    for (size_t i = 0; i < count; ++i)
        pixels[i] = AdjustPixelHueSatLum(pixels[i], mode, factor);
    return true;
}

std::unique_ptr<ImageEffect> MakeSoftPortraitEffect(int32_t first, int32_t second, float third)
{
    // A negative value counts as a very large one, which the effect limits.
    return std::unique_ptr<ImageEffect>(
        new (std::nothrow) SoftPortrait(static_cast<uint32_t>(first), static_cast<uint32_t>(second), third));
}

void ClearOffset(POINT& offset)
{
    offset.x = 0;
    offset.y = 0;
}

void MakeEmptyCachedRenderImage(CachedRenderImage& record)
{
    record = CachedRenderImage{};
}

} // namespace Qel::Shape::Render
