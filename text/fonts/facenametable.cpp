/*
 * Turns face sets into small indexes by searching a key's list for an equal set before appending,
 * and gives the sets back for the same key and index. Operations that may alter sets, keys or
 * schemes move a generation counter on. FaceChoiceStamp joins that counter with the table's
 * serial, the font set's generation and the user's language, so one comparison tells whether kept
 * answers still hold. Theme font references are recognised from a fixed list and resolved through
 * the schemes the table holds.
 */
#include "text/fonts/facenametable.h"

#include "platform/base/locale.h"
#include "platform/gdiplus/fontcache.h"

#include <atomic>
#include <cstring>
#include <string_view>

GUID MasterGuidOf(const FaceTableKey& key)
{
    // The copy below is bytewise, so both types must have the same size.
    static_assert(sizeof(FaceTableKey::values) == sizeof(GUID));
    GUID guid;
    std::memcpy(&guid, key.values, sizeof(GUID));
    return guid;
}

bool FaceTableKey::operator==(const FaceTableKey& o) const
{
    return std::memcmp(values, o.values, sizeof(values)) == 0;
}

bool FaceTableKey::operator<(const FaceTableKey& o) const
{
    // Compares stored bytes, not numbers: on a little-endian machine 0x100 (bytes 00 01 00 00)
    // sorts before 1 (bytes 01 00 00 00). The map only needs one consistent order that agrees with
    // operator==.
    return std::memcmp(values, o.values, sizeof(values)) < 0;
}

namespace {

uint64_t NextTableSerial()
{
    // Pre-increment makes the first serial 1, which leaves 0 to mean "no table" in a stamp. The
    // counter is atomic so that tables constructed on different threads still get different
    // numbers.
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}

} // namespace

FaceNameTable::FaceNameTable() : m_serial(NextTableSerial()) {}

FaceChoiceStamp FaceChoiceStamp::Of(const FaceNameTable* table)
{
    return FaceChoiceStamp{table ? table->Serial() : 0, table ? table->Generation() : 0,
                           Qel::Gdiplus::Detail::FontSetGeneration(), GetUserDefaultLangID()};
}
FaceNameTable::~FaceNameTable() = default;

WORD FaceNameTable::AddEntry(const FaceMap& faces, const FaceTableKey& key)
{
    std::vector<FaceSet>& list = m_lists[key];
    // With sets A and B in the list, adding B returns 1 and leaves the generation alone; adding C
    // appends it, returns 2 and moves the generation on.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].faces == faces) return WORD(i);
    FaceSet set;
    set.faces = faces;
    list.push_back(std::move(set));
    ++m_generation;
    return WORD(list.size() - 1);
}

WORD FaceNameTable::AddEntryToKey(const FaceSet& set, const FaceTableKey& key)
{
    auto it = m_lists.find(key);
    // 0 is also the index of a first set, so the result alone does not reveal an absent key; call
    // EnsureKey beforehand when the set must be stored.
    if (it == m_lists.end()) return 0;
    std::vector<FaceSet>& list = it->second;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == set) return WORD(i);
    FaceSet copy = set;
    copy.flag = 0;
    list.push_back(std::move(copy));
    ++m_generation;
    return WORD(list.size() - 1);
}

bool FaceNameTable::GetEntry(int index, FaceMap& out, const FaceTableKey& key) const
{
    auto it = m_lists.find(key);
    if (it == m_lists.end() || index < 0 || size_t(index) >= it->second.size()) return false;
    out = it->second[size_t(index)].faces;
    return true;
}

FaceSet* FaceNameTable::EntryAt(int index, const FaceTableKey& key)
{
    auto it = m_lists.find(key);
    if (it == m_lists.end() || index < 0 || size_t(index) >= it->second.size()) return nullptr;
    // The step is taken when the pointer is handed out, not when it is written through. Fetch the
    // set again for each later change, also because an append to the list may move its sets in
    // memory.
    ++m_generation; // the caller may change it
    return &it->second[size_t(index)];
}

const FaceSet* FaceNameTable::FindEntry(int index, const FaceTableKey& key) const
{
    auto it = m_lists.find(key);
    if (it == m_lists.end() || index < 0 || size_t(index) >= it->second.size()) return nullptr;
    return &it->second[size_t(index)];
}

int FaceNameTable::EnsureKey(const FaceTableKey& key)
{
    if (m_lists.try_emplace(key).second) ++m_generation;
    return 1;
}

int FaceNameTable::CopyKey(const FaceTableKey& destination, const FaceTableKey& source)
{
    auto it = m_lists.find(source);
    if (it == m_lists.end()) return 0;
    // Tested after the lookup, so copying an absent key onto itself still returns 0, while a
    // present one keeps its generation.
    if (destination == source) return 1;
    ++m_generation;
    std::vector<FaceSet> copy = it->second;
    m_lists[destination] = std::move(copy);
    const auto details = m_details.find(source);
    if (details != m_details.end()) {
        std::map<std::u16string, FaceDetails> copied = details->second;
        m_details[destination] = std::move(copied);
    } else {
        // Otherwise the destination would keep details belonging to the list it just lost.
        m_details.erase(destination);
    }
    return 1;
}

void FaceNameTable::RemoveKey(const FaceTableKey& key)
{
    m_lists.erase(key);
    m_details.erase(key);
    ++m_generation;
}

void FaceNameTable::NoteFaceDetails(const CQelStringW& face, const FaceDetails& details,
                                    const FaceTableKey& key)
{
    if (face.IsEmpty() || details.IsEmpty()) return;
    // The generation does not move here, so an equal stamp says nothing about newly noted details.
    m_details[key].emplace(std::u16string(face.GetString(), static_cast<size_t>(face.GetLength())), details);
}

const FaceDetails* FaceNameTable::FindFaceDetails(const CQelStringW& face, const FaceTableKey& key) const
{
    const auto list = m_details.find(key);
    if (list == m_details.end() || face.IsEmpty()) return nullptr;
    const auto found =
        list->second.find(std::u16string(face.GetString(), static_cast<size_t>(face.GetLength())));
    return found != list->second.end() ? &found->second : nullptr;
}

bool FaceNameTable::HasKey(const FaceTableKey& key) const
{
    return m_lists.count(key) != 0;
}

void FaceNameTable::ForEachFaceSet(const std::function<void(const FaceTableKey&, FaceSet&)>& visit)
{
    ++m_generation; // the visitor may change the sets
    for (auto& [key, sets] : m_lists)
        for (FaceSet& set : sets)
            visit(key, set);
}

bool FaceNameTable::ResolveThemeFace(CQelStringW& out, const CQelStringW& altLanguage,
                                     const CQelStringW& language, const CQelStringW& reference,
                                     WCHAR character, const FaceTableKey& key) const
{
    return m_schemes.ResolveFace(key, language, altLanguage, reference, character, out) != 0;
}

namespace {

struct ThemeRef
{
    const WCHAR* name;
    int slot;
};

constexpr ThemeRef kThemeRefs[] = {
    {u"+mn-lt", 1}, {u"+mn-ea", 0}, {u"+mn-cs", 2}, {u"+mn-sym", 3}, {u"+mn-sys", 3},
    {u"+mj-lt", 1}, {u"+mj-ea", 0}, {u"+mj-cs", 2}, {u"+mj-sym", 3}, {u"+mj-sys", 3},
};

} // namespace

int ThemeFontRefSlot(const WCHAR* name)
{
    // The null test must come first, since the view below measures the string.
    if (!name || name[0] != u'+') return -1;
    const std::u16string_view text(name);
    // The whole name must match, case included: "+mn-lt" gives 1, while "+MN-LT" and "+mn-lt2"
    // give -1.
    for (const ThemeRef& ref : kThemeRefs)
        if (text == ref.name) return ref.slot;
    return -1;
}

bool IsThemeFontRef(const WCHAR* name)
{
    return ThemeFontRefSlot(name) >= 0;
}
