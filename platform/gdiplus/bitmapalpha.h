// The alpha of a bitmap's pixels read in place: an effect that needs only
// a picture's silhouette reads it from the pixels themselves, with no locked
// copy of every word made first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Qel::Gdiplus {

class Bitmap;

// Writes the alpha of each pixel of the bitmap's active frame into out (its
// width in bytes a row, rows stride bytes apart); opaque pixels of a frame
// without alpha read 255. False, with nothing written, when the bitmap is
// locked or has no pixels (a vector picture, a failed decoding).
bool ReadBitmapAlpha(const Bitmap& bitmap, uint8_t* out, size_t stride);

} // namespace Qel::Gdiplus
