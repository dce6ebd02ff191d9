// Conversions between 8-bit text in a code page and UTF-16.
//
// Code page 0 (CP_ACP) is the program's "ANSI" code page, a setting that
// defaults to UTF-8. Invalid input never fails a conversion: malformed UTF-8
// and lone surrogates become U+FFFD (or the default character of the target
// code page).
#pragma once

#include "platform/base/wintypes.h"

#include <string>
#include <string_view>

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// The code page CP_ACP stands for.
UINT QelGetAnsiCodePage();
// Sets it; FALSE (and no change) when the code page is not supported.
[[nodiscard]] BOOL QelSetAnsiCodePage(UINT codePage);
[[nodiscard]] BOOL QelIsCodePageSupported(UINT codePage);

// MultiByteToWideChar semantics: srcLen -1 means 0-terminated, and the
// terminator is then converted and counted too. dstLen 0 asks for the length
// needed. Returns the units written (or needed); 0 when the code page is not
// supported or the buffer is too small (then ERROR_INSUFFICIENT_BUFFER is set).
int QelAnsiToUnicode(UINT codePage, DWORD flags, const char* src, int srcLen, WCHAR* dst, int dstLen,
                     void* reserved = nullptr);
// WideCharToMultiByte semantics, likewise. defaultChar replaces characters the
// code page cannot hold ("?" when null); usedDefault reports that it was used.
int QelUnicodeToAnsi(UINT codePage, DWORD flags, const WCHAR* src, int srcLen, char* dst, int dstLen,
                     const char* defaultChar = nullptr, BOOL* usedDefault = nullptr);

// Whole-string helpers for the common UTF-8 case.
std::u16string QelUtf8ToUtf16(std::string_view text);
std::string QelUtf16ToUtf8(std::u16string_view text);
