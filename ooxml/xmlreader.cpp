// Reading an XML part into an element tree in one pass over its text: the
// tokenizer below reads the text in place (names and values stay where they
// are; values are decoded and ended where they lie, so that the tree keeps
// them as views into the text), resolves namespaces, applies markup
// compatibility, caps the nesting depth and builds the elements as it goes.
// No DTD or external entity is ever loaded: a document type declaration is
// skipped, and only the predefined and numeric character references are
// expanded (others stay as written, as text).
//
// Extension content the model does not know is kept as XML text: the
// children of such an element are first only checked, and kept as they are
// written (with the namespace declarations they need from further up) when
// one of them is unknown.
#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlerror.h"
#include "ooxml/schema.h"

#include <pugixml.hpp>

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace OOXML {
namespace {

constexpr std::string_view kMarkupCompatibility =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr size_t npos = std::string_view::npos;

// -- characters ------------------------------------------------------------------

// Character classes, by table: white space, the first character of a name,
// any character of a name, and characters a value must be decoded for.
enum : uint8_t
{
    kSpace = 1,
    kNameStart = 2,
    kName = 4,
    kDecode = 8,
};

struct CharTable
{
    uint8_t c[256] = {};
    constexpr CharTable()
    {
        for (int i = 0; i < 256; ++i) {
            const bool start =
                (i >= 'a' && i <= 'z') || (i >= 'A' && i <= 'Z') || i == '_' || i == ':' || i >= 0x80;
            const bool name = start || (i >= '0' && i <= '9') || i == '-' || i == '.';
            const bool space = i == ' ' || i == '\t' || i == '\n' || i == '\r';
            c[i] = uint8_t((space ? kSpace : 0) | (start ? kNameStart : 0) | (name ? kName : 0) |
                           (i == '\t' || i == '\n' || i == '\r' || i == '&' || i == 0 ? kDecode : 0));
        }
    }
};
constexpr CharTable kChars;

bool Is(char c, uint8_t cls)
{
    return (kChars.c[static_cast<unsigned char>(c)] & cls) != 0;
}

bool IsSpace(char c)
{
    return Is(c, kSpace);
}

bool IsNameStart(char c)
{
    return Is(c, kNameStart);
}

bool IsNameChar(char c)
{
    return Is(c, kName);
}

// Short names compare faster in place than through a library call.
bool Same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

size_t WriteUtf8(char* out, uint32_t cp)
{
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

void AppendUtf8(std::string& out, uint32_t cp)
{
    char bytes[4];
    out.append(bytes, WriteUtf8(bytes, cp));
}

// The reference at s (just after '&', ending before end): its length up to
// and with the ';' and the code point it stands for; 0 when it is not one of
// the predefined or a valid numeric reference (it then stays as written).
size_t Reference(const char* s, const char* end, uint32_t* cp)
{
    const char* semi =
        static_cast<const char*>(std::memchr(s, ';', size_t(std::min<ptrdiff_t>(end - s, 12))));
    if (!semi) return 0;
    const std::string_view name(s, size_t(semi - s));
    const size_t length = name.size() + 1;
    if (name == "amp")
        *cp = '&';
    else if (name == "lt")
        *cp = '<';
    else if (name == "gt")
        *cp = '>';
    else if (name == "quot")
        *cp = '"';
    else if (name == "apos")
        *cp = '\'';
    else if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return 0;
        uint32_t v = 0;
        for (char c : digits) {
            uint32_t d;
            if (c >= '0' && c <= '9')
                d = uint32_t(c - '0');
            else if (hex && c >= 'a' && c <= 'f')
                d = uint32_t(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F')
                d = uint32_t(c - 'A' + 10);
            else
                return 0;
            v = v * (hex ? 16 : 10) + d;
            if (v > 0x10FFFF) return 0;
        }
        // No NUL (it would end the text) and no lone surrogate.
        if (v == 0 || (v >= 0xD800 && v <= 0xDFFF)) return 0;
        *cp = v;
    } else {
        return 0;
    }
    return length;
}

// Decodes n characters at s in place: references, line ends (CR LF and CR
// become LF) and, for attribute values, white space (each tab, line end and
// CR LF becomes one space). Answers the new length.
size_t DecodeInPlace(char* s, size_t n, bool attribute)
{
    const char* r = s;
    const char* end = s + n;
    char* w = s;
    while (r < end) {
        const char c = *r;
        if (c == '&') {
            uint32_t cp;
            if (size_t length = Reference(r + 1, end, &cp)) {
                w += WriteUtf8(w, cp); // never longer than the reference
                r += 1 + length;
                continue;
            }
            *w++ = *r++;
        } else if (c == '\r') {
            *w++ = attribute ? ' ' : '\n';
            r += (r + 1 < end && r[1] == '\n') ? 2 : 1;
        } else if (attribute && (c == '\n' || c == '\t')) {
            *w++ = ' ';
            ++r;
        } else {
            *w++ = *r++;
        }
    }
    return size_t(w - s);
}

// Whether a text of a kept fragment may be written as it is: every
// reference one that is expanded, no "]]>" in character data.
// A processing instruction that can be written back as it stands: its target
// is a name and not the reserved "xml".
bool IsPlainInstruction(std::string_view s)
{
    size_t n = 0;
    while (n < s.size() && !(s[n] == ' ' || s[n] == '\t' || s[n] == '\r' || s[n] == '\n'))
        ++n;
    if (n == 0 || !IsNameStart(s[0]) || !std::all_of(s.begin(), s.begin() + n, IsNameChar)) return false;
    if (n == 3 && (s[0] | 0x20) == 'x' && (s[1] | 0x20) == 'm' && (s[2] | 0x20) == 'l') return false;
    return true;
}

bool PlainReferences(std::string_view s)
{
    for (size_t i = s.find('&'); i != npos; i = s.find('&', i + 1)) {
        uint32_t cp;
        if (!Reference(s.data() + i + 1, s.data() + s.size(), &cp)) return false;
    }
    return true;
}

// -- encodings --------------------------------------------------------------------

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// The text as UTF-8 when it is UTF-16 or UTF-32 (by its byte order mark or
// its first characters) or declares Latin-1; false when it needs nothing.
bool ConvertToUtf8(std::string_view in, std::string& out)
{
    auto utf16 = [&](size_t skip, bool big) {
        for (size_t i = skip; i + 1 < in.size(); i += 2) {
            auto unit = [&](size_t k) {
                return big ? uint32_t(uint8_t(in[k])) << 8 | uint8_t(in[k + 1])
                           : uint32_t(uint8_t(in[k + 1])) << 8 | uint8_t(in[k]);
            };
            uint32_t u = unit(i);
            if (u >= 0xD800 && u <= 0xDBFF && i + 3 < in.size()) {
                const uint32_t low = unit(i + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
        }
    };
    auto utf32 = [&](size_t skip, bool big) {
        for (size_t i = skip; i + 3 < in.size(); i += 4) {
            uint32_t u = 0;
            for (int k = 0; k < 4; ++k)
                u |= uint32_t(uint8_t(in[i + size_t(big ? k : 3 - k)])) << (8 * (3 - k));
            AppendUtf8(out, (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) ? 0xFFFD : u);
        }
    };
    using namespace std::string_view_literals;
    if (StartsWith(in, "\x00\x00\xFE\xFF"sv))
        utf32(4, true);
    else if (StartsWith(in, "\xFF\xFE\x00\x00"sv))
        utf32(4, false);
    else if (StartsWith(in, "\xFE\xFF"sv))
        utf16(2, true);
    else if (StartsWith(in, "\xFF\xFE"sv))
        utf16(2, false);
    else if (StartsWith(in, "\x00\x00\x00<"sv))
        utf32(0, true);
    else if (StartsWith(in, "<\x00\x00\x00"sv))
        utf32(0, false);
    else if (StartsWith(in, "\x00<\x00?"sv))
        utf16(0, true);
    else if (StartsWith(in, "<\x00?\x00"sv))
        utf16(0, false);
    else if (StartsWith(in, "<?xml")) {
        const std::string_view declaration = in.substr(0, in.find("?>"));
        const size_t at = declaration.find("encoding");
        if (at == npos) return false;
        std::string name;
        for (size_t i = at + 8; i < declaration.size() && name.size() < 16; ++i) {
            const char c = declaration[i];
            if (c == '=' || IsSpace(c) || ((c == '"' || c == '\'') && name.empty())) continue;
            if (c == '"' || c == '\'') break;
            name += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        if (name != "latin1" && name != "iso-8859-1") return false;
        for (char c : in)
            AppendUtf8(out, uint8_t(c));
    } else {
        return false;
    }
    return true;
}

// -- the reader ---------------------------------------------------------------------

// A namespace declaration in scope, with the namespace's index in the
// element table (-1 when the model does not know it), resolved once.
struct Binding
{
    std::string_view prefix;
    std::string_view uri;
    int ns = -1;
};

struct QName
{
    std::string_view prefix;
    std::string_view local;
};

// A name as read: the position of its colon and whether namespaces allow it
// (a local name, or a prefix and a local name, each a name in its own right,
// joined by one colon; XML alone also allows ":", "a:", "a:1" and "a:b:c",
// which no namespace-aware reader accepts and which cannot be written back).
struct Name
{
    std::string_view text;
    size_t colon = npos;
    bool valid = false;

    std::string_view Prefix() const { return colon == npos ? std::string_view() : text.substr(0, colon); }
    std::string_view Local() const { return colon == npos ? text : text.substr(colon + 1); }
};

// An attribute of the start tag being read. The value is decoded and ended
// with a NUL where it lies, or (when only checked) left as written.
struct Gathered
{
    Name name;
    const char* value;
    size_t size;
    int binding = -1;         // the declaration of its prefix; -1: none or no prefix
    bool declaration = false; // xmlns or xmlns:prefix
};

bool IsDeclaration(std::string_view name)
{
    return name.size() >= 5 && name[0] == 'x' && (name == "xmlns" || StartsWith(name, "xmlns:"));
}

struct StartTag
{
    const char* begin = nullptr; // '<'
    Name name;
    size_t attrs = 0;          // its attributes on m_gathered from here
    bool empty = false;        // "<a/>"
    bool declares = false;     // an attribute is a namespace declaration
    bool prefixed = false;     // an attribute other than a declaration has a prefix
    const char* end = nullptr; // after '>'
};

// Look-ups remembered on this thread: the element and attribute tables by
// namespace and local name, and the type of a child element under its
// parent's type. A part names the same few elements and attributes again and
// again, and these small tables stay near the processor where the generated
// tables do not. Zero is an empty slot (namespaces and types are stored plus one).
struct NameMemo
{
    uint64_t head;  // the name's first eight bytes, zero-filled
    uint32_t ns1;   // the namespace index plus one
    uint16_t size;  // of the local name
    uint32_t value; // the entry number from 1, 0 when not in the table
    const char* name;
};
constexpr size_t kMemoBits = 8;
thread_local NameMemo t_elementMemo[size_t(1) << kMemoBits];
thread_local NameMemo t_attributeMemo[size_t(1) << kMemoBits];

struct ChildTypeEntry
{
    uint32_t child;
    uint16_t parent1; // the parent's type plus one
    uint16_t type;
    uint8_t flags;
};
thread_local ChildTypeEntry t_childTypes[512];

// The content type of a legacy VML drawing.
constexpr std::string_view kVmlDrawingType = "application/vnd.openxmlformats-officedocument.vmlDrawing";

class Reader
{
public:
    Reader(COOXMLPart* part, const COOXMLPackageLimits& limits, ElementArena* arena)
        : m_part(part), m_limits(limits), m_arena(arena),
          m_conditionals(part && part->GetContentTypeUtf8() == kVmlDrawingType)
    {}

    HRESULT Run(char* text, size_t size, std::unique_ptr<CSDObject>& root)
    {
        m_root = &root;
        m_p = text;
        m_end = text + size;
        if (size >= 3 && StartsWith({text, size}, "\xEF\xBB\xBF")) m_p += 3;
        StartTag tag;
        if (Prolog() && ReadStartTag(tag, true)) Element(tag, nullptr);
        if (m_hr == S_OK && m_bad) m_hr = OOXML_E_BADXML;
        if (m_hr == S_OK && !root) m_hr = m_dropped ? OOXML_E_BADXML : OOXML_E_NOTXML;
        if (m_hr == S_OK && m_dropped) m_hr = OOXML_S_NAMESDROPPED;
        return m_hr;
    }

    size_t ElementCount() const { return m_elements; }

private:
    // -- the tokenizer ---------------------------------------------------------

    bool Fail()
    {
        m_bad = true;
        return false;
    }
    bool Ok() const { return !m_bad && m_hr == S_OK; }

    void SkipSpace()
    {
        const char* p = m_p;
        while (p < m_end && IsSpace(*p))
            ++p;
        m_p = const_cast<char*>(p);
    }

    bool At(std::string_view s) const
    {
        if (size_t(m_end - m_p) < s.size()) return false;
        for (size_t i = 0; i < s.size(); ++i)
            if (m_p[i] != s[i]) return false;
        return true;
    }

    // Moves past the next occurrence of the marker; false when there is none.
    bool SkipPast(std::string_view marker)
    {
        const std::string_view rest(m_p, size_t(m_end - m_p));
        const size_t at = rest.find(marker);
        if (at == npos) return Fail();
        m_p += at + marker.size();
        return true;
    }

    Name ReadName()
    {
        Name n;
        const char* start = m_p;
        const char* p = start;
        const char* end = m_end;
        size_t colons = 0;
        while (p < end && IsNameChar(*p)) {
            if (*p == ':' && colons++ == 0) n.colon = size_t(p - start);
            ++p;
        }
        m_p = const_cast<char*>(p);
        n.text = std::string_view(start, size_t(p - start));
        if (colons == 0) {
            n.valid = !n.text.empty();
        } else if (colons == 1 && n.colon > 0 && n.colon + 1 < n.text.size()) {
            const char c = n.text[n.colon + 1];
            n.valid = !(c >= '0' && c <= '9') && c != '-' && c != '.';
        }
        return n;
    }

    // Comments, processing instructions, the document type and white space
    // before the root element; true at the root's start tag.
    bool Prolog()
    {
        for (;;) {
            SkipSpace();
            if (m_p >= m_end || *m_p != '<') return Fail();
            if (At("<?")) {
                if (!SkipPast("?>")) return false;
            } else if (At("<!--")) {
                // The closing "-->" is looked for after the opening "<!--":
                // "<!-->" does not close the comment it opens.
                m_p += 4;
                if (!SkipPast("-->")) return false;
            } else if (At("<!DOCTYPE")) {
                if (!SkipDoctype()) return false;
            } else if (SkipsConditional()) {
                if (!Ok()) return false;
            } else if (m_p + 1 < m_end && IsNameStart(m_p[1])) {
                return true;
            } else {
                return Fail();
            }
        }
    }

    // The conditional sections older drawing writers put in their legacy
    // drawings ("<![if gte mso 9]>" ... "<![endif]>", revealed to every
    // reader): in such a part the markers are passed over and what they
    // enclose is read as if they were not there. True when one was passed
    // (or its end is missing, which fails the reading).
    bool SkipsConditional()
    {
        if (!m_conditionals || !At("<![") || At("<![CDATA[")) return false;
        const std::string_view rest(m_p + 3, size_t(m_end - m_p - 3));
        if (!StartsWith(rest, "if") && !StartsWith(rest, "endif")) return false;
        m_p += 3;
        if (!SkipPast("]>")) Fail();
        return true;
    }

    // The document type declaration is passed over, its internal subset too:
    // nothing in it is used.
    bool SkipDoctype()
    {
        int brackets = 0;
        for (m_p += 9; m_p < m_end; ++m_p) {
            const char c = *m_p;
            if (c == '"' || c == '\'') {
                const char* q = static_cast<const char*>(std::memchr(m_p + 1, c, size_t(m_end - m_p - 1)));
                if (!q) return Fail();
                m_p = const_cast<char*>(q);
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++m_p;
                return true;
            }
        }
        return Fail();
    }

    // Reads a start tag at m_p ('<' and a name); its attributes go to
    // m_gathered, decoded in place when decode (else left as written).
    bool ReadStartTag(StartTag& tag, bool decode)
    {
        tag.begin = m_p;
        ++m_p;
        tag.name = ReadName();
        tag.attrs = m_gathered.size();
        tag.declares = tag.prefixed = false;
        for (;;) {
            const char* before = m_p;
            SkipSpace();
            if (m_p >= m_end) return Fail();
            if (*m_p == '>') {
                ++m_p;
                tag.empty = false;
                break;
            }
            if (*m_p == '/') {
                if (m_p + 1 >= m_end || m_p[1] != '>') return Fail();
                m_p += 2;
                tag.empty = true;
                break;
            }
            if (m_p == before || !IsNameStart(*m_p)) return Fail(); // attributes are parted by white space
            // Made in place: the fields are written where they stay.
            Gathered& g = m_gathered.emplace_back();
            g.name = ReadName();
            SkipSpace();
            if (m_p >= m_end || *m_p != '=') return Fail();
            ++m_p;
            SkipSpace();
            if (m_p >= m_end || (*m_p != '"' && *m_p != '\'')) return Fail();
            const char quote = *m_p++;
            // Most values hold nothing to decode: the look for the closing
            // quote tells.
            char* value = m_p;
            char* close = value;
            while (close < m_end && *close != quote && !Is(*close, kDecode))
                ++close;
            const size_t k = size_t(close - value);
            if (close < m_end && *close != quote)
                close = static_cast<char*>(std::memchr(close, quote, size_t(m_end - close)));
            if (!close || close >= m_end) return Fail();
            m_p = close + 1;
            size_t size = size_t(close - value);
            if (k < size) {
                if (std::memchr(value + k, 0, size - k)) return Fail(); // a value ends at its NUL
                if (decode) size = k + DecodeInPlace(value + k, size - k, true);
            }
            if (decode) value[size] = 0;
            g.value = value;
            g.size = size;
            g.declaration = IsDeclaration(g.name.text);
            tag.declares = tag.declares || g.declaration;
            tag.prefixed = tag.prefixed || (!g.declaration && g.name.colon != npos);
        }
        tag.end = m_p;
        return true;
    }

    // Reads the end tag of the element at m_p ("</"): the same name.
    bool ReadEndTag(const StartTag& open)
    {
        m_p += 2;
        const std::string_view name = open.name.text;
        if (size_t(m_end - m_p) <= name.size()) return Fail();
        for (size_t i = 0; i < name.size(); ++i)
            if (m_p[i] != name[i]) return Fail();
        m_p += name.size();
        if (IsNameChar(*m_p)) return Fail(); // a longer name
        SkipSpace();
        if (m_p >= m_end || *m_p != '>') return Fail();
        ++m_p;
        return true;
    }

    // The content of the element whose start tag was just read, up to and
    // with its end tag: text runs, comments, CDATA sections and processing
    // instructions, and child elements, each handed to child (which reads
    // its content). Text is appended to text when given, as it is kept: a
    // run of white space only where it is all the element holds. When
    // checking (decode false) nothing is changed and fragment, when given,
    // learns what cannot be written back as it stands.
    template <class Child>
    void Content(const StartTag& open, bool decode, std::string* text, bool* plain, Child child)
    {
        if (open.empty) return;
        bool hasChild = false;
        while (Ok()) {
            char* lt = static_cast<char*>(std::memchr(m_p, '<', size_t(m_end - m_p)));
            if (!lt) {
                Fail();
                return;
            }
            if (lt > m_p) {
                const std::string_view run(m_p, size_t(lt - m_p));
                if (std::memchr(run.data(), 0, run.size())) {
                    Fail();
                    return;
                }
                if (plain && (!PlainReferences(run) || run.find("]]>") != npos)) *plain = false;
                if (text) {
                    const bool blank = std::all_of(run.begin(), run.end(), IsSpace);
                    const bool closes = lt + 1 < m_end && lt[1] == '/';
                    if (!blank || (!hasChild && closes)) {
                        const size_t at = text->size();
                        text->append(run);
                        text->resize(at + DecodeInPlace(text->data() + at, run.size(), false));
                        hasChild = true;
                    }
                }
                m_p = lt;
            }
            // A child's start tag is the most common: it is told by the
            // character after '<', which no other markup starts with.
            if (m_p + 1 < m_end && IsNameStart(m_p[1])) {
                StartTag tag;
                if (!ReadStartTag(tag, decode)) return;
                hasChild = true;
                child(tag);
                m_gathered.erase(m_gathered.begin() + std::ptrdiff_t(tag.attrs), m_gathered.end());
                continue;
            }
            if (At("</")) {
                ReadEndTag(open);
                return;
            }
            if (At("<!--")) {
                char* start = m_p + 4;
                m_p = start; // "<!-->" does not close the comment it opens
                if (!SkipPast("-->")) return;
                if (plain && std::string_view(start, size_t(m_p - 3 - start)).find("--") != npos)
                    *plain = false;
            } else if (At("<![CDATA[")) {
                char* start = m_p + 9;
                m_p = start;
                if (!SkipPast("]]>")) return;
                if (std::memchr(start, 0, size_t(m_p - 3 - start))) { // as in text
                    Fail();
                    return;
                }
                if (text) {
                    const size_t at = text->size(), size = size_t(m_p - 3 - start);
                    text->append(start, size);
                    text->resize(at + DecodeInPlaceEol(text->data() + at, size));
                }
                hasChild = true;
            } else if (SkipsConditional()) {
                if (!Ok()) return;
            } else if (At("<?")) {
                char* start = m_p + 2;
                m_p = start; // "<?>" does not close the instruction it opens
                if (!SkipPast("?>")) return;
                if (plain && !IsPlainInstruction(std::string_view(start, size_t(m_p - 2 - start))))
                    *plain = false;
            } else {
                Fail();
                return;
            }
        }
    }

    // Line ends in a CDATA section (references stay as written there).
    static size_t DecodeInPlaceEol(char* s, size_t n)
    {
        char* w = s;
        for (size_t r = 0; r < n; ++r) {
            if (s[r] == '\r') {
                *w++ = '\n';
                if (r + 1 < n && s[r + 1] == '\n') ++r;
            } else {
                *w++ = s[r];
            }
        }
        return size_t(w - s);
    }

    // Passes over the content of an element (one level further down), checking it.
    void Skip(const StartTag& open)
    {
        if (!Enter()) return;
        SkipContent(open);
        --m_depth;
    }

    // Passes over the content of the element being read, checking it.
    void SkipContent(const StartTag& open)
    {
        Content(open, false, nullptr, nullptr, [&](const StartTag& tag) { Skip(tag); });
    }

    bool Enter()
    {
        if (++m_depth > m_limits.maxDepth) {
            m_hr = OOXML_E_TOODEEP;
            --m_depth;
            return false;
        }
        return true;
    }

    // -- namespaces and markup compatibility ----------------------------------------

    struct Marks
    {
        size_t scope, ignorable, process;
    };

    Marks Mark() const { return {m_scope.size(), m_ignorable.size(), m_process.size()}; }
    void Restore(const Marks& m)
    {
        if (m_scope.size() != m.scope)
            m_scope.erase(m_scope.begin() + std::ptrdiff_t(m.scope), m_scope.end());
        if (m_ignorable.size() != m.ignorable)
            m_ignorable.erase(m_ignorable.begin() + std::ptrdiff_t(m.ignorable), m_ignorable.end());
        if (m_process.size() != m.process)
            m_process.erase(m_process.begin() + std::ptrdiff_t(m.process), m_process.end());
    }

    // The declaration in scope of a prefix: its index in the scope, -1 when
    // none ("xml" and the empty prefix have none of their own).
    int FindBinding(std::string_view prefix) const
    {
        for (size_t i = m_scope.size(); i-- > 0;)
            if (Same(m_scope[i].prefix, prefix)) return int(i);
        return -1;
    }

    std::string_view Resolve(std::string_view prefix, bool* declared = nullptr) const
    {
        if (prefix == "xml") {
            if (declared) *declared = true;
            return kXmlNamespace;
        }
        const int b = FindBinding(prefix);
        if (declared) *declared = b >= 0 || prefix.empty();
        return b >= 0 ? m_scope[size_t(b)].uri : std::string_view();
    }

    static int McNamespace()
    {
        static const int index = Schema::FindNamespace(kMarkupCompatibility);
        return index;
    }

    static int NoNamespace()
    {
        static const int index = Schema::FindNamespace("");
        return index;
    }

    static int XmlNamespace()
    {
        static const int index = Schema::FindNamespace(kXmlNamespace);
        return index;
    }

    // A value as the declarations and compatibility attributes read it: as
    // decoded, or decoded now when the tag was only checked.
    std::string_view Value(const Gathered& g, bool decoded)
    {
        const std::string_view raw(g.value, g.size);
        if (decoded || raw.find_first_of("&\r\n\t") == npos) return raw;
        std::string& copy = m_decoded.emplace_back(raw);
        copy.resize(DecodeInPlace(copy.data(), copy.size(), true));
        return copy;
    }

    // The namespace declarations of a tag go into scope (each resolved
    // once), the prefixes of its other attributes are looked up, and the
    // markup-compatibility attributes apply.
    void Bind(const StartTag& tag, bool decoded)
    {
        for (size_t i = tag.declares ? tag.attrs : m_gathered.size(); i < m_gathered.size(); ++i) {
            const Gathered& g = m_gathered[i];
            if (!g.declaration) continue;
            const std::string_view uri = Value(g, decoded);
            if (g.name.text.size() == 5) {
                m_scope.push_back({{}, uri, Schema::FindNamespace(uri)});
                continue;
            }
            // A prefix is bound to a namespace (never undeclared with ""),
            // xmlns never, xml only to its own.
            const std::string_view prefix = g.name.text.substr(6);
            if (g.name.valid && !uri.empty() && prefix != "xmlns" &&
                (prefix == "xml") == (uri == kXmlNamespace))
                m_scope.push_back({prefix, uri, Schema::FindNamespace(uri)});
            else
                m_dropped = true;
        }
        bool compatibility = false;
        for (size_t i = tag.prefixed ? tag.attrs : m_gathered.size(); i < m_gathered.size(); ++i) {
            Gathered& g = m_gathered[i];
            if (g.name.colon == npos || g.declaration) continue;
            g.binding = FindBinding(g.name.Prefix());
            compatibility =
                compatibility || (g.binding >= 0 && m_scope[size_t(g.binding)].ns == McNamespace());
        }
        if (compatibility) Compatibility(tag, decoded);
    }

    // mc:Ignorable and mc:ProcessContent of a tag.
    void Compatibility(const StartTag& tag, bool decoded)
    {
        for (size_t i = tag.attrs; i < m_gathered.size(); ++i) {
            const Gathered& g = m_gathered[i];
            if (g.binding < 0 || m_scope[size_t(g.binding)].ns != McNamespace()) continue;
            if (g.name.Local() == "Ignorable") {
                ForEachToken(Value(g, decoded), [&](std::string_view token) {
                    bool declared = false;
                    std::string_view uri = Resolve(token, &declared);
                    if (declared && !uri.empty()) m_ignorable.push_back(uri);
                });
            } else if (g.name.Local() == "ProcessContent") {
                ForEachToken(Value(g, decoded), [&](std::string_view token) {
                    size_t colon = token.find(':');
                    if (colon == npos) return;
                    std::string_view uri = Resolve(token.substr(0, colon));
                    if (!uri.empty())
                        m_process.push_back(std::string(uri) + '|' + std::string(token.substr(colon + 1)));
                });
            }
        }
    }

    template <class F>
    static void ForEachToken(std::string_view text, F f)
    {
        size_t pos = 0;
        while (pos < text.size()) {
            while (pos < text.size() && IsSpace(text[pos]))
                ++pos;
            size_t end = pos;
            while (end < text.size() && !IsSpace(text[end]))
                ++end;
            if (end > pos) f(text.substr(pos, end - pos));
            pos = end;
        }
    }

    bool IsIgnorable(std::string_view uri) const
    {
        for (std::string_view u : m_ignorable)
            if (u == uri) return true;
        return false;
    }

    bool ProcessesContent(std::string_view uri, std::string_view local) const
    {
        std::string any = std::string(uri) + "|*";
        std::string one = std::string(uri) + '|' + std::string(local);
        for (const std::string& p : m_process)
            if (p == any || p == one) return true;
        return false;
    }

    static bool Understood(std::string_view uri) { return Schema::FindNamespace(uri) >= 0; }

    // Where a bound tag's name leads: its namespace and element.
    struct Resolved
    {
        bool declared;
        std::string_view uri;
        int ns;
    };

    Resolved ResolveName(const Name& name) const
    {
        const std::string_view prefix = name.Prefix();
        const int b = FindBinding(prefix);
        if (b >= 0) return {true, m_scope[size_t(b)].uri, m_scope[size_t(b)].ns};
        // An unbound empty prefix is no namespace (the table's namespace of
        // elements without one, as xmlns="" declares it); "xml" is always bound.
        if (prefix == "xml") return {true, kXmlNamespace, XmlNamespace()};
        return {prefix.empty(), {}, prefix.empty() ? NoNamespace() : -1};
    }

    // -- building the tree ------------------------------------------------------------

    // The first eight bytes of a name in the text, zero-filled.
    uint64_t Head(std::string_view s) const
    {
        uint64_t head = 0;
        if (std::endian::native == std::endian::little && s.data() + 8 <= m_end) {
            std::memcpy(&head, s.data(), 8);
            if (s.size() < 8) head &= (uint64_t(1) << (8 * s.size())) - 1;
        } else {
            for (size_t i = 0; i < s.size() && i < 8; ++i)
                head |= uint64_t(uint8_t(s[i])) << (8 * i);
        }
        return head;
    }

    // A table's entry for a name through the thread's memo of it.
    template <class Find>
    uint32_t Remembered(NameMemo* memo, uint16_t ns, std::string_view local, Find find) const
    {
        const uint64_t head = Head(local);
        const uint32_t ns1 = uint32_t(ns) + 1;
        NameMemo& m =
            memo[((head ^ uint64_t(ns1) << 40 ^ local.size()) * 0x9E3779B97F4A7C15ull) >> (64 - kMemoBits)];
        if (m.ns1 == ns1 && m.size == local.size() && m.head == head &&
            (local.size() <= 8 || std::memcmp(m.name + 8, local.data() + 8, local.size() - 8) == 0))
            return m.value;
        const auto [value, name] = find();
        // A longer name is remembered only with the table's copy of it.
        if (local.size() <= 0xFFFF && (name || local.size() <= 8))
            m = {head, ns1, uint16_t(local.size()), value, name};
        return value;
    }

    const Schema::ElementInfo* FindElement(int ns, std::string_view local) const
    {
        if (ns < 0 || ns > 0xFFFF) return Schema::FindElement(ns, local);
        const uint32_t n = Remembered(t_elementMemo, uint16_t(ns), local, [&] {
            const Schema::ElementInfo* info = Schema::FindElement(ns, local);
            return std::pair<uint32_t, const char*>(info ? uint32_t(info - Schema::kElements) + 1 : 0,
                                                    info ? info->local : nullptr);
        });
        return n ? &Schema::kElements[n - 1] : nullptr;
    }

    uint16_t FindAttribute(uint16_t ns, std::string_view local) const
    {
        return uint16_t(Remembered(t_attributeMemo, ns, local, [&] {
            const uint16_t id = Schema::FindAttribute(ns, local);
            const Schema::AttributeName* name = id ? Schema::GetAttributeName(id) : nullptr;
            return std::pair<uint32_t, const char*>(id, name ? name->local : nullptr);
        }));
    }

    // The type of a child under a parent type, remembered: a part asks the
    // same few pairs again and again.
    // The flags of the type are remembered with it.
    struct TypeAndFlags
    {
        uint16_t type;
        uint8_t flags;
    };
    TypeAndFlags ChildType(uint16_t parentType, const Schema::ElementInfo& child)
    {
        const uint32_t key = uint32_t(parentType) << 16 ^ (child.id & 0xFFFF) ^ (child.id >> 16);
        ChildTypeEntry& slot = t_childTypes[(key * 0x9E3779B1u) >> (32 - 9)];
        if (slot.parent1 != uint16_t(parentType + 1) || slot.child != child.id) {
            slot.parent1 = uint16_t(parentType + 1);
            slot.child = child.id;
            slot.type = Schema::ChildType(parentType, child);
            slot.flags = Schema::GetType(slot.type).flags;
        }
        return {slot.type, slot.flags};
    }

    // A part has one root: further top-level elements (the second element of
    // an alternate-content choice at the top) are not read.
    bool HasPlace(const CSDObject* parent) const { return parent || !*m_root; }

    // A new element goes to its parent's children once they are all read
    // (m_children holds them until then), or becomes the root.
    void Attach(CSDObject* parent, CSDObject* e)
    {
        ++m_elements;
        if (parent) {
            CElementAccess::AdoptParsed(parent, e);
            m_children.push_back(e);
        } else {
            m_root->reset(e);
            CElementAccess::SetPart(e, m_part);
        }
    }

    // Whether the element already has an attribute that would be written
    // with the same name (XML allows an attribute once): among the typed ones
    // read so far (from m_typed[first]) and the kept ones.
    bool HasAttribute(CSDObject* e, size_t first, uint16_t id, std::string_view uri,
                      std::string_view local) const
    {
        if (!id && uri.empty()) id = Schema::FindAttribute(Schema::kNoNamespace, local);
        if (id)
            for (size_t i = first; i < m_typed.size(); ++i)
                if (m_typed[i].id == id) return true;
        if (const auto* extra = CElementAccess::GetExtra(e))
            for (const auto& a : extra->attributes)
                if (a.name.local == local && a.name.ns == uri) return true;
        return false;
    }

    void AddExtraAttribute(CSDObject* e, size_t first, std::string_view uri, const Gathered& g)
    {
        if (HasAttribute(e, first, 0, uri, g.name.Local())) {
            m_dropped = true;
            return;
        }
        CElementAccess::Extra(e).attributes.push_back(
            {{std::string(uri), std::string(g.name.Prefix()), std::string(g.name.Local())},
             std::string(g.value, g.size)});
    }

    // The value kept where it lies in the part's text, else copied.
    CElementAccess::Attribute TypedValue(uint32_t id, const Gathered& g) const
    {
        return {id, uint32_t(g.size),
                m_arena->HoldsText(g.value) ? g.value : m_arena->CopyText({g.value, g.size})};
    }

    // The bound tag's attributes as the element's own.
    void Attributes(const StartTag& tag, CSDObject* e)
    {
        const size_t first = m_typed.size();
        for (size_t i = tag.attrs; i < m_gathered.size(); ++i) {
            const Gathered& g = m_gathered[i];
            if (!g.name.valid) {
                m_dropped = true;
                continue;
            }
            if (g.declaration) continue;
            uint16_t ns = Schema::kNoNamespace;
            std::string_view uri;
            if (g.name.colon != npos) {
                int index;
                if (g.binding >= 0) {
                    const Binding& b = m_scope[size_t(g.binding)];
                    uri = b.uri;
                    index = b.ns;
                } else if (g.name.Prefix() == "xml") {
                    uri = kXmlNamespace;
                    index = XmlNamespace();
                } else {
                    // Without its namespace the attribute would come back as
                    // another one (r:id as id).
                    m_dropped = true;
                    continue;
                }
                if (index >= 0 && index == McNamespace()) continue; // consumed while reading
                if (index < 0) {
                    if (IsIgnorable(uri)) continue;
                    AddExtraAttribute(e, first, uri, g);
                    continue;
                }
                ns = static_cast<uint16_t>(index);
            }
            const uint16_t id = FindAttribute(ns, g.name.Local());
            if (id && e->GetType() != 0) {
                if (HasAttribute(e, first, id, uri, g.name.Local()))
                    m_dropped = true;
                else
                    m_typed.push_back(TypedValue(id, g));
            } else {
                AddExtraAttribute(e, first, uri, g);
            }
        }
        if (m_typed.size() - first > std::numeric_limits<uint16_t>::max()) m_dropped = true;
        CElementAccess::SetParsedAttributes(e, m_typed.data() + first, m_typed.size() - first);
        m_typed.resize(first);
    }

    // The content of a new element: its children (given the list in one
    // piece) and, for elements that hold text, its text.
    void ElementContent(const StartTag& tag, CSDObject* e, bool keepsText)
    {
        const size_t first = m_children.size();
        std::string text;
        Content(tag, true, keepsText ? &text : nullptr, nullptr, [&](StartTag& child) { Element(child, e); });
        if (!text.empty()) CElementAccess::SetParsedText(e, text);
        CElementAccess::SetParsedChildren(e, m_children.data() + first,
                                          m_children.data() + m_children.size());
        m_children.resize(first);
    }

    void Unknown(const StartTag& tag, CSDObject* parent, std::string_view uri)
    {
        if (!HasPlace(parent)) {
            SkipContent(tag);
            return;
        }
        CSDObject* e = CElementAccess::NewUnknown(
            m_arena, {std::string(uri), std::string(tag.name.Prefix()), std::string(tag.name.Local())});
        Attach(parent, e);
        Attributes(tag, e);
        ElementContent(tag, e, true);
    }

    void Element(StartTag& tag, CSDObject* parent)
    {
        if (!Enter()) return;
        // Only declarations and prefixed attributes (markup compatibility)
        // bring anything into scope.
        const bool binds = tag.declares || tag.prefixed;
        const Marks marks = binds ? Mark() : Marks{};
        if (binds) Bind(tag, true);
        if (!tag.name.valid) {
            // The element and its content are lost; the part says so.
            m_dropped = true;
            SkipContent(tag);
        } else {
            const Resolved r = ResolveName(tag.name);
            const std::string_view local = tag.name.Local();
            if (!r.declared) {
                Unknown(tag, parent, r.uri);
            } else if (r.ns >= 0 && r.ns == McNamespace()) {
                if (local == "AlternateContent")
                    AlternateContent(tag, parent);
                else
                    SkipContent(tag);
            } else if (r.ns < 0 && !r.uri.empty() && IsIgnorable(r.uri)) {
                if (ProcessesContent(r.uri, local))
                    Content(tag, true, nullptr, nullptr, [&](StartTag& child) { Element(child, parent); });
                else
                    SkipContent(tag);
            } else if (const Schema::ElementInfo* info = r.ns >= 0 ? FindElement(r.ns, local) : nullptr) {
                if (HasPlace(parent)) {
                    const TypeAndFlags tf =
                        parent && parent->GetType()
                            ? ChildType(CElementAccess::TypeIndex(parent), *info)
                            : TypeAndFlags{info->defaultType, Schema::GetType(info->defaultType).flags};
                    const uint16_t type = tf.type;
                    const uint8_t flags = tf.flags;
                    CSDObject* e = CElementAccess::NewElement(m_arena, info->id, type);
                    Attach(parent, e);
                    if (tag.attrs < m_gathered.size()) Attributes(tag, e);
                    if (!(flags & Schema::kTypeExtension) || !KeepRaw(tag, e, type))
                        ElementContent(tag, e, (flags & Schema::kTypeText) != 0);
                } else {
                    SkipContent(tag);
                }
            } else {
                Unknown(tag, parent, r.uri);
            }
        }
        if (binds) Restore(marks);
        --m_depth;
    }

    // An alternate content: the first choice whose required namespaces are
    // all understood, else the fallback, is read in its place; the others
    // are only checked. The choice is made on a first look at the branches.
    void AlternateContent(const StartTag& tag, CSDObject* parent)
    {
        if (tag.empty) return;
        char* contentStart = m_p;
        // The whole block, checked as a fragment that can stand alone: an
        // element read from the chosen branch keeps it, so that a save can
        // write every branch back when the element comes back unchanged.
        // The start tag as read (its values already ended in place).
        std::string head = "<";
        head += tag.name.text;
        // The prefixes the block declares itself: declared once, here.
        std::vector<std::string_view> declaredHere;
        for (size_t i = tag.attrs; i < m_gathered.size(); ++i) {
            const Gathered& g = m_gathered[i];
            if (IsDeclaration(g.name.text))
                declaredHere.push_back(g.name.text.size() == 5 ? std::string_view() : g.name.text.substr(6));
            head += ' ';
            head += g.name.text;
            head += "=\"";
            AppendEscaped(head, {g.value, g.size}, true);
            head += '"';
        }
        Fragment block;
        block.begin = tag.begin;
        block.nameEnd = tag.name.text.data() + tag.name.text.size();
        {
            std::vector<std::pair<uint32_t, Binding>> inner;
            CheckFragmentTag(tag, 1, block, inner);
            CheckFragment(tag, 1, block, inner);
        }
        if (!Ok()) return;
        block.end = m_p;
        m_p = contentStart;
        std::vector<std::string> required;
        int index = 0, chosen = -1, fallback = -1;
        Content(tag, false, nullptr, nullptr, [&](StartTag& branch) {
            const Marks m = Mark();
            Bind(branch, false);
            const Resolved r = ResolveName(branch.name);
            if (branch.name.valid && r.ns >= 0 && r.ns == McNamespace()) {
                const std::string_view local = branch.name.Local();
                if (local == "Choice" && chosen < 0) {
                    const Gathered* requirement = nullptr;
                    for (size_t i = branch.attrs; i < m_gathered.size(); ++i)
                        if (m_gathered[i].name.text == "Requires") requirement = &m_gathered[i];
                    bool ok = requirement != nullptr;
                    if (requirement)
                        ForEachToken(Value(*requirement, false), [&](std::string_view token) {
                            required.emplace_back(token);
                            bool declared = false;
                            std::string_view uri = Resolve(token, &declared);
                            if (!declared || !Understood(uri)) ok = false;
                        });
                    if (ok) chosen = index;
                } else if (local == "Fallback" && fallback < 0) {
                    fallback = index;
                }
            }
            Restore(m);
            Skip(branch);
            ++index;
        });
        if (!Ok()) return;
        if (chosen < 0) chosen = fallback;
        if (chosen < 0) return; // nothing taken; the end tag is read
        // The prefixes a choice requires name namespaces too (declared
        // further up when the block does not declare them itself).
        for (const std::string& prefix : required)
            if (FindBinding(prefix) >= 0 &&
                std::find(block.used.begin(), block.used.end(), prefix) == block.used.end() &&
                std::find(declaredHere.begin(), declaredHere.end(), prefix) == declaredHere.end())
                block.used.push_back(prefix);
        // Copied now: reading the chosen branch ends values in place.
        std::string text;
        if (block.keepable) {
            text = std::move(head);
            AppendDeclarations(text, block.used);
            text += '>';
            text.append(tag.end, block.end);
        }
        m_p = contentStart;
        index = 0;
        const size_t first = m_children.size();
        Content(tag, true, nullptr, nullptr, [&](StartTag& branch) {
            if (index++ != chosen) {
                Skip(branch);
                return;
            }
            if (!Enter()) return;
            const Marks m = Mark();
            Bind(branch, true);
            Content(branch, true, nullptr, nullptr, [&](StartTag& child) { Element(child, parent); });
            Restore(m);
            --m_depth;
        });
        if (!Ok() || !parent || text.empty() || m_children.size() != first + 1) return;
        CElementAccess::Extra(m_children.back()).alternate = std::move(text);
    }

    // Declarations of the prefixes a fragment uses that were declared
    // further up, for the fragment to stand alone.
    void AppendDeclarations(std::string& text, const std::vector<std::string_view>& used)
    {
        for (std::string_view prefix : used) {
            const std::string_view uri = Resolve(prefix);
            if (prefix.empty() && uri.empty()) continue;
            text += prefix.empty() ? " xmlns=\"" : " xmlns:";
            if (!prefix.empty()) {
                text += prefix;
                text += "=\"";
            }
            AppendEscaped(text, uri, true);
            text += '"';
        }
    }

    // -- extension content kept as text ------------------------------------------------

    // What a first look learns of one child of an extension element.
    struct Fragment
    {
        const char* begin;
        const char* nameEnd;
        const char* end;
        bool known = false;
        bool keepable = true;               // can be written back as it stands
        std::vector<std::string_view> used; // prefixes it needs declared from further up
    };

    // Checks a fragment's tag (names, declarations, attributes once, every
    // prefix declared, values writable as they are) and notes the prefixes
    // declared further up that it uses; inner holds the fragment's own
    // declarations by depth.
    void CheckFragmentTag(const StartTag& tag, uint32_t depth, Fragment& f,
                          std::vector<std::pair<uint32_t, Binding>>& inner)
    {
        while (!inner.empty() && inner.back().first >= depth)
            inner.pop_back();
        if (!tag.name.valid) f.keepable = false;
        for (size_t i = tag.attrs; i < m_gathered.size(); ++i) {
            const Gathered& a = m_gathered[i];
            const std::string_view raw(a.value, a.size);
            if (!a.name.valid || raw.find('<') != npos || !PlainReferences(raw)) f.keepable = false;
            for (size_t k = tag.attrs; k < i; ++k)
                if (m_gathered[k].name.text == a.name.text) f.keepable = false;
            if (!IsDeclaration(a.name.text)) continue;
            const std::string_view prefix =
                a.name.text.size() == 5 ? std::string_view() : a.name.text.substr(6);
            const std::string_view uri = Value(a, false);
            if (prefix == "xmlns" || (prefix == "xml") != (uri == kXmlNamespace) ||
                (!prefix.empty() && uri.empty()))
                f.keepable = false;
            inner.push_back({depth, {prefix, uri}});
        }
        auto resolve = [&](std::string_view prefix, bool* declared) -> std::string_view {
            if (prefix == "xml") {
                *declared = true;
                return kXmlNamespace;
            }
            for (auto it = inner.rbegin(); it != inner.rend(); ++it)
                if (it->second.prefix == prefix) {
                    *declared = true;
                    return it->second.uri;
                }
            const int b = FindBinding(prefix);
            *declared = b >= 0;
            if (b >= 0 && std::find(f.used.begin(), f.used.end(), prefix) == f.used.end())
                f.used.push_back(prefix);
            return b >= 0 ? m_scope[size_t(b)].uri : std::string_view();
        };
        bool declared = false;
        if (tag.name.Prefix() == "xmlns") f.keepable = false;
        resolve(tag.name.Prefix(), &declared);
        if (!declared && !tag.name.Prefix().empty()) f.keepable = false;
        std::vector<std::pair<std::string_view, std::string_view>> expanded;
        for (size_t i = tag.attrs; i < m_gathered.size(); ++i) {
            const Gathered& a = m_gathered[i];
            if (IsDeclaration(a.name.text)) continue;
            std::string_view uri;
            if (a.name.colon != npos) {
                bool known = false;
                uri = resolve(a.name.Prefix(), &known);
                if (!known) f.keepable = false;
            }
            for (const auto& e : expanded)
                if (e.first == uri && e.second == a.name.Local()) f.keepable = false;
            expanded.emplace_back(uri, a.name.Local());
        }
    }

    // Passes over a fragment's content, checking it as a fragment.
    void CheckFragment(const StartTag& open, uint32_t depth, Fragment& f,
                       std::vector<std::pair<uint32_t, Binding>>& inner)
    {
        if (!Enter()) return;
        bool plain = true;
        Content(open, false, nullptr, &plain, [&](StartTag& tag) {
            CheckFragmentTag(tag, depth + 1, f, inner);
            CheckFragment(tag, depth + 1, f, inner);
        });
        if (!plain) f.keepable = false;
        --m_depth;
    }

    // The children of an extension element are kept as text when one of
    // them is not an element the model knows there; false when they are not
    // (the reading goes back to read them as elements).
    bool KeepRaw(const StartTag& tag, CSDObject* e, uint16_t type)
    {
        if (tag.empty) return true;
        char* contentStart = m_p;
        std::vector<Fragment> fragments;
        std::vector<std::pair<uint32_t, Binding>> inner;
        bool raw = false;
        Content(tag, false, nullptr, nullptr, [&](StartTag& child) {
            Fragment& f = fragments.emplace_back();
            f.begin = child.begin;
            f.nameEnd = child.name.text.data() + child.name.text.size();
            const Marks m = Mark();
            Bind(child, false);
            const Resolved r = ResolveName(child.name);
            const Schema::ElementInfo* info =
                child.name.valid && r.ns >= 0 ? FindElement(r.ns, child.name.Local()) : nullptr;
            f.known = info && Schema::FindParticle(type, info->id);
            raw = raw || !f.known;
            Restore(m);
            inner.clear();
            CheckFragmentTag(child, 1, f, inner);
            CheckFragment(child, 1, f, inner);
            f.end = m_p;
        });
        if (!Ok()) return true;
        if (!raw) {
            m_p = contentStart;
            return false;
        }
        std::string text;
        for (const Fragment& f : fragments) {
            if (!f.keepable) {
                m_dropped = true;
                continue;
            }
            // The fragment stands alone: the prefixes it uses that were
            // declared further up are declared on it.
            text.append(f.begin, f.nameEnd);
            AppendDeclarations(text, f.used);
            text.append(f.nameEnd, f.end);
        }
        auto& extra = CElementAccess::Extra(e);
        extra.raw = std::move(text);
        extra.hasRaw = true;
        return true;
    }

    COOXMLPart* m_part;
    const COOXMLPackageLimits& m_limits;
    ElementArena* m_arena;
    // The part is a legacy drawing, whose conditional sections are read through.
    bool m_conditionals = false;
    std::unique_ptr<CSDObject>* m_root = nullptr;
    char* m_p = nullptr;
    char* m_end = nullptr;
    std::vector<Binding> m_scope;
    std::vector<std::string_view> m_ignorable;
    std::vector<std::string> m_process;
    std::vector<Gathered> m_gathered;               // attributes of the tags being read
    std::vector<CElementAccess::Attribute> m_typed; // typed attributes of the element being read
    std::vector<CSDObject*> m_children;             // children of the elements being read
    std::deque<std::string> m_decoded;              // values decoded for a first look
    uint32_t m_depth = 0;
    size_t m_elements = 0; // made in the arena, all in the tree
    HRESULT m_hr = S_OK;
    bool m_bad = false;     // the text is not well-formed
    bool m_dropped = false; // something with an invalid name was left out
};

} // namespace

std::unique_ptr<CSDObject> ParseElementTree(ElementArena* arena, COOXMLPart* part,
                                            const COOXMLPackageLimits& limits, HRESULT* hr)
{
    arena->Hold(); // for the time of the reading
    std::string converted;
    if (ConvertToUtf8(arena->Text(), converted)) {
        char* text = arena->AllocateText(converted.size());
        std::memcpy(text, converted.data(), converted.size());
    }
    std::unique_ptr<CSDObject> root;
    Reader reader(part, limits, arena);
    *hr = reader.Run(arena->TextData(), arena->Text().size(), root);
    if (FAILED(*hr))
        root.reset();
    else if (root)
        arena->SetWholeTree(root.get(), reader.ElementCount());
    arena->Release();
    return root;
}

std::unique_ptr<CSDObject> ParseElementTree(std::string_view xml, COOXMLPart* part,
                                            const COOXMLPackageLimits& limits, HRESULT* hr)
{
    const QelRefHolder<ElementArena> arena = ElementArena::Create();
    char* text = arena->AllocateText(xml.size());
    if (!xml.empty()) std::memcpy(text, xml.data(), xml.size());
    return ParseElementTree(arena.get(), part, limits, hr);
}

bool IsWellFormedFragment(std::string_view xml)
{
    pugi::xml_document doc;
    return static_cast<bool>(doc.load_buffer(
        xml.data(), xml.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8));
}

} // namespace OOXML
