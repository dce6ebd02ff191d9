/*
 * Formats printf-style texts for 8-bit and UTF-16 output. One pass estimates the length of the
 * result and another appends the result to a string; both walk the format with the same parser and
 * must take the same arguments in the same order, or later conversions would read the wrong ones.
 * Numbers are first built as ASCII digits with a separate sign or base prefix, then laid out in
 * the field width. Texts are converted to the output's character type before they are padded.
 */
#include "foundation/string/qelformat.h"

#include "platform/base/convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

enum class Size
{
    Default,
    Short,
    Char,
    Long, // 32-bit
    LongLong,
    Pointer, // size_t, ptrdiff_t, intmax_t
    Narrow,  // 'h' on texts and characters
    Wide,    // 'l' or 'w' on texts and characters
};

// The fields start as for a bare conversion such as %d. A precision of -1 must stay distinct from
// 0, since 0 empties texts and drops the digits of a zero integer.
struct Spec
{
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    int precision = -1; // -1: none
    Size size = Size::Default;
    char conv = 0;
};

template <class Ch>
int textLen(const Ch* s)
{
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

// Reads the flags, width, precision and size of a conversion starting after
// '%'. Stops at the conversion letter (returned in spec.conv, 0 at the end).
template <class Ch>
const Ch* parseSpec(const Ch* f, va_list* ap, Spec& spec, bool readStars)
{
    for (;; ++f) {
        if (*f == '-')
            spec.left = true;
        else if (*f == '+')
            spec.plus = true;
        else if (*f == ' ')
            spec.space = true;
        else if (*f == '0')
            spec.zero = true;
        else if (*f == '#')
            spec.alt = true;
        else if (*f == '*') {
            // A star takes its width from the arguments, before the value itself. A negative one
            // means left alignment with its magnitude: -8 acts like the flag '-' and width 8.
            // INT32_MIN has no positive counterpart in an int, so it becomes INT32_MAX.
            int w = readStars ? va_arg(*ap, int) : 0;
            if (w < 0) {
                spec.left = true;
                w = w == INT32_MIN ? INT32_MAX : -w;
            }
            spec.width = w;
        } else
            break;
    }
    // Leading zeros were already taken as flags above, so "08" gives the zero flag and width 8.
    // Digits are not read after a star that gave a width.
    if (spec.width == 0)
        while (*f >= '0' && *f <= '9') {
            // Digits stop counting once the value reaches 100000000, so it peaks at 999999999 and
            // cannot overflow an int. Further digits are still consumed.
            spec.width = spec.width < 100000000 ? spec.width * 10 + (*f - '0') : spec.width;
            ++f;
        }
    if (*f == '.') {
        ++f;
        if (*f == '*') {
            const int p = readStars ? va_arg(*ap, int) : 0;
            // A negative precision from the arguments counts as none given.
            spec.precision = p < 0 ? -1 : p;
            ++f;
        } else {
            // A point without digits after it means precision 0.
            int p = 0;
            while (*f >= '0' && *f <= '9') {
                p = p < 100000000 ? p * 10 + (*f - '0') : p;
                ++f;
            }
            spec.precision = p;
        }
    }
    for (;;) {
        if (*f == 'h') {
            // A second 'h' narrows further, from short to char; in the same way a second 'l' below
            // widens from 32 to 64 bits.
            spec.size = spec.size == Size::Short ? Size::Char : Size::Short;
            ++f;
        } else if (*f == 'l') {
            spec.size = spec.size == Size::Long ? Size::LongLong : Size::Long;
            ++f;
        } else if (*f == 'w') {
            spec.size = Size::Long;
            ++f;
        } else if (*f == 'I' && f[1] == '6' && f[2] == '4') {
            spec.size = Size::LongLong;
            f += 3;
        } else if (*f == 'I' && f[1] == '3' && f[2] == '2') {
            spec.size = Size::Long;
            f += 3;
        } else if (*f == 'z' || *f == 'j' || *f == 't' || *f == 'I') {
            spec.size = Size::Pointer;
            ++f;
        } else if (*f == 'L' || *f == 'F' || *f == 'N') {
            ++f;
        } else {
            break;
        }
    }
    // A character outside ASCII becomes '?', which no conversion uses, so it is ignored as
    // unknown. The value 0 is kept for the end of the format.
    spec.conv = (*f > 0 && *f < 128) ? static_cast<char>(*f) : (*f ? '?' : 0);
    return f;
}

// Whether a text or character conversion is wide.
bool isWideText(const Spec& s, bool wideString)
{
    const bool upper = s.conv == 'S' || s.conv == 'C';
    // A size prefix outranks the letter. Without one, the lower-case letters follow wideString and
    // the upper-case ones mean the opposite: with wideString set, %s is wide and %S narrow, while
    // %hs is narrow and %ls wide either way.
    if (s.size == Size::Short || s.size == Size::Char) return false;
    if (s.size == Size::Long || s.size == Size::LongLong) return true;
    return wideString ? !upper : upper;
}

// Adds up a length per item without formatting anything: texts are measured, while numbers get a
// flat allowance. The sum is a long long so that large widths cannot overflow it before the cap
// applies.
template <class Ch>
int estimate(const Ch* f, va_list ap, bool wideString)
{
    long long total = 0;
    va_list args;
    va_copy(args, ap);
    while (*f) {
        if (*f != '%' || f[1] == '%') {
            ++total;
            f += *f == '%' ? 2 : 1;
            continue;
        }
        Spec s;
        f = parseSpec(f + 1, &args, s, true);
        if (s.alt) total += 2;
        if (!s.conv) break; // a lone '%' at the end
        ++f;
        const int prec = s.precision < 0 ? 0 : s.precision;
        long long item = 0;
        switch (s.conv) {
        case 'c':
        case 'C':
            va_arg(args, int);
            item = 2;
            break;
        case 's':
        case 'S': {
            const void* p = va_arg(args, const void*);
            // The length of "(null)", which is printed for a null text.
            if (!p)
                item = 6;
            else if (isWideText(s, wideString))
                item = textLen(static_cast<const char16_t*>(p));
            else
                item = textLen(static_cast<const char*>(p));
            if (item < 1) item = 1;
            break;
        }
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
        case 'p':
            // The argument must be fetched with the width that emitInteger uses, or the ones after
            // it would be misread.
            if (s.conv == 'p' || s.size == Size::LongLong || s.size == Size::Pointer)
                va_arg(args, long long);
            else
                va_arg(args, int);
            // Numbers are not measured: 32 units are allowed, or width plus precision when that is
            // more. Floating-point values below get 128 in the same way.
            item = std::max<long long>(32, s.width + prec);
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            va_arg(args, double);
            item = std::max<long long>(128, s.width + prec);
            break;
        case 'n':
            va_arg(args, void*);
            break;
        default:
            break;
        }
        if ((s.conv == 'c' || s.conv == 'C' || s.conv == 's' || s.conv == 'S')) {
            // Precision cuts before width widens: "%10.3s" with "abcdef" goes from 6 to 3 and then
            // to 10. Here prec is 0 both for no precision and for an explicit 0, and neither cuts
            // the estimate.
            if (prec != 0 && item > prec) item = prec;
            if (item < s.width) item = s.width;
        }
        total += item;
        // Stops early, as the result is capped at this value anyway.
        if (total > INT32_MAX / 2) break;
    }
    va_end(args);
    return static_cast<int>(std::min<long long>(total, INT32_MAX / 2));
}

template <class Ch>
void pad(std::basic_string<Ch>& out, int n, Ch c)
{
    if (n > 0) out.append(static_cast<size_t>(n), c);
}

// Lays out sign/prefix, zero padding and body inside the field width.
template <class Ch>
void emitField(std::basic_string<Ch>& out, const Spec& s, const std::string& prefix, const std::string& body,
               bool zeroPad)
{
    // The sign or prefix goes after padding spaces but before padding zeros. For width 6, prefix
    // "-" and body "42", the fill is 3: "   -42" with spaces, "-00042" with zeros, "-42   " when
    // left-aligned.
    const int len = static_cast<int>(prefix.size() + body.size());
    const int fill = s.width > len ? s.width - len : 0;
    if (!s.left && !zeroPad) pad(out, fill, Ch(' '));
    for (char c : prefix)
        out.push_back(static_cast<Ch>(static_cast<unsigned char>(c)));
    if (!s.left && zeroPad) pad(out, fill, Ch('0'));
    for (char c : body)
        out.push_back(static_cast<Ch>(static_cast<unsigned char>(c)));
    if (s.left) pad(out, fill, Ch(' '));
}

// Splits the value into a sign and an unsigned magnitude, so that one digit conversion serves
// signed and unsigned types. Precision zeros then go into the body and the sign into the prefix.
template <class Ch>
void emitInteger(std::basic_string<Ch>& out, const Spec& s, va_list* ap)
{
    const bool isSigned = s.conv == 'd' || s.conv == 'i';
    unsigned long long mag;
    bool negative = false;
    if (s.conv == 'p') {
        mag = reinterpret_cast<uintptr_t>(va_arg(*ap, void*));
    } else if (isSigned) {
        long long v;
        switch (s.size) {
        case Size::LongLong:
            v = va_arg(*ap, long long);
            break;
        case Size::Pointer:
            v = static_cast<long long>(va_arg(*ap, ptrdiff_t));
            break;
        case Size::Short:
            // Small types arrive promoted to int, so the cast cuts the value back to its own
            // range: 65535 printed with %hd gives -1.
            v = static_cast<short>(va_arg(*ap, int));
            break;
        case Size::Char:
            v = static_cast<signed char>(va_arg(*ap, int));
            break;
        // The 32-bit 'l' size ends up here too: %ld takes an int, not a 64-bit long.
        default:
            v = va_arg(*ap, int);
            break;
        }
        negative = v < 0;
        // Negates in unsigned arithmetic, because the smallest long long has no positive
        // counterpart; it gives 9223372036854775808 here.
        mag = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    } else {
        switch (s.size) {
        case Size::LongLong:
            mag = va_arg(*ap, unsigned long long);
            break;
        case Size::Pointer:
            mag = va_arg(*ap, size_t);
            break;
        case Size::Short:
            mag = static_cast<unsigned short>(va_arg(*ap, unsigned));
            break;
        case Size::Char:
            mag = static_cast<unsigned char>(va_arg(*ap, unsigned));
            break;
        default:
            mag = va_arg(*ap, unsigned);
            break;
        }
    }
    int base = 10;
    if (s.conv == 'o') base = 8;
    if (s.conv == 'x' || s.conv == 'X' || s.conv == 'p') base = 16;
    // The longest result is 22 digits, a 64-bit value in octal, so the conversion cannot run out
    // of room.
    char digits[72];
    auto res = std::to_chars(digits, digits + sizeof digits, mag, base);
    std::string body(digits, res.ptr);
    // std::to_chars writes lower-case hex digits; %X and %p want upper-case ones.
    if (s.conv == 'X' || s.conv == 'p')
        for (char& c : body)
            if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    int precision = s.precision;
    // Pointers are filled with zeros to their full size, 16 digits for 8-byte pointers, whatever
    // precision the format gave.
    if (s.conv == 'p') precision = static_cast<int>(sizeof(void*) * 2);
    // Zero with precision 0 has no digits, as in standard C; a width still pads the empty body.
    if (precision == 0 && mag == 0) body.clear();
    // Precision is a minimum number of digits and the sign does not count: "%.5d" turns -42 into
    // "-00042".
    if (precision > static_cast<int>(body.size()))
        body.insert(0, static_cast<size_t>(precision) - body.size(), '0');
    std::string prefix;
    if (negative)
        prefix = "-";
    else if (isSigned && s.plus)
        prefix = "+";
    else if (isSigned && s.space)
        prefix = " ";
    if (s.alt && mag != 0) {
        if (s.conv == 'x') prefix += "0x";
        if (s.conv == 'X') prefix += "0X";
        // The octal mark is a leading 0 in the digits, so 8 becomes "010". Digits that already
        // start with a precision zero get no second one.
        if (s.conv == 'o' && (body.empty() || body[0] != '0')) body.insert(0, "0");
    }
    // An explicit precision turns the zero flag off: "%08.3d" prints 5 as five spaces and "005".
    emitField(out, s, prefix, body, s.zero && s.precision < 0 && !s.left);
}

template <class Ch>
void emitFloat(std::basic_string<Ch>& out, const Spec& s, va_list* ap)
{
    const double v = va_arg(*ap, double);
    const bool upper = s.conv == 'E' || s.conv == 'G' || s.conv == 'F' || s.conv == 'A';
    std::string prefix;
    // Tests the sign bit rather than v < 0, so that negative zero keeps its minus. The digits
    // below come from the absolute value.
    if (std::signbit(v))
        prefix = "-";
    else if (s.plus)
        prefix = "+";
    else if (s.space)
        prefix = " ";
    const double mag = std::fabs(v);
    std::string body;
    bool finite = std::isfinite(v);
    if (!finite) {
        body = std::isnan(v) ? "nan" : "inf";
    } else {
        std::chars_format fmt = std::chars_format::fixed;
        // Setting bit 0x20 turns an ASCII capital into its small letter, so both cases of a
        // conversion choose the same format.
        const char lower = static_cast<char>(s.conv | 0x20);
        if (lower == 'e') fmt = std::chars_format::scientific;
        if (lower == 'g') fmt = std::chars_format::general;
        if (lower == 'a') fmt = std::chars_format::hex;
        int precision = s.precision < 0 ? 6 : s.precision;
        // %g counts significant digits, of which there must be at least one.
        if (lower == 'g' && precision == 0) precision = 1;
        // The largest double has 309 digits before the point in fixed form, so 400 units beyond
        // the precision also leave room for the point.
        std::string buf(static_cast<size_t>(precision) + 400, '\0');
        auto res = std::to_chars(buf.data(), buf.data() + buf.size(), mag, fmt, precision);
        if (res.ec != std::errc()) {
            // Far too long for the buffer: fall back to the shortest form.
            res = std::to_chars(buf.data(), buf.data() + buf.size(), mag);
        }
        body.assign(buf.data(), res.ptr);
        // std::to_chars leaves the "0x" off hex floats. Added here, it is capitalised with the
        // rest for %A.
        if (lower == 'a') body.insert(0, "0x");
        // The '#' flag asks for a point even without decimals, placed before any exponent: "%#.0e"
        // turns 5 from "5e+00" into "5.e+00".
        if (s.alt && body.find('.') == std::string::npos && lower != 'g') {
            const size_t e = body.find_first_of("ep");
            body.insert(e == std::string::npos ? body.size() : e, ".");
        }
    }
    if (upper)
        for (char& c : body)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Infinity and NaN are padded with spaces despite the zero flag: "%06f" prints three spaces
    // and "inf".
    emitField(out, s, prefix, body, s.zero && finite && !s.left);
}

// Appends UTF-16 units to the output, converting to the ANSI code page for
// 8-bit output.
void appendUnits(std::u16string& out, const char16_t* p, int n)
{
    out.append(p, static_cast<size_t>(n));
}

void appendUnits(std::string& out, const char16_t* p, int n)
{
    if (n <= 0) return;
    // The first call, without a buffer, asks for the byte count, since one unit may need several
    // bytes; the second fills the space added to the string. Text that converts to nothing leaves
    // the output unchanged.
    const int need = QelUnicodeToAnsi(CP_ACP, 0, p, n, nullptr, 0);
    if (need <= 0) return;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(need));
    QelUnicodeToAnsi(CP_ACP, 0, p, n, out.data() + at, need);
}

void appendBytes(std::string& out, const char* p, int n)
{
    out.append(p, static_cast<size_t>(n));
}

// The reverse of the conversion above, measuring first in the same way; the count is in bytes
// going in and in UTF-16 units coming out.
void appendBytes(std::u16string& out, const char* p, int n)
{
    if (n <= 0) return;
    const int need = QelAnsiToUnicode(CP_ACP, 0, p, n, nullptr, 0);
    if (need <= 0) return;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(need));
    QelAnsiToUnicode(CP_ACP, 0, p, n, out.data() + at, need);
}

template <class Ch>
void emitText(std::basic_string<Ch>& out, const Spec& s, va_list* ap, bool wideString)
{
    const bool wide = isWideText(s, wideString);
    // The item is built apart from the output, so that precision and width can be applied to its
    // length after conversion.
    std::basic_string<Ch> item;
    if (s.conv == 'c' || s.conv == 'C') {
        const int v = va_arg(*ap, int);
        if (wide) {
            // A character arrives promoted to int and is cut back to one unit, or to one byte in
            // the narrow case.
            const char16_t u = static_cast<char16_t>(v);
            appendUnits(item, &u, 1);
        } else {
            const char b = static_cast<char>(v);
            appendBytes(item, &b, 1);
        }
    } else {
        const void* p = va_arg(*ap, const void*);
        if (!p) {
            appendBytes(item, "(null)", 6);
        } else if (wide) {
            const auto* t = static_cast<const char16_t*>(p);
            int n = 0;
            while (t[n] && (s.precision < 0 || n < s.precision))
                ++n;
            appendUnits(item, t, n);
        } else {
            const auto* t = static_cast<const char*>(p);
            int n = 0;
            while (t[n] && (s.precision < 0 || n < s.precision))
                ++n;
            appendBytes(item, t, n);
        }
        // Conversion can lengthen a text, so the precision is applied again to the converted form.
        // It also cuts the null text: "%.3s" gives "(nu".
        if (s.precision >= 0 && item.size() > static_cast<size_t>(s.precision)) item.resize(s.precision);
    }
    const int fill = s.width > static_cast<int>(item.size()) ? s.width - static_cast<int>(item.size()) : 0;
    // The zero flag works on texts too: "%05s" prints "ab" as "000ab". Padding on the right uses
    // spaces.
    if (!s.left) pad(out, fill, Ch(s.zero ? '0' : ' '));
    out += item;
    if (s.left) pad(out, fill, Ch(' '));
}

// Appends to out and leaves what it already holds. Working on a copy of the argument list lets the
// caller use its own list again, for example after an estimate.
template <class Ch>
void format(std::basic_string<Ch>& out, const Ch* f, va_list ap, bool wideString)
{
    va_list args;
    va_copy(args, ap);
    while (*f) {
        if (*f != '%') {
            out.push_back(*f++);
            continue;
        }
        if (f[1] == '%') {
            out.push_back('%');
            f += 2;
            continue;
        }
        Spec s;
        f = parseSpec(f + 1, &args, s, true);
        // A format that ends inside a conversion stops here without output for it: "50%" gives
        // "50".
        if (!s.conv) break;
        ++f;
        switch (s.conv) {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
        case 'p':
            emitInteger(out, s, &args);
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            emitFloat(out, s, &args);
            break;
        case 'c':
        case 'C':
        case 's':
        case 'S':
            emitText(out, s, &args, wideString);
            break;
        case 'n':
            // The pointer is taken from the list so that the arguments after it stay in step.
            va_arg(args, void*);
            break; // never written
        // An unknown letter is dropped and takes no argument: "%y1" gives "1".
        default:
            break;
        }
    }
    va_end(args);
}

} // namespace

// The result is at most INT32_MAX / 2, and the caller's list is left as it was.
int QelFormatEstimate(const char16_t* f, va_list args, bool wide)
{
    return estimate(f, args, wide);
}
int QelFormatEstimate(const char* f, va_list args, bool wide)
{
    return estimate(f, args, wide);
}
void QelFormatTo(std::u16string& out, const char16_t* f, va_list args, bool wide)
{
    format(out, f, args, wide);
}
// The wide flag is independent of the output type: when it is set, a plain %s takes a UTF-16 text
// even here, and the text is converted to the ANSI code page.
void QelFormatTo(std::string& out, const char* f, va_list args, bool wide)
{
    format(out, f, args, wide);
}
