/*
 * Chained hash table whose nodes are carved out of pooled blocks. An insertion hashes the key to a
 * bucket, walks that chain, and takes a node from the free list only when no equal key is found;
 * an empty free list is refilled by a whole block. Node memory is raw until NewNode constructs the
 * key in it, so keys are destroyed by hand, while the memory goes back only with the block chain.
 */
#include "foundation/container/qelstringmap.h"

#include "foundation/container/qelplex.h"
#include "platform/base/error.h"

#include <cstdlib>
#include <new>

// Null hashes like the empty text, to 0. For u"ab" the steps are 97, then 97 * 33 + 98 = 3299,
// which is bucket 1 of 17.
UINT HashWideString(const WCHAR* text)
{
    UINT h = 0;
    if (text) {
        for (; *text; ++text)
            h = h * 33 + *text;
    }
    return h;
}

namespace {

bool sameKey(const CQelStringW& key, const WCHAR* text)
{
    const WCHAR* k = key.GetString();
    for (;; ++k, ++text) {
        if (*k != *text) return false;
        if (!*k) return true;
    }
}

} // namespace

CQelStringMap::CQelStringMap(int blockSize) : m_nBlockSize(blockSize > 0 ? blockSize : 10) {}

CQelStringMap::~CQelStringMap()
{
    RemoveAll();
}

CQelStringMap::CAssoc* CQelStringMap::Lookup(const WCHAR* key, UINT& bucket) const
{
    if (!key) key = u"";
    // Set before the table test, because SetAt uses the index after making the table.
    bucket = HashWideString(key) % m_nHashTableSize;
    if (!m_pHashTable) return nullptr;
    for (CAssoc* node = m_pHashTable[bucket]; node; node = node->pNext) {
        if (sameKey(node->key, key)) return node;
    }
    return nullptr;
}

CQelStringMap::CAssoc* CQelStringMap::NewNode()
{
    if (!m_pFreeList) {
        CQelPlex* block = CQelPlex::Create(m_pBlocks, static_cast<size_t>(m_nBlockSize), sizeof(CAssoc));
        if (!block) return nullptr;
        // Pushing from the last node down leaves the first node on top, so nodes are handed out in
        // address order.
        CAssoc* node = static_cast<CAssoc*>(block->data()) + (m_nBlockSize - 1);
        for (int i = m_nBlockSize - 1; i >= 0; --i, --node) {
            node->pNext = m_pFreeList;
            m_pFreeList = node;
        }
    }
    CAssoc* node = m_pFreeList;
    m_pFreeList = node->pNext;
    node->pNext = nullptr;
    node->nHashValue = 0;
    // Placement new is needed because an assignment would treat the raw bytes as a live string.
    new (&node->key) CQelStringW();
    node->value = 0;
    ++m_nCount;
    return node;
}

BOOL CQelStringMap::SetAt(const WCHAR* key, LONG value)
{
    if (!key) key = u"";
    UINT bucket = 0;
    CAssoc* node = Lookup(key, bucket);
    if (!node) {
        // The array gets the size Lookup just divided by, so bucket stays valid.
        if (!m_pHashTable && !SetBucketCount(m_nHashTableSize)) return FALSE;
        node = NewNode();
        if (!node) return FALSE;
        if (!(node->key = key)) {
            // Back to the pool: the node was never linked.
            node->key.~CQelStringW();
            node->pNext = m_pFreeList;
            m_pFreeList = node;
            --m_nCount;
            return FALSE;
        }
        node->nHashValue = bucket;
        node->pNext = m_pHashTable[bucket];
        m_pHashTable[bucket] = node;
    }
    node->value = value;
    return TRUE;
}

BOOL CQelStringMap::SetBucketCount(UINT count)
{
    if (count == 0) {
        QelSetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto** table = static_cast<CAssoc**>(std::calloc(count, sizeof(CAssoc*)));
    if (!table) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        // Entries already stored keep their buckets rather than being lost.
        if (m_nCount == 0) {
            std::free(m_pHashTable);
            m_pHashTable = nullptr;
        }
        return FALSE;
    }
    if (m_pHashTable) {
        for (UINT b = 0; b < m_nHashTableSize; ++b) {
            for (CAssoc* node = m_pHashTable[b]; node;) {
                // Saved first, since relinking overwrites pNext.
                CAssoc* next = node->pNext;
                node->nHashValue = HashWideString(node->key.GetString()) % count;
                node->pNext = table[node->nHashValue];
                table[node->nHashValue] = node;
                node = next;
            }
        }
        std::free(m_pHashTable);
    }
    m_pHashTable = table;
    m_nHashTableSize = count;
    return TRUE;
}

void CQelStringMap::RemoveAll()
{
    if (m_pHashTable) {
        for (UINT b = 0; b < m_nHashTableSize; ++b) {
            // Only the key is destroyed here; the node's memory lives until FreeDataChain, so
            // pNext can still be read.
            for (CAssoc* node = m_pHashTable[b]; node; node = node->pNext)
                node->key.~CQelStringW();
        }
        std::free(m_pHashTable);
        m_pHashTable = nullptr;
    }
    m_nCount = 0;
    // The free list points into the blocks and must be dropped with them.
    m_pFreeList = nullptr;
    if (m_pBlocks) m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
}
