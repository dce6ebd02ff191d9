// The picture decoders of the drawing layer, one target each (image_bmp ...
// image_metafile, defined at the end: one source compiled once for all of
// them); a picture that decodes is checked against the limits and drawn
// once, a vector picture at a small size, and once more recoloured (as the
// grey views draw it), which rasterises no more than it draws.
#include "../fuzzinput.h"

#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/imageattributes.h"
#include "platform/gdiplus/internal.h"
#include "platform/gdiplus/startup.h"

#include <cairo.h>
#include <cstdlib>
#include <memory>

using namespace Qel::Gdiplus;

namespace {

using Decoder = Status (*)(const BYTE* data, size_t size, DecodedPicture& out);

int FuzzPictureDecoder(Decoder decode, const uint8_t* data, size_t size)
{
    // Pictures with text (metafiles) start the font system; its caches are
    // given back at exit, so the leak check sees only what inputs leak.
    // In the replay every target shares one process, and the frame's text
    // (another target) keeps the libraries' fonts to its end: there the
    // libraries' own static data stays, as at the program's end.
#ifdef QEL_FUZZ_REPLAY
    static const bool releaseAtExit = std::atexit([] { ReleaseCaches(false); }) == 0;
#else
    static const bool releaseAtExit = std::atexit([] { ReleaseCaches(); }) == 0;
#endif
    (void)releaseAtExit;
    DecodedPicture picture;
    const Status status = decode(data, size, picture);
    if (status != Status::Ok) return 0;
    if (picture.vector) {
        const double w = picture.vector->Width(), h = picture.vector->Height();
        QEL_FUZZ_CHECK(w == w && h == h);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
        cairo_t* cr = cairo_create(s);
        picture.vector->Render(cr, 16, 16);
        // A fault of the picture stays in its drawing: the context it was
        // drawn into still draws.
        QEL_FUZZ_CHECK(cairo_status(cr) == CAIRO_STATUS_SUCCESS);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        std::unique_ptr<Image> image(Image::FromMemory(data, size));
        if (image && image->GetLastStatus() == Status::Ok) {
            Bitmap out(16, 16);
            std::unique_ptr<Graphics> g(Graphics::FromImage(&out));
            ColorMatrix grey{};
            for (int c = 0; c < 3; ++c)
                grey.m[0][c] = grey.m[1][c] = grey.m[2][c] = 1.0f / 3;
            grey.m[3][3] = grey.m[4][4] = 1;
            ImageAttributes attributes;
            attributes.SetColorMatrix(&grey);
            const uint64_t before = RecolouredPixelCount();
            RectF bounds{};
            Unit unit = Unit::Pixel;
            image->GetBounds(&bounds, &unit);
            g->DrawImage(image.get(), RectF{0, 0, 16, 16}, bounds, Unit::Pixel, &attributes);
            QEL_FUZZ_CHECK(RecolouredPixelCount() - before <= 17 * 17);
        }
        return 0;
    }
    QEL_FUZZ_CHECK(!picture.frames.empty());
    uint64_t pixels = 0;
    const int width = cairo_image_surface_get_width(picture.frames[0]);
    const int height = cairo_image_surface_get_height(picture.frames[0]);
    for (cairo_surface_t* frame : picture.frames) {
        QEL_FUZZ_CHECK(cairo_surface_status(frame) == CAIRO_STATUS_SUCCESS);
        QEL_FUZZ_CHECK(cairo_image_surface_get_width(frame) == width);
        QEL_FUZZ_CHECK(cairo_image_surface_get_height(frame) == height);
        pixels += uint64_t(width) * uint64_t(height);
    }
    QEL_FUZZ_CHECK(width > 0 && height > 0 && uint64_t(width) <= kMaxImageSide &&
                   uint64_t(height) <= kMaxImageSide && pixels <= kMaxImagePixels);
    // Premultiplied pixels: no colour above its alpha, in the first row.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture.frames[0]));
    for (int x = 0; x < width; ++x) {
        const uint32_t p = row[x], a = p >> 24;
        QEL_FUZZ_CHECK(((p >> 16) & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && (p & 0xFF) <= a);
    }
    return 0;
}

} // namespace

#define QEL_FUZZ_IMAGE_TARGET(name, decoder)                                                                 \
    extern "C" int QelFuzz_image_##name(const uint8_t* data, size_t size)                                    \
    {                                                                                                        \
        return FuzzPictureDecoder(decoder, data, size);                                                      \
    }
QEL_FUZZ_IMAGE_TARGET(bmp, DecodeBmp)
QEL_FUZZ_IMAGE_TARGET(dib, DecodeDib)
QEL_FUZZ_IMAGE_TARGET(png, DecodePng)
QEL_FUZZ_IMAGE_TARGET(jpeg, DecodeJpeg)
QEL_FUZZ_IMAGE_TARGET(gif, DecodeGif)
QEL_FUZZ_IMAGE_TARGET(tiff, DecodeTiff)
QEL_FUZZ_IMAGE_TARGET(svg, DecodeSvg)
QEL_FUZZ_IMAGE_TARGET(metafile, DecodeMetafile)
#undef QEL_FUZZ_IMAGE_TARGET
