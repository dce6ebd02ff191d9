// Qel::Shape::HatchBrush: the pattern fill, one of the two-colour patterns
// drawn in a foreground colour over a background colour. Export bags carry
// each colour without its alpha (603, 604) and the alphas apart (605, 606).
#pragma once

#include "shape/core/hatchstyle.h"
#include "shape/style/brush.h"

namespace Qel::Shape {

class HatchBrush final : public Brush
{
public:
    // Pattern 0 as a default, no colours.
    HatchBrush();
    // Pattern and both colours set explicitly.
    HatchBrush(Render::HatchStyle style, const Color& foreground, const Color& background);
    HatchBrush(const HatchBrush& other);
    [[nodiscard]] static std::unique_ptr<HatchBrush> Create();
    static std::unique_ptr<HatchBrush> Create(Render::HatchStyle style, const Color& foreground,
                                              const Color& background);

    // Getters throw std::out_of_range "GetValue" for a missing key; setters
    // store explicitly.
    Render::HatchStyle GetStyle() const;
    void SetStyle(Render::HatchStyle style);
    const Color& GetForeground() const;
    void SetForeground(const Color& color);
    const Color& GetBackground() const;
    void SetBackground(const Color& color);
    const Property::PropertyBagPtr& GetBag() const { return m_bag; }

    bool Equals(const Brush& other) const override;
    bool Less(const Brush& other) const override;
    Type GetType() const override { return kHatch; }
    [[nodiscard]] std::unique_ptr<Brush> CloneWithPlaceholderColor(const Color& color) const override;
    std::unique_ptr<Brush> Clone() const override;
    bool HasValue(const Property::PropertyKey& key) const override;
    bool IsSet(const Property::PropertyKey& key) const override;
    void InheritFrom(const Brush& parent) override;
    void ExportProperties(const Property::PropertyBagPtr& bag) const override;
    void ImportProperties(const Property::PropertyBagPtr& bag) override;
    // Resolves the colours the brush has.
    void ResolveColors(const ColorContext* context) override;
    // The foreground; not set without one.
    OptionalColor GetRepresentativeColor() const override;
    // Fills the outline with the pattern; nothing without both colours.
    Memory::SharePtr<Render::RenderData> Fill(Surface& surface, const PathList& paths, const OptRectF* bounds,
                                              const Transformation* transformation,
                                              const Memory::SharePtr<Render::RenderData>& cache,
                                              PathSubset subset, ColorOutputMode outputMode) const override;
    // The render hatch brush with both colours resolved through the surface;
    // null without both colours.
    [[nodiscard]] std::unique_ptr<Render::Brush>
    CreateRenderBrush(Surface& surface, const PathList* boxPaths, const RenderPathList* outlinePaths,
                      const Render::PenImplBase* pen, const Transformation* transformation, BrushUse use,
                      const Memory::SharePtr<Render::RenderData>& cache,
                      ColorOutputMode outputMode) const override;

    // The pattern and colours to paint with: the drawing layer's hatch style
    // and both colours resolved through the context and the output mode.
    // False (nothing to paint) unless the brush has both colours.
    bool ResolvePaint(const ColorContext* context, ColorOutputMode outputMode, int& drawingHatch,
                      Render::ResolvedColor& foreground, Render::ResolvedColor& background) const;
    // The alpha fraction of the foreground for the shading of darkened and
    // lightened paths (1.0 without foreground).
    float GetFillAlpha() const;

private:
    Property::PropertyBagPtr m_bag;
};

} // namespace Qel::Shape
