/*
 * Remembers for each virtual-key code whether it is down, with QelSetKeyState writing and
 * GetKeyState reading, and passes a dispatched message straight on to SendMessageW.
 */
#include "platform/win/message.h"

#include "platform/win/window.h"

#include <array>
#include <atomic>

namespace QelKeyboardState {
std::array<std::atomic<bool>, 256> g_down{};
} // namespace QelKeyboardState

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey >= int(QelKeyboardState::g_down.size())) return 0;
    // As a SHORT 0x8000 is negative, so a result below 0 also means down; the low bit is never
    // set.
    return QelKeyboardState::g_down[size_t(virtualKey)].load() ? SHORT(0x8000) : SHORT(0);
}

void QelSetKeyState(int virtualKey, bool down)
{
    if (virtualKey < 0 || virtualKey >= int(QelKeyboardState::g_down.size())) return;
    QelKeyboardState::g_down[size_t(virtualKey)].store(down);
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg || !msg->hwnd) return 0;
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* msg)
{
    return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}
