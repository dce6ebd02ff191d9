#include "foundation/memory/uniqueptr.h"

#include "platform/base/error.h"

#include <new>
#include <set>

namespace Qel::Memory {

namespace {

struct BlockLess
{
    const UniqueTypeOps* ops;
    bool operator()(const UniqueBlock* a, const UniqueBlock* b) const
    {
        return ops->less(a->value, b->value);
    }
};

void freeBlock(UniqueBlock* block, const UniqueTypeOps& ops)
{
    ops.destroy(block->value);
    delete block;
}

} // namespace

struct UniquePtrCollectionBase::Impl
{
    explicit Impl(const UniqueTypeOps* ops) : set(BlockLess{ops}) {}
    std::set<UniqueBlock*, BlockLess> set;
};

UniquePtrCollectionBase::UniquePtrCollectionBase(const UniqueTypeOps& ops)
    : m_impl(new Impl(&ops)), m_ops(&ops)
{}

UniquePtrCollectionBase::~UniquePtrCollectionBase()
{
    // Drop the collection's reference on every entry without the lookup of a
    // release: blocks still held elsewhere become plain counted blocks.
    for (UniqueBlock* block : m_impl->set) {
        block->owner = nullptr;
        if (block->count <= 1) {
            freeBlock(block, *m_ops);
        } else {
            --block->count;
        }
    }
    delete m_impl;
}

size_t UniquePtrCollectionBase::GetCount() const
{
    return m_impl->set.size();
}

UniqueBlock* UniqueIntern(UniquePtrCollectionBase* collection, void* value, const UniqueTypeOps& ops)
{
    if (!value) return nullptr;
    if (!collection) {
        ops.destroy(value);
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return nullptr;
    }
    auto* block = new (std::nothrow) UniqueBlock{value, 1, true, nullptr};
    if (!block) {
        ops.destroy(value);
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return nullptr;
    }
    try {
        auto [it, inserted] = collection->m_impl->set.insert(block);
        if (!inserted) {
            // An equal value is stored already: share it, free the new one.
            freeBlock(block, ops);
            ++(*it)->count;
            return *it;
        }
    } catch (const std::bad_alloc&) {
        freeBlock(block, ops);
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return nullptr;
    }
    block->owner = collection;
    block->count = 2; // the caller's handle and the collection's entry
    return block;
}

void UniqueRelease(UniqueBlock* block, const UniqueTypeOps& ops)
{
    if (!block || !block->value || !block->pooled) return;
    UniquePtrCollectionBase* owner = block->owner;
    if (block->count == 2 && owner) {
        // The last outside reference: take the entry out and free the value.
        UniqueBlock probe{block->value, 0, false, nullptr};
        auto& set = owner->m_impl->set;
        auto it = set.find(&probe);
        if (it != set.end() && *it == block) {
            set.erase(it);
            freeBlock(block, ops);
        }
        // Not found means the value was changed after interning: it stays.
        return;
    }
    if (block->count <= 1) {
        freeBlock(block, ops);
        return;
    }
    --block->count;
}

} // namespace Qel::Memory
