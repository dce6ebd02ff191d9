#include "ooxml/utf.h"

#include "platform/base/convert.h"

namespace OOXML {

CQelStringW ToWide(std::string_view utf8)
{
    // Most names and values are short and well-formed: they are decoded
    // into the string without a conversion buffer of their own (anything
    // else is left to the general conversion).
    constexpr size_t kShort = 128;
    if (utf8.size() <= kShort) {
        char16_t units[kShort]; // never more units than bytes
        size_t n = 0;
        size_t i = 0;
        const auto byte = [&](size_t at) { return static_cast<unsigned char>(utf8[at]); };
        const auto follows = [&](size_t at) { return at < utf8.size() && (byte(at) & 0xC0) == 0x80; };
        while (i < utf8.size()) {
            const unsigned c = byte(i);
            if (c < 0x80) {
                units[n++] = char16_t(c);
                ++i;
            } else if (c >= 0xC2 && c < 0xE0 && follows(i + 1)) {
                units[n++] = char16_t((c & 0x1F) << 6 | (byte(i + 1) & 0x3F));
                i += 2;
            } else if (c >= 0xE0 && c < 0xF0 && follows(i + 1) && follows(i + 2)) {
                const unsigned cp = (c & 0x0F) << 12 | (byte(i + 1) & 0x3F) << 6 | (byte(i + 2) & 0x3F);
                if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) break;
                units[n++] = char16_t(cp);
                i += 3;
            } else if (c >= 0xF0 && c < 0xF5 && follows(i + 1) && follows(i + 2) && follows(i + 3)) {
                const unsigned cp = (c & 0x07) << 18 | (byte(i + 1) & 0x3F) << 12 |
                                    (byte(i + 2) & 0x3F) << 6 | (byte(i + 3) & 0x3F);
                if (cp < 0x10000 || cp > 0x10FFFF) break;
                units[n++] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
                units[n++] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
                i += 4;
            } else {
                break;
            }
        }
        if (i == utf8.size()) return CQelStringW(units, static_cast<int>(n));
    }
    const std::u16string wide = QelUtf8ToUtf16(utf8);
    return CQelStringW(wide.data(), static_cast<int>(wide.size()));
}

std::string ToUtf8(const WCHAR* text)
{
    if (!text) return {};
    size_t n = 0;
    bool ascii = true;
    for (; text[n]; ++n)
        ascii = ascii && text[n] < 0x80;
    if (!ascii) return QelUtf16ToUtf8(std::u16string_view(text, n));
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>(text[i]);
    return out;
}

} // namespace OOXML
