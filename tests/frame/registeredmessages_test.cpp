// The program's registered window messages: registered once, with the same
// numbers the framework gets for the same names.
#include "frame/core/registeredmessages.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(RegisteredMessages, EveryNameHasTheNumberAnyoneElseRegistersForIt)
{
    RegisterProgramMessages();
    std::set<UINT> numbers;
    for (int i = 0; i < int(ZorRegisteredMessage::Count); ++i) {
        const auto message = ZorRegisteredMessage(i);
        const UINT number = GetRegisteredMessage(message);
        // Registered messages lie in 0xC000 to 0xFFFF and a failed registration gives 0, so this
        // bound also catches a name that was not registered.
        EXPECT_GE(number, 0xC000u) << i;
        EXPECT_EQ(RegisterWindowMessageW(GetRegisteredMessageName(message)), number) << i;
        numbers.insert(number);
    }
    // The set drops duplicates, so its size reaches Count only if no two messages share a number.
    EXPECT_EQ(numbers.size(), size_t(ZorRegisteredMessage::Count));
    // The loop takes its names from the program's own table and would miss a misspelt one; these
    // literals pin the spelling.
    EXPECT_EQ(RegisterWindowMessageW(u"QEL_THEME_CHANGED"),
              GetRegisteredMessage(ZorRegisteredMessage::ThemeChanged));
    EXPECT_EQ(RegisterWindowMessageW(u"HDWM_SLCVL_END_ADDITEM"),
              GetRegisteredMessage(ZorRegisteredMessage::ShellListEndAddItem));
    // A second registration changes nothing.
    const UINT before = GetRegisteredMessage(ZorRegisteredMessage::StatusPaneCommand);
    RegisterProgramMessages();
    EXPECT_EQ(GetRegisteredMessage(ZorRegisteredMessage::StatusPaneCommand), before);
    // Count is one past the last message, so the lookup has to answer 0 for it.
    EXPECT_EQ(GetRegisteredMessage(ZorRegisteredMessage::Count), 0u);
}

} // namespace
