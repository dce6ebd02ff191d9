// The colours of an SVG document passed through a colour map, written back
// as SVG text: presentation attributes, style attributes and style sheets.
// The document is parsed without expanding its references and written back
// without escaping, so that everything but the colours stays as written.
#include "platform/base/csscolours.h"
#include "platform/gdiplus/internal.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace Qel::Gdiplus {

namespace {

char SvgLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool SvgSameWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return SvgLower(x) == SvgLower(y); });
}

bool SvgNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

int SvgHexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = SvgLower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool SvgColourProperty(std::string_view name)
{
    for (const char* p : {"fill", "stroke", "stop-color", "flood-color", "lighting-color", "color"})
        if (SvgSameWord(name, p)) return true;
    return false;
}

std::string_view SvgTrim(std::string_view s)
{
    while (!s.empty() && std::strchr(" \t\r\n\f", s.front()))
        s.remove_prefix(1);
    while (!s.empty() && std::strchr(" \t\r\n\f", s.back()))
        s.remove_suffix(1);
    return s;
}

// A colour written for SVG: #rrggbb when opaque, rgba() otherwise.
void SvgWriteColour(ARGB c, std::string& out)
{
    char text[48];
    const unsigned a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    if (a == 255)
        std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
    else
        std::snprintf(text, sizeof text, "rgba(%u,%u,%u,%.4g)", r, g, b, a / 255.0);
    out += text;
}

// The arguments of rgb() or rgba(): three numbers or percentages, and an
// alpha, separated by commas, blanks or a slash; false when they are not.
bool SvgParseRgb(std::string_view args, ARGB& colour)
{
    double values[4] = {0, 0, 0, 1};
    int count = 0;
    size_t i = 0;
    while (i < args.size()) {
        const char c = args[i];
        if (std::strchr(" \t\r\n\f,/", c)) {
            ++i;
            continue;
        }
        if (count == 4) return false;
        size_t end = i;
        while (end < args.size() && !std::strchr(" \t\r\n\f,/%", args[end]))
            ++end;
        const std::string number(args.substr(i, end - i));
        char* stop = nullptr;
        double v = std::strtod(number.c_str(), &stop);
        if (number.empty() || stop != number.c_str() + number.size() || !(v == v)) return false;
        const bool percent = end < args.size() && args[end] == '%';
        if (percent) {
            v = count < 3 ? v * 255 / 100 : v / 100;
            ++end;
        }
        values[count++] = v;
        i = end;
    }
    if (count < 3) return false;
    auto byte = [](double v) { return uint32_t(std::clamp(v, 0.0, 255.0) + 0.5); };
    colour = byte(values[3] * 255) << 24 | byte(values[0]) << 16 | byte(values[1]) << 8 | byte(values[2]);
    return true;
}

// A colour property's value with each colour in it mapped (a paint's
// fallback colour after url() included); what is not a colour stays.
std::string SvgMapValue(std::string_view value, ARGB (*map)(ARGB))
{
    std::string out;
    out.reserve(value.size() + 8);
    size_t i = 0;
    while (i < value.size()) {
        const char c = value[i];
        if (c == '#') {
            size_t end = i + 1;
            while (end < value.size() && SvgNameChar(value[end]))
                ++end;
            const std::string_view hex = value.substr(i + 1, end - i - 1);
            const size_t n = hex.size();
            const bool digits =
                std::all_of(hex.begin(), hex.end(), [](char h) { return SvgHexDigit(h) >= 0; });
            if (digits && (n == 3 || n == 4 || n == 6 || n == 8)) {
                uint32_t ch[4] = {0, 0, 0, 255};
                const size_t per = n <= 4 ? 1 : 2;
                for (size_t k = 0; k < n / per; ++k) {
                    const int hi = SvgHexDigit(hex[k * per]);
                    const int lo = per == 2 ? SvgHexDigit(hex[k * per + 1]) : hi;
                    ch[k] = uint32_t(hi * 16 + lo);
                }
                SvgWriteColour(map(ch[3] << 24 | ch[0] << 16 | ch[1] << 8 | ch[2]), out);
            } else {
                out += value.substr(i, end - i);
            }
            i = end;
            continue;
        }
        if (SvgNameChar(c) && !(c >= '0' && c <= '9') && c != '-') {
            size_t end = i;
            while (end < value.size() && SvgNameChar(value[end]))
                ++end;
            const std::string_view word = value.substr(i, end - i);
            if (end < value.size() && value[end] == '(') {
                const size_t close = value.find(')', end);
                const size_t stop = close == std::string_view::npos ? value.size() : close + 1;
                ARGB colour = 0;
                if ((SvgSameWord(word, "rgb") || SvgSameWord(word, "rgba")) &&
                    close != std::string_view::npos &&
                    SvgParseRgb(value.substr(end + 1, close - end - 1), colour))
                    SvgWriteColour(map(colour), out);
                else
                    out += value.substr(i, stop - i); // url(#id) and others as they are
                i = stop;
                continue;
            }
            if (const QelCssColourKeyword* named = QelFindCssColourKeyword(word))
                SvgWriteColour(map(0xFF000000u | named->rgb), out);
            else
                out += word;
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Declarations (a style attribute, or a block of a style sheet) with the
// values of the colour properties mapped.
std::string SvgMapDeclarations(std::string_view text, ARGB (*map)(ARGB))
{
    std::string out;
    out.reserve(text.size() + 8);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view declaration = text.substr(start, end - start);
        const size_t colon = declaration.find(':');
        if (colon != std::string_view::npos && SvgColourProperty(SvgTrim(declaration.substr(0, colon)))) {
            out += declaration.substr(0, colon + 1);
            out += SvgMapValue(declaration.substr(colon + 1), map);
        } else {
            out += declaration;
        }
        if (end < text.size()) out += ';';
        start = end + 1;
    }
    return out;
}

// A style sheet with the declarations of its rules mapped: the text between
// a brace that opens and the next that closes; selectors stay.
std::string SvgMapStyleSheet(std::string_view text, ARGB (*map)(ARGB))
{
    std::string out;
    out.reserve(text.size() + 8);
    size_t copied = 0, open = std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            open = i;
        } else if (text[i] == '}' && open != std::string_view::npos) {
            out += text.substr(copied, open + 1 - copied);
            out += SvgMapDeclarations(text.substr(open + 1, i - open - 1), map);
            copied = i;
            open = std::string_view::npos;
        }
    }
    out += text.substr(copied);
    return out;
}

std::string_view SvgLocalName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

} // namespace

bool RecolourSvg(const BYTE* data, size_t size, ARGB (*map)(ARGB), std::string& out)
{
    if (!data || !map) return false;
    pugi::xml_document doc;
    // References are kept as written (and written back unescaped), CDATA,
    // comments, processing instructions and the document type as they are.
    const unsigned options = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi |
                             pugi::parse_declaration | pugi::parse_doctype | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result parsed = doc.load_buffer(data, size, options);
    if (!parsed) return false;
    // Every element, in document order, without recursion.
    pugi::xml_node node = doc.first_child();
    while (node) {
        if (node.type() == pugi::node_element) {
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
                const std::string_view name = a.name();
                if (SvgColourProperty(name))
                    a.set_value(SvgMapValue(a.value(), map).c_str());
                else if (name == "style")
                    a.set_value(SvgMapDeclarations(a.value(), map).c_str());
            }
            if (SvgLocalName(node.name()) == "style")
                for (pugi::xml_node text = node.first_child(); text; text = text.next_sibling())
                    if (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata)
                        text.set_value(SvgMapStyleSheet(text.value(), map).c_str());
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node) node = node.next_sibling();
    }
    struct Writer : pugi::xml_writer
    {
        std::string* text;
        void write(const void* bytes, size_t n) override { text->append(static_cast<const char*>(bytes), n); }
    } writer;
    out.clear();
    writer.text = &out;
    doc.save(writer, "", pugi::format_raw | pugi::format_no_escapes | pugi::format_no_declaration,
             parsed.encoding);
    return true;
}

} // namespace Qel::Gdiplus
