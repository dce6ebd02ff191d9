// CQelStringMap: a hash table from CQelStringW keys (compared ordinally) to
// 32-bit values, with nodes from pooled blocks. The bucket array is made on
// the first insertion, with 17 buckets unless SetBucketCount chose another
// number before.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

struct CQelPlex;

// h = h * 33 + unit over the text's UTF-16 units (unsigned, wrapping).
UINT HashWideString(const WCHAR* text);

class CQelStringMap
{
public:
    struct CAssoc
    {
        CAssoc* pNext;   // next node of the bucket
        UINT nHashValue; // the bucket index
        CQelStringW key;
        LONG value;
    };

    explicit CQelStringMap(int blockSize = 10);
    ~CQelStringMap();
    CQelStringMap(const CQelStringMap&) = delete;
    CQelStringMap& operator=(const CQelStringMap&) = delete;

    // The node whose key equals the text, or null; bucket always gets the
    // key's bucket index.
    CAssoc* Lookup(const WCHAR* key, UINT& bucket) const;
    // Stores the value under the key, adding a node when the key is new.
    // FALSE when memory ran out (error 2).
    [[nodiscard]] BOOL SetAt(const WCHAR* key, LONG value);
    // A node from the pool with an empty key and value 0 (count + 1); null
    // when memory ran out.
    [[nodiscard]] CAssoc* NewNode();
    // Makes a new bucket array of that many empty buckets (entries already
    // stored are carried over). FALSE (error 2) when memory ran out, or for a
    // count of 0.
    [[nodiscard]] BOOL SetBucketCount(UINT count);
    // Releases all keys and frees the buckets and node blocks; count 0.
    void RemoveAll();

    int GetCount() const { return m_nCount; }
    UINT GetBucketCount() const { return m_nHashTableSize; }

private:
    CAssoc** m_pHashTable = nullptr;
    UINT m_nHashTableSize = 17;
    int m_nCount = 0;
    CAssoc* m_pFreeList = nullptr;
    CQelPlex* m_pBlocks = nullptr;
    int m_nBlockSize;
};
