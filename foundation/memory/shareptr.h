// Qel::Memory::SharePtr<T>: a one-pointer shared handle on a separate block
// {value, count}. No interning: the value is changed through Get() and every
// sharer sees the change; the last release destroys it through its own
// (virtual, where T has one) destructor. Counts are plain: UI thread only.
#pragma once

#include "platform/base/qelassert.h"
#include "platform/base/wintypes.h"

#include <memory>
#include <utility>

namespace Qel::Memory {

struct ShareBlock
{
    void* value; // always set: an empty source gives no block
    LONG count;  // handles on the block
};

// A new block at count 1; null when memory ran out (error 2).
ShareBlock* ShareNewBlock(void* value);
// Drops one handle; true when it was the last one: the block is freed and the
// caller destroys the value.
bool ShareReleaseBlock(ShareBlock* block);

template <class T>
class SharePtr
{
public:
    SharePtr() noexcept = default;
    SharePtr(const SharePtr& other) noexcept : m_block(other.m_block)
    {
        if (m_block) ++m_block->count;
    }
    SharePtr(SharePtr&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    ~SharePtr() { Release(); }
    SharePtr& operator=(const SharePtr& other)
    {
        Assign(other);
        return *this;
    }
    SharePtr& operator=(SharePtr&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_block = other.m_block;
            other.m_block = nullptr;
        }
        return *this;
    }

    // Wraps a new value; the owning pointer is left empty. An empty owning
    // pointer, or a block that cannot be allocated (the value is then
    // destroyed), gives a null handle.
    static SharePtr Adopt(std::unique_ptr<T> value)
    {
        SharePtr handle;
        if (value && (handle.m_block = ShareNewBlock(value.get()))) value.release();
        return handle;
    }

    void Assign(const SharePtr& other)
    {
        if (this == &other || Get() == other.Get()) return;
        Release();
        m_block = other.m_block;
        if (m_block) ++m_block->count;
    }

    void Release()
    {
        ShareBlock* block = m_block;
        m_block = nullptr;
        if (!block) return;
        T* value = static_cast<T*>(block->value);
        if (ShareReleaseBlock(block)) delete value;
    }

    // A new handle on a live block (count + 1): how an object that keeps its
    // own block hands out references to itself. A null block gives a null handle.
    static SharePtr FromBlock(ShareBlock* block)
    {
        SharePtr handle;
        handle.m_block = block;
        if (block) ++block->count;
        return handle;
    }
    ShareBlock* GetBlock() const { return m_block; }

    T* Get() const { return m_block ? static_cast<T*>(m_block->value) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const
    {
        QEL_ASSERT(m_block && m_block->value);
        return *Get();
    }
    bool IsEmpty() const { return m_block == nullptr; }
    // A new copy of the held object made by its own Clone (an owning
    // pointer); empty for an empty handle. Only for types with a Clone.
    template <class U = T>
    auto CloneTarget() const -> decltype(std::declval<U&>().Clone())
    {
        if (!m_block) return {};
        return static_cast<U*>(Get())->Clone();
    }
    // Handles on the block; 0 when empty.
    LONG GetRefCount() const { return m_block ? m_block->count : 0; }

private:
    ShareBlock* m_block = nullptr;
};

} // namespace Qel::Memory
