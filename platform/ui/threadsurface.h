// A rectangle of a window's client area that a worker thread paints while
// the window's own thread is busy (a long operation that holds it): a small
// child window of the window system over the rectangle, painted through a
// display connection of its own, so that the toolkit, which draws only on
// its own thread, is never called from the worker. Where the display offers
// no such window (headless, a desktop other than X11) there is no surface:
// the window's own painting is then all that shows.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>

class CHImageSurface;

class IQelThreadSurface
{
public:
    virtual ~IQelThreadSurface() = default;
    // Shows over the client rectangle the picture `left` up to `split`
    // pixels from the rectangle's left edge and `right` from there on (both
    // as large as the rectangle, not drawn into while this runs). One caller
    // at a time, from any thread; false when nothing could be shown.
    virtual bool Paint(const RECT& client, const CHImageSurface& left, const CHImageSurface& right,
                       int split) = 0;
    // Takes the child window off the screen (the window's own painting
    // shows again). Same rule as Paint.
    virtual void Hide() = 0;
};

// On the window's thread: a surface over the window's client area (null when
// the display offers none). The caller destroys it on that thread once no
// thread paints it any more.
std::unique_ptr<IQelThreadSurface> QelOpenThreadSurface(HWND window);
