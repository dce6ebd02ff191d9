// JPEG through libjpeg-turbo: decoded straight into cairo's BGRA layout (an
// RGB24 frame: every pixel is opaque);
// CMYK and YCCK pictures are converted here. A grey or colour picture read
// whole keeps its file beside its pixels (cairo's JPEG MIME data, with an id
// made from the file's bytes), so a PDF surface embeds the file as it is and
// embeds a picture drawn on several pages once.
//
// A clean single-scan file of that kind is not decoded when it is read: its
// frame is a surface of the picture's size whose pixels are filled from the
// file the first time anything needs them, so a PDF that embeds the file
// never decodes it and never holds its pixels.
#include "platform/gdiplus/internal.h"
#include "platform/gdiplus/shrink.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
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

// The resolution the file's density gives (left as it was without one).
void readDensity(const jpeg_decompress_struct& cinfo, float& dpiX, float& dpiY)
{
    if (cinfo.density_unit == 1 && cinfo.X_density && cinfo.Y_density) {
        dpiX = cinfo.X_density;
        dpiY = cinfo.Y_density;
    } else if (cinfo.density_unit == 2 && cinfo.X_density && cinfo.Y_density) {
        dpiX = float(std::round(cinfo.X_density * 254.0) / 100);
        dpiY = float(std::round(cinfo.Y_density * 254.0) / 100);
    }
}

// A row of CMYK samples as opaque BGRA words. Adobe writes CMYK inverted
// (0 = full ink); files without its marker are plain.
void cmykToBgra(const BYTE* cmyk, uint32_t* out, size_t count, bool inverted)
{
    for (size_t x = 0; x < count; ++x) {
        uint32_t c = cmyk[x * 4], m = cmyk[x * 4 + 1], y = cmyk[x * 4 + 2], k = cmyk[x * 4 + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = 0xFF000000u | (((c * k + 127) / 255) << 16) | (((m * k + 127) / 255) << 8) |
                 ((y * k + 127) / 255);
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

// What a read does: decodes every row, reads the header and makes the frame
// without filling it, or fills a frame made before (of the same size).
enum class ReadMode
{
    Whole,
    HeaderOnly,
    Into
};

Status readJpeg(DecodeState& st, const BYTE* data, size_t size, DecodedPicture& out, ReadMode mode,
                cairo_surface_t* into)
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
    readDensity(st.cinfo, out.dpiX, out.dpiY);
    out.pixelFormat = cmyk ? 0x0000200F /* 32bpp CMYK */ : PixelFormat24bppRGB;
    if (mode == ReadMode::Into) {
        if (cmyk || !into || UINT(cairo_image_surface_get_width(into)) != w ||
            UINT(cairo_image_surface_get_height(into)) != h)
            return Status::UnknownImageFormat;
        st.surface = into;
    } else {
        // Only pictures of one or three components wait to be decoded.
        if (mode == ReadMode::HeaderOnly && cmyk) return Status::NotImplemented;
        st.surface = out.AddFrame(w, h, true);
        if (!st.surface) return Status::OutOfMemory;
    }
    if (cmyk) {
        st.cmykRow = static_cast<BYTE*>(std::malloc(size_t(w) * 4));
        if (!st.cmykRow) return Status::OutOfMemory;
    }
    // Starting checks the tables the scan uses, so a file that cannot start
    // is turned down when read, whether or not its pixels wait.
    jpeg_start_decompress(&st.cinfo);
    st.started = true; // from here on a truncated file keeps the rows it has
    if (mode == ReadMode::HeaderOnly) return Status::Ok;
    unsigned char* px = cairo_image_surface_get_data(st.surface);
    const int stride = cairo_image_surface_get_stride(st.surface);
    // Adobe writes CMYK inverted (0 = full ink); files without its marker are plain.
    const bool inverted = st.cinfo.saw_Adobe_marker;
    while (st.cinfo.output_scanline < h) {
        BYTE* row = px + size_t(st.cinfo.output_scanline) * stride;
        JSAMPROW target = cmyk ? st.cmykRow : row;
        if (jpeg_read_scanlines(&st.cinfo, &target, 1) != 1) break;
        if (cmyk) cmykToBgra(st.cmykRow, reinterpret_cast<uint32_t*>(row), w, inverted);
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
    const std::string id = PictureNameOf("qel-jpeg-", data, size);
    if (id.empty()) return;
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

uint16_t be16(const BYTE* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

// Whether the file is one baseline (or extended sequential) scan whose
// entropy-coded data runs to the end-of-image marker: such a file decodes
// whole, so its pixels can wait until they are needed. Progressive and
// multi-scan files, and files cut short or with stray markers, are decoded
// when read, as a damaged file keeps only the rows it has.
bool canWait(const BYTE* data, size_t size)
{
    size_t at = 2; // after the start-of-image marker
    bool frame = false;
    while (at + 1 < size) {
        if (data[at] != 0xFF) return false;
        BYTE m = data[at + 1];
        if (m == 0xFF) { // fill bytes before a marker
            ++at;
            continue;
        }
        at += 2;
        if (m == 0xD8 || m == 0xD9 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) return false;
        if (at + 2 > size) return false;
        const size_t length = be16(data + at);
        if (length < 2 || length > size - at) return false;
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            if (m != 0xC0 && m != 0xC1) return false; // progressive, lossless, arithmetic
            if (frame) return false;
            frame = true;
        }
        at += length;
        if (m != 0xDA) continue;
        if (!frame) return false;
        // The scan: 0xFF is followed by 0 (a stuffed byte) or a restart marker
        // inside it; the first other marker ends it and must end the image.
        while (at < size) {
            const void* ff = std::memchr(data + at, 0xFF, size - at);
            if (!ff) return false;
            at = size_t(static_cast<const BYTE*>(ff) - data) + 1;
            while (at < size && data[at] == 0xFF)
                ++at;
            if (at >= size) return false;
            m = data[at++];
            if (m == 0x00 || (m >= 0xD0 && m <= 0xD7)) continue;
            return m == 0xD9;
        }
        return false;
    }
    return false;
}

// Marks a frame whose pixels are still in its file (the JPEG MIME data).
const cairo_user_data_key_t kWaitingKey{};
// The frames drawn on a PDF surface without their pixels, kept with the surface.
const cairo_user_data_key_t kDrawnWaitingKey{};
// Set on a PDF surface once something was drawn on it that cairo may draw
// again as pixels (operators a PDF cannot express).
const cairo_user_data_key_t kNeedsPixelsKey{};

std::mutex& waitingLock()
{
    static std::mutex lock;
    return lock;
}

struct WaitingFrames
{
    std::vector<cairo_surface_t*> frames; // referenced

    ~WaitingFrames()
    {
        for (cairo_surface_t* s : frames)
            cairo_surface_destroy(s);
    }
};

void dropWaitingFrames(void* p)
{
    std::unique_ptr<WaitingFrames>(static_cast<WaitingFrames*>(p));
}

uint64_t g_decodedJpegPixels = 0; // under waitingLock

// Fills a waiting frame from its file; the caller holds waitingLock. The
// frame is written in place: cairo's snapshots of it (a page of a PDF that
// holds it) see the pixels it stands for. A file that turns out damaged
// leaves the frame as a damaged file read whole would: the rows read, the
// rest transparent, and no file beside it.
void fillFrame(cairo_surface_t*& frame, const BYTE* bytes, size_t length)
{
    DecodeState st{};
    DecodedPicture unused;
    const Status s = bytes && length ? readJpeg(st, bytes, length, unused, ReadMode::Into, frame)
                                     : Status::UnknownImageFormat;
    const bool complete = s == Status::Ok && st.complete;
    const JDIMENSION rows = s == Status::Ok && st.started ? st.cinfo.output_scanline : 0;
    jpeg_destroy_decompress(&st.cinfo);
    std::free(st.cmykRow);
    cairo_surface_set_user_data(frame, &kWaitingKey, nullptr, nullptr);
    g_decodedJpegPixels +=
        uint64_t(cairo_image_surface_get_width(frame)) * uint64_t(cairo_image_surface_get_height(frame));
    if (complete) return;
    cairo_surface_t* partial = CopySurface(frame);
    if (!partial) return;
    unsigned char* px = cairo_image_surface_get_data(partial);
    const int stride = cairo_image_surface_get_stride(partial);
    const int h = cairo_image_surface_get_height(partial);
    for (int y = int(rows); y < h; ++y)
        std::memset(px + size_t(y) * size_t(stride), 0, size_t(stride));
    cairo_surface_mark_dirty(partial);
    cairo_surface_destroy(frame);
    frame = partial;
}

bool hasJpegFile(cairo_surface_t* frame)
{
    const unsigned char* bytes = nullptr;
    unsigned long length = 0;
    cairo_surface_get_mime_data(frame, CAIRO_MIME_TYPE_JPEG, &bytes, &length);
    return bytes && length;
}

void fillWaiting(cairo_surface_t*& frame)
{
    if (!cairo_surface_get_user_data(frame, &kWaitingKey)) return;
    const unsigned char* bytes = nullptr;
    unsigned long length = 0;
    cairo_surface_get_mime_data(frame, CAIRO_MIME_TYPE_JPEG, &bytes, &length);
    fillFrame(frame, bytes, length);
}

} // namespace

namespace {

// The planned part of the picture decoded at the least of libjpeg's scales
// (eighths) that holds the planned size, only its rows and (near enough)
// its columns, into `scaled`, then shrunk into the frame: what is held is
// about the part at the planned size, never the whole picture. Plain
// C-style body: no object with a destructor lives across setjmp.
Status readJpegPart(DecodeState& st, const BYTE* data, size_t size, DecodedPicture& out, DecodePlan& plan,
                    cairo_surface_t*& scaled)
{
    st.cinfo.err = jpeg_std_error(&st.err.base);
    st.err.base.error_exit = errorExit;
    st.err.base.output_message = outputMessage;
    // A damaged file is read the usual way, which keeps the rows it has.
    if (setjmp(st.err.jump)) return Status::NotImplemented;
    jpeg_create_decompress(&st.cinfo);
    st.prog.progress_monitor = progress;
    st.cinfo.progress = &st.prog;
    jpeg_mem_src(&st.cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&st.cinfo, TRUE) != JPEG_HEADER_OK) return Status::UnknownImageFormat;
    const UINT w = st.cinfo.image_width, h = st.cinfo.image_height;
    if (!PixelCountAllowed(w, h)) return Status::OutOfMemory;
    if (!PlanDecode(w, h, out.bounds, plan)) return Status::NotImplemented; // decoded the usual way
    const bool cmyk = st.cinfo.jpeg_color_space == JCS_CMYK || st.cinfo.jpeg_color_space == JCS_YCCK;
    st.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    readDensity(st.cinfo, out.dpiX, out.dpiY);
    out.pixelFormat = cmyk ? 0x0000200F /* 32bpp CMYK */ : PixelFormat24bppRGB;
    // The least eighth at which the part has the planned pixels.
    const double partW = double(plan.x1 - plan.x0), partH = double(plan.y1 - plan.y0);
    const int eighths =
        std::clamp(int(std::ceil(std::max(8.0 * plan.width / partW, 8.0 * plan.height / partH))), 1, 8);
    st.cinfo.scale_num = unsigned(eighths);
    st.cinfo.scale_denom = 8;
    jpeg_start_decompress(&st.cinfo);
    st.started = true;
    const JDIMENSION fullWidth = st.cinfo.output_width;
    const double k = double(fullWidth) / w, ky = double(st.cinfo.output_height) / h;
    const double fx0 = plan.x0 * k, fx1 = std::min(double(fullWidth), plan.x1 * k);
    const double fy0 = plan.y0 * ky, fy1 = std::min(double(st.cinfo.output_height), plan.y1 * ky);
    // Only the part's columns are decoded (from the block boundary before
    // them): the decoder gives them at each row's start.
    JDIMENSION xoff = JDIMENSION(std::floor(fx0));
    JDIMENSION columns =
        std::max<JDIMENSION>(1, std::min<JDIMENSION>(fullWidth, JDIMENSION(std::ceil(fx1))) - xoff);
    if (!cmyk && columns < fullWidth)
        jpeg_crop_scanline(&st.cinfo, &xoff, &columns);
    else {
        xoff = 0;
        columns = fullWidth;
    }
    const JDIMENSION firstRow = JDIMENSION(std::floor(fy0));
    const JDIMENSION rows = std::max<JDIMENSION>(1, JDIMENSION(std::ceil(fy1)) - firstRow);
    scaled = NewImageSurface(UINT(columns), UINT(rows), CAIRO_FORMAT_RGB24);
    if (!scaled) return Status::OutOfMemory;
    if (cmyk) {
        st.cmykRow = static_cast<BYTE*>(std::malloc(size_t(columns) * 4));
        if (!st.cmykRow) return Status::OutOfMemory;
    }
    if (firstRow > 0) jpeg_skip_scanlines(&st.cinfo, firstRow);
    unsigned char* px = cairo_image_surface_get_data(scaled);
    const int stride = cairo_image_surface_get_stride(scaled);
    const bool inverted = st.cinfo.saw_Adobe_marker;
    JDIMENSION got = 0;
    while (got < rows && st.cinfo.output_scanline < st.cinfo.output_height) {
        BYTE* row = px + size_t(got) * stride;
        JSAMPROW target = cmyk ? st.cmykRow : row;
        if (jpeg_read_scanlines(&st.cinfo, &target, 1) != 1) break;
        if (cmyk) cmykToBgra(st.cmykRow, reinterpret_cast<uint32_t*>(row), columns, inverted);
        ++got;
    }
    st.complete = got >= rows;
    jpeg_abort_decompress(&st.cinfo);
    if (!st.complete) return Status::NotImplemented; // a damaged file: read the usual way
    {
        std::lock_guard<std::mutex> g(waitingLock());
        g_decodedJpegPixels += uint64_t(columns) * got;
    }
    cairo_surface_mark_dirty(scaled);
    // The rows of the part, shrunk to the planned size.
    cairo_surface_t* frame = out.AddFrame(plan.width, plan.height, true);
    if (!frame) return Status::OutOfMemory;
    const double left = fx0 - xoff, right = std::min(double(columns), std::max(fx1 - xoff, left + 1e-6));
    const double top = fy0 - firstRow, bottom = std::min(double(rows), std::max(fy1 - firstRow, top + 1e-6));
    const ShrinkAxis across{left, (right - left) / plan.width, left, right};
    const ShrinkAxis down{top, (bottom - top) / plan.height, top, bottom};
    if (!ShrinkPixels(px, int(columns), int(rows), stride, cairo_image_surface_get_data(frame),
                      int(plan.width), int(plan.height), cairo_image_surface_get_stride(frame), across, down))
        return Status::OutOfMemory;
    cairo_surface_mark_dirty(frame);
    out.fileWidth = w;
    out.fileHeight = h;
    return Status::Ok;
}

} // namespace

Status DecodeJpeg(const BYTE* data, size_t size, DecodedPicture& out)
{
    out.rawFormat = ImageFormatJPEG;
    if (out.bounds.pixels && out.bounds.wholePixels) {
        // The pixels are wanted now, of a part or smaller than the file.
        DecodeState st{};
        cairo_surface_t* scaled = nullptr;
        DecodePlan plan;
        const Status s = readJpegPart(st, data, size, out, plan, scaled);
        jpeg_destroy_decompress(&st.cinfo);
        std::free(st.cmykRow);
        if (scaled) cairo_surface_destroy(scaled);
        if (s == Status::Ok) {
            out.part = plan;
            return s;
        }
        if (s != Status::NotImplemented) return s;
        for (cairo_surface_t* frame : out.frames)
            cairo_surface_destroy(frame);
        out.frames.clear();
    }
    if (canWait(data, size)) {
        DecodeState st{};
        const Status s = readJpeg(st, data, size, out, ReadMode::HeaderOnly, nullptr);
        jpeg_destroy_decompress(&st.cinfo);
        if (s == Status::Ok && st.surface) {
            // Nothing is written into the frame before its pixels are filled.
            cairo_surface_mark_dirty(st.surface);
            KeepJpegFile(st.surface, data, size);
            // Without its file beside it the frame is filled now.
            if (!hasJpegFile(st.surface) || cairo_surface_set_user_data(st.surface, &kWaitingKey, st.surface,
                                                                        nullptr) != CAIRO_STATUS_SUCCESS) {
                std::lock_guard<std::mutex> g(waitingLock());
                fillFrame(out.frames.back(), data, size);
            }
            return Status::Ok;
        }
        if (s != Status::NotImplemented) return s;
    }
    DecodeState st{};
    const Status s = readJpeg(st, data, size, out, ReadMode::Whole, nullptr);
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
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
    EncodeState st{};
    Status r = writeJpeg(st, s, dpiX, dpiY, quality, row.data());
    jpeg_destroy_compress(&st.cinfo);
    if (r == Status::Ok) {
        try {
            out.assign(st.buffer, st.buffer + st.length);
        } catch (const std::bad_alloc&) {
            r = Status::OutOfMemory;
        }
    }
    std::free(st.buffer);
    return r;
}

namespace {

// Decodes the whole file at eighths/8 of its size into a new surface.
// Plain C-style body: no object with a destructor lives across setjmp.
Status readReduced(DecodeState& st, const BYTE* data, size_t size, int eighths)
{
    st.cinfo.err = jpeg_std_error(&st.err.base);
    st.err.base.error_exit = errorExit;
    st.err.base.output_message = outputMessage;
    if (setjmp(st.err.jump)) return Status::UnknownImageFormat;
    jpeg_create_decompress(&st.cinfo);
    st.prog.progress_monitor = progress;
    st.cinfo.progress = &st.prog;
    jpeg_mem_src(&st.cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&st.cinfo, TRUE) != JPEG_HEADER_OK) return Status::UnknownImageFormat;
    // Only frames of one or three components wait.
    st.cinfo.out_color_space = JCS_EXT_BGRA;
    st.cinfo.scale_num = unsigned(eighths);
    st.cinfo.scale_denom = 8;
    jpeg_start_decompress(&st.cinfo);
    st.started = true;
    st.surface = NewImageSurface(st.cinfo.output_width, st.cinfo.output_height, CAIRO_FORMAT_RGB24);
    if (!st.surface) return Status::OutOfMemory;
    unsigned char* px = cairo_image_surface_get_data(st.surface);
    const int stride = cairo_image_surface_get_stride(st.surface);
    while (st.cinfo.output_scanline < st.cinfo.output_height) {
        JSAMPROW row = px + size_t(st.cinfo.output_scanline) * stride;
        if (jpeg_read_scanlines(&st.cinfo, &row, 1) != 1) return Status::UnknownImageFormat;
    }
    jpeg_finish_decompress(&st.cinfo);
    st.complete = true;
    return Status::Ok;
}

} // namespace

cairo_surface_t* DecodeWaitingReduced(cairo_surface_t* frame, int eighths)
{
    if (!frame || eighths < 1 || eighths > 7) return nullptr;
    const unsigned char* bytes = nullptr;
    unsigned long length = 0;
    {
        std::lock_guard<std::mutex> g(waitingLock());
        if (!cairo_surface_get_user_data(frame, &kWaitingKey)) return nullptr;
        cairo_surface_get_mime_data(frame, CAIRO_MIME_TYPE_JPEG, &bytes, &length);
    }
    if (!bytes || !length) return nullptr;
    DecodeState st{};
    const Status s = readReduced(st, bytes, length, eighths);
    jpeg_destroy_decompress(&st.cinfo);
    if (s != Status::Ok || !st.complete) {
        if (st.surface) cairo_surface_destroy(st.surface);
        return nullptr;
    }
    cairo_surface_mark_dirty(st.surface);
    std::lock_guard<std::mutex> g(waitingLock());
    g_decodedJpegPixels += uint64_t(cairo_image_surface_get_width(st.surface)) *
                           uint64_t(cairo_image_surface_get_height(st.surface));
    return st.surface;
}

bool ReadJpegInfo(const BYTE* data, size_t size, PictureInfo& info)
{
    DecodeState st{};
    st.cinfo.err = jpeg_std_error(&st.err.base);
    st.err.base.error_exit = errorExit;
    st.err.base.output_message = outputMessage;
    bool ok = false;
    if (setjmp(st.err.jump) == 0) {
        jpeg_create_decompress(&st.cinfo);
        jpeg_mem_src(&st.cinfo, data, static_cast<unsigned long>(size));
        if (jpeg_read_header(&st.cinfo, TRUE) == JPEG_HEADER_OK) {
            info.width = st.cinfo.image_width;
            info.height = st.cinfo.image_height;
            readDensity(st.cinfo, info.dpiX, info.dpiY);
            info.opaque = true;
            ok = PixelCountAllowed(info.width, info.height);
        }
    }
    jpeg_destroy_decompress(&st.cinfo);
    return ok;
}

void FillWaitingFrame(cairo_surface_t*& frame)
{
    if (!frame) return;
    std::lock_guard<std::mutex> g(waitingLock());
    fillWaiting(frame);
}

bool IsWaitingFrame(cairo_surface_t* frame)
{
    if (!frame) return false;
    std::lock_guard<std::mutex> g(waitingLock());
    return cairo_surface_get_user_data(frame, &kWaitingKey) != nullptr;
}

bool DrawWaitingOnPdf(cairo_t* cr, cairo_surface_t* frame)
{
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (!frame || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_PDF) return false;
    std::lock_guard<std::mutex> g(waitingLock());
    if (!cairo_surface_get_user_data(frame, &kWaitingKey)) return false;
    if (cairo_surface_get_user_data(target, &kNeedsPixelsKey)) return false;
    auto* drawn = static_cast<WaitingFrames*>(cairo_surface_get_user_data(target, &kDrawnWaitingKey));
    if (!drawn) {
        auto made = std::make_unique<WaitingFrames>();
        if (cairo_surface_set_user_data(target, &kDrawnWaitingKey, made.get(), dropWaitingFrames) !=
            CAIRO_STATUS_SUCCESS)
            return false;
        drawn = made.release();
    }
    if (std::find(drawn->frames.begin(), drawn->frames.end(), frame) != drawn->frames.end()) return true;
    try {
        drawn->frames.push_back(cairo_surface_reference(frame));
    } catch (const std::bad_alloc&) {
        cairo_surface_destroy(frame);
        return false;
    }
    return true;
}

void NotePixelsNeeded(cairo_t* cr)
{
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_PDF) return;
    std::lock_guard<std::mutex> g(waitingLock());
    if (cairo_surface_get_user_data(target, &kNeedsPixelsKey)) return;
    static const int kMark = 1;
    if (cairo_surface_set_user_data(target, &kNeedsPixelsKey, const_cast<int*>(&kMark), nullptr) !=
        CAIRO_STATUS_SUCCESS)
        return;
    // The frames drawn so far get their pixels in place: the pages that hold
    // them may be drawn again as pixels when they are written.
    if (auto* drawn = static_cast<WaitingFrames*>(cairo_surface_get_user_data(target, &kDrawnWaitingKey)))
        for (cairo_surface_t* s : drawn->frames)
            if (cairo_surface_get_user_data(s, &kWaitingKey)) {
                // A damaged file becomes a new frame; the one drawn keeps the
                // rows it could read in place.
                cairo_surface_t* frame = cairo_surface_reference(s);
                fillWaiting(frame);
                cairo_surface_destroy(frame);
            }
}

void KeepJpegFileOf(cairo_surface_t* frame, cairo_surface_t* copy)
{
    if (!frame || !copy) return;
    const unsigned char* bytes = nullptr;
    unsigned long length = 0;
    {
        std::lock_guard<std::mutex> g(waitingLock());
        cairo_surface_get_mime_data(frame, CAIRO_MIME_TYPE_JPEG, &bytes, &length);
        if (bytes && length) KeepJpegFile(copy, bytes, length);
    }
}

uint64_t DecodedJpegPixelCount()
{
    std::lock_guard<std::mutex> g(waitingLock());
    return g_decodedJpegPixels;
}

} // namespace Qel::Gdiplus
