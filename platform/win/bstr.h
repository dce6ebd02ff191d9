// BSTR: length-prefixed UTF-16 text. The 32-bit byte length sits in the four
// bytes before the characters, and a 0 unit follows the text.
#pragma once

#include "platform/base/wintypes.h"

using BSTR = WCHAR*;

// Copies a 0-terminated text; null gives null.
BSTR SysAllocString(const WCHAR* text);
// Allocates len units and copies them from text when it is not null (embedded
// 0 units are kept). Null on allocation failure or a length out of range.
BSTR SysAllocStringLen(const WCHAR* text, UINT len);
void SysFreeString(BSTR s);
// Length in units; 0 for null.
UINT SysStringLen(BSTR s);
UINT SysStringByteLen(BSTR s);
