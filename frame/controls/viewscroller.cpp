/*
 * Computes which scroll bars a view needs, where their thumbs stand, and how mouse and wheel input
 * changes the two scroll offsets. Layout comes first: it sets the view rectangle and the bar flags
 * from which the limits, bar rectangles, tracks and thumbs are derived on demand. Input ends in
 * ScrollTo, which clamps and reports whether anything moved, so the caller knows when to repaint.
 * A thumb drag spans several mouse messages and is remembered between them.
 */
#include "frame/controls/viewscroller.h"

#include "platform/ui/drawctx.h"
#include "platform/ui/skinmanager.h"
#include "platform/win/message.h"

#include <algorithm>
#include <cstdint>

namespace QelViewScrollerImpl {

constexpr int kMinThumb = 16;

// Right and bottom edges are outside, so touching rectangles share no pixel and the empty
// rectangle of a hidden bar is never hit.
bool Inside(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace QelViewScrollerImpl

using namespace QelViewScrollerImpl;

void CQelViewScroller::Layout(const RECT& area, int contentWidth, int contentHeight)
{
    m_area = area;
    m_contentWidth = std::max(contentWidth, 0);
    m_contentHeight = std::max(contentHeight, 0);
    const int width = int(area.right - area.left), height = int(area.bottom - area.top);
    // A bar takes room from the other side, which may then need its bar too.
    bool horizontal = false, vertical = false;
    // Two rounds settle it: the first decides the horizontal bar without knowing the vertical one.
    // With an area of 200 by 100 and content of 195 by 120, round one finds only the vertical bar;
    // round two compares 195 with 185 and adds the horizontal one.
    for (int round = 0; round < 2; ++round) {
        horizontal = m_contentWidth > width - (vertical ? kBarWidth : 0);
        vertical = m_contentHeight > height - (horizontal ? kBarWidth : 0);
    }
    // An area too small for a bar and some view shows none.
    if (width <= 2 * kBarWidth || height <= 2 * kBarWidth) horizontal = vertical = false;
    m_horizontal = horizontal;
    m_vertical = vertical;
    m_view = area;
    if (m_vertical) m_view.right -= kBarWidth;
    if (m_horizontal) m_view.bottom -= kBarWidth;
    // The limits read the flags and the view rectangle, so both must be set before the offsets are
    // clamped.
    m_x = std::clamp(m_x, 0, MaxX());
    m_y = std::clamp(m_y, 0, MaxY());
    // A drag cannot go on once its bar has gone.
    if (m_drag == 1 && !m_horizontal) m_drag = 0;
    if (m_drag == 2 && !m_vertical) m_drag = 0;
}

int CQelViewScroller::MaxX() const
{
    // Without a bar the limit is 0 even if the content is wider, as in an area too small for bars.
    return m_horizontal ? std::max(m_contentWidth - int(m_view.right - m_view.left), 0) : 0;
}

int CQelViewScroller::MaxY() const
{
    return m_vertical ? std::max(m_contentHeight - int(m_view.bottom - m_view.top), 0) : 0;
}

RECT CQelViewScroller::GetHorizontalBarRect() const
{
    // Ends at the view's right edge, leaving the corner free when both bars show.
    return m_horizontal ? RECT{m_area.left, m_view.bottom, m_view.right, m_area.bottom} : RECT{};
}

RECT CQelViewScroller::GetVerticalBarRect() const
{
    return m_vertical ? RECT{m_view.right, m_area.top, m_area.right, m_view.bottom} : RECT{};
}

RECT CQelViewScroller::Track(bool vertical) const
{
    // The end buttons are squares of the bar's thickness. A hidden bar gives an inverted rectangle
    // here, so callers check for the bar first.
    RECT bar = vertical ? GetVerticalBarRect() : GetHorizontalBarRect();
    if (vertical) {
        bar.top += kBarWidth;
        bar.bottom -= kBarWidth;
    } else {
        bar.left += kBarWidth;
        bar.right -= kBarWidth;
    }
    return bar;
}

RECT CQelViewScroller::Thumb(bool vertical) const
{
    if (vertical ? !m_vertical : !m_horizontal) return RECT{};
    const RECT track = Track(vertical);
    const int length = vertical ? int(track.bottom - track.top) : int(track.right - track.left);
    const int view = vertical ? int(m_view.bottom - m_view.top) : int(m_view.right - m_view.left);
    const int content = std::max(vertical ? m_contentHeight : m_contentWidth, 1);
    const int maximum = vertical ? MaxY() : MaxX();
    const int offset = vertical ? m_y : m_x;
    // The thumb takes the share of the track that the view has of the content: track 170, view 200
    // and content 400 give 85. The lower bound drops to the track's length when that is under 16,
    // since clamp needs its bounds in order.
    const int thumb = std::clamp(int(int64_t(length) * view / content), std::min(kMinThumb, length), length);
    // The offset is scaled to the room the thumb leaves: offset 100 of 200 with 85 free pixels
    // starts it at 42. The 64-bit product cannot overflow.
    const int start = maximum > 0 ? int(int64_t(length - thumb) * offset / maximum) : 0;
    if (vertical) return RECT{track.left + 1, track.top + start, track.right - 1, track.top + start + thumb};
    return RECT{track.left + start, track.top + 1, track.left + start + thumb, track.bottom - 1};
}

RECT CQelViewScroller::GetHorizontalThumb() const
{
    return Thumb(false);
}

RECT CQelViewScroller::GetVerticalThumb() const
{
    return Thumb(true);
}

bool CQelViewScroller::ScrollTo(int x, int y)
{
    x = std::clamp(x, 0, MaxX());
    y = std::clamp(y, 0, MaxY());
    if (x == m_x && y == m_y) return false;
    m_x = x;
    m_y = y;
    return true;
}

bool CQelViewScroller::ScrollBy(int dx, int dy)
{
    // Summed in 64 bits and clamped before narrowing, so a huge distance stops at the end instead
    // of wrapping.
    return ScrollTo(int(std::clamp<int64_t>(int64_t(m_x) + dx, 0, MaxX())),
                    int(std::clamp<int64_t>(int64_t(m_y) + dy, 0, MaxY())));
}

bool CQelViewScroller::OnWheel(int delta, bool sideways)
{
    // One notch (120) scrolls three lines, against the turn's direction.
    const int step = -delta * 3 * kLineStep / 120;
    // Without a vertical bar a plain turn moves the content sideways. One notch of 120 away from
    // the user gives a step of -120 pixels, towards the start.
    if (sideways || (!m_vertical && m_horizontal)) return ScrollBy(step, 0);
    return ScrollBy(0, step);
}

bool CQelViewScroller::OnMouse(UINT message, int x, int y, bool* changed)
{
    bool moved = false;
    bool taken = false;
    if (message == WM_MOUSEMOVE && m_drag) {
        const bool vertical = m_drag == 2;
        const RECT track = Track(vertical);
        const RECT thumb = Thumb(vertical);
        const int room = vertical ? int((track.bottom - track.top) - (thumb.bottom - thumb.top))
                                  : int((track.right - track.left) - (thumb.right - thumb.left));
        const int maximum = vertical ? MaxY() : MaxX();
        const int along = (vertical ? y : x) - m_dragStart;
        // Reckoned from the offset at the press, not from the last move, so rounding does not add
        // up and returning the pointer restores the offset. With room 85 and maximum 200, 17
        // pixels scroll by 40. A thumb that fills its track leaves the offset alone.
        const int offset = room > 0 ? m_dragOffset + int(int64_t(along) * maximum / room) : m_dragOffset;
        moved = vertical ? ScrollTo(m_x, offset) : ScrollTo(offset, m_y);
        taken = true;
    } else if (message == WM_LBUTTONUP && m_drag) {
        m_drag = 0;
        taken = true;
    } else if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        for (const bool vertical : {false, true}) {
            const RECT bar = vertical ? GetVerticalBarRect() : GetHorizontalBarRect();
            if (!Inside(bar, x, y)) continue;
            taken = true;
            const RECT thumb = Thumb(vertical);
            const RECT track = Track(vertical);
            const int at = vertical ? y : x;
            // A page is the view less one line, which keeps some of the old content in sight, but
            // never under a line: a view of 200 gives 160, one of 60 gives 40.
            const int page = std::max(
                (vertical ? int(m_view.bottom - m_view.top) : int(m_view.right - m_view.left)) - kLineStep,
                kLineStep);
            int step = 0;
            // Pressing the thumb only starts the drag: the step stays 0 and the message is taken
            // with nothing moved.
            if (Inside(thumb, x, y)) {
                m_drag = vertical ? 2 : 1;
                m_dragStart = at;
                m_dragOffset = vertical ? m_y : m_x;
            } else if (at < (vertical ? track.top : track.left)) {
                step = -kLineStep;
            } else if (at >= (vertical ? track.bottom : track.right)) {
                step = kLineStep;
            } else {
                // Between the end buttons and off the thumb, the side of the thumb that was
                // pressed gives the direction.
                step = at < (vertical ? thumb.top : thumb.left) ? -page : page;
            }
            if (step) moved = vertical ? ScrollBy(0, step) : ScrollBy(step, 0);
        }
    }
    // The caller may pass null when it does not need to know.
    if (changed) *changed = moved;
    return taken;
}

void CQelViewScroller::Draw(CHDrawCtx& ctx) const
{
    if (!m_horizontal && !m_vertical) return;
    const CHDSSkinManager& skin = QelGetSkinManager();
    const COLORREF face = skin.GetColor(kSkinBarFace);
    const COLORREF glyph = skin.GetColor(kSkinText);
    for (const bool vertical : {false, true}) {
        if (vertical ? !m_vertical : !m_horizontal) continue;
        const RECT bar = vertical ? GetVerticalBarRect() : GetHorizontalBarRect();
        ctx.FillRect(bar, face);
        skin.DrawPart(ctx, kSkinPartField, Track(vertical), 0);
        // Only the thumb being dragged gets the pressed look.
        skin.DrawPart(ctx, kSkinPartThumb, Thumb(vertical),
                      m_drag == (vertical ? 2 : 1) ? QEL_SKIN_PRESSED : 0);
        // The end buttons: a small triangle each.
        const LONG cx = (bar.left + bar.right) / 2, cy = (bar.top + bar.bottom) / 2;
        if (vertical) {
            // The triangles are centred half a bar's thickness from each end, in the squares that
            // the track leaves out.
            const LONG top = bar.top + kBarWidth / 2, bottom = bar.bottom - kBarWidth / 2;
            const POINT up[] = {{cx - 4, top + 2}, {cx + 4, top + 2}, {cx, top - 2}};
            const POINT down[] = {{cx - 4, bottom - 2}, {cx + 4, bottom - 2}, {cx, bottom + 2}};
            ctx.FillPolygon(up, 3, glyph);
            ctx.FillPolygon(down, 3, glyph);
        } else {
            const LONG left = bar.left + kBarWidth / 2, right = bar.right - kBarWidth / 2;
            const POINT back[] = {{left + 2, cy - 4}, {left + 2, cy + 4}, {left - 2, cy}};
            const POINT forth[] = {{right - 2, cy - 4}, {right - 2, cy + 4}, {right + 2, cy}};
            ctx.FillPolygon(back, 3, glyph);
            ctx.FillPolygon(forth, 3, glyph);
        }
    }
    // The corner between two bars.
    if (m_horizontal && m_vertical)
        ctx.FillRect(RECT{m_view.right, m_view.bottom, m_area.right, m_area.bottom}, face);
}
