// A small program for the window test of the progress bar: a window with a
// status bar. P starts an operation that reports 0 and then 35 of 100 and
// holds the interface thread until a line arrives on standard input; then it
// reports the end. It prints:
//   progress <left> <top> <right> <bottom>   (the bar's field, once laid out)
//   holding                                  (the interface thread is held)
//   released                                 (the final report was made)
// Q or closing the window ends it (status 0). Status 77 without a display.
#include "frame/panes/status/statusbar.h"
#include "platform/registry/registry.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/gtk/gtkui.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <cstdio>

namespace QelProgressBarMain {

class Demo final : public IQelWindowProc, public IQelStatusBarOwner, public IQelMessageLoopHandler
{
public:
    HWND hwnd = nullptr;
    CQelStatusBar bar{this};

    // IQelStatusBarOwner.
    HWND GetWindow() override { return hwnd; }
    std::u16string GetRegistryRoot() override { return u"Software\\QelTest\\ProgressBar"; }
    // IQelMessageLoopHandler.
    bool RunIdle() override { return false; }
    void RunMessage(const MSG& msg) override
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    void Layout(int width, int height)
    {
        bar.SetItemRect(RECT{0, height - CQelStatusBar::GetBarHeight(), width, height});
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    void Operate()
    {
        bar.SetProgress(0, 100, u"Working");
        bar.SetProgress(35, 100, nullptr);
        const RECT field = bar.GetProgressRect();
        std::printf("progress %ld %ld %ld %ld\nholding\n", long(field.left), long(field.top),
                    long(field.right), long(field.bottom));
        std::fflush(stdout);
        // The operation's long step: nothing of the interface thread runs.
        char line[16];
        if (!std::fgets(line, sizeof line, stdin)) std::fprintf(stderr, "standard input ended\n");
        bar.SetProgress(100, 100, nullptr);
        std::printf("released\n");
        std::fflush(stdout);
    }

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_CREATE: {
            hwnd = window;
            RECT client{};
            (void)GetClientRect(window, &client);
            Layout(int(client.right), int(client.bottom));
            return 0;
        }
        case WM_SIZE:
            Layout(int(LOWORD(lParam)), int(HIWORD(lParam)));
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            if (HDC dc = BeginPaint(window, &paint)) {
                RECT client{};
                (void)GetClientRect(window, &client);
                QelPaintFillRect(dc, client, RGB(255, 255, 255));
                CHDrawCtx ctx(dc);
                bar.Draw(ctx);
                EndPaint(window, &paint);
            }
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == 'P') Operate();
            if (wParam == 'Q') DestroyWindow(window);
            return 0;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return 0;
        }
    }
};

} // namespace QelProgressBarMain

int main()
{
    QelInstallGtkUi();
    using namespace QelProgressBarMain;
    if (QelUiIsHeadless()) {
        std::fprintf(stderr, "no display\n");
        return 77;
    }
    Demo demo;
    QelWindowCreate create;
    create.className = u"QelProgressBar";
    create.title = u"Progress bar";
    create.rect = RECT{0, 0, 600, 120};
    create.proc = &demo;
    if (!QelCreateWindow(create)) return 1;
    ShowWindow(demo.hwnd, SW_SHOW);
    return QelRunMessageLoop(demo);
}
