/*
 * Classifies text as a link or an address, by fixed prefixes first and regular expressions after.
 * IsUrl tries HasUrlPrefix and only then its patterns, each passed through WildcardToRegex before
 * RegExpIsMatch sees it. IsEmailAddress gives its pattern to the matcher directly, so a '*' there
 * stays a regex repeat.
 */
#include "foundation/text/linkdetect.h"

#include "foundation/regex/qelregexp.h"
#include "foundation/string/qelstring.h"

#include <string>
#include <string_view>

namespace {

std::u16string_view linkDetectView(const CQelStringW& s)
{
    // The view borrows the string's buffer, so it must not outlive the string or a change to it.
    return std::u16string_view(s.GetString(), size_t(s.GetLength()));
}

const char16_t* const kEmailPattern = u"[-_a-z0-9]+(\\.[-_a-z0-9]+)*@[-a-z0-9]+(\\.[-a-z0-9]+)+";

} // namespace

bool HasUrlPrefix(const CQelStringW& text)
{
    static const char16_t* const prefixes[] = {u"http://", u"ftp://", u"gopher://", u"file://",
                                               u"www.",    u"ftp.",   u"gopher."};
    const std::u16string_view t = linkDetectView(text);
    if (t.find_first_of(u" \t") != std::u16string_view::npos) return false;
    for (const char16_t* prefix : prefixes) {
        const std::u16string_view p(prefix);
        if (t.substr(0, p.size()) == p) return t.size() > p.size();
    }
    return false;
}

bool IsUrl(const CQelStringW& text)
{
    static const char16_t* const patterns[] = {
        u"^(http://)*",
        u"^(https://)*",
        u"^(ftp://)*",
        u"^(gopher://)*",
        u"^(file://)*",
        u"^(www\\.)([\uAC00-\uD7A3a-zA-Z0-9\\-]+)",
        u"^(ftp\\.)([\uAC00-\uD7A3a-zA-Z0-9\\-]+)",
        u"^(gopher\\.)([\uAC00-\uD7A3a-zA-Z0-9\\-]+)",
        u"^[a-zA-Z]:/",
    };
    if (HasUrlPrefix(text)) return true;
    for (const char16_t* p : patterns) {
        CQelStringW pattern(p);
        WildcardToRegex(pattern);
        if (RegExpIsMatch(pattern, text)) return true;
    }
    return false;
}

bool IsEmailAddress(const CQelStringW& text)
{
    const std::u16string_view t = linkDetectView(text);
    std::u16string pattern;
    if (t.substr(0, 7) == u"mailto:") {
        pattern = std::u16string(u"mailto:") + kEmailPattern;
    } else {
        // Some '@' must have a character other than '@' before it.
        const size_t first = t.find_first_not_of(u'@'), last = t.rfind(u'@');
        // "@@a" fails here: its first other character is at 2, its last '@' at 1.
        if (first == std::u16string_view::npos || last == std::u16string_view::npos || first > last)
            return false;
        pattern = kEmailPattern;
    }
    return RegExpIsMatch(CQelStringW(pattern.c_str()), text) != 0;
}

void WildcardToRegex(CQelStringW& pattern)
{
    std::u16string out;
    for (char16_t c : linkDetectView(pattern)) {
        if (c == u'?')
            out += u"[^ \\t]";
        else if (c == u'*')
            out += u"[^ \\t]*";
        else
            out += c;
    }
    // Assigned only after the loop, which reads the old buffer through a view.
    pattern = CQelStringW(out.data(), int(out.size()));
}

bool IsBlankChar(WCHAR c)
{
    return c <= 0x20 || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000 || c == 0xFEFF;
}
