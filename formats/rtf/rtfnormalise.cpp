/*
 * Rewrites RTF text in two passes, each reading one string and appending to a new one.
 * RtfRewriteEscapes goes first and leaves braces and backslashes that belong to the text as hex
 * escapes. RtfDropDestinations relies on that: it finds the end of a dropped group by counting
 * plain braces, and an escaped brace of the text would upset the count if the passes changed
 * places. The two IsKept tests decide which pairs and which groups survive.
 */
#include "formats/rtf/rtfnormalise.h"

#include <cstdio>

namespace {

bool RtfStartsWith(std::string_view text, size_t at, std::string_view prefix)
{
    // A position past the end would make substr throw, so it is tested first.
    return at <= text.size() && text.substr(at).starts_with(prefix);
}

int RtfDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

// Lead bytes of code page 932 whose second byte may be a backslash.
bool IsKeptLeadByte(int lead)
{
    return lead == 0x81 || lead == 0x83 || lead == 0x84 || lead == 0x87 || (lead >= 0x89 && lead <= 0x9F) ||
           (lead >= 0xE0 && lead <= 0xEA) || lead == 0xED || lead == 0xEE || lead == 0xFA || lead == 0xFB;
}

bool RtfIsLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool IsKeptPairOrC9(std::string_view at)
{
    return RtfStartsWith(at, 0, "\\'c9\\'f8") || IsKeptRtfPair(at);
}

// Pass 1: line breaks, hex escapes and escaped symbols.
std::string RtfRewriteEscapes(std::string_view in)
{
    std::string out;
    out.reserve(in.size() + in.size() / 8 + 16);
    size_t i = 0;
    while (i < in.size() && (in[i] == ' ' || in[i] == '\t' || in[i] == '\r' || in[i] == '\n'))
        ++i;
    // insideWord holds from a backslash to the blank, line break or hex escape that ends the word,
    // and wordBefore is its value just before the current backslash. In "\b\'41" wordBefore is
    // true at the escape, so "\b A" is written; without the blank the letter would join the word.
    bool insideWord = false;
    bool wordBefore = false;
    bool insideBlipId = false;
    int braces = 0;
    while (i < in.size()) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (RtfStartsWith(in, i, "\\blipuid")) {
            // Starting at 1, the count drops below 0 only at the second unmatched closing brace,
            // so the state outlasts the group of the word itself and ends with the group around
            // it.
            braces = 1;
            insideBlipId = true;
        }
        if (insideBlipId) {
            if (c == '{') ++braces;
            if (c == '}' && --braces < 0) insideBlipId = false;
        }
        const char next = i + 1 < in.size() ? in[i + 1] : '\0';
        if (c == '\\' && next != '\\') {
            wordBefore = insideWord;
            insideWord = true;
        }
        if (c == ' ' || c == '\n') insideWord = false;

        if (c < 0x20) {
            // A run of control characters and spaces.
            size_t end = i + 1;
            while (end < in.size() && static_cast<unsigned char>(in[end]) <= 0x20)
                ++end;
            if (c == '\n' || c == '\r') {
                // The first character decides for the whole run: a line break gives one empty
                // group, which also ends a control word, while a tab gives nothing.
                out += insideBlipId ? " " : "{}";
                insideWord = false;
            }
            i = end;
            continue;
        }
        if (c != '\\') {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (next == '\n') {
            out += "\\par";
            i += 2;
        } else if (next == '\'') {
            insideWord = false;
            if (IsKeptPairOrC9(in.substr(i)) && i + 8 < in.size()) {
                out.append(in.substr(i, 8));
                i += 8;
                continue;
            }
            // Letters beyond f count on, so "g0" gives 16 * 16 + 0 = 256, whose low byte is 0;
            // hence the second test below. Fewer than two characters after the quote give -1.
            const int value = i + 3 < in.size() ? RtfHexByte(in[i + 2], in[i + 3]) : -1;
            // An escape without two letters or digits, or of the byte 0,
            // would end the text: it is skipped.
            if (value <= 0 || (value & 0xFF) == 0) {
                i += i + 3 < in.size() ? 4 : in.size() - i;
                continue;
            }
            const unsigned char byte = static_cast<unsigned char>(value);
            if (wordBefore) out += ' ';
            if (byte == 0x5C || byte == 0x7B || byte == 0x7D) {
                if (i > 0 && static_cast<unsigned char>(in[i - 1]) > 0x20) out += ' ';
                out.append(in.substr(i, 4));
            } else {
                out += static_cast<char>(byte);
            }
            i += 4;
        } else if (next == '\\' || next == '{' || next == '}') {
            char escape[8];
            // "\{" becomes "\'7b", which pass 2 does not count as a brace.
            std::snprintf(escape, sizeof escape, "\\'%02x", static_cast<unsigned char>(next));
            out += escape;
            i += 2;
        } else {
            out += '\\';
            ++i;
        }
    }
    return out;
}

// Pass 2: optional destinations dropped, the shape instructions kept.
std::string RtfDropDestinations(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    size_t j = 0;
    while (j < in.size()) {
        if (!RtfStartsWith(in, j, "{\\*\\")) {
            out += in[j++];
            continue;
        }
        if (IsKeptRtfDestination(in.substr(j))) {
            out += '{';
            // The scan goes on at the word itself, so optional groups nested in the kept one are
            // still tested.
            j += 3;
            continue;
        }
        out += "{}";
        int depth = 1;
        // A group that is not closed takes the rest of the text with it.
        size_t k = j + 2;
        while (k < in.size() && depth > 0) {
            if (in[k] == '{') ++depth;
            if (in[k] == '}') --depth;
            ++k;
        }
        j = k;
    }
    return out;
}

} // namespace

int RtfHexByte(char high, char low)
{
    const int h = RtfDigitValue(high);
    const int l = RtfDigitValue(low);
    return h < 0 || l < 0 ? -1 : h * 16 + l;
}

bool IsKeptRtfPair(std::string_view at)
{
    if (at.size() < 8 || at[0] != '\\' || at[1] != '\'' || at[4] != '\\' || at[5] != '\'') return false;
    if (!RtfIsLowerHex(at[2]) || !RtfIsLowerHex(at[3])) return false;
    const std::string_view second = at.substr(4, 4);
    if (RtfStartsWith(at, 0, "\\'83\\'7d") || RtfStartsWith(at, 0, "\\'97\\'7b")) return true;
    // "\'83\'5c" stays as it is, "\'41\'5c" does not, since 0x41 is no lead byte.
    return second == "\\'5c" && IsKeptLeadByte(RtfHexByte(at[2], at[3]));
}

bool IsKeptRtfDestination(std::string_view at)
{
    if (!RtfStartsWith(at, 0, "{\\*\\")) return false;
    size_t end = 4;
    while (end < at.size() && at[end] != ' ' && at[end] != '\\')
        ++end;
    return at.substr(4, end - 4) == "shpinst";
}

std::string NormaliseRtf(std::string_view text)
{
    return RtfDropDestinations(RtfRewriteEscapes(text));
}
