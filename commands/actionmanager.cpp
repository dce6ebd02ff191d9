/*
 * Serves as the registry and dispatcher for commands that action modules supply. Registered
 * modules are flattened into an index sorted by command id, from which the group list is derived;
 * both are rebuilt lazily, when a lookup finds them marked dirty. An id leads through the index to
 * its module, which supplies texts, state and action objects; these are cached by class name and
 * handed out one user at a time. Text overrides, accelerator tables and clients are kept beside
 * the index. Since actions run code from loaded libraries, teardown releases actions first, then
 * sub-modules, then modules, and frees a library after its objects.
 */
#include "commands/actionmanager.h"

#include "commands/commandui.h"
#include "foundation/params/qelparameterset.h"
#include "platform/base/error.h"
#include "platform/base/paths.h"
#include "platform/base/recovery.h"
#include "platform/base/usagedata.h"
#include "platform/win/message.h"
#include "platform/win/module.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace ZorActionManagerImpl {

// Marks a module record whose entries are already in m_commands, so that a later rebuild adds the
// entries of new modules and does not repeat the old ones.
constexpr DWORD kIndexed = 0x1;
constexpr DWORD kLoaded = 0x2;
constexpr int kTextBuffer = 1024;
constexpr int kKeyTextMax = 259;
constexpr size_t kPathMax = 260;

// Null until an engine is set. The pointer is stored without taking a reference, so whoever sets
// it must keep the engine alive, or store null before it goes.
std::atomic<IZorCommandEngine*> g_engine{nullptr};

// Line k of a text whose lines are separated by "\n".
std::u16string LineOf(const std::u16string& text, int k)
{
    size_t start = 0;
    for (int i = 0; i < k; ++i) {
        const size_t nl = text.find(u'\n', start);
        // A text with too few lines gives an empty string, which GetText takes as a sign to fall
        // back to the command name. For "Open\nOpen a file", k = 1 gives "Open a file" and k = 2
        // gives nothing.
        if (nl == std::u16string::npos) return {};
        start = nl + 1;
    }
    const size_t end = text.find(u'\n', start);
    return text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

// Copies the text into the buffer, cut to fit and terminated.
void CopyOut(const std::u16string& text, WCHAR* buffer, int size)
{
    if (!buffer || size <= 0) return;
    // One place is kept for the terminator: with size 4, "Save" is stored as "Sav" and a zero.
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
}

std::u16string KeyText(DWORD key)
{
    WCHAR text[kKeyTextMax + 1];
    QelGetAcceleratorString(key, text, kKeyTextMax + 1);
    return text;
}

std::u16string AsciiToWide(const char* text)
{
    std::u16string out;
    // A null pointer gives an empty string. The cast to unsigned char stops bytes above 0x7F from
    // being sign-extended where char is signed: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (const char* p = text; p && *p; ++p)
        out += char16_t(static_cast<unsigned char>(*p));
    return out;
}

} // namespace ZorActionManagerImpl

IZorCommandEngine* GetCommandEngine()
{
    return ZorActionManagerImpl::g_engine.load();
}

void SetCommandEngine(IZorCommandEngine* engine)
{
    ZorActionManagerImpl::g_engine.store(engine);
}

// Both members of the result may come back null: the manager when no engine is set or it has none,
// the action when the manager cannot supply one. A non-null action has to be handed back through
// the manager's ReleaseAction.
QelActionForCommand GetActionForCommand(UINT id, IZorMarker* marker)
{
    QelActionForCommand out;
    IZorCommandEngine* engine = GetCommandEngine();
    out.manager = engine ? engine->GetActionManager() : nullptr;
    if (out.manager) {
        const QelCommandRecord record{id, marker};
        out.action = out.manager->GetAction(&record);
    }
    return out;
}

CQelActionManager::CQelActionManager() = default;

CQelActionManager::~CQelActionManager()
{
    ReleaseAll();
}

void CQelActionManager::ReleaseAll()
{
    // Cached actions go before anything else because their code may lie in a library that the
    // steps below unload. Calling Release after FreeLibrary would jump into unmapped memory.
    for (CacheNode& node : m_cache)
        node.action->Release();
    m_cache.clear();
    // Sub-module records hold no reference of the module they serve.
    for (ModuleRecord& record : m_modules)
        if (record.subModule) DropSubModule(record);
    for (ModuleRecord& record : m_modules) {
        // DropSubModule has set the module pointer of sub-module records to null, so they are
        // passed over here and their parent is not released a second time.
        if (!record.module) continue;
        record.module->Release();
        if (record.library) FreeLibrary(record.library);
    }
    m_modules.clear();
    m_commands.clear();
    m_groups.clear();
    m_texts.clear();
    for (IQelActionClient* client : m_clients)
        client->Release();
    m_clients.clear();
    for (AcceleratorRecord& record : m_accelerators)
        QelDestroyAcceleratorTable(record.table);
    m_accelerators.clear();
}

void CQelActionManager::ReleaseCachedActions()
{
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // An action in use keeps its node, so that ReleaseAction can still find it and mark it
        // idle.
        if (it->inUse) {
            ++it;
            continue;
        }
        it->action->Release();
        it = m_cache.erase(it);
    }
}

// Receives the manager's change notices and does nothing with them here. The first argument tells
// the kind: 0 for a command text, with the id (0 when all were cleared); 1 for the accelerator
// tables; 2 for a client, with 1 when it was added or 0 when it is about to be removed, and the
// client itself as the third argument.
int CQelActionManager::OnChanged(int, UINT_PTR, void*)
{
    return 0;
}

int CQelActionManager::CheckConditions(const QelCommandRecord*, const DWORD* words)
{
    // Conditions hold when there are none or when the top bit of the first word is clear. A first
    // word of 0x80000000 is negative as a LONG and gives 0.
    return !words || LONG(words[0]) >= 0 ? 1 : 0;
}

// Takes over one reference of the module: it is kept in the record on success and released on
// either failure. The library is left to the caller when this returns 0, because no record owns it
// then.
int CQelActionManager::Register(IQelActionModule* module, DWORD moduleFlags, HINSTANCE library)
{
    // The base is read before Init, which gets the address of the counter and can move it on for
    // the next module. Sub-modules are later started with this same base.
    const DWORD base = m_nextBaseId;
    if (!module->Init(this, &m_nextBaseId)) {
        module->Release();
        return 0;
    }
    module->GetModuleInfoRef();
    try {
        m_modules.push_back({module, base, moduleFlags, library, nullptr, {}});
    } catch (const std::bad_alloc&) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        module->Release();
        return 0;
    }
    // The entries are not read yet. The next lookup indexes them, so several modules can be added
    // at the cost of one sort.
    m_commandsDirty = m_groupsDirty = true;
    return 1;
}

int CQelActionManager::AddModule(IQelActionModule* module)
{
    if (!module) return 0;
    // Register consumes a reference, so one is added for it and the caller's own stays untouched.
    module->AddRef();
    return Register(module, 0, nullptr);
}

int CQelActionManager::LoadModule(const WCHAR* path)
{
    if (!path) return 0;
    WCHAR absolute[260];
    if (!QelPathToAbsolute(path, absolute, 260)) return 0;
    HMODULE library = LoadLibraryW(absolute);
    if (!library) return 0;
    using CreateFn = IQelActionModule* (*)();
    const auto create = reinterpret_cast<CreateFn>(GetProcAddress(library, "CreateActionModule"));
    IQelActionModule* module = create ? create() : nullptr;
    if (!module) {
        // No module object exists on this path, so nothing can still be using code from the
        // library.
        FreeLibrary(library);
        return 0;
    }
    // The library goes with the module: the manager frees it when the module
    // is removed or the manager ends.
    if (!Register(module, ZorActionManagerImpl::kLoaded, library)) FreeLibrary(library);
    return 1;
}

// The module is looked up again by its name, so one without a name cannot be removed this way.
int CQelActionManager::RemoveModule(IQelActionModule* module)
{
    const QelActionModuleInfo* info = module ? module->GetModuleInfoRef() : nullptr;
    return info && info->name ? RemoveModuleByName(info->name) : 0;
}

int CQelActionManager::RemoveModuleByName(const WCHAR* name)
{
    if (!name) return 0;
    const auto named = [&](const QelActionModuleInfo* info) {
        return info && info->name && std::u16string_view(info->name) == std::u16string_view(name);
    };
    auto it = std::find_if(m_modules.begin(), m_modules.end(), [&](const ModuleRecord& r) {
        // A sub-module record also carries its parent's pointer, so the sub-module must be tested
        // first. Otherwise the parent's name would match the records of its sub-modules.
        return r.subModule ? named(r.subModule->GetModuleInfoRef()) : named(r.module->GetModuleInfoRef());
    });
    if (it == m_modules.end()) return 0;
    if (it->subModule) {
        // A sub-module goes alone: its module keeps its commands, and the
        // next of its actions loads the library again.
        DropSubModule(*it);
        m_modules.erase(it);
        return 1;
    }
    // The record is copied because its module pointer, flags and library are needed after the
    // erase, and the iterator is no longer valid then.
    const ModuleRecord record = *it;
    m_modules.erase(it);
    // The module's sub-modules go with it.
    for (ModuleRecord& sub : m_modules)
        if (sub.subModule && sub.module == record.module) DropSubModule(sub);
    // DropSubModule leaves emptied records in the vector, since erasing them inside the loop above
    // would disturb its iteration. They are swept out here.
    std::erase_if(m_modules, [](const ModuleRecord& r) { return !r.module; });
    for (auto node = m_cache.begin(); node != m_cache.end();) {
        if (node->module == record.module) {
            node->action->Release();
            node = m_cache.erase(node);
        } else {
            ++node;
        }
    }
    // Taking records out keeps the rest in order, so the index does not have to be marked dirty.
    // The groups do, as their counts and the module that supplies a caption may have changed.
    if (record.flags & ZorActionManagerImpl::kIndexed)
        std::erase_if(m_commands, [&](const CommandIndexRecord& c) { return c.module == record.module; });
    m_groupsDirty = true;
    record.module->Release();
    if (record.library) FreeLibrary(record.library);
    return 1;
}

// Appends the entries of modules not indexed yet and sorts the whole if needed. Both steps can
// move records, so a pointer from FindCommand or a stored command position must not be kept across
// the adding of a module.
bool CQelActionManager::RebuildCommandIndex()
{
    if (!m_commandsDirty) return true;
    bool unsorted = false;
    try {
        for (ModuleRecord& record : m_modules) {
            if (record.subModule || (record.flags & ZorActionManagerImpl::kIndexed)) continue;
            record.flags |= ZorActionManagerImpl::kIndexed;
            ActionPosition position = record.module->HasEntries();
            while (position) {
                // GetNextEntry moves the position on, while the record must keep the position of
                // the entry it describes; later calls to the module pass that one back.
                const ActionPosition here = position;
                UINT last = 0;
                const UINT first = record.module->GetNextEntry(&position, &last);
                if (!first) break;
                // A last id of 0 means that the entry covers the single id in first. An entry with
                // first 100 and last 0 ends at 100.
                const UINT end = last ? last : first;
                if (!m_commands.empty()) {
                    const CommandIndexRecord& previous = m_commands.back();
                    // Modules whose id ranges follow one another need no sort. If 200 to 210 is
                    // followed by the single id 100, then 100 < 210 and the index is sorted below.
                    if (end < (previous.last ? previous.last : previous.first)) unsorted = true;
                }
                m_commands.push_back({first, last, record.module->GetGroupName(here), here, record.module,
                                      record.module->GetEntryFlags(here)});
            }
        }
    } catch (const std::bad_alloc&) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return false;
    }
    if (unsorted)
        std::stable_sort(
            m_commands.begin(), m_commands.end(),
            [](const CommandIndexRecord& a, const CommandIndexRecord& b) { return a.first < b.first; });
    m_commandsDirty = false;
    return true;
}

// Groups are listed in the order in which their first command appears in the command index. The
// count is of index records, so an entry for a range of ids counts once, and the module stored is
// the first one found with that group; it supplies the caption.
void CQelActionManager::RebuildGroupIndex()
{
    // This runs even when the groups are up to date, because callers such as GetNextCommand go on
    // to read m_commands directly.
    RebuildCommandIndex();
    if (!m_groupsDirty) return;
    m_groups.clear();
    for (const CommandIndexRecord& c : m_commands) {
        auto it = std::find_if(m_groups.begin(), m_groups.end(), [&](const GroupRecord& g) {
            return g.name && c.group && std::strcmp(g.name, c.group) == 0;
        });
        if (it != m_groups.end())
            ++it->count;
        else
            m_groups.push_back({c.group, c.module, 1});
    }
    m_groupsDirty = false;
}

// Binary search over id ranges, which relies on the index being sorted and its ranges not
// overlapping. The pointer leads into the vector and stays good until the index is next extended
// or has records removed.
const CQelActionManager::CommandIndexRecord* CQelActionManager::FindCommand(UINT id)
{
    if (!RebuildCommandIndex()) return nullptr;
    ptrdiff_t lo = 0, hi = ptrdiff_t(m_commands.size()) - 1;
    while (lo <= hi) {
        const ptrdiff_t mid = (lo + hi) / 2;
        const CommandIndexRecord& c = m_commands[size_t(mid)];
        const UINT end = c.last ? c.last : c.first;
        // An entry may stand for a range: with first 100 and last 109, id 103 finds this record.
        // That is why module calls about a name or text pass the id along with the position.
        if (id >= c.first && id <= end) return &c;
        if (id >= c.first)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

int CQelActionManager::GetGroupCount()
{
    RebuildGroupIndex();
    return int(m_groups.size());
}

// The 1 returned is also the first position for GetNextGroup, as 0 stands for the end.
DWORD CQelActionManager::HasGroups()
{
    return GetGroupCount() > 0 ? 1 : 0;
}

const char* CQelActionManager::GetNextGroup(DWORD* position)
{
    RebuildGroupIndex();
    // Positions count from 1. With three groups the caller's value runs 1, 2, 3 and then 0, which
    // ends the loop; a value beyond the list is reset to 0 as well.
    if (!position || *position == 0 || *position > m_groups.size()) {
        if (position) *position = 0;
        return nullptr;
    }
    const char* name = m_groups[*position - 1].name;
    *position = *position < m_groups.size() ? *position + 1 : 0;
    return name;
}

int CQelActionManager::LoadGroupCaption(const char* group, WCHAR* buffer, int size)
{
    if (buffer && size > 0) buffer[0] = 0;
    RebuildGroupIndex();
    for (const GroupRecord& g : m_groups) {
        if (!group || !g.name || std::strcmp(g.name, group) != 0) continue;
        g.module->LoadGroupCaption(group, buffer, size);
        return 1;
    }
    return 0;
}

int CQelActionManager::GetCommandCount(const char* group)
{
    RebuildGroupIndex();
    if (!group) return int(m_commands.size());
    for (const GroupRecord& g : m_groups)
        if (g.name && std::strcmp(g.name, group) == 0) return g.count;
    // An unknown group gives -1, so a caller can tell it from a count.
    return -1;
}

// A position packs two halves: the high 16 bits hold the group number plus one, the low 16 bits an
// index into m_commands. The third group with its first command at index 5 gives 0x00030005. A
// null group uses 0xFFFF as the high half, meaning commands of every group, and 0 stays free as
// the end mark.
DWORD CQelActionManager::GetFirstCommandPosition(const char* group)
{
    RebuildGroupIndex();
    if (!group) return m_commands.empty() ? 0 : 0xFFFF0000u;
    for (size_t g = 0; g < m_groups.size(); ++g) {
        if (!m_groups[g].name || std::strcmp(m_groups[g].name, group) != 0) continue;
        DWORD index = 0xFFFF;
        for (size_t i = 0; i < m_commands.size(); ++i) {
            if (m_commands[i].group && std::strcmp(m_commands[i].group, group) == 0) {
                index = DWORD(i);
                break;
            }
        }
        return DWORD(g + 1) << 16 | index;
    }
    return 0;
}

UINT CQelActionManager::GetNextCommand(DWORD* position, UINT* lastId)
{
    RebuildGroupIndex();
    if (!position || !*position) return 0;
    const DWORD groupPart = *position >> 16;
    const size_t index = *position & 0xFFFF;
    if (index >= m_commands.size()) {
        *position = 0;
        return 0;
    }
    const CommandIndexRecord& c = m_commands[index];
    if (lastId) *lastId = c.last;
    // The position is moved to the next match before returning, so 0 tells the caller at once that
    // this was the last command. With records of groups A, B, A, a walk through A goes from
    // 0x00010000 to 0x00010002 and then to 0. The index must stay below 0xFFFF to fit the low
    // half.
    size_t next = index + 1;
    if (groupPart != 0xFFFF) {
        const char* group = groupPart - 1 < m_groups.size() ? m_groups[groupPart - 1].name : nullptr;
        while (next < m_commands.size() &&
               !(group && m_commands[next].group && std::strcmp(m_commands[next].group, group) == 0))
            ++next;
    }
    *position = next < m_commands.size() && next < 0xFFFF ? (groupPart << 16 | DWORD(next)) : 0;
    return c.first;
}

// Modules are asked in the order they were registered and the first nonzero id wins. Sub-module
// records are skipped because the parent module holds the command entries.
UINT CQelActionManager::FindCommandId(const char* name)
{
    for (const ModuleRecord& record : m_modules)
        if (!record.subModule)
            if (const UINT id = record.module->FindCommandId(name)) return id;
    return 0;
}

int CQelActionManager::GetCommandName(UINT id, char* buffer, int size)
{
    if (buffer && size > 0) buffer[0] = 0;
    const CommandIndexRecord* c = FindCommand(id);
    if (!c || !buffer || size <= 0) return 0;
    c->module->GetCommandName(c->position, id, buffer, size);
    return 1;
}

const char* CQelActionManager::GetCommandGroupName(UINT id)
{
    const CommandIndexRecord* c = FindCommand(id);
    return c ? c->group : nullptr;
}

DWORD CQelActionManager::GetCommandFlags(UINT id)
{
    const CommandIndexRecord* c = FindCommand(id);
    return c ? c->flags : 0;
}

// Returns the index of the table that serves a context, or -1. The default table, whose context
// list is empty, is kept last by SetAcceleratorTable, so looking at the back element is enough to
// find it. Context 0 asks for that table.
int CQelActionManager::FindAcceleratorTable(DWORD context) const
{
    if (m_accelerators.empty()) return -1;
    const int defaultIndex = m_accelerators.back().contexts[0] == 0 ? int(m_accelerators.size()) - 1 : -1;
    if (context == 0) return defaultIndex;
    for (int i = 0; i < int(m_accelerators.size()); ++i) {
        if (i == defaultIndex) continue;
        for (DWORD c : m_accelerators[size_t(i)].contexts) {
            // The list holds up to eight contexts and a zero ends a shorter one.
            if (c == 0) break;
            if (c == context) return i;
        }
    }
    return -1;
}

// The table of the given context has the first say, and the default table is tried when there is
// none or it does not take the message. With context 0 the first step has already used the default
// table, so there is no second try.
int CQelActionManager::TranslateAccelerator(HWND window, const MSG* message, DWORD context)
{
    const int index = FindAcceleratorTable(context);
    if (index >= 0) {
        LRESULT result[2] = {};
        if (QelTranslateAcceleratorEx(window, m_accelerators[size_t(index)].table, message, result)) return 1;
    }
    if (context != 0) {
        const int fallback = FindAcceleratorTable(0);
        if (fallback >= 0) {
            // The command the default table may run starts the usage data
            // afresh.
            QelUfbClearRecordedFlag(1);
            LRESULT result[2] = {};
            return QelTranslateAcceleratorEx(window, m_accelerators[size_t(fallback)].table, message, result)
                       ? 1
                       : 0;
        }
    }
    return 0;
}

int CQelActionManager::GetAcceleratorCount(DWORD context)
{
    const int index = FindAcceleratorTable(context);
    return index < 0 ? 0 : QelCopyAcceleratorTable(m_accelerators[size_t(index)].table, nullptr, 0);
}

int CQelActionManager::CopyAcceleratorTable(DWORD context, QEL_ACCEL* destination)
{
    const int index = FindAcceleratorTable(context);
    if (index < 0) return -1;
    HQELACCEL table = m_accelerators[size_t(index)].table;
    // The count passed is the full size of the table, so the destination needs room for as many
    // entries as GetAcceleratorCount reports for this context.
    return QelCopyAcceleratorTable(table, destination, QelCopyAcceleratorTable(table, nullptr, 0));
}

// Installs a table for up to eight contexts, or as the default when contexts is null or starts
// with 0. A context belongs to one table at a time, so the new table takes its contexts away from
// the older ones.
int CQelActionManager::SetAcceleratorTable(const DWORD* contexts, const QEL_ACCEL* entries, int count)
{
    AcceleratorRecord record{};
    if (contexts) {
        for (int i = 0; i < 8 && contexts[i]; ++i)
            record.contexts[i] = contexts[i];
        if (record.contexts[0] == 0) contexts = nullptr;
    }
    if (contexts) {
        for (size_t t = 0; t < m_accelerators.size();) {
            AcceleratorRecord& existing = m_accelerators[t];
            if (existing.contexts[0] == 0) {
                ++t;
                continue;
            }
            for (DWORD c : record.contexts) {
                if (c == 0) break;
                // The remaining contexts are moved together and the freed places zeroed, because a
                // zero in the middle would end the list early. Taking 7 from {5, 7, 9} leaves {5,
                // 9, 0, ...}.
                DWORD* end = std::remove(std::begin(existing.contexts), std::end(existing.contexts), c);
                std::fill(end, std::end(existing.contexts), 0u);
            }
            // A table left with no context has to go: an empty list is what marks the default
            // table. The index is not advanced after the erase, as the next record has moved into
            // this place.
            if (existing.contexts[0] == 0) {
                QelDestroyAcceleratorTable(existing.table);
                m_accelerators.erase(m_accelerators.begin() + ptrdiff_t(t));
            } else {
                ++t;
            }
        }
    } else if (!m_accelerators.empty() && m_accelerators.back().contexts[0] == 0) {
        QelDestroyAcceleratorTable(m_accelerators.back().table);
        m_accelerators.pop_back();
    }
    record.table = QelCreateAcceleratorTable(entries, count);
    if (!record.table) return 0;
    // Tables with contexts go in at the front and the default at the back, which keeps the order
    // that FindAcceleratorTable depends on.
    if (contexts)
        m_accelerators.insert(m_accelerators.begin(), record);
    else
        m_accelerators.push_back(record);
    OnChanged(1, 0, nullptr);
    return 1;
}

// A negative context searches all tables, those set most recently first and the default last.
// Otherwise the context's own table is asked and then the default, unless that was the table just
// asked.
int CQelActionManager::FindAcceleratorBinding(UINT id, DWORD* key, int context)
{
    if (context < 0) {
        for (const AcceleratorRecord& record : m_accelerators)
            if (QelGetAcceleratorBinding(record.table, id, key)) return 1;
        return 0;
    }
    const int index = FindAcceleratorTable(DWORD(context));
    if (index >= 0 && QelGetAcceleratorBinding(m_accelerators[size_t(index)].table, id, key)) return 1;
    const int fallback = FindAcceleratorTable(0);
    if (fallback >= 0 && fallback != index &&
        QelGetAcceleratorBinding(m_accelerators[size_t(fallback)].table, id, key))
        return 1;
    return 0;
}

int CQelActionManager::SetCommandText(UINT id, const WCHAR* text)
{
    if (!text) return 0;
    auto it = m_texts.find(id);
    // Setting the same text again succeeds without a change notice.
    if (it != m_texts.end() && it->second == text) return 1;
    try {
        m_texts[id] = text;
    } catch (const std::bad_alloc&) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return 0;
    }
    OnChanged(0, id, nullptr);
    return 1;
}

int CQelActionManager::RemoveCommandText(UINT id)
{
    if (id == 0) {
        m_texts.clear();
    } else {
        if (!m_texts.erase(id)) return 0;
    }
    return OnChanged(0, id, nullptr);
}

LONG_PTR CQelActionManager::GetFirstTextOverridePosition()
{
    return m_texts.empty() ? 0 : -1;
}

const WCHAR* CQelActionManager::GetNextTextOverride(LONG_PTR* position, UINT* id)
{
    if (!position || *position == 0) return nullptr;
    // A position is the next id plus one, -1 for the first.
    auto it = *position == -1 ? m_texts.begin() : m_texts.lower_bound(UINT(*position - 1));
    if (it == m_texts.end()) {
        *position = 0;
        return nullptr;
    }
    if (id) *id = it->first;
    const WCHAR* text = it->second.c_str();
    auto next = std::next(it);
    *position = next == m_texts.end() ? 0 : LONG_PTR(next->first) + 1;
    return text;
}

int CQelActionManager::GetText(int kind, UINT id, WCHAR* buffer, int size)
{
    using namespace ZorActionManagerImpl;
    if (buffer && size > 0) buffer[0] = 0;
    const CommandIndexRecord* c = FindCommand(id);
    if (!c || !buffer || size <= 0) return 0;
    std::u16string source;
    auto over = kind != 3 ? m_texts.find(id) : m_texts.end();
    if (over != m_texts.end()) {
        source = over->second;
    } else {
        WCHAR loaded[kTextBuffer];
        if (c->module->LoadEntryText(c->position, id, loaded, kTextBuffer)) source = loaded;
    }
    const std::u16string line = LineOf(source, kind == 3 ? 0 : kind);
    if (!line.empty()) {
        CopyOut(line, buffer, size);
        return 1;
    }
    // The buffer is filled with the command name although the result is 0, so callers have
    // something to show. This also happens when an override lacks the line asked for; the module's
    // text is not consulted then.
    char name[256];
    c->module->GetCommandName(c->position, id, name, int(sizeof name));
    CopyOut(AsciiToWide(name), buffer, size);
    return 0;
}

int CQelActionManager::MenuText(int kind, UINT id, WCHAR* buffer, int size, int withAccelerator)
{
    using namespace ZorActionManagerImpl;
    if (!buffer || size <= 0) return 0;
    WCHAR text[kTextBuffer];
    const int result = GetText(kind, id, text, kTextBuffer);
    std::u16string out = text;
    // Either flag adds the dots, so a command that asks for confirmation shows them without a flag
    // of its own for it.
    if (GetCommandFlags(id) & (kActionFlagConfirm | kActionFlagEllipsis)) out += u"...";
    DWORD key = 0;
    // The tab is what Windows menus use to set the key text in a column of its own. Context -1
    // accepts a binding from any table.
    if (withAccelerator && FindAcceleratorBinding(id, &key, -1)) out += u"\t" + KeyText(key);
    CopyOut(out, buffer, size);
    return result;
}

int CQelActionManager::GetMenuText(UINT id, WCHAR* buffer, int size, int withAccelerator)
{
    return MenuText(0, id, buffer, size, withAccelerator);
}

int CQelActionManager::GetDefaultMenuText(UINT id, WCHAR* buffer, int size, int withAccelerator)
{
    return MenuText(3, id, buffer, size, withAccelerator);
}

int CQelActionManager::GetSecondText(UINT id, WCHAR* buffer, int size)
{
    return GetText(1, id, buffer, size);
}

int CQelActionManager::GetTooltipText(UINT id, WCHAR* buffer, int size, int withText, int withAccelerator)
{
    using namespace ZorActionManagerImpl;
    if (buffer && size > 0) buffer[0] = 0;
    if (!buffer || size <= 0) return 0;
    const int result = withText ? GetText(2, id, buffer, size) : 0;
    DWORD key = 0;
    if (!withAccelerator || !FindAcceleratorBinding(id, &key, -1)) return result;
    // With a text, the key follows in angle brackets, as in "Save <Ctrl+S>". Without one, the key
    // text alone replaces whatever GetText left in the buffer. The old content is copied into a
    // string before CopyOut writes, since source and target are the same buffer.
    if (result)
        CopyOut(std::u16string(buffer) + u" <" + KeyText(key).substr(0, 252) + u">", buffer, size);
    else
        CopyOut(KeyText(key), buffer, size);
    return 1;
}

int CQelActionManager::ExecuteCommand(const QelCommandRecord* record)
{
    CQelRecoveryLabel label(u"Action command execution");
    try {
        return ExecuteCommandCore(record);
    } catch (...) {
        // The exception passes on unchanged unless the recovery code says it handles it. By then
        // the action has been handed back, as unwinding has already run the destructors in
        // ExecuteCommandCore.
        if (!QelRecoveryHandlesException()) throw;
        return kActionFailed;
    }
}

// Runs a command in fixed order: look it up and check that it is enabled, get the action, collect
// parameters, confirm, execute. The flags of the command decide whether the parameter and
// confirmation steps take place, and a failure in any step before Execute ends the run.
int CQelActionManager::ExecuteCommandCore(const QelCommandRecord* record)
{
    if (!record) return kActionFailed;
    const CommandIndexRecord* c = FindCommand(record->id);
    if (!c || !c->module->IsEnabled(c->position, record)) return kActionFailed;
    // The flags are copied so that nothing below depends on the index record staying in place
    // while the action runs.
    const DWORD flags = c->flags;
    IQelAction* action = GetAction(record);
    if (!action) return kActionFailed;
    CQelParameterSet set;
    // The action goes back to the manager however this ends, before the set
    // is released.
    struct Handback
    {
        CQelActionManager* manager;
        IQelAction* action;
        ~Handback() { manager->ReleaseAction(action); }
    } handback{this, action};
    if (flags & kActionFlagParameters) {
        IQelParameterSet* created = CreateParameterSet(action->GetParameterSetId());
        if (!created) return kActionFailed;
        set = created;
        created->Release();
        if (!action->GetParameters(set.Get())) return kActionFailed;
    }
    if (flags & kActionFlagConfirm) {
        // A negative answer is a failure and 2 is the user's cancel; other values let the command
        // go on.
        const int confirmed = action->Confirm(set.Get());
        if (confirmed < 0) return kActionFailed;
        if (confirmed == 2) return kActionCancelled;
    }
    const int result = action->Execute(set.Get());
    // The id is noted whatever Execute returned, but not for a command that was cancelled or
    // failed earlier.
    m_lastCommandId = record->id;
    // Usage data, when the user lets it be recorded: the command and its
    // parameters (the processor keeps ids and numbers only).
    QelUfbReport(1, QelUfbEvent{record->id, nullptr, set.Get()});
    return result;
}

// Returns an initialized action with one reference for the caller, who gives it back through
// ReleaseAction. The cache holds a reference of its own. Actions are shared by class name, so two
// commands with the same class reuse one object, which is why Init runs again on each use.
IQelAction* CQelActionManager::GetAction(const QelCommandRecord* record)
{
    if (!record) return nullptr;
    const CommandIndexRecord* c = FindCommand(record->id);
    if (!c) return nullptr;
    IQelActionModule* module = c->module;
    const char* className = module->GetEntryClassName(c->position);
    auto node = std::find_if(m_cache.begin(), m_cache.end(), [&](const CacheNode& n) {
        return n.className && className && std::strcmp(n.className, className) == 0;
    });
    if (node != m_cache.end() && !node->inUse) {
        // When Init fails the node stays idle in the cache and can be tried again for another
        // command.
        if (!node->action->Init(this, record)) return nullptr;
        node->id = record->id;
        node->marker = record->marker;
        node->inUse = true;
        // Moving the node to the front keeps the list ordered by last use, so that the back is the
        // one to drop when the cache is full.
        m_cache.splice(m_cache.begin(), m_cache, node);
        node->action->AddRef();
        return node->action;
    }
    IQelActionSubModule* madeBy = nullptr;
    IQelAction* action = CreateEntryAction(*c, &madeBy);
    if (!action) return nullptr;
    if (!action->Init(this, record)) {
        action->Release();
        return nullptr;
    }
    // If the class has a node but its action is in use, as when a command runs another of its
    // class, the new action stays out of the cache. It then lives on the caller's reference alone.
    if (node == m_cache.end()) {
        if (m_cache.size() >= kMaxCachedActions) {
            // Dropping a node that is in use gives up just the cache's reference. The user still
            // holds one, and ReleaseAction works without finding a node.
            m_cache.back().action->Release();
            m_cache.pop_back();
        }
        try {
            // The reference for the cache is added after the insertion. If that throws, the action
            // still has exactly the caller's reference and is returned uncached.
            m_cache.push_front({action, module, madeBy, className, record->id, record->marker, true});
            action->AddRef();
        } catch (const std::bad_alloc&) {
            QelSetError(QEL_ERROR_OUTOFMEMORY);
        }
    }
    return action;
}

IQelAction* CQelActionManager::CreateEntryAction(const CommandIndexRecord& command,
                                                 IQelActionSubModule** madeBy)
{
    *madeBy = nullptr;
    if (!(command.flags & kActionFlagSubModule)) return command.module->CreateAction(command.position);
    const ActionTableEntry* entry = command.module->GetEntry(command.position);
    // The module's own record is wanted for its base id, and sub-module records with the same
    // module pointer are passed over. FindSubModule may add to m_modules, so this iterator must
    // not be used after that call.
    const auto record = std::find_if(m_modules.begin(), m_modules.end(), [&](const ModuleRecord& r) {
        return !r.subModule && r.module == command.module;
    });
    if (!entry || record == m_modules.end()) return nullptr;
    IQelActionSubModule* sub = FindSubModule(command.module, record->baseId,
                                             command.module->GetEntrySubModuleName(command.position));
    if (!sub) return nullptr;
    *madeBy = sub;
    return sub->CreateAction(entry);
}

// Returns the loaded sub-module that matches by file name or by the name in its info, and
// otherwise loads its library and starts it with the parent's base id. The record owns the
// sub-module, so the caller gets no reference of its own.
IQelActionSubModule* CQelActionManager::FindSubModule(IQelActionModule* module, DWORD baseId,
                                                      const char* fileName)
{
    if (!fileName || !*fileName) return nullptr;
    const std::u16string name = ZorActionManagerImpl::AsciiToWide(fileName);
    for (const ModuleRecord& record : m_modules) {
        if (!record.subModule) continue;
        const QelActionModuleInfo* info = record.subModule->GetModuleInfoRef();
        if (record.subName == name || (info && info->name && info->name == name)) return record.subModule;
    }
    // The library stands beside the module's own (the program's for a
    // module built into it). A name with a folder in it names no such file.
    if (name.find_first_of(u"/\\") != std::u16string::npos) return nullptr;
    const QelActionModuleInfo* parent = module->GetModuleInfoRef();
    WCHAR path[ZorActionManagerImpl::kPathMax + 1] = {};
    // A null library handle yields the path of the running program. A result equal to the buffer
    // size means that the path was cut, and it is refused below.
    const DWORD length = GetModuleFileNameW(parent ? parent->library : nullptr, path, DWORD(std::size(path)));
    if (!length || length >= std::size(path)) return nullptr;
    std::u16string folder(path, length);
    const size_t slash = folder.find_last_of(u"/\\");
    if (slash == std::u16string::npos) return nullptr;
    // The separator is kept so that the name can be appended directly: "C:\App\main.dll" becomes
    // "C:\App\".
    folder.resize(slash + 1);
    HMODULE library = LoadLibraryW((folder + name).c_str());
    if (!library) return nullptr;
    using CreateFn = IQelActionSubModule* (*)();
    const auto create = reinterpret_cast<CreateFn>(GetProcAddress(library, "CreateActionModuleSub"));
    IQelActionSubModule* sub = create ? create() : nullptr;
    if (!sub || !sub->Init(this, baseId)) {
        // The object is released while its library is still loaded, because Release runs code from
        // it.
        if (sub) sub->Release();
        FreeLibrary(library);
        return nullptr;
    }
    try {
        m_modules.push_back({module, baseId, ZorActionManagerImpl::kLoaded, library, sub, name});
    } catch (const std::bad_alloc&) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        sub->Release();
        FreeLibrary(library);
        return nullptr;
    }
    return sub;
}

// Removes the sub-module's cached actions, then the sub-module, then its library, as each depends
// on the next for its code. The record is left with null pointers and it is for the caller to
// erase it.
void CQelActionManager::DropSubModule(ModuleRecord& record)
{
    for (auto node = m_cache.begin(); node != m_cache.end();) {
        if (node->subModule == record.subModule) {
            node->action->Release();
            node = m_cache.erase(node);
        } else {
            ++node;
        }
    }
    record.subModule->Release();
    record.subModule = nullptr;
    record.module = nullptr;
    if (record.library) FreeLibrary(record.library);
    record.library = nullptr;
}

// Ends the use that GetAction began. A cached action becomes idle and survives on the cache's
// reference, while one outside the cache loses the caller's reference here. Deactivate has to come
// before Release, which may destroy the object.
void CQelActionManager::ReleaseAction(IQelAction* action)
{
    if (!action) return;
    for (CacheNode& node : m_cache) {
        if (node.action == action) {
            node.inUse = false;
            break;
        }
    }
    action->Deactivate();
    action->Release();
}

void CQelActionManager::UpdateCommandUI(const QelCommandRecord* record, IQelCommandUI* ui)
{
    const CommandIndexRecord* c = record ? FindCommand(record->id) : nullptr;
    if (!c) {
        // An id that no module knows is shown as disabled.
        if (ui) ui->Enable(0);
        return;
    }
    c->module->UpdateCommandUI(c->position, record, ui);
}

int CQelActionManager::IsEnabled(const QelCommandRecord* record)
{
    const CommandIndexRecord* c = record ? FindCommand(record->id) : nullptr;
    return c ? c->module->IsEnabled(c->position, record) : 0;
}

void CQelActionManager::SetCommandDisabled(UINT id, int disabled)
{
    // The module gets the entry's position but not the id, so for an entry covering 100 to 109,
    // disabling 103 addresses the whole entry.
    if (const CommandIndexRecord* c = FindCommand(id)) c->module->SetEntryDisabled(c->position, disabled);
}

int CQelActionManager::IsCommandDisabled(UINT id)
{
    const CommandIndexRecord* c = FindCommand(id);
    return c ? c->module->IsEntryDisabled(c->position) : 0;
}

IQelActionClient* CQelActionManager::FindClient(HANDLE handle, DWORD key)
{
    for (IQelActionClient* client : m_clients) {
        // A non-null handle decides alone; the key is compared only when the handle is null.
        if (handle ? client->GetHandle() == handle : client->GetKey() == key) return client;
    }
    return nullptr;
}

LONG_PTR CQelActionManager::GetFirstClientPosition()
{
    return m_clients.empty() ? 0 : -1;
}

IQelActionClient* CQelActionManager::GetNextClient(LONG_PTR* position)
{
    if (!position || *position == 0) return nullptr;
    // -1 stands for the first client and later positions are plain indexes from 1 up, so 0 is free
    // to mean the end. Removing a client during a walk shifts the ones behind it.
    const size_t index = *position == -1 ? 0 : size_t(*position);
    if (index >= m_clients.size()) {
        *position = 0;
        return nullptr;
    }
    *position = index + 1 < m_clients.size() ? LONG_PTR(index + 1) : 0;
    return m_clients[index];
}

// On success the list takes over the caller's reference without adding one; RemoveClient or
// ReleaseAll releases it later. A client already listed, or one whose key is taken, is refused
// with 0.
int CQelActionManager::AddClient(IQelActionClient* client)
{
    if (!client) return 0;
    for (IQelActionClient* existing : m_clients)
        if (existing == client || existing->GetKey() == client->GetKey()) return 0;
    try {
        m_clients.push_back(client);
    } catch (const std::bad_alloc&) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        client->Release();
        return 0;
    }
    OnChanged(2, 1, client);
    return 1;
}

int CQelActionManager::RemoveClient(IQelActionClient* client)
{
    auto it = std::find(m_clients.begin(), m_clients.end(), client);
    if (it == m_clients.end()) return 0;
    // The notice goes out before the erase, while the client is still listed and its reference is
    // still held.
    OnChanged(2, 0, client);
    m_clients.erase(it);
    client->Release();
    return 1;
}

// With an engine the decision is the engine's, made from the record's marker, or null when there
// is no record. Without one the plain test of the base class applies.
int CZorActionManager::CheckConditions(const QelCommandRecord* record, const DWORD* words)
{
    if (!m_engine) return CQelActionManager::CheckConditions(record, words);
    return m_engine->CheckCommandConditions(record ? static_cast<void*>(record->marker) : nullptr, words);
}
