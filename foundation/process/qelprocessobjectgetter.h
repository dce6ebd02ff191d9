// Getters of process-wide named objects. Each engine, manager or interning
// table that must exist once per process is reached through a getter that
// keeps, in a static CQelProcessObjectGetter of its own, the key, the object
// pointer and the done flags of its steps:
//
//     ShapeEngine* ShapeEngine::Instance()
//     {
//         static CQelProcessObjectGetter getter(u"Qel_Shape_Engine", &QelNewProcessObject<ShapeEngine>,
//                                               &QelDeleteProcessObject<ShapeEngine>);
//         return static_cast<ShapeEngine*>(getter.Get());
//     }
//
// The first call builds the key, gets the object from the process-object
// registry (created there on first request) and registers an exit handler;
// every call returns the kept pointer. Getters are used on the UI thread only.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <new>
#include <type_traits>
#include <typeinfo>

using QelProcessObjectDestroyFn = void (*)(void*);
using QelProcessObjectNewFn = void* (*)();

// The create and destroy functions of a type that is made empty by its default
// constructor. A failed allocation gives null (the getter then retries on its
// next call).
template <class T>
void* QelNewProcessObject()
{
    return new (std::nothrow) T();
}
template <class T>
void QelDeleteProcessObject(void* object)
{
    delete static_cast<T*>(object);
}

// The key of a type-keyed object: the undecorated class name of the type,
// widened to UTF-16 ("Qel::Memory::UniquePtrCollection<CQelStringW>"). The
// same for one type everywhere in the process, different between types.
CQelStringW QelTypeNameKey(const std::type_info& type);

class CQelProcessObjectGetter
{
public:
    enum class Kind
    {
        // The common pattern: holds the object and releases it at exit; the
        // last holder destroys it.
        ReleasedAtExit,
        // Looks the key up first and creates the object only when nobody
        // registered it; at exit only the creating getter removes and
        // destroys it.
        LookUpFirst,
        // No release at exit: the owner removes and destroys the object once
        // at its own shut-down with RemoveObject().
        RemovedAtShutDown,
    };

    // A literal key (the text must live as long as the getter; it is copied on
    // the first call) or the type name of a class.
    constexpr CQelProcessObjectGetter(const WCHAR* key, QelProcessObjectNewFn create,
                                      QelProcessObjectDestroyFn destroy, Kind kind = Kind::ReleasedAtExit)
        : m_literal(key), m_type(nullptr), m_create(create), m_destroy(destroy), m_kind(kind)
    {}
    constexpr CQelProcessObjectGetter(const std::type_info& type, QelProcessObjectNewFn create,
                                      QelProcessObjectDestroyFn destroy, Kind kind = Kind::ReleasedAtExit)
        : m_literal(nullptr), m_type(&type), m_create(create), m_destroy(destroy), m_kind(kind)
    {}
    // Trivially destructible on purpose: a static getter stays usable during
    // the whole exit processing, whatever order the handlers run in.
    CQelProcessObjectGetter(const CQelProcessObjectGetter&) = delete;
    CQelProcessObjectGetter& operator=(const CQelProcessObjectGetter&) = delete;

    // The object; null when the registry gave none (a failed create function
    // is tried again on the next call).
    void* Get() { return m_created ? m_object : Acquire(); }

    // The forced removal at the owner's shut-down: gets the object (creating it
    // when it was never used), unregisters the key whatever its holder count,
    // destroys the object and clears the kept pointer, so a later Get() makes
    // a new object instead of returning a destroyed one.
    void RemoveObject();

    // The exit handler: run by the run-time's exit processing in reverse order
    // of registration, or earlier by an owner that shuts down by hand; it runs
    // once. Releases the hold (the last holder destroys the object), or for a
    // look-up-first getter removes the object it created, then frees the key.
    void ReleaseAtExit();

private:
    friend struct QelProcessObjectExit;
    void* Acquire();
    bool BuildKey();

    const WCHAR* m_literal;
    const std::type_info* m_type;
    QelProcessObjectNewFn m_create;
    QelProcessObjectDestroyFn m_destroy;
    Kind m_kind;
    // The key, made in the getter's own storage on the first call and ended
    // by the exit handler (the getter itself is never destroyed).
    alignas(CQelStringW) unsigned char m_keyStorage[sizeof(CQelStringW)] = {};
    CQelStringW* m_key = nullptr; // in m_keyStorage while the key is built
    void* m_object = nullptr;
    bool m_created = false;        // the object was obtained
    bool m_exitRegistered = false; // the exit handler is registered
    bool m_creator = false;        // look-up-first: this getter created the object
    bool m_holder = false;         // this getter holds the object and must release it
    bool m_removed = false;        // RemoveObject() ran; a new object is then released at exit
    CQelProcessObjectGetter* m_nextExit = nullptr; // the exit handlers registered before this one
};

static_assert(std::is_trivially_destructible_v<CQelProcessObjectGetter>,
              "a static getter stays usable during the whole exit processing");
