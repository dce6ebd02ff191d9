// Mouse drags of the shape editor. A tracker carries one drag from the
// button-down to the commit or the cancel: feedback while the mouse moves,
// the area to repaint and, once committed, the change to the document. The
// drag runs in TrackingLoop, a modal loop over the program's message queue
// that hands mouse and keyboard messages to the tracker's listener.
#pragma once

#include "foundation/memory/sharedcursor.h"
#include "foundation/type/uncopyable.h"
#include "platform/base/wintypes.h"
#include "shape/core/optrect.h"
#include "shape/core/points.h"

namespace Qel::Shape {

namespace Render {
class Surface;
}

class Tracker : Qel::Type::Uncopyable
{
public:
    virtual ~Tracker() = default;
    // The cursor the view shows while the drag runs (the editor engine's or
    // the table engine's); empty for the view's own.
    virtual Memory::SharedCursor GetCursor() = 0;
    // The tracker's state value.
    virtual int* GetState() = 0;
    // Runs the drag: takes the capture, feeds the start point to the
    // listener, runs TrackingLoop and releases the capture whatever the
    // result; true when committed.
    virtual bool Track(Render::Surface& surface, PointF start) = 0;
    // Draws the drag's feedback; true when there was some to draw.
    virtual bool DrawFeedback(Render::Surface& surface) = 0;
    // The area the feedback covers, in document units (empty: none).
    virtual OptRectF GetInvalidRect() = 0;
    // Writes a committed drag into the model.
    virtual void Apply() = 0;
};

namespace Editor {

// What the tracking loop asks of the drag. OnMouseMove, OnKeyDown and
// OnKeyUp answer true to end the drag as cancelled once the queue has been
// drained (a later false answer takes the request back).
class TrackerMessageListener
{
public:
    virtual ~TrackerMessageListener() = default;
    // True when there is no more idle work and the loop may wait.
    virtual bool OnIdle() = 0;
    // The point is in document units.
    virtual bool OnMouseMove(Render::Surface& surface, PointF point) = 0;
    virtual bool OnKeyDown() = 0;
    virtual bool OnKeyUp() = 0;
};

} // namespace Editor

// The modal loop of a drag: true to commit (Return, a button released),
// false to cancel (Esc, the quit message, which is posted again, or a
// listener's request). Mouse points are converted with the surface's origin
// and zoom as they were when the loop started.
bool TrackingLoop(Editor::TrackerMessageListener& listener, Render::Surface& surface);

// Whether the mouse moved more than 4 device pixels on an axis from the
// button-down point (document units, at the zoom).
bool IsBeyondDragThreshold(PointF first, PointF second, float zoom);

} // namespace Qel::Shape
