// The GDI+ implementation of the render bridge, on the drawing layer of
// platform/gdiplus. Every implementation object holds its layer objects; a
// layer object remembers the status of its last failed call, and failed
// calls do not stop processing unless an operation says so.
#pragma once

#include "foundation/memory/shareptr.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"
#include "platform/gdiplus/text.h"
#include "shape/form/streamdata.h"
#include "shape/render/renderimpl.h"

#include <memory>

namespace Qel::Shape::Render::GdiplusImpl {

// Matrix3 to a layer matrix (m11 = row 1 column 1, m12 = row 2 column 1,
// m21 = row 1 column 2, m22 = row 2 column 2, dx = row 1 column 3,
// dy = row 2 column 3) and back.
Gdiplus::Matrix ToGdiplusMatrix(const Matrix3& m);
Matrix3 FromGdiplusMatrix(const Gdiplus::Matrix& m);

class ImageImpl;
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
    explicit ImageImpl(const Size& size);
    // A decoded picture and the bytes it was read from (may be empty).
    ImageImpl(std::unique_ptr<Gdiplus::Image> image, const StreamDataPtr& bytes);
    // Loading by the image file kind of the path: bitmaps and SVG by the
    // layer, other kinds through the picture loader (a temporary file when
    // only bytes are given). A failed step leaves an image without picture.
    static ImageImpl* FromData(const CQelStringW& path, const StreamDataPtr& bytes, const SizeF& size);

    SizeF GetResolution() const override;
    UINT GetWidth() const override;
    UINT GetHeight() const override;
    SizeF GetSize() const override;
    UINT GetFrameCount() const override;
    void SelectActiveFrame(UINT index, int imageKind) override;
    int GetFrameDelay(UINT index) const override;
    ImageImplBase* Redraw(const Size& size, bool fast) const override;
    bool IsValid() const override { return !m_image.IsEmpty(); }
    bool IsMetafile() const override;
    StreamDataPtr SaveToStream(int imageKind) const override;
    bool SaveToFile(const CQelStringW& path, int imageKind, float dpi) const override;

    Gdiplus::Image* GetImage() const { return m_image.Get(); }
    const StreamDataPtr& GetBytes() const { return m_bytes; }

private:
    Memory::SharePtr<Gdiplus::Image> m_image;
    StreamDataPtr m_bytes;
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

private:
    Memory::SharePtr<Gdiplus::Brush> m_brush;
};

class SolidBrushImpl : public BrushImpl
{
public:
    explicit SolidBrushImpl(const ResolvedColor& color);
};

class PenImpl : public PenImplBase
{
public:
    // A pen of one colour and width; the full line parameters come with the
    // pen converter.
    PenImpl(const ResolvedColor& color, float width);
    // A pen filled by a brush.
    PenImpl(const BrushImpl& brush, float width);
    Gdiplus::Pen* GetPen() const { return m_pen.get(); }

private:
    std::unique_ptr<Gdiplus::Pen> m_pen;
    Memory::SharePtr<Gdiplus::Brush> m_brush;
};

class PathImpl : public PathImplBase
{
public:
    PathImpl(); // empty, alternate fill
    explicit PathImpl(std::unique_ptr<Gdiplus::GraphicsPath> path) : m_path(std::move(path)) {}
    PathImplBase* Clone() const override;
    PointF GetFirstPoint() const override;
    PointF GetLastPoint() const override;
    OptRectF GetBounds(const PenImplBase* pen) const override;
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

private:
    ImageImpl* m_image;
    DWORD* m_bits = nullptr;
    std::unique_ptr<Gdiplus::BitmapData> m_lock;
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
    static SurfaceImpl* ForBitmap(const Size& size);
    // Draws into image (taken over) or a new bitmap of the size, with the
    // parent's quality settings and scale, the origin at the top left.
    static SurfaceImpl* Compatible(SurfaceImplBase* parent, const PointF& origin, const Size& size,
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
    void DrawPlaceholderFrame(const OptRect& rect) override;
    bool DrawImage(const OptRect& target, const ImageImplBase* image, bool highQuality) override;
    bool DrawImage(const Point& point, const ImageImplBase* image, float alpha) override;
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
    ImageImplBase* DetachImage() override;
    bool IsValid() const override;

    Gdiplus::Graphics* GetGraphics() const { return m_graphics.get(); }
    // A device context on the surface's target, or null; give it back with ReleaseDC.
    HDC GetDC();
    void ReleaseDC(HDC dc);

private:
    SurfaceImpl() = default;
    // Removes the scale from the world transform, leaving rotation and translation.
    void removeScale();
    bool drawImageRect(const Gdiplus::Image* image, const Gdiplus::Rect& target, bool retryNearest);
    void widenPrinterPen(Gdiplus::Pen* pen) const;

    HWND m_window = nullptr;
    HDC m_dc = nullptr;
    HWND m_releaseWindow = nullptr;
    bool m_ownsDC = false;
    std::unique_ptr<ImageImpl> m_image;
    std::unique_ptr<Gdiplus::Graphics> m_graphics;
    bool m_printer = false;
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
                                                 const Size& size, ImageImplBase* image) override;
    SurfaceImplBase* CreateImageSurfaceImpl(const Size& size) override;
    SurfaceImplBase* CreateDeviceContextSurfaceImpl(HDC dc) override;
    SurfaceImplBase* CreateWindowSurfaceImpl(HWND window) override;
    SurfaceRestorerImplBase* CreateSurfaceRestorerImpl(SurfaceImplBase* surface) override;
    BrushImplBase* CreateSolidBrushImpl(const ResolvedColor& color) override;
    ImageImplBase* CreateBitmapImageImpl(const Size& size) override;
    ImageImplBase* CreateImageImplFromData(const CQelStringW& path, const StreamDataPtr& bytes,
                                           const SizeF& size) override;
    ImageImplBase* CreateEmptyImageImpl() override;
    bool IsForeignImageKind(int kind) const override;
    bool IsScalableImageKind(int kind) const override;
    PixelsImplBase* CreatePixelsImpl(ImageImplBase* image) override;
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
};

} // namespace Qel::Shape::Render::GdiplusImpl
