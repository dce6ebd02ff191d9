// Qel::Shape::Render::TileStyle: how a gradient or a picture fill continues
// outside its tile: 0 tile, 1 no tiling (a picture is stretched, a gradient
// clamped), 2 tile flipping every other row, 3 every other column, 4 both.
#pragma once

#include <cstdint>

namespace Qel::Shape::Render {

enum TileStyle : int32_t
{
    TileNoFlip = 0,
    TileNone = 1,
    TileFlipY = 2,
    TileFlipX = 3,
    TileFlipXY = 4,
};

// The drawing layer's wrap mode of a tile style (0 tile, 1 flip X, 2 flip Y,
// 3 flip both, 4 clamp); any other value tiles.
inline int TileStyleToWrapMode(int32_t style)
{
    switch (style) {
    case TileNone:
        return 4;
    case TileFlipY:
        return 2;
    case TileFlipX:
        return 1;
    case TileFlipXY:
        return 3;
    default:
        return 0;
    }
}

} // namespace Qel::Shape::Render
