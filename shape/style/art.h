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
    [[nodiscard]] static std::unique_ptr<Art> Create();
    // An Art of the style (0 to 14) whose style, transparency 0 and own
    // parameters at their defaults are set explicitly; any other value gives
    // a default Art. Null when memory runs out.
    [[nodiscard]] static std::unique_ptr<Art> CreateForStyle(int32_t style);

    // The factories of the styles: the style's parameters in the order of its
    // render effect, then the transparency (not for Blur); all set explicitly.
    [[nodiscard]] static std::unique_ptr<Art> CreateMarker(uint32_t size, float transparency);
    static std::unique_ptr<Art> CreatePaintBrush(uint32_t size, float transparency);
    [[nodiscard]] static std::unique_ptr<Art> CreateGlowDiffused(uint32_t first, uint32_t second,
                                                                 float transparency);
    static std::unique_ptr<Art> CreateBlur(uint32_t radius);
    [[nodiscard]] static std::unique_ptr<Art> CreatePatchwork(uint32_t first, uint32_t second,
                                                              float transparency);
    static std::unique_ptr<Art> CreateFilmGrain(uint32_t grain, float transparency);
    [[nodiscard]] static std::unique_ptr<Art> CreateTexturizer(uint32_t scaling, float transparency);
    static std::unique_ptr<Art> CreatePhotocopy(uint32_t detail, float transparency);
    [[nodiscard]] static std::unique_ptr<Art> CreateGlowEdges(uint32_t smoothness, float transparency);
    static std::unique_ptr<Art> CreateMotionalMoment(uint32_t amount, Util::Degree angle, float transparency);
    [[nodiscard]] static std::unique_ptr<Art> CreateAgingPrintout(uint32_t amount, float transparency);
    static std::unique_ptr<Art> CreateWatercolor(uint32_t first, uint32_t second, float transparency);
    [[nodiscard]] static std::unique_ptr<Art> CreateAfterimage(uint32_t amount, Util::Degree angle,
                                                               float transparency);
    static std::unique_ptr<Art> CreateSketch(uint32_t pressure, float transparency);
    [[nodiscard]] static std::unique_ptr<Art> CreateSoftPortrait(uint32_t first, uint32_t second,
                                                                 float transparency);

    // Getters throw std::out_of_range "GetValue" for a missing key.
    Style GetStyle() const;
    void SetStyle(Style style);
    float GetTransparency() const;
    // A style parameter (948 to 968 but the angles 960 and 965).
    uint32_t GetParameter(LONG key) const;
    // The angle parameters 960 and 965.
    Util::Degree GetAngle(LONG key) const;

    int32_t GetType() const override { return EffectType::Art; }
    [[nodiscard]] std::unique_ptr<Effect> Clone() const override;
    void ExportProperties(const Property::PropertyBagPtr& target) const override;
    void ImportProperties(const Property::PropertyBagPtr& source) override;
    // The raster effect of the style; empty for style 15 and unknown styles.
    [[nodiscard]] std::unique_ptr<Render::ImageEffect>
    CreateRenderEffect(const ColorContext* context, ColorOutputMode outputMode) const override;
};

} // namespace Qel::Shape
