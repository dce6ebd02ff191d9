// The implementation side of the render bridge: the abstract interfaces that
// every render front holds one object of, and the process-wide factory that
// makes them. The only implementation is the GDI+ one in shape/render/gdiplus.
//
// Interfaces whose operations other parts add (paths, pens, brushes, pixel
// buffers) are declared here with their deleting destructor; their
// operations live with their implementations.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/type/uncopyable.h"
#include "platform/base/wintypes.h"
#include "shape/core/imagefilekind.h"
#include "shape/core/matrix3.h"
#include "shape/core/optrect.h"
#include "shape/core/streamdata.h"
#include "shape/render/gradientstop.h"
#include "shape/render/rendercolor.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class CQelStringW;

namespace Qel::Shape::Render {

using Qel::Shape::StreamData;
using Qel::Shape::StreamDataPtr;

// True for an empty handle and for a StreamData without bytes.
inline bool IsEmptyData(const StreamDataPtr& data)
{
    return data.IsEmpty() || data->IsEmpty();
}

// Integer sizes (pixels).
struct SizeI
{
    LONG width = 0;
    LONG height = 0;
};
inline bool operator==(const SizeI& a, const SizeI& b)
{
    return a.width == b.width && a.height == b.height;
}

struct AlphaPlane;
class ImageImplBase;
class PenImplBase;
class BrushImplBase;
class PathImplBase;
class FontImplBase;
class StringFormatImplBase;

class RenderEngineImplBase : Type::Uncopyable
{
public:
    virtual ~RenderEngineImplBase() = default;
    virtual void Startup() = 0;
    virtual void Shutdown() = 0;
    virtual bool IsStarted() const = 0;
};

class SurfaceRestorerImplBase : Type::Uncopyable
{
public:
    virtual ~SurfaceRestorerImplBase() = default;
};

// The drawing interface behind every Surface. Device coordinates are pixels.
class SurfaceImplBase : Type::Uncopyable
{
public:
    virtual ~SurfaceImplBase() = default;
    virtual bool IsPrinter() const = 0;
    virtual bool FillRect(const OptRectF& rect, const BrushImplBase* brush) = 0;
    virtual bool FillRect(const OptRect& rect, const BrushImplBase* brush) = 0;
    virtual bool FillPath(const PathImplBase* path, const BrushImplBase* brush) = 0;
    virtual bool DrawRect(const OptRectF& rect, PenImplBase* pen) = 0;
    virtual bool DrawRect(const OptRect& rect, PenImplBase* pen) = 0;
    virtual bool DrawPath(const PathImplBase* path, PenImplBase* pen) = 0;
    virtual bool DrawString(const WCHAR* text, int length, const FontImplBase* font, const PointF& origin,
                            const BrushImplBase* brush, const StringFormatImplBase* format) = 0;
    virtual void MeasureString(const WCHAR* text, int length, const FontImplBase* font, const PointF& origin,
                               const StringFormatImplBase* format, OptRectF& bounds) = 0;
    virtual bool DrawPie(PenImplBase* pen, const BrushImplBase* brush, int x, int y, int width, int height,
                         float startAngle, float sweepAngle) = 0;
    // The frame drawn for a picture that cannot be shown: its edges, a
    // cross in a box at its corner, in the colours given (a print's colour
    // mode passes them through its mapping).
    struct PlaceholderColours
    {
        DWORD shadow = 0xFFA0A0A0, light = 0xFFF0F0F0, cross = 0xFFF00000, box = 0xFF323232,
              boxInner = 0xFF787878;
    };
    virtual void DrawPlaceholderFrame(const OptRect& rect, const PlaceholderColours& colours) = 0;
    virtual bool DrawImage(const OptRect& target, const ImageImplBase* image, bool highQuality) = 0;
    virtual bool DrawImage(const Point& point, const ImageImplBase* image, float alpha) = 0;
    virtual bool DrawImageRotated(const Point& centre, const ImageImplBase* image, float angle) = 0;
    virtual bool DrawImageFrame(const OptRect& rect, const ImageImplBase* topLeft,
                                const ImageImplBase* topRight, const ImageImplBase* bottomRight,
                                const ImageImplBase* bottomLeft, const ImageImplBase* left,
                                const ImageImplBase* top, const ImageImplBase* right,
                                const ImageImplBase* bottom) = 0;
    virtual void TranslateTransform(float dx, float dy) = 0;
    virtual void ScaleTransform(float sx, float sy) = 0;
    virtual Matrix3 GetTransform() const = 0;
    virtual void SetTransform(const Matrix3& matrix) = 0;
    virtual void ResetTransform() = 0;
    virtual void SetClip(const PathImplBase* path) = 0;
    virtual OptRect GetClipBounds() const = 0;
    virtual void ResetClip() = 0;
    virtual void SetAntialias(bool on) = 0;
    virtual void SetHighQualityInterpolation(bool on) = 0;
    // Pictures drawn fast rather than finely (a surface whose pixels only
    // give the shape of what is drawn, such as the base image of effect
    // layers); nothing where the backend has one way only.
    virtual void SetDraftPictures(bool) {}
    // Edges drawn coarsely (a surface whose pixels are blurred before they
    // are seen, such as the base image of soft shadows and glows); nothing
    // where the backend has one way only.
    virtual void SetDraftEdges(bool) {}
    virtual ImageImplBase* DetachImage() = 0;
    virtual bool IsValid() const = 0;
    // A device context on the surface's target, or null where the backend has
    // none; given back with ReleaseDC.
    virtual HDC GetDC() { return nullptr; }
    virtual void ReleaseDC(HDC) {}
};

// A decoded picture (bitmap or vector picture).
class ImageImplBase : Type::Uncopyable
{
public:
    virtual ~ImageImplBase() = default;
    virtual SizeF GetResolution() const = 0;
    virtual UINT GetWidth() const = 0;
    virtual UINT GetHeight() const = 0;
    virtual SizeF GetSize() const = 0;
    virtual UINT GetFrameCount() const = 0;
    virtual void SelectActiveFrame(UINT index, int imageKind) = 0;
    virtual int GetFrameDelay(UINT index) const = 0;
    virtual ImageImplBase* Redraw(const SizeI& size, bool fast) const = 0;
    virtual bool IsValid() const = 0;
    virtual bool IsMetafile() const = 0;
    // A metafile that draws every colour it sets (and the pixels of the
    // pictures it holds) through the map, as vectors; null for other pictures.
    virtual ImageImplBase* WithColourMap(DWORD (*map)(DWORD)) const
    {
        (void)map;
        return nullptr;
    }
    // Whether every pixel is opaque, told without decoding the picture
    // (false when that is not known).
    virtual bool IsOpaque() const { return false; }
    // The pixel size of the picture in its file: its own size unless it was
    // decoded smaller (ImplFactory::CreateImageImplWithin).
    virtual SizeI GetFileSize() const { return SizeI{LONG(GetWidth()), LONG(GetHeight())}; }
    // Gives a bitmap the resolution (dots per inch); false for other pictures.
    virtual bool SetResolution(const SizeF& dpi)
    {
        (void)dpi;
        return false;
    }
    // The decoded pixels the picture holds now (none for vector pictures).
    virtual uint64_t GetHeldPixels() const { return IsMetafile() ? 0 : uint64_t(GetWidth()) * GetHeight(); }
    virtual StreamDataPtr SaveToStream(int imageKind) const = 0;
    virtual bool SaveToFile(const CQelStringW& path, int imageKind, float dpi) const = 0;
};

// The alpha bytes of rows of straight ARGB words into rows stride bytes apart.
inline void AlphaOfWords(const DWORD* bits, UINT width, UINT height, BYTE* out, size_t stride)
{
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            out[size_t(y) * stride + x] = BYTE(bits[size_t(y) * width + x] >> 24);
}

// A locked pixel buffer of an image: 32-bit straight ARGB words, rows of
// GetWidth() words, written back when deleted.
class PixelsImplBase : Type::Uncopyable
{
public:
    virtual ~PixelsImplBase() = default;
    virtual UINT GetWidth() const = 0;
    virtual UINT GetHeight() const = 0;
    virtual DWORD* GetBits() = 0;
    // The same buffer for a caller that writes every word before reading
    // any: an implementation need not read the pixels into it first.
    virtual DWORD* GetBitsToOverwrite() { return GetBits(); }
    // A copy of the words (GetWidth() x GetHeight()) for a caller that only
    // reads them: an implementation need not lock them for writing back.
    virtual bool ReadBits(DWORD* out)
    {
        const DWORD* bits = GetBits();
        if (!bits) return false;
        std::copy(bits, bits + size_t(GetWidth()) * GetHeight(), out);
        return true;
    }
    // The alpha bytes alone, rows stride bytes apart, without locking the
    // colours (an implementation may read them more cheaply than GetBits).
    virtual bool ReadAlpha(BYTE* out, size_t stride)
    {
        const DWORD* bits = GetBits();
        if (!bits) return false;
        AlphaOfWords(bits, GetWidth(), GetHeight(), out, stride);
        return true;
    }
};

class BrushImplBase : Type::Uncopyable
{
public:
    virtual ~BrushImplBase() = default;
};

class PenImplBase : Type::Uncopyable
{
public:
    virtual ~PenImplBase() = default;
};

// The line parameters of a pen, as the line properties give them: width in
// world units; dash, compound, cap and join styles, arrowhead styles and
// sizes and the align style of penstyles.h; the world scale pair of the
// surface (Surface::GetScale); the half selector of the one-sided stroke
// (align style 2); an optional custom dash array in line widths, which wins
// over the dash style.
struct LineParameters
{
    LineParameters() = default;
    explicit LineParameters(float lineWidth) : width(lineWidth) {}

    float width = 1.0f;
    int32_t dashStyle = 0;
    int32_t compoundStyle = 0;
    int32_t capStyle = 0;
    int32_t joinStyle = 0;
    float miterLimit = 10.0f;
    int32_t headStyle = 0;
    int32_t headSize = 0;
    int32_t tailStyle = 0;
    int32_t tailSize = 0;
    SizeF scale{1.0f, 1.0f};
    int32_t alignStyle = 0;
    bool half = false;
    std::vector<float> customDash;
};

// A render path. Coordinates are world units of the surface, angles degrees.
// A path whose layer path could not be made answers every query with an
// empty value and ignores every change.
class PathImplBase : Type::Uncopyable
{
public:
    virtual ~PathImplBase() = default;
    // A copy owned by the caller, or null.
    virtual PathImplBase* Clone() const = 0;
    virtual void AddLines(const std::vector<PointF>& points) = 0;
    virtual void AddLine(const PointF& from, const PointF& to) = 0;
    virtual void AddLine(const Point& from, const Point& to) = 0;
    // Start, first control, second control, end.
    virtual void AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4) = 0;
    virtual void AddBezier(const Point& p1, const Point& p2, const Point& p3, const Point& p4) = 0;
    // A cardinal spline through at least two points.
    virtual void AddCurve(const std::vector<PointF>& points, float tension) = 0;
    virtual void AddRectangle(const OptRectF& rect) = 0;
    virtual void AddRectangle(const OptRect& rect) = 0;
    virtual void AddEllipse(const OptRectF& rect) = 0;
    virtual void AddEllipse(const OptRect& rect) = 0;
    // Nothing when the rectangle's width and height are both 0.
    virtual void AddArc(const OptRectF& rect, float startAngle, float sweepAngle) = 0;
    virtual void StartFigure() = 0;
    virtual void CloseFigure() = 0;
    // (0, 0) for a path without points.
    virtual PointF GetFirstPoint() const = 0;
    virtual PointF GetLastPoint() const = 0;
    // The caller's list is replaced (emptied when there is nothing to give).
    virtual void GetPoints(std::vector<PointF>& points) const = 0;
    // One point-type byte per point (start 0, line 1, Bezier 3; 0x80 closes).
    virtual void GetTypes(std::vector<BYTE>& types) const = 0;
    virtual int GetPointCount() const = 0;
    // The bounds of the outline the pen strokes; without a pen, of the path
    // itself (through a one-pixel outline). Empty for a path without points.
    virtual OptRectF GetBounds(const PenImplBase* pen) const = 0;
    // Whether the point lies in the filled path as drawn on the surface.
    virtual bool IsVisible(const SurfaceImplBase* surface, const PointF& point) const = 0;
    virtual bool IsVisible(const SurfaceImplBase* surface, const Point& point) const = 0;
    // Whether the point lies on the outline the pen (none: black, width 1) strokes.
    virtual bool IsOutlineVisible(const SurfaceImplBase* surface, const PenImplBase* pen,
                                  const PointF& point) const = 0;
    virtual bool IsOutlineVisible(const SurfaceImplBase* surface, const PenImplBase* pen,
                                  const Point& point) const = 0;
    virtual void Transform(const Matrix3& matrix) = 0;
    // Every curve becomes lines (flatness 0.25).
    virtual void Flatten() = 0;
};

class FontImplBase : Type::Uncopyable
{
public:
    virtual ~FontImplBase() = default;
};

class StringFormatImplBase : Type::Uncopyable
{
public:
    virtual ~StringFormatImplBase() = default;
    virtual int SetFormatFlags(int flags) = 0;
    virtual int GetFormatFlags() const = 0;
    virtual int SetAlignment(int alignment) = 0;
};

// What the 3-D shape library renders from: the outline (reversed when
// asked), the already painted face image and two optional further images,
// a colour, and 24 values the library interprets (value[0] is value 1;
// values 3, 6, 8, 13 and 15 go to it as integers, 19, 20, 23 and 24 cut
// toward zero, 21 and 22 added to half the outline's size).
struct Shape3DInput
{
    const PathImplBase* path = nullptr;
    bool reverse = false;
    float value[24] = {};
    bool colorSwitch = false; // off: the colour goes to the library when value 7 is above 0
    ResolvedColor color;
    ImageImplBase* face = nullptr;
    ImageImplBase* second = nullptr; // optional
    ImageImplBase* third = nullptr;  // optional
};

class Image;

// A 3-D rendering: its size and its image; 0, 0 and none on failure.
struct Shape3DImage
{
    LONG width = 0;
    LONG height = 0;
    Memory::SharePtr<Image> image;
};

// The one factory of implementations. Every creating operation returns a new
// object the caller owns, or null when it could not be made.
// How a raster picture is decoded (ImplFactory::CreateImageImplWithin).
// Drawn smaller than its pixels, it is decoded at the size drawn at (each
// side at most its own); not drawn yet (0 by 0), a picture of more than
// wholePixels pixels is shrunk, its aspect kept, to hold previewPixels. A
// crop (fractions cut from each side, leaving some) decodes only the part
// kept, drawn then being the part's size. With `pixels` the pixels are
// wanted now: a JPEG file is decoded (at a reduced scale where that
// serves) rather than left waiting for a PDF to embed it. wholePixels 0
// decodes the whole picture.
struct PictureDecode
{
    SizeI drawn;
    uint64_t wholePixels = 0;
    uint64_t previewPixels = 0;
    OffsetRect crop;
    bool pixels = false;
};

class ImplFactory : Type::Uncopyable
{
public:
    virtual ~ImplFactory() = default;
    virtual RenderEngineImplBase* CreateRenderEngineImpl() = 0;
    virtual SurfaceImplBase* CreateMetafileSurfaceImpl(const CQelStringW& path) = 0;
    virtual SurfaceImplBase* CreateCompatibleSurfaceImpl(SurfaceImplBase* parent, const PointF& origin,
                                                         const SizeI& size, ImageImplBase* image) = 0;
    virtual SurfaceImplBase* CreateImageSurfaceImpl(const SizeI& size) = 0;
    virtual SurfaceImplBase* CreateDeviceContextSurfaceImpl(HDC dc) = 0;
    virtual SurfaceImplBase* CreateWindowSurfaceImpl(HWND window) = 0;
    virtual SurfaceRestorerImplBase* CreateSurfaceRestorerImpl(SurfaceImplBase* surface) = 0;
    virtual BrushImplBase* CreateSolidBrushImpl(const ResolvedColor& color) = 0;
    // Gradients: bounds in world units, angles and rotations in degrees, the
    // tile and fill-to rectangles as fractions of the bounds, the tile style
    // of the fill, the stops in order of position; the rotation turns about
    // the reference point.
    virtual BrushImplBase* CreateLinearGradientBrushImpl(const OptRectF& bounds, float angle, bool scaled,
                                                         const OffsetRect& tileRect, int32_t tileStyle,
                                                         const RenderGradientStops& stops, float rotation,
                                                         const PointF& reference, bool flipX, bool flipY) = 0;
    virtual BrushImplBase* CreatePathGradientBrushImpl(const PathImplBase* path,
                                                       const RenderGradientStops& stops) = 0;
    virtual BrushImplBase* CreateCircleGradientBrushImpl(const OptRectF& bounds, const OffsetRect& centreRect,
                                                         const OffsetRect& tileRect, int32_t tileStyle,
                                                         const RenderGradientStops& stops, float rotation,
                                                         const PointF& reference, bool flipX, bool flipY) = 0;
    virtual BrushImplBase* CreateRectGradientBrushImpl(const OptRectF& bounds, const OffsetRect& centreRect,
                                                       const OffsetRect& tileRect, int32_t tileStyle,
                                                       const RenderGradientStops& stops, float rotation,
                                                       const PointF& reference, bool flipX, bool flipY) = 0;
    virtual BrushImplBase* CreateHatchBrushImpl(int32_t style, const ResolvedColor& foreground,
                                                const ResolvedColor& background) = 0;
    // Image brushes: stretched over a fill rectangle (a source part of the
    // picture when the source rectangle is not all 0) ...
    virtual BrushImplBase* CreateImageBrushImpl(const ImageImplBase* image, const OptRectF& bounds,
                                                const OffsetRect& fillRect, const OffsetRect& sourceRect,
                                                float rotation, const PointF& reference, bool flipX,
                                                bool flipY) = 0;
    // ... or tiled from an aligned origin (offsets in world units, scales as
    // fractions, alignment a RectAlignStyle).
    virtual BrushImplBase* CreateImageBrushImpl(const ImageImplBase* image, const OptRectF& bounds,
                                                int32_t tileStyle, float offsetX, float offsetY, float scaleX,
                                                float scaleY, int32_t alignment, float rotation,
                                                const PointF& reference, bool flipX, bool flipY) = 0;
    virtual PenImplBase* CreatePenImpl(const BrushImplBase* brush, const LineParameters& line) = 0;
    virtual PenImplBase* CreatePenImpl(const ResolvedColor& color, const LineParameters& line) = 0;
    // Pictures of GDI handles, which they take over: deleted with the
    // picture, or at once when no picture can be made.
    virtual ImageImplBase* CreateImageImplFromEmf(HENHMETAFILE emf) = 0;
    virtual ImageImplBase* CreateImageImplFromWmf(HMETAFILE wmf) = 0;
    virtual ImageImplBase* CreateImageImplFromBitmap(HBITMAP bitmap) = 0;
    virtual ImageImplBase* CreateBitmapImageImpl(const SizeI& size) = 0;
    virtual ImageImplBase* CreateImageImplFromData(const CQelStringW& path, const StreamDataPtr& bytes,
                                                   const SizeF& size) = 0;
    // A raster picture decoded within the limits (PictureDecode); others as
    // CreateImageImplFromData decodes them.
    virtual ImageImplBase* CreateImageImplWithin(const CQelStringW& path, const StreamDataPtr& bytes,
                                                 const PictureDecode& how)
    {
        (void)how;
        return CreateImageImplFromData(path, bytes, SizeF{});
    }
    // What a raster picture's header tells without decoding it: its pixels,
    // its 96-dpi size and whether it is opaque (false when not known);
    // false when the header cannot tell.
    virtual bool ReadPictureInfo(const StreamDataPtr& bytes, SizeI& pixels, SizeF& size, bool& opaque)
    {
        (void)bytes;
        (void)pixels;
        (void)size;
        (void)opaque;
        return false;
    }
    virtual ImageImplBase* CreateEmptyImageImpl() = 0;
    virtual bool IsForeignImageKind(int kind) const = 0;
    virtual bool IsScalableImageKind(int kind) const = 0;
    virtual PixelsImplBase* CreatePixelsImpl(ImageImplBase* image) = 0;
    // A layer of alpha alone in one colour (the plane is taken over; rgb the
    // colour without alpha): shadows and glows keep theirs so, at a quarter
    // of a colour bitmap's memory. Null when the implementation has none.
    virtual ImageImplBase* CreateMaskImageImpl(AlphaPlane&& plane, uint32_t rgb)
    {
        (void)plane;
        (void)rgb;
        return nullptr;
    }
    virtual PathImplBase* CreateLinePathImpl(const PointF& from, const PointF& to) = 0;
    virtual PathImplBase* CreateLinePathImpl(const Point& from, const Point& to) = 0;
    virtual PathImplBase* CreatePolylinePathImpl(const std::vector<PointF>& points) = 0;
    virtual PathImplBase* CreatePolylinePathImpl(const std::vector<Point>& points) = 0;
    virtual PathImplBase* CreateRectanglePathImpl(const OptRectF& rect) = 0;
    virtual PathImplBase* CreateRectanglePathImpl(const OptRect& rect) = 0;
    virtual PathImplBase* CreatePathImpl() = 0;
    virtual FontImplBase* CreateFontImpl(const WCHAR* family, float size, int style) = 0;
    virtual StringFormatImplBase* CreateStringFormatImpl(int alignment) = 0;
    virtual StringFormatImplBase* CreateStringFormatImpl() = 0;
    // The size of the 3-D rendering the 3-D shape library would make (0 by
    // 0 on failure), and the rendering itself.
    virtual SizeI MeasureShape3D(const Shape3DInput& input) = 0;
    virtual Shape3DImage RenderShape3D(const Shape3DInput& input) = 0;
};

} // namespace Qel::Shape::Render
