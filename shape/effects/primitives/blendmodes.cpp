/*
 * Blends one pixel buffer over another of the same size, in place. The modes differ only in a
 * small channel formula handed to one shared loop, which builds the blended colour and composites
 * it over the base pixel. Channels are unsigned integers from 0 to 255 and divisions truncate, so
 * each formula has to stay inside that range by itself.
 */
#include "shape/effects/primitives/blendmodes.h"

#include "shape/effects/primitives/compositing.h"

#include <algorithm>
#include <cstddef>

namespace Qel::Shape::Render {

namespace BlendModesDetail {

// Every pixel of the base: the channels through the formula, the layer's
// alpha, composited at the opacity.
template <class Channel>
void BlendEach(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity,
               Channel channel)
{
    if (!base || !layer) return;
    // Widened before the multiplication, so a large picture does not overflow 32 bits.
    const size_t count = size_t(width) * height;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = base[i], q = layer[i];
        // The layer's alpha is carried along unblended, since compositing uses it as the weight of
        // the blended colour.
        uint32_t blended = q & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            blended |= (channel(p >> shift & 255u, q >> shift & 255u) & 255u) << shift;
        // The composite starts from the original base pixel p, so the opacity mixes between the
        // old colour and the blended one.
        base[i] = CompositePixel(p, blended, opacity);
    }
}

inline uint32_t Screen(uint32_t p, uint32_t q)
{
    // For p = 100 and q = 200: 155 x 55 / 255 truncates to 33, giving 222.
    return 255 - (255 - p) * (255 - q) / 255;
}

inline uint32_t HardLightOn(uint32_t key, uint32_t p, uint32_t q)
{
    // The key must be p or q itself. Then one factor is at most 127 on either branch, the quotient
    // is at most 254 and the subtraction cannot wrap. With p = 200 and q = 128 as key: 2 x 55 x
    // 127 / 255 is 54, giving 201.
    return key < 128 ? 2 * p * q / 255 : 255 - 2 * (255 - p) * (255 - q) / 255;
}

} // namespace BlendModesDetail

void BlendDarken(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity)
{
    BlendModesDetail::BlendEach(width, base, layer, height, opacity,
                                [](uint32_t p, uint32_t q) { return std::min(p, q); });
}

void BlendLighten(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity)
{
    BlendModesDetail::BlendEach(width, base, layer, height, opacity,
                                [](uint32_t p, uint32_t q) { return std::max(p, q); });
}

void BlendMultiply(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity)
{
    BlendModesDetail::BlendEach(width, base, layer, height, opacity,
                                [](uint32_t p, uint32_t q) { return p * q / 255; });
}

void BlendScreen(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity)
{
    BlendModesDetail::BlendEach(width, base, layer, height, opacity, BlendModesDetail::Screen);
}

void BlendHardLight(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity)
{
    BlendModesDetail::BlendEach(width, base, layer, height, opacity, [](uint32_t p, uint32_t q) {
        return BlendModesDetail::HardLightOn(q, p, q);
    });
}

void BlendOverlay(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity)
{
    BlendModesDetail::BlendEach(width, base, layer, height, opacity, [](uint32_t p, uint32_t q) {
        return BlendModesDetail::HardLightOn(p, p, q);
    });
}

void BlendHardLightFast(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity)
{
    BlendModesDetail::BlendEach(width, base, layer, height, opacity, [](uint32_t p, uint32_t q) {
        // One factor is at most 127 here too, so the shifted product never exceeds 253.
        return q < 128 ? (p * q) >> 7 : 255 - (((255 - p) * (255 - q)) >> 7);
    });
}

void BlendColorDodge(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity)
{
    BlendModesDetail::BlendEach(width, base, layer, height, opacity, [](uint32_t p, uint32_t q) {
        // A layer channel of 255 is handled first because it would make the divisor 0; it gives
        // 255 even on a black base. For p = 100 and q = 128: 25600 / 127 gives 201.
        return q == 255 ? 255u : std::min(255u, p * 256 / (255 - q));
    });
}

void BlendNormal(uint32_t width, uint32_t* base, const uint32_t* layer, uint32_t height, float opacity)
{
    if (!base || !layer) return;
    const size_t count = size_t(width) * height;
    for (size_t i = 0; i < count; ++i)
        base[i] = CompositePixel(base[i], layer[i], opacity);
}

uint32_t BlendScreenPixel(uint32_t base, uint32_t layer, float opacity)
{
    uint32_t blended = layer & 0xFF000000u;
    // Screen never leaves 0 to 255, so its result can be shifted into place without a mask.
    for (int shift = 0; shift < 24; shift += 8)
        blended |= BlendModesDetail::Screen(base >> shift & 255u, layer >> shift & 255u) << shift;
    return CompositePixel(base, blended, opacity);
}

} // namespace Qel::Shape::Render
