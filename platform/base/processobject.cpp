/*
 * Keeps one table from key to object and holder count, behind a single lock. Asking through the
 * create call adds a holder whether the object is new or already there, a plain lookup does not,
 * and a release takes one away and drops the entry when none is left. Objects are untyped
 * pointers, so callers of one key must agree on the type.
 */
#include "platform/base/processobject.h"

#include "platform/base/nodestructor.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct Entry
{
    void* object;
    LONG holders;
};

struct ProcessObjectRegistry
{
    std::recursive_mutex lock; // create functions may ask for other objects
    // The transparent std::less<> lets find take a string view without building a string first.
    std::map<std::u16string, Entry, std::less<>> entries;
};

ProcessObjectRegistry& processObjectRegistry()
{
    // Never destroyed: exit handlers of getters release keys after static
    // destruction may have begun.
    static QelNoDestructor<ProcessObjectRegistry> r;
    return *r;
}

std::u16string_view keyOf(const WCHAR* key)
{
    // A null key and an empty one name the same entry.
    return key ? std::u16string_view(key) : std::u16string_view();
}

} // namespace

void* QelCreateProcessObject(const WCHAR* key, QelProcessObjectCreateFn create)
{
    ProcessObjectRegistry& r = processObjectRegistry();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    auto it = r.entries.find(keyOf(key));
    if (it != r.entries.end()) {
        ++it->second.holders;
        return it->second.object;
    }
    if (!create) return nullptr;
    // Runs with the lock held, so two threads cannot both create the object for a key; other
    // threads wait until it returns.
    void* object = create();
    if (!object) return nullptr;
    // The create function may itself have registered the key meanwhile.
    auto [pos, inserted] = r.entries.try_emplace(std::u16string(keyOf(key)), Entry{object, 0});
    // A new entry starts at 0, so this one step counts the caller whether the entry was just added
    // or was registered during create.
    ++pos->second.holders;
    return pos->second.object;
}

void* QelGetProcessObject(const WCHAR* key)
{
    ProcessObjectRegistry& r = processObjectRegistry();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    auto it = r.entries.find(keyOf(key));
    return it == r.entries.end() ? nullptr : it->second.object;
}

LONG QelReleaseProcessObject(const WCHAR* key)
{
    ProcessObjectRegistry& r = processObjectRegistry();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    auto it = r.entries.find(keyOf(key));
    if (it == r.entries.end()) return 0;
    const LONG left = --it->second.holders;
    if (left <= 0) {
        r.entries.erase(it);
        return 0;
    }
    return left;
}

BOOL QelRemoveProcessObject(const WCHAR* key)
{
    ProcessObjectRegistry& r = processObjectRegistry();
    std::lock_guard<std::recursive_mutex> g(r.lock);
    auto it = r.entries.find(keyOf(key));
    if (it == r.entries.end()) return FALSE;
    r.entries.erase(it);
    return TRUE;
}
