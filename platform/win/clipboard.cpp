/*
 * Gives named clipboard formats their numbers and finds the document inside HTML clipboard bytes.
 * A number is the name's index in one process-wide list plus QEL_FIRST_REGISTERED_FORMAT, so names
 * may only be appended, and one lock guards both directions. The HTML header parser stands apart
 * and uses no shared state.
 */
#include "platform/win/clipboard.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_clipboardLock;

std::vector<std::u16string>& Names()
{
    static std::vector<std::u16string> names;
    return names;
}

char16_t Fold(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// The test of b[i] stops at the end of b, and the last line refuses a longer b: "PNG" matches
// "png" but not "PNG2".
bool SameName(const std::u16string& a, const WCHAR* b)
{
    size_t i = 0;
    for (; i < a.size(); ++i)
        if (!b[i] || Fold(a[i]) != Fold(b[i])) return false;
    return b[i] == 0;
}

} // namespace

UINT RegisterClipboardFormatW(const WCHAR* name)
{
    if (!name || !*name) return 0;
    std::lock_guard<std::mutex> guard(g_clipboardLock);
    std::vector<std::u16string>& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (SameName(names[i], name)) return QEL_FIRST_REGISTERED_FORMAT + static_cast<UINT>(i);
    if (QEL_FIRST_REGISTERED_FORMAT + names.size() >= 0xFFFF) return 0;
    names.emplace_back(name);
    return QEL_FIRST_REGISTERED_FORMAT + static_cast<UINT>(names.size() - 1);
}

int GetClipboardFormatNameW(UINT format, WCHAR* buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    std::lock_guard<std::mutex> guard(g_clipboardLock);
    const std::vector<std::u16string>& names = Names();
    // The lower bound is tested first because the unsigned subtraction would wrap for a smaller
    // format.
    if (format < QEL_FIRST_REGISTERED_FORMAT || format - QEL_FIRST_REGISTERED_FORMAT >= names.size())
        return 0;
    const std::u16string& name = names[format - QEL_FIRST_REGISTERED_FORMAT];
    const int n = static_cast<int>(std::min<size_t>(name.size(), static_cast<size_t>(size - 1)));
    name.copy(buffer, static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

size_t CfHtmlDocumentStart(std::string_view text)
{
    if (text.substr(0, 8) != "Version:") return 0;
    const std::string_view name = "StartHTML:";
    const size_t line = text.find(name);
    // All ten digits must be present. With the name at 13, they end at 13 + 10 + 10 = 33, the
    // smallest offset accepted below.
    if (line == std::string_view::npos || line + name.size() + 10 > text.size()) return 0;
    size_t start = 0;
    for (char c : text.substr(line + name.size(), 10)) {
        if (c < '0' || c > '9') return 0;
        start = start * 10 + size_t(c - '0');
    }
    // The header comes before the document it points to.
    if (start < line + name.size() + 10 || start > text.size()) return 0;
    return start;
}
