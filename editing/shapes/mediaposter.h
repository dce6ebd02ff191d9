// The picture a media shape shows when it is inserted: a movie's first
// frame, the program's sound icon for a sound, and for a Flash movie none
// (this program cannot play Flash). Pictures are made in memory; no file is
// written.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <cstdint>

#include <memory>
#include <vector>

namespace Qel::Shape {
class ImageBrush;
}

// The movie's first frame; null when the movie cannot be opened or its first
// frame is not ready within a second.
[[nodiscard]] std::unique_ptr<Qel::Shape::ImageBrush> MoviePosterBrush(const CQelStringW& path);
// The sound icon ("Common/audio_object.png" of the icon folder); null when
// the icon is missing.
[[nodiscard]] std::unique_ptr<Qel::Shape::ImageBrush> AudioPosterBrush();
// Always null: a Flash movie cannot be hosted here to take its picture.
[[nodiscard]] std::unique_ptr<Qel::Shape::ImageBrush> FlashPosterBrush(HWND parent, const CQelStringW& path);

// The 32-bit bottom-up BMP file of the pixels (colour in the low 24 bits,
// rows of width words); empty for an empty or too large picture.
std::vector<BYTE> EncodePosterBitmap(int width, int height, const uint32_t* pixels);
