// Fixtures of the render tests: small pictures encoded by the drawing layer,
// a two-frame GIF made with giflib for these tests, and pixel probes.
#pragma once

#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "shape/core/streamdata.h"
#include "shape/render/gdiplus/gdiplusimpl.h"

#include <vector>

namespace RenderTest {

// A w x h picture of one colour, encoded as the MIME type says.
inline std::vector<BYTE> EncodedPicture(int w, int h, Qel::Gdiplus::ARGB colour,
                                        const char16_t* mime = u"image/png", float dpi = 96)
{
    Qel::Gdiplus::Bitmap b(w, h);
    {
        std::unique_ptr<Qel::Gdiplus::Graphics> g(Qel::Gdiplus::Graphics::FromImage(&b));
        g->Clear(colour);
    }
    b.SetResolution(dpi, dpi);
    CLSID id;
    Qel::Gdiplus::FindEncoderByMimeType(mime, &id);
    std::vector<BYTE> out;
    b.Save(out, &id);
    return out;
}

inline Qel::Shape::StreamDataPtr Bytes(const std::vector<BYTE>& v)
{
    return Qel::Shape::CreateStreamDataFromBytes(v.data(), static_cast<ULONG>(v.size()));
}

// 2 x 2 pixels, frame 0 red (delay 20), frame 1 blue (delay 30).
inline std::vector<BYTE> TwoFrameGif()
{
    return {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0x91, 0x00, 0x00, 0xFF, 0x00,
            0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x14,
            0x00, 0xFF, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x02,
            0x84, 0x51, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x1E, 0x00, 0xFF, 0x00, 0x2C, 0x00, 0x00, 0x00,
            0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x02, 0x8C, 0x53, 0x00, 0x3B};
}

// The straight ARGB pixel of a bitmap image implementation.
inline Qel::Gdiplus::ARGB PixelOf(const Qel::Shape::Render::ImageImplBase* image, int x, int y)
{
    auto* impl = Qel::Shape::Render::GdiplusImpl::AsImpl(image);
    if (!impl || !impl->GetImage() || impl->GetImage()->GetType() != Qel::Gdiplus::ImageType::Bitmap)
        return 0xDEAD;
    Qel::Gdiplus::ARGB c = 0;
    static_cast<Qel::Gdiplus::Bitmap*>(impl->GetImage())->GetPixel(x, y, &c);
    return c;
}

} // namespace RenderTest
