/*
 * Keeps used nodes in a doubly linked list and spare ones in a free list chained through pNext,
 * both inside the same pooled blocks. NewNode takes a spare, fetching a block when none is left,
 * and AddTail fills and links it.
 */
#include "foundation/container/qelstringlist.h"

#include "foundation/container/qelplex.h"
#include "platform/base/error.h"

#include <new>

CQelStringList::CQelStringList(int blockSize) : m_nBlockSize(blockSize > 0 ? blockSize : 10) {}

CQelStringList::~CQelStringList()
{
    RemoveAll();
}

CQelStringList::CNode* CQelStringList::NewNode(CNode* prev)
{
    if (!m_pNodeFree) {
        CQelPlex* block = CQelPlex::Create(m_pBlocks, static_cast<size_t>(m_nBlockSize), sizeof(CNode));
        if (!block) return nullptr;
        // Chain the nodes so that the block's first node is taken first.
        CNode* node = static_cast<CNode*>(block->data()) + (m_nBlockSize - 1);
        // Goes from last to first, pushing each in front: with 10 nodes, 9 goes in first and 0
        // ends up at the head.
        for (int i = m_nBlockSize - 1; i >= 0; --i, --node) {
            node->pNext = m_pNodeFree;
            m_pNodeFree = node;
        }
    }
    CNode* node = m_pNodeFree;
    m_pNodeFree = node->pNext;
    node->pNext = nullptr;
    node->pPrev = prev;
    // Block memory is raw, so the string must be constructed before anything is assigned to it.
    new (&node->data) CQelStringA();
    ++m_nCount;
    return node;
}

CQelStringList::CNode* CQelStringList::AddTail(const CQelStringA& text)
{
    CNode* node = NewNode(m_pNodeTail);
    if (!node) return nullptr;
    node->data = text; // shares the block: cannot fail
    if (m_pNodeTail) {
        m_pNodeTail->pNext = node;
    } else {
        m_pNodeHead = node;
    }
    m_pNodeTail = node;
    return node;
}

void CQelStringList::RemoveAll()
{
    // Reaches linked nodes only, so a text is released here only if its node was linked in.
    for (CNode* node = m_pNodeHead; node; node = node->pNext)
        node->data.~CQelStringA();
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
    m_pNodeFree = nullptr;
    if (m_pBlocks) m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
}
