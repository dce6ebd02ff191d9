// The pixel size of a picture read from its header, without decoding it:
// PNG, JPEG, GIF, BMP and TIFF.
#pragma once

#include "platform/base/wintypes.h"

#include <cstddef>
#include <cstdint>

namespace Qel::Shape {

// True with the size when the bytes start as one of the formats and their
// header gives a size; false otherwise (the format is not one of them, or the
// header is cut short or damaged).
bool ReadPictureSize(const BYTE* bytes, size_t count, uint32_t& width, uint32_t& height);

} // namespace Qel::Shape
