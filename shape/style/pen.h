// Qel::Shape::Pen: the line of the shape library. A fill (any brush, shared
// through an interned handle) and the stroke's settings in a property bag:
// width, compound lines, dashes, caps, joins, miter limit, arrowheads and the
// alignment of the stroke on the outline. Pens are values, interned as
// UniquePtr<Pen> handles.
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "foundation/property/propertybag.h"
#include "shape/core/keptmarkup.h"
#include "shape/core/penstyles.h"
#include "shape/style/brush.h"

#include <memory>
#include <vector>

namespace Qel::Shape {

class Color;
class ColorContext;
class PathList;
class Surface;
class Transformation;

namespace PenKey {
constexpr LONG Fill = 102; // export and import bags only: the fill's own export
constexpr LONG Width = 700;
constexpr LONG Compound = 701;
constexpr LONG Dash = 702;
constexpr LONG Cap = 703;
constexpr LONG Join = 704;
constexpr LONG MiterLimit = 705;
constexpr LONG HeadArrow = 706;
constexpr LONG HeadArrowSize = 707;
constexpr LONG TailArrow = 708;
constexpr LONG TailArrowSize = 709;
constexpr LONG Align = 710;
constexpr LONG TurnOn = 711; // import bags only
constexpr LONG CustomDash = 712;
} // namespace PenKey

// The values a render pen is made from; lengths in 96-dpi pixels.
struct RenderPenValues
{
    float width = 0.0f;
    Render::DashStyle dash = Render::DashSolid;
    Render::PenCompoundStyle compound = Render::CompoundSingle;
    Render::LineCapStyle cap = Render::CapFlat;
    Render::LineJoinStyle join = Render::JoinRound;
    float miterLimit = 1.0f;
    Render::ArrowStyle headArrow = Render::ArrowNone;
    Render::ArrowSizeStyle headArrowSize = Render::ArrowSizeMediumMedium;
    Render::ArrowStyle tailArrow = Render::ArrowNone;
    Render::ArrowSizeStyle tailArrowSize = Render::ArrowSizeMediumMedium;
    Render::PenAlignStyle align = Render::PenAlignCenter;
    // Dash and gap lengths in line widths; when not empty they replace the
    // dash style.
    std::vector<float> customDash;
    // The shape is mirrored in exactly one direction.
    bool mirrored = false;
};

class Pen
{
public:
    using BrushPtr = Memory::UniquePtr<Brush>;

    // No fill; width 1/36 inch, single solid line, flat caps, round joins,
    // no arrowheads of medium size, centred: all defaults.
    Pen();
    // A solid fill of the colour and the line settings, all set explicitly.
    Pen(const Color& color, float width, Render::PenCompoundStyle compound, Render::DashStyle dash,
        Render::LineCapStyle cap, Render::LineJoinStyle join, Render::ArrowStyle headArrow,
        Render::ArrowSizeStyle headArrowSize, Render::ArrowStyle tailArrow,
        Render::ArrowSizeStyle tailArrowSize, Render::PenAlignStyle align);
    // The same with a given fill (shared).
    Pen(const BrushPtr& fill, float width, Render::PenCompoundStyle compound, Render::DashStyle dash,
        Render::LineCapStyle cap, Render::LineJoinStyle join, Render::ArrowStyle headArrow,
        Render::ArrowSizeStyle headArrowSize, Render::ArrowStyle tailArrow,
        Render::ArrowSizeStyle tailArrowSize, Render::PenAlignStyle align);
    // Shares the fill, copies the bag.
    Pen(const Pen& other);
    Pen& operator=(const Pen&) = delete;
    ~Pen();

    // Each null when memory runs out.
    [[nodiscard]] static std::unique_ptr<Pen> CreateDefault();
    static std::unique_ptr<Pen> Create(const Color& color, float width, Render::PenCompoundStyle compound,
                                       Render::DashStyle dash, Render::LineCapStyle cap,
                                       Render::LineJoinStyle join, Render::ArrowStyle headArrow,
                                       Render::ArrowSizeStyle headArrowSize, Render::ArrowStyle tailArrow,
                                       Render::ArrowSizeStyle tailArrowSize, Render::PenAlignStyle align);
    static std::unique_ptr<Pen>
    CreateWithBrush(const BrushPtr& fill, float width, Render::PenCompoundStyle compound,
                    Render::DashStyle dash, Render::LineCapStyle cap, Render::LineJoinStyle join,
                    Render::ArrowStyle headArrow, Render::ArrowSizeStyle headArrowSize,
                    Render::ArrowStyle tailArrow, Render::ArrowSizeStyle tailArrowSize,
                    Render::PenAlignStyle align);
    // A copy; null for a null pen.
    [[nodiscard]] static std::unique_ptr<Pen> Clone(const Pen* pen);

    // Getters throw std::out_of_range "GetValue" for a missing key; setters
    // store explicitly.
    const BrushPtr& GetBrush() const { return m_fill; }
    void SetBrush(const BrushPtr& fill) { m_fill = fill; }
    float GetWidth() const;
    void SetWidth(float width);
    Render::PenCompoundStyle GetCompoundStyle() const;
    void SetCompoundStyle(Render::PenCompoundStyle style);
    Render::DashStyle GetDashStyle() const;
    void SetDashStyle(Render::DashStyle style);
    Render::LineCapStyle GetCapStyle() const;
    void SetCapStyle(Render::LineCapStyle style);
    Render::LineJoinStyle GetJoinStyle() const;
    void SetJoinStyle(Render::LineJoinStyle style);
    // 1.0 when the bag holds no miter limit.
    float GetMiterLimit() const;
    void SetMiterLimit(float limit);
    Render::ArrowStyle GetHeadArrowStyle() const;
    void SetHeadArrowStyle(Render::ArrowStyle style);
    Render::ArrowSizeStyle GetHeadArrowSize() const;
    void SetHeadArrowSize(Render::ArrowSizeStyle size);
    Render::ArrowStyle GetTailArrowStyle() const;
    void SetTailArrowStyle(Render::ArrowStyle style);
    Render::ArrowSizeStyle GetTailArrowSize() const;
    void SetTailArrowSize(Render::ArrowSizeStyle size);
    Render::PenAlignStyle GetAlignStyle() const;
    void SetAlignStyle(Render::PenAlignStyle style);
    // The custom dash: dash and gap lengths in turn, in line widths; it wins
    // over the dash style. Null when the pen has none.
    const std::vector<float>* GetCustomDash() const;
    void SetCustomDash(const std::vector<float>& dashes);
    // Markup of the file the line was read from that the model does not
    // hold (its extension list); copies share it, and lines with different
    // kept markup never compare equal.
    const KeptMarkupPtr& GetKeptMarkup() const { return m_kept; }
    void SetKeptMarkup(KeptMarkupPtr kept) { m_kept = std::move(kept); }
    const Property::PropertyBagPtr& GetBag() const { return m_bag; }

    // Equal fills (both empty, the same or equal brushes) and equal bags.
    bool operator==(const Pen& other) const;
    bool operator!=(const Pen& other) const { return !(*this == other); }
    // Fills first (no fill first), then the bags.
    bool operator<(const Pen& other) const;

    // Key 102: whether the pen has a fill; any other key: the bag has an own value.
    bool HasValue(const Property::PropertyKey& key) const;
    // The bag's state for the key is 1 or 5.
    bool IsSet(const Property::PropertyKey& key) const;

    // Completes a child pen from this one: the child's explicit settings win,
    // its defaults fill only what this pen lacks; a child without fill takes
    // this pen's fill, a fill of the same kind inherits from it.
    void ApplyAsParentTo(Pen& child) const;
    // A new pen whose fill's placeholder colour takes the colour.
    [[nodiscard]] std::unique_ptr<Pen> CloneWithPlaceholderColor(const Color& color) const;
    // The fill's colours resolved to sRGB (through a resolved clone of the fill).
    void ResolveColors(const ColorContext* context);
    // Takes the arrowheads (706 to 709 with their states) of the other pen,
    // or none of medium size as defaults without one.
    void CopyArrowheads(const Pen* other);

    // The fill into a nested bag under 102 (one bag shared by the fills of a
    // selection), then every own key merged in.
    void ExportProperties(const Property::PropertyBagPtr& bag) const;
    // A nested fill export under 102 replaces or edits the fill, the bag is
    // applied, and key 711 true turns on a line that has no fill in the
    // theme's text colour.
    void ImportProperties(const Property::PropertyBagPtr& bag);

    // Nothing is drawn without a fill or with an empty fill.
    bool DrawsNothing() const;
    // Strokes the stroked paths of the list (document units) on the surface
    // with the fill's render brush. The transformation (may be null) is the
    // form's; with outset, the paths that allow extrusion are stroked outside
    // the outline unless the pen is inset.
    void Stroke(Surface& surface, const PathList& paths, const Transformation* transformation,
                ColorOutputMode outputMode, bool outset) const;
    // The settings of the render pens of a stroke. The geometry pen (paint
    // false) uses miter limit 1.0 without a stored one, the painting pen 10.0;
    // the alignment is the given one. A transformation mirrored in exactly one
    // direction sets the mirrored flag.
    RenderPenValues GetRenderPenValues(bool paint, Render::PenAlignStyle align,
                                       const Transformation* transformation) const;
    // The alignment of the stroked paths whose extrusion flag is set when the
    // caller asks for outset strokes: outset unless the pen is inset.
    Render::PenAlignStyle OutsetAlign() const;

private:
    template <class T>
    T Get(LONG key) const
    {
        return m_bag->GetValue<T>(key);
    }
    template <class T>
    void Set(LONG key, const T& value)
    {
        m_bag->SetValue<T>(key, value, Property::PropertyStateExplicit);
    }
    void SetLine(float width, Render::PenCompoundStyle compound, Render::DashStyle dash,
                 Render::LineCapStyle cap, Render::LineJoinStyle join, Render::ArrowStyle headArrow,
                 Render::ArrowSizeStyle headArrowSize, Render::ArrowStyle tailArrow,
                 Render::ArrowSizeStyle tailArrowSize, Render::PenAlignStyle align);

    BrushPtr m_fill;
    Property::PropertyBagPtr m_bag;
    KeptMarkupPtr m_kept;
};

} // namespace Qel::Shape
