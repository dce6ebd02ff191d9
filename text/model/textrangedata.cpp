/*
 * Keeps the ranges laid over a body's text (spelling marks, meta strings, hyperlinks) in step with
 * edits, finds them by position, and saves and loads them. The container owns its elements in a
 * list sorted by each one's smaller bound, so lookups and edits start with a binary search. Beside
 * the list it keeps an upper bound on range length, a list of the long ranges and a mask of the
 * types that may hold empty or backward ranges; changes made here go through Note to keep these
 * current. Code that changes an element's bounds through GetAt must call Reorder before the next
 * search.
 */
#include "text/model/textrangedata.h"

#include "text/model/texthyperlink.h"
#include "text/model/textmetastring.h"

#include <algorithm>

namespace {

constexpr DWORD kSpellValueKey = 0x7005;

// Bounds are 16 bits wide, so results are limited rather than wrapped: 65540 becomes 65535 where a
// plain cast would give 4, and -1 becomes 0 instead of 65535.
WORD Clamp16(int value)
{
    return WORD(std::clamp(value, 0, 0xFFFF));
}

// The interval from the smaller to the larger bound holds the position.
bool Holds(const IZorTextRangeData& element, int position)
{
    const int a = element.GetStart(), b = element.GetEnd();
    return std::min(a, b) <= position && position < std::max(a, b);
}

} // namespace

// A range starting at or after p moves whole; one with p inside changes only its end, which stops
// at the start. With p = 5 and n = 2, [5,8) becomes [7,10) and [3,8) becomes [3,10). With n = -9,
// [3,8) becomes the empty [3,3).
int IZorTextRangeData::ShiftPosition(int p, int n)
{
    if (GetStart() >= p) {
        SetStart(Clamp16(GetStart() + n));
        SetEnd(Clamp16(GetEnd() + n));
    } else if (p < GetEnd()) {
        SetEnd(Clamp16(std::max(GetEnd() + n, int(GetStart()))));
    }
    return 1;
}

// Differs from ShiftPosition when the edit is exactly at the start: the start stays and the range
// grows, so [5,8) with p = 5 and d = 2 becomes [5,10). Returns 0 when nothing would be left of the
// range, and then the element still has its old bounds; the caller decides whether to remove it.
int AdjustRangeForEdit(IZorTextRangeData& element, int p, int d)
{
    const int start = element.GetStart(), end = element.GetEnd();
    int newStart;
    if (p < start)
        newStart = std::max(0, start + d);
    else if (p >= end)
        return 1;
    else
        newStart = start;
    // The end may not pass below the new start when a removal is longer than what is left of the
    // range: [5,8) with p = 6 and d = -4 gives 5 and 5, which counts as emptied.
    const int newEnd = std::max(end + d, newStart);
    // Compared after limiting, because a range pushed wholly past 65535 has both bounds limited to
    // the same value and is empty too.
    if (Clamp16(newStart) >= Clamp16(newEnd)) return 0;
    element.SetStart(Clamp16(newStart));
    element.SetEnd(Clamp16(newEnd));
    return 1;
}

// CZorTextRangeElement

int CZorTextRangeElement::SaveRange(CQelParameterSet& holder, DWORD valueKey)
{
    // A set is made only when the holder has none, so a caller can pass one that already exists
    // and have the range written into it.
    if (!holder.Get() && !PrepareTextSet(holder, ZorTextClass::RangeData)) return 0;
    ParamSetInt(holder, ZorRangeKey::Type, GetType(), PARAM_LONG);
    ParamSetInt(holder, ZorRangeKey::Start, m_start, PARAM_UINT16);
    ParamSetInt(holder, ZorRangeKey::End, m_end, PARAM_UINT16);
    ParamSetInt(holder, valueKey, m_value, PARAM_LONG);
    return 1;
}

// A key missing from the set leaves its member as it was. The type is not read back here: the
// container's Load has already chosen the class by it.
int CZorTextRangeElement::LoadRange(const CQelParameterSet& holder, DWORD valueKey)
{
    if (!holder.Get()) return 0;
    if (holder->HasItem(ZorRangeKey::Start)) m_start = WORD(ParamGetInt(holder, ZorRangeKey::Start));
    if (holder->HasItem(ZorRangeKey::End)) m_end = WORD(ParamGetInt(holder, ZorRangeKey::End));
    if (holder->HasItem(valueKey)) m_value = ParamGetInt(holder, valueKey);
    return 1;
}

// CZorTextWrongSpell

bool CZorTextWrongSpell::IsEqual(const IZorTextRangeData& other) const
{
    // An element of another class is unequal even when it covers the same characters.
    const auto* o = dynamic_cast<const CZorTextWrongSpell*>(&other);
    return o && SameRange(*o);
}

std::unique_ptr<IZorTextRangeData> CZorTextWrongSpell::Clone() const
{
    return std::make_unique<CZorTextWrongSpell>(*this);
}

int CZorTextWrongSpell::Save(CQelParameterSet& holder)
{
    return SaveRange(holder, kSpellValueKey);
}

int CZorTextWrongSpell::Load(const CQelParameterSet& holder)
{
    return LoadRange(holder, kSpellValueKey);
}

// CZorTextRangeDatas

namespace {

int Lower(const IZorTextRangeData& element)
{
    return std::min<int>(element.GetStart(), element.GetEnd());
}

int Upper(const IZorTextRangeData& element)
{
    return std::max<int>(element.GetStart(), element.GetEnd());
}

// Types 0 to 30 have a bit each; every other type, negative ones included, shares the top bit. A
// set bit therefore means that such a range may exist, not that one does.
unsigned TypeBit(int type)
{
    return type >= 0 && type < 31 ? 1u << type : 1u << 31;
}

bool ByLowerBound(const std::unique_ptr<IZorTextRangeData>& a, const std::unique_ptr<IZorTextRangeData>& b)
{
    return Lower(*a) < Lower(*b);
}

} // namespace

CZorTextRangeDatas::CZorTextRangeDatas() = default;

// The list of long ranges is not copied with the other members, since its pointers refer to the
// other container's elements; NoteLong builds it again from the clones.
CZorTextRangeDatas::CZorTextRangeDatas(const CZorTextRangeDatas& other)
    : m_longest(other.m_longest), m_backwardTypes(other.m_backwardTypes)
{
    m_elements.reserve(other.m_elements.size());
    for (const auto& element : other.m_elements) {
        m_elements.push_back(element->Clone());
        NoteLong(*m_elements.back());
    }
}

CZorTextRangeDatas& CZorTextRangeDatas::operator=(const CZorTextRangeDatas& other)
{
    if (this != &other) {
        // The clones are made before anything here changes, so an exception while copying leaves
        // this container as it was.
        CZorTextRangeDatas copy(other);
        Swap(copy);
    }
    return *this;
}

CZorTextRangeDatas::~CZorTextRangeDatas() = default;

void CZorTextRangeDatas::Swap(CZorTextRangeDatas& other) noexcept
{
    m_elements.swap(other.m_elements);
    std::swap(m_longest, other.m_longest);
    std::swap(m_backwardTypes, other.m_backwardTypes);
    // The pointers stay valid because the elements live on the heap and change owner without
    // moving.
    m_long.swap(other.m_long);
}

IZorTextRangeData* CZorTextRangeDatas::GetAt(int index) const
{
    return index >= 0 && size_t(index) < m_elements.size() ? m_elements[size_t(index)].get() : nullptr;
}

void CZorTextRangeDatas::RemoveAll()
{
    m_elements.clear();
    m_longest = 0;
    m_backwardTypes = 0;
    m_long.clear();
}

// Index of the first element whose smaller bound is at least the given one, or the list's size.
// Like FirstPast, it is a binary search: the list must be in order and hold no null left by Drop.
size_t CZorTextRangeDatas::FirstFrom(int bound) const
{
    return size_t(std::partition_point(m_elements.begin(), m_elements.end(),
                                       [bound](const auto& e) { return Lower(*e) < bound; }) -
                  m_elements.begin());
}

size_t CZorTextRangeDatas::FirstPast(int bound) const
{
    return size_t(std::partition_point(m_elements.begin(), m_elements.end(),
                                       [bound](const auto& e) { return Lower(*e) <= bound; }) -
                  m_elements.begin());
}

// How far before a position a search of the sorted list has to begin. Limiting it to kShortRange
// keeps one very long range from making every search walk most of the list; ranges longer than
// that are looked up in m_long instead.
int CZorTextRangeDatas::Reach() const
{
    return std::min(m_longest, kShortRange);
}

// If the longest range has 10 characters and that is within kShortRange, a range holding position
// 100 starts at 91 or later, so beginning at 90 misses none.
size_t CZorTextRangeDatas::FirstNear(int position) const
{
    return FirstFrom(position - Reach());
}

size_t CZorTextRangeDatas::IndexOf(const IZorTextRangeData* element) const
{
    size_t i = FirstFrom(Lower(*element));
    while (i < m_elements.size() && m_elements[i].get() != element)
        ++i;
    if (i < m_elements.size()) return i;
    // Out of order (its range was changed through GetAt, Reorder not called
    // yet): found by a walk.
    for (i = 0; i < m_elements.size() && m_elements[i].get() != element; ++i) {}
    return i;
}

// Indexes, in list order, of the long elements a search beginning at the bound would pass over. It
// is a separate copy because Note and Drop change m_long while the callers work through the
// result; m_long itself is ordered by address, hence the sort.
std::vector<size_t> CZorTextRangeDatas::LongBefore(int bound) const
{
    std::vector<size_t> indexes;
    // With no range longer than kShortRange, FirstNear leaves none out.
    if (m_longest <= kShortRange) return indexes;
    for (const IZorTextRangeData* element : m_long)
        if (Lower(*element) < bound)
            if (const size_t i = IndexOf(element); i < m_elements.size()) indexes.push_back(i);
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

// Elements at or past the bound are left to the caller's own walk of the list. A negative type
// accepts every type.
IZorTextRangeData* CZorTextRangeDatas::FirstLongHolding(int position, int bound, int type) const
{
    if (m_longest <= kShortRange) return nullptr;
    IZorTextRangeData* first = nullptr;
    for (IZorTextRangeData* element : m_long) {
        if (Lower(*element) >= bound || (type >= 0 && element->GetType() != type) ||
            !Holds(*element, position))
            continue;
        // The first in order: the smaller bound, then the place among equal ones.
        if (!first || Lower(*element) < Lower(*first) ||
            (Lower(*element) == Lower(*first) && IndexOf(element) < IndexOf(first)))
            first = element;
    }
    return first;
}

// Must follow each change of an element's bounds. It only raises m_longest and adds bits, so both
// may overstate what the list holds, which costs time but misses nothing; Reorder works them out
// afresh.
void CZorTextRangeDatas::Note(IZorTextRangeData& element)
{
    m_longest = std::max(m_longest, Upper(element) - Lower(element));
    // An empty range counts as backward here, which is how ClearRange later finds the empty
    // leftovers of its cuts.
    if (element.GetStart() >= element.GetEnd()) m_backwardTypes |= TypeBit(element.GetType());
    NoteLong(element);
}

void CZorTextRangeDatas::NoteLong(IZorTextRangeData& element)
{
    if (Upper(element) - Lower(element) <= kShortRange) return;
    // std::less gives pointers to unrelated objects a defined order, which the built-in comparison
    // does not promise.
    const auto at = std::lower_bound(m_long.begin(), m_long.end(), &element, std::less<>());
    if (at == m_long.end() || *at != &element) m_long.insert(at, &element);
}

// Takes the element out of m_long before destroying it, so that no dangling pointer stays there.
// The slot in the list becomes null, which keeps the indexes of the other elements valid;
// EraseDropped has to run before the next search or sort, as those read every element they meet.
void CZorTextRangeDatas::Drop(std::unique_ptr<IZorTextRangeData>& element)
{
    const auto at = std::lower_bound(m_long.begin(), m_long.end(), element.get(), std::less<>());
    if (at != m_long.end() && *at == element.get()) m_long.erase(at);
    element.reset();
}

void CZorTextRangeDatas::EraseDropped()
{
    m_elements.erase(std::remove(m_elements.begin(), m_elements.end(), nullptr), m_elements.end());
}

void CZorTextRangeDatas::Insert(std::unique_ptr<IZorTextRangeData> element)
{
    Note(*element);
    // Placed after the elements with an equal smaller bound, so those keep the order in which they
    // were added.
    const size_t at = FirstPast(Lower(*element));
    m_elements.insert(m_elements.begin() + std::ptrdiff_t(at), std::move(element));
}

void CZorTextRangeDatas::ReorderRange(size_t from, size_t to)
{
    const auto first = m_elements.begin() + std::ptrdiff_t(from),
               last = m_elements.begin() + std::ptrdiff_t(to);
    // The stable sort keeps elements with equal smaller bounds in their present order, which
    // decides which one FindAt returns.
    if (!std::is_sorted(first, last, ByLowerBound)) std::stable_sort(first, last, ByLowerBound);
}

void CZorTextRangeDatas::Reorder()
{
    m_longest = 0;
    m_backwardTypes = 0;
    m_long.clear();
    for (const auto& element : m_elements)
        Note(*element);
    ReorderRange(0, m_elements.size());
}

// Room is made first: elements of the same type are cut back or removed where the new one goes,
// while other types may overlap it. Append skips this step.
void CZorTextRangeDatas::Add(std::unique_ptr<IZorTextRangeData> element)
{
    if (!element) return;
    ClearRange(element->GetStart(), element->GetEnd(), element->GetType());
    Insert(std::move(element));
}

void CZorTextRangeDatas::Append(std::unique_ptr<IZorTextRangeData> element)
{
    if (element) Insert(std::move(element));
}

// Where several elements hold the position, the first in list order is returned, the one with the
// smallest lower bound. An empty range holds no position and is not found.
IZorTextRangeData* CZorTextRangeDatas::FindAt(int position) const
{
    // A long element starting before the searched ones comes before them.
    if (IZorTextRangeData* found = FirstLongHolding(position, position - Reach(), -1)) return found;
    for (size_t i = FirstNear(position), last = FirstPast(position); i < last; ++i)
        if (Holds(*m_elements[i], position)) return m_elements[i].get();
    return nullptr;
}

IZorTextRangeData* CZorTextRangeDatas::FindOfTypeAt(int position, int type) const
{
    if (IZorTextRangeData* found = FirstLongHolding(position, position - Reach(), type)) return found;
    for (size_t i = FirstNear(position), last = FirstPast(position); i < last; ++i)
        if (m_elements[i]->GetType() == type && Holds(*m_elements[i], position)) return m_elements[i].get();
    return nullptr;
}

void CZorTextRangeDatas::ClearRange(int s, int e, int type)
{
    // Only elements reaching from min(s, e) to max(s, e) are concerned: the
    // long ones starting before the searched ones, and those from `from` to
    // `to`.
    const int bound = std::min(s, e) - Reach();
    const std::vector<size_t> before = LongBefore(bound);
    const size_t from = FirstFrom(bound), to = FirstPast(std::max(s, e));
    std::vector<std::unique_ptr<IZorTextRangeData>> pieces;
    bool removed = false;
    // A long element removed or moved in the order (a backward range): the
    // whole list is put in order again.
    bool disordered = false;
    // Cuts one element of the type against [s, e). For a clearing of [4,8), [5,7) is dropped,
    // [2,10) splits into [2,4) and [8,10), [2,6) becomes [2,4) and [6,10) becomes [8,10).
    const auto cut = [&](std::unique_ptr<IZorTextRangeData>& element) {
        if (element->GetType() != type) return;
        const int a = element->GetStart(), b = element->GetEnd();
        if ((a == s && b == e) || (a >= s && b <= e)) {
            Drop(element);
            removed = true;
            return;
        } else if ((a < s && b >= e) || (a == s && b > e)) {
            std::unique_ptr<IZorTextRangeData> rest = element->Clone();
            element->SetEnd(Clamp16(s));
            rest->SetStart(Clamp16(e));
            // Held back until the loops are done: inserting now could reallocate the list under
            // the reference being cut and would shift the indexes still to be visited.
            pieces.push_back(std::move(rest));
        } else if (a < s && s <= b && b < e) {
            element->SetEnd(Clamp16(s));
        } else if (s < a && a < e && b > e) {
            element->SetStart(Clamp16(e));
        } else {
            return;
        }
        Note(*element);
    };
    for (const size_t i : before) {
        const int lower = Lower(*m_elements[i]);
        cut(m_elements[i]);
        if (!m_elements[i] || Lower(*m_elements[i]) != lower) disordered = true;
    }
    for (size_t i = from; i < to; ++i)
        cut(m_elements[i]);
    if (disordered) {
        EraseDropped();
        ReorderRange(0, m_elements.size());
    } else {
        size_t end = to;
        if (removed) {
            const auto kept = std::remove(m_elements.begin() + std::ptrdiff_t(from),
                                          m_elements.begin() + std::ptrdiff_t(to), nullptr);
            end = size_t(kept - m_elements.begin());
            m_elements.erase(kept, m_elements.begin() + std::ptrdiff_t(to));
        }
        // Cut elements start no earlier than they did and no later than the
        // range's end, before every element past it.
        ReorderRange(from, end);
    }
    for (auto& piece : pieces)
        Insert(std::move(piece));
    // Removes the type's empty and backward ranges from the whole list, not just near the cleared
    // part. Among them are leftovers of a split at an edge: clearing [4,6) from [4,10) leaves
    // [4,4) beside [6,10). Meta strings are exempt, so their empty ranges stay.
    if (type != ZorRangeMetaString && (m_backwardTypes & TypeBit(type))) {
        for (auto& element : m_elements)
            if (element->GetType() == type && element->GetStart() >= element->GetEnd()) Drop(element);
        EraseDropped();
        // Other types that share the bit keep it.
        m_backwardTypes &= ~TypeBit(type);
        for (const auto& element : m_elements)
            if (TypeBit(element->GetType()) == TypeBit(type) && element->GetStart() >= element->GetEnd())
                m_backwardTypes |= TypeBit(type);
    }
}

// Moves the elements for count characters inserted at the position, or removed when it is
// negative. With growStartingHere an element starting exactly there takes in the new text: [5,8)
// becomes [5,10) for two characters at 5, instead of [7,10). The skipped element keeps its bounds.
void CZorTextRangeDatas::ShiftAll(int position, int count, const IZorTextRangeData* skipped,
                                  bool growStartingHere)
{
    // Elements wholly before the position stay as they are: the long ones
    // starting before the searched ones may reach it.
    const int bound = position - Reach();
    // Start index and long elements are settled before the first change, since each Note may raise
    // m_longest and extend m_long.
    const std::vector<size_t> before = LongBefore(bound);
    const size_t from = FirstFrom(bound);
    const auto shift = [&](IZorTextRangeData& element) {
        if (&element == skipped) return;
        if (growStartingHere && element.GetStart() == position)
            element.SetEnd(Clamp16(element.GetEnd() + count));
        else
            element.ShiftPosition(position, count);
        Note(element);
    };
    bool disordered = false;
    for (const size_t i : before) {
        const int lower = Lower(*m_elements[i]);
        shift(*m_elements[i]);
        disordered = disordered || Lower(*m_elements[i]) != lower;
    }
    for (size_t i = from; i < m_elements.size(); ++i)
        shift(*m_elements[i]);
    // Insertions move elements later only; removals may move them before
    // elements that stayed.
    ReorderRange(count >= 0 && !disordered ? from : 0, m_elements.size());
}

// The counterpart of ShiftAll built on AdjustRangeForEdit, so a range starting at the position
// grows. A range the edit empties is removed with removeEmptied, and otherwise keeps the bounds it
// had.
void CZorTextRangeDatas::ShiftRanges(int position, int delta, bool removeEmptied)
{
    const int bound = position - Reach();
    const std::vector<size_t> before = LongBefore(bound);
    const size_t from = FirstFrom(bound);
    bool removed = false;
    const auto adjust = [&](std::unique_ptr<IZorTextRangeData>& element) {
        if (!AdjustRangeForEdit(*element, position, delta)) {
            if (removeEmptied) {
                Drop(element);
                removed = true;
            }
            return;
        }
        Note(*element);
    };
    bool disordered = false;
    for (const size_t i : before) {
        const int lower = Lower(*m_elements[i]);
        adjust(m_elements[i]);
        // The null test comes first because the element may just have been dropped. A long element
        // that went or moved lies before the searched part, so the whole list is then put in
        // order.
        disordered = disordered || !m_elements[i] || Lower(*m_elements[i]) != lower;
    }
    for (size_t i = from; i < m_elements.size(); ++i)
        adjust(m_elements[i]);
    if (removed) EraseDropped();
    ReorderRange(delta >= 0 && !disordered ? std::min(from, m_elements.size()) : 0, m_elements.size());
}

// Removes elements of every type with both bounds within position and position + length, edges
// included, so an empty range at either edge goes too. One that reaches outside is left uncut.
void CZorTextRangeDatas::RemoveCovered(int position, int length)
{
    for (auto& element : m_elements)
        if (element->GetStart() >= position && element->GetEnd() <= position + length) Drop(element);
    EraseDropped();
}

// Ranges past the limit are emptied, not removed: with a length of 10, [8,20) becomes [8,10) and
// [15,20) becomes [10,10).
void CZorTextRangeDatas::ClampTo(int length)
{
    // Limiting both bounds keeps the order.
    const WORD limit = Clamp16(length);
    // Built again by Note below, since a shortened range may no longer count as long.
    m_long.clear();
    for (auto& element : m_elements) {
        if (element->GetStart() > limit) element->SetStart(limit);
        if (element->GetEnd() > limit) element->SetEnd(limit);
        Note(*element);
    }
}

int CZorTextRangeDatas::Save(CQelParameterSet& holder)
{
    if (!holder.Get() && !PrepareTextSet(holder, ZorTextClass::RangeDatas)) return 0;
    return SaveTextArray(
        holder, ZorRangeDatasKey::Elements, GetCount(), ZorTextClass::RangeData,
        [&](int i, CQelParameterSet& element) { return m_elements[size_t(i)]->Save(element); });
}

int CZorTextRangeDatas::Load(const CQelParameterSet& holder)
{
    if (!holder.Get()) return 0;
    const int loaded = LoadTextArray(
        holder, ZorRangeDatasKey::Elements, [&] { RemoveAll(); },
        [&](const CQelParameterSet& set) {
            std::unique_ptr<IZorTextRangeData> element;
            switch (ParamGetInt(set, ZorRangeKey::Type)) {
            case ZorRangeSpelling:
                element = std::make_unique<CZorTextWrongSpell>();
                break;
            case ZorRangeMetaString:
                element = std::make_unique<CZorTextMetaString>();
                break;
            case ZorRangeHyperlink:
                element = std::make_unique<CZorTextHyperLink>();
                break;
            default:
                // An element of an unknown type is skipped and the rest are still loaded.
                return;
            }
            element->Load(set);
            // Added without a sorted insert, so the list may be out of order and its notes stale
            // until Reorder runs after the loop. Overlaps are kept as saved, as nothing is cut
            // here.
            m_elements.push_back(std::move(element));
        });
    // Read in the order saved, then put in order once.
    Reorder();
    return loaded;
}

// Compares the elements pair by pair in list order, so ranges with equal smaller bounds must also
// stand in the same order.
bool CZorTextRangeDatas::operator==(const CZorTextRangeDatas& other) const
{
    if (m_elements.size() != other.m_elements.size()) return false;
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (!m_elements[i]->IsEqual(*other.m_elements[i])) return false;
    return true;
}
