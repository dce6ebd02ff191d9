// Accelerator tables of the input-method library: lists of keys bound to
// command ids. A key is a virtual-key code in the low 16 bits with modifier
// flags in the high 16 bits.
#pragma once

#include "platform/base/wintypes.h"

struct MSG;

constexpr DWORD QEL_HOTKEY_SHIFT = 0x1;
constexpr DWORD QEL_HOTKEY_CONTROL = 0x2;
constexpr DWORD QEL_HOTKEY_ALT = 0x4;

constexpr DWORD QelHotKey(int virtualKey, DWORD modifiers = 0)
{
    return modifiers << 16 | DWORD(virtualKey & 0xFFFF);
}

struct QEL_ACCEL
{
    DWORD key;
    DWORD reserved; // 0
    DWORD command;
};

QEL_DECLARE_HANDLE(HQELACCEL);

// A table of count entries; count -1 takes the entries up to the first
// all-zero one (null entries then make an empty table). Null when count is
// below -1 or memory runs out.
HQELACCEL QelCreateAcceleratorTable(const QEL_ACCEL* entries, int count);
void QelDestroyAcceleratorTable(HQELACCEL table);
// Copies at most count entries; with a null destination answers the table's
// size. -1 for no table.
int QelCopyAcceleratorTable(HQELACCEL table, QEL_ACCEL* destination, int count);
// When the message is a key press (WM_KEYDOWN, WM_SYSKEYDOWN) whose key and
// modifiers (from GetKeyState) the table binds, sends WM_COMMAND with the
// command id (high word 1) to the window and answers non-zero; result, when
// given, receives the command id and the window's answer.
[[nodiscard]] BOOL QelTranslateAcceleratorEx(HWND window, HQELACCEL table, const MSG* message,
                                             LRESULT* result);
// The first key bound to the command; FALSE when none.
[[nodiscard]] BOOL QelGetAcceleratorBinding(HQELACCEL table, UINT command, DWORD* key);
// The key's display text ("Ctrl+P", "Page Down", "F1") into the buffer,
// truncated and terminated; answers the units written without the
// terminator.
int QelGetAcceleratorString(DWORD key, WCHAR* buffer, int size);
