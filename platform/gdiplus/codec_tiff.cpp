// TIFF through libtiff over memory: every page becomes a frame of the page
// dimension; the resolution is taken from the first page.
#include "platform/base/dynsymbol.h"
#include "platform/gdiplus/internal.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Qel::Gdiplus {

namespace {

// libtiff and the compression libraries it needs (five shared libraries in
// all) are loaded, by the library's fixed system name, the first time a TIFF
// picture is read or written: a start-up without one does not map and
// relocate them. Without the library TIFF pictures are unreadable.
struct TiffApi
{
    // The types come from the tiffio.h declarations through decltype, which is unevaluated, so
    // naming the functions here makes no link-time reference to libtiff. The entries are filled
    // together by Tiff(), and callers get either the full table or null.
    decltype(&::TIFFOpenOptionsAlloc) OpenOptionsAlloc = nullptr;
    decltype(&::TIFFOpenOptionsSetErrorHandlerExtR) OpenOptionsSetErrorHandlerExtR = nullptr;
    decltype(&::TIFFOpenOptionsSetWarningHandlerExtR) OpenOptionsSetWarningHandlerExtR = nullptr;
    decltype(&::TIFFOpenOptionsSetMaxSingleMemAlloc) OpenOptionsSetMaxSingleMemAlloc = nullptr;
    decltype(&::TIFFClientOpenExt) ClientOpenExt = nullptr;
    decltype(&::TIFFOpenOptionsFree) OpenOptionsFree = nullptr;
    decltype(&::TIFFGetField) GetField = nullptr;
    decltype(&::TIFFGetFieldDefaulted) GetFieldDefaulted = nullptr;
    decltype(&::TIFFClose) Close = nullptr;
    decltype(&::TIFFRGBAImageOK) RGBAImageOK = nullptr;
    decltype(&::TIFFReadRGBAImageOriented) ReadRGBAImageOriented = nullptr;
    decltype(&::TIFFReadDirectory) ReadDirectory = nullptr;
    decltype(&::TIFFSetField) SetField = nullptr;
    decltype(&::TIFFDefaultStripSize) DefaultStripSize = nullptr;
    decltype(&::TIFFWriteScanline) WriteScanline = nullptr;
    decltype(&::TIFFWriteDirectory) WriteDirectory = nullptr;
};

// The static local runs the loader once, even with several threads arriving together, and keeps
// its result: a failed load is remembered as null and not tried again, so callers must test the
// pointer each time.
const TiffApi* Tiff()
{
    static const TiffApi* const api = []() -> const TiffApi* {
        void* module = ::dlopen("libtiff.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!module) return nullptr;
        static TiffApi loaded;
        // The chain stops at the first symbol that cannot be found. The pointers loaded before it
        // would dangle after the dlclose below, which is why null is returned then and not the
        // half-filled table.
        const bool complete =
            QelLoadSymbol(module, "TIFFOpenOptionsAlloc", loaded.OpenOptionsAlloc) &&
            QelLoadSymbol(module, "TIFFOpenOptionsSetErrorHandlerExtR",
                          loaded.OpenOptionsSetErrorHandlerExtR) &&
            QelLoadSymbol(module, "TIFFOpenOptionsSetWarningHandlerExtR",
                          loaded.OpenOptionsSetWarningHandlerExtR) &&
            QelLoadSymbol(module, "TIFFOpenOptionsSetMaxSingleMemAlloc",
                          loaded.OpenOptionsSetMaxSingleMemAlloc) &&
            QelLoadSymbol(module, "TIFFClientOpenExt", loaded.ClientOpenExt) &&
            QelLoadSymbol(module, "TIFFOpenOptionsFree", loaded.OpenOptionsFree) &&
            QelLoadSymbol(module, "TIFFGetField", loaded.GetField) &&
            QelLoadSymbol(module, "TIFFGetFieldDefaulted", loaded.GetFieldDefaulted) &&
            QelLoadSymbol(module, "TIFFClose", loaded.Close) &&
            QelLoadSymbol(module, "TIFFRGBAImageOK", loaded.RGBAImageOK) &&
            QelLoadSymbol(module, "TIFFReadRGBAImageOriented", loaded.ReadRGBAImageOriented) &&
            QelLoadSymbol(module, "TIFFReadDirectory", loaded.ReadDirectory) &&
            QelLoadSymbol(module, "TIFFSetField", loaded.SetField) &&
            QelLoadSymbol(module, "TIFFDefaultStripSize", loaded.DefaultStripSize) &&
            QelLoadSymbol(module, "TIFFWriteScanline", loaded.WriteScanline) &&
            QelLoadSymbol(module, "TIFFWriteDirectory", loaded.WriteDirectory);
        if (!complete) {
            ::dlclose(module);
            return nullptr;
        }
        // The library stays loaded for the rest of the run.
        return &loaded;
    }();
    return api;
}

// Memory file for libtiff: reads from fixed bytes or writes into a vector.
struct MemoryFile
{
    // When set, this selects the reading mode in the callbacks and `size` is its length; the bytes
    // are borrowed. When null, the callbacks work on `out`.
    const BYTE* data = nullptr;
    size_t size = 0;
    std::vector<BYTE>* out = nullptr;
    // The next byte to read or write. It may lie past the end: a read there gives 0 bytes, and a
    // write there first grows the vector, filling the gap with zeros.
    uint64_t pos = 0;
};

// A request reaching past the end gives a short count, and one at or after the end gives 0,
// leaving libtiff to treat the data as truncated. While writing, it reads back what is already in
// the vector.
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
    // Writes may land inside bytes already written, so the vector grows only when the end passes
    // its size: with 100 bytes held, 20 written at 90 end at 110 and grow it by 10. Output is
    // capped at 2 GiB.
    const uint64_t end = f->pos + uint64_t(n);
    if (end > (1ull << 31)) return -1;
    // The exception is turned into an error return here, since it must not travel through
    // libtiff's C frames.
    try {
        if (f->out->size() < end) f->out->resize(size_t(end));
    } catch (const std::bad_alloc&) {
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
    // toff_t is unsigned. An absolute offset is clamped before the cast so that a huge one cannot
    // turn negative, while a relative one is cast as it is, so that a backward move such as -8
    // regains its sign. With both terms held to about 2^40, the sum below cannot overflow.
    const int64_t delta = whence == SEEK_SET ? int64_t(std::min<toff_t>(off, toff_t(1) << 40)) : int64_t(off);
    if (delta > (int64_t(1) << 40) || delta < -(int64_t(1) << 40)) return toff_t(-1);
    const int64_t target = base + delta;
    if (target < 0 || target > (int64_t(1) << 40)) return toff_t(-1);
    f->pos = uint64_t(target);
    return f->pos;
}

int closeProc(thandle_t)
{
    // Nothing to release: the MemoryFile lives on the stack of the decoder or encoder, and the
    // bytes belong to their caller.
    return 0;
}
toff_t sizeProc(thandle_t h)
{
    auto* f = static_cast<MemoryFile*>(h);
    return f->data ? f->size : f->out->size();
}
int mapProc(thandle_t, void**, toff_t*)
{
    // Zero says the file cannot be mapped, so libtiff goes through readProc.
    return 0;
}
void unmapProc(thandle_t, void*, toff_t) {}
int quiet(TIFF*, void*, const char*, const char*, va_list)
{
    // Nonzero marks the message as handled, which keeps libtiff from passing it on to its global
    // handler.
    return 1;
}

// The returned TIFF keeps a pointer to `f`, so `f` must outlive the TIFFClose, which may still
// call the callbacks.
TIFF* openMemory(const TiffApi& tiff, MemoryFile& f, const char* mode)
{
    TIFFOpenOptions* opts = tiff.OpenOptionsAlloc();
    if (!opts) return nullptr;
    tiff.OpenOptionsSetErrorHandlerExtR(opts, quiet, nullptr);
    tiff.OpenOptionsSetWarningHandlerExtR(opts, quiet, nullptr);
    // Room for the largest allowed picture at 4 bytes a pixel plus a little over; a damaged file
    // asking for a larger single block gets a failed allocation.
    tiff.OpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(kMaxImagePixels) * 4 + 4096);
    TIFF* t = tiff.ClientOpenExt("memory", mode, &f, readProc, writeProc, seekProc, closeProc, sizeProc,
                                 mapProc, unmapProc, opts);
    // libtiff copies the options while opening, so they can go whether or not the open succeeded.
    tiff.OpenOptionsFree(opts);
    return t;
}

// Gives dots per inch, or 0 when the value is not a positive finite number or the unit is neither
// inch nor centimetre. Centimetre values are rounded to hundredths: 118.11 per cm times 254 is
// 29999.94, rounded to 30000, giving 300.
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
    const TiffApi* api = Tiff();
    if (!api) return Status::UnknownImageFormat;
    const TiffApi& tiff = *api;
    MemoryFile f;
    f.data = data;
    f.size = size;
    TIFF* t = openMemory(tiff, f, "rm");
    if (!t) return Status::UnknownImageFormat;
    uint64_t pixels = 0;
    UINT width0 = 0, height0 = 0;
    bool alpha = false;
    // Opening has already read the first directory, so the loop body runs before the first
    // ReadDirectory. A `continue` jumps to that call and so moves on to the next page. Trouble on
    // the first page fails the whole file; on a later one the page is skipped or the reading ends,
    // keeping the frames so far.
    do {
        uint32_t w = 0, h = 0;
        if (!tiff.GetField(t, TIFFTAG_IMAGEWIDTH, &w) || !tiff.GetField(t, TIFFTAG_IMAGELENGTH, &h)) break;
        if (!PixelCountAllowed(w, h)) {
            if (out.frames.empty()) {
                tiff.Close(t);
                return Status::OutOfMemory;
            }
            break;
        }
        // Pages of another size than the first are skipped: frames share one size.
        if (!out.frames.empty() && (w != width0 || h != height0)) continue;
        // The pixel limit holds for all the frames together, not just for each page.
        if (pixels + uint64_t(w) * h > kMaxImagePixels) break;
        char message[1024] = {};
        if (!tiff.RGBAImageOK(t, message)) {
            if (out.frames.empty()) {
                tiff.Close(t);
                return Status::UnknownImageFormat;
            }
            continue;
        }
        cairo_surface_t* s = out.AddFrame(w, h);
        if (!s) break;
        // libtiff writes w * h packed pixels with no row padding, so it can fill the surface
        // directly only if the stride is exactly 4 bytes a pixel. The last argument, 0, lets it
        // carry on past damaged data.
        if (cairo_image_surface_get_stride(s) != int(w) * 4 ||
            !tiff.ReadRGBAImageOriented(t, w, h, reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)),
                                        ORIENTATION_TOPLEFT, 0)) {
            // The frame leaves the list before its surface is destroyed, so that `out` does not
            // keep a dead surface.
            out.frames.pop_back();
            cairo_surface_destroy(s);
            if (out.frames.empty()) {
                tiff.Close(t);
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
            // For example 0x80FF4020 has alpha 0x80, red 0x20, green 0x40 and blue 0xFF; blue is
            // cut to 0x80 and the pixel becomes 0x80204080.
            const uint32_t v = px[i], a = v >> 24;
            const uint32_t r = std::min(v & 0xFF, a), g = std::min((v >> 8) & 0xFF, a),
                           b = std::min((v >> 16) & 0xFF, a);
            px[i] = (a << 24) | (r << 16) | (g << 8) | b;
        }
        cairo_surface_mark_dirty(s);
        // The first frame sets the size later pages must match, the resolution, and whether the
        // whole picture is reported as having alpha. The resolution is left untouched unless both
        // axes are present.
        if (out.frames.size() == 1) {
            width0 = w;
            height0 = h;
            float xr = 0, yr = 0;
            uint16_t unit = RESUNIT_INCH;
            tiff.GetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
            if (tiff.GetField(t, TIFFTAG_XRESOLUTION, &xr) && tiff.GetField(t, TIFFTAG_YRESOLUTION, &yr)) {
                out.dpiX = dpiOf(xr, unit);
                out.dpiY = dpiOf(yr, unit);
            }
            uint16_t extra = 0;
            uint16_t* kinds = nullptr;
            alpha = tiff.GetField(t, TIFFTAG_EXTRASAMPLES, &extra, &kinds) && extra > 0;
        }
        pixels += uint64_t(w) * h;
    } while (tiff.ReadDirectory(t));
    tiff.Close(t);
    if (out.frames.empty()) return Status::UnknownImageFormat;
    out.frameDimension = FrameDimensionPage;
    out.pixelFormat = alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    return Status::Ok;
}

// The surface's premultiplied pixels are written as one LZW page of straight-alpha RGBA. After a
// failure `out` may hold part of a file.
Status EncodeTiff(cairo_surface_t* s, float dpiX, float dpiY, std::vector<BYTE>& out)
{
    const TiffApi* api = Tiff();
    if (!api) return Status::Failed;
    const TiffApi& tiff = *api;
    MemoryFile f;
    f.out = &out;
    TIFF* t = openMemory(tiff, f, "w");
    if (!t) return Status::OutOfMemory;
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    tiff.SetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    tiff.SetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    tiff.SetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    tiff.SetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    tiff.SetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    tiff.SetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    tiff.SetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    tiff.SetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The default strip size is worked out from the width, sample and layout fields, so those must
    // be set before this.
    tiff.SetField(t, TIFFTAG_ROWSPERSTRIP, tiff.DefaultStripSize(t, 0));
    tiff.SetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    tiff.SetField(t, TIFFTAG_XRESOLUTION, dpiX);
    tiff.SetField(t, TIFFTAG_YRESOLUTION, dpiY);
    std::vector<BYTE> row;
    try {
        row.resize(size_t(w) * 4);
    } catch (const std::bad_alloc&) {
        tiff.Close(t);
        return Status::OutOfMemory;
    }
    const unsigned char* px = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    bool ok = true;
    for (int y = 0; ok && y < h; ++y) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(px + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = Unpremultiply(in[x]);
            // Bytes are placed by shifts, in R, G, B, A order whatever the machine's byte order:
            // 0x80FF4020 becomes FF 40 20 80.
            row[size_t(x) * 4] = BYTE(v >> 16);
            row[size_t(x) * 4 + 1] = BYTE(v >> 8);
            row[size_t(x) * 4 + 2] = BYTE(v);
            row[size_t(x) * 4 + 3] = BYTE(v >> 24);
        }
        ok = tiff.WriteScanline(t, row.data(), uint32_t(y), 0) >= 0;
    }
    // Writing the directory also flushes the last strip, so a failed write can first show up here.
    ok = ok && tiff.WriteDirectory(t);
    tiff.Close(t);
    return ok ? Status::Ok : Status::Failed;
}

} // namespace Qel::Gdiplus
