/*
 * Turns HTML bytes into UTF-16 text and works on that text: trimming, case folding and character
 * references. DecodeHtmlBytes takes the code page from the declared charset when it is known and
 * supported; otherwise it tests the bytes with LooksLikeUtf8 and falls back to 1252. Both
 * reference decoders walk the text once, ask ReadReference about each "&" and write decoded
 * characters through AppendCodePoint, which replaces invalid numbers. The UTF-8 functions share
 * the byte classes of HtmlUtf8Impl and keep no state between calls.
 */
#include "formats/html/htmltext.h"

#include "platform/base/convert.h"
#include "platform/base/xmlchars.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <string>
#include <vector>

namespace HtmlTextImpl {

// Character classes from a fixed UTF-8 locale, whatever the program's locale.
locale_t UnicodeLocale()
{
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        // Where C.UTF-8 is not installed, the plain C locale stands in, so HtmlLowerCase still has
        // a locale to pass to towlower_l.
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return loc;
}

void AppendCodePoint(std::u16string& out, char32_t c)
{
    // Zero, surrogates and out-of-range values become U+FFFD here, so the reference decoders can
    // pass on whatever number they read: "&#0;" and "&#xD800;" both end up as that character.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

struct Reference
{
    size_t length = 0;  // from "&" through ";"
    char32_t value = 0; // the character
    bool numeric = false;
};

// The reference at text[0] ("&"); length 0 when there is none.
Reference ReadReference(std::u16string_view text)
{
    // The length stays 0 until the whole reference is accepted, so each early return below means
    // "no reference here".
    Reference r;
    if (text.size() < 3 || text[0] != u'&') return r;
    const size_t semicolon = text.find(u';', 1);
    // Names and numbers are short; a far ";" belongs to something else.
    if (semicolon == std::u16string_view::npos || semicolon > 40 || semicolon < 2) return r;
    const std::u16string_view body = text.substr(1, semicolon - 1);
    if (body[0] == u'#') {
        const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        const std::u16string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty()) return r;
        char32_t value = 0;
        for (char16_t c : digits) {
            int d;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (hex && LowerAscii(c) >= u'a' && LowerAscii(c) <= u'f')
                d = LowerAscii(c) - u'a' + 10;
            else
                return r;
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(d);
            // Clamping keeps a long run of digits from wrapping round 32 bits to a valid
            // character. A further digit multiplies 0x110000 and the result is clamped again, so
            // the value ends out of range and AppendCodePoint writes U+FFFD.
            if (value > 0x10FFFF) value = 0x110000; // stays out of range
        }
        r.value = value;
        r.numeric = true;
    } else {
        r.value = HtmlEntityValue(body);
        if (r.value == 0) return r;
    }
    r.length = semicolon + 1;
    return r;
}

} // namespace HtmlTextImpl

bool IsHtmlSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == 0xA0;
}

// The result is a view into the caller's characters and is valid only as long as they are. Text of
// white space alone gives an empty view.
std::u16string_view TrimHtmlSpace(std::u16string_view t)
{
    while (!t.empty() && IsHtmlSpace(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && IsHtmlSpace(t.back()))
        t.remove_suffix(1);
    return t;
}

char16_t LowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::u16string HtmlLowerCase(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate is joined with the low one after it, so that the case table sees one
        // character: 0xD801 0xDC00 gives 0x10000 + (1 << 10) + 0 = U+10400, whose lower case is
        // U+10428.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner is copied directly, as AppendCodePoint would turn it
            // into U+FFFD.
            out.push_back(static_cast<char16_t>(c));
            continue;
        }
        const auto lower =
            static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), HtmlTextImpl::UnicodeLocale()));
        HtmlTextImpl::AppendCodePoint(out, lower);
    }
    return out;
}

char32_t HtmlEntityValue(std::u16string_view name)
{
    if (name.empty() || name.size() > 32) return 0;
    std::string ascii;
    for (char16_t c : name) {
        // Narrowing to char would turn U+0161 into "a", and a zero unit would end the C string
        // early. Either could make a wrong name match, so such names count as unknown.
        if (c >= 0x80 || c == 0) return 0;
        ascii.push_back(static_cast<char>(c));
    }
    // The lookup is exact: "AMP" is not "amp".
    return QelHtmlEntityCodePoint(ascii.c_str());
}

std::u16string DecodeHtmlEntities(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const HtmlTextImpl::Reference r =
            text[i] == u'&' ? HtmlTextImpl::ReadReference(text.substr(i)) : HtmlTextImpl::Reference{};
        if (r.length == 0) {
            out.push_back(text[i++]);
            continue;
        }
        HtmlTextImpl::AppendCodePoint(out, r.value);
        // Decoding goes on behind the whole reference and does not read its result again:
        // "&amp;lt;" becomes "&lt;", not "<".
        i += r.length;
    }
    return out;
}

std::u16string ResolveHtmlEntitiesForXml(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] != u'&') {
            out.push_back(text[i++]);
            continue;
        }
        const HtmlTextImpl::Reference r = HtmlTextImpl::ReadReference(text.substr(i));
        if (r.length == 0) {
            // Only the "&" is used up, so a reference right behind it is still found. In
            // "&foo&lt;" the name "foo&lt" is unknown, and the output is "&amp;foo&lt;".
            out += u"&amp;";
            ++i;
            continue;
        }
        // The value decides, not the spelling: "&#60;", "&#x3C;" and "&lt;" all come out as
        // "&lt;". The bare character would be taken for markup by the XML parser. "&nbsp;" goes to
        // the default branch and becomes U+00A0 itself.
        switch (r.value) {
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'&':
            out += u"&amp;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        case u'\'':
            out += u"&apos;";
            break;
        default:
            // Characters XML 1.0 forbids (controls) cannot be written even as
            // a reference; they become U+FFFD like every invalid number.
            if (r.value < 0x20 && r.value != u'\t' && r.value != u'\n' && r.value != u'\r')
                HtmlTextImpl::AppendCodePoint(out, 0xFFFD);
            else if (r.value == 0xFFFE || r.value == 0xFFFF)
                HtmlTextImpl::AppendCodePoint(out, 0xFFFD);
            else
                HtmlTextImpl::AppendCodePoint(out, r.value);
            break;
        }
        i += r.length;
    }
    return out;
}

namespace HtmlTextImpl {

// The Windows code page of an IANA character set name; 0 when unknown.
UINT CodePageOfCharset(std::string_view charset)
{
    std::string name;
    for (char c : charset)
        if (c != ' ' && c != '\t' && c != '"' && c != '\'')
            name.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    if (name.empty()) return 0;
    struct Named
    {
        const char* name;
        UINT codePage;
    };
    static constexpr Named kNames[] = {
        {"utf-8", 65001},        {"utf8", 65001},    {"us-ascii", 20127},  {"ascii", 20127},
        {"shift_jis", 932},      {"shift-jis", 932}, {"x-sjis", 932},      {"euc-kr", 949},
        {"ks_c_5601-1987", 949}, {"gb2312", 936},    {"gbk", 936},         {"gb18030", 54936},
        {"big5", 950},           {"koi8-r", 20866},  {"koi8-u", 21866},    {"macintosh", 10000},
        {"latin1", 28591},       {"tis-620", 874},   {"windows-874", 874},
    };
    for (const Named& n : kNames)
        if (name == n.name) return n.codePage;
    // Gives the decimal number behind a prefix, or 0 when the prefix differs, no digits follow or
    // another character turns up; "iso-8859-8-i" therefore gives 0.
    auto number = [&](std::string_view prefix) -> UINT {
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
        UINT v = 0;
        for (size_t i = prefix.size(); i < name.size(); ++i) {
            // Testing v before the multiplication keeps it at 1,000,009 at most, so a long number
            // cannot wrap round into an accepted range.
            if (name[i] < '0' || name[i] > '9' || v > 100000) return 0;
            v = v * 10 + static_cast<UINT>(name[i] - '0');
        }
        return v;
    };
    if (UINT v = number("windows-"); v >= 1250 && v <= 1258) return v;
    if (UINT v = number("cp"); v >= 1250 && v <= 1258) return v;
    // The parts map to consecutive pages: "iso-8859-1" gives 28591, the same page as "latin1" in
    // the table, and "iso-8859-15" gives 28605.
    if (UINT v = number("iso-8859-"); v >= 1 && v <= 16) return 28590 + v;
    return 0;
}

std::u16string Convert(UINT codePage, std::string_view bytes)
{
    if (bytes.empty()) return {};
    if (codePage == CP_UTF8) return QelUtf8ToUtf16(bytes);
    const int length = static_cast<int>(std::min<size_t>(bytes.size(), 0x3FFFFFFF));
    // The first call has no buffer and returns the number of units needed; the second fills a
    // buffer of that size. A failure in either gives empty text.
    const int needed = QelAnsiToUnicode(codePage, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    std::u16string out(static_cast<size_t>(needed), u'\0');
    const int written = QelAnsiToUnicode(codePage, 0, bytes.data(), length, out.data(), needed);
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

} // namespace HtmlTextImpl

std::u16string DecodeHtmlBytes(std::string_view bytes, std::string_view charset)
{
    const UINT declared = HtmlTextImpl::CodePageOfCharset(charset);
    if (declared && QelIsCodePageSupported(declared)) return HtmlTextImpl::Convert(declared, bytes);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // UTF-8 when the text looks like it and holds at least one sequence of
    // more than one byte (plain ASCII reads the same either way; a lone lead
    // byte at the end is more likely Windows-1252).
    bool multiByte = false;
    for (size_t i = 0; i + 1 < bytes.size() && !multiByte; ++i)
        multiByte = data[i] >= 0xC2 && data[i] <= 0xF4 && data[i + 1] >= 0x80 && data[i + 1] <= 0xBF;
    if (multiByte && LooksLikeUtf8(data, data + bytes.size())) return HtmlTextImpl::Convert(CP_UTF8, bytes);
    return HtmlTextImpl::Convert(1252, bytes);
}

namespace HtmlUtf8Impl {

// Trailing bytes after a lead byte: 0 below 0xC0 and for bytes that start no
// sequence of up to four bytes.
int TrailingCount(uint8_t b)
{
    // C0, C1 and F5 to F7 get a count although no valid sequence begins with them, so callers have
    // to reject those lead bytes themselves.
    if (b >= 0xC0 && b <= 0xDF) return 1;
    if (b >= 0xE0 && b <= 0xEF) return 2;
    if (b >= 0xF0 && b <= 0xF7) return 3;
    if (b >= 0xF8 && b <= 0xFB) return 4;
    if (b >= 0xFC) return 5;
    return 0;
}

bool IsContinuation(uint8_t b)
{
    return b >= 0x80 && b <= 0xBF;
}

// The allowed range of the second byte after a lead byte (the rest of the
// continuation bytes are 0x80 to 0xBF): this keeps out overlong forms,
// encoded surrogates and values above U+10FFFF.
bool SecondByteFits(uint8_t lead, uint8_t second)
{
    if (lead == 0xE0) return second >= 0xA0 && second <= 0xBF;
    if (lead == 0xED) return second >= 0x80 && second <= 0x9F;
    if (lead == 0xF0) return second >= 0x90 && second <= 0xBF;
    if (lead == 0xF4) return second >= 0x80 && second <= 0x8F;
    return IsContinuation(second);
}

} // namespace HtmlUtf8Impl

Utf8Result ConvertUtf8ToUtf16(const uint8_t*& src, const uint8_t* srcEnd, char16_t*& dst, char16_t* dstEnd,
                              size_t& written)
{
    written = 0;
    // src and dst move only after a whole character has been written, so on either early return
    // they match and the caller can go on from there with more input or a new buffer.
    while (src < srcEnd) {
        const uint8_t lead = *src;
        const int trailing = HtmlUtf8Impl::TrailingCount(lead);
        char32_t value = 0xFFFD;
        size_t used = 1;
        if (lead < 0x80) {
            value = lead;
        } else if (trailing >= 1 && trailing <= 3 && lead >= 0xC2 && lead <= 0xF4) {
            // The longest valid prefix; a break in it gives one U+FFFD for
            // the prefix and conversion goes on at the byte that broke it.
            size_t k = 1;
            bool ok = true;
            // For E2 82 41 the loop stops at k = 2, so used becomes 2: one U+FFFD replaces E2 82
            // and "A" is converted next.
            for (; k <= static_cast<size_t>(trailing); ++k) {
                if (src + k >= srcEnd) {
                    ok = false;
                    break;
                }
                const bool fits = k == 1 ? HtmlUtf8Impl::SecondByteFits(lead, src[1])
                                         : HtmlUtf8Impl::IsContinuation(src[k]);
                if (!fits) {
                    ok = false;
                    break;
                }
            }
            if (ok) {
                // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one,
                // two or three trailing bytes. E2 82 AC gives 2, then 2 << 6 | 2 = 0x82, then 0x82
                // << 6 | 0x2C = 0x20AC.
                value = lead & (0x3F >> trailing);
                for (size_t m = 1; m <= static_cast<size_t>(trailing); ++m)
                    value = value << 6 | (src[m] & 0x3F);
                used = static_cast<size_t>(trailing) + 1;
            } else if (src + k >= srcEnd) {
                // The input ended while the bytes so far still fitted, so no U+FFFD is written and
                // the caller can supply the rest.
                return kUtf8SourceTruncated;
            } else {
                used = k;
            }
        }
        const size_t units = value >= 0x10000 ? 2 : 1;
        if (static_cast<size_t>(dstEnd - dst) < units) return kUtf8TargetFull;
        // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset in the same step: U+1F600
        // >> 10 is 0x7D, and 0xD7C0 + 0x7D = 0xD83D.
        if (units == 2) {
            *dst++ = static_cast<char16_t>(0xD7C0 + (value >> 10));
            *dst++ = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        } else {
            *dst++ = static_cast<char16_t>(value);
        }
        written += units;
        src += used;
    }
    return kUtf8Done;
}

bool IsLegalUtf8Sequence(const uint8_t* bytes, size_t length)
{
    if (!bytes || length < 1 || length > 4) return false;
    for (size_t i = 1; i < length; ++i)
        if (!HtmlUtf8Impl::IsContinuation(bytes[i])) return false;
    const uint8_t lead = bytes[0];
    if (length > 1) {
        if (lead == 0xE0 && bytes[1] < 0xA0) return false;
        if (lead == 0xED && bytes[1] > 0x9F) return false;
        if (lead == 0xF0 && bytes[1] < 0x90) return false;
        if (lead == 0xF4 && bytes[1] > 0x8F) return false;
    }
    if (lead >= 0x80 && lead <= 0xC1) return false;
    if (lead > 0xF4) return false;
    return static_cast<size_t>(HtmlUtf8Impl::TrailingCount(lead)) + 1 == length;
}

bool Utf8PairsLookValid(const uint8_t* bytes, size_t length)
{
    size_t good = 0;
    size_t bad = 0;
    // Pairs overlap by one byte. In 63 C3 A9 the pair 63 C3 counts as bad and C3 A9 as good only
    // if its own test says so: an ASCII byte before a lead byte counts for nothing, nor do two
    // continuation bytes in a row. Fewer than two bytes leave 0 >= 0, which is true.
    for (size_t i = 0; i + 1 < length; ++i) {
        const uint8_t a = bytes[i];
        const uint8_t b = bytes[i + 1];
        if (HtmlUtf8Impl::IsContinuation(b)) {
            if (a >= 0xC0)
                ++good;
            else if (a < 0x80)
                ++bad;
        } else if (a >= 0xC0) {
            ++bad;
        }
    }
    return good >= bad;
}

bool LooksLikeUtf8(const uint8_t* bytes, const uint8_t* end)
{
    if (!bytes || !end || end <= bytes) return false;
    const size_t length = static_cast<size_t>(HtmlUtf8Impl::TrailingCount(bytes[0])) + 1;
    if (length > static_cast<size_t>(end - bytes)) return false;
    if (!IsLegalUtf8Sequence(bytes, length)) return false;
    return Utf8PairsLookValid(bytes, static_cast<size_t>(end - bytes));
}

bool IsMostlyUtf8(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t wellFormed = 0;
    size_t broken = 0;
    for (size_t at = 0; at < bytes.size();) {
        if (data[at] < 0x80) {
            ++at;
            continue;
        }
        const size_t length = static_cast<size_t>(HtmlUtf8Impl::TrailingCount(data[at])) + 1;
        if (length > bytes.size() - at) {
            // A sequence cut by the end of the text: one broken place.
            ++broken;
            break;
        }
        if (length > 1 && length <= 4 && IsLegalUtf8Sequence(data + at, length)) {
            ++wellFormed;
            at += length;
        } else {
            ++broken;
            // Stepping a single byte finds the next start again, but a leftover continuation byte
            // then counts as broken too: E2 82 41 adds two.
            ++at;
        }
    }
    // With one broken place, eight well-formed sequences are enough and seven are not; empty text
    // has nothing broken and passes.
    return broken == 0 || wellFormed >= 8 * broken;
}
