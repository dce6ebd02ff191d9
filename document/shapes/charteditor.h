// The editor a selected chart gives the editing layer: a chart has no parts
// to hit or drag, so the editor shows the pointer of an object that moves
// and, on a double click inside the chart, opens the chart's window over it
// in the view (which says so where no chart plug-in can edit the chart).
#pragma once

#include "foundation/memory/sharedcursor.h"
#include "shape/core/points.h"
#include "shape/editor/stateeditor.h"

#include <cstdint>

class CZorChart;
namespace Qel::Shape::Render {
class Surface;
}

class CZorChartEditor final : public Qel::Shape::StateEditor
{
public:
    // The value is the one CreateEditor was given, kept for the caller.
    CZorChartEditor(CZorChart& chart, int value) : m_chart(chart), m_value(value) {}
    CZorChartEditor(const CZorChartEditor&) = delete;
    CZorChartEditor& operator=(const CZorChartEditor&) = delete;

    // The editor engine's pointer 6 (over an object that moves).
    Qel::Memory::SharedCursor GetCursor() const;
    // A point outside the chart's frame does nothing. Inside it the chart's
    // frame goes to device pixels with the surface's offset and zoom, the
    // window that owns the surface's device context becomes the chart's
    // parent window (given to the plug-in too) and the chart window is shown
    // over the rectangle. Without a plug-in the user is told that the chart
    // cannot be edited. True: the double click was taken.
    bool OnLButtonDblClk(Qel::Shape::Render::Surface& surface, Qel::Shape::PointF point);
    bool OnMouseMove(Qel::Shape::Render::Surface&, Qel::Shape::PointF, bool) { return false; }
    bool OnLButtonDown(Qel::Shape::Render::Surface&, Qel::Shape::PointF) { return false; }
    bool OnLButtonUp() { return false; }
    bool OnRButtonDown(Qel::Shape::Render::Surface&, Qel::Shape::PointF) { return false; }
    bool OnRButtonUp() { return false; }
    // A right double click is not taken.
    bool OnRButtonDblClk() { return false; }
    bool OnKeyDown(int) { return false; }
    bool OnKeyUp() { return false; }
    bool DrawFeedback(Qel::Shape::Render::Surface&, uint32_t) { return false; }
    void BeginTracking() {}
    bool IsTracking() const { return false; }
    bool IsTextHit() const { return false; }

    CZorChart& GetGraphic() const { return m_chart; }
    int GetValue() const { return m_value; }

private:
    CZorChart& m_chart;
    int m_value;
};
