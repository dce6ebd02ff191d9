#include "foundation/text/xmlescape.h"

#include <cstdio>

void AppendXmlEscaped(std::string& out, std::string_view text, XmlEscapeFlags flags)
{
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            if (flags & kXmlEscapeQuote) {
                out += "&quot;";
                continue;
            }
            break;
        case '\'':
            if (flags & kXmlEscapeApostrophe) {
                out += "&apos;";
                continue;
            }
            break;
        case '\n':
        case '\t':
            if (flags & kXmlEscapeBreaks) {
                out += c == '\n' ? "&#xA;" : "&#x9;";
                continue;
            }
            break;
        case '\r':
            if (flags & kXmlEscapeControls) {
                out += "&#xD;";
                continue;
            }
            break;
        default:
            if (c < 0x20 && (flags & kXmlEscapeControls)) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "_x%04X_", c);
                out += buffer;
                continue;
            }
            break;
        }
        out += ch;
    }
}

std::string XmlEscaped(std::string_view text, XmlEscapeFlags flags)
{
    std::string out;
    out.reserve(text.size());
    AppendXmlEscaped(out, text, flags);
    return out;
}
