// Interned read-only values. Qel::Memory::UniquePtr<T> is a one-pointer handle
// on a counted block; equal values are stored once per process in the
// collection of their type, UniquePtr<T>::UniquePtrCollection<T>, a
// process-wide named object keyed by the collection's type name. A value
// never changes once interned: to change one, clone it, change the copy,
// adopt the copy and assign the result.
//
// T needs a strict weak ordering (operator<), a consistent operator==, a copy
// constructor and a destructor. Counts are plain: UI thread only.
#pragma once

#include "foundation/process/qelprocessobjectgetter.h"
#include "platform/base/qelassert.h"
#include "platform/base/wintypes.h"

#include <memory>

namespace Qel::Memory {

class UniquePtrCollectionBase;

// The block a handle points to.
struct UniqueBlock
{
    void* value;                    // owned by the block when pooled
    LONG count;                     // references, the collection's own included
    bool pooled;                    // made by Adopt: owned, counted, entered in a collection
    UniquePtrCollectionBase* owner; // the collection holding the block; null once it was torn down
};

// What the type-independent code needs of T.
struct UniqueTypeOps
{
    bool (*less)(const void* a, const void* b);
    void (*destroy)(void* value);
};

// The ordered set of blocks of one type. Destroying it (at exit) drops its
// reference on every entry: values still held elsewhere stay alive with their
// handles and are freed by their last holder.
class UniquePtrCollectionBase
{
public:
    UniquePtrCollectionBase(const UniquePtrCollectionBase&) = delete;
    UniquePtrCollectionBase& operator=(const UniquePtrCollectionBase&) = delete;

    // Number of distinct values held.
    size_t GetCount() const;

protected:
    explicit UniquePtrCollectionBase(const UniqueTypeOps& ops);
    ~UniquePtrCollectionBase();

private:
    friend UniqueBlock* UniqueIntern(UniquePtrCollectionBase* collection, void* value,
                                     const UniqueTypeOps& ops);
    friend void UniqueRelease(UniqueBlock* block, const UniqueTypeOps& ops);
    struct Impl;
    Impl* m_impl;
    const UniqueTypeOps* m_ops;
};

// Interns a new value: returns the block of an equal stored value (the new one
// is destroyed) or a new block entered in the collection; the caller gets one
// reference. Null when memory ran out or there is no collection (the value is
// destroyed, error 2).
UniqueBlock* UniqueIntern(UniquePtrCollectionBase* collection, void* value, const UniqueTypeOps& ops);
// Drops one reference; the last outside reference takes the value out of its
// collection and frees it.
void UniqueRelease(UniqueBlock* block, const UniqueTypeOps& ops);

template <class T>
struct UniqueOpsOf
{
    static bool Less(const void* a, const void* b)
    {
        return *static_cast<const T*>(a) < *static_cast<const T*>(b);
    }
    static void Destroy(void* value) { delete static_cast<T*>(value); }
    static constexpr UniqueTypeOps ops{&Less, &Destroy};
};

template <class T>
class UniquePtrCollection : public UniquePtrCollectionBase
{
public:
    UniquePtrCollection() : UniquePtrCollectionBase(UniqueOpsOf<T>::ops) {}

    // The process-wide collection of T, created on first use.
    static UniquePtrCollection* Instance()
    {
        static CQelProcessObjectGetter getter(typeid(UniquePtrCollection),
                                              &QelNewProcessObject<UniquePtrCollection>,
                                              &QelDeleteProcessObject<UniquePtrCollection>);
        return static_cast<UniquePtrCollection*>(getter.Get());
    }
};

template <class T>
class UniquePtr
{
public:
    template <class U>
    using UniquePtrCollection = Qel::Memory::UniquePtrCollection<U>;

    UniquePtr() noexcept = default;
    UniquePtr(const UniquePtr& other) : m_block(other.m_block) { AddRef(); }
    UniquePtr(UniquePtr&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    ~UniquePtr() { Release(); }
    UniquePtr& operator=(const UniquePtr& other)
    {
        Assign(other);
        return *this;
    }
    UniquePtr& operator=(UniquePtr&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_block = other.m_block;
            other.m_block = nullptr;
        }
        return *this;
    }

    // Interns a newly made value; the owning pointer is left empty. An empty
    // owning pointer gives an empty handle.
    static UniquePtr Adopt(std::unique_ptr<T> value)
    {
        UniquePtr handle;
        if (value)
            handle.m_block =
                UniqueIntern(UniquePtrCollection<T>::Instance(), value.release(), UniqueOpsOf<T>::ops);
        return handle;
    }

    void Assign(const UniquePtr& other)
    {
        if (this == &other || Get() == other.Get()) return;
        Release();
        m_block = other.m_block;
        AddRef();
    }

    void Release()
    {
        if (m_block) UniqueRelease(m_block, UniqueOpsOf<T>::ops);
        m_block = nullptr;
    }

    // The shared value for reading, or null.
    const T* Get() const { return m_block ? static_cast<const T*>(m_block->value) : nullptr; }
    const T* operator->() const { return Get(); }
    const T& operator*() const
    {
        QEL_ASSERT(!IsEmpty());
        return *Get();
    }
    bool IsEmpty() const { return Get() == nullptr; }
    // References held on the block (the collection's included); 0 when empty.
    LONG GetRefCount() const { return m_block && m_block->value ? m_block->count : 0; }

    // A new heap copy of the value; null for an empty handle.
    [[nodiscard]] std::unique_ptr<T> CloneValue() const
    {
        return Get() ? std::make_unique<T>(*Get()) : nullptr;
    }

    static bool Equals(const UniquePtr& a, const T* b)
    {
        const T* v = a.Get();
        if (!v || !b) return !v && !b;
        return v == b || *v == *b;
    }
    // The order of the collection: empty first, then the value order of T.
    static bool Less(const UniquePtr& a, const UniquePtr& b)
    {
        const T* x = a.Get();
        const T* y = b.Get();
        if (!x || !y) return !x && y;
        return x != y && *x < *y;
    }

private:
    void AddRef()
    {
        if (m_block && m_block->value) {
            ++m_block->count;
            // The collection is made before the handle's life begins, so it
            // outlives every handle made after it.
            UniquePtrCollection<T>::Instance();
        }
    }

    UniqueBlock* m_block = nullptr;
};

} // namespace Qel::Memory
