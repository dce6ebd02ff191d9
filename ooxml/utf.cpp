#include "ooxml/utf.h"

#include "platform/base/convert.h"

namespace OOXML {

CQelStringW ToWide(std::string_view utf8)
{
    // Most names and values are ASCII: they widen into the string without a
    // conversion buffer of their own.
    constexpr size_t kShort = 128;
    if (utf8.size() <= kShort) {
        char16_t units[kShort];
        size_t n = 0;
        while (n < utf8.size() && static_cast<unsigned char>(utf8[n]) < 0x80) {
            units[n] = char16_t(utf8[n]);
            ++n;
        }
        if (n == utf8.size()) return CQelStringW(units, static_cast<int>(n));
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
