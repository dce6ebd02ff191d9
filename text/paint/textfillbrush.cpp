/*
 * Turns a run's gradient or picture fill into a drawing-layer brush that the caller owns. The
 * gradient path picks an implementation by style, lets it build its brush over the bounds, and
 * hands back a clone. The picture path fetches the image, applies the output mode, redraws it at
 * whole-pixel size and wraps it in a texture brush whose transform places it. Both read a fill
 * property only after asking whether it is set, and both report failure as a null pointer, so
 * callers must test the result.
 */
#include "text/paint/textfillbrush.h"

#include "platform/gdiplus/brush.h"
#include "shape/render/gdiplus/gdiplusimpl.h"
#include "shape/render/imagesource.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/renderconverters.h"
#include "shape/style/shapesurface.h"

#include <cmath>
#include <new>

namespace GdiplusImpl = Qel::Shape::Render::GdiplusImpl;
using Qel::Shape::BrushKey::GradientAngle;
using Qel::Shape::BrushKey::GradientFocus;
using Qel::Shape::BrushKey::GradientStops;
using Qel::Shape::BrushKey::GradientStyle;
using Qel::Shape::BrushKey::GradientTile;
using Qel::Shape::BrushKey::GradientTileStyle;
using Qel::Shape::BrushKey::ImageTileStyle;

namespace {

// The layer brush a render brush implementation made, as a brush of the
// caller's own.
std::unique_ptr<Qel::Gdiplus::Brush> TakeLayerBrush(GdiplusImpl::BrushImpl& impl)
{
    // The clone outlives the implementation, which is a local of the caller and is destroyed when
    // that returns. A missing brush passes through as null.
    const Qel::Gdiplus::Brush* brush = impl.GetBrush();
    return std::unique_ptr<Qel::Gdiplus::Brush>(brush ? brush->Clone() : nullptr);
}

} // namespace

Qel::Gdiplus::WrapMode TextWrapModeOfTileStyle(int32_t tileStyle)
{
    return GdiplusImpl::WrapModeOfTileStyle(tileStyle);
}

std::unique_ptr<Qel::Gdiplus::Brush> MakeTextGradientBrush(Qel::Shape::ColorOutputMode outputMode,
                                                           const Qel::Shape::ColorContext* context,
                                                           const Qel::Shape::GradientBrush& fill,
                                                           const Qel::Shape::OptRectF& bounds)
{
    using Qel::Shape::GradientBrush;
    // Each optional property is read through this test, so an unset one falls back to a default:
    // linear style, no stops, zero rectangles, tile style 0, angle 0.
    const auto has = [&](LONG key) { return fill.HasValue(key); };
    const int32_t style = has(GradientStyle) ? int32_t(fill.GetStyle()) : int32_t(GradientBrush::kLinear);
    // Tested before the stops, so a style out of range gives null even when a single stop could
    // have made a solid brush.
    if (style < 0 || style > 3) return nullptr;
    const size_t count = has(GradientStops) ? fill.GetStops().GetCount() : 0;
    if (count < 2) {
        Qel::Gdiplus::ARGB argb = 0xFF000000;
        if (count == 1) {
            const Qel::Shape::GradientStop* stop = fill.GetStops().GetStop(0);
            // A null stop leaves the opaque black set above.
            if (stop) argb = stop->color.Resolve(context, outputMode).ToArgb();
        }
        return std::unique_ptr<Qel::Gdiplus::Brush>(new (std::nothrow) Qel::Gdiplus::SolidBrush(argb));
    }
    const Qel::Shape::Render::RenderGradientStops stops =
        Qel::Shape::Render::ConvertGradientStops(fill.GetStops(), context, outputMode);
    const Qel::Shape::Render::OffsetRect none{};
    const Qel::Shape::Render::OffsetRect tile = has(GradientTile) ? fill.GetTileRect() : none;
    const Qel::Shape::Render::OffsetRect focus = has(GradientFocus) ? fill.GetFillToRect() : none;
    const int32_t tileStyle = has(GradientTileStyle) ? int32_t(fill.GetTileStyle()) : 0;
    const Qel::Shape::PointF origin{};
    // Running out of memory while building or cloning becomes null, matching the nothrow
    // allocation of the solid brush. Other exceptions pass to the caller.
    try {
        if (style == GradientBrush::kLinear) {
            const float angle = has(GradientAngle) ? fill.GetAngle().Value() : 0.0f;
            GdiplusImpl::LinearGradientBrushImpl impl(bounds, angle, false, tile, tileStyle, stops, 0.0f,
                                                      origin, false, false);
            return TakeLayerBrush(impl);
        }
        if (style == GradientBrush::kCircle) {
            GdiplusImpl::CircleGradientBrushImpl impl(bounds, focus, tile, tileStyle, stops, 0.0f, origin,
                                                      false, false);
            return TakeLayerBrush(impl);
        }
        // Styles 2 and 3 both end here, since the range test and the two branches above leave no
        // others.
        GdiplusImpl::RectGradientBrushImpl impl(bounds, focus, tile, tileStyle, stops, 0.0f, origin, false,
                                                false);
        return TakeLayerBrush(impl);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<Qel::Gdiplus::Brush> MakeTextPictureBrush(const Qel::Shape::ImageBrush& fill, float x,
                                                          float y, float width, float height, int32_t percent,
                                                          const float* offset,
                                                          Qel::Shape::ColorOutputMode outputMode)
{
    const Qel::Shape::Render::ImageSourcePtr source = fill.HasValue(Qel::Shape::BrushKey::ImageSource)
                                                          ? fill.GetImageSource()
                                                          : Qel::Shape::Render::ImageSourcePtr();
    if (source.IsEmpty()) return nullptr;
    const Qel::Shape::SizeF size = source->GetSize();
    Qel::Shape::Render::ImagePtr picture = source->GetImage(Qel::Shape::SizeF{});
    if (picture.IsEmpty()) return nullptr;
    // The picture handle itself is passed in, so it is tested again afterwards, together with its
    // implementation.
    Qel::Shape::ApplyColorOutputModeToImage(outputMode, picture, size);
    if (picture.IsEmpty() || !picture->GetImpl() || !picture->GetImpl()->IsValid()) return nullptr;
    // Rounding up keeps partial pixels: 10.2 by 7.0 becomes 11 by 7.
    const Qel::Shape::Render::SizeI pixels{LONG(std::ceil(size.width)), LONG(std::ceil(size.height))};
    // The redrawn image is owned here and impl only points into it, so it must stay alive until
    // the texture brush has been constructed.
    std::unique_ptr<Qel::Shape::Render::ImageImplBase> derived(picture->GetImpl()->Redraw(pixels, false));
    const GdiplusImpl::ImageImpl* impl =
        derived ? dynamic_cast<const GdiplusImpl::ImageImpl*>(derived.get()) : nullptr;
    if (!impl || !impl->GetImage()) return nullptr;
    const int32_t tileStyle = fill.HasValue(ImageTileStyle) ? int32_t(fill.GetTileStyle())
                                                            : int32_t(Qel::Shape::Render::TileNoFlip);
    auto brush = std::unique_ptr<Qel::Gdiplus::TextureBrush>(
        new (std::nothrow) Qel::Gdiplus::TextureBrush(impl->GetImage(), TextWrapModeOfTileStyle(tileStyle)));
    if (!brush) return nullptr;
    // Appended steps run in order, scale first, so the shift is not scaled. With a 50-pixel-wide
    // image, width 200 and x 30, the right edge goes from 50 to 200, then to 230. An image with a
    // zero side skips the scaling, which would divide by zero.
    if (tileStyle == Qel::Shape::Render::TileNone) {
        const UINT w = impl->GetImage()->GetWidth(), h = impl->GetImage()->GetHeight();
        if (w && h)
            brush->ScaleTransform(width / float(w), height / float(h), Qel::Gdiplus::MatrixOrder::Append);
        // The picture lands on the run rectangle once.
        brush->TranslateTransform(x + (offset ? *offset : 0.0f), y, Qel::Gdiplus::MatrixOrder::Append);
    } else {
        // A percent of 50 scales by 0.5. The run's position, size and offset are not used when
        // tiling.
        brush->ScaleTransform(float(percent) / 100.0f, float(percent) / 100.0f,
                              Qel::Gdiplus::MatrixOrder::Append);
    }
    return brush;
}
