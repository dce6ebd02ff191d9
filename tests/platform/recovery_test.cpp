#include "platform/base/baselibrary.h"
#include "platform/base/recovery.h"
#include "platform/win/accelerator.h"
#include "platform/win/message.h"
#include "platform/win/moduledef.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(Recovery, TheFilterHandlesOnlyWhileTheUserChoseToRecover)
{
    const struct
    {
        DWORD mode;
        bool handled;
        DWORD after;
    } cases[] = {
        {QEL_RECOVERY_OFF, false, QEL_RECOVERY_OFF},   {QEL_RECOVERY_ARMED, false, QEL_RECOVERY_ARMED},
        {QEL_RECOVERY_ONCE, true, QEL_RECOVERY_ARMED}, // the next crash asks again
        {QEL_RECOVERY_KEEP, true, QEL_RECOVERY_KEEP},  {0x2000, false, 0x2000},
    };
    for (const auto& c : cases) {
        QelSetRecoveryMode(c.mode);
        // Asking uses up a single recovery, so the mode is read only afterwards: QEL_RECOVERY_ONCE
        // answers true and drops to QEL_RECOVERY_ARMED. The unknown mode 0x2000 answers false and
        // stays as it was.
        EXPECT_EQ(QelRecoveryHandlesException(), c.handled) << std::hex << c.mode;
        EXPECT_EQ(QelGetRecoveryMode(), c.after) << std::hex << c.mode;
    }
    QelSetRecoveryMode(QEL_RECOVERY_OFF);
}

TEST(Recovery, ALabelIsPutBackHoweverItsScopeEnds)
{
    // A name set beforehand tells putting back from mere clearing.
    QelSetRecoveryName(u"outer");
    {
        CQelRecoveryLabel label(u"inner");
        EXPECT_EQ(std::u16string(QelGetRecoveryName()), u"inner");
    }
    EXPECT_EQ(std::u16string(QelGetRecoveryName()), u"outer");
    try {
        CQelRecoveryLabel label(u"inner");
        // Unwinding destroys the label before the handler's body runs, so the outer name is
        // already back there.
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
        EXPECT_EQ(std::u16string(QelGetRecoveryName()), u"outer");
    }
    QelSetRecoveryName(nullptr);
}

TEST(BaseLibrary, OptionsVersionUserAndModule)
{
    EXPECT_EQ(GetQelExecuteOption(7), 0u);
    QelSetExecuteOption(7, 1);
    EXPECT_EQ(GetQelExecuteOption(7), 1u);
    QelSetExecuteOption(7, 0);
    // Index 40 lies outside the options kept: setting it is ignored and it reads as 0, like -1.
    QelSetExecuteOption(40, 1);
    EXPECT_EQ(GetQelExecuteOption(40), 0u);
    EXPECT_EQ(GetQelExecuteOption(-1), 0u);

    DWORD ms = 0, ls = 0;
    QelGetBaseLibraryVersion(&ms, &ls);
    // Each half packs two numbers, the first in the high word: together they read 8.11.2.1232.
    EXPECT_EQ(ms, 8u << 16 | 11u);
    EXPECT_EQ(ls, 2u << 16 | 1232u);

    DWORD size = 0;
    // The first call fails but reports the size to allocate; the '?' filling then proves that the
    // second call wrote the terminator itself.
    EXPECT_FALSE(QelGetUserName(nullptr, &size));
    EXPECT_GT(size, 1u); // the units needed, terminator included
    std::u16string name(size, u'?');
    EXPECT_TRUE(QelGetUserName(name.data(), &size));
    EXPECT_EQ(name[size - 1], 0);

    EXPECT_EQ(QelGetModuleDef(1), nullptr);
    EXPECT_TRUE(SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1)));
}

namespace AcceleratorTest {

// Keeps the last message sent and answers 5, a value the test can recognise when translation
// passes it back.
struct Windows final : IQelWindowSystem
{
    HWND FindTopLevel(const WCHAR*, const WCHAR*) override { return nullptr; }
    HWND Owner(HWND) override { return nullptr; }
    HWND LastActivePopup(HWND) override { return nullptr; }
    LONG Style(HWND) override { return 0; }
    LONG ExStyle(HWND) override { return 0; }
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM) override
    {
        target = window;
        this->message = message;
        this->wParam = wParam;
        return 5;
    }
    HWND target = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
};

} // namespace AcceleratorTest

TEST(Accelerators, TablesBindKeysWithTheirModifiers)
{
    const QEL_ACCEL entries[] = {
        {QelHotKey(VK_NEXT), 0, 34520},
        {QelHotKey('P', QEL_HOTKEY_CONTROL), 0, 34471},
        {QelHotKey(VK_F10, QEL_HOTKEY_SHIFT), 0, 34517},
        {QelHotKey(VK_OEM_MINUS), 0, 34500},
        {0, 0, 0},
        {QelHotKey('X'), 0, 1}, // past the end
    };
    // With a count of -1 the table ends at the all-zero entry, so it holds four bindings and
    // command 1 is never found.
    HQELACCEL table = QelCreateAcceleratorTable(entries, -1);
    ASSERT_NE(table, nullptr);
    // Without a buffer the call returns the number of entries; with one it returns how many were
    // copied, here limited to 2.
    EXPECT_EQ(QelCopyAcceleratorTable(table, nullptr, 0), 4);
    QEL_ACCEL copy[2] = {};
    EXPECT_EQ(QelCopyAcceleratorTable(table, copy, 2), 2);
    EXPECT_EQ(copy[1].command, 34471u);
    EXPECT_EQ(QelCopyAcceleratorTable(nullptr, copy, 2), -1);

    DWORD key = 0;
    EXPECT_TRUE(QelGetAcceleratorBinding(table, 34517, &key));
    EXPECT_EQ(key, QelHotKey(VK_F10, QEL_HOTKEY_SHIFT));
    EXPECT_FALSE(QelGetAcceleratorBinding(table, 1, &key));

    AcceleratorTest::Windows windows;
    QelSetWindowSystem(&windows);
    int dummy = 0;
    HWND frame = reinterpret_cast<HWND>(&dummy);
    MSG msg;
    msg.message = WM_KEYDOWN;
    msg.wParam = 'P';
    EXPECT_FALSE(QelTranslateAcceleratorEx(frame, table, &msg, nullptr)); // Ctrl is up
    QelSetKeyState(VK_CONTROL, true);
    LRESULT result[2] = {};
    EXPECT_TRUE(QelTranslateAcceleratorEx(frame, table, &msg, result));
    EXPECT_EQ(windows.target, frame);
    EXPECT_EQ(windows.message, WM_COMMAND);
    // 34471 is above 32767 but fits in an unsigned 16-bit word, so the low word carries it
    // unchanged.
    EXPECT_EQ(LOWORD(windows.wParam), 34471 & 0xFFFF);
    // The first result is the command, the second the window's answer to it.
    EXPECT_EQ(result[0], 34471);
    EXPECT_EQ(result[1], 5);
    // Ctrl is still down here, so the refusal is due to the message alone.
    msg.message = WM_KEYUP;
    EXPECT_FALSE(QelTranslateAcceleratorEx(frame, table, &msg, nullptr));
    QelSetKeyState(VK_CONTROL, false);
    // The window system is a local object and must be unregistered before it goes out of scope, or
    // a dangling pointer would stay behind.
    QelSetWindowSystem(nullptr);
    QelDestroyAcceleratorTable(table);

    // No entries give an empty table rather than none, whereas a count below -1 is refused.
    HQELACCEL empty = QelCreateAcceleratorTable(nullptr, -1);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(QelCopyAcceleratorTable(empty, nullptr, 0), 0);
    QelDestroyAcceleratorTable(empty);
    EXPECT_EQ(QelCreateAcceleratorTable(entries, -2), nullptr);
}

TEST(Accelerators, KeyTexts)
{
    const struct
    {
        DWORD key;
        const char16_t* text;
    } cases[] = {
        {QelHotKey(VK_F1), u"F1"},
        {QelHotKey(VK_F11, QEL_HOTKEY_ALT), u"Alt+F11"},
        {QelHotKey('P', QEL_HOTKEY_CONTROL), u"Ctrl+P"},
        {QelHotKey('0', QEL_HOTKEY_CONTROL | QEL_HOTKEY_SHIFT), u"Ctrl+Shift+0"},
        {QelHotKey(VK_NEXT), u"Page Down"},
        {QelHotKey(VK_BACK), u"Backspace"},
        {QelHotKey(VK_OEM_MINUS), u"-"},
        {QelHotKey(VK_OEM_PERIOD), u"."},
    };
    for (const auto& c : cases) {
        WCHAR text[32];
        QelGetAcceleratorString(c.key, text, 32);
        EXPECT_EQ(std::u16string(text), c.text);
    }
    WCHAR small[4];
    // Four units hold three characters and the terminator: "Page Down" is cut to "Pag", and the
    // returned length leaves the terminator out.
    EXPECT_EQ(QelGetAcceleratorString(QelHotKey(VK_NEXT), small, 4), 3);
    EXPECT_EQ(std::u16string(small), u"Pag");
}
