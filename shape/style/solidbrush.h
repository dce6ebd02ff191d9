// Qel::Shape::SolidBrush: the fill of one colour (key 601). Export bags carry
// the colour without its alpha under 601 and the alpha under 600.
#pragma once

#include "shape/style/brush.h"

namespace Qel::Shape {

class SolidBrush final : public Brush
{
public:
    // No colour.
    SolidBrush();
    explicit SolidBrush(const Color& color);
    SolidBrush(const SolidBrush& other);
    [[nodiscard]] static std::unique_ptr<SolidBrush> Create();
    static std::unique_ptr<SolidBrush> Create(const Color& color);

    // The colour; throws std::out_of_range "GetValue" when there is none.
    const Color& GetColor() const;
    void SetColor(const Color& color);
    const Property::PropertyBagPtr& GetBag() const { return m_bag; }

    bool Equals(const Brush& other) const override;
    bool Less(const Brush& other) const override;
    Type GetType() const override { return kSolid; }
    [[nodiscard]] std::unique_ptr<Brush> CloneWithPlaceholderColor(const Color& color) const override;
    std::unique_ptr<Brush> Clone() const override;
    bool HasValue(const Property::PropertyKey& key) const override;
    bool IsSet(const Property::PropertyKey& key) const override;
    void InheritFrom(const Brush& parent) override;
    void ExportProperties(const Property::PropertyBagPtr& bag) const override;
    void ImportProperties(const Property::PropertyBagPtr& bag) override;
    // Nothing happens to a brush without colour.
    void ResolveColors(const ColorContext* context) override;
    // Not set for a brush without colour.
    OptionalColor GetRepresentativeColor() const override;
    // A brush without colour paints nothing.
    Memory::SharePtr<Render::RenderData> Fill(Surface& surface, const PathList& paths, const OptRectF* bounds,
                                              const Transformation* transformation,
                                              const Memory::SharePtr<Render::RenderData>& cache,
                                              PathSubset subset, ColorOutputMode outputMode) const override;
    // The colour resolved with the surface's colour context and the output mode.
    [[nodiscard]] std::unique_ptr<Render::Brush>
    CreateRenderBrush(Surface& surface, const PathList* boxPaths, const RenderPathList* outlinePaths,
                      const Render::PenImplBase* pen, const Transformation* transformation, BrushUse use,
                      const Memory::SharePtr<Render::RenderData>& cache,
                      ColorOutputMode outputMode) const override;

    // The colour to paint with: resolved through the context, then the output
    // mode. False (and nothing to paint) for a brush without colour.
    bool ResolvePaintColor(const ColorContext* context, ColorOutputMode outputMode,
                           Render::ResolvedColor& out) const;
    // The alpha fraction of the colour's modifier list (1.0 without colour or
    // modifiers), used for the shading of darkened and lightened paths.
    float GetFillAlpha() const;

private:
    Property::PropertyBagPtr m_bag;
};

} // namespace Qel::Shape
