#include "ruzu/modes/ruzucursor.h"

#include "platform/base/convert.h"
#include "platform/base/readfile.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

namespace Stsa {

namespace RuzuCursorImpl {

using namespace Qel::Gdiplus;

// Cursor files are small: anything larger is no cursor file.
constexpr size_t kMaxCursorFile = 16u << 20;
// The largest pointer the window layer makes, on either side.
constexpr uint32_t kMaxPointerSide = 1024;
// The limits of an animated cursor: frames and steps kept, and the time a
// step shows (a rate of 0 jiffies takes the default).
constexpr size_t kMaxAniFrames = 256;
constexpr size_t kMaxAniSteps = 4096;
constexpr uint32_t kMinAniStepMs = 16;
constexpr uint32_t kMaxAniStepMs = 60000;
constexpr uint32_t kDefaultAniStepMs = 100;

uint32_t BigEndian16(const BYTE* p)
{
    return uint32_t(p[0]) << 8 | p[1];
}

uint32_t BigEndian32(const BYTE* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t Little16(const BYTE* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t Little32(const BYTE* p)
{
    return Little16(p) | Little16(p + 2) << 16;
}

// The size a GIF file's header declares: its logical screen, grown to the
// first frame's rectangle (as the decoder grows it).
bool DeclaredGifSize(const BYTE* data, size_t size, uint32_t& width, uint32_t& height)
{
    if (size < 13) return false;
    width = Little16(data + 6);
    height = Little16(data + 8);
    size_t pos = 13;
    if (data[10] & 0x80) pos += size_t(3) << ((data[10] & 7) + 1);
    while (pos < size) {
        if (data[pos] == 0x21) { // an extension: its label, then sub-blocks up to an empty one
            pos += 2;
            while (pos < size && data[pos] != 0)
                pos += size_t(data[pos]) + 1;
            ++pos;
        } else if (data[pos] == 0x2C) {
            if (size - pos < 9) break;
            width = std::max(width, Little16(data + pos + 1) + Little16(data + pos + 5));
            height = std::max(height, Little16(data + pos + 3) + Little16(data + pos + 7));
            break;
        } else {
            break;
        }
    }
    return true;
}

// The size in the first frame header (SOFn) of a JPEG file.
bool DeclaredJpegSize(const BYTE* data, size_t size, uint32_t& width, uint32_t& height)
{
    size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF) return false;
        const BYTE marker = data[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // no length
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false; // end, or scan data before any frame
        const size_t length = BigEndian16(data + pos + 2);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (length < 7 || pos + 9 > size) return false;
            height = BigEndian16(data + pos + 5);
            width = BigEndian16(data + pos + 7);
            return true;
        }
        pos += 2 + length;
    }
    return false;
}

// ImageWidth and ImageLength of the first directory of a TIFF file.
bool DeclaredTiffSize(const BYTE* data, size_t size, uint32_t& width, uint32_t& height)
{
    const bool big = data[0] == 'M';
    auto u16 = [&](size_t at) { return big ? BigEndian16(data + at) : Little16(data + at); };
    auto u32 = [&](size_t at) { return big ? BigEndian32(data + at) : Little32(data + at); };
    if (size < 8) return false;
    const size_t directory = u32(4);
    if (directory > size || size - directory < 2) return false;
    const size_t count = u16(directory);
    bool haveWidth = false, haveHeight = false;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = directory + 2 + 12 * i;
        if (entry > size || size - entry < 12) break;
        const uint32_t tag = u16(entry), type = u16(entry + 2);
        if ((tag != 256 && tag != 257) || (type != 3 && type != 4)) continue;
        const uint32_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
        (tag == 256 ? width : height) = value;
        (tag == 256 ? haveWidth : haveHeight) = true;
    }
    return haveWidth && haveHeight;
}

// The pixel size a picture file's header declares, before anything is
// decoded (PNG, GIF, BMP, JPEG, TIFF); false for other formats and for a
// header that is cut short (the decoder then has the last word).
bool DeclaredPictureSize(const BYTE* data, size_t size, uint32_t& width, uint32_t& height)
{
    auto startsWith = [&](const char* magic, size_t length) {
        return size >= length && std::memcmp(data, magic, length) == 0;
    };
    if (startsWith("\x89PNG\r\n\x1a\n", 8)) {
        if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
        width = BigEndian32(data + 16);
        height = BigEndian32(data + 20);
        return true;
    }
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6)) return DeclaredGifSize(data, size, width, height);
    if (startsWith("BM", 2)) {
        if (size < 26) return false;
        if (Little32(data + 14) == 12) {
            width = Little16(data + 18);
            height = Little16(data + 20);
        } else {
            const auto w = int32_t(Little32(data + 18)), h = int32_t(Little32(data + 22));
            width = w < 0 ? 0u - uint32_t(w) : uint32_t(w);
            height = h < 0 ? 0u - uint32_t(h) : uint32_t(h);
        }
        return true;
    }
    if (startsWith("\xFF\xD8\xFF", 3)) return DeclaredJpegSize(data, size, width, height);
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4)) return DeclaredTiffSize(data, size, width, height);
    return false;
}

// Whether a picture of the size makes a pointer at the zoom: neither side
// over the largest pointer, at its own size nor zoomed (sides cut to whole
// pixels, as Build cuts them).
bool FitsPointer(uint32_t width, uint32_t height, float zoom)
{
    return width <= kMaxPointerSide && height <= kMaxPointerSide &&
           float(width) * zoom < float(kMaxPointerSide + 1) &&
           float(height) * zoom < float(kMaxPointerSide + 1);
}

// The picture of the file at its own size. With a zoom, a picture that
// would not fit a pointer at its own size or at that zoom is refused by the
// size its header declares, before it is decoded (a small file may declare
// a frame of millions of pixels), and again by its decoded size.
std::unique_ptr<Bitmap> LoadPicture(const CQelStringW& path, std::optional<float> zoom = std::nullopt)
{
    if (path.IsEmpty()) return nullptr;
    std::vector<BYTE> bytes;
    if (FAILED(QelReadRegularFile(QelUtf16ToUtf8(path.GetString()), kMaxCursorFile, bytes)) || bytes.empty())
        return nullptr;
    uint32_t declaredWidth = 0, declaredHeight = 0;
    if (zoom && DeclaredPictureSize(bytes.data(), bytes.size(), declaredWidth, declaredHeight) &&
        !FitsPointer(declaredWidth, declaredHeight, *zoom))
        return nullptr;
    std::unique_ptr<Image> image(Image::FromMemory(bytes.data(), bytes.size()));
    if (!image || image->GetWidth() == 0 || image->GetHeight() == 0) return nullptr;
    if (zoom && !FitsPointer(image->GetWidth(), image->GetHeight(), *zoom)) return nullptr;
    auto bitmap = std::make_unique<Bitmap>(INT(image->GetWidth()), INT(image->GetHeight()));
    if (bitmap->GetLastStatus() != Status::Ok) return nullptr;
    std::unique_ptr<Graphics> g(Graphics::FromImage(bitmap.get()));
    if (!g) return nullptr;
    g->SetCompositingMode(CompositingMode::SourceCopy);
    g->DrawImage(image.get(), RectF{0, 0, float(image->GetWidth()), float(image->GetHeight())});
    return bitmap;
}

// The picture drawn stretched into a new bitmap of the size.
std::unique_ptr<Bitmap> Resized(Bitmap& picture, int width, int height)
{
    if (width <= 0 || height <= 0) return nullptr;
    auto bitmap = std::make_unique<Bitmap>(INT(width), INT(height));
    if (bitmap->GetLastStatus() != Status::Ok) return nullptr;
    std::unique_ptr<Graphics> g(Graphics::FromImage(bitmap.get()));
    if (!g) return nullptr;
    g->SetSmoothingMode(SmoothingMode::AntiAlias);
    g->SetInterpolationMode(InterpolationMode::HighQualityBicubic);
    g->DrawImage(&picture, RectF{0, 0, float(width), float(height)},
                 RectF{0, 0, float(picture.GetWidth()), float(picture.GetHeight())}, Unit::Pixel);
    return bitmap;
}

std::vector<DWORD> StraightPixels(Bitmap& bitmap)
{
    std::vector<DWORD> pixels;
    BitmapData data;
    const Rect all{0, 0, INT(bitmap.GetWidth()), INT(bitmap.GetHeight())};
    if (bitmap.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &data) != Status::Ok) return pixels;
    pixels.resize(size_t(data.Width) * data.Height);
    for (UINT y = 0; y < data.Height; ++y)
        std::memcpy(&pixels[size_t(y) * data.Width],
                    static_cast<const BYTE*>(data.Scan0) + size_t(y) * size_t(data.Stride),
                    size_t(data.Width) * 4);
    bitmap.UnlockBits(&data);
    return pixels;
}

LONG RoundHalfAway(float value)
{
    return LONG(std::lround(value));
}

// Makes the pointer from the picture at its size: scaled by the zoom
// (sides cut to whole pixels), the hot spot scaled and rounded.
std::unique_ptr<CZorRuzuZoomImageCursor> Build(std::unique_ptr<Bitmap> picture, const CQelStringW& path,
                                               UINT hotX, UINT hotY, float zoom)
{
    HCURSOR handle = nullptr;
    if (picture && zoom > 0.0f && std::isfinite(zoom)) {
        std::unique_ptr<Bitmap> scaled;
        Bitmap* shown = picture.get();
        if (!FitsPointer(picture->GetWidth(), picture->GetHeight(), zoom)) {
            shown = nullptr; // no pointer this large: nothing is resampled
        } else if (zoom != 1.0f) {
            scaled = Resized(*picture, int(float(picture->GetWidth()) * zoom),
                             int(float(picture->GetHeight()) * zoom));
            shown = scaled.get();
        }
        if (shown) {
            const std::vector<DWORD> pixels = StraightPixels(*shown);
            if (!pixels.empty())
                handle = QelCreateCursorFromPixels(INT(shown->GetWidth()), INT(shown->GetHeight()),
                                                   pixels.data(), int(RoundHalfAway(float(hotX) * zoom)),
                                                   int(RoundHalfAway(float(hotY) * zoom)));
        }
    }
    return std::make_unique<CZorRuzuZoomImageCursor>(handle, std::move(picture), path, hotX, hotY);
}

uint16_t U16(const BYTE* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t U32(const BYTE* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A device-independent bitmap of an icon or cursor entry: the colour rows
// then the 1-bit mask, both bottom-up, the header giving twice the height.
bool ReadDibEntry(const BYTE* data, size_t size, RuzuCursorPicture* out)
{
    if (size < 40) return false;
    const uint32_t headerSize = U32(data);
    const auto width = int32_t(U32(data + 4));
    const auto doubled = int32_t(U32(data + 8));
    const int bits = U16(data + 14);
    const uint32_t compression = U32(data + 16);
    uint32_t used = U32(data + 32);
    if (headerSize < 40 || headerSize > size || width <= 0 || width > 1024 || doubled <= 1 ||
        doubled > 2048 || compression != 0)
        return false;
    const int height = doubled / 2;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    if (bits <= 8 && (used == 0 || used > (1u << bits))) used = 1u << bits;
    if (bits > 8) used = 0;
    const size_t palette = headerSize;
    const size_t pixels = palette + size_t(used) * 4;
    const size_t colourStride = (size_t(width) * size_t(bits) + 31) / 32 * 4;
    const size_t maskStride = (size_t(width) + 31) / 32 * 4;
    const size_t mask = pixels + colourStride * size_t(height);
    if (mask > size) return false;
    const bool hasMask = mask + maskStride * size_t(height) <= size;
    out->width = width;
    out->height = height;
    out->argb.assign(size_t(width) * size_t(height), 0);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const BYTE* row = data + pixels + colourStride * size_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            DWORD argb = 0;
            if (bits == 32) {
                const BYTE* p = row + size_t(x) * 4;
                argb = DWORD(p[3]) << 24 | DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
                anyAlpha = anyAlpha || p[3] != 0;
            } else if (bits == 24) {
                const BYTE* p = row + size_t(x) * 3;
                argb = 0xFF000000u | DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
            } else {
                const size_t bit = size_t(x) * size_t(bits);
                const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                const BYTE* p = data + palette + size_t(index < used ? index : 0) * 4;
                argb = 0xFF000000u | DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
            }
            out->argb[size_t(y) * size_t(width) + size_t(x)] = argb;
        }
    }
    // Without alpha of its own, the mask says which pixels are transparent.
    if (bits == 32 && anyAlpha) return true;
    for (int y = 0; y < height; ++y) {
        const BYTE* row = hasMask ? data + mask + maskStride * size_t(height - 1 - y) : nullptr;
        for (int x = 0; x < width; ++x) {
            DWORD& p = out->argb[size_t(y) * size_t(width) + size_t(x)];
            const bool transparent = row && (row[x / 8] >> (7 - x % 8) & 1);
            p = transparent ? 0 : (p | 0xFF000000u);
        }
    }
    return true;
}

// The first entry of an icon or cursor file's bytes.
bool ReadIconFile(const BYTE* data, size_t size, RuzuCursorPicture* out)
{
    if (size < 6 + 16 || U16(data) != 0 || (U16(data + 2) != 1 && U16(data + 2) != 2) || U16(data + 4) == 0)
        return false;
    const BYTE* entry = data + 6;
    const bool cursor = U16(data + 2) == 2;
    const uint32_t length = U32(entry + 8);
    const uint32_t offset = U32(entry + 12);
    if (offset > size || length > size - offset || length == 0) return false;
    const BYTE* image = data + offset;
    bool read = false;
    if (length >= 8 && std::memcmp(image, "\x89PNG\r\n\x1a\n", 8) == 0) {
        std::unique_ptr<Image> png(Image::FromMemory(image, length));
        auto* bitmap = dynamic_cast<Bitmap*>(png.get());
        if (bitmap && bitmap->GetWidth() > 0 && bitmap->GetWidth() <= 1024 && bitmap->GetHeight() <= 1024) {
            out->width = int(bitmap->GetWidth());
            out->height = int(bitmap->GetHeight());
            out->argb = StraightPixels(*bitmap);
            read = !out->argb.empty();
        }
    } else {
        read = ReadDibEntry(image, length, out);
    }
    if (!read) return false;
    out->hotSpot = cursor ? POINT{U16(entry + 4), U16(entry + 6)} : POINT{0, 0};
    if (out->hotSpot.x >= out->width) out->hotSpot.x = out->width - 1;
    if (out->hotSpot.y >= out->height) out->hotSpot.y = out->height - 1;
    return true;
}

// The chunks of a RIFF "ACON" file: every "icon" chunk (inside its "fram"
// list) up to the frame limit, the header's default rate, and the "rate"
// and "seq " lists. With firstOnly the walk ends at the first picture.
bool ReadAniFile(const BYTE* data, size_t size, RuzuAniCursorFrames* out, bool firstOnly)
{
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "ACON", 4) != 0) return false;
    const size_t end = std::min<size_t>(size, size_t(U32(data + 4)) + 8);
    size_t pos = 12;
    int depth = 0;
    uint32_t defaultRate = 0;
    std::vector<uint32_t> rates, sequence;
    auto readList = [](const BYTE* chunk, size_t length, std::vector<uint32_t>& list) {
        const size_t count = std::min<size_t>(length / 4, kMaxAniSteps);
        for (size_t i = 0; i < count; ++i)
            list.push_back(U32(chunk + 8 + 4 * i));
    };
    while (pos + 8 <= end && depth < 64) {
        const BYTE* chunk = data + pos;
        const size_t length = U32(chunk + 4);
        if (std::memcmp(chunk, "LIST", 4) == 0 && length >= 4) {
            // Into the list: its chunks follow its type.
            pos += 12;
            ++depth;
            continue;
        }
        if (length > end - pos - 8) break;
        if (std::memcmp(chunk, "icon", 4) == 0 && out->frames.size() < kMaxAniFrames) {
            RuzuCursorPicture picture;
            if (ReadIconFile(chunk + 8, length, &picture)) {
                out->frames.push_back(std::move(picture));
                if (firstOnly) return true;
            }
        } else if (std::memcmp(chunk, "anih", 4) == 0 && length >= 36) {
            defaultRate = U32(chunk + 8 + 28);
        } else if (std::memcmp(chunk, "rate", 4) == 0) {
            readList(chunk, length, rates);
        } else if (std::memcmp(chunk, "seq ", 4) == 0) {
            readList(chunk, length, sequence);
        }
        pos += 8 + length + (length & 1);
    }
    if (out->frames.empty()) return false;
    // The steps: the sequence's frames (in frame order without one), each
    // for its own rate or the header's, in jiffies of 1/60 s.
    const size_t steps = sequence.empty() ? out->frames.size() : sequence.size();
    for (size_t i = 0; i < steps; ++i) {
        const uint32_t frame = sequence.empty() ? uint32_t(i) : sequence[i];
        if (frame >= out->frames.size()) continue;
        const uint32_t jiffies = i < rates.size() && rates[i] ? rates[i] : defaultRate;
        const uint32_t ms = jiffies
                                ? uint32_t(std::min<uint64_t>(uint64_t(jiffies) * 1000 / 60, kMaxAniStepMs))
                                : kDefaultAniStepMs;
        out->steps.push_back({int(frame), std::max(ms, kMinAniStepMs)});
    }
    return !out->steps.empty();
}

} // namespace RuzuCursorImpl

CZorRuzuZoomImageCursor::CZorRuzuZoomImageCursor(HCURSOR cursor,
                                                 std::unique_ptr<Qel::Gdiplus::Bitmap> picture,
                                                 const CQelStringW& path, UINT hotX, UINT hotY)
    : CZorRuzuCursor(cursor), m_picture(std::move(picture)), m_path(path), m_hotX(hotX), m_hotY(hotY)
{}

CZorRuzuZoomImageCursor::~CZorRuzuZoomImageCursor()
{
    if (GetCursor()) QelDestroyCursor(GetCursor());
}

std::unique_ptr<CZorRuzuZoomImageCursor> MakeZoomImageCursor(const CQelStringW& path, UINT hotX, UINT hotY,
                                                             float zoom)
{
    return RuzuCursorImpl::Build(RuzuCursorImpl::LoadPicture(path, zoom), path, hotX, hotY, zoom);
}

std::unique_ptr<CZorRuzuZoomImageCursor>
MakeSizedZoomImageCursor(const CQelStringW& path, UINT hotX, UINT hotY, int width, int height, float zoom)
{
    using namespace RuzuCursorImpl;
    // The pointer is made at the given size: a size it cannot have leaves
    // the picture unread.
    if (width <= 0 || height <= 0 || !FitsPointer(uint32_t(width), uint32_t(height), zoom))
        return Build(nullptr, path, hotX, hotY, zoom);
    std::unique_ptr<Bitmap> picture = LoadPicture(path);
    if (picture && (int(picture->GetWidth()) != width || int(picture->GetHeight()) != height))
        picture = Resized(*picture, width, height);
    return Build(std::move(picture), path, hotX, hotY, zoom);
}

std::unique_ptr<CZorRuzuZoomImageCursor> RemakeZoomImageCursor(const CZorRuzuZoomImageCursor& cursor,
                                                               float zoom)
{
    const Qel::Gdiplus::Bitmap* old = cursor.GetPicture();
    if (!old) return MakeZoomImageCursor(cursor.GetPath(), cursor.GetHotX(), cursor.GetHotY(), zoom);
    return MakeSizedZoomImageCursor(cursor.GetPath(), cursor.GetHotX(), cursor.GetHotY(),
                                    int(old->GetWidth()), int(old->GetHeight()), zoom);
}

CZorRuzuAniCursor::CZorRuzuAniCursor(std::vector<HCURSOR> frames, std::vector<RuzuAniCursorStep> steps)
    : m_frames(std::move(frames)), m_steps(std::move(steps))
{
    // Every step names a frame that exists.
    std::vector<RuzuAniCursorStep> kept;
    for (const RuzuAniCursorStep& step : m_steps)
        if (step.frame >= 0 && size_t(step.frame) < m_frames.size() && m_frames[size_t(step.frame)])
            kept.push_back(step);
    m_steps = std::move(kept);
}

CZorRuzuAniCursor::~CZorRuzuAniCursor()
{
    m_timer.Stop();
    for (HCURSOR frame : m_frames)
        if (frame) QelDestroyCursor(frame);
}

HCURSOR CZorRuzuAniCursor::GetCursor() const
{
    if (!m_steps.empty()) return m_frames[size_t(m_steps[m_step].frame)];
    return m_frames.empty() ? nullptr : m_frames.front();
}

void CZorRuzuAniCursor::Animate(HWND window)
{
    m_window = window;
    m_timer.Stop();
    if (!window || m_steps.size() < 2) return;
    m_timer.Start(1, UINT(m_steps[m_step].milliseconds), &CZorRuzuAniCursor::OnTick, this);
}

void CZorRuzuAniCursor::Step()
{
    if (m_steps.empty()) return;
    const HCURSOR before = GetCursor();
    m_step = (m_step + 1) % m_steps.size();
    // The window shows the next picture only while it shows this pointer
    // (not while it is hidden or another tool's pointer stands there).
    if (m_window && IsWindow(m_window) && QelGetWindowCursor(m_window) == before)
        QelSetWindowCursor(m_window, GetCursor());
}

void CZorRuzuAniCursor::OnTick(void* context, UINT_PTR)
{
    auto* self = static_cast<CZorRuzuAniCursor*>(context);
    if (!self->m_window || !IsWindow(self->m_window)) {
        self->m_timer.Stop();
        return;
    }
    self->Step();
    // Each picture shows for its own time.
    self->m_timer.Start(1, UINT(self->m_steps[self->m_step].milliseconds), &CZorRuzuAniCursor::OnTick, self);
}

bool ReadCursorFrames(const BYTE* data, size_t size, RuzuAniCursorFrames* frames)
{
    if (!data || !frames) return false;
    RuzuAniCursorFrames read;
    bool ok = RuzuCursorImpl::ReadAniFile(data, size, &read, false);
    if (!ok) {
        // A plain cursor or icon file: one picture that stays.
        read = RuzuAniCursorFrames{};
        RuzuCursorPicture picture;
        ok = RuzuCursorImpl::ReadIconFile(data, size, &picture);
        if (ok) {
            read.frames.push_back(std::move(picture));
            read.steps.push_back({0, RuzuCursorImpl::kDefaultAniStepMs});
        }
    }
    if (ok) *frames = std::move(read);
    return ok;
}

bool ReadFirstCursorPicture(const BYTE* data, size_t size, RuzuCursorPicture* picture)
{
    if (!data || !picture) return false;
    RuzuAniCursorFrames read;
    bool ok = RuzuCursorImpl::ReadAniFile(data, size, &read, true);
    if (ok) {
        *picture = std::move(read.frames.front());
        return true;
    }
    RuzuCursorPicture single;
    ok = RuzuCursorImpl::ReadIconFile(data, size, &single);
    if (ok) *picture = std::move(single);
    return ok;
}

std::unique_ptr<CZorRuzuAniCursor> LoadRuzuAniCursor(const CQelStringW& path, HWND window)
{
    std::vector<BYTE> bytes;
    if (FAILED(QelReadRegularFile(QelUtf16ToUtf8(path.GetString()), RuzuCursorImpl::kMaxCursorFile, bytes)))
        bytes.clear();
    RuzuAniCursorFrames read;
    std::vector<HCURSOR> frames;
    if (ReadCursorFrames(bytes.data(), bytes.size(), &read))
        for (const RuzuCursorPicture& picture : read.frames)
            frames.push_back(QelCreateCursorFromPixels(picture.width, picture.height, picture.argb.data(),
                                                       int(picture.hotSpot.x), int(picture.hotSpot.y)));
    auto cursor = std::make_unique<CZorRuzuAniCursor>(std::move(frames), std::move(read.steps));
    cursor->Animate(window);
    return cursor;
}

CZorRuzuArrowAutoHide::CZorRuzuArrowAutoHide(IZorRuzuStateEditorView* view, int mode,
                                             IZorRuzuArrowAutoHideSite* site)
    : m_view(view), m_mode(mode), m_site(site)
{}

void CZorRuzuArrowAutoHide::SetShown(bool shown)
{
    if (m_shown == shown) return;
    m_shown = shown;
    if (m_site) m_site->RuzuPointer(shown);
}

void CZorRuzuArrowAutoHide::StartAutoHide()
{
    if (!m_view || !m_view->GetEditorWindow()) return;
    m_mode = 0;
    SetShown(true);
    POINT where{};
    if (m_view->GetPointerClientPos(&where)) OnPointerMove(where);
}

void CZorRuzuArrowAutoHide::OnPointerMove(POINT client)
{
    if (m_mode != 0) return;
    if (client.x == m_last.x && client.y == m_last.y) return;
    m_last = client;
    SetShown(true);
    if (m_view) {
        m_view->StopEditorTimer(kRuzuAutoHideTimer);
        m_view->StartEditorTimer(kRuzuAutoHideTimer, kRuzuAutoHideDelay);
    }
}

void CZorRuzuArrowAutoHide::OnAutoHideTimer()
{
    if (m_mode != 0 && m_view) m_view->StopEditorTimer(kRuzuAutoHideTimer);
    POINT where{};
    if (!m_view || !m_view->GetEditorWindow() || !m_view->GetPointerClientPos(&where)) where = POINT{};
    if (where.x != m_last.x || where.y != m_last.y) return;
    SetShown(false);
    if (m_view) m_view->StopEditorTimer(kRuzuAutoHideTimer);
}

void CZorRuzuArrowAutoHide::SetAlwaysShown()
{
    m_mode = 1;
    if (m_view) m_view->StopEditorTimer(kRuzuAutoHideTimer);
    SetShown(true);
}

void CZorRuzuArrowAutoHide::SetAlwaysHidden()
{
    m_mode = 2;
    if (m_view) m_view->StopEditorTimer(kRuzuAutoHideTimer);
    SetShown(false);
}

std::unique_ptr<CZorRuzuArrowAutoHide> CreateArrowAutoHide(IZorRuzuStateEditorView* view, int mode,
                                                           bool shown, IZorRuzuArrowAutoHideSite* site)
{
    auto hide = std::make_unique<CZorRuzuArrowAutoHide>(view, mode, site);
    if (mode == 1) {
        hide->SetAlwaysShown();
    } else if (mode == 2) {
        hide->SetAlwaysHidden();
    } else {
        hide->StartAutoHide();
        hide->SetShown(shown);
    }
    return hide;
}

} // namespace Stsa
