// Small operations of the render pipeline and the artistic picture effects:
// hue, saturation or luminance adjustment of pixels, the soft-portrait effect
// factory and two record initialisers.
#pragma once

#include "platform/base/wintypes.h"

#include <cstdint>
#include <memory>

namespace Qel::Shape::Render {

class ImageEffect;
struct CachedRenderImage;

enum HueSatLumMode : int
{
    AdjustHue = 0,        // hue x factor, brought into [0, 360]
    AdjustSaturation = 1, // saturation x factor, kept in [0, 1]
    AdjustLuminance = 2,  // luminance x factor, kept in [0, 1]
};

// One 0xAARRGGBB pixel with its hue, saturation or luminance scaled; alpha
// kept; any other mode returns the pixel unchanged.
uint32_t AdjustPixelHueSatLum(uint32_t pixel, int mode, float factor);
// Every one of width x height pixels (row after row); false for null pixels
// or an empty size, which are left alone.
bool AdjustPixelsHueSatLum(UINT width, UINT height, uint32_t* pixels, int mode, float factor);

// A new soft-portrait effect of the parameters; null when memory runs out.
[[nodiscard]] std::unique_ptr<ImageEffect> MakeSoftPortraitEffect(int32_t first, int32_t second, float third);

void ClearOffset(POINT& offset);
// Offset (0, 0) and no image.
void MakeEmptyCachedRenderImage(CachedRenderImage& record);

} // namespace Qel::Shape::Render
