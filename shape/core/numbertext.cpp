/*
 * Reads decimal and hexadecimal numbers from UTF-16 text by a fixed ASCII grammar. The decimal
 * reader first tries a quick path for short whole numbers; otherwise it copies the characters it
 * accepts into a narrow buffer and lets from_chars convert them. The float reader narrows that
 * result, and the hexadecimal reader stands apart. Failure is not reported separately from a 0
 * value, except that the consumed count stays 0 when there was no number.
 */
#include "shape/core/numbertext.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

namespace Qel::Util {

namespace {

bool isDigit(WCHAR c)
{
    return c >= u'0' && c <= u'9';
}

bool isSpace(WCHAR c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

} // namespace

double ParseLeadingDouble(const WCHAR* text, int length, int* consumed)
{
    // Set before the early returns, so null text and text without a number both report 0 units.
    if (consumed) *consumed = 0;
    if (!text) return 0.0;
    const size_t n = length < 0 ? std::char_traits<char16_t>::length(text) : static_cast<size_t>(length);

    size_t i = 0;
    while (i < n && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        // The sign is kept out of the buffer, because from_chars does not accept a leading plus,
        // and is applied to the finished value.
        negative = text[i] == u'-';
        ++i;
    }
    // A whole number of at most 15 digits (the numbers of most formulas and
    // attributes) is exact in a double: the value read as from_chars would.
    {
        size_t j = i;
        double whole = 0.0;
        // Up to 16 digits are read so that a number too long for this path shows as more than 15.
        // i stays put, so the general path starts again at the first digit.
        while (j < n && j - i < 16 && isDigit(text[j]))
            whole = whole * 10 + (text[j++] - u'0');
        const size_t digits = j - i;
        // "12px" is finished here, while "12.5" and "1e3" go on to the general path.
        const bool more =
            j < n && (isDigit(text[j]) || text[j] == u'.' || text[j] == u'e' || text[j] == u'E');
        if (digits > 0 && digits <= 15 && !more) {
            if (consumed) *consumed = static_cast<int>(j);
            return negative ? -whole : whole;
        }
    }
    // Collect the characters of the number into a narrow buffer for from_chars.
    std::string buf;
    // Counts digits on both sides of the point, so ".5" and "5." are numbers and "." is not.
    size_t mantissaDigits = 0;
    while (i < n && isDigit(text[i])) {
        buf += static_cast<char>(text[i++]);
        ++mantissaDigits;
    }
    if (i < n && text[i] == u'.') {
        size_t j = i + 1;
        std::string frac = ".";
        while (j < n && isDigit(text[j])) {
            frac += static_cast<char>(text[j++]);
            ++mantissaDigits;
        }
        if (mantissaDigits > 0) {
            buf += frac;
            i = j;
        }
    }
    if (mantissaDigits == 0) return 0.0;
    // The exponent is taken only if it has a digit: "2em" reads as 2 with one unit consumed, and
    // the "e" is left to the caller.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < n && (text[j] == u'+' || text[j] == u'-')) exp += static_cast<char>(text[j++]);
        size_t expDigits = 0;
        while (j < n && isDigit(text[j])) {
            exp += static_cast<char>(text[j++]);
            ++expDigits;
        }
        if (expDigits > 0) {
            buf += exp;
            i = j;
        }
    }
    double value = 0.0;
    const auto r = std::from_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general);
    if (consumed) *consumed = static_cast<int>(i);
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as 0 like overflow; neither yields a usable length.
        return 0.0;
    }
    if (r.ec != std::errc() || !std::isfinite(value)) return 0.0;
    return negative ? -value : value;
}

float ParseLeadingFloat(const WCHAR* text, int length)
{
    const double v = ParseLeadingDouble(text, length);
    // Tested while still a double, since converting a value outside the float range is undefined.
    if (std::fabs(v) > static_cast<double>(FLT_MAX)) return 0.0f;
    return static_cast<float>(v);
}

unsigned long ParseHexPrefix(const WCHAR* text, int length)
{
    unsigned long v = 0;
    if (!text) return 0;
    // A negative length reads nothing here; it does not mean 0-terminated text. "1Fg" gives 31.
    for (int i = 0; i < length; ++i) {
        const WCHAR c = text[i];
        unsigned d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            break;
        // With more digits than the type can hold, the leading ones are shifted out and the last
        // ones remain.
        v = v * 16 + d;
    }
    return v;
}

} // namespace Qel::Util
