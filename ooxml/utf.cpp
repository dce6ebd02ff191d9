#include "ooxml/utf.h"

#include "platform/base/convert.h"

namespace OOXML {

CQelStringW ToWide(std::string_view utf8)
{
    const std::u16string wide = QelUtf8ToUtf16(utf8);
    return CQelStringW(wide.data(), static_cast<int>(wide.size()));
}

std::string ToUtf8(const WCHAR* text)
{
    if (!text) return {};
    size_t n = 0;
    while (text[n])
        ++n;
    return QelUtf16ToUtf8(std::u16string_view(text, n));
}

} // namespace OOXML
