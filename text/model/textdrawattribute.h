// CZorTextDrawAttribute: the geometry and drawing state of a text as its
// host shows it: the text frame in document units and in 96-dpi pixels, the
// rectangle the laid-out text occupies, the zoom of the current drawing, the
// anchor offsets of the text block, an override font and a forced text
// colour for special hosts, and the fonts and colour an outline view draws
// its entry headers in.
#pragma once

#include "text/fonts/textfont.h"
#include "text/model/textbrush.h"
#include "text/model/textlevelstyle.h"

#include <memory>

namespace Qel::Shape {
class Color;
}

class CZorTextDrawAttribute : public IZorTextParameterSet
{
public:
    struct FrameF
    {
        float x = 0, y = 0, width = 0, height = 0;
        bool operator==(const FrameF& o) const
        {
            return x == o.x && y == o.y && width == o.width && height == o.height;
        }
    };

    CZorTextDrawAttribute();
    // Copies every field.
    CZorTextDrawAttribute(const CZorTextDrawAttribute& other);
    // Takes only the fields Swap exchanges.
    CZorTextDrawAttribute& operator=(const CZorTextDrawAttribute& other);
    virtual ~CZorTextDrawAttribute();
    void Assign(const CZorTextDrawAttribute& other) { *this = other; }
    // Exchanges the pixel frame, layout rectangle, zoom, override font, forced
    // colour, slide colour, reserved value and the two flags.
    void Swap(CZorTextDrawAttribute& other) noexcept;

    // The slide colour (ownership passes; the old one is freed).
    void SetColor(std::unique_ptr<Qel::Shape::Color> color);
    const Qel::Shape::Color* GetColor() const;
    void SetForcedColor(std::unique_ptr<Qel::Shape::Color> color);
    const Qel::Shape::Color* GetForcedColor() const;
    // With the forced-brush flag, the brush becomes a solid text brush of the
    // forced colour; out receives the resulting brush.
    void GetForcedBrush(CZorTextBrush& out, const CZorTextBrush& brush) const;
    // The colour of the slide numbers in an outline's margin (ownership
    // passes); a copy of the attribute has none.
    void SetNumberColor(std::unique_ptr<Qel::Shape::Color> color);
    const Qel::Shape::Color* GetNumberColor() const;

    RECT pixelFrame{};
    RECT layoutRect{};
    FrameF unitFrame;
    LONG zoomX = 100;
    LONG zoomY = 100;
    LONG reserved = 0;
    CZorTextFont overrideFont;
    LONG forcedBrush = 0;
    LONG useOverrideFont = 0;
    float offsetX = 0, offsetY = 0;           // relative to the layout rectangle or frame
    float frameOffsetX = 0, frameOffsetY = 0; // relative to the pixel frame
    TextLevelTable levelTable;
    // A run's shadow: its second colour when the host reports no background
    // of its own (ARGB), and the switch that draws runs without their
    // shadow (relief is drawn all the same).
    DWORD shadowColour = 0xFFFFFFFF;
    LONG shadowOff = 0;
    // Set by the layout when a table cell's text, edited in place, needs the
    // cell resized; the editor reads and clears it.
    LONG refit = 0;
    // Outline text: the font of entry titles, and the font of the slide
    // numbers in the margin (a copy of the attribute has a default one).
    CZorTextFont titleFont;
    CZorTextFont numberFont;

    // Keys 0x7000 pixel frame, 0x7001 layout rectangle, 0x7002 the frame in
    // units as integer edges; each a nested set (class 0x3002) of four
    // 32-bit integers.
    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

private:
    std::unique_ptr<Qel::Shape::Color> m_color;
    std::unique_ptr<Qel::Shape::Color> m_forcedColor;
    std::unique_ptr<Qel::Shape::Color> m_numberColor;
};

// Document units and 96-dpi pixels, truncated toward zero.
LONG UnitsToPixelsTrunc(float units);
// Document units in 96-dpi pixels, not rounded.
float UnitsToPixels(float units);
float PixelsToUnitsTrunc(LONG pixels);
