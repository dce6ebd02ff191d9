#include "platform/ui/skin.h"

#include <cairo.h>
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace SkinTest {

// The pixels of the picture painted at (1, 2) of a transparent 6 x 5 image,
// through the layer's own source or GDK's (which the layer no longer links).
std::vector<uint32_t> Painted(GdkPixbuf* pixbuf, bool gdk)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 6, 5);
    cairo_t* cr = cairo_create(surface);
    if (gdk)
        gdk_cairo_set_source_pixbuf(cr, pixbuf, 1, 2);
    else
        QelSetSourceBitmap(cr, reinterpret_cast<HBITMAP>(pixbuf), 1, 2);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<uint32_t> pixels;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            pixels.push_back(
                reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface))[x]);
    cairo_surface_destroy(surface);
    return pixels;
}

// Pictures with and without alpha, of odd widths (rows padded), paint the
// same pixels as GDK's own source: straight alpha premultiplied, opaque
// pictures opaque.
TEST(SkinBitmaps, PaintTheSamePixelsAsTheToolkit)
{
    for (const bool alpha : {true, false}) {
        const int channels = alpha ? 4 : 3;
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, 3, 2);
        ASSERT_NE(pixbuf, nullptr);
        guchar* bytes = gdk_pixbuf_get_pixels(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        const guchar samples[6][4] = {{255, 0, 0, 128}, {0, 255, 0, 255},     {0, 0, 255, 0},
                                      {10, 200, 30, 1}, {255, 255, 255, 254}, {90, 60, 30, 77}};
        for (int i = 0; i < 6; ++i)
            for (int c = 0; c < channels; ++c)
                bytes[(i / 3) * stride + (i % 3) * channels + c] = samples[i][c];
        EXPECT_EQ(Painted(pixbuf, false), Painted(pixbuf, true)) << (alpha ? "with alpha" : "opaque");
        g_object_unref(pixbuf);
    }
}

} // namespace SkinTest
