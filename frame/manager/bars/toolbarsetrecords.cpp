/*
 * Holds the registered toolbar sets and answers questions about the current and the default one
 * from tables that the caller keeps alive. Register copies the name but stores only pointers to
 * the tables; the records are owned by the map, and the current set is a plain pointer. Command
 * mapping follows the current set, while the toolbar style follows the default set. GetDefault
 * settles the default name on its first call and keeps it, so GetToolbarStyle, which asks for it,
 * can be the call that fixes it.
 */
#include "frame/manager/bars/toolbarsetrecords.h"

#include "foundation/string/qelstring.h"
#include "frame/core/framebarsite.h"
#include "frame/core/frameutils.h"
#include "platform/base/baselibrary.h"
#include "platform/registry/registry.h"
#include "platform/win/resource.h"

#include <algorithm>

namespace QelToolbarSetsImpl {

// Only the first row counts. A set without a table, or whose table starts with the closing row,
// shows nothing.
bool ShowsFirstBar(const QelToolbarSetRecord& set)
{
    return set.barTable && set.barTable->id != -1 && (set.barTable->style & QEL_BAR_STYLE_VISIBLE);
}

} // namespace QelToolbarSetsImpl

int QelMapToolbarCommand(const QelToolbarSetRemap* table, size_t count, const WCHAR* currentSet, int id)
{
    // A table of fewer than two entries holds at most the closing one, so there is nothing to
    // search.
    if (!table || !currentSet || count < 2) return id;
    const std::u16string current(currentSet);
    for (size_t i = 0; i + 1 < count; ++i) {
        const QelToolbarSetRemap& entry = table[i];
        // Names are compared exactly here, letter case included, unlike in the style table. An
        // entry of the right name without the command does not end the search; a later entry of
        // the same name may still have it.
        if (!entry.setName || current != entry.setName) continue;
        for (const auto& pair : entry.pairs) {
            if (pair[0] == 0) break;
            if (pair[0] == id) return pair[1];
        }
    }
    return id;
}

int QelToolbarStyleOf(const QelToolbarStyleEntry* table, size_t count, const std::u16string& defaultSet,
                      bool fallbackOption)
{
    // Indexed by the style id less 23456, so its seven values must stay in step with the range
    // tested below: 23459 gives index 3 and style 4.
    static constexpr int kStyles[] = {0, 1, 3, 4, 2, 5, 6};
    for (size_t i = 0; table && i < count; ++i) {
        const QelToolbarStyleEntry& entry = table[i];
        // An entry without a name belongs to no set.
        if (!entry.setName || CompareNoCaseAscii(defaultSet.c_str(), entry.setName) != 0) continue;
        if (entry.styleId >= 23456 && entry.styleId <= 23462) return kStyles[entry.styleId - 23456];
    }
    return fallbackOption ? 1 : 0;
}

bool CQelToolbarSets::Register(const WCHAR* name, const QelBarDescriptor* table, const void* workspaceTable,
                               int extraValue)
{
    if (!name) return false;
    std::u16string key(name);
    // Cut before the duplicate check, so two long names that agree in their first 259 characters
    // count as the same set and the second is refused.
    if (key.size() > 259) key.resize(259);
    if (m_sets.count(key)) return false;
    auto set = std::make_unique<QelToolbarSetRecord>();
    set->name = key;
    set->barTable = table;
    set->workspaceTable = workspaceTable;
    set->extraValue = extraValue;
    m_sets[key] = std::move(set);
    return true;
}

int CQelToolbarSets::CountUsable() const
{
    return int(std::count_if(m_sets.begin(), m_sets.end(), [](const auto& entry) {
        return QelToolbarSetsImpl::ShowsFirstBar(*entry.second);
    }));
}

QelToolbarSetRecord* CQelToolbarSets::Find(const WCHAR* name) const
{
    const auto it = name ? m_sets.find(name) : m_sets.end();
    return it == m_sets.end() ? nullptr : it->second.get();
}

const QelBarDescriptor* CQelToolbarSets::FindBarDescriptor(int id) const
{
    return m_current ? CQelBarRegistry::FindRow(m_current->barTable, id) : nullptr;
}

bool CQelToolbarSets::GetBarCaption(int id, CQelStringW& out) const
{
    const QelBarDescriptor* row = FindBarDescriptor(id);
    if (!row) return false;
    CQelStringW text;
    text.LoadString(QelGetProgramInstance(), UINT(row->captionId));
    const std::u16string full = text.GetString();
    // Without a line feed the search gives the largest size value and the limit of 260 applies.
    // "Standard\nTools" is cut at position 8 and gives "Standard".
    out = full.substr(0, std::min<size_t>(full.find(u'\n'), 260)).c_str();
    return true;
}

bool CQelToolbarSets::ComputeToolboxFlag(int& flag) const
{
    if (!m_current || !m_current->workspaceTable) return false;
    // From here the answer is true even for a table without a toolbox row, and the flag is then 0.
    flag = 0;
    for (const QelBarDescriptor* row = m_current->barTable; row && row->id != -1; ++row)
        if (row->kind == QEL_BAR_TOOLBOX) {
            flag = (row->style & 0x80000000u) ? 1 : 0;
            break;
        }
    return true;
}

std::u16string CQelToolbarSets::GetCurrentKey(const std::u16string& frameKey) const
{
    // An empty result tells the caller there is no key; joining the parts anyway would give a path
    // with an empty piece.
    if (frameKey.empty() || !m_current || m_current->name.empty()) return {};
    return frameKey + u"\\" + m_current->name;
}

std::u16string CQelToolbarSets::GetDefault(const std::u16string& frameKey)
{
    // The first answer stays until SetDefault replaces it. Sets should therefore be registered
    // before the first call, because a stored name that is not registered yet is passed over and
    // another choice is kept.
    if (!m_defaultName.empty()) return m_defaultName;
    // The run may name a built-in set by its theme entry's key name.
    std::u16string candidate;
    const std::u16string option = GetQelExecuteOptionText(u"DefaultToolbarSet");
    for (size_t i = 0; !option.empty() && candidate.empty() && i < m_builtinCount; ++i)
        if (m_builtinRows[i].name && QelThemeEntryKeyName(m_builtinRows[i].name) == option)
            candidate = m_builtinRows[i].name;
    // Read after the run's option but stronger than it: a usable stored name is taken at once, and
    // the option's candidate serves only when there is none.
    if (!frameKey.empty()) {
        CQelRegistry registry(frameKey.c_str(), HKEY_CURRENT_USER);
        std::u16string value;
        if (registry.GetStringValue(nullptr, u"DefaultToolbarSet", value) && !value.empty() &&
            value.size() < 260 && m_sets.count(value))
            m_defaultName = value;
    }
    if (m_defaultName.empty() && !candidate.empty()) m_defaultName = candidate;
    if (m_defaultName.empty() && m_builtinCount > 0) {
        // The first set that may be chosen and that a theme set lists, else
        // the first that may be chosen, becomes the default. It is not
        // written: a start writes no settings (a settings file that could
        // not be read is never written over); the user's own choice is.
        const QelBuiltinToolbarSet* chosen = nullptr;
        const QelBuiltinToolbarSet* first = nullptr;
        for (size_t i = 0; i < m_builtinCount && !chosen; ++i) {
            const QelBuiltinToolbarSet& row = m_builtinRows[i];
            // The low four flag bits must be exactly 1, whatever the higher bits hold: 0x11
            // qualifies, 0x3 does not.
            if (!row.name || (row.flags & 0xF) != 1) continue;
            if (!first) first = &row;
            // Without a filter no row is chosen here, and the first selectable row is used.
            if (m_themeListed && m_themeListed(row)) chosen = &row;
        }
        if (!chosen) chosen = first;
        if (chosen) m_defaultName = chosen->name;
    }
    if (m_defaultName.empty() && m_builtinCount == 0) {
        // Without built-in sets: the first registered set with bars shown
        // by default.
        for (const auto& [name, set] : m_sets)
            if (QelToolbarSetsImpl::ShowsFirstBar(*set)) {
                // The map is ordered by name, so the first match is the lowest name and not the
                // set registered earliest.
                m_defaultName = name;
                break;
            }
    }
    if (m_defaultName.empty()) m_defaultName = u"DefaultSet";
    return m_defaultName;
}

bool CQelToolbarSets::SetDefault(const WCHAR* name, const std::u16string& frameKey)
{
    if (!name || !*name) return false;
    // Without a frame key there is nothing to write, and this counts as success.
    bool written = true;
    if (!frameKey.empty()) {
        CQelRegistry registry(frameKey.c_str(), HKEY_CURRENT_USER);
        written = registry.WriteStringValue(nullptr, u"DefaultToolbarSet", name) != FALSE;
    }
    m_defaultName = name;
    return written;
}

void CQelToolbarSets::SetTables(const QelToolbarSetRemap* remap, size_t remapCount,
                                const QelToolbarStyleEntry* styles, size_t styleCount)
{
    m_remap = remap;
    // A null table gets a count of 0, whatever the caller passed, so pointer and count always
    // agree.
    m_remapCount = remap ? remapCount : 0;
    m_styles = styles;
    m_styleCount = styles ? styleCount : 0;
}

int CQelToolbarSets::MapCommandId(int id) const
{
    // Without a current set commands keep their own ids.
    if (!m_current) return id;
    return QelMapToolbarCommand(m_remap, m_remapCount, m_current->name.c_str(), id);
}

int CQelToolbarSets::GetToolbarStyle(const std::u16string& frameKey)
{
    // The run's option 12 decides only when no entry of the style table fits the default set.
    return QelToolbarStyleOf(m_styles, m_styleCount, GetDefault(frameKey), GetQelExecuteOption(12) != 0);
}
