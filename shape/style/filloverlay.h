// Qel::Shape::FillOverlay: a fill laid over a picture or a form with a blend
// mode and an opacity. It makes no raster effect of its own: the render passes
// draw its fill into an image and blend that.
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "shape/effects/imageeffect.h"
#include "shape/style/brush.h"
#include "shape/style/effect.h"

namespace Qel::Shape {

class FillOverlay final : public Effect
{
public:
    // Opacity 1.0 (state 1); no fill, no blend mode.
    FillOverlay();
    FillOverlay(const FillOverlay& other) = default;
    static std::unique_ptr<FillOverlay> Create();

    // The fill, or an empty handle.
    Memory::UniquePtr<Brush> GetFill() const;
    void SetFill(const Memory::UniquePtr<Brush>& fill);
    Render::Blend::Style GetBlendMode() const;
    void SetBlendMode(Render::Blend::Style mode);
    float GetOpacity() const;

    int32_t GetType() const override { return EffectType::FillOverlay; }
    std::unique_ptr<Effect> CloneWithPlaceholderColor(const Color& color) const override;
    std::unique_ptr<Effect> Clone() const override;
    void ExportProperties(const Property::PropertyBagPtr& target) const override;
    void ImportProperties(const Property::PropertyBagPtr& source) override;
    // Always empty.
    std::unique_ptr<Render::ImageEffect> CreateRenderEffect(const ColorContext* context,
                                                            int outputMode) const override;
    void ResolveColors(const ColorContext* context) override;
};

} // namespace Qel::Shape
