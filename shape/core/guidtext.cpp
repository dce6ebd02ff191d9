/*
 * Reads, creates and compares GUIDs and builds small number texts. The two readers rely on the
 * fixed digit positions of the written form but differ in strictness: one checks only the length
 * and falls back to a new GUID, the other checks every character before it stores anything.
 */
#include "shape/core/guidtext.h"

#include "platform/base/guid.h"
#include "shape/core/numbertext.h"

#include <cstring>

namespace Qel::Util {

void NewGuid(GUID& guid)
{
    // After a failed creation the caller holds the null GUID, which is not unique.
    if (FAILED(CoCreateGuid(&guid))) guid = GUID_NULL;
}

void ParseGuidOrCreate(GUID& guid, const CQelStringW& text)
{
    if (text.GetLength() != 38) {
        NewGuid(guid);
        return;
    }
    const WCHAR* s = text.GetString();
    guid.Data1 = static_cast<DWORD>(ParseHexPrefix(s + 1, 8));
    guid.Data2 = static_cast<WORD>(ParseHexPrefix(s + 10, 4));
    guid.Data3 = static_cast<WORD>(ParseHexPrefix(s + 15, 4));
    // Positions count the opening brace; the step from 22 to 25 jumps the dash at 24.
    static const int kBytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<BYTE>(ParseHexPrefix(s + kBytePositions[i], 2));
}

bool ParseGuidText(const CQelStringW& text, GUID& guid)
{
    const int length = text.GetLength();
    if (length != 36 && length != 38) return false;
    const WCHAR* s = text.GetString();
    if (length == 38) {
        if (s[0] != u'{' || s[37] != u'}') return false;
        // Past the brace both forms have the same 36 characters, so one set of offsets serves
        // them.
        ++s;
    }
    for (int i = 0; i < 36; ++i) {
        const WCHAR c = s[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex) return false;
    }
    guid.Data1 = static_cast<DWORD>(ParseHexPrefix(s, 8));
    guid.Data2 = static_cast<WORD>(ParseHexPrefix(s + 9, 4));
    guid.Data3 = static_cast<WORD>(ParseHexPrefix(s + 14, 4));
    static const int kBytePositions[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<BYTE>(ParseHexPrefix(s + kBytePositions[i], 2));
    return true;
}

bool GuidEquals(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

bool GuidLess(const GUID& a, const GUID& b)
{
    // On a little-endian machine the low byte of Data1 comes first, so 0x00000100 sorts before
    // 0x00000001. The order suits sorted containers but is not that of the written text.
    return std::memcmp(&a, &b, sizeof(GUID)) < 0;
}

bool IsNumberToken(int count, const WCHAR* text)
{
    if (!text) return false;
    for (int i = 0; i < count; ++i) {
        const WCHAR c = text[i];
        const bool ok = (c >= u'0' && c <= u'9') || (c >= 0xFF10 && c <= 0xFF19) || c == u'.' ||
                        (i == 0 && (c == u'+' || c == u'-'));
        // Characters are judged, not the form: 1.2.3 and a lone + pass. A terminating zero fails,
        // which ends the scan when count exceeds the text.
        if (!ok) return false;
    }
    return true;
}

CQelStringW FormatUnsigned(unsigned n)
{
    CQelStringW s;
    s.Format(u"%u", n);
    return s;
}

CQelStringW FormatNameNumber(const CQelStringW& text, int n)
{
    CQelStringW s;
    // Nothing is put between the parts: Oval and 3 give Oval3.
    s.Format(u"%s%d", text.GetString(), n);
    return s;
}

CQelStringW NumberOneText()
{
    return CQelStringW(u"1");
}

} // namespace Qel::Util
