/*
 * Builds the layer by aggregate initialisation through the non-throwing new, so callers must test
 * the returned pointer.
 */
#include "shape/render/renderlayer.h"

#include <new>

namespace Qel::Shape::Render {

std::unique_ptr<CachedRenderImage> CachedRenderImage::Create(LONG x, LONG y, const ImagePtr& image)
{
    return std::unique_ptr<CachedRenderImage>(new (std::nothrow) CachedRenderImage{x, y, image});
}

} // namespace Qel::Shape::Render
