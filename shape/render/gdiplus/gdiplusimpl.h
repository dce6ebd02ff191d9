// The GDI+ implementation of the render bridge, on the drawing layer of
// platform/gdiplus. Every implementation object holds its layer objects; a
// layer object remembers the status of its last failed call, and failed
// calls do not stop processing unless an operation says so.
#pragma once

#include "foundation/memory/shareptr.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/linecap.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"
#include "platform/gdiplus/text.h"
#include "shape/core/streamdata.h"
#include "shape/render/renderimpl.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Qel::Shape::Render {
struct Shape3DAdapter;
} // namespace Qel::Shape::Render

namespace Qel::Shape::Render::GdiplusImpl {

// Matrix3 to a layer matrix (m11 = row 1 column 1, m12 = row 2 column 1,
// m21 = row 1 column 2, m22 = row 2 column 2, dx = row 1 column 3,
// dy = row 2 column 3) and back.
Gdiplus::Matrix ToGdiplusMatrix(const Matrix3& m);
Matrix3 FromGdiplusMatrix(const Gdiplus::Matrix& m);

class ImageImpl;
class ImageBrushImpl;
class PenImpl;
class BrushImpl;
class PathImpl;

class RenderEngineImpl : public RenderEngineImplBase
{
public:
    ~RenderEngineImpl() override;
    // Starts the drawing layer; the engine counts as started only when that
    // worked.
    void Startup() override;
    void Shutdown() override;
    bool IsStarted() const override { return m_started; }

private:
    bool m_started = false;
};

class ImageImpl : public ImageImplBase
{
public:
    // No picture.
    ImageImpl() = default;
    // A new 32-bit ARGB bitmap, each side at least 1.
    explicit ImageImpl(const SizeI& size);
    // A decoded picture and the bytes it was read from (may be empty).
    ImageImpl(std::unique_ptr<Gdiplus::Image> image, const StreamDataPtr& bytes);
    // Loading by the image file kind of the path: bitmaps and SVG by the
    // layer, other kinds through the picture loader (a temporary file when
    // only bytes are given). A failed step leaves an image without picture.
    static ImageImpl* FromData(const CQelStringW& path, const StreamDataPtr& bytes, const SizeF& size);
    // The same for a raster picture decoded within the bounds (a large one
    // smaller than its file).
    static ImageImpl* FromData(const CQelStringW& path, const StreamDataPtr& bytes,
                               const Gdiplus::DecodeBounds& bounds);
    // Pictures of GDI handles, taken over: the enhanced metafile is kept
    // (the picture deletes it), the Windows metafile is deleted with the
    // picture, the bitmap is kept and deleted with the image. Null only
    // when the image cannot be allocated; the handle is then deleted.
    static ImageImpl* FromEmf(HENHMETAFILE emf);
    static ImageImpl* FromWmf(HMETAFILE wmf);
    static ImageImpl* FromBitmap(HBITMAP bitmap);
    ~ImageImpl() override;

    SizeF GetResolution() const override;
    UINT GetWidth() const override;
    UINT GetHeight() const override;
    SizeF GetSize() const override;
    UINT GetFrameCount() const override;
    void SelectActiveFrame(UINT index, int imageKind) override;
    int GetFrameDelay(UINT index) const override;
    ImageImplBase* Redraw(const SizeI& size, bool fast) const override;
    bool IsValid() const override { return !m_image.IsEmpty(); }
    bool IsMetafile() const override;
    ImageImplBase* WithColourMap(DWORD (*map)(DWORD)) const override;
    bool IsOpaque() const override;
    SizeI GetFileSize() const override;
    bool SetResolution(const SizeF& dpi) override;
    uint64_t GetHeldPixels() const override;
    StreamDataPtr SaveToStream(int imageKind) const override;
    bool SaveToFile(const CQelStringW& path, int imageKind, float dpi) const override;

    Gdiplus::Image* GetImage() const { return GetSharedImage().Get(); }
    const Memory::SharePtr<Gdiplus::Image>& GetSharedImage() const
    {
        if (m_image.IsEmpty()) Materialize();
        return m_image;
    }
    const StreamDataPtr& GetBytes() const { return m_bytes; }
    HENHMETAFILE GetEnhMetaFile() const { return m_emf; }
    // A texture brush of a still picture redrawn at the size (a tile), with
    // that bitmap in tile: made once for each of the last few sizes asked
    // and handed out as clones that share its pixels, so that every page
    // tiling the picture paints the same surface, which a PDF stores once.
    // Null for a picture of several frames or when it cannot be made.
    [[nodiscard]] std::unique_ptr<Gdiplus::TextureBrush>
    TileBrush(const SizeI& size, Memory::SharePtr<Gdiplus::Image>& tile) const;

protected:
    // Makes the picture on demand (a mask layer's colour bitmap); by
    // default there is nothing to make.
    virtual void Materialize() const {}
    mutable Memory::SharePtr<Gdiplus::Image> m_image;

private:
    StreamDataPtr m_bytes;
    HBITMAP m_bitmap = nullptr;   // owned, deleted with the image
    HENHMETAFILE m_emf = nullptr; // the metafile's own, deleted by it
    // The tiles of TileBrush, the latest first, under their lock.
    struct Tile
    {
        SizeI size{};
        std::unique_ptr<Gdiplus::TextureBrush> brush;
        Memory::SharePtr<Gdiplus::Image> image;
    };
    mutable std::mutex m_tileLock;
    mutable std::vector<Tile> m_tiles;
};

// A layer of alpha alone in one colour (a shape's shadow or glow): an 8-bit
// plane that the surfaces paint in the colour. Asked for its picture (to
// be read as pixels, saved or used as a brush), it becomes a colour bitmap
// once and stays one.
class MaskImageImpl : public ImageImpl
{
public:
    MaskImageImpl(AlphaPlane&& plane, uint32_t rgb);
    ~MaskImageImpl() override;

    SizeF GetResolution() const override;
    UINT GetWidth() const override;
    UINT GetHeight() const override;
    SizeF GetSize() const override;
    UINT GetFrameCount() const override { return 1; }
    ImageImplBase* Redraw(const SizeI& size, bool fast) const override;
    bool IsValid() const override;
    bool IsOpaque() const override { return false; }
    StreamDataPtr SaveToStream(int imageKind) const override;
    bool SaveToFile(const CQelStringW& path, int imageKind, float dpi) const override;

    // The plane while the layer is a mask (null once it became a bitmap) and its colour.
    const AlphaPlane* GetMask() const;
    uint32_t GetColor() const { return m_rgb; }
    // What names the plane, which never changes, wherever it is drawn (a PDF
    // holds a mask drawn on several pages once); no other mask has it.
    uint64_t GetIdentity() const { return m_identity; }
    // The picture a PDF page paints for the mask, kept as long as the mask.
    Gdiplus::MaskPicture& PdfPicture() const { return m_pdfPicture; }

protected:
    void Materialize() const override;

private:
    mutable std::unique_ptr<AlphaPlane> m_plane;
    uint32_t m_rgb;
    int32_t m_width, m_height;
    uint64_t m_identity;
    mutable Gdiplus::MaskPicture m_pdfPicture;
};

// A downcast that refuses objects of another implementation (bad_cast); null
// stays null.
const ImageImpl* AsImpl(const ImageImplBase* image);
ImageImpl* AsImpl(ImageImplBase* image);

class BrushImpl : public BrushImplBase
{
public:
    // Hands the previous brush back unless both are the same object.
    Memory::SharePtr<Gdiplus::Brush> SetBrush(const Memory::SharePtr<Gdiplus::Brush>& brush);
    Memory::SharePtr<Gdiplus::Brush> TakeBrush();
    Gdiplus::Brush* GetBrush() const { return m_brush.Get(); }
    const Memory::SharePtr<Gdiplus::Brush>& GetShared() const { return m_brush; }

protected:
    // Makes the layer brush the brush (nothing when it could not be made).
    template <class T>
    void Adopt(std::unique_ptr<T> brush)
    {
        SetBrush(Memory::SharePtr<Gdiplus::Brush>::Adopt(std::unique_ptr<Gdiplus::Brush>(brush.release())));
    }
    void AdoptSolid(Gdiplus::ARGB color);

private:
    Memory::SharePtr<Gdiplus::Brush> m_brush;
};

class SolidBrushImpl : public BrushImpl
{
public:
    explicit SolidBrushImpl(const ResolvedColor& color);
};

// The layer wrap mode of a tile style (0 tile, 1 clamp, 2 flip y, 3 flip x,
// 4 flip both; anything else tiles).
Gdiplus::WrapMode WrapModeOfTileStyle(int32_t tileStyle);

// The start and end points of a linear gradient at angle (degrees, y down)
// over the rectangle, from the corner the angle leaves.
void GradientLine(const OptRectF& rect, float angle, PointF& start, PointF& end);
// The angle of a scaled gradient: the direction whose tangent is width /
// height times the tangent of the angle, in the angle's quadrant.
float ScaleAngle(const OptRectF& rect, float angle);
// The matrix that flips the bounds as asked and turns them by the rotation
// about the reference point.
Matrix3 FlipRotateMatrix(const OptRectF& bounds, float rotation, const PointF& reference, bool flipX,
                         bool flipY);

class LinearGradientBrushImpl : public BrushImpl
{
public:
    LinearGradientBrushImpl(const OptRectF& bounds, float angle, bool scaled, const OffsetRect& tileRect,
                            int32_t tileStyle, const RenderGradientStops& stops, float rotation,
                            const PointF& reference, bool flipX, bool flipY);
};

class PathGradientBrushImpl : public BrushImpl
{
public:
    PathGradientBrushImpl(const PathImplBase* path, const RenderGradientStops& stops);
};

// Circle and rectangle gradients: a path gradient over a path the subclass
// makes, with its centre and focus from the fill-to rectangle.
class CenterGradientBrushImpl : public BrushImpl
{
protected:
    CenterGradientBrushImpl() = default;
    void Build(std::unique_ptr<Gdiplus::GraphicsPath> path, const OptRectF& bounds,
               const OffsetRect& centreRect, const OffsetRect& tileRect, int32_t tileStyle,
               const RenderGradientStops& stops, const Matrix3& flipRotate);
};

class CircleGradientBrushImpl : public CenterGradientBrushImpl
{
public:
    CircleGradientBrushImpl(const OptRectF& bounds, const OffsetRect& centreRect, const OffsetRect& tileRect,
                            int32_t tileStyle, const RenderGradientStops& stops, float rotation,
                            const PointF& reference, bool flipX, bool flipY);
};

class RectGradientBrushImpl : public CenterGradientBrushImpl
{
public:
    RectGradientBrushImpl(const OptRectF& bounds, const OffsetRect& centreRect, const OffsetRect& tileRect,
                          int32_t tileStyle, const RenderGradientStops& stops, float rotation,
                          const PointF& reference, bool flipX, bool flipY);
};

class HatchBrushImpl : public BrushImpl
{
public:
    HatchBrushImpl(int32_t style, const ResolvedColor& foreground, const ResolvedColor& background);
};

// Picture and texture fills: a tiled brush paints through a texture brush; a
// stretched brush (or a tiled one whose texture could not be made) records
// where the picture lands and the surface draws it directly.
class ImageBrushImpl : public BrushImpl
{
public:
    // Stretched over the fill rectangle (a source part of the picture when
    // the source rectangle is not all 0).
    ImageBrushImpl(const ImageImplBase* image, const OptRectF& bounds, const OffsetRect& fillRect,
                   const OffsetRect& sourceRect, float rotation, const PointF& reference, bool flipX,
                   bool flipY);
    // Tiled from an aligned origin.
    ImageBrushImpl(const ImageImplBase* image, const OptRectF& bounds, int32_t tileStyle, float offsetX,
                   float offsetY, float scaleX, float scaleY, int32_t alignment, float rotation,
                   const PointF& reference, bool flipX, bool flipY);

    // On a texture brush: translate to (x, y), scale by (sx, sy) (negated
    // by the flips) about (x, y), turn by the rotation about the reference.
    void SetTextureTransform(float x, float y, float sx, float sy, float rotation, const PointF& reference,
                             bool flipX, bool flipY);

    Gdiplus::Image* GetImage() const { return m_image.Get(); }
    Gdiplus::GraphicsPath* GetClipPath() const { return m_clip.get(); }
    bool IsDrawable() const { return m_drawable; }
    bool HasNoTexture() const { return m_noTexture; }
    const OptRectF& GetBounds() const { return m_bounds; }
    const OptRectF& GetDestination() const { return m_destination; }
    bool GetFlipX() const { return m_flipX; }
    bool GetFlipY() const { return m_flipY; }
    float GetRotation() const { return m_rotation; }
    const PointF& GetReference() const { return m_reference; }

private:
    Memory::SharePtr<Gdiplus::Image> m_image;
    std::unique_ptr<Gdiplus::GraphicsPath> m_clip;
    bool m_drawable = true;
    bool m_noTexture = false;
    OptRectF m_bounds;
    OptRectF m_destination;
    bool m_flipX = false;
    bool m_flipY = false;
    float m_rotation = 0.0f;
    PointF m_reference;
};

// Arrowhead sizes in pen widths across (width) and along (length) the line,
// by arrow style, the pen width rounded to whole units, and arrow size.
SizeF GetArrowheadSize(int32_t style, int roundedWidth, int32_t size);
// The cap of an arrowhead for a pen of the width, or null for no arrowhead.
[[nodiscard]] std::unique_ptr<Gdiplus::CustomLineCap> CreateArrowCap(float width, const SizeF& scale,
                                                                     int32_t style, int32_t size);

class PenImpl : public PenImplBase
{
public:
    // Opaque black, width 1 (where a pen is optional).
    PenImpl();
    PenImpl(const ResolvedColor& color, const LineParameters& line);
    // A pen filled by the brush; it keeps the brush's layer brush alive.
    PenImpl(const BrushImplBase* brush, const LineParameters& line);
    Gdiplus::Pen* GetPen() const { return m_pen.get(); }

private:
    void ApplyLineProperties(const LineParameters& line);
    std::unique_ptr<Gdiplus::Pen> m_pen;
    Memory::SharePtr<Gdiplus::Brush> m_brush;
};

class PathImpl : public PathImplBase
{
public:
    PathImpl(); // empty, alternate fill
    explicit PathImpl(std::unique_ptr<Gdiplus::GraphicsPath> path) : m_path(std::move(path)) {}
    PathImplBase* Clone() const override;
    void AddLines(const std::vector<PointF>& points) override;
    void AddLine(const PointF& from, const PointF& to) override;
    void AddLine(const Point& from, const Point& to) override;
    void AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4) override;
    void AddBezier(const Point& p1, const Point& p2, const Point& p3, const Point& p4) override;
    void AddCurve(const std::vector<PointF>& points, float tension) override;
    void AddRectangle(const OptRectF& rect) override;
    void AddRectangle(const OptRect& rect) override;
    void AddEllipse(const OptRectF& rect) override;
    void AddEllipse(const OptRect& rect) override;
    void AddArc(const OptRectF& rect, float startAngle, float sweepAngle) override;
    void StartFigure() override;
    void CloseFigure() override;
    PointF GetFirstPoint() const override;
    PointF GetLastPoint() const override;
    void GetPoints(std::vector<PointF>& points) const override;
    void GetTypes(std::vector<BYTE>& types) const override;
    int GetPointCount() const override;
    OptRectF GetBounds(const PenImplBase* pen) const override;
    bool IsVisible(const SurfaceImplBase* surface, const PointF& point) const override;
    bool IsVisible(const SurfaceImplBase* surface, const Point& point) const override;
    bool IsOutlineVisible(const SurfaceImplBase* surface, const PenImplBase* pen,
                          const PointF& point) const override;
    bool IsOutlineVisible(const SurfaceImplBase* surface, const PenImplBase* pen,
                          const Point& point) const override;
    void Transform(const Matrix3& matrix) override;
    void Flatten() override;
    Gdiplus::GraphicsPath* GetPath() const { return m_path.get(); }

private:
    std::unique_ptr<Gdiplus::GraphicsPath> m_path;
};

// A locked 32-bit straight ARGB buffer of a bitmap image, written back when
// deleted. Vector pictures cannot be locked: no bits.
class PixelsImpl : public PixelsImplBase
{
public:
    explicit PixelsImpl(ImageImplBase* image);
    ~PixelsImpl() override;
    UINT GetWidth() const override;
    UINT GetHeight() const override;
    DWORD* GetBits() override;
    // A writing lock on a buffer of its own, left as it is made.
    DWORD* GetBitsToOverwrite() override;
    // From the locked buffer, else through a read-only lock into out.
    bool ReadBits(DWORD* out) override;
    // Straight from a mask, else through a read-only lock of the
    // premultiplied words (nothing converted, nothing written back).
    bool ReadAlpha(BYTE* out, size_t stride) override;

private:
    ImageImpl* m_image;
    DWORD* m_bits = nullptr;
    std::unique_ptr<Gdiplus::BitmapData> m_lock;
    std::unique_ptr<DWORD[]> m_ownBits; // of GetBitsToOverwrite
};

class FontImpl : public FontImplBase
{
public:
    // The family from the installed fonts, the generic sans-serif family when
    // the name is unknown; size in points.
    FontImpl(const WCHAR* family, float size, int style);
    Gdiplus::Font* GetFont() const { return m_font.get(); }

private:
    std::unique_ptr<Gdiplus::Font> m_font;
};

class StringFormatImpl : public StringFormatImplBase
{
public:
    StringFormatImpl();
    explicit StringFormatImpl(int alignment);
    int SetFormatFlags(int flags) override;
    int GetFormatFlags() const override;
    int SetAlignment(int alignment) override;
    Gdiplus::StringFormat* GetFormat() const { return m_format.get(); }

private:
    std::unique_ptr<Gdiplus::StringFormat> m_format;
};

class SurfaceImpl : public SurfaceImplBase
{
public:
    static SurfaceImpl* ForWindow(HWND window);
    static SurfaceImpl* ForDeviceContext(HDC dc);
    static SurfaceImpl* ForBitmap(const SizeI& size);
    // Draws into image (taken over) or a new bitmap of the size, with the
    // parent's quality settings and scale, the origin at the top left.
    static SurfaceImpl* Compatible(SurfaceImplBase* parent, const PointF& origin, const SizeI& size,
                                   ImageImplBase* image);
    ~SurfaceImpl() override;

    bool IsPrinter() const override { return m_printer; }
    bool FillRect(const OptRectF& rect, const BrushImplBase* brush) override;
    bool FillRect(const OptRect& rect, const BrushImplBase* brush) override;
    bool FillPath(const PathImplBase* path, const BrushImplBase* brush) override;
    bool DrawRect(const OptRectF& rect, PenImplBase* pen) override;
    bool DrawRect(const OptRect& rect, PenImplBase* pen) override;
    bool DrawPath(const PathImplBase* path, PenImplBase* pen) override;
    bool DrawString(const WCHAR* text, int length, const FontImplBase* font, const PointF& origin,
                    const BrushImplBase* brush, const StringFormatImplBase* format) override;
    void MeasureString(const WCHAR* text, int length, const FontImplBase* font, const PointF& origin,
                       const StringFormatImplBase* format, OptRectF& bounds) override;
    bool DrawPie(PenImplBase* pen, const BrushImplBase* brush, int x, int y, int width, int height,
                 float startAngle, float sweepAngle) override;
    void DrawPlaceholderFrame(const OptRect& rect, const PlaceholderColours& colours) override;
    bool DrawImage(const OptRect& target, const ImageImplBase* image, bool highQuality) override;
    bool DrawImage(const Point& point, const ImageImplBase* image, float alpha) override;
    // A mask layer painted in its colour (at the opacity) into the target.
    bool DrawMask(const OptRect& target, const MaskImageImpl& mask, bool highQuality, float alpha);
    bool DrawImageRotated(const Point& centre, const ImageImplBase* image, float angle) override;
    bool DrawImageFrame(const OptRect& rect, const ImageImplBase* topLeft, const ImageImplBase* topRight,
                        const ImageImplBase* bottomRight, const ImageImplBase* bottomLeft,
                        const ImageImplBase* left, const ImageImplBase* top, const ImageImplBase* right,
                        const ImageImplBase* bottom) override;
    void TranslateTransform(float dx, float dy) override;
    void ScaleTransform(float sx, float sy) override;
    Matrix3 GetTransform() const override;
    void SetTransform(const Matrix3& matrix) override;
    void ResetTransform() override;
    void SetClip(const PathImplBase* path) override;
    OptRect GetClipBounds() const override;
    void ResetClip() override;
    void SetAntialias(bool on) override;
    void SetHighQualityInterpolation(bool on) override;
    void SetDraftPictures(bool on) override { m_draftPictures = on; }
    void SetDraftEdges(bool on) override;
    ImageImplBase* DetachImage() override;
    bool IsValid() const override;

    Gdiplus::Graphics* GetGraphics() const { return m_graphics.get(); }
    HDC GetDC() override;
    void ReleaseDC(HDC dc) override;

private:
    SurfaceImpl() = default;
    // Removes the scale from the world transform, leaving rotation and translation.
    void removeScale();
    bool drawImageRect(const Gdiplus::Image* image, const Gdiplus::Rect& target, bool retryNearest);
    bool fillWithImage(const PathImpl& path, const ImageBrushImpl& brush);
    void widenPrinterPen(Gdiplus::Pen* pen) const;

    HWND m_window = nullptr;
    HDC m_dc = nullptr;
    HWND m_releaseWindow = nullptr;
    bool m_ownsDC = false;
    std::unique_ptr<ImageImpl> m_image;
    std::unique_ptr<Gdiplus::Graphics> m_graphics;
    bool m_printer = false;
    bool m_draftPictures = false;
};

class SurfaceRestorerImpl : public SurfaceRestorerImplBase
{
public:
    explicit SurfaceRestorerImpl(SurfaceImplBase* surface);
    ~SurfaceRestorerImpl() override;

private:
    SurfaceImpl* m_surface;
    Gdiplus::GraphicsState m_state = 0;
};

class GdiplusImplFactory : public ImplFactory
{
public:
    RenderEngineImplBase* CreateRenderEngineImpl() override;
    SurfaceImplBase* CreateMetafileSurfaceImpl(const CQelStringW& path) override;
    SurfaceImplBase* CreateCompatibleSurfaceImpl(SurfaceImplBase* parent, const PointF& origin,
                                                 const SizeI& size, ImageImplBase* image) override;
    SurfaceImplBase* CreateImageSurfaceImpl(const SizeI& size) override;
    SurfaceImplBase* CreateDeviceContextSurfaceImpl(HDC dc) override;
    SurfaceImplBase* CreateWindowSurfaceImpl(HWND window) override;
    SurfaceRestorerImplBase* CreateSurfaceRestorerImpl(SurfaceImplBase* surface) override;
    BrushImplBase* CreateSolidBrushImpl(const ResolvedColor& color) override;
    BrushImplBase* CreateLinearGradientBrushImpl(const OptRectF& bounds, float angle, bool scaled,
                                                 const OffsetRect& tileRect, int32_t tileStyle,
                                                 const RenderGradientStops& stops, float rotation,
                                                 const PointF& reference, bool flipX, bool flipY) override;
    BrushImplBase* CreatePathGradientBrushImpl(const PathImplBase* path,
                                               const RenderGradientStops& stops) override;
    BrushImplBase* CreateCircleGradientBrushImpl(const OptRectF& bounds, const OffsetRect& centreRect,
                                                 const OffsetRect& tileRect, int32_t tileStyle,
                                                 const RenderGradientStops& stops, float rotation,
                                                 const PointF& reference, bool flipX, bool flipY) override;
    BrushImplBase* CreateRectGradientBrushImpl(const OptRectF& bounds, const OffsetRect& centreRect,
                                               const OffsetRect& tileRect, int32_t tileStyle,
                                               const RenderGradientStops& stops, float rotation,
                                               const PointF& reference, bool flipX, bool flipY) override;
    BrushImplBase* CreateHatchBrushImpl(int32_t style, const ResolvedColor& foreground,
                                        const ResolvedColor& background) override;
    BrushImplBase* CreateImageBrushImpl(const ImageImplBase* image, const OptRectF& bounds,
                                        const OffsetRect& fillRect, const OffsetRect& sourceRect,
                                        float rotation, const PointF& reference, bool flipX,
                                        bool flipY) override;
    BrushImplBase* CreateImageBrushImpl(const ImageImplBase* image, const OptRectF& bounds, int32_t tileStyle,
                                        float offsetX, float offsetY, float scaleX, float scaleY,
                                        int32_t alignment, float rotation, const PointF& reference,
                                        bool flipX, bool flipY) override;
    PenImplBase* CreatePenImpl(const BrushImplBase* brush, const LineParameters& line) override;
    PenImplBase* CreatePenImpl(const ResolvedColor& color, const LineParameters& line) override;
    ImageImplBase* CreateImageImplFromEmf(HENHMETAFILE emf) override;
    ImageImplBase* CreateImageImplFromWmf(HMETAFILE wmf) override;
    ImageImplBase* CreateImageImplFromBitmap(HBITMAP bitmap) override;
    ImageImplBase* CreateBitmapImageImpl(const SizeI& size) override;
    ImageImplBase* CreateImageImplFromData(const CQelStringW& path, const StreamDataPtr& bytes,
                                           const SizeF& size) override;
    ImageImplBase* CreateImageImplWithin(const CQelStringW& path, const StreamDataPtr& bytes,
                                         const PictureDecode& how) override;
    bool ReadPictureInfo(const StreamDataPtr& bytes, SizeI& pixels, SizeF& size, bool& opaque) override;
    ImageImplBase* CreateEmptyImageImpl() override;
    bool IsForeignImageKind(int kind) const override;
    bool IsScalableImageKind(int kind) const override;
    PixelsImplBase* CreatePixelsImpl(ImageImplBase* image) override;
    ImageImplBase* CreateMaskImageImpl(AlphaPlane&& plane, uint32_t rgb) override;
    PathImplBase* CreateLinePathImpl(const PointF& from, const PointF& to) override;
    PathImplBase* CreateLinePathImpl(const Point& from, const Point& to) override;
    PathImplBase* CreatePolylinePathImpl(const std::vector<PointF>& points) override;
    PathImplBase* CreatePolylinePathImpl(const std::vector<Point>& points) override;
    PathImplBase* CreateRectanglePathImpl(const OptRectF& rect) override;
    PathImplBase* CreateRectanglePathImpl(const OptRect& rect) override;
    PathImplBase* CreatePathImpl() override;
    FontImplBase* CreateFontImpl(const WCHAR* family, float size, int style) override;
    StringFormatImplBase* CreateStringFormatImpl(int alignment) override;
    StringFormatImplBase* CreateStringFormatImpl() override;
    SizeI MeasureShape3D(const Shape3DInput& input) override;
    Shape3DImage RenderShape3D(const Shape3DInput& input) override;
};

// The 3-D rasterisation through a given adapter of the 3-D shape library:
// the size only, or (render) the rendering too.
Shape3DImage RasteriseShape3D(const Render::Shape3DAdapter& adapter, const Shape3DInput& input, bool render);

} // namespace Qel::Shape::Render::GdiplusImpl
