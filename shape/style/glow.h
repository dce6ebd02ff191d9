// Glow, reflection and soft edge: the effects on a form's outline.
#pragma once

#include "shape/core/degree.h"
#include "shape/style/effect.h"
#include "shape/style/shadow.h"

namespace Qel::Shape {

class Glow final : public Effect
{
public:
    // Radius 0, no colour.
    Glow();
    Glow(const Color& color, float radius);
    Glow(const Glow& other) = default;
    [[nodiscard]] static std::unique_ptr<Glow> Create();
    static std::unique_ptr<Glow> Create(const Color& color, float radius);

    const Color& GetColor() const;
    void SetColor(const Color& color);
    float GetRadius() const;
    void SetRadius(float radius);

    int32_t GetType() const override { return EffectType::Glow; }
    [[nodiscard]] std::unique_ptr<Effect> Clone() const override;
    void ExportProperties(const Property::PropertyBagPtr& target) const override;
    void ImportProperties(const Property::PropertyBagPtr& source) override;
    [[nodiscard]] std::unique_ptr<Render::ImageEffect>
    CreateRenderEffect(const ColorContext* context, ColorOutputMode outputMode) const override;
};

class Reflection final : public OffsetEffect
{
public:
    Reflection();
    // Blur, direction, distance, start alpha, end position and vertical scale
    // set explicitly, not rotating with the shape; the rest keeps its defaults.
    Reflection(float blurRadius, Util::Degree direction, float distance, float startAlpha, float endPosition,
               float scaleY);
    Reflection(const Reflection& other) = default;
    [[nodiscard]] static std::unique_ptr<Reflection> Create();
    static std::unique_ptr<Reflection> Create(float blurRadius, Util::Degree direction, float distance,
                                              float startAlpha, float endPosition, float scaleY);

    // The fade (941 to 945); the offset keys are read through OffsetEffect.
    // Each getter throws std::out_of_range ("GetValue") for a missing key;
    // every setter stores state 1, the skews and scales included.
    float GetStartAlpha() const;
    float GetStartPosition() const;
    float GetEndAlpha() const;
    float GetEndPosition() const;
    Util::Degree GetFadeDirection() const;
    void SetStartAlpha(float alpha);
    void SetStartPosition(float position);
    void SetEndAlpha(float alpha);
    void SetEndPosition(float position);
    void SetFadeDirection(Util::Degree direction);
    void SetAlignment(Render::RectAlignStyle alignment) { SetAlignmentValue(alignment); }
    void SetSkewX(Util::Degree skew);
    void SetSkewY(Util::Degree skew);
    void SetScaleX(float scale);
    void SetScaleY(float scale);
    void SetRotateWithShape(bool rotate) { SetRotateWithShapeValue(rotate); }

    int32_t GetType() const override { return EffectType::Reflection; }
    [[nodiscard]] std::unique_ptr<Effect> Clone() const override;
    void ExportProperties(const Property::PropertyBagPtr& target) const override;
    void ImportProperties(const Property::PropertyBagPtr& source) override;
    [[nodiscard]] std::unique_ptr<Render::ImageEffect>
    CreateRenderEffect(const ColorContext* context, ColorOutputMode outputMode) const override;
};

class SoftEdge final : public Effect
{
public:
    // No radius until one is set or imported.
    SoftEdge();
    SoftEdge(const SoftEdge& other) = default;
    [[nodiscard]] static std::unique_ptr<SoftEdge> Create();

    // Throws std::out_of_range ("GetValue") while there is no radius.
    float GetRadius() const;
    void SetRadius(float radius);

    int32_t GetType() const override { return EffectType::SoftEdge; }
    [[nodiscard]] std::unique_ptr<Effect> Clone() const override;
    void ExportProperties(const Property::PropertyBagPtr& target) const override;
    void ImportProperties(const Property::PropertyBagPtr& source) override;
    [[nodiscard]] std::unique_ptr<Render::ImageEffect>
    CreateRenderEffect(const ColorContext* context, ColorOutputMode outputMode) const override;
};

} // namespace Qel::Shape
