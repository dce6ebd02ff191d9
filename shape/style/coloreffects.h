// The colour effects of pictures: bi-level, colour change, duotone, greyscale,
// brightness and contrast, and fixed alpha.
#pragma once

#include "shape/style/effect.h"

namespace Qel::Shape {

// Scales a picture's alpha by one fixed amount, where 1 means no change. An amount given to the
// constructor is kept as it is; one that comes through SetAmount is limited.
class AlphaModFix final : public Effect
{
public:
    // Amount 1.0 (alpha unchanged).
    AlphaModFix();
    // The amount as given (not clamped).
    explicit AlphaModFix(float amount);
    // Clone is built on this copy constructor, so state added to the class must be copied
    // correctly by it.
    AlphaModFix(const AlphaModFix& other) = default;
    // Both overloads return an empty pointer when the object cannot be allocated, so test the
    // result before use.
    [[nodiscard]] static std::unique_ptr<AlphaModFix> Create();
    static std::unique_ptr<AlphaModFix> Create(float amount);

    // Can lie outside [0, 1] when the amount came from the constructor and has not been clamped
    // since.
    float GetAmount() const;
    // Clamped to [0, 1].
    void SetAmount(float amount);

    int32_t GetType() const override { return EffectType::AlphaModFix; }
    [[nodiscard]] std::unique_ptr<Effect> Clone() const override;
    void ExportProperties(const Property::PropertyBagPtr& target) const override;
    // Changes nothing when the source has no nested bag for this effect.
    void ImportProperties(const Property::PropertyBagPtr& source) override;
    // Null for an amount of 1 or a missing one; callers have to take null as no effect to apply.
    [[nodiscard]] std::unique_ptr<Render::ImageEffect>
    CreateRenderEffect(const ColorContext* context, ColorOutputMode outputMode) const override;
};

// Reduces a picture to two levels at a threshold. There is no default constructor because no
// threshold is neutral.
class BiLevel final : public Effect
{
public:
    // The threshold clamped to [0, 1].
    explicit BiLevel(float threshold);
    BiLevel(const BiLevel& other) = default;
    [[nodiscard]] static std::unique_ptr<BiLevel> Create(float threshold);

    float GetThreshold() const;
    // Clamped to [0, 1].
    void SetThreshold(float threshold);

    int32_t GetType() const override { return EffectType::BiLevel; }
    [[nodiscard]] std::unique_ptr<Effect> Clone() const override;
    void ExportProperties(const Property::PropertyBagPtr& target) const override;
    // An explicit threshold is clamped again after the merge.
    void ImportProperties(const Property::PropertyBagPtr& source) override;
    [[nodiscard]] std::unique_ptr<Render::ImageEffect>
    CreateRenderEffect(const ColorContext* context, ColorOutputMode outputMode) const override;
};

// Swaps one colour of a picture for another. Both colours may depend on a colour context, so they
// are resolved only when the render effect is created.
class ColorChange final : public Effect
{
public:
    // Replaces 'from' by 'to'; alpha takes part in the comparison.
    ColorChange(const Color& from, const Color& to);
    ColorChange(const ColorChange& other) = default;
    [[nodiscard]] static std::unique_ptr<ColorChange> Create(const Color& from, const Color& to);

    // 915, 916 and 917; each getter throws std::out_of_range ("GetValue")
    // for a missing key, each setter stores state 1.
    const Color& GetColorFrom() const;
    const Color& GetColorTo() const;
    bool GetUseAlpha() const;
    void SetColorFrom(const Color& color);
    void SetColorTo(const Color& color);
    void SetUseAlpha(bool useAlpha);

    int32_t GetType() const override { return EffectType::ColorChange; }
    [[nodiscard]] std::unique_ptr<Effect> Clone() const override;
    void ExportProperties(const Property::PropertyBagPtr& target) const override;
    void ImportProperties(const Property::PropertyBagPtr& source) override;
    // Null when either colour fails to resolve or the alpha flag is missing; the output mode plays
    // no part.
    [[nodiscard]] std::unique_ptr<Render::ImageEffect>
    CreateRenderEffect(const ColorContext* context, ColorOutputMode outputMode) const override;
};

// Recolours a picture between two colours, whose order matters because they are kept under
// separate keys and handed on as first and second.
class Duotone final : public Effect
{
public:
    // Stores both colours with the explicit state and does not resolve them, so no context is
    // needed yet.
    Duotone(const Color& first, const Color& second);
    Duotone(const Duotone& other) = default;
    [[nodiscard]] static std::unique_ptr<Duotone> Create(const Color& first, const Color& second);

    // 918 and 919, as the colour change's accessors.
    const Color& GetFirstColor() const;
    const Color& GetSecondColor() const;
    void SetFirstColor(const Color& color);
    void SetSecondColor(const Color& color);

    int32_t GetType() const override { return EffectType::Duotone; }
    [[nodiscard]] std::unique_ptr<Effect> Clone() const override;
    void ExportProperties(const Property::PropertyBagPtr& target) const override;
    void ImportProperties(const Property::PropertyBagPtr& source) override;
    // Nothing in any colour output mode but 0.
    [[nodiscard]] std::unique_ptr<Render::ImageEffect>
    CreateRenderEffect(const ColorContext* context, ColorOutputMode outputMode) const override;
};

// Turns a picture grey. It adds no accessors, as it has no parameters of its own.
class Grayscale final : public Effect
{
public:
    Grayscale();
    Grayscale(const Grayscale& other) = default;
    [[nodiscard]] static std::unique_ptr<Grayscale> Create();

    int32_t GetType() const override { return EffectType::Grayscale; }
    [[nodiscard]] std::unique_ptr<Effect> Clone() const override;
    void ExportProperties(const Property::PropertyBagPtr& target) const override;
    void ImportProperties(const Property::PropertyBagPtr& source) override;
    // Makes an effect in each output mode, including the ones that already turn drawing colours
    // grey.
    [[nodiscard]] std::unique_ptr<Render::ImageEffect>
    CreateRenderEffect(const ColorContext* context, ColorOutputMode outputMode) const override;
};

// Shifts brightness and contrast together in one effect, with 0 as the neutral value of each.
class Luminance final : public Effect
{
public:
    // Brightness and contrast 0.
    Luminance();
    // Both clamped to [-1, 1].
    Luminance(float brightness, float contrast);
    Luminance(const Luminance& other) = default;
    // The form without arguments gives an effect that draws nothing different until a setter or an
    // import changes it.
    [[nodiscard]] static std::unique_ptr<Luminance> Create();
    static std::unique_ptr<Luminance> Create(float brightness, float contrast);

    float GetBrightness() const;
    float GetContrast() const;
    // Clamped to [-1, 1].
    void SetBrightness(float brightness);
    void SetContrast(float contrast);

    int32_t GetType() const override { return EffectType::Luminance; }
    [[nodiscard]] std::unique_ptr<Effect> Clone() const override;
    void ExportProperties(const Property::PropertyBagPtr& target) const override;
    void ImportProperties(const Property::PropertyBagPtr& source) override;
    // Null when both values are 0 or when either is missing.
    [[nodiscard]] std::unique_ptr<Render::ImageEffect>
    CreateRenderEffect(const ColorContext* context, ColorOutputMode outputMode) const override;
};

} // namespace Qel::Shape
