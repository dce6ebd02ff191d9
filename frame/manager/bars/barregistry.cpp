/*
 * Makes the bars of a frame and owns them in a map keyed by id, so the pointers handed out are
 * valid only until the bar is deleted. A bar comes either from a table row, which also gives it
 * caption and items, or from a bare kind and id, the way a stored record is loaded. Both ways go
 * through MakeBarOfKind, set the option word and call the hook before the bar enters the map. The
 * map's ascending id order decides index access, which of several matches is found first and the
 * order of storing.
 */
#include "frame/manager/bars/barregistry.h"

#include "foundation/stream/qelbufstream.h"
#include "foundation/string/qelstring.h"
#include "frame/bars/menubar.h"
#include "frame/bars/toolbar.h"
#include "frame/panes/taskpane/taskpanetoolbar.h"
#include "frame/toolbox/menutabbar.h"
#include "frame/toolbox/toolbox.h"
#include "platform/win/resource.h"

CQelBarRegistry::CQelBarRegistry(IQelFrameBarManager* manager, HMODULE captions)
    : m_manager(manager), m_captions(captions)
{}

// Defined here because the header only declares CQelToolBar, and destroying the map's unique
// pointers needs the complete type.
CQelBarRegistry::~CQelBarRegistry() = default;

// The first row with the id wins. Searching for -1 finds nothing, since that id ends the loop
// before it is compared.
const QelBarDescriptor* CQelBarRegistry::FindRow(const QelBarDescriptor* table, int id)
{
    if (!table) return nullptr;
    for (const QelBarDescriptor* row = table; row->id != -1; ++row)
        if (row->id == id) return row;
    return nullptr;
}

std::unique_ptr<CQelToolBar> CQelBarRegistry::CreateBarFromDescriptor(const QelBarDescriptor& row)
{
    CQelStringW caption;
    if (row.captionId > 0) {
        CQelStringW text;
        text.LoadString(m_captions ? m_captions : QelGetProgramInstance(), UINT(row.captionId));
        const std::u16string full = text.GetString();
        // Without a line feed find returns npos and the minimum becomes 260, so longer text is cut
        // there. "Bold\nMake bold" has its line feed at 4 and gives "Bold".
        caption = full.substr(0, std::min<size_t>(full.find(u'\n'), 260)).c_str();
    }
    std::unique_ptr<CQelToolBar> bar =
        MakeBarOfKind(row.kind, row.id, DWORD(row.style), caption.GetString(), row.dockSide, m_manager);
    bar->SetOptionWord(row.optionWord);
    // The hook runs while the bar is not yet in the map, so FindBar with its id still returns null
    // at this point.
    if (m_barMade) m_barMade(bar.get());
    return bar;
}

std::unique_ptr<CQelToolBar> CQelBarRegistry::MakeBarOfKind(int kind, int id, DWORD style, const WCHAR* name,
                                                            int dockSide, IQelFrameBarManager* manager)
{
    // Four kinds have classes of their own, whose constructors take no kind. Any other value is
    // accepted and passed on to a plain CQelToolBar, so an unknown kind does not fail.
    if (kind == QEL_BAR_MENUBAR) return std::make_unique<CQelMenuBar>(id, style, name, dockSide, manager);
    if (kind == QEL_BAR_TOOLBOX) return std::make_unique<CQelToolBox>(id, style, name, dockSide, manager);
    if (kind == QEL_BAR_MENUTABBAR)
        return std::make_unique<CQelMenuTabBar>(id, style, name, dockSide, manager);
    if (kind == QEL_BAR_TASKPANE)
        return std::make_unique<CQelTaskPaneToolBar>(id, style, name, dockSide, manager);
    return std::make_unique<CQelToolBar>(kind, id, style, name, dockSide, manager);
}

// The choice follows the class of the bar and not the kind in the row, so a bar that already
// existed under the id is filled as what it is.
void CQelBarRegistry::FillBar(CQelToolBar& bar, const QelBarDescriptor& row)
{
    // A menu bar's titles come from the menu the row names; its item list
    // holds the trailing items. The task pane opens the page the row names.
    if (auto* menu = dynamic_cast<CQelMenuBar*>(&bar))
        menu->FillMenuItems(row.items, row.itemParam);
    else if (auto* tabs = dynamic_cast<CQelMenuTabBar*>(&bar))
        tabs->FillMenuItems(row.items, row.itemParam);
    else if (auto* pane = dynamic_cast<CQelTaskPaneToolBar*>(&bar))
        pane->FillPageItems(row.items, row.itemParam);
    else
        bar.FillItems(row.items);
}

CQelToolBar* CQelBarRegistry::FindBar(int id) const
{
    const auto it = m_bars.find(id);
    return it == m_bars.end() ? nullptr : it->second.get();
}

CQelToolBar* CQelBarRegistry::GetOrCreateBar(int id, const QelBarDescriptor* table)
{
    // An existing bar is returned as it stands, without being filled again; CreateBarsFromTable is
    // the call that refills.
    if (CQelToolBar* bar = FindBar(id)) return bar;
    const QelBarDescriptor* row = FindRow(table, id);
    if (!row) return nullptr;
    std::unique_ptr<CQelToolBar> bar = CreateBarFromDescriptor(*row);
    FillBar(*bar, *row);
    // The plain pointer is taken before the move, which leaves the unique pointer empty.
    CQelToolBar* made = bar.get();
    m_bars[id] = std::move(bar);
    return made;
}

// If the id is already known, the kind, side and option word given are ignored.
CQelToolBar* CQelBarRegistry::GetOrCreateBarOfKind(int kind, int id, int dockSide, int optionWord)
{
    if (CQelToolBar* bar = FindBar(id)) return bar;
    std::unique_ptr<CQelToolBar> bar = MakeBarOfKind(kind, id, 0, u"", dockSide, m_manager);
    bar->SetOptionWord(optionWord);
    if (m_barMade) m_barMade(bar.get());
    CQelToolBar* made = bar.get();
    m_bars[id] = std::move(bar);
    return made;
}

void CQelBarRegistry::CreateBarsFromTable(const QelBarDescriptor* table)
{
    if (!table) return;
    for (const QelBarDescriptor* row = table; row->id != -1; ++row) {
        CQelToolBar* bar = FindBar(row->id);
        if (!bar) {
            std::unique_ptr<CQelToolBar> made = CreateBarFromDescriptor(*row);
            bar = made.get();
            m_bars[row->id] = std::move(made);
        }
        FillBar(*bar, *row);
    }
}

bool CQelBarRegistry::DeleteBar(int id)
{
    return m_bars.erase(id) > 0;
}

void CQelBarRegistry::DeleteAllBars()
{
    m_bars.clear();
}

CQelToolBar* CQelBarRegistry::FindBarByName(const WCHAR* name) const
{
    if (!name) return nullptr;
    // The text is compared exactly, including case, and with equal names the lowest id is
    // returned.
    for (const auto& [id, bar] : m_bars)
        if (std::u16string_view(bar->GetName().GetString()) == std::u16string_view(name)) return bar.get();
    return nullptr;
}

// An index is a position in id order: with ids 3, 7 and 20, index 1 is bar 7. Adding or deleting a
// bar can shift the positions, so an index should not be kept.
CQelToolBar* CQelBarRegistry::GetBarAt(int index) const
{
    if (index < 0) return nullptr;
    for (const auto& [id, bar] : m_bars)
        if (index-- == 0) return bar.get();
    return nullptr;
}

CQelToolBar* CQelBarRegistry::FindMenuBar() const
{
    for (const auto& [id, bar] : m_bars)
        if (bar->GetBarStyle() & QEL_BAR_STYLE_MENU) return bar.get();
    return nullptr;
}

CQelToolBar* CQelBarRegistry::HitTestDockedBars(POINT clientPoint) const
{
    CQelToolBar* found = nullptr;
    for (const auto& [id, bar] : m_bars) {
        if (!bar->IsDocked() || !bar->HitTest(clientPoint)) continue;
        // The comparison includes equality so that, on the same side, the bar with the higher id
        // replaces the one found before.
        if (!found || bar->GetDockSide() >= found->GetDockSide()) found = bar.get();
    }
    return found;
}

void CQelBarRegistry::RefreshBars(IQelItemVisitor* visitor)
{
    for (const auto& [id, bar] : m_bars)
        if (bar->IsDocked()) bar->UpdateCommandUI(visitor);
}

// Loading reads the fields in exactly the order they are stored. It adds to the bars present
// without clearing them first, and a failure midway leaves those already made or changed in place.
bool CQelBarRegistry::Serialize(CQelBarArchive& archive)
{
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing) {
        if (!StreamWriteInt32(stream, LONG(m_bars.size()))) return false;
        for (const auto& [id, bar] : m_bars) {
            const LONG head[] = {bar->GetBarKind(), id, bar->GetDockSide(), bar->GetOptionWord()};
            for (const LONG v : head)
                if (!StreamWriteInt32(stream, v)) return false;
            if (!bar->Serialize(archive)) return false;
        }
        return true;
    }
    LONG count = 0;
    if (!StreamReadInt32(count, stream) || count < 0 || count > kMaxStoredBars) return false;
    for (LONG i = 0; i < count; ++i) {
        LONG head[4] = {};
        for (LONG& v : head)
            if (!StreamReadInt32(v, stream)) return false;
        if (head[2] < 0 || head[2] > 3) return false;
        CQelToolBar* bar = GetOrCreateBarOfKind(int(head[0]), int(head[1]), int(head[2]), int(head[3]));
        if (!bar) return false;
        // Needed for a bar that existed before, because GetOrCreateBarOfKind returns it with its
        // old option word.
        bar->SetOptionWord(int(head[3]));
        if (!bar->Serialize(archive)) return false;
    }
    return true;
}

std::u16string QelThemeEntryKeyName(const std::u16string& entry)
{
    if (entry.empty() || entry.size() > 259 || entry.find(u'\\') != std::u16string::npos) return {};
    return entry;
}
