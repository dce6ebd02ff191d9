// CZorTextBrush: the fill half of an interned text format and the fill of
// bullets. It holds one interned fill of the shape library (an empty handle
// means no fill of its own: the run inherits one). Beside it, the colour
// utilities that turn model colours and text fills into painter values.
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "shape/core/coloroutputmode.h"
#include "text/fonts/textparameterset.h"

#include <memory>

namespace Qel::Shape {
class Brush;
class Color;
class Pen;
class ColorMap;
class Theme;
} // namespace Qel::Shape

namespace Qel::Gdiplus {
class Brush;
}

// Keys of a text brush set.
namespace ZorBrushKey {
// The brush itself, a shape brush set.
constexpr DWORD Fill = 0x7000;
} // namespace ZorBrushKey

class CZorTextBrush : public IZorTextParameterSet
{
public:
    using BrushHandle = Qel::Memory::UniquePtr<Qel::Shape::Brush>;
    using PenHandle = Qel::Memory::UniquePtr<Qel::Shape::Pen>;

    CZorTextBrush();
    CZorTextBrush(const CZorTextBrush& other);
    // A solid fill of a copy of the colour.
    explicit CZorTextBrush(const Qel::Shape::Color& color);
    // Read from a saved set, as Load does.
    explicit CZorTextBrush(const CQelParameterSet& holder);
    explicit CZorTextBrush(const BrushHandle& brush);
    virtual ~CZorTextBrush();

    CZorTextBrush& operator=(const CZorTextBrush& other);
    void SetBrush(const BrushHandle& brush);
    const BrushHandle& GetBrush() const { return m_brush; }
    // The line drawn round the glyphs (empty: none).
    void SetOutline(const PenHandle& outline);
    const PenHandle& GetOutline() const { return m_outline; }

    // Both empty, the same value, or equal brushes and outlines.
    bool operator==(const CZorTextBrush& other) const;
    bool operator!=(const CZorTextBrush& other) const { return !(*this == other); }
    bool IsSet() const { return !m_brush.IsEmpty(); }
    // The colour of a solid fill; false (out unchanged) for any other.
    bool GetSolidColor(Qel::Shape::Color& out) const;

    // An empty brush saves nothing and gives 0.
    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

private:
    BrushHandle m_brush;
    PenHandle m_outline;
};

// The 32-bit ARGB of a model colour: opaque black for none; the stored bytes
// (kind and modifiers not applied) without a theme or a colour map; else the
// colour resolved through the theme's colour scheme and the map, with the
// output mode.
DWORD ColorToArgb(const Qel::Shape::ColorMap* colorMap, const Qel::Shape::Theme* theme,
                  const Qel::Shape::Color* color, Qel::Shape::ColorOutputMode outputMode);
DWORD ColorToArgbRaw(const Qel::Shape::Color* color);
// Opaque white without modifiers.
[[nodiscard]] std::unique_ptr<Qel::Shape::Color> MakeWhiteColor();
std::unique_ptr<Qel::Shape::Color> CloneShapeColor(const Qel::Shape::Color* color);

// The run rectangle of a fill, in pixels.
struct TextFillRect
{
    float left = 0, top = 0, right = 0, bottom = 0;
};

// The painter's brush for a run's fill, owned by the caller; null without a
// theme or a colour map. No fill of its own paints transparent; a solid fill
// its resolved colour; a gradient is laid out over the run rectangle with the
// theme's own colour scheme; a picture is stretched over the run (shifted by
// the picture offset when one is given) or tiled at the picture percentage.
std::unique_ptr<Qel::Gdiplus::Brush>
MakeTextFillBrush(const CZorTextBrush& brush, const Qel::Shape::ColorMap* colorMap,
                  const Qel::Shape::Theme* theme, Qel::Shape::ColorOutputMode outputMode,
                  const TextFillRect& run, int picturePercent = 100, const float* pictureOffset = nullptr);
