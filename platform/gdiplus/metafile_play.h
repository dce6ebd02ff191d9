// Private to the drawing layer: the metafile player. Enhanced metafiles
// (EMF records, EMF+ records carried in comments) and Windows metafiles are
// played onto a Graphics of the layer, so they keep their vectors on every
// target (bitmaps, windows, PDF).
//
// Every size, count and offset read from a file is checked against the
// record it lies in before use; a record that does not hold together is
// skipped. Nesting (metafiles inside EMF+ pictures) and the total work of a
// drawing are bounded, so no file can make playback run away.
#pragma once

#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/metafile.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct _cairo;

namespace Qel::Gdiplus {
class ImageAttributes;
}

namespace Qel::Gdiplus::Mf {

// Little-endian reads that never run past the end: a read past the end
// gives 0 and leaves the reader failed.
class Reader
{
public:
    Reader() = default;
    Reader(const BYTE* data, size_t size) : d_(data), n_(data ? size : 0) {}

    size_t Size() const { return n_; }
    size_t Pos() const { return p_; }
    size_t Left() const { return n_ - p_; }
    bool Ok() const { return ok_; }
    const BYTE* Data() const { return d_; }

    void Seek(size_t pos)
    {
        if (pos > n_) {
            ok_ = false;
            p_ = n_;
        } else {
            p_ = pos;
        }
    }
    void Skip(size_t count) { Seek(count > Left() ? n_ + 1 : p_ + count); }
    uint8_t U8() { return uint8_t(take(1)); }
    uint16_t U16() { return uint16_t(take(2)); }
    int16_t I16() { return int16_t(U16()); }
    uint32_t U32() { return uint32_t(take(4)); }
    int32_t I32() { return int32_t(U32()); }
    float F32()
    {
        const uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // count bytes from here, or null (and failed) when fewer remain.
    const BYTE* Bytes(size_t count)
    {
        if (count > Left()) {
            ok_ = false;
            p_ = n_;
            return nullptr;
        }
        const BYTE* p = d_ + p_;
        p_ += count;
        return p;
    }
    // count bytes at an absolute offset, or null; the position stays.
    const BYTE* At(size_t offset, size_t count) const
    {
        if (offset > n_ || count > n_ - offset) return nullptr;
        return d_ + offset;
    }
    // A reader over count bytes at an absolute offset; failed when they are not all there.
    Reader Sub(size_t offset, size_t count) const
    {
        const BYTE* p = At(offset, count);
        Reader r(p, p ? count : 0);
        r.ok_ = p != nullptr;
        return r;
    }

private:
    uint64_t take(size_t k)
    {
        if (k > Left()) {
            ok_ = false;
            p_ = n_;
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < k; ++i)
            v |= uint64_t(d_[p_ + i]) << (8 * i);
        p_ += k;
        return v;
    }
    const BYTE* d_ = nullptr;
    size_t n_ = 0, p_ = 0;
    bool ok_ = true;
};

// An affine map in double precision: (x, y) → (x·a + y·c + e, x·b + y·d + f),
// the element order of Matrix.
struct Affine
{
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static Affine Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine Scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
    // this, then next.
    Affine Then(const Affine& n) const
    {
        return {a * n.a + b * n.c, a * n.b + b * n.d,       c * n.a + d * n.c,
                c * n.b + d * n.d, e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
    }
    PointF Map(double x, double y) const
    {
        return PointF{float(x * a + y * c + e), float(x * b + y * d + f)};
    }
    void MapVector(double& x, double& y) const
    {
        const double nx = x * a + y * c, ny = x * b + y * d;
        x = nx;
        y = ny;
    }
    double Det() const { return a * d - b * c; }
    bool Finite() const
    {
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
               std::isfinite(e) && std::isfinite(f);
    }
    bool Invert(Affine& out) const
    {
        const double det = Det();
        if (!(std::fabs(det) > 1e-300) || !Finite()) return false;
        out = {d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
        return out.Finite();
    }
    // Whether axes stay axes (no rotation or shear).
    bool AxisAligned() const { return b == 0 && c == 0; }
    Matrix ToMatrix() const { return Matrix(float(a), float(b), float(c), float(d), float(e), float(f)); }
};

// What the header of a metafile says.
struct MetafileInfo
{
    MetafileType type = MetafileType::Invalid;
    // The picture's frame in its device space: reference-device pixels for
    // enhanced metafiles, logical units for Windows metafiles.
    double left = 0, top = 0, right = 0, bottom = 0;
    // The resolution reported for the picture.
    float dpiX = 96, dpiY = 96;
    // Enhanced metafiles: reference-device pixels per millimetre (the fixed
    // mapping modes), the EMF+ logical resolution, the object table size.
    double pixelsPerMmX = 96 / 25.4, pixelsPerMmY = 96 / 25.4;
    float plusDpiX = 96, plusDpiY = 96;
    // Reported pixels per device pixel: EMF+ files report their frame at
    // their logical resolution.
    double reportScaleX = 1, reportScaleY = 1;
    uint32_t handles = 0;
    // Windows metafiles: where the records start, the object table size,
    // whether the frame came from a placeable header.
    size_t firstRecord = 0;
    bool placeable = false;
};

// Reads the header of an enhanced or a Windows metafile (placeable or not).
bool ParseMetafileInfo(const BYTE* data, size_t size, MetafileInfo& info);

// Bounds on one drawing: how deep metafiles may nest inside pictures of
// other metafiles, and how many bytes of records one top-level drawing may
// play in all (nested pictures are charged each time they are drawn).
constexpr int kMaxNesting = 4;
constexpr int64_t kBaseBudget = int64_t(64) << 20;

// The work left to the drawing in progress on this thread.
struct PlayBudget
{
    int depth = 0;
    int64_t bytesLeft = 0;
    // Charges a record; false once the budget is spent.
    bool Charge(size_t recordBytes)
    {
        bytesLeft -= int64_t(std::max<size_t>(recordBytes, 16));
        return bytesLeft > 0;
    }
};
PlayBudget& CurrentBudget();

// Plays the metafile over (0, 0, width, height) of the user space of cr.
// False when nothing could be played (nesting or budget exhausted, a broken
// header); a record that cannot be played is skipped.
bool PlayMetafile(_cairo* cr, const BYTE* data, size_t size, const MetafileInfo& info, double width,
                  double height);

// The players of the two record formats; g draws in the metafile's device space.
void PlayEmfRecords(Graphics& g, const BYTE* data, size_t size, const MetafileInfo& info);
void PlayWmfRecords(Graphics& g, const BYTE* data, size_t size, const MetafileInfo& info);

// The player of EMF+ records (carried in the comments of an enhanced
// metafile); it draws straight onto the Graphics.
class EmfPlusPlayer
{
public:
    EmfPlusPlayer(Graphics& g, const MetafileInfo& info);
    ~EmfPlusPlayer();
    // Plays the EMF+ records of one comment.
    void Play(Reader records);
    // Whether the EMF+ header was seen: from then on the EMF records are
    // skipped except where GdiEnabled says so.
    bool Active() const;
    // The last EMF+ record handed drawing over to the EMF records (GetDC).
    bool GdiEnabled() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Colours.
inline ARGB ArgbOfColorRef(COLORREF c)
{
    return MakeARGB(255, BYTE(c & 0xFF), BYTE((c >> 8) & 0xFF), BYTE((c >> 16) & 0xFF));
}

// Draws the part of a source rectangle that lies on the picture (there are
// no pixels beyond it) onto the matching part of the destination, so no
// rectangle a file gives can push the target's transforms out of range.
// Negative sides mirror.
Status DrawImageClamped(Graphics& g, const Image* image, RectF dest, RectF src,
                        const ImageAttributes* attributes);

// The JPEG or PNG file that a DIB's bits hold (compression 4 or 5), kept
// to be decoded at the size a record draws it, with the size the DIB's
// header gives: records give source rectangles in its pixels.
struct DibFile
{
    const BYTE* data = nullptr;
    size_t size = 0;
    UINT width = 0, height = 0;
};

// A DIB given as its info block and its bits (as enhanced and Windows
// metafiles store them) decoded into a picture, or null. Palette-indexed
// colour tables (usage 1) take their colours from palette, when given.
// Bits that are a JPEG or PNG file are charged to the play budget for the
// pixels the file holds; with `file` given they are not decoded but kept
// there (null is returned), else decoded no larger than the header's size.
std::unique_ptr<Image> DecodeDibParts(const BYTE* info, size_t infoSize, const BYTE* bits, size_t bitsSize,
                                      uint32_t usage, const std::vector<COLORREF>* palette,
                                      bool keepAlpha = false, DibFile* file = nullptr);

// A DIB's file decoded no larger than a drawing of its source rectangle
// `src` (pixels of the header's size) over width x height pixels of the
// target needs (0 x 0: the header's size), src then given in the decoded
// pixels; null when it does not decode.
std::unique_ptr<Image> DecodeDibFile(const DibFile& file, UINT width, UINT height, RectF& src);

// 8-bit text of the common Western code page to UTF-16.
std::u16string TextFromAnsi(const BYTE* text, size_t length);

} // namespace Qel::Gdiplus::Mf
