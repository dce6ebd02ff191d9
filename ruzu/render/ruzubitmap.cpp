/*
 * Copies one picture over another of equal size, either pixel for pixel or flattened onto white,
 * and turns a picture into a cairo image. The two copies draw through a temporary Graphics on the
 * target, so scaling never comes into play. The cairo conversion works on locked pixels instead,
 * because cairo wants each colour already multiplied by its alpha.
 */
#include "ruzu/render/ruzubitmap.h"

#include <cairo.h>
#include <cstdint>

#include <memory>

namespace Stsa {

bool CopyBitmapPixels(Qel::Gdiplus::Bitmap& target, Qel::Gdiplus::Bitmap& source)
{
    using namespace Qel::Gdiplus;
    if (target.GetWidth() != source.GetWidth() || target.GetHeight() != source.GetHeight()) return false;
    std::unique_ptr<Graphics> g(Graphics::FromImage(&target));
    if (!g) return false;
    // SourceCopy replaces the target's pixels, alpha included; blending would let the old picture
    // show through transparent places.
    g->SetCompositingMode(CompositingMode::SourceCopy);
    const RectF whole{0, 0, float(source.GetWidth()), float(source.GetHeight())};
    return g->DrawImage(&source, whole, whole, Unit::Pixel) == Status::Ok;
}

bool CopyBitmapOpaque(Qel::Gdiplus::Bitmap& target, Qel::Gdiplus::Bitmap& source)
{
    using namespace Qel::Gdiplus;
    if (target.GetWidth() != source.GetWidth() || target.GetHeight() != source.GetHeight()) return false;
    std::unique_ptr<Graphics> g(Graphics::FromImage(&target));
    if (!g) return false;
    g->SetCompositingMode(CompositingMode::SourceCopy);
    // White goes down first and the source is blended over it, so half-transparent pixels mix with
    // white and not with the target's old content.
    g->Clear(0xFFFFFFFFu);
    g->SetCompositingMode(CompositingMode::SourceOver);
    const RectF whole{0, 0, float(source.GetWidth()), float(source.GetHeight())};
    return g->DrawImage(&source, whole, whole, Unit::Pixel) == Status::Ok;
}

cairo_surface_t* CreateCairoPicture(Qel::Gdiplus::Bitmap& frame)
{
    Qel::Gdiplus::BitmapData data;
    const Qel::Gdiplus::Rect all{0, 0, INT(frame.GetWidth()), INT(frame.GetHeight())};
    if (frame.LockBits(&all, Qel::Gdiplus::ImageLockModeRead, Qel::Gdiplus::PixelFormat32bppARGB, &data) !=
        Qel::Gdiplus::Status::Ok)
        return nullptr;
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, INT(data.Width), INT(data.Height));
    // On failure cairo returns a surface in an error state, not null; the fill is skipped and the
    // pixels are still unlocked below.
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(image);
        unsigned char* out = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (UINT y = 0; y < data.Height; ++y) {
            const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) +
                                                               size_t(y) * size_t(data.Stride));
            auto* row = reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(stride));
            for (UINT x = 0; x < data.Width; ++x) {
                const uint32_t p = in[x];
                const uint32_t a = p >> 24;
                // Adding 127 rounds to nearest: colour 200 at alpha 128 gives (25600 + 127) / 255
                // = 100.
                const auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
                row[x] = a << 24 | mul((p >> 16) & 0xFF) << 16 | mul((p >> 8) & 0xFF) << 8 | mul(p & 0xFF);
            }
        }
        cairo_surface_mark_dirty(image);
    }
    frame.UnlockBits(&data);
    return image;
}

} // namespace Stsa
