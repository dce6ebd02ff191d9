/*
 * Creates chart windows, places them in screen coordinates over their parent and routes their
 * messages to the chart. A map from window to parent is the host's record: moving, showing and
 * destroying skip a handle that is not in it. A window created here stays unshown by the host
 * until the first successful MoveWindow or a ShowWindow call.
 */
#include "app/program/chartwindowhost.h"

#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <memory>

namespace {

constexpr DWORD kChartWindowStyle =
    0x40000000 /*WS_CHILD*/ | 0x10000000 /*WS_VISIBLE*/ | 0x02000000 /*WS_CLIPCHILDREN*/;
constexpr WCHAR kChartWindowClass[] = u"VcfiWndClass";

// The chart window's procedure: every message goes to the chart first; what
// it does not take gets the default processing (nothing).
class ChartWindowProc final : public IQelOwnedWindowProc
{
public:
    explicit ChartWindowProc(CZorChart* chart) : m_chart(chart) {}
    LRESULT WindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Messages that arrive after WM_DESTROY, such as WM_NCDESTROY, end here with 0.
        if (!m_chart) return 0;
        bool handled = false;
        const LRESULT result = m_chart->WindowProc(message, wParam, lParam, handled);
        // After its destruction the window no longer speaks for the chart.
        if (message == WM_DESTROY) m_chart = nullptr;
        return handled ? result : 0;
    }

private:
    // Not owned; the chart must live until its window has handled WM_DESTROY.
    CZorChart* m_chart;
};

} // namespace

// Takes the first entry anew each time, because DestroyWindow erases it and would invalidate a
// running iterator.
CZorChartWindowHost::~CZorChartWindowHost()
{
    // Windows still standing lose their host: they go now.
    while (!m_windows.empty())
        DestroyWindow(m_windows.begin()->first);
}

HWND CZorChartWindowHost::CreateChartWindow(HWND parent, CZorChart* chart)
{
    if (!chart || !::IsWindow(parent)) return nullptr;
    auto proc = std::make_unique<ChartWindowProc>(chart);
    QelWindowCreate create;
    create.className = kChartWindowClass;
    create.title = u"";
    create.style = kChartWindowStyle;
    // Only a bare pointer: the local unique_ptr still owns the procedure until QelAdoptWindowProc
    // takes it, so a failed creation frees it.
    create.proc = proc.get();
    create.toolOwner = parent;
    HWND window = QelCreateWindow(create);
    if (!window) return nullptr;
    if (!QelAdoptWindowProc(window, std::move(proc))) {
        ::DestroyWindow(window);
        return nullptr;
    }
    m_windows[window] = Placed{parent, (kChartWindowStyle & WS_VISIBLE) != 0};
    return window;
}

void CZorChartWindowHost::MoveWindow(HWND window, int x, int y, int width, int height, bool repaint)
{
    const auto it = m_windows.find(window);
    if (it == m_windows.end()) return;
    RECT parent{};
    if (!QelGetWindowScreenRect(it->second.parent, &parent)) return;
    // With the parent's corner at (100, 200), x 10, y 20 and size 300 x 150 give the screen
    // rectangle (110, 220, 410, 370).
    const RECT place{parent.left + x, parent.top + y, parent.left + x + width, parent.top + y + height};
    QelSetWindowScreenRect(window, place);
    if (it->second.showWhenPlaced) {
        // Cleared so that later moves leave the visibility alone.
        it->second.showWhenPlaced = false;
        ::ShowWindow(window, SW_SHOW);
    }
    if (repaint) InvalidateRect(window, nullptr, TRUE);
}

void CZorChartWindowHost::ShowWindow(HWND window)
{
    const auto it = m_windows.find(window);
    if (it == m_windows.end()) return;
    it->second.showWhenPlaced = false;
    ::ShowWindow(window, SW_SHOW);
}

bool CZorChartWindowHost::IsWindow(HWND window)
{
    // An entry outlasts a window destroyed by other means, so the system is asked too.
    return m_windows.count(window) && ::IsWindow(window);
}

bool CZorChartWindowHost::IsWindowVisible(HWND window)
{
    return IsWindow(window) && ::IsWindowVisible(window);
}

void CZorChartWindowHost::DestroyWindow(HWND window)
{
    // Erased first, so a nested call for the same window during its destruction does nothing.
    if (m_windows.erase(window)) ::DestroyWindow(window);
}

LRESULT CZorChartWindowHost::SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(window, message, wParam, lParam);
}

HWND CZorChartWindowHost::GetParentOf(HWND window) const
{
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second.parent;
}
