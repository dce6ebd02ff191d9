/*
 * Formats an integer as decimal digits or as ideographic numerals into a caller's buffer. The text
 * is built in full first, so the buffer gets all of it or none.
 */
#include "platform/base/numstring.h"

#include <string>

namespace {

constexpr WCHAR kDigits[] = u"〇一二三四五六七八九";

// 1 to 9999 with the unit signs 千, 百, 十; a 1 before a unit is not written.
void AppendGroup(int value, std::u16string& out)
{
    static constexpr struct
    {
        int size;
        WCHAR sign;
    } kUnits[] = {{1000, u'千'}, {100, u'百'}, {10, u'十'}};
    for (const auto& unit : kUnits) {
        const int digit = value / unit.size;
        value %= unit.size;
        if (digit == 0) continue;
        if (digit > 1) out += kDigits[digit];
        out += unit.sign;
    }
    if (value) out += kDigits[value];
}

// Splits the number into groups of four digits, as 12010 shows: part 1 gives 一 and the sign 万,
// then the rest 2010 gives 二千 and 十, so 一万二千十. A group of zero writes neither digits nor sign.
std::u16string Native(long long value)
{
    std::u16string out;
    if (value < 0) {
        out += u'－';
        // The work is done in long long, so even the lowest 32-bit number can be negated.
        value = -value;
    }
    if (value == 0) return out + kDigits[0];
    static constexpr struct
    {
        long long size;
        WCHAR sign;
    } kGroups[] = {{100000000LL, u'億'}, {10000LL, u'万'}, {1LL, 0}};
    for (const auto& group : kGroups) {
        const int part = int(value / group.size);
        value %= group.size;
        if (part == 0) continue;
        AppendGroup(part, out);
        if (group.sign) out += group.sign;
    }
    return out;
}

std::u16string Decimal(long long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

int QelMakeNumString(LONG number, int style, WCHAR* buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    const std::u16string text = style == QEL_NUMSTYLE_NATIVE ? Native(number) : Decimal(number);
    // Equal is already too long, because the terminator needs a unit: "10" needs a size of 3.
    if (int(text.size()) >= size) {
        buffer[0] = 0;
        return 0;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return int(text.size());
}
