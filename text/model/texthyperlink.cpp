#include "text/model/texthyperlink.h"

namespace {

constexpr DWORD kValueKey = 0x7006;
constexpr DWORD kRecordKey = 0x7007;

CQelParameterSet CloneOf(const CQelParameterSet& set)
{
    CQelParameterSet copy;
    if (set.Get()) copy.Attach(set->Clone());
    return copy;
}

} // namespace

CZorTextHyperLink::CZorTextHyperLink(const CZorTextHyperLink& other)
    : CZorTextRangeElement(other), m_record(CloneOf(other.m_record))
{}

bool CZorTextHyperLink::IsEqual(const IZorTextRangeData& other) const
{
    const auto* o = dynamic_cast<const CZorTextHyperLink*>(&other);
    if (!o || !SameRange(*o)) return false;
    if (!m_record.Get() || !o->m_record.Get()) return !m_record.Get() && !o->m_record.Get();
    return m_record.Get() == o->m_record.Get() || m_record->IsEqual(o->m_record.Get(), nullptr);
}

std::unique_ptr<IZorTextRangeData> CZorTextHyperLink::Clone() const
{
    return std::make_unique<CZorTextHyperLink>(*this);
}

void CZorTextHyperLink::SetRecordSet(const CQelParameterSet& record)
{
    m_record = CloneOf(record);
}

int CZorTextHyperLink::Save(CQelParameterSet& holder)
{
    if (!SaveRange(holder, kValueKey)) return 0;
    if (m_record.Get()) {
        const CQelParameterSet copy = CloneOf(m_record);
        if (copy.Get()) ParamSetSubSet(holder, kRecordKey, copy.Get());
    }
    return 1;
}

int CZorTextHyperLink::Load(const CQelParameterSet& holder)
{
    if (!LoadRange(holder, kValueKey)) return 0;
    if (IQelParameterSet* record = holder->GetSubSet(kRecordKey))
        m_record = CloneOf(CQelParameterSet(record));
    return 1;
}
