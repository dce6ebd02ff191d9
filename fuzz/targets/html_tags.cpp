// HTML text of the clipboard: the bytes decoded (UTF-8 or Windows-1252 when
// the first byte is odd, a declared character set otherwise), cut into tags
// and comments; every tag's text read as a declaration list and applied to a
// CSS target, every value read as a length and a colour; the text's
// character references resolved for the XML parser. The scanner moves
// forward on every tag, tags begin with "<", and the UTF-8 conversion never
// writes past its buffer nor reads past its source.
#include "../fuzzinput.h"

#include "formats/html/css/cssdeclarations.h"
#include "formats/html/css/cssproperties.h"
#include "formats/html/css/cssvalues.h"
#include "formats/html/html/htmltagscanner.h"
#include "formats/html/htmltext.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024) return 0;
    QelFuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    const std::string bytes(reinterpret_cast<const char*>(in.Rest()), in.Remaining());

    // The UTF-8 conversion into a buffer of a size the input picks.
    std::vector<char16_t> buffer(1 + (mode >> 2));
    const auto* src = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t* end = src + bytes.size();
    for (int rounds = 0; src < end && rounds < 4096; ++rounds) {
        char16_t* dst = buffer.data();
        size_t written = 0;
        const uint8_t* before = src;
        const Utf8Result r = ConvertUtf8ToUtf16(src, end, dst, buffer.data() + buffer.size(), written);
        QEL_FUZZ_CHECK(src >= before && src <= end);
        QEL_FUZZ_CHECK(dst == buffer.data() + written && written <= buffer.size());
        if (r != kUtf8TargetFull) break;
        if (src == before) break; // a pair that does not fit the one-unit buffer
    }
    LooksLikeUtf8(src, end);

    const char* charset = (mode & 1) ? "" : ((mode & 2) ? "shift_jis" : "utf-8");
    HtmlTagScanState state;
    state.text = DecodeHtmlBytes(bytes, charset);
    const size_t length = state.text.size();
    std::u16string name;
    std::u16string tag;
    CssDeclarationTarget target;
    size_t last = 0;
    int tags = 0;
    while (ScanNextHtmlTag(state, name, tag) && tags++ < 2000) {
        QEL_FUZZ_CHECK(state.position > last && state.position <= length);
        QEL_FUZZ_CHECK(state.text.size() == length);
        QEL_FUZZ_CHECK(tag.empty() || tag.front() == u'<');
        last = state.position;
        bool isEnd = false;
        FindHtmlTagOrEnd(name, isEnd);
        CssDeclarationMap map;
        ReadDeclarations(tag, map);
        for (const auto& [key, value] : map) {
            int unit = 0;
            ParseCssLength(value, &unit);
            int kind = 0;
            int32_t measure = 0;
            ParseCssMeasure(value, kind, measure);
            COLORREF color = 0;
            if (TryParseCssColor(value, color)) QEL_FUZZ_CHECK(color <= 0xFFFFFF);
        }
        ApplyCssStyle(tag, target);
    }
    const std::u16string resolved = ResolveHtmlEntitiesForXml(state.text);
    // Every "&" left is the start of a reference the XML parser knows.
    for (size_t i = resolved.find(u'&'); i != std::u16string::npos; i = resolved.find(u'&', i + 1)) {
        const std::u16string_view rest = std::u16string_view(resolved).substr(i);
        QEL_FUZZ_CHECK(rest.starts_with(u"&amp;") || rest.starts_with(u"&lt;") || rest.starts_with(u"&gt;") ||
                       rest.starts_with(u"&quot;") || rest.starts_with(u"&apos;"));
    }
    DecodeHtmlEntities(state.text);
    HtmlLowerCase(state.text);
    return 0;
}
