/*
 * Moves the show list and its entries between memory and parameter sets, in both directions
 * through one pair of tables. Plain members are bound by their offset in the Fields structures,
 * while the two lists go through callbacks that handle saving and loading in one function. SaveTo
 * and LoadFrom only hand the right table to the binder. A saved list nests one set per entry, and
 * those nested sets pass through the entry's own SaveTo and LoadFrom, so an entry's format is
 * written down in one place.
 */
#include "commands/ruzuuiproperty.h"

#include "foundation/params/bindparameterset.h"
#include "foundation/params/qelparameterset.h"

#include <cstddef>

namespace Stsa {

namespace RuzuUIPropertyImpl {

// The id given to each nested entry set on saving; loading does not compare it.
constexpr DWORD kEntrySetId = 12470;
// An entry's items.
constexpr DWORD kNameItem = ZorRuzuShowsEntryKey::Name;
constexpr DWORD kDocumentItem = ZorRuzuShowsEntryKey::Document;
// The list's items.
constexpr DWORD kFlagItem = ZorRuzuShowsKey::Flag;
constexpr DWORD kEntriesItem = ZorRuzuShowsKey::Entries;
constexpr DWORD kValuesItem = ZorRuzuShowsKey::Values;
constexpr LONG kNone = -1;
constexpr BYTE kWhole = PSF_WHOLE_FIELD;

// The offsets refer to Fields and not to the class around it, so the structure passed to the
// binder must be the m_fields member. The empty row at the end closes the table.
const ParameterSetFieldEntry kItemTable[] = {
    {kNameItem,
     kNone,
     LONG(offsetof(CZorRuzuUIShowsItem::Fields, name)),
     {kNone},
     PSF_STRINGW,
     kWhole,
     kWhole,
     nullptr,
     nullptr},
    {kDocumentItem,
     kNone,
     LONG(offsetof(CZorRuzuUIShowsItem::Fields, document)),
     {kNone},
     PSF_UINT32,
     kWhole,
     kWhole,
     nullptr,
     nullptr},
    {},
};

// The array item of the set resized to count elements, or made with that
// many; false when neither works.
bool SizedArray(const CQelParameterSet& set, DWORD id, int count, CQelParameterArrayPtr& out)
{
    // An array already in the set is reused, so saving a shorter list over a longer one must cut
    // it to size: from 5 elements to 3, the last two go.
    if (ParamGetArray(set, id, out) && out) return out->SetCount(count) != FALSE;
    return ParamCreateArray(set, id, count, out) && out;
}

// The structure arrives untyped and is taken to be the list's Fields, so this callback belongs in
// kConfigTable only.
BOOL BindEntries(void* structure, int direction, const CQelParameterSet& set, DWORD id)
{
    if (id != kEntriesItem || !set) return FALSE;
    auto& fields = *static_cast<CZorRuzuUIShowsConfig::Fields*>(structure);
    CQelParameterArrayPtr array;
    if (direction == PARAM_BIND_SAVE) {
        if (!SizedArray(set, id, int(fields.entries.size()), array)) return FALSE;
        for (size_t i = 0; i < fields.entries.size(); ++i) {
            // The entry is saved from a copy, which leaves the list itself untouched.
            CZorRuzuUIShowsItem copy = fields.entries[i];
            CQelParameterSet nested;
            nested.Attach(CreateParameterSet(kEntrySetId));
            // The array takes the set's reference.
            if (!nested || !copy.SaveTo(nested) || !array->SetSubSetAt(int(i), nested.Detach())) return FALSE;
        }
        return TRUE;
    }
    // A missing item is no failure: the list keeps its entries. An item that is not an array does
    // fail, and since that is found before the clear, the old entries survive then too.
    if (!set->HasItem(id)) return TRUE;
    if (!ParamGetArray(set, id, array) || !array) return FALSE;
    fields.entries.clear();
    for (int i = 0; i < array->GetCount(); ++i) {
        const CQelParameterSet nested(array->GetSubSetAt(i));
        CZorRuzuUIShowsItem entry;
        // An element without a set still adds a default entry, so the entries keep the positions
        // they have in the array.
        if (nested) entry.LoadFrom(nested);
        fields.entries.push_back(entry);
    }
    return TRUE;
}

BOOL BindValues(void* structure, int direction, const CQelParameterSet& set, DWORD id)
{
    if (id != kValuesItem || !set) return FALSE;
    auto& fields = *static_cast<CZorRuzuUIShowsConfig::Fields*>(structure);
    CQelParameterArrayPtr array;
    if (direction == PARAM_BIND_SAVE) {
        if (!SizedArray(set, id, int(fields.values.size()), array)) return FALSE;
        // The values are signed in memory but stored as unsigned: -1 is written as 4294967295, and
        // the int32_t cast on loading makes it -1 again.
        for (size_t i = 0; i < fields.values.size(); ++i)
            if (!ParamArraySetInt(array, int(i), LONG(fields.values[i]), PARAM_UINT32)) return FALSE;
        return TRUE;
    }
    if (!set->HasItem(id)) return TRUE;
    if (!ParamGetArray(set, id, array) || !array) return FALSE;
    fields.values.clear();
    for (int i = 0; i < array->GetCount(); ++i) {
        ParameterItem item;
        // An element that cannot be read becomes 0 instead of being dropped, so later values keep
        // their index.
        fields.values.push_back(array->GetAt(i, &item) ? int32_t(item.GetInt()) : 0);
    }
    return TRUE;
}

// The lists have no offset, since their callbacks reach the members through the structure itself.
const ParameterSetFieldEntry kConfigTable[] = {
    {kFlagItem,
     kNone,
     LONG(offsetof(CZorRuzuUIShowsConfig::Fields, flag)),
     {kNone},
     PSF_INT8,
     kWhole,
     kWhole,
     nullptr,
     nullptr},
    {kEntriesItem, kNone, kNone, {kNone}, PSF_CALLBACK, kWhole, kWhole, BindEntries, nullptr},
    {kValuesItem, kNone, kNone, {kNone}, PSF_CALLBACK, kWhole, kWhole, BindValues, nullptr},
    {},
};

} // namespace RuzuUIPropertyImpl

bool CZorRuzuUIShowsItem::SaveTo(const CQelParameterSet& set)
{
    return BindParameterSet(set, &m_fields, RuzuUIPropertyImpl::kItemTable, PARAM_BIND_SAVE) != FALSE;
}

bool CZorRuzuUIShowsItem::LoadFrom(const CQelParameterSet& set)
{
    return BindParameterSet(set, &m_fields, RuzuUIPropertyImpl::kItemTable, PARAM_BIND_LOAD) != FALSE;
}

bool CZorRuzuUIShowsConfig::SaveTo(const CQelParameterSet& set)
{
    return BindParameterSet(set, &m_fields, RuzuUIPropertyImpl::kConfigTable, PARAM_BIND_SAVE) != FALSE;
}

bool CZorRuzuUIShowsConfig::LoadFrom(const CQelParameterSet& set)
{
    return BindParameterSet(set, &m_fields, RuzuUIPropertyImpl::kConfigTable, PARAM_BIND_LOAD) != FALSE;
}

} // namespace Stsa
