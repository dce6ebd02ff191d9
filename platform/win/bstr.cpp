/*
 * Keeps each text in one malloc block, byte count first, and hands out the address of its
 * characters, so freeing and measuring step back over the count and work only on null or an
 * address made here.
 */
#include "platform/win/bstr.h"

#include <cstdlib>
#include <cstring>

namespace {
// Largest length whose byte count fits the 32-bit prefix.
constexpr UINT kMaxUnits = 0x7FFFFFF0u / sizeof(WCHAR);
} // namespace

BSTR SysAllocStringLen(const WCHAR* text, UINT len)
{
    if (len > kMaxUnits) return nullptr;
    const size_t bytes = static_cast<size_t>(len) * sizeof(WCHAR);
    // For "abc" this is 4 + 6 + 2 = 12 bytes; the prefix then holds 6, leaving out the terminator.
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(DWORD) + bytes + sizeof(WCHAR)));
    if (!block) return nullptr;
    const DWORD prefix = static_cast<DWORD>(bytes);
    std::memcpy(block, &prefix, sizeof prefix);
    auto* chars = reinterpret_cast<WCHAR*>(block + sizeof(DWORD));
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[len] = 0;
    return chars;
}

BSTR SysAllocString(const WCHAR* text)
{
    if (!text) return nullptr;
    size_t n = 0;
    while (text[n])
        ++n;
    // Tested before the cast, which would cut a longer count to 32 bits.
    if (n > kMaxUnits) return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(n));
}

void SysFreeString(BSTR s)
{
    if (s) std::free(reinterpret_cast<unsigned char*>(s) - sizeof(DWORD));
}

UINT SysStringByteLen(BSTR s)
{
    if (!s) return 0;
    DWORD prefix;
    std::memcpy(&prefix, reinterpret_cast<unsigned char*>(s) - sizeof(DWORD), sizeof prefix);
    return prefix;
}

UINT SysStringLen(BSTR s)
{
    return SysStringByteLen(s) / sizeof(WCHAR);
}
