/*
 * Translates between field names and their indexes, builds and compares field records, and saves
 * the range and text of a field. An element holds its text and its record apart: a copy gets its
 * own clone of the record, equality looks at the range and the record, and saving writes the range
 * and the text. The field's name therefore does not come back from a saved set, and a newly made
 * element that is loaded from one has no name until a record is set.
 */
#include "text/model/textmetastring.h"

#include <cstring>
#include <iterator>
#include <string_view>

namespace {

constexpr DWORD kMetaStringValueKey = 0x7003;
constexpr DWORD kTextKey = 0x7004;

// A name's position is the index callers pass, and slidenum has to stay at 14 to match
// ZorFieldSlideNumber. Reordering the table would change which field an index means.
constexpr const WCHAR* kFieldNames[] = {
    u"datetimeFigureOut", u"datetime1",  u"datetime2",  u"datetime3",  u"datetime4",
    u"datetime5",         u"datetime6",  u"datetime7",  u"datetime8",  u"datetime9",
    u"datetime10",        u"datetime11", u"datetime12", u"datetime13", u"slidenum",
};

bool MetaStringSetsEqual(const CQelParameterSet& a, const CQelParameterSet& b)
{
    if (!a.Get() || !b.Get()) return a.Get() == b.Get();
    return a->IsEqual(b.Get(), nullptr) != FALSE;
}

} // namespace

const WCHAR* MetaStringFieldName(int index)
{
    return index >= 0 && size_t(index) < std::size(kFieldNames) ? kFieldNames[index] : nullptr;
}

int MetaStringFieldIndex(const WCHAR* name)
{
    if (!name) return -1;
    for (size_t i = 0; i < std::size(kFieldNames); ++i)
        if (std::u16string_view(kFieldNames[i]) == name) return int(i);
    return -1;
}

// Takes the template's id but not its paragraph data; without a template the id stays zero.
std::unique_ptr<FieldRecord> FieldRecord::Create(const FieldRecord* templ, int fieldIndex)
{
    const WCHAR* name = MetaStringFieldName(fieldIndex);
    if (!name) return nullptr;
    auto record = std::make_unique<FieldRecord>();
    if (templ) record->id = templ->id;
    record->name = name;
    return record;
}

// Unlike Create, this also copies the template's paragraph data and takes the name as given,
// without looking it up in the table.
std::unique_ptr<FieldRecord> FieldRecord::Construct(const CQelStringW& name, const FieldRecord* templ)
{
    auto record = std::make_unique<FieldRecord>();
    if (templ) {
        record->id = templ->id;
        record->paragraphData = templ->paragraphData;
    }
    record->name = name;
    return record;
}

std::unique_ptr<FieldRecord> FieldRecord::Clone() const
{
    return std::make_unique<FieldRecord>(*this);
}

bool FieldRecord::IsEqual(const FieldRecord& a, const FieldRecord& b)
{
    // The id can be compared byte by byte because a GUID has no padding.
    return std::memcmp(&a.id, &b.id, sizeof(GUID)) == 0 && a.name == b.name &&
           MetaStringSetsEqual(a.paragraphData.Set(), b.paragraphData.Set()) &&
           a.paragraphData.Bullet().IsEqual(b.paragraphData.Bullet()) &&
           MetaStringSetsEqual(a.paragraphData.Spacing().Set(), b.paragraphData.Spacing().Set());
}

CZorTextMetaString::CZorTextMetaString() = default;

CZorTextMetaString::CZorTextMetaString(WORD start, WORD end, std::unique_ptr<FieldRecord> record)
    : CZorTextRangeElement(start, end), m_record(std::move(record))
{}

CZorTextMetaString::CZorTextMetaString(const CZorTextMetaString& other)
    : CZorTextRangeElement(other), m_text(other.m_text),
      m_record(other.m_record ? other.m_record->Clone() : nullptr)
{}

CZorTextMetaString::~CZorTextMetaString() = default;

// The text is left out: two slide number fields over the same range are equal even when one shows
// 3 and the other 4.
bool CZorTextMetaString::IsEqual(const IZorTextRangeData& other) const
{
    const auto* o = dynamic_cast<const CZorTextMetaString*>(&other);
    if (!o || !SameRange(*o)) return false;
    if (!m_record || !o->m_record) return !m_record && !o->m_record;
    return FieldRecord::IsEqual(*m_record, *o->m_record);
}

std::unique_ptr<IZorTextRangeData> CZorTextMetaString::Clone() const
{
    return std::make_unique<CZorTextMetaString>(*this);
}

CQelStringW CZorTextMetaString::GetFieldName() const
{
    return m_record ? m_record->name : CQelStringW();
}

int CZorTextMetaString::Save(CQelParameterSet& holder)
{
    if (!SaveRange(holder, kMetaStringValueKey)) return 0;
    ParamSetString(holder, kTextKey, m_text);
    return 1;
}

int CZorTextMetaString::Load(const CQelParameterSet& holder)
{
    if (!LoadRange(holder, kMetaStringValueKey)) return 0;
    // A set without the text key leaves the element's text as it was.
    if (const WCHAR* text = ParamGetString(holder, kTextKey)) m_text = text;
    return 1;
}
