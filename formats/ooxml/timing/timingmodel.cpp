/*
 * Parses shape ids and times from timing attributes by hand, so that absent, malformed and
 * indefinite values stay distinguishable to callers.
 */
#include "formats/ooxml/timing/timingmodel.h"

#include "ooxml/sdobject.h"

#include <climits>
#include <cstring>

bool ReadShapeIdAttribute(const OOXML::CSDObject& element, DWORD attribute, LONG* id)
{
    const char* text = element.GetAttributeText(attribute);
    if (!text || !*text) {
        if (id) *id = 0;
        return true;
    }
    const char* at = text;
    const bool negative = *at == '-';
    if (negative || *at == '+') ++at;
    if (!*at) return false;
    long long value = 0;
    for (; *at; ++at) {
        if (*at < '0' || *at > '9') return false;
        value = value * 10 + (*at - '0');
        // Checked after each digit, so a long run of digits stops here, well before the 64-bit
        // value could overflow.
        if (value > 0x100000000LL) return false;
    }
    if (negative) value = -value;
    if (value < LONG_MIN || value > LONG_MAX) return false;
    if (id) *id = static_cast<LONG>(value);
    return true;
}

bool ReadTimeAttribute(const OOXML::CSDObject& element, DWORD attribute, ULONG* ms, bool* indefinite)
{
    if (indefinite) *indefinite = false;
    OOXML::CST_TLTime time;
    if (!element.HasAttribute(attribute) || !element.GetTLTime(attribute, &time)) return false;
    // Type 2 is the indefinite time. It returns false like an unreadable one, so only the flag
    // tells them apart.
    if (time.GetType() == 2) {
        if (indefinite) *indefinite = true;
        return false;
    }
    if (ms) *ms = time.GetunsignedInt();
    return true;
}
