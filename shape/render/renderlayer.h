// The offscreen layers the effect groups make and the render pipeline
// caches: an image at its offset in device pixels.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/render/surface.h"

#include <memory>

namespace Qel::Shape::Render {

// An offscreen layer at an offset in device pixels; an empty image draws
// nothing. Layers are made singly owned (Create) and then shared
// (Memory::SharePtr<CachedRenderImage>::Adopt).
struct CachedRenderImage
{
    LONG x = 0;
    LONG y = 0;
    ImagePtr image;

    // A new record sharing the image; null when memory runs out.
    [[nodiscard]] static std::unique_ptr<CachedRenderImage> Create(LONG x, LONG y, const ImagePtr& image);
    bool HasImage() const { return !image.IsEmpty() && image->GetImpl(); }
};
using CachedRenderImagePtr = Memory::SharePtr<CachedRenderImage>;

// A layer with its whole device rectangle.
struct PlacedRenderImage
{
    BYTE valid = 0;
    LONG x = 0;
    LONG y = 0;
    LONG width = 0;
    LONG height = 0;
    ImagePtr image;
};

} // namespace Qel::Shape::Render
