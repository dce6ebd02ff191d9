/*
 * Fills a GUID with kernel random bytes, then overwrites the version and variant bits.
 */
#include "platform/base/guid.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid) return E_INVALIDARG;
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        // May deliver fewer bytes than asked or be interrupted by a signal, hence the loop.
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return E_FAIL;
        }
        got += static_cast<size_t>(n);
    }
    std::memcpy(&guid->Data1, bytes, 4);
    std::memcpy(&guid->Data2, bytes + 4, 2);
    std::memcpy(&guid->Data3, bytes + 6, 2);
    std::memcpy(guid->Data4, bytes + 8, 8);
    // Keeps the low 12 bits: 0xABCD becomes 0x4BCD.
    guid->Data3 = static_cast<WORD>((guid->Data3 & 0x0FFF) | 0x4000);   // version 4
    guid->Data4[0] = static_cast<BYTE>((guid->Data4[0] & 0x3F) | 0x80); // RFC 4122 variant
    return S_OK;
}
