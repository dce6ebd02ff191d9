// BMP writer: 32-bit top-down rows with an alpha mask (version 5 header),
// or 24-bit rows when the picture is opaque.
#include "platform/gdiplus/internal.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Qel::Gdiplus {

namespace {
// Writes a cairo image surface as a complete BMP file in a byte vector. EncodeBmp first scans for
// a pixel that isn't fully opaque, and that one answer decides header size, pixel depth, row order
// and padding together. The size is worked out before anything is written, then headers and rows
// are appended in file order through the little-endian put helpers.
void put16(std::vector<BYTE>& o, uint32_t v)
{
    o.push_back(BYTE(v));
    o.push_back(BYTE(v >> 8));
}
void put32(std::vector<BYTE>& o, uint32_t v)
{
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}
} // namespace

Status EncodeBmp(cairo_surface_t* s, float dpiX, float dpiY, std::vector<BYTE>& out)
{
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const unsigned char* px = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    bool opaque = true;
    for (int y = 0; y < h && opaque; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(px + size_t(y) * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
    }
    const uint32_t headerSize = opaque ? 40 : 124;
    // Three-byte pixels need padding to a multiple of 4: 5 pixels take 15 bytes, stored as 16.
    // Four-byte pixels are aligned already.
    const uint64_t rowBytes = opaque ? (uint64_t(w) * 3 + 3) / 4 * 4 : uint64_t(w) * 4;
    const uint64_t total = 14 + headerSize + rowBytes * h;
    // Returns before out is cleared, so its old contents survive this failure, while running out
    // of memory leaves it empty.
    if (total > 0x7FFFFFFF) return Status::Overflow;
    try {
        out.clear();
        out.reserve(size_t(total));
        out.push_back('B');
        out.push_back('M');
        put32(out, uint32_t(total));
        put32(out, 0);
        put32(out, 14 + headerSize);
        put32(out, headerSize);
        put32(out, uint32_t(w));
        put32(out, uint32_t(opaque ? h : -h)); // 32-bit rows top-down
        put16(out, 1);
        put16(out, opaque ? 24 : 32);
        put32(out, opaque ? 0 : 3); // BI_RGB or BI_BITFIELDS
        put32(out, uint32_t(rowBytes * h));
        // Dots per inch become pixels per metre: 96 / 0.0254 rounds to 3780.
        put32(out, uint32_t(std::lround(dpiX / 0.0254)));
        put32(out, uint32_t(std::lround(dpiY / 0.0254)));
        put32(out, 0);
        put32(out, 0);
        // These fields fill the header from byte 40 to 124; their sizes must add up to 84 or the
        // pixels won't start at the offset written above.
        if (!opaque) {
            put32(out, 0x00FF0000);
            put32(out, 0x0000FF00);
            put32(out, 0x000000FF);
            put32(out, 0xFF000000);
            put32(out, 0x73524742);            // 'sRGB'
            out.insert(out.end(), 36 + 12, 0); // end points, gamma
            put32(out, 4);                     // intent: images
            out.insert(out.end(), 12, 0);      // profile data, profile size, reserved
        }
        for (int i = 0; i < h; ++i) {
            const int y = opaque ? h - 1 - i : i;
            const uint32_t* row = reinterpret_cast<const uint32_t*>(px + size_t(y) * stride);
            for (int x = 0; x < w; ++x) {
                // The surface holds premultiplied colours, while the file stores straight ones,
                // blue first.
                const uint32_t v = Unpremultiply(row[x]);
                out.push_back(BYTE(v));
                out.push_back(BYTE(v >> 8));
                out.push_back(BYTE(v >> 16));
                if (!opaque) out.push_back(BYTE(v >> 24));
            }
            // Counts from the start of the pixels, because the headers' own length, 54 bytes for
            // an opaque picture, isn't a multiple of 4.
            while ((out.size() - 14 - headerSize) % 4)
                out.push_back(0);
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return Status::OutOfMemory;
    }
    return Status::Ok;
}

} // namespace Qel::Gdiplus
