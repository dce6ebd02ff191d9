// Qel::Shape::FillOverlay: a fill laid over a picture or a form with a blend
// mode and an opacity. It makes no raster effect of its own: the render passes
// draw its fill into an image and blend that.
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "shape/core/optrect.h"
#include "shape/effects/imageeffect.h"
#include "shape/style/brush.h"
#include "shape/style/effect.h"

namespace Qel::Shape {

class ColorMap;
class PathList;
class Surface;
class Theme;
class Transformation;

namespace Render {
class ImageSource;
}

class FillOverlay final : public Effect
{
public:
    // Opacity 1.0 (state 1); no fill, no blend mode.
    FillOverlay();
    FillOverlay(const FillOverlay& other) = default;
    [[nodiscard]] static std::unique_ptr<FillOverlay> Create();

    // The fill, or an empty handle.
    [[nodiscard]] Memory::UniquePtr<Brush> GetFill() const;
    void SetFill(const Memory::UniquePtr<Brush>& fill);
    Render::Blend::Style GetBlendMode() const;
    void SetBlendMode(Render::Blend::Style mode);
    float GetOpacity() const;

    int32_t GetType() const override { return EffectType::FillOverlay; }
    [[nodiscard]] std::unique_ptr<Effect> CloneWithPlaceholderColor(const Color& color) const override;
    std::unique_ptr<Effect> Clone() const override;
    void ExportProperties(const Property::PropertyBagPtr& target) const override;
    void ImportProperties(const Property::PropertyBagPtr& source) override;
    // Always empty.
    [[nodiscard]] std::unique_ptr<Render::ImageEffect>
    CreateRenderEffect(const ColorContext* context, ColorOutputMode outputMode) const override;
    void ResolveColors(const ColorContext* context) override;
};

// The overlay of a picture fill: the overlay's fill drawn into an image of the
// target size (rounded up; for pictures whose kind takes no caller size, the
// picture's own pixel size) and blended with the overlay's mode and opacity.
// Empty without picture or fill.
std::unique_ptr<Render::ImageEffect>
MakePictureFillOverlay(const FillOverlay& overlay, const Render::ImageSource* source, const SizeF& targetSize,
                       const Theme* theme, const ColorMap* colorMap, ColorOutputMode outputMode);
// The overlay of a form: the overlay's fill drawn on the form's paths into an
// offscreen surface compatible with the surface, over the form's region (96-dpi
// pixels, one device pixel larger on each side), and blended. The frame (may
// be null) is the form's placement, which a gradient or picture overlay turns
// with. Empty without fill or on a surface scaled to nothing.
[[nodiscard]] std::unique_ptr<Render::ImageEffect>
MakeFormFillOverlay(const FillOverlay& overlay, Surface& surface, const OptRectF& region,
                    const PathList& paths, PathSubset subset, ColorOutputMode outputMode,
                    const Transformation* frame = nullptr);

} // namespace Qel::Shape
