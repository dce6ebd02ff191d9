// Writing enhanced metafiles: a builder of EMF records in the order a
// drawing gives them, with the header (bounds, frame, reference device)
// written when the picture is finished. Coordinates are logical units that
// the world transform of the picture maps onto its device pixels; the
// reference device has 96 pixels to the inch. Objects (brushes, pens,
// fonts) are numbered by the writer, which reuses the numbers of deleted
// ones. The records are the GDI records that every player knows: paths,
// fills, strokes, clip paths, ExtTextOutW, StretchDIBits and AlphaBlend.
#pragma once

#include "platform/gdiplus/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Qel::Gdiplus {

// An affine transform as GDI keeps one: x' = x * m11 + y * m21 + dx.
struct EmfTransform
{
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

// Device-pixel rectangle, inclusive corners as the EMF bounds keep them.
struct EmfBounds
{
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left || bottom < top; }
};

class EmfWriter
{
public:
    // GDI constants the writer's callers pass.
    enum : uint32_t
    {
        kAlternate = 1,
        kWinding = 2,
        kRgnAnd = 1,
        kRgnCopy = 5,
        kPsSolid = 0,
        kPsNull = 5,
        kPsEndCapRound = 0x0000,
        kPsEndCapSquare = 0x0100,
        kPsEndCapFlat = 0x0200,
        kPsJoinRound = 0x0000,
        kPsJoinBevel = 0x1000,
        kPsJoinMiter = 0x2000,
        kPsGeometric = 0x10000,
        kNullBrush = 0x80000005, // stock objects
        kNullPen = 0x80000008,
    };

    EmfWriter();

    // Drawing state.
    void SaveDC();
    void RestoreDC(); // the state saved last
    void SetWorldTransform(const EmfTransform& t);
    void SetPolyFillMode(uint32_t mode);
    void SetMiterLimit(float limit);

    // Objects: the number to select and delete. Colours are 0x00BBGGRR.
    uint32_t CreateSolidBrush(uint32_t colorRef);
    uint32_t CreatePen(uint32_t style, uint32_t width, uint32_t colorRef);
    // height < 0: the em in logical units; weight 400 normal, 700 bold.
    uint32_t CreateFont(int32_t height, int32_t weight, bool italic, bool underline, bool strikeOut,
                        const std::u16string& face);
    void SelectObject(uint32_t object);
    void DeleteObject(uint32_t object);

    // A path of figures: types as GraphicsPath keeps them (0 start, 1 line,
    // 3 Bézier, 0x80 closes the figure), the points in logical units.
    void Path(const std::vector<Point>& points, const std::vector<BYTE>& types);
    // What to do with the path just given; bounds are the drawing's device pixels.
    void FillPath(const EmfBounds& bounds);
    void StrokePath(const EmfBounds& bounds);
    void SelectClipPath(uint32_t mode);
    void ResetClip();

    // Text at the reference point (the top left of the first cell), with the
    // advance of each character in logical units (none: the player's own).
    void ExtTextOut(int32_t x, int32_t y, const std::u16string& text, const std::vector<int32_t>& advances,
                    uint32_t textColorRef, const EmfBounds& bounds);

    // A picture of width x height 32-bit pixels (0xAARRGGBB, rows top-down,
    // not premultiplied) stretched over the destination (logical units): as
    // StretchDIBits when every pixel is opaque, else as AlphaBlend.
    void DrawBitmap(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* pixels, int32_t width,
                    int32_t height, const EmfBounds& bounds);

    // The drawing's device pixels so far (the union of the bounds given).
    const EmfBounds& Bounds() const { return bounds_; }
    // The finished file. frame: hundredths of a millimetre; an empty frame
    // is made from the bounds.
    std::vector<BYTE> Finish(const EmfBounds& frame01mm = EmfBounds{}, const EmfBounds& bounds = EmfBounds{});

    // Hundredths of a millimetre of a 96-dpi pixel count.
    static int32_t PixelsTo01mm(double pixels);

private:
    void begin(uint32_t type);
    void end();
    void u32(uint32_t v);
    void i32(int32_t v);
    void f32(float v);
    void bounds(const EmfBounds& b);
    void addBounds(const EmfBounds& b);
    uint32_t newObject();

    std::vector<BYTE> data_;
    size_t recordStart_ = 0;
    uint32_t records_ = 0;
    std::vector<bool> used_; // object numbers in use (0 is the metafile's own)
    EmfBounds bounds_;
};

} // namespace Qel::Gdiplus
