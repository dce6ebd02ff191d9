/*
 * Keeps the characters of a text body as a vector of small records and edits, copies, saves and
 * loads them. Each record points at a counted pair of formats in one process-wide table and may
 * name, by number, a set of further items in a second one. Copying, moving and destroying a
 * character therefore has to keep both tables in step, and every change of format goes through
 * SetFormats. The string on top works on whole ranges of these records and puts a paragraph mark
 * into a string that has become empty.
 */
#include "text/model/textstring.h"

#include "platform/base/nodestructor.h"
#include "text/fonts/textfont.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The sets of further items characters hold, under numbers from 1 (0 stands
// for none). Characters are copied and dropped wherever texts are, so the
// table guards itself; a character holds such a set only when a loaded set
// brought items it does not know. The table is never destroyed: characters
// of static objects may go after it would.
class ExtraSets
{
public:
    // The number has to fit the 28-bit field of CZorTextChar::Own. A larger one would be cut off
    // there and name another character's set.
    static constexpr DWORD kMost = (DWORD(1) << 28) - 1;

    static ExtraSets& Instance()
    {
        static QelNoDestructor<ExtraSets> sets;
        return *sets;
    }

    // The set's new number, 0 when the table is full.
    DWORD Add(IQelParameterSet* set)
    {
        // On success the table takes over the caller's reference. On 0 the caller still owns it
        // and has to release it, as the copy constructor does.
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Freed numbers are used again first: with 1 to 3 given out and 2 removed, the next set
        // goes into slot 1 and gets the number 2.
        if (!m_free.empty()) {
            const DWORD id = m_free.back();
            m_free.pop_back();
            m_sets[id - 1].Attach(set);
            return id;
        }
        if (m_sets.size() >= kMost) return 0;
        m_sets.emplace_back();
        m_sets.back().Attach(set);
        // The size after appending is the number, so slot 0 has number 1 and 0 stays free to mean
        // none.
        return DWORD(m_sets.size());
    }

    // The holder is copied under the lock, since a concurrent Add may move the vector's elements.
    // Number 0 gives an empty holder, which Save relies on for characters without further items.
    CQelParameterSet Get(DWORD id)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return id >= 1 && id <= m_sets.size() ? m_sets[id - 1] : CQelParameterSet();
    }

    void Remove(DWORD id)
    {
        // Declared before the lock and so destroyed after it: the set is released once the mutex
        // is free again.
        CQelParameterSet gone;
        const std::lock_guard<std::mutex> lock(m_mutex);
        // An empty slot is already on the free list. Listing its number twice would give one
        // number to two characters.
        if (id < 1 || id > m_sets.size() || !m_sets[id - 1].Get()) return;
        gone.Attach(m_sets[id - 1].Detach());
        m_free.push_back(id);
    }

private:
    std::mutex m_mutex;
    // The set with number n is in slot n - 1. Emptied slots stay in place, because removing one
    // would shift the numbers other characters hold.
    std::vector<CQelParameterSet> m_sets;
    std::vector<DWORD> m_free;
};

// The pairs of formats characters hold, one for every two formats some
// character holds together; a pair goes with the last character holding it.
// Like the formats themselves, the pairs serve the text engine's thread.
// The table is never destroyed: characters of static objects may go after it
// would.
class FormatPairs
{
public:
    static FormatPairs& Instance()
    {
        static QelNoDestructor<FormatPairs> pairs;
        return *pairs;
    }

    // The pair, counted once more.
    CZorTextFormatPair* Take(const CZorTextFormatRef& run, const CZorTextFormatRef& effective)
    {
        // The formats are interned, so their addresses identify them. The pair's own references
        // keep both formats alive, so no address in a key can be reused while its entry exists.
        const Key key{run.GetFormat(), effective.GetFormat()};
        auto it = m_pairs.find(key);
        if (it == m_pairs.end())
            it =
                m_pairs
                    .emplace(key, std::make_unique<CZorTextFormatPair>(CZorTextFormatPair{run, effective, 0}))
                    .first;
        // A new pair starts at 0, so this one step counts the first holder as well as later ones.
        ++it->second->count;
        return it->second.get();
    }

    void Drop(CZorTextFormatPair* pair)
    {
        // With two holders the count falls to 1 and the pair stays; the next drop brings it to 0
        // and erases it. The erasure frees the pair, so no caller may use the pointer afterwards.
        if (!pair || --pair->count > 0) return;
        m_pairs.erase(Key{pair->run.GetFormat(), pair->effective.GetFormat()});
    }

private:
    using Key = std::pair<const CZorTextFormats::CZorTextFormat*, const CZorTextFormats::CZorTextFormat*>;
    struct KeyHash
    {
        // The second hash is mixed with shifts of the first. A plain exclusive or would give 0 for
        // every pair whose two formats are the same, as in a new character.
        size_t operator()(const Key& key) const
        {
            const size_t a = std::hash<const void*>()(key.first);
            return a ^ (std::hash<const void*>()(key.second) + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
        }
    };
    // Characters keep plain pointers to the pairs, so a pair must stay at its address while the
    // table grows.
    std::unordered_map<Key, std::unique_ptr<CZorTextFormatPair>, KeyHash> m_pairs;
};

} // namespace

// Code, mask, flags and the number of the further items share the last
// pointer's room.
static_assert(sizeof(void*) != 8 || sizeof(CZorTextChar) == 16);

CZorTextChar::CZorTextChar()
{
    const CZorTextFormatRef format;
    m_body.formats = FormatPairs::Instance().Take(format, format);
}

// Copying the body also copies the number of the other character's set. A set belongs to one
// character, whose destructor removes it, so the copy needs a clone under a number of its own.
CZorTextChar::CZorTextChar(const CZorTextChar& other) : m_body(other.m_body)
{
    ++m_body.formats->count;
    if (m_body.own.extra) {
        const CQelParameterSet extra = ExtraSets::Instance().Get(other.m_body.own.extra);
        // Without room for the copy the character keeps its other fields.
        IQelParameterSet* copy = extra.Get() ? extra->Clone() : nullptr;
        m_body.own.extra = copy ? ExtraSets::Instance().Add(copy) : 0;
        // The table was full and did not take the clone, so its reference is given up here.
        if (copy && !m_body.own.extra) copy->Release();
    }
}

// The moved-from character keeps the formats (it holds the pair once more)
// but not the further items.
CZorTextChar::CZorTextChar(CZorTextChar&& other) noexcept : m_body(other.m_body)
{
    ++m_body.formats->count;
    // The set passes to the new character along with its number. Left in both, the number would be
    // removed twice, the second time perhaps after another character had received it.
    other.m_body.own.extra = 0;
}

CZorTextChar& CZorTextChar::operator=(const CZorTextChar& other)
{
    if (this != &other) {
        // The copy is complete before this character changes, and its destructor then lets go of
        // the old pair and set.
        CZorTextChar copy(other);
        Swap(copy);
    }
    return *this;
}

// The old contents move into the other character and are released when that one is destroyed or
// assigned again.
CZorTextChar& CZorTextChar::operator=(CZorTextChar&& other) noexcept
{
    Swap(other);
    return *this;
}

CZorTextChar::~CZorTextChar()
{
    if (m_body.own.extra) ExtraSets::Instance().Remove(m_body.own.extra);
    FormatPairs::Instance().Drop(m_body.formats);
}

// No count changes, because each pair has as many holders afterwards as before.
void CZorTextChar::Swap(CZorTextChar& other) noexcept
{
    std::swap(m_body.formats, other.m_body.formats);
    std::swap(m_body.own, other.m_body.own);
}

void CZorTextChar::SetFormats(const CZorTextFormatRef& run, const CZorTextFormatRef& effective)
{
    if (m_body.formats->run == run && m_body.formats->effective == effective) return;
    // The new pair is taken first: the references may be the old pair's.
    CZorTextFormatPair* const held = m_body.formats;
    m_body.formats = FormatPairs::Instance().Take(run, effective);
    FormatPairs::Instance().Drop(held);
}

void CZorTextChar::SetEffectiveFormatRef(const CZorTextFormatRef& format)
{
    SetFormats(GetRunFormat(), format);
    m_body.own.fontValid = true;
    m_body.own.brushValid = true;
}

// The flag is kept apart from the value, so a code of 0 that was set still counts as present and
// is saved.
void CZorTextChar::SetCode(WCHAR code)
{
    m_body.own.code = code;
    m_body.own.hasCode = true;
}

void CZorTextChar::SetMask(WORD mask)
{
    m_body.own.mask = mask;
    m_body.own.hasMask = true;
}

void CZorTextChar::AppendCodeTo(CQelStringW& text) const
{
    if (m_body.own.hasCode) text += m_body.own.code;
}

// Mask and validity flags stay as they are; InsertText calls this on a new character, whose flags
// are clear.
void CZorTextChar::SetRunFormat(const CZorTextFont& font, const CZorTextBrush& brush)
{
    SetFormats(CZorTextFormats::Instance()->FindOrAdd(font, brush), GetEffectiveFormat());
}

void CZorTextChar::SetBrush(const CZorTextBrush& brush)
{
    const CZorTextFormatRef old = GetRunFormat();
    SetFormats(CZorTextFormats::Instance()->FindOrAdd(old.GetFont(), brush), GetEffectiveFormat());
    // The brush bit joins the bits already there: 0x0003 becomes 0x1003.
    SetMask(WORD(GetMask() | ZorCharMaskBrush));
    m_body.own.brushValid = false;
}

void CZorTextChar::SetFontWithMask(const CZorTextFont& font, WORD mask)
{
    const CZorTextFormatRef old = GetRunFormat();
    SetFormats(CZorTextFormats::Instance()->FindOrAdd(font, old.GetBrush()), GetEffectiveFormat());
    SetMask(WORD(GetMask() | mask));
    m_body.own.fontValid = false;
}

void CZorTextChar::SetRunFormatRef(const CZorTextFormatRef& format)
{
    SetFormats(format, GetEffectiveFormat());
    m_body.own.fontValid = false;
    m_body.own.brushValid = false;
}

DWORD CZorTextChar::ApplyFontInfo(const CZorTextFontInfo* info, FaceNameTable& table)
{
    const CZorTextFormatRef old = GetRunFormat();
    CZorTextFont font(old.GetFont());
    const DWORD bits = font.ApplyFontInfo(info, table);
    // Without reported bits the font counts as unchanged, and the search in the format table is
    // spared.
    if (bits) {
        SetFormats(CZorTextFormats::Instance()->FindOrAdd(font, old.GetBrush()), GetEffectiveFormat());
        SetMask(WORD(GetMask() | bits));
    }
    return bits;
}

DWORD CZorTextChar::ApplyFontChange(const CZorTextFontInfo* info, const CZorTextFont* base,
                                    FaceNameTable& table, WCHAR character)
{
    const CZorTextFormatRef old = GetRunFormat();
    CZorTextFont font(old.GetFont());
    const DWORD bits = font.ApplyFontInfoRelative(base, info, table, character);
    // The bits decide only whether the run format is replaced. Unlike ApplyFontInfo, this method
    // does not add them to the mask, and it clears the font's validity even when there are none.
    if (bits) SetFormats(CZorTextFormats::Instance()->FindOrAdd(font, old.GetBrush()), GetEffectiveFormat());
    m_body.own.fontValid = false;
    return bits;
}

void CZorTextChar::SetEffectiveFormat(const CZorTextFont& font, const CZorTextBrush& brush)
{
    SetFormats(GetRunFormat(), CZorTextFormats::Instance()->FindOrAdd(font, brush));
    m_body.own.fontValid = true;
    m_body.own.brushValid = true;
}

// The brush of the present effective format is kept and marked valid too, so it should already be
// resolved when this is called.
void CZorTextChar::SetEffectiveFont(const CZorTextFont& font)
{
    const CZorTextFormatRef old = GetEffectiveFormat();
    SetFormats(GetRunFormat(), CZorTextFormats::Instance()->FindOrAdd(font, old.GetBrush()));
    m_body.own.fontValid = true;
    m_body.own.brushValid = true;
}

// The effective format is not written; Load marks both parts invalid in turn.
int CZorTextChar::Save(CQelParameterSet& holder)
{
    if (!SaveOwnSet(holder, ZorTextClass::Char, ExtraSets::Instance().Get(m_body.own.extra))) return 0;
    if (m_body.own.hasCode) ParamSetInt(holder, ZorCharKey::Code, m_body.own.code, PARAM_UINT16);
    if (m_body.own.hasMask) ParamSetInt(holder, ZorCharKey::Mask, m_body.own.mask, PARAM_UINT16);
    CZorTextFormatRef format = GetRunFormat();
    ZorTextMember<CZorTextFormatRef> run(format);
    SaveTextMember(holder, ZorCharKey::RunFormat, ZorTextClass::FormatRef, run);
    return 1;
}

int CZorTextChar::Load(const CQelParameterSet& holder)
{
    // Cleared before the null test, so a load that fails still leaves the formats marked for
    // resolution.
    m_body.own.fontValid = false;
    m_body.own.brushValid = false;
    if (!holder.Get()) return 0;
    // An item counts only when its type lies in the integer range, and its low 16 bits are kept:
    // 0x1FFFF reads as 0xFFFF.
    auto readUnit = [&](DWORD key, WORD& value, bool& present) {
        ParameterItem item;
        present = holder->GetItem(key, &item) && item.type >= PARAM_INT8 && item.type <= PARAM_ULONG;
        value = present ? WORD(item.value.dwVal & 0xFFFF) : 0;
    };
    // Locals are needed because the flags in the body are bit-fields, which cannot be bound to the
    // lambda's references.
    WORD code = 0, mask = 0;
    bool hasCode = false, hasMask = false;
    readUnit(ZorCharKey::Code, code, hasCode);
    readUnit(ZorCharKey::Mask, mask, hasMask);
    m_body.own.code = code;
    m_body.own.hasCode = hasCode;
    m_body.own.mask = mask;
    m_body.own.hasMask = hasMask;
    // Items the character does not know are kept and saved again.
    if (m_body.own.extra) ExtraSets::Instance().Remove(m_body.own.extra);
    m_body.own.extra = 0;
    CQelParameterSet extra;
    for (ParamPosition pos = holder->GetStartPosition(); pos;) {
        DWORD id = 0;
        holder->GetNextId(pos, &id);
        // A code or mask item of an unsuitable type was not read above, so it is not skipped here
        // but kept among the further items.
        if (id == ZorCharKey::RunFormat || (id == ZorCharKey::Code && hasCode) ||
            (id == ZorCharKey::Mask && hasMask))
            continue;
        ParameterItem item, copy;
        if (!holder->GetItem(id, &item) || !CopyParameterItem(item, copy)) return 0;
        // The set is made at the first item to be kept, so a character with known items alone
        // takes no number in the table.
        if (!extra.Get() && !PrepareTextSet(extra, ZorTextClass::Char)) return 0;
        if (!extra->SetItem(id, &copy)) return 0;
    }
    if (extra.Get()) {
        // If the table is full, the local holder still has the reference and releases it on
        // return.
        m_body.own.extra = ExtraSets::Instance().Add(extra.Get());
        if (!m_body.own.extra) return 0;
        extra.Detach(); // the table holds the reference now
    }
    // The format is loaded into a local and then set, since the pair is shared: writing into it
    // would change every character that holds it.
    CZorTextFormatRef format = GetRunFormat();
    ZorTextMember<CZorTextFormatRef> run(format);
    const int loaded = LoadTextMember(holder, ZorCharKey::RunFormat, run);
    SetFormats(format, GetEffectiveFormat());
    return loaded;
}

// CZorTextString

CZorTextString::CZorTextString()
{
    EnsureParagraphMark();
}

CZorTextString::CZorTextString(const CZorTextString& other) = default;

CZorTextString& CZorTextString::operator=(const CZorTextString& other)
{
    if (this != &other) {
        // Copying first leaves the string unchanged if memory runs out.
        Chars copy(other.m_chars);
        m_chars.swap(copy);
    }
    return *this;
}

CZorTextString::~CZorTextString() = default;

int CZorTextString::Length(bool asText) const
{
    if (!asText) return int(m_chars.size());
    // The whole text is built to measure it, so the cost grows with the string. For "ab", mark,
    // "cd", mark the result is 5, against 6 characters.
    CQelStringW text;
    return GetText(0, text);
}

int CZorTextString::GetChar(int index, CZorTextChar& out) const
{
    if (index < 0 || size_t(index) >= m_chars.size()) return 0;
    out = m_chars[size_t(index)];
    return 1;
}

// An index equal to the length yields the end iterator together with 0.
int CZorTextString::IteratorAt(int index, Iterator& out)
{
    if (index < 0 || size_t(index) >= m_chars.size()) {
        out = m_chars.end();
        return 0;
    }
    out = m_chars.begin() + index;
    return 1;
}

int CZorTextString::GetRange(int start, int count, Iterator& first, Iterator& last)
{
    const int length = int(m_chars.size());
    if (count <= 0 || start < 0 || start >= length) return 0;
    first = m_chars.begin() + start;
    // Comparing with the rest avoids overflow in start + count. With length 10 and start 7, a
    // count of 5 is at least 3 and gives the end.
    last = count >= length - start ? m_chars.end() : first + count;
    return 1;
}

int CZorTextString::GetText(int count, CQelStringW& out, int start, bool raw) const
{
    const int length = int(m_chars.size());
    // The test is on the whole length, not on start + count: a later range
    // that ends at the end with a smaller count keeps its final mark.
    const bool toEnd = count == 0 || count >= length;
    if (count == 0) count = length;
    std::u16string text;
    if (start >= 0 && start < length && count > 0) {
        const int end = count >= length - start ? length : start + count;
        text.reserve(size_t(end - start));
        for (int i = start; i < end; ++i)
            if (m_chars[size_t(i)].HasCode()) text += m_chars[size_t(i)].GetCode();
    }
    // The last unit is removed without a look at its value, which rests on the string ending with
    // a mark.
    if (toEnd && !text.empty()) text.pop_back();
    // One unit replaces one unit, so the positions in the text do not shift.
    if (!raw) std::replace(text.begin(), text.end(), char16_t(ZorParagraphMark), char16_t(0));
    (void)out.AssignCopy(int(text.size()), text.data());
    return int(text.size());
}

int CZorTextString::InsertChar(int index, const CZorTextChar& ch)
{
    if (index < 0 || size_t(index) > m_chars.size()) return 0;
    m_chars.insert(m_chars.begin() + index, ch);
    return 1;
}

// The range must not lie in this string, as a vector cannot insert from its own elements this way.
// The same holds for Append.
int CZorTextString::InsertRange(int index, ConstIterator first, ConstIterator last)
{
    if (index < 0 || size_t(index) > m_chars.size()) return 0;
    m_chars.insert(m_chars.begin() + index, first, last);
    return 1;
}

void CZorTextString::Append(ConstIterator first, ConstIterator last)
{
    m_chars.insert(m_chars.end(), first, last);
}

int CZorTextString::InsertText(int index, const WCHAR* text, int length, const CZorTextFont& font,
                               const CZorTextBrush& brush, WORD mask)
{
    if (!text || length <= 0) return 0;
    if (index < 0 || size_t(index) > m_chars.size()) return 0;
    // Font and brush are looked up once for the model; each copy then just counts the shared pair
    // once more.
    CZorTextChar model;
    model.SetRunFormat(font, brush);
    model.SetMask(mask);
    // Copies of the model are made in their places, then given their codes.
    const Iterator first = m_chars.insert(m_chars.begin() + index, size_t(length), model);
    for (int i = 0; i < length; ++i)
        first[i].SetCode(text[i]);
    return 1;
}

int CZorTextString::Erase(int start, int count)
{
    // The sum is formed in size_t, where two non-negative ints cannot overflow.
    if (start < 0 || count < 0 || size_t(start) + size_t(count) > m_chars.size()) return 0;
    m_chars.erase(m_chars.begin() + start, m_chars.begin() + start + count);
    // This may move the characters, so iterators and references from before the call must not be
    // used again, even those ahead of the range.
    m_chars.shrink_to_fit();
    EnsureParagraphMark();
    return 1;
}

void CZorTextString::Clear()
{
    // Swapping with an empty vector also gives back the memory, which clear() would keep.
    Chars().swap(m_chars);
    EnsureParagraphMark();
}

void CZorTextString::EnsureParagraphMark()
{
    // The test is on emptiness alone; the last character is not looked at.
    if (!m_chars.empty()) return;
    CZorTextChar mark;
    mark.SetCode(ZorParagraphMark);
    m_chars.push_back(std::move(mark));
}

int CZorTextString::Save(CQelParameterSet& holder)
{
    if (!holder.Get() && !PrepareTextSet(holder, ZorTextClass::String)) return 0;
    SaveTextArray(holder, ZorStringKey::Chars, int(m_chars.size()), ZorTextClass::Char,
                  [&](int i, CQelParameterSet& element) { return m_chars[size_t(i)].Save(element); });
    return 1;
}

int CZorTextString::Load(const CQelParameterSet& holder)
{
    // A null set leaves the characters as they are. After a load no mark is added, so the array
    // has to bring its own.
    if (!holder.Get()) return 0;
    return LoadTextArray(
        holder, ZorStringKey::Chars, [&] { m_chars.clear(); },
        [&](const CQelParameterSet& element) {
            CZorTextChar ch;
            ch.Load(element);
            m_chars.push_back(std::move(ch));
        });
}

int ReplaceAllChars(WCHAR find, CQelStringW& text, WCHAR replacement)
{
    // Replacing a unit by itself would change nothing, so the matches are just counted: "abca"
    // with 'a' for both gives 2.
    if (find != replacement) return text.ReplaceChar(find, replacement);
    int count = 0;
    for (int i = 0; i < text.GetLength(); ++i)
        count += text[i] == find ? 1 : 0;
    return count;
}
