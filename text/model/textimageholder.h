// Two small services of the text engine's drawing side: the picture holder
// that carries a picture between the bullet code that finds it, the painter
// that draws it and the text views, and the conversion of colours to hue,
// lightness and saturation (each on a scale of 0 to 100) and back, from
// which the text views derive lighter and darker shades of a text colour.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <memory>

namespace Qel::Gdiplus {
class Image;
}

// A picture and whether the holder deletes it with itself.
struct ImageHolder
{
    Qel::Gdiplus::Image* picture = nullptr;
    int32_t owns = 1;

    ImageHolder() = default;
    // Deletes the picture when the holder owns it.
    ~ImageHolder();
    ImageHolder(const ImageHolder&) = delete;
    ImageHolder& operator=(const ImageHolder&) = delete;

    // A new holder without a picture that owns what it will get.
    [[nodiscard]] static std::unique_ptr<ImageHolder> Create();
    // The picture's size in pixels; 0 without a picture.
    static UINT GetWidth(const ImageHolder* holder);
    static UINT GetHeight(const ImageHolder* holder);
    // Loads the picture file into a holder without a picture: 1 and the
    // holder owns it; 0 for an empty path or a file that is not a picture
    // (the holder then has none).
    static int LoadFromFile(const CQelStringW& path, ImageHolder* holder);
};

struct HlsColor
{
    uint16_t hue = 0; // 66 for a grey
    uint16_t saturation = 0;
    uint16_t lightness = 0;
};

// A Windows colour value (red in the low byte) in HLS.
void ColorRefToHls(COLORREF color, HlsColor& out);
// An ARGB value (blue in the low byte; alpha ignored) in HLS.
void ArgbToHls(DWORD argb, HlsColor& out);
// The Windows colour value of an HLS triple.
COLORREF HlsToColorRef(int lightness, int saturation, int hue);
