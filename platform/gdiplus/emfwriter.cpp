// The EMF record builder of emfwriter.h.
#include "platform/gdiplus/emfwriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qel::Gdiplus {

namespace {

// Record type numbers of the EMF format. begin() writes one as the first word of a record, so a
// changed value makes a player read the record as another kind.
enum : uint32_t
{
    kEmrHeader = 1,
    kEmrPolyBezierTo = 5,
    kEmrPolylineTo = 6,
    kEmrEof = 14,
    kEmrSetBkMode = 18,
    kEmrSetPolyFillMode = 19,
    kEmrSetTextAlign = 22,
    kEmrSetTextColor = 24,
    kEmrMoveToEx = 27,
    kEmrSaveDC = 33,
    kEmrRestoreDC = 34,
    kEmrSetWorldTransform = 35,
    kEmrSelectObject = 37,
    kEmrCreateBrushIndirect = 39,
    kEmrDeleteObject = 40,
    kEmrSetMiterLimit = 58,
    kEmrBeginPath = 59,
    kEmrEndPath = 60,
    kEmrCloseFigure = 61,
    kEmrFillPath = 62,
    kEmrStrokePath = 64,
    kEmrSelectClipPath = 67,
    kEmrExtSelectClipRgn = 75,
    kEmrStretchDIBits = 81,
    kEmrExtCreateFontIndirectW = 82,
    kEmrExtTextOutW = 84,
    kEmrExtCreatePen = 95,
    kEmrAlphaBlend = 114,
};

constexpr uint32_t kSignature = 0x464D4520; // " EMF"
constexpr uint32_t kSrcCopy = 0x00CC0020;
// The reference device: 96 pixels to the inch over a large area, so that
// its pixels and millimetres give the resolution exactly.
constexpr int32_t kRefPixels = 9600;
// 9600 pixels at 96 to the inch are 100 inches, which are 2540 mm, so this value and kRefPixels
// have to change together.
constexpr int32_t kRefMillimetres = 2540;

} // namespace

// Sets aside what Finish relies on: object number 0, which newObject must not hand out, and 108
// zero bytes at the front, which the header later fills without moving any record. The count
// starts at 1 for that header.
EmfWriter::EmfWriter()
{
    used_.push_back(true);
    data_.resize(108); // the header, written by Finish
    records_ = 1;
}

int32_t EmfWriter::PixelsTo01mm(double pixels)
{
    return int32_t(std::lround(pixels * 2540.0 / 96.0));
}

// Copies the value in the host's byte order. The format is little-endian, so the writer relies on
// a little-endian host.
void EmfWriter::u32(uint32_t v)
{
    BYTE b[4];
    std::memcpy(b, &v, 4);
    data_.insert(data_.end(), b, b + 4);
}

void EmfWriter::i32(int32_t v)
{
    u32(uint32_t(v));
}

// Passes the float's bit pattern on unchanged; a plain conversion to uint32_t would drop the
// fraction.
void EmfWriter::f32(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    u32(u);
}

void EmfWriter::bounds(const EmfBounds& b)
{
    i32(b.left);
    i32(b.top);
    i32(b.right);
    i32(b.bottom);
}

// The first rectangle replaces the empty one instead of being merged with it. Merging {10, 10, 20,
// 20} into the initial {0, 0, -1, -1} would pull the left and top to 0.
void EmfWriter::addBounds(const EmfBounds& b)
{
    if (b.Empty()) return;
    if (bounds_.Empty()) {
        bounds_ = b;
        return;
    }
    bounds_.left = std::min(bounds_.left, b.left);
    bounds_.top = std::min(bounds_.top, b.top);
    bounds_.right = std::max(bounds_.right, b.right);
    bounds_.bottom = std::max(bounds_.bottom, b.bottom);
}

// Opens a record and remembers where it starts. There is room for one start only, so records
// cannot nest: end() has to come before the next begin().
void EmfWriter::begin(uint32_t type)
{
    recordStart_ = data_.size();
    u32(type);
    u32(0); // the size, set by end()
}

void EmfWriter::end()
{
    // EMF records are a multiple of four bytes long, and the size written below includes this
    // padding.
    while (data_.size() % 4)
        data_.push_back(0);
    const uint32_t size = uint32_t(data_.size() - recordStart_);
    std::memcpy(data_.data() + recordStart_ + 4, &size, 4);
    ++records_;
}

// Gives the lowest free number from 1 up, and grows the table when none is free. With 1, 2 and 3
// in use, deleting 2 makes the next object 2 again, which keeps the handle count in the header
// small.
uint32_t EmfWriter::newObject()
{
    for (size_t i = 1; i < used_.size(); ++i)
        if (!used_[i]) {
            used_[i] = true;
            return uint32_t(i);
        }
    used_.push_back(true);
    return uint32_t(used_.size() - 1);
}

void EmfWriter::SaveDC()
{
    begin(kEmrSaveDC);
    end();
}

void EmfWriter::RestoreDC()
{
    begin(kEmrRestoreDC);
    // A negative number counts back from the current state, so -1 restores the latest SaveDC. The
    // two calls have to be paired by the caller.
    i32(-1);
    end();
}

void EmfWriter::SetWorldTransform(const EmfTransform& t)
{
    begin(kEmrSetWorldTransform);
    f32(t.m11);
    f32(t.m12);
    f32(t.m21);
    f32(t.m22);
    f32(t.dx);
    f32(t.dy);
    end();
}

void EmfWriter::SetPolyFillMode(uint32_t mode)
{
    begin(kEmrSetPolyFillMode);
    u32(mode);
    end();
}

void EmfWriter::SetMiterLimit(float limit)
{
    begin(kEmrSetMiterLimit);
    // Rounds to a whole number and keeps it within 1 to 1000: 10.4 becomes 10 and 0.3 becomes 1.
    // Clamping before the cast stops a negative limit from turning into a huge unsigned one.
    u32(uint32_t(std::clamp(std::lround(limit), 1L, 1000L)));
    end();
}

uint32_t EmfWriter::CreateSolidBrush(uint32_t colorRef)
{
    const uint32_t n = newObject();
    begin(kEmrCreateBrushIndirect);
    u32(n);
    u32(0); // BS_SOLID
    // The top byte of a COLORREF selects palette forms of colour, so it is cleared to leave plain
    // blue, green and red.
    u32(colorRef & 0xFFFFFF);
    u32(0);
    end();
    return n;
}

uint32_t EmfWriter::CreatePen(uint32_t style, uint32_t width, uint32_t colorRef)
{
    const uint32_t n = newObject();
    begin(kEmrExtCreatePen);
    u32(n);
    u32(0); // no pattern picture: offsets and sizes 0
    u32(0);
    u32(0);
    u32(0);
    u32(style);
    u32(width);
    u32(0); // BS_SOLID
    u32(colorRef & 0xFFFFFF);
    u32(0);
    u32(0); // no style entries
    end();
    return n;
}

uint32_t EmfWriter::CreateFont(int32_t height, int32_t weight, bool italic, bool underline, bool strikeOut,
                               const std::u16string& face)
{
    const uint32_t n = newObject();
    begin(kEmrExtCreateFontIndirectW);
    u32(n);
    i32(height);
    i32(0); // width: the face's own
    i32(0); // escapement and orientation: the world transform turns the text
    i32(0);
    i32(weight);
    data_.push_back(italic ? 1 : 0);
    data_.push_back(underline ? 1 : 0);
    data_.push_back(strikeOut ? 1 : 0);
    data_.push_back(1); // DEFAULT_CHARSET
    data_.push_back(0); // precisions, quality, pitch and family: the defaults
    data_.push_back(0);
    data_.push_back(0);
    data_.push_back(0);
    // The face name field has a fixed length of 32 UTF-16 units, low byte first. At most 31 come
    // from the name and the rest are zeros, so the field ends in a terminator even when a longer
    // name is cut.
    for (size_t i = 0; i < 32; ++i) {
        const char16_t c = i < 31 && i < face.size() ? face[i] : u'\0';
        data_.push_back(BYTE(c & 0xFF));
        data_.push_back(BYTE(c >> 8));
    }
    end();
    return n;
}

void EmfWriter::SelectObject(uint32_t object)
{
    begin(kEmrSelectObject);
    u32(object);
    end();
}

void EmfWriter::DeleteObject(uint32_t object)
{
    begin(kEmrDeleteObject);
    u32(object);
    end();
    // The number is free again once the delete record is written. The range check passes over 0
    // and the stock objects, whose numbers from 0x80000000 up lie outside the table.
    if (object > 0 && object < used_.size()) used_[object] = false;
}

// Writes the points between BeginPath and EndPath, one record for each run of lines or curves. The
// "To" records start at the current position, so a figure needs its start point first. If the two
// vectors differ in length, the surplus is ignored.
void EmfWriter::Path(const std::vector<Point>& points, const std::vector<BYTE>& types)
{
    begin(kEmrBeginPath);
    end();
    const size_t count = std::min(points.size(), types.size());
    size_t i = 0;
    while (i < count) {
        const BYTE kind = types[i] & 0x07;
        if (kind == 0) {
            begin(kEmrMoveToEx);
            i32(points[i].X);
            i32(points[i].Y);
            end();
            const bool close = (types[i] & 0x80) != 0;
            ++i;
            if (close) {
                begin(kEmrCloseFigure);
                end();
            }
            continue;
        }
        // A run of points of one kind, up to and including a closing point.
        size_t j = i;
        // The point at i matches its own kind, so j moves on by at least one. That keeps the outer
        // loop going and makes types[j - 1] valid below.
        while (j < count && (types[j] & 0x07) == kind) {
            ++j;
            if (types[j - 1] & 0x80) break;
        }
        size_t n = j - i;
        // Five Bézier points give n = 3: one curve is written and the two left over are dropped,
        // since i goes on to j and not to i + n.
        if (kind == 3) n -= n % 3; // Béziers go by threes
        if (n > 0) {
            begin(kind == 3 ? kEmrPolyBezierTo : kEmrPolylineTo);
            int32_t l = points[i].X, t = points[i].Y, r = l, b = t;
            for (size_t k = i; k < i + n; ++k) {
                l = std::min(l, points[k].X);
                t = std::min(t, points[k].Y);
                r = std::max(r, points[k].X);
                b = std::max(b, points[k].Y);
            }
            bounds(EmfBounds{l, t, r, b});
            u32(uint32_t(n));
            for (size_t k = i; k < i + n; ++k) {
                i32(points[k].X);
                i32(points[k].Y);
            }
            end();
        }
        // Tested outside the n > 0 block, so a figure is closed even when its closing point was
        // among those dropped.
        if (types[j - 1] & 0x80) {
            begin(kEmrCloseFigure);
            end();
        }
        i = j;
    }
    begin(kEmrEndPath);
    end();
}

// GDI discards the path once it is filled or stroked, so a shape that needs both has to be given
// to Path again in between.
void EmfWriter::FillPath(const EmfBounds& b)
{
    begin(kEmrFillPath);
    bounds(b);
    end();
    addBounds(b);
}

void EmfWriter::StrokePath(const EmfBounds& b)
{
    begin(kEmrStrokePath);
    bounds(b);
    end();
    addBounds(b);
}

void EmfWriter::SelectClipPath(uint32_t mode)
{
    begin(kEmrSelectClipPath);
    u32(mode);
    end();
}

void EmfWriter::ResetClip()
{
    begin(kEmrExtSelectClipRgn);
    u32(0); // no region: the clip is removed
    u32(kRgnCopy);
    end();
}

// Sets background mode, alignment and colour before each text, so the result does not depend on
// what earlier records or a RestoreDC left behind.
void EmfWriter::ExtTextOut(int32_t x, int32_t y, const std::u16string& text,
                           const std::vector<int32_t>& advances, uint32_t textColorRef, const EmfBounds& b)
{
    begin(kEmrSetBkMode);
    u32(1); // TRANSPARENT
    end();
    begin(kEmrSetTextAlign);
    u32(0); // TA_TOP | TA_LEFT | TA_NOUPDATECP
    end();
    begin(kEmrSetTextColor);
    u32(textColorRef & 0xFFFFFF);
    end();

    const uint32_t chars = uint32_t(text.size());
    const uint32_t offString = 76;
    // The string is padded to four bytes so that the advances after it are aligned. Three
    // characters take 6 bytes, padded to 8, and the advances start at 76 + 8 = 84.
    const uint32_t stringBytes = (chars * 2 + 3) & ~3u;
    // Advances are used only when there is one for each UTF-16 unit. Otherwise their offset is
    // written as 0 and the array is left out.
    const bool withAdvances = advances.size() == text.size() && chars > 0;
    begin(kEmrExtTextOutW);
    bounds(b);
    u32(1); // GM_COMPATIBLE: the scales below are not used
    f32(0);
    f32(0);
    i32(x);
    i32(y);
    u32(chars);
    u32(offString);
    u32(0); // no options
    bounds(EmfBounds{0, 0, -1, -1});
    u32(withAdvances ? offString + stringBytes : 0);
    for (char16_t c : text) {
        data_.push_back(BYTE(c & 0xFF));
        data_.push_back(BYTE(c >> 8));
    }
    // Has to add the same padding as stringBytes counts, or the advances would not lie at the
    // offset already written.
    while ((data_.size() - recordStart_) % 4)
        data_.push_back(0);
    if (withAdvances)
        for (int32_t a : advances)
            i32(a);
    end();
    addBounds(b);
}

void EmfWriter::DrawBitmap(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* pixels, int32_t width,
                           int32_t height, const EmfBounds& b)
{
    // An empty picture leaves no record and does not widen the bounds.
    if (!pixels || width <= 0 || height <= 0) return;
    bool opaque = true;
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count && opaque; ++i)
        opaque = (pixels[i] >> 24) == 0xFF;

    // The picture's header: bottom-up rows, 24 bits for an opaque picture,
    // else 32 bits of premultiplied colour and alpha.
    const uint32_t bits = opaque ? 24 : 32;
    // Rows of a DIB are padded to four bytes: 3 pixels of 24 bits take 9 bytes, so the stride is
    // 12. The raster starts zeroed, which fills the padding.
    const uint32_t stride = ((uint32_t(width) * bits / 8) + 3) & ~3u;
    const uint32_t cbBits = stride * uint32_t(height);
    std::vector<BYTE> info(40, 0);
    const auto put = [&](size_t at, uint32_t v) { std::memcpy(info.data() + at, &v, 4); };
    put(0, 40);
    put(4, uint32_t(width));
    put(8, uint32_t(height));
    put(12, 1 | (bits << 16));
    put(16, 0); // BI_RGB
    put(20, cbBits);
    put(24, 3780); // 96 dpi in pixels a metre
    put(28, 3780);
    std::vector<BYTE> raster(cbBits, 0);
    for (int32_t row = 0; row < height; ++row) {
        // A positive height in the header means bottom-up rows, so with a height of 3 the first
        // row written is source row 2.
        const uint32_t* src = pixels + size_t(height - 1 - row) * size_t(width);
        BYTE* dst = raster.data() + size_t(row) * stride;
        for (int32_t col = 0; col < width; ++col) {
            const uint32_t p = src[col];
            const uint32_t a = p >> 24;
            uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
            if (opaque) {
                *dst++ = BYTE(bl);
                *dst++ = BYTE(g);
                *dst++ = BYTE(r);
            } else {
                // AlphaBlend expects colours already multiplied by alpha. Adding 127 rounds the
                // division: 200 at alpha 128 gives 25727 / 255 = 100.
                r = (r * a + 127) / 255;
                g = (g * a + 127) / 255;
                bl = (bl * a + 127) / 255;
                *dst++ = BYTE(bl);
                *dst++ = BYTE(g);
                *dst++ = BYTE(r);
                *dst++ = BYTE(a);
            }
        }
    }

    if (opaque) {
        // The fixed part of this record takes 80 bytes, counted from its type word. The 40-byte
        // picture header follows, then the pixels; a field added here would shift both offsets.
        const uint32_t offBmi = 80;
        begin(kEmrStretchDIBits);
        bounds(b);
        i32(x);
        i32(y);
        i32(0);
        i32(0);
        i32(width);
        i32(height);
        u32(offBmi);
        u32(40);
        u32(offBmi + 40);
        u32(cbBits);
        u32(0); // DIB_RGB_COLORS
        u32(kSrcCopy);
        i32(w);
        i32(h);
    } else {
        // The fixed part is longer here because of the source transform and background colour, so
        // the picture header starts at 108.
        const uint32_t offBmi = 108;
        begin(kEmrAlphaBlend);
        bounds(b);
        i32(x);
        i32(y);
        i32(w);
        i32(h);
        u32(0x01FF0000); // AC_SRC_OVER, constant alpha 255, AC_SRC_ALPHA
        i32(0);
        i32(0);
        f32(1); // the source's transform: identity
        f32(0);
        f32(0);
        f32(1);
        f32(0);
        f32(0);
        u32(0); // background colour
        u32(0); // DIB_RGB_COLORS
        u32(offBmi);
        u32(40);
        u32(offBmi + 40);
        u32(cbBits);
        i32(width);
        i32(height);
    }
    data_.insert(data_.end(), info.begin(), info.end());
    data_.insert(data_.end(), raster.begin(), raster.end());
    end();
    addBounds(b);
}

// Works on a copy of the records, so drawing can go on afterwards and Finish can be called again.
// The EOF record is added first, because the header holds the total size and the record count with
// EOF included.
std::vector<BYTE> EmfWriter::Finish(const EmfBounds& frame01mm, const EmfBounds& givenBounds)
{
    std::vector<BYTE> out = data_;
    // EOF: no palette.
    const auto put = [&out](uint32_t v) {
        BYTE b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    };
    put(kEmrEof);
    put(20);
    put(0);
    put(16);
    put(20);

    // Bounds given by the caller win over the collected ones. If both are empty, a single pixel at
    // the origin stands in.
    const EmfBounds b =
        givenBounds.Empty() ? (bounds_.Empty() ? EmfBounds{0, 0, 0, 0} : bounds_) : givenBounds;
    EmfBounds frame = frame01mm;
    // The corners are inclusive, so one is added on the right and bottom: bounds from 0 to 95
    // cover 96 pixels and give a frame from 0 to 2540.
    if (frame.Empty())
        frame = EmfBounds{PixelsTo01mm(b.left), PixelsTo01mm(b.top), PixelsTo01mm(double(b.right) + 1),
                          PixelsTo01mm(double(b.bottom) + 1)};
    // The calls below fill the 108 reserved bytes in order, 27 words of 4 bytes, so their number
    // and order must stay as they are.
    size_t at = 0;
    const auto set = [&](uint32_t v) {
        std::memcpy(out.data() + at, &v, 4);
        at += 4;
    };
    set(kEmrHeader);
    set(108);
    set(uint32_t(b.left));
    set(uint32_t(b.top));
    set(uint32_t(b.right));
    set(uint32_t(b.bottom));
    set(uint32_t(frame.left));
    set(uint32_t(frame.top));
    set(uint32_t(frame.right));
    set(uint32_t(frame.bottom));
    set(kSignature);
    set(0x10000);
    set(uint32_t(out.size()));
    set(records_ + 1);
    set(uint32_t(std::min<size_t>(used_.size(), 0xFFFF))); // handles, reserved 0
    set(0);                                                // description
    set(0);
    set(0); // palette entries
    set(uint32_t(kRefPixels));
    set(uint32_t(kRefPixels));
    set(uint32_t(kRefMillimetres));
    set(uint32_t(kRefMillimetres));
    set(0); // no pixel format, no OpenGL
    set(0);
    set(0);
    set(uint32_t(kRefMillimetres * 1000));
    set(uint32_t(kRefMillimetres * 1000));
    return out;
}

} // namespace Qel::Gdiplus
