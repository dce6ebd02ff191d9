// Outer and inner shadows of forms. Both share the slot key 900 in export
// bags, told apart by key 936.
#pragma once

#include "shape/core/degree.h"
#include "shape/core/rectalignstyle.h"
#include "shape/style/effect.h"

namespace Qel::Shape {

// The keys 927 to 935 that the shadows and the reflection share: each is
// read by the same getter whichever of them holds it, and a getter of a key
// the effect lacks throws std::out_of_range ("GetValue").
class OffsetEffect : public Effect
{
public:
    float GetBlurRadius() const;
    Util::Degree GetDirection() const;
    float GetDistance() const;
    Render::RectAlignStyle GetAlignment() const;
    Util::Degree GetSkewX() const;
    Util::Degree GetSkewY() const;
    float GetScaleX() const;
    float GetScaleY() const;
    bool GetRotateWithShape() const;

    // Each stores the value with state 1.
    void SetBlurRadius(float radius);
    void SetDirection(Util::Degree direction);
    void SetDistance(float distance);

protected:
    OffsetEffect() = default;
    OffsetEffect(const OffsetEffect& other) = default;

    // State 1; the inner shadow keeps neither key.
    void SetAlignmentValue(Render::RectAlignStyle alignment);
    void SetRotateWithShapeValue(bool rotate);
};

class OuterShadow final : public OffsetEffect
{
public:
    // Blur, direction and distance 0, bottom alignment, no skew, scale 1,
    // rotating with the shape; no colour.
    OuterShadow();
    // Colour, blur, direction, distance and rotate-with-shape set explicitly;
    // the other keys keep their defaults.
    OuterShadow(const Color& color, float blurRadius, Util::Degree direction, float distance,
                bool rotateWithShape);
    OuterShadow(const OuterShadow& other) = default;
    [[nodiscard]] static std::unique_ptr<OuterShadow> Create();
    static std::unique_ptr<OuterShadow> Create(const Color& color, float blurRadius, Util::Degree direction,
                                               float distance, bool rotateWithShape);

    // The colour 925; throws std::out_of_range ("GetValue") without one.
    const Color& GetColor() const;
    void SetColor(const Color& color);
    void SetAlignment(Render::RectAlignStyle alignment) { SetAlignmentValue(alignment); }
    // Skews and scales are attached values (state 5).
    void SetSkewX(Util::Degree skew);
    void SetSkewY(Util::Degree skew);
    void SetScaleX(float scale);
    void SetScaleY(float scale);
    void SetRotateWithShape(bool rotate) { SetRotateWithShapeValue(rotate); }

    int32_t GetType() const override { return EffectType::OuterShadow; }
    [[nodiscard]] std::unique_ptr<Effect> Clone() const override;
    void ExportProperties(const Property::PropertyBagPtr& target) const override;
    void ImportProperties(const Property::PropertyBagPtr& source) override;
    [[nodiscard]] std::unique_ptr<Render::ImageEffect>
    CreateRenderEffect(const ColorContext* context, ColorOutputMode outputMode) const override;
};

class InnerShadow final : public OffsetEffect
{
public:
    // Blur, direction and distance 0; no colour.
    InnerShadow();
    InnerShadow(const Color& color, float blurRadius, Util::Degree direction, float distance);
    InnerShadow(const InnerShadow& other) = default;
    [[nodiscard]] static std::unique_ptr<InnerShadow> Create();
    static std::unique_ptr<InnerShadow> Create(const Color& color, float blurRadius, Util::Degree direction,
                                               float distance);

    // The colour 925; throws std::out_of_range ("GetValue") without one.
    const Color& GetColor() const;
    void SetColor(const Color& color);

    int32_t GetType() const override { return EffectType::InnerShadow; }
    [[nodiscard]] std::unique_ptr<Effect> Clone() const override;
    void ExportProperties(const Property::PropertyBagPtr& target) const override;
    void ImportProperties(const Property::PropertyBagPtr& source) override;
    [[nodiscard]] std::unique_ptr<Render::ImageEffect>
    CreateRenderEffect(const ColorContext* context, ColorOutputMode outputMode) const override;
};

} // namespace Qel::Shape
