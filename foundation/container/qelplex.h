// Node blocks of the pooled containers: one allocation holds a link to the
// next block and room for a block's worth of nodes.
#pragma once

#include <cstddef>

struct CQelPlex
{
    CQelPlex* pNext;

    // Allocates a block of count nodes of nodeSize bytes and links it in
    // front of head; null when memory ran out (error 2).
    static CQelPlex* Create(CQelPlex*& head, size_t count, size_t nodeSize);
    // Frees this block and every block after it.
    void FreeDataChain();
    void* data() { return this + 1; }
};
