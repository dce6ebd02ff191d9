// Qel::Shape::GradientBrush: the gradient fill. Colours given as a list of
// stops blend along a line at an angle (linear), or outward from a focus
// rectangle as circles or rectangles, or inward along the shape's outline.
#pragma once

#include "shape/core/degree.h"
#include "shape/core/tilestyle.h"
#include "shape/render/rendercolor.h"
#include "shape/style/brush.h"
#include "shape/style/gradientstops.h"

#include <vector>

namespace Qel::Shape {

class GradientBrush final : public Brush
{
public:
    enum Style : int32_t
    {
        kLinear = 0,
        kCircle = 1,
        kRectangle = 2,
        kShape = 3,
    };

    // Linear at 0 degrees, not scaled, focus at the centre, no tile
    // rectangle, flipped tiles, turning with the shape, no stops; all defaults.
    GradientBrush();
    // A linear gradient of a copy of the stops with the angle and rectangles,
    // all set explicitly; the tile style stays a default.
    GradientBrush(const GradientStops& stops, Util::Degree angle, const Render::OffsetRect& focus,
                  const Render::OffsetRect& tile);
    GradientBrush(const GradientBrush& other);
    [[nodiscard]] static std::unique_ptr<GradientBrush> Create();
    static std::unique_ptr<GradientBrush> Create(const GradientStops& stops, Util::Degree angle,
                                                 const Render::OffsetRect& focus,
                                                 const Render::OffsetRect& tile);

    // Getters throw std::out_of_range "GetValue" for a missing key; setters
    // store explicitly.
    Style GetStyle() const;
    void SetStyle(Style style);
    Util::Degree GetAngle() const;
    void SetAngle(Util::Degree angle);
    bool IsScaled() const;
    void SetScaled(bool scaled);
    const Render::OffsetRect& GetFillToRect() const;
    void SetFillToRect(const Render::OffsetRect& rect);
    const Render::OffsetRect& GetTileRect() const;
    void SetTileRect(const Render::OffsetRect& rect);
    Render::TileStyle GetTileStyle() const;
    void SetTileStyle(Render::TileStyle style);
    bool GetRotateWithShape() const;
    void SetRotateWithShape(bool rotate);
    const GradientStops& GetStops() const;
    // Stores a copy.
    void SetStops(const GradientStops& stops);
    const Property::PropertyBagPtr& GetBag() const { return m_bag; }

    // Compares settings, not bags: linear gradients by angle and scaling,
    // the others by focus rectangle; default and explicit states are alike.
    bool Equals(const Brush& other) const override;
    bool Less(const Brush& other) const override;
    Type GetType() const override { return kGradient; }
    [[nodiscard]] std::unique_ptr<Brush> CloneWithPlaceholderColor(const Color& color) const override;
    std::unique_ptr<Brush> Clone() const override;
    bool HasValue(const Property::PropertyKey& key) const override;
    bool IsSet(const Property::PropertyKey& key) const override;
    void InheritFrom(const Brush& parent) override;
    void ExportProperties(const Property::PropertyBagPtr& bag) const override;
    void ImportProperties(const Property::PropertyBagPtr& bag) override;
    // Nothing happens to a brush without stops.
    void ResolveColors(const ColorContext* context) override;
    // The first stop's colour; not set without stops.
    OptionalColor GetRepresentativeColor() const override;
    // Fills the outline with the gradient over its box: the bounding
    // rectangle's box when one is given, else the outline's. Returns the
    // cache unchanged.
    Memory::SharePtr<Render::RenderData> Fill(Surface& surface, const PathList& paths, const OptRectF* bounds,
                                              const Transformation* transformation,
                                              const Memory::SharePtr<Render::RenderData>& cache,
                                              PathSubset subset, ColorOutputMode outputMode) const override;
    // The render gradient over the bounding box of the box paths (widened by
    // the pen); turned with the form when it turns with it (a shape gradient
    // only when it paints a line). Null without literal box paths.
    [[nodiscard]] std::unique_ptr<Render::Brush>
    CreateRenderBrush(Surface& surface, const PathList* boxPaths, const RenderPathList* outlinePaths,
                      const Render::PenImplBase* pen, const Transformation* transformation, BrushUse use,
                      const Memory::SharePtr<Render::RenderData>& cache,
                      ColorOutputMode outputMode) const override;

    // The colours to draw: each stop as (position, ARGB) resolved through the
    // context and the output mode, in list order; black at 0 and white at 1
    // for a brush without stops.
    struct RenderStop
    {
        float position;
        DWORD argb;
    };
    std::vector<RenderStop> GetRenderStops(const ColorContext* context, ColorOutputMode outputMode) const;
    // The alpha fraction of the first stop's colour for the shading of
    // darkened and lightened paths; false (no shading) without stops.
    bool GetFillAlpha(float& alpha) const;

private:
    Property::PropertyBagPtr m_bag;
};

} // namespace Qel::Shape
