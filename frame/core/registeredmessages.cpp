/*
 * Keeps the run-time numbers of the shared window messages in a table indexed by the enumeration,
 * filled once from a parallel table of names and then only read.
 */
#include "frame/core/registeredmessages.h"

#include "platform/ui/window.h"

#include <array>
#include <atomic>

namespace ZorRegisteredMessages {

constexpr size_t kCount = size_t(ZorRegisteredMessage::Count);

// In the order of ZorRegisteredMessage.
constexpr const WCHAR* kNames[] = {
    u"QEL_THEME_CHANGED",          u"HDLGM_BROADCAST",
    u"HDLGM_CONTEXT_HELP",         u"HCWN_MENUITEM_CHANGE",
    u"HCWN_COLOR_CHANGE",          u"HCWN_QELCOLOR_CHANGE",
    u"HCWN_GROUP_CHANGE",          u"HDWM_DLGCTRL_CHANGED",
    u"HCWN_COLOR_FOCUSCHANGE",     u"HCWN_QELCOLOR_FOCUSCHANGE",
    u"HCWN_TRANSPARENCY_CHANGING", u"HCWN_TRANSPARENCY_CHANGED",
    u"HCWN_TABLE_FOCUSCHANGE",     u"HCWN_IMAGE_FOCUSCHANGE",
    u"HCWN_GROUP_FOCUSCHANGE",     u"HCWN_GROUP_RBUTTONUP",
    u"HCWN_COLOR_CLOSED",          u"HCWN_IMAGE_CLOSED",
    u"HCWN_GROUP_CLOSE",           u"HCWN_STATUS_PANE_COMMAND",
    u"HDWM_SLCVL_ADDITEM_PIDL",    u"HDWM_SLCVL_ADDITEM_VFS",
    u"HDWM_SLCVL_END_ADDITEM",
};
// A name added without its enumerator, or the reverse, stops the build; a swapped order does not,
// and would give messages each other's numbers.
static_assert(std::size(kNames) == kCount);

// Written once at start-up, read afterwards.
std::array<std::atomic<UINT>, kCount> g_numbers{};
std::atomic<bool> g_registered{false};

} // namespace ZorRegisteredMessages

void RegisterProgramMessages()
{
    using namespace ZorRegisteredMessages;
    // exchange returns the former value, so only the first caller gets past this line.
    if (g_registered.exchange(true)) return;
    for (size_t i = 0; i < kCount; ++i)
        g_numbers[i].store(RegisterWindowMessageW(kNames[i]));
}

UINT GetRegisteredMessage(ZorRegisteredMessage message)
{
    const size_t index = size_t(message);
    // Count and larger values give 0. A negative value turns into a huge size_t and fails the same
    // test.
    return index < ZorRegisteredMessages::kCount ? ZorRegisteredMessages::g_numbers[index].load() : 0;
}

const WCHAR* GetRegisteredMessageName(ZorRegisteredMessage message)
{
    const size_t index = size_t(message);
    return index < ZorRegisteredMessages::kCount ? ZorRegisteredMessages::kNames[index] : nullptr;
}
