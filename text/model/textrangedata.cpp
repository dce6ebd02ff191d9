#include "text/model/textrangedata.h"

#include "text/model/texthyperlink.h"
#include "text/model/textmetastring.h"

#include <algorithm>

namespace {

constexpr DWORD kSpellValueKey = 0x7005;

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
    const int newEnd = std::max(end + d, newStart);
    if (Clamp16(newStart) >= Clamp16(newEnd)) return 0;
    element.SetStart(Clamp16(newStart));
    element.SetEnd(Clamp16(newEnd));
    return 1;
}

// CZorTextRangeElement

int CZorTextRangeElement::SaveRange(CQelParameterSet& holder, DWORD valueKey)
{
    if (!holder.Get() && !PrepareTextSet(holder, ZorTextClass::RangeData)) return 0;
    ParamSetInt(holder, ZorRangeKey::Type, GetType(), PARAM_LONG);
    ParamSetInt(holder, ZorRangeKey::Start, m_start, PARAM_UINT16);
    ParamSetInt(holder, ZorRangeKey::End, m_end, PARAM_UINT16);
    ParamSetInt(holder, valueKey, m_value, PARAM_LONG);
    return 1;
}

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

CZorTextRangeDatas::CZorTextRangeDatas() = default;

CZorTextRangeDatas::CZorTextRangeDatas(const CZorTextRangeDatas& other)
{
    m_elements.reserve(other.m_elements.size());
    for (const auto& element : other.m_elements)
        m_elements.push_back(element->Clone());
}

CZorTextRangeDatas& CZorTextRangeDatas::operator=(const CZorTextRangeDatas& other)
{
    if (this != &other) {
        CZorTextRangeDatas copy(other);
        Swap(copy);
    }
    return *this;
}

CZorTextRangeDatas::~CZorTextRangeDatas() = default;

IZorTextRangeData* CZorTextRangeDatas::GetAt(int index) const
{
    return index >= 0 && size_t(index) < m_elements.size() ? m_elements[size_t(index)].get() : nullptr;
}

void CZorTextRangeDatas::RemoveAll()
{
    m_elements.clear();
}

void CZorTextRangeDatas::Add(std::unique_ptr<IZorTextRangeData> element)
{
    if (!element) return;
    ClearRange(element->GetStart(), element->GetEnd(), element->GetType());
    m_elements.push_back(std::move(element));
}

void CZorTextRangeDatas::Append(std::unique_ptr<IZorTextRangeData> element)
{
    if (element) m_elements.push_back(std::move(element));
}

IZorTextRangeData* CZorTextRangeDatas::FindAt(int position) const
{
    for (const auto& element : m_elements)
        if (Holds(*element, position)) return element.get();
    return nullptr;
}

IZorTextRangeData* CZorTextRangeDatas::FindOfTypeAt(int position, int type) const
{
    for (const auto& element : m_elements)
        if (element->GetType() == type && Holds(*element, position)) return element.get();
    return nullptr;
}

void CZorTextRangeDatas::ClearRange(int s, int e, int type)
{
    std::vector<std::unique_ptr<IZorTextRangeData>> pieces;
    bool removed = false;
    for (auto& element : m_elements) {
        if (element->GetType() != type) continue;
        const int a = element->GetStart(), b = element->GetEnd();
        if ((a == s && b == e) || (a >= s && b <= e)) {
            element.reset();
            removed = true;
        } else if ((a < s && b >= e) || (a == s && b > e)) {
            std::unique_ptr<IZorTextRangeData> rest = element->Clone();
            element->SetEnd(Clamp16(s));
            rest->SetStart(Clamp16(e));
            pieces.push_back(std::move(rest));
        } else if (a < s && s <= b && b < e) {
            element->SetEnd(Clamp16(s));
        } else if (s < a && a < e && b > e) {
            element->SetStart(Clamp16(e));
        }
    }
    for (auto& piece : pieces)
        m_elements.push_back(std::move(piece));
    if (type != ZorRangeMetaString) {
        for (auto& element : m_elements) {
            if (element && element->GetType() == type && element->GetStart() >= element->GetEnd()) {
                element.reset();
                removed = true;
            }
        }
    }
    if (removed)
        m_elements.erase(std::remove(m_elements.begin(), m_elements.end(), nullptr), m_elements.end());
}

void CZorTextRangeDatas::ShiftAll(int position, int count)
{
    for (auto& element : m_elements)
        element->ShiftPosition(position, count);
}

void CZorTextRangeDatas::ShiftRanges(int position, int delta, bool removeEmptied)
{
    for (auto& element : m_elements)
        if (!AdjustRangeForEdit(*element, position, delta) && removeEmptied) element.reset();
    m_elements.erase(std::remove(m_elements.begin(), m_elements.end(), nullptr), m_elements.end());
}

void CZorTextRangeDatas::RemoveCovered(int position, int length)
{
    m_elements.erase(std::remove_if(m_elements.begin(), m_elements.end(),
                                    [&](const auto& element) {
                                        return element->GetStart() >= position &&
                                               element->GetEnd() <= position + length;
                                    }),
                     m_elements.end());
}

void CZorTextRangeDatas::ClampTo(int length)
{
    const WORD limit = Clamp16(length);
    for (auto& element : m_elements) {
        if (element->GetStart() > limit) element->SetStart(limit);
        if (element->GetEnd() > limit) element->SetEnd(limit);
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
    return LoadTextArray(
        holder, ZorRangeDatasKey::Elements, [&] { m_elements.clear(); },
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
                return;
            }
            element->Load(set);
            m_elements.push_back(std::move(element));
        });
}

bool CZorTextRangeDatas::operator==(const CZorTextRangeDatas& other) const
{
    if (m_elements.size() != other.m_elements.size()) return false;
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (!m_elements[i]->IsEqual(*other.m_elements[i])) return false;
    return true;
}
