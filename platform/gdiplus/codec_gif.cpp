// GIF through giflib, record by record: every frame is composed onto the
// logical screen with its disposal, so each frame of the picture is the full
// image a viewer shows at that moment. Frame delays and the loop count are
// kept as property items.
#include "platform/gdiplus/internal.h"

#include <gif_lib.h>

#include <cstring>
#include <new>
#include <vector>

namespace Qel::Gdiplus {

namespace {

struct GifMemoryReader
{
    const BYTE* data;
    size_t size;
    size_t pos;
};

int readFn(GifFileType* gif, GifByteType* out, int count)
{
    auto* r = static_cast<GifMemoryReader*>(gif->UserData);
    if (count <= 0) return 0;
    const size_t n = std::min(size_t(count), r->size - r->pos);
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
    return int(n);
}

struct Control
{
    int delay = 0;
    int transparent = -1;
    int disposal = 0;
};

// Where a frame starts from: the frame before it (or nothing, for the first),
// with a rectangle cleared by that frame's disposal. Only the rows from top
// to bottom of the source can hold pixels, so only those are copied: the
// cost of a frame follows the data decoded, not the size the file declares.
struct Start
{
    cairo_surface_t* from = nullptr;
    int top = 0, bottom = 0; // rows of `from` that may hold pixels
    int clearLeft = 0, clearTop = 0, clearRight = 0, clearBottom = 0;
};

} // namespace

Status DecodeGif(const BYTE* data, size_t size, DecodedPicture& out)
{
    out.rawFormat = ImageFormatGIF;
    GifMemoryReader reader{data, size, 0};
    int err = 0;
    GifFileType* gif = DGifOpen(&reader, readFn, &err);
    if (!gif) return Status::UnknownImageFormat;
    struct Closer
    {
        GifFileType* g;
        ~Closer()
        {
            int e = 0;
            DGifCloseFile(g, &e);
        }
    } closer{gif};

    UINT cw = UINT(gif->SWidth > 0 ? gif->SWidth : 0), ch = UINT(gif->SHeight > 0 ? gif->SHeight : 0);
    std::vector<GifByteType> line;
    Control control;
    Start start;
    bool first = true;
    bool hasTransparency = false;
    const uint64_t limit = kMaxImagePixels;

    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) break;
            bool netscape = false;
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                control.disposal = (ext[1] >> 2) & 7;
                control.delay = ext[2] | (ext[3] << 8);
                control.transparent = (ext[1] & 1) ? ext[4] : -1;
            } else if (code == APPLICATION_EXT_FUNC_CODE && ext && ext[0] == 11 &&
                       std::memcmp(ext + 1, "NETSCAPE2.0", 11) == 0) {
                netscape = true;
            }
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
                    ext = nullptr;
                    break;
                }
                if (netscape && ext && ext[0] >= 3 && ext[1] == 1)
                    out.loopCount = UINT(ext[2] | (ext[3] << 8));
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) break;
        const GifImageDesc& desc = gif->Image;
        if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0) break;
        if (first) {
            // A logical screen smaller than the first frame: grow it to fit.
            cw = std::max<UINT>(cw, UINT(desc.Left + desc.Width));
            ch = std::max<UINT>(ch, UINT(desc.Top + desc.Height));
            if (!PixelCountAllowed(cw, ch)) return Status::OutOfMemory;
        }
        // Further frames stop at the pixel limit; those decoded so far stay.
        if (uint64_t(out.frames.size() + 1) * cw * ch > limit) break;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || !map->Colors || map->ColorCount <= 0) break;
        try {
            line.resize(size_t(desc.Width));
        } catch (const std::bad_alloc&) {
            break;
        }
        // A new surface is zero (transparent) without being written, so only
        // the rows that hold something cost anything.
        cairo_surface_t* s = out.AddFrame(cw, ch);
        if (!s) return out.frames.empty() ? Status::OutOfMemory : Status::Ok;
        unsigned char* px = cairo_image_surface_get_data(s);
        const size_t stride = size_t(cairo_image_surface_get_stride(s));
        auto row = [&](int64_t y) { return reinterpret_cast<uint32_t*>(px + size_t(y) * stride); };
        int top = start.top, bottom = start.bottom;
        if (start.from) {
            const unsigned char* src = cairo_image_surface_get_data(start.from);
            for (int y = start.top; y < start.bottom; ++y)
                std::memcpy(row(y), src + size_t(y) * stride, size_t(cw) * 4);
            for (int y = std::max(start.clearTop, top); y < std::min(start.clearBottom, bottom); ++y)
                std::memset(row(y) + start.clearLeft, 0, size_t(start.clearRight - start.clearLeft) * 4);
        }
        static const int offsets[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        bool ok = true;
        const int passes = desc.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes && ok; ++pass) {
            const int begin = desc.Interlace ? offsets[pass] : 0, step = desc.Interlace ? steps[pass] : 1;
            for (int y = begin; y < desc.Height; y += step) {
                if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) {
                    ok = false; // a truncated frame keeps the rows it has
                    break;
                }
                const int64_t cy = int64_t(desc.Top) + y;
                if (cy >= int64_t(ch)) continue;
                uint32_t* dst = row(cy);
                bool wrote = false;
                for (int x = 0; x < desc.Width; ++x) {
                    const int64_t cx = int64_t(desc.Left) + x;
                    if (cx >= int64_t(cw)) break;
                    const int index = line[size_t(x)];
                    if (index == control.transparent) {
                        hasTransparency = true;
                        continue;
                    }
                    if (index >= map->ColorCount) continue;
                    const GifColorType& c = map->Colors[index];
                    dst[cx] = 0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
                    wrote = true;
                }
                if (wrote) {
                    if (top == bottom) {
                        top = int(cy);
                        bottom = int(cy) + 1;
                    } else {
                        top = std::min(top, int(cy));
                        bottom = std::max(bottom, int(cy) + 1);
                    }
                }
            }
        }
        cairo_surface_mark_dirty(s);
        out.delays.push_back(UINT(control.delay));
        first = false;
        if (!ok) break;
        // Disposal: what the next frame starts from.
        if (control.disposal == 2) {
            const int64_t right = std::min<int64_t>(int64_t(desc.Left) + desc.Width, cw);
            const int64_t lower = std::min<int64_t>(int64_t(desc.Top) + desc.Height, ch);
            start = {s, top, bottom, 0, 0, 0, 0};
            if (desc.Left < right && desc.Top < lower)
                start = {s, top, bottom, desc.Left, desc.Top, int(right), int(lower)};
        } else if (control.disposal != 3) {
            start = {s, top, bottom, 0, 0, 0, 0};
        } // 3: the next frame starts where this one did
        control = Control();
    }
    if (out.frames.empty()) return Status::UnknownImageFormat;
    out.frameDimension = FrameDimensionTime;
    out.pixelFormat = hasTransparency ? PixelFormat32bppARGB : 0x00030803; // 8-bit indexed
    return Status::Ok;
}

// Encodes through giflib's colour quantiser: one frame, no transparency
// except fully transparent pixels, which get a colour of their own when the
// picture has any.
Status EncodeGif(cairo_surface_t* s, std::vector<BYTE>& out)
{
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    if (w > 65535 || h > 65535) return Status::InvalidArgument;
    const size_t n = size_t(w) * h;
    std::vector<GifByteType> r, g, b, idx;
    std::vector<bool> clear;
    try {
        r.resize(n);
        g.resize(n);
        b.resize(n);
        idx.resize(n);
        clear.resize(n);
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
    const unsigned char* px = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    bool anyClear = false;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(px + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = Unpremultiply(row[x]);
            const size_t i = size_t(y) * w + x;
            r[i] = GifByteType(v >> 16);
            g[i] = GifByteType(v >> 8);
            b[i] = GifByteType(v);
            clear[i] = (v >> 24) < 128;
            anyClear = anyClear || clear[i];
        }
    }
    int colours = anyClear ? 255 : 256;
    GifColorType palette[256] = {};
    if (GifQuantizeBuffer(unsigned(w), unsigned(h), &colours, r.data(), g.data(), b.data(), idx.data(),
                          palette) == GIF_ERROR)
        return Status::Failed;
    const int transparent = anyClear ? colours : -1;
    if (anyClear)
        for (size_t i = 0; i < n; ++i)
            if (clear[i]) idx[i] = GifByteType(transparent);
    int total = anyClear ? colours + 1 : colours;
    int bits = 1;
    while ((1 << bits) < total)
        ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (!map) return Status::OutOfMemory;
    for (int i = 0; i < colours; ++i)
        map->Colors[i] = palette[i];

    auto writeFn = [](GifFileType* gif, const GifByteType* data, int count) -> int {
        auto* o = static_cast<std::vector<BYTE>*>(gif->UserData);
        try {
            o->insert(o->end(), data, data + count);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        return count;
    };
    int err = 0;
    GifFileType* gif = EGifOpen(&out, writeFn, &err);
    if (!gif) {
        GifFreeMapObject(map);
        return Status::OutOfMemory;
    }
    bool ok = EGifPutScreenDesc(gif, w, h, bits, 0, map) != GIF_ERROR;
    if (ok && transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        const size_t len = EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext) != GIF_ERROR;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, idx.data() + size_t(y) * w, w) != GIF_ERROR;
    if (EGifCloseFile(gif, &err) == GIF_ERROR) ok = false;
    GifFreeMapObject(map);
    return ok ? Status::Ok : Status::Failed;
}

} // namespace Qel::Gdiplus
