// The scroll bars of a view whose content outgrows its area: which bars
// show, how far the content scrolls, and the thumbs, tracks, end buttons and
// wheel that scroll it.
#include "frame/controls/viewscroller.h"
#include "platform/win/message.h"

#include <gtest/gtest.h>

namespace ViewScrollerTest {

constexpr int kBar = CQelViewScroller::kBarWidth;

TEST(ViewScroller, BarsShowOnlyForTheSidesTheContentOutgrows)
{
    struct Case
    {
        const char* what;
        int width, height;
        bool horizontal, vertical;
    };
    // The area is 400 x 300.
    const Case cases[] = {
        {"fits", 400, 300, false, false},
        {"wider", 500, 200, true, false},
        {"taller", 300, 400, false, true},
        // The horizontal bar takes 15 rows: a content 290 high then needs
        // the vertical bar too.
        {"wider, and taller than what the bar leaves", 500, 290, true, true},
        {"both", 800, 600, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CQelViewScroller scroller;
        scroller.Layout(RECT{10, 20, 410, 320}, c.width, c.height);
        EXPECT_EQ(scroller.HasHorizontalBar(), c.horizontal);
        EXPECT_EQ(scroller.HasVerticalBar(), c.vertical);
        const RECT view = scroller.GetViewRect();
        EXPECT_EQ(view.right, 410 - (c.vertical ? kBar : 0));
        EXPECT_EQ(view.bottom, 320 - (c.horizontal ? kBar : 0));
    }
}

TEST(ViewScroller, ScrollsWithinTheContentAndBackToZeroWhenItFitsAgain)
{
    CQelViewScroller scroller;
    scroller.Layout(RECT{0, 0, 400, 300}, 1000, 900);
    const RECT view = scroller.GetViewRect();
    EXPECT_TRUE(scroller.ScrollBy(5000, 5000));
    EXPECT_EQ(scroller.GetOffsetX(), 1000 - int(view.right));
    EXPECT_EQ(scroller.GetOffsetY(), 900 - int(view.bottom));
    EXPECT_FALSE(scroller.ScrollBy(1, 1)); // already at the end
    EXPECT_TRUE(scroller.ScrollBy(-100000, 0));
    EXPECT_EQ(scroller.GetOffsetX(), 0);
    // The content shrinks to fit (the zoom back at fit): the bars go and the
    // offsets with them.
    scroller.Layout(RECT{0, 0, 400, 300}, 350, 250);
    EXPECT_FALSE(scroller.HasHorizontalBar() || scroller.HasVerticalBar());
    EXPECT_EQ(scroller.GetOffsetY(), 0);
    EXPECT_FALSE(scroller.OnWheel(-120, false));
}

TEST(ViewScroller, ThumbTrackButtonsAndWheelScroll)
{
    CQelViewScroller scroller;
    scroller.Layout(RECT{0, 0, 400, 300}, 2000, 1500);
    bool changed = false;
    // The wheel: a notch towards the user scrolls down three lines; Shift
    // turns it sideways.
    EXPECT_TRUE(scroller.OnWheel(-120, false));
    EXPECT_EQ(scroller.GetOffsetY(), 3 * CQelViewScroller::kLineStep);
    EXPECT_TRUE(scroller.OnWheel(-120, true));
    EXPECT_EQ(scroller.GetOffsetX(), 3 * CQelViewScroller::kLineStep);
    scroller.ScrollTo(0, 0);

    // The lower end button: one line.
    const RECT bar = scroller.GetVerticalBarRect();
    const int x = int(bar.left + bar.right) / 2;
    EXPECT_TRUE(scroller.OnMouse(WM_LBUTTONDOWN, x, int(bar.bottom) - 3, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(scroller.GetOffsetY(), CQelViewScroller::kLineStep);
    scroller.OnMouse(WM_LBUTTONUP, x, int(bar.bottom) - 3, &changed);
    // The track below the thumb: a page (the view less a line).
    const RECT view = scroller.GetViewRect();
    RECT thumb = scroller.GetVerticalThumb();
    EXPECT_TRUE(scroller.OnMouse(WM_LBUTTONDOWN, x, int(thumb.bottom) + 5, &changed));
    EXPECT_EQ(scroller.GetOffsetY(),
              CQelViewScroller::kLineStep + int(view.bottom - view.top) - CQelViewScroller::kLineStep);
    scroller.OnMouse(WM_LBUTTONUP, x, int(thumb.bottom) + 5, &changed);

    // The thumb dragged to the track's end scrolls to the content's end,
    // also when the pointer goes past the bar.
    thumb = scroller.GetVerticalThumb();
    EXPECT_TRUE(scroller.OnMouse(WM_LBUTTONDOWN, x, int(thumb.top) + 2, &changed));
    EXPECT_TRUE(scroller.IsDragging());
    EXPECT_TRUE(scroller.OnMouse(WM_MOUSEMOVE, x + 200, int(bar.bottom) + 500, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(scroller.GetOffsetY(), 1500 - int(view.bottom - view.top));
    EXPECT_TRUE(scroller.OnMouse(WM_LBUTTONUP, x, 0, &changed));
    EXPECT_FALSE(scroller.IsDragging());
    // Presses on the content are not the bars'.
    EXPECT_FALSE(scroller.OnMouse(WM_LBUTTONDOWN, 100, 100, &changed));
    EXPECT_FALSE(scroller.OnMouse(WM_MOUSEMOVE, 120, 100, &changed));
}

} // namespace ViewScrollerTest
