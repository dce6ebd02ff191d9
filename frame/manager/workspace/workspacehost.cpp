/*
 * Decides which buttons the menu bar shows and which command is current, and drives the companion
 * bars through the owner. UpdateForContext builds a candidate set of buttons, looks for one with
 * the same commands among those kept, and hands the result to ApplyLayout, which passes the
 * buttons to the owner. m_layouts owns the sets and m_current points at one of them; as they are
 * held by unique_ptr, adding a set leaves that pointer valid. Command groups come from a separate
 * source, which also writes and reads their part of the dock layout.
 */
#include "frame/manager/workspace/workspacehost.h"

#include "foundation/stream/qelbufstream.h"
#include "frame/core/framebarsite.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Command groups

const QelCommandTableRow* CQelCommandGroupTable::FindGroupRow(int id)
{
    // The pointer given back leads into m_groups, so it holds only until a group is added, the
    // groups are loaded or the cache is cleared.
    for (const QelCommandTableRow& row : m_groups)
        if (row.id == id) return &row;
    return nullptr;
}

int CQelCommandGroupTable::GetDisplayValue(int id)
{
    const QelCommandTableRow* row = FindGroupRow(id);
    return row ? row->value[0] : 0;
}

void CQelCommandGroupTable::AppendGroupIds(std::vector<int>& ids)
{
    for (const QelCommandTableRow& row : m_groups)
        ids.push_back(row.id);
}

bool CQelCommandGroupTable::SetGroup(const QelCommandTableRow& row)
{
    if (row.id < kFirstGroup || row.id > kLastGroup) return false;
    for (QelCommandTableRow& existing : m_groups)
        if (existing.id == row.id) {
            existing = row;
            return true;
        }
    m_groups.push_back(row);
    return true;
}

bool CQelCommandGroupTable::Serialize(CQelBarArchive& archive)
{
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing) {
        if (!StreamWriteInt32(stream, LONG(m_groups.size()))) return false;
        for (const QelCommandTableRow& row : m_groups)
            for (const int32_t v : {row.id, row.value[0], row.value[1], row.value[2]})
                if (!StreamWriteInt32(stream, v)) return false;
        return true;
    }
    LONG count = 0;
    // Ids 23232 to 23294 allow 63 groups at most, so a larger count is refused before any row is
    // read.
    if (!StreamReadInt32(count, stream) || count < 0 || count > kLastGroup - kFirstGroup + 1) return false;
    std::vector<QelCommandTableRow> groups;
    for (LONG i = 0; i < count; ++i) {
        LONG v[4] = {};
        for (LONG& value : v)
            if (!StreamReadInt32(value, stream)) return false;
        // A group outside the group ids, or one stored twice, makes the
        // record a damaged one.
        if (v[0] < kFirstGroup || v[0] > kLastGroup) return false;
        if (std::any_of(groups.begin(), groups.end(), [&](const auto& g) { return g.id == v[0]; }))
            return false;
        groups.push_back(QelCommandTableRow{int32_t(v[0]), {int32_t(v[1]), int32_t(v[2]), int32_t(v[3])}});
    }
    // The rows were gathered in a local vector, so a load that fails part way leaves the present
    // groups as they were.
    m_groups = std::move(groups);
    return true;
}

// ---------------------------------------------------------------------------
// Host

CQelWorkspaceHost::CQelWorkspaceHost(IQelWorkspaceHostOwner* owner,
                                     std::unique_ptr<IQelCommandGroupSource> groups)
    : m_owner(owner), m_groups(groups ? std::move(groups) : std::make_unique<CQelCommandGroupTable>())
{}

CQelWorkspaceHost::~CQelWorkspaceHost() = default;

const QelCommandTableRow* CQelWorkspaceHost::FindCommandRow(int id)
{
    // An id in the group range is looked up in the group source alone, even if the table has a row
    // with the same id.
    if (id >= IQelCommandGroupSource::kFirstGroup && id <= IQelCommandGroupSource::kLastGroup)
        return m_groups->FindGroupRow(id);
    if (!m_table) return nullptr;
    for (const QelCommandTableRow* row = m_table; row->id > 0; ++row)
        if (row->id == id) return row;
    return nullptr;
}

bool CQelWorkspaceHost::HasMenuBar()
{
    return m_owner && m_owner->HasBar(kMenuBarId) && m_owner->GetBarKind(kMenuBarId) == kMenuBarKind;
}

std::unique_ptr<QelMenuBarLayout> CQelWorkspaceHost::BuildLayout()
{
    if (!HasMenuBar() || !m_owner->HasBarObject(kMenuBarId)) return nullptr;
    auto layout = std::make_unique<QelMenuBarLayout>();
    for (const int id : m_owner->GetRowCommands(kMenuBarId)) {
        // A 0 ends the row's commands: {5, 7, 0, 9} gives {5, 7}.
        if (id == 0) break;
        layout->barCommands.push_back(id);
    }
    return layout;
}

// Expects null or a set owned by m_layouts, since the pointer is kept. For the set already current
// the buttons stay and only the selection is applied.
void CQelWorkspaceHost::ApplyLayout(QelMenuBarLayout* layout)
{
    if (layout == m_current) {
        if (layout) SelectCommand(layout->selected);
        return;
    }
    m_current = layout;
    if (HasMenuBar()) {
        std::vector<int> buttons;
        if (layout) {
            buttons = layout->contextCommands;
            buttons.insert(buttons.end(), layout->barCommands.begin(), layout->barCommands.end());
            buttons.insert(buttons.end(), layout->extraCommands.begin(), layout->extraCommands.end());
        }
        // With no set the list is empty, which leaves the menu bar its first item only.
        m_owner->SetMenuBarButtons(buttons);
    }
    if (m_owner && m_owner->HasBar(kCompanionBarId)) {
        // -1 has no row, so SetCurrentCommand ignores it and the former current command stays.
        SetCurrentCommand(layout ? layout->selected : -1);
        m_owner->RefreshBar(kCompanionBarId);
        m_owner->RequestLayout();
    }
}

void CQelWorkspaceHost::SetCommandTable(const QelCommandTableRow* table)
{
    m_table = table;
    // Cleared together with the sets it points into; a stale pointer could also equal the address
    // of the new set and make ApplyLayout skip the buttons.
    m_current = nullptr;
    m_layouts.clear();
    std::unique_ptr<QelMenuBarLayout> layout = BuildLayout();
    if (!layout) return;
    layout->selected = table && table->id > 0 ? table->id : -1;
    QelMenuBarLayout* kept = layout.get();
    m_layouts.push_back(std::move(layout));
    ApplyLayout(kept);
}

bool CQelWorkspaceHost::SerializeState(CQelBarArchive& archive)
{
    return m_groups->Serialize(archive);
}

void CQelWorkspaceHost::SetCurrentCommand(int id)
{
    // An id without a row is ignored, and without a table every id is, command groups included.
    if (m_table && FindCommandRow(id)) m_currentCommand = id;
}

void CQelWorkspaceHost::SelectCommand(int id)
{
    // The test for the current command also ends the recursion when applying a set leads back here
    // with the same id.
    if (id == m_currentCommand || !m_owner || !m_owner->HasBar(kCompanionBarId) ||
        !m_owner->HasBar(kMenuBarId))
        return;
    // Set before the owner is asked for the context, because UpdateForContext may store the
    // current command as the selection of the set it leaves.
    SetCurrentCommand(id);
    m_owner->UpdateContext(*this);
    m_owner->RefreshBar(kCompanionBarId);
    m_owner->RefreshBar(kMenuBarId);
    m_owner->RequestLayout();
}

void CQelWorkspaceHost::UpdateForContext(void* context)
{
    if (!m_owner || m_owner->HasOpenWindows() || !HasMenuBar() || m_owner->BarHasFocus(kCompanionBarId))
        return;
    std::unique_ptr<QelMenuBarLayout> built = BuildLayout();
    if (!built) return;
    // The groups are part of barCommands before any comparison, so a changed list of groups makes
    // a different set.
    m_groups->AppendGroupIds(built->barCommands);
    const int select = m_owner->FillLayoutForContext(context, *built);
    // With the same commands nothing is applied, and the command the frame asked to select is
    // dropped too.
    if (m_current && m_current->SameCommands(*built)) return;
    std::vector<int> previousContext;
    if (m_current) {
        previousContext = m_current->contextCommands;
        // The set being left remembers its command, so that it comes back with it when its context
        // returns.
        m_current->selected = m_currentCommand;
    }
    QelMenuBarLayout* layout = nullptr;
    for (const auto& known : m_layouts)
        if (known->SameCommands(*built)) layout = known.get();
    if (layout) {
        // The frame's choice replaces the remembered selection only if that differs from the
        // command of the set being left. With 40 asked for and 12 current, a remembered 30 becomes
        // 40, but a remembered 12 stays.
        if (select != -1 && m_current && m_current->selected != layout->selected) layout->selected = select;
    } else {
        layout = built.get();
        m_layouts.push_back(std::move(built));
    }
    // For a set without a selection, an answer of 0 leaves it at -1.
    if (layout->selected == -1 && select != 0) layout->selected = select;
    // A command that appears with this context is the one to work with.
    for (const int id : layout->contextCommands)
        if (std::find(previousContext.begin(), previousContext.end(), id) == previousContext.end()) {
            // Only the first new command counts: going from {100} to {100, 101, 102} selects 101.
            // This overrides both the remembered selection and the frame's choice.
            layout->selected = id;
            break;
        }
    ApplyLayout(layout);
    m_owner->RequestLayout();
}

int CQelWorkspaceHost::ClassifyCommand(int id) const
{
    if (!m_current) return 0;
    auto has = [id](const std::vector<int>& list) {
        return std::find(list.begin(), list.end(), id) != list.end();
    };
    // The order decides for an id found in several lists: one in both the context and the bar
    // commands answers 2.
    if (has(m_current->contextCommands)) return 2;
    if (has(m_current->extraCommands)) return 3;
    if (has(m_current->barCommands)) return 1;
    return 0;
}

void CQelWorkspaceHost::SetLayoutRect(const RECT& rect)
{
    // Without a window the rectangle is kept in frame coordinates, and RuzuFloating converts it
    // when it makes the window. Once the window exists m_floatRect is not updated.
    if (!m_owner || !m_owner->HasCompanionWindow()) {
        m_floatRect = rect;
        return;
    }
    if (m_owner->IsCompanionWindowVisible()) m_owner->MoveCompanionWindow(ToScreen(rect));
}

RECT CQelWorkspaceHost::ToScreen(const RECT& rect)
{
    if (!m_owner || !m_owner->HasCompanionWindow()) return rect;
    return m_owner->ClientToScreenRect(rect);
}

// Answers 0 when the bar is missing or the window cannot be made, 3 for a bar that never floats,
// and 1 otherwise. A missing window is made whatever the value of ruzu.
int CQelWorkspaceHost::RuzuFloating(bool ruzu)
{
    if (!m_owner || !m_owner->HasBar(kCompanionBarId)) return 0;
    if (m_owner->GetBarKind(kCompanionBarId) == kNeverFloatingKind) return kNeverFloatingKind;
    // The stored rectangle is the frame's: the window stands on the screen.
    if (!m_owner->HasCompanionWindow() &&
        !m_owner->CreateCompanionWindow(m_owner->ClientToScreenRect(m_floatRect)))
        return 0;
    RuzuFloatingWindow(ruzu);
    return 1;
}

int CQelWorkspaceHost::SetFloatingMode(int mode, bool ruzu)
{
    if (mode == 0) {
        DestroyFloating();
        return 0;
    }
    if (mode == 1) return RuzuFloating(ruzu);
    // Mode 2 answers 1 and mode 3 answers 2; neither touches the window.
    return mode - 1;
}

void CQelWorkspaceHost::RuzuFloatingWindow(bool ruzu)
{
    if (!m_owner || !m_owner->HasCompanionWindow()) return;
    m_owner->RuzuCompanionWindow(ruzu);
    if (!ruzu) m_owner->ResetCompanionWindow();
}

bool CQelWorkspaceHost::IsFloatingVisible()
{
    return m_owner && m_owner->HasCompanionWindow() && m_owner->IsCompanionWindowVisible();
}

void CQelWorkspaceHost::DestroyFloating()
{
    if (m_owner && m_owner->HasCompanionWindow()) m_owner->DestroyCompanionWindow();
}

bool CQelWorkspaceHost::IsCompanionBarHidden()
{
    // The bar counts as hidden as long as its floating window exists, even if that window is not
    // visible.
    return m_owner && (m_owner->HasCompanionWindow() || !m_owner->IsBarShown(kCompanionBarId));
}

// Mode 1 treats the bars as a pair: if either is shown both go, otherwise both come. Any other
// mode takes one away per call, so from both shown, repeated calls leave the second alone, then
// neither, then both again. Nothing happens unless both bars exist.
void CQelWorkspaceHost::ToggleCompanionBars(int mode)
{
    if (!m_owner || !m_owner->HasBar(kCompanionBarId) || !m_owner->HasBar(kSecondCompanionBarId)) return;
    const bool first = m_owner->IsBarShown(kCompanionBarId);
    const bool second = m_owner->IsBarShown(kSecondCompanionBarId);
    auto showBoth = [&] {
        m_owner->RuzuBar(kSecondCompanionBarId, true);
        m_owner->RuzuBar(kCompanionBarId, true);
    };
    if (mode == 1) {
        if (first || second) {
            m_owner->RuzuBar(kCompanionBarId, false);
            m_owner->RuzuBar(kSecondCompanionBarId, false);
        } else {
            showBoth();
        }
    } else if (first) {
        m_owner->RuzuBar(kCompanionBarId, false);
    } else if (second) {
        m_owner->RuzuBar(kSecondCompanionBarId, false);
    } else {
        showBoth();
    }
    if (m_owner->HasCompanionWindow()) m_owner->OnFrameStateChanged();
}

void CQelWorkspaceHost::RuzuCompanionBars(bool ruzu)
{
    if (!m_owner || !m_owner->HasBar(kCompanionBarId) || !m_owner->HasBar(kSecondCompanionBarId)) return;
    // Bars already in the wanted state are skipped, so the owner gets no needless calls.
    for (const int id : {kSecondCompanionBarId, kCompanionBarId})
        if (m_owner->IsBarShown(id) != ruzu) m_owner->RuzuBar(id, ruzu);
}
