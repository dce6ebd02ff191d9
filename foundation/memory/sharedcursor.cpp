/*
 * Counts the handles on a cursor through a small heap block: copies raise the count, moves pass
 * the block on, and Release lowers it and cleans up at zero.
 */
#include "foundation/memory/sharedcursor.h"

#include "platform/ui/window.h"

#include <new>
#include <utility>

namespace Qel::Memory {

SharedCursor::SharedCursor(HCURSOR cursor, bool owned)
{
    if (!cursor) return;
    m_block = new (std::nothrow) Block{cursor, 1, owned};
    if (!m_block && owned) QelDestroyCursor(cursor);
}

SharedCursor::SharedCursor(const SharedCursor& other) noexcept : m_block(other.m_block)
{
    if (m_block) ++m_block->count;
}

SharedCursor::SharedCursor(SharedCursor&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}

SharedCursor& SharedCursor::operator=(const SharedCursor& other) noexcept
{
    // Also covers self-assignment, where releasing first could free the block about to be shared.
    // A handle that already shows the same cursor keeps its own block.
    if (m_block == other.m_block || (m_block && other.m_block && m_block->cursor == other.m_block->cursor))
        return *this;
    Release();
    m_block = other.m_block;
    if (m_block) ++m_block->count;
    return *this;
}

SharedCursor& SharedCursor::operator=(SharedCursor&& other) noexcept
{
    if (this == &other) return *this;
    Release();
    m_block = std::exchange(other.m_block, nullptr);
    return *this;
}

void SharedCursor::Release() noexcept
{
    // The member is emptied first, so a second Release, such as the destructor's, does nothing.
    Block* block = std::exchange(m_block, nullptr);
    if (!block) return;
    if (--block->count > 0) return;
    if (block->owned && block->cursor) QelDestroyCursor(block->cursor);
    delete block;
}

} // namespace Qel::Memory
