#include "foundation/process/qelprocessobjectgetter.h"

#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "platform/base/processobject.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace {

// Getters whose exit handler is pending, the latest first. Every registration
// adds one atexit() handler that runs the getter on top, so the handlers run
// in reverse order of registration among the other exit-time work.
CQelProcessObjectGetter* g_exitTop = nullptr;

} // namespace

CQelStringW QelTypeNameKey(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    const std::u16string wide = QelUtf8ToUtf16(status == 0 && name ? name.get() : type.name());
    return CQelStringW(wide.data(), static_cast<int>(wide.size()));
}

// A friend-free bridge: atexit() takes a plain function.
struct QelProcessObjectExit
{
    static void RunTop()
    {
        CQelProcessObjectGetter* getter = g_exitTop;
        if (!getter) return;
        g_exitTop = getter->m_nextExit;
        getter->m_nextExit = nullptr;
        getter->m_exitRegistered = false;
        getter->ReleaseAtExit();
    }
};

bool CQelProcessObjectGetter::BuildKey()
{
    if (m_key) return true;
    if (!m_type && !m_literal) return false;
    auto* key = ::new (static_cast<void*>(m_keyStorage)) CQelStringW;
    if (m_type) {
        *key = QelTypeNameKey(*m_type);
    } else if (!(*key = m_literal)) {
        key->~CQelStringW();
        return false;
    }
    m_key = key;
    return true;
}

void* CQelProcessObjectGetter::Acquire()
{
    if (!BuildKey()) return nullptr;
    void* object = nullptr;
    if (m_kind == Kind::LookUpFirst) {
        object = QelGetProcessObject(m_key->GetString());
        if (!object) {
            object = QelCreateProcessObject(m_key->GetString(), m_create);
            if (!object) return nullptr;
            m_creator = true;
        }
    } else {
        object = QelCreateProcessObject(m_key->GetString(), m_create);
        if (!object) return nullptr;
        // An object removed at shut-down and asked for again afterwards has no
        // shut-down left to remove it: release it at exit like any other.
        m_holder = m_kind == Kind::ReleasedAtExit || m_removed;
    }
    m_object = object;
    m_created = true;
    if (!m_exitRegistered && std::atexit(&QelProcessObjectExit::RunTop) == 0) {
        m_exitRegistered = true;
        m_nextExit = g_exitTop;
        g_exitTop = this;
    }
    return object;
}

void CQelProcessObjectGetter::RemoveObject()
{
    if (!BuildKey()) return;
    void* object = QelCreateProcessObject(m_key->GetString(), m_create);
    if (object) {
        QelRemoveProcessObject(m_key->GetString());
        if (m_destroy) m_destroy(object);
    }
    m_object = nullptr;
    m_created = false;
    m_holder = false;
    m_creator = false;
    m_removed = true;
}

void CQelProcessObjectGetter::ReleaseAtExit()
{
    if (m_created && m_key) {
        if (m_holder) {
            if (QelReleaseProcessObject(m_key->GetString()) == 0 && m_object && m_destroy)
                m_destroy(m_object);
        } else if (m_creator) {
            QelRemoveProcessObject(m_key->GetString());
            if (m_destroy) m_destroy(m_object);
        }
    }
    m_object = nullptr;
    m_created = false;
    m_holder = false;
    m_creator = false;
    if (m_key) m_key->~CQelStringW();
    m_key = nullptr;
}
