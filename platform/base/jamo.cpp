/*
 * Splits the first syllable block of a text by testing for a leading, a vowel and a trailing jamo
 * in that order.
 */
#include "platform/base/jamo.h"

namespace {

bool IsLeading(WCHAR u)
{
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0xA960 && u <= 0xA97C);
}

bool IsVowel(WCHAR u)
{
    return (u >= 0x1160 && u <= 0x11A7) || (u >= 0xD7B0 && u <= 0xD7C6);
}

bool IsTrailing(WCHAR u)
{
    return (u >= 0x11A8 && u <= 0x11FF) || (u >= 0xD7CB && u <= 0xD7FB);
}

} // namespace

int QelGetJamoBlock(const WCHAR* text, int length, WCHAR* leading, WCHAR* vowel, WCHAR* trailing)
{
    WCHAR parts[3] = {0, 0, 0};
    int n = 0;
    if (text) {
        auto at = [&](int i) -> WCHAR {
            if (length >= 0) return i < length ? text[i] : 0;
            // Checks the units before i for the terminator first, so nothing behind it is read.
            for (int k = 0; k < i; ++k)
                if (!text[k]) return 0;
            return text[i];
        };
        // n advances only on a match, so a failed test leaves the same unit for the next one: 1112
        // 1161 11AB gives 3.
        if (IsLeading(at(n))) parts[0] = at(n++);
        if (IsVowel(at(n))) parts[1] = at(n++);
        // A leading jamo without a vowel takes no trailing one.
        if (IsTrailing(at(n)) && (n == 0 || parts[1] != 0)) parts[2] = at(n++);
    }
    if (leading) *leading = parts[0];
    if (vowel) *vowel = parts[1];
    if (trailing) *trailing = parts[2];
    return n;
}
