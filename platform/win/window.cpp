/*
 * Answers the window calls by forwarding them to one process-wide window system held in an atomic
 * pointer. Each query loads that pointer once into a local, so its null check and its call use the
 * same object even if QelSetWindowSystem swaps it in between. The pointer carries no ownership.
 */
#include "platform/win/window.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<IQelWindowSystem*> g_system{nullptr};
}

void QelSetWindowSystem(IQelWindowSystem* system)
{
    g_system.store(system);
}

HWND FindWindowW(const WCHAR* className, const WCHAR* title)
{
    IQelWindowSystem* s = g_system.load();
    return s ? s->FindTopLevel(className, title) : nullptr;
}

HWND GetWindow(HWND window, UINT command)
{
    IQelWindowSystem* s = g_system.load();
    return s && window && command == GW_OWNER ? s->Owner(window) : nullptr;
}

HWND GetLastActivePopup(HWND window)
{
    IQelWindowSystem* s = g_system.load();
    // Without a window system the handle comes straight back, null included.
    if (!s || !window) return window;
    HWND popup = s->LastActivePopup(window);
    return popup ? popup : window;
}

int GetClassNameW(HWND window, WCHAR* buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    // Ending the string before the next check leaves the caller an empty string when there is no
    // system or window.
    buffer[0] = 0;
    IQelWindowSystem* s = g_system.load();
    if (!s || !window) return 0;
    const std::u16string name = s->ClassName(window);
    // One place is kept for the zero: "Button" with size 4 copies "But" and returns 3, and size 1
    // copies nothing.
    const int count = std::min(int(name.size()), size - 1);
    std::copy(name.begin(), name.begin() + count, buffer);
    buffer[count] = 0;
    return count;
}

LONG GetWindowLongW(HWND window, int index)
{
    IQelWindowSystem* s = g_system.load();
    if (!s || !window) return 0;
    if (index == GWL_STYLE) return s->Style(window);
    if (index == GWL_EXSTYLE) return s->ExStyle(window);
    return 0;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    IQelWindowSystem* s = g_system.load();
    return s && window ? s->Enable(window, enable) : FALSE;
}

BOOL UpdateWindow(HWND window)
{
    IQelWindowSystem* s = g_system.load();
    return s && window ? s->Update(window) : FALSE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    IQelWindowSystem* s = g_system.load();
    return s && window ? s->Send(window, message, wParam, lParam) : 0;
}
