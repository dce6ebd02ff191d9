/*
 * Binds key presses to command ids and turns bound keys into display text. A table is filled once
 * from the caller's entries, stays unchanged after that and is searched from the front, so an
 * earlier entry wins over a later one with the same key or command. A key press is packed into the
 * same DWORD form as the entries, which makes a match a single comparison. The caller owns the
 * handle and has to destroy it.
 */
#include "platform/win/accelerator.h"

#include "platform/win/message.h"
#include "platform/win/window.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

struct HQELACCEL__
{
    std::vector<QEL_ACCEL> entries;
};

namespace QelAcceleratorText {

// Letters and digits have virtual-key codes equal to their ASCII codes, so the code itself serves
// as the character. A code without a name gives an empty text.
std::u16string KeyName(int vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::u16string(1, char16_t(vk));
    // The function keys have consecutive codes, so VK_F1 + 4 gives the number 5 and the name "F5".
    if (vk >= VK_F1 && vk <= VK_F24) {
        std::u16string name = u"F";
        for (char c : std::to_string(vk - VK_F1 + 1))
            name += char16_t(c);
        return name;
    }
    switch (vk) {
    case VK_BACK:
        return u"Backspace";
    case VK_TAB:
        return u"Tab";
    case VK_RETURN:
        return u"Enter";
    case VK_PAUSE:
        return u"Pause";
    case VK_ESCAPE:
        return u"Esc";
    case VK_SPACE:
        return u"Space";
    case VK_PRIOR:
        return u"Page Up";
    case VK_NEXT:
        return u"Page Down";
    case VK_END:
        return u"End";
    case VK_HOME:
        return u"Home";
    case VK_LEFT:
        return u"Left";
    case VK_UP:
        return u"Up";
    case VK_RIGHT:
        return u"Right";
    case VK_DOWN:
        return u"Down";
    case VK_INSERT:
        return u"Insert";
    case VK_DELETE:
        return u"Delete";
    case 0xBA:
        return u";";
    case 0xBB:
        return u"=";
    case VK_OEM_COMMA:
        return u",";
    case VK_OEM_MINUS:
        return u"-";
    case VK_OEM_PERIOD:
        return u".";
    case 0xBF:
        return u"/";
    case 0xC0:
        return u"`";
    case 0xDB:
        return u"[";
    case 0xDC:
        return u"\\";
    case 0xDD:
        return u"]";
    case 0xDE:
        return u"'";
    default:
        return {};
    }
}

} // namespace QelAcceleratorText

HQELACCEL QelCreateAcceleratorTable(const QEL_ACCEL* entries, int count)
{
    if (count < -1) return nullptr;
    std::unique_ptr<HQELACCEL__> table(new (std::nothrow) HQELACCEL__);
    if (!table) return nullptr;
    try {
        if (count == -1) {
            // An entry ends the list only when key and command are both 0; one with key 0 and a
            // command is still taken.
            for (const QEL_ACCEL* e = entries; e && (e->key || e->command); ++e)
                table->entries.push_back(*e);
        } else if (entries) {
            table->entries.assign(entries, entries + count);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The handle owns the table until QelDestroyAcceleratorTable.
    return table.release();
}

void QelDestroyAcceleratorTable(HQELACCEL table)
{
    delete table;
}

int QelCopyAcceleratorTable(HQELACCEL table, QEL_ACCEL* destination, int count)
{
    if (!table) return -1;
    const int size = int(table->entries.size());
    if (!destination) return size;
    // A negative count copies nothing, and a count of 10 on a table of 3 copies 3.
    const int n = std::clamp(count, 0, size);
    std::copy_n(table->entries.begin(), n, destination);
    return n;
}

BOOL QelTranslateAcceleratorEx(HWND window, HQELACCEL table, const MSG* message, LRESULT* result)
{
    if (!table || !message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return FALSE;
    DWORD modifiers = 0;
    if (GetKeyState(VK_SHIFT) & 0x8000) modifiers |= QEL_HOTKEY_SHIFT;
    if (GetKeyState(VK_CONTROL) & 0x8000) modifiers |= QEL_HOTKEY_CONTROL;
    if (GetKeyState(VK_MENU) & 0x8000) modifiers |= QEL_HOTKEY_ALT;
    // Ctrl+P becomes 2 << 16 | 0x50 = 0x20050. The whole value is compared, so Ctrl+Shift+P
    // (0x30050) does not trigger it.
    const DWORD key = QelHotKey(int(message->wParam & 0xFFFF), modifiers);
    for (const QEL_ACCEL& e : table->entries) {
        if (e.key != key) continue;
        // The message carries only the low 16 bits of the command id, while result[0] gets the
        // full id. A given result needs room for two values.
        const LRESULT answer = SendMessageW(window, WM_COMMAND, MAKEWPARAM(WORD(e.command), 1), 0);
        if (result) {
            result[0] = LRESULT(e.command);
            result[1] = answer;
        }
        return TRUE;
    }
    return FALSE;
}

BOOL QelGetAcceleratorBinding(HQELACCEL table, UINT command, DWORD* key)
{
    if (!table) return FALSE;
    for (const QEL_ACCEL& e : table->entries) {
        if (e.command != command) continue;
        if (key) *key = e.key;
        return TRUE;
    }
    return FALSE;
}

int QelGetAcceleratorString(DWORD key, WCHAR* buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    std::u16string text;
    const DWORD modifiers = key >> 16;
    if (modifiers & QEL_HOTKEY_CONTROL) text += u"Ctrl+";
    if (modifiers & QEL_HOTKEY_SHIFT) text += u"Shift+";
    if (modifiers & QEL_HOTKEY_ALT) text += u"Alt+";
    text += QelAcceleratorText::KeyName(int(key & 0xFFFF));
    // One unit is kept for the terminator: "Ctrl+P" into a buffer of 4 gives "Ctr" and answers 3.
    const int n = std::min(int(text.size()), size - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
    return n;
}
