/*
 * Makes the image brush that stands for a media file. A movie's frame is grabbed as pixels,
 * encoded in memory as a BMP and registered as an image source, while a sound takes its icon from
 * a path. Both paths end in BrushOf, and a failure at any stage comes out as a null brush.
 */
#include "editing/shapes/mediaposter.h"

#include "foundation/file/filenames.h"
#include "foundation/file/imagenames.h"
#include "platform/base/convert.h"
#include "platform/media/mediaplayer.h"
#include "shape/core/streamdata.h"
#include "shape/render/imagesource.h"
#include "shape/style/imagebrush.h"

#include <vector>

namespace MediaPosterImpl {

// BMP fields are little-endian, so the low byte goes first whatever the machine's byte order.
void Put16(std::vector<BYTE>& out, size_t at, uint32_t v)
{
    out[at] = BYTE(v);
    out[at + 1] = BYTE(v >> 8);
}

void Put32(std::vector<BYTE>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = BYTE(v >> (8 * i));
}

std::unique_ptr<Qel::Shape::ImageBrush> BrushOf(const Qel::Shape::Render::ImageSourcePtr& source)
{
    // The negated comparison also turns away a width that is not a number.
    if (!source.Get() || !(source->GetSize().width > 0.0f)) return nullptr;
    return Qel::Shape::ImageBrush::Create(source, Qel::Shape::Render::TileNone, 0, 0, 1, 1, nullptr, {});
}

} // namespace MediaPosterImpl

std::vector<BYTE> EncodePosterBitmap(int width, int height, const uint32_t* pixels)
{
    using namespace MediaPosterImpl;
    // The limit keeps the file size within its 32-bit field: 16384 x 16384 x 4 + 54 is 1073741878
    // bytes.
    if (!pixels || width <= 0 || height <= 0 || width > 16384 || height > 16384) return {};
    const size_t headers = 14 + 40;
    // Four-byte pixels need no row padding: 2 x 3 pixels give 54 + 24 = 78 bytes.
    const size_t size = headers + size_t(width) * size_t(height) * 4;
    std::vector<BYTE> out(size, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, uint32_t(size));
    Put32(out, 10, uint32_t(headers));
    Put32(out, 14, 40);
    Put32(out, 18, uint32_t(width));
    Put32(out, 22, uint32_t(height));
    Put16(out, 26, 1);
    Put16(out, 28, 32);
    Put32(out, 34, uint32_t(size - headers));
    for (int row = 0; row < height; ++row) {
        // The file starts with the bottom row: with height 3, row 0 is read from source row 2.
        const uint32_t* in = pixels + size_t(height - 1 - row) * size_t(width);
        BYTE* line = out.data() + headers + size_t(row) * size_t(width) * 4;
        // The top byte is forced to opaque: 0x00112233 is stored as 33 22 11 FF.
        for (int col = 0; col < width; ++col)
            Put32(out, size_t(line - out.data()) + size_t(col) * 4, in[col] | 0xFF000000u);
    }
    return out;
}

std::unique_ptr<Qel::Shape::ImageBrush> MoviePosterBrush(const CQelStringW& path)
{
    QelVideoFrame frame;
    const std::string file = QelUtf16ToUtf8(std::u16string_view(path.GetString(), size_t(path.GetLength())));
    if (!QelGrabFirstVideoFrame(file, 1000, frame)) return nullptr;
    const std::vector<BYTE> bitmap = EncodePosterBitmap(frame.width, frame.height, frame.pixels.data());
    if (bitmap.empty()) return nullptr;
    const Qel::Shape::StreamDataPtr bytes =
        Qel::Shape::CreateStreamDataFromBytes(bitmap.data(), ULONG(bitmap.size()));
    // Registered under a picture file name: a picture without one is not
    // written when the document is saved.
    return MediaPosterImpl::BrushOf(
        Qel::Shape::Render::ImageSourceRegistry::Acquire(CQelStringW(u"poster.bmp"), bytes, true));
}

std::unique_ptr<Qel::Shape::ImageBrush> AudioPosterBrush()
{
    CQelStringW icon;
    GetLocalizedIconPath(GetAudioObjectImageName(), icon);
    if (icon.IsEmpty()) return nullptr;
    return MediaPosterImpl::BrushOf(Qel::Shape::Render::ImageSourceRegistry::AcquireByPath(icon, true));
}

std::unique_ptr<Qel::Shape::ImageBrush> FlashPosterBrush(HWND, const CQelStringW&)
{
    return nullptr;
}
