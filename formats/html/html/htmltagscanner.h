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
