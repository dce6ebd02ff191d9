/*
 * Hands out the GDI+ and metafile objects behind the render interfaces, as base-class pointers to
 * new objects that pass to the caller. Plain wrappers are built through make, paths through
 * pathOf, while drawing surfaces and loaded pictures come from static functions of SurfaceImpl and
 * ImageImpl. The methods keep nothing in the factory, so order matters just where one object is
 * built on another, such as a pen on a brush or a restorer on a surface. A null result means
 * nothing was made, but a non-null wrapper can still lack its picture or layer brush.
 */
#include "shape/core/imagefilekind.h"
#include "shape/render/effectbuffers.h"
#include "shape/render/gdiplus/emfsurfaceimpl.h"
#include "shape/render/gdiplus/gdiplusimpl.h"

#include <algorithm>
#include <new>

namespace Qel::Shape::Render::GdiplusImpl {

namespace {
// Running out of memory for the object gives null instead of std::bad_alloc, so callers test the
// pointer. This covers the allocation of T itself; an exception thrown by T's constructor still
// reaches the caller.
template <class T, class... A>
T* make(A&&... args)
{
    return new (std::nothrow) T(std::forward<A>(args)...);
}

// Returns either null or a PathImpl that surely has a layer path, so callers need to test just the
// pointer before they use GetPath(). The points are added when lines is true; otherwise the path
// starts empty whatever points holds.
PathImplBase* pathOf(const std::vector<Gdiplus::PointF>& points, bool lines)
{
    auto* p = make<PathImpl>();
    // The wrapper can exist without its layer path, and it is then deleted here because nobody
    // else holds it yet.
    if (!p || !p->GetPath()) {
        delete p;
        return nullptr;
    }
    // An empty list skips AddLines, so a polyline of no points is an empty path and not null.
    if (lines && !points.empty()) p->GetPath()->AddLines(points.data(), INT(points.size()));
    return p;
}
} // namespace

RenderEngineImplBase* GdiplusImplFactory::CreateRenderEngineImpl()
{
    return make<RenderEngineImpl>();
}

// The metafile is written to the path when the surface is deleted.
SurfaceImplBase* GdiplusImplFactory::CreateMetafileSurfaceImpl(const CQelStringW& path)
{
    // EmfSurfaceImpl itself accepts an empty path and then writes no file when it ends, so a
    // surface that was asked to write one is refused here.
    if (path.IsEmpty()) return nullptr;
    return make<EmfSurfaceImpl>(path);
}

SurfaceImplBase* GdiplusImplFactory::CreateCompatibleSurfaceImpl(SurfaceImplBase* parent,
                                                                 const PointF& origin, const SizeI& size,
                                                                 ImageImplBase* image)
{
    return SurfaceImpl::Compatible(parent, origin, size, image);
}

SurfaceImplBase* GdiplusImplFactory::CreateImageSurfaceImpl(const SizeI& size)
{
    return SurfaceImpl::ForBitmap(size);
}

SurfaceImplBase* GdiplusImplFactory::CreateDeviceContextSurfaceImpl(HDC dc)
{
    return SurfaceImpl::ForDeviceContext(dc);
}

SurfaceImplBase* GdiplusImplFactory::CreateWindowSurfaceImpl(HWND window)
{
    return SurfaceImpl::ForWindow(window);
}

SurfaceRestorerImplBase* GdiplusImplFactory::CreateSurfaceRestorerImpl(SurfaceImplBase* surface)
{
    // A metafile surface is not a SurfaceImpl and saves its state in its own stack, so it has to
    // be recognised before the general restorer is made. The restorer keeps a plain pointer and
    // restores in its destructor, so it must be deleted before the surface. A null surface fails
    // this cast and goes on to SurfaceRestorerImpl.
    if (auto* metafile = dynamic_cast<EmfSurfaceImpl*>(surface))
        return make<EmfSurfaceRestorerImpl>(metafile);
    return make<SurfaceRestorerImpl>(surface);
}

BrushImplBase* GdiplusImplFactory::CreateSolidBrushImpl(const ResolvedColor& color)
{
    return make<SolidBrushImpl>(color);
}

BrushImplBase* GdiplusImplFactory::CreateLinearGradientBrushImpl(
    const OptRectF& bounds, float angle, bool scaled, const OffsetRect& tileRect, int32_t tileStyle,
    const RenderGradientStops& stops, float rotation, const PointF& reference, bool flipX, bool flipY)
{
    // A gradient that the layer cannot make leaves the wrapper without a brush, so a non-null
    // result does not prove that GetBrush() gives one.
    return make<LinearGradientBrushImpl>(bounds, angle, scaled, tileRect, tileStyle, stops, rotation,
                                         reference, flipX, flipY);
}

BrushImplBase* GdiplusImplFactory::CreatePathGradientBrushImpl(const PathImplBase* path,
                                                               const RenderGradientStops& stops)
{
    return make<PathGradientBrushImpl>(path, stops);
}

BrushImplBase* GdiplusImplFactory::CreateCircleGradientBrushImpl(
    const OptRectF& bounds, const OffsetRect& centreRect, const OffsetRect& tileRect, int32_t tileStyle,
    const RenderGradientStops& stops, float rotation, const PointF& reference, bool flipX, bool flipY)
{
    return make<CircleGradientBrushImpl>(bounds, centreRect, tileRect, tileStyle, stops, rotation, reference,
                                         flipX, flipY);
}

BrushImplBase* GdiplusImplFactory::CreateRectGradientBrushImpl(
    const OptRectF& bounds, const OffsetRect& centreRect, const OffsetRect& tileRect, int32_t tileStyle,
    const RenderGradientStops& stops, float rotation, const PointF& reference, bool flipX, bool flipY)
{
    return make<RectGradientBrushImpl>(bounds, centreRect, tileRect, tileStyle, stops, rotation, reference,
                                       flipX, flipY);
}

BrushImplBase* GdiplusImplFactory::CreateHatchBrushImpl(int32_t style, const ResolvedColor& foreground,
                                                        const ResolvedColor& background)
{
    return make<HatchBrushImpl>(style, foreground, background);
}

BrushImplBase* GdiplusImplFactory::CreateImageBrushImpl(const ImageImplBase* image, const OptRectF& bounds,
                                                        const OffsetRect& fillRect,
                                                        const OffsetRect& sourceRect, float rotation,
                                                        const PointF& reference, bool flipX, bool flipY)
{
    // This overload stretches the picture, or the part that sourceRect picks, over the fill
    // rectangle; the one with a tile style repeats it from an aligned origin.
    return make<ImageBrushImpl>(image, bounds, fillRect, sourceRect, rotation, reference, flipX, flipY);
}

BrushImplBase* GdiplusImplFactory::CreateImageBrushImpl(const ImageImplBase* image, const OptRectF& bounds,
                                                        int32_t tileStyle, float offsetX, float offsetY,
                                                        float scaleX, float scaleY, int32_t alignment,
                                                        float rotation, const PointF& reference, bool flipX,
                                                        bool flipY)
{
    return make<ImageBrushImpl>(image, bounds, tileStyle, offsetX, offsetY, scaleX, scaleY, alignment,
                                rotation, reference, flipX, flipY);
}

PenImplBase* GdiplusImplFactory::CreatePenImpl(const BrushImplBase* brush, const LineParameters& line)
{
    // The pen shares ownership of the layer brush, so the brush wrapper may be deleted before the
    // pen.
    return make<PenImpl>(brush, line);
}

PenImplBase* GdiplusImplFactory::CreatePenImpl(const ResolvedColor& color, const LineParameters& line)
{
    return make<PenImpl>(color, line);
}

ImageImplBase* GdiplusImplFactory::CreateImageImplFromEmf(HENHMETAFILE emf)
{
    // The handle passes to the image even when null comes back, so the caller must not delete it
    // in either case.
    return ImageImpl::FromEmf(emf);
}

ImageImplBase* GdiplusImplFactory::CreateImageImplFromWmf(HMETAFILE wmf)
{
    return ImageImpl::FromWmf(wmf);
}

ImageImplBase* GdiplusImplFactory::CreateImageImplFromBitmap(HBITMAP bitmap)
{
    return ImageImpl::FromBitmap(bitmap);
}

ImageImplBase* GdiplusImplFactory::CreateBitmapImageImpl(const SizeI& size)
{
    // Sides below 1 are raised to 1: a size of 0 by -5 gives a 1 by 1 bitmap.
    return make<ImageImpl>(SizeI{std::max<LONG>(size.width, 1), std::max<LONG>(size.height, 1)});
}

ImageImplBase* GdiplusImplFactory::CreateImageImplFromData(const CQelStringW& path,
                                                           const StreamDataPtr& bytes, const SizeF& size)
{
    return ImageImpl::FromData(path, bytes, size);
}

ImageImplBase* GdiplusImplFactory::CreateImageImplWithin(const CQelStringW& path, const StreamDataPtr& bytes,
                                                         const PictureDecode& how)
{
    Gdiplus::DecodeBounds bounds;
    // A negative side becomes 0 before the cast, since UINT(-1) would be 4294967295 and would ask
    // for a huge picture.
    bounds.width = UINT(std::max<LONG>(how.drawn.width, 0));
    bounds.height = UINT(std::max<LONG>(how.drawn.height, 0));
    bounds.wholePixels = how.wholePixels;
    bounds.previewPixels = how.previewPixels;
    bounds.cropLeft = how.crop.left;
    bounds.cropTop = how.crop.top;
    bounds.cropRight = how.crop.right;
    bounds.cropBottom = how.crop.bottom;
    bounds.pixels = how.pixels;
    return ImageImpl::FromData(path, bytes, bounds);
}

// Reads the facts without building an image object. The three outputs are written just on success;
// on false they keep what the caller put there.
bool GdiplusImplFactory::ReadPictureInfo(const StreamDataPtr& bytes, SizeI& pixels, SizeF& size, bool& opaque)
{
    // This test must come before bytes is dereferenced below.
    if (IsEmptyData(bytes)) return false;
    ULONG n = 0;
    const BYTE* data = bytes->GetBytes(&n);
    Gdiplus::PictureInfo info;
    if (!Gdiplus::Image::ReadInfo(data, n, info)) return false;
    pixels = SizeI{LONG(info.width), LONG(info.height)};
    // Its size in inches at 96 dots per inch, as a decoded picture gives it.
    const SizeF dpi{info.dpiX > 0 ? info.dpiX : 96, info.dpiY > 0 ? info.dpiY : 96};
    // Each axis uses its own resolution: 600 pixels at 300 dpi give 600 / 300 * 96 = 192. An axis
    // with no positive resolution counts as 96 dpi, so its size equals its pixel count.
    size = SizeF{float(info.width / dpi.width * 96.0), float(info.height / dpi.height * 96.0)};
    opaque = info.opaque;
    return true;
}

ImageImplBase* GdiplusImplFactory::CreateEmptyImageImpl()
{
    // Gives a real object whose IsValid() is false, unlike the null that a failed allocation
    // returns.
    return make<ImageImpl>();
}

bool GdiplusImplFactory::IsForeignImageKind(int kind) const
{
    // The range test relies on the kinds from kImageBmp to kImageTiff staying consecutive; a kind
    // inserted between them would count as not foreign. SVG lies outside this test and is named by
    // itself.
    return !((kind >= kImageBmp && kind <= kImageTiff) || kind == kImageSvg);
}

bool GdiplusImplFactory::IsScalableImageKind(int kind) const
{
    return kind == kImageSvg;
}

PixelsImplBase* GdiplusImplFactory::CreatePixelsImpl(ImageImplBase* image)
{
    // The pixels object keeps a plain pointer to the image and writes a locked buffer back when
    // deleted, so it must be deleted before the image.
    return make<PixelsImpl>(image);
}

ImageImplBase* GdiplusImplFactory::CreateMaskImageImpl(AlphaPlane&& plane, uint32_t rgb)
{
    // A refused plane is not moved from, so the caller still has its data after this null.
    if (plane.width <= 0 || plane.height <= 0) return nullptr;
    return make<MaskImageImpl>(std::move(plane), rgb);
}

PathImplBase* GdiplusImplFactory::CreateLinePathImpl(const PointF& a, const PointF& b)
{
    return pathOf({{a.x, a.y}, {b.x, b.y}}, true);
}

PathImplBase* GdiplusImplFactory::CreateLinePathImpl(const Point& a, const Point& b)
{
    return pathOf({{float(a.x), float(a.y)}, {float(b.x), float(b.y)}}, true);
}

PathImplBase* GdiplusImplFactory::CreatePolylinePathImpl(const std::vector<PointF>& points)
{
    std::vector<Gdiplus::PointF> p;
    p.reserve(points.size());
    for (const PointF& q : points)
        p.push_back({q.x, q.y});
    return pathOf(p, true);
}

PathImplBase* GdiplusImplFactory::CreatePolylinePathImpl(const std::vector<Point>& points)
{
    std::vector<Gdiplus::PointF> p;
    p.reserve(points.size());
    for (const Point& q : points)
        p.push_back({float(q.x), float(q.y)});
    return pathOf(p, true);
}

PathImplBase* GdiplusImplFactory::CreateRectanglePathImpl(const OptRectF& r)
{
    // The downcast holds because pathOf makes nothing but PathImpl objects. Null stays null
    // through it, which is why the test follows the cast.
    auto* p = static_cast<PathImpl*>(pathOf({}, false));
    if (p) p->GetPath()->AddRectangle(Gdiplus::RectF{r.x, r.y, r.width, r.height});
    return p;
}

PathImplBase* GdiplusImplFactory::CreateRectanglePathImpl(const OptRect& r)
{
    return CreateRectanglePathImpl(r.ToOptRectF());
}

PathImplBase* GdiplusImplFactory::CreatePathImpl()
{
    return pathOf({}, false);
}

FontImplBase* GdiplusImplFactory::CreateFontImpl(const WCHAR* family, float size, int style)
{
    return make<FontImpl>(family, size, style);
}

StringFormatImplBase* GdiplusImplFactory::CreateStringFormatImpl(int alignment)
{
    return make<StringFormatImpl>(alignment);
}

StringFormatImplBase* GdiplusImplFactory::CreateStringFormatImpl()
{
    return make<StringFormatImpl>();
}

} // namespace Qel::Shape::Render::GdiplusImpl
