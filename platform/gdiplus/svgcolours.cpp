// The colours of an SVG document passed through a colour map, written back
// as SVG text: presentation attributes, style attributes and style sheets.
// The document is parsed without expanding its references and written back
// without escaping, so that everything but the colours stays as written.
#include "platform/gdiplus/internal.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace Qel::Gdiplus {

namespace {

struct SvgNamedColour
{
    const char* name;
    uint32_t rgb;
};

// The colour keywords of CSS, sorted by name.
constexpr SvgNamedColour kSvgNamedColours[] = {{"aliceblue", 0xF0F8FF},
                                               {"antiquewhite", 0xFAEBD7},
                                               {"aqua", 0x00FFFF},
                                               {"aquamarine", 0x7FFFD4},
                                               {"azure", 0xF0FFFF},
                                               {"beige", 0xF5F5DC},
                                               {"bisque", 0xFFE4C4},
                                               {"black", 0x000000},
                                               {"blanchedalmond", 0xFFEBCD},
                                               {"blue", 0x0000FF},
                                               {"blueviolet", 0x8A2BE2},
                                               {"brown", 0xA52A2A},
                                               {"burlywood", 0xDEB887},
                                               {"cadetblue", 0x5F9EA0},
                                               {"chartreuse", 0x7FFF00},
                                               {"chocolate", 0xD2691E},
                                               {"coral", 0xFF7F50},
                                               {"cornflowerblue", 0x6495ED},
                                               {"cornsilk", 0xFFF8DC},
                                               {"crimson", 0xDC143C},
                                               {"cyan", 0x00FFFF},
                                               {"darkblue", 0x00008B},
                                               {"darkcyan", 0x008B8B},
                                               {"darkgoldenrod", 0xB8860B},
                                               {"darkgray", 0xA9A9A9},
                                               {"darkgreen", 0x006400},
                                               {"darkgrey", 0xA9A9A9},
                                               {"darkkhaki", 0xBDB76B},
                                               {"darkmagenta", 0x8B008B},
                                               {"darkolivegreen", 0x556B2F},
                                               {"darkorange", 0xFF8C00},
                                               {"darkorchid", 0x9932CC},
                                               {"darkred", 0x8B0000},
                                               {"darksalmon", 0xE9967A},
                                               {"darkseagreen", 0x8FBC8F},
                                               {"darkslateblue", 0x483D8B},
                                               {"darkslategray", 0x2F4F4F},
                                               {"darkslategrey", 0x2F4F4F},
                                               {"darkturquoise", 0x00CED1},
                                               {"darkviolet", 0x9400D3},
                                               {"deeppink", 0xFF1493},
                                               {"deepskyblue", 0x00BFFF},
                                               {"dimgray", 0x696969},
                                               {"dimgrey", 0x696969},
                                               {"dodgerblue", 0x1E90FF},
                                               {"firebrick", 0xB22222},
                                               {"floralwhite", 0xFFFAF0},
                                               {"forestgreen", 0x228B22},
                                               {"fuchsia", 0xFF00FF},
                                               {"gainsboro", 0xDCDCDC},
                                               {"ghostwhite", 0xF8F8FF},
                                               {"gold", 0xFFD700},
                                               {"goldenrod", 0xDAA520},
                                               {"gray", 0x808080},
                                               {"green", 0x008000},
                                               {"greenyellow", 0xADFF2F},
                                               {"grey", 0x808080},
                                               {"honeydew", 0xF0FFF0},
                                               {"hotpink", 0xFF69B4},
                                               {"indianred", 0xCD5C5C},
                                               {"indigo", 0x4B0082},
                                               {"ivory", 0xFFFFF0},
                                               {"khaki", 0xF0E68C},
                                               {"lavender", 0xE6E6FA},
                                               {"lavenderblush", 0xFFF0F5},
                                               {"lawngreen", 0x7CFC00},
                                               {"lemonchiffon", 0xFFFACD},
                                               {"lightblue", 0xADD8E6},
                                               {"lightcoral", 0xF08080},
                                               {"lightcyan", 0xE0FFFF},
                                               {"lightgoldenrodyellow", 0xFAFAD2},
                                               {"lightgray", 0xD3D3D3},
                                               {"lightgreen", 0x90EE90},
                                               {"lightgrey", 0xD3D3D3},
                                               {"lightpink", 0xFFB6C1},
                                               {"lightsalmon", 0xFFA07A},
                                               {"lightseagreen", 0x20B2AA},
                                               {"lightskyblue", 0x87CEFA},
                                               {"lightslategray", 0x778899},
                                               {"lightslategrey", 0x778899},
                                               {"lightsteelblue", 0xB0C4DE},
                                               {"lightyellow", 0xFFFFE0},
                                               {"lime", 0x00FF00},
                                               {"limegreen", 0x32CD32},
                                               {"linen", 0xFAF0E6},
                                               {"magenta", 0xFF00FF},
                                               {"maroon", 0x800000},
                                               {"mediumaquamarine", 0x66CDAA},
                                               {"mediumblue", 0x0000CD},
                                               {"mediumorchid", 0xBA55D3},
                                               {"mediumpurple", 0x9370DB},
                                               {"mediumseagreen", 0x3CB371},
                                               {"mediumslateblue", 0x7B68EE},
                                               {"mediumspringgreen", 0x00FA9A},
                                               {"mediumturquoise", 0x48D1CC},
                                               {"mediumvioletred", 0xC71585},
                                               {"midnightblue", 0x191970},
                                               {"mintcream", 0xF5FFFA},
                                               {"mistyrose", 0xFFE4E1},
                                               {"moccasin", 0xFFE4B5},
                                               {"navajowhite", 0xFFDEAD},
                                               {"navy", 0x000080},
                                               {"oldlace", 0xFDF5E6},
                                               {"olive", 0x808000},
                                               {"olivedrab", 0x6B8E23},
                                               {"orange", 0xFFA500},
                                               {"orangered", 0xFF4500},
                                               {"orchid", 0xDA70D6},
                                               {"palegoldenrod", 0xEEE8AA},
                                               {"palegreen", 0x98FB98},
                                               {"paleturquoise", 0xAFEEEE},
                                               {"palevioletred", 0xDB7093},
                                               {"papayawhip", 0xFFEFD5},
                                               {"peachpuff", 0xFFDAB9},
                                               {"peru", 0xCD853F},
                                               {"pink", 0xFFC0CB},
                                               {"plum", 0xDDA0DD},
                                               {"powderblue", 0xB0E0E6},
                                               {"purple", 0x800080},
                                               {"rebeccapurple", 0x663399},
                                               {"red", 0xFF0000},
                                               {"rosybrown", 0xBC8F8F},
                                               {"royalblue", 0x4169E1},
                                               {"saddlebrown", 0x8B4513},
                                               {"salmon", 0xFA8072},
                                               {"sandybrown", 0xF4A460},
                                               {"seagreen", 0x2E8B57},
                                               {"seashell", 0xFFF5EE},
                                               {"sienna", 0xA0522D},
                                               {"silver", 0xC0C0C0},
                                               {"skyblue", 0x87CEEB},
                                               {"slateblue", 0x6A5ACD},
                                               {"slategray", 0x708090},
                                               {"slategrey", 0x708090},
                                               {"snow", 0xFFFAFA},
                                               {"springgreen", 0x00FF7F},
                                               {"steelblue", 0x4682B4},
                                               {"tan", 0xD2B48C},
                                               {"teal", 0x008080},
                                               {"thistle", 0xD8BFD8},
                                               {"tomato", 0xFF6347},
                                               {"turquoise", 0x40E0D0},
                                               {"violet", 0xEE82EE},
                                               {"wheat", 0xF5DEB3},
                                               {"white", 0xFFFFFF},
                                               {"whitesmoke", 0xF5F5F5},
                                               {"yellow", 0xFFFF00},
                                               {"yellowgreen", 0x9ACD32}};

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
            const SvgNamedColour* named = nullptr;
            for (const SvgNamedColour& entry : kSvgNamedColours)
                if (SvgSameWord(word, entry.name)) named = &entry;
            if (named)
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
