/*
 * Registers a program's built-in toolbar sets with the bar manager, filtered by the user's
 * language and by the theme sets' listing, and makes the frame's context menu set on demand.
 * Registration runs in two passes: the second takes in the unlisted rows of kind 1 only when the
 * manager counts no usable set after the first.
 */
#include "frame/manager/sets/toolbarsettables.h"

#include "frame/manager/sets/themesets.h"
#include "frame/menus/contextmenus.h"
#include "platform/base/langtable.h"
#include "platform/base/locale.h"

namespace QelToolbarSetTablesImpl {

bool HoldsKoreanOnlyBar(const QelBarDescriptor* table)
{
    // The row with id -1 ends the table, and a null table holds no such bar. The id alone is not
    // enough: bit 31 of the style must be set too.
    for (const QelBarDescriptor* row = table; row && row->id != -1; ++row)
        if (row->id == kQelKoreanOnlyBarId && (row->style & 0x80000000u)) return true;
    return false;
}

} // namespace QelToolbarSetTablesImpl

using namespace QelToolbarSetTablesImpl;

std::u16string QelUserLanguageAbbreviation()
{
    const LANGID language = LANGID(QelGetUserLCID() & 0xFFFF);
    // The low ten bits of a LANGID are the primary language, so 0x0412 gives 0x12 whatever the
    // sublanguage.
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
        // An empty filter counts as listing nothing, so kind 1 rows then wait for the second pass.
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

CQelContextMenuSet* CQelFrameBarManager::GetMenuHost()
{
    if (!m_menuHost)
        m_menuHost = std::make_unique<CQelContextMenuSet>(this, m_frame ? m_frame->GetRegistryName() : u"");
    return m_menuHost.get();
}
