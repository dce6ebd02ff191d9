// The per-pixel blend modes of the picture effects. Each operation blends a
// layer over a base of the same size (both pixel buffers, effectbuffers.h):
// per pixel, the channels of the blended colour come from the base and the
// layer channel by the mode's formula (x / 255 truncates), its alpha is the
// layer's, and the blended colour is composited over the base at the opacity
// (CompositePixel). The normal mode composites the layer pixel itself.
// Nothing happens when the base or the layer is null.
#pragma once

#include <cstdint>

namespace Qel::Shape::Render {

// Below 0 gives 0, above 1 gives 1; the value otherwise (NaN stays NaN).
inline float ClampUnit(float v)
{
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// min(p, q)
void BlendDarken(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity);
// max(p, q)
void BlendLighten(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity);
// p q / 255
void BlendMultiply(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity);
// 255 - (255 - p)(255 - q) / 255
void BlendScreen(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity);
// Keyed on the layer: q < 128 gives 2 p q / 255, else 255 - 2 (255 - p)(255 - q) / 255.
void BlendHardLight(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity);
// The same formula keyed on the base channel.
void BlendOverlay(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity);
// Keyed on the layer with shifts by 7 in place of the divisions by 255.
void BlendHardLightFast(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height,
                        float opacity);
// q = 255 gives 255, else min(255, p x 256 / (255 - q)).
void BlendColorDodge(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity);
// The layer pixel itself composited over the base.
void BlendNormal(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity);

// One screen step: the screen of the layer pixel over the base pixel,
// composited at the opacity.
uint32_t BlendScreenPixel(uint32_t base, uint32_t layer, float opacity);

} // namespace Qel::Shape::Render
