#include "frame/manager/sets/toolbarsettables.h"

#include "frame/core/frameutils.h"
#include "frame/manager/sets/themesets.h"
#include "frame/menus/contextmenus.h"
#include "platform/base/baselibrary.h"
#include "platform/base/langtable.h"
#include "platform/base/locale.h"

namespace QelToolbarSetTablesImpl {

bool HoldsKoreanOnlyBar(const QelBarDescriptor* table)
{
    for (const QelBarDescriptor* row = table; row && row->id != -1; ++row)
        if (row->id == kQelKoreanOnlyBarId && (row->style & 0x80000000u)) return true;
    return false;
}

} // namespace QelToolbarSetTablesImpl

using namespace QelToolbarSetTablesImpl;

std::u16string QelUserLanguageAbbreviation()
{
    const LANGID language = LANGID(QelGetUserLCID() & 0xFFFF);
    if ((language & 0x3FF) == 0x12) return kQelKoreanLanguage;
    const QelLanguageRow* row = QelFindLanguageById(language);
    return row ? row->tag : u"";
}

bool QelIsThemeSetToolbarSet(const QelBuiltinToolbarSet& row)
{
    return row.name && QelGetThemeSetStore().IsThemeSetValue(u"ToolbarSet", row.name);
}

int QelRegisterStartupToolbarSets(CQelFrameBarManager& manager, const QelBuiltinToolbarSet* rows,
                                  size_t count, const std::u16string& language,
                                  const QelThemeSetFilter& listed)
{
    if (!rows) return 0;
    // The default set is chosen among the same rows.
    manager.SetBuiltinToolbarSets(rows, count, listed);
    const bool korean = language == kQelKoreanLanguage;
    int registered = 0;
    for (size_t i = 0; i < count; ++i) {
        const QelBuiltinToolbarSet& row = rows[i];
        if (!row.name || (!korean && HoldsKoreanOnlyBar(row.barTable))) continue;
        if ((row.flags & 0xF) == 1 && !(listed && listed(row))) continue;
        if (manager.RegisterToolbarSet(row.name, row.barTable, row.workspaceTable, 0)) ++registered;
    }
    if (manager.CountUsableToolbarSets() > 0) return registered;
    for (size_t i = 0; i < count; ++i) {
        const QelBuiltinToolbarSet& row = rows[i];
        if (!row.name || (row.flags & 0xF) != 1 || (!korean && HoldsKoreanOnlyBar(row.barTable))) continue;
        if (manager.RegisterToolbarSet(row.name, row.barTable, row.workspaceTable, 0)) ++registered;
    }
    return registered;
}

int QelMapToolbarCommand(const QelToolbarSetRemap* table, size_t count, const WCHAR* currentSet, int id)
{
    if (!table || !currentSet || count < 2) return id;
    const std::u16string current(currentSet);
    for (size_t i = 0; i + 1 < count; ++i) {
        const QelToolbarSetRemap& entry = table[i];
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
    static constexpr int kStyles[] = {0, 1, 3, 4, 2, 5, 6};
    for (size_t i = 0; table && i < count; ++i) {
        const QelToolbarStyleEntry& entry = table[i];
        // An entry without a name belongs to no set.
        if (!entry.setName || CompareNoCaseAscii(defaultSet.c_str(), entry.setName) != 0) continue;
        if (entry.styleId >= 23456 && entry.styleId <= 23462) return kStyles[entry.styleId - 23456];
    }
    return fallbackOption ? 1 : 0;
}

void CQelFrameBarManager::SetToolbarSetTables(const QelToolbarSetRemap* remap, size_t remapCount,
                                              const QelToolbarStyleEntry* styles, size_t styleCount)
{
    m_remap = remap;
    m_remapCount = remap ? remapCount : 0;
    m_styles = styles;
    m_styleCount = styles ? styleCount : 0;
}

int CQelFrameBarManager::MapCommandId(int id) const
{
    if (!m_currentSet) return id;
    return QelMapToolbarCommand(m_remap, m_remapCount, m_currentSet->name.c_str(), id);
}

int CQelFrameBarManager::GetToolbarStyle()
{
    return QelToolbarStyleOf(m_styles, m_styleCount, GetDefaultToolbarSet(), GetQelExecuteOption(12) != 0);
}

CQelContextMenuSet* CQelFrameBarManager::GetMenuHost()
{
    if (!m_menuHost)
        m_menuHost = std::make_unique<CQelContextMenuSet>(this, m_frame ? m_frame->GetRegistryName() : u"");
    return m_menuHost.get();
}
