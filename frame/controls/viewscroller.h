// CQelViewScroller: the scroll bars of a view whose content can be larger
// than its area (the slide zoomed in). A bar shows along the right edge
// while the content is taller than the area and along the bottom while it is
// wider; each takes the room it covers from the area, so that one bar can
// call for the other. The content scrolls by dragging a thumb, by a press on
// a bar's track (a page towards the press), on its end buttons (a line) and
// with the mouse wheel (Shift turns it sideways). The bars are painted with
// the skin into the frame's own window, like the bars of the frame.
#pragma once

#include "platform/base/wintypes.h"

class CHDrawCtx;

class CQelViewScroller
{
public:
    // The bars' thickness and the length of one wheel or button step.
    static constexpr int kBarWidth = 15;
    static constexpr int kLineStep = 40;

    // Lays the bars out for the area (client coordinates) and the content's
    // size; offsets are clamped to what can be scrolled, and are 0 along a
    // side without a bar.
    void Layout(const RECT& area, int contentWidth, int contentHeight);
    // The area the content shows in: the area less the bars.
    RECT GetViewRect() const { return m_view; }
    bool HasHorizontalBar() const { return m_horizontal; }
    bool HasVerticalBar() const { return m_vertical; }
    RECT GetHorizontalBarRect() const;
    RECT GetVerticalBarRect() const;
    // The thumbs' rectangles (empty without the bar).
    RECT GetHorizontalThumb() const;
    RECT GetVerticalThumb() const;
    int GetOffsetX() const { return m_x; }
    int GetOffsetY() const { return m_y; }
    // Scrolls by the distances (clamped); true when an offset changed.
    bool ScrollBy(int dx, int dy);
    bool ScrollTo(int x, int y);
    // A mouse message in client coordinates: a press on a bar, the drag of
    // a thumb and its release are taken (true); changed tells whether the
    // content moved.
    bool OnMouse(UINT message, int x, int y, bool* changed);
    // A wheel turn (WHEEL_DELTA units, positive away from the user); true
    // when the content moved.
    bool OnWheel(int delta, bool sideways);
    bool IsDragging() const { return m_drag != 0; }
    void Draw(CHDrawCtx& ctx) const;

private:
    int MaxX() const;
    int MaxY() const;
    // The track of a bar less its end buttons.
    RECT Track(bool vertical) const;
    RECT Thumb(bool vertical) const;

    RECT m_area{};
    RECT m_view{};
    int m_contentWidth = 0;
    int m_contentHeight = 0;
    bool m_horizontal = false;
    bool m_vertical = false;
    int m_x = 0;
    int m_y = 0;
    // Dragging: 1 the horizontal thumb, 2 the vertical one; where the drag
    // started and the offset then.
    int m_drag = 0;
    int m_dragStart = 0;
    int m_dragOffset = 0;
};
