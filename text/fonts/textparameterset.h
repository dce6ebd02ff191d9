// Persistence of the text model. Every text class writes itself into an
// action parameter set whose set id is its class id and whose item ids are
// its keys (from 0x7000), and reads itself back from one; a whole text body
// becomes one tree of nested sets. Loading leaves a value unchanged when its
// key, nested set or array is missing.
#pragma once

#include "foundation/params/qelparameterset.h"

// The base of every persistable text class.
class IZorTextParameterSet
{
public:
    // Writes the object into the holder's set, which it first empties and
    // gives its class id (or makes, when the holder is empty). Non-zero when
    // the set could be prepared.
    virtual int Save(CQelParameterSet& holder) = 0;
    // Reads the object from the holder's set; 0 at once for an empty holder.
    virtual int Load(const CQelParameterSet& holder) = 0;

protected:
    ~IZorTextParameterSet() = default;
};

// Class ids of the text classes.
namespace ZorTextClass {
constexpr DWORD Brush = 0x30C8;
constexpr DWORD BulletRecord = 0x30C9;
constexpr DWORD SpacingRecord = 0x30CA;
constexpr DWORD ParaData = 0x30CB;
constexpr DWORD Paragraph = 0x30CC;
constexpr DWORD Font = 0x30CD;
constexpr DWORD DrawAttribute = 0x30CE;
constexpr DWORD FormatRef = 0x30CF;
constexpr DWORD Char = 0x30D0;
constexpr DWORD String = 0x30D1;
constexpr DWORD RangeDatas = 0x30D2;
constexpr DWORD LevelRange = 0x30D3;
constexpr DWORD TabStop = 0x30D4;
constexpr DWORD Document = 0x30D5;
constexpr DWORD CharBox = 0x30D6;
constexpr DWORD ParagraphLine = 0x30D7;
constexpr DWORD ParagraphSite = 0x30D8;
constexpr DWORD DocumentSite = 0x30D9;
constexpr DWORD TextObject = 0x30DA;
constexpr DWORD RangeData = 0x30DB;
constexpr DWORD Format = 0x30DC;
// The further set of text properties a text object saves for the commands.
constexpr DWORD TextProperties = 0x307A;
} // namespace ZorTextClass

// The first step of every Save: the holder's set is emptied and given the
// class id, or a new set with the class id is put into the holder. FALSE
// (error 2, holder empty) when no set can be made.
[[nodiscard]] BOOL PrepareTextSet(CQelParameterSet& holder, DWORD classId);

// The own-set steps: Save copies every item of the own set into the
// prepared set; Load empties the own set (making one when it has none) and
// copies every item of the holder's set into it. FALSE when a copy fails.
[[nodiscard]] BOOL SaveOwnSet(CQelParameterSet& holder, DWORD classId, const CQelParameterSet& own);
[[nodiscard]] BOOL LoadOwnSet(const CQelParameterSet& holder, DWORD classId, CQelParameterSet& own);

// The member rule: a nested object under a key. Save resets the sub-set to
// the member's class id (or creates it) and saves the member into it; 0 when
// the sub-set cannot be made. Load gives 1 and leaves the member unchanged
// when the key is absent, else the member's load result.
int SaveTextMember(const CQelParameterSet& set, DWORD key, DWORD classId, IZorTextParameterSet& member);
int LoadTextMember(const CQelParameterSet& set, DWORD key, IZorTextParameterSet& member);

// A value that saves and loads itself without being an IZorTextParameterSet
// (it keeps no table of virtual functions), seen as one for a member's set.
template <class Value>
class ZorTextMember final : public IZorTextParameterSet
{
public:
    explicit ZorTextMember(Value& value) : m_value(value) {}
    int Save(CQelParameterSet& holder) override { return m_value.Save(holder); }
    int Load(const CQelParameterSet& holder) override { return m_value.Load(holder); }

private:
    Value& m_value;
};

// The array under the key sized to count (created when absent); null when
// that fails.
IQelParameterArray* ZorTextArrayForSave(const CQelParameterSet& set, DWORD key, int count);

// The array rule, save side: the array under the key is sized (or created)
// to count elements; element i is saved into a new set of the class id by
// save(i, elementHolder) and stored when that gives non-zero (a failed
// element leaves its index empty). 0 when the array cannot be had.
template <class SaveElement>
int SaveTextArray(const CQelParameterSet& set, DWORD key, int count, DWORD classId, SaveElement save)
{
    IQelParameterArray* array = ZorTextArrayForSave(set, key, count);
    if (!array) return 0;
    for (int i = 0; i < count; ++i) {
        CQelParameterSet element;
        element.Attach(CreateParameterSet(classId));
        if (element.Get() && save(i, element)) {
            (void)array->SetSubSetAt(i, element.Detach());
        } else {
            ParameterItem empty; // a failed element leaves its index empty
            (void)array->SetAt(i, &empty);
        }
    }
    return 1;
}

// Load side: 1 and nothing called when the array is absent; otherwise
// clear() once and then load(elementHolder) for every present element in
// index order (empty indexes skipped).
template <class Clear, class LoadElement>
int LoadTextArray(const CQelParameterSet& set, DWORD key, Clear clear, LoadElement load)
{
    IQelParameterArray* array = set.Get() ? set->GetArray(key) : nullptr;
    if (!array) return 1;
    clear();
    const int count = array->GetCount();
    for (int i = 0; i < count; ++i) {
        const CQelParameterSet element(array->GetSubSetAt(i));
        if (element.Get()) load(element);
    }
    return 1;
}
