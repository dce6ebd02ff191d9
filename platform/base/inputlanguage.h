// The language of the current input. Linux has no per-thread keyboard layout
// that names a Windows language, so the input language is a setting of the
// program: unset, it follows the user's locale (QelGetUserLCID); the options
// code sets it from the user's choice.
#pragma once

#include "platform/base/wintypes.h"

QEL_DECLARE_HANDLE(HKL);

// The input-method library's control call. The text engine asks with
// (0, 0x1408, 0x40002, 0) for the language id of the active input method;
// the answer is the set input language, or 0 while none is set (callers then
// use the keyboard layout). Other commands answer 0.
constexpr UINT ZIM_GET_INPUT_LANGUAGE = 0x1408;
LRESULT ZimControl(HWND window, UINT command, WPARAM wParam, LPARAM lParam);

// The keyboard layout of a thread (0: the calling one): its low word is the
// input language, the set one or else the user locale's language.
HKL GetKeyboardLayout(DWORD threadId);

// Sets the input language (a Windows language id); 0 returns to the locale's.
void QelSetInputLanguage(LANGID langId);
LANGID QelGetInputLanguageSetting();
