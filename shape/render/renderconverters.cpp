/*
 * Turns the shape library's model values into what drawing uses: gradient stops with resolved
 * colours, pictures read from disk and lists of render effects. The effect builders differ in
 * where their colour context, their order of effect kinds and their skip mask come from. They all
 * end in buildList, which looks up each kind in turn and converts what it finds. No state is kept
 * here between calls.
 */
#include "shape/render/renderconverters.h"

#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "shape/render/renderengine.h"
#include "shape/render/shapesurface.h"
#include "shape/style/effectlist.h"
#include "shape/style/filloverlay.h"
#include "shape/style/gradientstops.h"
#include "shape/style/theme.h"

#include <filesystem>
#include <system_error>

namespace Qel::Shape::Render {

RenderGradientStops ConvertGradientStops(const GradientStops& stops, const ColorContext* context,
                                         int outputMode)
{
    RenderGradientStops out;
    out.reserve(stops.GetCount());
    // Null stops are passed over, so the list can end up shorter than the count reserved.
    for (size_t i = 0; i < stops.GetCount(); ++i)
        if (const GradientStop* stop = stops.GetStop(i))
            AppendStop(out, stop->color.Resolve(context, outputMode), stop->position);
    NormalizeStops(out);
    return out;
}

ImagePtr LoadImageFile(const CQelStringW& path)
{
    if (path.IsEmpty()) return ImagePtr();
    // The error_code overloads report a failed lookup through error instead of throwing, so a
    // missing file ends in an empty picture.
    std::error_code error;
    const std::filesystem::path file(QelUtf16ToUtf8(path.GetString()));
    if (!std::filesystem::is_regular_file(file, error) || error) return ImagePtr();
    const auto size = std::filesystem::file_size(file, error);
    if (error || size == 0) return ImagePtr();
    RenderEngine* engine = GetRenderEngine();
    ImplFactory* factory = engine ? engine->GetImplFactory() : nullptr;
    if (!factory) return ImagePtr();
    std::unique_ptr<ImageImplBase> impl(factory->CreateImageImplFromData(path, StreamDataPtr(), SizeF{}));
    if (!impl || !impl->IsValid()) return ImagePtr();
    return ImagePtr::Adopt(std::make_unique<Image>(impl.release()));
}

namespace {

// The result follows order, not the way effects holds its entries: with order A, B, C and no B
// present, A's render effect comes first and C's second. Null effects gives an empty list.
ImageEffectList buildList(const Effects* effects, std::span<const int32_t> order, const ColorContext* context,
                          int outputMode, int skipMask, const FillOverlayRenderer& overlay)
{
    ImageEffectList out;
    if (!effects) return out;
    for (const int32_t id : order) {
        const Memory::SharePtr<Effect> effect = effects->Find(id);
        if (effect.IsEmpty()) continue;
        // The bits are tested separately: with both set, glow, outer shadow and reflection are
        // left out while other kinds are still built.
        if ((skipMask & kSkipGlow) && id == EffectType::Glow) continue;
        if ((skipMask & kSkipShadowAndReflection) &&
            (id == EffectType::OuterShadow || id == EffectType::Reflection))
            continue;
        std::unique_ptr<ImageEffect> r;
        if (id == EffectType::FillOverlay) {
            // The cast relies on Find returning an effect of the kind asked for. Without an
            // overlay renderer r stays null and nothing is added for this kind.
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
                                   int outputMode, int skipMask, const FillOverlayRenderer& overlay)
{
    // Any kind other than the two tested gets the colour order.
    const std::span<const int32_t> order = listKind == kSoftEdgeEffects ? EdgeEffectOrder()
                                           : listKind == kShadowEffects ? OuterEffectOrder()
                                                                        : ColorEffectOrder();
    return buildList(effects, order, context, outputMode, skipMask, overlay);
}

ImageEffectList BuildPictureRenderEffects(const Effects* effects, const ColorContext* context,
                                          const FillOverlayRenderer& overlay, int outputMode)
{
    return buildList(effects, PictureEffectOrder(), context, outputMode, 0, overlay);
}

ImageEffectList BuildPictureRenderEffects(const Effects* effects, const Theme* theme,
                                          const ColorMap* colorMap, const FillOverlayRenderer& overlay,
                                          int outputMode)
{
    // A null theme still gives a context, with a null colour scheme; the context lasts only until
    // this call returns.
    const SchemeColorContext context(theme ? theme->GetColorScheme(true) : nullptr, colorMap);
    return BuildPictureRenderEffects(effects, &context, overlay, outputMode);
}

ImageEffectList BuildSurfaceRenderEffects(const Effects* effects, const Qel::Shape::Surface& surface,
                                          int outputMode, const FillOverlayRenderer& overlay)
{
    const SchemeColorContext context = surface.GetColorContext();
    return BuildRenderEffects(effects, &context, kShapePictureEffects, outputMode, 0, overlay);
}

} // namespace Qel::Shape::Render
