// What the picture effects share of the render images they work on: the
// alpha of a locked picture read as a plane, and a layer handed back in place
// of the picture as a mask in one colour.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/render/effectbuffers.h"

#include <cstdint>

namespace Qel::Shape::Render {

class Image;
class Pixels;

namespace EffectImages {

// The picture's words and their size. The words are taken first: a picture
// that is no bitmap yet becomes one, whose size is then the one given.
struct Words
{
    uint32_t* bits = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
};
Words Lock(Pixels& pixels);

// The picture's alpha (an empty plane when the picture has no pixels or its
// size lies beyond the canvas limit).
AlphaPlane ReadAlpha(Pixels& pixels);
// The pixels exchanged for a layer of the plane's alpha in the colour (its
// red, green and blue): the plane kept as a mask where the drawing layer
// can, else as a bitmap. False, with the pixels left as they were, when the
// layer cannot be made.
bool ExchangeForMask(Pixels& pixels, AlphaPlane&& plane, uint32_t color);

// A new bitmap of the size for an effect to draw into (its words start as
// the drawing layer makes them); an empty pointer when it cannot be made.
[[nodiscard]] Memory::SharePtr<Image> NewBitmap(uint32_t width, uint32_t height);

} // namespace EffectImages
} // namespace Qel::Shape::Render
