// A window that holds a task-pane bar docked on its right, for the tests of
// the pane stack on a display: its one pane shows two coloured pages; the
// key S splits the second page off into a pane of its own below the first;
// the splitter between them and the bar's resize edge are dragged with the
// mouse. A tab dragged out of the pane floats its page in a window of its
// own, whose caption dragged back onto the task pane docks it again.
// Escape or closing the window ends the program.
#include "frame/core/framebarsite.h"
#include "frame/panes/floating/taskpagewnd.h"
#include "frame/panes/taskpane/taskpanebar.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/gtk/gtkui.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/paintwindow.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shows two plain coloured pages in a docked task pane and lets them be split, torn off into
// floating windows and docked back. The window is at once window procedure, stack host,
// floating-pane host and message-loop handler, so input, pane creation, drop searches and window
// ownership all meet in one object. Mouse messages go to the bar; stack changes come back through
// the host callbacks, and both end in a new layout and repaint. Creation must store the window
// handle first, then the bar, then open pages, because pane creation reads the bar.
struct ColourPage final : IQelWorkspacePage
{
    int id;
    COLORREF colour;
    std::u16string text;
    ColourPage(int pageId, COLORREF pageColour, std::u16string tab)
        : id(pageId), colour(pageColour), text(std::move(tab))
    {}
    int GetPageId() override { return id; }
    std::u16string GetTabText() override { return text; }
    bool IsPageVisible() override { return true; }
    void DrawContent(CHDrawCtx& ctx, const RECT& rect) override { ctx.FillRect(rect, colour); }
};

class PaneWindow final : public IQelWindowProc,
                         public IQelPaneStackHost,
                         public IQelFloatingPaneHost,
                         public IQelMessageLoopHandler
{
public:
    ~PaneWindow() { m_floating.clear(); }

    HWND GetStackWindow() override { return m_window; }
    // Dereferences m_bar, so no pane may be asked for until Create has stored the finished bar.
    std::unique_ptr<CQelTabPanelBase> CreatePane(CQelPaneStack* stack) override
    {
        // The task pane's panes have their title strip; a floating
        // window's have none.
        return std::make_unique<CQelTabPanelBase>(stack, stack == &m_bar->GetStack() ? m_bar.get() : nullptr);
    }
    // Builds the new window around the page and reports false if the window cannot be created. In
    // that case it is dropped here without ever entering m_floating.
    bool FloatPage(CQelPaneStack* from, IQelWorkspacePage* page, const RECT& screen,
                   bool startMoving) override
    {
        (void)from;
        auto window = std::make_unique<CQelFloatingPaneWnd>(static_cast<IQelFloatingPaneHost*>(this));
        window->GetStack().OpenFirstPane(page, true);
        window->GetStack().SetFloatRect(screen);
        if (!window->Create(m_window)) return false;
        ShowWindow(window->GetWindow(), SW_SHOW);
        // Posted rather than called, so the move starts from the message loop, after the window
        // has been stored in m_floating and the layout is done.
        if (startMoving) PostMessageW(window->GetWindow(), CQelFloatingPaneWnd::kStartMoveMessage, 0, 0);
        m_floating.push_back(std::move(window));
        Layout();
        return true;
    }

    // IQelFloatingPaneHost.
    HWND GetFrameWindow() override { return m_window; }
    CQelPaneStack* FindFloatingStackAt(CQelPaneStack* own, POINT screen) override
    {
        for (const auto& window : m_floating) {
            RECT r{};
            // Skips the asking stack itself, so a dragged window never finds itself under the
            // pointer, and windows that are closing, hidden or without a handle.
            if (&window->GetStack() == own || window->IsClosing() || !window->GetWindow() ||
                !IsWindowVisible(window->GetWindow()) || !QelGetWindowScreenRect(window->GetWindow(), &r))
                continue;
            // Right and bottom are exclusive: with left 100 and right 300, x = 299 hits and x =
            // 300 misses.
            if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom)
                return &window->GetStack();
        }
        return nullptr;
    }
    // The bar's rectangle is relative to this window, so the screen point is shifted first: with
    // the window at 100,50 the point 700,150 is tested as 600,100.
    CQelPaneStack* FindTaskPaneStackAt(POINT screen) override
    {
        RECT origin{};
        if (!m_bar || !QelGetWindowScreenRect(m_window, &origin)) return nullptr;
        const RECT r = m_bar->GetBarRect();
        const POINT p{screen.x - origin.left, screen.y - origin.top};
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom ? &m_bar->GetStack()
                                                                                : nullptr;
    }
    void OnStackChanged(CQelPaneStack*) override { Layout(); }
    void DockStackBack(CQelFloatingPaneWnd* window, bool select) override
    {
        // A null target names no particular pane, leaving the choice to the stack; select is
        // passed on to decide whether the docked page is shown.
        if (window && m_bar) window->DropInto(&m_bar->GetStack(), nullptr, false, select);
    }
    void OnFloatingPaneWindowDestroyed(CQelFloatingPaneWnd* window) override
    {
        // Takes ownership before the erase, so the window is destroyed only on return, when
        // m_floating no longer has an entry for it. The break matters, since erase invalidates the
        // iterator.
        std::unique_ptr<CQelFloatingPaneWnd> gone;
        for (auto it = m_floating.begin(); it != m_floating.end(); ++it)
            if (it->get() == window) {
                gone = std::move(*it);
                m_floating.erase(it);
                break;
            }
    }
    bool RunIdle() override { return false; }
    void RunMessage(const MSG& msg) override { DispatchMessageW(&msg); }

    bool Create()
    {
        QelWindowCreate create;
        create.className = u"QelPaneStackWindow";
        create.title = u"Pane stack";
        create.rect = RECT{0, 0, 640, 420};
        create.proc = this;
        if (!QelCreateWindow(create)) return false;
        // m_window was filled in by WM_CREATE during QelCreateWindow. Any layout asked for before
        // this point returns early, as m_bar is still null.
        m_bar = std::make_unique<CQelTaskPaneBar>(m_window, this, 2);
        m_bar->SetLayoutRequest([](void* self) { static_cast<PaneWindow*>(self)->Layout(); }, this);
        m_bar->GetStack().OpenFirstPane(&m_red, true);
        m_bar->GetStack().OpenFirstPane(&m_green, false);
        Layout();
        ShowWindow(m_window, SW_SHOW);
        return true;
    }

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_CREATE:
            m_window = window;
            return 0;
        case WM_SIZE:
            Layout();
            return 0;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_KEYDOWN:
            // Virtual key codes of letters equal their capitals, so S works with or without Shift.
            if (wParam == 'S') {
                CQelPaneStack& stack = m_bar->GetStack();
                stack.SplitPane(stack.GetPaneAt(0), &m_green);
                Layout();
            } else if (wParam == VK_ESCAPE) {
                DestroyWindow(window);
            }
            return 0;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            // Ends the floating windows while the bar and both pages still exist.
            m_floating.clear();
            PostQuitMessage(0);
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSELEAVE:
            if (m_bar) {
                const CQelFrameItemMsg msg = InitFrameMouseEvent(nullptr, window, message, wParam, lParam);
                m_bar->OnMouseMessage(msg);
                // A drag may have changed the bar's extent or the pane sizes, so each mouse
                // message lays out and repaints again.
                Layout();
            }
            return 0;
        default:
            return 0;
        }
    }

    // With the handle cleared, a late Layout call from a stack does nothing.
    void OnFinalMessage(HWND) override { m_window = nullptr; }

private:
    // Safe to call at any time between creation and destruction steps, as it returns without a
    // window or bar. The bar picks its own place within the client area.
    void Layout()
    {
        if (!m_window || !m_bar) return;
        RECT client{};
        (void)GetClientRect(m_window, &client);
        m_bar->SetItemRect(m_bar->PlaceIn(client));
        // No background erase is needed, because Paint fills the whole client area before drawing
        // the bar.
        InvalidateRect(m_window, nullptr, FALSE);
    }

    void Paint()
    {
        QelPaintWindow(m_window, [&](CHDrawCtx& ctx, const RECT& client) {
            ctx.FillRect(client, RGB(0x40, 0x40, 0x40));
            if (m_bar) m_bar->Draw(ctx);
        });
    }

    HWND m_window = nullptr;
    // The stacks hold plain pointers to the pages. Members are destroyed in reverse order, so the
    // pages must stay declared before m_bar and m_floating to outlive them.
    ColourPage m_red{1, RGB(0xC0, 0x20, 0x20), u"One"};
    ColourPage m_green{2, RGB(0x20, 0xA0, 0x20), u"Two"};
    std::unique_ptr<CQelTaskPaneBar> m_bar;
    std::vector<std::unique_ptr<CQelFloatingPaneWnd>> m_floating;
};

} // namespace

int main()
{
    QelInstallGtkUi();
    if (QelUiIsHeadless()) {
        std::fputs("no display\n", stderr);
        // A status of its own keeps a missing display apart from 1, which reports that the window
        // could not be created.
        return 77;
    }
    PaneWindow window;
    if (!window.Create()) return 1;
    return QelRunMessageLoop(window);
}
