// The one reference count of the program's COM-style objects.
//
// A class derives from CQelRefCounted<Interface> (or CQelRefCounted<> when it
// implements no interface) instead of writing AddRef and Release itself. The
// object is born holding one reference, its creator's; the last Release
// deletes it through its virtual destructor. This is the only place where a
// counted object deletes itself.
//
// The count is atomic by default: an object that may be handed to another
// thread (an undo step, a filter, a parameter set) is safe as it is. An
// object that provably stays on one thread may ask for a plain count with
// QelRefThreads::One.
//
// An object whose life its owner decides (a member of another object, a site
// that lives as long as its owner) derives from CQelNotCounted<Interface>: its
// AddRef and Release count nothing and never delete it.
#pragma once

#include "platform/base/qelassert.h"
#include "platform/base/wintypes.h"

#include <atomic>
#include <memory>
#include <new>
#include <utility>

// The holder of one reference a factory hands out: the reference an object is
// born with, or one the holder took. It drops the reference when it goes;
// release() hands it over to a taker that owns references itself (a
// history that keeps its items, say). A holder of a derived class moves into
// a holder of its base or interface.
struct QelReleaseRef
{
    template <class T>
    void operator()(T* object) const
    {
        if (object) object->Release();
    }
};
template <class T>
using QelRefHolder = std::unique_ptr<T, QelReleaseRef>;

// Makes a counted object and hands the reference it is born with to a
// holder (a class whose constructor is private wraps its own new in a
// holder the same way, in its factory).
template <class T, class... Args>
QelRefHolder<T> QelMakeCounted(Args&&... args)
{
    return QelRefHolder<T>(new T(std::forward<Args>(args)...));
}

// The same for the factories that answer a shortage of memory with an error
// code (E_OUTOFMEMORY, STG_E_INSUFFICIENTMEMORY ...): an empty holder then.
// A factory with an out-parameter hands the reference over with release()
// only as it fills the parameter.
template <class T, class... Args>
QelRefHolder<T> QelMakeCountedNoThrow(Args&&... args)
{
    return QelRefHolder<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

// Whether an object's references may be taken and dropped on several threads.
enum class QelRefThreads
{
    One,
    Many,
};

// The base of a counted object that implements no interface of its own.
struct QelNoInterface
{};

namespace QelRefCountImpl {

template <QelRefThreads Threads>
class Counter;

template <>
class Counter<QelRefThreads::Many>
{
public:
    ULONG Add() { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The count before the drop (0: it was 0 already and stays so). The
    // release of every earlier reference happens before the destruction that
    // follows the last one.
    ULONG Drop()
    {
        ULONG count = m_count.load(std::memory_order_relaxed);
        do {
            if (count == 0) return 0;
        } while (!m_count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel,
                                                std::memory_order_relaxed));
        return count;
    }
    ULONG Get() const { return m_count.load(std::memory_order_relaxed); }

private:
    std::atomic<ULONG> m_count{1};
};

template <>
class Counter<QelRefThreads::One>
{
public:
    ULONG Add() { return ++m_count; }
    ULONG Drop() { return m_count ? m_count-- : 0; }
    ULONG Get() const { return m_count; }

private:
    ULONG m_count = 1;
};

} // namespace QelRefCountImpl

template <class Base = QelNoInterface, QelRefThreads Threads = QelRefThreads::Many>
class CQelRefCounted : public Base
{
public:
    using Base::Base;
    CQelRefCounted() = default;
    // A copy is a new object: it starts with its own single reference.
    CQelRefCounted(const CQelRefCounted& other) : Base(other) {}
    CQelRefCounted& operator=(const CQelRefCounted& other)
    {
        Base::operator=(other);
        return *this;
    }

    // These implement (override) the interface's AddRef and Release when
    // Base declares them.
    ULONG AddRef() { return m_count.Add(); }
    // A release too many (on an object whose count is 0 already) is a fault
    // of its caller: it stops the program where invariants are checked
    // (platform/base/qelassert.h); elsewhere it is not counted below 0 and
    // deletes nothing twice.
    ULONG Release()
    {
        const ULONG before = m_count.Drop();
        QEL_ASSERT(before != 0);
        if (before == 1) OnFinalRelease();
        return before ? before - 1 : 0;
    }
    ULONG GetRefCount() const { return m_count.Get(); }

protected:
    virtual ~CQelRefCounted() = default;
    // How the object ends when its last reference goes: it is deleted. A
    // family of classes with an end of its own (one that hands the object
    // back to a pool, say) overrides this, once, in its base.
    virtual void OnFinalRelease() { delete this; }

private:
    QelRefCountImpl::Counter<Threads> m_count;
};

template <class Base>
class CQelNotCounted : public Base
{
public:
    using Base::Base;

    ULONG AddRef() { return 1; }
    ULONG Release() { return 1; }
};

// A face an object hands out as part of itself (a member that implements
// one more interface): its references and interface queries are the
// object's, which it reaches through m_outer.
template <class Base, class Outer>
class CQelTearOff : public Base
{
public:
    explicit CQelTearOff(Outer* outer) : m_outer(outer) {}

    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) { return m_outer->QueryInterface(iid, out); }
    ULONG AddRef() { return m_outer->AddRef(); }
    ULONG Release() { return m_outer->Release(); }

protected:
    Outer* m_outer;
};
