// Random noise and pixel displacement of the picture effects: uniform noise
// on the colour channels, grey speckles over randomly chosen pixels, a random
// jitter of each pixel's colour and a regular grid displacement. They work in
// place on a pixel buffer (effectbuffers.h); a null buffer or a zero size (or
// window) changes nothing and answers false.
//
// The draws come from an EffectRandom: a fixed linear congruential sequence
// that starts at the same seed for every effect, so that a picture looks the
// same each time it is drawn. The order of the draws is part of each
// operation.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Qel::Shape::Render {

// Values 0..32767: state = state x 214013 + 2531011, the value bits 16 to 30
// of the new state; the state starts at 1.
class EffectRandom
{
public:
    static constexpr uint32_t kMax = 32767;
    explicit EffectRandom(uint32_t seed = 1) : m_state(seed) {}
    uint32_t Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return (m_state >> 16) & 0x7FFFu;
    }

private:
    uint32_t m_state;
};

// One (dx, dy) per pixel in row order.
using DisplacementList = std::vector<std::pair<int32_t, int32_t>>;

// Each channel (draws in the order red, green, blue) becomes
// clamp(channel + trunc((r / 32767 - 0.5) x amplitude)); alpha kept.
bool AddNoise(uint32_t width, uint32_t height, uint32_t* bits, uint32_t amplitude, EffectRandom& random);
// A draw per pixel; when it mod 100 is below the percentage (at most 100) the
// pixel gets a grey between the two levels (each at most 255; a draw unless
// they are equal) with an opacity of a draw mod 256, composited over it.
bool SpeckleNoise(uint32_t level1, uint32_t width, uint32_t height, uint32_t* bits, uint32_t percentage,
                  uint32_t level2, EffectRandom& random);
// Each pixel takes the colour of a pixel at most window / 2 away, at random
// (two draws per pixel: dx, then dy).
bool JitterPixels(uint32_t* bits, uint32_t width, uint32_t height, uint32_t window, EffectRandom& random);
// Each cell of a grid of the size takes the colour of the pixel just beyond
// its lower-right corner (where that lies inside the buffer).
bool GridDisplace(uint32_t* bits, uint32_t width, uint32_t height, uint32_t cell);
// Each pixel whose target (x + dx, y + dy) lies inside takes the target's
// colour (from a copy) and keeps its own alpha. The list holds one entry per
// pixel; a shorter list changes nothing.
bool DisplacePixels(uint32_t* bits, uint32_t width, uint32_t height, const DisplacementList& offsets);

} // namespace Qel::Shape::Render
