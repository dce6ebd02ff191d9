// The face-name table: run fonts keep no face names but face-set indexes. A
// face set maps each font slot (0 East Asian, 1 Latin, 2 complex script,
// 3 symbol) to a face name, a real face or a theme font reference such as
// "+mn-lt"; the table keeps one list of face sets per FaceTableKey, the key a
// slide master makes for itself and that every text object under it carries.
// Sets are never removed from a list, so an index stays valid while its key
// exists.
#pragma once

#include "foundation/string/qelstring.h"
#include "text/fonts/facetablekey.h"
#include "text/fonts/themefontscheme.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Font slot -> face name.
using FaceMap = std::map<int, CQelStringW>;

struct FaceSet
{
    FaceMap faces;
    // Written by the face resolution of a run; not compared.
    mutable FaceMap mergedFaces;
    int flag = 0;

    // Equal face maps (names compared exactly).
    bool operator==(const FaceSet& o) const { return faces == o.faces; }
};

// What a file said of a face beside its name: its PANOSE (twenty hexadecimal
// digits, empty when not given), pitch and family, and character set (-1
// when not given).
struct FaceDetails
{
    CQelStringW panose;
    int16_t pitchFamily = -1;
    int16_t charset = INT16_MIN; // none named (a file's values are bytes, negative ones among them)
    bool IsEmpty() const { return panose.IsEmpty() && pitchFamily < 0 && charset == INT16_MIN; }
};

class FaceNameTable
{
public:
    FaceNameTable();
    ~FaceNameTable();
    FaceNameTable(const FaceNameTable&) = delete;
    FaceNameTable& operator=(const FaceNameTable&) = delete;

    // The index of a face set equal to the faces in the key's list, appended
    // when there is none (the key's list is made when missing).
    WORD AddEntry(const FaceMap& faces, const FaceTableKey& key);
    // The same with a copy of the set (its flag cleared); 0 and nothing added
    // when the key has no list.
    WORD AddEntryToKey(const FaceSet& set, const FaceTableKey& key);
    // Copies the faces of the index into out; false (out untouched) when the
    // key is absent or the index is not below its list's length.
    bool GetEntry(int index, FaceMap& out, const FaceTableKey& key) const;
    // The face set itself, or null on the same conditions.
    FaceSet* EntryAt(int index, const FaceTableKey& key);
    const FaceSet* FindEntry(int index, const FaceTableKey& key) const;
    // 1 when the key is present or was added with an empty list.
    int EnsureKey(const FaceTableKey& key);
    // The destination's list becomes a copy of the source's; 0 when the
    // source is absent.
    int CopyKey(const FaceTableKey& destination, const FaceTableKey& source);
    void RemoveKey(const FaceTableKey& key);
    // Face sets hold names only; the details a file gave a face name are
    // kept beside them under the key, so that text written from the model
    // names its faces as they were read. The first details noted for a name
    // stay; empty details are not noted.
    void NoteFaceDetails(const CQelStringW& face, const FaceDetails& details, const FaceTableKey& key);
    // The details noted for the name under the key, or null.
    const FaceDetails* FindFaceDetails(const CQelStringW& face, const FaceTableKey& key) const;
    bool HasKey(const FaceTableKey& key) const;
    // Whether the table holds face sets under any key.
    bool HasKeys() const { return !m_lists.empty(); }
    // Every face set of every key, in key order and list order.
    void ForEachFaceSet(const std::function<void(const FaceTableKey&, FaceSet&)>& visit);

    // The theme face a theme font reference stands for under the key, for the
    // languages and the character; false when the key has no theme font
    // scheme or the scheme names no face.
    bool ResolveThemeFace(CQelStringW& out, const CQelStringW& altLanguage, const CQelStringW& language,
                          const CQelStringW& reference, WCHAR character, const FaceTableKey& key) const;
    // The font schemes of the themes in use, by master key.
    ThemeFontSchemeCache& ThemeSchemes()
    {
        ++m_generation;
        return m_schemes;
    }
    const ThemeFontSchemeCache& ThemeSchemes() const { return m_schemes; }

    // Which table this is, unique in the process (a table made where another
    // was freed is a different one).
    uint64_t Serial() const { return m_serial; }
    // Moves on whenever what face choice reads from the table may have
    // changed: a set added, copied or removed, a key added, copied or
    // removed, the theme schemes or a set handed out to be changed.
    uint64_t Generation() const { return m_generation; }

private:
    std::map<FaceTableKey, std::vector<FaceSet>> m_lists;
    std::map<FaceTableKey, std::map<std::u16string, FaceDetails>> m_details;
    ThemeFontSchemeCache m_schemes;
    uint64_t m_serial;
    uint64_t m_generation = 0;
};

// What face choice's answers were worked out under besides the characters:
// the table as it was (its serial and generation), the font set and the
// user's language. Answers kept under a stamp hold while it stays equal.
struct FaceChoiceStamp
{
    uint64_t table = 0; // the table's serial; 0 without a table
    uint64_t generation = 0;
    uint64_t fontSet = 0;
    LANGID language = 0;
    bool operator==(const FaceChoiceStamp&) const = default;
    static FaceChoiceStamp Of(const FaceNameTable* table);
};

// The eight theme font references ("+mn-lt", "+mn-ea", "+mn-cs", the symbol
// references, and their "+mj-" forms). The symbol references are read as
// "+mn-sym"/"+mj-sym" and, as some files spell them, "+mn-sys"/"+mj-sys".
bool IsThemeFontRef(const WCHAR* name);
// The font slot a theme font reference stands in (-1 for other names).
int ThemeFontRefSlot(const WCHAR* name);
