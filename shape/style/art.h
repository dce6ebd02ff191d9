// Qel::Shape::Art: the artistic effect of a picture. One effect stands for one
// of fifteen styles; the parameters of all styles live side by side in its bag,
// so switching the style keeps the other styles' settings.
#pragma once

#include "shape/style/effect.h"

namespace Qel::Shape {

class Art final : public Effect
{
public:
    enum Style : int32_t
    {
        kMarker = 0,
        kPaintBrush = 1,
        kGlowDiffused = 2,
        kBlur = 3,
        kPatchwork = 4,
        kFilmGrain = 5,
        kTexturizer = 6,
        kPhotocopy = 7,
        kGlowEdges = 8,
        kMotionalMoment = 9,
        kAgingPrintout = 10,
        kWatercolor = 11,
        kAfterimage = 12,
        kSketch = 13,
        kSoftPortrait = 14,
        kNone = 15,
    };

    // Style 15 (none), transparency 0 and every style parameter at its default,
    // all with state 2.
    Art();
    Art(const Art& other) = default;
    static std::unique_ptr<Art> Create();

    Style GetStyle() const;
    void SetStyle(Style style);

    int32_t GetType() const override { return EffectType::Art; }
    std::unique_ptr<Effect> Clone() const override;
    void ExportProperties(const Property::PropertyBagPtr& target) const override;
    void ImportProperties(const Property::PropertyBagPtr& source) override;
    // The raster effect of the style; empty for style 15 and unknown styles.
    std::unique_ptr<Render::ImageEffect> CreateRenderEffect(const ColorContext* context,
                                                            int outputMode) const override;
};

} // namespace Qel::Shape
