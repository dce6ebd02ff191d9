/*
 * Wraps HTML in a clipboard header with byte offsets and turns clipboard payloads back into HTML
 * that the rest of the program can use. Outgoing text gets a header of zero offsets first, and the
 * real offsets are then written over the zeros, so positions measured before patching stay right.
 * Incoming payloads can be cut free of their header, converted to UTF-8, given a body element, and
 * searched for the folder of their linked files. The searches compare single bytes with ASCII
 * names, so UTF-16 input has to be converted before them. No state is kept between calls.
 */
#include "formats/html/html/cfhtml.h"

#include "platform/base/convert.h"
#include "platform/win/clipboard.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace {

// Writes the ten digits behind the line's name.
bool CfHtmlPatchLine(std::string& text, std::string_view name, size_t value)
{
    // The first match is taken, so the header has to stand in front of any document text that
    // contains the same word.
    const size_t line = text.find(name);
    // Ten characters must exist behind the name, and the value must survive the cast to unsigned,
    // whose largest value also has ten digits.
    if (line == std::string::npos || line + name.size() + 10 > text.size() || value > 4294967295u)
        return false;
    char digits[11];
    std::snprintf(digits, sizeof digits, "%010u", unsigned(value));
    text.replace(line + name.size(), 10, digits, 10);
    return true;
}

// Replaces start and end markers pair by pair, left to right. Each replacement must be as long as
// what it replaces, because the next search position is computed from the old marker's length.
void CfHtmlReplacePairs(std::string& text, std::string_view start, std::string_view startBy,
                        std::string_view end, std::string_view endBy)
{
    size_t at = text.find(start);
    while (at != std::string::npos) {
        text.replace(at, start.size(), startBy);
        const size_t close = text.find(end, at + start.size());
        if (close == std::string::npos) return;
        text.replace(close, end.size(), endBy);
        at = text.find(start, close + end.size());
    }
}

} // namespace

std::string CfHtmlBlankHeader()
{
    return "Version:1.0\r\n"
           "StartHTML:0000000000\r\n"
           "EndHTML:0000000000\r\n"
           "StartFragment:0000000000\r\n"
           "EndFragment:0000000000\r\n";
}

bool PatchCfHtmlOffsets(std::string& text)
{
    const size_t html = text.find("<html");
    const size_t fragmentStart = text.find("<!--StartFrag");
    const size_t fragmentEnd = text.find("<!--EndFrag");
    if (html == std::string::npos || fragmentStart == std::string::npos || fragmentEnd == std::string::npos)
        return false;
    // The patches go into a copy, so a failure at the third or fourth line does not leave the
    // caller with a half-patched header.
    std::string patched = text;
    // Each patch swaps ten digits for ten, so the size and the marker positions hold throughout. A
    // document that begins with "<html" directly behind the 105-byte header gets
    // "StartHTML:0000000105".
    if (!CfHtmlPatchLine(patched, "StartHTML:", html) ||
        !CfHtmlPatchLine(patched, "EndHTML:", patched.size()) ||
        !CfHtmlPatchLine(patched, "StartFragment:", fragmentStart) ||
        !CfHtmlPatchLine(patched, "EndFragment:", fragmentEnd))
        return false;
    text.swap(patched);
    return true;
}

bool WrapCfHtml(const std::string& html, std::string& out)
{
    std::string text = CfHtmlBlankHeader() + html;
    if (!PatchCfHtmlOffsets(text)) return false;
    out.swap(text);
    return true;
}

void FixConditionalComments(std::string& text)
{
    CfHtmlReplacePairs(text, "<!--[if !vml]>", "  <![if !vml]>", "<![endif]-->", "<![endif]>  ");
    CfHtmlReplacePairs(text, "<!--[if !supportEmptyParas]>", "  <![if !supportEmptyParas]>", "<![endif]-->",
                       "<![endif]>  ");
}

// The view points into the caller's text and is valid only as long as that text. A start of 0
// stands for "no header" and gives the whole text.
std::string_view CfHtmlDocumentView(std::string_view text)
{
    const size_t start = CfHtmlDocumentStart(text);
    return start ? text.substr(start) : text;
}

std::string CfHtmlDocument(const std::string& text)
{
    const std::string_view document = CfHtmlDocumentView(text);
    // The view runs to the end of the text, so equal sizes mean nothing was cut off.
    return document.size() == text.size() ? text : std::string(document);
}

namespace {

// Case-insensitive search for an ASCII needle.
size_t FindNoCase(std::string_view text, std::string_view needle, size_t from = 0)
{
    if (needle.empty() || text.size() < needle.size()) return std::string::npos;
    for (size_t at = from; at + needle.size() <= text.size(); ++at) {
        size_t k = 0;
        // The casts matter: std::tolower is undefined for negative values, which UTF-8 bytes
        // become where char is signed.
        while (k < needle.size() && std::tolower(static_cast<unsigned char>(text[at + k])) ==
                                        std::tolower(static_cast<unsigned char>(needle[k])))
            ++k;
        if (k == needle.size()) return at;
    }
    return std::string::npos;
}

// A start tag of that name at `at` (the name followed by a blank, ">" or "/").
bool IsTagAt(std::string_view text, size_t at, std::string_view name)
{
    const size_t end = at + 1 + name.size();
    if (end > text.size()) return false;
    // A name that ends the text counts as a tag too, so callers must still check that a ">"
    // follows.
    if (end == text.size()) return true;
    const char next = text[end];
    return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

// Matches whose name merely begins with the wanted one are passed over: a search for "head" skips
// "<header>".
size_t FindStartTag(std::string_view text, std::string_view name, size_t from = 0)
{
    const std::string open = "<" + std::string(name);
    for (size_t at = FindNoCase(text, open, from); at != std::string::npos;
         at = FindNoCase(text, open, at + 1))
        if (IsTagAt(text, at, name)) return at;
    return std::string::npos;
}

} // namespace

std::string HtmlPayloadUtf8(std::string bytes)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return bytes.substr(3);
    bool little = true;
    size_t start = 0;
    if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        start = 2;
    } else if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
        start = 2;
        // Without a byte-order mark, "<" followed by a zero byte and another zero at index 3 is
        // taken as little-endian UTF-16. Anything else is returned unchanged.
        little = false;
    } else if (!(bytes.size() >= 4 && bytes[0] == '<' && bytes[1] == 0 && bytes[3] == 0)) {
        return bytes;
    }
    std::string out;
    out.reserve(bytes.size() / 2);
    const auto unit = [&](size_t i) -> char32_t {
        return little ? char32_t(byte(i) | (byte(i + 1) << 8)) : char32_t((byte(i) << 8) | byte(i + 1));
    };
    // Appends one code point as one to four UTF-8 bytes; U+00E9 becomes C3 A9.
    const auto put = [&](char32_t c) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    };
    // Takes whole two-byte units only; an odd byte at the end is dropped.
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c == 0) break; // the clipboard's terminator
        // The size test makes sure a complete second unit can be read. A high surrogate in the
        // last unit fails it and becomes U+FFFD in the branch below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step over the low
                // unit keeps it from being decoded again.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                // Only the lone high surrogate is replaced; the unit after it is decoded on its
                // own in the next round.
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        put(c);
    }
    return out;
}

std::string HtmlWithBody(std::string html)
{
    if (FindStartTag(html, "body") != std::string::npos) return html;
    const size_t htmlTag = FindStartTag(html, "html");
    // The wrapped text is made in one buffer of its final size: a paste's
    // payload runs to megabytes, and a string grown by appending would hold
    // twice its size for the rest of the paste.
    const auto joined = [](std::initializer_list<std::string_view> parts) {
        size_t size = 0;
        for (std::string_view part : parts)
            size += part.size();
        std::string out;
        out.reserve(size);
        for (std::string_view part : parts)
            out.append(part);
        return out;
    };
    // The pieces passed to joined are views into html, so html must stay unmodified until the
    // result is built.
    const std::string_view text(html);
    if (htmlTag == std::string::npos) return joined({"<html><body>", text, "</body></html>"});
    size_t bodyStart = std::string::npos;
    const size_t headEnd = FindNoCase(html, "</head>", htmlTag);
    if (headEnd != std::string::npos) {
        // 7 is the length of "</head>".
        bodyStart = headEnd + 7;
    } else {
        const size_t close = html.find('>', htmlTag);
        bodyStart = close == std::string::npos ? html.size() : close + 1;
        // A head without its end tag: the body starts behind the head's
        // last element of its own kind.
        if (FindStartTag(html, "head", htmlTag) != std::string::npos) {
            // Each search starts at the bodyStart reached so far, so the kinds may come in any
            // order in the text. In "<html><head><title>A</title>Hi" bodyStart moves from 6 to 28,
            // and the body wraps "Hi". The name "head" covers a head with none of the other
            // elements.
            for (std::string_view name : {"meta", "title", "style", "link", "head"}) {
                for (size_t at = FindStartTag(html, name, bodyStart); at != std::string::npos;
                     at = FindStartTag(html, name, at + 1)) {
                    size_t end = html.find('>', at);
                    if (end == std::string::npos) break;
                    // The text of these two belongs to the head, so the body must start behind
                    // their end tag. If there is none, only the start tag is passed.
                    if (name == "title" || name == "style") {
                        const size_t closing = FindNoCase(html, "</" + std::string(name), end);
                        if (closing != std::string::npos) end = html.find('>', closing);
                        if (end == std::string::npos) break;
                    }
                    bodyStart = std::max(bodyStart, end + 1);
                }
            }
        }
    }
    // Searching from bodyStart keeps the length htmlEnd - bodyStart from going below zero. The
    // body is closed before the html end tag, or at the end of the text without one.
    const size_t htmlEnd = FindNoCase(html, "</html", bodyStart);
    if (htmlEnd == std::string::npos)
        return joined({text.substr(0, bodyStart), "<body>", text.substr(bodyStart), "</body>"});
    return joined({text.substr(0, bodyStart), "<body>", text.substr(bodyStart, htmlEnd - bodyStart),
                   "</body>", text.substr(htmlEnd)});
}

std::u16string HtmlPayloadFolder(std::string_view html)
{
    for (size_t at = FindStartTag(html, "link"); at != std::string::npos;
         at = FindStartTag(html, "link", at + 1)) {
        const size_t end = html.find('>', at);
        if (end == std::string::npos) return {};
        const std::string_view tag = html.substr(at, end - at);
        // Links of other kinds, and file lists without an href, are passed over. The first one
        // with an href decides the result, even if its path is refused.
        if (FindNoCase(tag, "file-list") == std::string::npos) continue;
        const size_t href = FindNoCase(tag, "href=");
        if (href == std::string::npos) continue;
        size_t from = href + 5;
        char quote = 0;
        if (from < tag.size() && (tag[from] == '"' || tag[from] == '\'')) quote = tag[from++];
        size_t to = from;
        // A quoted value runs to the matching quote and may contain blanks; an unquoted one ends
        // at a blank or the tag's end.
        while (to < tag.size() && (quote ? tag[to] != quote : tag[to] != ' ' && tag[to] != '\t'))
            ++to;
        std::string_view url = tag.substr(from, to - from);
        if (FindNoCase(url, "file://") == 0) {
            url.remove_prefix(7);
            if (FindNoCase(url, "localhost/") == 0) url.remove_prefix(9);
        }
        // Only a local absolute path; escapes decoded, no "..".
        std::string path;
        for (size_t i = 0; i < url.size(); ++i) {
            // A "%" without two hex digits behind it is kept as an ordinary character.
            if (url[i] == '%' && i + 2 < url.size() &&
                std::isxdigit(static_cast<unsigned char>(url[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(url[i + 2]))) {
                const char hex[3] = {url[i + 1], url[i + 2], 0};
                const char c = char(std::strtol(hex, nullptr, 16));
                if (c == 0) return {};
                path.push_back(c);
                i += 2;
            } else {
                path.push_back(url[i]);
            }
        }
        // Checked after decoding, so that "/a/%2E%2E/b" is refused just like "/a/../b".
        if (path.empty() || path.front() != '/' || path.starts_with("//") ||
            path.find("/../") != std::string::npos || path.ends_with("/.."))
            return {};
        const size_t slash = path.rfind('/');
        // Drops the file name: "/tmp/x/list.xml" gives "/tmp/x". For a file directly in the root
        // the slash itself is kept, as the result would otherwise be empty and read as "no
        // folder".
        return QelUtf8ToUtf16(path.substr(0, slash == 0 ? 1 : slash));
    }
    return {};
}
