/*
 * Stores the style matrix of a theme in four maps from a style index to a handle: fills,
 * background fills, lines and effect styles. The setters and getters all go through SetEntry and
 * GetEntry, so the four kinds treat empty handles and unknown indices alike. The second half
 * builds the default matrix with three entries of each kind. Its fills and lines use the
 * placeholder colour instead of a fixed one, which lets one entry serve for any colour put in its
 * place. The small builders there throw when an object they must fill in cannot be created.
 */
#include "shape/style/formatscheme.h"

#include "shape/core/shapeenvironment.h"
#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "shape/style/effectstyle.h"
#include "shape/style/glow.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/style/shadow.h"
#include "shape/style/solidbrush.h"

#include <algorithm>
#include <new>

namespace Qel::Shape {

using Memory::UniquePtr;

namespace {

template <class T>
void SetEntry(std::map<int32_t, UniquePtr<T>>& map, int32_t idx, const UniquePtr<T>& value)
{
    // An empty handle neither adds nor clears: an entry already stored under the index stays. A
    // handle that is not empty replaces it.
    if (value.IsEmpty()) return;
    map[idx] = value;
}

template <class T>
UniquePtr<T> GetEntry(const std::map<int32_t, UniquePtr<T>>& map, int32_t idx)
{
    // Looks up without inserting, so an unknown index gives an empty handle and leaves the map as
    // it was.
    auto it = map.find(idx);
    return it == map.end() ? UniquePtr<T>() : it->second;
}

template <class T>
bool MapsEqual(const std::map<int32_t, UniquePtr<T>>& a, const std::map<int32_t, UniquePtr<T>>& b)
{
    // Both maps run in ascending index order, so entries can be compared pairwise. A differing
    // index or count makes the maps unequal, even where the values match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.first == y.first && UniquePtr<T>::Equals(x.second, y.second.Get());
    });
}

} // namespace

FormatScheme::FormatScheme() = default;
// Copies the map entries as handles; no brush, pen or effect style is cloned by this class.
FormatScheme::FormatScheme(const FormatScheme& other) = default;
FormatScheme::~FormatScheme() = default;

std::unique_ptr<FormatScheme> FormatScheme::Create()
{
    return std::make_unique<FormatScheme>();
}

std::unique_ptr<FormatScheme> FormatScheme::Clone(const FormatScheme* scheme)
{
    // Answers null for null, so callers can pass on an optional scheme without a test.
    return scheme ? std::make_unique<FormatScheme>(*scheme) : nullptr;
}

void FormatScheme::SetFillStyle(int32_t idx, const UniquePtr<Brush>& brush)
{
    SetEntry(m_fills, idx, brush);
}

void FormatScheme::SetBackgroundFillStyle(int32_t idx, const UniquePtr<Brush>& brush)
{
    SetEntry(m_backgroundFills, idx, brush);
}

void FormatScheme::SetLineStyle(int32_t idx, const UniquePtr<Pen>& pen)
{
    SetEntry(m_lines, idx, pen);
}

void FormatScheme::SetEffectStyle(int32_t idx, const UniquePtr<EffectStyle>& effectStyle)
{
    SetEntry(m_effectStyles, idx, effectStyle);
}

UniquePtr<Brush> FormatScheme::GetFillStyle(int32_t idx) const
{
    return GetEntry(m_fills, idx);
}

UniquePtr<Brush> FormatScheme::GetBackgroundFillStyle(int32_t idx) const
{
    return GetEntry(m_backgroundFills, idx);
}

UniquePtr<Pen> FormatScheme::GetLineStyle(int32_t idx) const
{
    return GetEntry(m_lines, idx);
}

UniquePtr<EffectStyle> FormatScheme::GetEffectStyle(int32_t idx) const
{
    return GetEntry(m_effectStyles, idx);
}

bool FormatScheme::operator==(const FormatScheme& other) const
{
    return m_name == other.m_name && MapsEqual(m_fills, other.m_fills) &&
           MapsEqual(m_backgroundFills, other.m_backgroundFills) && MapsEqual(m_lines, other.m_lines) &&
           MapsEqual(m_effectStyles, other.m_effectStyles);
}

// ---- The built-in style matrix ----

namespace {

// The scheme colour that stands for the one supplied where the style is used.
Color Placeholder()
{
    return Color::FromScheme(Color::kPhClr);
}

UniquePtr<Brush> SolidPlaceholderFill()
{
    return UniquePtr<Brush>::Adopt(SolidBrush::Create(Placeholder()));
}

// A placeholder colour with its transforms, {id, value} in list order.
Color Placeholder(std::initializer_list<ColorModifier> modifiers)
{
    Color color = Placeholder();
    // The list must be set before the loop, which dereferences it. Each colour gets its own list,
    // so the stops of a gradient do not share transforms.
    color.SetModifiers(CreateModifierList());
    for (const ColorModifier& m : modifiers)
        AddColorModifier(*color.GetModifiers(), m.id, m.value);
    return color;
}

// One gradient stop as written in the tables below. The modifiers only refer to an array belonging
// to the calling expression, so a Stop must not be kept after that call.
struct Stop
{
    float position;
    std::initializer_list<ColorModifier> modifiers;
};

GradientStops Stops(std::initializer_list<Stop> stops)
{
    GradientStops list;
    // Stops are added in the order given, with no sorting here, so the tables list them by rising
    // position.
    for (const Stop& s : stops)
        list.Add(GradientStop::Create(Placeholder(s.modifiers), s.position));
    return list;
}

// A linear gradient fill at 270 degrees turning with the shape.
UniquePtr<Brush> LinearFill(bool scaled, const GradientStops& stops)
{
    std::unique_ptr<GradientBrush> fill = GradientBrush::Create();
    // The setters below need an object, hence an exception and not an empty handle, which SetEntry
    // would skip without a sign.
    if (!fill) throw std::bad_alloc();
    fill->SetStyle(GradientBrush::kLinear);
    fill->SetAngle(270.0f);
    fill->SetScaled(scaled);
    fill->SetRotateWithShape(true);
    fill->SetStops(stops);
    return UniquePtr<Brush>::Adopt(std::move(fill));
}

// A circular gradient fill from the focus rectangle, turning with the shape.
UniquePtr<Brush> CircleFill(const Render::OffsetRect& focus, const GradientStops& stops)
{
    std::unique_ptr<GradientBrush> fill = GradientBrush::Create();
    if (!fill) throw std::bad_alloc();
    fill->SetStyle(GradientBrush::kCircle);
    fill->SetFillToRect(focus);
    fill->SetRotateWithShape(true);
    fill->SetStops(stops);
    return UniquePtr<Brush>::Adopt(std::move(fill));
}

// A default pen with a solid placeholder fill: flat caps, a single solid
// line centred on the outline.
UniquePtr<Pen> PlaceholderLine(float width)
{
    // Starts from the default pen and then sets the properties that the default lines rely on. The
    // width is in document units, not in points.
    std::unique_ptr<Pen> pen = Pen::CreateDefault();
    if (!pen) throw std::bad_alloc();
    pen->SetBrush(SolidPlaceholderFill());
    pen->SetWidth(width);
    pen->SetCapStyle(Render::CapFlat);
    pen->SetCompoundStyle(Render::CompoundSingle);
    pen->SetAlignStyle(Render::PenAlignCenter);
    pen->SetDashStyle(Render::DashSolid);
    return UniquePtr<Pen>::Adopt(std::move(pen));
}

// An effect style of one effect, without scene or 3-D shape properties.
UniquePtr<EffectStyle> EffectStyleOf(std::unique_ptr<Effect> effect)
{
    std::unique_ptr<Effects> effects = Effects::Create();
    if (!effects) throw std::bad_alloc();
    // The effect passes into a shared handle held by the list, and the list in turn into the
    // effect style, so the caller keeps nothing to release.
    effects->Set(Memory::SharePtr<Effect>::Adopt(std::move(effect)));
    return UniquePtr<EffectStyle>::Adopt(EffectStyle::Create(UniquePtr<Scene3D>(), UniquePtr<Sp3D>(),
                                                             UniquePtr<Effects>::Adopt(std::move(effects))));
}

} // namespace

// Builds a new scheme at each call, with indices 1 to 3 filled in all four maps; any other index
// finds an empty handle. Lengths are worked out from unitsPerInch during the call, so a scheme
// made earlier does not follow a later change of that value.
std::unique_ptr<FormatScheme> CreateDefaultFormatScheme()
{
    // Lengths in document units: r / 72 is one point.
    const float r = ShapeEnvironment::Instance()->unitsPerInch;
    std::unique_ptr<FormatScheme> scheme = FormatScheme::Create();

    using namespace ColorMod;
    scheme->SetFillStyle(1, SolidPlaceholderFill());
    // The transforms of a stop keep their order: the stop at 0.35 has Tint 0.37 first and SatMod
    // 3.0 after it.
    scheme->SetFillStyle(2, LinearFill(true, Stops({{0.0f, {{Tint, 0.5f}, {SatMod, 3.0f}}},
                                                    {0.35f, {{Tint, 0.37f}, {SatMod, 3.0f}}},
                                                    {1.0f, {{Tint, 0.15f}, {SatMod, 3.5f}}}})));
    scheme->SetFillStyle(3, LinearFill(false, Stops({{0.0f, {{Shade, 0.51f}, {SatMod, 1.3f}}},
                                                     {0.8f, {{Shade, 0.93f}, {SatMod, 1.3f}}},
                                                     {1.0f, {{Shade, 0.94f}, {SatMod, 1.35f}}}})));

    scheme->SetBackgroundFillStyle(1, SolidPlaceholderFill());
    // The insets add up to 1 in both directions, 0.5 + 0.5 across and -0.8 + 1.8 down, so the
    // focus rectangle shrinks to a point above the top edge. Four insets of 0.5, as in the third
    // entry, put that point in the centre.
    scheme->SetBackgroundFillStyle(
        2,
        CircleFill({0.5f, -0.8f, 0.5f, 1.8f}, Stops({{0.0f, {{Tint, 0.4f}, {SatMod, 3.5f}}},
                                                     {0.4f, {{Tint, 0.45f}, {Shade, 0.99f}, {SatMod, 3.5f}}},
                                                     {1.0f, {{Shade, 0.2f}, {SatMod, 2.55f}}}})));
    scheme->SetBackgroundFillStyle(
        3, CircleFill({0.5f, 0.5f, 0.5f, 0.5f}, Stops({{0.0f, {{Tint, 0.8f}, {SatMod, 3.0f}}},
                                                       {1.0f, {{Shade, 0.3f}, {SatMod, 2.0f}}}})));

    // The three widths are 1, 1.5 and 3 points: r / 48 is 72 / 48 = 1.5 points. As r is a float,
    // the division keeps its fraction.
    scheme->SetLineStyle(1, PlaceholderLine(r / 72));
    scheme->SetLineStyle(2, PlaceholderLine(r / 48));
    scheme->SetLineStyle(3, PlaceholderLine(r / 24));

    // The first length is 5 points and the second about 3.57, from 0.04965 * 72. The next entry
    // keeps the 5 points but has about 1.81 for the second.
    scheme->SetEffectStyle(1, EffectStyleOf(OuterShadow::Create(Color(0, 0, 0, 0.38f), r * 5 / 72, 90.0f,
                                                                r * 0.04964785651793526f, false)));
    scheme->SetEffectStyle(2, EffectStyleOf(OuterShadow::Create(Color(0, 0, 0, 0.35f), r * 5 / 72, 90.0f,
                                                                r * 0.025153105861767278f, false)));
    // Here the lengths are r / 72, one point, and r / 24, three points.
    scheme->SetEffectStyle(3, EffectStyleOf(Reflection::Create(r / 72, 90.0f, r / 24, 0.26f, 0.28f, -1.0f)));
    return scheme;
}

} // namespace Qel::Shape
