/*
 * Turns the shape model's gradients, pictures, pens and effects into the objects the render layer
 * draws with. The brush converters read settings through valueOr, which supplies a default for an
 * absent key, and use followForm to decide whether the result turns with the shape. Pens pass
 * through Pen::GetRenderPenValues and ToLineParameters before a render pen is made. The effect
 * builders pick an order and a colour context and share one loop. Input that cannot be converted
 * gives a null pointer, an empty handle or a shorter list, which callers must expect.
 */
#include "shape/style/renderconverters.h"

#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "shape/core/units.h"
#include "shape/render/imagefront.h"
#include "shape/render/renderengine.h"
#include "shape/style/effectlist.h"
#include "shape/style/filloverlay.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/gradientstops.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"
#include "shape/style/transformation.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace Qel::Shape::Render {

namespace {

// How a fill follows its form: the form's rotation and mirrors about the
// centre of its frame, or none about the centre of the bounds.
BrushOrientation followForm(const Transformation* transform, bool rotateWithShape, const OptRectF& bounds)
{
    BrushOrientation f;
    // Needs a transform, a brush that allows turning and a form that is in fact rotated or
    // flipped; if one is missing, the brush gets the plain orientation about the centre of the
    // bounds.
    const bool follows =
        transform && rotateWithShape &&
        (transform->rotation.Value() != 0.0f || transform->IsFlippedH() || transform->IsFlippedV());
    if (!follows) {
        f.reference = OptRectF::Center(bounds);
        return f;
    }
    f.rotation = transform->rotation.Value();
    f.flipX = transform->IsFlippedH();
    f.flipY = transform->IsFlippedV();
    // The frame is in document units and has to be converted; the bounds' centre above is taken as
    // it is.
    f.reference = UnitsToPixels(OptRectF::Center(transform->frame));
    return f;
}

// The getter runs just when the key has a value, so a brush without the key is not asked for it. T
// comes from the fallback, which is why enum defaults are cast to int32_t at the calls.
template <class T, class Getter>
T valueOr(const Property::PropertyBagPtr& bag, LONG key, T fallback, Getter get)
{
    return bag->HasValue(key) ? get() : fallback;
}

} // namespace

std::unique_ptr<Brush> ConvertGradientBrush(const GradientBrush& brush, const OptRectF& bounds,
                                            const Path* path, const ColorContext* context,
                                            ColorOutputMode outputMode, const Transformation* transform,
                                            bool noOutline)
{
    const Property::PropertyBagPtr& bag = brush.GetBag();
    const BrushOrientation f = followForm(
        transform,
        valueOr(bag, BrushKey::GradientRotateWithShape, true, [&] { return brush.GetRotateWithShape(); }),
        bounds);
    RenderGradientStops stops;
    // Without stored stops the gradient runs from black at 0.0 to white at 1.0.
    if (bag->HasValue(BrushKey::GradientStops)) {
        stops = ConvertGradientStops(brush.GetStops(), context, outputMode);
    } else {
        AppendStop(stops, ResolvedColor::FromRgb(0, 0, 0), 0.0f);
        AppendStop(stops, ResolvedColor::FromRgb(255, 255, 255), 1.0f);
    }
    const int32_t style = valueOr(bag, BrushKey::GradientStyle, int32_t(GradientBrush::kLinear),
                                  [&] { return int32_t(brush.GetStyle()); });
    const OffsetRect none{};
    const OffsetRect tile = valueOr(bag, BrushKey::GradientTile, none, [&] { return brush.GetTileRect(); });
    const int32_t tileStyle =
        valueOr(bag, BrushKey::GradientTileStyle, int32_t(0), [&] { return int32_t(brush.GetTileStyle()); });
    const OffsetRect focus =
        valueOr(bag, BrushKey::GradientFocus, none, [&] { return brush.GetFillToRect(); });
    switch (style) {
    case GradientBrush::kLinear:
        return std::make_unique<LinearGradientBrush>(
            bounds, valueOr(bag, BrushKey::GradientAngle, 0.0f, [&] { return brush.GetAngle().Value(); }),
            valueOr(bag, BrushKey::GradientScaled, false, [&] { return brush.IsScaled(); }), tile, tileStyle,
            stops, f);
    case GradientBrush::kCircle:
        return std::make_unique<CircleGradientBrush>(bounds, focus, tile, tileStyle, stops, f);
    case GradientBrush::kRectangle:
        return std::make_unique<RectGradientBrush>(bounds, focus, tile, tileStyle, stops, f);
    case GradientBrush::kShape:
        // A path gradient needs an outline to follow. Without one a circle stands in, untiled, its
        // focus shrunk to the centre: offsets of 0.5 from left and right leave a width of 1 - 0.5
        // - 0.5 = 0.
        if (noOutline || !path)
            return std::make_unique<CircleGradientBrush>(bounds, OffsetRect{0.5f, 0.5f, 0.5f, 0.5f}, none,
                                                         tileStyle, stops, f);
        return std::make_unique<PathGradientBrush>(*path, stops);
    // An unknown style yields no brush, so the caller must test for null.
    default:
        return nullptr;
    }
}

std::unique_ptr<ImageBrush> ConvertImageBrush(const RenderDataPtr& data, const Qel::Shape::ImageBrush& brush,
                                              const OptRectF& fillBounds, ColorOutputMode outputMode,
                                              const Transformation* transform)
{
    if (data.IsEmpty() || data->GetImage().IsEmpty()) return nullptr;
    const Property::PropertyBagPtr& bag = brush.GetBag();
    const BrushOrientation f = followForm(
        transform,
        valueOr(bag, BrushKey::ImageRotateWithShape, true, [&] { return brush.GetRotateWithShape(); }),
        fillBounds);
    // The render data keeps its own picture; the rendition is a new one.
    ImagePtr image = data->GetImage();
    ApplyColorOutputModeToImage(outputMode, image, data->GetSize());
    if (image.IsEmpty()) return nullptr;
    const OffsetRect none{};
    // No stored style means tiling without flips; a picture is stretched just when TileNone is
    // stored. A stretched picture that is already cropped gets no source rectangle, since cutting
    // a quarter off its left side again would lose part of what the crop kept.
    const int32_t tileStyle = valueOr(bag, BrushKey::ImageTileStyle, int32_t(TileNoFlip),
                                      [&] { return int32_t(brush.GetTileStyle()); });
    // A rendering of the part a crop keeps is drawn whole.
    if (tileStyle == TileNone)
        return std::make_unique<ImageBrush>(
            *image, fillBounds,
            valueOr(bag, BrushKey::ImageFillRect, none, [&] { return brush.GetFillRect(); }),
            data->IsCropped()
                ? none
                : valueOr(bag, BrushKey::ImageSourceRect, none, [&] { return brush.GetSourceRect(); }),
            f);
    ImageTiling tiling;
    tiling.style = tileStyle;
    // The offset counts as a pair: with X stored but not Y, both keep the tiling's initial values.
    if (bag->HasValue(BrushKey::ImageOffsetX) && bag->HasValue(BrushKey::ImageOffsetY))
        brush.GetTileOffsetPixels(tiling.offsetX, tiling.offsetY);
    tiling.scaleX = valueOr(bag, BrushKey::ImageScaleX, 1.0f, [&] { return brush.GetTileScaleX(); });
    tiling.scaleY = valueOr(bag, BrushKey::ImageScaleY, 1.0f, [&] { return brush.GetTileScaleY(); });
    tiling.alignment = valueOr(bag, BrushKey::ImageAlignment, int32_t(kRectAlignTopLeft),
                               [&] { return int32_t(brush.GetTileAlignment()); });
    return std::make_unique<ImageBrush>(*image, fillBounds, tiling, f);
}

// Values are copied as they are, lengths still in 96-dpi pixels; the scale travels beside them and
// is not multiplied in.
LineParameters ToLineParameters(const RenderPenValues& v, const SizeF& scale)
{
    LineParameters line(v.width);
    line.dashStyle = v.dash;
    line.compoundStyle = v.compound;
    line.capStyle = v.cap;
    line.joinStyle = v.join;
    line.miterLimit = v.miterLimit;
    line.headStyle = v.headArrow;
    line.headSize = v.headArrowSize;
    line.tailStyle = v.tailArrow;
    line.tailSize = v.tailArrowSize;
    line.scale = scale;
    line.alignStyle = v.align;
    line.customDash = v.customDash;
    return line;
}

std::unique_ptr<PenImplBase> ConvertPen(const Pen& pen, const Brush& brush, bool forceAlignment,
                                        const Render::Surface& surface, bool half,
                                        const Transformation* transform)
{
    try {
        const PenAlignStyle own = pen.GetAlignStyle();
        // Forcing turns a centred pen to outset but leaves an inset pen inset, the same rule
        // Stroke uses for its geometry pen.
        const PenAlignStyle align = forceAlignment && own != PenAlignInset ? PenAlignOutset : own;
        // Asks for painting values, so a pen without a stored miter limit gets 10.0.
        LineParameters line =
            ToLineParameters(pen.GetRenderPenValues(true, align, transform), surface.GetScale());
        line.half = half;
        return CreatePen(brush, line);
    } catch (const std::out_of_range&) {
        return nullptr; // a line without its values draws nothing
    }
}

RenderGradientStops ConvertGradientStops(const GradientStops& stops, const ColorContext* context,
                                         ColorOutputMode outputMode)
{
    RenderGradientStops out;
    out.reserve(stops.GetCount());
    for (size_t i = 0; i < stops.GetCount(); ++i)
        if (const GradientStop* stop = stops.GetStop(i))
            AppendStop(out, stop->color.Resolve(context, outputMode), stop->position);
    NormalizeStops(out);
    return out;
}

ImagePtr LoadImageFile(const CQelStringW& path)
{
    if (path.IsEmpty()) return ImagePtr();
    // The filesystem calls take an error code so that a missing file gives an empty handle instead
    // of an exception. Folders and files of zero bytes are turned away before an image is created.
    std::error_code error;
    const std::filesystem::path file(QelUtf16ToUtf8(path.GetString()));
    if (!std::filesystem::is_regular_file(file, error) || error) return ImagePtr();
    const auto size = std::filesystem::file_size(file, error);
    if (error || size == 0) return ImagePtr();
    std::unique_ptr<Image> image = CreateImageFromData(path, StreamDataPtr(), SizeF{});
    // An image object can exist without being valid, so this is tested before the handle takes
    // ownership; a rejected image is freed on return.
    if (!image || !image->GetImpl()->IsValid()) return ImagePtr();
    return ImagePtr::Adopt(std::move(image));
}

namespace {

// The order list decides the sequence of the result. An effect whose id is not in the list is left
// out, so the choice of list also filters.
ImageEffectList buildList(const Effects* effects, std::span<const int32_t> order, const ColorContext* context,
                          ColorOutputMode outputMode, int skipMask, const FillOverlayRenderer& overlay)
{
    ImageEffectList out;
    if (!effects) return out;
    for (const int32_t id : order) {
        const Memory::SharePtr<Effect> effect = effects->Find(id);
        if (effect.IsEmpty()) continue;
        // With both mask bits set, glow, outer shadow and reflection are left out and the rest
        // remain.
        if ((skipMask & kSkipGlow) && id == EffectType::Glow) continue;
        if ((skipMask & kSkipShadowAndReflection) &&
            (id == EffectType::OuterShadow || id == EffectType::Reflection))
            continue;
        std::unique_ptr<ImageEffect> r;
        // Overlays are rendered by the caller's function; without one they are dropped. The cast
        // relies on Find giving a FillOverlay for this id.
        if (id == EffectType::FillOverlay) {
            if (overlay) r = overlay(static_cast<const FillOverlay&>(*effect), context, outputMode);
        } else {
            r = effect->CreateRenderEffect(context, outputMode);
        }
        if (r) out.push_back(std::move(r));
    }
    return out;
}

} // namespace

ImageEffectList BuildRenderEffects(const Effects* effects, const ColorContext* context, int listKind,
                                   ColorOutputMode outputMode, int skipMask,
                                   const FillOverlayRenderer& overlay)
{
    // A kind other than the two tested here gets the colour order.
    const std::span<const int32_t> order = listKind == kSoftEdgeEffects ? EdgeEffectOrder()
                                           : listKind == kShadowEffects ? OuterEffectOrder()
                                                                        : ColorEffectOrder();
    return buildList(effects, order, context, outputMode, skipMask, overlay);
}

ImageEffectList BuildPictureRenderEffects(const Effects* effects, const ColorContext* context,
                                          const FillOverlayRenderer& overlay, ColorOutputMode outputMode)
{
    return buildList(effects, PictureEffectOrder(), context, outputMode, 0, overlay);
}

ImageEffectList BuildPictureRenderEffects(const Effects* effects, const Theme* theme,
                                          const ColorMap* colorMap, const FillOverlayRenderer& overlay,
                                          ColorOutputMode outputMode)
{
    // Without a theme the context gets a null scheme. It lives until this call ends, and the
    // effects are built within that time.
    const SchemeColorContext context(theme ? theme->GetColorScheme(true) : nullptr, colorMap);
    return BuildPictureRenderEffects(effects, &context, overlay, outputMode);
}

ImageEffectList BuildSurfaceRenderEffects(const Effects* effects, const Qel::Shape::Surface& surface,
                                          ColorOutputMode outputMode, const FillOverlayRenderer& overlay)
{
    // Held in a local so that its address stays valid while the list is built.
    const SchemeColorContext context = surface.GetColorContext();
    return BuildRenderEffects(effects, &context, kShapePictureEffects, outputMode, 0, overlay);
}

} // namespace Qel::Shape::Render
