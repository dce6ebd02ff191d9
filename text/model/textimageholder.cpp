/*
 * Loads and measures pictures for a holder that may own them, and converts colours between red,
 * green and blue and a scale of 0 to 100 for hue, lightness and saturation.
 */
#include "text/model/textimageholder.h"

#include "platform/base/convert.h"
#include "platform/gdiplus/image.h"
#include "shape/core/colorhls.h"

#include <algorithm>
#include <new>

ImageHolder::~ImageHolder()
{
    if (owns && picture) delete picture;
}

std::unique_ptr<ImageHolder> ImageHolder::Create()
{
    return std::make_unique<ImageHolder>();
}

UINT ImageHolder::GetWidth(const ImageHolder* holder)
{
    return holder && holder->picture ? holder->picture->GetWidth() : 0;
}

UINT ImageHolder::GetHeight(const ImageHolder* holder)
{
    return holder && holder->picture ? holder->picture->GetHeight() : 0;
}

int ImageHolder::LoadFromFile(const CQelStringW& path, ImageHolder* holder)
{
    if (!holder || path.IsEmpty()) return 0;
    const std::string file = QelUtf16ToUtf8(std::u16string_view(path.GetString(), size_t(path.GetLength())));
    Qel::Gdiplus::Status status = Qel::Gdiplus::Status::Ok;
    std::unique_ptr<Qel::Gdiplus::Image> image(Qel::Gdiplus::Image::FromFile(file.c_str(), &status));
    if (!image || status != Qel::Gdiplus::Status::Ok) {
        holder->picture = nullptr;
        return 0;
    }
    holder->picture = image.release();
    holder->owns = 1;
    return 1;
}

void ColorRefToHls(COLORREF color, HlsColor& out)
{
    const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    const int sum = max + min;
    // 510 is twice 255, and the added 255 rounds to nearest: pure red has sum 255, and (25500 +
    // 255) / 510 gives 50.
    out.lightness = uint16_t((sum * 100 + 255) / 510);
    if (max == min) {
        out.saturation = 0;
        out.hue = 66;
        return;
    }
    const int d = max - min;
    // Max and min differ here, so sum is neither 0 nor 510 and neither divisor can be zero.
    out.saturation =
        uint16_t(out.lightness <= 50 ? (d * 100 + sum / 2) / sum : (d * 100 + (510 - sum) / 2) / (510 - sum));
    const int rd = ((max - r) * 16 + d / 2) / d;
    const int gd = ((max - g) * 16 + d / 2) / d;
    const int bd = ((max - b) * 16 + d / 2) / d;
    // A third of the circle is 33 and a sixth 16. Red 255, green 0, blue 128 gives bd 8 and gd 16,
    // so hue is -8 and wraps to 92.
    int hue = r == max ? bd - gd : g == max ? 33 + rd - bd : 66 + gd - rd;
    if (hue < 0) hue += 100;
    if (hue > 100) hue -= 100;
    out.hue = uint16_t(hue);
}

void ArgbToHls(DWORD argb, HlsColor& out)
{
    ColorRefToHls(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16), out);
}

COLORREF HlsToColorRef(int lightness, int saturation, int hue)
{
    return Qel::Shape::HlsToRgb(hue, lightness, saturation, 100);
}
