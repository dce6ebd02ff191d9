/*
 * Opens a chart for editing from a double click: the click is tested against the chart's world
 * frame, then ends in either the chart window or a message box. The surface's device context is
 * borrowed only to find the view window.
 */
#include "document/shapes/charteditor.h"

#include "document/model/strings.h"
#include "document/shapes/chart.h"
#include "foundation/ui/messagebox.h"
#include "platform/ui/ui.h"
#include "platform/win/dc.h"
#include "shape/core/units.h"
#include "shape/editor/editorengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/surface.h"

namespace {

// The message shown when no chart plug-in can edit the chart.
constexpr UINT kNoChartEditingString = 178;

} // namespace

bool CZorChartEditor::OnLButtonDblClk(Qel::Shape::Render::Surface& surface, Qel::Shape::PointF point)
{
    const Qel::Shape::OptRectF frame = Qel::Shape::GetWorldTransform(m_chart).frame;
    if (!frame.Contains(point.x, point.y)) return true;
    const Qel::Shape::OptRect device =
        Qel::Shape::UnitsToDeviceRect(frame.Normalized(), surface.GetOffset(), surface.GetZoom());
    HDC dc = surface.GetDC();
    // Null when the context belongs to no window, hence the other owner for the message box below.
    HWND view = WindowFromDC(dc);
    IQelChartPlugin* plugin = m_chart.GetPlugin();
    if (!plugin) {
        // Released first, because the message box does not return until the user closes it.
        if (dc) surface.ReleaseDC(dc);
        RuzuResourceMessageBoxWithOwner(MB_ICONEXCLAMATION, view ? view : GetDialogOwnerWindow(),
                                        DocumentResourceModule(), kNoChartEditingString);
        return true;
    }
    m_chart.SetParentWindow(view);
    plugin->SetParentWindow(view);
    m_chart.RuzuWindowAt(device.x, device.y, device.width, device.height);
    if (dc) surface.ReleaseDC(dc);
    return true;
}
