// The editor a selected chart gives the editing layer: a chart has no parts
// to hit or drag, so the editor shows the pointer of an object that moves
// and, on a double click inside the chart, opens the chart's window over it
// in the view (which says so where no chart plug-in can edit the chart).
#pragma once

#include "document/shapes/inerteditor.h"
#include "shape/core/points.h"

class CZorChart;
namespace Qel::Shape::Render {
class Surface;
}

class CZorChartEditor final : public CZorInertObjectEditor
{
public:
    CZorChartEditor(CZorChart& chart, int value) : CZorInertObjectEditor(value), m_chart(chart) {}
    CZorChartEditor(const CZorChartEditor&) = delete;
    CZorChartEditor& operator=(const CZorChartEditor&) = delete;

    // A point outside the chart's frame does nothing. Inside it the chart's
    // frame goes to device pixels with the surface's offset and zoom, the
    // window that owns the surface's device context becomes the chart's
    // parent window (given to the plug-in too) and the chart window is shown
    // over the rectangle. Without a plug-in the user is told that the chart
    // cannot be edited. True: the double click was taken.
    bool OnLButtonDblClk(Qel::Shape::Render::Surface& surface, Qel::Shape::PointF point);

    CZorChart& GetGraphic() const { return m_chart; }

private:
    CZorChart& m_chart;
};
