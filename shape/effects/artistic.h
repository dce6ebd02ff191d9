// What the artistic effects share: the frame every one but the blur runs in
// (a copy of the picture, the recipe on it, the copy mixed back over the
// picture by the transparency) and their random draws.
#pragma once

#include "shape/effects/primitives/noise.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Qel::Shape::Render {

class Pixels;

namespace ArtisticFrame {

// The picture's words, their size and a first copy of them (the artistic
// result the recipe changes).
struct Canvas
{
    const uint32_t* picture = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> result;

    size_t Count() const { return size_t(width) * height; }
    // A second buffer of the picture's size: a copy of the picture or words
    // of one value.
    std::vector<uint32_t> Copy() const { return std::vector<uint32_t>(picture, picture + Count()); }
    std::vector<uint32_t> Filled(uint32_t word) const { return std::vector<uint32_t>(Count(), word); }
};

// Runs the recipe on a copy of the picture and mixes the copy back: with
// transparency 0 it replaces the picture, with 1 the picture stays, between
// them the copy is laid over the picture with its alpha scaled by
// 1 - transparency. A picture without pixels, beyond the canvas limit, or
// one whose recipe runs out of memory, stays as it is. The draws of the
// noise start from the same seed on every call.
void Run(Pixels& pixels, float transparency, const std::function<void(Canvas&, EffectRandom&)>& recipe);

} // namespace ArtisticFrame
} // namespace Qel::Shape::Render
