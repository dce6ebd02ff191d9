/*
 * Cuts HTML text into tags and comments and finds the record of a tag name in one shared table. A
 * caller calls ScanNextHtmlTag repeatedly on the same state, passes the name it yields, "/"
 * included, to FindHtmlTagOrEnd, and may hand the record found to the open-element stack, which
 * counts in it. Lookups build the table's order and buckets on first use, and after that rows no
 * longer move, so record pointers stay good. Because the table is global, the open counts in it
 * are shared by all users of the process.
 */
#include "formats/html/html/htmltagscanner.h"

#include "formats/html/htmltext.h"

#include <algorithm>
#include <array>

namespace HtmlTagScannerImpl {

// The order written here lasts until InitHtmlTagTable sorts the rows by hash, so never index by
// it. Two names occur twice, NOFRAMES (37, 64) and COL (71, 191), and a lookup yields the row
// written first, 37 or 71. kHtmlTagCount is both the row count and the hash modulus: a row added
// without raising it does not compile, and raising it changes the hashes.
HtmlTagRecord g_tags[kHtmlTagCount] = {
    {u"A", 0x10100, 1, u"TR", u"TD", 0, 0},
    {u"ADDRESS", 0x10100, 2, u"0", u"0", 0, 0},
    {u"APPLET", 0x1, 3, u"0", u"0", 0, 0},
    {u"B", 0x10100, 4, u"TR", u"TD", 0, 0},
    {u"BIG", 0x10100, 5, u"TR", u"TD", 0, 0},
    {u"BLOCKQUOTE", 0x10000, 6, u"0", u"0", 0, 0},
    {u"BODY", 0x10000, 7, u"HTML", u"0", 0, 0},
    {u"CAPTION", 0x1, 8, u"TABLE", u"0", 0, 0},
    {u"CENTER", 0x10000, 9, u"0", u"0", 0, 0},
    {u"CITE", 0x10100, 10, u"0", u"0", 0, 0},
    {u"CODE", 0x10100, 11, u"0", u"0", 0, 0},
    {u"DD", 0x10100, 12, u"DT", u"DL", 0, 0},
    {u"DIR", 0x10000, 13, u"0", u"0", 0, 0},
    {u"DIV", 0x10100, 14, u"TD", u"TR", 0, 0},
    {u"DL", 0x10000, 15, u"0", u"0", 0, 0},
    {u"DT", 0x10100, 16, u"DL", u"0", 0, 0},
    {u"EM", 0x100, 17, u"TR", u"TD", 0, 0},
    {u"FONT", 0x10000, 18, u"HTML", u"TD", 0, 0},
    {u"FORM", 0x10000, 19, u"0", u"0", 0, 0},
    {u"FRAMESET", 0x10000, 21, u"HTML", u"0", 0, 0},
    {u"H1", 0x1, 22, u"TR", u"TD", 0, 0},
    {u"H2", 0x1, 23, u"TR", u"TD", 0, 0},
    {u"H3", 0x1, 24, u"TR", u"TD", 0, 0},
    {u"H4", 0x1, 25, u"TR", u"TD", 0, 0},
    {u"H5", 0x1, 26, u"TR", u"TD", 0, 0},
    {u"H6", 0x1, 27, u"TR", u"TD", 0, 0},
    {u"HEAD", 0x10000, 28, u"TR", u"TD", 0, 0},
    {u"HTML", 0x10000, 29, u"0", u"0", 0, 0},
    {u"I", 0x10100, 30, u"TR", u"TD", 0, 0},
    {u"KBD", 0x10100, 31, u"TR", u"TD", 0, 0},
    {u"LI", 0x10100, 32, u"UL", u"OL", 0, 0},
    {u"LISTING", 0x1, 33, u"0", u"0", 0, 0},
    {u"MARQUEE", 0x1, 34, u"0", u"0", 0, 0},
    {u"MENU", 0x10000, 35, u"0", u"0", 0, 0},
    {u"NOBR", 0x1, 36, u"0", u"0", 0, 0},
    {u"NOFRAMES", 0x1, 37, u"0", u"0", 0, 0},
    {u"OL", 0x10000, 38, u"0", u"0", 0, 0},
    {u"P", 0x10100, 39, u"TD", u"TR", 0, 0},
    {u"PLAINTEXT", 0x1, 40, u"0", u"0", 0, 0},
    {u"PRE", 0x10100, 41, u"0", u"0", 0, 0},
    {u"S", 0x100, 42, u"TR", u"TD", 0, 0},
    {u"SAMP", 0x100, 43, u"0", u"0", 0, 0},
    {u"SCRIPT", 0x1, 44, u"0", u"0", 0, 0},
    {u"SELECT", 0x1, 45, u"0", u"0", 0, 0},
    {u"SMALL", 0x10100, 46, u"TR", u"TD", 0, 0},
    {u"STRIKE", 0x10100, 47, u"TR", u"TD", 0, 0},
    {u"STRONG", 0x10100, 48, u"TR", u"TD", 0, 0},
    {u"STYLE", 0x1, 49, u"0", u"0", 0, 0},
    {u"SUB", 0x100, 50, u"TR", u"TD", 0, 0},
    {u"SUP", 0x100, 51, u"TR", u"TD", 0, 0},
    {u"TABLE", 0x10000, 52, u"0", u"0", 0, 0},
    {u"TD", 0x10100, 53, u"TR", u"TABLE", 0, 0},
    {u"TEXTAREA", 0x1, 54, u"0", u"0", 0, 0},
    {u"TH", 0x10100, 55, u"TR", u"TABLE", 0, 0},
    {u"TITLE", 0x10000, 56, u"0", u"0", 0, 0},
    {u"TR", 0x10100, 57, u"TABLE", u"0", 0, 0},
    {u"TT", 0x100, 58, u"0", u"0", 0, 0},
    {u"U", 0x100, 59, u"TR", u"TD", 0, 0},
    {u"UL", 0x10000, 60, u"0", u"0", 0, 0},
    {u"VAR", 0x1, 61, u"0", u"0", 0, 0},
    {u"XMP", 0x1, 63, u"0", u"0", 0, 0},
    {u"NOFRAMES", 0x1, 64, u"0", u"0", 0, 0},
    {u"MAP", 0x1, 65, u"0", u"0", 0, 0},
    {u"TBODY", 0x10100, 66, u"TABLE", u"0", 0, 0},
    {u"SPAN", 0x10100, 67, u"A", u"0", 0, 0},
    {u"TFOOT", 0x100, 68, u"0", u"0", 0, 0},
    {u"THEAD", 0x100, 69, u"0", u"0", 0, 0},
    {u"COLGROUP", 0x1, 70, u"0", u"0", 0, 0},
    {u"COL", 0x1, 71, u"0", u"0", 0, 0},
    {u"OBJECT", 0x1, 72, u"0", u"0", 0, 0},
    {u"IFRAME", 0x1, 73, u"0", u"0", 0, 0},
    {u"ABBR", 0x1, 74, u"0", u"0", 0, 0},
    {u"ACRONYM", 0x1, 75, u"0", u"0", 0, 0},
    {u"BDO", 0x1, 76, u"0", u"0", 0, 0},
    {u"BUTTON", 0x1, 77, u"0", u"0", 0, 0},
    {u"DEL", 0x1, 78, u"0", u"0", 0, 0},
    {u"DFN", 0x1, 79, u"0", u"0", 0, 0},
    {u"FIELDSET", 0x1, 80, u"0", u"0", 0, 0},
    {u"INS", 0x1, 81, u"0", u"0", 0, 0},
    {u"LEGEND", 0x1, 82, u"0", u"0", 0, 0},
    {u"NOSCRIPT", 0x1, 83, u"0", u"0", 0, 0},
    {u"OPTGROUP", 0x1, 84, u"0", u"0", 0, 0},
    {u"Q", 0x1, 85, u"0", u"0", 0, 0},
    {u"OPTION", 0x100, 86, u"0", u"0", 0, 0},
    {u"LAYER", 0x1, 87, u"0", u"0", 0, 0},
    {u"ILAYER", 0x1, 88, u"0", u"0", 0, 0},
    {u"NOEMBED", 0x1, 89, u"0", u"0", 0, 0},
    {u"BLINK", 0x1, 90, u"0", u"0", 0, 0},
    {u"LABEL", 0x1, 91, u"0", u"0", 0, 0},
    {u"BR", 0, 184, u"0", u"0", 0, 0},
    {u"AREA", 0, 185, u"0", u"0", 0, 0},
    {u"LINK", 0, 186, u"0", u"0", 0, 0},
    {u"IMG", 0, 187, u"0", u"0", 0, 0},
    {u"PARAM", 0, 188, u"0", u"0", 0, 0},
    {u"HR", 0, 189, u"0", u"0", 0, 0},
    {u"INPUT", 0, 190, u"0", u"0", 0, 0},
    {u"COL", 0, 191, u"0", u"0", 0, 0},
    {u"BASE", 0, 192, u"0", u"0", 0, 0},
    {u"META", 0, 193, u"0", u"0", 0, 0},
    {u"ISINDEX", 0, 194, u"0", u"0", 0, 0},
    {u"BASEFONT", 0, 195, u"0", u"0", 0, 0},
    {u"BGSOUND", 0, 196, u"0", u"0", 0, 0},
    {u"EMBED", 0, 197, u"0", u"0", 0, 0},
    {u"SPACER", 0, 198, u"0", u"0", 0, 0},
    {u"FRAME", 0, 199, u"0", u"0", 0, 0},
    {u"WBR", 0, 200, u"0", u"0", 0, 0},
};
// For each hash, the index of its first row in the sorted table, or -1 when no row has it.
// Meaningful after InitHtmlTagTable has run.
std::array<int, kHtmlTagCount> g_buckets;
bool g_initialised = false;

char16_t UpperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

HtmlTagRecord* Lookup(std::u16string_view text)
{
    if (text.empty()) return nullptr;
    // Must come before the buckets are read: until they are filled they hold zeros, which would
    // pass for row 0.
    InitHtmlTagTable();
    const uint32_t h = HtmlTagHash(text);
    const int first = g_buckets[h];
    if (first < 0) return nullptr;
    // Rows of equal hash lie side by side from the bucket's index on. The hash is compared first
    // because it is cheap, the name because different names can share a hash.
    for (size_t i = static_cast<size_t>(first); i < kHtmlTagCount; ++i)
        if (g_tags[i].hash == h && EqualsAsciiNoCase(g_tags[i].name, text)) return &g_tags[i];
    return nullptr;
}

// The words of value-less attributes that are cut out of tags, in the order
// they are looked for.
constexpr std::u16string_view kValuelessWords[] = {
    u"ISMAP",  u"CHECKED", u"READONLY", u"SELECTED", u"CACHE",      u"NOSHADE",    u"NORESIZE",
    u"NOWRAP", u" ;",      u"DISABLED", u"NOSAVE",   u"NAMO_EQN__", u"VIEWASTEXT",
};

// Where word stands in the tag outside quoted values: as a whole attribute
// name without "=" for the letter words, anywhere for " ;". npos when not.
size_t FindUnquotedWord(std::u16string_view tag, std::u16string_view word)
{
    // The entry " ;" is the one word that begins with a space; it needs no boundary checks.
    const bool isName = word.front() != u' ';
    char16_t quote = 0;
    // Starting at 1 skips the "<" and keeps tag[i - 1] below in range.
    for (size_t i = 1; i < tag.size(); ++i) {
        const char16_t c = tag[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        // No later start can fit the word either, so the search for it ends here.
        if (i + word.size() > tag.size()) break;
        bool match = true;
        for (size_t k = 0; k < word.size() && match; ++k)
            match = UpperAscii(tag[i + k]) == word[k];
        if (!match) continue;
        if (!isName) return i;
        // A name: white space before it, and after it white space, "/" or
        // ">" with no "=" following.
        if (!IsHtmlSpace(tag[i - 1])) continue;
        // For "<TD NOWRAP>" the word starts at 4 and j is 10, the ">", so 4 is returned.
        // NOWRAP="x" is refused by the next test because "=" follows directly, NOWRAP = "x" by the
        // one after the white space.
        size_t j = i + word.size();
        if (j < tag.size() && !IsHtmlSpace(tag[j]) && tag[j] != u'>' && tag[j] != u'/') continue;
        while (j < tag.size() && IsHtmlSpace(tag[j]))
            ++j;
        if (j < tag.size() && tag[j] == u'=') continue;
        return i;
    }
    return std::u16string_view::npos;
}

// The order of the word list decides, not the order in the tag: "<INPUT DISABLED CHECKED>" loses
// CHECKED and keeps DISABLED. The white space around the word stays, so "<TD NOWRAP>" becomes "<TD
// >".
void CutValuelessWord(std::u16string& tag)
{
    if (tag.size() <= 1) return;
    for (std::u16string_view word : kValuelessWords) {
        const size_t at = FindUnquotedWord(tag, word);
        if (at != std::u16string_view::npos && at != 0) {
            tag.erase(at, word.size());
            return;
        }
    }
}

} // namespace HtmlTagScannerImpl

// The result is below kHtmlTagCount and so indexes the buckets directly. Unsigned arithmetic wraps
// on overflow, which the hash relies on. An empty name leaves the start value, 1315423911 % 106 =
// 57, a valid bucket, which is why Lookup refuses empty names itself.
uint32_t HtmlTagHash(std::u16string_view name)
{
    uint32_t h = 1315423911u;
    for (char16_t c : name)
        h ^= (h << 5) + (h >> 2) + HtmlTagScannerImpl::UpperAscii(c);
    return (h & 0x7FFFFFFFu) % kHtmlTagCount;
}

void InitHtmlTagTable()
{
    namespace impl = HtmlTagScannerImpl;
    if (impl::g_initialised) return;
    impl::g_buckets.fill(-1);
    // The steps build on each other: hashes first, then the sort by them, then the buckets, which
    // record positions in the sorted order.
    for (HtmlTagRecord& r : impl::g_tags)
        r.hash = HtmlTagHash(r.name);
    // The sort has to be stable so that of two rows with the same name the one written first stays
    // in front and is the one found.
    std::stable_sort(std::begin(impl::g_tags), std::end(impl::g_tags),
                     [](const HtmlTagRecord& a, const HtmlTagRecord& b) { return a.hash < b.hash; });
    // Going upwards and filling a bucket just once leaves the lowest index of each hash in it.
    for (size_t i = 0; i < kHtmlTagCount; ++i)
        if (impl::g_buckets[impl::g_tags[i].hash] < 0)
            impl::g_buckets[impl::g_tags[i].hash] = static_cast<int>(i);
    impl::g_initialised = true;
}

const HtmlTagRecord* HtmlTagTableRows()
{
    InitHtmlTagTable();
    return HtmlTagScannerImpl::g_tags;
}

// With no known prefixes "p:x" is looked up as "p" and finds P, while "o:p" finds nothing since
// there is no row O. With "p" among the prefixes the whole "p:x" is looked up, and no row has a
// colon in its name.
HtmlTagRecord* FindHtmlTag(std::u16string_view name, const std::vector<std::u16string>* prefixes)
{
    if (name.empty()) return nullptr;
    const size_t colon = name.find(u':');
    if (colon != std::u16string_view::npos) {
        const std::u16string_view prefix = name.substr(0, colon);
        bool known = false;
        if (prefixes)
            for (const std::u16string& p : *prefixes)
                known = known || EqualsAsciiNoCase(p, prefix);
        if (!known) return HtmlTagScannerImpl::Lookup(prefix);
    }
    return HtmlTagScannerImpl::Lookup(name);
}

// "/td" sets isEnd and finds TD. A lone "/" sets isEnd too but gives null, so isEnd does not
// promise a record.
HtmlTagRecord* FindHtmlTagOrEnd(std::u16string_view name, bool& isEnd,
                                const std::vector<std::u16string>* prefixes)
{
    isEnd = !name.empty() && name.front() == u'/';
    return FindHtmlTag(isEnd ? name.substr(1) : name, prefixes);
}

// A refused push changes neither counter nor record, so the caller must not pair it with a Pop.
bool HtmlOpenElementStack::Push(std::u16string_view name, int value, int& counter, HtmlTagRecord* record)
{
    if (m_entries.size() >= kCapacity) return false;
    m_entries.push_back({std::u16string(name), value});
    ++counter;
    if (record) ++record->openCount;
    return true;
}

// The stack does not remember which record was pushed. The caller has to pass the one given to the
// matching Push, or the open counts drift apart.
bool HtmlOpenElementStack::Pop(int& counter, HtmlTagRecord* record)
{
    if (m_entries.empty()) return false;
    m_entries.pop_back();
    --counter;
    if (record) --record->openCount;
    return true;
}

// The pointer leads into the stack's own storage and is good until the next Push or Pop.
const std::u16string* HtmlOpenElementStack::NameAt(size_t index) const
{
    return index < m_entries.size() ? &m_entries[index].name : nullptr;
}

// An index out of range gives 0, which cannot be told from a stored 0; compare with Count where it
// matters.
int HtmlOpenElementStack::ValueAt(size_t index) const
{
    return index < m_entries.size() ? m_entries[index].value : 0;
}

// On success the plain text before the tag runs from the old position to tagStart, so the caller
// must keep the old position before calling.
bool ScanNextHtmlTag(HtmlTagScanState& state, std::u16string& name, std::u16string& tagText)
{
    std::u16string& t = state.text;
    name.clear();
    tagText.clear();
    size_t i = std::min(state.position, t.size());
    while (i < t.size()) {
        if (t[i] != u'<') {
            ++i;
            continue;
        }
        const size_t start = i;
        const std::u16string_view rest = std::u16string_view(t).substr(start);
        bool comment = false;
        bool conditional = false;
        // One hyphen is enough to open a comment, and "<!!" is rewritten to "<!-" in the text, so
        // tagText shows a single form.
        if (rest.starts_with(u"<!-") || rest.starts_with(u"<!!")) {
            comment = true;
            t[start + 2] = u'-';
        } else if (rest.size() >= 5 && rest[1] == u'!' && rest[2] == u'[' && LowerAscii(rest[3]) == u'i' &&
                   LowerAscii(rest[4]) == u'f') {
            comment = conditional = true;
            t[start + 2] = u'-';
        }
        char16_t quote = 0;
        size_t end = std::u16string::npos; // one past the tag's last character
        for (size_t j = start + 1; j < t.size(); ++j) {
            const char16_t c = t[j];
            // Quoted values count inside tags and conditional blocks (VML
            // attributes); a plain comment has no quotes, so an apostrophe in
            // it cannot hide its end.
            if (!comment || conditional) {
                if (quote) {
                    if (c == quote) {
                        quote = 0;
                    } else if (!comment && (c == u'>' || c == u'<')) {
                        // Blanking keeps the length, so positions already taken stay right. A
                        // quote that is never closed runs to the end of the text, and then no tag
                        // is found.
                        t[j] = u' ';
                    }
                    continue;
                }
                if (c == u'"' || c == u'\'') {
                    quote = c;
                    continue;
                }
            }
            const std::u16string_view at = std::u16string_view(t).substr(j);
            if (conditional) {
                // A ">" inside the block does not end it; the 8 characters of "[endif]>", in lower
                // case, do.
                if (at.starts_with(u"[endif]>")) end = j + 8;
            } else if (comment) {
                // The minimum distances keep the opening hyphens from closing the comment: "<!->"
                // stays open, while "<!-->" is complete. In "<!-- a -->" the match is at 7 and the
                // end is 10. A "->" within the comment ends it as well.
                if (j >= start + 4 && at.starts_with(u"-->"))
                    end = j + 3;
                else if (j >= start + 3 && at.starts_with(u"->"))
                    end = j + 2;
            } else if (c == u'>') {
                end = j + 1;
            }
            if (end != std::u16string::npos) break;
        }
        // The position then goes to the end of the text, so further calls return false at once;
        // tagStart keeps its previous value.
        if (end == std::u16string::npos) break; // an unfinished tag ends the text
        state.tagStart = start;
        state.position = end;
        // Both strings are still empty here, which is how the caller recognises a conditional
        // block.
        if (conditional) return true;
        tagText.assign(t, start, end - start);
        if (comment) return true;
        size_t k = 1;
        while (k < tagText.size() && !IsHtmlSpace(tagText[k]) && tagText[k] != u'>')
            ++k;
        // "</td>" gives "/td". "<>" gives an empty name just as a comment does, so tagText has to
        // tell them apart.
        name.assign(tagText, 1, k - 1);
        // Works on the copy in tagText; state.text keeps the word.
        HtmlTagScannerImpl::CutValuelessWord(tagText);
        return true;
    }
    state.position = t.size();
    return false;
}
