// A surface that records what it is given as an enhanced metafile. Solid
// opaque fills and plain pens become path records, plain one-line text
// ExtTextOutW, pictures StretchDIBits (AlphaBlend where they are not
// opaque); what GDI records cannot say (gradients, hatches, picture fills,
// translucent colours, dashed or capped lines, pictures turned) is drawn
// into a picture of the pixels it covers, which the metafile holds. World
// units are the device pixels of a 96-dpi reference device.
#pragma once

#include "platform/gdiplus/emfwriter.h"
#include "platform/gdiplus/matrix.h"
#include "shape/render/gdiplus/gdiplusimpl.h"

#include <functional>
#include <memory>
#include <vector>

namespace Qel::Gdiplus {
class GraphicsPath;
}

namespace Qel::Shape::Render::GdiplusImpl {

class EmfSurfaceImpl : public SurfaceImplBase
{
public:
    // Writes the metafile to the path when the surface ends (empty path:
    // only Finish gives it); its frame is what was drawn.
    explicit EmfSurfaceImpl(const CQelStringW& path = CQelStringW());
    ~EmfSurfaceImpl() override;

    // The picture's frame: a rectangle of world units (the default is the
    // bounds of what is drawn).
    void SetFrame(const OptRectF& frame);
    // The metafile's bytes as drawn so far.
    std::vector<BYTE> Finish() const;

    bool IsPrinter() const override { return false; }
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
    void SetAntialias(bool on) override { m_state.antialias = on; }
    void SetHighQualityInterpolation(bool on) override { m_state.highQuality = on; }
    // A metafile hands over no picture: it is written when the surface ends.
    ImageImplBase* DetachImage() override { return nullptr; }
    bool IsValid() const override { return false; }

    // The state the restorer keeps: transform, clip and quality settings.
    void SaveState();
    void RestoreState();

private:
    struct State
    {
        Gdiplus::Matrix transform;
        std::shared_ptr<Gdiplus::GraphicsPath> clip; // device pixels
        bool antialias = true;
        bool highQuality = true;
    };

    void emitTransform();
    // Device bounds of a path (stroked by the pen when given), clipped.
    bool deviceBounds(const Gdiplus::GraphicsPath& path, const Gdiplus::Pen* pen, Gdiplus::RectF& out) const;
    Gdiplus::EmfBounds toBounds(const Gdiplus::RectF& r) const;
    void emitPath(const Gdiplus::GraphicsPath& path);
    // Draws what draw does on a bitmap over the device rectangle and records
    // the bitmap.
    bool rasterize(const Gdiplus::RectF& device, const std::function<bool(SurfaceImpl&)>& draw);
    bool rasterizeAll(const std::function<bool(SurfaceImpl&)>& draw);
    bool fillVector(const Gdiplus::GraphicsPath& path, const BrushImplBase* brush);
    bool strokeVector(const Gdiplus::GraphicsPath& path, const PenImpl& pen);
    void emitBitmap(const Gdiplus::RectF& dest, Gdiplus::Bitmap& bitmap, const Gdiplus::RectF& device);

    CQelStringW m_path;
    mutable Gdiplus::EmfWriter m_writer;
    State m_state;
    std::vector<State> m_saved;
    bool m_transformDirty = true;
    OptRectF m_frame;
};

class EmfSurfaceRestorerImpl : public SurfaceRestorerImplBase
{
public:
    explicit EmfSurfaceRestorerImpl(EmfSurfaceImpl* surface) : m_surface(surface)
    {
        if (m_surface) m_surface->SaveState();
    }
    ~EmfSurfaceRestorerImpl() override
    {
        if (m_surface) m_surface->RestoreState();
    }

private:
    EmfSurfaceImpl* m_surface;
};

// The picture as an enhanced metafile: the metafile's own bytes when it is
// one, else the picture drawn into a new one over its 96-dpi size. Empty
// when there is no picture.
std::vector<BYTE> ImageAsEmf(const ImageImpl& image);

} // namespace Qel::Shape::Render::GdiplusImpl
