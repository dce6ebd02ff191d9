// The colours of an SVG document passed through a colour map, written back
// as SVG text: presentation attributes, style attributes and style sheets.
// The document is read as an XML reader reads it (character references and
// the entities its document type declares resolved, attribute values
// normalised) and written back escaped, so that it means what it meant with
// only its colours changed. A document whose colours cannot all be found in
// its text (pictures inside it, attribute defaults of its document type, a
// colour form the map does not know) is not rewritten: its caller maps its
// pixels instead.
#include "platform/base/csscolours.h"
#include "platform/gdiplus/internal.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

int SvgHexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = SvgLower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool SvgSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

std::string_view SvgTrim(std::string_view s)
{
    while (!s.empty() && SvgSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && SvgSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

void SvgAppendUtf8(uint32_t cp, std::string& out)
{
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// ---- CSS values ----

// A CSS name (an identifier, or what follows '#') from i on, its escapes
// resolved ("\72 ed" is "red"); i moves past it.
std::string SvgReadCssName(std::string_view text, size_t& i)
{
    std::string name;
    while (i < text.size()) {
        const char c = text[i];
        if (SvgNameChar(c)) {
            name += c;
            ++i;
        } else if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n' && text[i + 1] != '\r' &&
                   text[i + 1] != '\f') {
            ++i;
            if (SvgHexDigit(text[i]) >= 0) {
                uint32_t cp = 0;
                for (int n = 0; n < 6 && i < text.size() && SvgHexDigit(text[i]) >= 0; ++n, ++i)
                    cp = cp * 16 + uint32_t(SvgHexDigit(text[i]));
                if (i < text.size() && SvgSpace(text[i])) {
                    // One blank ends the escape ("\r\n" counting as one).
                    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                    ++i;
                }
                SvgAppendUtf8(cp, name);
            } else {
                name += text[i++];
            }
        } else {
            break;
        }
    }
    return name;
}

bool SvgStartsCssName(std::string_view text, size_t i)
{
    const char c = text[i];
    if (c == '\\') return i + 1 < text.size() && text[i + 1] != '\n';
    if (c == '-')
        return i + 1 < text.size() && (SvgNameChar(text[i + 1]) || text[i + 1] == '\\') &&
               !(text[i + 1] >= '0' && text[i + 1] <= '9');
    return SvgNameChar(c) && !(c >= '0' && c <= '9');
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

// The arguments of a colour function: numbers, each with its unit ('%',
// an angle's unit or none), separated by commas, blanks or a slash; false
// when they are not, or more than four.
struct SvgArgument
{
    double value = 0;
    std::string unit; // lower case
};

bool SvgParseArguments(std::string_view args, std::vector<SvgArgument>& out)
{
    size_t i = 0;
    while (i < args.size()) {
        const char c = args[i];
        if (SvgSpace(c) || c == ',' || c == '/') {
            ++i;
            continue;
        }
        if (out.size() == 4) return false;
        size_t end = i;
        if (end < args.size() && (args[end] == '+' || args[end] == '-')) ++end;
        while (end < args.size() && ((args[end] >= '0' && args[end] <= '9') || args[end] == '.'))
            ++end;
        if (end + 1 < args.size() && (args[end] == 'e' || args[end] == 'E') &&
            ((args[end + 1] >= '0' && args[end + 1] <= '9') || args[end + 1] == '-' ||
             args[end + 1] == '+')) {
            end += 2;
            while (end < args.size() && args[end] >= '0' && args[end] <= '9')
                ++end;
        }
        const std::string number(args.substr(i, end - i));
        char* stop = nullptr;
        const double v = std::strtod(number.c_str(), &stop);
        if (number.empty() || stop != number.c_str() + number.size() || !std::isfinite(v)) return false;
        SvgArgument a;
        a.value = v;
        if (end < args.size() && args[end] == '%') {
            a.unit = "%";
            ++end;
        } else {
            while (end < args.size() &&
                   ((args[end] >= 'a' && args[end] <= 'z') || (args[end] >= 'A' && args[end] <= 'Z')))
                a.unit += SvgLower(args[end++]);
        }
        out.push_back(a);
        i = end;
    }
    return true;
}

uint32_t SvgByte(double v)
{
    return uint32_t(std::clamp(v, 0.0, 255.0) + 0.5);
}

// An alpha argument: a number from 0 to 1 or a percentage.
bool SvgAlpha(const std::vector<SvgArgument>& args, size_t at, double& alpha)
{
    alpha = 1;
    if (args.size() <= at) return true;
    const SvgArgument& a = args[at];
    if (a.unit == "%")
        alpha = a.value / 100;
    else if (a.unit.empty())
        alpha = a.value;
    else
        return false;
    alpha = std::clamp(alpha, 0.0, 1.0);
    return true;
}

// A hue in degrees, from a number or an angle.
bool SvgHue(const SvgArgument& a, double& degrees)
{
    if (a.unit.empty() || a.unit == "deg")
        degrees = a.value;
    else if (a.unit == "rad")
        degrees = a.value * 180 / 3.14159265358979323846;
    else if (a.unit == "grad")
        degrees = a.value * 0.9;
    else if (a.unit == "turn")
        degrees = a.value * 360;
    else
        return false;
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0) degrees += 360;
    return true;
}

// A share from 0 to 1: a percentage (or, in the newer form, a number of them).
bool SvgShare(const SvgArgument& a, double& share)
{
    if (a.unit != "%" && !a.unit.empty()) return false;
    share = std::clamp(a.value / 100, 0.0, 1.0);
    return true;
}

// The red, green and blue (0 to 1) of a hue with lightness and saturation.
void SvgHslToRgb(double h, double s, double l, double rgb[3])
{
    for (int n = 0; n < 3; ++n) {
        const double k = std::fmod((n == 0 ? 0 : n == 1 ? 8 : 4) + h / 30, 12.0);
        const double a = s * std::min(l, 1 - l);
        rgb[n] = l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    }
}

// A colour function's value: rgb(), rgba(), hsl(), hsla() and hwb().
// False for another function or arguments it does not take.
bool SvgFunctionColour(std::string_view name, std::string_view argsText, ARGB& colour)
{
    std::vector<SvgArgument> args;
    if (!SvgParseArguments(argsText, args) || args.size() < 3) return false;
    double alpha = 1;
    if (!SvgAlpha(args, 3, alpha)) return false;
    double rgb[3] = {0, 0, 0};
    if (SvgSameWord(name, "rgb") || SvgSameWord(name, "rgba")) {
        for (int n = 0; n < 3; ++n) {
            if (args[n].unit == "%")
                rgb[n] = args[n].value / 100;
            else if (args[n].unit.empty())
                rgb[n] = args[n].value / 255;
            else
                return false;
        }
    } else if (SvgSameWord(name, "hsl") || SvgSameWord(name, "hsla")) {
        double h = 0, sat = 0, light = 0;
        if (!SvgHue(args[0], h) || !SvgShare(args[1], sat) || !SvgShare(args[2], light)) return false;
        SvgHslToRgb(h, sat, light, rgb);
    } else if (SvgSameWord(name, "hwb")) {
        double h = 0, white = 0, black = 0;
        if (!SvgHue(args[0], h) || !SvgShare(args[1], white) || !SvgShare(args[2], black)) return false;
        if (white + black >= 1) {
            rgb[0] = rgb[1] = rgb[2] = white / (white + black);
        } else {
            SvgHslToRgb(h, 1, 0.5, rgb);
            for (double& c : rgb)
                c = c * (1 - white - black) + white;
        }
    } else {
        return false;
    }
    colour = SvgByte(alpha * 255) << 24 | SvgByte(rgb[0] * 255) << 16 | SvgByte(rgb[1] * 255) << 8 |
             SvgByte(rgb[2] * 255);
    return true;
}

// A colour property's value with each colour in it mapped (a paint's
// fallback colour after url() included); what is not a colour stays as
// written. False when the value holds a function that is no colour the map
// knows (lab(), var() ...): its colour cannot be rewritten.
bool SvgMapValue(std::string_view value, ARGB (*map)(ARGB), std::string& out)
{
    out.clear();
    out.reserve(value.size() + 8);
    size_t i = 0;
    while (i < value.size()) {
        const char c = value[i];
        if (c == '"' || c == '\'') {
            // A string, as it stands.
            size_t end = i + 1;
            while (end < value.size() && value[end] != c)
                end += value[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, value.size());
            out += value.substr(i, end - i);
            i = end;
            continue;
        }
        if (c == '/' && i + 1 < value.size() && value[i + 1] == '*') {
            const size_t close = value.find("*/", i + 2);
            const size_t end = close == std::string_view::npos ? value.size() : close + 2;
            out += value.substr(i, end - i);
            i = end;
            continue;
        }
        if (c == '#') {
            size_t end = i + 1;
            const std::string hex = SvgReadCssName(value, end);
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
        if (SvgStartsCssName(value, i)) {
            size_t end = i;
            const std::string word = SvgReadCssName(value, end);
            if (end < value.size() && value[end] == '(') {
                if (SvgSameWord(word, "url")) {
                    // url(#id), as it stands.
                    const size_t close = value.find(')', end);
                    const size_t stop = close == std::string_view::npos ? value.size() : close + 1;
                    out += value.substr(i, stop - i);
                    i = stop;
                    continue;
                }
                const size_t close = value.find(')', end);
                ARGB colour = 0;
                if (close == std::string_view::npos ||
                    !SvgFunctionColour(word, value.substr(end + 1, close - end - 1), colour))
                    return false;
                SvgWriteColour(map(colour), out);
                i = close + 1;
                continue;
            }
            if (const QelCssColourKeyword* named = QelFindCssColourKeyword(word))
                SvgWriteColour(map(0xFF000000u | named->rgb), out);
            else
                out += value.substr(i, end - i); // none, currentColor ... as written
            i = end;
            continue;
        }
        if (c == '\\' && i + 1 < value.size()) {
            out += value.substr(i, 2);
            i += 2;
            continue;
        }
        out += c;
        ++i;
    }
    return true;
}

bool SvgColourProperty(std::string_view name)
{
    for (const char* p : {"fill", "stroke", "stop-color", "flood-color", "lighting-color", "color"})
        if (SvgSameWord(name, p)) return true;
    return false;
}

// Declarations (a style attribute, or a block of a style sheet) with the
// values of the colour properties mapped (their names may be escaped);
// false when a colour cannot be rewritten.
bool SvgMapDeclarations(std::string_view text, ARGB (*map)(ARGB), std::string& out)
{
    out.reserve(out.size() + text.size() + 8);
    std::string mapped;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view declaration = text.substr(start, end - start);
        const size_t colon = declaration.find(':');
        std::string name;
        if (colon != std::string_view::npos) {
            const std::string_view written = SvgTrim(declaration.substr(0, colon));
            size_t at = 0;
            name = SvgReadCssName(written, at);
            if (at != written.size()) name.clear();
        }
        if (!name.empty() && SvgColourProperty(name)) {
            if (!SvgMapValue(declaration.substr(colon + 1), map, mapped)) return false;
            out += declaration.substr(0, colon + 1);
            out += mapped;
        } else {
            out += declaration;
        }
        if (end < text.size()) out += ';';
        start = end + 1;
    }
    return true;
}

// A style sheet with the declarations of its rules mapped: the text between
// a brace that opens and the next that closes; selectors stay.
bool SvgMapStyleSheet(std::string_view text, ARGB (*map)(ARGB), std::string& out)
{
    out.clear();
    out.reserve(text.size() + 8);
    size_t copied = 0, open = std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            open = i;
        } else if (text[i] == '}' && open != std::string_view::npos) {
            out += text.substr(copied, open + 1 - copied);
            if (!SvgMapDeclarations(text.substr(open + 1, i - open - 1), map, out)) return false;
            copied = i;
            open = std::string_view::npos;
        }
    }
    out += text.substr(copied);
    return true;
}

std::string_view SvgLocalName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// ---- the document type's entities ----

bool SvgXmlNameChar(char c)
{
    return SvgNameChar(c) || c == '.' || c == ':';
}

bool SvgAt(std::string_view text, size_t i, std::string_view what)
{
    return text.substr(i, what.size()) == what;
}

// Past the end of what starts at i and ends with `close` (a comment, a
// processing instruction, a CDATA section); npos when it does not end.
size_t SvgPast(std::string_view text, size_t i, std::string_view close)
{
    const size_t at = text.find(close, i);
    return at == std::string_view::npos ? at : at + close.size();
}

enum class SvgEntities
{
    None,     // no internal subset declares anything: the text stands
    Expanded, // the references to the declared entities are replaced
    Cannot,   // declarations that cannot be followed here
};

struct SvgEntity
{
    std::string name;
    std::string text; // its replacement text, character references resolved
};

// A literal's replacement text: its character references resolved (as a
// declaration resolves them), other references kept for their use.
bool SvgEntityLiteral(std::string_view literal, std::string& out)
{
    for (size_t i = 0; i < literal.size();) {
        if (literal[i] == '%') return false; // parameter entities are not followed
        if (SvgAt(literal, i, "&#")) {
            const size_t end = literal.find(';', i);
            if (end == std::string_view::npos) return false;
            const bool hex = i + 2 < end && (literal[i + 2] == 'x');
            const std::string digits(literal.substr(i + (hex ? 3 : 2), end - i - (hex ? 3 : 2)));
            char* stop = nullptr;
            const unsigned long cp = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            if (digits.empty() || *stop) return false;
            SvgAppendUtf8(uint32_t(std::min<unsigned long>(cp, 0x110000)), out);
            i = end + 1;
            continue;
        }
        out += literal[i++];
    }
    return true;
}

// The general entities an internal subset declares (from just after '['),
// and the index past its ']'. Cannot for what an SVG reader follows but
// this does not: parameter entities, external entities and attribute
// defaults (a default colour is no text to rewrite).
SvgEntities SvgReadSubset(std::string_view text, size_t& i, std::vector<SvgEntity>& entities)
{
    while (i < text.size()) {
        if (SvgSpace(text[i])) {
            ++i;
        } else if (text[i] == ']') {
            ++i;
            return entities.empty() ? SvgEntities::None : SvgEntities::Expanded;
        } else if (SvgAt(text, i, "<!--")) {
            i = SvgPast(text, i + 4, "-->");
        } else if (SvgAt(text, i, "<?")) {
            i = SvgPast(text, i + 2, "?>");
        } else if (SvgAt(text, i, "<!ENTITY")) {
            i += 8;
            while (i < text.size() && SvgSpace(text[i]))
                ++i;
            const size_t nameStart = i;
            while (i < text.size() && SvgXmlNameChar(text[i]))
                ++i;
            if (i == nameStart) return SvgEntities::Cannot; // '%': a parameter entity
            const std::string name(text.substr(nameStart, i - nameStart));
            while (i < text.size() && SvgSpace(text[i]))
                ++i;
            if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return SvgEntities::Cannot;
            const size_t close = text.find(text[i], i + 1);
            if (close == std::string_view::npos) return SvgEntities::Cannot;
            SvgEntity entity{name, {}};
            if (!SvgEntityLiteral(text.substr(i + 1, close - i - 1), entity.text)) return SvgEntities::Cannot;
            i = close + 1;
            while (i < text.size() && SvgSpace(text[i]))
                ++i;
            if (i >= text.size() || text[i] != '>') return SvgEntities::Cannot;
            ++i;
            // The first declaration of a name is the one that counts.
            if (std::none_of(entities.begin(), entities.end(),
                             [&](const SvgEntity& e) { return e.name == name; }))
                entities.push_back(std::move(entity));
        } else if (SvgAt(text, i, "<!ELEMENT") || SvgAt(text, i, "<!NOTATION")) {
            // Up to its '>', quoted text skipped.
            char quote = 0;
            for (++i; i < text.size() && (quote || text[i] != '>'); ++i)
                if (quote ? text[i] == quote : (text[i] == '"' || text[i] == '\''))
                    quote = quote ? 0 : text[i];
            if (i < text.size()) ++i;
        } else {
            return SvgEntities::Cannot; // attribute lists, parameter references
        }
    }
    return SvgEntities::Cannot;
}

// The index of the ';' that ends an entity reference starting at i (an
// '&', a name, a ';'); npos for a character reference or no reference.
size_t SvgReferenceEnd(std::string_view text, size_t i)
{
    size_t end = i + 1;
    while (end < text.size() && SvgXmlNameChar(text[end]))
        ++end;
    return end > i + 1 && end < text.size() && text[end] == ';' ? end : std::string_view::npos;
}

struct SvgExpansion
{
    const std::vector<SvgEntity>& entities;
    size_t limit;                         // the most bytes the text may grow to
    std::vector<const SvgEntity*> using_; // the entities being expanded (no entity holds itself)
};

// Appends the text with the references to declared entities replaced by
// their text (expanded in turn); inside an attribute value, the quotes and
// '<' a replacement brings are written as references. False past the size
// limit, for an entity that holds itself, or too deep.
bool SvgExpand(std::string_view text, SvgExpansion& x, bool inAttribute, std::string& out)
{
    for (size_t i = 0; i < text.size();) {
        if (out.size() > x.limit) return false;
        const char c = text[i];
        const size_t end = c == '&' ? SvgReferenceEnd(text, i) : std::string_view::npos;
        if (end == std::string_view::npos) {
            out += c;
            ++i;
            continue;
        }
        const std::string_view name = text.substr(i + 1, end - i - 1);
        const auto found = std::find_if(x.entities.begin(), x.entities.end(),
                                        [&](const SvgEntity& e) { return e.name == name; });
        if (found == x.entities.end()) {
            out += text.substr(i, end + 1 - i); // a predefined entity, or one never declared: as written
            i = end + 1;
            continue;
        }
        if (x.using_.size() >= 16 || std::find(x.using_.begin(), x.using_.end(), &*found) != x.using_.end())
            return false;
        x.using_.push_back(&*found);
        std::string expanded;
        const bool ok = SvgExpand(found->text, x, inAttribute, expanded);
        x.using_.pop_back();
        if (!ok) return false;
        if (inAttribute) {
            for (const char e : expanded) {
                if (e == '"')
                    out += "&quot;";
                else if (e == '\'')
                    out += "&apos;";
                else if (e == '<')
                    out += "&lt;";
                else
                    out += e;
            }
        } else {
            out += expanded;
        }
        i = end + 1;
    }
    return out.size() <= x.limit;
}

// The document's text with the references to the entities its internal
// subset declares replaced by their text (an XML reader gives the document
// so). Only text in an encoding that keeps ASCII as it is is looked at;
// the rest is left to the parsed document's check.
SvgEntities SvgExpandEntities(std::string_view text, std::string& out)
{
    if (text.size() >= 2 &&
        (text[0] == '\0' || text[1] == '\0' || static_cast<unsigned char>(text[0]) >= 0xFE))
        return SvgEntities::None;
    // The prolog: a byte-order mark, declarations, comments, blanks.
    size_t i = SvgAt(text, 0, "\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        while (i < text.size() && SvgSpace(text[i]))
            ++i;
        if (SvgAt(text, i, "<?"))
            i = SvgPast(text, i + 2, "?>");
        else if (SvgAt(text, i, "<!--"))
            i = SvgPast(text, i + 4, "-->");
        else
            break;
        if (i == std::string_view::npos) return SvgEntities::None;
    }
    if (!SvgAt(text, i, "<!DOCTYPE")) return SvgEntities::None;
    // Up to the internal subset, or the declaration's end without one.
    char quote = 0;
    size_t at = i + 9;
    for (; at < text.size(); ++at) {
        if (quote) {
            if (text[at] == quote) quote = 0;
        } else if (text[at] == '"' || text[at] == '\'') {
            quote = text[at];
        } else if (text[at] == '[' || text[at] == '>') {
            break;
        }
    }
    if (at >= text.size() || text[at] == '>') return SvgEntities::None;
    const size_t bracket = at++;
    std::vector<SvgEntity> entities;
    const SvgEntities subset = SvgReadSubset(text, at, entities);
    if (subset != SvgEntities::Expanded) return subset;
    while (at < text.size() && SvgSpace(text[at]))
        ++at;
    if (at >= text.size() || text[at] != '>') return SvgEntities::Cannot;
    ++at;

    // The document type without its declarations, then the document with
    // the references replaced in its text and in its attribute values, not
    // in comments, CDATA or instructions.
    SvgExpansion x{entities, text.size() * 4 + (size_t(1) << 20), {}};
    out.assign(text.substr(0, bracket));
    while (!out.empty() && SvgSpace(out.back()))
        out.pop_back();
    out += '>';
    size_t copied = at;
    bool inTag = false;
    char valueQuote = 0;
    for (size_t k = at; k < text.size();) {
        const char c = text[k];
        if (!inTag) {
            size_t skip = std::string_view::npos;
            if (SvgAt(text, k, "<!--"))
                skip = SvgPast(text, k + 4, "-->");
            else if (SvgAt(text, k, "<![CDATA["))
                skip = SvgPast(text, k + 9, "]]>");
            else if (SvgAt(text, k, "<?"))
                skip = SvgPast(text, k + 2, "?>");
            if (skip != std::string_view::npos || SvgAt(text, k, "<!") || SvgAt(text, k, "<?")) {
                if (skip == std::string_view::npos) skip = text.size();
                out += text.substr(copied, skip - copied);
                copied = k = skip;
                continue;
            }
            if (c == '<') inTag = true;
        } else if (valueQuote) {
            if (c == valueQuote) valueQuote = 0;
        } else if (c == '"' || c == '\'') {
            valueQuote = c;
        } else if (c == '>') {
            inTag = false;
        }
        if (c == '&' && (!inTag || valueQuote)) {
            const size_t end = SvgReferenceEnd(text, k);
            if (end != std::string_view::npos) {
                if (!SvgExpand(text.substr(copied, k - copied), x, false, out)) return SvgEntities::Cannot;
                if (!SvgExpand(text.substr(k, end + 1 - k), x, valueQuote != 0, out))
                    return SvgEntities::Cannot;
                copied = k = end + 1;
                continue;
            }
        }
        ++k;
    }
    out += text.substr(copied);
    return out.size() <= x.limit ? SvgEntities::Expanded : SvgEntities::Cannot;
}

} // namespace

bool ResolveSvgEntities(const BYTE* data, size_t size, std::string& out)
{
    if (!data) return false;
    return SvgExpandEntities(std::string_view(reinterpret_cast<const char*>(data), size), out) ==
           SvgEntities::Expanded;
}

bool RecolourSvg(const BYTE* data, size_t size, ARGB (*map)(ARGB), std::string& out)
{
    if (!data || !map) return false;
    std::string expanded;
    const SvgEntities entities =
        SvgExpandEntities(std::string_view(reinterpret_cast<const char*>(data), size), expanded);
    if (entities == SvgEntities::Cannot) return false;
    if (entities == SvgEntities::Expanded) {
        data = reinterpret_cast<const BYTE*>(expanded.data());
        size = expanded.size();
    }
    pugi::xml_document doc;
    // Read as an XML reader gives it: references resolved, line ends and
    // blanks in attribute values normalised; CDATA, comments, processing
    // instructions and the document type kept.
    const unsigned options = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi |
                             pugi::parse_declaration | pugi::parse_doctype | pugi::parse_ws_pcdata |
                             pugi::parse_escapes | pugi::parse_eol | pugi::parse_wconv_attribute;
    const pugi::xml_parse_result parsed = doc.load_buffer(data, size, options);
    if (!parsed) return false;
    std::string mapped;
    // Every element, in document order, without recursion.
    pugi::xml_node node = doc.first_child();
    while (node) {
        if (node.type() == pugi::node_doctype && entities == SvgEntities::None) {
            // Declarations not looked at (text in another encoding).
            const std::string_view type = node.value();
            if (type.find("<!ENTITY") != std::string_view::npos ||
                type.find("<!ATTLIST") != std::string_view::npos)
                return false;
        }
        if (node.type() == pugi::node_element) {
            // A picture inside keeps its own colours: the text cannot change them.
            const std::string_view local = SvgLocalName(node.name());
            if (local == "image" || local == "feImage") return false;
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
                const std::string_view name = a.name();
                if (SvgColourProperty(name)) {
                    if (!SvgMapValue(a.value(), map, mapped)) return false;
                    a.set_value(mapped.c_str());
                } else if (name == "style") {
                    mapped.clear();
                    if (!SvgMapDeclarations(a.value(), map, mapped)) return false;
                    a.set_value(mapped.c_str());
                }
            }
            if (local == "style")
                for (pugi::xml_node text = node.first_child(); text; text = text.next_sibling())
                    if (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata) {
                        if (!SvgMapStyleSheet(text.value(), map, mapped)) return false;
                        text.set_value(mapped.c_str());
                    }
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
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, parsed.encoding);
    return true;
}

} // namespace Qel::Gdiplus
