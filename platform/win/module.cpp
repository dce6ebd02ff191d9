/*
 * Answers the Win32 library calls from a process-wide table of built-in modules, without opening a
 * library file. Registration creates an entry, and LoadLibraryW and FreeLibrary only move its load
 * count. Entries are never removed, so a handle, which is simply the entry's address, stays valid
 * until exit. One mutex guards the table, the counts and the exports.
 */
#include "platform/win/module.h"

#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/nodestructor.h"
#include "platform/base/paths.h"
#include "platform/win/resource.h"

#include <algorithm>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct Module
{
    std::u16string name;
    // Registration leaves this at 0, so GetModuleHandleW does not find the module until
    // LoadLibraryW has raised it.
    LONG loads = 0;
    // Export names are compared exactly, unlike module names, which ignore ASCII case.
    std::map<std::string, FARPROC> procs;
};

struct Registry
{
    std::mutex lock;
    std::map<std::u16string, std::unique_ptr<Module>> byName;
};

Registry& registry()
{
    static QelNoDestructor<Registry> r; // lives until exit
    return *r;
}

std::u16string lowerAscii(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

} // namespace

HMODULE QelRegisterModule(const WCHAR* fileName)
{
    if (!fileName || !fileName[0]) return nullptr;
    const std::u16string key = lowerAscii(fileName);
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    // The lookup inserts an empty slot for a new name. A second registration under another
    // spelling finds the filled slot, returns the same handle and keeps the first spelling.
    auto& slot = r.byName[key];
    if (!slot) {
        slot = std::make_unique<Module>();
        slot->name = fileName;
    }
    return reinterpret_cast<HMODULE>(slot.get());
}

HMODULE LoadLibraryW(const WCHAR* path)
{
    if (!path || path[0] != u'/') {
        QelSetError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::u16string p(path);
    // The path starts with a slash, so the search cannot fail. Only the last component counts:
    // "/opt/x/Catalog.dll" gives the key "catalog.dll", and a path ending in a slash gives an
    // empty key, refused below.
    const size_t slash = p.find_last_of(u"/\\");
    const std::u16string key = lowerAscii(p.substr(slash + 1));
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.byName.find(key);
    if (key.empty() || it == r.byName.end()) {
        QelSetError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++it->second->loads;
    return reinterpret_cast<HMODULE>(it->second.get());
}

HMODULE GetModuleHandleW(const WCHAR* path)
{
    const std::u16string p(path ? path : u"");
    const size_t slash = p.find_last_of(u"/\\");
    // Unlike LoadLibraryW, this takes a bare file name too.
    const std::u16string key = lowerAscii(slash == std::u16string::npos ? p : p.substr(slash + 1));
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.byName.find(key);
    if (key.empty() || it == r.byName.end() || it->second->loads <= 0) {
        QelSetError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(it->second.get());
}

BOOL FreeLibrary(HMODULE module)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    // The handle is only compared with the known addresses, never dereferenced, so a foreign value
    // ends in ERROR_INVALID_HANDLE.
    for (auto& [key, m] : r.byName) {
        if (reinterpret_cast<HMODULE>(m.get()) == module) {
            if (m->loads <= 0) return FALSE;
            --m->loads;
            return TRUE;
        }
    }
    QelSetError(ERROR_INVALID_HANDLE);
    return FALSE;
}

namespace {

// The registered module of a handle; the registry's lock must be held.
Module* findModule(Registry& r, HMODULE module)
{
    for (auto& [key, m] : r.byName)
        if (reinterpret_cast<HMODULE>(m.get()) == module) return m.get();
    return nullptr;
}

} // namespace

void QelRegisterModuleProc(HMODULE module, const char* name, FARPROC proc)
{
    if (!name) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    Module* m = findModule(r, module);
    if (!m) return;
    if (proc)
        m->procs[name] = proc;
    else
        m->procs.erase(name);
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    Module* m = findModule(r, module);
    if (!m) {
        QelSetError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A null name takes the same way out as an unknown one. The load count plays no part here.
    auto it = name ? m->procs.find(name) : m->procs.end();
    if (it == m->procs.end()) {
        QelSetError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return it->second;
}

DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size)
{
    std::u16string path;
    if (!module || module == QelGetProgramInstance()) {
        char exe[4096];
        // readlink writes no terminator, so the text is built from the returned length.
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) path = QelUtf8ToUtf16(std::string_view(exe, size_t(n)));
    } else {
        Registry& r = registry();
        std::lock_guard<std::mutex> g(r.lock);
        for (auto& [key, m] : r.byName)
            if (reinterpret_cast<HMODULE>(m.get()) == module)
                path = QelUtf8ToUtf16(QelProgramFolder()) + u"/" + m->name;
    }
    if (path.empty()) {
        QelSetError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!buffer || size == 0) {
        QelSetError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // One unit is kept for the terminator. With size 5 and a path of 9 units, 4 are copied and 5
    // is returned; a path of exactly 4 units returns 4, so a result equal to size always means a
    // cut path.
    const DWORD n = DWORD(std::min<size_t>(path.size(), size - 1));
    std::copy(path.begin(), path.begin() + n, buffer);
    buffer[n] = 0;
    if (n < path.size()) {
        QelSetError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return n;
}
