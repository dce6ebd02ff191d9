// Touch gestures as window messages: a step reaches its window after the
// notification of its start, the engine turns pans and zooms into the wheel
// messages they stand for, and a record is readable only while its message
// is handled.
#include "platform/ui/gesture.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class GestureWindow final : public IQelWindowProc
{
public:
    struct Heard
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Heard> heard;
    std::vector<QelGestureInfo> records;
    CQelGestureEngine engine;
    HWND hwnd = nullptr;

    GestureWindow()
    {
        QelUiSetHeadless(true);
        QelWindowCreate create;
        create.rect = RECT{0, 0, 300, 200};
        create.proc = this;
        hwnd = QelCreateWindow(create);
    }
    ~GestureWindow()
    {
        QelSetWindowProc(hwnd, nullptr);
        DestroyWindow(hwnd);
    }
    GestureWindow(const GestureWindow&) = delete;
    GestureWindow& operator=(const GestureWindow&) = delete;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_GESTURENOTIFY) {
            heard.push_back({message, wParam, lParam});
            return engine.OnGestureNotify(window, wParam, lParam) ? 1 : 0;
        }
        if (message == WM_GESTURE) {
            heard.push_back({message, wParam, lParam});
            QelGestureInfo info;
            if (QelGetGestureInfo(lParam, &info)) records.push_back(info);
            return engine.OnGesture(window, wParam, lParam) ? 1 : 0;
        }
        if (message == WM_MOUSEWHEEL) heard.push_back({message, wParam, lParam});
        return 0;
    }
    std::vector<SHORT> Wheel(WORD keys) const
    {
        std::vector<SHORT> notches;
        for (const Heard& h : heard)
            if (h.message == WM_MOUSEWHEEL && LOWORD(h.wParam) == keys)
                notches.push_back(SHORT(HIWORD(h.wParam)));
        return notches;
    }
};

QelGestureInfo Step(DWORD id, DWORD flags, LONG dy, LONG scale = 1000)
{
    QelGestureInfo info;
    info.id = id;
    info.flags = flags;
    info.location = POINT{100, 80};
    info.offset = POINT{0, dy};
    info.scale = scale;
    return info;
}

} // namespace

TEST(Gesture, APanScrollsAsTheWheelAndAZoomAsTheWheelWithCtrl)
{
    GestureWindow window;
    // A pan down by 90 pixels then back to where it began: two notches up
    // (each 40 pixels), then two down.
    EXPECT_EQ(QelDeliverGesture(window.hwnd, Step(QEL_GID_PAN, QEL_GF_BEGIN, 0)), 1);
    ASSERT_FALSE(window.heard.empty());
    EXPECT_EQ(window.heard[0].message, UINT(WM_GESTURENOTIFY));
    EXPECT_TRUE(window.engine.IsTracking(window.hwnd));
    QelDeliverGesture(window.hwnd, Step(QEL_GID_PAN, 0, 90));
    QelDeliverGesture(window.hwnd, Step(QEL_GID_PAN, QEL_GF_END, 0));
    EXPECT_EQ(window.Wheel(0), (std::vector<SHORT>{120, 120, -120, -120}));
    EXPECT_FALSE(window.engine.IsTracking(window.hwnd));
    ASSERT_EQ(window.records.size(), 3u);
    EXPECT_EQ(window.records[1].offset.y, 90);
    EXPECT_EQ(window.records[1].location.x, 100);
    // Only the start is notified.
    int notifications = 0;
    for (const auto& h : window.heard)
        notifications += h.message == WM_GESTURENOTIFY ? 1 : 0;
    EXPECT_EQ(notifications, 1);

    // Fingers apart to 1.25 times, then together to 0.9: two notches in
    // (each tenth), three out, with Ctrl.
    QelDeliverGesture(window.hwnd, Step(QEL_GID_ZOOM, QEL_GF_BEGIN, 0));
    QelDeliverGesture(window.hwnd, Step(QEL_GID_ZOOM, 0, 0, 1250));
    QelDeliverGesture(window.hwnd, Step(QEL_GID_ZOOM, QEL_GF_END, 0, 900));
    EXPECT_EQ(window.Wheel(0x8), (std::vector<SHORT>{120, 120, -120, -120, -120}));
    // Another gesture is not the engine's; the window going forgets it all.
    EXPECT_EQ(QelDeliverGesture(window.hwnd, Step(7, QEL_GF_BEGIN, 0)), 0);
    window.engine.OnDestroy(window.hwnd);
    EXPECT_FALSE(window.engine.IsTracking(window.hwnd));
}

TEST(Gesture, ARecordIsReadOnlyWhileItsMessageIsHandled)
{
    QelGestureInfo info;
    EXPECT_FALSE(QelGetGestureInfo(1, &info));
    std::vector<LPARAM> handles;
    const auto receiver = [](void* context, UINT message, WPARAM, LPARAM lParam) {
        auto* seen = static_cast<std::vector<LPARAM>*>(context);
        if (message != WM_GESTURE) return false;
        QelGestureInfo read;
        if (QelGetGestureInfo(lParam, &read)) seen->push_back(lParam);
        return true;
    };
    EXPECT_TRUE(QelDeliverGestureTo(receiver, &handles, Step(QEL_GID_PAN, QEL_GF_BEGIN, 0)));
    EXPECT_TRUE(QelDeliverGestureTo(receiver, &handles, Step(QEL_GID_PAN, 0, 5)));
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_NE(handles[0], handles[1]);
    EXPECT_FALSE(QelGetGestureInfo(handles[1], &info));
    EXPECT_FALSE(QelDeliverGestureTo(nullptr, nullptr, Step(QEL_GID_PAN, 0, 5)));
    // The engine takes no gesture of a receiver without a window.
    EXPECT_FALSE(GetGestureEngine().OnGesture(nullptr, QEL_GID_PAN, handles[1]));
}
