/*
 * Answers questions about commands by walking static group and action tables, addressed by a
 * packed position. GetEntry turns a position into a table row, and nearly every other method goes
 * through it, so a bad position ends there as null. Init must come first: it stores the site that
 * IsEnabled and UpdateCommandUI ask for conditions, and shifts ids in the table itself. Relocated
 * ids, the run-time disabled bit and looked-up classes all live in those tables, not in the module
 * object.
 */
#include "commands/actionmodule.h"

#include "commands/actionmanager.h"
#include "commands/commandui.h"
#include "foundation/string/qelstring.h"
#include "platform/base/error.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace ZorActionModuleImpl {

constexpr UINT kRelocatedFirst = 0xDC00;
constexpr UINT kRelocatedLast = 0xDFFF;

int GroupOf(ActionPosition position)
{
    return int(position >> 16);
}

// Gives -1 when the low word is 0, which is how GetEntry recognises the position that means none.
int EntryOf(ActionPosition position)
{
    return int(position & 0xFFFF) - 1;
}

// The entry is stored plus one so that group 0, entry 0 becomes 1 and not 0; group 2, entry 0
// becomes 0x20001.
ActionPosition PositionOf(int group, int entry)
{
    return ActionPosition(group) << 16 | ActionPosition(entry + 1);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace ZorActionModuleImpl

QelRefHolder<IQelAction> ActionTableEntry::CreateAction()
{
    // A failed lookup leaves the field null, so the next call searches again.
    if (!runtimeClass) runtimeClass = FindActionClass(className);
    if (!runtimeClass || !runtimeClass->create) return nullptr;
    try {
        return runtimeClass->create();
    } catch (const std::bad_alloc&) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return nullptr;
    }
}

HRESULT CQelActionModule::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    if (IsEqualGUID(iid, IID_IQelActionModule) || IsEqualGUID(iid, IID_IUnknown)) {
        *out = static_cast<IQelActionModule*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// Rewrites the ids in place and leaves in *baseId the first id free for the next module. The site
// and base are stored before OnInit so that an override can already use them.
int CQelActionModule::Init(IQelActionManager* site, DWORD* baseId)
{
    using namespace ZorActionModuleImpl;
    m_site = site;
    m_baseId = baseId ? *baseId : 0;
    OnInit();
    ActionClassRegistry::Instance().Sort();
    if (!(WantsIdRelocation() & 1) || !baseId) return 1;
    DWORD next = *baseId;
    for (ActionGroup* g = GetActionTable(); g && g->entries; ++g) {
        for (ActionTableEntry* e = g->entries; e->firstId; ++e) {
            // The first id alone decides for a whole range. With base 0x8000, 0xDC00 becomes
            // 0x15C00, while ids outside the window stay fixed.
            if (e->firstId < kRelocatedFirst || e->firstId > kRelocatedLast) continue;
            e->firstId += m_baseId;
            // A last id of 0 marks a single command and must stay 0, or the entry would turn into
            // a range.
            if (e->lastId) e->lastId += m_baseId;
            // Entries need not be in id order, so the highest end is kept: a range ending at
            // 0x15C05 raises the next base to at least 0x15C06.
            const DWORD candidate = (e->lastId ? e->lastId : e->firstId) + 1;
            if (candidate > next) next = candidate;
        }
    }
    *baseId = next;
    return 1;
}

ActionPosition CQelActionModule::HasEntries()
{
    ActionGroup* groups = GetActionTable();
    return groups && groups[0].entries && groups[0].entries[0].firstId ? 1 : 0;
}

ActionTableEntry* CQelActionModule::GetEntry(ActionPosition position)
{
    using namespace ZorActionModuleImpl;
    const int group = GroupOf(position), entry = EntryOf(position);
    if (entry < 0) return nullptr;
    ActionGroup* g = GetActionTable();
    // Stops at the row with null entries, so a group index past the table cannot step beyond its
    // end.
    for (int i = 0; g && g->entries && i < group; ++i)
        ++g;
    if (!g || !g->entries) return nullptr;
    // Each earlier row is checked for the end mark before the wanted one is read, because the
    // table carries no length.
    for (int i = 0; i < entry; ++i)
        if (!g->entries[i].firstId) return nullptr;
    ActionTableEntry* e = &g->entries[entry];
    return e->firstId ? e : nullptr;
}

UINT CQelActionModule::GetNextEntry(ActionPosition* position, UINT* lastId)
{
    using namespace ZorActionModuleImpl;
    if (!position) return 0;
    ActionTableEntry* e = GetEntry(*position);
    if (!e) {
        *position = 0;
        return 0;
    }
    if (lastId) *lastId = e->lastId;
    int group = GroupOf(*position);
    const int entry = EntryOf(*position);
    // Reading one row ahead is sound because the current row is not the end mark, so at least the
    // end mark follows it.
    if (e[1].firstId) {
        *position = PositionOf(group, entry + 1);
    } else {
        // The first entry of the next group that has one.
        ActionGroup* groups = GetActionTable();
        *position = 0;
        for (++group; groups[group].entries; ++group) {
            if (groups[group].entries[0].firstId) {
                *position = PositionOf(group, 0);
                break;
            }
        }
    }
    return e->firstId;
}

int CQelActionModule::LoadGroupCaption(const char* group, WCHAR* buffer, int size)
{
    // Cleared first, so every failure after this leaves the caller an empty string.
    if (buffer && size > 0) buffer[0] = 0;
    if (!group || !buffer || size <= 0) return 0;
    for (ActionGroup* g = GetActionTable(); g && g->entries; ++g) {
        if (std::strcmp(g->name, group) != 0) continue;
        if (!g->captionId) return 0;
        const QelActionModuleInfo* info = GetModuleInfo();
        return LoadResourceString(info ? info->resources : nullptr, g->captionId, buffer, size) > 0 ? 1 : 0;
    }
    return 0;
}

DWORD CQelActionModule::GetEntryFlags(ActionPosition position)
{
    const ActionTableEntry* e = GetEntry(position);
    // The mask hides the high flag byte, so kActionFlagActionUI and kActionFlagUIWhenOff stay
    // internal to the module.
    return e ? e->flags & kActionPublishedFlags : 0;
}

const char* CQelActionModule::GetEntryClassName(ActionPosition position)
{
    const ActionTableEntry* e = GetEntry(position);
    return e ? e->className : nullptr;
}

int CQelActionModule::LoadEntryText(ActionPosition position, UINT id, WCHAR* buffer, int size)
{
    using namespace ZorActionModuleImpl;
    if (buffer && size > 0) buffer[0] = 0;
    const ActionTableEntry* e = GetEntry(position);
    if (!e || !buffer || size <= 0) return 0;
    const QelActionModuleInfo* info = GetModuleInfo();
    HMODULE resources = info ? info->resources : nullptr;
    // Undoes the shift made by Init, since the string resources keep their original numbers: with
    // base 0x8000, command 0x15C05 loads string 0xDC05.
    const auto resourceId = [&](UINT commandId) {
        if (m_baseId && commandId >= kRelocatedFirst + m_baseId && commandId <= kRelocatedLast + m_baseId)
            return commandId - m_baseId;
        return commandId;
    };
    if (LoadResourceString(resources, resourceId(id), buffer, size) > 0) return 1;
    // A command inside a range that has no text of its own falls back to the text of the range's
    // first id.
    if (e->lastId && id != e->firstId &&
        LoadResourceString(resources, resourceId(e->firstId), buffer, size) > 0)
        return 1;
    return 0;
}

void CQelActionModule::GetCommandName(ActionPosition position, UINT id, char* buffer, int size)
{
    if (!buffer || size <= 0) return;
    buffer[0] = 0;
    const ActionTableEntry* e = GetEntry(position);
    if (!e) return;
    const int length = int(std::strlen(e->actionName));
    // Leaves room for three digits and the terminator. In a smaller buffer the name is written
    // without its offset, cut to fit.
    if (e->lastId && length < size - 3) {
        std::snprintf(buffer, size_t(size), "%s%d", e->actionName, int(id - e->firstId));
        return;
    }
    std::snprintf(buffer, size_t(size), "%s", e->actionName);
}

// Single entries need an exact match, digits included; ranges need the entry name followed by a
// decimal offset. The first match in table order wins.
ActionTableEntry* CQelActionModule::FindEntryByName(const char* name, UINT* offset)
{
    using namespace ZorActionModuleImpl;
    if (!name) return nullptr;
    const int length = int(std::strlen(name));
    // Trailing digits, never the first two characters.
    int digits = 0;
    while (digits < length - 2 && IsDigit(name[length - 1 - digits]))
        ++digits;
    for (ActionGroup* g = GetActionTable(); g && g->entries; ++g) {
        for (ActionTableEntry* e = g->entries; e->firstId; ++e) {
            if (!e->lastId) {
                if (std::strcmp(e->actionName, name) == 0) {
                    if (offset) *offset = 0;
                    return e;
                }
                continue;
            }
            if (digits == 0) continue;
            int n = digits;
            // An entry name that itself ends in digits keeps them.
            const int entryLength = int(std::strlen(e->actionName));
            // Gives digits back to the entry name: for "Zoom12" against a range called "Zoom1", n
            // drops from 2 to 1 and the offset is 2, not 12.
            while (n > 0 && length - n < entryLength && IsDigit(e->actionName[length - n]))
                --n;
            if (n == 0 || entryLength != length - n ||
                std::strncmp(e->actionName, name, size_t(length - n)) != 0)
                continue;
            UINT value = 0;
            bool fits = true;
            for (int i = length - n; i < length; ++i) {
                // Checked before multiplying, so the value cannot wrap round to a small offset
                // that would match wrongly.
                if (value > (0xFFFFFFFFu - 9) / 10) {
                    fits = false;
                    break;
                }
                value = value * 10 + UINT(name[i] - '0');
            }
            // For ids 100 to 104 the offsets 0 to 4 are accepted; 5 goes on to the next entry.
            if (!fits || value > e->lastId - e->firstId) continue;
            if (offset) *offset = value;
            return e;
        }
    }
    return nullptr;
}

UINT CQelActionModule::FindCommandId(const char* name)
{
    UINT offset = 0;
    const ActionTableEntry* e = FindEntryByName(name, &offset);
    return e ? e->firstId + offset : 0;
}

// The mark sits on the table row, so a range is switched off or on as a whole. It takes effect
// through condition word 0, which IsEnabled and UpdateCommandUI pass to the site.
void CQelActionModule::SetEntryDisabled(ActionPosition position, int disabled)
{
    ActionTableEntry* e = GetEntry(position);
    if (!e) return;
    if (disabled)
        e->condition0 |= kActionDisabledMark;
    else
        e->condition0 &= ~kActionDisabledMark;
}

int CQelActionModule::IsEntryDisabled(ActionPosition position)
{
    const ActionTableEntry* e = GetEntry(position);
    return e && (e->condition0 & kActionDisabledMark) ? 1 : 0;
}

const char* CQelActionModule::GetGroupName(ActionPosition position)
{
    // Proves the group index valid before the table is indexed with it directly.
    if (!GetEntry(position)) return nullptr;
    return GetActionTable()[ZorActionModuleImpl::GroupOf(position)].name;
}

const char* CQelActionModule::GetEntrySubModuleName(ActionPosition position)
{
    const ActionTableEntry* e = GetEntry(position);
    return e ? e->subModule : nullptr;
}

IQelAction* CQelActionModule::CreateAction(ActionPosition position)
{
    ActionTableEntry* e = GetEntry(position);
    // The interface hands the new action's reference to the caller.
    return e ? e->CreateAction().release() : nullptr;
}

int CQelActionModule::IsEnabled(ActionPosition position, const QelCommandRecord* record)
{
    const ActionTableEntry* e = GetEntry(position);
    if (!e || !m_site) return 0;
    const DWORD words[2] = {e->condition0, e->condition1};
    // The conditions come first, so the entry's own callback can only narrow the result and is not
    // called for a command already ruled out.
    if (!m_site->CheckConditions(record, words)) return 0;
    return e->enable ? e->enable(m_site, record) : 1;
}

// Works out the enabled state as IsEnabled does, then lets the entry's callback or, failing that,
// its action adjust the item. The resulting state is applied last.
void CQelActionModule::UpdateCommandUI(ActionPosition position, const QelCommandRecord* record,
                                       IQelCommandUI* ui)
{
    const ActionTableEntry* e = GetEntry(position);
    if (!ui) return;
    if (!e || !m_site) {
        ui->Enable(0);
        return;
    }
    const DWORD words[2] = {e->condition0, e->condition1};
    int state = m_site->CheckConditions(record, words);
    if (state && e->enable) state = e->enable(m_site, record);
    // Leaves early for a disabled command, which spares creating an action just to draw its item.
    // Entries with kActionFlagUIWhenOff go on with state 0.
    if (!state && !(e->flags & kActionFlagUIWhenOff)) {
        ui->Enable(0);
        return;
    }
    if ((e->flags & kActionFlagActionUI) || e->update) {
        CQelCommandUIWrapper wrapper(ui, state);
        if (e->update) {
            e->update(m_site, record, &wrapper);
        } else if (IQelAction* action = m_site->GetAction(record)) {
            action->UpdateCommandUI(&wrapper);
            // Pairs with GetAction above; the action goes back through the manager, which keeps
            // used objects for reuse.
            m_site->ReleaseAction(action);
        } else {
            wrapper.Enable(0);
        }
        // Reads the state back from the wrapper, so the final Enable carries what the callback or
        // action decided.
        state = wrapper.GetState();
    }
    ui->Enable(state);
}
