// The memory of an element tree: the elements of one parsed part (or one
// built or copied tree), their attribute arrays, attribute values and texts,
// and the part's XML text that attribute values point into, all carved from
// a few blocks instead of one heap block each. Every element holds the arena
// it was made in (a reference of the shared count); the last one to go gives
// the blocks back at once. Blocks
// are kept for the next tree of the thread (up to a bound), so that reading
// part after part reuses memory the thread already has. Internal to ooxml;
// an arena belongs to one thread at a time, like its tree.
#pragma once

#include "platform/win/refcounted.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace OOXML {

class CSDObject;

class ElementArena final : public CQelRefCounted<QelNoInterface, QelRefThreads::One>
{
public:
    // A new arena, held by its maker through the holder until the elements
    // made in it hold it themselves.
    static QelRefHolder<ElementArena> Create();

    // Memory for an object of size bytes, aligned for any element member;
    // throws std::bad_alloc like new.
    void* Allocate(size_t size);
    // A NUL-terminated copy of the text in the arena.
    const char* CopyText(std::string_view text);
    // Room for the part's XML text (size bytes and a NUL after them), which
    // the arena then keeps as its text.
    char* AllocateText(size_t size);
    // The part's text (empty for a tree that was built) and whether p points into it.
    std::string_view Text() const { return {m_text, m_textSize}; }
    char* TextData() { return m_text; }
    bool HoldsText(const char* p) const { return p >= m_text && p < m_text + m_textSize; }

    // A tree read whole into this arena and not changed in its shape since
    // (a change says so with BreakWholeTree): its root and number of
    // elements. Such a tree ends without a walk over its elements: only the
    // elements that hold memory of their own (AddOwner: texts, kept
    // content) are visited.
    void SetWholeTree(const CSDObject* root, size_t elements)
    {
        m_wholeRoot = root;
        m_wholeCount = elements;
    }
    const CSDObject* WholeTree() const { return m_wholeRoot; }
    size_t WholeTreeSize() const { return m_wholeCount; }
    void BreakWholeTree() { m_wholeRoot = nullptr; }
    void AddOwner(CSDObject* e) { m_owners.push_back(e); }
    const std::vector<CSDObject*>& Owners() const { return m_owners; }

    void Hold() { AddRef(); }
    using CQelRefCounted::Release;
    // Lets go of count holds at once; the arena goes with the last.
    void Release(size_t count)
    {
        for (; count > 0; --count)
            CQelRefCounted::Release();
    }

    ElementArena(const ElementArena&) = delete;
    ElementArena& operator=(const ElementArena&) = delete;

private:
    struct alignas(16) Block
    {
        Block* next;
        bool pooled; // a standard block, kept for the next arena
    };

    ElementArena() = default;
    ~ElementArena() override;
    void* Grow(size_t size);
    void* NewBlock(size_t size);

    char* m_cursor = nullptr;
    char* m_end = nullptr;
    Block* m_blocks = nullptr;
    char* m_text = nullptr;
    size_t m_textSize = 0;
    const CSDObject* m_wholeRoot = nullptr;
    size_t m_wholeCount = 0;
    std::vector<CSDObject*> m_owners;
};

inline void* ElementArena::Allocate(size_t size)
{
    size = (size + 7) & ~size_t(7);
    if (size_t(m_end - m_cursor) < size) return Grow(size);
    void* p = m_cursor;
    m_cursor += size;
    return p;
}

} // namespace OOXML
