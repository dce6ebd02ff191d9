/*
 * Gets raw blocks from malloc and pushes each in front of the chain; building and ending the
 * nodes' contents is left to the caller.
 */
#include "foundation/container/qelplex.h"

#include "platform/base/error.h"

#include <cstdlib>

CQelPlex* CQelPlex::Create(CQelPlex*& head, size_t count, size_t nodeSize)
{
    // Dividing keeps the size test itself from wrapping, and the zero test before it guards the
    // division.
    if (count == 0 || nodeSize > (static_cast<size_t>(-1) - sizeof(CQelPlex)) / count) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return nullptr;
    }
    auto* block = static_cast<CQelPlex*>(std::malloc(sizeof(CQelPlex) + count * nodeSize));
    if (!block) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return nullptr;
    }
    block->pNext = head;
    head = block;
    return block;
}

void CQelPlex::FreeDataChain()
{
    CQelPlex* block = this;
    while (block) {
        CQelPlex* next = block->pNext;
        std::free(block);
        block = next;
    }
}
