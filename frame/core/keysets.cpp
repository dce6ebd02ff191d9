/*
 * Keeps named shortcut sets, installs the chosen one into a dispatcher and moves sets to and from
 * a text file. Each set groups its bindings by command; one built on a program table fills its
 * groups at the first Apply, while sets read from the file get theirs through AddGroup.
 * SwitchKeySet selects a set and then applies it, so a file has to be loaded before its sets can
 * be chosen. FormatFile and ParseFile share one line format and must change together. The store,
 * dispatcher and tooltip cache are process-wide and used without locks.
 */
#include "frame/core/keysets.h"

#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/registry/registry.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

// Both tables are kept as pointers and have to outlive the set. A default table also marks the set
// as built-in, which keeps it out of the file.
CQelKeySet::CQelKeySet(std::u16string name, const QEL_ACCEL* defaultTable,
                       IQelKeyContextTables* contextTables)
    : m_name(std::move(name)), m_defaultTable(defaultTable), m_contextTables(contextTables)
{}

void CQelKeySet::MergeTable(const QEL_ACCEL* entries, IQelKeyDispatcher* dispatcher)
{
    if (!entries) return;
    // The end test looks at the low 16 bits alone, so command 0 ends the table whatever the high
    // half holds.
    for (const QEL_ACCEL* entry = entries; (entry->command & 0xFFFF) != 0; ++entry) {
        const int command = int(entry->command & 0xFFFF);
        QelKeyCommandGroup* found = nullptr;
        for (auto& group : m_groups)
            if (group.command == command) {
                found = &group;
                break;
            }
        if (found) {
            // Entries are added without a duplicate check, so merging one table twice doubles its
            // bindings.
            found->entries.push_back(*entry);
            continue;
        }
        QelKeyCommandGroup group;
        group.command = command;
        group.entries.push_back(*entry);
        WCHAR buffer[260] = {};
        if (dispatcher && dispatcher->GetMenuText(UINT(command), buffer, 260, 0) > 0) {
            buffer[259] = 0;
            group.caption = buffer;
        }
        m_groups.push_back(std::move(group));
    }
}

void CQelKeySet::Apply(IQelKeyDispatcher* dispatcher)
{
    // The empty test keeps a second Apply from merging the default table again. This runs before
    // the dispatcher check, so the groups exist even when there is nothing to install into.
    if (m_defaultTable && m_groups.empty()) MergeTable(m_defaultTable, dispatcher);
    if (!dispatcher) return;
    std::vector<QEL_ACCEL> all;
    for (const auto& group : m_groups)
        all.insert(all.end(), group.entries.begin(), group.entries.end());
    dispatcher->SetAcceleratorTable(nullptr, all.data(), int(all.size()));
    if (!m_contextTables) return;
    const int count = m_contextTables->GetCount();
    for (int index = 0; index < count; ++index) {
        DWORD context = 0;
        const QEL_ACCEL* entries = nullptr;
        int entryCount = 0;
        if (!m_contextTables->GetTable(index, &context, &entries, &entryCount)) continue;
        const DWORD contexts[2] = {context, 0};
        dispatcher->SetAcceleratorTable(contexts, entries, entries ? entryCount : 0);
    }
}

// ---------------------------------------------------------------------------

void CQelKeySetStore::AddSet(std::unique_ptr<CQelKeySet> set)
{
    if (set) m_sets.push_back(std::move(set));
}

CQelKeySet* CQelKeySetStore::GetSet(int index) const
{
    return index >= 0 && index < int(m_sets.size()) ? m_sets[size_t(index)].get() : nullptr;
}

CQelKeySet* CQelKeySetStore::FindSet(const std::u16string& name) const
{
    for (const auto& set : m_sets)
        if (set->GetName() == name) return set.get();
    return nullptr;
}

std::u16string CQelKeySetStore::GetCurrentKeySetName() const
{
    const CQelKeySet* set = GetSet(m_current);
    return set ? set->GetName() : std::u16string();
}

bool CQelKeySetStore::SelectKeySet(const WCHAR* name)
{
    if (!name) return false;
    // GetSet is tested first because the current name reads as empty when nothing is selected, and
    // an empty name would then seem to match.
    if (GetSet(m_current) && GetCurrentKeySetName() == name) return false;
    for (size_t index = 0; index < m_sets.size(); ++index)
        if (m_sets[index]->GetName() == name) {
            m_current = int(index);
            return true;
        }
    return false;
}

namespace {

// Borrowed pointer: the owner has to register null before the cache goes away.
IQelTooltipCache* g_tooltipCache = nullptr;

} // namespace

void QelSetSharedTooltipCache(IQelTooltipCache* cache)
{
    g_tooltipCache = cache;
}

IQelTooltipCache* QelGetSharedTooltipCache()
{
    return g_tooltipCache;
}

bool CQelKeySetStore::SwitchKeySet(const WCHAR* name, IQelKeyDispatcher* dispatcher)
{
    if (IQelTooltipCache* cache = QelGetSharedTooltipCache()) cache->DropCachedTooltips();
    if (!SelectKeySet(name)) return false;
    // A successful selection leaves m_current valid, so GetSet cannot return null here.
    GetSet(m_current)->Apply(dispatcher);
    return true;
}

namespace {

IQelKeyDispatcher* g_keyDispatcher = nullptr;

} // namespace

void QelSetKeyDispatcher(IQelKeyDispatcher* dispatcher)
{
    g_keyDispatcher = dispatcher;
}

IQelKeyDispatcher* QelGetKeyDispatcher()
{
    return g_keyDispatcher;
}

bool QelSwitchKeySet(const WCHAR* name)
{
    return QelGetKeySetStore().SwitchKeySet(name, QelGetKeyDispatcher());
}

namespace {

// Applied both when writing and when reading. Brackets would confuse the section line and control
// characters could split it. The length is counted in UTF-16 units.
bool IsWritableName(const std::u16string& name)
{
    if (name.empty() || name.size() > CQelKeySetStore::kMaxNameLength) return false;
    for (char16_t c : name)
        if (c == u'[' || c == u']' || c < 0x20) return false;
    return true;
}

// Dropping control characters keeps a caption on its one line. The cut comes afterwards, so they
// do not use up the length.
std::u16string CleanCaption(const std::u16string& caption)
{
    std::u16string out;
    for (char16_t c : caption)
        if (c >= 0x20) out.push_back(c);
    if (out.size() > CQelKeySetStore::kMaxCaptionLength) out.resize(CQelKeySetStore::kMaxCaptionLength);
    return out;
}

// Reads a signed or unsigned decimal number that must fit in 32 bits.
bool ReadNumber(const char*& p, long long low, long long high, long long& value)
{
    char* end = nullptr;
    // strtoll reports overflow through errno but does not clear it on success, so it is zeroed
    // first. The caller's p moves on only when the number is accepted.
    errno = 0;
    const long long number = std::strtoll(p, &end, 10);
    if (end == p || errno != 0 || number < low || number > high) return false;
    value = number;
    p = end;
    return true;
}

} // namespace

std::string CQelKeySetStore::FormatFile() const
{
    std::string text = std::string(kFileHeader) + "\n";
    for (const auto& set : m_sets) {
        if (set->IsBuiltIn() || !IsWritableName(set->GetName())) continue;
        text += "[" + QelUtf16ToUtf8(set->GetName()) + "]\n";
        if (IQelKeyContextTables* tables = set->GetContextTables())
            text += "ContextAccelTbl=" + QelUtf16ToUtf8(CleanCaption(tables->GetName())) + "\n";
        // One line per command. Command field 0x2E101 with key 65 and reserved 0 splits into id
        // 57601 and high half 2, giving 57601={57601 65 0 2}: and then the caption.
        for (const auto& group : set->GetGroups()) {
            text += std::to_string(group.command) + "=";
            for (const auto& entry : group.entries) {
                char item[80];
                // key and reserved are written as signed, so 0xFFFFFFFF appears as -1. The longest
                // possible item has 37 characters.
                std::snprintf(item, sizeof item, "{%u %d %d %u}", unsigned(entry.command & 0xFFFF),
                              int(entry.key), int(entry.reserved), unsigned(entry.command >> 16));
                text += item;
            }
            text += ":" + QelUtf16ToUtf8(CleanCaption(group.caption)) + "\n";
        }
    }
    return text;
}

bool CQelKeySetStore::ParseFile(const std::string& text, std::vector<std::unique_ptr<CQelKeySet>>& sets,
                                std::string& error)
{
    // Sets gather here and reach the caller's list only at the end, so a fault on a late line adds
    // nothing.
    std::vector<std::unique_ptr<CQelKeySet>> read;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const char* what) {
        error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // getline leaves the carriage return of a CRLF file, which would spoil the header and
        // bracket tests.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1) {
            // The header begins with a semicolon, so it has to be tested before comments are
            // skipped.
            if (line != kFileHeader) return fail("not a hotkey configuration file");
            continue;
        }
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line.size() < 3 || line.back() != ']') return fail("damaged section line");
            const std::u16string name = QelUtf8ToUtf16(line.substr(1, line.size() - 2));
            if (!IsWritableName(name)) return fail("bad hotkey set name");
            for (const auto& set : read)
                if (set->GetName() == name) return fail("hotkey set listed twice");
            read.push_back(std::make_unique<CQelKeySet>(name));
            continue;
        }
        if (read.empty()) return fail("binding outside a hotkey set");
        const size_t equals = line.find('=');
        if (equals == std::string::npos) return fail("line without '='");
        const std::string key = line.substr(0, equals);
        if (key == "ContextAccelTbl") continue; // the tables belong to the program
        const char* p = key.c_str();
        long long command = 0;
        if (!ReadNumber(p, 1, 0xFFFF, command) || *p) return fail("bad command id");
        QelKeyCommandGroup group;
        group.command = int(command);
        p = line.c_str() + equals + 1;
        while (*p == '{') {
            ++p;
            long long fields[4] = {};
            const long long low[4] = {1, INT32_MIN, INT32_MIN, 0};
            const long long high[4] = {0xFFFF, INT32_MAX, INT32_MAX, 0xFFFF};
            for (int i = 0; i < 4; ++i) {
                while (*p == ' ')
                    ++p;
                if (!ReadNumber(p, low[i], high[i], fields[i])) return fail("bad binding");
            }
            // Each binding repeats the command id and must agree with the key: 5={6 65 0 0} is
            // refused.
            if (*p != '}' || fields[0] != command) return fail("bad binding");
            ++p;
            QEL_ACCEL entry{};
            entry.key = DWORD(int32_t(fields[1]));
            entry.reserved = DWORD(int32_t(fields[2]));
            // Joins the halves again: 57601 and 2 give 0x2E101.
            entry.command = DWORD(fields[0]) | DWORD(fields[3]) << 16;
            group.entries.push_back(entry);
        }
        // The list needs at least one binding and must run straight into the colon. The rest is
        // caption, so it may hold more colons or equals signs.
        if (group.entries.empty() || *p != ':') return fail("bad binding list");
        group.caption = CleanCaption(QelUtf8ToUtf16(p + 1));
        read.back()->AddGroup(std::move(group));
    }
    if (number == 0) {
        error = "empty file";
        return false;
    }
    for (auto& set : read)
        sets.push_back(std::move(set));
    return true;
}

bool CQelKeySetStore::LoadFile(std::string& error)
{
    if (m_filePath.empty()) return true;
    std::error_code code;
    if (!std::filesystem::exists(m_filePath, code)) return true;
    const auto size = std::filesystem::file_size(m_filePath, code);
    if (code || size > (4u << 20)) {
        error = "The hotkey configuration file \"" + m_filePath + "\" cannot be read; it was left as it is.";
        return false;
    }
    std::ifstream in(m_filePath, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::unique_ptr<CQelKeySet>> sets;
    std::string fault;
    // A stream that failed to open has failbit without eofbit, so it is caught here.
    if (!in.good() && !in.eof()) fault = "read error";
    if (fault.empty()) ParseFile(text, sets, fault);
    if (!fault.empty()) {
        error = "The hotkey configuration file \"" + m_filePath + "\" is damaged (" + fault +
                "); its hotkey sets were not loaded and the file was left as it is.";
        return false;
    }
    // A name already in the store keeps its present set, so loading the same file again adds
    // nothing.
    for (auto& set : sets)
        if (!FindSet(set->GetName())) m_sets.push_back(std::move(set));
    return true;
}

bool CQelKeySetStore::Save() const
{
    // Leaving early keeps an empty store from replacing the file with a bare header.
    if (m_sets.empty()) return true;
    bool ok = true;
    if (!m_registryPath.empty()) {
        CQelRegistry registry(m_registryPath.c_str(), HKEY_CURRENT_USER);
        if (m_saveCurrent) {
            const std::u16string name = GetCurrentKeySetName();
            // The size counts bytes without a terminator, so a reader has to go by the stored
            // length. A failure is remembered, but the file is still written.
            ok = registry.WriteBinaryValue(nullptr, u"CurrentKeySet", name.data(),
                                           DWORD(name.size() * sizeof(char16_t))) != FALSE;
        }
    }
    if (!m_filePath.empty()) {
        std::error_code code;
        const auto folder = std::filesystem::path(m_filePath).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder, code);
        const std::string text = FormatFile();
        const int failure = QelWriteFileAtomicAt(m_filePath, [&text](const std::string& tempPath) {
            std::ofstream out(tempPath, std::ios::binary | std::ios::trunc);
            out.write(text.data(), std::streamsize(text.size()));
            // Closing flushes the buffer, so the fail test after it also sees errors from the last
            // bytes.
            out.close();
            return !out.fail();
        });
        if (failure != 0) ok = false;
    }
    return ok;
}

void CQelKeySetStore::Clear()
{
    m_sets.clear();
    // Otherwise the old index could pick out an unrelated set added later. The paths stay.
    m_current = -1;
}

CQelKeySetStore& QelGetKeySetStore()
{
    static CQelKeySetStore store;
    return store;
}

// An empty result, set as the file path, makes LoadFile and Save skip the file.
std::string QelDefaultHotkeyFilePath()
{
    const std::string folder = QelConfigFolder();
    return folder.empty() ? std::string() : folder + "/pellimore-viewer/hotkeys.cfg";
}
