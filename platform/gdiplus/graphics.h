// A drawing target with the classic graphics semantics, on cairo:
//
// - world transforms combine in prepend order (the new operation applies
//   before the existing transform) unless told otherwise, and may be singular:
//   drawing under a singular or non-finite transform draws nothing;
// - the clip is held in device space; it can be replaced, intersected and
//   reset (cairo cannot replace a clip, so the clip is rebuilt from the saved
//   base state of the context), and its bounds are reported in world units;
// - Save and Restore keep transform, clip and quality settings; restoring a
//   state drops every state saved after it;
// - coordinates that are not finite are refused with InvalidArgument before
//   they reach cairo, whose context would otherwise stop drawing for good.
//
// Drawing of paths, pens, brushes and text goes through the classes of
// path.h, pen.h, linecap.h, brush.h and text.h; enhanced metafiles are
// written by emfwriter.h.
#pragma once

#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/types.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct _cairo;         // cairo_t
struct _cairo_surface; // cairo_surface_t

namespace Qel::Gdiplus {

class Brush;
class Font;
class GraphicsPath;
class Image;
class ImageAttributes;
class Pen;
class StringFormat;

// What a PDF page paints for a mask that never changes: a copy of the mask
// and a plane of its colour the copy's size, painted as the colour through
// the copy. The PDF writes the two as one image of the colour whose soft
// mask is the copy (8 bits a pixel, and a plane of one colour compresses to
// almost nothing), once for every page that paints it. The copy of a smooth
// mask (a blurred layer) is coarser than the mask where that changes none of
// its pixels visibly (see CoarsenSmoothMask). Whoever keeps the mask keeps
// this beside it, so that every page paints the same surfaces (a mask
// painted from bytes of its own is written again on every page with the
// groups that carry it).
class MaskPicture
{
public:
    MaskPicture() = default;
    ~MaskPicture();
    MaskPicture(const MaskPicture&) = delete;
    MaskPicture& operator=(const MaskPicture&) = delete;

private:
    friend class Graphics;
    std::mutex lock;
    _cairo_surface* alpha = nullptr;  // owned copy of the mask; null until a PDF page needs it
    _cairo_surface* colour = nullptr; // owned plane of rgb the copy's size
    int coarseness = 1;               // mask pixels a side of a pixel of the copy
    ARGB rgb = 0;                     // the colour of the plane
    std::string name;                 // the mask's name in a PDF, from its pixels
};

class Graphics;
// Layer use (internal.h).
void SetCairoOperator(Graphics& graphics, int cairoOperator);
// Edges drawn coarsely where they are smoothed: antialiased on a coarser
// grid and curves flattened to a quarter of a device pixel (not a tenth).
// For a bitmap whose pixels are blurred before anyone sees them (the form a
// soft shadow or glow is made from), where that changes nothing visible and
// costs a fraction of the time of finely smoothed edges on many-curved
// forms. Drawing without antialiasing is the same either way.
void SetDraftEdges(Graphics& graphics, bool on);

// Pixels of the rasters made so far in this process to draw pictures whose
// colours change (a colour matrix that does more than fade): tests count
// the work a drawing costs with it.
uint64_t RecolouredPixelCount();
// Pixels read so far in this process to name pictures on PDF pages that
// nothing else names (a picture made in code, not read from a file): tests
// count the work a drawing costs with it.
uint64_t PixelsNamedByDigestCount();

class Graphics
{
public:
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Draws into a bitmap (not into a vector picture: WrongState). Null with
    // the reason in status on failure.
    static Graphics* FromImage(Image* image, Status* status = nullptr);
    // Draws on an existing cairo context (a window's, a PDF surface's). The
    // context's matrix and clip at this moment are the device space and the
    // base clip; they are given back unchanged when the graphics is deleted.
    // dpi is the device resolution the context's unit stands for.
    static Graphics* FromCairo(_cairo* cr, float dpiX = 96, float dpiY = 96, Status* status = nullptr);
    // Draws on a device context of the platform (platform/win/dc.h).
    static Graphics* FromHDC(HDC dc, Status* status = nullptr);

    // Quality settings.
    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const;
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const;
    Status SetPixelOffsetMode(PixelOffsetMode mode);
    PixelOffsetMode GetPixelOffsetMode() const;
    Status SetCompositingMode(CompositingMode mode);
    CompositingMode GetCompositingMode() const;
    Status SetTextRenderingHint(TextRenderingHint hint);
    TextRenderingHint GetTextRenderingHint() const;
    Status SetPageUnit(Unit unit);
    Unit GetPageUnit() const;
    Status SetPageScale(float scale);
    float GetPageScale() const;
    float GetDpiX() const;
    // The pixels a rectangle of world units covers on the target along each
    // axis (on vector targets the units of its base space, a printer's
    // dots), rounded up; false when the transform cannot tell.
    bool GetRasterSize(const RectF& rect, UINT& width, UINT& height) const;
    float GetDpiY() const;

    // World transform.
    Status SetTransform(const Matrix* matrix);
    Status GetTransform(Matrix* matrix) const;
    Status ResetTransform();
    Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrder::Prepend);
    Status TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrder::Prepend);
    Status ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrder::Prepend);
    Status RotateTransform(float angle, MatrixOrder order = MatrixOrder::Prepend);

    // Clip. Replace, Intersect and Exclude are supported; other modes
    // NotImplemented. An excluded path is taken with the alternate rule
    // against the area around it (exact for figures that do not overlap).
    Status SetClip(const RectF& rect, CombineMode mode = CombineMode::Replace);
    Status SetClip(const Rect& rect, CombineMode mode = CombineMode::Replace);
    Status SetClip(const GraphicsPath* path, CombineMode mode = CombineMode::Replace);
    Status ResetClip();
    Status TranslateClip(float dx, float dy);
    // Bounds of the clip (within the target's extent when it has one) in
    // world units. WrongState when the world transform cannot be inverted.
    Status GetClipBounds(RectF* rect) const;
    Status GetClipBounds(Rect* rect) const;
    bool IsClipEmpty() const;

    GraphicsState Save();
    Status Restore(GraphicsState state);

    // Drawing.
    Status Clear(ARGB color);
    Status FillRectangle(const Brush* brush, const RectF& rect);
    Status FillRectangle(const Brush* brush, const Rect& rect);
    Status FillRectangles(const Brush* brush, const RectF* rects, INT count);
    Status FillPath(const Brush* brush, const GraphicsPath* path);
    Status FillEllipse(const Brush* brush, const RectF& rect);
    Status FillPie(const Brush* brush, const RectF& rect, float startAngle, float sweepAngle);
    Status FillPie(const Brush* brush, INT x, INT y, INT width, INT height, float startAngle,
                   float sweepAngle);
    Status FillPolygon(const Brush* brush, const PointF* points, INT count,
                       FillMode mode = FillMode::Alternate);
    Status DrawLine(const Pen* pen, float x1, float y1, float x2, float y2);
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
    Status DrawLines(const Pen* pen, const PointF* points, INT count);
    Status DrawRectangle(const Pen* pen, const RectF& rect);
    Status DrawRectangle(const Pen* pen, const Rect& rect);
    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    Status DrawEllipse(const Pen* pen, const RectF& rect);
    Status DrawPie(const Pen* pen, const RectF& rect, float startAngle, float sweepAngle);
    Status DrawPie(const Pen* pen, INT x, INT y, INT width, INT height, float startAngle, float sweepAngle);

    // Pictures. The picture's pixels (source, in Pixel units) are stretched
    // over the destination in world units; a colour matrix in the attributes
    // changes the colours on the way (an alpha-only matrix costs nothing
    // extra). At a point, a picture is drawn at its 96-dpi size.
    Status DrawImage(const Image* image, float x, float y);
    Status DrawImage(const Image* image, const RectF& dest);
    Status DrawImage(const Image* image, const Rect& dest);
    Status DrawImage(const Image* image, const RectF& dest, const RectF& src, Unit srcUnit = Unit::Pixel,
                     const ImageAttributes* attributes = nullptr);
    Status DrawImage(const Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight,
                     Unit srcUnit = Unit::Pixel, const ImageAttributes* attributes = nullptr);
    // An alpha mask (width x height bytes, rows stride bytes apart, stride a
    // multiple of four) painted in one colour over the destination (world
    // units), stretched when the sizes differ: a layer that keeps its alpha
    // alone (a shape's shadow or glow) is drawn so. A mask that never
    // changes may name itself with an identity of its own (not 0, never
    // given to other bytes): a PDF then holds it once however often it is
    // drawn; with a picture kept beside the mask, each page refers to one
    // image the PDF holds (see MaskPicture).
    Status FillAlphaMask(ARGB color, const BYTE* alpha, INT width, INT height, INT stride, const RectF& dest,
                         uint64_t identity = 0, MaskPicture* picture = nullptr);

    // Text: lines broken at line feeds and, inside a layout width, at spaces.
    // A layout rectangle of zero width or height neither wraps nor clips.
    Status DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                      const StringFormat* format, const Brush* brush);
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                         const StringFormat* format, RectF* bounds, INT* codepointsFitted = nullptr,
                         INT* linesFilled = nullptr) const;
    // Glyphs placed one by one (DriverStringOptions in flags): the values are
    // characters (CmapLookup) or glyph indices of the font's face, each at
    // its origin in positions (the baseline; in vertical text the top of the
    // character's cell, centred on the line), or only the first one placed
    // and the others following the advances (RealizedAdvance). Characters are
    // shaped: a cluster (a base with its marks, a joined or composed group)
    // is drawn at the position of its first unit, and a right-to-left run
    // from the leftmost position of its units. The matrix, when given, maps
    // the glyphs and their positions into world units.
    Status DrawDriverString(const WORD* text, INT length, const Font* font, const Brush* brush,
                            const PointF* positions, INT flags, const Matrix* matrix = nullptr);
    // The outlines of the glyphs DrawDriverString would draw, stroked with the
    // pen and not filled (hollow text; vertical runs turn as they draw).
    Status DrawDriverStringOutline(const WORD* text, INT length, const Font* font, const Pen* pen,
                                   const PointF* positions, INT flags);
    // The glyphs DrawDriverString would draw, written as text that paints
    // nothing: on a vector target (PDF) the words of glyphs drawn some other
    // way (outlined, as paths) for readers to find and copy; nothing on
    // pixels. DrawDriverStringOutline writes its glyphs so itself.
    Status DrawDriverStringUnpainted(const WORD* text, INT length, const Font* font, const PointF* positions,
                                     INT flags);
    // The cells of those glyphs (advance by ascent plus descent) in world units.
    Status MeasureDriverString(const WORD* text, INT length, const Font* font, const PointF* positions,
                               INT flags, const Matrix* matrix, RectF* bounds) const;

    // How far the font's kerning moves the second of two characters set side
    // by side across a line, from where their advances put it (world units,
    // negative: closer together); 0 when the font does not kern the pair.
    Status MeasureKerning(WCHAR first, WCHAR second, const Font* font, float* adjustment) const;

    Status Flush();
    // A device context drawing on the same target (platform/win/dc.h), given
    // back with ReleaseHDC; null when the graphics cannot give one.
    HDC GetHDC();
    void ReleaseHDC(HDC dc);

    // Returns the status of the last failed call and clears it.
    Status GetLastStatus() const;

    struct Data;

private:
    friend void SetCairoOperator(Graphics& graphics, int cairoOperator);
    friend void SetDraftEdges(Graphics& graphics, bool on);
    explicit Graphics(std::unique_ptr<Data> d);
    Status setStatus(Status s) const;
    // The context readied for drawing in world units; null when nothing can
    // be drawn (a singular transform, a context in error).
    _cairo* beginDrawing();
    Status endDrawing() const;
    // Whether points in world units lie where the target can place them
    // (after beginDrawing); drawing that reaches beyond draws nothing.
    bool withinReach(const PointF* points, size_t count) const;
    // A font's em in world units.
    double fontEm(const Font& font) const;
    Status fillPath(const Brush* brush, const GraphicsPath& path);
    Status strokePath(const Pen* pen, const GraphicsPath& path);
    Status strokeOutline(const Pen* pen, const GraphicsPath& path);
    Status setClipPath(const GraphicsPath& devicePath, FillMode mode, CombineMode combine);
    std::unique_ptr<Data> d_;
    mutable Status last_ = Status::Ok;
};

} // namespace Qel::Gdiplus
