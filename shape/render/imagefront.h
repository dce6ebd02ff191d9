// Operations on render images through their front (Image): making one from
// encoded bytes or as an empty bitmap, its size, a copy redrawn at a size,
// and saving it in an image file kind. Each hands the work to the render
// layer's implementation and answers its failure with an empty result.
#pragma once

#include "shape/core/streamdata.h"
#include "shape/render/surface.h"

#include <memory>

namespace Qel::Shape::Render {

// A picture decoded from the bytes (or, without bytes, from the file at the
// path), at its own size for a requested size of 0 by 0; null when it cannot
// be decoded.
[[nodiscard]] std::unique_ptr<Image> CreateImageFromData(const CQelStringW& path, const StreamDataPtr& bytes,
                                                         SizeF size);
// A new 32-bit bitmap of the size, all pixels transparent; empty when it
// cannot be made.
[[nodiscard]] ImagePtr CreateRenderImage(SizeI size);
// The image's size (96-dpi pixels); 0 by 0 without an implementation.
SizeF GetImageSize(const Image& image);
// A bitmap copy of the image redrawn at the size (its own size for 0 by 0);
// null when it cannot be redrawn.
[[nodiscard]] std::unique_ptr<Image> DeriveRenderImage(const Image& image, SizeI size);
// The image encoded in an image file kind (shape/core/imagefilekind.h), to
// a file or to new bytes; false or empty on failure.
[[nodiscard]] bool SaveImageToFile(const Image& image, const CQelStringW& path, int imageKind, float dpi);
[[nodiscard]] StreamDataPtr SaveImageToStream(const Image& image, int imageKind);

} // namespace Qel::Shape::Render
