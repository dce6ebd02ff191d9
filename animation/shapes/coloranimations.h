// The colour animations: emphasis effects that recolour a shape in place
// (to gray and back, toward the event's colour, a hue turn, darker) and two
// that stretch or swell it while they recolour it. Colours are overrides of
// the show's shape and text; the document is never changed.
#pragma once

#include "animation/shapes/shapeframes.h"

namespace Stsa {

// What the colour rules read and write.
class CColorFrameBase : public CShapeAnimationBase
{
protected:
    struct Colors
    {
        COLORREF fill = 0; // the base fill colour
        COLORREF line = 0; // the base line colour
        COLORREF text = 0; // the shape's text style colour, 0 without text
        COLORREF to = 0;   // the event's colour, 0 when not set
    };
    Colors ReadColors() const;
    // Writes unless the shape has no fill, or no line.
    void WriteFill(COLORREF color);
    void WriteLine(COLORREF color);
    // Writes the colour of the event's text part, or of the shape's whole
    // text when the event drives the shape; never the shape's fill.
    void WriteTextColor(COLORREF color);
    // The event recolours only the shape's text: its fill and line stay.
    bool IsTextOnlyEvent() const;
    // The hue turn of the three hue classes.
    int DrawHueFrame(double span);
};

// To gray (207, 207, 207) and back to the colours it had.
class CGrayAnimation final : public CShapeAnimationOf<50, CColorFrameBase>
{
protected:
    int DrawFrame() override;
};

// From gray to its fill colour.
class CGrayCounterAnimation final : public CShapeAnimationOf<51, CColorFrameBase>
{
protected:
    int DrawFrame() override;
};

// The line toward the event's colour.
class CLineColorAnimation final : public CShapeAnimationOf<89, CColorFrameBase>
{
protected:
    int DrawFrame() override;
};

// Hue turns by 160, 120 and 80 of 240.
class CCmpColor2Animation final : public CShapeAnimationOf<90, CColorFrameBase>
{
protected:
    int DrawFrame() override { return DrawHueFrame(160.0); }
};
class CCompareColorAnimation final : public CShapeAnimationOf<94, CColorFrameBase>
{
protected:
    int DrawFrame() override { return DrawHueFrame(120.0); }
};
class CCmpColorAnimation final : public CShapeAnimationOf<95, CColorFrameBase>
{
protected:
    int DrawFrame() override { return DrawHueFrame(80.0); }
};

// Fill and text toward the event's colour.
class CColorMixingAnimation final : public CShapeAnimationOf<91, CColorFrameBase>
{
protected:
    int DrawFrame() override;
};

// Stretched down and recoloured toward the event's colour, then back.
class CVertStretchAnimation final : public CShapeAnimationOf<92, CColorFrameBase>
{
protected:
    int DrawFrame() override;
};

// Darker by up to 120 of 255.
class CDarkenAnimation final : public CShapeAnimationOf<96, CColorFrameBase>
{
protected:
    int DrawFrame() override;
};

// A swell with a change to the event's colour.
class CSurgeAnimation final : public CShapeAnimationOf<97, CColorFrameBase>
{
protected:
    int DrawFrame() override;
};

} // namespace Stsa
