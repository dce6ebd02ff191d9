/*
 * Converts between file paths and "file:" URIs. Towards a path it checks the scheme, cuts off
 * query and fragment, admits only an empty or localhost host, decodes the escapes and gives drive
 * paths backslashes; a refusal yields an empty string. Towards a URI it picks the form from how
 * the path begins and escapes the rest bytewise in UTF-8.
 */
#include "foundation/file/fileuri.h"

#include "platform/base/convert.h"

namespace {

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// Only text is lower-cased, so prefix must already be in lower case.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != prefix[i]) return false;
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// "C:" or "C|" at the start of a path.
bool HasDrive(std::u16string_view path)
{
    return path.size() >= 2 && IsLetter(path[0]) && (path[1] == u':' || path[1] == u'|');
}

// Escapes every byte of the UTF-8 form except the unreserved characters and
// the slash.
void AppendEscaped(std::u16string& out, std::u16string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const char ch : QelUtf16ToUtf8(text)) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
            b == '.' || b == '_' || b == '~' || b == '/') {
            out.push_back(char16_t(b));
        } else {
            // A space becomes "%20"; a character of several UTF-8 bytes gets one escape for each
            // byte, so U+00E9 becomes "%C3%A9".
            out.push_back(u'%');
            out.push_back(char16_t(kHex[b >> 4]));
            out.push_back(char16_t(kHex[b & 0xF]));
        }
    }
}

std::u16string Slashes(std::u16string_view text)
{
    std::u16string s(text);
    for (char16_t& c : s)
        if (c == u'\\') c = u'/';
    return s;
}

} // namespace

bool IsFileUri(std::u16string_view text)
{
    return StartsWithNoCase(text, u"file:");
}

// On failure out is left untouched.
bool PercentDecode(std::u16string_view text, std::u16string& out)
{
    if (text.find(u'%') == std::u16string_view::npos) {
        out.assign(text);
        return true;
    }
    const std::string plain = QelUtf16ToUtf8(text);
    // Bytes are gathered first and converted together, because one character may be spread over
    // several escapes.
    std::string bytes;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] != '%') {
            bytes.push_back(plain[i]);
            continue;
        }
        // Both digits must be present: in "a%4" i is 1, and 1 + 2 reaches the size 3, so it is
        // refused.
        if (i + 2 >= plain.size()) return false;
        const int hi = HexValue(plain[i + 1]), lo = HexValue(plain[i + 2]);
        // "%00" is refused too, so no escape can put a terminator into the path.
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
        bytes.push_back(char(hi * 16 + lo));
        i += 2;
    }
    out = QelUtf8ToUtf16(bytes);
    return true;
}

std::u16string FileUriToPath(std::u16string_view uri)
{
    if (!IsFileUri(uri)) return {};
    std::u16string_view rest = uri.substr(5);
    // Cut before decoding, so an escaped "%3F" stays part of the file name.
    const size_t end = rest.find_first_of(u"?#");
    if (end != std::u16string_view::npos) rest = rest.substr(0, end);
    if (rest.substr(0, 2) == u"//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find(u'/');
        const std::u16string_view host = rest.substr(0, slash);
        // The length test turns the prefix match into a full one: "localhost.x" is refused.
        if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, u"localhost"))) return {};
        if (slash == std::u16string_view::npos) return {};
        rest.remove_prefix(slash);
    }
    std::u16string path;
    if (!PercentDecode(rest, path)) return {};
    // "/C:/dir/a" is the Windows path "C:\dir\a".
    if (path.size() >= 3 && path[0] == u'/' && HasDrive(std::u16string_view(path).substr(1))) {
        path.erase(0, 1);
        // Index 1 now holds ':' or '|', and this settles both on ':'.
        path[1] = u':';
        for (char16_t& c : path)
            if (c == u'/') c = u'\\';
    }
    return path;
}

std::u16string PathToFileUri(std::u16string_view path)
{
    std::u16string out;
    if (HasDrive(path)) {
        out = u"file:///";
        out.push_back(path[0]);
        out.push_back(u':');
        AppendEscaped(out, Slashes(path.substr(2)));
    } else if (path.substr(0, 2) == u"\\\\" || path.substr(0, 2) == u"//") {
        out = u"file:";
        AppendEscaped(out, Slashes(path));
    } else if (!path.empty() && path[0] == u'/') {
        out = u"file://";
        AppendEscaped(out, path);
    } else {
        // A relative path gets no scheme, so IsFileUri is false for the result.
        AppendEscaped(out, Slashes(path));
    }
    return out;
}
