// Range data: typed payloads attached to character ranges of a text body
// (spelling marks, field placeholders, hyperlinks). A range is a pair of
// 16-bit character positions; lookups take the half-open interval from the
// smaller to the larger. The document keeps them in one CZorTextRangeDatas
// list that the edit operations keep in step with insertions and deletions.
#pragma once

#include "text/fonts/textparameterset.h"

#include <memory>
#include <vector>

// Range data types.
constexpr int ZorRangeSpelling = 1;
constexpr int ZorRangeMetaString = 2;
constexpr int ZorRangeHyperlink = 3;

// Keys shared by every element set (class 0x30DB).
namespace ZorRangeKey {
constexpr DWORD Type = 0x7000;
constexpr DWORD Start = 0x7001;
constexpr DWORD End = 0x7002;
} // namespace ZorRangeKey

// Keys of the set of a text's range data (class 0x30D2).
namespace ZorRangeDatasKey {
// The elements, an array of element sets.
constexpr DWORD Elements = 0x7000;
} // namespace ZorRangeDatasKey

class IZorTextRangeData : public IZorTextParameterSet
{
public:
    virtual ~IZorTextRangeData() = default;
    // False when the classes differ, else the class's own comparison.
    virtual bool IsEqual(const IZorTextRangeData& other) const = 0;
    bool NotEqual(const IZorTextRangeData& other) const { return !IsEqual(other); }
    virtual int GetType() const = 0;
    virtual WORD GetStart() const = 0;
    virtual WORD GetEnd() const = 0;
    virtual LONG GetValue() const = 0;
    virtual void SetStart(WORD start) = 0;
    virtual void SetEnd(WORD end) = 0;
    virtual void SetMarkValue(LONG) {}
    virtual void SetValue(LONG) {}
    [[nodiscard]] virtual std::unique_ptr<IZorTextRangeData> Clone() const = 0;

    // n characters inserted (removed when negative) at p: a range at or after
    // p moves, a range holding p grows or shrinks at its end. Positions stay
    // within 0 to 0xFFFF. Returns 1.
    int ShiftPosition(int p, int n);
};

// An edit of d characters at p: 1 and the range adjusted, or 0 (unchanged)
// when it would become empty. An insertion at a range's start grows it.
int AdjustRangeForEdit(IZorTextRangeData& element, int p, int d);

// The fields every range data element has: start, end and a 32-bit value,
// saved with the element's type under keys 0x7000-0x7002 and the value under
// a key of the element's class.
class CZorTextRangeElement : public IZorTextRangeData
{
public:
    WORD GetStart() const override { return m_start; }
    WORD GetEnd() const override { return m_end; }
    LONG GetValue() const override { return m_value; }
    void SetStart(WORD start) override { m_start = start; }
    void SetEnd(WORD end) override { m_end = end; }

protected:
    CZorTextRangeElement() = default;
    CZorTextRangeElement(WORD start, WORD end) : m_start(start), m_end(end) {}
    bool SameRange(const CZorTextRangeElement& other) const
    {
        return m_start == other.m_start && m_end == other.m_end && m_value == other.m_value;
    }
    // Writes type, start, end and the value (making the set when the holder
    // is empty); reads back what is present.
    [[nodiscard]] int SaveRange(CQelParameterSet& holder, DWORD valueKey);
    int LoadRange(const CQelParameterSet& holder, DWORD valueKey);

    WORD m_start = 0;
    WORD m_end = 0;
    LONG m_value = 0;
};

class CZorTextWrongSpell : public CZorTextRangeElement
{
public:
    bool IsEqual(const IZorTextRangeData& other) const override;
    int GetType() const override { return ZorRangeSpelling; }
    void SetMarkValue(LONG value) override { m_value = value; }
    [[nodiscard]] std::unique_ptr<IZorTextRangeData> Clone() const override;
    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;
};

// The elements stay in order of their smaller bound (elements of one bound
// in the order they came), so that lookups and shifts search for the few
// elements a position can concern rather than walking them all.
class CZorTextRangeDatas : public IZorTextParameterSet
{
public:
    CZorTextRangeDatas();
    CZorTextRangeDatas(const CZorTextRangeDatas& other);
    CZorTextRangeDatas& operator=(const CZorTextRangeDatas& other);
    virtual ~CZorTextRangeDatas();
    void Swap(CZorTextRangeDatas& other) noexcept;

    int GetCount() const { return int(m_elements.size()); }
    // The element at the index, in the order above. An element whose range
    // is changed through the pointer is put in its place again by Reorder.
    IZorTextRangeData* GetAt(int index) const;
    void RemoveAll();
    // Makes room for the element's range among elements of its type, then
    // adds it.
    void Add(std::unique_ptr<IZorTextRangeData> element);
    // Adds without making room (loading, copying).
    void Append(std::unique_ptr<IZorTextRangeData> element);
    // The first element holding the position (of the type).
    IZorTextRangeData* FindAt(int position) const;
    IZorTextRangeData* FindOfTypeAt(int position, int type) const;
    void ClearRange(int start, int end, int type);
    // ShiftPosition(position, count) on every element but `skipped`; with
    // growStartingHere, an element starting at the position grows at its end
    // instead (text typed at a range's start joins it).
    void ShiftAll(int position, int count, const IZorTextRangeData* skipped = nullptr,
                  bool growStartingHere = false);
    // AdjustRangeForEdit on every element; an element that would become empty
    // is removed when removeEmptied is set, else left as it was.
    void ShiftRanges(int position, int delta, bool removeEmptied);
    void RemoveCovered(int position, int length);
    // Every element whose range does not lie within 0 to length is made to:
    // its bounds are limited to the length (ranges read from sets are checked
    // against the text they arrive with).
    void ClampTo(int length);
    // Puts the elements in order again after ranges were changed through
    // GetAt or a lookup.
    void Reorder();

    // Key 0x7000: one element set (class 0x30DB) per element.
    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

    bool operator==(const CZorTextRangeDatas& other) const;

private:
    using Elements = std::vector<std::unique_ptr<IZorTextRangeData>>;
    // Ranges no longer than this are found by searching the elements whose
    // smaller bound lies within it before a position; longer ones are kept
    // aside (m_long) and looked at one by one, so that one long range does
    // not make every search walk the elements it spans.
    static constexpr int kShortRange = 256;
    // The first index whose element's smaller bound is at least (past) the value.
    size_t FirstFrom(int bound) const;
    size_t FirstPast(int bound) const;
    // How far before a position the searched elements start: the longest
    // range, at most kShortRange.
    int Reach() const;
    // The first index an element holding or starting at the position may
    // have among those not kept aside.
    size_t FirstNear(int position) const;
    // The indexes, in order, of the long elements whose smaller bound is
    // below the value (which FirstNear leaves out).
    std::vector<size_t> LongBefore(int bound) const;
    // The first of those holding the position (of the type; any when type < 0).
    IZorTextRangeData* FirstLongHolding(int position, int bound, int type) const;
    size_t IndexOf(const IZorTextRangeData* element) const;
    // Keeps what the searches rely on: the longest range, the long
    // elements, and the types that may have empty or backward ranges.
    void Note(IZorTextRangeData& element);
    void NoteLong(IZorTextRangeData& element);
    // Destroys an element in its place (left null) and forgets it.
    void Drop(std::unique_ptr<IZorTextRangeData>& element);
    void EraseDropped();
    void Insert(std::unique_ptr<IZorTextRangeData> element);
    // Puts [from, to) in order; every element before from stays before them.
    void ReorderRange(size_t from, size_t to);

    Elements m_elements;
    int m_longest = 0;            // no range is longer (larger bound less smaller bound)
    unsigned m_backwardTypes = 0; // bits of the types that may have a start at or after the end
    // Every element longer than kShortRange (and perhaps some that were),
    // by address.
    std::vector<IZorTextRangeData*> m_long;
};
