/*
 * Copies text byte by byte in a single pass, replacing what XML or the flags call for, so inserted
 * entities are not escaped again. Bytes EF and ED are looked at first, as only they can begin a
 * sequence that ForbiddenThreeByteUnit reports. In the switch, continue means that an escape was
 * written, while break leads to the plain copy at the loop's end.
 */
#include "foundation/text/xmlescape.h"

#include <cstdio>

namespace {

// The code point of a three-byte UTF-8 sequence at text[at] that XML 1.0
// does not allow as a character (U+FFFE, U+FFFF, or a surrogate code unit
// written on its own), else 0.
unsigned ForbiddenThreeByteUnit(std::string_view text, size_t at)
{
    // A sequence cut off by the end of the text is not reported; its bytes are copied singly.
    if (at + 2 >= text.size()) return 0;
    const auto b0 = static_cast<unsigned char>(text[at]), b1 = static_cast<unsigned char>(text[at + 1]),
               b2 = static_cast<unsigned char>(text[at + 2]);
    if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return 0;
    // EF BF BE gives 0xF000 + 0xFC0 + 0x3E = 0xFFFE; ED A0 80 gives 0xD000 + 0x800 = 0xD800.
    const unsigned unit = (unsigned(b0 & 0x0F) << 12) | (unsigned(b1 & 0x3F) << 6) | unsigned(b2 & 0x3F);
    if (b0 == 0xEF && (unit == 0xFFFE || unit == 0xFFFF)) return unit;
    if (b0 == 0xED && unit >= 0xD800 && unit <= 0xDFFF) return unit;
    return 0;
}

} // namespace

void AppendXmlEscaped(std::string& out, std::string_view text, XmlEscapeFlags flags)
{
    for (size_t at = 0; at < text.size(); ++at) {
        const char ch = text[at];
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c == 0xEF || c == 0xED) && (flags & kXmlEscapeControls)) {
            if (const unsigned unit = ForbiddenThreeByteUnit(text, at)) {
                // "_xFFFE_" and its terminating zero fill the eight bytes exactly.
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "_x%04X_", unit);
                out += buffer;
                // With the loop's own step this passes all three bytes.
                at += 2;
                continue;
            }
        }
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
            // The unsigned c matters: as negative chars, bytes from 0x80 up would pass this test.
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
    // A lower bound, since each escape is longer than what it replaces.
    out.reserve(text.size());
    AppendXmlEscaped(out, text, flags);
    return out;
}
