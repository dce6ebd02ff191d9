// The HTML tokeniser's helpers: the table of known HTML elements with its
// hash lookup, the stack of open elements, the scanner that cuts the next tag
// or comment out of HTML text, and the UTF-8 tests and conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct HtmlTagRecord
{
    const char16_t* name; // upper case
    uint32_t flags;       // read by the tokeniser when it opens and closes elements implicitly
    int id;
    const char16_t* firstLimit;  // "0" for none
    const char16_t* secondLimit; // "0" for none
    uint32_t hash;               // set by InitHtmlTagTable
    int openCount;               // raised and lowered by the open-element stack
};

constexpr size_t kHtmlTagCount = 106;

// The hash of a tag name: h = 1315423911, then h ^= (h << 5) + (h >> 2) + c
// for every unit of the upper-cased (ASCII) name; (h & 0x7FFFFFFF) % 106.
uint32_t HtmlTagHash(std::u16string_view name);
// Sorts the table by hash and builds its bucket index; done once (every
// lookup makes sure of it).
void InitHtmlTagTable();
// The table's rows (after InitHtmlTagTable, in hash order).
const HtmlTagRecord* HtmlTagTableRows();

// The record of a tag name (ASCII case ignored), or null. A name with ":" is
// looked up by its prefix alone unless the prefix is one of the known
// namespace prefixes (ASCII case ignored), which keeps the whole name.
HtmlTagRecord* FindHtmlTag(std::u16string_view name, const std::vector<std::u16string>* prefixes = nullptr);
// The same after a leading "/", which sets isEnd.
HtmlTagRecord* FindHtmlTagOrEnd(std::u16string_view name, bool& isEnd,
                                const std::vector<std::u16string>* prefixes = nullptr);

// At most 100 open elements, each a copy of its name and a value.
class HtmlOpenElementStack
{
public:
    static constexpr size_t kCapacity = 100;

    // False when full; otherwise pushes and raises counter (and the record's
    // open count when a record is given).
    bool Push(std::u16string_view name, int value, int& counter, HtmlTagRecord* record = nullptr);
    // False when empty; otherwise pops and lowers counter (and the open
    // count of the record given).
    bool Pop(int& counter, HtmlTagRecord* record = nullptr);
    // The name at index, or null when index is not below the count.
    const std::u16string* NameAt(size_t index) const;
    int ValueAt(size_t index) const;
    size_t Count() const { return m_entries.size(); }

private:
    struct Entry
    {
        std::u16string name;
        int value = 0;
    };
    std::vector<Entry> m_entries;
};

// The scanner's state: the text (changed in place where the scanner blanks
// a quoted "<" or ">"), the position scanning goes on from, and where the
// last tag began (the text before it is the caller's).
struct HtmlTagScanState
{
    std::u16string text;
    size_t position = 0;
    size_t tagStart = 0;
};

// Cuts the next tag or comment from the position on: tagText from "<"
// through its end (empty for a conditional block "<![if ...[endif]>"), name
// the characters after "<" up to white space or ">" (empty for comments).
// Quoted "<" and ">" inside a tag become spaces. A value-less attribute word
// that XML would refuse (CHECKED, NOWRAP and the like, ASCII case ignored) is
// cut out of the tag when it stands as an attribute name outside quotes; at
// most one per tag. False when no complete tag is left.
bool ScanNextHtmlTag(HtmlTagScanState& state, std::u16string& name, std::u16string& tagText);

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
