// Qel::Shape::Brush: the fills of the shape library. A brush is a value kept in
// a property bag under the keys 600 to 628; brushes compare, order and copy,
// and are interned (UniquePtr<Brush>) so that equal fills are stored once.
// Editing goes through export and import bags.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/property/propertybag.h"
#include "shape/render/pathmodel.h"
#include "shape/style/color.h"
#include "shape/style/renderpaths.h"

#include <cstdint>
#include <memory>

namespace Qel::Shape {

class ColorContext;
class PathList;
class Surface;
class Transformation;

namespace Render {
class Brush;
class PenImplBase;
class RenderData;
} // namespace Render

// Property keys of brushes.
namespace BrushKey {
constexpr LONG SolidAlpha = 600; // export bags only: alpha of SolidColor
constexpr LONG SolidColor = 601;
constexpr LONG HatchStyle = 602;
constexpr LONG HatchForeground = 603;
constexpr LONG HatchBackground = 604;
constexpr LONG HatchForegroundAlpha = 605;
constexpr LONG HatchBackgroundAlpha = 606;
constexpr LONG GradientStyle = 607;
constexpr LONG GradientAngle = 608;
constexpr LONG GradientScaled = 609;
constexpr LONG GradientFocus = 610;
constexpr LONG GradientTile = 611;
constexpr LONG GradientTileStyle = 612;
constexpr LONG GradientRotateWithShape = 613;
constexpr LONG GradientStops = 614;
constexpr LONG ImageSource = 615;
constexpr LONG ImageTileStyle = 616;
constexpr LONG ImageOffsetX = 617;
constexpr LONG ImageOffsetY = 618;
constexpr LONG ImageScaleX = 619;
constexpr LONG ImageScaleY = 620;
constexpr LONG ImageAlignment = 621;
constexpr LONG ImageFillRect = 622;
constexpr LONG ImageRotateWithShape = 623;
constexpr LONG ImageResolution = 624;
constexpr LONG ImageSourceRect = 625;
constexpr LONG Type = 626; // export bags only: the kind of the exported brush
constexpr LONG ImageEffects = 627;
constexpr LONG ImageReset = 628;
} // namespace BrushKey

// Which paths of an outline a fill fills: every path whose fill mode is not
// kPathFillNone, or only those whose mode is (the outline's unfilled paths).
enum class PathSubset : uint8_t
{
    kFilledPaths,
    kUnfilledPaths,
};

// What a render brush is made for: filling an outline, or painting a line
// (the render pen is then given, so that the brush's box takes in its width).
enum class BrushUse : uint8_t
{
    kFill,
    kLine,
};

// A colour that may be absent.
struct OptionalColor
{
    bool set = false;
    Color color;
};

class Brush
{
public:
    enum Type : int32_t
    {
        kEmpty = 0,
        kSolid = 1,
        kGradient = 2,
        kImage = 3,
        kHatch = 4,
        kGroup = 5,
    };

    virtual ~Brush();

    // The same class and equal content.
    virtual bool Equals(const Brush& other) const = 0;
    bool NotEquals(const Brush& other) const { return !Equals(other); }
    // Classes by class name, then content.
    virtual bool Less(const Brush& other) const = 0;
    virtual Type GetType() const = 0;
    // A clone in which the placeholder colour takes the colour.
    [[nodiscard]] virtual std::unique_ptr<Brush> CloneWithPlaceholderColor(const Color& color) const = 0;
    // A copy; null when memory runs out.
    [[nodiscard]] virtual std::unique_ptr<Brush> Clone() const = 0;
    // The bag holds an own value for the key (state other than 0 and 3).
    virtual bool HasValue(const Property::PropertyKey& key) const = 0;
    // The bag's state for the key is 1 or 5.
    virtual bool IsSet(const Property::PropertyKey& key) const = 0;
    // Completes this brush from a parent of the same kind.
    virtual void InheritFrom(const Brush& parent) = 0;
    // Merges the brush into an export bag.
    virtual void ExportProperties(const Property::PropertyBagPtr& bag) const = 0;
    // Applies an edited bag; a bag made for another kind is ignored.
    virtual void ImportProperties(const Property::PropertyBagPtr& bag) = 0;
    // Replaces every colour by its resolved sRGB value.
    virtual void ResolveColors(const ColorContext* context) = 0;
    // The colour that stands for the fill, when there is one.
    virtual OptionalColor GetRepresentativeColor() const = 0;

    // Fills the paths of the outline (document units) on the surface that the
    // subset selects, then shades the darkened and lightened paths. The bounds
    // (may be null) give a box of their own to brushes that need one; the
    // transformation (may be null) is the form's. Returns the render data to
    // keep for the next call (a picture's decoded rendering); kinds without a
    // render side draw nothing and return an empty handle.
    virtual Memory::SharePtr<Render::RenderData> Fill(Surface& surface, const PathList& paths,
                                                      const OptRectF* bounds,
                                                      const Transformation* transformation,
                                                      const Memory::SharePtr<Render::RenderData>& cache,
                                                      PathSubset subset, ColorOutputMode outputMode) const;
    // The render brush for the surface: boxPaths give the box of brushes with
    // geometry, outlinePaths the outline's render paths, pen the render pen
    // of a line. Null when there is nothing to paint with.
    virtual std::unique_ptr<Render::Brush>
    CreateRenderBrush(Surface& surface, const PathList* boxPaths, const RenderPathList* outlinePaths,
                      const Render::PenImplBase* pen, const Transformation* transformation, BrushUse use,
                      const Memory::SharePtr<Render::RenderData>& cache, ColorOutputMode outputMode) const;

    // A new default brush of the type; null for any other value.
    [[nodiscard]] static std::unique_ptr<Brush> CreateOfType(int32_t type);

protected:
    Brush() = default;
    Brush(const Brush&) = default;
    Brush& operator=(const Brush&) = delete;

    // Position of a brush type in the order of the class names.
    static int ClassRank(Type type);
    // Merges the brush type under key 626: a missing key is inserted with
    // state 5, a present one that is not mixed and differs becomes mixed.
    static void ExportType(Property::PropertyBag& bag, Type type);
    // False when the bag says it was made for another kind.
    bool AcceptsImport(const Property::PropertyBag& bag) const;

    // The comparisons of the brushes that keep their settings in a property
    // bag (GetBag): equal when the other brush is of the same class with an
    // equal bag; ordered by class rank against other classes, else by bag.
    template <class B>
    static bool BagEquals(const B& self, const Brush& other)
    {
        return other.GetType() == self.GetType() &&
               Property::PropertyBagPtrEquals(self.GetBag(), static_cast<const B&>(other).GetBag());
    }
    template <class B>
    static bool BagLess(const B& self, const Brush& other)
    {
        if (other.GetType() != self.GetType()) return ClassRank(self.GetType()) < ClassRank(other.GetType());
        return Property::PropertyBagPtrLess(self.GetBag(), static_cast<const B&>(other).GetBag());
    }
    // IsSet of such a brush: the bag's state for the key is explicit or
    // attached.
    static bool IsSetInBag(const Property::PropertyBag& bag, const Property::PropertyKey& key);
    // InheritFrom of such a brush: a copy of the parent's bag with the own
    // bag applied over it.
    static Property::PropertyBagPtr InheritedBag(const Property::PropertyBag& parent,
                                                 const Property::PropertyBag& own);
    // The filling and shading steps of Fill with a made render brush; no
    // shading when shade is false.
    static void FillPathsWith(Surface& surface, const PathList& paths, const Render::Brush& brush,
                              PathSubset subset, bool shade, BYTE shadingAlpha);
};

inline bool operator==(const Brush& a, const Brush& b)
{
    return a.Equals(b);
}
inline bool operator<(const Brush& a, const Brush& b)
{
    return a.Less(b);
}

// No fill at all.
class EmptyBrush final : public Brush
{
public:
    EmptyBrush() = default;
    [[nodiscard]] static std::unique_ptr<EmptyBrush> Create();

    bool Equals(const Brush& other) const override;
    bool Less(const Brush& other) const override;
    Type GetType() const override { return kEmpty; }
    [[nodiscard]] std::unique_ptr<Brush> CloneWithPlaceholderColor(const Color& color) const override;
    std::unique_ptr<Brush> Clone() const override;
    bool HasValue(const Property::PropertyKey&) const override { return false; }
    bool IsSet(const Property::PropertyKey&) const override { return false; }
    void InheritFrom(const Brush&) override {}
    void ExportProperties(const Property::PropertyBagPtr& bag) const override;
    void ImportProperties(const Property::PropertyBagPtr&) override {}
    void ResolveColors(const ColorContext*) override {}
    OptionalColor GetRepresentativeColor() const override { return {}; }
};

// The fill of the nearest enclosing group whose own fill is not a group fill.
class GroupBrush final : public Brush
{
public:
    GroupBrush() = default;

    bool Equals(const Brush& other) const override;
    bool Less(const Brush& other) const override;
    Type GetType() const override { return kGroup; }
    [[nodiscard]] std::unique_ptr<Brush> CloneWithPlaceholderColor(const Color& color) const override;
    std::unique_ptr<Brush> Clone() const override;
    bool HasValue(const Property::PropertyKey&) const override { return false; }
    bool IsSet(const Property::PropertyKey&) const override { return false; }
    void InheritFrom(const Brush&) override {}
    void ExportProperties(const Property::PropertyBagPtr& bag) const override;
    void ImportProperties(const Property::PropertyBagPtr&) override {}
    void ResolveColors(const ColorContext*) override {}
    OptionalColor GetRepresentativeColor() const override { return {}; }
};

// Whether a fill of the subset fills a path of the fill mode.
bool FillsPath(int32_t fillMode, PathSubset subset);
// The alpha byte of a fill's shading: 255 a truncated, with a limited to
// [0, 1] first so that a negative alpha cannot wrap to an opaque byte.
BYTE FillShadingAlpha(float alpha);
// The shading drawn over a path of a darkening or lightening fill mode: black
// (modes 1, 2) or white (3, 4) with its alpha byte; false for modes without
// shading.
bool PathShading(int32_t fillMode, BYTE shadingAlpha, Render::ResolvedColor& shade);

} // namespace Qel::Shape
