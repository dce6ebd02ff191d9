// BMP files and packed DIBs: every header field, offset and row is checked
// against the bytes at hand before it is used.
#include "platform/gdiplus/internal.h"

#include <cmath>
#include <cstring>

namespace Qel::Gdiplus {

namespace {

// Turns a BMP file, or a bare DIB without the file header, into one cairo surface added to a
// DecodedPicture. Both entry points end in decode, which has parseHeader fill a Header, then
// settles the colour table, the start of the bits and the surface, in that order, as each depends
// on the one before. RLE data is unpacked on a path of its own that returns early. Uncompressed
// rows go through the palette or through Channel objects, and a last pass settles what the alpha
// channel means.
constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

// Built byte by byte, so the result is little-endian on any host and p needs no alignment. The
// caller must have checked that the bytes exist.
uint16_t rd16(const BYTE* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t rd32(const BYTE* p)
{
    // Each byte is widened before its shift; a plain int shifted by 24 could run into the sign
    // bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Extracts a channel given by a bit mask and scales it to 8 bits.
struct Channel
{
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // Finds the lowest set bit and the run of ones above it: 0x7C00 gives shift 10 and bits 5. A
    // zero mask returns first, since the search for a set bit would never end.
    explicit Channel(uint32_t m = 0) : mask(m)
    {
        if (!m) return;
        while (!((m >> shift) & 1))
            ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1))
            ++bits;
    }
    uint32_t get(uint32_t v) const
    {
        // An absent channel reads as 0, which also keeps the division below from dividing by zero.
        if (!bits) return 0;
        const uint32_t x = (v & mask) >> shift;
        const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        // Adding max / 2 rounds to nearest: a 5-bit 16 becomes (16 * 255 + 15) / 31 = 132, and 31
        // becomes 255. The product needs 64 bits for wide masks.
        return uint32_t((uint64_t(x) * 255 + max / 2) / max);
    }
};

struct Header
{
    uint32_t headerSize = 0;
    // 64 bits wide, so that a height of -2147483648 can be negated. A negative height means rows
    // stored top-down.
    int64_t width = 0, height = 0;
    uint32_t bitCount = 0, compression = BI_RGB, colorsUsed = 0;
    uint32_t masks[4] = {};
    bool hasAlphaMask = false;
    int32_t xPels = 0, yPels = 0;
    bool core = false;
};

// Parses the info header and the masks that follow it; returns the offset
// just past them (where a colour table starts), or 0 when invalid.
size_t parseHeader(const BYTE* d, size_t n, Header& h)
{
    if (n < 4) return 0;
    h.headerSize = rd32(d);
    // The 12-byte header has unsigned 16-bit sizes, so it can't describe a top-down picture, and
    // its colour table has 3-byte entries instead of 4.
    if (h.headerSize == 12) {
        if (n < 12) return 0;
        h.core = true;
        h.width = rd16(d + 4);
        h.height = rd16(d + 6);
        h.bitCount = rd16(d + 10);
        return 12;
    }
    // With at least 40 bytes present, the fixed fields below can be read without further checks.
    if (h.headerSize < 40 || h.headerSize > n) return 0;
    h.width = int32_t(rd32(d + 4));
    h.height = int32_t(rd32(d + 8));
    h.bitCount = rd16(d + 14);
    h.compression = rd32(d + 16);
    h.xPels = int32_t(rd32(d + 24));
    h.yPels = int32_t(rd32(d + 28));
    h.colorsUsed = rd32(d + 32);
    size_t off = h.headerSize;
    // Values above 2 mean other schemes in this header, so they become a number that decode
    // rejects rather than pass for bit fields.
    if (h.headerSize == 64) h.compression = h.compression <= 2 ? h.compression : 0xFFFF; // OS/2 2.x
    if (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS) {
        // Headers this long hold the masks inside themselves, so off stays put. After a 40-byte
        // header they follow as extra data, and three of them move the colour table to offset 52.
        if (h.headerSize >= 52) {
            h.masks[0] = rd32(d + 40);
            h.masks[1] = rd32(d + 44);
            h.masks[2] = rd32(d + 48);
            if (h.headerSize >= 56) h.masks[3] = rd32(d + 52);
        } else {
            const size_t count = h.compression == BI_ALPHABITFIELDS ? 4 : 3;
            if (n < off + count * 4) return 0;
            for (size_t i = 0; i < count; ++i)
                h.masks[i] = rd32(d + off + i * 4);
            off += count * 4;
        }
    } else if (h.headerSize >= 56) {
        h.masks[3] = rd32(d + 52); // alpha mask of version 3 to 5 headers
    }
    h.hasAlphaMask = h.masks[3] != 0;
    return off;
}

// headerAt is where the info header starts in d. bitsAt counts from the start of d and is used
// only when haveBitsOffset is true; otherwise it is worked out from the end of the colour table.
Status decode(const BYTE* d, size_t n, size_t headerAt, size_t bitsAt, bool haveBitsOffset,
              DecodedPicture& out)
{
    Header h;
    const size_t afterMasks = parseHeader(d + headerAt, n - headerAt, h);
    if (!afterMasks) return Status::UnknownImageFormat;
    const bool topDown = h.height < 0;
    const int64_t width = h.width, height = topDown ? -h.height : h.height;
    // Must come before AddFrame, so that a header declaring a huge picture is refused before
    // memory is asked for.
    if (width <= 0 || height <= 0 || !PixelCountAllowed(uint64_t(width), uint64_t(height)))
        return width <= 0 || height <= 0 ? Status::UnknownImageFormat : Status::OutOfMemory;
    const uint32_t bpp = h.bitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Status::UnknownImageFormat;
    const uint32_t c = h.compression;
    if (c == BI_RLE8 && bpp != 8) return Status::UnknownImageFormat;
    if (c == BI_RLE4 && bpp != 4) return Status::UnknownImageFormat;
    if ((c == BI_BITFIELDS || c == BI_ALPHABITFIELDS) && bpp != 16 && bpp != 32)
        return Status::UnknownImageFormat;
    if (c != BI_RGB && c != BI_RLE8 && c != BI_RLE4 && c != BI_BITFIELDS && c != BI_ALPHABITFIELDS)
        return Status::UnknownImageFormat;
    if ((c == BI_RLE8 || c == BI_RLE4) && topDown) return Status::UnknownImageFormat;

    // Colour table.
    const size_t tableAt = headerAt + afterMasks;
    uint32_t palette[256] = {};
    size_t entries = 0;
    const size_t entrySize = h.core ? 3 : 4;
    if (bpp <= 8) {
        // A count of 0 means a full table, 16 entries at 4 bits. Larger counts are cut to what the
        // depth can index, which also keeps the loop inside palette.
        entries = h.colorsUsed ? h.colorsUsed : (size_t(1) << bpp);
        if (entries > (size_t(1) << bpp)) entries = size_t(1) << bpp;
        if (tableAt > n || (n - tableAt) / entrySize < entries) return Status::UnknownImageFormat;
        for (size_t i = 0; i < entries; ++i) {
            const BYTE* e = d + tableAt + i * entrySize;
            palette[i] = 0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
        }
    }
    if (!haveBitsOffset) {
        // A packed DIB's bits follow the colour table; some writers put an
        // (unused) table before true-colour bits too.
        const uint64_t table = bpp <= 8 ? uint64_t(entries) * entrySize
                               : h.core ? 0
                                        : uint64_t(h.colorsUsed) * 4;
        if (table > n - std::min(n, tableAt)) return Status::UnknownImageFormat;
        bitsAt = tableAt + size_t(table);
    }
    if (bitsAt > n) return Status::UnknownImageFormat;
    const BYTE* bits = d + bitsAt;
    const size_t avail = n - bitsAt;

    cairo_surface_t* s = out.AddFrame(UINT(width), UINT(height));
    if (!s) return Status::OutOfMemory;
    unsigned char* px = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Maps a row in file order to its place on the surface: in a bottom-up file of height 10, file
    // row 0 lands on y = 9.
    auto row = [&](int64_t fileRow) {
        const int64_t y = topDown ? fileRow : height - 1 - fileRow;
        return reinterpret_cast<uint32_t*>(px + size_t(y) * size_t(stride));
    };

    if (c == BI_RLE8 || c == BI_RLE4) {
        // Unset pixels stay transparent. Absolute runs are padded to words.
        int64_t x = 0, y = 0;
        size_t i = 0;
        auto put = [&](uint32_t index) {
            // Pixels past the right edge are dropped but still counted, so a long run doesn't wrap
            // into the next row. An index beyond the table takes entry 0.
            if (x < width && y < height) row(y)[x] = palette[index < entries ? index : 0];
            ++x;
        };
        while (i + 1 < avail && y < height) {
            const BYTE count = bits[i], value = bits[i + 1];
            i += 2;
            if (count) {
                // An RLE4 run alternates the two halves of its byte: count 5 with 0x1A gives 1,
                // 10, 1, 10, 1.
                for (BYTE k = 0; k < count; ++k)
                    put(c == BI_RLE8 ? value : ((k & 1) ? (value & 0x0F) : (value >> 4)));
                continue;
            }
            // A zero count is an escape: 0 ends the row, 1 ends the picture, 2 moves the position,
            // and anything larger is the length of a literal run.
            if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                if (i + 1 >= avail) break;
                x += bits[i];
                y += bits[i + 1];
                i += 2;
            } else {
                const size_t bytes = c == BI_RLE8 ? value : (size_t(value) + 1) / 2;
                if (bytes > avail - i) break;
                for (BYTE k = 0; k < value; ++k)
                    put(c == BI_RLE8 ? bits[i + k]
                                     : ((k & 1) ? (bits[i + k / 2] & 0x0F) : (bits[i + k / 2] >> 4)));
                // For RLE4, 5 literal pixels take 3 bytes and the position moves on by 4. This may
                // step one past avail, which just ends the loop.
                i += (bytes + 1) & ~size_t(1);
            }
        }
        cairo_surface_mark_dirty(s);
        return Status::Ok;
    }

    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
    const uint64_t rowBytes = ((uint64_t(width) * bpp + 31) / 32) * 4;
    // A truncated file keeps the rows it has; the rest stay transparent.
    const int64_t rows = int64_t(std::min<uint64_t>(uint64_t(height), avail / rowBytes));
    // Not even one whole row is there. The frame leaves the list before its surface is destroyed,
    // so out keeps no pointer to it.
    if (rows == 0) {
        out.frames.pop_back();
        cairo_surface_destroy(s);
        return Status::UnknownImageFormat;
    }
    Channel r, g, b, a;
    if (c == BI_BITFIELDS || c == BI_ALPHABITFIELDS) {
        r = Channel(h.masks[0]);
        g = Channel(h.masks[1]);
        b = Channel(h.masks[2]);
        a = Channel(h.masks[3]);
    } else if (bpp == 16) {
        // Without masks in the file, 16-bit pixels are 5 bits a channel with the top bit ignored.
        r = Channel(0x7C00);
        g = Channel(0x03E0);
        b = Channel(0x001F);
    } else if (bpp == 32) {
        r = Channel(0x00FF0000);
        g = Channel(0x0000FF00);
        b = Channel(0x000000FF);
        if (h.hasAlphaMask) a = Channel(h.masks[3]);
    }
    bool anyAlpha = false;
    for (int64_t fy = 0; fy < rows; ++fy) {
        const BYTE* src = bits + size_t(fy) * rowBytes;
        uint32_t* dst = row(fy);
        for (int64_t x = 0; x < width; ++x) {
            uint32_t v;
            switch (bpp) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1. Unlike in
                // the RLE path, an index past a short table takes the last entry.
                v = palette[std::min<size_t>((src[x >> 3] >> (7 - (x & 7))) & 1, entries ? entries - 1 : 0)];
                break;
            case 4:
                v = palette[std::min<size_t>((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF,
                                             entries ? entries - 1 : 0)];
                break;
            case 8:
                v = palette[std::min<size_t>(src[x], entries ? entries - 1 : 0)];
                break;
            case 24:
                v = 0xFF000000u | (uint32_t(src[x * 3 + 2]) << 16) | (uint32_t(src[x * 3 + 1]) << 8) |
                    src[x * 3];
                break;
            default: {
                const uint32_t raw = bpp == 16 ? rd16(src + x * 2) : rd32(src + x * 4);
                const uint32_t alpha = a.mask ? a.get(raw) : 255;
                // Whether alpha is in use is known only after the last row, so premultiplying
                // waits for the second pass.
                if (a.mask && alpha) anyAlpha = true;
                v = (alpha << 24) | (r.get(raw) << 16) | (g.get(raw) << 8) | b.get(raw);
                break;
            }
            }
            dst[x] = v;
        }
    }
    if (a.mask) {
        // An alpha channel that is zero everywhere means the writer did not
        // fill it in: the picture is opaque.
        for (int64_t fy = 0; fy < rows; ++fy) {
            uint32_t* dst = row(fy);
            for (int64_t x = 0; x < width; ++x)
                dst[x] = anyAlpha ? Premultiply(dst[x]) : (dst[x] | 0xFF000000u);
        }
        out.pixelFormat = anyAlpha ? PixelFormat32bppARGB : PixelFormat32bppRGB;
    } else {
        out.pixelFormat = bpp == 32   ? PixelFormat32bppRGB
                          : bpp == 24 ? PixelFormat24bppRGB
                                      : PixelFormat32bppRGB;
    }
    // Pixels per metre become dots per inch, rounded to hundredths: 3780 gives 96.01. Unless both
    // are positive, the resolution in out is left alone.
    if (h.xPels > 0 && h.yPels > 0) {
        out.dpiX = float(std::round(h.xPels * 0.0254 * 100) / 100);
        out.dpiY = float(std::round(h.yPels * 0.0254 * 100) / 100);
    }
    cairo_surface_mark_dirty(s);
    return Status::Ok;
}

} // namespace

Status DecodeBmp(const BYTE* d, size_t n, DecodedPicture& out)
{
    // 18 bytes are the 14-byte file header and the size field of the info header.
    if (n < 18 || d[0] != 'B' || d[1] != 'M') return Status::UnknownImageFormat;
    const uint32_t bitsAt = rd32(d + 10);
    out.rawFormat = ImageFormatBMP;
    // An offset that falls before the end of the smallest header or past the data is ignored, and
    // the bits are then looked for right after the colour table.
    return decode(d, n, 14, bitsAt, bitsAt >= 14 + 12 && bitsAt < n, out);
}

// The data starts at the info header, so there is no stored offset and the bits are located from
// the header and table sizes.
Status DecodeDib(const BYTE* d, size_t n, DecodedPicture& out)
{
    out.rawFormat = ImageFormatMemoryBMP;
    return decode(d, n, 0, 0, false, out);
}

} // namespace Qel::Gdiplus
