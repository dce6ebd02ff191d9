// The busy pointer: a wait cursor without delay shows at once over every
// window, a window's own shape set meanwhile waits until the last wait
// cursor goes, and one with a delay shows nothing before the delay passed.
// And the swipes the window layer hands the windows.
#include "platform/ui/ui.h"
#include "platform/ui/waitcursor.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

namespace WaitCursorTest {

class NoProc final : public IQelWindowProc
{
public:
    LRESULT WindowProc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
};

TEST(WaitCursor, ShowsOverTheWindowsUntilTheLastGoes)
{
    const bool wasHeadless = QelUiIsHeadless();
    QelUiSetHeadless(true);
    NoProc proc;
    QelWindowCreate create;
    create.className = u"WaitCursorTest";
    create.proc = &proc;
    const HWND window = QelCreateWindow(create);
    ASSERT_NE(window, nullptr);
    const HCURSOR arrow = QelStandardCursor(QEL_IDC_ARROW);
    const HCURSOR hand = QelStandardCursor(QEL_IDC_HAND);
    QelSetWindowCursor(window, arrow);
    EXPECT_EQ(QelGetBusyCursor(), nullptr);
    {
        const CQelWaitCursor later(1000, QEL_IDC_WAIT);
        EXPECT_FALSE(later.IsShown());
        EXPECT_EQ(QelGetBusyCursor(), nullptr);
        EXPECT_EQ(CQelWaitCursor::Current(), &later);
        {
            const CQelWaitCursor now(0, QEL_IDC_WAIT);
            EXPECT_TRUE(now.IsShown());
            EXPECT_EQ(CQelWaitCursor::Current(), &now);
            EXPECT_EQ(QelGetBusyCursor(), QelStandardCursor(QEL_IDC_WAIT));
            // The window's own shape is kept for afterwards.
            QelSetWindowCursor(window, hand);
            EXPECT_EQ(QelGetWindowCursor(window), hand);
            EXPECT_EQ(QelGetBusyCursor(), QelStandardCursor(QEL_IDC_WAIT));
        }
        EXPECT_EQ(CQelWaitCursor::Current(), &later);
        EXPECT_EQ(QelGetBusyCursor(), nullptr);
    }
    EXPECT_EQ(CQelWaitCursor::Current(), nullptr);
    EXPECT_EQ(QelGetWindowCursor(window), hand);
    DestroyWindow(window);
    QelUiSetHeadless(wasHeadless);
}

// What a swipe's velocity makes of it: its stronger axis and direction,
// nothing when it is too slow.
TEST(Swipe, KindsByTheStrongerAxis)
{
    struct Case
    {
        double x, y;
        QelSwipeKind kind;
    } cases[] = {{900, 100, QelSwipeKind::Right}, {-900, 300, QelSwipeKind::Left},
                 {50, -700, QelSwipeKind::Up},    {-100, 800, QelSwipeKind::Down},
                 {100, -100, QelSwipeKind::None}, {0, 0, QelSwipeKind::None}};
    for (const Case& c : cases)
        EXPECT_EQ(QelSwipeGestureKind(c.x, c.y), c.kind) << c.x << "," << c.y;
}

} // namespace WaitCursorTest
