// JPEG through libjpeg-turbo: decoded straight into cairo's BGRA layout (an
// RGB24 frame: every pixel is opaque);
// CMYK and YCCK pictures are converted here. A grey or colour picture read
// whole keeps its file beside its pixels (cairo's JPEG MIME data, with an id
// made from the file's bytes), so a PDF surface embeds the file as it is and
// embeds a picture drawn on several pages once.
#include "platform/crypto/crypto.h"
#include "platform/gdiplus/internal.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Qel::Gdiplus {

namespace {

struct ErrorManager
{
    jpeg_error_mgr base;
    jmp_buf jump;
};

void errorExit(j_common_ptr cinfo)
{
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    longjmp(e->jump, 1);
}
void outputMessage(j_common_ptr) {}

// Progressive files can hold any number of scans; a few hundred is already
// far more than any encoder writes.
void progress(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > 500) errorExit(cinfo);
    }
}

struct DecodeState
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr prog;
    cairo_surface_t* surface = nullptr;
    bool started = false;
    bool complete = false; // every row was read
    BYTE* cmykRow = nullptr;
};

Status readJpeg(DecodeState& st, const BYTE* data, size_t size, DecodedPicture& out)
{
    st.cinfo.err = jpeg_std_error(&st.err.base);
    st.err.base.error_exit = errorExit;
    st.err.base.output_message = outputMessage;
    if (setjmp(st.err.jump)) return st.started ? Status::Ok : Status::UnknownImageFormat;
    jpeg_create_decompress(&st.cinfo);
    st.prog.progress_monitor = progress;
    st.cinfo.progress = &st.prog;
    jpeg_mem_src(&st.cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&st.cinfo, TRUE) != JPEG_HEADER_OK) return Status::UnknownImageFormat;
    const UINT w = st.cinfo.image_width, h = st.cinfo.image_height;
    if (!PixelCountAllowed(w, h)) return Status::OutOfMemory;
    const bool cmyk = st.cinfo.jpeg_color_space == JCS_CMYK || st.cinfo.jpeg_color_space == JCS_YCCK;
    st.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    if (st.cinfo.density_unit == 1 && st.cinfo.X_density && st.cinfo.Y_density) {
        out.dpiX = st.cinfo.X_density;
        out.dpiY = st.cinfo.Y_density;
    } else if (st.cinfo.density_unit == 2 && st.cinfo.X_density && st.cinfo.Y_density) {
        out.dpiX = float(std::round(st.cinfo.X_density * 254.0) / 100);
        out.dpiY = float(std::round(st.cinfo.Y_density * 254.0) / 100);
    }
    out.pixelFormat = cmyk ? 0x0000200F /* 32bpp CMYK */ : PixelFormat24bppRGB;
    st.surface = out.AddFrame(w, h, true);
    if (!st.surface) return Status::OutOfMemory;
    if (cmyk) {
        st.cmykRow = static_cast<BYTE*>(std::malloc(size_t(w) * 4));
        if (!st.cmykRow) return Status::OutOfMemory;
    }
    jpeg_start_decompress(&st.cinfo);
    st.started = true; // from here on a truncated file keeps the rows it has
    unsigned char* px = cairo_image_surface_get_data(st.surface);
    const int stride = cairo_image_surface_get_stride(st.surface);
    // Adobe writes CMYK inverted (0 = full ink); files without its marker are plain.
    const bool inverted = st.cinfo.saw_Adobe_marker;
    while (st.cinfo.output_scanline < h) {
        BYTE* row = px + size_t(st.cinfo.output_scanline) * stride;
        JSAMPROW target = cmyk ? st.cmykRow : row;
        if (jpeg_read_scanlines(&st.cinfo, &target, 1) != 1) break;
        if (cmyk) {
            uint32_t* o = reinterpret_cast<uint32_t*>(row);
            for (UINT x = 0; x < w; ++x) {
                uint32_t c = st.cmykRow[x * 4], m = st.cmykRow[x * 4 + 1], y = st.cmykRow[x * 4 + 2],
                         k = st.cmykRow[x * 4 + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                o[x] = 0xFF000000u | (((c * k + 127) / 255) << 16) | (((m * k + 127) / 255) << 8) |
                       ((y * k + 127) / 255);
            }
        }
    }
    st.complete = st.cinfo.output_scanline >= h;
    jpeg_finish_decompress(&st.cinfo);
    return Status::Ok;
}

void FreeJpegBytes(void* bytes)
{
    std::free(bytes);
}

// Attaches the file and its id to the decoded pixels; the pixels stay as
// they are when memory runs out.
void KeepJpegFile(cairo_surface_t* surface, const BYTE* data, size_t size)
{
    const std::vector<BYTE> digest = QelHash(QelHashKind::Sha256, data, size);
    if (digest.empty()) return;
    static const char kHex[] = "0123456789abcdef";
    std::string id = "qel-jpeg-";
    for (const BYTE b : digest) {
        id += kHex[b >> 4];
        id += kHex[b & 15];
    }
    auto* bytes = static_cast<BYTE*>(std::malloc(size));
    auto* idBytes = static_cast<char*>(std::malloc(id.size()));
    if (!bytes || !idBytes) {
        std::free(bytes);
        std::free(idBytes);
        return;
    }
    std::memcpy(bytes, data, size);
    std::memcpy(idBytes, id.data(), id.size());
    if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, bytes, size, FreeJpegBytes, bytes) !=
        CAIRO_STATUS_SUCCESS) {
        std::free(bytes);
        std::free(idBytes);
        return;
    }
    if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_UNIQUE_ID, reinterpret_cast<BYTE*>(idBytes),
                                    id.size(), FreeJpegBytes, idBytes) != CAIRO_STATUS_SUCCESS)
        std::free(idBytes);
}

} // namespace

Status DecodeJpeg(const BYTE* data, size_t size, DecodedPicture& out)
{
    DecodeState st{};
    out.rawFormat = ImageFormatJPEG;
    const Status s = readJpeg(st, data, size, out);
    const J_COLOR_SPACE space = st.cinfo.jpeg_color_space;
    jpeg_destroy_decompress(&st.cinfo);
    std::free(st.cmykRow);
    if (s == Status::Ok && st.surface) {
        cairo_surface_mark_dirty(st.surface);
        // Everything written is opaque; a picture not read to its end keeps
        // the rows never reached transparent, so it needs its alpha.
        if (!st.complete) return out.KeepPartialFrame() ? Status::Ok : Status::OutOfMemory;
        // Only a whole picture of one or three components draws from its
        // file as it draws from its pixels (a PDF reader would read CMYK
        // files without the conversion above).
        if (space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB)
            KeepJpegFile(st.surface, data, size);
    }
    return s;
}

namespace {

struct EncodeState
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
};

Status writeJpeg(EncodeState& st, cairo_surface_t* s, float dpiX, float dpiY, int quality, BYTE* row)
{
    st.cinfo.err = jpeg_std_error(&st.err.base);
    st.err.base.error_exit = errorExit;
    st.err.base.output_message = outputMessage;
    if (setjmp(st.err.jump)) return Status::Failed;
    jpeg_create_compress(&st.cinfo);
    jpeg_mem_dest(&st.cinfo, &st.buffer, &st.length);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    st.cinfo.image_width = JDIMENSION(w);
    st.cinfo.image_height = JDIMENSION(h);
    st.cinfo.input_components = 4;
    st.cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&st.cinfo);
    jpeg_set_quality(&st.cinfo, quality, TRUE);
    st.cinfo.density_unit = 1;
    st.cinfo.X_density = UINT16(std::lround(std::min(dpiX, 65535.0f)));
    st.cinfo.Y_density = UINT16(std::lround(std::min(dpiY, 65535.0f)));
    jpeg_start_compress(&st.cinfo, TRUE);
    const unsigned char* px = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    while (st.cinfo.next_scanline < st.cinfo.image_height) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(px + size_t(st.cinfo.next_scanline) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = Unpremultiply(in[x]);
            std::memcpy(row + size_t(x) * 4, &v, 4);
        }
        JSAMPROW r = row;
        jpeg_write_scanlines(&st.cinfo, &r, 1);
    }
    jpeg_finish_compress(&st.cinfo);
    return Status::Ok;
}

} // namespace

Status EncodeJpeg(cairo_surface_t* s, float dpiX, float dpiY, int quality, std::vector<BYTE>& out)
{
    std::vector<BYTE> row;
    try {
        row.resize(size_t(cairo_image_surface_get_width(s)) * 4);
    } catch (...) {
        return Status::OutOfMemory;
    }
    EncodeState st{};
    Status r = writeJpeg(st, s, dpiX, dpiY, quality, row.data());
    jpeg_destroy_compress(&st.cinfo);
    if (r == Status::Ok) {
        try {
            out.assign(st.buffer, st.buffer + st.length);
        } catch (...) {
            r = Status::OutOfMemory;
        }
    }
    std::free(st.buffer);
    return r;
}

} // namespace Qel::Gdiplus
