// Pictures as device-independent bitmaps: a render image redrawn at its
// whole-pixel size into a 32-bit bitmap, and a bitmap turned into a packed
// DIB (the BITMAPINFOHEADER, its colour table and the bottom-up rows, 24
// bits a pixel for any deeper bitmap), as the clipboard hands DIBs out and
// BMP files hold them (with the 14-byte "BM" file header in front).
#pragma once

#include "platform/base/wintypes.h"

#include <cstdint>

namespace Qel::Shape::Render {

class Image;

// The image redrawn at its size taken up to whole pixels, as a bitmap of
// 32-bit pixels; null for an image that cannot be redrawn or locked. The
// caller deletes the bitmap (DeleteObject).
HBITMAP ImageToDibSection(const Image& image);

// A movable global block holding the bitmap as a packed DIB, preceded by a
// bitmap file header when withFileHeader is set; length receives the
// block's size. Null (length 0) for no bitmap or when memory runs out. The
// caller frees the block (GlobalFree), or hands it to a medium.
HGLOBAL BitmapToPackedDib(HBITMAP bitmap, uint32_t& length, bool withFileHeader);

} // namespace Qel::Shape::Render
