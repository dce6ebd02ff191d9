/*
 * Shared string helpers that build their result in local storage and write the caller's string
 * only once every step has succeeded.
 */
#include "text/edit/textops.h"

#include "platform/base/convert.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>
#include <vector>

int AnsiToWide(const char* text, CQelStringW& out)
{
    if (!text || !*text) return 0;
    const int length = int(std::strlen(text));
    // Without a buffer this call only measures; the explicit length keeps the terminator out of
    // the count.
    const int n = QelAnsiToUnicode(CP_ACP, 0, text, length, nullptr, 0);
    if (n <= 0) return 0;
    std::vector<WCHAR> buffer(size_t(n) + 2, 0);
    const int converted = QelAnsiToUnicode(CP_ACP, 0, text, length, buffer.data(), n + 1);
    if (converted <= 0) return 0;
    out = CQelStringW(buffer.data(), converted);
    return converted;
}

int FormatString(CQelStringW& target, const WCHAR* format, ...)
{
    if (!format || !*format) return 0;
    CQelStringW result;
    va_list args;
    va_start(args, format);
    const BOOL done = result.FormatV(format, args);
    va_end(args);
    // A result of 1023 characters passes and 1024 is refused, leaving room for the terminator.
    if (!done || result.GetLength() >= 1024) return 0;
    target = result;
    return 1;
}

std::unique_ptr<TextStringRecord> NewStringRecord()
{
    return std::unique_ptr<TextStringRecord>(new (std::nothrow) TextStringRecord());
}
