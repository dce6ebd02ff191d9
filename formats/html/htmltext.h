// Text helpers of the HTML, CSS and VML codec: white space and ASCII case
// tests for keywords, real case folding for text, the decoding of character
// references, the conversion of HTML bytes in their code page and the UTF-8
// decoder. This folder's top level (the node model and these helpers) sits
// below css/, html/, vml/ and export/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Space, tab, CR, LF, form feed and the no-break space.
bool IsHtmlSpace(char16_t c);
// The text without white space at both ends.
std::u16string_view TrimHtmlSpace(std::u16string_view text);
// A to Z become a to z; every other unit stays.
char16_t LowerAscii(char16_t c);
// Equal when equal after LowerAscii on both sides (keywords, tag and unit
// names: letters outside A to Z must match exactly).
bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view b);

// A keyword of a value table and the code it stands for.
struct HtmlKeyword
{
    const char16_t* name;
    int code;
};
// The code of the first keyword equal to name (EqualsAsciiNoCase); missing
// when none is.
template <size_t N>
int HtmlKeywordCode(const HtmlKeyword (&table)[N], std::u16string_view name, int missing)
{
    for (const HtmlKeyword& k : table)
        if (EqualsAsciiNoCase(k.name, name)) return k.code;
    return missing;
}
// The text in lower case by the Unicode character tables (surrogate pairs
// included); characters without a lower-case form stay as they are.
std::u16string HtmlLowerCase(std::u16string_view text);

// The character a named entity stands for (the HTML 4 set, case-sensitive,
// without "&" and ";"); 0 when the name is unknown.
char32_t HtmlEntityValue(std::u16string_view name);

// Every character reference of the text decoded: "&#N;" and "&#xH;" give
// their Unicode character (zero, surrogates and values above U+10FFFF give
// U+FFFD), a known named entity its character. A reference without its ";",
// or an unknown name, stays as written.
std::u16string DecodeHtmlEntities(std::u16string_view text);
// The same for text on its way to the XML parser: references that the XML
// parser reads itself (the five XML entities and numeric references of
// characters that must stay escaped) are kept, every other known reference
// is replaced by its character, and an "&" that starts no known reference
// becomes "&amp;". The parser is therefore never asked to resolve an entity
// it does not know (no document type is ever read for entities).
std::u16string ResolveHtmlEntitiesForXml(std::u16string_view text);

// HTML bytes as UTF-16 text. The declared character set (an IANA name such
// as "utf-8", "windows-1252" or "shift_jis"; empty when none) is used when
// iconv knows it; otherwise UTF-8 when the bytes look like it (multi-byte
// sequences outnumber broken ones), else Windows-1252. Bytes that cannot be
// decoded become U+FFFD.
std::u16string DecodeHtmlBytes(std::string_view bytes, std::string_view charset);

// UTF-8 to UTF-16. src and dst move on past what was converted; written
// counts the units written. Bad sequences (stray continuation bytes, overlong
// forms, encoded surrogates, values above U+10FFFF, five- and six-byte
// forms, a lead byte without its continuation bytes) each become one U+FFFD
// and conversion goes on with the next byte that could start a sequence.
enum Utf8Result : int
{
    kUtf8Done = 0,
    kUtf8SourceTruncated = 1, // the source ends inside a sequence (src stops at its lead byte)
    kUtf8TargetFull = 2,
};
Utf8Result ConvertUtf8ToUtf16(const uint8_t*& src, const uint8_t* srcEnd, char16_t*& dst, char16_t* dstEnd,
                              size_t& written);

// One sequence of 1 to 4 bytes is well-formed UTF-8.
bool IsLegalUtf8Sequence(const uint8_t* bytes, size_t length);
// Lead bytes followed by continuation bytes are at least as many as broken
// pairs (a lead byte followed by anything else, an ASCII byte followed by a
// continuation byte).
bool Utf8PairsLookValid(const uint8_t* bytes, size_t length);
// The first sequence is complete and legal and the pair test holds.
bool LooksLikeUtf8(const uint8_t* bytes, const uint8_t* end);
// The text as a whole reads as UTF-8: no byte breaks a sequence, or the
// well-formed multi-byte sequences outnumber the broken bytes eight to one
// (UTF-8 with a stray byte, a sequence cut at the end). Plain ASCII is UTF-8.
bool IsMostlyUtf8(std::string_view bytes);
