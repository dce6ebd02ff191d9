// Custom line caps: shapes drawn at the ends of a line instead of a plain
// cap, in pen widths (x across the line, y along it, outwards from its end).
// The line is shortened by the cap's base inset so it ends inside the cap.
#pragma once

#include "platform/gdiplus/types.h"

#include <memory>

namespace Qel::Gdiplus {

class GraphicsPath;
enum class LineCap : int;
enum class LineJoin : int;
struct CapShape;

class CustomLineCap
{
public:
    // The fill path is filled, the stroke path stroked with the line's pen;
    // either may be null.
    CustomLineCap(const GraphicsPath* fillPath, const GraphicsPath* strokePath, LineCap baseCap,
                  float baseInset = 0);
    virtual ~CustomLineCap();
    CustomLineCap(const CustomLineCap&) = delete;
    CustomLineCap& operator=(const CustomLineCap&) = delete;
    virtual CustomLineCap* Clone() const;

    // Caps and join of the stroke path's own line.
    Status SetStrokeCaps(LineCap start, LineCap end);
    Status SetStrokeJoin(LineJoin join);
    // How far the line gives way to the cap, in pen widths.
    Status SetBaseInset(float inset);
    float GetBaseInset() const;
    // Multiplies the cap's size (1: pen widths).
    Status SetWidthScale(float scale);
    float GetWidthScale() const;

    // Returns the status of the last failed call and clears it.
    Status GetLastStatus() const;

    // Layer use: a copy of the cap's geometry as it is now.
    std::shared_ptr<const CapShape> Shape() const;

protected:
    CustomLineCap();
    Status setStatus(Status s) const;
    std::shared_ptr<CapShape> shape_;

private:
    mutable Status last_ = Status::Ok;
};

// An arrowhead: its tip at the line's end, its base height pen widths back
// and width pen widths across; the middle inset pulls the base's centre
// towards the tip. A filled arrowhead is filled and the line ends at its
// base; an open one is stroked as two strokes from the tip.
class AdjustableArrowCap : public CustomLineCap
{
public:
    AdjustableArrowCap(float height, float width, bool filled = true);
    CustomLineCap* Clone() const override;

    Status SetHeight(float height);
    float GetHeight() const { return height_; }
    Status SetWidth(float width);
    float GetWidth() const { return width_; }
    Status SetMiddleInset(float inset);
    float GetMiddleInset() const { return middle_; }
    Status SetFillState(bool filled);
    bool IsFilled() const { return filled_; }

private:
    void rebuild();
    float height_, width_, middle_ = 0;
    bool filled_;
};

} // namespace Qel::Gdiplus
