// PNG through libpng: any bit depth and colour type is expanded to 8-bit
// BGRA, the physical resolution is taken from pHYs. A picture decoded
// smaller than its file (DecodeBounds) is shrunk a band of rows at a time
// as it is read, unless it is interlaced (read whole, then shrunk).
#include "platform/gdiplus/internal.h"
#include "platform/gdiplus/shrink.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>

namespace Qel::Gdiplus {

namespace {

struct MemoryReader
{
    const BYTE* data;
    size_t size;
    size_t pos;
};

void pngReadFn(png_structp png, png_bytep out, png_size_t count)
{
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > r->size - r->pos) png_error(png, "truncated");
    std::memcpy(out, r->data + r->pos, count);
    r->pos += count;
}

void warnFn(png_structp, png_const_charp) {}
void errorFn(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

struct ReadState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    cairo_surface_t* surface = nullptr;
    bool truncated = false; // the file ended or failed after its pixels were allocated
    // Shrinking as the rows come: a band of the file's rows, premultiplied.
    png_bytep band = nullptr;
    uint32_t* sums = nullptr; // a row's channels summed over a group of rows
    bool shrunk = false;
};

// Output rows made from one band of the file's rows (of a picture shrunk
// no more than 16 rows to one).
constexpr png_uint_32 kBandRows = 8;

// Reads the rows of a picture not interlaced one by one and shrinks those of
// the planned part, a band at a time, into the surface (premultiplied): the
// whole picture is never held. Rows past the part are not read. A picture
// shrunk more than 16 rows to one is shrunk a row at a time, and one shrunk
// more than 256 to one (where the box filter's weights of a row are less
// than a 256th) has its rows averaged in groups as they come, so that the
// band holds a few hundred rows at most whatever the picture's height.
Status readShrunk(ReadState& st, png_uint_32 w, bool hasAlpha, const DecodePlan& plan)
{
    const UINT width = plan.width, height = plan.height;
    const double fileStep = double(plan.y1 - plan.y0) / height;
    const png_uint_32 group = fileStep > 256 ? png_uint_32(std::floor(fileStep / 128)) : 1;
    // The band's rows: each the mean of `group` rows of the file.
    const png_uint_32 rows = (plan.y1 - plan.y0 + group - 1) / group;
    const double step = fileStep / group;
    const size_t rowBytes = size_t(w) * 4;
    // Output rows made from one band.
    const UINT bandOut = fileStep > 16 ? 1 : kBandRows;
    const png_uint_32 bandRows = png_uint_32(std::ceil(step * bandOut)) + 2;
    st.band = static_cast<png_bytep>(png_malloc(st.png, rowBytes * (bandRows + (group > 1 ? 1 : 0))));
    if (group > 1) st.sums = static_cast<uint32_t*>(png_malloc(st.png, rowBytes * sizeof(uint32_t)));
    unsigned char* px = cairo_image_surface_get_data(st.surface);
    const int stride = cairo_image_surface_get_stride(st.surface);
    const ShrinkAxis across{double(plan.x0), double(plan.x1 - plan.x0) / width, double(plan.x0),
                            double(plan.x1)};
    // The rows above the part are read and let go.
    for (png_uint_32 y = 0; y < plan.y0; ++y)
        png_read_row(st.png, st.band, nullptr);
    png_uint_32 read = plan.y0; // the file's next row
    // Reads the band's next row into `row`.
    const auto next = [&](png_bytep row) {
        png_bytep target = group > 1 ? st.band + size_t(bandRows) * rowBytes : row;
        const png_uint_32 count = std::min<png_uint_32>(group, plan.y1 - read);
        for (png_uint_32 k = 0; k < count; ++k, ++read) {
            png_read_row(st.png, target, nullptr);
            if (hasAlpha) {
                uint32_t* words = reinterpret_cast<uint32_t*>(target);
                for (png_uint_32 x = 0; x < w; ++x)
                    words[x] = Premultiply(words[x]);
            }
            if (group > 1)
                for (size_t b = 0; b < rowBytes; ++b)
                    st.sums[b] = (k ? st.sums[b] : 0) + target[b];
        }
        if (group > 1)
            for (size_t b = 0; b < rowBytes; ++b)
                row[b] = png_byte((st.sums[b] + count / 2) / std::max<png_uint_32>(count, 1));
    };
    png_uint_32 bandStart = 0, bandEnd = 0; // the band's rows it holds
    for (UINT first = 0; first < height; first += bandOut) {
        const UINT last = std::min<UINT>(height, first + bandOut);
        const png_uint_32 from = std::min<png_uint_32>(png_uint_32(std::floor(first * step)), rows - 1);
        const png_uint_32 to = std::min<png_uint_32>(rows, png_uint_32(std::ceil(last * step)));
        // Rows the band already holds move to its start; the rest are read.
        if (from > bandStart && from < bandEnd)
            std::memmove(st.band, st.band + size_t(from - bandStart) * rowBytes,
                         size_t(bandEnd - from) * rowBytes);
        const png_uint_32 kept = from < bandEnd ? bandEnd - from : 0;
        for (png_uint_32 y = from + kept; y < to; ++y)
            next(st.band + size_t(y - from) * rowBytes);
        bandStart = from;
        bandEnd = to;
        const ShrinkAxis down{first * step - from, step, 0, double(to - from)};
        if (!ShrinkPixels(st.band, int(w), int(to - from), int(rowBytes), px + size_t(first) * stride,
                          int(width), int(last - first), stride, across, down))
            return Status::OutOfMemory;
    }
    return Status::Ok;
}

// Plain C-style body: no object with a destructor lives across setjmp.
Status readPng(ReadState& st, MemoryReader& reader, DecodedPicture& out)
{
    st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, errorFn, warnFn);
    if (!st.png) return Status::OutOfMemory;
    st.info = png_create_info_struct(st.png);
    if (!st.info) return Status::OutOfMemory;
    if (setjmp(png_jmpbuf(st.png))) {
        st.truncated = true;
        return st.surface ? Status::Ok : Status::UnknownImageFormat;
    }
    png_set_read_fn(st.png, &reader, pngReadFn);
    // Sizes are checked below, before any pixel memory is allocated.
    png_set_user_limits(st.png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(st.png, 64u << 20);
    png_read_info(st.png, st.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(st.png, st.info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    if (!PixelCountAllowed(w, h)) return Status::OutOfMemory;
    const bool hasAlpha =
        (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(st.png, st.info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(st.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(st.png);
    if (png_get_valid(st.png, st.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(st.png);
    if (depth == 16) png_set_strip_16(st.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(st.png);
    png_set_bgr(st.png);
    png_set_filler(st.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(st.png);
    png_read_update_info(st.png, st.info);
    if (png_get_rowbytes(st.png, st.info) != size_t(w) * 4) return Status::UnknownImageFormat;

    png_uint_32 rx = 0, ry = 0;
    int unit = 0;
    if (png_get_pHYs(st.png, st.info, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER && rx && ry) {
        out.dpiX = float(std::round(rx * 0.0254 * 100) / 100);
        out.dpiY = float(std::round(ry * 0.0254 * 100) / 100);
    }
    out.pixelFormat = hasAlpha ? PixelFormat32bppARGB
                               : (colorType == PNG_COLOR_TYPE_PALETTE ? 0x00030803 : PixelFormat24bppRGB);

    DecodePlan plan;
    if (interlace == PNG_INTERLACE_NONE && PlanDecode(w, h, out.bounds, plan)) {
        // A picture larger than it is drawn, or a part of it: shrunk as it
        // is read. The rows never read of a truncated file stay
        // transparent.
        st.surface = out.AddFrame(plan.width, plan.height, !hasAlpha);
        if (!st.surface) return Status::OutOfMemory;
        st.shrunk = true;
        out.fileWidth = w;
        out.fileHeight = h;
        out.part = plan;
        const Status shrunk = readShrunk(st, w, hasAlpha, plan);
        if (shrunk != Status::Ok) return shrunk;
        if (plan.y1 == h) png_read_end(st.png, nullptr);
        return Status::Ok;
    }
    st.surface = out.AddFrame(w, h, !hasAlpha);
    if (!st.surface) return Status::OutOfMemory;
    unsigned char* px = cairo_image_surface_get_data(st.surface);
    const int stride = cairo_image_surface_get_stride(st.surface);
    st.rows = static_cast<png_bytep*>(png_malloc(st.png, sizeof(png_bytep) * h));
    for (png_uint_32 y = 0; y < h; ++y)
        st.rows[y] = px + size_t(y) * stride;
    // A truncated picture keeps what was read (the error returns Ok above).
    png_read_image(st.png, st.rows);
    png_read_end(st.png, nullptr);
    return Status::Ok;
}

} // namespace

Status DecodePng(const BYTE* data, size_t size, DecodedPicture& out)
{
    MemoryReader reader{data, size, 0};
    ReadState st;
    out.rawFormat = ImageFormatPNG;
    const Status s = readPng(st, reader, out);
    if (st.rows) png_free(st.png, st.rows);
    if (st.band) png_free(st.png, st.band);
    if (st.sums) png_free(st.png, st.sums);
    png_destroy_read_struct(st.png ? &st.png : nullptr, st.info ? &st.info : nullptr, nullptr);
    if (s != Status::Ok) return s;
    if (st.shrunk) {
        // Premultiplied as it was read.
        cairo_surface_mark_dirty(st.surface);
        if (st.truncated && !out.KeepPartialFrame()) return Status::OutOfMemory;
        return Status::Ok;
    }
    if (out.pixelFormat != PixelFormat32bppARGB) {
        // Opaque: nothing to premultiply. Rows never read stay transparent.
        cairo_surface_mark_dirty(st.surface);
        if (st.truncated && !out.KeepPartialFrame()) return Status::OutOfMemory;
        return Status::Ok;
    }
    // BGRA straight alpha to premultiplied.
    unsigned char* px = cairo_image_surface_get_data(st.surface);
    const int stride = cairo_image_surface_get_stride(st.surface);
    const int w = cairo_image_surface_get_width(st.surface), h = cairo_image_surface_get_height(st.surface);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(px + size_t(y) * stride);
        for (int x = 0; x < w; ++x)
            row[x] = Premultiply(row[x]);
    }
    cairo_surface_mark_dirty(st.surface);
    return Status::Ok;
}

namespace {

void writeFn(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<BYTE>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + count);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}
void flushFn(png_structp) {}

struct WriteState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<BYTE>* rowBuffer = nullptr;
};

Status writePng(WriteState& st, cairo_surface_t* s, float dpiX, float dpiY, std::vector<BYTE>& out, BYTE* row)
{
    st.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, errorFn, warnFn);
    if (!st.png) return Status::OutOfMemory;
    st.info = png_create_info_struct(st.png);
    if (!st.info) return Status::OutOfMemory;
    if (setjmp(png_jmpbuf(st.png))) return Status::Failed;
    png_set_write_fn(st.png, &out, writeFn, flushFn);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    png_set_IHDR(st.png, st.info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(st.png, st.info, png_uint_32(std::lround(dpiX / 0.0254)),
                 png_uint_32(std::lround(dpiY / 0.0254)), PNG_RESOLUTION_METER);
    png_write_info(st.png, st.info);
    png_set_bgr(st.png);
    const unsigned char* px = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(px + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = Unpremultiply(in[x]);
            std::memcpy(row + size_t(x) * 4, &v, 4);
        }
        png_write_row(st.png, row);
    }
    png_write_end(st.png, st.info);
    return Status::Ok;
}

} // namespace

Status EncodePng(cairo_surface_t* s, float dpiX, float dpiY, std::vector<BYTE>& out)
{
    std::vector<BYTE> row;
    try {
        row.resize(size_t(cairo_image_surface_get_width(s)) * 4);
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
    WriteState st;
    const Status r = writePng(st, s, dpiX, dpiY, out, row.data());
    png_destroy_write_struct(st.png ? &st.png : nullptr, st.info ? &st.info : nullptr);
    return r;
}

} // namespace Qel::Gdiplus
