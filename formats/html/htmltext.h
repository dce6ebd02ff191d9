// Text helpers of the HTML, CSS and VML codec: white space and ASCII case
// tests for keywords, real case folding for text, the decoding of character
// references and the conversion of HTML bytes in their code page.
#pragma once

#include <cstddef>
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
