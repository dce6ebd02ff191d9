// What the shape tests share: small pictures encoded by the drawing layer, a
// two-frame GIF, a bitmap surface to draw on, and probes of what was drawn.
#pragma once

#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "shape/core/streamdata.h"
#include "shape/render/gdiplus/gdiplusimpl.h"
#include "shape/render/renderbrush.h"
#include "shape/style/shapesurface.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace ShapeTest {

// The picture encoded as the MIME type says, at the resolution.
inline std::vector<BYTE> Encode(Qel::Gdiplus::Bitmap& picture, const char16_t* mime = u"image/png",
                                float dpi = 96)
{
    picture.SetResolution(dpi, dpi);
    CLSID id;
    Qel::Gdiplus::FindEncoderByMimeType(mime, &id);
    std::vector<BYTE> out;
    picture.Save(out, &id);
    return out;
}

// A w x h picture of one colour, encoded as the MIME type says.
inline std::vector<BYTE> EncodedPicture(int w, int h, Qel::Gdiplus::ARGB colour,
                                        const char16_t* mime = u"image/png", float dpi = 96)
{
    Qel::Gdiplus::Bitmap b(w, h);
    {
        std::unique_ptr<Qel::Gdiplus::Graphics> g(Qel::Gdiplus::Graphics::FromImage(&b));
        g->Clear(colour);
    }
    return Encode(b, mime, dpi);
}

// A w x h PNG whose left half (w / 2 columns) is one colour and the rest the
// other: shows which way a picture was placed, tiled or mirrored.
inline std::vector<BYTE> EncodedHalves(int w, int h, Qel::Gdiplus::ARGB left, Qel::Gdiplus::ARGB right)
{
    Qel::Gdiplus::Bitmap b(w, h);
    {
        std::unique_ptr<Qel::Gdiplus::Graphics> g(Qel::Gdiplus::Graphics::FromImage(&b));
        g->Clear(right);
        Qel::Gdiplus::SolidBrush leftBrush(left);
        g->FillRectangle(&leftBrush, Qel::Gdiplus::RectF{0, 0, float(w / 2), float(h)});
    }
    return Encode(b);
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

// The straight ARGB pixel of a bitmap image implementation; 0xDEAD for
// anything else.
inline Qel::Gdiplus::ARGB PixelOf(const Qel::Shape::Render::ImageImplBase* image, int x, int y)
{
    auto* impl = Qel::Shape::Render::GdiplusImpl::AsImpl(image);
    if (!impl || !impl->GetImage() || impl->GetImage()->GetType() != Qel::Gdiplus::ImageType::Bitmap)
        return 0xDEAD;
    Qel::Gdiplus::ARGB c = 0;
    static_cast<Qel::Gdiplus::Bitmap*>(impl->GetImage())->GetPixel(x, y, &c);
    return c;
}

// Colours within the tolerance in every channel (alpha included): each probe
// says how much antialiasing or interpolation it allows.
inline bool Near(Qel::Gdiplus::ARGB a, Qel::Gdiplus::ARGB b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// A bitmap surface to draw on; its pixels are read once drawing ends.
template <class S>
class BasicCanvas
{
public:
    explicit BasicCanvas(std::unique_ptr<S> s) : surface(std::move(s)) {}

    Qel::Shape::Render::SurfaceImplBase* Impl() const { return surface->GetImpl(); }
    // Ends drawing; the pixels can be read from then on.
    void Finish()
    {
        if (surface) image = Qel::Shape::Render::Surface::DetachSurfaceImage(std::move(surface));
    }
    // Straight ARGB of a pixel (ends drawing).
    Qel::Gdiplus::ARGB Pixel(int x, int y)
    {
        Finish();
        return image ? PixelOf(image->GetImpl(), x, y) : 0xDEAD;
    }

    std::unique_ptr<S> surface;
    std::unique_ptr<Qel::Shape::Render::Image> image;
};

// A w x h page surface of the shape library showing the page from (0, 0) at
// scale 1 (a 96-dpi pixel per device pixel), antialiased, transparent.
class Canvas : public BasicCanvas<Qel::Shape::Surface>
{
public:
    Canvas(int w, int h, const Qel::Shape::ColorMap* map = nullptr, const Qel::Shape::Theme* theme = nullptr)
        : BasicCanvas(std::make_unique<Qel::Shape::Surface>(Qel::Shape::Render::SizeI{w, h},
                                                            Qel::Shape::PointF{0, 0}, map, theme))
    {}
};

// A bare w x h render surface (the render layer's own defaults) painted an
// opaque background colour.
class RenderCanvas : public BasicCanvas<Qel::Shape::Render::Surface>
{
public:
    RenderCanvas(int w, int h, Qel::Gdiplus::ARGB background)
        : BasicCanvas(std::make_unique<Qel::Shape::Render::Surface>(Qel::Shape::Render::SizeI{w, h}))
    {
        Qel::Shape::Render::SolidBrush paper(Qel::Shape::Render::ResolvedColor::FromRgb(
            BYTE(background >> 16), BYTE(background >> 8), BYTE(background)));
        Impl()->FillRect(Qel::Shape::OptRect{1, 0, 0, w, h}, paper.GetImpl());
    }
};

} // namespace ShapeTest
