// A function-local static that is never destroyed: registries, caches and
// stores that exit handlers and other static destructors may still reach.
// The object is made in place, in storage of its own, on first use (with the
// thread safety of any function-local static) and stays until the process
// ends, so nothing of it is freed early and no heap block is left unowned.
//
//   CQelSettingsStore& Store()
//   {
//       static QelNoDestructor<CQelSettingsStore> store;
//       return *store;
//   }
#pragma once

#include <new>
#include <utility>

template <class T>
class QelNoDestructor
{
public:
    template <class... Args>
    explicit QelNoDestructor(Args&&... args)
    {
        ::new (static_cast<void*>(m_storage)) T(std::forward<Args>(args)...);
    }
    // Left empty on purpose: the object outlives every static destructor.
    ~QelNoDestructor() = default;
    QelNoDestructor(const QelNoDestructor&) = delete;
    QelNoDestructor& operator=(const QelNoDestructor&) = delete;

    T* get() { return std::launder(reinterpret_cast<T*>(m_storage)); }
    const T* get() const { return std::launder(reinterpret_cast<const T*>(m_storage)); }
    T& operator*() { return *get(); }
    const T& operator*() const { return *get(); }
    T* operator->() { return get(); }
    const T* operator->() const { return get(); }

private:
    alignas(T) unsigned char m_storage[sizeof(T)];
};
