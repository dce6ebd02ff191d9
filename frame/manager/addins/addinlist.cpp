/*
 * Loads the add-in modules from the per-user registry keys into one in-memory list, lets callers
 * edit it, and writes it back. Reading checks each library file, which can change the entry's kind
 * and with it the key it is saved under. Edits find their entry by comparing values, so a caller
 * passes a copy that still matches the listed one. Saving empties the known keys before it writes
 * the entries that remain.
 */
#include "frame/manager/addins/addinlist.h"

#include "frame/manager/addins/addinprobe.h"
#include "platform/base/convert.h"
#include "platform/base/log.h"
#include "platform/registry/registry.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace {

struct KeyRow
{
    int application;
    int kind;
    int group;
};

// The keys in reading order, with the kind the check starts from.
constexpr KeyRow kRows[] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 1}, {4, 4, 2}, {4, 5, 3},
                            {2, 0, 0}, {2, 1, 0}, {2, 2, 1}, {3, 1, 0}};

// Taken after the probe, as that can move an entry from kind 2 to 3 or 4 to 5: kind 5 gives group
// 3. A kind out of range gives 0.
int GroupOfKind(int kind)
{
    static const int groups[] = {0, 0, 1, 1, 2, 3};
    return kind >= 0 && kind <= 5 ? groups[kind] : 0;
}

} // namespace

void CQelAddInModuleList::Read()
{
    m_entries.clear();
    for (const KeyRow& row : kRows) {
        const char16_t* key = QelGetAddInModulesKey(row.kind, row.application);
        if (!key) continue;
        CQelRegistry registry(key, HKEY_CURRENT_USER);
        if (!registry.InitEnumeration()) continue;
        // The names are gathered first, so the enumeration is over before the loop below writes
        // any "Uses" value.
        std::vector<std::u16string> names;
        WCHAR name[260];
        while (registry.GetNextValueName(name, 260))
            names.emplace_back(name);
        registry.EndEnumeration();
        for (const auto& valueName : names) {
            QelAddInModule entry;
            entry.application = row.application;
            entry.name = valueName;
            entry.sourceKey = key;
            DWORD uses = 1;
            if (registry.GetDwordValue(u"Uses", valueName.c_str(), &uses))
                entry.inUse = uses != 0;
            else if (!registry.WriteDwordValue(u"Uses", valueName.c_str(), 1))
                QelLogWarning("the in-use value of an add-in module could not be written");
            if (!registry.GetStringValue(nullptr, valueName.c_str(), entry.path)) continue;
            entry.kind = row.kind;
            const std::string path = QelUtf16ToUtf8(entry.path);
            std::error_code code;
            if (!std::filesystem::exists(path, code))
                entry.status = kQelAddInMissing;
            else
                entry.status = QelProbeAddInModule(path, entry.kind);
            entry.group = GroupOfKind(entry.kind);
            AddEntry(entry);
        }
    }
}

// Status takes part in the comparison, so an entry marked removed does not block adding the same
// module again.
bool CQelAddInModuleList::AddEntry(const QelAddInModule& entry)
{
    for (const auto& listed : m_entries)
        if (listed == entry) return false;
    m_entries.push_back(entry);
    return true;
}

// The entry stays in the list; Save skips it after emptying the keys, and that is what deletes it.
bool CQelAddInModuleList::MarkRemoved(const QelAddInModule& entry)
{
    for (auto& listed : m_entries)
        if (listed == entry) {
            listed.status = kQelAddInRemoved;
            return true;
        }
    return false;
}

bool CQelAddInModuleList::ReplaceEntry(const QelAddInModule& values, const QelAddInModule& old)
{
    for (auto& listed : m_entries)
        if (listed == old) {
            // The assignment overwrites the whole entry, so the source key is put aside and
            // restored; Save may need it.
            const std::u16string source = listed.sourceKey;
            listed = values;
            listed.sourceKey = source;
            return true;
        }
    return false;
}

bool CQelAddInModuleList::Save() const
{
    CQelRegistryTransaction transaction;
    bool ok = true;
    // Several rows and kinds lead to the same key (kinds 2 and 3 of application 1 share one); the
    // set has each emptied once.
    std::set<std::u16string> emptied;
    for (const KeyRow& row : kRows)
        for (int kind = 0; kind <= 5; ++kind) {
            const char16_t* key = QelGetAddInModulesKey(kind, row.application);
            if (!key || !emptied.insert(key).second) continue;
            CQelRegistry registry(key, HKEY_CURRENT_USER);
            if (!registry.InitEnumeration()) continue;
            std::vector<std::u16string> names;
            WCHAR name[260];
            while (registry.GetNextValueName(name, 260))
                names.emplace_back(name);
            registry.EndEnumeration();
            for (const auto& valueName : names) {
                registry.DeleteValue(nullptr, valueName.c_str());
                registry.DeleteValue(u"Uses", valueName.c_str());
            }
        }
    for (const auto& entry : m_entries) {
        if (entry.status == kQelAddInRemoved || entry.name.empty()) continue;
        // An entry goes under its application's key of its kind, else back
        // where it was read from.
        const char16_t* key = QelGetAddInModulesKey(entry.kind, entry.application);
        // Example: a module of application 2 probed as kind 3 has no key in the table, so it
        // returns to the kind 2 key it came from.
        const std::u16string target = key ? std::u16string(key) : entry.sourceKey;
        if (target.empty()) continue;
        CQelRegistry registry(target.c_str(), HKEY_CURRENT_USER);
        // The write stands before "&& ok" so that an earlier failure does not skip it.
        ok = registry.WriteStringValue(nullptr, entry.name.c_str(), entry.path.c_str()) && ok;
        ok = registry.WriteDwordValue(u"Uses", entry.name.c_str(), entry.inUse ? 1 : 0) && ok;
    }
    return transaction.Commit() && ok;
}
