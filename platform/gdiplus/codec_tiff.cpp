// TIFF through libtiff over memory: every page becomes a frame of the page
// dimension; the resolution is taken from the first page.
#include "platform/gdiplus/internal.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qel::Gdiplus {

namespace {

// Memory file for libtiff: reads from fixed bytes or writes into a vector.
struct MemoryFile
{
    const BYTE* data = nullptr;
    size_t size = 0;
    std::vector<BYTE>* out = nullptr;
    uint64_t pos = 0;
};

tmsize_t readProc(thandle_t h, void* buf, tmsize_t n)
{
    auto* f = static_cast<MemoryFile*>(h);
    const size_t have = f->data ? f->size : f->out->size();
    const BYTE* src = f->data ? f->data : f->out->data();
    if (n <= 0 || f->pos >= have) return 0;
    const size_t count = std::min<uint64_t>(uint64_t(n), have - f->pos);
    std::memcpy(buf, src + f->pos, count);
    f->pos += count;
    return tmsize_t(count);
}

tmsize_t writeProc(thandle_t h, void* buf, tmsize_t n)
{
    auto* f = static_cast<MemoryFile*>(h);
    if (!f->out || n < 0) return -1;
    const uint64_t end = f->pos + uint64_t(n);
    if (end > (1ull << 31)) return -1;
    try {
        if (f->out->size() < end) f->out->resize(size_t(end));
    } catch (...) {
        return -1;
    }
    std::memcpy(f->out->data() + f->pos, buf, size_t(n));
    f->pos = end;
    return n;
}

toff_t seekProc(thandle_t h, toff_t off, int whence)
{
    auto* f = static_cast<MemoryFile*>(h);
    const uint64_t size = f->data ? f->size : f->out->size();
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(f->pos) : int64_t(size);
    const int64_t delta = whence == SEEK_SET ? int64_t(std::min<toff_t>(off, toff_t(1) << 40)) : int64_t(off);
    if (delta > (int64_t(1) << 40) || delta < -(int64_t(1) << 40)) return toff_t(-1);
    const int64_t target = base + delta;
    if (target < 0 || target > (int64_t(1) << 40)) return toff_t(-1);
    f->pos = uint64_t(target);
    return f->pos;
}

int closeProc(thandle_t)
{
    return 0;
}
toff_t sizeProc(thandle_t h)
{
    auto* f = static_cast<MemoryFile*>(h);
    return f->data ? f->size : f->out->size();
}
int mapProc(thandle_t, void**, toff_t*)
{
    return 0;
}
void unmapProc(thandle_t, void*, toff_t) {}
int quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

TIFF* openMemory(MemoryFile& f, const char* mode)
{
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, quiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(kMaxImagePixels) * 4 + 4096);
    TIFF* t = TIFFClientOpenExt("memory", mode, &f, readProc, writeProc, seekProc, closeProc, sizeProc,
                                mapProc, unmapProc, opts);
    TIFFOpenOptionsFree(opts);
    return t;
}

float dpiOf(float value, uint16_t unit)
{
    if (!(value > 0) || !std::isfinite(value)) return 0;
    if (unit == RESUNIT_CENTIMETER) return float(std::round(value * 254.0) / 100);
    return unit == RESUNIT_INCH ? value : 0;
}

} // namespace

Status DecodeTiff(const BYTE* data, size_t size, DecodedPicture& out)
{
    out.rawFormat = ImageFormatTIFF;
    MemoryFile f;
    f.data = data;
    f.size = size;
    TIFF* t = openMemory(f, "rm");
    if (!t) return Status::UnknownImageFormat;
    uint64_t pixels = 0;
    UINT width0 = 0, height0 = 0;
    bool alpha = false;
    do {
        uint32_t w = 0, h = 0;
        if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h)) break;
        if (!PixelCountAllowed(w, h)) {
            if (out.frames.empty()) {
                TIFFClose(t);
                return Status::OutOfMemory;
            }
            break;
        }
        // Pages of another size than the first are skipped: frames share one size.
        if (!out.frames.empty() && (w != width0 || h != height0)) continue;
        if (pixels + uint64_t(w) * h > kMaxImagePixels) break;
        char message[1024] = {};
        if (!TIFFRGBAImageOK(t, message)) {
            if (out.frames.empty()) {
                TIFFClose(t);
                return Status::UnknownImageFormat;
            }
            continue;
        }
        cairo_surface_t* s = out.AddFrame(w, h);
        if (!s) break;
        if (cairo_image_surface_get_stride(s) != int(w) * 4 ||
            !TIFFReadRGBAImageOriented(t, w, h, reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)),
                                       ORIENTATION_TOPLEFT, 0)) {
            out.frames.pop_back();
            cairo_surface_destroy(s);
            if (out.frames.empty()) {
                TIFFClose(t);
                return Status::UnknownImageFormat;
            }
            continue;
        }
        // libtiff packs A B G R (premultiplied); cairo wants A R G B. Alpha
        // the file calls associated (or leaves unspecified) is taken as it
        // stands, so a colour above its alpha is cut to it: cairo's pixels
        // must be valid premultiplied ones.
        uint32_t* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
        for (size_t i = 0, n = size_t(w) * h; i < n; ++i) {
            const uint32_t v = px[i], a = v >> 24;
            const uint32_t r = std::min(v & 0xFF, a), g = std::min((v >> 8) & 0xFF, a),
                           b = std::min((v >> 16) & 0xFF, a);
            px[i] = (a << 24) | (r << 16) | (g << 8) | b;
        }
        cairo_surface_mark_dirty(s);
        if (out.frames.size() == 1) {
            width0 = w;
            height0 = h;
            float xr = 0, yr = 0;
            uint16_t unit = RESUNIT_INCH;
            TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
            if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &xr) && TIFFGetField(t, TIFFTAG_YRESOLUTION, &yr)) {
                out.dpiX = dpiOf(xr, unit);
                out.dpiY = dpiOf(yr, unit);
            }
            uint16_t extra = 0;
            uint16_t* kinds = nullptr;
            alpha = TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extra, &kinds) && extra > 0;
        }
        pixels += uint64_t(w) * h;
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    if (out.frames.empty()) return Status::UnknownImageFormat;
    out.frameDimension = FrameDimensionPage;
    out.pixelFormat = alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    return Status::Ok;
}

Status EncodeTiff(cairo_surface_t* s, float dpiX, float dpiY, std::vector<BYTE>& out)
{
    MemoryFile f;
    f.out = &out;
    TIFF* t = openMemory(f, "w");
    if (!t) return Status::OutOfMemory;
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, dpiX);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, dpiY);
    std::vector<BYTE> row;
    try {
        row.resize(size_t(w) * 4);
    } catch (...) {
        TIFFClose(t);
        return Status::OutOfMemory;
    }
    const unsigned char* px = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    bool ok = true;
    for (int y = 0; ok && y < h; ++y) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(px + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = Unpremultiply(in[x]);
            row[size_t(x) * 4] = BYTE(v >> 16);
            row[size_t(x) * 4 + 1] = BYTE(v >> 8);
            row[size_t(x) * 4 + 2] = BYTE(v);
            row[size_t(x) * 4 + 3] = BYTE(v >> 24);
        }
        ok = TIFFWriteScanline(t, row.data(), uint32_t(y), 0) >= 0;
    }
    ok = ok && TIFFWriteDirectory(t);
    TIFFClose(t);
    return ok ? Status::Ok : Status::Failed;
}

} // namespace Qel::Gdiplus
