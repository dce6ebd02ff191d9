// What an editor of one graphic needs from the view it edits in: repainting,
// the modal state of a drag, the zoom, the drop context of drags between
// views, the screen position of a document point, the modifier keys and
// what dragged points snap to.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/win/message.h"
#include "shape/core/keystate.h"
#include "shape/core/optrect.h"
#include "shape/core/points.h"
#include "shape/render/snap.h"

namespace Qel::Shape {

class EditorViewSite
{
public:
    virtual ~EditorViewSite() = default;
    // The rectangle is in document units.
    virtual void Invalidate(const OptRectF& rect, int flags) = 0;
    virtual void BeginModalTracking() = 0;
    virtual void EndModalTracking() = 0;
    virtual float GetZoom() const = 0;
    // Non-null when the view can take part in a drag between views.
    virtual void* GetDropContext() = 0;
    virtual POINT ToScreen(PointF point) const = 0;
    virtual bool IsKeyDown(int virtualKey) const
    {
        if (virtualKey == VK_CONTROL) return Util::IsControlKeyDown();
        if (virtualKey == VK_SHIFT) return Util::IsShiftKeyDown();
        return GetKeyState(virtualKey) < 0;
    }
    virtual void SetCursor(HCURSOR) {}
    // What dragged points snap to; null when the view offers no snapping.
    virtual const Render::SnapContext* GetSnapContext() const { return nullptr; }
};

} // namespace Qel::Shape
