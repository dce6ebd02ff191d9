/*
 * Turns a preset number into the fill, line and effects of a word art. ApplyPresetStyle looks the
 * number up in kPresets, makes brushes, a pen and effects from that row and hands them to the word
 * art. A row that asks for a gradient, in its fill or its line, takes the stop list of the same
 * number from kStopLists, so the two tables must stay in step by index. The tables are constant
 * and hold plain numbers; the Color objects are made from them when a preset is applied.
 */
#include "editing/shapes/glyphorapresets.h"

#include "document/shapes/glyphora.h"
#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "shape/core/degree.h"
#include "shape/core/penstyles.h"
#include "shape/core/units.h"
#include "shape/render/rendercolor.h"
#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "shape/style/glow.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/gradientstops.h"
#include "shape/style/pen.h"
#include "shape/style/shadow.h"
#include "shape/style/solidbrush.h"

#include <cstdint>

namespace ZorGlyphoraPresets {

namespace {

using Qel::Shape::Color;

// A colour of the tables: sRGB (scheme -1) or a theme colour with its
// modifiers; effect colours carry an alpha (1 where none is given).
struct PresetColor
{
    // Below zero selects rgb, and the modifiers are then not read; otherwise rgb is not read. Zero
    // in a modifier or in alpha means none given, so the tables cannot express a real zero there.
    int scheme = -1;
    uint32_t rgb = 0;
    float shade = 0, tint = 0, satMod = 0, alpha = 0;
};

constexpr PresetColor Rgb(uint32_t rgb, float alpha = 0)
{
    return PresetColor{-1, rgb, 0, 0, 0, alpha};
}

constexpr PresetColor Scheme(int index, float shade = 0, float tint = 0, float satMod = 0, float alpha = 0)
{
    return PresetColor{index, 0, shade, tint, satMod, alpha};
}

// None of these indices may be negative, as a scheme below zero is taken for sRGB.
constexpr int kDk1 = Color::kDk1, kLt1 = Color::kLt1, kLt2 = Color::kLt2, kA1 = Color::kAccent1,
              kA2 = Color::kAccent2, kA3 = Color::kAccent3, kA4 = Color::kAccent4, kA5 = Color::kAccent5,
              kA6 = Color::kAccent6;

// An sRGB fill or line drops its alpha, while a theme colour passes it on. The bytes are cut from
// 0xRRGGBB: 0xF99D0B gives 249, 157, 11.
Color FillColor(const PresetColor& c)
{
    if (c.scheme < 0) return Color::FromRgb(BYTE(c.rgb >> 16), BYTE(c.rgb >> 8), BYTE(c.rgb));
    return MakeSchemeColor(c.scheme, c.shade, c.tint, c.satMod, c.alpha);
}

// Effect colours in sRGB always carry their alpha.
Color EffectColor(const PresetColor& c)
{
    // An alpha of zero stands for opaque: Rgb(0, 0.7f) gives black at 0.7, Rgb(0) gives black at
    // 1.
    if (c.scheme < 0)
        return Color(BYTE(c.rgb >> 16), BYTE(c.rgb >> 8), BYTE(c.rgb), c.alpha == 0 ? 1.0f : c.alpha);
    return MakeSchemeColor(c.scheme, c.shade, c.tint, c.satMod, c.alpha);
}

struct PresetStop
{
    PresetColor color;
    float position;
};

struct StopList
{
    // Only the first count stops are read, so this must match the entries written and cannot pass
    // 8, which list 8 uses up. Zero marks a list that yields no stops.
    int count;
    PresetStop stops[8];
};

// Lists 1 to 24 (index 0 unused); 7 and 11 are empty.
const StopList kStopLists[25] = {
    {0, {}},
    {5,
     {{Rgb(0x505050), 0},
      {Rgb(0x595959), 0.49f},
      {Rgb(0x000000), 0.5f},
      {Rgb(0x000000), 0.95f},
      {Rgb(0x000000), 1}}},
    {6,
     {{Rgb(0xF99D0B), 0},
      {Rgb(0xFCB409), 0.09f},
      {Rgb(0xFDBC1B), 0.49f},
      {Rgb(0xFBD16C), 0.5f},
      {Rgb(0xFBCB59), 0.88f},
      {Rgb(0xFBE26D), 1}}},
    {3, {{Rgb(0x0C9148), 0}, {Rgb(0x0DB23B), 0.45f}, {Rgb(0x9DFE00), 1}}},
    {2, {{Rgb(0xFF1A00), 0}, {Rgb(0xCD0000), 1}}},
    {3, {{Rgb(0x36C0FF), 0}, {Rgb(0x000173), 0.6f}, {Rgb(0x00B0F0), 1}}},
    {6,
     {{Scheme(kA1, 0.5f), 0},
      {Scheme(kA1), 0.23f},
      {Scheme(kA1, 0.25f), 0.51f},
      {Rgb(0xC0C0C0), 0.52f},
      {Rgb(0x808080), 0.74f},
      {Rgb(0xDDDDDD), 1}}},
    {0, {}},
    {8,
     {{Scheme(kA3, 0, 0.8f), 0},
      {Scheme(kA3, 0, 0.6f), 0.13f},
      {Scheme(kA3, 0, 0.4f), 0.21f},
      {Rgb(0xFFFFFF), 0.63f},
      {Scheme(kA3, 0.5f), 0.67f},
      {Scheme(kA3, 0.5f), 0.69f},
      {Scheme(kA3, 0, 0.4f), 0.82f},
      {Scheme(kA3, 0.5f), 1}}},
    {3, {{Scheme(kA2), 0}, {Scheme(kA4), 0.5f}, {Scheme(kA4, 0, 0.6f), 1}}},
    {4, {{Scheme(kA1, 0.5f), 0.25f}, {Scheme(kA1), 0.5f}, {Rgb(0xFFFFFF), 0.61f}, {Scheme(kA5, 0.5f), 0.8f}}},
    {0, {}},
    {3, {{Scheme(kA2), 0}, {Scheme(kA2), 0.75f}, {Scheme(kA2), 1}}},
    {5,
     {{Scheme(kA1, 0, 0.4f, 2.5f), 0},
      {Scheme(kA1, 0, 0.5f, 3), 0.09f},
      {Scheme(kA1, 0.8f, 0, 3), 0.5f},
      {Scheme(kA1, 0, 0.5f, 3), 0.79f},
      {Scheme(kA1, 0, 0.6f, 3), 1}}},
    {4,
     {{Scheme(kA3, 0, 0.8f), 0},
      {Scheme(kA3, 0, 0.6f), 0.25f},
      {Scheme(kA3, 0, 0.4f), 0.75f},
      {Scheme(kA3, 0, 0.6f), 1}}},
    {3, {{Scheme(kA4, 0, 0.2f, 2), 0}, {Scheme(kA4, 0, 0.1f, 1.3f), 0.4f}, {Scheme(kA4, 0, 0.3f, 2), 1}}},
    {3, {{Scheme(kA5, 0, 0.4f), 0}, {Scheme(kA5), 0.5f}, {Scheme(kA5, 0.25f), 1}}},
    {3, {{Scheme(kA6, 0, 0.8f), 0.1f}, {Scheme(kA6, 0, 0.6f), 0.6f}, {Scheme(kA6, 0, 0.4f), 1}}},
    {4, {{Scheme(kLt2), 0}, {Scheme(kLt1), 0.5f}, {Scheme(kLt1), 0.51f}, {Scheme(kLt2, 0.25f), 0.8f}}},
    {6,
     {{Scheme(kA2, 0, 0.8f), 0.1f},
      {Scheme(kA2, 0, 0.6f), 0.23f},
      {Scheme(kA2), 0.47f},
      {Rgb(0xC0C0C0), 0.62f},
      {Rgb(0x808080), 0.74f},
      {Rgb(0xDDDDDD), 1}}},
    {4,
     {{Scheme(kA3, 0, 0.6f), 0},
      {Scheme(kA3, 0, 0.6f), 0.49f},
      {Scheme(kA3), 0.5f},
      {Scheme(kA3, 0.25f), 1}}},
    {4,
     {{Scheme(kA4, 0.8f, 0, 2.45f), 0},
      {Scheme(kA4, 0, 0, 2.55f), 0.43f},
      {Scheme(kA4, 0.85f, 0, 2.55f), 0.48f},
      {Scheme(kA4, 0.8f, 0, 2.45f), 1}}},
    {6,
     {{Scheme(kA5, 0, 0.8f), 0},
      {Scheme(kA5), 0.23f},
      {Rgb(0xFFFFFF), 0.51f},
      {Scheme(kA5, 0, 0.4f), 0.52f},
      {Scheme(kA5, 0.5f), 0.74f},
      {Scheme(kA5, 0.25f), 1}}},
    {3, {{Scheme(kA6), 0}, {Scheme(kA1), 0.7f}, {Scheme(kA1, 0, 0.8f), 1}}},
    {3, {{Rgb(0xEC8C0F), 0}, {Rgb(0xF8D04A), 0.5f}, {Rgb(0xF6E6B3), 1}}},
};

enum FillKind
{
    NoFill,
    SolidFill,
    GradientFill,
};

enum LineKind
{
    ColorLine,
    GradientLine,
    NoLine, // the empty fill at 2 pt
};

enum EffectKind
{
    NoEffect,
    Outer,
    Inner,
    Mirror,
    Halo,
};

struct PresetEffect
{
    EffectKind kind = NoEffect;
    PresetColor color;
    float blur = 0, direction = 0, distance = 0; // points, degrees, points (glow: radius in blur)
};

struct Preset
{
    FillKind fill;
    PresetColor fillColor;
    LineKind line;
    PresetColor lineColor;
    // In points. NoLine rows need it too, as they still get a pen, with an empty brush.
    float lineWidth;
    // Cast straight to PenCompoundStyle in MakePen, so it must be a value of that enum.
    int compound;
    PresetEffect effects[2];
};

constexpr PresetEffect OuterShadow(PresetColor c, float blur, float direction, float distance)
{
    return PresetEffect{Outer, c, blur, direction, distance};
}
constexpr PresetEffect InnerShadow(PresetColor c, float blur, float direction, float distance)
{
    return PresetEffect{Inner, c, blur, direction, distance};
}
constexpr PresetEffect Reflection(float distance)
{
    return PresetEffect{Mirror, {}, 0, 0, distance};
}
constexpr PresetEffect Glow(PresetColor c, float radius)
{
    return PresetEffect{Halo, c, radius, 0, 0};
}

// A row's position is its preset number, so inserting or moving a row shifts the looks after it.
// Rows 7 and 11 have a solid fill and a coloured line, which is why their stop lists can be empty.
// No row has both a gradient fill and a gradient line, so one stop list for each number is enough.
const Preset kPresets[25] = {
    {SolidFill, Rgb(0xFFFFFF), ColorLine, Rgb(0xFFFFFF), 1.45f, 0, {OuterShadow(Rgb(0, 0.7f), 5, 60, 0)}},
    {GradientFill, {}, ColorLine, Rgb(0xFFFFFF), 1.4f, 0, {OuterShadow(Rgb(0), 4, 0, 0)}},
    {GradientFill, {}, ColorLine, Rgb(0xC68E02), 1, 0, {Reflection(0)}},
    {GradientFill, {}, ColorLine, Rgb(0xCCF4CC), 1, 1, {Reflection(0)}},
    {GradientFill, {}, NoLine, {}, 2, 0, {OuterShadow(Rgb(0, 0.7f), 5, 60, 0)}},
    {GradientFill, {}, ColorLine, Rgb(0x0070C0), 1, 0, {OuterShadow(Rgb(0, 0.4f), 4, 315, 3)}},
    {SolidFill, Rgb(0xFFFFFF), GradientLine, {}, 2.25f, 0, {OuterShadow(Rgb(0, 0.4f), 4, 180, 3)}},
    {SolidFill, Rgb(0xFFFFFF), ColorLine, Scheme(kA2), 2.25f, 0, {OuterShadow(Scheme(kA1, 0.5f), 4, 270, 3)}},
    {NoFill, {}, GradientLine, {}, 3, 0, {OuterShadow(Rgb(0, 0.4f), 5, 0, 0)}},
    {NoFill, {}, GradientLine, {}, 3, 1, {Reflection(0)}},
    {SolidFill,
     Rgb(0xFFFFFF),
     GradientLine,
     {},
     2.25f,
     0,
     {OuterShadow(Scheme(kA5, 0.5f, 0, 0, 0.4f), 4, 0, 3), Reflection(0)}},
    {SolidFill, Rgb(0xFFFFFF), ColorLine, Scheme(kA6), 1, 2, {Glow(Scheme(kA6), 5)}},
    {GradientFill, {}, NoLine, {}, 2, 0, {OuterShadow(Rgb(0, 0.38f), 4, 91, 3.1f)}},
    {GradientFill, {}, ColorLine, Scheme(kA1, 0.2f, 0, 1.1f), 1.5f, 0, {Reflection(0)}},
    {GradientFill, {}, ColorLine, Scheme(kA3), 1, 0, {OuterShadow(Rgb(0, 0.4f), 3.25f, 30, 1.6f)}},
    {GradientFill, {}, NoLine, {}, 2, 0, {OuterShadow(Scheme(kA4, 0, 0.2f, 2.25f, 0.45f), 6.93f, 84, 4)}},
    {GradientFill, {}, ColorLine, Scheme(kA5, 0, 0.4f), 1, 0, {OuterShadow(Rgb(0, 0.4f), 4, 90, 3)}},
    {GradientFill, {}, ColorLine, Scheme(kA6), 2.25f, 1, {OuterShadow(Rgb(0, 0.35f), 3, 117, 3)}},
    {GradientFill,
     {},
     ColorLine,
     Scheme(kLt2, 0.5f),
     0.25f,
     1,
     {InnerShadow(Rgb(0, 0.5f), 5, 45, 4), Glow(Scheme(kLt2, 0.1f), 5)}},
    {GradientFill, {}, ColorLine, Rgb(0xFFFFFF), 2.25f, 0, {InnerShadow(Rgb(0), 9, 0, 0)}},
    {GradientFill, {}, ColorLine, Scheme(kA3, 0.5f), 0.5f, 0, {Glow(Scheme(kA3), 5)}},
    {GradientFill,
     {},
     ColorLine,
     Scheme(kA4, 0.5f, 0, 1.2f),
     0.71f,
     0,
     {InnerShadow(Rgb(0, 0.5f), 5, 180, 4), Reflection(8)}},
    {GradientFill, {}, ColorLine, Scheme(kA5), 1, 0, {OuterShadow(Rgb(0, 0.4f), 4, 180, 3)}},
    {GradientFill, {}, ColorLine, Rgb(0xFFFFFF), 3, 1, {Reflection(8)}},
    {NoFill, {}, GradientLine, {}, 2.5f, 0, {InnerShadow(Rgb(0), 4, 0, 0)}},
};

float Points(float pt)
{
    return Qel::Shape::PointsToUnits(pt);
}

Qel::Util::Degree Angle(float degrees)
{
    return Qel::Util::Degree(degrees);
}

// Null when the list has no stops or they could not be made; no row of kPresets asks for an empty
// list. The angle and rectangles are fixed, so the gradients differ only in their stops.
std::unique_ptr<Qel::Shape::Brush> MakeGradient(int list)
{
    const std::unique_ptr<Qel::Shape::GradientStops> stops = MakePresetGradientStops(list);
    if (!stops) return nullptr;
    const Qel::Shape::Render::OffsetRect fillTo{0.5f, 0.5f, 0.5f, 0.5f};
    return Qel::Shape::GradientBrush::Create(*stops, Angle(90), fillTo, Qel::Shape::Render::OffsetRect{});
}

// Only the brush, width and compound style vary between presets; dashes, caps, joins, arrows and
// alignment are fixed here, so a change to them alters the line of every preset.
std::unique_ptr<Qel::Shape::Pen> MakePen(const Qel::Memory::UniquePtr<Qel::Shape::Brush>& fill, float width,
                                         int compound)
{
    using namespace Qel::Shape::Render;
    return Qel::Shape::Pen::CreateWithBrush(fill, Points(width), PenCompoundStyle(compound), DashStyle(0),
                                            CapFlat, JoinRound, ArrowStyle(0), ArrowSizeStyle(4),
                                            ArrowStyle(0), ArrowSizeStyle(4), PenAlignCenter);
}

// Lengths arrive in points and are converted here, so the table must hold unconverted values.
// NoEffect gives an empty pointer.
Qel::Memory::SharePtr<Qel::Shape::Effect> MakeEffect(const PresetEffect& e)
{
    using Qel::Memory::SharePtr;
    switch (e.kind) {
    case Outer:
        return SharePtr<Qel::Shape::Effect>::Adopt(Qel::Shape::OuterShadow::Create(
            EffectColor(e.color), Points(e.blur), Angle(e.direction), Points(e.distance), false));
    case Inner:
        return SharePtr<Qel::Shape::Effect>::Adopt(Qel::Shape::InnerShadow::Create(
            EffectColor(e.color), Points(e.blur), Angle(e.direction), Points(e.distance)));
    case Mirror:
        // Of the entry, only the distance is read: a colour, blur or direction given in the table
        // would not change a reflection.
        return SharePtr<Qel::Shape::Effect>::Adopt(
            Qel::Shape::Reflection::Create(Points(4), Angle(90), Points(e.distance), 0.5f, 0.5f, -1.0f));
    case Halo:
        return SharePtr<Qel::Shape::Effect>::Adopt(
            Qel::Shape::Glow::Create(EffectColor(e.color), Points(e.blur)));
    default:
        return {};
    }
}

} // namespace

Color MakeSchemeColor(int schemeIndex, float shade, float tint, float satMod, float alpha)
{
    Color color = Color::FromScheme(schemeIndex);
    // Without modifiers the colour is given no list at all. Scheme(kA1, 0, 0.4f, 2.5f) becomes
    // Tint 0.4, then SatMod 2.5, with the zero shade left out.
    if (shade != 0 || tint != 0 || satMod != 0) {
        auto modifiers = std::make_unique<Qel::Shape::ColorModifierList>();
        if (shade != 0) modifiers->push_back({Qel::Shape::ColorMod::Shade, shade});
        if (tint != 0) modifiers->push_back({Qel::Shape::ColorMod::Tint, tint});
        if (satMod != 0) modifiers->push_back({Qel::Shape::ColorMod::SatMod, satMod});
        color.SetModifiers(std::move(modifiers));
    }
    // Zero keeps the alpha that FromScheme gave the colour, so full transparency cannot be asked
    // for here.
    if (alpha != 0) color.SetAlpha(alpha);
    return color;
}

std::unique_ptr<Qel::Shape::GradientStops> MakePresetGradientStops(int list)
{
    // The range tests must come first, as they guard the index into kStopLists. Entry 0 only keeps
    // the list numbers equal to the preset numbers.
    if (list < 1 || list > 24 || kStopLists[list].count == 0) return nullptr;
    auto stops = Qel::Shape::GradientStops::Create();
    if (!stops) return nullptr;
    const StopList& source = kStopLists[list];
    // Each stop goes in at the index equal to the number already inserted, which keeps the order
    // of the table, where positions rise within each list.
    for (int i = 0; i < source.count; ++i)
        stops->Insert(size_t(i), FillColor(source.stops[i].color), source.stops[i].position);
    return stops;
}

void ApplyPresetStyle(CZorGlyphora& glyphora, int templateIndex)
{
    using Qel::Memory::UniquePtr;
    // Clearing first means that neither a number out of range nor a failed Effects::Create leaves
    // the effects of the former look behind.
    glyphora.SetEffects(UniquePtr<Qel::Shape::Effects>());
    // One comparison covers both ends: as unsigned, -1 becomes 4294967295, which is above 24.
    if (unsigned(templateIndex) > 24u) return;
    const Preset& preset = kPresets[templateIndex];

    std::unique_ptr<Qel::Shape::Brush> fill;
    // The preset number doubles as the list number, so preset 5 is filled from list 5. NoFill sets
    // an EmptyBrush, which replaces the fill of the former look.
    if (preset.fill == SolidFill)
        fill = Qel::Shape::SolidBrush::Create(FillColor(preset.fillColor));
    else if (preset.fill == GradientFill)
        fill = MakeGradient(templateIndex);
    else
        fill = Qel::Shape::EmptyBrush::Create();
    glyphora.SetFill(UniquePtr<Qel::Shape::Brush>::Adopt(std::move(fill)));

    UniquePtr<Qel::Shape::Brush> lineFill;
    if (preset.line == ColorLine)
        lineFill =
            UniquePtr<Qel::Shape::Brush>::Adopt(Qel::Shape::SolidBrush::Create(FillColor(preset.lineColor)));
    else if (preset.line == GradientLine)
        lineFill = UniquePtr<Qel::Shape::Brush>::Adopt(MakeGradient(templateIndex));
    else
        lineFill = UniquePtr<Qel::Shape::Brush>::Adopt(Qel::Shape::EmptyBrush::Create());
    // The pen is set for NoLine as well, with the empty brush and the row's 2 pt, so the line of a
    // former look does not stay.
    glyphora.SetLine(UniquePtr<Qel::Shape::Pen>::Adopt(MakePen(lineFill, preset.lineWidth, preset.compound)));

    auto effects = Qel::Shape::Effects::Create();
    if (!effects) return;
    // Row 18 adds an inner shadow and then a glow; a row with one effect has NoEffect in second
    // place, which is passed over.
    for (const PresetEffect& e : preset.effects)
        if (e.kind != NoEffect) effects->Set(MakeEffect(e));
    glyphora.SetEffects(UniquePtr<Qel::Shape::Effects>::Adopt(std::move(effects)));
}

} // namespace ZorGlyphoraPresets
