// Pens stroke lines and paths: a width in world units, a colour or a brush,
// caps (the line's own at its ends, dash caps inside every dash), joins,
// dashes (lengths are multiples of the width), compound lines (bands across
// the width), inset alignment (closed figures are stroked inside their
// outline) and custom caps such as arrowheads.
#pragma once

#include "platform/gdiplus/types.h"

#include <memory>
#include <vector>

struct _cairo;

namespace Qel::Gdiplus {

class Brush;
class CustomLineCap;
struct PenData;

enum class LineCap : int
{
    Flat = 0,
    Square = 1,
    Round = 2,
    Triangle = 3,
    NoAnchor = 0x10,
    SquareAnchor = 0x11,
    RoundAnchor = 0x12,
    DiamondAnchor = 0x13,
    ArrowAnchor = 0x14,
    Custom = 0xFF,
};

enum class DashCap : int
{
    Flat = 0,
    Round = 2,
    Triangle = 3,
};

enum class LineJoin : int
{
    Miter = 0,
    Bevel = 1,
    Round = 2,
    MiterClipped = 3,
};

enum class DashStyle : int
{
    Solid = 0,
    Dash = 1,
    Dot = 2,
    DashDot = 3,
    DashDotDot = 4,
    Custom = 5,
};

enum class PenAlignment : int
{
    Center = 0,
    Inset = 1,
};

class Pen
{
public:
    explicit Pen(ARGB color, float width = 1.0f);
    Pen(const Brush* brush, float width = 1.0f);
    ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;
    Pen* Clone() const;

    float GetWidth() const;
    Status SetWidth(float width);
    ARGB GetColor() const;
    Status SetColor(ARGB color);
    // The brush is copied; the pen then paints with it.
    Status SetBrush(const Brush* brush);
    const Brush* GetBrush() const;

    Status SetLineCap(LineCap start, LineCap end, DashCap dash);
    Status SetStartCap(LineCap cap);
    Status SetEndCap(LineCap cap);
    LineCap GetStartCap() const;
    LineCap GetEndCap() const;
    Status SetDashCap(DashCap cap);
    DashCap GetDashCap() const;
    // A copy of the cap is drawn at the start (end) of every open figure; the
    // start (end) cap becomes Custom. Null removes it (the cap becomes Flat).
    Status SetCustomStartCap(const CustomLineCap* cap);
    Status SetCustomEndCap(const CustomLineCap* cap);
    Status SetLineJoin(LineJoin join);
    LineJoin GetLineJoin() const;
    Status SetMiterLimit(float limit);
    float GetMiterLimit() const;
    Status SetDashStyle(DashStyle style);
    DashStyle GetDashStyle() const;
    // Lengths in multiples of the width; sets the style to Custom.
    Status SetDashPattern(const float* lengths, INT count);
    // The pattern of the current dash style (none for a solid pen).
    INT GetDashPatternCount() const;
    Status GetDashPattern(float* lengths, INT count) const;
    Status SetDashOffset(float offset);
    float GetDashOffset() const;
    Status SetAlignment(PenAlignment alignment);
    PenAlignment GetAlignment() const;
    // Compound line: pairs of fractions across the width, ascending in [0, 1].
    Status SetCompoundArray(const float* values, INT count);
    INT GetCompoundArrayCount() const;
    Status GetCompoundArray(float* values, INT count) const;

    // Returns the status of the last failed call and clears it.
    Status GetLastStatus() const;

    // Layer use: the pen's state, and its set-up on cr (source, width, cap,
    // join, dashes) for cairo's stroker.
    PenData& Data() { return *d_; }
    const PenData& Data() const { return *d_; }
    Status Apply(_cairo* cr) const;

private:
    Status setStatus(Status s) const;
    std::unique_ptr<PenData> d_;
    mutable Status last_ = Status::Ok;
};

} // namespace Qel::Gdiplus
