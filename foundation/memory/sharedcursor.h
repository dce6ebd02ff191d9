// Qel::Memory::SharedCursor: a shared handle to a pointer shape (the shape
// editor's cursors). One pointer to a block {cursor, count, owned}; the last
// handle of an owned cursor destroys it, a cursor that is not owned (a
// standard shape, a resource's) outlives every handle. UI thread only.
#pragma once

#include "platform/base/wintypes.h"

namespace Qel::Memory {

class SharedCursor
{
public:
    SharedCursor() noexcept = default;
    // A null cursor gives an empty handle. When no block can be made, an
    // owned cursor is destroyed here and the handle stays empty.
    SharedCursor(HCURSOR cursor, bool owned);
    SharedCursor(const SharedCursor& other) noexcept;
    SharedCursor(SharedCursor&& other) noexcept;
    SharedCursor& operator=(const SharedCursor& other) noexcept;
    SharedCursor& operator=(SharedCursor&& other) noexcept;
    ~SharedCursor() { Release(); }

    // Null for an empty handle.
    HCURSOR Get() const { return m_block ? m_block->cursor : nullptr; }
    bool IsEmpty() const { return Get() == nullptr; }
    bool IsOwned() const { return m_block && m_block->owned; }
    // The handles on the cursor (0 for an empty handle).
    int GetCount() const { return m_block ? m_block->count : 0; }
    // Drops this handle; the handle becomes empty.
    void Release() noexcept;

private:
    struct Block
    {
        HCURSOR cursor;
        int count;
        bool owned;
    };
    Block* m_block = nullptr;
};

} // namespace Qel::Memory
