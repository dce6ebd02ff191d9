/*
 * Holds the click and mouse-over links of a run of text and moves them to and from nested
 * parameter sets. Loading passes each nested set to ReadTextLinkRecord, which gives it to the
 * registered reader or, without one, wraps a copy of it in a CZorTextLinkSet. Saving writes the
 * range first and then puts each record into a fresh set under its own key. The reader is one
 * pointer shared by the whole program, so it must be registered before texts are loaded if their
 * records are to come out in its class.
 */
#include "text/model/texthyperlink.h"

namespace {

constexpr DWORD kActionKindKey = ZorTextLinkRecordKey::ActionKind;

TextLinkRecordReader g_reader = nullptr;

// A holder without a set gives a holder without a set. Otherwise the set is cloned, so later
// changes to the caller's set do not reach the record.
CQelParameterSet CloneOf(const CQelParameterSet& set)
{
    CQelParameterSet copy;
    if (set.Get()) copy.Attach(set->Clone());
    return copy;
}

} // namespace

void SetTextLinkRecordReader(TextLinkRecordReader reader)
{
    g_reader = reader;
}

std::unique_ptr<IZorTextLinkRecord> ReadTextLinkRecord(const CQelParameterSet& set)
{
    // The key's presence counts, not its value: a set with action kind 0 still yields a record.
    if (!set.Get() || !set->HasItem(kActionKindKey)) return nullptr;
    if (g_reader) return g_reader(set);
    return std::make_unique<CZorTextLinkSet>(set);
}

// CZorTextLinkSet

CZorTextLinkSet::CZorTextLinkSet(const CQelParameterSet& set) : m_set(CloneOf(set)) {}

std::unique_ptr<IZorTextLinkRecord> CZorTextLinkSet::Clone() const
{
    return std::make_unique<CZorTextLinkSet>(m_set);
}

bool CZorTextLinkSet::IsEqual(const IZorTextLinkRecord& other) const
{
    // A record of another class fails the cast, so a wrapped set differs from a record of the
    // registered reader's class even if both would save the same keys.
    const auto* o = dynamic_cast<const CZorTextLinkSet*>(&other);
    if (!o) return false;
    if (!m_set.Get() || !o->m_set.Get()) return m_set.Get() == o->m_set.Get();
    return m_set->IsEqual(o->m_set.Get(), nullptr) != FALSE;
}

void CZorTextLinkSet::Save(CQelParameterSet& set) const
{
    if (set.Get() && m_set.Get()) (void)set->Merge(m_set.Get());
}

// CZorTextHyperLink

namespace {

bool SameRecords(const std::shared_ptr<IZorTextLinkRecord>& a, const std::shared_ptr<IZorTextLinkRecord>& b)
{
    if (!a || !b) return !a && !b;
    return a == b || a->IsEqual(*b);
}

// Saves the record as a fresh set under the key: keys of a record saved
// there before (a sound, another action's set) must not outlive it.
void SaveRecord(CQelParameterSet& holder, DWORD key, const IZorTextLinkRecord* record)
{
    if (!record) return;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(ZorTextLinkRecordClass));
    if (!set.Get()) return;
    record->Save(set);
    (void)ParamSetSubSet(holder, key, set.Get());
}

} // namespace

CZorTextHyperLink::CZorTextHyperLink(const CZorTextHyperLink& other)
    : CZorTextRangeElement(other), m_record(other.GetRecordCopy()), m_hoverRecord(other.GetHoverRecordCopy()),
      m_visited(other.m_visited)
{}

// The visited flag takes no part, so a followed link still equals its unfollowed copy.
bool CZorTextHyperLink::IsEqual(const IZorTextRangeData& other) const
{
    const auto* o = dynamic_cast<const CZorTextHyperLink*>(&other);
    if (!o || !SameRange(*o)) return false;
    return SameRecords(m_record, o->m_record) && SameRecords(m_hoverRecord, o->m_hoverRecord);
}

std::unique_ptr<IZorTextRangeData> CZorTextHyperLink::Clone() const
{
    return std::make_unique<CZorTextHyperLink>(*this);
}

std::unique_ptr<IZorTextLinkRecord> CZorTextHyperLink::GetRecordCopy() const
{
    return m_record ? m_record->Clone() : nullptr;
}

void CZorTextHyperLink::SetRecord(std::unique_ptr<IZorTextLinkRecord> record)
{
    m_record = std::move(record);
}

std::unique_ptr<IZorTextLinkRecord> CZorTextHyperLink::GetHoverRecordCopy() const
{
    return m_hoverRecord ? m_hoverRecord->Clone() : nullptr;
}

void CZorTextHyperLink::SetHoverRecord(std::unique_ptr<IZorTextLinkRecord> record)
{
    m_hoverRecord = std::move(record);
}

int CZorTextHyperLink::Save(CQelParameterSet& holder)
{
    if (!SaveRange(holder, ZorHyperlinkKey::Value)) return 0;
    SaveRecord(holder, ZorHyperlinkKey::Record, m_record.get());
    SaveRecord(holder, ZorHyperlinkKey::HoverRecord, m_hoverRecord.get());
    return 1;
}

int CZorTextHyperLink::Load(const CQelParameterSet& holder)
{
    if (!LoadRange(holder, ZorHyperlinkKey::Value)) return 0;
    if (IQelParameterSet* record = holder->GetSubSet(ZorHyperlinkKey::Record))
        m_record = ReadTextLinkRecord(CQelParameterSet(record));
    if (IQelParameterSet* record = holder->GetSubSet(ZorHyperlinkKey::HoverRecord))
        m_hoverRecord = ReadTextLinkRecord(CQelParameterSet(record));
    return 1;
}
